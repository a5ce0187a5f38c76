#include "units/soldier/grunt_combat_seams.h"

#include "foundation/system/not_built_yet.h"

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
