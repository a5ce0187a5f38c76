// The charge a defusing kit reaches, apart from the context action's file:
// the weapon classes' names and the mission events' share words.
#include "control/commands/context_actions.h"

#include "units/items/weapon.h"
#include "units/soldier/grunt.h"

CHLO* ChargeToDefuse(CHLOGrunt* soldier) {
  if (soldier == nullptr || soldier->vehicle != nullptr || soldier->HasDefusingKit() == 0) return nullptr;
  return soldier->FindNearestArmedCharge();
}

bool HoldsDeployedWeapon(const CHLOGrunt* soldier) {
  return soldier != nullptr && (soldier->unitFlags & UNITF_PLANTING) != 0;
}
