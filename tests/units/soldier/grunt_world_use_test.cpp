// A soldier's use of the units level's world: at the lever by the field's
// gate the player's context action offers the switch, the soldier presses
// it (movement event 43) and the gate linked to the lever slides open; a
// gate the lock table holds stays shut.  The watch tower's ladder is in the
// level's ladder table: a soldier in reach and facing it mounts it and
// climbs.
#include <gtest/gtest.h>

#include <cmath>

#include "control/commands/context_actions.h"
#include "control/keymap/lock_table.h"
#include "control/players/local_player.h"
#include "foundation/text/hash.h"
#include "units/door/door.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"
#include "units/units_level_fixture.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/routes/repulsion.h"
#include "world/switches/switch_table.h"

namespace grunt_world_use_test {

constexpr int kGateId = 712;
// The tower platform's floor above the ladder's foot.
constexpr float kTowerFloor = 420.0f;

class GruntWorldUseTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    g_LockTable.Clear();
    CSwitchTable::SetSwitchObjectCallback(DoorSwitchCallback);
  }
  void TearDown() override {
    CSwitchTable::SetSwitchObjectCallback(nullptr);
    g_LockTable.Clear();
    UnitsLevelTest::TearDown();
  }
  static CSwitch* Lever() { return g_Switches != nullptr ? g_Switches->FindByHash(HashString("GateLever")) : nullptr; }
  // The squad's leader in the lever's yard, facing the lever, its AI off.
  CHLOGrunt* AtTheLever() {
    CHLOGrunt* s = Soldiers(0).front();
    s->unitFlags &= ~UNITF_AI_ON;
    s->Instance->SetPosition(CVector3{200.0f, 0.0f, 5380.0f}, true);
    s->CHLO::SetRotation({0.0f, 0.0f, 0.0f});
    return s;
  }
  // Frames a soldier on a ladder until he is off it (at most 40 s); while he
  // is on it his height may move only one way (`sense` +1 up, -1 down).
  // Notes whether he was seen in `climbState` and his last height on it.
  bool ClimbUntilOff(CHLOGrunt* s, int climbState, float sense, bool* climbed, float* lastY) {
    *lastY = s->GetPosition().y;
    for (int frame = 0; frame < 1200; ++frame) {
      RunFrames(1);
      if (s->IsOnLadder() == 0) return true;  // the ground takes him from here
      const float y = s->GetPosition().y;
      if ((y - *lastY) * sense < -0.01f) {
        ADD_FAILURE() << "went the wrong way at frame " << frame << " in state " << s->movementState;
        return false;
      }
      *lastY = y;
      if (s->movementState == climbState) *climbed = true;
    }
    return false;
  }
  // Puts the soldier 60 south of the ladder's foot, facing the heading, and
  // mounts it through the player's context action.
  static testing::AssertionResult MountAtTheFoot(CHLOGrunt* s, const LadderEntry& ladder, float heading) {
    s->Instance->SetPosition(CVector3{ladder.Bottom.x, ladder.Bottom.y, ladder.Bottom.z - 60.0f}, true);
    s->CHLO::SetRotation({0.0f, heading, 0.0f});
    CLocalPlayer player;
    player.Soldier = s;
    if (DetectWorldContext(&player) != CONTEXT_CLIMB_LADDER)
      return testing::AssertionFailure() << "the ladder is not offered at its foot";
    if (!PerformWorldContext(&player, CONTEXT_CLIMB_LADDER))
      return testing::AssertionFailure() << "the context action did not mount it";
    return testing::AssertionSuccess();
  }
  static const LadderEntry* TowerLadder() {
    return g_LadderTable != nullptr && g_LadderTable->Count == 1 ? &g_LadderTable->Entries[0] : nullptr;
  }
  // Pulls the lever through the player's context action; frames until the
  // lever has come to rest thrown (at most 5 s).
  bool Pull(CHLOGrunt* s, bool* pressed) {
    CLocalPlayer player;
    player.Soldier = s;
    const int code = DetectWorldContext(&player);
    if (code != CONTEXT_OPERATE_SWITCH || player.contextSwitch != Lever()) return false;
    if (!PerformWorldContext(&player, code)) return false;
    CSwitch* lever = Lever();
    for (int frame = 0; frame < 150; ++frame) {
      RunFrames(1);
      if (s->movementState == MS_PRESS_SWITCH) *pressed = true;
      if (!lever->IsMoving() && !lever->IsAtRest()) return true;
    }
    return false;
  }
};

