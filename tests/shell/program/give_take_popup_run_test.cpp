// The give/take pop-up on the units level, in the whole program and by
// direct calls: the action key by a squad mate opens the pop-up with the
// mate's items drawn orange at the player's HUD element 2, accepting a row
// takes that item over; and the exchange rules, one table: a grenade's or
// medi-kit's unit goes only into the taker's own, other items change hands
// whole (one of a stack of charges), and nothing is ever doubled, in a
// network game nor when the taker cannot take it.  (The items' mission
// event names clash with the plug-in interface's in a shared unit.)
// halberd: own compile unit
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/inventory_popup.h"
#include "menus/widgets/screen_menu.h"
#include "net/mp_layer.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "render/device/render.h"
#include "shell/frame/run_frame.h"
#include "shell/program/units_level_keys_fixture.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_tables.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr int kPlayerSoldierId = 100, kMateId = 101, kHeavyId = 102;

CHLOGrunt* SoldierById(int id) {
  CHLO* o = g_HLOManager != nullptr ? g_HLOManager->FindByIdSlow(id) : nullptr;
  return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr;
}

// How many of the soldier's slots hold the item.
int SlotsHolding(const CHLOGrunt* s, const CInventoryItem* item) {
  int n = 0;
  for (int i = 0; i < 25 && s->inventory != nullptr; ++i) n += s->inventory[i] == item ? 1 : 0;
  return n;
}

struct GiveTakeSeen {
  bool seen = false;
  bool open = false;
  int context = 0;
  int rows = 0;
  std::int32_t selectedItem = -1;
  std::int32_t mateInHand = -1;
  int orangePixels = 0;
  int playerSlots = 0, mateSlots = 0;
  bool playerHoldsMatesGun = false, mateHoldsItStill = false;
};
GiveTakeSeen g_gt;
std::int32_t g_matesGunId = -1;

// The mate stands 100 units east of the player's soldier (the squad's
// own spacing is 200, at the edge of the exchange's reach).
void BringMateClose(int) {
  CHLOGrunt* me = SoldierById(kPlayerSoldierId);
  CHLOGrunt* mate = SoldierById(kMateId);
  if (me == nullptr || mate == nullptr) return;
  if (g_matesGunId < 0 && mate->itemInHand != nullptr) g_matesGunId = mate->itemInHand->Id;
  CVector3 at = me->GetPosition();
  at.x += 100.0f;
  CVector3 rotation{};
  mate->GetRotation(rotation);
  const CVector3 now = mate->GetPosition();
  if (std::abs(now.x - at.x) > 1.0f || std::abs(now.z - at.z) > 1.0f) mate->PlaceAt(at, 0.0f, rotation, 1, 1);
}

void LookAtGiveTake() {
  g_gt.seen = true;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  CHLOGrunt* mate = SoldierById(kMateId);
  if (p == nullptr || p->Soldier == nullptr || mate == nullptr) return;
  g_gt.open = p->GiveTakePopup != 0;
  g_gt.context = p->contextAction;
  g_gt.mateInHand = mate->itemInHand != nullptr ? mate->itemInHand->Id : -1;
  g_gt.playerSlots = p->Soldier->InventoryCount();
  g_gt.mateSlots = mate->InventoryCount();
  g_gt.playerHoldsMatesGun = p->Soldier->FindItemById(g_matesGunId) != nullptr;
  g_gt.mateHoldsItStill = mate->FindItemById(g_matesGunId) != nullptr;
  if (CScreenMenu* menu = PlayerItemMenu(p)) {
    g_gt.rows = g_gt.open ? menu->Count : 0;
    if (g_gt.open && menu->SelectedItem() != nullptr)
      if (CInventoryItem* item = InventoryRowItem(p, menu->SelectedItem()->Id)) g_gt.selectedItem = item->Id;
  }
  // The row sprite's blue-grey border (0x80, 0x90, 0xB0) modulated orange,
  // in the bottom row of the pop-up's rectangle (the selection's).
  float x = 0.0f, y = 0.0f;
  GetHudPosition(p->hudSlot, HUD_INVENTORY_POPUP, &x, &y);
  const CScreenMenu* menu = PlayerItemMenu(p);
  const int bottomRow = static_cast<int>(y) + (menu != nullptr ? menu->Height - menu->PitchY : 0);
  g_gt.orangePixels = CountPixelsNear(static_cast<int>(x), bottomRow, 100, 40, 0x804800, 10);
}

