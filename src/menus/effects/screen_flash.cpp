/*
 * Times a single full flash of colour on the owner's game clock. Start ignores requests while one
 * is running, and Strength both reports the level and clears Running once the duration has passed.
 */
#include "menus/effects/screen_flash.h"

#include <algorithm>
#include <cmath>

#include "menus/screen_2d.h"

void CScreenFlash::Start(std::uint32_t durationMs, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  if (Running) return;
  // A flash of no duration is over at once.
  if (durationMs == 0) return;
  Running = true;
  StartTime = owner_->GameNow();
  Duration = durationMs;
  Red = red;
  Green = green;
  Blue = blue;
}

float CScreenFlash::Strength() {
  if (!Running) return 0.0f;
  const std::uint32_t elapsed = owner_->GameNow() - StartTime;
  if (Duration == 0 || elapsed >= Duration) {
    Running = false;
    return 0.0f;
  }
  const float t = std::min(static_cast<float>(elapsed) / static_cast<float>(Duration), 1.0f);
  // Half a sine wave: a 500 ms flash rises from 0 to its peak of 1 at 250 ms and falls back.
  return std::sin(t * 3.14159265358979f);
}
