// halberd: own compile unit
#include "shell/program/mission_ends_fixture.h"

#include "control/players/local_player.h"
#include "control/popups/inventory_popup.h"
#include "menus/widgets/screen_menu.h"
#include "shell/stats/stats_names.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"

const char* PlantTimedCharge(CHLOGrunt* soldier, const CVector3& at, int ms) {
  if (soldier == nullptr) return "no soldier";
  CWeapon* charge = soldier->FindWeaponOfClass(WEAPON_C4_CHARGE);
  if (charge == nullptr) return "the soldier carries no charge";
  soldier->PlaceAt(at, 0.0f, CVector3{}, 0, 0);
  if (soldier->DropItem(charge, 1) == 0) return "the charge was not put down";
  if (!charge->SetFireMode(FM_TIMED, false)) return "the charge has no timer";
  charge->altQuantity = ms;
  if (charge->Arm(soldier) == 0) return "the charge was not armed";
  return "";
}

bool PickUpFromWorld(CHLOGrunt* soldier, CHLO* item) {
  CInventoryItem* i = AsItem(item);
  if (soldier == nullptr || i == nullptr) return false;
  soldier->PickUpItem(i);
  return true;
}


CHLO* FirstChargeOf(CHLOGrunt* soldier) {
  return soldier != nullptr ? soldier->FindWeaponOfClass(WEAPON_C4_CHARGE) : nullptr;
}

bool InventoryRowSelected(CLocalPlayer* player, CHLO* item) {
  if (player == nullptr || player->InventoryPopup == 0 || item == nullptr) return false;
  CScreenMenu* menu = PlayerItemMenu(player);
  CMenuItem* selected = menu != nullptr ? menu->SelectedItem() : nullptr;
  return selected != nullptr && InventoryRowItem(player, selected->Id) == AsItem(item);
}

bool ChargeIsTimed(CHLO* charge) {
  CWeapon* w = AsWeapon(charge);
  return w != nullptr && w->fireMode == FM_TIMED;
}

bool ChargeIsArmed(CHLO* charge) {
  CWeapon* w = AsWeapon(charge);
  return w != nullptr && w->fired != 0 && w->holder == nullptr;
}
