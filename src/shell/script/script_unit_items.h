// The script functions' questions and changes of soldiers' items and
// weapons, kept apart from the plug-in interface header (the item code's
// event names and the header's are the same words).  Main thread only.
#pragma once

#include <cstdint>

class CHLO;
class CHLOGrunt;

// Any of the soldier's 25 items a gun with rounds left (magazine or loose).
bool SoldierHasAmmunition(CHLOGrunt* soldier);
// Adds count magazines to a weapon object (not in the launcher's mode, 256);
// false when nothing was added.
bool AddWeaponMagazines(CHLO* object, std::int32_t count);
// A weapon object with no rounds left.
bool WeaponObjectIsEmpty(CHLO* object);
// The fire mode of the soldier's current item when it is a weapon that
// offers the mode; false otherwise.
bool SetHandWeaponFireMode(CHLOGrunt* soldier, std::uint32_t mode);
// The soldier's current item is a weapon in that fire mode.
bool HandWeaponInMode(CHLOGrunt* soldier, std::uint32_t mode);
// The id of the soldier's current item, or -1.
std::int32_t HandItemId(CHLOGrunt* soldier);

// Vehicles.
// Boards the soldier in a seat the vehicle finds for it (the plug-in asked
// through event 26); 1 when boarded.
int BoardVehicle(CHLOGrunt* soldier, CHLO* vehicle);
// The id of the vehicle the soldier is aboard, or -1.
std::int32_t RiddenVehicleId(CHLOGrunt* soldier);
// Damage of the vehicle's health plus 1, crew and all, as a kill.
void KillVehicle(CHLO* vehicle, CHLO* killer);
// A vehicle of propulsion 11 (a mounted gun).
bool IsGunEmplacement(CHLO* vehicle);
// The vehicle's first weapon has no rounds left (false without one).
bool VehicleFirstWeaponEmpty(CHLO* vehicle);
