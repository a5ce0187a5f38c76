// The AI soldier's choice of weapon: keep the gun, throw a grenade (one
// soldier at a time, where no friend stands in the blast) or go back to a
// standard weapon; and, while it has a soldier as target, which of the
// target's body points it aims at, changing no faster than its experience
// allows.
#include "units/soldier/grunt_weapon_choice.h"

#include <cmath>

#include "foundation/maths/random_tables.h"
#include "foundation/system/not_built_yet.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_combat_seams.h"
#include "units/vehicle/vehicle.h"

// One clock for all soldiers: whoever chooses a grenade moves it ahead, and both choosers then
// refuse grenades to everyone until game time is past it.
std::uint32_t g_NextGrenadeTime = 0;
float g_GrenadeThrowAllowance = 0.0f;

// A time left over from a longer game clock would hold back grenades until the new clock passed
// it.
void ResetWeaponChoiceGlobals() {
  g_NextGrenadeTime = 0;
  g_GrenadeThrowAllowance = 0.0f;
}

namespace {

constexpr int kInventorySlots = 25;
constexpr float kGrenadeSafetyMargin = 250.0f;
constexpr int kTopJoint = 19;
constexpr int kShotgunTopJoint = 16;
constexpr std::uint32_t kAimDelays[15] = {1000, 899, 800, 699, 600, 500, 400, 300, 200, 100, 50, 0, 0, 0, 0};

// Zero also covers a null item and one without a weapon record, so callers treat both as not
// explosive.
std::uint16_t ExplosiveValue(const CInventoryItem* item) {
  const WeaponStats* w = item != nullptr ? item->WeaponRecord() : nullptr;
  return w != nullptr ? w->explosiveDamage : 0;
}

// The record of the grenade the soldier would throw (the one in hand or the
// first it carries), else the game's grenade.
const WeaponStats* GrenadeRecord(CHLOGrunt* s) {
  // A grenade in hand decides the record whatever its quantity; carried ones count only with some
  // left. The result can be null, so callers test it.
  if (s->itemInHand != nullptr && s->itemInHand->IsGrenade()) return s->itemInHand->WeaponRecord();
  for (int i = 0; s->inventory != nullptr && i < kInventorySlots; ++i) {
    CInventoryItem* item = s->inventory[i];
    if (item != nullptr && item->IsFragOrFlash() && item->GetQuantity() > 0) return item->WeaponRecord();
  }
  return GetGrenadeStats();
}

// ChooseWeaponOffline tests this before it looks at the target, ChooseWeapon only once it has one.
bool BlocksWeaponChange(const CHLOGrunt* s) {
  return s->upperBodyState == UB_ANTI_TANK_DISCARD || s->upperBodyState == UB_ANTI_TANK_DISCARD_PRONE;
}

// A civilian soldier or one that stays put is not fought with grenades.
bool IsSpareTarget(CHLO* target) {
  if (target == nullptr || target->Kind != HLO_GRUNT) return false;
  CUnit* u = static_cast<CUnit*>(target);
  return u->IsCivilian() || u->Can(12) != 0;
}

bool CarriesFragOrFlash(CHLOGrunt* s) {
  if (s->itemInHand != nullptr && s->itemInHand->IsFragOrFlash() && s->itemInHand->GetQuantity() > 0) return true;
  for (int i = 0; s->inventory != nullptr && i < kInventorySlots; ++i) {
    CInventoryItem* item = s->inventory[i];
    if (item != nullptr && item->IsFragOrFlash() && item->GetQuantity() > 0) return true;
  }
  return false;
}

}  // namespace

// Levels below 0 count as 0 and levels from 15 up wait nothing: -3 gives 1000, 5 gives 500, 20
// gives 0.
std::uint32_t CHLOGrunt::AimDelayOfLevel(int level) {
  if (level < 0) level = 0;
  return level < 15 ? kAimDelays[level] : 0u;
}

