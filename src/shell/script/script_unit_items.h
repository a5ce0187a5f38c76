// The script functions' questions and changes of soldiers' items and
// weapons, kept apart from the plug-in interface header (the item code's
// event names and the header's are the same words).  Main thread only.
#pragma once

#include <cstdint>

#include "render/geometry/vector3.h"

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

// Dropping and placing items (slots 179-181).  A held item leaves its
// holder first (medi-kits and grenades never do: nothing changes).
// Lets the item fall from where it stands, or from `at` when given; false
// when the object is no item or cannot leave its holder.  Without ground
// below it stays where it is.
bool LetItemFall(CHLO* object, const CVector3* at);
// Puts the item at the other object's position; false when either is
// missing or the item cannot leave its holder.
bool PlaceItemAtObject(CHLO* item, CHLO* object);

// Strikes (slot 182): the weapon object's strike at the point, owner an
// object or null; -1 when refused (no weapon, all ten strikes running).
int CallStrike(CHLO* weapon, const CVector3& point, CHLO* owner);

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

// Triggers.
// Releases the trigger of a weapon object (nothing for other objects).
void ReleaseWeaponTrigger(CHLO* object);
// Releases the trigger of what the soldier holds.
void ReleaseHandTrigger(CHLOGrunt* soldier);

// Items of a soldier, by stats name (compared without case) or by id.
// Selects the first of the 25 items whose stats name matches; false when none.
bool SelectItemNamed(CHLOGrunt* soldier, const char* name);
// Drops the first item of that name (thrown a little way); false when none.
bool DropItemNamed(CHLOGrunt* soldier, const char* name);
// Gives the item object (an item or a weapon no other unit holds) to the
// soldier, keeping the hand as it is; false when it cannot.
bool GiveItemObject(CHLOGrunt* soldier, CHLO* item);
// Takes the soldier's item of that id away (placed on the ground with
// `drop`, else out of play); false when the soldier has none.
bool TakeItemObject(CHLOGrunt* soldier, std::int32_t itemId, bool drop);
// Throws the soldier's item of that id down; false when it has none or
// keeps it.  The host of a network game tells the clients (soldier event
// 5 naming the item), whose copies of the soldier drop it as well.
bool DropItemById(CHLOGrunt* soldier, std::int32_t itemId);
// Whether one of the soldier's items bears the id.
bool CarriesItemId(CHLOGrunt* soldier, std::int32_t itemId);
// -1 empties the hand; else the item of that id goes to the hand.  False
// when the soldier has no such item.
bool SelectItemById(CHLOGrunt* soldier, std::int32_t itemId);
// The medical kit: emptied (and put away when in hand), its quantity
// (0 without one), selected (false without one).
void EmptyMediKit(CHLOGrunt* soldier);
std::int32_t MediKitQuantity(CHLOGrunt* soldier);
bool SelectMediKit(CHLOGrunt* soldier);
// The gun in hand takes up ammunition (magazines, least interval ms):
// not grenades, items of stats type 8 nor weapon classes 6, 9 and 14.
bool PickUpAmmoInHand(CHLOGrunt* soldier, std::int32_t magazines, std::int32_t interval);
// The unit holding an item or weapon object (null for none or another kind).
CHLO* ItemHolder(CHLO* object);
