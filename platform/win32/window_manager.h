// Whether a window system runs a window manager, for the window stand-in's
// full screen: on an X display without one nobody acts on a window's wish
// to cover the display.  Platform-internal.
#pragma once

// False when the SDL window (an SDL_Window*) lies on an X display where no
// window manager says it runs (the root window's _NET_SUPPORTING_WM_CHECK
// names none); true on other window systems and whenever it cannot tell.
bool Win32WindowManagerRuns(void* sdlWindow);