bool CHLOGrunt::IsUnitBadlyHurt() {
  if (IsFriendly()) return false;
  return GetHealthFraction() < 0.5f;
}

// The refusals come first (no target, dead, spared, out of range); after them any single reason is
// enough for a throw.
bool CHLOGrunt::IsGrenadeWorthwhile() {
  CHLO* target = currentTarget;
  if (target == nullptr) return false;
  if (target->IsUnit() && static_cast<CUnit*>(target)->health <= 0.0f) return false;
  if (IsSpareTarget(target)) return false;
  const WeaponStats* w = GrenadeRecord(this);
  if (w == nullptr) return false;
  const CVector3 at = target->GetPosition();
  if (PointDistance(GetPosition(), at) > w->Distance25 + g_GrenadeThrowAllowance) return false;
  // Another known enemy near the target shares the blast.
  for (const UnitAwareness& a : awareness) {
    // The target itself is skipped, since its distance of zero would make every throw worthwhile.
    if (a.Target == nullptr || a.Target == target) continue;
    if (PointDistance(a.Target->GetPosition(), at) < w->Distance22) return true;
  }
  // A manned fixed gun, or a soldier in a jeep or behind a fixed gun.
  if (const CHLOVehicle* v = AsVehicle(target); v != nullptr && v->Propulsion() == PROPULSION_NONE && v->HasCrew())
    return true;
  if (target->Kind == HLO_GRUNT) {
    const CHLOVehicle* ride = static_cast<CHLOGrunt*>(target)->vehicle;
    if (ride != nullptr && (ride->Propulsion() == PROPULSION_WHEELS || ride->Propulsion() == PROPULSION_NONE))
      return true;
  }
  // The last reason is the thrower's own health, not the target's: an unfriendly soldier below
  // half health throws anyway.
  return IsUnitBadlyHurt();
}

bool CHLOGrunt::IsTargetSafeForGrenade(CHLO* target) {
  if (target == nullptr) return false;
  if (target->Kind != HLO_GRUNT) return true;
  const WeaponStats* w = GrenadeRecord(this);
  const float radius = w != nullptr ? w->Distance22 : 0.0f;
  // The distance is the target's own record of its nearest enemy, which stands for the thrower's
  // side. With a blast distance of 300 that enemy must be at least 550 away; without a record 250
  // is enough.
  return static_cast<CUnit*>(target)->nearestEnemyDistance >= radius + kGrenadeSafetyMargin;
}

// With select other than 1 this only answers whether there is such a grenade and changes nothing
// in hand.
bool CHLOGrunt::SelectFragOrFlash(int select) {
  if (itemInHand != nullptr && itemInHand->IsFragOrFlash()) return true;
  for (int i = 0; inventory != nullptr && i < kInventorySlots; ++i) {
    CInventoryItem* item = inventory[i];
    if (item == nullptr || !item->IsFragOrFlash() || item->GetQuantity() <= 0) continue;
    if (select == 1) SelectItem(item, false);
    return true;
  }
  return false;
}

// A grenade in hand settles the answer by its quantity, without a look at the slots. Otherwise the
// first stocked one is selected, so callers test this last, when every other condition has passed.
bool CHLOGrunt::SelectGrenade() {
  if (itemInHand != nullptr && itemInHand->IsGrenade()) return itemInHand->GetQuantity() > 0;
  for (int i = 0; inventory != nullptr && i < kInventorySlots; ++i) {
    CInventoryItem* item = inventory[i];
    if (item == nullptr || !item->IsGrenade() || item->GetQuantity() <= 0) continue;
    SelectItem(item, false);
    return true;
  }
  return false;
}

