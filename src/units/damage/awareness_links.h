// The awareness operations the damage and death code calls (answering an
// attacker, the sight check, taking a target, forgetting targets, telling
// the other sides that a unit is gone).  Until the awareness code provides
// them each reports "not built yet" (counted) and answers neutrally; its
// owner points them at the real operations.  Main thread only.
#pragma once

class CHLO;
class CUnit;

struct DamageAwarenessLinks {
  // Turns the unit's attention to the attacker.
  void (*ReactToAttacker)(CUnit* unit, CHLO* attacker) = nullptr;
  // Whether the unit can see the object.
  bool (*CanSee)(CUnit* unit, CHLO* object) = nullptr;
  // Adds the object to the unit's awareness and targets it.
  void (*TakeTarget)(CUnit* unit, CHLO* object) = nullptr;
  // Drops every target of the unit.
  void (*ForgetTargets)(CUnit* unit) = nullptr;
  // Removes the unit from the awareness of every soldier of the other sides.
  void (*RemoveFromOthers)(CUnit* gone) = nullptr;
};
DamageAwarenessLinks& DamageAwareness();

// The calls themselves (each a seam until the link is filled).
void DamageReactToAttacker(CUnit* unit, CHLO* attacker);
bool DamageCanSee(CUnit* unit, CHLO* object);
void DamageTakeTarget(CUnit* unit, CHLO* object);
void DamageForgetTargets(CUnit* unit);
void DamageRemoveFromOthers(CUnit* gone);
