// The player's button word, which the soldier's use step reads each frame:
// bit 0x4 the use button (it pulls the trigger of the item in hand) and bit
// 0x2 the second button (a detonator goes off only with both held).  Neither
// button has an action of its own among the 80: each is one of them, chosen
// here once.
//   use button     -> FIRE
//   second button  -> ACTION  (while FIRE is held the action key does no
//                              context action: the held trigger goes first)
// The key-file tool refuses a "default.key" that leaves either without a
// key or mouse binding.
#pragma once

#include <cstdint>

#include "control/bindings/input_action.h"
#include "units/soldier/button_word_bits.h"

struct ButtonWordBinding {
  InputAction action;
  std::uint32_t bit;
};
inline constexpr ButtonWordBinding kButtonWordBindings[] = {
    {FIRE, kUseButtonBit},
    {ACTION, kSecondButtonBit},
};
