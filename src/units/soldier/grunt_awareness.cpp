// The soldier's steps of the units' awareness: what it does on noticing an
// object, losing or changing its target, whether its weapon can hurt a
// target, and the links it drops when an object is deleted.
#include "units/base/unit_world.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"

bool CHLOGrunt::IsDown() {
  if (health <= 0.0f) return true;
  switch (movementState) {
    case 35:
    case 36:
    case 101:
    case 102: return true;
    default: return false;
  }
}

void CHLOGrunt::OnNoticing(CHLO* object) {
  (void)object;
  // Noticing anything counts as being alerted (the head turns quickly for
  // the next ten seconds).
  alertTime = UnitGameTime();
}

void CHLOGrunt::OnTargetLost() { ClearFacing(); }

void CHLOGrunt::OnNewEnemy(CHLO* object) {
  (void)object;
  alertTime = UnitGameTime();
  calmSince = 0;
}

void CHLOGrunt::OnTargetChanged() {
  // The re-aim at a new target: the body points seen on the old one mean
  // nothing on it, so the aim point starts again from the chest, and the
  // aim turns to it at once rather than at the next frame's aim update.
  if (currentTarget == nullptr) return;
  ResetAimJoints();
  if (ShouldAutoAim()) UpdateAim();
}

int CHLOGrunt::WeaponCanHurt(CHLO* object) {
  CWeapon* weapon = itemInHand != nullptr ? AsWeapon(itemInHand) : nullptr;
  if (weapon == nullptr || object == nullptr) return 0;
  return weapon->IsEffectiveAgainst(object) ? 1 : 0;
}

void CHLOGrunt::ForgetObject(const CHLO* object) {
  CUnit::ForgetObject(object);
  if (object == nullptr) return;
  // A pending hit still lands, without its source.
  if (pendingDamageSource == object) pendingDamageSource = nullptr;
  if (lastDamageSource == object) lastDamageSource = nullptr;
  if (interactionPartner == object) interactionPartner = nullptr;
  if (useTarget == object) useTarget = nullptr;
  // The squad links (leader and followers) are let go by the soldier's own
  // destructor, which also sets its followers holding.
}

void CHLOGrunt::IdleWeaponUpkeep() {
  if (currentTarget != nullptr) return;
  CWeapon* hand = HandWeapon();
  if (hand != nullptr && hand->WantsReload() && CanStartReload() != 0) StartReload();
}
