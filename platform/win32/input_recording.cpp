/*
 * Turns SDL events into script lines and passes them to one registered observer. Each event is
 * formatted into a local buffer and told at once, so the observer must copy a line it wants to
 * keep. Events with no script form are dropped silently.
 */
#include "platform/win32/input_recording.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/win32/window_bridge.h"

namespace {

Win32InputObserver g_observer = nullptr;
void* g_context = nullptr;

// Does not check for null; Win32ObserveInput returns early when no observer is set.
void Tell(const char* line) { g_observer(line, g_context); }

// The mouse button number of a script (0 left, 1 right, 2 middle), -1 other.
int ScriptButton(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

bool BlankAt(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void Win32SetInputObserver(Win32InputObserver observer, void* context) {
  g_observer = observer;
  g_context = context;
}

void Win32ObserveInput(const SDL_Event& e) {
  if (g_observer == nullptr) return;
  char line[96];
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // The name comes from the physical key, not the layout, and is the kind that Win32InjectKey
      // looks up. Keys SDL has no name for are skipped.
      const char* name = SDL_GetScancodeName(e.key.keysym.scancode);
      if (name == nullptr || name[0] == 0) return;
      const char* kind = e.type == SDL_KEYUP ? "keyup" : (e.key.repeat ? "keyrepeat" : "keydown");
      std::snprintf(line, sizeof line, "%s %s", kind, name);
      Tell(line);
      return;
    }
    case SDL_TEXTINPUT: {
      const std::size_t n = std::strlen(e.text.text);
      // The length test comes first, so that n - 1 cannot wrap on empty text.
      if (n == 0 || BlankAt(e.text.text[0]) || BlankAt(e.text.text[n - 1])) return;
      std::snprintf(line, sizeof line, "text %s", e.text.text);
      Tell(line);
      return;
    }
    case SDL_MOUSEMOTION:
      std::snprintf(line, sizeof line, "mousemove %d %d %d %d", e.motion.x, e.motion.y, e.motion.xrel,
                    e.motion.yrel);
      Tell(line);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = ScriptButton(e.button.button);
      // Extra buttons have no script number.
      if (button < 0) return;
      std::snprintf(line, sizeof line, "%s %d", e.type == SDL_MOUSEBUTTONDOWN ? "mousedown" : "mouseup", button);
      Tell(line);
      return;
    }
    case SDL_MOUSEWHEEL: {
      // Limited to -100..100, so a turn of 250 is told as "wheel 100"; a purely horizontal turn
      // has y 0 and is not told.
      const int notches = e.wheel.y < -100 ? -100 : (e.wheel.y > 100 ? 100 : e.wheel.y);
      if (notches == 0) return;
      std::snprintf(line, sizeof line, "wheel %d", notches);
      Tell(line);
      return;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Tell("focus gained");
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Tell("focus lost");
      return;
    default:
      return;
  }
}
