// The laser designator in the first-person view on the units level, with
// the test plug-in bound as the mission: a guard on the move (within his
// range) only restarts the designator's 5000 ms wait; one standing on his
// place is offered to the mission (event 79), the action key asks for the designation (event 15)
// and, granted, the soldier earns the target's points and the designator is
// used up.  The mission may say no at either question.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "control/bindings/input_action.h"
#include "control/commands/context_actions.h"
#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "foundation/time/timer.h"
#include "shell/frame/run_frame.h"
#include "shell/level/mission_event_observer.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/program/units_level_keys_fixture.h"
#include "shell/stats/stats_kind.h"
#include "sound/sound_manager.h"
#include "units/feature/building.h"
#include "units/feature/feature.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr std::uint32_t kEventDesignatorQuery = 79;
constexpr std::uint32_t kEventDesignatorUsed = 15;
// A guard of the units level, and the squad's parked jeep (whose record is
// worth points to whoever designates it).
constexpr std::int32_t kGuardId = 120;
constexpr std::int32_t kParkedJeepId = 131;

struct Raised {
  std::uint32_t code;
  std::vector<std::int32_t> words;
};
std::vector<Raised> g_raised;
void NoteDesignatorEvent(std::uint32_t code, const std::int32_t* block, int words) {
  if (code == kEventDesignatorQuery || code == kEventDesignatorUsed)
    g_raised.push_back(Raised{code, std::vector<std::int32_t>(block, block + words)});
}

class DesignatorKeys : public UnitsLevelKeys {
 protected:
  void SetUp() override {
    UnitsLevelKeys::SetUp();
    setAnswerAt_ = BindTestPlugin();
    ASSERT_NE(setAnswerAt_, nullptr);
    g_raised.clear();
    SetMissionEventObserver(&NoteDesignatorEvent);
    soldier_ = player_->Soldier;
    designatorId_ = GiveNewItem(soldier_, "Designator", STATS_LASER_DESIGNATOR);
    ASSERT_GE(designatorId_, 0) << "the demo data has a laser designator";
    ASSERT_TRUE(PutInHand(soldier_, designatorId_));
    CHLO* o = g_HLOManager->FindByIdSlow(kGuardId);
    ASSERT_NE(o, nullptr);
    target_ = o;
    player_->headView = 1;
    player_->EnterFirstPerson();
    ASSERT_EQ(player_->camera->GetMode(), 2);
    // The designator's wait runs from the level's start.
    Advance(5000);
  }
  void TearDown() override {
    SetMissionEventObserver(nullptr);
    UnitsLevelKeys::TearDown();
  }
  // The view aims at the target, standing on its place or on the move; one
  // step of the item action, the action key pressed when asked.
  int Step(bool standing, bool action) {
    player_->aimedObjectId = target_->Id;
    if (standing) target_->Flags &= ~HLOF_MOVED;
    else target_->Flags |= HLOF_MOVED;
    player_->ResetActionStates();
    if (action) player_->actionStates[ACTION] = ACTION_STATE_PRESSED | ACTION_STATE_DOWN;
    const int offered = FirstPersonItemAction(player_);
    player_->ResetActionStates();
    return offered;
  }
  int Count(std::uint32_t code) const {
    int n = 0;
    for (const Raised& r : g_raised) n += r.code == code ? 1 : 0;
    return n;
  }
  static void Advance(std::uint32_t ms) { g_GameClock->SubtractFromGameTime(0u - ms); }
  AnswerSetter setAnswerAt_ = nullptr;
  CHLOGrunt* soldier_ = nullptr;
  CHLO* target_ = nullptr;
  std::int32_t designatorId_ = -1;
};

TEST_F(DesignatorKeys, AGuardOnTheMoveOnlyRestartsTheFiveSecondWait) {
  // At the level's start nothing is asked for 5000 ms.
  Advance(0u - 5000u);
  EXPECT_EQ(Step(true, false), 0);
  Advance(5000);
  EXPECT_EQ(Step(false, true), 0);
  EXPECT_EQ(Count(kEventDesignatorQuery), 0);
  // Within the wait not even a standing guard is offered.
  Advance(4999);
  EXPECT_EQ(Step(true, false), 0);
  EXPECT_EQ(Count(kEventDesignatorQuery), 0);
  Advance(1);
  EXPECT_EQ(Step(true, false), 1);
  ASSERT_EQ(Count(kEventDesignatorQuery), 1);
  EXPECT_EQ(g_raised[0].words[0], kGuardId);
  EXPECT_FALSE(ItemUsed(designatorId_));
}

TEST_F(DesignatorKeys, GrantedTheDesignationEarnsTheTargetsPointsAndUsesTheDesignator) {
  target_ = g_HLOManager->FindByIdSlow(kParkedJeepId);
  ASSERT_NE(target_, nullptr);
  const std::int32_t pointsBefore = soldier_->experiencePoints;
  // The mission says no to the target: not offered.
  setAnswerAt_(kEventDesignatorQuery, 1, 0);
  EXPECT_EQ(Step(true, true), 0);
  EXPECT_EQ(Count(kEventDesignatorUsed), 0);
  setAnswerAt_(kEventDesignatorQuery, 1, 1);
  // Offered; the key asks, and the mission leaving its answer at 0 refuses.
  EXPECT_EQ(Step(true, false), 1);
  EXPECT_EQ(Step(true, true), 1);
  ASSERT_EQ(Count(kEventDesignatorUsed), 1);
  EXPECT_EQ(g_raised.back().words[1], kParkedJeepId);
  EXPECT_FALSE(ItemUsed(designatorId_));
  EXPECT_EQ(soldier_->experiencePoints, pointsBefore);
  // Granted.
  setAnswerAt_(kEventDesignatorUsed, 0, 1);
  EXPECT_EQ(Step(true, true), 1);
  EXPECT_TRUE(ItemUsed(designatorId_));
  EXPECT_GT(soldier_->experiencePoints, pointsBefore) << "the designated jeep's points";
  // Used: it offers nothing more.
  const std::size_t raised = g_raised.size();
  EXPECT_EQ(Step(true, true), 0);
  EXPECT_EQ(g_raised.size(), raised);
}

