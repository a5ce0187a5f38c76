/*
 * Runs the developer keys that change what is seen: overlays, field of view, sun hour, free
 * camera, shadows, wire frame and frame stepping. The handlers take no arguments and look up the
 * scheduler, player camera 0, the environment or the render device afresh at each press, so no
 * pointer is held from one level to the next. The step actions read the current value, change it
 * and write it back through its owner. Frame stepping is the one state kept here, and it works
 * only if the in-game frame calls FrameSteppingAfterWorld after the world's step.
 */
#include "shell/devkeys/developer_display_actions.h"

#include <algorithm>

#include "control/player_camera.h"
#include "menus/screens/interface_scale.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "render/device/render.h"
#include "units/base/hlo_scheduler.h"
#include "foundation/maths/angles.h"
#include "world/animation/anim_object.h"
#include "world/cameras/movie_camera.h"
#include "world/cameras/movie_camera_record.h"
#include "world/effects/explosions.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/sky/sky.h"

namespace {

// Separate from the game's pause: with stepping on, the clock still runs between a resume and the
// end of the next world frame.
bool g_stepping = false;

// The pointer to member lets one helper serve three scheduler words; any non-zero value counts as
// on and becomes 0.
void Flip(std::uint32_t HLOScheduler::*word) {
  if (g_HLOScheduler != nullptr) g_HLOScheduler->*word = g_HLOScheduler->*word != 0 ? 0u : 1u;
}

void StepFieldOfView(float change) {
  CPlayerCamera* camera = g_PlayerCameras[0];
  CMovieCamera* manager = camera != nullptr ? camera->GetManager() : nullptr;
  if (manager == nullptr || manager->GetCameraRecord(camera->GetCamera()) == nullptr) return;
  const float fov = manager->GetFieldOfView(camera->GetCamera());
  // The clamp shortens the last step: 118 widened by 5 gives 120, and narrowing from there gives
  // 115.
  manager->SetFieldOfView(camera->GetCamera(),
                          std::clamp(fov + change, kNarrowestFieldOfView, kWidestFieldOfView));
}

void StepHour(float change) {
  // The hour is counted from the sky's present time, and the sum is handed over unclamped.
  CSky* sky = g_Environment != nullptr ? g_Environment->Sky : nullptr;
  if (sky != nullptr) sky->SetTimeOfDay(sky->GetTimeOfDay() + change);
}

// Arguments are fractions of kFreeCameraAxis, so 0.25 moves 25 units.
void ScrollFreeCamera(float forward, float side, float along) {
  CPlayerCamera* camera = g_PlayerCameras[0];
  CMovieCamera* manager = camera != nullptr ? camera->GetManager() : nullptr;
  if (manager == nullptr || camera->GetMode() != kFreeCameraMode) return;
  MovieCameraRecord* record = manager->GetCameraRecord(camera->GetCamera());
  if (record == nullptr) return;
  CVector3 position;
  manager->GetPosition(camera->GetCamera(), &position);
  const float pitch = record->Angles.x, yaw = record->Angles.y;
  // Pitch 0 keeps the forward and side moves level however steeply the camera looks; only the move
  // along the view uses the real pitch.
  AddDirection(&position, 0.0f, yaw, forward * kFreeCameraAxis);
  AddDirection(&position, 0.0f, yaw + 90.0f, side * kFreeCameraAxis);
  AddDirection(&position, pitch, yaw, along * kFreeCameraAxis);
  manager->SetPosition(camera->GetCamera(), position);
}

}  // namespace

void ScrollFreeCameraUp() { ScrollFreeCamera(0.25f, 0.0f, 0.0f); }
void ScrollFreeCameraDown() { ScrollFreeCamera(-0.25f, 0.0f, 0.0f); }
void ScrollFreeCameraLeft() { ScrollFreeCamera(0.0f, -0.25f, 0.0f); }
void ScrollFreeCameraRight() { ScrollFreeCamera(0.0f, 0.25f, 0.0f); }
void ScrollFreeCameraIn() { ScrollFreeCamera(0.0f, 0.0f, 1.0f); }
void ScrollFreeCameraOut() { ScrollFreeCamera(0.0f, 0.0f, -1.0f); }

// The device's shadow level steps 0, 1, 2 and round; only while the chosen
// mode has stencil bits (the shadows need them).
void ToggleShadows() {
  if (g_Render == nullptr || g_Render->GetStencilBits() == 0) return;
  g_Render->m_ShadowLevel = (g_Render->m_ShadowLevel + 1) % kShadowLevels;
}

// The first player's viewport between its own camera and the movie camera
// started last (the manager's active camera; none: the view stays).
void ToggleCameraState() {
  CPlayerCamera* camera = g_PlayerCameras[0];
  CMovieCamera* manager = camera != nullptr ? camera->GetManager() : nullptr;
  if (manager == nullptr) return;
  const int own = camera->GetCamera();
  // Whatever foreign camera holds viewport 0 counts as the movie view, so the way back needs no
  // memory of which one it was.
  if (manager->GetViewportCamera(0) != own) {
    manager->StartCamera(0, own);
    manager->ResetViewportBlend(0);
    return;
  }
  const int last = manager->GetActiveCamera();
  if (last < 0 || last == own || !manager->IsUsed(last)) return;
  manager->StartCamera(0, last);
}

void ToggleWireFrame() {
  // Read before the flag is flipped; read afterwards, the negation would give the animated objects
  // the old state.
  const bool on = !WireFrameOn();
  if (g_Environment != nullptr) g_Environment->SetRenderFlags(g_Environment->GetRenderFlags() ^ kWireFrameRenderFlag);
  g_AnimObjectGlobals.Wireframe = on;
}

bool WireFrameOn() { return g_Environment != nullptr && (g_Environment->GetRenderFlags() & kWireFrameRenderFlag) != 0; }

void ToggleSensesDisplay() { Flip(&HLOScheduler::debugViews); }
void ToggleEnemySensesDisplay() { Flip(&HLOScheduler::debugOtherSides); }
void TogglePlayerSensesDisplay() { Flip(&HLOScheduler::debugOwnSide); }

void WidenFieldOfView() { StepFieldOfView(kFieldOfViewStep); }
void NarrowFieldOfView() { StepFieldOfView(-kFieldOfViewStep); }

void ShortenShadows() { StepHour(-kShadowHourStep); }
void LengthenShadows() { StepHour(kShadowHourStep); }

void ToggleInterfaceScaling() { ToggleInterfaceScale(); }

void ToggleTimeSteps() {
  if (ScreenId != SCREEN_IN_GAME) return;
  if (g_stepping) {
    g_stepping = false;
    if (IsGamePaused()) SetGamePaused(0, 2);
  } else {
    g_stepping = true;
  }
}

bool FrameSteppingOn() { return g_stepping; }

void FrameSteppingAfterWorld(bool worldRan) {
  // The worldRan test leaves frames without a world step alone, and a game already paused is not
  // paused twice.
  if (g_stepping && worldRan && !IsGamePaused()) SetGamePaused(1, 2);
}

// Clears the mode only; a game that stepping has paused stays paused.
void ResetFrameStepping() { g_stepping = false; }
