#include "shell/devkeys/developer_display_actions.h"

#include <algorithm>

#include "control/player_camera.h"
#include "menus/screens/interface_scale.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "units/base/hlo_scheduler.h"
#include "world/cameras/movie_camera.h"
#include "world/effects/explosions.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/sky/sky.h"

namespace {

bool g_stepping = false;

void Flip(std::uint32_t HLOScheduler::*word) {
  if (g_HLOScheduler != nullptr) g_HLOScheduler->*word = g_HLOScheduler->*word != 0 ? 0u : 1u;
}

void StepFieldOfView(float change) {
  CPlayerCamera* camera = g_PlayerCameras[0];
  CMovieCamera* manager = camera != nullptr ? camera->GetManager() : nullptr;
  if (manager == nullptr || manager->GetCameraRecord(camera->GetCamera()) == nullptr) return;
  const float fov = manager->GetFieldOfView(camera->GetCamera());
  manager->SetFieldOfView(camera->GetCamera(),
                          std::clamp(fov + change, kNarrowestFieldOfView, kWidestFieldOfView));
}

void StepHour(float change) {
  CSky* sky = g_Environment != nullptr ? g_Environment->Sky : nullptr;
  if (sky != nullptr) sky->SetTimeOfDay(sky->GetTimeOfDay() + change);
}

}  // namespace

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
  if (g_stepping && worldRan && !IsGamePaused()) SetGamePaused(1, 2);
}

void ResetFrameStepping() { g_stepping = false; }
