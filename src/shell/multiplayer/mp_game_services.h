// What the multiplayer layer asks of the game, in the net services the
// game's start-up installs: screens, the level change to and from the multiplayer level,
// the mission plug-in's events, texts, the lines of the main terminal (chat,
// kills, joins; cleared at a round's end), sound banks, and
// the local players' input messages; and the units' soldiers, items and
// world objects (units/multiplayer/mp_slot_soldiers.h); the text of a
// join's connect data.
#pragma once

struct NetServices;

// Fills the table with the game's operations.
void FillMultiplayerServices(NetServices* services);
