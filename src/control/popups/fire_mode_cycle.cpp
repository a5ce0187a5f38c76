/*
 * Steps a weapon's fire mode in the given direction; a null item, non-weapon, grenade or combat
 * knife answers false.
 */
#include "control/popups/inventory_popup.h"
#include "shell/stats/stats_names.h"
#include "units/items/weapon.h"

bool CycleItemFireMode(CInventoryItem* item, bool forwards) {
  CWeapon* weapon = item != nullptr ? AsWeapon(item) : nullptr;
  if (weapon == nullptr || weapon->IsGrenade() || weapon->WeaponClassOf() == WEAPON_COMBAT_KNIFE) return false;
  return weapon->CycleFireMode(forwards);
}
