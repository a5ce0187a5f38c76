// What the cut-scene's end shares with the players' control slots.
#pragma once

// Each local player gets back the soldier the script kept for it (when it
// still lives) and its camera chases that soldier again.
void ScriptGivePlayersTheirUnits();
