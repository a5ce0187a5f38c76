// What the multiplayer session asks of the rest of the game: the screens,
// the level change, the mission plug-in's events, the message area, the
// sound banks, and the soldiers, vehicles and objects of the world: the
// net services' Game table (net/net_services.h), which the game installs at
// start-up.  An entry left empty has a stand-in that says "not built yet"
// where it is reached (counted) and answers as if nothing were there.  Main
// thread only.
#pragma once

#include <cstdint>

class CBitStream;
class CReplicationLists;
struct NetMessageRecord;

struct MPGameHooks {
  // Screens and the program.
  void (*setScreen)(int id) = nullptr;
  int (*currentScreen)() = nullptr;
  // Starts a level change to the named plug-in ("MP_Mission1.dll", "FrontEnd.dll").
  void (*startLevelChange)(const char* plugin) = nullptr;
  // Whether a level change has been asked for and not yet made.
  bool (*levelChangePending)() = nullptr;
  // Whether the world runs under the current screen.
  bool (*worldRunning)() = nullptr;
  // The mission plug-in's event handler (the answer word; 0 without a plug-in).
  std::int32_t (*raiseEvent)(std::uint32_t code, std::int32_t* block, int words) = nullptr;
  // Mission event 61: nonzero keeps the game from going back to the front end.
  std::uint32_t (*queryMode)() = nullptr;
  // A text of the string table (never null).
  const char* (*getString)(std::uint32_t id) = nullptr;
  // A line in the message area, and one in the chat area.
  void (*showMessage)(const char* text) = nullptr;
  void (*showChat)(const char* text) = nullptr;
  // Loads a sound bank of the level; false when it cannot.
  bool (*loadBank)(const char* name) = nullptr;

  // The level: the multiplayer item pool (the default items go to `point`),
  // the replication lists, the objects of lists 0 and 2.
  void (*prepareItemPool)(const float point[3]) = nullptr;
  void (*buildReplicationLists)(CReplicationLists& lists) = nullptr;
  bool (*objectDestroyed)(int list, int index) = nullptr;
  void (*destroyObject)(int list, int index) = nullptr;
  void (*resetList2Objects)() = nullptr;
  void (*resetRoundData)() = nullptr;

  // Soldiers of the player slots.  spawnSoldier answers the soldier's id
  // (above 0), 0 when there is no soldier to make, negative on failure.
  int (*spawnSoldier)(int slot, int team, int character, bool local) = nullptr;
  bool (*soldierExists)(int slot) = nullptr;
  int (*soldierId)(int slot) = nullptr;
  void (*activateSoldier)(int slot) = nullptr;
  void (*removeSoldier)(int slot) = nullptr;
  void (*resetSoldiers)() = nullptr;
  void (*resetMessageTerminal)() = nullptr;
  // Sets the slot's soldier up again for its army and character (dead flag
  // cleared, states reset); `loadout` (26 entries) rebuilds its inventory on
  // a client, null keeps it.
  void (*respawnSoldier)(int slot, int army, int character, const std::uint16_t* loadout, bool local) = nullptr;
  // The 26 entries of the slot's loadout message (26/3): its 25 inventory
  // entries and the item in hand, each the item's replication index + 1.
  void (*fillLoadout)(int slot, std::uint16_t* entries) = nullptr;
  // The replication index (list 0) of the vehicle the slot's soldier sits
  // in, -1 none; and putting it into one.
  int (*soldierVehicle)(int slot) = nullptr;
  void (*putIntoVehicle)(int slot, int vehicle) = nullptr;
  // A strike of list-6 object `strike` at the target.
  void (*addStrike)(int strike, const float target[3]) = nullptr;
  // The soldier leaves the mounted object (list 6).
  void (*leaveObject)(int slot, int object) = nullptr;
  // The spectator's camera: whether the first local player pressed fire this
  // frame, and moving the camera to the soldier of a slot.
  bool (*fireAction)() = nullptr;
  void (*watchPlayer)(int slot) = nullptr;
  // Binds the local soldier to the player camera and the HUD when the first
  // player's camera has none yet.
  void (*bindLocalSoldier)() = nullptr;

  // The units' own messages (soldier, door and vehicle types): read the
  // fields after the type and apply them; false when the message cannot be read.
  bool (*unitMessage)(std::uint32_t type, int slot, NetMessageRecord* record, CBitStream* stream) = nullptr;
  // A player input message (the stream after its type): the host applies it
  // to the soldier of `slot`; -1 reads it and drops it.  False when it
  // cannot be read.
  bool (*playerInput)(int slot, CBitStream* stream) = nullptr;
  // The host's soldier states (each soldier's 70 ms timer), and a client's
  // player input (every 19 ms).
  void (*sendSoldierStates)() = nullptr;
  void (*sendLocalInput)() = nullptr;
};

// The hooks in use: the installed table, each empty entry its stand-in.
const MPGameHooks& MPHooks();
// The stand-ins alone: what an empty entry answers.
const MPGameHooks& MPStandInHooks();
// InstallNetServices hands its Game table over here.
void MPUseGameHooks(const MPGameHooks& installed);
// Every hook back to its stand-in: the net services' Game table emptied.
void MPResetHooks();
