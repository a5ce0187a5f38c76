// The developer statistics a frame gathers: per-frame counters, each with
// its running maximum, and the overlay switches that show them.
#pragma once

#include <cstdint>

#include "foundation/system/frame_counters.h"

// The developer display words: the statistics list and six overlay switches.
extern std::uint32_t g_ShowStatistics;
extern std::uint32_t g_DebugDisplays[6];

// Moves what the engine counts itself (the octree's lookup steps) into the
// current frame's counters and clears it there; the statistics step and the
// displays call it before they read the counters.
void GatherEngineCounters();
// Once a frame: the engine's counts gathered, each counter folded into its
// maximum, then cleared.
void DebugStatisticsStep();
// The list's label of a counter.
const char* DebugCounterLabel(DebugCounter counter);
