/*
 * Switches the units' event handler between RaiseMissionEventWords and none.
 */
#include "shell/level/unit_event_forwarding.h"

#include "units/base/unit_events.h"

void ForwardUnitEventsToMission(bool on) { SetUnitEventHandler(on ? RaiseMissionEventWords : nullptr); }
