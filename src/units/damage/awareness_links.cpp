#include "units/damage/awareness_links.h"

#include "foundation/system/not_built_yet.h"

DamageAwarenessLinks& DamageAwareness() {
  static DamageAwarenessLinks links;
  return links;
}

void DamageReactToAttacker(CUnit* unit, CHLO* attacker) {
  if (DamageAwareness().ReactToAttacker != nullptr) DamageAwareness().ReactToAttacker(unit, attacker);
  else NotBuiltYet("awareness: answering an attacker");
}

bool DamageCanSee(CUnit* unit, CHLO* object) {
  if (DamageAwareness().CanSee != nullptr) return DamageAwareness().CanSee(unit, object);
  NotBuiltYet("awareness: the sight check of a unit hit");
  return false;
}

void DamageTakeTarget(CUnit* unit, CHLO* object) {
  if (DamageAwareness().TakeTarget != nullptr) DamageAwareness().TakeTarget(unit, object);
  else NotBuiltYet("awareness: an attacker taken as the target");
}

void DamageForgetTargets(CUnit* unit) {
  if (DamageAwareness().ForgetTargets != nullptr) DamageAwareness().ForgetTargets(unit);
  else NotBuiltYet("awareness: a dead soldier forgetting its targets");
}

void DamageRemoveFromOthers(CUnit* gone) {
  if (DamageAwareness().RemoveFromOthers != nullptr) DamageAwareness().RemoveFromOthers(gone);
  else NotBuiltYet("awareness: a dead unit removed from the other sides' awareness");
}
