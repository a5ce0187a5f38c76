// The target keys of a local player: the soldier's current target steps to
// the nearest known enemy on the left or on the right; TARGET_NEXT takes
// the other side from the one the last step went to.  The soldier's own
// step tries the far side when nothing lies on the side asked.
#include "control/bindings/input_action.h"
#include "control/players/local_player.h"
#include "units/soldier/grunt.h"

void CLocalPlayer::TargetCommands() {
  if (ControlMode == CONTROL_FIRST_PERSON || ControlMode == CONTROL_AI || !IsControllable()) return;
  CHLOGrunt* s = Soldier;
  if (actionStates[TARGET_LEFT] & ACTION_STATE_PRESSED) {
    s->CycleTarget(0);
  } else if (actionStates[TARGET_RIGHT] & ACTION_STATE_PRESSED) {
    s->CycleTarget(1);
  } else if (actionStates[TARGET_NEXT] & ACTION_STATE_PRESSED) {
    s->CycleTarget(s->lastCycleRight != 0 ? 0 : 1);
  }
}