TEST_F(GruntWorldUseTest, ASoldierPullsTheLeverAndTheGateLinkedToItSlidesOpen) {
  ASSERT_TRUE(loaded_);
  CSwitch* lever = Lever();
  ASSERT_NE(lever, nullptr) << "the level's switch section holds the gate's lever";
  CHLODoor* gate = FindDoorById(kGateId);
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(lever->FirstLinked, gate) << "linked by the gate's object id";
  ASSERT_NE(lever->FirstInstance, nullptr) << "the lever's post stands in the level";
  EXPECT_TRUE(lever->IsAtRest());
  EXPECT_TRUE(gate->IsClosed());
  EXPECT_TRUE(gate->Slides());
  CVector3 closedAt{}, openAt{};
  gate->Instance->GetPosition(&closedAt);
  // Away from the lever nothing is offered.
  CHLOGrunt* s = Soldiers(0).front();
  EXPECT_EQ(s->FindUsableSwitch(), nullptr);
  s = AtTheLever();
  bool pressed = false;
  ASSERT_TRUE(Pull(s, &pressed)) << "the lever was thrown within 5 s";
  EXPECT_TRUE(pressed) << "the soldier pressed it (the switch-use movement state)";
  EXPECT_EQ(lever->Activator, static_cast<std::uint32_t>(s->Id));
  // The gate slides its 3 m in 2 s.
  RunFrames(75);
  EXPECT_TRUE(gate->IsOpen());
  gate->Instance->GetPosition(&openAt);
  EXPECT_NEAR(std::fabs(openAt.x - closedAt.x) + std::fabs(openAt.z - closedAt.z), 300.0f, 1.0f);
  // A thrown lever offers nothing more.
  EXPECT_EQ(s->FindUsableSwitch(), nullptr);
}

TEST_F(GruntWorldUseTest, ALockedGateStaysShutWhenItsLeverIsPulled) {
  ASSERT_TRUE(loaded_);
  CHLODoor* gate = FindDoorById(kGateId);
  ASSERT_NE(gate, nullptr);
  ASSERT_TRUE(g_LockTable.Add(202, kGateId, -1));
  bool pressed = false;
  ASSERT_TRUE(Pull(AtTheLever(), &pressed));
  RunFrames(75);
  EXPECT_TRUE(gate->IsClosed());
}

TEST_F(GruntWorldUseTest, AGateUnlockedWithItsKeyOpensWithItsLeverAgain) {
  ASSERT_TRUE(loaded_);
  CHLODoor* gate = FindDoorById(kGateId);
  ASSERT_NE(gate, nullptr);
  ASSERT_TRUE(g_LockTable.Add(202, kGateId, -1));
  // The key has turned in the gate's lock (what the end of a soldier's
  // unlock movement asks); the entry stays in the table.
  g_LockTable.Unlock(202, kGateId);
  ASSERT_NE(gate->Flags & kDoorUnlockedFlag, 0u);
  ASSERT_TRUE(g_LockTable.IsLocked(kGateId));
  EXPECT_TRUE(gate->IsClosed());
  bool pressed = false;
  ASSERT_TRUE(Pull(AtTheLever(), &pressed));
  RunFrames(75);
  EXPECT_TRUE(gate->IsOpen()) << "an unlocked gate follows its lever";
}

