// halberd: own compile unit
#include "shell/program/carried_items_fixture.h"

#include "units/items/armed_charge_table.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_tables.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

// Null handling sits in the loop condition, so a null soldier or one without an inventory gives an
// empty list. Empty slots are skipped, so a position in the result is not a slot number.
std::vector<std::int32_t> CarriedItemIds(const CHLOGrunt* soldier) {
  std::vector<std::int32_t> ids;
  for (int i = 0; soldier != nullptr && soldier->inventory != nullptr && i < 25; ++i)
    if (soldier->inventory[i] != nullptr) ids.push_back(soldier->inventory[i]->Id);
  return ids;
}

std::int32_t ItemInHandId(const CHLOGrunt* soldier) {
  return soldier != nullptr && soldier->itemInHand != nullptr ? soldier->itemInHand->Id : -1;
}

// Each step that fails ends in -1: no soldier, no such record, no item made, or AddItem answering
// something other than the new item. An id that comes back therefore names the very object made
// here.
std::int32_t GiveNewItem(CHLOGrunt* soldier, const char* statsName, int statsKind) {
  if (soldier == nullptr) return -1;
  const void* record = FindStats(statsName, static_cast<std::uint32_t>(statsKind));
  CInventoryItem* item = record != nullptr ? SpawnWorldItem(record, 0) : nullptr;
  if (item == nullptr) return -1;
  CInventoryItem* holder = soldier->AddItem(item, 0, 1);
  return holder == item ? item->Id : -1;
}

namespace {

// Negative ids stop before the search, so the -1 of a failed GiveNewItem or PlaceArmedCharge can
// be passed on and simply finds no item.
CInventoryItem* ItemById(std::int32_t id) {
  return g_HLOManager != nullptr && id >= 0 ? AsItem(g_HLOManager->FindByIdSlow(id)) : nullptr;
}

}  // namespace

bool PutInHand(CHLOGrunt* soldier, std::int32_t itemId) {
  CInventoryItem* item = ItemById(itemId);
  if (soldier == nullptr || item == nullptr || item->holder != soldier) return false;
  soldier->SelectItem(item, true);
  // The hand is read back, so a selection that did not take effect answers false.
  return soldier->itemInHand == item;
}

bool ItemUsed(std::int32_t itemId) {
  const CInventoryItem* item = ItemById(itemId);
  // A lastUseTime of 1 stands for not used yet; any other value, 0 included, counts as used.
  return item != nullptr && item->lastUseTime != 1;
}

std::int32_t PlaceArmedCharge(const CVector3& at) {
  CWeapon* charge = AsWeapon(SpawnWorldItem(FindStats("C4", STATS_WEAPON), 0));
  if (charge == nullptr) return -1;
  charge->PlaceAt(at, 0, 0, 0, 0);
  // The mode is set before Arm, so the charge is already timed when it arms.
  charge->fireMode = FM_TIMED;
  return charge->Arm(nullptr) != 0 ? charge->Id : -1;
}

bool ChargeArmed(std::int32_t chargeId) {
  CInventoryItem* charge = ItemById(chargeId);
  // The item's own flag and the table must agree; either one alone answers false.
  return charge != nullptr && charge->fired != 0 && g_ArmedChargeTable.Contains(charge) != 0;
}

std::int32_t DropCarriedItem(CHLOGrunt* soldier) {
  if (soldier == nullptr || soldier->inventory == nullptr) return -1;
  CInventoryItem* chosen = nullptr;
  for (int i = 0; i < 25; ++i) {
    CInventoryItem* item = soldier->inventory[i];
    if (item == nullptr || item->IsGrenade() || item->IsMediKit() || item->WeaponClassOf() == WEAPON_FIST) continue;
    // The first item that passes is kept, and a later one replaces it only while the choice is the
    // item in hand. With the rifle in hand in slot 0, a pistol in slot 2 and a charge in slot 3,
    // the pistol goes.
    if (chosen == nullptr || chosen == soldier->itemInHand) chosen = item;
  }
  if (chosen == nullptr) return -1;
  const std::int32_t id = chosen->Id;
  // Both the answer of DropItem and the cleared holder are needed before the id is given.
  return soldier->DropItem(chosen, 1) != 0 && chosen->holder == nullptr ? id : -1;
}

bool PickUpLyingItem(CHLOGrunt* soldier, std::int32_t itemId) {
  CInventoryItem* item = ItemById(itemId);
  if (soldier == nullptr || item == nullptr || item->holder != nullptr) return false;
  soldier->PickUpItem(item);
  return item->holder == soldier;
}

std::int32_t ItemHolderId(std::int32_t itemId) {
  const CInventoryItem* item = ItemById(itemId);
  if (item == nullptr) return -2;
  return item->holder != nullptr ? item->holder->Id : -1;
}
