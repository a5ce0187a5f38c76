// Combat operations between awareness and damage: the launch angles of a
// lobbed shot, the stance's accuracy factor, turning to a turn target,
// stepping the player's target through the aware objects, the healing of
// pending health over time, and the engagement question.
#include <cmath>

#include "foundation/maths/angles.h"
#include "foundation/maths/random_tables.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/state_rule_tables.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_world.h"
#include "units/damage/damage.h"
#include "shell/stats/stats_kind.h"
#include "units/soldier/grunt.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt_combat_seams.h"
#include "units/soldier/soldier_controls.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/rule_table.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTurnRate = 540.0f;
constexpr float kTurnDone = 2.0f;
constexpr float kHealingRate = 0.0075f;  // health a millisecond

// The call-out of what a friendly soldier fires at: one line a kind of
// target (a soldier on foot, or the class of the vehicle he rides), each
// kind at most once every 20 s game-wide, and each target at most once a
// minute.
enum CallOutKind : int { CALLOUT_ON_FOOT, CALLOUT_WHEELED, CALLOUT_TRACKED, CALLOUT_BOAT, CALLOUT_AIR, CALLOUT_KINDS };
constexpr int kCallOutLines[CALLOUT_KINDS] = {4060, 4061, 4062, 4063, 4064};
constexpr std::uint32_t kCallOutKindGap = 20000;
constexpr std::uint32_t kCallOutTargetGap = 60000;
std::uint32_t g_NextCallOut[CALLOUT_KINDS] = {};

int CallOutKindOf(CUnit* target) {
  const CHLOVehicle* ridden = AsVehicle(target);
  if (ridden == nullptr && target->Kind == HLO_GRUNT) ridden = static_cast<CHLOGrunt*>(target)->vehicle;
  if (ridden == nullptr) return CALLOUT_ON_FOOT;
  switch (ridden->Propulsion()) {
    case PROPULSION_TRACKS: return CALLOUT_TRACKED;
    case PROPULSION_AMPHIBIOUS: return CALLOUT_BOAT;
    case PROPULSION_AIRPLANE: case PROPULSION_SCUD: case PROPULSION_CHINOOK: case PROPULSION_APACHE: return CALLOUT_AIR;
    default: return CALLOUT_WHEELED;
  }
}

// The signed horizontal angle (degrees, -180..180) from the unit's heading to
// the object.
float HeadingTo(CUnit* unit, CHLO* object) {
  CVector3 rotation{};
  unit->GetRotation(rotation);
  CVector3 angles{};
  AnglesBetweenPoints(object->GetPosition(), unit->GetPosition(), &angles);
  return AngleDifference(rotation.y, angles.y);
}

}  // namespace

int SolveLobAngle(const CVector3& start, const CVector3& end, float speed, float gravity, float out[2]) {
  const float dx = end.x - start.x, dz = end.z - start.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  const float h = end.y - start.y;
  if (d == 0.0f) {
    out[0] = out[1] = h >= 0.0f ? 90.0f : -90.0f;
    return 1;
  }
  const float v2 = speed * speed;
  const float disc = v2 * v2 - gravity * (gravity * d * d + 2.0f * h * v2);
  if (disc < 0.0f || gravity == 0.0f) return 0;
  const float root = std::sqrt(disc);
  const float low = std::atan((v2 - root) / (gravity * d)) * 180.0f / kPi;
  const float high = std::atan((v2 + root) / (gravity * d)) * 180.0f / kPi;
  out[0] = std::fmin(low, high);
  out[1] = std::fmax(low, high);
  return 1;
}

float CHLOGrunt::GetStanceFactor() {
  // On the move (out of his range of the place the last update pass left
  // him, or moved in it): twice the spread.
  if (HasMovedOutOfRange()) return 2.0f;
  const SoldierControls* controls = Controls();
  const bool firstPerson = Can(1) != 0 && controls != nullptr && controls->ControlMode == 1;
  switch (stance) {
    case STANCE_CRAWL: return firstPerson ? 0.25f : 0.5f;
    case STANCE_KNEEL: return firstPerson ? 0.5f : 0.75f;
    default: return 0.9f;
  }
}