bool CHLOGrunt::SelectStandardWeapon(int allowExplosive) {
  CWeapon* hand = AsWeapon(itemInHand);
  if (hand != nullptr) {
    const std::uint32_t cls = hand->WeaponClassOf();
    // A grenade launcher in hand is kept, but switched to burst fire, before its explosive value
    // could rule it out.
    if (cls == WEAPON_GRENADE_LAUNCHER) {
      hand->SetFireMode(FM_BURST, false);
      return true;
    }
    if (ExplosiveValue(hand) == 0 && cls != WEAPON_FIST && hand->IsGun() && hand->quantity > 0) return true;
  }
  // A soldier that stays put gets no explosive weapon from the slots, even when the caller allows
  // them.
  const bool anyExplosive = allowExplosive != 0 && (unitFlags & UNITF_STAYS_PUT) == 0;
  for (int i = 0; inventory != nullptr && i < kInventorySlots; ++i) {
    CWeapon* w = AsWeapon(inventory[i]);
    if (w == nullptr || w->IsGrenade()) continue;
    const std::uint32_t cls = w->WeaponClassOf();
    if (cls == WEAPON_FIST || cls == WEAPON_COMBAT_KNIFE) continue;
    if (ExplosiveValue(w) != 0 && !anyExplosive) continue;
    // The search may come upon the weapon already in hand; it is then not selected again, but the
    // grenade choice is still cleared.
    if (w != itemInHand) SelectItem(w, false);
    grenadeChosen = 0;
    return true;
  }
  return false;
}

// Compares the pointer, not the kind of item. Null is refused first because an empty slot would
// match it.
bool CHLOGrunt::HasItem(const CInventoryItem* item) const {
  if (item == nullptr || inventory == nullptr) return false;
  for (int i = 0; i < kInventorySlots; ++i)
    if (inventory[i] == item) return true;
  return false;
}

void CHLOGrunt::ChooseWeapon() {
  // 1.
  if (vehicle != nullptr) return;
  const std::uint32_t now = UnitGameTime();
  // 2.
  if (currentTarget == nullptr) {
    CombatIdleWeaponUpkeep(this);
    // The target is gone, so a soldier still marked as having chosen a grenade goes back to a
    // standard weapon.
    if (grenadeChosen == 1) SelectStandardWeapon(1);
    return;
  }
  // 3.
  if (now < nextWeaponDecisionTime || (unitFlags & UNITF_STAYS_PUT) || BlocksWeaponChange(this)) return;
  const bool safe = IsTargetSafeForGrenade(currentTarget);
  // Set before the outcome is known, so keeping the present weapon also uses up the wait.
  nextWeaponDecisionTime = now + static_cast<std::uint32_t>(RandomIntRange(2000, 4001));
  if (itemInHand != nullptr && ExplosiveValue(itemInHand) != 0 && safe) return;
  // 4.
  if (now > g_NextGrenadeTime && safe && grenadesAllowed != 0 && CarriesFragOrFlash(this) && IsGrenadeWorthwhile() &&
      SelectGrenade()) {
    grenadeChosen = 1;
    g_NextGrenadeTime = now + static_cast<std::uint32_t>(RandomIntRange(10000, 20001));
    return;
  }
  SelectStandardWeapon(1);
}

// Unlike ChooseWeapon, this has no wait between decisions, leaves out soldiers under Can(1), and
// treats a spared target or held fire like having no target.
void CHLOGrunt::ChooseWeaponOffline() {
  // 1.
  if (Can(1) != 0 || vehicle != nullptr || (unitFlags & UNITF_STAYS_PUT) || BlocksWeaponChange(this)) return;
  const std::uint32_t now = UnitGameTime();
  // 2.
  if (currentTarget != nullptr && (unitFlags & UNITF_HOLDING_FIRE) == 0 && !IsSpareTarget(currentTarget)) {
    const bool safe = IsTargetSafeForGrenade(currentTarget);
    CWeapon* hand = AsWeapon(itemInHand);
    // An explosive weapon is kept only while it has rounds left; an empty one falls through to the
    // grenade and standard choices.
    if (hand != nullptr && ExplosiveValue(hand) != 0 && safe && hand->quantity > 0) return;
    if (now > g_NextGrenadeTime && safe && grenadesAllowed != 0 && CarriesFragOrFlash(this) && IsGrenadeWorthwhile() &&
        SelectGrenade()) {
      grenadeChosen = 1;
      g_NextGrenadeTime = now + static_cast<std::uint32_t>(RandomIntRange(10000, 20001));
      return;
    }
    SelectStandardWeapon(1);
    return;
  }
  // 3.
  CWeapon* hand = AsWeapon(itemInHand);
  if (hand != nullptr && hand->WantsReload()) CombatIdleWeaponUpkeep(this);
  if (grenadeChosen == 1) SelectStandardWeapon(1);
}

