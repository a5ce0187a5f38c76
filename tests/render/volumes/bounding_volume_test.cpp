/*
 * Checks the bounding shapes against figures worked out by hand: boxes along the axes, turned
 * boxes, spheres, flat rectangles and circles. A shape is built from limits or a pose, asked a
 * question or merged, and its fields are read back. Many cases come in pairs just on either side
 * of a limit, which records whether touching counts, and that differs from one method to another.
 * The random point test also depends on the shared random tables and on the order of draws from
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/maths/random_tables.h"
#include "render/bsp/bsp_tree.h"
#include "render/volumes/bounding_box.h"
#include "render/volumes/circle.h"
#include "render/volumes/oriented_box.h"
#include "render/volumes/rect_2d.h"
#include "render/volumes/sphere.h"

namespace {

TEST(BoundingBox, BoxRuleAndOverlap) {
  // An axis of zero size gets a Half of 1, and Overlaps goes by Half. Centres 2 apart equal 1 + 1
  // and still overlap; 2.1 apart they do not.
  CBoundingBox a({0, 0, 0}, {0, 0, 0});
  EXPECT_FLOAT_EQ(a.Half.x, 1);
  EXPECT_FLOAT_EQ(a.Half.y, 1);
  EXPECT_FLOAT_EQ(a.Half.z, 1);
  CBoundingBox b({2, 0, 0}, {2, 0, 0});
  EXPECT_TRUE(a.Overlaps(b));  // thin boxes overlap as if 2 units thick
  CBoundingBox c({2.1f, 0, 0}, {2.1f, 0, 0});
  EXPECT_FALSE(a.Overlaps(c));
  // Point tests still use min and max.
  EXPECT_TRUE(a.ContainsPoint({0, 0, 0}, 0));
  EXPECT_FALSE(a.ContainsPoint({0.5f, 0, 0}, 0));

  CBoundingBox box({-1, -2, -3}, {1, 2, 3});
  EXPECT_TRUE(box.ContainsPoint({1, 2, 3}, 0));  // on a face counts
  EXPECT_FALSE(box.ContainsPoint({1.01f, 0, 0}, 0));
  // The second argument widens the box: 1.01 lies within 1 + 0.02.
  EXPECT_TRUE(box.ContainsPoint({1.01f, 0, 0}, 0.02f));
  // Every face plane faces into the box.
  for (const CPlane& p : box.Planes) EXPECT_GT(p.Distance({0, 0, 0}), 0);

  // Merge must renew Centre as well as the limits: x now runs from -1 to 6, so its middle is 2.5.
  box.Merge(CBoundingBox({5, 0, 0}, {6, 1, 1}));
  EXPECT_FLOAT_EQ(box.Max.x, 6);
  EXPECT_FLOAT_EQ(box.Min.z, -3);
  EXPECT_FLOAT_EQ(box.Centre.x, 2.5f);
}

TEST(BoundingBox, RaysAndSegments) {
  CBoundingBox box({-1, -1, -1}, {1, 1, 1});
  float d = -1;
  EXPECT_TRUE(box.RayEntry({0, 0, 1.00005f}, {0, 0, 1}, &d));  // inside within 0.0001
  EXPECT_FLOAT_EQ(d, 0);
  EXPECT_TRUE(box.RayEntry({-5, 0, 0}, {1, 0, 0}, &d));
  EXPECT_FLOAT_EQ(d, 4);
  EXPECT_FALSE(box.RayEntry({5, 0, 0}, {1, 0, 0}, &d)) << "a box behind the ray is not entered";
  EXPECT_FALSE(box.RayEntry({-5, 3, 0}, {1, 0, 0}, &d));

  CVector3 p;
  float t;
  // t is the fraction of the segment covered, not a distance: from x = -5 to the face at -1 is 4
  // of 10 units.
  ASSERT_TRUE(box.SegmentHit({-5, 0, 0}, {5, 0, 0}, &p, &t));
  EXPECT_FLOAT_EQ(p.x, -1);
  EXPECT_FLOAT_EQ(t, 0.4f);
  EXPECT_FALSE(box.SegmentHit({-5, 0, 0}, {-3, 0, 0}, &p, &t));

  CVector3 n;
  // The segment runs parallel to the z face, 0.005 outside it, and enters through the y face. At z
  // = 1.02 it is 0.02 out, beyond the allowance.
  ASSERT_TRUE(box.SegmentHitFace({0, 5, 1.005f}, {0, -5, 1.005f}, &p, &n)) << "0.01 allowance outside a face";
  EXPECT_FALSE(box.SegmentHitFace({0, 5, 1.02f}, {0, -5, 1.02f}, &p, &n));

  CVector3 a{-5, 0, 0}, b{0, 0, 0};
  EXPECT_TRUE(box.ClipSegment(&a, &b));
  EXPECT_FLOAT_EQ(a.x, -1);
  EXPECT_FLOAT_EQ(b.x, 0);
}

// An absolute tolerance is needed because a turn by 90 degrees leaves tiny remainders where the
// exact answer is 0, and a relative comparison with 0 would reject them.
void ExpectNear(const CVector3& got, const CVector3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

TEST(BoundingBox, ClipSegmentKeepsThePartInside) {
  const CBoundingBox box({-1, -1, -1}, {1, 1, 1});
  struct Case {
    const char* name;
    CVector3 a, b;
    // The expected return value: true when an end was moved. False does not mean that the segment
    // lies outside, since a segment wholly inside gives false too.
    bool cut;
    CVector3 clipped_a, clipped_b;
  };
  const Case cases[] = {
      {"enters", {-5, 0, 0}, {0, 0, 0}, true, {-1, 0, 0}, {0, 0, 0}},
      {"leaves", {0, 0, 0}, {5, 0, 0}, true, {0, 0, 0}, {1, 0, 0}},
      {"passes through", {-5, 0, 0}, {5, 0, 0}, true, {-1, 0, 0}, {1, 0, 0}},
      {"wholly inside", {0, 0, 0}, {0.5f, 0, 0}, false, {0, 0, 0}, {0.5f, 0, 0}},
      // A start lying on a face plane is not cut by that plane.
      {"starts on a face", {1, 0, 0}, {5, 0, 0}, false, {1, 0, 0}, {5, 0, 0}},
  };
  for (const Case& c : cases) {
    // ClipSegment writes through both pointers, so it works on copies of the constant case.
    CVector3 a = c.a, b = c.b;
    EXPECT_EQ(box.ClipSegment(&a, &b), c.cut) << c.name;
    ExpectNear(a, c.clipped_a, c.name);
    ExpectNear(b, c.clipped_b, c.name);
  }
}

TEST(OrientedBox, PoseTurnsByTheNegatedAnglesXThenYThenZ) {
  struct Case {
    const char* name;
    CVector3 angles;
    CVector3 axis[3];
  };
  // Each row lists where the box's own x, y and z axes end up. In "x then y" the y axis goes to +z
  // by the x turn and on to +x by the y turn; in the other order it would end at +z.
  const Case cases[] = {
      {"x 90", {90, 0, 0}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
      {"y 90", {0, 90, 0}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},
      {"z 90", {0, 0, 90}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
      {"x then y", {90, 90, 0}, {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}},
  };
  for (const Case& c : cases) {
    COrientedBox box({-1, -1, -1}, {1, 1, 1}, {0, 0, 0}, c.angles);
    for (int k = 0; k < 3; ++k) ExpectNear(box.Axis[k], c.axis[k], c.name);
  }
  // The middle of the box in its own frame is turned and then moved.
  COrientedBox placed({0, 0, 0}, {4, 2, 2}, {10, 0, 0}, {0, 90, 0});
  // The middle in the box's frame is (2, 1, 1). The turn takes x to -z and z to +x, giving (1, 1,
  // -2), and the position then adds 10 to x.
  ExpectNear(placed.Centre, {11, 1, -2}, "centre");
  EXPECT_FLOAT_EQ(placed.Extent[0], 2);
  EXPECT_FLOAT_EQ(placed.Extent[1], 1);
}

TEST(BoundingBox, LocalFrameMatrixCarriesTheLocalBoxOntoTheOrientedOne) {
  COrientedBox turned({-3, -1, -2}, {3, 1, 2}, {4, 5, 6}, {20, 35, 50});
  CBoundingBox local;
  CMatrix to_world;
  local.SetLocalFromOrientedBox(turned, &to_world);
  for (int corner = 0; corner < 8; ++corner) {
    // Bits 0, 1 and 2 of the corner number pick the side on x, y and z, so corner 5 is (1, -1, 1).
    // LocalToWorld takes these as multiples of the half sizes.
    const float x = corner & 1 ? 1.0f : -1.0f, y = corner & 2 ? 1.0f : -1.0f, z = corner & 4 ? 1.0f : -1.0f;
    const CVector3 local_corner{x > 0 ? local.Max.x : local.Min.x, y > 0 ? local.Max.y : local.Min.y,
                                z > 0 ? local.Max.z : local.Min.z};
    CVector3 world;
    to_world.TransformPoint(local_corner, &world);
    ExpectNear(world, turned.LocalToWorld(x, y, z), "corner");
  }
}

TEST(Sphere, TouchesPolygonThroughEveryEdgeAndTheFootOfItsCentre) {
  // A square in the plane y = 0, as a BSP polygon record (header, then its vertices).
  const float square[12] = {-2, 0, -2, 2, 0, -2, 2, 0, 2, -2, 0, 2};
  // The vertices follow the header directly in one block of bytes, which must be aligned for the
  // header because it is accessed through a cast pointer.
  alignas(BspPolygon) unsigned char record[sizeof(BspPolygon) + sizeof(square)] = {};
  BspPolygon* polygon = reinterpret_cast<BspPolygon*>(record);
  polygon->VertexCount = 4;
  std::memcpy(record + sizeof(BspPolygon), square, sizeof(square));
  const float plane[4] = {0, 1, 0, 0};
  struct Case {
    const char* name;
    CVector3 centre;
    bool touches;
  };
  // Reach is measured to the nearest point of the square. Over the first edge that is sqrt(0.5² +
  // 0.3²) = 0.58, inside the radius of 1; beside the corner it is sqrt(0.8² + 0.3² + 0.8²) = 1.17.
  // A distance of exactly one radius does not touch.
  const Case cases[] = {
      {"over the middle", {0, 0.5f, 0}, true},
      {"a radius above", {0, 1, 0}, false},
      {"over the first edge", {0, 0.3f, -2.5f}, true},
      {"over the closing edge", {-2.5f, 0.3f, 0}, true},
      {"beside a corner", {-2.8f, 0.3f, -2.8f}, false},
  };
  for (const Case& c : cases) {
    CSphere s;
    s.Set(c.centre, 1);
    EXPECT_EQ(s.TouchesPolygon(plane, polygon), c.touches) << c.name;
  }
}

TEST(BoundingBox, SphereTouchAndOrientedBoxes) {
  CBoundingBox box({0, 0, 0}, {4, 4, 4});
  CSphere s;
  // The face at x = 4 is 1.5 from this centre, within the radius of 2; from 6.5 it is 2.5 away.
  s.Set({5.5f, 2, 2}, 2);
  EXPECT_TRUE(box.TouchesSphere(s));
  s.Set({6.5f, 2, 2}, 2);
  EXPECT_FALSE(box.TouchesSphere(s));

  COrientedBox turned({-2, -1, -1}, {2, 1, 1}, {10, 0, 0}, {0, 90, 0});
  CBoundingBox around;
  around.SetFromOrientedBox(turned);
  EXPECT_NEAR(around.Min.x, 9, 1e-4f);  // the long axis now lies along z
  EXPECT_NEAR(around.Max.z, 2, 1e-4f);
  CMatrix m;
  // In its own frame the box has its long axis along x again, so Max.x is 2. The matrix holds the
  // position in its fourth row.
  around.SetLocalFromOrientedBox(turned, &m);
  EXPECT_FLOAT_EQ(around.Max.x, 2);
  EXPECT_FLOAT_EQ(m.m[3][0], 10);
}

TEST(OrientedBox, SeparatingAxes) {
  COrientedBox a({-1, -1, -1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0});
  struct Case {
    const char* name;
    CVector3 position, angles;
    bool overlaps;
  };
  // Touching faces count as overlap (2 = 1 + 1). Turned by 45 degrees, b reaches sqrt(2) along x,
  // so the limit is 1 + 1.414 = 2.414, between 2.3 and 2.5.
  const Case cases[] = {
      {"face to face", {2, 0, 0}, {0, 0, 0}, true},
      {"apart", {2.01f, 0, 0}, {0, 0, 0}, false},
      {"turned 45 corner in", {2.3f, 0, 0}, {0, 45, 0}, true},
      {"turned 45 clear", {2.5f, 0, 0}, {0, 45, 0}, false},
  };
  for (const Case& c : cases) {
    COrientedBox b({-1, -1, -1}, {1, 1, 1}, c.position, c.angles);
    EXPECT_EQ(a.Overlaps(b), c.overlaps) << c.name;
    // The answer must not depend on which box is asked.
    EXPECT_EQ(b.Overlaps(a), c.overlaps) << c.name;
  }
  // Only an edge-by-edge axis separates this pair: b turned 45 degrees about z, then 45 about x.
  const float h = 0.70710678f;
  COrientedBox b = a;
  b.Axis[0] = {h, 0.5f, 0.5f};
  b.Axis[1] = {-h, 0.5f, 0.5f};
  b.Axis[2] = {0, -h, h};
  // Along x the centres are 2.2 apart, less than 1 + 1.414, so that axis shows no gap. Along the
  // cross product of a's z axis and b.Axis[1], (-0.5, -0.707, 0), they are 2.2 x 1.207 = 2.66
  // apart while the half widths add up to 2.41. With centres at 1.5 the distance falls to 1.81.
  b.Centre = {2.2f, 2.2f, 0};
  EXPECT_FALSE(a.Overlaps(b));
  EXPECT_FALSE(b.Overlaps(a));
  b.Centre = {1.5f, 1.5f, 0};
  EXPECT_TRUE(a.Overlaps(b));

  EXPECT_TRUE(a.ContainsPoint({1.00005f, 0, 0}));
  EXPECT_FALSE(a.ContainsPoint({1.001f, 0, 0}));
  CSphere s;
  // The sphere just reaches the face at x = 1, and here that counts as touching.
  s.Set({2.5f, 0, 0}, 1.5f);
  EXPECT_TRUE(a.TouchesSphere(s));
  CVector3 corner = a.LocalToWorld(1, -1, 1);
  EXPECT_FLOAT_EQ(corner.y, -1);
}

TEST(Sphere, MergeAndTests) {
  CSphere a, b, m;
  a.Set({0, 0, 0}, 1);
  b.Set({4, 0, 0}, 1);
  // The merged sphere spans x from -1 to 5, hence centre 2 and radius 3.
  MergeSpheresInto(a, b, &m);
  EXPECT_FLOAT_EQ(m.Centre.x, 2);
  EXPECT_FLOAT_EQ(m.Radius, 3);
  // A sphere inside another merges to the larger one, in either order.
  CSphere big, small;
  big.Set({0, 0, 0}, 5);
  small.Set({1, 0, 0}, 1);
  MergeSpheresInto(big, small, &m);
  EXPECT_FLOAT_EQ(m.Radius, 5);
  MergeSpheresInto(small, big, &m);
  EXPECT_FLOAT_EQ(m.Radius, 5);
  // Input and output are the same object here, and the centres are no distance apart, so there is
  // no direction to merge along.
  MergeSpheres(&small, small);  // concentric: not shrunk to nothing
  EXPECT_FLOAT_EQ(small.Radius, 1);

  CSphere s;
  // The centre is the mean of the corners, (1, 1, 0), and the radius reaches the furthest corner:
  // sqrt(2² + 1²).
  s.FromTriangle({0, 0, 0}, {3, 0, 0}, {0, 3, 0});
  EXPECT_NEAR(s.Centre.x, 1, 1e-5f);
  EXPECT_NEAR(s.Radius, std::sqrt(5.0f), 1e-5f);

  s.Set({0, 0, 0}, 1);
  EXPECT_TRUE(s.SegmentTouches({-2, 0.5f, 0}, {2, 0.5f, 0}));
  EXPECT_FALSE(s.SegmentTouches({-2, 1, 0}, {2, 1, 0}));  // tangent: not strictly inside
  // The endless line would cross the sphere, but the segment starts beyond it and leads away.
  EXPECT_FALSE(s.SegmentTouches({2, 0, 0}, {4, 0, 0}));
  CVector3 hit;
  ASSERT_TRUE(s.RayHit({-5, 0, 0}, {0, 0, 0}, &hit));
  EXPECT_FLOAT_EQ(hit.x, -1);
  EXPECT_FALSE(s.RayHit({-5, 2, 0}, {0, 2, 0}, &hit));
  CVector3 top = s.PointOnSurface({0, 7, 0});
  EXPECT_FLOAT_EQ(top.y, 1);

  const float plane[4] = {0, 1, 0, 0};
  const float tri[9] = {-5, 0, -5, 5, 0, -5, 0, 0, 5};
  s.Set({0, 0.5f, 0}, 1);
  EXPECT_TRUE(s.TouchesTriangle(tri, plane));  // above the middle, no corner or edge inside
  s.Set({0, 1.5f, 0}, 1);
  EXPECT_FALSE(s.TouchesTriangle(tri, plane));
  // The plane is still only 0.5 away, so distance to the plane alone cannot decide; the triangle
  // itself is far off.
  s.Set({20, 0.5f, 0}, 1);
  EXPECT_FALSE(s.TouchesTriangle(tri, plane));
}

TEST(RandomPoints, StayInsideAndFollowTheTables) {
  COrientedBox box({-1, -2, -3}, {1, 2, 3}, {5, 0, 0}, {30, 60, 10});
  CSphere s;
  s.Set({1, 2, 3}, 4);
  SeedRandomTables(7);
  std::vector<CVector3> first;
  for (int i = 0; i < 200; ++i) {
    CVector3 p = box.RandomPoint();
    EXPECT_TRUE(box.ContainsPoint(p));
    CVector3 q = s.RandomPoint();
    float dx = q.x - 1, dy = q.y - 2, dz = q.z - 3;
    EXPECT_LE(dx * dx + dy * dy + dz * dz, 16.0f * 1.0001f);
    first.push_back(q);
  }
  // Reseeding repeats the run.
  SeedRandomTables(7);
  // The loop draws a box point before each sphere point, so the same order is kept here for the
  // sphere to get the same table entries as before.
  box.RandomPoint();
  EXPECT_FLOAT_EQ(s.RandomPoint().x, first[0].x);
}

TEST(Rect2DAndCircle, Rules) {
  CRect2D a(0, 0, 0, 0);
  EXPECT_FLOAT_EQ(a.HalfWidth, 1);
  CRect2D b(2, 0, 2, 0);
  EXPECT_TRUE(a.Overlaps(b));
  CRect2D c(2.5f, 0, 3, 0);
  EXPECT_FALSE(a.Overlaps(c));
  CRect2D r(0, 0, 4, 2);
  EXPECT_TRUE(r.ContainsPoint(4, 2));
  EXPECT_FALSE(r.ContainsPoint(4.1f, 1));
  CCircle circle;
  // The circle just reaches the side at x = 4, which counts as touching.
  circle.Set(5, 1, 1);
  EXPECT_TRUE(r.TouchesCircle(circle));
  circle.Set(5.5f, 1, 1);
  EXPECT_FALSE(r.TouchesCircle(circle));
  CRect2D merged;
  // The union runs from -3 to 4 in x, so its centre is 0.5.
  r.MergeInto(CRect2D(-3, 1, -2, 5), &merged);
  EXPECT_FLOAT_EQ(merged.MinX, -3);
  EXPECT_FLOAT_EQ(merged.MaxY, 5);
  EXPECT_FLOAT_EQ(merged.CentreX, 0.5f);

  CCircle p, q;
  p.Set(0, 0, 1);
  q.Set(2, 0, 1);
  EXPECT_TRUE(p.Overlaps(q));  // touching overlaps
  EXPECT_FALSE(p.ContainsPoint(1, 0));  // on the circle is outside
  EXPECT_TRUE(p.ContainsPoint(0.99f, 0));
  // Together the circles span x from -1 to 3, which gives centre 1 and radius 2.
  p.Merge(q);
  EXPECT_FLOAT_EQ(p.X, 1);
  EXPECT_FLOAT_EQ(p.Radius, 2);
}

}  // namespace
