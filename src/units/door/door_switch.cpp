// What a switch does to the objects linked to it when its move ends: a door
// opens when the switch is thrown and closes when it is put back to rest; a
// door the lock table holds is left as it is, and any other object is left
// alone.
#include "units/door/door.h"
#include "units/units_services.h"

void DoorSwitchCallback(CHLO* object, float state) {
  CHLODoor* door = AsDoor(object);
  if (door == nullptr || UnitsCalls().DoorLocked(door->Id)) return;
  door->SetState(state == 0.0f ? 1 : 0);
}
