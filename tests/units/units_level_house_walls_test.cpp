// An AI soldier on the units level sent to a waypoint inside a house walks
// up to the wall that stands in his way and stays out of it, and held
// there he gives up his way; through the doorway he walks in.  The walls
// are checked against the houses' own geometry, not against what the
// world's queries say.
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
    gaveUpFrame_ = -1;
    for (int f = 0; f < frames; ++f) {
      RunFrames(1);
      path.push_back(me_->GetPosition());
      if (gaveUpFrame_ < 0 && me_->order == HOLD_POSITION) {
        gaveUpFrame_ = f;
        gaveUpAction_ = me_->action;
      }
    }
    me_->SetOrder(HOLD_POSITION);
    RunFrames(3);
    return path;
  }
  CHLOGrunt* me_ = nullptr;
  // The frame in which he gave up his way (took HOLD_POSITION by himself),
  // -1 when he never did, and the action he took with it.
  int gaveUpFrame_ = -1;
  int gaveUpAction_ = -1;
};

// The first frame of the path in which he stood within `reach` of a wall.
int FirstFrameAtTheWall(const std::vector<CVector3>& path, float reach) {
  for (std::size_t i = 0; i < path.size(); ++i)
    if (HouseWallClearance(path[i]) < reach) return static_cast<int>(i);
  return -1;
}

// Sent to a waypoint inside a house from behind one of its walls, he comes
// up to the wall and stays out of it; stuck there, he gives up his way and
// holds where he stands.
constexpr int kWallFrames = 150;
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
    const std::vector<CVector3> path = Send(c.x, c.z, c.target, kWallFrames);
    const WallApproach a = MeasureWallApproach(path);
    EXPECT_GT(a.least, kSoldierBodyRadius - 3.0f) << "into the wall at " << GroundPointText(a.deepest);
    EXPECT_LT(a.least, kSoldierBodyRadius + 10.0f) << "he never came up to the wall";
    // Held at the wall, he gives up his way once his stuck meter passes 2.0:
    // a blocked frame fills it by at most its time and at least 0.84 of it,
    // so 2.0 to 2.4 s (60 to 72 frames of 33 ms) after he came up to it.
    const int atWall = FirstFrameAtTheWall(path, kSoldierBodyRadius + 10.0f);
    ASSERT_GE(atWall, 0);
    ASSERT_GE(gaveUpFrame_, 0) << "he never gave up his way";
    // He no longer walks his way (his order step may have turned the
    // freeing's turn to face into plain holding within the same frame).
    EXPECT_TRUE(gaveUpAction_ == ACTION_TURN_ON_SPOT_TO_FACE_TARGET || gaveUpAction_ == ACTION_HOLD_POSITION)
        << gaveUpAction_;
    EXPECT_GE(gaveUpFrame_ - atWall, 60);
    EXPECT_LE(gaveUpFrame_ - atWall, 80);
  }
}

// Sent to a waypoint inside the east house from south of its doorway, he
// walks in (the door opens before the squad) and touches neither post.
TEST_F(HouseWallsTest, AnAISoldierSentInThroughTheDoorwayGetsIn) {
  ASSERT_NE(g_EnvWaypoints, nullptr);
  const std::vector<CVector3> path = Send(kEastHouse.x, -150.0f, {kEastHouse.x, kEastHouse.y, kEastHouse.z + 100.0f}, 200);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(gaveUpFrame_, -1) << "a walk through the doorway counted as stuck";
  EXPECT_TRUE(InsideHouse(path.back(), kEastHouse)) << "he ended at " << GroundPointText(path.back());
  const WallApproach a = MeasureWallApproach(path);
  EXPECT_GT(a.least, kSoldierBodyRadius - 3.0f) << "into the wall at " << GroundPointText(a.deepest);
}

}  // namespace
