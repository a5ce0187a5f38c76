#include "units/soldier/grunt_combat_seams.h"

#include <cmath>

#include "foundation/system/not_built_yet.h"
#include "units/base/unit.h"
#include "units/soldier/grunt.h"

void CombatEmitNoise(CUnit* source, const CVector3& at, std::uint32_t durationMs, float radius) {
  if (source != nullptr) source->EmitNoise(at, durationMs, radius);
}

bool CombatCanSeeJoint(CUnit* from, CHLO* target, int joint) {
  // The sight check to the body point along a clear line, without the
  // vertical cone.
  return from != nullptr && from->CanSee(target, joint, 0, 1);
}

void CombatIdleWeaponUpkeep(CHLOGrunt* soldier) {
  if (soldier != nullptr) soldier->IdleWeaponUpkeep();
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
  // The units around hear it as a noise from the shooter's position: an
  // expanding sphere event with the shooter as its source.
  if (shooter != nullptr) shooter->EmitNoise(shooter->GetPosition(), durationMs, radius);
}

void CombatUpdateAlertness(CUnit* unit) {
  if (unit != nullptr) unit->UpdateAlertness();
}

void CombatTakeIntoAwareness(CUnit* unit, CHLO* object) {
  if (unit != nullptr) unit->AddToAwareness(object, 0);
}

bool CombatLineClear(CUnit* from, const CVector3& a, const CVector3& b) {
  return from == nullptr || from->LineClear(a, b);
}

bool CombatTargetInView(CUnit* unit, CHLO* target) {
  // The view: the cone, the range and the sight-blocking spheres (no line
  // cast: it is asked every frame).
  return unit != nullptr && unit->CanSee(target, unit->sightJoint, 1, 0);
}
