// The context action's cases of the world about the soldier: leaving the
// vehicle it sits in, operating a switch, climbing a ladder, boarding a
// vehicle.
#include "control/commands/context_actions.h"
#include "control/players/local_player.h"
#include "foundation/system/not_built_yet.h"

int DetectWorldContext(CLocalPlayer* player) {
  (void)player;
  NotBuiltYet("context action: vehicles, switches and ladders");
  return CONTEXT_NONE;
}

bool PerformWorldContext(CLocalPlayer* player, int code) {
  (void)player;
  (void)code;
  NotBuiltYet("context action: vehicles, switches and ladders");
  return false;
}
