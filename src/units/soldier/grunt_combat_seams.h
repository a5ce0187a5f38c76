// The operations of other parts of the units that the soldier's combat code
// calls (the noise of the orders code, the awareness code's sight line to a
// body point, the damage code).  Each is one function here; while its owner
// has not built it, the call says "<what>: not built yet" (counted) and
// answers a neutral value.  Main thread only.
#pragma once

#include <cstdint>

#include "render/geometry/vector3.h"

class CHLO;
class CUnit;

// A noise the units around hear: at `at`, lasting `durationMs`, heard within
// `radius`, made by `source`.
void CombatEmitNoise(CUnit* source, const CVector3& at, std::uint32_t durationMs, float radius);

// Whether the line from the unit to the target's body point `joint` is
// clear (the awareness code's sight check).
bool CombatCanSeeJoint(CUnit* from, CHLO* target, int joint);
// The soldier's weapon upkeep while it has no target (awareness code).
void CombatIdleWeaponUpkeep(class CHLOGrunt* soldier);
