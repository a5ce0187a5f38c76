// A key tapped from a watch on every frame of a whole-program run: pressed
// at once and let go on the second frame after, one key at a time.
#pragma once

#include "platform/win32/event_injection.h"
#include "shell/program/shell_state.h"

struct KeyTap {
  void Press(const char* key) {
    Win32InjectKey(MainWindow, key, true);
    held = key;
    heldFrames = 0;
  }
  // Once a frame, before the watch acts.
  void Step() {
    if (held != nullptr && ++heldFrames >= 2) {
      Win32InjectKey(MainWindow, held, false);
      held = nullptr;
    }
  }
  bool Held() const { return held != nullptr; }

  const char* held = nullptr;
  int heldFrames = 0;
};
