// The aim line of the local player's soldier, once a frame: what the HUD's
// range read-out, reticle colour and markers read.
#include <cmath>

#include "control/aim/aim_line.h"
#include "world/space/left_out_of_line_checks.h"
#include "control/hud/player_hud.h"
#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/cameras/movie_camera.h"
#include "world/cameras/movie_camera_record.h"
#include "world/objects/chlo_manager.h"
#include "foundation/maths/angles.h"

namespace {

constexpr int kHeadJoint = 19;
constexpr float kEyeHeight = 150.0f;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

}  // namespace

void CLocalPlayer::UpdateAimLine() {
  aimDistance = kNoAimDistance;
  aimedObjectId = -1;
  closeAim = 0;
  if (Soldier == nullptr) return;
  AimLineResult hit;
  CVector3 muzzle{}, along{};
  if (Soldier->SeatWeaponAim(&muzzle, &along)) {
    // A gunner aims with his seat's gun: from its muzzle along it, his
    // vehicle (and he with it) left out.
    const LeftOutOfLineChecks leftOut(Soldier->Instance);
    CastAimLine(muzzle, along, Soldier->vehicle->Instance, nullptr, muzzle, false, &hit);
    TakeAimLine(hit);
    return;
  }
  CVector3 eye = Soldier->GetPosition();
  if (!Soldier->GetJointPoint(kHeadJoint, &eye)) eye.y += kEyeHeight;
  CVector3 rotation{};
  Soldier->GetRotation(rotation);
  // Along the first-person view's angles while it is up; in the chase view
  // from the camera along its view (what the player sees at the middle of
  // his view), the soldier left out of it.
  const bool firstPerson = ControlMode == CONTROL_FIRST_PERSON;
  if (!firstPerson && camera != nullptr && camera->GetMode() != 2 && camera->GetManager() != nullptr)
    if (const MovieCameraRecord* view = camera->GetManager()->GetCameraRecord(camera->GetCamera())) {
      CVector3 viewFrom{}, viewAlong{};
      camera->GetManager()->GetPosition(camera->GetCamera(), &viewFrom);
      AddDirection(&viewAlong, view->Angles.x, view->Angles.y, 1.0f);
      CastAimLine(viewFrom, viewAlong, Soldier->Instance, camera->GetManager()->GetZone(camera->GetCamera()), eye,
                  Soldier->vehicle == nullptr, &hit);
      TakeAimLine(hit);
      return;
    }
  // A swaying sight aims where it sways to.
  const float yaw = (rotation.y + (firstPerson ? firstPersonAngles.y + weaponSway.y : 0.0f)) * kDegreesToRadians;
  const float pitch =
      (firstPerson ? firstPersonAngles.x + weaponSway.x : Soldier->headRotationOffset.x) * kDegreesToRadians;
  CVector3 direction = eye;
  direction.x = std::sin(yaw) * std::cos(pitch);
  direction.y = -std::sin(pitch);
  direction.z = std::cos(yaw) * std::cos(pitch);
  CastAimLine(eye, direction, Soldier->Instance, nullptr, eye, Soldier->vehicle == nullptr, &hit);
  TakeAimLine(hit);
}

bool CLocalPlayer::IsAimedObjectInRange() const {
  CHLO* o = aimedObjectId >= 0 && g_HLOManager != nullptr ? g_HLOManager->GetObjectById(aimedObjectId) : nullptr;
  return o != nullptr && o->HasMovedOutOfRange();
}

void CLocalPlayer::TakeAimLine(const AimLineResult& hit) {
  aimHitPoint = hit.HitPoint;
  aimDistance = hit.Distance;
  aimedObjectId = hit.Object != nullptr ? hit.Object->Id : -1;
  closeAim = hit.CloseAim ? 1 : 0;
  for (int i = 0; i < g_LocalPlayers.Count(); ++i)
    if (g_LocalPlayers.Get(i) == this) SetHudAimPoint(i, aimHitPoint);
}
