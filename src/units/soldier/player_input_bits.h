// The control bits of a player's input message: the keys a remote player
// holds, which the host's copy of his soldier (and of the vehicle he
// drives) walks and steers by.
#pragma once

#include <cstdint>

enum PlayerInputBits : std::uint32_t {
  INPUT_STRAFE_LEFT = 1u << 0,
  INPUT_STRAFE_RIGHT = 1u << 1,
  INPUT_FORWARD = 1u << 2,
  INPUT_BACKWARD = 1u << 3,
  INPUT_TURN_LEFT = 1u << 4,
  INPUT_TURN_RIGHT = 1u << 5,
  INPUT_WALK = 1u << 6,
  INPUT_FIRST_PERSON = 1u << 8,
};
