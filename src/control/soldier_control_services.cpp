/*
 * Enters the soldiers' functions in player control's table as plain function pointers, so it has
 * to run before player control calls through them.
 */
#include "control/soldier_control_services.h"

#include "control/control_services.h"
#include "control/players/soldier_camera_reader.h"
#include "units/door/door.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "units/soldier/grunt.h"

namespace {

// Fits HearNoise to the table's CHLO signature. The cast is unchecked, so callers must pass a
// grunt.
void SoldierHearsNoise(CHLO* soldier, const CVector3& at) { static_cast<CHLOGrunt*>(soldier)->HearNoise(at); }

}  // namespace

void FillSoldierControlServices(ControlServices* services) {
  services->CameraTarget = ReadSoldierCameraTarget;
  services->SoldierInputView = MPSoldierInputView;
  services->ApplyPlayerInput = MPApplyPlayerInput;
  // An unlocked door may open by itself again.
  services->DoorUnlocked = UnlockedDoorUpdate;
  services->HearNoise = SoldierHearsNoise;
}
