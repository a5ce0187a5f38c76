// The level slots on the units level: the snapshot put back after objects
// moved, went inactive or were deleted; the level's units reset; id lists
// compacted; activation without the script list; environment instances by
// name; a unit's noise and its sight of another.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "net/mp/mp_records.h"
#include "net/mp_layer.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_level_fixture.h"
#include "shell/script/script_level_snapshot.h"
#include "shell/script/script_object_list.h"
#include "shell/script/script_state.h"
#include "units/base/unit.h"
#include "units/soldier/grunt.h"
#include "foundation/time/timer.h"
#include "world/animation/anim_object.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

namespace {

const ScriptFunctionTable& Level = g_ScriptFunctionTable;

CUnit* LevelUnit(int id) { return dynamic_cast<CUnit*>(ScriptLevelTest::Object(id)); }

void MoveObject(CHLO* o, float dx) {
  CVector3 p = o->GetPosition();
  p.x += dx;
  o->Instance->SetPosition(p, true);
}

// 542 records every object; 543 puts back positions and active states and
// answers how many it put back; an object deleted meanwhile is left out.
TEST_F(ScriptLevelTest, TheLevelSnapshotPutsObjectsBackAndSkipsDeletedOnes) {
  ASSERT_TRUE(loaded_);
  EXPECT_EQ(Level.LevelRestoreObjects(), 0) << "no snapshot yet";
  Level.LevelSnapshotObjects();
  const int recorded = LevelSnapshotSize();
  ASSERT_GT(recorded, 10);
  CHLO* guard = Object(120);
  CHLO* other = Object(121);
  const CVector3 was = guard->GetPosition();
  MoveObject(guard, 500.0f);
  other->SetActive(0);
  g_HLOManager->DeleteObject(Object(124));
  EXPECT_EQ(Level.LevelRestoreObjects(), recorded - 1);
  EXPECT_NEAR(guard->GetPosition().x, was.x, 0.01f);
  EXPECT_NE(other->Flags & HLOF_ACTIVE, 0u) << "active again as recorded";
  // A second snapshot replaces the first.
  Level.LevelSnapshotObjects();
  EXPECT_EQ(LevelSnapshotSize(), recorded - 1);
  FreeScriptState();
  EXPECT_EQ(LevelSnapshotSize(), 0) << "level shut-down drops it";
}

// 548: the living soldiers go back to their spawn place and orders; the
// dead stay dead.  546 leaves soldiers where they are.
TEST_F(ScriptLevelTest, TheLevelsUnitsAreResetToTheirSpawn) {
  ASSERT_TRUE(loaded_);
  CUnit* guard = LevelUnit(120);
  CUnit* dead = LevelUnit(121);
  const CVector3 spawn = guard->GetPosition();
  MoveObject(guard, 400.0f);
  guard->SetOrder(HUNT_ENEMY);
  dead->health = 0.0f;
  Level.LevelResetObjects();
  EXPECT_NEAR(guard->GetPosition().x, spawn.x + 400.0f, 0.5f) << "546 resets no soldier";
  Level.LevelResetUnits();
  EXPECT_NEAR(guard->GetPosition().x, spawn.x, 1.0f);
  EXPECT_NE(guard->order, HUNT_ENEMY);
  EXPECT_EQ(dead->health, 0.0f);
}

// 519 on a counted list {count, ids...}: the -1 entries go, order kept.
TEST(ScriptListSlots, ArrayCompactClosesUpTheEmptyEntries) {
  struct Case {
    std::vector<std::int32_t> in, out;
  };
  const Case cases[] = {
      {{5, 7, -1, 9, -1, 11}, {3, 7, 9, 11, -1, -1}},
      {{3, -1, -1, -1}, {0, -1, -1, -1}},
      {{2, 4, 5}, {2, 4, 5}},
      {{0}, {0}},
      {{-1, 4}, {-1, 4}},       // a negative count is refused
      {{5000, 1}, {5000, 1}},   // so is one past the longest list
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> list = c.in;
    g_ScriptFunctionTable.ArrayCompact(list.data());
    EXPECT_EQ(list, c.out) << "count " << c.in[0];
  }
  g_ScriptFunctionTable.ArrayCompact(nullptr);
}

// 538/539 switch an object's active state without the script object list.
TEST_F(ScriptLevelTest, RawActivationLeavesTheScriptListAlone) {
  ASSERT_TRUE(loaded_);
  CHLO* guard = Object(122);
  Level.ObjectDeactivateRaw(122);
  EXPECT_EQ(guard->Flags & HLOF_ACTIVE, 0u);
  EXPECT_EQ(g_ScriptObjectList.GroupCount(), 0);
  Level.ObjectActivateRaw(122);
  EXPECT_NE(guard->Flags & HLOF_ACTIVE, 0u);
}

// 448 finds the level's instance by name; 446/447 enable and disable it;
// 559/560 its health; a pointer the environment does not hold is refused.
TEST_F(ScriptLevelTest, EnvironmentInstancesByName) {
  ASSERT_TRUE(loaded_);
  ScriptInstance* crate = Level.InstanceFind("CrateA");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(Level.InstanceFind("NoSuchInstance"), nullptr);
  EXPECT_EQ(Level.InstanceFind(nullptr), nullptr);
  auto* instance = reinterpret_cast<CEnvInstance*>(crate);
  Level.InstanceDisable(crate);
  EXPECT_NE(instance->Flags & INSTF_DISABLED, 0u);
  EXPECT_NE(Level.InstanceEnable(crate), 0);
  EXPECT_EQ(instance->Flags & INSTF_DISABLED, 0u);
  int stranger = 0;
  EXPECT_EQ(Level.InstanceEnable(reinterpret_cast<ScriptInstance*>(&stranger)), 0);
  EXPECT_EQ(Level.InstanceGetHealth(reinterpret_cast<ScriptInstance*>(&stranger)), 0.0f);
  EXPECT_EQ(Level.InstanceGetHealth(nullptr), 0.0f);
  EXPECT_EQ(Level.InstanceGetHealth(crate), instance->GetHealth());
}

// Stands a soldier at (x, z) on the level's flat ground facing (fx, fz).
void StandFacing(CHLOGrunt* s, float x, float z, float fx, float fz) {
  s->Instance->SetPosition({x, s->GetPosition().y, z}, true);
  const float heading = std::atan2(fx - x, fz - z) * 180.0f / 3.14159265f;
  s->CHLO::SetRotation({0.0f, heading < 0.0f ? heading + 360.0f : heading, 0.0f});
  s->headRotationOffset = {};
  s->GetAnimObject()->InvalidatePose();
  s->GetAnimObject()->EvaluatePose();
}

// 85: a unit's noise, at most one a second; 94: the whole sight check, over
// open ground and not across the tree line's crowns.
TEST_F(ScriptLevelTest, NoiseAndSightOfUnits) {
  ASSERT_TRUE(loaded_);
  CUnit* guard = LevelUnit(120);
  if (g_GameClock != nullptr) {  // a noise at time 0 would not count as one
    g_GameClock->Shift(5000);
    g_GameClock->Update();
  }
  const std::uint32_t noises = guard->noiseEventsEmitted;
  guard->nearestEnemyDistance = 1e7f;
  Level.ObjectMakeNoise(120, 750, 2000);
  Level.ObjectMakeNoise(120, 750, 2000);
  EXPECT_EQ(guard->noiseEventsEmitted, noises + 1) << "the second noise within a second is dropped";
  Level.ObjectMakeNoise(200, 750, 2000);  // a rifle makes none

  CHLOGrunt* looker = dynamic_cast<CHLOGrunt*>(guard);
  CHLOGrunt* squaddie = dynamic_cast<CHLOGrunt*>(Object(100));
  for (CHLOGrunt* s : {looker, squaddie}) {
    s->alertness = ALERT;
    s->ClearAwareness();
  }
  StandFacing(looker, 600, -1100, 1600, -1100);
  StandFacing(squaddie, 1600, -1100, 600, -1100);
  EXPECT_EQ(Level.UnitCanSee(120, 100), 1) << "open ground";
  StandFacing(looker, 1000, -900, 1000, -300);
  StandFacing(squaddie, 1000, -300, 1000, -900);
  EXPECT_EQ(Level.UnitCanSee(120, 100), 0) << "across the tree line";
  EXPECT_EQ(Level.UnitCanSee(120, 120), 0);
  EXPECT_EQ(Level.UnitCanSee(200, 100), 0) << "a rifle sees nothing";
}

// 94 looks at a soldier's joint 14, not at his head (joint 19): lifted so
// that his head stands above the looker's vertical cone (45 degrees up) and
// joint 14 below it, the soldier is seen.  Moving the eye toward the point
// looked at keeps that point's elevation, so the elevations are measured
// from the looker's eye joint.
TEST_F(ScriptLevelTest, TheSightSlotLooksAtJointFourteenOfASoldier) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* looker = dynamic_cast<CHLOGrunt*>(LevelUnit(120));
  CHLOGrunt* squaddie = dynamic_cast<CHLOGrunt*>(Object(100));
  ASSERT_NE(looker, nullptr);
  ASSERT_NE(squaddie, nullptr);
  for (CHLOGrunt* s : {looker, squaddie}) {
    s->alertness = ALERT;
    s->ClearAwareness();
  }
  StandFacing(looker, 600, -1100, 900, -1100);
  StandFacing(squaddie, 900, -1100, 600, -1100);
  CVector3 eye{}, body{}, head{};
  ASSERT_TRUE(looker->GetJointPoint(18, &eye));
  ASSERT_TRUE(squaddie->GetJointPoint(14, &body));
  ASSERT_TRUE(squaddie->GetJointPoint(19, &head));
  // How far each joint must rise above the eye to stand at 45 degrees.
  const float bodyAt = std::hypot(body.x - eye.x, body.z - eye.z) + eye.y - body.y;
  const float headAt = std::hypot(head.x - eye.x, head.z - eye.z) + eye.y - head.y;
  ASSERT_GT(bodyAt - headAt, 10.0f) << "the head stands well above joint 14";
  CVector3 at = squaddie->GetPosition();
  at.y += (bodyAt + headAt) * 0.5f;
  squaddie->Instance->SetPosition(at, true);
  squaddie->GetAnimObject()->InvalidatePose();
  squaddie->GetAnimObject()->EvaluatePose();
  ASSERT_FALSE(looker->CanSee(squaddie, 19, 1, 1)) << "the head is above the cone";
  ASSERT_TRUE(looker->CanSee(squaddie, 14, 1, 1)) << "joint 14 is within it";
  EXPECT_EQ(Level.UnitCanSee(120, 100), 1);
  // Raised a little more, joint 14 leaves the cone as well.
  at.y += (bodyAt - headAt) * 0.5f + 20.0f;
  squaddie->Instance->SetPosition(at, true);
  squaddie->GetAnimObject()->InvalidatePose();
  squaddie->GetAnimObject()->EvaluatePose();
  EXPECT_EQ(Level.UnitCanSee(120, 100), 0);
}

