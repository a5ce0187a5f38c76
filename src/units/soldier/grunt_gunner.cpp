// The turret gunner's steps: turning the mount of the soldier's seat
// towards its target, a stored cue or, while a hunt lasts, sweeping it from
// one limit to the other; a local player steering the mount by his controls;
// and the gunner's pose following the mount's elevation.
#include <cmath>

#include "foundation/maths/angles.h"
#include "foundation/maths/fast_trig.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/vehicle_stats.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_turret_steering.h"
#include "units/soldier/soldier_controls.h"
#include "units/soldier/soldier_state_tables.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/anim_object.h"
#include "units/units_services.h"

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr std::uint32_t kCueHold = 5000;
constexpr std::uint32_t kHuntLength = 20000;
// A cue counts as faced once the mount's heading is within this angle of it.
constexpr float kCueFacedDegrees = 1.0f;

// Into 0..360 degrees.
float Positive(float h) {
  h = std::fmod(h, 360.0f);
  return h < 0.0f ? h + 360.0f : h;
}

// Pitch (x) and yaw (y) of the line from a to b, in degrees 0..360.
CVector3 AnglesTo(const CVector3& a, const CVector3& b) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const float flat = std::sqrt(dx * dx + dz * dz);
  return CVector3{Positive(-std::atan2(dy, flat) * kRadToDeg), Positive(std::atan2(dx, dz) * kRadToDeg), 0.0f};
}

}  // namespace

int CHLOGrunt::SeatWeaponIndex() const {
  if (vehicle == nullptr) return -1;
  if (itemInHand != nullptr && itemInHand->IsWeapon()) {
    const int i = vehicle->FindWeaponIndex(static_cast<const CWeapon*>(itemInHand));
    if (i >= 0) return i;
  }
  const int seat = vehicle->FindCrewSlot(this);
  return seat < 0 ? -1 : vehicle->SeatToWeaponIndex(seat);
}

bool CHLOGrunt::SeatWeaponAim(CVector3* position, CVector3* direction) {
  if (vehicle == nullptr || !IsVehicleGunner()) return false;
  return vehicle->GetMountAim(SeatWeaponIndex(), position, direction);
}

float CHLOGrunt::SeatHeading() const {
  if (vehicle == nullptr) return 0.0f;
  if (IsVehicleGunner()) return Positive(vehicle->Heading() + vehicle->GetWantedAim(SeatWeaponIndex()).y);
  auto* anim = dynamic_cast<CAnimObject*>(vehicle->Instance);
  const VehicleStats* v = vehicle->GetVehicleStats();
  const int connector = anim != nullptr && v != nullptr && vehicleSeat >= 0 && vehicleSeat < kVehicleSeats
                            ? anim->FindConnector(v->SeatNameHashes[vehicleSeat])
                            : -1;
  if (const CMatrix* m = connector >= 0 ? anim->GetConnectorWorldMatrix(connector) : nullptr)
    return Positive(std::atan2(m->m[2][0], m->m[2][2]) * kRadToDeg);
  return vehicle->Heading();
}

void CHLOGrunt::TurnMountTowards(const CVector3& rotation, const CVector3& wanted) {
  const int weapon = SeatWeaponIndex();
  if (vehicle == nullptr || weapon < 0 || vehicle->GetWeapon(weapon) == nullptr) return;
  CVector3 aim = vehicle->GetWantedAim(weapon);
  aim.y += AngleDifference(rotation.y, wanted.y);
  vehicle->SetAimAngles(weapon, aim, false);
}

