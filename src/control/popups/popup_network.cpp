/*
 * Answers each seat change request with false, after handing NotBuiltYet a note of it.
 */
#include "control/popups/popup_network.h"

#include "foundation/system/not_built_yet.h"

bool SendSeatChangeToHost(CHLOGrunt* soldier, CHLOVehicle* vehicle, int seat) {
  (void)soldier;
  (void)vehicle;
  (void)seat;
  NotBuiltYet("network: a client's seat change sent to the host");
  return false;
}
