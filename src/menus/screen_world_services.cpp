#include "menus/screen_world_services.h"

#include "menus/screen_2d.h"
#include "world/cameras/movie_camera.h"
#include "world/effects/effects_hooks.h"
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

// The world pause's overlay: the whole-screen one.
int MainOverlayState() { return g_Screen2D != nullptr ? g_Screen2D->GetTransitionState() : 0; }

void ToggleMainOverlay() {
  if (g_Screen2D != nullptr) g_Screen2D->ToggleTransition();
}

// A cut-scene camera that takes a viewport (or gives it back) turns that
// view's overlay on (off); a viewport with no overlay of its own, the
// whole screen's.
void CameraOverlayTransition(int viewport, bool on) {
  CScreen2D* overlay = viewport >= 0 && viewport < kScreen2DViews ? g_ViewScreens2D[viewport] : nullptr;
  if (overlay == nullptr) overlay = g_Screen2D;
  if (overlay != nullptr) overlay->SetTransition(on ? 1 : 0);
}

}  // namespace

void ConnectScreenOverlayTransitions(CMovieCamera* cameras) {
  g_EffectsHooks.OverlayState = &MainOverlayState;
  g_EffectsHooks.OverlayToggle = &ToggleMainOverlay;
  if (cameras != nullptr) cameras->SetOverlayHook(&CameraOverlayTransition);
}

void DisconnectScreenOverlayTransitions(CMovieCamera* cameras) {
  g_EffectsHooks.OverlayState = nullptr;
  g_EffectsHooks.OverlayToggle = nullptr;
  if (cameras != nullptr) cameras->SetOverlayHook(nullptr);
}

void FillScreenWorldServices(WorldServices* services) {
  services->ResetScreenOverlay = ResetScreenOverlay;
  services->ReloadOverlayTextures = ReloadOverlayTextures;
}
