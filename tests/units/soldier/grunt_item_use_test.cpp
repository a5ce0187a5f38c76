// The soldier's frame working real items through its item links as the game
// leaves them: the use button pulls and lets go of a grenade's trigger, a
// pulled medi-kit heals the player's soldier or the friend he points at
// and is used up, a detonator in hand is in use while pulled and its use
// through the frame's link sets off the side's remote charge,
// and a defusing that runs 5000 ms defuses an armed timed charge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "units/items/armed_charge_table.h"
#include "menus/screens/screen_manager.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_tables.h"
#include "units/base/unit_events.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_frame_links.h"
#include "units/units_services.h"
#include "units/units_test_world.h"
#include "world/objects/chlo_manager.h"

namespace {

class GruntItemUseTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
    ResetGruntLinks();
    // No cameras to measure: the stand-in (player control's other answers stay).
    UnitsServices services = GetUnitsServices();
    services.NearestCameraDistance = nullptr;
    InstallUnitsServices(services);
    g_ArmedChargeTable.Clear();
    savedScreen_ = ScreenId;
    ScreenId = 14;
    SetTime(5000);
    RecordEvents();
  }
  void TearDown() override {
    ScreenId = savedScreen_;
    g_ArmedChargeTable.Clear();
    g_LocalPlayers.RemoveAll();
    UnitsTestWorld::TearDown();
  }
  CHLOGrunt* Friend() { return MakeSoldier("SquadRifleman", 0); }
  CHLOGrunt* PlayerSoldier() { return MakePlayerSoldier("SquadRifleman", 0); }
  static CInventoryItem* InHand(CHLOGrunt* s, const char* name, int statsKind, int count = 1) {
    CInventoryItem* item = s->CreateInventoryItem(FindStats(name, statsKind), count);
    if (item != nullptr) s->SelectItem(item, true);
    return item;
  }
  static int Raised(std::uint32_t code) {
    return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                          [code](const RaisedEvent& e) { return e.code == code; }));
  }
  int savedScreen_ = 0;
};

TEST_F(GruntItemUseTest, TheUseButtonPullsARealGrenadesTriggerAndLetsItGo) {
  CHLOGrunt* s = PlayerSoldier();
  ASSERT_NE(s, nullptr);
  CInventoryItem* grenade = InHand(s, "Grenade", STATS_WEAPON, 2);
  ASSERT_NE(grenade, nullptr);
  ASSERT_EQ(s->itemInHand, grenade);
  EXPECT_EQ(s->HandItemKind(), static_cast<int>(STATS_WEAPON));
  EXPECT_EQ(s->HandWeaponClass(), static_cast<int>(WEAPON_GRENADE));
  s->player->UseButtons = 0x4;
  s->PlayerUseStep();
  EXPECT_EQ(grenade->triggerPulled, 1u);
  // A grenade just thrown holds the latch: the trigger is let go, not pulled.
  s->soldierFlags |= 0x400;
  s->PlayerUseStep();
  EXPECT_EQ(grenade->triggerPulled, 0u);
}

// The treated soldier's healing is pending: his own healing step lets it in
// at 7.5 a second.  A mate records when another treated him.  The kit's
// last unit used, the kit leaves the holder's inventory and hand.
TEST_F(GruntItemUseTest, APulledMediKitHealsTheFriendPointedAtOrItsHolderAndIsUsedUp) {
  CHLOGrunt* s = PlayerSoldier();
  CHLOGrunt* mate = Friend();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(mate, nullptr);
  CInventoryItem* kit = InHand(s, "Medikit", STATS_MEDI_KIT);
  ASSERT_NE(kit, nullptr);
  ASSERT_EQ(s->HandItemKind(), kItemKindMediKit);
  const int units = kit->GetQuantity();
  ASSERT_GE(units, 2);
  s->player->RadioWord = 1;
  s->player->PointedObject = mate;
  const struct {
    float distance;
    bool mateHealed;
  } cases[] = {{399.0f, true}, {400.0f, false}};
  int used = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    s->health = 10.0f;
    mate->health = 10.0f;
    s->pendingHealing = mate->pendingHealing = 0.0f;
    mate->treatedTime = 0;
    const std::uint32_t now = 5000 + 10000 * (used + 1);  // the kit is ready again
    SetTime(now);
    kit->triggerPulled = 1;
    s->player->PointedDistance = c.distance;
    s->UpdateActions();
    ++used;
    CHLOGrunt* treated = c.mateHealed ? mate : s;
    CHLOGrunt* other = c.mateHealed ? s : mate;
    const float pending = treated->pendingHealing;
    EXPECT_GT(pending, 0.0f);
    EXPECT_EQ(other->pendingHealing, 0.0f);
    EXPECT_EQ(treated->health, 10.0f) << "nothing at once";
    EXPECT_EQ(mate->treatedTime, c.mateHealed ? now : 0u);
    EXPECT_EQ(s->treatedTime, 0u) << "treating himself is no treatment by another";
    EXPECT_EQ(kit->GetQuantity(), units - used);
    // Two seconds on, his healing step has let in 15 of it.
    SetTime(now + 2000);
    treated->ApplyPendingHealing();
    const float in = std::min(15.0f, pending);
    EXPECT_NEAR(treated->health, 10.0f + in, 1e-3f);
    EXPECT_NEAR(treated->pendingHealing, pending - in, 1e-3f);
  }
  // The last unit: the emptied kit leaves him.
  kit->SetQuantity(1);
  s->health = 10.0f;
  SetTime(50000);
  kit->triggerPulled = 1;
  s->player->PointedDistance = 1000.0f;
  s->UpdateActions();
  EXPECT_GT(s->pendingHealing, 0.0f);
  EXPECT_EQ(s->GetMediKit(), nullptr);
  EXPECT_NE(s->itemInHand, kit);
  EXPECT_EQ(kit->holder, nullptr);
}

