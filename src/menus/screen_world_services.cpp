#include "menus/screen_world_services.h"

#include "menus/screen_2d.h"
#include "world/world_services.h"

namespace {

bool ResetScreenOverlay() {
  if (g_Screen2D == nullptr) return false;
  g_Screen2D->Reset();
  return true;
}

void ReloadOverlayTextures(CTextureManager* textures) {
  if (g_Screen2D != nullptr) g_Screen2D->ReloadNoiseTexture(textures);
  for (CScreen2D* view : g_ViewScreens2D)
    if (view != nullptr) view->ReloadNoiseTexture(textures);
}

}  // namespace

void FillScreenWorldServices(WorldServices* services) {
  services->ResetScreenOverlay = ResetScreenOverlay;
  services->ReloadOverlayTextures = ReloadOverlayTextures;
}
