#include "units/soldier/grunt_combat_seams.h"

#include "foundation/system/not_built_yet.h"
#include "units/base/unit.h"

void CombatEmitNoise(CUnit* source, const CVector3& at, std::uint32_t durationMs, float radius) {
  (void)source;
  (void)at;
  (void)durationMs;
  (void)radius;
  NotBuiltYet("orders: the noise a soldier makes");
}

bool CombatCanSeeJoint(CUnit* from, CHLO* target, int joint) {
  (void)from;
  (void)target;
  (void)joint;
  NotBuiltYet("awareness: the sight line to a body point");
  return false;
}

void CombatIdleWeaponUpkeep(CHLOGrunt* soldier) {
  (void)soldier;
  NotBuiltYet("awareness: the idle weapon upkeep");
}

void CombatApplyDamage(CUnit* victim, int kind, float amount, int weaponClass, CUnit* attacker) {
  (void)kind;
  (void)weaponClass;
  (void)attacker;
  NotBuiltYet("damage: a blow's damage applied");
  // Until the damage code stands, the blow takes its health the plain way.
  if (victim != nullptr) victim->TakeDamage(amount, attacker);
}

void CombatAlertAround(CUnit* shooter, std::uint32_t durationMs, float radius) {
  (void)shooter;
  (void)durationMs;
  (void)radius;
  NotBuiltYet("awareness: the alert around a shooter");
}

void CombatUpdateAlertness(CUnit* unit) {
  (void)unit;
  NotBuiltYet("awareness: the combat think's alertness step");
}

void CombatTakeIntoAwareness(CUnit* unit, CHLO* object) {
  (void)unit;
  (void)object;
  NotBuiltYet("awareness: a target taken into awareness");
}

bool CombatLineClear(CUnit* from, const CVector3& a, const CVector3& b) {
  (void)from;
  (void)a;
  (void)b;
  NotBuiltYet("awareness: a line test between two points");
  return true;
}

bool CombatTargetInView(CUnit* unit, CHLO* target) {
  (void)unit;
  (void)target;
  NotBuiltYet("awareness: whether the target is in view");
  return true;
}
