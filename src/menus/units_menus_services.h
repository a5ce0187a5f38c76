// What the screens answer the units: the screen shown, the soldier menu made
// again, the HUD message, a player's view flashed and the interface sounds.
// The game's start-up and the units' tests put them into the units' table
// alike.  Main thread only.
#pragma once

struct UnitsServices;

// Puts every member the screens answer into the units' table.
void FillUnitsMenusServices(UnitsServices* services);
