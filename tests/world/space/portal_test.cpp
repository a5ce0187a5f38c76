/*
 * Checks the geometry of portals and the searches zones make through them, using hand-made
 * polygons instead of a loaded world. Portals go through Init and then Build, which derives
 * centre, radius and number from the polygon; the visibility, containment and crossing tests work
 * on that result. Zone records reach their portals through a linked list that the tests wire by
 * hand and detach again before the records are destroyed. Where a zone is needed only as an
 * identity, the address of a local int takes its place.
 */
#include "world/space/portal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "foundation/text/hash.h"
#include "world/space/octree.h"
#include "world/space/zone_record.h"

namespace {

// A portal polygon in the plane z = z0 facing +z (vertices counter-clockwise seen from +z).
PortalPolygon Square(float half, float z0 = 0, float cx = 0, float cy = 0) {
  PortalPolygon p{};
  // The fourth plane value is minus the distance along the normal, so z0 = 5 gives z - 5 = 0.
  p.Plane[0] = 0, p.Plane[1] = 0, p.Plane[2] = 1, p.Plane[3] = -z0;
  p.VertexCount = 4;
  p.Vertices[0] = {cx - half, cy - half, z0};
  p.Vertices[1] = {cx + half, cy - half, z0};
  p.Vertices[2] = {cx + half, cy + half, z0};
  p.Vertices[3] = {cx - half, cy + half, z0};
  return p;
}

// Built without owner or target zone, which is enough for tests that look only at the shape,
// number and flags.
std::unique_ptr<Portal> Make(const PortalPolygon& block, int number = 0, bool expand = false) {
  auto p = std::make_unique<Portal>();
  p->Init();
  p->Build(block, nullptr, nullptr, "P", number, expand);
  return p;
}

}  // namespace

TEST(Portal, InitIsBlank) {
  Portal p;
  p.Init();
  EXPECT_STREQ(p.Name, "BlankPortal");
  EXPECT_EQ(p.Number, -1);
  EXPECT_EQ(p.OwnerZone, nullptr);
  EXPECT_EQ(p.Closed, 0u);
}