void CHLOGrunt::TurnToTarget() {
  if ((unitFlags & UNITF_TURNING) == 0) return;
  CVector3 rotation{};
  GetRotation(rotation);
  const float step = kTurnRate * UnitFrameTime();
  rotation.y = TurnAngleTowards(rotation.y, turnTargetHeading, step, 0.0f, true);
  SetRotation(rotation);
  if (std::fabs(AngleDifference(rotation.y, turnTargetHeading)) < kTurnDone) unitFlags &= ~UNITF_TURNING;
}

void CHLOGrunt::CycleTarget(int right) {
  if (currentTarget == nullptr) return;
  const float current = HeadingTo(this, currentTarget);
  // The nearest aware object on the side asked; none there flips the side.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool toRight = (attempt == 0) == (right != 0);
    CHLO* best = nullptr;
    float bestAngle = toRight ? 180.0f : -180.0f;
    for (const UnitAwareness& a : awareness) {
      if (a.Target == nullptr || a.Target == currentTarget) continue;
      const float angle = HeadingTo(this, a.Target);
      if (toRight ? (angle > current && angle < bestAngle) : (angle < current && angle > bestAngle)) {
        best = a.Target;
        bestAngle = angle;
      }
    }
    if (best != nullptr) {
      currentTarget = best;
      lastCycleRight = toRight ? 1 : 0;
      return;
    }
  }
}

bool CHLOGrunt::NeedsHealing() {
  const float limit = 0.3f * GetMaxHealth();
  return health < limit && health + pendingHealing < limit && UnitGameTime() - lastMediKitTime > 5000;
}

void CHLOGrunt::ApplyPendingHealing() {
  const std::uint32_t now = UnitGameTime();
  const std::uint32_t elapsed = now - lastHealingTime;
  lastHealingTime = now;
  if (UnitIsClient() || SidesHostile(Side, 0)) return;
  // Only what is pending heals, and only while something is.
  if (pendingHealing <= 0.0f) return;
  float heal = static_cast<float>(elapsed) * kHealingRate;
  if (heal > pendingHealing) heal = pendingHealing;
  if (heal <= 0.0f) return;
  AddHealth(heal);
  pendingHealing -= heal;
  if (pendingHealing < 0.0f) pendingHealing = 0.0f;
}

bool CHLOGrunt::MayEngage(CHLO* target) {
  if (target == nullptr) return false;
  if (Can(1) != 0) return true;
  if ((unitFlags & UNITF_AI_ON) == 0) return false;
  for (const UnitAwareness& a : awareness)
    if (a.Target == target) return a.Level > 1.0f;
  return false;
}

// --- Melee, aim, fire discipline and the combat think ------------------------------------

