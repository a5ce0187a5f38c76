/*
 * Turns health, or the time since death, into part widths that fill an 87-pixel bar, without
 * keeping any state.
 */
#include "menus/screens/soldier_card_health.h"

#include <algorithm>
#include <cmath>

HealthBarParts ComputeHealthBar(bool expired, bool networkMarked, bool dyingNoPending, std::uint32_t sinceDeathMs,
                                float health, float pending, float maximum) {
  HealthBarParts bar;
  if (expired) {
    bar.grey = kHealthBarWidth;
    return bar;
  }
  if (networkMarked) {
    bar.blue = kHealthBarWidth;
    return bar;
  }
  if (dyingNoPending) {
    // At 45000 ms a quarter of the time is gone: 65.25 is left, so red is 65 and grey 22.
    const float left = kHealthBarWidth - kHealthBarWidth * std::min(1.0f, sinceDeathMs / kDyingMs);
    bar.red = std::max(0, static_cast<int>(left));
    bar.greyStart = bar.red;
    bar.grey = kHealthBarWidth - bar.red;
    bar.blinking = sinceDeathMs > kDyingBlinkMs;
    return bar;
  }
  bar.background = true;
  const float total = std::min(health + pending, maximum);
  // Nothing to show against: an empty bar (no division by zero).
  if (!(maximum > 0.0f) || !(total > 0.0f)) return bar;
  int filled = static_cast<int>(std::floor(kHealthBarWidth * total / maximum));
  // At least one pixel stays filled, however small the total.
  filled = std::clamp(filled, 1, kHealthBarWidth);
  bar.filled = filled;
  // Health 50, pending 25, maximum 100: filled 65, yellow 43, dark red 22, the line at 65, then
  // red 21 from 66.
  bar.yellow = std::clamp(static_cast<int>(std::floor(std::max(0.0f, health) / total * filled)), 0, filled);
  bar.darkRed = filled - bar.yellow;
  bar.line = true;
  bar.redStart = filled + 1;
  bar.red = std::max(0, kHealthBarWidth - filled - 1);
  return bar;
}
