/*
 * Keeps the script's HUD settings in one global record; the setters check a value before writing
 * it, and the reset overwrites the whole record, which frees every marker slot.
 */
#include "control/hud/hud_script_words.h"

HudScriptWords g_HudScriptWords;

bool SetHudScale(float scale) {
  // NaN fails the first test; infinity passes it, but infinity minus itself is NaN, so it is
  // refused too.
  if (!(scale > 0.0f) || scale - scale != 0.0f) return false;
  g_HudScriptWords.scale = scale;
  return true;
}

bool AddHudMarker(std::int32_t objectId, const CVector3& offset, std::int32_t value) {
  if (objectId < 0) return false;
  HudMarker* free = nullptr;
  for (HudMarker& m : g_HudScriptWords.markers) {
    if (m.objectId == objectId) {
      free = &m;
      break;
    }
    if (free == nullptr && m.objectId < 0) free = &m;
  }
  if (free == nullptr) return false;
  *free = HudMarker{objectId, offset, value};
  return true;
}

int CountHudMarkers() {
  int n = 0;
  for (const HudMarker& m : g_HudScriptWords.markers) n += m.objectId >= 0;
  return n;
}

void ResetHudScriptWords() { g_HudScriptWords = HudScriptWords{}; }

float StepHudScroll(float speed, float seconds) {
  float& shift = g_HudScriptWords.scroll;
  if (speed == 0.0f || !(seconds >= 0.0f)) return speed;
  const float before = shift;
  shift += speed * seconds;
  // From -0.02, a step of 0.1 seconds at speed 0.5 reaches 0.03, so the scroll stops at 0.
  if ((before < 0.0f && shift >= 0.0f) || (before > 0.0f && shift <= 0.0f)) {
    shift = 0.0f;
    return 0.0f;
  }
  if (shift <= -1.0f || shift >= 1.0f) {
    shift = shift < 0.0f ? -1.0f : 1.0f;
    return 0.0f;
  }
  return speed;
}