namespace {

constexpr float kMeleeReach = 100.0f;
constexpr int kMeleeDamageKind = 15;
constexpr int kTakedownSound = 8;
constexpr float kTakedownRange = 200.0f;
constexpr int kStrikerTakedownEvent = 56;
constexpr int kVictimTakedownEvent = 57;
constexpr int kCapabilityNetworkControlled = 1;
constexpr int kSpurtJoint = 18;
constexpr int kSpurtDrops = 10;
constexpr float kSpurtSpread = 30.0f;  // degrees either way, in heading and in pitch
constexpr float kCloseAimDistance = 500.0f;
constexpr float kLobDistance = 1000.0f;
constexpr float kLobSpeed = 980.0f;
constexpr std::uint32_t kRecentEventMs = 3000;
constexpr std::uint32_t kRetryShotMs = 750;
constexpr int kShoutUnderFire = 3;
constexpr std::uint32_t kAlertMs = 2000;
constexpr float kAlertRadius = 5000.0f;
constexpr int kActionFireIntoAir = 11;

// The milliseconds a round of the weapon takes over the distance (none
// without a weapon).
std::uint32_t RoundFlightMs(const CWeapon* weapon, float distance) {
  if (weapon == nullptr) return 0;
  return static_cast<std::uint32_t>(std::lround(distance / weapon->RoundSpeed() * 1000.0f));
}

// Whether `point` lies inside the soldier's horizontal view cone.
bool InViewCone(CUnit* viewer, const CVector3& point) {
  CVector3 rotation{};
  viewer->GetRotation(rotation);
  const CVector3 at = viewer->GetPosition();
  const float yaw = std::atan2(point.x - at.x, point.z - at.z) * 180.0f / kPi;
  return std::fabs(AngleDifference(rotation.y, yaw)) <= viewer->viewAngle;
}

// Whether the movement rules take the event in the soldier's state.
bool TakesEvent(const CHLOGrunt* s, int event) {
  return g_MovementRules != nullptr && g_MovementRules->NextState(event, s->movementState) >= 0;
}

CVector3 JointOr(CUnit* unit, int joint) {
  CVector3 p{};
  if (unit->GetJointPoint(joint, &p) == 0) {
    p = unit->GetPosition();
    p.y += 100.0f;
  }
  return p;
}

}  // namespace

void CHLOGrunt::StrikeGoat(const CVector3& reach, float amount) {
  for (int side = 0; side < 4 && g_HLOManager != nullptr; ++side) {
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_VEHICLE); o != nullptr; o = o->Next) {
      CHLOVehicle* goat = AsVehicle(o);
      if (goat == nullptr || !goat->IsGoat() || goat->health <= 0.0f || goat->GroundRoot != GroundRoot) continue;
      CVector3 point = goat->VehiclePosition();
      point.y += 50.0f;
      if (PointDistance(point, reach) > kMeleeReach || !InViewCone(this, point)) continue;
      const CVector3 at = GetPosition();
      goat->Hit(CVector3{point.x - at.x, 0.0f, point.z - at.z}, amount, this);
      return;
    }
  }
}

int CHLOGrunt::MeleeStrike() {
  CInventoryItem* item = GetCurrentItem();
  if (item == nullptr || !item->IsReadyToUse(this)) return 0;
  const WeaponStats* w = item->WeaponRecord();
  const int cls = w != nullptr ? static_cast<int>(w->WeaponClass) : -1;
  if (cls != WEAPON_COMBAT_KNIFE && cls != WEAPON_FIST) return 0;
  const CVector3 reach = JointOr(this, 19);
  const float amount = w != nullptr ? static_cast<float>(w->damage) : 0.0f;
  CHLOGrunt* struck = nullptr;
  for (int side = 0; side < 4 && struck == nullptr && g_HLOManager != nullptr; ++side) {
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next) {
      CHLOGrunt* victim = static_cast<CHLOGrunt*>(o);
      if (victim == this || victim->health <= 0.0f || victim->GroundRoot != GroundRoot) continue;
      const CVector3 point = JointOr(victim, victim->stance == STANCE_CRAWL ? 15 : 18);
      if (PointDistance(point, reach) > kMeleeReach || !InViewCone(this, point)) continue;
      if (!CombatLineClear(this, reach, point)) continue;
      struck = victim;
      break;
    }
  }
  item->lastUseTime = UnitGameTime();
  if (struck == nullptr) {
    StrikeGoat(reach, amount);
    return 0;
  }
  const bool refused = !TakesEvent(this, kStrikerTakedownEvent) || !TakesEvent(struck, kVictimTakedownEvent);
  // A player's soldier of a network game is never held in a paired
  // takedown (its machine steers it): the blow from behind hurts it as any
  // other blow does.
  const bool steeredByPlayer = UnitNetworkGame() && struck->Can(kCapabilityNetworkControlled) != 0;
  if (refused || steeredByPlayer || InViewCone(struck, GetPosition())) {
    CombatApplyDamage(struck, kMeleeDamageKind, amount, cls, this);
    return 1;
  }
  // Taken from behind: the blood spurts from the victim's neck along the
  // blow, and the paired takedown starts.
  const CVector3 neck = JointOr(struck, kSpurtJoint);
  const CVector3 from = GetPosition();
  const float along = std::atan2(neck.x - from.x, neck.z - from.z) * 180.0f / kPi;
  for (int i = 0; i < kSpurtDrops; ++i)
    ThrowBloodDrop(neck, along + RandomFloatRange(-kSpurtSpread, kSpurtSpread),
                   RandomFloatRange(-kSpurtSpread, kSpurtSpread));
  struck->RequestState(kVictimTakedownEvent);
  RequestState(kStrikerTakedownEvent);
  const CVector3 at = struck->GetPosition();
  if (g_SoundManager != nullptr) g_SoundManager->PlayEvent(item->soundBank, kTakedownSound, &at, kTakedownRange, 0);
  return 2;
}

