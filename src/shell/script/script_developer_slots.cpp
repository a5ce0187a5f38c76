// Slots 453 and 454: the developer keys' field-of-view actions, run for the
// script (the first player camera a step narrower or wider).
#include <cstdint>

#include "control/player_camera.h"
#include "shell/devkeys/developer_display_actions.h"
#include "shell/script/script_function_table.h"
#include "world/cameras/movie_camera.h"

namespace script_slot {

void CameraFieldOfViewNarrow(void) { NarrowFieldOfView(); }

// The field of view after the step, in whole degrees (0 without a camera).
int32_t CameraFieldOfViewWiden(void) {
  WidenFieldOfView();
  const CPlayerCamera* camera = g_PlayerCameras[0];
  const CMovieCamera* manager = camera != nullptr ? camera->GetManager() : nullptr;
  if (manager == nullptr || manager->GetCameraRecord(camera->GetCamera()) == nullptr) return 0;
  return static_cast<int32_t>(manager->GetFieldOfView(camera->GetCamera()));
}

}  // namespace script_slot
