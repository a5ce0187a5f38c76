/*
 * Builds SDL events by hand and puts them on SDL's event queue. An injecting call resolves its
 * window to an SDL window id, gives up with false when that is 0, fills a zeroed event and hands
 * it to Push. Key names are first turned into scan codes and then take the scan code path. The
 * modifier state is shared by all key calls and lasts between them, so a test that leaves a
 * modifier down must release or reset it.
 */
#include "platform/win32/event_injection.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/win32/window.h"
#include "platform/win32/window_bridge.h"

namespace {

// Modifier keys injected so far and not released.
Uint16 gModifiers = KMOD_NONE;

// Left and right keys have separate bits, so releasing one Shift leaves the other held.
Uint16 ModifierOf(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_LCTRL: return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL: return KMOD_RCTRL;
    case SDL_SCANCODE_LSHIFT: return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return KMOD_RSHIFT;
    case SDL_SCANCODE_LALT: return KMOD_LALT;
    case SDL_SCANCODE_RALT: return KMOD_RALT;
    default: return KMOD_NONE;
  }
}

// The SDL window id events for `window` carry (null: the first window); 0
// when there is none.
Uint32 TargetId(HWND window) {
  if (!window) window = Win32FirstWindow();
  return window ? Win32SdlWindowId(window) : 0;
}

bool Push(SDL_Event& e) {
  // Without SDL's event subsystem there is no queue to push to. SDL_PushEvent answers 1 when
  // queued, 0 when an event filter dropped it and a negative number on error, so only 1 counts as
  // success.
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return false;
  return SDL_PushEvent(&e) == 1;
}

// The button number SDL gives mouse button 0 left, 1 right, 2 middle.
Uint8 SdlButton(int button) {
  // There is no range check here; the caller must already have limited the button to 0..2.
  static constexpr Uint8 kButtons[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
  return kButtons[button];
}

}  // namespace

bool Win32InjectScancode(HWND window, int sdlScancode, bool down, bool repeat) {
  const Uint32 id = TargetId(window);
  if (id == 0 || sdlScancode <= SDL_SCANCODE_UNKNOWN || sdlScancode >= SDL_NUM_SCANCODES) return false;
  const SDL_Scancode code = static_cast<SDL_Scancode>(sdlScancode);
  const Uint16 mod = ModifierOf(code);
  // Updated before the event is built, so a Left Ctrl press carries its own bit in the modifiers
  // and its release no longer does.
  if (down) gModifiers |= mod;
  else gModifiers &= static_cast<Uint16>(~mod);
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = id;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  e.key.keysym.mod = gModifiers;
  return Push(e);
}

bool Win32IsKeyName(const char* sdlKeyName) {
  return sdlKeyName != nullptr && SDL_GetScancodeFromName(sdlKeyName) != SDL_SCANCODE_UNKNOWN;
}

bool Win32InjectKey(HWND window, const char* sdlKeyName, bool down, bool repeat) {
  if (!sdlKeyName) return false;
  const SDL_Scancode code = SDL_GetScancodeFromName(sdlKeyName);
  if (code == SDL_SCANCODE_UNKNOWN) return false;
  return Win32InjectScancode(window, code, down, repeat);
}

bool Win32InjectText(HWND window, const char* utf8) {
  const Uint32 id = TargetId(window);
  if (id == 0 || !utf8) return false;
  // SDL delivers long text in pieces of at most 31 bytes, cut between characters.
  const std::size_t length = std::strlen(utf8);
  std::size_t at = 0;
  // An empty string queues nothing and still answers true.
  while (at < length) {
    std::size_t n = length - at;
    if (n > SDL_TEXTINPUTEVENT_TEXT_SIZE - 1) {
      // The byte after the cut must not be a UTF-8 continuation byte. With a two-byte character at
      // bytes 30 and 31, n goes from 31 back to 30 and the character opens the next piece.
      n = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
      while (n > 0 && (static_cast<unsigned char>(utf8[at + n]) & 0xC0) == 0x80) --n;
      // Only malformed text, with no character start in reach, gets here; a full piece is taken so
      // that the loop still advances.
      if (n == 0) n = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
    }
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id;
    std::memcpy(e.text.text, utf8 + at, n);
    e.text.text[n] = 0;
    // Pieces queued before a failure stay queued.
    if (!Push(e)) return false;
    at += n;
  }
  return true;
}

bool Win32InjectMouseMotion(HWND window, int x, int y, int dx, int dy) {
  const Uint32 id = TargetId(window);
  if (id == 0) return false;
  // The window's own pixels (a full-screen window scales its client area).
  const POINT at = Win32ClientToWindow(window ? window : Win32FirstWindow(), POINT{x, y});
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = id;
  e.motion.x = at.x;
  e.motion.y = at.y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return Push(e);
}

bool Win32InjectMouseButton(HWND window, int button, bool down) {
  const Uint32 id = TargetId(window);
  if (id == 0 || button < 0 || button > 2) return false;
  // The caller gives no point, so the current cursor position is used, converted to window pixels
  // as for motion.
  const POINT at = Win32ClientToWindow(window ? window : Win32FirstWindow(), Win32CursorClientPoint());
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = id;
  e.button.button = SdlButton(button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = at.x;
  e.button.y = at.y;
  return Push(e);
}

bool Win32InjectMouseWheel(HWND window, int notches) {
  const Uint32 id = TargetId(window);
  if (id == 0) return false;
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = id;
  e.wheel.y = notches;
  e.wheel.preciseY = static_cast<float>(notches);
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return Push(e);
}

bool Win32InjectFocus(HWND window, bool gained) {
  const Uint32 id = TargetId(window);
  if (id == 0) return false;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id;
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  return Push(e);
}

void Win32ResetInjectedModifiers() { gModifiers = KMOD_NONE; }
