/*
 * Brackets a test's 2D drawing between one begin and one end call, both working on the global
 * renderer.
 */
#include "shell/frame/overlay_pass_fixture.h"

#include "render/2d/sprite_render.h"
#include "render/device/render.h"
#include "shell/program/game_objects.h"

void BeginOverlayPassOnBlack() {
  g_Render->SetClearColour(0xFF000000u);
  g_Render->Clear(1);
  g_Render->BeginScene();
  g_Render->SetZEnable(0);
  g_Render->SetLighting(0);
  g_Render->SetFogEnable(0);
  g_Render->SetRenderStateCached(D3DRS_ALPHABLENDENABLE, 1);
  g_FontSprites->SetBlendMode(3);
}

// Lighting, fog and blending stay as the pass set them.
void EndOverlayPass() {
  g_Render->EndScene();
  g_Render->SetZEnable(1);
}
