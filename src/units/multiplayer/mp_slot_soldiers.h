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
class PlayerInputMsg;
struct NetServices;
struct SoldierInputView;

inline constexpr int kMPSlotSoldiers = 8;

// Makes the slots' soldiers of the current level, once per level (a second
// call, from a second session layer in the same process, finds them made).
// False when no soldier could be made (no soldier kind, no manager).
bool MakeMPSlotSoldiers();
// The soldier of a slot (null: none made, or the slot is out of range).
CHLOGrunt* MPSlotSoldier(int slot);
// The slot of a soldier, -1 for a soldier that is no player's.
int MPSlotOfSoldier(const CHLO* soldier);
// The team of a player's soldier; MPPlayerRecord::kNoTeam for a soldier
// that is no player's or whose player has no team.
int MPSoldierTeam(const CHLO* soldier);
// Whether two objects are soldiers of players of the same team.
bool MPSameTeam(const CHLO* a, const CHLO* b);
// Whether the session lets team mates hurt each other: the game mode where
// every player fights alone (1), or the session's friendly-fire setting.
// Without a session's settings, no.
bool MPTeamDamageAllowed();
// Where the soldier of a slot of `team` enters the level, and its heading.
CVector3 MPSpawnPlace(int slot, int team, float* heading);
// Puts the slot's soldier into the round: on its team's side at its spawn
// place, active and shown, full health, dressed and equipped as the
// character of the team's army.  `local`: the local player steers it.
// Answers its id, -1 when the slot has no soldier.
int MPEnterSlotSoldier(int slot, int team, int character, bool local);
// The host's respawn request for a slot's dead (or removed) soldier: the
// soldier's respawn is scheduled at its team's spawn place (the player's
// pending team taken), moved 100 units in x and z in one of the four
// diagonal directions, which turn with every respawn of the level; full
// health, no delay beyond the end of its death animation.  The soldier's own
// update then brings it back with its character's items and the loadout
// (26/3) sets it up alike on every machine.  False when this is no host or
// the slot has no soldier or team.
bool MPRespawnSlotSoldier(int slot);
// The host, when a soldier of its network round dies: for a player's
// soldier the kill goes to every machine (26/2: the victim's slot, the
// killer's slot, -1 for none or the victim himself, and the session time),
// and with the respawn option on the soldier's respawn is asked for.  The
// killer is the player whose soldier dealt the blow, or held the weapon that
// did.  Nothing on a client or for any other soldier.
void MPSlotSoldierKilled(CHLOGrunt* soldier, const CHLO* source);
// The player whose soldier a blow's source is (the soldier, or the holder
// of the weapon or item): its slot, -1 for none.
int MPSlotOfSource(const CHLO* source);
// The level ends: the slots' soldiers are forgotten (the level frees them).
void ForgetMPSlotSoldiers();
// Whether the slot's soldier is equipped for the round (set by entering and
// respawning, cleared by removal).
bool MPSlotSoldierEquipped(int slot);

// Fills the 26 entries of a loadout message for the slot's soldier: its 25
// inventory entries and the item in hand, each the item's replication index
// (list 5, weapons continuing in list 6) + 1, 0 for none.
void MPFillLoadout(int slot, unsigned short entries[26]);

// What a player's input message tells of the soldier it steers: its index
// in the soldiers' replication list, stance, movement state, heading, body
// rotation offset and aiming.
void MPSoldierInputView(const CHLOGrunt* soldier, SoldierInputView* view);
// The host steers a remote player's soldier by the player's input message:
// only while the soldier is in play and alive, and only when the message
// names it by its index; the soldier keeps its own upper-body state.  The
// soldier is the remote player's from then on (the AI no longer moves it).
void MPApplyInputToSoldier(CHLOGrunt* soldier, const PlayerInputMsg& message);
// The host's side of a player's input message: it steers the soldier of the
// sender's own slot (the control services' ApplyPlayerInput).
void MPApplyPlayerInput(int slot, const PlayerInputMsg& message);

// Puts the soldiers', items' and objects' operations in a table of the net
// services: its Game hooks and its Items (the game's start-up fills the
// table with them after the shell's own; the units' multiplayer tests too).
void FillUnitMultiplayerServices(NetServices* services);
