// The engine's part of the world's services (world/world_services.h): the
// scene's draw paths, shadows and light table, and the sky's hour.  The
// engine's start-up (EngineInitialise) installs them, so that the engine's
// demo, the game and the tests that start the engine alike have them; the
// members the engine does not own (the sound's) stay as they were, and the
// game's start-up adds them (InstallGameServices).  Main thread only.
#pragma once

struct WorldServices;

// Puts the engine's members into the table.
void FillEngineWorldServices(WorldServices* services);
// The installed table with the engine's members put in.
void InstallEngineServices();
