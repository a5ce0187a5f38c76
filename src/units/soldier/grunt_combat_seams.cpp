#include "units/soldier/grunt_combat_seams.h"

#include <cmath>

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
  if (victim == nullptr) return;
  // The hit comes along the attacker's line to the victim.
  float direction = 0.0f;
  if (attacker != nullptr) {
    const CVector3 a = attacker->GetPosition(), b = victim->GetPosition();
    direction = std::atan2(b.x - a.x, b.z - a.z) * 180.0f / 3.14159265f;
    if (direction < 0.0f) direction += 360.0f;
  }
  victim->ApplyDamage(direction, kind, static_cast<int>(amount), weaponClass, attacker, nullptr);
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
