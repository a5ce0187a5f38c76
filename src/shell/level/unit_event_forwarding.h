// The units raise their mission events (a unit killed, damaged, healed, a
// route's end ...) through a handler of their own; while a plug-in is bound
// that handler raises them as mission events.  Binding a plug-in switches
// the forwarding on, unbinding off.  Main thread only.
#pragma once

#include <cstdint>

void ForwardUnitEventsToMission(bool on);
// Raises a mission event from a block of unsigned words (the units' form).
void RaiseMissionEventWords(std::uint32_t code, std::uint32_t* block, int words);
