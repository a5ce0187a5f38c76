// Switching between the squad's soldiers and the death watch, on the units
// level with its real squad: a number key takes that member with the
// interface's sound 16 and puts the game clock back to its normal pace; a
// mission that answers event 43 with 0 refuses, and with ORDER held no key
// switches.  When the controlled soldier dies the game runs slowed for
// 5000 ms of game time, then control passes to the next living member.  A
// follower the player takes over leaves his leader's squad once the player
// steers him, and holds where the player leaves him.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "control/bindings/input_action.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/time/timer.h"
#include "menus/screens/soldier_menu.h"
#include "menus/widgets/screen_menu.h"
#include "shell/devkeys/developer_key_actions.h"
#include "shell/script/script_function_table.h"
#include "shell/program/units_level_keys_fixture.h"
#include "sound/sound_manager.h"
#include "units/soldier/grunt.h"
#include "units/soldier/squad_order.h"
#include "world/engine.h"

namespace {

constexpr std::uint32_t kEventSwitchQuery = 43;
constexpr int kSwitchSound = 16;

class SquadSwitch : public UnitsLevelKeys {
 protected:
  void SetUp() override {
    UnitsLevelKeys::SetUp();
    ASSERT_NE(g_SoundManager, nullptr);
    ASSERT_EQ(SquadPositionOf(player_->Soldier), 0);
    g_SoundManager->SetPlayLog(true);
  }
  void TearDown() override {
    if (g_SoundManager != nullptr) g_SoundManager->SetPlayLog(false);
    UnitsLevelKeys::TearDown();
  }
  // How often interface sound 16 was asked for since the last call.
  static int SwitchSounds() {
    int n = 0;
    for (const SoundPlayRecord& r : g_SoundManager->PlayLog())
      n += r.kind == SPK_SINGLE && r.event == kSwitchSound ? 1 : 0;
    g_SoundManager->SetPlayLog(true);
    return n;
  }
  // `action` pressed, with ORDER held when asked, and the switch keys run.
  void PressSwitch(int action, bool orderHeld) {
    Press(action);
    if (orderHeld) player_->actionStates[ORDER] = ACTION_STATE_DOWN;
    player_->SwitchKeys();
    player_->ResetActionStates();
  }
  // Moves the game clock on by `ms` (its frame time untouched).
  static void AdvanceGameTime(std::uint32_t ms) { g_GameClock->SubtractFromGameTime(0u - ms); }
};

TEST_F(SquadSwitch, TheNumberKeyTakesThatMemberWithSixteenAndTheNormalPace) {
  CHLOGrunt* second = SquadSoldierAt(2);
  ASSERT_NE(second, nullptr);
  g_GameClock->SetTimeScale(0.25f);
  PressSwitch(GRUNT_2, false);
  EXPECT_EQ(player_->Soldier, second);
  EXPECT_EQ(second->player, player_);
  EXPECT_EQ(SwitchSounds(), 1);
  EXPECT_FLOAT_EQ(g_GameClock->GetTimeScale(), 1.0f);
  // The member already steered, or one the squad does not have: nothing.
  PressSwitch(GRUNT_2, false);
  PressSwitch(GRUNT_4, SquadSoldierAt(4) != nullptr);
  EXPECT_EQ(player_->Soldier, second);
  EXPECT_EQ(SwitchSounds(), 0);
}

TEST_F(SquadSwitch, WithOrderHeldNoKeySwitches) {
  CHLOGrunt* first = player_->Soldier;
  for (int action : {GRUNT_2, GRUNT_3, NEXT_GRUNT, PREV_GRUNT}) {
    PressSwitch(action, true);
    EXPECT_EQ(player_->Soldier, first) << ActionNameFromCode(action);
  }
  EXPECT_EQ(SwitchSounds(), 0);
  // Let go of ORDER and the same key switches.
  PressSwitch(NEXT_GRUNT, false);
  EXPECT_NE(player_->Soldier, first);
  EXPECT_EQ(SwitchSounds(), 1);
}

TEST_F(SquadSwitch, TheMissionRefusesByAnsweringEventFortyThreeWithZero) {
  const AnswerSetter setAnswerAt = BindTestPlugin();
  ASSERT_NE(setAnswerAt, nullptr);
  CHLOGrunt* first = player_->Soldier;
  setAnswerAt(kEventSwitchQuery, 0, 0);
  PressSwitch(GRUNT_2, false);
  PressSwitch(NEXT_GRUNT, false);
  EXPECT_EQ(player_->Soldier, first);
  EXPECT_EQ(SwitchSounds(), 0);
  setAnswerAt(kEventSwitchQuery, 0, 1);
  PressSwitch(GRUNT_2, false);
  EXPECT_EQ(player_->Soldier, SquadSoldierAt(2));
  EXPECT_EQ(SwitchSounds(), 1);
}

// The card order the switch walks: member 1 holds the highest card, and the
// step forward from it wraps to the lowest, member 4, then goes up through
// member 3.  A member that has just died is passed over.
TEST_F(SquadSwitch, AfterADeathTheGameRunsSlowedFor5000MsThenTheNextLivingMemberIsTaken) {
  CHLOGrunt* first = player_->Soldier;
  CHLOGrunt* fourth = SquadSoldierAt(4);
  CHLOGrunt* third = SquadSoldierAt(3);
  ASSERT_NE(fourth, nullptr);
  ASSERT_NE(third, nullptr);
  ASSERT_GT(third->health, 0.0f);
  fourth->TakeDamage(fourth->health + 1.0f, nullptr);
  ASSERT_TRUE(fourth->IsRecentlyDead());
  first->TakeDamage(first->health + 1.0f, nullptr);
  ASSERT_LE(first->health, 0.0f);
  ASSERT_EQ(first->deathTime, g_GameClock->GetGameTime());
  // Just dead: the watch starts and the game slows.
  player_->CheckDeath();
  EXPECT_EQ(player_->Soldier, first);
  EXPECT_LT(g_GameClock->GetTimeScale(), 1.0f);
  // Still slowed just before the 5000 ms are over, each frame.
  AdvanceGameTime(2000);
  g_GameClock->SetTimeScale(1.0f);
  player_->CheckDeath();
  EXPECT_LT(g_GameClock->GetTimeScale(), 1.0f);
  AdvanceGameTime(2999);
  player_->CheckDeath();
  EXPECT_EQ(player_->Soldier, first);
  EXPECT_LT(g_GameClock->GetTimeScale(), 1.0f);
  EXPECT_EQ(SwitchSounds(), 0);
  // Over: the next living member, at the normal pace, with sound 16.
  AdvanceGameTime(2);
  player_->CheckDeath();
  EXPECT_EQ(player_->Soldier, third);
  EXPECT_EQ(third->player, player_);
  EXPECT_EQ(first->player, nullptr);
  EXPECT_FLOAT_EQ(g_GameClock->GetTimeScale(), 1.0f);
  EXPECT_EQ(SwitchSounds(), 1);
  // The watch of the new soldier starts afresh: nothing more happens.
  player_->CheckDeath();
  EXPECT_EQ(player_->Soldier, third);
  EXPECT_FLOAT_EQ(g_GameClock->GetTimeScale(), 1.0f);
}

// While control waits on a dead soldier the game slows the way "Slow down
// time" does: each frame the scale drops by half of the real clock's frame
// time, and it settles at the key's floor of 0.2.
TEST_F(SquadSwitch, TheDeathWatchSlowsTheGameStepByStepToTheSlowDownFloor) {
  CHLOGrunt* first = player_->Soldier;
  g_RealClock->SetFixedFrameTime(100);
  g_RealClock->Update();
  const float step = g_RealClock->GetFrameTime() * 0.5f;
  ASSERT_GT(step, 0.0f);
  g_GameClock->SetTimeScale(1.0f);
  first->TakeDamage(first->health + 1.0f, nullptr);
  player_->CheckDeath();
  EXPECT_NEAR(g_GameClock->GetTimeScale(), 1.0f - step, 1e-5f);
  player_->CheckDeath();
  EXPECT_NEAR(g_GameClock->GetTimeScale(), 1.0f - 2.0f * step, 1e-5f);
  for (int i = 0; i < 100; ++i) player_->CheckDeath();
  EXPECT_FLOAT_EQ(g_GameClock->GetTimeScale(), kMinTimeScale);
  EXPECT_EQ(player_->Soldier, first);
  g_RealClock->SetFixedFrameTime(0);
}

// Tab (NEXT_GRUNT) through the whole program: from the top card (the squad's
// first, squad position 0) it takes the bottom one, then each card above the
// last, round again to the top: squad positions 0, 3, 2, 1, 0.  The cards
// stand in code order from the bottom (1201 the lowest), so each press takes
// the next code up, the top card's next the lowest.
struct TabRun {
  int positions[5] = {-1, -1, -1, -1, -1};
  int cardCodes[5] = {-1, -1, -1, -1, -1};
};
TabRun g_tab;

void WatchTheTabs(int frame) {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr || p->Soldier == nullptr || frame % 20 != 5 || frame / 20 >= 5) return;
  g_tab.positions[frame / 20] = SquadPositionOf(p->Soldier);
  CSoldierMenu* cards = GetSoldierMenu();
  const CMenuItem* selected = cards != nullptr && cards->Menu != nullptr ? cards->Menu->SelectedItem() : nullptr;
  g_tab.cardCodes[frame / 20] = selected != nullptr ? selected->Id : -1;
}

