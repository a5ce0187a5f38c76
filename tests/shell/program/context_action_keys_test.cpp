// The player's context action over the units level's own things, through
// the frame's command step (the action key pressed, the fire button held or
// not, a mission bound or not): at the gate's lever the action key pulls
// it, unless the fire button is held; a mission's own context code takes
// the key instead (event 19 with the code, nothing else happens); a
// medi-kit in hand beside a wounded squad mate treats him, the fire button
// notwithstanding.  The mode key steps the fire mode of the rifle in hand.
// (The items' mission event names clash with the plug-in interface's in a
// shared unit.)
// halberd: own compile unit
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "control/bindings/input_action.h"
#include "control/commands/context_actions.h"
#include "control/keymap/lock_table.h"
#include "control/players/local_player.h"
#include "control/popups/inventory_popup.h"
#include "menus/widgets/screen_menu.h"
#include "foundation/text/hash.h"
#include "shell/frame/run_frame.h"
#include "shell/level/mission_event_observer.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/program/units_level_keys_fixture.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_record.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/squad_order.h"
#include "units/vehicle/vehicle.h"
#include "world/objects/chlo_manager.h"
#include "world/cameras/movie_camera.h"
#include "world/engine.h"
#include "world/switches/switch_table.h"

namespace {

constexpr std::uint32_t kEventContextQuery = 38;
constexpr std::uint32_t kEventPluginAction = 19;
// A code of the mission's own (none of the game's).
constexpr std::int32_t kMissionCode = 31;

constexpr std::uint32_t kEventFireModeChanged = 64;
constexpr std::uint32_t kEventKeyUsed = 74;
// The squad's jeep parked at the ground's north edge.
constexpr std::int32_t kParkedJeepId = 131;

// The blocks of the events 19, 64 and 74 the game raised.
std::vector<std::vector<std::int32_t>> g_actionEvents, g_modeEvents, g_keyEvents;
void NoteActionEvent(std::uint32_t code, const std::int32_t* block, int words) {
  if (code == kEventPluginAction) g_actionEvents.emplace_back(block, block + words);
  if (code == kEventFireModeChanged) g_modeEvents.emplace_back(block, block + words);
  if (code == kEventKeyUsed) g_keyEvents.emplace_back(block, block + words);
}

class ContextActionKeys : public UnitsLevelKeys {
 protected:
  void SetUp() override {
    UnitsLevelKeys::SetUp();
    soldier_ = player_->Soldier;
    soldier_->unitFlags |= UNITF_INVULNERABLE;
    g_actionEvents.clear();
    g_modeEvents.clear();
    g_keyEvents.clear();
    g_LockTable.Clear();
    SetMissionEventObserver(&NoteActionEvent);
  }
  void TearDown() override {
    SetMissionEventObserver(nullptr);
    g_LockTable.Clear();
    UnitsLevelKeys::TearDown();
  }
  static CSwitch* Lever() { return g_Switches != nullptr ? g_Switches->FindByHash(HashString("GateLever")) : nullptr; }
  // The soldier in the lever's yard, facing the lever.
  void AtTheLever() {
    soldier_->PlaceAt(CVector3{200.0f, 0.0f, 5380.0f}, 0.0f, CVector3{}, 0, 1);
    RunFrame();
  }
  // One command step: the action key pressed this frame, the fire button
  // held when asked.
  void Act(bool action, bool fireHeld) {
    player_->ResetActionStates();
    if (action) player_->actionStates[ACTION] = ACTION_STATE_PRESSED | ACTION_STATE_DOWN;
    if (fireHeld) player_->actionStates[FIRE] = ACTION_STATE_DOWN;
    player_->ProcessPlayerCommands();
    player_->ResetActionStates();
  }
  // Frames until the lever has been thrown (at most 5 s of frames).
  static bool LeverThrownWithin(int frames) {
    for (int i = 0; i < frames; ++i) {
      RunFrame();
      if (!Lever()->IsAtRest()) return true;
    }
    return false;
  }
  CHLOGrunt* soldier_ = nullptr;
};

TEST_F(ContextActionKeys, AtTheLeverTheActionKeyPullsItUnlessTheFireButtonIsHeld) {
  ASSERT_NE(Lever(), nullptr);
  AtTheLever();
  Act(false, false);
  EXPECT_EQ(player_->contextAction, CONTEXT_OPERATE_SWITCH);
  // Fire held: the trigger goes first and the lever stays.
  Act(true, true);
  EXPECT_EQ(player_->contextAction, CONTEXT_OPERATE_SWITCH);
  EXPECT_FALSE(LeverThrownWithin(30));
  // The action key alone: the soldier goes to the lever and throws it.
  const int view = g_MovieCamera->GetViewportCamera(player_->hudSlot);
  Act(true, false);
  EXPECT_TRUE(LeverThrownWithin(150));
  EXPECT_EQ(Lever()->Activator, static_cast<std::uint32_t>(soldier_->Id));
  // The gate's lever names no movie camera: the player's view stays his.
  EXPECT_EQ(g_MovieCamera->GetViewportCamera(player_->hudSlot), view);
}

// A lever whose link names a movie camera: throwing it shows that camera in
// the player's view.
TEST_F(ContextActionKeys, ALeverThatNamesAMovieCameraStartsItInThePlayersView) {
  CSwitch* lever = Lever();
  ASSERT_NE(lever, nullptr);
  ASSERT_NE(g_MovieCamera, nullptr);
  const int shot = g_MovieCamera->CreateCamera("LeverShot");
  ASSERT_GE(shot, 0);
  const std::int32_t keptLink = lever->LinkValue;
  lever->LinkValue = shot;
  AtTheLever();
  const int view = g_MovieCamera->GetViewportCamera(player_->hudSlot);
  ASSERT_NE(view, shot);
  Act(true, false);
  EXPECT_EQ(g_MovieCamera->GetViewportCamera(player_->hudSlot), shot);
  EXPECT_TRUE(LeverThrownWithin(150));
  lever->LinkValue = keptLink;
}

TEST_F(ContextActionKeys, AMissionsOwnCodeTakesTheActionKeyAndIsToldWithEventNineteen) {
  const AnswerSetter setAnswerAt = BindTestPlugin();
  ASSERT_NE(setAnswerAt, nullptr);
  AtTheLever();
  setAnswerAt(kEventContextQuery, 1, kMissionCode);
  Act(false, false);
  EXPECT_EQ(player_->contextAction, kMissionCode);
  EXPECT_TRUE(g_actionEvents.empty());
  Act(true, false);
  ASSERT_EQ(g_actionEvents.size(), 1u);
  EXPECT_EQ(g_actionEvents[0][0], soldier_->Id);
  EXPECT_EQ(g_actionEvents[0][1], kMissionCode);
  EXPECT_FALSE(LeverThrownWithin(60)) << "the mission's code does nothing of the game's";
  // The mission answering 0 again: the lever is the soldier's to pull.
  setAnswerAt(kEventContextQuery, 1, 0);
  Act(false, false);
  EXPECT_EQ(player_->contextAction, CONTEXT_OPERATE_SWITCH);
}

// A jeep the lock table holds: beside it with its key carried the context
// offers the unlock (14); the action key puts the key in hand, tells the
// mission (event 74 with the soldier and the key) and frees the jeep from
// the table, so that it offers boarding next; without the key it is locked.
TEST_F(ContextActionKeys, TheKeyOfALockedJeepFreesItAndTheMissionHearsOfIt) {
  ASSERT_NE(BindTestPlugin(), nullptr);
  CHLOVehicle* jeep = AsVehicle(g_HLOManager->FindByIdSlow(kParkedJeepId));
  ASSERT_NE(jeep, nullptr);
  soldier_->PlaceAt(jeep->VehiclePosition(), 250.0f, CVector3{0.0f, 90.0f, 0.0f}, 0, 1);
  const std::int32_t keyId = GiveNewItem(soldier_, "CellKey", STATS_KEY);
  ASSERT_GE(keyId, 0);
  ASSERT_TRUE(g_LockTable.Add(keyId + 1, jeep->Id, -1));
  Act(false, false);
  EXPECT_EQ(player_->contextAction, CONTEXT_LOCKED) << "another key's lock";
  g_LockTable.Clear();
  ASSERT_TRUE(g_LockTable.Add(keyId, jeep->Id, -1));
  Act(false, false);
  EXPECT_EQ(player_->contextAction, CONTEXT_UNLOCK);
  EXPECT_TRUE(g_keyEvents.empty());
  Act(true, false);
  EXPECT_EQ(ItemInHandId(soldier_), keyId);
  ASSERT_EQ(g_keyEvents.size(), 1u);
  EXPECT_EQ(g_keyEvents[0][0], soldier_->Id);
  EXPECT_EQ(g_keyEvents[0][1], keyId);
  EXPECT_FALSE(g_LockTable.IsLocked(jeep->Id));
  Act(false, false);
  EXPECT_EQ(player_->contextAction, CONTEXT_ENTER_VEHICLE);
}

// With the item list open the mode key steps the rifle in hand to its next
// fire mode and tells the mission (event 64 with the soldier); a mission
// answering event 69 with anything but 1 keeps the mode.
TEST_F(ContextActionKeys, TheModeKeyStepsTheRiflesFireModeAndTellsTheMission) {
  const AnswerSetter setAnswerAt = BindTestPlugin();
  ASSERT_NE(setAnswerAt, nullptr);
  CWeapon* rifle = soldier_->itemInHand != nullptr ? AsWeapon(soldier_->itemInHand) : nullptr;
  ASSERT_NE(rifle, nullptr) << "the rifleman starts with his rifle in hand";
  ShowInventoryPopup(player_, 1);
  ASSERT_EQ(player_->InventoryPopup, 1);
  auto pressMode = [&] {
    player_->ResetActionStates();
    player_->actionStates[INVENTORY_MODE_RIGHT] = ACTION_STATE_PRESSED | ACTION_STATE_DOWN;
    player_->InventoryCommands();
    player_->ResetActionStates();
  };
  const std::uint32_t before = rifle->fireMode;
  setAnswerAt(69, 2, 0);
  pressMode();
  EXPECT_EQ(rifle->fireMode, before);
  EXPECT_TRUE(g_modeEvents.empty());
  setAnswerAt(69, 2, 1);
  pressMode();
  EXPECT_NE(rifle->fireMode, before);
  ASSERT_EQ(g_modeEvents.size(), 1u);
  EXPECT_EQ(g_modeEvents[0][0], soldier_->Id);
  ShowInventoryPopup(player_, 0);
}

// The mode key keeps the mode while a reload of the weapon in hand is
// possible (a round fired from its magazine, a full one to load), and steps
// it once the weapon is reloaded.
TEST_F(ContextActionKeys, TheModeKeyKeepsTheModeWhileTheRifleCanBeReloaded) {
  CWeapon* rifle = soldier_->itemInHand != nullptr ? AsWeapon(soldier_->itemInHand) : nullptr;
  ASSERT_NE(rifle, nullptr) << "the rifleman starts with his rifle in hand";
  ShowInventoryPopup(player_, 1);
  ASSERT_EQ(player_->InventoryPopup, 1);
  auto pressMode = [&] {
    player_->ResetActionStates();
    player_->actionStates[INVENTORY_MODE_RIGHT] = ACTION_STATE_PRESSED | ACTION_STATE_DOWN;
    player_->InventoryCommands();
    player_->ResetActionStates();
  };
  // A full magazine more in the pack, whatever the level's loadout gives him.
  rifle->quantity += rifle->MagazineSize();
  rifle->Fire(soldier_, nullptr);
  ASSERT_TRUE(rifle->CanReload()) << "a round spent and a magazine to load: spent " << rifle->spent << ", rounds "
                                  << rifle->quantity << ", magazine " << rifle->MagazineSize();
  EXPECT_EQ(soldier_->Can(16), 1);
  const std::uint32_t before = rifle->fireMode;
  pressMode();
  EXPECT_EQ(rifle->fireMode, before);
  rifle->Reload();
  ASSERT_FALSE(rifle->CanReload());
  EXPECT_EQ(soldier_->Can(16), 0);
  pressMode();
  EXPECT_NE(rifle->fireMode, before);
  ShowInventoryPopup(player_, 0);
}

// Choosing another row of the item list puts that item in hand, unless the
// mission answers event 51 with 0: then the list closes and the hand keeps
// what it held.
TEST_F(ContextActionKeys, AMissionAnsweringFiftyOneWithZeroKeepsTheItemInHand) {
  const AnswerSetter setAnswerAt = BindTestPlugin();
  ASSERT_NE(setAnswerAt, nullptr);
  CInventoryItem* held = soldier_->itemInHand;
  ASSERT_NE(held, nullptr);
  for (const std::int32_t answer : {0, 1}) {
    SCOPED_TRACE(answer);
    setAnswerAt(51, 3, answer);
    ShowInventoryPopup(player_, 1);
    ASSERT_EQ(player_->InventoryPopup, 1);
    CScreenMenu* menu = PlayerItemMenu(player_);
    ASSERT_NE(menu, nullptr);
    CInventoryItem* other = nullptr;
    std::uint16_t code = 0;
    for (int i = 0; i < menu->Count && other == nullptr; ++i) {
      CInventoryItem* item = InventoryRowItem(player_, menu->Items[i]->Id);
      if (item != nullptr && item != held && item->ItemType() != STATS_NIGHT_VISION_GOGGLES) {
        other = item;
        code = menu->Items[i]->Id;
      }
    }
    ASSERT_NE(other, nullptr) << "the rifleman carries more than his rifle";
    InventoryChoice(player_, code);
    EXPECT_EQ(player_->InventoryPopup, 0);
    EXPECT_EQ(soldier_->itemInHand, answer == 0 ? held : other);
  }
}

// On foot the inventory key opens the item list; a mission bound refuses it
// by answering event 76 with anything but 1.
TEST_F(ContextActionKeys, OnFootTheInventoryKeyOpensTheItemsUnlessTheMissionAnswersOtherThanOne) {
  const AnswerSetter setAnswerAt = BindTestPlugin();
  ASSERT_NE(setAnswerAt, nullptr);
  for (const std::int32_t answer : {0, 2, 1}) {
    SCOPED_TRACE(answer);
    setAnswerAt(76, 2, answer);
    player_->ResetActionStates();
    player_->actionStates[INVENTORY] = ACTION_STATE_PRESSED | ACTION_STATE_DOWN;
    player_->InventoryKey();
    EXPECT_EQ(player_->InventoryPopup, answer == 1 ? 1 : 0);
    ShowInventoryPopup(player_, 0);
  }
}

TEST_F(ContextActionKeys, AMediKitInHandTreatsTheWoundedMateEvenWithTheFireButtonHeld) {
  CHLOGrunt* mate = SquadSoldierAt(2);
  ASSERT_NE(mate, nullptr);
  ASSERT_NE(mate, soldier_);
  // Both out in the field, the mate 150 ahead and hurt.
  soldier_->PlaceAt(CVector3{-300.0f, 0.0f, 2000.0f}, 0.0f, CVector3{}, 0, 1);
  mate->PlaceAt(CVector3{-300.0f, 0.0f, 2150.0f}, 0.0f, CVector3{}, 0, 1);
  mate->unitFlags |= UNITF_INVULNERABLE;
  // The rifleman's own medi-kit in hand.
  CInventoryItem* kit = nullptr;
  for (int i = 0; i < kStatsItemSlots && kit == nullptr; ++i)
    if (soldier_->inventory[i] != nullptr && soldier_->inventory[i]->ItemType() == STATS_MEDI_KIT) kit = soldier_->inventory[i];
  ASSERT_NE(kit, nullptr);
  ASSERT_TRUE(PutInHand(soldier_, kit->Id));
  const int unitsBefore = kit->GetQuantity();
  ASSERT_GT(unitsBefore, 0);
  // Unhurt, there is no one to treat.
  Act(false, false);
  EXPECT_NE(player_->contextAction, CONTEXT_TREAT_WOUNDED);
  mate->health = 0.3f * mate->GetMaxHealth();
  const float hurt = mate->health;
  Act(false, false);
  EXPECT_EQ(player_->contextAction, CONTEXT_TREAT_WOUNDED);
  Act(true, true);
  EXPECT_EQ(kit->GetQuantity(), unitsBefore - 1) << "one unit of the kit used";
  for (int i = 0; i < 90; ++i) RunFrame();
  EXPECT_GT(mate->health, hurt) << "the mate was treated";
}

}  // namespace
