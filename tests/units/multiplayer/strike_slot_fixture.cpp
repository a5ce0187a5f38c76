/*
 * Packs plain coordinates into a script vector for the table's strike entry.
 */
#include "strike_slot_fixture.h"

#include "shell/script/script_function_table.h"

// The target pointer is valid only until this returns.
void CallStrikeSlot(std::int32_t weaponId, float x, float y, float z, std::int32_t ownerId) {
  const ScriptVec3 target{x, y, z};
  g_ScriptFunctionTable.StrikeCall(weaponId, &target, ownerId);
}