void TabsLastFrame() {}

class SquadSwitchRun : public UnitsLevelRun {};

TEST_F(SquadSwitchRun, TabTakesTheCardAboveTheCurrentOneFromTheTopCardTheBottomOne) {
  g_tab = TabRun{};
  atPeace_ = true;
  RunUnitsLevel("10 keydown Tab\n11 keyup Tab\n30 keydown Tab\n31 keyup Tab\n50 keydown Tab\n51 keyup Tab\n"
                "70 keydown Tab\n71 keyup Tab\n",
                90, WatchTheTabs, &TabsLastFrame);
  const int positions[5] = {0, 3, 2, 1, 0};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g_tab.positions[i], positions[i]);
    // Squad position n stands on card code 1204 - n: each press one code up.
    EXPECT_EQ(g_tab.cardCodes[i], kSoldierCardFirstCode + 3 - positions[i]);
  }
}

// A member who follows a leader the player does not steer (a mission made
// member 3 lead member 2): the number key takes him, and while he is left to
// his AI he still follows.  Once the player steers him (W) he is out of his
// leader's squad: the leader lists him no more.  When the player goes back to
// member 1, member 2 holds where he was left.
struct TakenFollowerRun {
  bool followsAfterSwitch = false;  // member 2's leader is member 3 just after the switch
  int leaderLinksSteered = -1;      // member 3's links while the player steers member 2
  bool leaderListsHim = true;
  bool leaderCleared = false;
  CVector3 leftAt{};
  CVector3 lastAt{};
  int orderLeft = -1;
  bool seen = false;
};
TakenFollowerRun g_taken;