class GiveTakePopupRun : public UnitsLevelRun {
 protected:
  void Run(const std::string& script, int frames) {
    g_gt = GiveTakeSeen{};
    g_matesGunId = -1;
    RunUnitsLevel(script, frames, BringMateClose, &LookAtGiveTake);
    ASSERT_TRUE(g_gt.seen);
  }
};

TEST_F(GiveTakePopupRun, TheActionKeyByASquadMateListsHisItemsOrange) {
  Run("10 keydown E\n12 keyup E\n", 20);
  EXPECT_TRUE(g_gt.open);
  EXPECT_EQ(g_gt.context, kGiveTakeTake);
  // The sniper's rifle (in hand) and pistol; the one in hand selected.
  EXPECT_EQ(g_gt.rows, 2);
  EXPECT_EQ(g_gt.selectedItem, g_gt.mateInHand);
  EXPECT_GT(g_gt.orangePixels, 20);
}

TEST_F(GiveTakePopupRun, AcceptingTakesTheItemOverAndCloses) {
  Run("10 keydown E\n12 keyup E\n", 20);
  const int playerBefore = g_gt.playerSlots, mateBefore = g_gt.mateSlots;
  ASSERT_GE(g_matesGunId, 0);
  Run("10 keydown E\n12 keyup E\n20 keydown T\n22 keyup T\n", 30);
  EXPECT_FALSE(g_gt.open);
  EXPECT_TRUE(g_gt.playerHoldsMatesGun);
  EXPECT_FALSE(g_gt.mateHoldsItStill);
  EXPECT_EQ(g_gt.playerSlots, playerBefore + 1);
  EXPECT_EQ(g_gt.mateSlots, mateBefore - 1);
  EXPECT_EQ(g_gt.orangePixels, 0);
}

// --- The exchange rules, by direct calls on the loaded level ------------------------------

class GiveTakeRules : public UnitsLevelKeys {
 protected:
  void SetUp() override {
    UnitsLevelKeys::SetUp();
    if (HasFatalFailure()) return;
    giver_ = SoldierById(kPlayerSoldierId);
    taker_ = SoldierById(kMateId);
    ASSERT_NE(giver_, nullptr);
    ASSERT_NE(taker_, nullptr);
  }
  void TearDown() override {
    MPSetTestRole(0);
    UnitsLevelKeys::TearDown();
  }
  CInventoryItem* Carried(CHLOGrunt* s, std::uint32_t kind, std::uint32_t weaponClass = 0xFFFFFFFFu) {
    for (int i = 0; i < 25; ++i) {
      CInventoryItem* it = s->inventory[i];
      if (it != nullptr && it->ItemType() == kind && (weaponClass == 0xFFFFFFFFu || it->WeaponClassOf() == weaponClass))
        return it;
    }
    return nullptr;
  }
  CHLOGrunt* giver_ = nullptr;
  CHLOGrunt* taker_ = nullptr;
};

TEST_F(GiveTakeRules, AGrenadesUnitGoesOnlyIntoTheTakersOwn) {
  CInventoryItem* grenade = Carried(giver_, STATS_WEAPON, WEAPON_GRENADE);
  ASSERT_NE(grenade, nullptr);
  ASSERT_EQ(grenade->GetQuantity(), 2);
  ASSERT_EQ(Carried(taker_, STATS_WEAPON, WEAPON_GRENADE), nullptr);
  EXPECT_EQ(GiveTakeTransfer(giver_, taker_, grenade), GIVE_TAKE_NOTHING_MOVED);
  EXPECT_EQ(grenade->GetQuantity(), 2);
  CInventoryItem* own = taker_->CreateInventoryItem(grenade->Stats, 1);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->GetQuantity(), 1);
  EXPECT_EQ(GiveTakeTransfer(giver_, taker_, grenade), GIVE_TAKE_MOVED_ONE);
  EXPECT_EQ(grenade->GetQuantity(), 1);
  EXPECT_EQ(own->GetQuantity(), 2);
  EXPECT_EQ(SlotsHolding(giver_, grenade), 1);
  EXPECT_EQ(SlotsHolding(taker_, grenade), 0);
}

