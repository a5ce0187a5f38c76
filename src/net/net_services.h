// What the network layer asks of the game above it, in one table: the
// game's side of a multiplayer session (screens, level change, the mission's
// events, the message area, and the soldiers, vehicles and objects of the
// world), what the item respawn queues do to the units' items, and the text
// a join's connect data carry.  The game's start-up installs the whole table
// (InstallGameServices); a member left empty keeps the network layer's own
// stand-in, which says "not built yet" where it is reached (the layer's own
// tests run without the game).  Main thread only, but the connect text may
// be read from the session's threads.
#pragma once

#include "net/mp/mp_game_hooks.h"
#include "net/mp/mp_queues.h"
#include "net/session/connect_data.h"

struct NetServices {
  MPGameHooks Game;
  MPItemOps Items;
  ConnectTextSource ConnectText = nullptr;
};

// Replaces the whole table.
void InstallNetServices(const NetServices& services);
const NetServices& GetNetServices();
// The name of the first member left empty; null when every one is installed.
const char* MissingNetService();
// Replaces some members: the table as installed, changed by `edit`, is
// installed again.
template <typename Edit>
void EditNetServices(Edit&& edit) {
  NetServices services = GetNetServices();
  edit(services);
  InstallNetServices(services);
}