TEST(Portal, BuildComputesCentreRadiusAndExpansion) {
  auto p = Make(Square(1));
  // The radius is the distance from the centre to a corner: (1, 1) is sqrt(2) away.
  EXPECT_FLOAT_EQ(p->Radius, std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(p->Centre.x, 0);
  EXPECT_FLOAT_EQ(p->VisibilitySphere.Radius, std::sqrt(2.0f));

  // Expansion adds 100 to the radius: 14.14 becomes 114.14. Corner 2 moves from (40, 10) to about
  // (110.71, 80.71), and the plane height is kept.
  auto e = Make(Square(10, 5, 30, 0), 0, true);
  EXPECT_FLOAT_EQ(e->Radius, std::sqrt(200.0f) + 100);
  // Each corner moved 100 further out along its direction from the centre.
  EXPECT_NEAR(e->Polygon.Vertices[2].x, 30 + 10 + 100 / std::sqrt(2.0f), 1e-3);
  EXPECT_NEAR(e->Polygon.Vertices[2].y, 10 + 100 / std::sqrt(2.0f), 1e-3);
  EXPECT_FLOAT_EQ(e->Polygon.Vertices[2].z, 5);

  PortalPolygon too_many = Square(1);
  // Build must cut the count to the 32 vertices a polygon can hold. The entries after the fourth
  // are zeros from Square.
  too_many.VertexCount = 1000;
  EXPECT_EQ(Make(too_many)->Polygon.VertexCount, 32u);
}

TEST(Portal, NegativeNumberTakesTheNextFreeNumberOfAllZones) {
  ZoneRecord a, b;
  auto p7 = Make(Square(1), 7);
  auto p3 = Make(Square(1), 3);
  a.Portals = p3.get();
  b.Portals = p7.get();
  // One above the highest number in use, not the first gap: 3 and 7 give 8, although 4 is free.
  // The call takes no zones, so it has to find both records itself.
  EXPECT_EQ(NextPortalNumber(), 8);
  auto fresh = Make(Square(1), -1);
  EXPECT_EQ(fresh->Number, 8);
  // The portals are declared after the zones and so are freed first; without this the records
  // would be left with dangling lists.
  a.Portals = b.Portals = nullptr;
}

TEST(Portal, VisibilityHonoursClosedDistanceAndSide) {
  auto p = Make(Square(50));
  struct Case {
    CVector3 eye;
    std::uint32_t closed, limited;
    float scale;
    bool visible;
  } cases[] = {
      {{0, 0, 100}, 0, 0, 1, true},     {{0, 0, -100}, 0, 0, 1, false},  // behind the plane
      {{0, 0, 100}, 1, 0, 1, false},                                     // closed hides whatever the position
      {{0, 0, 60}, 0, 1, 1, true},      {{0, 0, 80}, 0, 1, 1, false},    // range = radius 70.7
      {{0, 0, 80}, 0, 1, 2, true},      {{0, 0, 80}, 0, 1, 0.5f, false}, // scale below 1 counts as 1
  };
  // Both flags are written on each pass because the one portal is reused. With scale 2 the range
  // is 141.4, so the eye at 80 sees it.
  for (const Case& c : cases) {
    p->Closed = c.closed;
    p->DistanceLimited = c.limited;
    EXPECT_EQ(p->IsVisible(c.eye, c.scale), c.visible) << c.eye.z << " closed " << c.closed << " scale " << c.scale;
  }
}

TEST(Portal, PrismContainsPointsOverThePolygonOnly) {
  for (bool reversed : {false, true}) {
    PortalPolygon block = Square(10, 0, 100, 0);
    // Swapping corners 1 and 3 gives the order 0, 3, 2, 1 while the plane normal stays +z.
    if (reversed) std::swap(block.Vertices[1], block.Vertices[3]);  // clockwise: the test must not depend on winding
    auto p = Make(block);
    EXPECT_TRUE(p->ContainsPoint({100, 0, 0}));
    // The offset (9, 9, 5) has length sqrt(187) = 13.7, just under the radius of 14.1.
    EXPECT_TRUE(p->ContainsPoint({109, 9, 5}));     // in the prism, off the plane but inside the sphere
    EXPECT_FALSE(p->ContainsPoint({111, 0, 0}));    // beyond an edge
    EXPECT_FALSE(p->ContainsPoint({100, 0, 15}));   // outside the sphere (radius 14.1)
    // Lies on two edges and at the full radius at once, so the limits count as inside.
    EXPECT_TRUE(p->ContainsPoint({110, 10, 0}));    // a corner
  }
}

TEST(Portal, SegmentsCrossFromTheFrontInsideThePolygon) {
  auto p = Make(Square(10));
  struct Case {
    CVector3 a, b;
    bool crossed;
    // Fraction of the way from a to b: from z = 10 to z = -10 the plane is met at 0.5.
    float t;
  } cases[] = {
      {{0, 0, 10}, {0, 0, -10}, true, 0.5f},   {{0, 0, -10}, {0, 0, 10}, false, 0},  // from behind
      {{20, 0, 10}, {20, 0, -10}, false, 0},   {{0, 0, 0}, {0, 0, -10}, true, 0.0f}, // starting on the plane
      {{0, 0, 10}, {0, 0, 5}, false, 0},       {{-5, 5, 0}, {5, 5, 0}, false, 0},    // short; lying in the plane
  };
  for (const Case& c : cases) {
    float t = -1;
    EXPECT_EQ(p->IsCrossedBy(c.a, c.b, &t), c.crossed) << c.a.x << "," << c.a.z << " -> " << c.b.z;
    if (c.crossed) {
      EXPECT_NEAR(t, c.t, 1e-6);
    }
  }
  // Fewer than three vertices enclose no area, so even the segment that crossed at 0.5 above now
  // misses. The fraction pointer may be null here.
  p->Polygon.VertexCount = 2;
  EXPECT_FALSE(p->IsCrossedBy({0, 0, 10}, {0, 0, -10}, nullptr));
}

TEST(Portal, TwinHasTheReversedOutlineAndLeadsBack) {
  // Two distinct addresses serve as zones. They point at ints, so Build and FindTwin may compare
  // them but not read through them.
  int a_tag = 0, b_tag = 0;
  auto* zone_a = reinterpret_cast<CEnvInstance*>(&a_tag);
  auto* zone_b = reinterpret_cast<CEnvInstance*>(&b_tag);
  PortalPolygon front = Square(10);
  PortalPolygon back = front;
  for (int i = 0; i < 4; ++i) back.Vertices[i] = front.Vertices[3 - i];
  // The plane goes through the origin, so flipping the normal needs no change to the distance.
  back.Plane[2] = -1;
  Portal p, twin, wrong_target;
  p.Init(), twin.Init(), wrong_target.Init();
  p.Build(front, zone_a, zone_b, "a", 0, false);
  twin.Build(back, zone_b, zone_a, "b", 1, false);
  wrong_target.Build(back, zone_b, zone_b, "c", 2, false);
  ZoneRecord b;
  // The wrong portal comes first and has the right outline, but leads to zone_b instead of back to
  // zone_a. The search has to pass over it and go on to the next.
  b.Portals = &wrong_target;
  wrong_target.Next = &twin;
  EXPECT_EQ(p.FindTwin(b), &twin);
  twin.Polygon.Vertices[0].x += 0.5f;
  EXPECT_EQ(p.FindTwin(b), nullptr);
  // Takes the stack portals off the list before b is destroyed.
  b.Portals = nullptr;
}

// Outlines match as floats compare everywhere: within 7.6e-6 per coordinate.
// A doorway a hundredth of a unit off is another doorway.
TEST(Portal, TwinOutlinesAgreeWithinTheFloatTolerance) {
  int a_tag = 0, b_tag = 0;
  auto* zone_a = reinterpret_cast<CEnvInstance*>(&a_tag);
  auto* zone_b = reinterpret_cast<CEnvInstance*>(&b_tag);
  const PortalPolygon front = Square(1);
  struct Case {
    float offset;
    bool twins;
  } cases[] = {{0.0f, true}, {5e-6f, true}, {-5e-6f, true}, {1e-4f, false}, {0.005f, false}, {-0.009f, false}};
  for (const Case& c : cases) {
    for (int axis = 0; axis < 3; ++axis) {
      PortalPolygon back = front;
      for (int i = 0; i < 4; ++i) back.Vertices[i] = front.Vertices[3 - i];
      back.Plane[2] = -1;
      // Steps from x to y or z, relying on the three floats lying next to each other. One
      // coordinate of one vertex is enough to decide the match.
      float* moved = &back.Vertices[1].x + axis;
      *moved += c.offset;
      Portal p, other;
      p.Init(), other.Init();
      p.Build(front, zone_a, zone_b, "a", 0, false);
      other.Build(back, zone_b, zone_a, "b", 1, false);
      ZoneRecord b;
      b.Portals = &other;
      EXPECT_EQ(p.FindTwin(b), c.twins ? &other : nullptr) << "offset " << c.offset << " on axis " << axis;
      b.Portals = nullptr;
    }
  }
}

TEST(Portal, ProjectionSnapsTinyCoordinates) {
  // The point drops onto z = 3; its x of 0.00005 must come out as exactly zero, hence the exact
  // comparison.
  auto p = Make(Square(10, 3));
  CVector3 out;
  p->ProjectOntoPlane({0.00005f, 2, 40}, &out);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_FLOAT_EQ(out.y, 2);
  EXPECT_FLOAT_EQ(out.z, 3);
}

TEST(Portal, NameFilterMatchesListedNamesOnly) {
  EXPECT_FALSE(IsPortalNameFiltered(123));
  // The null entry ends the list.
  const char* names[] = {"DoorA", "Hatch", nullptr};
  SetPortalNameFilter(names);
  // Case is ignored through the hash: "hatch" matches the listed "Hatch".
  EXPECT_TRUE(IsPortalNameFiltered(HashStringNoCase("hatch")));
  EXPECT_FALSE(IsPortalNameFiltered(HashStringNoCase("DoorB")));
  // A null list turns the filter off. The filter belongs to no object, so leaving it set would
  // carry over into later tests.
  SetPortalNameFilter(nullptr);
  EXPECT_FALSE(IsPortalNameFiltered(HashStringNoCase("hatch")));
}

TEST(ZoneRecord, FindsThePortalAtAPointAndTheZoneASegmentEnters) {
  int tags[2] = {0, 0};
  auto* room_b = reinterpret_cast<CEnvInstance*>(&tags[0]);
  auto* room_c = reinterpret_cast<CEnvInstance*>(&tags[1]);
  ZoneRecord zone;
  Portal to_b, to_c;
  to_b.Init(), to_c.Init();
  to_b.Build(Square(10, 0, 0, 0), nullptr, room_b, "b", 0, false);
  to_c.Build(Square(10, 0, 100, 0), nullptr, room_c, "c", 1, false);
  // The list runs from to_c to to_b, so finding to_b means going past a portal that does not hold
  // the point.
  to_c.Next = &to_b;
  zone.Portals = &to_c;
  EXPECT_EQ(zone.FindPortalAt({2, 2, 1}), &to_b);
  EXPECT_EQ(zone.FindPortalAt({50, 0, 0}), nullptr);
  EXPECT_EQ(zone.FindZoneCrossed({100, 0, 5}, {100, 0, -5}), room_c);
  EXPECT_EQ(zone.FindZoneCrossed({0, 0, 5}, {0, 0, -5}), room_b);
  // Entering from behind the portal does not count, so no zone is returned.
  EXPECT_EQ(zone.FindZoneCrossed({0, 0, -5}, {0, 0, 5}), nullptr);
  zone.Portals = nullptr;

  // Box holds the minimum x, y, z and then the maximum x, y, z; the entries not set here count as
  // 0. The centre is (-10 + 30) / 2 = 10 and (0 + 8) / 2 = 4, and the half size comes from the
  // longest side, 40 / 2 = 20.
  zone.Box[0] = -10, zone.Box[3] = 30, zone.Box[4] = 8;
  CVector3 c;
  zone.GetCentre(&c);
  EXPECT_FLOAT_EQ(c.x, 10);
  EXPECT_FLOAT_EQ(c.y, 4);
  EXPECT_FLOAT_EQ(zone.GetHalfSize(), 20);
  EXPECT_EQ(zone.Root(), nullptr);
  ASSERT_NE(zone.CreateOctreeRoot(), nullptr);
  zone.Root()->HalfSize = 800;
  zone.Root()->Centre = {100, 800, -50};
  // Setting the octree, even the one already held, refreshes Box from the root cube: centre minus
  // and plus 800, so x runs from -700 to 900. The root must have its centre and size before this
  // call.
  zone.SetOctree(zone.Octree);
  const float root_cube[6] = {-700, 0, -850, 900, 1600, 750};
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(zone.Box[k], root_cube[k]) << k;
  // Asking for zero nodes leaves the zone without a root.
  zone.AllocateNodes(0);
  EXPECT_EQ(zone.Root(), nullptr);
}
