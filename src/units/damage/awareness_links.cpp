/*
 * Passes the damage code's awareness requests on to the unit's own methods, mostly after a null
 * check.
 */
#include "units/damage/awareness_links.h"

#include "units/base/unit.h"
#include "units/base/unit_awareness.h"

void DamageReactToAttacker(CUnit* unit, CHLO* attacker) {
  if (unit != nullptr) unit->ReactToAttacker(attacker);
}

bool DamageCanSee(CUnit* unit, CHLO* object) {
  return unit != nullptr && object != nullptr && unit->CanSee(object, unit->sightJoint, 0, 1);
}

void DamageTakeTarget(CUnit* unit, CHLO* object) {
  if (unit == nullptr || object == nullptr) return;
  unit->AddToAwareness(object, 0);
  // Adding may not make the unit aware of the object, so awareness is checked before it becomes
  // the target.
  if (unit->IsAwareOf(object)) unit->SetTarget(object);
}

void DamageForgetTargets(CUnit* unit) {
  if (unit != nullptr) unit->ForgetTargets();
}

void DamageRemoveFromOthers(CUnit* gone) { RemoveFromOtherSidesAwareness(gone); }
