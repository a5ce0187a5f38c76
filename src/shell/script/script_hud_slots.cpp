// Slots 288, 431 and 438: the HUD's scale, its mode word and the markers it
// shows over objects.  A scale that is not a number above 0, an id that no
// object bears and an offset that is not finite change nothing; markers are
// added only while the HUD is up (the in-game screen).
#include <cstdint>

#include "control/hud/hud_script_words.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"

namespace script_slot {

void HudSetScale(float value) { SetHudScale(value); }

void HudSetMode(int32_t value) { g_HudScriptWords.mode = value; }

void HudAddMarker(int32_t id, const ScriptVec3* vector, int32_t value) {
  if (ScreenId != SCREEN_IN_GAME || ScriptFindObject(id) == nullptr || vector == nullptr) return;
  if (!ScriptFinite(vector->x) || !ScriptFinite(vector->y) || !ScriptFinite(vector->z)) return;
  AddHudMarker(id, CVector3{vector->x, vector->y, vector->z}, value);
}

}  // namespace script_slot