// Looking through the designator at a guard the mission lets it lock on
// (event 67 answered 1): the lock beeps (2391) on the interface channel
// every 500 ms for two seconds, then faster (1000 ms over the seconds
// locked), and after 5001 ms the confirmation (1988) sounds once.
TEST_F(DesignatorKeys, TheLockBeepsOnTheInterfaceChannelAndConfirmsOnceAfter5001Ms) {
  setAnswerAt_(67, 1, 1);
  g_GameClock->SetRunning(0);
  g_SoundManager->SetPlayLog(true);
  std::vector<std::uint32_t> beeps, confirms;
  const std::uint32_t start = g_GameClock->GetGameTime();
  for (std::uint32_t t = 0; t <= 7000; t += 50) {
    player_->aimedObjectId = target_->Id;
    RenderFrame(1);
    for (const SoundPlayRecord& r : g_SoundManager->PlayLog()) {
      if (r.kind != SPK_SINGLE) continue;
      if (r.event == 2391 || r.event == 1988) {
        EXPECT_EQ(r.answer, kInterfaceChannel);
      }
      if (r.event == 2391) beeps.push_back(t);
      if (r.event == 1988) confirms.push_back(t);
    }
    g_SoundManager->SetPlayLog(true);
    Advance(50);
  }
  g_SoundManager->SetPlayLog(false);
  ASSERT_EQ(g_GameClock->GetGameTime() - start, 7050u);
  // The lock began with the first frame (t = 0).
  ASSERT_GE(beeps.size(), 4u);
  EXPECT_EQ(beeps[0], 550u);
  EXPECT_EQ(beeps[1], 1100u);
  EXPECT_EQ(beeps[2], 1650u);
  // After two seconds each beep comes on the first frame (of 50 ms) whose
  // time since the last beep exceeds 1000 / (seconds locked), at most 500.
  auto period = [](std::uint32_t lockedMs) {
    return lockedMs < 2000 ? 500.0f : std::min(500.0f, 1000.0f / (static_cast<float>(lockedMs) / 1000.0f));
  };
  for (std::size_t i = 3; i < beeps.size(); ++i) {
    const float gap = static_cast<float>(beeps[i] - beeps[i - 1]);
    EXPECT_GT(gap, period(beeps[i])) << "beep " << i;
    EXPECT_LE(gap - 50.0f, period(beeps[i] - 50)) << "beep " << i;
  }
  EXPECT_LE(beeps.back() - beeps[beeps.size() - 2], 250u) << "the beeps quicken";
  EXPECT_LT(beeps.back(), 5001u) << "no lock beep once confirmed";
  EXPECT_EQ(confirms, (std::vector<std::uint32_t>{5050u}));
}

// A feature or building of another side is locked on while it stands, and
// no longer once destroyed (its strength gone): the lock's start is cleared
// and no beep sounds.  The crate is put on the guards' side for the look.
TEST_F(DesignatorKeys, ADestroyedFeatureOrBuildingIsNoLongerLockedOn) {
  constexpr std::int32_t kCrateId = 702, kAmmoDumpId = 705;
  setAnswerAt_(67, 1, 1);
  g_GameClock->SetRunning(0);
  for (const std::int32_t id : {kCrateId, kAmmoDumpId}) {
    SCOPED_TRACE(id);
    CHLO* o = g_HLOManager->FindByIdSlow(id);
    ASSERT_NE(o, nullptr);
    CHLOFeature* feature = AsFeature(o);
    CHLOBuilding* building = AsBuilding(o);
    ASSERT_TRUE(feature != nullptr || building != nullptr);
    if (o->Side == soldier_->Side) o->Side = 1;
    player_->aimedObjectId = o->Id;
    player_->lockStartTime = 0;
    RenderFrame(1);
    EXPECT_NE(player_->lockStartTime, 0u) << "standing, it is locked on";
    if (feature != nullptr) feature->ApplyDamage(feature->GetHealth() + 1.0f, nullptr, 0, 1);
    else building->Destroy(building->GetHealth() + 1.0f, nullptr, 1);
    ASSERT_LE(feature != nullptr ? feature->GetHealth() : building->GetHealth(), 0.0f);
    g_SoundManager->SetPlayLog(true);
    for (int frame = 0; frame < 30; ++frame) {
      player_->aimedObjectId = o->Id;
      RenderFrame(1);
      EXPECT_EQ(player_->lockStartTime, 0u) << "frame " << frame;
      Advance(50);
    }
    int beeps = 0;
    for (const SoundPlayRecord& r : g_SoundManager->PlayLog()) beeps += r.event == 2391 || r.event == 1988 ? 1 : 0;
    g_SoundManager->SetPlayLog(false);
    EXPECT_EQ(beeps, 0);
  }
}

TEST_F(DesignatorKeys, OnlyTheFirstPersonViewLooksThroughIt) {
  player_->headView = 0;
  player_->LeaveFirstPerson(true);
  EXPECT_EQ(Step(true, true), 0);
  EXPECT_TRUE(g_raised.empty());
}

}  // namespace
