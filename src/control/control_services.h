// What player control asks of the game above it, in one table: what the
// player camera reads of the soldier or vehicle it follows, what a player's
// input message reads of a soldier and how the host applies a received one,
// the state update of a door just unlocked, and a soldier hearing a shot.
// The game's start-up installs the whole table (InstallGameServices); a
// member left empty keeps control's own stand-in, which says "not built yet"
// where it is reached (control's own tests run without the game).  Main
// thread only.
#pragma once

#include "render/geometry/vector3.h"

class CHLO;
class CHLOGrunt;
class PlayerInputMsg;
struct PlayerCameraTargetState;
struct SoldierInputView;

// Fills the state of a soldier or vehicle target for the given anchor joint;
// false for any other object.
using PlayerCameraTargetReader = bool (*)(CHLO* target, int anchorJoint, PlayerCameraTargetState* out);
// Fills the input message's view of a soldier.
using SoldierInputViewFn = void (*)(const CHLOGrunt* soldier, SoldierInputView* view);
// The host's side: a received input message steers the soldier of `slot`.
using ApplyPlayerInputFn = void (*)(int slot, const PlayerInputMsg& message);
// The door's state update, run after it is unlocked.
using DoorStateUpdate = void (*)(CHLO* door);
// The soldier's hear-noise operation.
using HearNoiseOperation = void (*)(CHLO* soldier, const CVector3& point);

struct ControlServices {
  PlayerCameraTargetReader CameraTarget = nullptr;
  SoldierInputViewFn SoldierInputView = nullptr;
  ApplyPlayerInputFn ApplyPlayerInput = nullptr;
  DoorStateUpdate DoorUnlocked = nullptr;
  HearNoiseOperation HearNoise = nullptr;
};

// Replaces the whole table.
void InstallControlServices(const ControlServices& services);
const ControlServices& GetControlServices();
// The name of the first member left empty; null when every one is installed.
const char* MissingControlService();
