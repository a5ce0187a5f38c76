#include "units/soldier/grunt_combat_seams.h"

#include "foundation/system/not_built_yet.h"
#include "units/base/unit.h"
#include "units/soldier/grunt.h"

void CombatEmitNoise(CUnit* source, const CVector3& at, std::uint32_t durationMs, float radius) {
  (void)source;
  (void)at;
  (void)durationMs;
  (void)radius;
  NotBuiltYet("orders: the noise a soldier makes");
}

bool CombatCanSeeJoint(CUnit* from, CHLO* target, int joint) {
  // The sight check to the body point along a clear line, without the
  // vertical cone.
  return from != nullptr && from->CanSee(target, joint, 0, 1);
}

void CombatIdleWeaponUpkeep(CHLOGrunt* soldier) {
  if (soldier != nullptr) soldier->IdleWeaponUpkeep();
}
