// The screen overlays' part of the world's services: the whole-screen
// overlay reset at a level start, and every overlay's texture fetched from
// the level's textures once they are loaded.  Main thread only.
#pragma once

class CMovieCamera;
struct WorldServices;

// Puts the overlays' members into the world's table.
void FillScreenWorldServices(WorldServices* services);

// The overlays' fade transition connected to what starts it: the world
// pause (the effects' overlay state and toggle: the whole-screen overlay)
// and the cut-scene cameras whose flags ask for it (the view's overlay).
// The game's start-up connects them once the overlays exist; its shut-down
// takes them out.
void ConnectScreenOverlayTransitions(CMovieCamera* cameras);
void DisconnectScreenOverlayTransitions(CMovieCamera* cameras);
