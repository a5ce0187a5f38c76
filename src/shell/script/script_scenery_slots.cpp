/*
 * Door and mover calls look the object up by id each time, keeping no pointer between calls, then
 * change it. Open and raise requests made during a move are dropped, not queued.
 */
#include "shell/script/script_scenery_slots.h"

#include "shell/script/script_function_table.h"
#include "units/boid/boid.h"
#include "units/door/door.h"
#include "units/mover/mover.h"

namespace script_slot {

intptr_t BoidsCreate(int32_t a, int32_t b) { return reinterpret_cast<intptr_t>(CreateFlock(a, b)); }

void DoorSetOpen(int32_t door, float amount) {
  CHLODoor* d = FindDoorById(door);
  // A moving door ignores the request.
  if (d == nullptr || d->IsMoving()) return;
  // Any amount above 0 asks for state 0, so 0.25 and 1.0 act alike.
  d->SetState(amount > 0.0f ? 0 : 1);
}

void DoorSetFlags(int32_t door, uint32_t mask, uint32_t bits) {
  // Flags 6 with mask 2 and bits 1 become 5: bits outside the mask are set too.
  if (CHLODoor* d = FindDoorById(door)) d->doorFlags = (d->doorFlags & ~mask) | bits;
}

void DoorAddRouteLink(int32_t door, int32_t markerA, int32_t markerB, int32_t both) {
  if (CHLODoor* d = FindDoorById(door)) d->AddRouteLink(markerA, markerB, both);
}

void MoverSetState(int32_t moverId, int32_t value) {
  CHLOMover* m = FindMoverById(moverId);
  if (m == nullptr || m->IsMoving()) return;
  m->SetState(value > 0 ? 0 : 1);
}

void MoverSetFlags(int32_t moverId, int32_t mask, int32_t bits) {
  if (CHLOMover* m = FindMoverById(moverId))
    m->flagWord = (m->flagWord & ~static_cast<std::uint32_t>(mask)) | static_cast<std::uint32_t>(bits);
}

}  // namespace script_slot