// The tower's ladder: from its two connectors, its foot 1.5 m south of the
// tower's middle, climbed facing north; its top end (raised above the top
// connector) is the platform's floor, 4.2 m up.
TEST_F(GruntWorldUseTest, TheTowersLadderIsInTheTableAndTakesASoldierInReachAndFacingIt) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_LadderTable, nullptr);
  ASSERT_EQ(g_LadderTable->Count, 1u) << "the level has one ladder";
  const LadderEntry& ladder = g_LadderTable->Entries[0];
  ASSERT_NE(ladder.Instance, nullptr);
  CVector3 tower{};
  ladder.Instance->GetPosition(&tower);
  EXPECT_NEAR(ladder.Bottom.x, tower.x, 0.5f);
  EXPECT_NEAR(ladder.Bottom.z, tower.z - 150.0f, 0.5f);
  EXPECT_NEAR(ladder.Top.y + kLadderTopRaise - ladder.Bottom.y, kTowerFloor, 0.5f);
  EXPECT_LT(std::fabs(std::remainder(ladder.Heading, 360.0f)), 0.5f);
  CHLOGrunt* s = AtTheLever();
  struct Case {
    float south;    // distance south of the foot
    float heading;  // the soldier's heading
    bool forced;
    bool climbs;
  } cases[] = {
      {99.0f, 0.0f, false, true},   {101.0f, 0.0f, false, false}, {101.0f, 0.0f, true, true},
      {50.0f, 44.0f, false, true},  {50.0f, 46.0f, false, false}, {50.0f, -46.0f, false, false},
      {50.0f, 46.0f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.south << " south, heading " << c.heading << (c.forced ? ", forced" : ""));
    s->Instance->SetPosition(CVector3{ladder.Bottom.x, ladder.Bottom.y, ladder.Bottom.z - c.south}, true);
    s->CHLO::SetRotation({0.0f, c.heading, 0.0f});
    LadderEnd end;
    EXPECT_EQ(s->CanClimbLadder(&end, c.forced), c.climbs);
    if (c.climbs) {
      EXPECT_EQ(end.Ladder, 0);
      EXPECT_EQ(end.End, 0);
    }
  }
  // In reach and facing it: the player's context action mounts it.
  ASSERT_TRUE(MountAtTheFoot(s, ladder, 10.0f));
  EXPECT_EQ(s->ladderIndex, 0);
  EXPECT_EQ(s->movementState, MS_LADDER_MOUNT_BOTTOM);
  EXPECT_NE(s->IsOnLadder(), 0);
  RunFrames(2);
  CVector3 r{};
  s->GetRotation(r);
  EXPECT_LT(std::fabs(std::remainder(r.y, 360.0f)), 1.0f) << "turned to the ladder";
}

// The ladder-top step (the soldier's slot that the host runs for a client's
// ladder request): a soldier climbing up that has reached its ladder's top
// steps off there; below the top, holding still on the ladder or off it,
// nothing changes.
TEST_F(GruntWorldUseTest, ASoldierClimbingUpStepsOffAtTheLaddersTopAndNowhereElse) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_LadderTable, nullptr);
  ASSERT_EQ(g_LadderTable->Count, 1u);
  const LadderEntry& ladder = g_LadderTable->Entries[0];
  CHLOGrunt* s = AtTheLever();
  struct Case {
    const char* what;
    int state;
    float belowTop;  // how far below the top the soldier stands (less than 0: above)
    int ladder;
    int after;
  } cases[] = {
      {"climbing, halfway up", MS_LADDER_CLIMB_UP, 210.0f, 0, MS_LADDER_CLIMB_UP},
      {"climbing, a unit short of the top", MS_LADDER_CLIMB_UP, 1.0f, 0, MS_LADDER_CLIMB_UP},
      {"climbing, at the top", MS_LADDER_CLIMB_UP, -0.25f, 0, MS_LADDER_DISMOUNT_TOP},
      {"holding still at the top", MS_LADDER_STATIONARY, -0.25f, 0, MS_LADDER_STATIONARY},
      {"climbing at the top of no ladder in the table", MS_LADDER_CLIMB_UP, -0.25f, 1, MS_LADDER_CLIMB_UP},
      {"standing there, off the ladder", MS_STAND, -0.25f, 0, MS_STAND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s->Instance->SetPosition(CVector3{ladder.Bottom.x, ladder.Top.y - c.belowTop, ladder.Bottom.z - 50.0f}, true);
    s->SetMovementState(c.state);
    s->ladderIndex = c.ladder;
    CUnit* unit = s;
    unit->ResumeState();
    EXPECT_EQ(s->movementState, c.after);
  }
}

