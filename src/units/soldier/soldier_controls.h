// What a local player gives the soldier he steers, as the soldier reads it
// each frame: the control mode, the analogue axes and the mouse, the aim
// words, the button word and the pointer, the pop-ups that hold the
// controls, the aim line and the soldier itself.  Player control keeps it
// (the local player's record is one) and fills it; the soldier reads it
// through the units services' PlayerControls.  Main thread only.
#pragma once

#include <cstdint>

#include "render/geometry/vector3.h"

class CHLO;
class CHLOGrunt;

// The local players of this machine.
inline constexpr int kLocalPlayerCount = 4;

enum ControlMode : std::int32_t {
  CONTROL_STEER = 0,         // the player steers the soldier
  CONTROL_FIRST_PERSON = 1,  // the first-person aiming view
  CONTROL_AI = 2,            // the soldier is left to its AI until a control is used
};

struct SoldierControls {
  CHLOGrunt* Soldier = nullptr;
  std::int32_t ControlMode = CONTROL_STEER;
  float TurnAxis = 0.0f;
  float ForwardAxis = 0.0f;
  float StrafeAxis = 0.0f;
  float AimYawAxis = 0.0f;
  float AimPitchAxis = 0.0f;
  // The open pop-ups (each holds the controls while it is up).
  std::int32_t InventoryPopup = 0;
  std::int32_t GiveTakePopup = 0;
  std::int32_t VehiclePopup = 0;
  std::int32_t OrderPopup = 0;
  // The player's slot of the HUD and the screen effects.
  std::int32_t hudSlot = 0;
  std::int32_t mouseSquaredResponse = 1;
  float mousePitch = 0.0f;
  std::int32_t mouseMoved = 0;
  std::int32_t mouseAimActive = 0;
  // Set when a key drove an axis this frame (the mouse then leaves it alone).
  std::int32_t keyUsed = 0;
  // Aim words the soldier's torso turn reads: the aim lock (the torso turns
  // at once) and the fast-aim mode (135 degrees a second).  Zero unless set.
  std::int32_t aimLock = 0;
  std::int32_t fastAim = 0;
  // Words the soldier's use step and aiming read; the player controls that
  // fill them come later, so they stay zero unless a test sets them.
  std::uint32_t UseButtons = 0;      // 0x4 the use button, 0x2 the second button
  std::int32_t RadioWord = 0;        // 1 while the radio (pointer) mode is on
  CHLO* PointedObject = nullptr;     // what the player's pointer names
  float PointedDistance = 0.0f;
  CHLO* ObjectLink = nullptr;        // the player control's object link
  // The aim line of this frame: the hit point (or the far end), the
  // distance (99900 when nothing is in the line) and the id of the world
  // object hit (-1 none; looked up again where it is used, since the object
  // may go before the frame is drawn).
  CVector3 aimHitPoint{};
  float aimDistance = 99900.0f;
  std::int32_t aimedObjectId = -1;
};
