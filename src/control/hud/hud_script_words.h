// What a mission script sets on the players' HUD: a scale (the HUD's and
// each local player's display), a mode word, markers: points the HUD marks
// over objects (an object id, an offset from its position and a value
// word), at most eight, added only while the HUD is up (the in-game
// screen), and the HUD's scroll: a shift of every element placed through the
// HUD layout, up or down the screen.  Level start clears them.  Main thread
// only.
#pragma once

#include <cstdint>

#include "render/geometry/vector3.h"

inline constexpr int kHudMarkers = 8;

struct HudMarker {
  std::int32_t objectId = -1;  // -1: free
  CVector3 offset{};
  std::int32_t value = 0;
};

struct HudScriptWords {
  float scale = 1.0f;
  std::int32_t mode = 0;
  HudMarker markers[kHudMarkers];
  // The scroll's shift down the screen, in screen heights (negative: up).
  float scroll = 0.0f;
};

extern HudScriptWords g_HudScriptWords;

// The scale of the HUD and of each local player's display; refused (false)
// when it is not a number above 0.
bool SetHudScale(float scale);
// A marker over the object: a marker already over it is replaced; false
// when every marker is taken.
bool AddHudMarker(std::int32_t objectId, const CVector3& offset, std::int32_t value);
int CountHudMarkers();
// Scale 1, mode 0, no markers, no scroll.
void ResetHudScriptWords();
// Moves the scroll by `speed` screen heights a second over `seconds`.  The
// HUD stops where it belongs (shift 0) when it comes back to it, and a whole
// screen off (shift -1 or 1); answers the speed left: 0 once stopped.
float StepHudScroll(float speed, float seconds);
