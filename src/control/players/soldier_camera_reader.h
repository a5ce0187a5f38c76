// What the player camera reads of a soldier or vehicle it chases: the head
// and anchor joints, the posture, the health, the facing and the seat of a
// soldier; a vehicle's camera offset record.  The game's start-up installs
// it as the control services' CameraTarget.
#pragma once

class CHLO;
struct PlayerCameraTargetState;

// Fills `out` for a soldier or a vehicle (false for any other object).
bool ReadSoldierCameraTarget(CHLO* target, int anchorJoint, PlayerCameraTargetState* out);
