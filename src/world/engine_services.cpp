/*
 * Gathers the engine's service functions into the shared world and renderer tables. Each filler
 * writes its own members into the table it is given, and the installer runs the fillers on the
 * installed tables through their edit functions.
 */
#include "world/engine_services.h"

#include "render/render_services.h"
#include "scene/lights/light_effects_hooks.h"
#include "scene/lights/light_render_services.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/shadows/shadow_hooks.h"
#include "world/sky/sky.h"
#include "world/world_services.h"

void FillEngineWorldServices(WorldServices* services) {
  FillLightWorldServices(services);
  FillMeshDrawServices(services);
  FillShadowServices(services);
  services->TimeOfDay = SkyCurrentHours;
}

void FillEngineRenderServices(RenderServices* services) { FillLightRenderServices(services); }

void InstallEngineServices() {
  EditWorldServices([](WorldServices& services) { FillEngineWorldServices(&services); });
  EditRenderServices([](RenderServices& services) { FillEngineRenderServices(&services); });
}