TEST_F(GiveTakeRules, AMediKitsUnitGoesOnlyIntoTheTakersKit) {
  CInventoryItem* kit = Carried(giver_, STATS_MEDI_KIT);
  ASSERT_NE(kit, nullptr);
  const int units = kit->GetQuantity();
  ASSERT_GT(units, 0);
  EXPECT_EQ(GiveTakeTransfer(giver_, taker_, kit), GIVE_TAKE_NOTHING_MOVED);
  EXPECT_EQ(kit->GetQuantity(), units);
  CInventoryItem* own = taker_->CreateInventoryItem(kit->Stats, 1);
  ASSERT_NE(own, nullptr);
  const int ownUnits = own->GetQuantity();
  EXPECT_EQ(GiveTakeTransfer(giver_, taker_, kit), GIVE_TAKE_MOVED_ONE);
  EXPECT_EQ(kit->GetQuantity(), units - 1);
  EXPECT_EQ(own->GetQuantity(), ownUnits + 1);
}

TEST_F(GiveTakeRules, AWeaponChangesHandsWholeAndOneChargeOfAStack) {
  CInventoryItem* rifle = Carried(giver_, STATS_WEAPON, WEAPON_ASSAULT_RIFLE);
  ASSERT_NE(rifle, nullptr);
  const int giverCount = giver_->InventoryCount(), takerCount = taker_->InventoryCount();
  EXPECT_EQ(GiveTakeTransfer(giver_, taker_, rifle), GIVE_TAKE_MOVED_WHOLE);
  EXPECT_EQ(rifle->holder, taker_);
  EXPECT_EQ(SlotsHolding(giver_, rifle), 0);
  EXPECT_EQ(SlotsHolding(taker_, rifle), 1);
  EXPECT_EQ(giver_->InventoryCount(), giverCount - 1);
  EXPECT_EQ(taker_->InventoryCount(), takerCount + 1);
  EXPECT_NE(giver_->itemInHand, rifle);
  // Two charges: one goes, one stays.
  CInventoryItem* c4 = Carried(giver_, STATS_WEAPON, WEAPON_C4_CHARGE);
  ASSERT_NE(c4, nullptr);
  ASSERT_EQ(c4->GetQuantity(), 2);
  EXPECT_EQ(GiveTakeTransfer(giver_, taker_, c4), GIVE_TAKE_MOVED_ONE);
  CInventoryItem* kept = Carried(giver_, STATS_WEAPON, WEAPON_C4_CHARGE);
  CInventoryItem* given = Carried(taker_, STATS_WEAPON, WEAPON_C4_CHARGE);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(kept->GetQuantity() + given->GetQuantity(), 2);
  EXPECT_EQ(given->GetQuantity(), 1);
}

TEST_F(GiveTakeRules, NothingIsDoubledWhenTheItemCannotMove) {
  CInventoryItem* rifle = Carried(giver_, STATS_WEAPON, WEAPON_ASSAULT_RIFLE);
  ASSERT_NE(rifle, nullptr);
  // In a network game nothing is taken from the giver, so nothing comes back twice.
  MPSetTestRole(1);
  const int giverCount = giver_->InventoryCount();
  EXPECT_EQ(GiveTakeTransfer(giver_, taker_, rifle), GIVE_TAKE_NOTHING_MOVED);
  EXPECT_EQ(SlotsHolding(giver_, rifle), 1);
  EXPECT_EQ(giver_->InventoryCount(), giverCount);
  MPSetTestRole(0);
  // A taker with every slot full: the rifle goes back to its giver, once.
  CHLOGrunt* full = SoldierById(kHeavyId);
  ASSERT_NE(full, nullptr);
  for (int i = 0; i < 25; ++i)
    if (full->inventory[i] == nullptr) {
      CInventoryItem* filler = SpawnWorldItem(FindStats("Medikit", STATS_MEDI_KIT), full->Side);
      ASSERT_NE(filler, nullptr);
      full->inventory[i] = filler;
      filler->holder = full;
    }
  EXPECT_EQ(GiveTakeTransfer(giver_, full, rifle), GIVE_TAKE_NOTHING_MOVED);
  EXPECT_EQ(SlotsHolding(giver_, rifle), 1);
  EXPECT_EQ(SlotsHolding(full, rifle), 0);
  EXPECT_EQ(rifle->holder, giver_);
  EXPECT_EQ(giver_->InventoryCount(), giverCount);
}

TEST_F(GiveTakeRules, AKnifeNeverChangesHands) {
  const void* knife = FindStats("Knife", STATS_WEAPON);
  ASSERT_NE(knife, nullptr);
  CInventoryItem* item = giver_->CreateInventoryItem(knife, 1);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(GiveTakeTransfer(giver_, taker_, item), GIVE_TAKE_NOTHING_MOVED);
  EXPECT_EQ(SlotsHolding(giver_, item), 1);
}

}  // namespace