// 319 and 563 with a ramp bring the game clock's time scale back toward
// 1.0; without one the scale stays.  451 counts the frames.
TEST_F(ScriptLevelTest, CameraSlotsRampTheTimeScaleAndTheFramesAreCounted) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_GameClock, nullptr);
  g_GameClock->SetTimeScale(0.25f);
  Level.CameraReturnToPlayer(0);
  EXPECT_FALSE(g_GameClock->IsRamping());
  Level.CameraReturnToPlayer(1);
  EXPECT_TRUE(g_GameClock->IsRamping());
  g_GameClock->SetTimeScale(1.0f);
  EXPECT_FALSE(g_GameClock->IsRamping());
  const int frames = Level.GameGetFrameCount();
  RunFrames(3);
  EXPECT_EQ(Level.GameGetFrameCount(), frames + 3);
}

}  // namespace

namespace {

// The multiplayer questions read the session's player records: joined
// slots only, teams 0 and 1, nothing outside a session.
TEST(ScriptMultiplayerSlots, PlayerQuestionsReadTheSessionsRecords) {
  const ScriptFunctionTable& mp = g_ScriptFunctionTable;
  EXPECT_EQ(mp.MPGetPlayerCount(), 0) << "no session";
  MPSetTestRole(1);
  auto* records = const_cast<MPPlayerRecord*>(MPGetPlayerRecord(0));
  ASSERT_NE(records, nullptr);
  const MPPlayerRecord saved[2] = {records[0], records[1]};
  records[0].Empty("Ann");
  records[0].state = 1;
  records[0].team = 0;
  records[0].pendingTeam = 1;
  records[0].score = 7;
  records[1].Empty("Bo");
  records[1].state = 2;
  records[1].team = 1;
  EXPECT_EQ(mp.MPGetPlayerCount(), 2);
  EXPECT_EQ(mp.MPGetPlayerTeam(1), 1);
  EXPECT_EQ(mp.MPGetPlayerScore(0), 7);
  EXPECT_STREQ(mp.MPGetPlayerName(0), "Ann");
  EXPECT_EQ(mp.MPGetPlayerNextTeam(0), 1);
  EXPECT_EQ(mp.MPGetTeamPlayerCount(0), 1);
  EXPECT_EQ(mp.MPGetTeamPlayerCount(3), 0) << "no team 3";
  records[1].state = 0;  // left
  EXPECT_EQ(mp.MPGetPlayerCount(), 1);
  EXPECT_EQ(mp.MPGetPlayerName(1), nullptr);
  for (int32_t bad : {-1, 8, 0x7FFFFFFF}) {
    EXPECT_EQ(mp.MPGetPlayerTeam(bad), 0);
    EXPECT_EQ(mp.MPGetPlayerName(bad), nullptr);
  }
  records[0] = saved[0];
  records[1] = saved[1];
  MPSetTestRole(0);
  EXPECT_EQ(mp.MPGetPlayerName(0), nullptr) << "no session again";
}

// An object's animation plays as many times as the script counts: the
// patrol jeep's door clip played once swings the door out and shut once and
// the channel stops; twice, twice; a count of 0 or less plays it once; the
// channel's own loop word keeps it going.  Plays are counted on the jeep's
// own frames: each time the clip's frame runs back to its start is one play
// more, and the channel's stop ends the last.
TEST_F(ScriptLevelTest, AnObjectsAnimationPlaysAsManyTimesAsTheScriptCounts) {
  constexpr int kJeepId = 130;
  CHLO* jeep = Object(kJeepId);
  ASSERT_NE(jeep, nullptr);
  if ((jeep->Flags & HLOF_ACTIVE) == 0) jeep->SetActive(1);
  auto* body = dynamic_cast<CAnimObject*>(jeep->Instance);
  ASSERT_NE(body, nullptr);
  ScriptAnimSet* doorClip = Level.AnimationFind("Ural375_closed_DoorLeft.prs");
  ASSERT_NE(doorClip, nullptr);
  struct Row {
    std::int32_t count;
    int plays;  // -1: still playing after five clips' time
  };
  const Row rows[] = {{1, 1}, {2, 2}, {3, 3}, {0, 1}, {-4, 1}, {kAnimRepeatLoop, -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    // The channel at rest before each start.
    body->StartAnim(0, nullptr, 0, 0, 3.0f);
    ASSERT_EQ(body->GetChannelActive(0), 0);
    Level.ObjectPlayAnim(kJeepId, doorClip, row.count);
    ASSERT_EQ(body->GetChannelSet(0), reinterpret_cast<AnimSet*>(doorClip));
    const float clipFrames = static_cast<float>(body->GetChannelKeyCount(0));
    const float rate = body->GetChannelFrameRate(0);
    ASSERT_GT(clipFrames, 1.0f);
    ASSERT_GT(rate, 0.0f);
    // Five clips' time of frames, the blend in besides.
    const int frames = static_cast<int>(5.0f * clipFrames / rate / 0.033f) + 60;
    int wraps = 0;
    float before = body->GetChannelFrame(0);
    bool wasBlending = body->GetChannel(0).Blending != 0;
    for (int f = 0; f < frames && body->GetChannelActive(0) != 0; ++f) {
      RunFrames(1);
      const AnimChannel& ch = body->GetChannel(0);
      if (ch.Active != 0 && ch.Blending == 0 && !wasBlending && ch.CurrentFrame < before) ++wraps;
      before = ch.CurrentFrame;
      wasBlending = ch.Blending != 0;
    }
    if (row.plays < 0) {
      EXPECT_NE(body->GetChannelActive(0), 0) << "still playing";
      EXPECT_GE(wraps, 3);
    } else {
      EXPECT_EQ(body->GetChannelActive(0), 0) << "played out";
      EXPECT_EQ(wraps + 1, row.plays);
    }
  }
  body->StartAnim(0, nullptr, 0, 0, 3.0f);
  Level.AnimationRelease(doorClip);
}

}  // namespace
