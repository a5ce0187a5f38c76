// The light table's part of the world's services: the blast flash is a point
// light of the table that the explosions move, size and colour each frame
// and switch off when the flash is over, and effects switch table lights off
// by number.  Main thread only.
#pragma once

class CLightTable;
struct WorldServices;

// The table the world's light services act on (null: they do nothing).  The
// flash takes a run-time light of the table on its first use (again after
// the table was reset).
void ConnectLightsToEffects(CLightTable* lights);
// Puts the light table's members into the world's table.
void FillLightWorldServices(WorldServices* services);
// The table index the flash uses now; -1 before its first use.
int LightEffectsFlashIndex();
