/*
 * Defines the one shared counter table, which starts at zero.
 */
#include "foundation/system/frame_counters.h"

DebugCounters g_DebugCounters;
