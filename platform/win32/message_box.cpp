/*
 * Turns a box request into an answer code. An installed hook comes first and its answer goes back
 * unchanged; otherwise the box goes to the display callback, or to SDL's dialog when no callback
 * is set. A display answers with an index into the button list, which is then mapped to that
 * button's code, and an index outside the list gives the default answer. The settings are atomics
 * shared by all callers.
 */
#include "platform/win32/message_box.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/win32/window.h"

namespace {
// constinit sets these before any dynamic initialiser runs, so a box raised from a static
// constructor already sees valid values.
constinit std::atomic<MessageBoxHook> gMessageBoxHook{nullptr};
constinit std::atomic<void*> gMessageBoxHookContext{nullptr};
constinit std::atomic<bool> gMessageBoxEcho{true};
constinit std::atomic<HWND> gActiveWindow{nullptr};
constinit std::atomic<MessageBoxDisplay> gDisplay{nullptr};
constinit std::atomic<void*> gDisplayContext{nullptr};

// The answer of a box nobody is there to press: the one that lets the
// program carry on.
int DefaultAnswer(UINT type) {
  // Icons and options share the word with the button set: 0x14 is MB_YESNO with MB_ICONHAND, and
  // the mask leaves 4.
  switch (type & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL:
      return IDOK;
    case MB_ABORTRETRYIGNORE:
      return IDIGNORE;
    case MB_YESNOCANCEL:
    case MB_YESNO:
      return IDYES;
    default:
      return IDCANCEL;
  }
}

// Whether boxes can be put on a screen: the video system is up on a driver
// that shows windows to someone.
bool BoxesCanBeShown() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// SDL's message box, over the owner's window when it has one.
int SdlDisplay(HWND owner, const char* text, const char* caption, UINT type,
               const std::vector<MessageBoxButton>& buttons, void*) {
  if (!BoxesCanBeShown()) return -1;
  std::vector<SDL_MessageBoxButtonData> data;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    Uint32 flags = 0;
    if (buttons[i].enter) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (buttons[i].escape) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    // The button's id is its index, not its answer, because SDL hands back the id and MessageBoxA
    // looks the answer up by index.
    data.push_back(SDL_MessageBoxButtonData{flags, static_cast<int>(i), buttons[i].text});
  }
  Uint32 icon = SDL_MESSAGEBOX_INFORMATION;
  // The whole icon field is compared, not single bits: MB_ICONEXCLAMATION (0x30) contains the bit
  // of MB_ICONHAND (0x10). Other icons stay at information.
  if ((type & MB_ICONMASK) == MB_ICONHAND) icon = SDL_MESSAGEBOX_ERROR;
  if ((type & MB_ICONMASK) == MB_ICONEXCLAMATION) icon = SDL_MESSAGEBOX_WARNING;
  const SDL_MessageBoxData box{icon, static_cast<SDL_Window*>(Win32SdlWindow(owner)), caption, text,
                               static_cast<int>(data.size()), data.data(), nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    // Only the first failure is printed; each one returns -1, which makes MessageBoxA give the
    // default answer.
    static bool told = false;
    if (!told) std::fprintf(stderr, "message box: cannot be shown (%s)\n", SDL_GetError());
    told = true;
    return -1;
  }
  return pressed;
}
}  // namespace

std::vector<MessageBoxButton> MessageBoxButtons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK", true, false}, {IDCANCEL, "Cancel", false, true}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "Abort", true, false}, {IDRETRY, "Retry", false, false}, {IDIGNORE, "Ignore", false, false}};
    case MB_YESNOCANCEL:
      return {{IDYES, "Yes", true, false}, {IDNO, "No", false, false}, {IDCANCEL, "Cancel", false, true}};
    // With no Cancel in the set, no button is tied to Escape.
    case MB_YESNO: return {{IDYES, "Yes", true, false}, {IDNO, "No", false, false}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry", true, false}, {IDCANCEL, "Cancel", false, true}};
    default: return {{IDOK, "OK", true, true}};
  }
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (!text) text = "";
  if (!caption) caption = "Error";
  if (gMessageBoxEcho.load()) std::fprintf(stderr, "[message box] %s: %s\n", caption, text);
  MessageBoxHook hook = gMessageBoxHook.load();
  if (hook) return hook(owner, text, caption, type, gMessageBoxHookContext.load());
  const std::vector<MessageBoxButton> buttons = MessageBoxButtons(type);
  MessageBoxDisplay display = gDisplay.load();
  const int pressed = display != nullptr ? display(owner, text, caption, type, buttons, gDisplayContext.load())
                                         : SdlDisplay(owner, text, caption, type, buttons, nullptr);
  // For Yes/No, index 1 gives IDNO, while -1 falls through to the default, IDYES.
  if (pressed >= 0 && pressed < static_cast<int>(buttons.size())) return buttons[pressed].answer;
  return DefaultAnswer(type);
}

HWND GetActiveWindow() { return gActiveWindow.load(); }
void SetActiveWindowForBoxes(HWND window) { gActiveWindow.store(window); }

void SetMessageBoxHook(MessageBoxHook hook, void* context) {
  // The context is stored before the hook and MessageBoxA loads them the other way round, so a
  // caller that sees the new hook also finds its context in place.
  gMessageBoxHookContext.store(context);
  gMessageBoxHook.store(hook);
}

void SetMessageBoxEcho(bool echo) { gMessageBoxEcho.store(echo); }

void SetMessageBoxDisplay(MessageBoxDisplay display, void* context) {
  // Same order as for the hook, for the same reason.
  gDisplayContext.store(context);
  gDisplay.store(display);
}
