// An AI soldier on the units level sent to a waypoint inside a house walks
// up to the wall that stands in his way and stays out of it; through the
// doorway he walks in.  The walls are checked against the houses' own
// geometry, not against what the world's queries say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "units/base/side_hostility.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "units/units_level_houses.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo_manager.h"

namespace {

class HouseWallsTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    // At peace: nobody's awareness turns him from his walk.
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) SetSidesHostile(a, b, false);
    me_ = Soldier(101);
    ASSERT_NE(me_, nullptr);
    // Everyone else out of the world: nobody leads, meets or blocks him.
    for (CHLOGrunt* s : Soldiers())
      if (s != me_ && (s->Flags & HLOF_ACTIVE) != 0) g_HLOManager->DeactivateObject(s);
  }
  // Sends him from (x, z) to a waypoint of his own at `to`; his place after
  // each of `frames` frames.
  std::vector<CVector3> Send(float x, float z, const CVector3& to, int frames) {
    std::vector<CVector3> path;
    Put(me_, x, z, 0.0f);
    const int w = g_EnvWaypoints->Add(to, nullptr);
    EXPECT_GE(w, 0);
    if (w < 0) return path;
    g_EnvWaypoints->SetNext(w, -1);
    me_->SetOrder(FOLLOW_WAYPOINTS);
    me_->SetWaypoint(w);
    for (int f = 0; f < frames; ++f) {
      RunFrames(1);
      path.push_back(me_->GetPosition());
    }
    me_->SetOrder(HOLD_POSITION);
    RunFrames(3);
    return path;
  }
  CHLOGrunt* me_ = nullptr;
};

// Sent to a waypoint inside a house from behind one of its walls, he comes
// up to the wall and stays out of it.
TEST_F(HouseWallsTest, AnAISoldierSentThroughAWallStopsAtIt) {
  ASSERT_NE(g_EnvWaypoints, nullptr);
  struct Case {
    const char* name;
    float x, z;       // start
    CVector3 target;  // the waypoint, inside the house
  };
  const Case cases[] = {
      {"from north of the west house", -1000.0f, 800.0f, {-1000.0f, 2.0f, 350.0f}},
      {"from east of the east house", 1450.0f, 250.0f, {1000.0f, 2.0f, 250.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WallApproach a = MeasureWallApproach(Send(c.x, c.z, c.target, 150));
    EXPECT_GT(a.least, kSoldierBodyRadius - 3.0f) << "into the wall at " << GroundPointText(a.deepest);
    EXPECT_LT(a.least, kSoldierBodyRadius + 10.0f) << "he never came up to the wall";
  }
}

// Sent to a waypoint inside the east house from south of its doorway, he
// walks in (the door opens before the squad) and touches neither post.
TEST_F(HouseWallsTest, AnAISoldierSentInThroughTheDoorwayGetsIn) {
  ASSERT_NE(g_EnvWaypoints, nullptr);
  const std::vector<CVector3> path = Send(kEastHouse.x, -150.0f, {kEastHouse.x, kEastHouse.y, kEastHouse.z + 100.0f}, 200);
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(InsideHouse(path.back(), kEastHouse)) << "he ended at " << GroundPointText(path.back());
  const WallApproach a = MeasureWallApproach(path);
  EXPECT_GT(a.least, kSoldierBodyRadius - 3.0f) << "into the wall at " << GroundPointText(a.deepest);
}

}  // namespace
