// The vehicle's weapon mounts: their limits from the base record, the wanted
// aim a gunner, the player or the vehicle sets, the per-frame turning of the
// mounts, aiming at the vehicle's target, the flying vehicles' own weapon
// step and the pending single shot.
#include <algorithm>
#include <cmath>

#include "foundation/system/not_built_yet.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/vehicle_stats.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_controls.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/anim_object.h"
#include "world/environment/env_object.h"

namespace {

constexpr float kWeaponRadToDeg = 57.29578f;
// A seated soldier's eye above its position when its skeleton gives no head.
constexpr float kSeatEyeHeight = 100.0f;
constexpr float kMountRate = 60.0f;
constexpr float kCannonRate = 30.0f;
constexpr float kAimLineReach = 10.0f;
constexpr float kAimedWithin = 5.0f;
constexpr float kMountTurnSoundRange = 400.0f;
constexpr int kChestJoint = JOINT_SPINE1;
constexpr int kTurretSound = 2;  // the slot of the vehicle's loops the turret's whirr takes

float Wrap180(float a) {
  a = std::fmod(a, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a < -180.0f) a += 360.0f;
  return a;
}

// Moves `from` towards `to` by at most `step` degrees, the shorter way.
float Approach(float from, float to, float step) {
  const float d = Wrap180(to - from);
  float r = std::fabs(d) <= step ? from + d : from + (d > 0.0f ? step : -step);
  if (r >= 360.0f) r -= 360.0f;
  if (r < -360.0f) r += 360.0f;
  return r;
}

// Where a gun looks for a unit: a soldier's chest, else a little above the
// unit's origin (clear of the ground it stands on).
CVector3 SightPoint(CUnit* unit) {
  CVector3 at{};
  if (unit->Kind == HLO_GRUNT && static_cast<CHLOGrunt*>(unit)->GetJointPoint(kChestJoint, &at) != 0) return at;
  at = unit->GetPosition();
  at.y += kSeatEyeHeight;
  return at;
}

}  // namespace

bool CHLOVehicle::GetAimLimits(int weapon, VehicleAimLimits* limits) const {
  const BaseVehicleStats* base = GetBaseStats();
  VehicleAimLimits l{};
  int range = 0, first = 0, second = 0;
  if (base != nullptr) {
    range = weapon == 0 ? base->Values2To6[4] : base->Value8;
    first = weapon == 0 ? base->Values17To20[0] : base->Values17To20[2];
    second = weapon == 0 ? base->Values17To20[1] : base->Values17To20[3];
  }
  const bool full = range == 360 || (vehicleFlags & VEHF_FULL_TRAVERSE) != 0;
  l.YawLow = static_cast<float>(-(range / 2));
  l.YawHigh = static_cast<float>(range / 2);
  l.PitchLow = static_cast<float>(-first);
  l.PitchHigh = static_cast<float>(-second);
  if (limits != nullptr) *limits = l;
  return full;
}

void CHLOVehicle::SetFullTraverse(bool on) {
  if (on) {
    traverseRange = 360.0f;
    traverseHalf = 180.0f;
  }
  SetFlag(VEHF_FULL_TRAVERSE, on);
}

void CHLOVehicle::SetAimAngles(int weapon, const CVector3& angles, bool byPlayer) {
  if (weapon < 0 || weapon >= kVehicleMaxWeapons) return;
  aimByPlayer = byPlayer;
  VehicleAimLimits l;
  const bool full = GetAimLimits(weapon, &l);
  float yaw = angles.y;
  if (full)
    yaw = std::fmod(yaw, 360.0f);  // into -360..360
  else
    yaw = std::clamp(yaw, l.YawLow, l.YawHigh);
  const float pitch = std::clamp(angles.x, std::min(l.PitchLow, l.PitchHigh), std::max(l.PitchLow, l.PitchHigh));
  wantedAngles[2 * weapon].x = yaw;
  wantedAngles[2 * weapon + 1].z = pitch;
}

CVector3 CHLOVehicle::GetWantedAim(int weapon) const {
  if (weapon < 0 || weapon >= kVehicleMaxWeapons) return CVector3{};
  return CVector3{wantedAngles[2 * weapon + 1].z, wantedAngles[2 * weapon].x, 0.0f};
}

CVector3 CHLOVehicle::GetCurrentAim(int weapon) const {
  if (weapon < 0 || weapon >= kVehicleMaxWeapons) return CVector3{};
  return CVector3{currentAngles[2 * weapon + 1].z, currentAngles[2 * weapon].x, 0.0f};
}

