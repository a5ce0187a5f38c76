// halberd: own compile unit
// (the names the X headers define must not meet the other files')
#include "platform/win32/window_manager.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool Win32WindowManagerRuns(void* sdlWindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (sdlWindow == nullptr || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
      info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
    return true;
  // A window manager that keeps the desktop's conventions names its own
  // check window in this property of the root window.
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int read = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                      &format, &count, &after, &data);
  const bool named = read == Success && type == XA_WINDOW && format == 32 && count == 1 && data != nullptr;
  if (data != nullptr) XFree(data);
  return named;
}
