// The soldiers of a network game: one soldier for each of the session's
// eight player slots, made when a multiplayer level starts (before the
// replication lists are built, in slot order, so that every machine numbers
// them alike), hidden and inactive until the slot's player enters the round.
// A player's soldier starts at a spawn place of its team: the level's
// waypoints 0-3 are team 0's, 4-7 team 1's (a level with fewer waypoints
// places them round the level point the mission names).  The units' side of
// the multiplayer layer's hooks and item operations is installed here.
// Main thread only.
#pragma once

#include "render/geometry/vector3.h"

class CHLO;
class CHLOGrunt;

inline constexpr int kMPSlotSoldiers = 8;

// Makes the slots' soldiers of the current level, once per level (a second
// call, from a second session layer in the same process, finds them made).
// False when no soldier could be made (no soldier kind, no manager).
bool MakeMPSlotSoldiers();
// The soldier of a slot (null: none made, or the slot is out of range).
CHLOGrunt* MPSlotSoldier(int slot);
// The slot of a soldier, -1 for a soldier that is no player's.
int MPSlotOfSoldier(const CHLO* soldier);
// Where the soldier of a slot of `team` enters the level, and its heading.
CVector3 MPSpawnPlace(int slot, int team, float* heading);
// Puts the slot's soldier into the round: on its team's side at its spawn
// place, active and shown, full health, dressed and equipped as the
// character of the team's army.  `local`: the local player steers it.
// Answers its id, -1 when the slot has no soldier.
int MPEnterSlotSoldier(int slot, int team, int character, bool local);
// The host's respawn of a slot's dead (or removed) soldier: back at its
// team's spawn place with full health and its character's items (the
// player's pending team and character taken), then the loadout (26/3) goes
// to every machine, which sets the soldier up alike.  False when this is no
// host or the slot has no soldier or team.
bool MPRespawnSlotSoldier(int slot);
// The level ends: the slots' soldiers are forgotten (the level frees them).
void ForgetMPSlotSoldiers();
// Whether the slot's soldier is equipped for the round (set by entering and
// respawning, cleared by removal).
bool MPSlotSoldierEquipped(int slot);

// Fills the 26 entries of a loadout message for the slot's soldier: its 25
// inventory entries and the item in hand, each the item's replication index
// (list 5, weapons continuing in list 6) + 1, 0 for none.
void MPFillLoadout(int slot, unsigned short entries[26]);

// A strike called in a network game: sent through the session to every
// machine (the host's own copy comes back to it), naming the weapon by its
// index in the session's weapon list and the caller by its player slot (no
// caller when it is no player's soldier).  False, and nothing sent, when
// the weapon has no index there.
bool MPSendStrike(CHLO* weapon, const CVector3& target, const CHLO* caller);

// Installs the soldiers', items' and objects' operations in the multiplayer
// layer's hooks and item operations, and what the player input message
// reads of a soldier (game initialise, after the layer's own services).
void InstallUnitMultiplayerHooks();
