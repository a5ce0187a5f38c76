// What the multiplayer layer asks of the game, installed by the game's
// start-up: screens, the level change to and from the multiplayer level,
// the mission plug-in's events, texts, the lines of the main terminal (chat,
// kills, joins; cleared at a round's end), sound banks, and
// the local players' input messages; and the units' soldiers, items and
// world objects (units/multiplayer/mp_slot_soldiers.h).
#pragma once

// Installs the game's operations into the multiplayer layer's hooks.
void InstallMultiplayerServices();
