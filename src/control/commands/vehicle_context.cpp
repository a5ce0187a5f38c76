// The vehicle cases of the context action: leaving and entering vehicles.
#include "control/commands/context_actions.h"
#include "control/players/local_player.h"
#include "foundation/system/not_built_yet.h"

int VehicleContextCode(CLocalPlayer* player) {
  (void)player;
  NotBuiltYet("context action: boarding and leaving vehicles");
  return CONTEXT_NONE;
}

bool PerformVehicleContext(CLocalPlayer* player, int code) {
  (void)player;
  (void)code;
  NotBuiltYet("context action: boarding and leaving vehicles");
  return false;
}
