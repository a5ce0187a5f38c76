// A watch on the mission events the game raises, for tests that play a
// level through: kept apart from the plug-in interface so that a test can
// include it beside the units' own event names.  Main thread only.
#pragma once

#include <cstdint>

// `observer` (null: none) sees every event raised while a plug-in is bound,
// code and block as the handler gets them (words 0 with no block), before
// the handler runs.
using MissionEventObserver = void (*)(std::uint32_t code, const std::int32_t* block, int words);
void SetMissionEventObserver(MissionEventObserver observer);
