// Regions: containment of boxes and spheres at their edges, the region
// section of the level file across versions, look-ups by index and name.
#include "world/regions/region_list.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/file_test_fixture.h"
#include "foundation/files/buffered_file.h"
#include "foundation/text/hash.h"
#include "world/environment/env_text_cursor.h"

namespace {

// Leaves the name hash untouched; tests that look regions up by name fill it in themselves.
CRegion Sphere(CVector3 centre, float radius) {
  CRegion r;
  r.Type = REGION_SPHERE;
  r.Sphere.Set(centre, radius);
  return r;
}

// min and max are in the box's own space; the pose then turns them by angles in degrees and moves
// them to position.
CRegion Box(CVector3 min, CVector3 max, CVector3 position, CVector3 angles) {
  CRegion r;
  r.Type = REGION_BOX;
  r.Box.SetFromBoxAndPose(min, max, position, angles);
  return r;
}

TEST(Region, ContainsPointAtTheEdges) {
  const CRegion sphere = Sphere({10, 0, 0}, 5);
  // Own half sizes are 10, 2 and 4. After the quarter turn the 4 lies along world x, so x = 104 is
  // on a face and 105 is out, while z reaches 10.
  const CRegion box = Box({-10, -2, -4}, {10, 2, 4}, {100, 0, 0}, {0, 90, 0});
  CRegion other = sphere;
  // Still holds the sphere's centre and radius, so the point at its centre can be refused on the
  // type alone.
  other.Type = 7;
  struct Case {
    const CRegion* region;
    CVector3 point;
    bool inside;
  } cases[] = {
      {&sphere, {10, 0, 0}, true},
      {&sphere, {14.9f, 0, 0}, true},
      {&sphere, {15, 0, 0}, false},  // on the surface: outside
      {&sphere, {10, 5, 0}, false},
      // The box is turned 90 degrees about y: its long side now runs along z.
      {&box, {100, 0, 10}, true},    // on a face: inside
      {&box, {100, 0, 10.5f}, false},
      {&box, {104, 0, 0}, true},
      {&box, {105, 0, 0}, false},
      {&box, {100, 2, 0}, true},
      {&box, {100, 2.01f, 0}, false},
      {&other, {10, 0, 0}, false},  // an unknown type holds nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.region->ContainsPoint(c.point), c.inside) << c.point.x << "," << c.point.y << "," << c.point.z;
}

TEST(Region, RandomPointsLieInside) {
  const CRegion box = Box({-10, -10, -10}, {10, 10, 10}, {0, 50, 0}, {0, 30, 0});
  const CRegion sphere = Sphere({0, 0, 100}, 20);
  for (int i = 0; i < 50; ++i) {
    CVector3 p;
    box.RandomPoint(&p);
    EXPECT_TRUE(box.ContainsPoint(p));
    sphere.RandomPoint(&p);
    // Measured by squared distance, 20 * 20 = 400 plus rounding slack, because ContainsPoint
    // counts the sphere's surface as outside and could refuse a point drawn right at the radius.
    EXPECT_LE((p.x * p.x + p.y * p.y + (p.z - 100) * (p.z - 100)), 400.0f + 1e-3f);
  }
}

// The version 40 text has four more numbers after each region. The reader has to consume them by
// version, or the next REGION or ENDR would not be found where it is expected.
TEST(RegionList, ReadsTheSectionOfEachVersion) {
  struct Case {
    int version;
    std::string text;
  } cases[] = {
      {53, "2\nREGION door_a 0 100 0 0 0 90 0 -10 -5 -20 10 5 20\nREGION pool 1 0 0 0 50\nENDR\nNEXT"},
      {40, "2\nREGION door_a 0 100 0 0 0 90 0 -10 -5 -20 10 5 20 1 2 3 4\nREGION pool 1 0 0 0 50 5 6 7 8\nENDR\nNEXT"},
  };
  for (const Case& c : cases) {
    CRegionList list;
    EnvTextCursor cursor(c.text.c_str());
    ASSERT_TRUE(list.ReadText(cursor, c.version)) << c.version;
    ASSERT_EQ(list.GetCount(), 2);
    char next[8];
    ASSERT_TRUE(cursor.Token(next));
    EXPECT_STREQ(next, "NEXT") << "the end word is read, nothing more";
    const CRegion* door = list.GetRegion(0);
    EXPECT_EQ(door->NameHash, HashString("door_a"));
    EXPECT_EQ(door->Type, REGION_BOX);
    // The box stands at x = 100 and its own z half size of 20 now lies along x, covering 80 to
    // 120. Its x half size of 10 lies along z, so z = 15 in the next check is outside.
    EXPECT_TRUE(door->ContainsPoint({119, 0, 0})) << "turned 90 degrees: the 20-deep side lies along x";
    EXPECT_FALSE(door->ContainsPoint({100, 0, 15}));
    EXPECT_EQ(list.FindByName("pool"), list.GetRegion(1));
    EXPECT_TRUE(list.GetRegion(1)->ContainsPoint({0, 49, 0}));
    // A fresh read leaves the list in its node form, and filling it from text does not count as a
    // change.
    EXPECT_FALSE(list.IsCompact());
    EXPECT_FALSE(list.HasChanged());
  }
}

TEST(RegionList, AnEmptySectionStillReadsItsEndWord) {
  CRegionList list;
  // Gives the list a region beforehand, so the count of 0 below shows that reading replaces the
  // old contents even when the section is empty.
  list.Add(CRegion{});
  EnvTextCursor cursor("0 ENDR NEXT");
  ASSERT_TRUE(list.ReadText(cursor, 60));
  EXPECT_EQ(list.GetCount(), 0);
  char next[8];
  cursor.Token(next);
  EXPECT_STREQ(next, "NEXT");
}

TEST(RegionList, DamagedSectionsAreRefused) {
  const char* cases[] = {
      "-1 ENDR",
      "99999999 ENDR",
      "2 REGION a 1 0 0 0 5 ENDR",       // one region short: the end word is read as a keyword
      "1 REGION a 0 1 2 3",              // the box runs out
      "1 REGION",                         // no name
      "x",
  };
  // Covers a negative count, an absurdly large one, text cut off in mid-region and text that is no
  // number. A region read whole before the fault may stay, hence a count of at most 1 rather than
  // exactly 0.
  for (const char* text : cases) {
    CRegionList list;
    EnvTextCursor cursor(text);
    EXPECT_FALSE(list.ReadText(cursor, 60)) << text;
    EXPECT_LE(list.GetCount(), 1) << text;
  }
}

TEST(RegionList, LookUpsRefuseIndicesOutOfRangeAndFindTheFirstOfAName) {
  CRegionList list;
  CRegion a = Sphere({0, 0, 0}, 1), b = Sphere({5, 0, 0}, 1), c = Sphere({9, 0, 0}, 1);
  a.NameHash = c.NameHash = HashString("twin");
  b.NameHash = HashString("other");
  EXPECT_EQ(list.Add(a), 0);
  EXPECT_EQ(list.Add(b), 1);
  EXPECT_EQ(list.Add(c), 2);
  // The last index is the smallest int, written as a subtraction because 2147483648 does not fit
  // an int literal.
  for (int i : {-1, 3, 1000, -2147483647 - 1}) EXPECT_EQ(list.GetRegion(i), nullptr) << i;
  EXPECT_EQ(list.FindByName("twin"), list.GetRegion(0));
  EXPECT_EQ(list.FindByHash(HashString("other")), list.GetRegion(1));
  EXPECT_EQ(list.FindByName("none"), nullptr);
  EXPECT_EQ(list.IndexOf(list.GetRegion(2)), 2);
  // Add stored a copy, so the local region has the same contents as entry 0 but another address.
  // IndexOf goes by address and does not find it.
  EXPECT_EQ(list.IndexOf(&a), -1);
  // Compact keeps the order; the array then answers the look-ups.
  list.Compact(true);
  EXPECT_TRUE(list.IsCompact());
  EXPECT_EQ(list.GetRegion(2)->Sphere.Centre.x, 9.0f);
  EXPECT_EQ(list.GetRegion(3), nullptr);
  EXPECT_EQ(list.IndexOf(list.GetRegion(1)), 1);
  // Removing goes back to the list, in order.
  EXPECT_TRUE(list.Remove(1));
  // Index 5 is past the end, and the refused call must leave the two remaining regions alone.
  EXPECT_FALSE(list.Remove(5));
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetRegion(1)->Sphere.Centre.x, 9.0f);
  // The added count does not fall on removal: three were added and one removed, so it stays 3
  // while GetCount gives 2.
  EXPECT_EQ(list.GetAddedCount(), 3);
}

TEST(RegionList, ARegionAddedAfterTheNodesWereFreedFollowsTheOthers) {
  CRegionList list;
  for (float x : {0.0f, 5.0f}) list.Add(Sphere({x, 0, 0}, 1));
  // Passing true frees the nodes, so from here the array alone holds the regions at 0 and 5. The
  // next Add has to bring both back into the list before it appends, or they would be lost.
  list.Compact(true);
  const int index = list.Add(Sphere({9, 0, 0}, 1));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(list.IsCompact());
  ASSERT_EQ(list.GetCount(), 3);
  const float want[] = {0.0f, 5.0f, 9.0f};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(list.GetRegion(i), nullptr) << i;
    EXPECT_EQ(list.GetRegion(i)->Sphere.Centre.x, want[i]) << i;
  }
  // A second compact makes the array from all three.
  list.Compact(true);
  ASSERT_NE(list.GetRegion(2), nullptr);
  EXPECT_EQ(list.GetRegion(2)->Sphere.Centre.x, 9.0f);
}

