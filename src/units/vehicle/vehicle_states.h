// The vehicle's constant state table: one row of eight words per state (the
// body's animation slot and play mode, the blend flag, the top speed and the
// acceleration towards it, the direction of travel relative to the heading,
// which way player input may turn it, and the turn speed).  An animated
// state's speed is the distance of one animation cycle and its turn speed
// the angle of one cycle.  States change only through the vehicle rule
// table ("VehicleStateRules.txt"), whose state numbers are these rows'.
#pragma once

#include <cstdint>

#include "units/vehicle/vehicle_state_names.h"

struct VehicleStateRow {
  std::int32_t AnimSlot;   // 222: none
  std::int32_t PlayMode;   // 0 stop, 1 no change, 3 loop, 4-6 once
  std::int32_t Blend;      // 1: blend from the current pose
  float TopSpeed;
  float Acceleration;      // units per second; negative slows down
  float Direction;         // degrees added to the heading (180 backwards)
  std::int32_t TurnMode;   // 0 both ways, 1 only negative, 2 only positive, 3 none
  float TurnSpeed;         // degrees per second
};

inline constexpr int kVehicleStateRows = VEHICLE_STATE_COUNT;
// The events the per-frame check asks (0..15; row 16 of the file is spare).
inline constexpr int kVehicleCheckedEvents = 16;

// The row of a state; null outside 0..19.
const VehicleStateRow* VehicleStateTable(int state);

// The heading change a player's turn axis gives in a state of the turn mode:
// -step for an axis below 0 (modes 0 and 1), +step for one above 0 (modes 0
// and 2), nothing at rest or in mode 3.
float PlayerTurnChange(std::int32_t turnMode, float turnAxis, float step);