// With no joint marked visible, aiming waits for new sight tests. The search steps before it
// tests, so the next joint tried is 17, then 18, 19 and 1.
void CHLOGrunt::ResetAimJoints() {
  visibleJoints = 0;
  targetJoint = 15;
  searchJoint = 16;
}

void CHLOGrunt::ResetAimJointsLow() {
  visibleJoints = 0;
  lowAimWord = 1;
  targetJoint = 8;
  searchJoint = 8;
}

void CHLOGrunt::UpdateAimJoint() {
  if (aimEnabled == 0) return;
  // 1. An enemy checks every second frame.
  ++aimFrameCounter;
  // Only even counts go on, so an enemy needs 38 calls to test all 19 joints, where others need
  // 19.
  if (IsEnemy() && (aimFrameCounter & 1u) != 0) return;
  // 2.
  searchJoint = searchJoint >= kTopJoint || searchJoint < 1 ? 1 : searchJoint + 1;
  // 3.
  if (currentTarget != nullptr && currentTarget->Kind == HLO_GRUNT) {
    // One bit per joint, joint 5 being 0x20. A bit keeps its last result until the search comes
    // round again, so it can be a whole sweep old.
    const std::uint32_t bit = 1u << searchJoint;
    if (CombatCanSeeJoint(this, currentTarget, searchJoint)) visibleJoints |= bit;
    else visibleJoints &= ~bit;
  }
  // 4.
  const std::uint32_t now = UnitGameTime();
  if (now <= nextAimChangeTime) return;
  const int before = targetJoint;
  // While the aimed joint is in sight the aim moves by StepAimJoint; once it is hidden, the
  // highest visible joint is taken.
  if ((visibleJoints >> targetJoint) & 1u) {
    StepAimJoint();
  } else {
    int found = -1;
    for (int j = kTopJoint; j >= 1; --j)
      if ((visibleJoints >> j) & 1u) {
        found = j;
        break;
      }
    // Nothing is in sight: the aim stays and no delay starts, so the next call may try again.
    if (found < 0) return;
    targetJoint = found;
  }
  // The delay also starts when the aim stayed on a visible joint, so experience paces every
  // attempt, not only changes.
  if (targetJoint != before || ((visibleJoints >> targetJoint) & 1u))
    nextAimChangeTime = now + AimDelayOfLevel(experienceLevel);
}

void CHLOGrunt::StepAimJoint() {
  // From a tracked vehicle with an anti-tank weapon the aim works downwards, to joint 2 at the
  // lowest; in all other cases it works upwards.
  if (vehicle != nullptr && vehicle->Propulsion() == PROPULSION_TRACKS && itemInHand != nullptr &&
      itemInHand->WeaponClassOf() == WEAPON_ANTI_TANK) {
    if (targetJoint <= 2) return;
    for (int j = targetJoint - 1; j >= 2; --j)
      if ((visibleJoints >> j) & 1u) {
        targetJoint = j;
        return;
      }
    return;
  }
  const int top = itemInHand != nullptr && itemInHand->WeaponClassOf() == WEAPON_SHOTGUN ? kShotgunTopJoint : kTopJoint;
  if (targetJoint >= top) return;
  // Takes the nearest visible joint above: from 4, with 9 and 12 visible, the aim goes to 9. With
  // none visible up to the top it stays.
  for (int j = targetJoint + 1; j <= top; ++j)
    if ((visibleJoints >> j) & 1u) {
      targetJoint = j;
      return;
    }
}
