// The engine's part of the services tables: of the world's
// (world/world_services.h) the scene's draw paths, shadows and light table,
// and the sky's hour; of the renderer's (render/render_services.h) the light
// table's lights sent again after a device reset.  The engine's start-up
// (EngineInitialise) installs them, so that the engine's demo, the game and
// the tests that start the engine alike have them; the members the engine
// does not own (the sound's) stay as they were, and the game's start-up adds
// them (InstallGameServices).  Main thread only.
#pragma once

struct RenderServices;
struct WorldServices;

// Puts the engine's members into the world's table.
void FillEngineWorldServices(WorldServices* services);
// Puts the engine's members into the renderer's table.
void FillEngineRenderServices(RenderServices* services);
// The installed tables with the engine's members put in.
void InstallEngineServices();
