// The player movement step: how a local player's turn control turns the
// soldier he drives on foot.  The walk itself is the movement state's (the
// forward control moves the state machine, whose speed and direction the
// think step's collision move takes, as for any soldier).
#include <algorithm>
#include <cmath>

#include "foundation/maths/angles.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_controls.h"
#include "units/soldier/soldier_state_tables.h"

namespace {

constexpr float kRadiansToDegrees = 180.0f / 3.14159265358979f;
// Aiming with the head this close to a wall, the soldier does not turn into it.
constexpr float kWallTurnDistance = 15.000001f;
// The legs of a turn on the spot play at the control's size, at least this.
constexpr float kLeastTurnAnimSpeed = 0.35f;
constexpr int kCapabilityAiming = 17;

bool TurnsOnTheSpot(int state) {
  return state == MS_STAND_TURN_LEFT || state == MS_STAND_TURN_RIGHT || state == MS_KNEEL_TURN_LEFT ||
         state == MS_KNEEL_TURN_RIGHT || state == MS_CRAWL_TURN_LEFT || state == MS_CRAWL_TURN_RIGHT;
}

// A state that turns the soldier on the spot one way does not turn it the
// other; every other state turns either way at its turn rate (0 where the
// whole body is taken).
bool StateTurnsThatWay(int state, float x) {
  const std::int32_t code = MovementStateRowOf(state).Code;
  return x < 0.0f ? code != MOVE_TURN_RIGHT : code != MOVE_TURN_LEFT;
}

float Reduce(float heading) {
  float r = std::fmod(heading, 360.0f);
  if (r < 0.0f) r += 360.0f;
  return r;
}

}  // namespace

float CHLOGrunt::PlayerTurnControl() const {
  const SoldierControls* controls = Controls();
  if (controls == nullptr) return 0.0f;
  float x = controls->TurnAxis;
  if (controls->mouseMoved == 0 && (controls->keyUsed != 0 || controls->mouseSquaredResponse != 0)) x *= std::fabs(x);
  return x;
}

float CHLOGrunt::GetPlayerTurnInput(float x) {
  const SoldierControls* controls = Controls();
  if (controls == nullptr || IsPlayerInputBlocked(0)) return 0.0f;
  if (x == 0.0f || !StateTurnsThatWay(movementState, x)) return 0.0f;
  // In the pointer mode only the mouse turns the soldier (keys and sticks
  // steer the pointer).
  if (controls->RadioWord == 1 && controls->mouseMoved == 0) return 0.0f;
  return GetTurnRate() * UnitFrameTime();
}

void CHLOGrunt::PlayerMovementStep(CVector3* rotation) {
  const float x = PlayerTurnControl();
  float turn = GetPlayerTurnInput(x) * x;
  if (TurnsOnTheSpot(movementState) && (unitFlags & UNITF_DEATH_CUT_SHORT) == 0)
    SetAnimSpeedScale(std::clamp(std::fabs(x), kLeastTurnAnimSpeed, 1.0f));
  else
    ResetAnimSpeed();
  // The probe's push-out points from the nearest wall to the head: a turn
  // that brings the heading nearer the wall's bearing is not made.
  const CVector3& out = viewProbe.pushOut;
  if (turn != 0.0f && lookAtLimit < kWallTurnDistance && Can(kCapabilityAiming) != 0 &&
      (out.x != 0.0f || out.z != 0.0f)) {
    const float wall = std::atan2(-out.x, -out.z) * kRadiansToDegrees;
    if (std::fabs(AngleDifference(rotation->y + turn, wall)) < std::fabs(AngleDifference(rotation->y, wall)))
      turn = 0.0f;
  }
  rotation->y = Reduce(rotation->y + turn);
}