// One continuous climb: a soldier at the tower ladder's foot mounts it
// through the context action and, told to climb, rises frame by frame
// (never sinking) until he steps off at the top: that lifts him onto the
// platform's floor (not above it, to fall back down), where he stands off
// the ladder, north of its foot, and in reach of the ladder's head.
TEST_F(GruntWorldUseTest, ASoldierAtTheTowerLaddersFootClimbsItAndStepsOffAtTheTop) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(TowerLadder(), nullptr);
  const LadderEntry& ladder = *TowerLadder();
  CHLOGrunt* s = AtTheLever();
  ASSERT_TRUE(MountAtTheFoot(s, ladder, 0.0f));
  ASSERT_EQ(s->movementState, MS_LADDER_MOUNT_BOTTOM);
  s->SetOrder(CLIMB_UP_LADDER);
  bool climbed = false;
  float lastY = 0.0f;
  const bool off = ClimbUntilOff(s, MS_LADDER_CLIMB_UP, 1.0f, &climbed, &lastY);
  EXPECT_TRUE(climbed) << "never climbed";
  ASSERT_TRUE(off) << "still on the ladder, state " << s->movementState << ", " << lastY - ladder.Bottom.y
                   << " above the foot";
  EXPECT_GE(lastY, ladder.Top.y) << "stepped off below the top";
  EXPECT_NEAR(s->GetPosition().y - ladder.Bottom.y, kTowerFloor, 5.0f) << "stepped off away from the floor";
  // He stays up there, standing, and is past the ladder to its north.
  RunFrames(30);
  const CVector3 at = s->GetPosition();
  EXPECT_EQ(s->movementState, MS_STAND);
  EXPECT_EQ(s->IsOnLadder(), 0);
  EXPECT_NEAR(at.y - ladder.Bottom.y, kTowerFloor, 1.0f) << "not standing on the floor";
  EXPECT_GT(at.z, ladder.Bottom.z + 10.0f) << "did not step forward off the ladder, in from the floor's edge";
  LadderEnd end;
  EXPECT_TRUE(s->CanClimbLadder(&end, false) && end.End == 1) << "the ladder's head is out of his reach";
}

// And back down: a soldier standing on the tower's floor by the ladder's
// head is offered the ladder by the player's context action, and takes it
// from its top; told to climb down, he sinks frame by frame (never rising)
// to the ladder's foot, steps off there and stands on the ground, not below
// it.  Further along the floor, out of reach, nothing is offered.
TEST_F(GruntWorldUseTest, ASoldierOnTheTowerClimbsDownItsLadderAndStepsOffAtTheFoot) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(TowerLadder(), nullptr);
  const LadderEntry& ladder = *TowerLadder();
  CHLOGrunt* s = AtTheLever();  // facing north, his back to the ladder's head: no facing is asked at the top
  const float floor = ladder.Bottom.y + kTowerFloor;
  CLocalPlayer player;
  player.Soldier = s;
  s->Instance->SetPosition(CVector3{ladder.Top.x, floor, ladder.Top.z + 110.0f}, true);
  RunFrames(2);
  ASSERT_NEAR(s->GetPosition().y, floor, 1.0f) << "not standing on the floor";
  EXPECT_NE(DetectWorldContext(&player), CONTEXT_CLIMB_LADDER) << "offered from 110 along the floor";
  s->Instance->SetPosition(CVector3{ladder.Top.x, floor, ladder.Top.z + 60.0f}, true);
  RunFrames(2);
  ASSERT_EQ(DetectWorldContext(&player), CONTEXT_CLIMB_LADDER) << "not offered at the ladder's head";
  EXPECT_EQ(player.contextLadder[0], 0);
  ASSERT_EQ(player.contextLadder[1], 1) << "offered from its foot";
  ASSERT_TRUE(PerformWorldContext(&player, CONTEXT_CLIMB_LADDER));
  ASSERT_EQ(s->movementState, MS_LADDER_MOUNT_TOP);
  EXPECT_EQ(s->ladderIndex, 0);
  EXPECT_NEAR(s->GetPosition().y, ladder.Top.y, 1.0f) << "not down on the ladder's top rungs";
  s->SetOrder(CLIMB_DOWN_LADDER);
  bool climbed = false;
  float lastY = 0.0f;
  const bool off = ClimbUntilOff(s, MS_LADDER_CLIMB_DOWN, -1.0f, &climbed, &lastY);
  EXPECT_TRUE(climbed) << "never climbed down";
  ASSERT_TRUE(off) << "still on the ladder, state " << s->movementState << ", " << lastY - ladder.Bottom.y
                   << " above the foot";
  EXPECT_LT(lastY, ladder.Bottom.y + 10.0f) << "stepped off above the foot";
  RunFrames(30);
  EXPECT_EQ(s->movementState, MS_STAND);
  EXPECT_NEAR(s->GetPosition().y, ladder.Bottom.y, 5.0f) << "not standing at the foot";
}

}  // namespace grunt_world_use_test