void CHLOGrunt::GunnerScanStep(const CVector3& position, const CVector3& rotation, CVector3* aimPoint,
                               CVector3* wantedAngles) {
  // 1. Only a gunner with its weapon, allowed to fire, turning to face.
  const int weapon = SeatWeaponIndex();
  if (vehicle == nullptr || weapon < 0 || vehicle->GetWeapon(weapon) == nullptr) return;
  if (!vehicle->CanGunnerFire(this) || action != ACTION_TURN_ON_SPOT_TO_FACE_TARGET) return;
  CVector3 heading = rotation;
  heading.y = Positive(heading.y);
  // 2. The current target first.
  if (currentTarget != nullptr) {
    *aimPoint = currentTarget->GetPosition();
    *wantedAngles = AnglesTo(position, *aimPoint);
    TurnMountTowards(heading, *wantedAngles);
    return;
  }
  // 3. Otherwise only while hunting, alert.
  if (huntTarget == nullptr || alertness < ALERT) return;
  const std::uint32_t now = UnitGameTime();
  // 4. A stored cue: faced, or at a limit, and it is dropped.
  if (cuePosition.x != 0.0f || cuePosition.y != 0.0f || cuePosition.z != 0.0f) {
    *aimPoint = cuePosition;
    *wantedAngles = AnglesTo(position, cuePosition);
    if (std::fabs(AngleDifference(heading.y, wantedAngles->y)) < kCueFacedDegrees ||
        vehicle->IsAimAtLeftLimit(weapon) || vehicle->IsAimAtRightLimit(weapon)) {
      cuePosition = CVector3{};
      cueEndTime = now;
    }
    TurnMountTowards(heading, *wantedAngles);
    return;
  }
  // 5. No cue: hold, then sweep until the hunt is over.
  if (now - cueEndTime <= kCueHold) return;
  if (now - huntStartTime >= kHuntLength) {
    EndGunnerHunt();
    return;
  }
  const float step = GunnerSweepStep();
  if (vehicle->IsAimAtLeftLimit(weapon))
    sweepStep = step;
  else if (vehicle->IsAimAtRightLimit(weapon))
    sweepStep = -step;
  *wantedAngles = heading;
  wantedAngles->y = Positive(heading.y + sweepStep);
  TurnMountTowards(heading, *wantedAngles);
}

float PlayerGunnerTurnRate(CHLOGrunt* soldier) {
  // The gunner seats' states keep no turn rate of their own (their rows
  // give 0, which would leave the player's gun still): the player turns
  // his gun at the rate of a soldier standing upright.
  const float rate = soldier->GetTurnRate();
  return rate != 0.0f ? rate : MovementStateRowOf(MS_STAND_PLAYER).TurnRate;
}

void SteerTurretByPlayer(CHLOGrunt* soldier, CVector3* wantedAngles) {
  CHLOVehicle* vehicle = soldier != nullptr ? soldier->vehicle : nullptr;
  const SoldierControls* player = soldier != nullptr ? soldier->Controls() : nullptr;
  const int weapon = vehicle != nullptr ? soldier->SeatWeaponIndex() : -1;
  if (player == nullptr || weapon < 0 || vehicle->GetWeapon(weapon) == nullptr) return;
  CVector3 aim = vehicle->GetWantedAim(weapon);
  if (UnitsCalls().CurrentScreen() == kGameScreen && player->VehiclePopup == 0) {
    const float step = PlayerGunnerTurnRate(soldier) * UnitFrameTime();
    const float turn = player->TurnAxis;
    if (turn != 0.0f) aim.y += step * turn;
    const float pitch = player->mouseAimActive != 0 ? player->mousePitch : player->AimPitchAxis;
    if (pitch != 0.0f) aim.x += step * pitch;
  }
  vehicle->SetAimAngles(weapon, aim, true);
  if (wantedAngles != nullptr) *wantedAngles = vehicle->GetWantedAim(weapon);
}

float CHLOGrunt::GunnerSweepStep() const {
  return vehicle != nullptr && vehicle->Propulsion() == PROPULSION_TRACKS ? 9.0f : 4.5f;
}

void CHLOGrunt::EndGunnerHunt() {
  EndHunt();
  ++gunnerHuntsEnded;
}

void CHLOGrunt::UpdateGunnerPose() {
  CAnimObject* anim = GetAnimObject();
  const int weapon = SeatWeaponIndex();
  if (anim == nullptr || vehicle == nullptr || weapon < 0) return;
  const std::int32_t frames = anim->GetChannelKeyCount(0);
  if (frames <= 1) return;
  const float p = vehicle->GetWantedAim(weapon).x;
  float f = FastSin(p / 360.0f * 6.2831855f) + 0.5f;
  f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
  anim->SetChannelFrame(0, static_cast<float>(frames - 1) * f);
}
