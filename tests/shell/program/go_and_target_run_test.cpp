// GO and the target keys on the units level.  Through the whole program:
// the G key switches the whole squad's fire at will.  By direct calls after a level start: GO against the mission's
// permission bits (event 71 answered by the test plug-in), and the target
// keys stepping the soldier's current target between three guards, told
// apart by where the player sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "control/bindings/input_action.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/order_popup.h"
#include "render/2d/world_to_screen.h"
#include "shell/frame/run_frame.h"
#include "shell/level/mission_plugin.h"
#include "shell/program/units_level_keys_fixture.h"
#include "shell/stats/stats_record.h"
#include "sound/sound_manager.h"
#include "units/base/unit_types.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr std::int32_t kGoMateIds[] = {101, 102, 103};

CHLOGrunt* GoTestSoldier(int id) {
  CHLO* o = g_HLOManager != nullptr ? g_HLOManager->FindByIdSlow(id) : nullptr;
  return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr;
}

// --- GO through the program -------------------------------------------------------------------

// Whether the player's soldier and each mate has fire at will, read at a
// frame before and after each press of G.
struct GoRun {
  int readings = 0;
  bool fireAtWill[3][4] = {};  // [reading][soldier: the player's, then the mates]
  bool seen = false;
};
GoRun g_go;

void ReadFireAtWill(int reading) {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr || p->Soldier == nullptr) return;
  g_go.fireAtWill[reading][0] = (p->Soldier->unitFlags & UNITF_FIRE_AT_WILL) != 0;
  for (int i = 0; i < 3; ++i)
    if (CHLOGrunt* m = GoTestSoldier(kGoMateIds[i])) g_go.fireAtWill[reading][i + 1] = (m->unitFlags & UNITF_FIRE_AT_WILL) != 0;
  g_go.readings = reading + 1;
}

void WatchTheGo(int frame) {
  if (frame == 10) ReadFireAtWill(0);
  if (frame == 30) ReadFireAtWill(1);
  if (frame == 50) ReadFireAtWill(2);
}

void GoLastFrame() { g_go.seen = true; }

using GoRunTest = UnitsLevelRun;

// G is the squad key: the first press gives the whole squad fire at will
// (none follows the player at the level's start: every mate counts), the
// second takes it from everyone.
TEST_F(GoRunTest, TheGoKeySwitchesTheWholeSquadsFireAtWill) {
  g_go = GoRun{};
  RunUnitsLevel("20 keydown G\n22 keyup G\n40 keydown G\n42 keyup G\n", 60, WatchTheGo, &GoLastFrame);
  ASSERT_TRUE(g_go.seen);
  ASSERT_EQ(g_go.readings, 3) << "the player never had a soldier";
  bool anyWithout = false;
  for (int k = 1; k < 4; ++k) anyWithout = anyWithout || !g_go.fireAtWill[0][k];
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(g_go.fireAtWill[1][k], anyWithout) << "after the first press";
    EXPECT_EQ(g_go.fireAtWill[2][k], !anyWithout) << "after the second press";
  }
}

// --- By direct calls after a level start -------------------------------------------------------

using SquadKeys = UnitsLevelKeys;

