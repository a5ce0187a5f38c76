// Script slot 29: a flock of b birds over level region a (its record, or 0
// when none is made).  Slots 271-275: doors (271 open or close, 272 flags by mask, 273 a
// route link) and movers (274 raise or lower, 275 flags by mask), each
// finding its object by id.  A number that names no such object does
// nothing; a moving door or mover ignores 271 and 274.
#pragma once

#include <cstdint>

namespace script_slot {

std::intptr_t BoidsCreate(std::int32_t a, std::int32_t b);
void DoorSetOpen(std::int32_t door, float amount);
void DoorSetFlags(std::int32_t door, std::uint32_t mask, std::uint32_t bits);
void DoorAddRouteLink(std::int32_t door, std::int32_t markerA, std::int32_t markerB, std::int32_t both);
void MoverSetState(std::int32_t moverId, std::int32_t value);
void MoverSetFlags(std::int32_t moverId, std::int32_t mask, std::int32_t bits);

}  // namespace script_slot
