/*
 * Checks how a CSaveRegion resolves a region index and an objective number into pointers, using
 * the globals g_Regions and g_Mission. The test points g_Regions at a local list of three regions,
 * adds objectives 0 to 2 to a mission record, then builds one entry per table row and compares its
 * fields. The list must be installed before an entry is built, and both globals get their earlier
 * values back at the end.
 */
#include "menus/records/save_region.h"

#include <gtest/gtest.h>

#include "menus/screens/mission_record_fixture.h"
#include "shell/mission/mission_objective.h"
#include "world/regions/region_list.h"

namespace {

TEST(SaveRegion, RegionByIndexAndAnOptionalObjectiveOfTheMissionRecord) {
  CRegionList regions;
  CRegionList* previous = g_Regions;
  g_Regions = &regions;
  for (int i = 0; i < 3; ++i) regions.Add(CRegion{});
  TestMissionRecord mission("Units.loa", nullptr);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(mission->AddObjective(-1), i);
  struct Case {
    int region;
    int objective;
    bool active;
    int expected;  // the objective's number; -1 none
  };
  // Valid indices are 0 to 2, so region 3 leaves the entry inactive, with no objective even though
  // number 1 exists.
  const Case cases[] = {
      {3, 1, false, -1},  // past the list
      {-1, 1, false, -1},
      {1, 255, true, -1},  // no objective
      {2, 1, true, 1},
      {0, 2, true, 2},
      {0, 9, true, -1},  // names no objective
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.region << " " << c.objective);
    CSaveRegion r(c.region, static_cast<std::uint8_t>(c.objective));
    EXPECT_EQ(r.active, c.active ? 1u : 0u);
    EXPECT_EQ(r.region, c.active ? regions.GetRegion(c.region) : nullptr);
    if (c.expected < 0) {
      EXPECT_EQ(r.objective, nullptr);
    } else {
      ASSERT_NE(r.objective, nullptr);
      EXPECT_EQ(r.objective, mission->FindObjective(c.expected));
      EXPECT_EQ(r.objective->Number(), c.expected);
    }
    EXPECT_EQ(r.state, 0u);
    EXPECT_EQ(r.next, nullptr);
  }
  // Without a mission record a region still counts, with no objective.
  CMission* record = g_Mission;
  g_Mission = nullptr;
  CSaveRegion alone(0, 1);
  EXPECT_EQ(alone.active, 1u);
  EXPECT_EQ(alone.objective, nullptr);
  g_Mission = record;
  g_Regions = previous;
}

}  // namespace
