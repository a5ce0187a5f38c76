// Slot 455: a movie-camera move that a vehicle rides along with.  Movie
// camera `value` starts in the first viewport, and for `time` ms the
// vehicle is put each frame on the ground below the camera's position.  The
// move runs as a removable timed callback (a cut-scene's skip clears it), on
// the real clock while a cut-scene runs (the camera follows that clock then).
#include <cstdint>

#include "shell/script/script_cutscene.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "world/cameras/movie_camera.h"
#include "world/objects/chlo.h"
#include "world/timing/timed_callback_list.h"

namespace {

// The vehicle of params[0] on the ground below camera params[1].
void FollowCamera(TimedCallbackEntry* entry) {
  CHLO* vehicle = ScriptFindObject(static_cast<std::int32_t>(entry->params[0]));
  const int camera = static_cast<int>(entry->params[1]);
  if (vehicle == nullptr || vehicle->Kind != HLO_VEHICLE || g_MovieCamera == nullptr || !g_MovieCamera->IsUsed(camera))
    return;
  CVector3 at;
  g_MovieCamera->GetPosition(camera, &at);
  vehicle->PlaceAt(at, 0, 0, 0, 0);
}

}  // namespace

namespace script_slot {

void VehicleMoveWithCamera(int32_t id, int32_t time, int32_t value) {
  const CHLO* vehicle = ScriptFindObject(id);
  if (vehicle == nullptr || vehicle->Kind != HLO_VEHICLE || time < 0 || g_TimedCallbacks == nullptr ||
      g_MovieCamera == nullptr || value < 0 || value >= kMaxMovieCameras || !g_MovieCamera->IsUsed(value))
    return;
  g_MovieCamera->SetActiveCamera(value);
  g_MovieCamera->StartCamera(0, value);
  TimedCallbackRequest request;
  request.callback = FollowCamera;
  request.flags = TCF_EXPIRES | TCF_REMOVABLE | (ScriptCutsceneRunning() ? TCF_REAL_CLOCK : 0u);
  request.lifetime = static_cast<std::uint32_t>(time);
  request.params[0] = static_cast<std::uint32_t>(id);
  request.params[1] = static_cast<std::uint32_t>(value);
  g_TimedCallbacks->Post(request);
}

}  // namespace script_slot
