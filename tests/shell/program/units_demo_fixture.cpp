// halberd: own compile unit
#include "shell/program/units_demo_fixture.h"

#include "platform/win32/event_injection.h"
#include "shell/program/shell_state.h"
#include "shell/script/script_cutscene.h"

// Polls the cut-scene on each call and latches one key press and one ending, so a later cut-scene
// changes nothing.
void CutsceneSkip::Step(int frame) {
  const bool running = ScriptCutsceneRunning();
  if (running) seen_ = true;
  if (running && pressedAt_ < 0) {
    Win32InjectKey(MainWindow, "space", true);
    pressedAt_ = frame;
  }
  // Skipping this exact frame number would leave the key down: pressed at 10, released only at 12.
  if (pressedAt_ >= 0 && frame == pressedAt_ + 2) Win32InjectKey(MainWindow, "space", false);
  if (seen_ && !running && !over_) {
    over_ = true;
    playFrame_ = frame;
  }
}