TEST(RegionList, ExpandingKeepsARegionAddedSinceTheArrayWasMade) {
  for (bool freeArray : {false, true}) {
    CRegionList list;
    for (float x : {0.0f, 5.0f}) list.Add(Sphere({x, 0, 0}, 1));
    // Passing false keeps the nodes beside the array. The region added next is then in the list
    // but not in the array, and Expand must not rebuild the list from the shorter array, whether
    // or not it frees that array.
    list.Compact(false);
    list.Add(Sphere({9, 0, 0}, 1));
    list.Expand(freeArray);
    ASSERT_EQ(list.GetCount(), 3) << freeArray;
    const float want[] = {0.0f, 5.0f, 9.0f};
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(list.GetRegion(i), nullptr) << i << " " << freeArray;
      EXPECT_EQ(list.GetRegion(i)->Sphere.Centre.x, want[i]) << i << " " << freeArray;
    }
    EXPECT_FALSE(list.IsCompact()) << "the array does not hold the third region";
  }
}

class RegionFile : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    Start();
  }
};

TEST_F(RegionFile, AnOpenFileIsReadLikeTheSectionFromWhereItStands) {
  Write("regions.txt", "2\nREGION door_a 0 100 0 0 0 90 0 -10 -5 -20 10 5 20\nREGION \"the pool\" 1 0 0 0 50\nENDR\n");
  BufferedFile* file = FileOpen("regions.txt", "rb");
  ASSERT_NE(file, nullptr);
  CRegionList list;
  // The result is kept and checked after FileClose, since a failing ASSERT returns at once and
  // would leave the file open.
  const bool ok = list.ReadFile(file, 53);
  FileClose(file);
  ASSERT_TRUE(ok);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_TRUE(list.GetRegion(0)->ContainsPoint({119, 0, 0}));
  // The quoted name is stored without its quotes and with its space, so it is found by the plain
  // text.
  EXPECT_EQ(list.FindByName("the pool"), list.GetRegion(1));
}

TEST_F(RegionFile, ADamagedOrMissingFileIsRefused) {
  CRegionList list;
  EXPECT_FALSE(list.ReadFile(nullptr, 53));
  Write("cut.txt", "3\nREGION a 1 0 0 0 50\n");
  BufferedFile* file = FileOpen("cut.txt", "rb");
  ASSERT_NE(file, nullptr);
  const bool ok = list.ReadFile(file, 53);
  FileClose(file);
  EXPECT_FALSE(ok);
  // The count promises three regions but the file ends after one. The read fails, yet that first
  // region remains in the list, so a caller cannot take a refused file to mean an empty list.
  EXPECT_EQ(list.GetCount(), 1) << "what was read before the fault stays";
}

}  // namespace
