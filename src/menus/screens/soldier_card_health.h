// The parts of a soldier card's health bar, in pixels of the 87-pixel bar
// (before the interface scale), from the soldier's health, pending damage
// (health still to be lost) and maximum health, or from the time since its
// death.
#pragma once

#include <cstdint>

inline constexpr int kHealthBarWidth = 87;
// A dead soldier's red part shrinks over this time and blinks after the second.
inline constexpr float kDyingMs = 180000.0f;
inline constexpr std::uint32_t kDyingBlinkMs = 150000;

struct HealthBarParts {
  bool background = false;  // the translucent back over the full width
  int yellow = 0;           // from 0
  int darkRed = 0;          // after the yellow
  int filled = 0;           // yellow + dark red
  bool line = false;        // a one-pixel line at `filled`
  int redStart = 0, red = 0;
  int greyStart = 0, grey = 0;  // the near-black part (expired, or what a dying soldier has lost)
  int blue = 0;                 // a marked soldier of a network round: one blue part from 0
  bool blinking = false;        // the whole bar blinks to half alpha
};

// expired: the dead soldier's record has expired (the bar is one grey part);
// networkMarked: in a network round the soldier carries the mark his state
// messages spread (the mission's carrier): one blue part over the whole bar;
// dyingNoPending: recently dead with no pending damage (red shrinking with
// `sinceDeathMs`, grey for the rest, blinking after 150000 ms).  Otherwise
// the living bar; a maximum or a total of 0 gives an empty bar.  The first
// that holds of these decides.
HealthBarParts ComputeHealthBar(bool expired, bool networkMarked, bool dyingNoPending, std::uint32_t sinceDeathMs,
                                float health, float pending, float maximum);