bool ListsSoldier(const CHLOGrunt* leader, const CHLOGrunt* s) {
  for (const CHLOGrunt* l : leader->squadLinks)
    if (l == s) return true;
  return false;
}

void WatchTheTakenFollower(int frame) {
  CHLOGrunt* second = SquadSoldierAt(2);
  CHLOGrunt* third = SquadSoldierAt(3);
  if (second == nullptr || third == nullptr) return;
  if (frame == 2) {
    // The mission's own calls: nobody follows member 1, member 2 follows member 3.
    for (int n = 2; n <= 4; ++n)
      if (CHLOGrunt* s = SquadSoldierAt(n)) g_ScriptFunctionTable.GruntClearLeader(s->Id);
    g_ScriptFunctionTable.GruntSetLeader(second->Id, third->Id);
  }
  if (frame == 15) g_taken.followsAfterSwitch = second->GetLeader() == third && ListsSoldier(third, second);
  if (frame == 40) {
    g_taken.leaderLinksSteered = third->CountSquadLinks();
    g_taken.leaderListsHim = ListsSoldier(third, second);
    g_taken.leaderCleared = second->GetLeader() == nullptr;
  }
  if (frame == 65) {
    g_taken.leftAt = second->GetPosition();
    g_taken.orderLeft = second->order;
  }
  g_taken.lastAt = second->GetPosition();
  g_taken.seen = true;
}

void TakenFollowerLastFrame() {}

TEST_F(SquadSwitchRun, AFollowerThePlayerSteersLeavesHisLeadersSquadAndHoldsWhenLeft) {
  g_taken = TakenFollowerRun{};
  atPeace_ = true;
  RunUnitsLevel("10 keydown 2\n11 keyup 2\n20 keydown W\n50 keyup W\n60 keydown 1\n61 keyup 1\n", 120,
                WatchTheTakenFollower, &TakenFollowerLastFrame);
  ASSERT_TRUE(g_taken.seen);
  // The switch alone changes no squad: left to his AI he follows on.
  EXPECT_TRUE(g_taken.followsAfterSwitch);
  // Steered, he is nobody's follower, and his old leader lists no one.
  EXPECT_TRUE(g_taken.leaderCleared);
  EXPECT_FALSE(g_taken.leaderListsHim);
  EXPECT_EQ(g_taken.leaderLinksSteered, 0);
  // Left again, he holds his place instead of answering a leader he has not got.
  EXPECT_EQ(g_taken.orderLeft, HOLD_POSITION_AND_LOOK_FOR_TARGETS);
  EXPECT_LT(std::hypot(g_taken.lastAt.x - g_taken.leftAt.x, g_taken.lastAt.z - g_taken.leftAt.z), 5.0f);
}

}  // namespace
