// The screen overlays' part of the world's services: the whole-screen
// overlay reset at a level start, and every overlay's texture fetched from
// the level's textures once they are loaded.  Main thread only.
#pragma once

struct WorldServices;

// Puts the overlays' members into the world's table.
void FillScreenWorldServices(WorldServices* services);
