// Helpers of the Mission1 play-through that need the units' item classes,
// whose event names clash with the plug-in interface's: kept in their own
// unit.
#pragma once

#include <string>

#include "render/geometry/vector3.h"

class CHLO;
class CHLOGrunt;
class CLocalPlayer;

// Puts a soldier 150 units before a door, facing it (where a player walks up
// to it).
void PutBeforeDoor(CHLOGrunt* soldier, CHLO* door);
// The soldier's first C4 charge is put down at `at`, set to go off `ms`
// after it is armed, and armed by the soldier.  Empty when done, else what
// failed.
const char* PlantTimedCharge(CHLOGrunt* soldier, const CVector3& at, int ms);
// The soldier picks the world item up as a player's pick-up does; false
// when the object is no item.
bool PickUpFromWorld(CHLOGrunt* soldier, CHLO* item);

// The mission record's objectives' status bits in their order, separated by
// spaces ("" without a record).
std::string ObjectiveStatusBits();

// The soldier's first C4 charge, or null.
CHLO* FirstChargeOf(CHLOGrunt* soldier);
// The inventory pop-up of the player is open with that item's row selected.
bool InventoryRowSelected(CLocalPlayer* player, CHLO* item);
// A charge's fire mode is the timer.
bool ChargeIsTimed(CHLO* charge);
// A charge's fire mode is the remote one (it waits for a detonator).
bool ChargeIsRemote(CHLO* charge);
// A charge is armed (its trigger set and the soldier's hand empty of it).
bool ChargeIsArmed(CHLO* charge);
// The first detonator the soldier carries, or null.
CHLO* DetonatorOf(CHLOGrunt* soldier);
