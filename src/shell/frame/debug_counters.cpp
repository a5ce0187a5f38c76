/*
 * Folds the counts gathered since the last statistics step into running maxima and then zeroes
 * them, ready for the next frame.
 */
#include "shell/frame/debug_counters.h"

#include "world/space/octree.h"

std::uint32_t g_ShowStatistics = 0;
std::uint32_t g_DebugDisplays[6] = {};

void GatherEngineCounters() {
  // Added here and zeroed at the source, so gathering twice in one frame counts no lookup twice.
  g_DebugCounters.value[DEBUG_OCTREE_RECURSIONS] += g_OctreeRecursions;
  g_OctreeRecursions = 0;
}

void DebugStatisticsStep() {
  GatherEngineCounters();
  for (int i = 0; i < DEBUG_COUNTER_COUNT; ++i) {
    // With a maximum of 7, a count of 9 raises it to 9 and a count of 4 leaves it.
    if (g_DebugCounters.value[i] > g_DebugCounters.maximum[i]) g_DebugCounters.maximum[i] = g_DebugCounters.value[i];
    g_DebugCounters.value[i] = 0;
  }
}

const char* DebugCounterLabel(DebugCounter counter) {
  static const char* const kLabels[DEBUG_COUNTER_COUNT] = {
      "Num BSP plane compares", "Projectiles",         "Particles",          "Calls to CollideRayRec",
      "Grunts requiring processing", "Octree Recursions", "Boids Processed", "Calls to get first HLO",
      "Instances Rendered",     "Physics bodies",      "Physics constraints"};
  return counter >= 0 && counter < DEBUG_COUNTER_COUNT ? kLabels[counter] : "";
}
