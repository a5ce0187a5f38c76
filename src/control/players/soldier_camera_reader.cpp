#include "control/players/soldier_camera_reader.h"

#include "control/player_camera.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"

namespace {

constexpr int kHeadJoint = 19;
constexpr float kHeadHeight = 150.0f;

// A vehicle: its camera offset record (first word, offset, look-at) is the
// chase preset; the record's offset is measured from the vehicle's origin, so
// no height is added to it.
bool ReadVehicleCameraTarget(CHLOVehicle* v, PlayerCameraTargetState* out) {
  *out = PlayerCameraTargetState{};
  out->Vehicle = true;
  out->OnFoot = false;
  out->CameraHeight = 0.0f;
  out->CameraPreset = {static_cast<std::int32_t>(v->cameraWord), v->cameraOffset, v->cameraLookAt};
  return true;
}

// The seat of a soldier aboard: in a seat at all, on wheels or tracks, and
// for a gunner the mount his gun hangs on (its height over the vehicle's
// origin is the seat's height), the vehicle's propulsion as the seat's kind
// and the way the gun points.
void ReadSeat(const CHLOGrunt* s, PlayerCameraTargetState* out) {
  const CHLOVehicle* v = s->vehicle;
  out->VehicleOf = s->vehicle;
  int seat = -1;
  out->InSeat = v->GetCrewRole(s, &seat) != CREW_NOT_ABOARD;
  out->InLandVehicle = s->IsInLandVehicle();
  out->Gunner = s->IsVehicleGunner();
  out->SeatKind = v->Propulsion();
  if (out->Gunner) {
    out->SeatPosition = v->MountPosition(v->SeatToWeaponIndex(seat));
    out->SeatHeight = out->SeatPosition.y - v->VehiclePosition().y;
    out->SeatWeaponYaw = s->SeatHeading();
  }
}

}  // namespace

bool ReadSoldierCameraTarget(CHLO* target, int anchorJoint, PlayerCameraTargetState* out) {
  if (target == nullptr || out == nullptr) return false;
  if (target->Kind == HLO_VEHICLE) return ReadVehicleCameraTarget(static_cast<CHLOVehicle*>(target), out);
  if (target->Kind != HLO_GRUNT) return false;
  auto* s = static_cast<CHLOGrunt*>(target);
  *out = PlayerCameraTargetState{};
  out->Soldier = true;
  const CVector3 position = s->GetPosition();
  // Without an animated body the head and anchor stand over the feet.
  if (!s->GetJointPoint(kHeadJoint, &out->Joint19)) out->Joint19 = {position.x, position.y + kHeadHeight, position.z};
  if (!s->GetJointPoint(anchorJoint, &out->AnchorJoint)) out->AnchorJoint = out->Joint19;
  out->MovementClass = s->GetMovementClass();
  out->StateWord = s->squadWord;
  out->MovementState = s->movementState;
  out->Health = s->health;
  CVector3 rotation{};
  s->GetRotation(rotation);
  out->Pitch = rotation.x;
  out->Yaw = rotation.y;
  out->AimPitch = s->headRotationOffset.x;
  out->AimYaw = s->headRotationOffset.y;
  out->OnFoot = s->vehicle == nullptr;
  out->Crouched = out->MovementClass == MCLASS_LOW;
  if (s->vehicle != nullptr) ReadSeat(s, out);
  return true;
}
