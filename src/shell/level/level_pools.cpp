/*
 * Takes the level's pools from one buffer, all or none: a pool that fails sends the whole set
 * through FreeLevelPools.
 */
#include "shell/level/level_pools.h"

#include "foundation/memory/linear_buffer.h"
#include "foundation/memory/memory_manager.h"
#include "scene/decals/decals.h"
#include "scene/transparent/depth_sort_queue.h"
#include "world/effects/effects_world.h"

namespace {

CLinearBuffer* g_LevelBuffer = nullptr;

}  // namespace

bool CreateLevelPools() {
  // Pools of an earlier call go first, or the pointer to their buffer would be lost below.
  FreeLevelPools();
  MEM_OWNER();
  g_LevelBuffer = MEM_NEW(MEMCAT_LINEAR_BUFFER) CLinearBuffer(kLevelPoolBytes, "Level Pools");
  if (g_LevelBuffer == nullptr || g_LevelBuffer->GetMemory() == nullptr) {
    FreeLevelPools();
    return false;
  }
  bool ok = true;
  // The call stands left of "&& ok", so the later pools are still tried after one has failed.
  if (g_DepthSortQueue != nullptr) ok = g_DepthSortQueue->CreatePools(g_LevelBuffer) && ok;
  if (g_Decals != nullptr) ok = g_Decals->CreatePools(g_LevelBuffer) && ok;
  ok = CreateEffectPools(g_LevelBuffer) && ok;
  if (!ok) FreeLevelPools();
  return ok;
}

void FreeLevelPools() {
  ResetEffectModules();
  if (g_Decals != nullptr) g_Decals->FreePools();
  if (g_DepthSortQueue != nullptr) g_DepthSortQueue->FreePools();
  if (g_LevelBuffer != nullptr) MEM_DELETE g_LevelBuffer;
  g_LevelBuffer = nullptr;
}

std::uint32_t LevelPoolBytesUsed() { return g_LevelBuffer != nullptr ? g_LevelBuffer->GetUsed() : 0; }