void CHLOGrunt::UpdateAim() {
  // Another machine's soldier aims by that machine's word: on a client every
  // soldier but its own player's, on the host a remote player's (by his
  // input), never at a target of his own here.
  if (UnitNetworkGame() && Can(1) == 0 && (UnitIsClient() || DrivenByRemoteInput())) return;
  const std::uint32_t now = UnitGameTime();
  CVector3 aim{};
  // 1. Firing into the air: a new random aim every 2 to 4 s, 50 to 70
  // degrees up (a negative pitch looks up) and up to 20 either side.
  if (action == kActionFireIntoAir) {
    if (now < nextAirAimTime) return;
    nextAirAimTime = now + static_cast<std::uint32_t>(RandomIntRange(2000, 4001));
    const float pitch = RandomFloatRange(-70.0f, -50.0f);
    SetAim(CVector3{pitch, RandomFloatRange(-20.0f, 20.0f), 0.0f});
    return;
  }
  // 2. The aim point on the target.
  CHLO* target = currentTarget;
  if (target == nullptr || !ShouldAimAt(target)) return;
  const CVector3 eye = JointOr(this, vehicle != nullptr ? 19 : 4);
  const float distance = PointDistance(eye, target->GetPosition());
  // In fog the aim joint is taken at any distance and never lowered.
  const bool fog = LevelFogFlag();
  const bool lobbing = HandWeaponClass() == WEAPON_GRENADE_LAUNCHER;
  if (target->Kind == HLO_GRUNT) {
    CHLOGrunt* t = static_cast<CHLOGrunt*>(target);
    const int joint = distance < kCloseAimDistance && !fog ? 18 : targetJoint;
    // A moving soldier is led by the time the round takes to reach him.
    CVector3 body{};
    if (t->GetJointPoint(joint, &body) != 0)
      t->PredictJointPosition(RoundFlightMs(HandWeapon(), distance), joint, &aim);
    else
      aim = JointOr(t, joint);
    if (distance >= kCloseAimDistance && !fog && vehicle == nullptr && !lobbing)
      aim.y -= 100.0f * std::fmin(distance * 0.0002f, 1.0f);
  } else if (target->Kind == HLO_MOVER && target->Instance != nullptr) {
    // A mover (a pop-up target) is aimed at the middle height of its box.
    CVector3 low{}, high{};
    target->Instance->ComputeWorldBox(&low, &high);
    aim = target->GetPosition();
    aim.y = (low.y + high.y) * 0.5f;
  } else if (const CHLOVehicle* v = AsVehicle(target);
             v != nullptr && target->Instance != nullptr &&
             (v->Propulsion() == PROPULSION_CHINOOK || v->Propulsion() == PROPULSION_APACHE)) {
    // A helicopter is aimed at the centre of its hull: its box's centre.
    CVector3 low{}, high{};
    target->Instance->ComputeWorldBox(&low, &high);
    aim = CVector3{(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
  } else {
    aim = target->GetPosition();
    aim.y += 100.0f;
  }
  // 3. Yaw and pitch from the eye; a lobbed shot past 1000 takes the low arc.
  const float dx = aim.x - eye.x, dy = aim.y - eye.y, dz = aim.z - eye.z;
  float yaw = std::atan2(dx, dz) * 180.0f / kPi;
  float pitch = std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 180.0f / kPi;
  if (lobbing && distance > kLobDistance) {
    const WeaponStats* w = HandWeapon() != nullptr ? HandWeapon()->WeaponRecord() : nullptr;
    const float gravity = w != nullptr && w->Float63 > 0.0f ? w->Float63 : 981.0f;
    float angles[2];
    pitch = SolveLobAngle(eye, aim, kLobSpeed, gravity, angles) ? angles[0] : 0.0f;
    lobbedLastAim = 1;
  } else {
    lobbedLastAim = 0;
  }
  // 5. A gunner aims its seat's gun: the line from the gun's mount to the
  // aim point, taken about the vehicle's heading.
  if (IsVehicleGunner()) {
    const int weapon = SeatWeaponIndex();
    const CVector3 mount = vehicle->MountPosition(weapon);
    const float mx = aim.x - mount.x, my = aim.y - mount.y, mz = aim.z - mount.z;
    const float mountYaw = AngleDifference(vehicle->Heading(), std::atan2(mx, mz) * 180.0f / kPi);
    const float mountPitch = std::atan2(my, std::sqrt(mx * mx + mz * mz)) * 180.0f / kPi;
    vehicle->SetAimAngles(weapon, CVector3{mountPitch, mountYaw, 0.0f}, false);
    return;
  }
  CVector3 rotation{};
  GetRotation(rotation);
  yaw = AngleDifference(rotation.y, yaw);
  if (pitch > 180.0f) pitch -= 360.0f;
  // 5.
  SetAim(CVector3{-pitch, yaw, 0.0f});
}

void CHLOGrunt::SetAim(const CVector3& aim) {
  aimYaw = aim.y;
  aimPitch = -aim.x;
  SetLookRotation(aim);
  headRotationOffset = aim;
}

bool CHLOGrunt::ShouldAimAt(CHLO* target) {
  if (target == nullptr) return false;
  if (target->IsUnit() && static_cast<CUnit*>(target)->health <= 0.0f) return false;
  return HasWeaponInHand() != 0;
}

bool CHLOGrunt::HasRecentEvent(int which) {
  if (which < 0 || which > 2) return false;
  const std::uint32_t stamp = combatStamps[which];
  return stamp != 0 && UnitGameTime() - stamp < kRecentEventMs;
}

void CHLOGrunt::UpdateHoldFire() {
  if (!IsEnemy() || (unitFlags & UNITF_FIRE_AT_WILL)) {
    unitFlags &= ~UNITF_HOLDING_FIRE;
    return;
  }
  bool fire = false;
  // A soldier of its group under fire or shooting.
  if (g_HLOManager != nullptr) {
    for (CHLO* o = g_HLOManager->FirstActive(Side, HLO_GRUNT); o != nullptr && !fire; o = o->Next) {
      CHLOGrunt* mate = static_cast<CHLOGrunt*>(o);
      const bool group = mate == this || mate == leader || mate->leader == this ||
                         (leader != nullptr && mate->leader == leader);
      if (group && (mate->HasRecentEvent(0) || mate->HasRecentEvent(2))) fire = true;
    }
  }
  // A known soldier that already has a target of its own.
  for (const UnitAwareness& a : awareness) {
    if (fire || a.Target == nullptr) continue;
    if (a.Target->Kind == HLO_GRUNT && static_cast<CUnit*>(a.Target)->currentTarget != nullptr) fire = true;
    if (const CHLOVehicle* v = AsVehicle(a.Target); v != nullptr && v->HasCrew()) fire = true;
  }
  if (fire) unitFlags &= ~UNITF_HOLDING_FIRE;
  else unitFlags |= UNITF_HOLDING_FIRE;
}

bool CHLOGrunt::MayNotFire() {
  CWeapon* weapon = HandWeapon();
  CHLO* target = currentTarget;
  if (weapon == nullptr || target == nullptr) return true;
  if (unitFlags & UNITF_HOLDING_FIRE) return true;
  if ((weapon->fireMode == FM_SINGLE || weapon->fireMode == FM_LAUNCHER) && weapon->fired != 0) return true;
  if (weapon->WantsReload() && reloadTime != 0) return true;
  if (!weapon->IsReadyToUse(this) || weapon->quantity <= 0 || weapon->IsMagazineEmpty()) return true;
  if (target->IsUnit() && static_cast<CUnit*>(target)->health <= 0.0f) return true;
  if (Side == g_HLOLocalSide && !weapon->IsEffectiveAgainst(target)) return true;
  if (target->IsUnit() && static_cast<CUnit*>(target)->IsCivilian()) return true;
  return !IsRecoilSettled();
}

void CHLOGrunt::ChooseSingleShot() {
  CWeapon* weapon = HandWeapon();
  if (weapon == nullptr || !IsEnemy() || singleShotChosen != 0) return;
  const WeaponStats* w = weapon->WeaponRecord();
  singleShotChosen = 2;  // decided: not single
  if (w != nullptr && (w->FireModeFlags & FIREMODE_SINGLE) && RandomIntBelow(1000) < 666) {
    weapon->SetFireMode(FM_SINGLE, false);
    singleShotChosen = 1;
  }
}

bool CHLOGrunt::FriendlyInBlastRadius(CHLO* target, float radius) {
  if (target == nullptr || g_HLOManager == nullptr) return false;
  const CVector3 at = target->GetPosition();
  for (CHLO* o = g_HLOManager->FirstActive(Side, HLO_GRUNT); o != nullptr; o = o->Next)
    if (o != this && static_cast<CUnit*>(o)->health > 0.0f && PointDistance(o->GetPosition(), at) < radius) return true;
  return false;
}

void CHLOGrunt::ShootDecision(CWeapon* weapon) {
  if (weapon == nullptr) return;
  const std::uint32_t now = UnitGameTime();
  CHLO* target = currentTarget;
  const bool byPlayer = Can(1) != 0;
  const bool charge = weapon->WeaponClassOf() == WEAPON_C4_CHARGE;
  // 1. Nothing to engage.
  if (!MayEngage(target)) {
    if (byPlayer || charge) return;
    if (action == kActionFireIntoAir) {
      if (now >= nextAirShotTime && weapon->IsReadyToUse(this)) {
        weapon->PullTrigger(this);
        nextAirShotTime = now + static_cast<std::uint32_t>(RandomIntRange(1000, 3001));
      } else if (now >= nextAirShotTime) {
        nextAirShotTime = now + static_cast<std::uint32_t>(RandomIntRange(5000, 10001));
        weapon->ReleaseTrigger();
      }
      return;
    }
    weapon->ReleaseTrigger();
    engagedWord = 0;
    return;
  }
  // 2. The target is shot at.
  engagedWord = 1;
  if (target->IsUnit() && !static_cast<CUnit*>(target)->IsCivilian()) {
    ++static_cast<CUnit*>(target)->firedAtCount;
    if (target->Kind == HLO_GRUNT) static_cast<CHLOGrunt*>(target)->combatStamps[0] = now;
  }
  WarnTarget(target);
  if (byPlayer || charge) return;
  if (singleShotChosen != 1) {
    if (now < nextShotTime || !weapon->IsReadyToUse(this)) return;
  }
  bool mayFire = !MayNotFire();
  if (mayFire && weapon->WeaponClassOf() == WEAPON_ANTI_TANK) {
    const WeaponStats* w = weapon->WeaponRecord();
    mayFire = !FriendlyInBlastRadius(target, w != nullptr ? w->Distance22 : 0.0f);
  }
  if (mayFire) {
    weapon->fired = 0;
    weapon->PullTrigger(this);
  } else {
    nextShotTime = now + kRetryShotMs;
    weapon->ReleaseTrigger();
  }
}

void CHLOGrunt::WarnTarget(CHLO* target) {
  if (target == nullptr) return;
  CHLOGrunt* t = target->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(target) : nullptr;
  const bool alive = !target->IsUnit() || static_cast<CUnit*>(target)->health > 0.0f;
  const bool alreadyShotAt = t != nullptr && t->shotAt != 0;
  if (IsFriendly() && Can(1) == 0) {
    CUnit* u = target->IsUnit() ? static_cast<CUnit*>(target) : nullptr;
    if (u != nullptr && !u->IsCivilian() && SidesHostile(u->Side, 0) && u->firedAtCount != 0 && alive)
      CallOutTarget(u);
  } else if (SidesHostile(Side, 0)) {
    if (action != kActionFireIntoAir && !IsCivilian() && vehicle == nullptr && alive && !alreadyShotAt) {
      Speak(kShoutUnderFire, kShoutUnderFire, 0, 0, 0, 0);
      if (g_SoundManager != nullptr) g_SoundManager->MusicIntensity().AddEvent(1);
      CombatAlertAround(this, kAlertMs, kAlertRadius);
      if ((unitFlags & UNITF_IGNORE_DISTRACTIONS) == 0 && AIHoldSwitch() == 0 && GetHuntTarget() == nullptr &&
          currentTarget != nullptr && !IsHuntingTarget(currentTarget)) {
        CombatTakeIntoAwareness(this, currentTarget);
        SetHuntTarget(currentTarget);
        SetOrder(HUNT_ENEMY);
      }
    }
  }
  if (t != nullptr) {
    t->shotAt = 1;
    t->shotAtTime = UnitGameTime();
  }
}

void CHLOGrunt::CallOutTarget(CUnit* target) {
  const std::uint32_t now = UnitGameTime();
  if (target->calledOutTime != 0 && now - target->calledOutTime < kCallOutTargetGap) return;
  const int kind = CallOutKindOf(target);
  if (now < g_NextCallOut[kind]) return;
  g_NextCallOut[kind] = now + kCallOutKindGap;
  target->calledOutTime = now;
  Speak(kCallOutLines[kind], kCallOutLines[kind], 1, 1, 0, 0);
}

void ResetGruntCallOutClocks() {
  for (std::uint32_t& t : g_NextCallOut) t = 0;
}

void CHLOGrunt::DisarmCharge() {
  if (HandWeaponClass() != WEAPON_C4_CHARGE) return;
  if (CWeapon* w = HandWeapon()) w->ReleaseTrigger();
  unitFlags &= ~UNITF_PLANTING;
}

void CHLOGrunt::CombatThink() {
  ApplyPendingHealing();
  if (!UnitNetworkGame() && health != 0.0f) {
    // The weapon is chosen once a think, by the senses' weapon step, after
    // the scheduled think has worked out whether the soldier holds its fire.
    const int kind = GetCurrentItem() != nullptr ? HandItemKind() : -1;
    if (HasWeaponInHand() && kind == STATS_WEAPON) {
      ChooseSingleShot();
      ShootDecision(HandWeapon());
    } else if (kind == STATS_MEDI_KIT) {
      if (Side == g_HLOLocalSide && Can(1) == 0 && NeedsHealing()) {
        GetCurrentItem()->UseItem(this, this, 1, 0);
        lastMediKitTime = UnitGameTime();
      }
    } else if (Side == g_HLOLocalSide && Can(1) == 0 && NeedsHealing() && currentTarget == nullptr) {
      if (CInventoryItem* kit = GetMediKit()) {
        kit->UseItem(this, this, 1, 0);
        lastMediKitTime = UnitGameTime();
      }
    }
  }
  CombatUpdateAlertness(this);
}
