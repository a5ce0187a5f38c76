// Slots 214-225: the spawn-point table and the chooser's settings.  Every
// index is checked against the table's count: an index outside it changes
// nothing (null for slot 221).
#include "foundation/system/debug_output.h"
#include "control/keymap/key_map.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "shell/script/spawn_points.h"

namespace script_slot {

// A second call frees the first table.
int32_t SpawnPointsCreate(int32_t count, int32_t askFlag) { return g_SpawnPoints.Create(count, askFlag) ? 1 : 0; }

int32_t SpawnSetCapacity(int32_t value) { return g_SpawnPoints.Settings().capacity = value; }
int32_t SpawnGetCapacity(void) { return g_SpawnPoints.Settings().capacity; }
int32_t SpawnSetEnabled(int32_t value) { return g_SpawnPoints.Settings().spawning = value; }
int32_t SpawnSetGroupMode(int32_t value) { return g_SpawnPoints.Settings().groupMode = value; }
int32_t SpawnSetAskFlag(int32_t value) { return g_SpawnPoints.Settings().askFlag = value; }

// Fills the record and enables it; a position that is not finite is refused.
void SpawnPointSet(int32_t n, float x, float y, float z, int32_t size, int32_t group, uint32_t uses) {
  SpawnPointRecord* r = g_SpawnPoints.Get(n);
  if (r == nullptr || !ScriptFinite(x) || !ScriptFinite(y) || !ScriptFinite(z)) return;
  *r = SpawnPointRecord{x, y, z, size, SPAWN_ENABLED, uses, group};
}

SpawnPointRecord* SpawnPointGet(int32_t n) { return g_SpawnPoints.Get(n); }

// A point disabled for good comes back only with force.
void SpawnPointEnable(int32_t n, int32_t force) {
  SpawnPointRecord* r = g_SpawnPoints.Get(n);
  if (r == nullptr || (r->state == SPAWN_DISABLED_FOR_GOOD && force == 0)) return;
  r->state = SPAWN_ENABLED;
  if (GetDebugMappings()) DebugTrace("Enabling spawn point:%d", n);
}

void SpawnPointDisable(int32_t n, int32_t forGood) {
  SpawnPointRecord* r = g_SpawnPoints.Get(n);
  if (r == nullptr || r->state == SPAWN_DISABLED_FOR_GOOD) return;
  r->state = forGood != 0 ? SPAWN_DISABLED_FOR_GOOD : SPAWN_DISABLED;
  if (forGood != 0 && GetDebugMappings()) DebugTrace("%sisabling spawn point:%d", "Permanently d", n);
}

void SpawnPointsDisableAll(void) {
  for (int n = 0; n < g_SpawnPoints.Count(); ++n) SpawnPointDisable(n, 0);
}

int32_t SpawnPointsAnyAvailable(void) {
  for (int n = 0; n < g_SpawnPoints.Count(); ++n) {
    const SpawnPointRecord* r = g_SpawnPoints.Get(n);
    if (r->state == SPAWN_ENABLED && r->usesLeft > 0) return 1;
  }
  return 0;
}

}  // namespace script_slot
