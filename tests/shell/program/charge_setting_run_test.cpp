// The whole program headless on the units level, driven by a recorded input
// script: the player's soldier, a charge in hand, kneels to set it with the
// fire button; while he sets it the context action offers to put it away
// (code 3), and the action key does so: the setting stops, the soldier
// rises out of it and the charge stays in his hand, never armed.  Left
// alone, the same setting arms the charge (on its remote mode, the one it
// starts on) and leaves it on the ground.
#include <gtest/gtest.h>

#include <string>

#include "control/commands/context_actions.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/program/units_level_keys_fixture.h"
#include "shell/stats/stats_kind.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"

namespace {

struct ChargeRun {
  std::int32_t chargeId = -1;
  bool inHand = false;
  // At frame 8, before anything is pressed.
  int contextAt8 = -1;
  // At frame 20, setting the charge.
  bool settingAt20 = false;
  int movementAt20 = -1;
  int contextAt20 = -1;
  bool orderPopupAt20 = false;
  // At the end.
  bool settingAtEnd = true;
  int movementAtEnd = -1;
  bool inHandAtEnd = false;
  bool carriedAtEnd = false;
  bool seen = false;
};
ChargeRun g_charge;

void WatchTheCharge(int frame) {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr || p->Soldier == nullptr) return;
  CHLOGrunt* s = p->Soldier;
  if (g_charge.chargeId < 0) {
    s->unitFlags |= UNITF_INVULNERABLE;
    g_charge.chargeId = GiveNewItem(s, "C4", STATS_WEAPON);
    g_charge.inHand = PutInHand(s, g_charge.chargeId);
    return;
  }
  if (frame == 8) g_charge.contextAt8 = p->contextAction;
  if (frame == 20) {
    g_charge.settingAt20 = (s->unitFlags & UNITF_PLANTING) != 0;
    g_charge.movementAt20 = s->movementState;
    g_charge.contextAt20 = p->contextAction;
    g_charge.orderPopupAt20 = p->OrderPopup != 0;
  }
}

void ChargeLastFrame() {
  g_charge.seen = true;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr || p->Soldier == nullptr) return;
  CHLOGrunt* s = p->Soldier;
  g_charge.settingAtEnd = (s->unitFlags & UNITF_PLANTING) != 0;
  g_charge.movementAtEnd = s->movementState;
  g_charge.inHandAtEnd = ItemInHandId(s) == g_charge.chargeId;
  for (std::int32_t id : CarriedItemIds(s)) g_charge.carriedAtEnd = g_charge.carriedAtEnd || id == g_charge.chargeId;
}

class ChargeSettingRun : public UnitsLevelRun {
 protected:
  void Run(const std::string& script) {
    g_charge = ChargeRun{};
    // The setting takes 2 s (60 frames of 33 ms) from about frame 12.
    RunUnitsLevel(script, 100, WatchTheCharge, &ChargeLastFrame);
    ASSERT_TRUE(g_charge.seen);
    ASSERT_GE(g_charge.chargeId, 0) << "no charge could be made";
    ASSERT_TRUE(g_charge.inHand);
  }
};

// The fire button pressed at 10 starts the setting; R (the order key) is
// held from 16: no order pop-up opens while the hands are busy.
constexpr const char* kSetTheCharge = "10 mousedown 0\n12 mouseup 0\n16 keydown R\n";

TEST_F(ChargeSettingRun, TheActionKeyPutsTheChargeAwayWhileItIsBeingSet) {
  Run(std::string(kSetTheCharge) + "22 keydown E\n24 keyup E\n");
  EXPECT_TRUE(g_charge.settingAt20);
  EXPECT_EQ(g_charge.movementAt20, MS_PLANT_CHARGE);
  EXPECT_EQ(g_charge.contextAt20, CONTEXT_PUT_WEAPON_AWAY);
  EXPECT_FALSE(g_charge.orderPopupAt20);
  EXPECT_FALSE(g_charge.settingAtEnd);
  EXPECT_NE(g_charge.movementAtEnd, MS_PLANT_CHARGE) << "the soldier came out of the setting";
  EXPECT_TRUE(g_charge.inHandAtEnd) << "the charge stays in his hand, never set down";
}

TEST_F(ChargeSettingRun, LeftAloneTheSettingArmsTheChargeAndDropsIt) {
  Run(kSetTheCharge);
  EXPECT_TRUE(g_charge.settingAt20);
  EXPECT_FALSE(g_charge.settingAtEnd);
  EXPECT_FALSE(g_charge.inHandAtEnd);
  EXPECT_FALSE(g_charge.carriedAtEnd) << "armed and left on the ground";
}

// The action key on a charge in hand (context code 8, set it up) starts the
// setting as the fire button does; left alone it arms the charge.
TEST_F(ChargeSettingRun, TheActionKeySetsTheChargeUpAsTheFireButtonDoes) {
  Run("10 keydown E\n12 keyup E\n");
  EXPECT_EQ(g_charge.contextAt8, CONTEXT_SET_UP_WEAPON);
  EXPECT_TRUE(g_charge.settingAt20);
  EXPECT_EQ(g_charge.movementAt20, MS_PLANT_CHARGE);
  EXPECT_EQ(g_charge.contextAt20, CONTEXT_PUT_WEAPON_AWAY);
  EXPECT_FALSE(g_charge.settingAtEnd);
  EXPECT_FALSE(g_charge.carriedAtEnd) << "armed and left on the ground";
}

}  // namespace

