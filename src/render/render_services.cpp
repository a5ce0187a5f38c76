/*
 * Holds one process-wide table of callbacks, replaced as a whole and checked for its first empty
 * entry.
 */
#include "render/render_services.h"

namespace {

RenderServices g_services;

}  // namespace

void InstallRenderServices(const RenderServices& services) { g_services = services; }

const RenderServices& GetRenderServices() { return g_services; }

const char* MissingRenderService() {
  if (g_services.ResendLights == nullptr) return "ResendLights";
  return nullptr;
}
