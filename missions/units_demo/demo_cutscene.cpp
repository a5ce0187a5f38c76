#include "demo_cutscene.h"

#include "units_demo.h"

namespace units_demo {

namespace {

// Everything the cut-scene changed goes back; the game's cut-scene end
// starts the clock again and raises event 18.
void FinishCutscene() {
  const ScriptFunctionTable& t = *g_Table;
  t.TimerClearCallbacks();
  t.CameraReturnToPlayer(0);
  t.MovieCamerasStopAll();
  t.LetterboxHide();
  t.AIEnable();
  t.PlayerControlEnable(1);
  t.CutsceneEnd();
}

void TimedFinish(const ScriptTimedEvent*) { FinishCutscene(); }

// Shot n (the post's first parameter): its camera, with the subtitle on the
// last; then the next shot, or the finish, after the shot's time.
void TimedShot(const ScriptTimedEvent* e) {
  if (e == nullptr || e->param1 < 0 || e->param1 >= kCutsceneShots) return;
  const ScriptFunctionTable& t = *g_Table;
  const intptr_t shot = e->param1;
  t.MovieCameraStart(0, kCutsceneCameras[shot]);
  if (shot == kCutsceneShots - 1) {
    t.SubtitleShow(kTextSubtitle, kSubtitleMs);
    t.TimerPostCallback(TimedFinish, 0, 0, static_cast<float>(kShotMs));
  } else {
    t.TimerPostCallback(TimedShot, shot + 1, 0, static_cast<float>(kShotMs));
  }
}

}  // namespace

void StartCutscene() {
  const ScriptFunctionTable& t = *g_Table;
  t.CutsceneStart();
  t.PlayerControlEnable(0);
  t.LetterboxShow();
  t.TimerPostCallback(TimedShot, 0, 0, 0.0f);
}

void CheckCutsceneSkip() {
  if (g_Table->CutsceneCheckSkip() == 1) FinishCutscene();
}

}  // namespace units_demo
