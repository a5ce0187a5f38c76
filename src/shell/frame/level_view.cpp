#include "shell/frame/level_view.h"

#include "foundation/time/timer.h"
#include "render/device/render.h"
#include "render/geometry/camera.h"
#include "scene/decals/decals.h"
#include "scene/lights/light_table.h"
#include "scene/lights/pixel_light_selection.h"
#include "scene/shadows/shadows.h"
#include "scene/transparent/depth_sort_queue.h"
#include "units/corpse/corpse_manager.h"
#include "world/effects/effects_world.h"
#include "world/effects/trails.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/sky/sky.h"
#include "world/space/view_zone.h"
#include "world/views/hud_toggle.h"

namespace {

std::uint32_t g_LastClearColour = kFrameSkyColour;

// The effects' share of the view: the trails go into the queue (the
// environment's transparent pass queues the particles).
void QueueTrails() {
  if (g_GameClock != nullptr && g_GameClock->IsRunning() && g_Trails != nullptr) g_Trails->Render();
}

}  // namespace

std::uint32_t LastFrameClearColour() { return g_LastClearColour; }

std::uint32_t LevelClearColour() {
  // The sky's colours and sun for the time of day give the clear colour.
  CSky* sky = g_Environment != nullptr ? g_Environment->Sky : nullptr;
  if (sky == nullptr) return kFrameSkyColour;
  sky->UpdateLighting();
  return sky->GetPackedColour() | 0xFF000000u;
}

WorldViewStats DrawWorldView() {
  CRender* r = g_Render;
  // The view's pass through the environment's frame operations: the queue
  // reset, the sky, the environment's update (which draws the level by
  // zones from the zone the camera stands in, each instance with its own
  // lights), the trails, the lens flares, the transparent pass, the corpses, the decals, then the
  // view's camera kept.
  WorldViewStats stats;
  CEnvironment* env = g_Environment;
  // The view being drawn (the game's view loop sets it): its zone is followed
  // from its own last camera, its flares keep their own visibility and fade,
  // and its camera goes to its own slot.
  const int view = g_CurrentView >= 0 && g_CurrentView < kLocalViews ? g_CurrentView : 0;
  if (env != nullptr && g_MainCamera != nullptr) {
    CCamera::SetCurrentCamera(g_MainCamera);
    if (g_DepthSortQueue != nullptr) g_DepthSortQueue->SetCamera(g_MainCamera);
    env->ResetDepthQueue();
    env->DrawSky();
    // The view's frustum, transforms, lights and render states for the
    // instances, which stamp the game time they were drawn at.
    if (g_GameClock != nullptr) g_EnvInstanceGlobals.GameTime = g_GameClock->GetGameTime();
    BeginWorldView(g_MainCamera, g_Lights);
    env->SetViewInstance(FindViewZone(*env, view, g_MainCamera->GetPosition()));
    const std::uint32_t drawn = g_EnvInstanceGlobals.DrawCount, lit = g_EnvInstanceGlobals.LitDrawCount;
    env->Update();
    stats.instances = g_EnvInstanceGlobals.DrawCount - drawn;
    stats.lit = g_EnvInstanceGlobals.LitDrawCount - lit;
    CLightTable::ClearActive();
    ClearPixelLights();
    QueueTrails();
    env->UpdateFlares(g_MainCamera->GetPosition(), view);
    if (g_DepthSortQueue != nullptr) stats.queued = QueuedItemCount(*g_DepthSortQueue);
    env->DrawTransparent();
    // The corpses' frozen bodies, each with its own lights, over everything
    // the environment drew (a fading body blends with the ground below it).
    if (g_CorpseManager != nullptr) {
      g_CorpseManager->Draw();
      CLightTable::ClearActive();
    }
    // The decals lie on the instances the queue has just drawn (a part whose
    // instance was not drawn is left out).
    if (g_Decals != nullptr) g_Decals->Draw(r);
    // The shadow volumes the transparent pass drew marked the stencil buffer.
    ShadowsDarkenScreen();
    env->SetView(view, *g_MainCamera);
    CMatrix identity;
    identity.SetIdentity();
    r->SetWorldMatrix(identity);
  }
  return stats;
}

void EndWorldViews() {
  if (g_Environment != nullptr) g_Environment->AdvanceFlareWindow();
}

void SetViewNightVision(bool on) {
  const int light = on && g_Lights != nullptr && g_Lights->NightVisionIndex != kNoLight ? g_Lights->NightVisionIndex : -1;
  g_EnvInstanceGlobals.ViewLight = light;
  if (g_DepthSortQueue != nullptr) g_DepthSortQueue->NightVisionView = light >= 0;
}

WorldViewStats DrawLevelFrame() {
  CRender* r = g_Render;
  g_LastClearColour = LevelClearColour();
  r->SetClearColour(g_LastClearColour);
  r->Clear(1);
  r->BeginScene();
  const WorldViewStats stats = DrawWorldView();
  EndWorldViews();
  if (g_GameClock != nullptr && g_GameClock->IsRunning()) AdvanceEffectsAfterViews();
  return stats;
}
