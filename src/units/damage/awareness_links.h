// The awareness operations the damage and death code calls: answering an
// attacker, the sight check of a unit hit, taking an attacker as the target,
// forgetting targets, and telling the other sides that a unit is gone.
// Main thread only.
#pragma once

class CHLO;
class CUnit;

// `CUnit::ReactToAttacker`.
void DamageReactToAttacker(CUnit* unit, CHLO* attacker);
// Whether the unit sees the object from its sight joint along a clear line
// (no vertical cone: a hit turns the unit's attention wherever it came from).
bool DamageCanSee(CUnit* unit, CHLO* object);
// The object into the unit's awareness, and made its current target.
void DamageTakeTarget(CUnit* unit, CHLO* object);
// `CUnit::ForgetTargets`.
void DamageForgetTargets(CUnit* unit);
// Every soldier of the other sides drops the unit from its awareness.
void DamageRemoveFromOthers(CUnit* gone);