TEST_F(GruntItemUseTest, AHeldDetonatorIsInUseWhilePulledAndItsUseSetsOffTheSidesRemoteCharge) {
  CHLOGrunt* s = PlayerSoldier();
  ASSERT_NE(s, nullptr);
  CWeapon* charge = AsWeapon(s->CreateInventoryItem(FindStats("C4", STATS_WEAPON), 1));
  ASSERT_NE(charge, nullptr);
  ASSERT_TRUE(charge->SetFireMode(FM_REMOTE, false));
  ASSERT_EQ(s->RemoveItem(charge, true, true), 1);
  ASSERT_EQ(charge->Arm(s), 1);
  charge->SetActive(1);
  CInventoryItem* detonator = InHand(s, "Detonator", STATS_C4_DETONATOR);
  ASSERT_NE(detonator, nullptr);
  ASSERT_EQ(s->HandItemKind(), kItemKindDetonator);
  // Held with both buttons, the detonator is in use.
  detonator->triggerPulled = 1;
  EXPECT_TRUE(s->IsUsingDetonator());
  detonator->triggerPulled = 0;
  EXPECT_FALSE(s->IsUsingDetonator());
  const int before = Raised(MEV_CHARGE_EXPLODED);
  GruntLinks().UseItem(detonator, s, s, 1, 0);
  EXPECT_EQ(Raised(MEV_CHARGE_EXPLODED) - before, 1);
  EXPECT_EQ(charge->fired, 0u);
}

// Goggles are in use while a player's soldier holds them with their
// trigger pulled, the radio while he holds it in the radio mode, the
// detonator while it is pulled; a soldier no player controls uses none.
TEST_F(GruntItemUseTest, AnItemInHandIsInUseByItsKindsOwnCondition) {
  CHLOGrunt* player = PlayerSoldier();
  CHLOGrunt* ai = Friend();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(ai, nullptr);
  enum Use { kGoggles, kRadio, kDetonator };
  const struct {
    const char* item;
    int statsKind;
    bool byPlayer, pulled;
    int radioWord;
    Use inUse;
    bool expected;
  } cases[] = {
      {"NightGoggles", STATS_NIGHT_VISION_GOGGLES, true, true, 0, kGoggles, true},
      {"NightGoggles", STATS_NIGHT_VISION_GOGGLES, true, false, 0, kGoggles, false},
      {"NightGoggles", STATS_NIGHT_VISION_GOGGLES, false, true, 0, kGoggles, false},
      {"Radio", STATS_RADIO, true, false, 1, kRadio, true},
      {"Radio", STATS_RADIO, true, false, 0, kRadio, false},
      {"Radio", STATS_RADIO, true, true, 1, kGoggles, false},
      {"Detonator", STATS_C4_DETONATOR, true, true, 1, kDetonator, true},
      {"Detonator", STATS_C4_DETONATOR, true, true, 1, kRadio, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item) + (c.byPlayer ? " player" : " ai") + (c.pulled ? " pulled" : ""));
    CHLOGrunt* s = c.byPlayer ? player : ai;
    CInventoryItem* item = InHand(s, c.item, c.statsKind);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(s->itemInHand, item);
    item->triggerPulled = c.pulled ? 1 : 0;
    player->player->RadioWord = c.radioWord;
    const bool inUse = c.inUse == kGoggles ? s->IsUsingNightVision()
                       : c.inUse == kRadio ? s->IsUsingRadio()
                                           : s->IsUsingDetonator();
    EXPECT_EQ(inUse, c.expected);
    s->SelectItem(nullptr, true);
    s->RemoveItem(item, false, true);
  }
}

TEST_F(GruntItemUseTest, ADefusingThatRunsFiveSecondsDefusesTheArmedTimedCharge) {
  CHLOGrunt* s = Friend();
  ASSERT_NE(s, nullptr);
  CWeapon* charge = AsWeapon(s->CreateInventoryItem(FindStats("C4", STATS_WEAPON), 1));
  ASSERT_NE(charge, nullptr);
  ASSERT_TRUE(charge->SetFireMode(FM_TIMED, false));
  ASSERT_EQ(s->RemoveItem(charge, true, true), 1);
  ASSERT_EQ(charge->Arm(s), 1);
  ASSERT_EQ(charge->fired, 1u);
  s->interactionPartner = charge;
  s->interactionStart = 5000;
  s->unitFlags |= UNITF_INTERACTING;
  SetTime(9999);
  s->Update();
  EXPECT_EQ(charge->fired, 1u);
  EXPECT_EQ(Raised(MEV_CHARGE_DEFUSED), 0);
  SetTime(10000);
  s->Update();
  EXPECT_EQ(charge->fired, 0u);
  ASSERT_EQ(Raised(MEV_CHARGE_DEFUSED), 1);
  const auto defused = std::find_if(events_.begin(), events_.end(),
                                    [](const RaisedEvent& e) { return e.code == MEV_CHARGE_DEFUSED; });
  ASSERT_GE(defused->words.size(), 2u);
  EXPECT_EQ(defused->words[0], static_cast<std::uint32_t>(s->Id));
  EXPECT_EQ(defused->words[1], static_cast<std::uint32_t>(charge->Id));
  EXPECT_EQ(s->unitFlags & UNITF_INTERACTING, 0u);
}

}  // namespace
