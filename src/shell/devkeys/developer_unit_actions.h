// The developer key actions on the level's units: experience of the debug
// player's soldier, ammunition of every weapon, the dead brought back and a
// vehicle's gun fired.  Each does nothing without its subject (no level, no
// soldier under the debug player, no crewed vehicle).  Main thread only.
#pragma once

// The debug player's soldier one experience level up (at most 9 over the
// cheat bonus) or down (not below it).
void IncreaseDebugSoldierExperience();
void DecreaseDebugSoldierExperience();
// One experience point to the debug player's soldier.
void AddDebugSoldierExperiencePoint();

// Unlimited ammunition on or off; the local side's weapons are filled.
void ToggleUnlimitedAmmo();
// Every weapon of every side emptied, or filled to its most rounds.
void ZeroEveryWeaponsAmmo();
void RefillEveryWeaponsAmmo();

// Every unit of every side whose health is below 1 gets 100 and asks its
// movement rules for event 7 (up again).
void ResurrectPeople();
inline constexpr float kResurrectedHealth = 100.0f;
inline constexpr int kResurrectEvent = 7;

// The first crewed active vehicle of side 1 fires its first weapon.
void FireFirstVehicleWeapon();
inline constexpr int kFiringVehicleSide = 1;
