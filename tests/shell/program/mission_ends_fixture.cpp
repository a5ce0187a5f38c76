// halberd: own compile unit
#include "shell/program/mission_ends_fixture.h"

#include "control/players/local_player.h"
#include "control/popups/inventory_popup.h"
#include "menus/widgets/screen_menu.h"
#include "shell/mission/mission.h"
#include "shell/mission/mission_objective.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_record.h"
#include "shell/stats/stats_names.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"

void PutBeforeDoor(CHLOGrunt* s, CHLO* door) {
  if (s == nullptr || door == nullptr) return;
  CVector3 rotation{};
  door->GetRotation(rotation);
  // Only the door's yaw is used, turned half round: a door at yaw 90 gives the soldier 270. The
  // sum is not wrapped, so a door at 270 passes 450.
  s->PlaceAt(door->GetPosition(), 150.0f, CVector3{0.0f, rotation.y + 180.0f, 0.0f}, 0, 1);
}

// The steps run in order and stop at the first failure without undoing the earlier ones, so a late
// failure leaves the soldier moved and the charge out of his hands.
const char* PlantTimedCharge(CHLOGrunt* soldier, const CVector3& at, int ms) {
  if (soldier == nullptr) return "no soldier";
  CWeapon* charge = soldier->FindWeaponOfClass(WEAPON_C4_CHARGE);
  if (charge == nullptr) return "the soldier carries no charge";
  // DropItem is given no position, so the soldier has to be at the spot before he lets go of the
  // charge.
  soldier->PlaceAt(at, 0.0f, CVector3{}, 0, 0);
  if (soldier->DropItem(charge, 1) == 0) return "the charge was not put down";
  if (!charge->SetFireMode(FM_TIMED, false)) return "the charge has no timer";
  charge->altQuantity = ms;
  if (charge->Arm(soldier) == 0) return "the charge was not armed";
  return "";
}

// True means only that the pick-up was asked for; PickUpItem's outcome is not looked at.
bool PickUpFromWorld(CHLOGrunt* soldier, CHLO* item) {
  CInventoryItem* i = AsItem(item);
  if (soldier == nullptr || i == nullptr) return false;
  soldier->PickUpItem(i);
  return true;
}

std::string ObjectiveStatusBits() {
  std::string bits;
  if (g_Mission == nullptr) return bits;
  for (MissionObjective* o = g_Mission->FirstObjective(); o != nullptr; o = o->Next) {
    if (!bits.empty()) bits += ' ';
    // Each status is written in decimal: bits 1, 2 and 8 set give "11", and four objectives may
    // read "11 7 11 3".
    bits += std::to_string(o->Status());
  }
  return bits;
}

CHLO* FirstChargeOf(CHLOGrunt* soldier) {
  return soldier != nullptr ? soldier->FindWeaponOfClass(WEAPON_C4_CHARGE) : nullptr;
}

bool InventoryRowSelected(CLocalPlayer* player, CHLO* item) {
  if (player == nullptr || player->InventoryPopup == 0 || item == nullptr) return false;
  CScreenMenu* menu = PlayerItemMenu(player);
  CMenuItem* selected = menu != nullptr ? menu->SelectedItem() : nullptr;
  // Items are compared by pointer, so another item of the same kind on the selected row does not
  // match.
  return selected != nullptr && InventoryRowItem(player, selected->Id) == AsItem(item);
}

bool ChargeIsTimed(CHLO* charge) {
  CWeapon* w = AsWeapon(charge);
  return w != nullptr && w->fireMode == FM_TIMED;
}

bool ChargeIsRemote(CHLO* charge) {
  CWeapon* w = AsWeapon(charge);
  return w != nullptr && w->fireMode == FM_REMOTE;
}

CHLO* DetonatorOf(CHLOGrunt* soldier) {
  if (soldier == nullptr || soldier->inventory == nullptr) return nullptr;
  // Empty slots are skipped and the lowest filled slot with a detonator wins.
  for (int i = 0; i < kStatsItemSlots; ++i)
    if (CInventoryItem* item = soldier->inventory[i]; item != nullptr && item->ItemType() == STATS_C4_DETONATOR)
      return item;
  return nullptr;
}

bool ChargeIsArmed(CHLO* charge) {
  CWeapon* w = AsWeapon(charge);
  // A charge still held counts as unarmed, even with its trigger set.
  return w != nullptr && w->fired != 0 && w->holder == nullptr;
}
