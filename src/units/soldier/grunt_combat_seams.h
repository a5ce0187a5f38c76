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

// Damage of a kind dealt to a unit by an attacker (the damage code's one road
// for hits).
void CombatApplyDamage(CUnit* victim, int kind, float amount, int weaponClass, CUnit* attacker);
// The alert a shooter's first shot sends to the units around it.
void CombatAlertAround(CUnit* shooter, std::uint32_t durationMs, float radius);
// The awareness code's alertness step of the combat think.
void CombatUpdateAlertness(CUnit* unit);
// The awareness code takes the object into the unit's awareness.
void CombatTakeIntoAwareness(CUnit* unit, CHLO* object);
// Whether the line between two points is clear of the world (the awareness
// code's line test; counted and answered clear until it stands).
bool CombatLineClear(CUnit* from, const CVector3& a, const CVector3& b);
// Whether the unit sees its target now (the awareness code's view check;
// counted and answered yes until it stands).
bool CombatTargetInView(CUnit* unit, CHLO* target);