bool CHLOVehicle::IsAimAtLeftLimit(int weapon) const {
  VehicleAimLimits l;
  if (weapon < 0 || weapon >= kVehicleMaxWeapons || GetAimLimits(weapon, &l)) return false;
  return std::fabs(wantedAngles[2 * weapon].x - l.YawLow) <= 1.0f;
}

bool CHLOVehicle::IsAimAtRightLimit(int weapon) const {
  VehicleAimLimits l;
  if (weapon < 0 || weapon >= kVehicleMaxWeapons || GetAimLimits(weapon, &l)) return false;
  return std::fabs(wantedAngles[2 * weapon].x - l.YawHigh) <= 1.0f;
}

bool CHLOVehicle::IsAimAtLimit(int weapon) const {
  if (IsAimAtLeftLimit(weapon) || IsAimAtRightLimit(weapon)) return true;
  if (weapon < 0 || weapon >= kVehicleMaxWeapons) return false;
  VehicleAimLimits l;
  GetAimLimits(weapon, &l);
  const float p = wantedAngles[2 * weapon + 1].z;
  return std::fabs(p - l.PitchLow) <= 1.0f || std::fabs(p - l.PitchHigh) <= 1.0f;
}

bool CHLOVehicle::MountAimedAt(int weapon, const CVector3& point) const {
  if (GetWeapon(weapon) == nullptr) return false;
  const CVector3 from = VehiclePosition();
  const float yaw = std::atan2(point.x - from.x, point.z - from.z) * kWeaponRadToDeg - Heading();
  return std::fabs(Wrap180(yaw - GetCurrentAim(weapon).y)) < kAimedWithin;
}

float CHLOVehicle::MountRate(int weapon, float remaining) const {
  const CHLOGrunt* gunner = flying ? nullptr : GetSeat(WeaponToSeatIndex(weapon));
  const SoldierControls* controls = gunner != nullptr ? gunner->Controls() : nullptr;
  const bool player = controls != nullptr && controls->ControlMode != CONTROL_AI;
  if (player && controls->ControlMode == CONTROL_FIRST_PERSON) return -1.0f;  // direct aim: at once
  float rate = weapons != nullptr && weapon < weaponCount && weapons[weapon] != nullptr && weapons[weapon] == mainCannon
                   ? kCannonRate
                   : kMountRate;
  if (!player && remaining >= 16.0f) rate *= remaining * 0.0625f;
  return rate;
}

void CHLOVehicle::UpdateWeaponAim(float dt) {
  bool turning = false;
  for (int r = 0; r < 2 * kVehicleMaxWeapons; ++r) {
    const int weapon = r / 2;
    if (weapon >= weaponCount) break;
    const bool yaw = (r % 2) == 0;
    float& current = yaw ? currentAngles[r].x : currentAngles[r].z;
    const float wanted = yaw ? wantedAngles[r].x : wantedAngles[r].z;
    const float diff = Wrap180(wanted - current);
    if (diff * diff <= 0.0001f) continue;
    turning = true;
    const float rate = MountRate(weapon, std::fabs(diff));
    current = rate < 0.0f ? wanted : Approach(current, wanted, dt * rate);
    jointOverrides[r].Active = 1;
  }
  // A tank's turret whirrs while any mount turns.
  if (propulsion == PROPULSION_TRACKS && g_SoundManager != nullptr) {
    std::uint32_t& loop = sounds[kTurretSound];
    if (turning && loop == 0) {
      const CVector3 at = VehiclePosition();
      loop = g_SoundManager->PlayLoopEvent(soundBankOf(), VSND_MOUNT_TURN_LOOP, &at, kMountTurnSoundRange);
    } else if (!turning && loop != 0) {
      g_SoundManager->StopLoop(&loop);
    }
  }
  if (!turning) return;
  // The joints on the skeleton: about the vertical by minus the yaw, about
  // the side axis by the pitch.
  for (int r = 0; r < 2 * kVehicleMaxWeapons && r / 2 < weaponCount; ++r) {
    JointOverride& j = skeletonJoints[r];
    if (j.JointHash == 0 || jointOverrides[r].Active == 0) continue;
    j.Matrix.SetIdentity();
    if (r % 2 == 0)
      j.Matrix.RotateY(-currentAngles[r].x);
    else
      j.Matrix.RotateX(currentAngles[r].z);
    j.Active = 1;
  }
  // The body's pose (and what hangs on its connectors) follows at once.
  if (auto* anim = dynamic_cast<CAnimObject*>(Instance)) anim->InvalidatePose();
}

