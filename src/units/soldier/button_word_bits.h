// The bits of the player's button word, which the soldier's use step reads
// each frame: 0x4 the use button (it pulls the trigger of the item in hand)
// and 0x2 the second button (a detonator goes off only with both held).
// Player control sets them from its bindings (control/bindings/button_word.h).
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kUseButtonBit = 0x4;
inline constexpr std::uint32_t kSecondButtonBit = 0x2;
