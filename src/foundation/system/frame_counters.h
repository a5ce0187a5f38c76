// The developer statistics' per-frame counters: what the engine and the game
// do in a frame (planes compared, rays collided, objects drawn ...), each
// with its running maximum.  Every layer counts into them where the work is
// done; the frame folds and shows them.
#pragma once

#include <cstdint>

enum DebugCounter : int {
  DEBUG_BSP_PLANE_COMPARES,
  DEBUG_PROJECTILES,
  DEBUG_PARTICLES,
  DEBUG_RAY_COLLISIONS,
  DEBUG_SOLDIERS_PROCESSED,
  DEBUG_OCTREE_RECURSIONS,
  DEBUG_BOIDS_PROCESSED,
  DEBUG_FIRST_OBJECT_LOOKUPS,
  DEBUG_INSTANCES_RENDERED,
  DEBUG_PHYSICS_BODIES,
  DEBUG_PHYSICS_CONSTRAINTS,
  DEBUG_COUNTER_COUNT
};

struct DebugCounters {
  std::uint32_t value[DEBUG_COUNTER_COUNT] = {};
  std::uint32_t maximum[DEBUG_COUNTER_COUNT] = {};
};

extern DebugCounters g_DebugCounters;

// Adds to a counter of the current frame.
inline void CountDebug(DebugCounter counter, std::uint32_t amount = 1) {
  if (counter >= 0 && counter < DEBUG_COUNTER_COUNT) g_DebugCounters.value[counter] += amount;
}