float CHLOVehicle::BodyPitch() const {
  if (Instance == nullptr) return 0.0f;
  const CMatrix& m = Instance->GetWorldMatrix();
  const float flat = std::sqrt(m.m[2][0] * m.m[2][0] + m.m[2][2] * m.m[2][2]);
  return std::atan2(m.m[2][1], flat) * kWeaponRadToDeg;
}

void CHLOVehicle::AimAtTarget(int weapon) {
  // Only at a target the vehicle knows well, unless it is told to engage
  // regardless.
  CHLO* target = currentTarget;
  if (target == nullptr) return;
  if (!IsFullyAwareOf(target) && engageRegardless != 1) return;
  const CVector3 from = MountPosition(weapon);
  const CVector3 to = target->GetPosition();
  const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
  // The mount turns on the body: the body's own heading and pitch (nose up,
  // as a helicopter's leans in flight) come off the direction's.
  const float yaw = Wrap180(std::atan2(dx, dz) * kWeaponRadToDeg - Heading());
  const float pitch = Wrap180(std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * kWeaponRadToDeg - BodyPitch());
  if (yaw == 0.0f && pitch == 0.0f) return;
  SetAimAngles(weapon, CVector3{pitch, yaw, 0.0f}, false);
}

namespace {

// The body's connector a mounted weapon hangs on, or -1.
int MountConnector(CAnimObject* anim, const CWeapon* weapon) {
  if (anim == nullptr || weapon == nullptr || weapon->WeaponRecord() == nullptr) return -1;
  return anim->FindConnector(weapon->WeaponRecord()->Hash7);
}

}  // namespace

CVector3 CHLOVehicle::MountPosition(int weapon) const {
  CVector3 from = VehiclePosition();
  auto* anim = dynamic_cast<CAnimObject*>(Instance);
  const int connector = MountConnector(anim, GetWeapon(weapon));
  if (connector >= 0) anim->GetConnectorWorldPosition(connector, &from);
  return from;
}

bool CHLOVehicle::MountBearsOn(int weapon, const CVector3& point) const {
  if (GetWeapon(weapon) == nullptr) return false;
  VehicleAimLimits l;
  const bool full = GetAimLimits(weapon, &l);
  const CVector3 from = MountPosition(weapon);
  if (full) return true;
  const float yaw = Wrap180(std::atan2(point.x - from.x, point.z - from.z) * kWeaponRadToDeg - Heading());
  return yaw >= l.YawLow && yaw <= l.YawHigh;
}

bool CHLOVehicle::GunnerBearsOn(const CHLOGrunt* gunner, const CVector3& point) const {
  int seat = -1;
  if (GetCrewRole(gunner, &seat) != CREW_GUNNER) return true;  // only a gunner's gun has a cone
  return MountBearsOn(SeatToWeaponIndex(seat), point);
}

bool CHLOVehicle::FirstSeatEye(CVector3* eye) const {
  for (int seat = 0; seat < crewCount && seat < kVehicleMaxSeats; ++seat) {
    CHLOGrunt* s = GetSeat(seat);
    if (s == nullptr) continue;
    CVector3 head{};
    if (s->GetJointPoint(JOINT_HEAD, &head) == 0) {
      head = s->GetPosition();
      head.y += kSeatEyeHeight;
    }
    if (eye != nullptr) *eye = head;
    return true;
  }
  return false;
}

bool CHLOVehicle::GetMuzzlePose(int weapon, CVector3* position, CVector3* direction) {
  auto* anim = dynamic_cast<CAnimObject*>(Instance);
  const CWeapon* w = GetWeapon(weapon);
  const int connector = MountConnector(anim, w);
  if (connector < 0 || position == nullptr || direction == nullptr) return false;
  anim->EvaluatePose();  // the mount's turn of this frame
  const CMatrix* m = anim->GetConnectorWorldMatrix(connector);
  if (m == nullptr) return false;
  const auto* model = static_cast<const CEnvObject*>(w->WeaponRecord()->Model);
  const float reach = model != nullptr ? model->GetBounds().Max.z : 0.0f;
  CVector3 forward{m->m[2][0], m->m[2][1], m->m[2][2]};
  const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
  if (length <= 0.0f) return false;
  forward = CVector3{forward.x / length, forward.y / length, forward.z / length};
  *direction = forward;
  *position = CVector3{m->m[3][0] + forward.x * reach, m->m[3][1] + forward.y * reach, m->m[3][2] + forward.z * reach};
  return true;
}