TEST_F(SquadKeys, GoNeedsBit32OfTheMissionsAnswerAndNoOpenOrderPopUp) {
  const AnswerSetter setAnswerAt = BindTestPlugin();
  ASSERT_NE(setAnswerAt, nullptr);
  CHLOGrunt* mate = GoTestSoldier(kGoMateIds[0]);
  ASSERT_NE(mate, nullptr);
  struct Case {
    std::int32_t bits;
    bool popupOpen;
    bool switched;
  };
  const Case cases[] = {{255, false, true}, {255 & ~32, false, false}, {0, false, false}, {32, false, true},
                        {255, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bits " << c.bits << " pop-up " << c.popupOpen);
    mate->SetFireAtWill(0);
    setAnswerAt(kEventOrderPermissions, 1, c.bits);
    player_->OrderPopup = c.popupOpen ? 1 : 0;
    Press(GO);
    player_->GoCommand();
    player_->OrderPopup = 0;
    EXPECT_EQ((mate->unitFlags & UNITF_FIRE_AT_WILL) != 0, c.switched);
  }
  // GO not pressed: nothing, whatever the bits.
  player_->ResetActionStates();
  mate->SetFireAtWill(0);
  setAnswerAt(kEventOrderPermissions, 1, 255);
  player_->GoCommand();
  EXPECT_EQ(mate->unitFlags & UNITF_FIRE_AT_WILL, 0u);
}

// Every living mate counts, followers or not: one mate without fire at will,
// who does not follow the player, makes GO give it to all; with all of them
// free to fire, GO takes it from all.
TEST_F(SquadKeys, GoCountsEveryMateWhetherHeFollowsOrNot) {
  CHLOGrunt* s = player_->Soldier;
  std::vector<CHLOGrunt*> mates;
  for (std::int32_t id : kGoMateIds) {
    mates.push_back(GoTestSoldier(id));
    ASSERT_NE(mates.back(), nullptr);
    s->AddFollower(mates.back(), 0);
    mates.back()->SetFireAtWill(1);
  }
  s->DismissFollower(mates[2], 0);
  mates[2]->SetFireAtWill(0);
  Press(GO);
  player_->GoCommand();
  for (CHLOGrunt* m : mates) EXPECT_NE(m->unitFlags & UNITF_FIRE_AT_WILL, 0u) << m->Id;
  Press(GO);
  player_->GoCommand();
  for (CHLOGrunt* m : mates) EXPECT_EQ(m->unitFlags & UNITF_FIRE_AT_WILL, 0u) << m->Id;
}

// The squad-wide orders, given while ORDER is held, each behind its bit of
// the mission's answer to event 71: all follow (1), all hold (2), the toggle
// between them, and all prone (128), which lies the squad down and, with
// everyone down, gets it up again.
TEST_F(SquadKeys, TheSquadWideOrdersActOnEveryMateBehindTheirBits) {
  const AnswerSetter setAnswerAt = BindTestPlugin();
  ASSERT_NE(setAnswerAt, nullptr);
  CHLOGrunt* s = player_->Soldier;
  std::vector<CHLOGrunt*> mates;
  for (std::int32_t id : kGoMateIds) {
    mates.push_back(GoTestSoldier(id));
    ASSERT_NE(mates.back(), nullptr);
    s->DismissFollower(mates.back(), 0);
  }
  auto order = [&](std::int32_t bits, int action) {
    setAnswerAt(kEventOrderPermissions, 1, bits);
    player_->ResetActionStates();
    player_->actionStates[ORDER] = ACTION_STATE_DOWN;
    player_->actionStates[action] = ACTION_STATE_PRESSED | ACTION_STATE_DOWN;
    player_->OrderCommands();
    player_->ResetActionStates();
    player_->OrderCommands();  // ORDER let go: the pop-up closes
  };
  auto following = [&] {
    int n = 0;
    for (CHLOGrunt* m : mates) n += m->leader == s;
    return n;
  };
  auto lying = [&] {
    int n = s->stance == STANCE_CRAWL;
    for (CHLOGrunt* m : mates) n += m->stance == STANCE_CRAWL;
    return n;
  };
  const struct {
    const char* what;
    std::int32_t bits;
    int action;
    int following;
  } steps[] = {
      {"all follow without its bit", 255 & ~1, ORDER_ALL_FOLLOW, 0},
      {"all follow", 1, ORDER_ALL_FOLLOW, 3},
      {"all hold without its bit", 255 & ~2, ORDER_ALL_HOLD, 3},
      {"all hold", 2, ORDER_ALL_HOLD, 0},
      {"the toggle: follow", 255, ORDER_ALL_FOLLOW_TOGGLE, 3},
      {"the toggle: hold", 255, ORDER_ALL_FOLLOW_TOGGLE, 0},
      {"the toggle without the follow bit", 255 & ~1, ORDER_ALL_FOLLOW_TOGGLE, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    order(step.bits, step.action);
    EXPECT_EQ(following(), step.following);
  }
  ASSERT_EQ(lying(), 0);
  order(255 & ~128, ORDER_ALL_PRONE);
  EXPECT_EQ(lying(), 0) << "without its bit";
  order(128, ORDER_ALL_PRONE);
  EXPECT_EQ(lying(), 4) << "the squad lies down";
  mates[0]->SetStance(STANCE_WALK, 0);
  order(128, ORDER_ALL_PRONE);
  EXPECT_EQ(lying(), 4) << "one up: everyone down";
  order(128, ORDER_ALL_PRONE);
  EXPECT_EQ(lying(), 0) << "all down: everyone up";
  // A dead mate is given nothing.
  mates[2]->health = 0.0f;
  order(255, ORDER_ALL_FOLLOW);
  EXPECT_EQ(mates[2]->leader, nullptr);
  EXPECT_EQ(following(), 2);
}

// Mates who hold their place keep the stance the all-prone order gave them
// (their own stance rule brings them back to the stance they hold at), and
// sending the squad down is called out by the player's soldier.
TEST_F(SquadKeys, TheSquadStaysWhereTheAllProneOrderPutItAndGoingDownIsCalledOut) {
  const AnswerSetter setAnswerAt = BindTestPlugin();
  ASSERT_NE(setAnswerAt, nullptr);
  ASSERT_NE(g_SoundManager, nullptr);
  MakePeace();
  CHLOGrunt* s = player_->Soldier;
  std::vector<CHLOGrunt*> mates;
  for (std::int32_t id : kGoMateIds) {
    mates.push_back(GoTestSoldier(id));
    ASSERT_NE(mates.back(), nullptr);
    s->DismissFollower(mates.back(), 0);
  }
  auto allProne = [&] {
    setAnswerAt(kEventOrderPermissions, 1, 128);
    player_->ResetActionStates();
    player_->actionStates[ORDER] = ACTION_STATE_DOWN;
    player_->actionStates[ORDER_ALL_PRONE] = ACTION_STATE_PRESSED | ACTION_STATE_DOWN;
    player_->OrderCommands();
    player_->ResetActionStates();
    player_->OrderCommands();
  };
  auto matesIn = [&](int stance) {
    int n = 0;
    for (CHLOGrunt* m : mates) n += m->stance == stance;
    return n;
  };
  auto called = [&] {
    for (const SoundPlayRecord& r : g_SoundManager->PlayLog())
      if (r.tag == s->SoundEmitterId && (r.event == 4004 || r.event == 1538)) return true;
    return false;
  };
  for (CHLOGrunt* m : mates) ASSERT_NE(m->stance, STANCE_CRAWL);
  g_SoundManager->StopAllSounds();
  g_SoundManager->SetPlayLog(true);
  allProne();
  EXPECT_TRUE(called()) << "the order down is called out";
  for (int frame = 0; frame < 15; ++frame) RunFrame();
  EXPECT_EQ(matesIn(STANCE_CRAWL), 3) << "half a second later the holding mates still lie";
  g_SoundManager->StopAllSounds();
  g_SoundManager->SetPlayLog(true);
  allProne();
  EXPECT_FALSE(called()) << "getting up is not called out";
  for (int frame = 0; frame < 15; ++frame) RunFrame();
  EXPECT_EQ(matesIn(STANCE_WALK), 3) << "and up they stay";
}

// The player's commands with no soldier, with a dead soldier, with the item
// in hand taken out of the inventory or deleted, and with the soldier
// removed from the world: nothing is ordered, used or opened, nothing breaks.
TEST_F(SquadKeys, CommandsForNoSoldierADeadOneOrAVanishedItemDoNothing) {
  const AnswerSetter setAnswerAt = BindTestPlugin();
  ASSERT_NE(setAnswerAt, nullptr);
  setAnswerAt(kEventOrderPermissions, 1, 255);
  CHLOGrunt* s = player_->Soldier;
  ASSERT_NE(s, nullptr);
  std::vector<CHLOGrunt*> mates;
  for (std::int32_t id : kGoMateIds) {
    mates.push_back(GoTestSoldier(id));
    ASSERT_NE(mates.back(), nullptr);
    s->DismissFollower(mates.back(), 0);
  }
  // Each command on its own frame of the player's control step (the order
  // keys with ORDER held).
  const std::vector<int> every = {ORDER_ALL_FOLLOW, ORDER_ALL_PRONE, GRUNT_FOLLOW_HALT_2, GO,  STANCE,
                                  ACTION,           INVENTORY,       TARGET_NEXT,         FIRE};
  const std::vector<int> hands = {FIRE, ACTION};
  auto give = [&](const std::vector<int>& commands) {
    for (int action : commands) {
      player_->ResetActionStates();
      if (action == ORDER_ALL_FOLLOW || action == ORDER_ALL_PRONE || action == GRUNT_FOLLOW_HALT_2)
        player_->actionStates[ORDER] = ACTION_STATE_DOWN;
      player_->actionStates[action] = ACTION_STATE_PRESSED | ACTION_STATE_DOWN;
      player_->ProcessControl();
      if (player_->Soldier != nullptr && player_->Soldier->health > 0.0f) player_->Soldier->PlayerUseStep();
    }
    player_->ResetActionStates();
    player_->ProcessControl();
  };
  auto nothingHappened = [&](const char* what) {
    SCOPED_TRACE(what);
    for (CHLOGrunt* m : mates) {
      EXPECT_EQ(m->leader, nullptr);
      EXPECT_NE(m->stance, STANCE_CRAWL);
      EXPECT_NE(m->order, FOLLOW_ROUTE);
    }
    EXPECT_EQ(player_->InventoryPopup, 0);
    EXPECT_EQ(player_->OrderPopup, 0);
  };
  // The living soldier first: the same keys do act.
  player_->ResetActionStates();
  player_->actionStates[ORDER] = ACTION_STATE_DOWN;
  player_->actionStates[ORDER_ALL_FOLLOW] = ACTION_STATE_PRESSED | ACTION_STATE_DOWN;
  player_->ProcessControl();
  ASSERT_EQ(mates[0]->leader, s) << "the control: a living soldier's order is taken";
  for (CHLOGrunt* m : mates) s->DismissFollower(m, 0);
  player_->ResetActionStates();
  player_->ProcessControl();

  // No soldier.
  player_->Soldier = nullptr;
  give(every);
  nothingHappened("no soldier");
  player_->Soldier = s;
  // A dead soldier.
  const float health = s->health;
  const int stance = s->stance;
  s->health = 0.0f;
  give(every);
  nothingHappened("a dead soldier");
  EXPECT_EQ(s->stance, stance);
  EXPECT_EQ(s->vehicle, nullptr);
  s->health = health;
  // The item in hand taken out of the inventory, then one deleted.
  CInventoryItem* held = s->itemInHand;
  ASSERT_NE(held, nullptr) << "the soldier carries a weapon in hand";
  ASSERT_EQ(s->RemoveItem(held, false, true), 1);
  EXPECT_NE(s->itemInHand, held);
  give(hands);
  EXPECT_EQ(held->holder, nullptr);
  EXPECT_EQ(held->triggerPulled, 0) << "an item out of the inventory is not used";
  CInventoryItem* other = nullptr;
  for (int i = 0; i < kStatsItemSlots && other == nullptr; ++i)
    if (s->inventory[i] != nullptr && s->inventory[i] != held && !s->inventory[i]->IsGrenade()) other = s->inventory[i];
  ASSERT_NE(other, nullptr);
  s->SelectItem(other, true);
  ASSERT_EQ(s->itemInHand, other);
  g_HLOManager->DeleteObject(other);
  EXPECT_EQ(s->itemInHand, nullptr);
  for (int i = 0; i < kStatsItemSlots; ++i) EXPECT_NE(s->inventory[i], other);
  give(hands);
  EXPECT_EQ(s->itemInHand, nullptr);
  // The soldier removed from the world: the player is left with none.
  g_HLOManager->DeleteObject(s);
  EXPECT_EQ(player_->Soldier, nullptr);
  give(every);
  nothingHappened("the soldier removed");
}

// Three guards 800 ahead of the soldier, 40 degrees apart; the middle one is
// the current target.  Which of the outer two is on the left is read from
// the player's view: its point lies left of the middle one's on the screen.
class TargetKeys : public SquadKeys {
 protected:
  void SetUp() override {
    SquadKeys::SetUp();
    CHLOGrunt* s = player_->Soldier;
    // Facing along z, with the chase camera settled behind.
    s->SetRotation(CVector3{0.0f, 0.0f, 0.0f});
    for (int i = 0; i < 30; ++i) RunFrame();
    s->SetRotation(CVector3{0.0f, 0.0f, 0.0f});
    const CVector3 at = s->GetPosition();
    const float bearings[3] = {-40.0f, 0.0f, 40.0f};
    float screenX[3] = {};
    for (int i = 0; i < 3; ++i) {
      guards_[i] = GoTestSoldier(120 + i);
      ASSERT_NE(guards_[i], nullptr);
      const float r = bearings[i] * 0.017453292f;
      guards_[i]->PlaceAt(CVector3{at.x + 800.0f * std::sin(r), at.y, at.z + 800.0f * std::cos(r)}, 100.0f,
                          CVector3{}, 0, 1);
      float y = 0.0f;
      CVector3 seen = guards_[i]->GetPosition();
      seen.y += 100.0f;
      ASSERT_EQ(WorldToScreen(seen, &screenX[i], &y), 1) << "guard " << i << " is in the player's view";
      s->awareness[i] = UnitAwareness{};
      s->awareness[i].Target = guards_[i];
      s->awareness[i].Level = 2.0f;
    }
    s->currentTarget = guards_[1];
    // The outer guards lie on either side of the middle one on the screen.
    const bool firstIsLeft = screenX[0] < screenX[2];
    left_ = guards_[firstIsLeft ? 0 : 2];
    right_ = guards_[firstIsLeft ? 2 : 0];
    ASSERT_LT(std::min(screenX[0], screenX[2]), screenX[1]);
    ASSERT_GT(std::max(screenX[0], screenX[2]), screenX[1]);
  }
  CHLO* Target() const { return player_->Soldier->currentTarget; }
  CHLOGrunt* guards_[3] = {};
  CHLOGrunt* left_ = nullptr;
  CHLOGrunt* right_ = nullptr;
};

TEST_F(TargetKeys, LeftAndRightStepToTheGuardSeenOnThatSide) {
  Press(TARGET_RIGHT);
  player_->TargetCommands();
  EXPECT_EQ(Target(), right_);
  player_->Soldier->currentTarget = guards_[1];
  Press(TARGET_LEFT);
  player_->TargetCommands();
  EXPECT_EQ(Target(), left_);
  // Nothing further right of the right-hand guard: the step goes left, to
  // the middle; and nothing further left of the left-hand one: right.
  player_->Soldier->currentTarget = right_;
  Press(TARGET_RIGHT);
  player_->TargetCommands();
  EXPECT_EQ(Target(), guards_[1]);
  player_->Soldier->currentTarget = left_;
  Press(TARGET_LEFT);
  player_->TargetCommands();
  EXPECT_EQ(Target(), guards_[1]);
}

TEST_F(TargetKeys, NextAlternatesSidesAndTheFirstPersonViewIgnoresTheKeys) {
  Press(TARGET_RIGHT);
  player_->TargetCommands();
  ASSERT_EQ(Target(), right_);
  player_->Soldier->currentTarget = guards_[1];
  Press(TARGET_NEXT);
  player_->TargetCommands();
  EXPECT_EQ(Target(), left_) << "after a step right, next goes left";
  player_->Soldier->currentTarget = guards_[1];
  Press(TARGET_NEXT);
  player_->TargetCommands();
  EXPECT_EQ(Target(), right_) << "and then right again";
  // In the first-person view the keys do nothing.
  player_->Soldier->currentTarget = guards_[1];
  player_->ControlMode = CONTROL_FIRST_PERSON;
  Press(TARGET_LEFT);
  player_->TargetCommands();
  EXPECT_EQ(Target(), guards_[1]);
  player_->ControlMode = CONTROL_STEER;
}

}  // namespace
