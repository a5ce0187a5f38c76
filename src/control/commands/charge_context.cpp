// The charge a defusing kit reaches, apart from the context action's file:
// the weapon classes' names and the mission events' share words.
#include "control/commands/context_actions.h"

#include "shell/stats/stats_names.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"

CHLO* ChargeToDefuse(CHLOGrunt* soldier) {
  if (soldier == nullptr || soldier->vehicle != nullptr || soldier->HasDefusingKit() == 0) return nullptr;
  return soldier->FindNearestArmedCharge();
}

bool HeldWeaponCanBeSetUp(CHLOGrunt* soldier) {
  if (soldier == nullptr || soldier->vehicle != nullptr || HoldsDeployedWeapon(soldier)) return false;
  CWeapon* charge = soldier->HandWeapon();
  return charge != nullptr && charge->WeaponClassOf() == WEAPON_C4_CHARGE && charge->triggerPulled == 0 &&
         charge->fired == 0;
}

bool HoldsDeployedWeapon(const CHLOGrunt* soldier) {
  return soldier != nullptr && (soldier->unitFlags & UNITF_PLANTING) != 0;
}