void CHLOVehicle::FireAt(int weapon, CHLO* target) {
  CWeapon* w = GetWeapon(weapon);
  if (w == nullptr) return;
  w->Fire(this, target);
}

bool CHLOVehicle::GetMountAim(int weapon, CVector3* position, CVector3* direction) {
  if (GetWeapon(weapon) == nullptr || position == nullptr || direction == nullptr) return false;
  if (GetMuzzlePose(weapon, position, direction)) return true;
  const CVector3 aim = GetCurrentAim(weapon);
  const float yaw = (Heading() + aim.y) / kWeaponRadToDeg, pitch = aim.x / kWeaponRadToDeg;
  *position = VehiclePosition();
  *direction = CVector3{std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
  return true;
}

bool CHLOVehicle::TargetOnAimLine(int weapon, const CHLO* target) {
  if (target == nullptr) return false;
  // Along the mount from its muzzle.
  CVector3 from{}, dir{};
  if (!GetMountAim(weapon, &from, &dir)) return false;
  const CVector3 to = const_cast<CHLO*>(target)->GetPosition();
  const CVector3 d{to.x - from.x, to.y - from.y, to.z - from.z};
  const float along = d.x * dir.x + d.y * dir.y + d.z * dir.z;
  if (along <= 0.0f) return false;
  const CVector3 off{d.x - dir.x * along, d.y - dir.y * along, d.z - dir.z * along};
  return off.x * off.x + off.y * off.y + off.z * off.z <= kAimLineReach * kAimLineReach;
}

void CHLOVehicle::FlyingWeaponStep() {
  // 1. The first weapon with a clip above one round.
  int chosen = -1;
  for (int i = 0; i < weaponCount && chosen < 0; ++i)
    if (weapons[i] != nullptr && weapons[i]->WeaponRecord() != nullptr && weapons[i]->WeaponRecord()->RoundsPerMag > 1)
      chosen = i;
  if (chosen >= 0) {
    CWeapon* w = weapons[chosen];
    AimAtTarget(chosen);
    GrowAwareness();
    CHLO* target = currentTarget;
    // Only at a target it is fully aware of: then a unit knows it is shot
    // at, and the gun holds unless the target lies on its aim line and, for
    // a unit, is alive, in sight and no civilian.
    bool mayFire = target != nullptr && IsFullyAwareOf(target);
    if (mayFire) {
      if (target->IsUnit()) {
        auto* unit = static_cast<CUnit*>(target);
        ++unit->firedAtCount;
        if (unit->Kind == HLO_GRUNT) static_cast<CHLOGrunt*>(unit)->combatStamps[0] = UnitGameTime();
      }
      mayFire = TargetOnAimLine(chosen, target);
      if (mayFire && target->IsUnit()) {
        auto* unit = static_cast<CUnit*>(target);
        CVector3 from{}, dir{};
        const bool seen = GetMountAim(chosen, &from, &dir) && LineClear(from, SightPoint(unit));
        if (unit->health <= 0.0f || unit->IsCivilian() || !seen) mayFire = false;
      }
    }
    if (!mayFire) {
      w->ReleaseTrigger();
    } else {
      if ((w->fireMode == 1 || w->fireMode == 256) && w->triggerPulled != 0)
        w->ReleaseTrigger();
      else if (w->IsReadyToUse(this))
        w->PullTrigger(this);
      if (w->triggerPulled != 0) FireAt(chosen, target);
    }
  }
  // 2. The pending single shot.
  if (pendingShotWeapon != 255) {
    CHLO* target = pendingShotTarget;
    const bool dead = target == nullptr || (target->IsUnit() && static_cast<CUnit*>(target)->health <= 0.0f);
    CWeapon* w = GetWeapon(pendingShotWeapon);
    if (!dead && w != nullptr) {
      w->PullTrigger(this);
      FireAt(pendingShotWeapon, target);
      w->ReleaseTrigger();
      ++pendingShotsFired;
    }
    pendingShotWeapon = 255;
    pendingShotTarget = nullptr;
  }
}
