// The window system's input as the pump reads it, told to an observer in the
// words of an input script (see platform/dinput8/input_script.h), so that what
// a person plays can be written down and replayed: keys (by their SDL names,
// auto-repeats as "keyrepeat"), typed text, pointer motion, the three mouse
// buttons, the wheel and the focus.  The motion a pointer warp made by the
// program echoes back is not input and is not told.  Text with blanks at its
// ends cannot be written as a script line and is not told either; game
// controllers are read apart from the pump and are not told.  Main thread only.
#pragma once

#include "platform/win32/win_types.h"

// `event` is one script line without its frame number ("keydown W",
// "mousemove 10 20 1 0", ...).
using Win32InputObserver = void (*)(const char* event, void* context);
// Null stops the telling.
void Win32SetInputObserver(Win32InputObserver observer, void* context);
