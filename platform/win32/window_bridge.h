// What the window stand-in shares with the other stand-ins of platform/ (the
// cursor functions, the input devices, event injection).  Not for game code.
#pragma once

#include <cstdint>

#include "platform/win32/win_types.h"

// The cursor as last reported: the window it was over (null: none yet) and
// its client point.
HWND Win32CursorWindow();
POINT Win32CursorClientPoint();
// Records a cursor move made by the program (SetCursorPos).
void Win32SetCursorClientPoint(HWND window, POINT client);
// The window holding the mouse capture (null: none), and setting it.
HWND Win32CaptureWindow();
void Win32SetCaptureWindow(HWND window);
// The first window created that still exists, or null.
HWND Win32FirstWindow();
// The SDL window id of a window (0 for an unknown handle).
std::uint32_t Win32SdlWindowId(HWND window);

// Pointer warps: a warp to client point (x, y) of a window makes the window
// system report a motion to that point, which is no movement of the mouse.
// Win32NoteWarp records the warp before it is made; Win32TakeWarpEcho answers
// true (once) for the motion event that lands on the recorded point.
void Win32NoteWarp(std::uint32_t sdlWindowId, int x, int y);
bool Win32TakeWarpEcho(std::uint32_t sdlWindowId, int x, int y);

// Full screen, for the Direct3D stand-in's full-screen devices: the window
// covers its display (the display's own mode is not changed) while its
// client area keeps the size asked for, the device's back buffer; the
// picture is drawn scaled into the window, centred, with black bars where
// the shapes differ, and the mouse is told in the client area's pixels.
// Leaving full screen gives the window that client size again.  False, with
// nothing changed, for an unknown window, when the window system refuses, or
// offscreen (there is no display to cover) unless a test allows it.
bool Win32SetFullScreen(void* sdlWindow, bool on, int clientWidth, int clientHeight);
// Whether the window is full screen.
bool Win32IsFullScreen(HWND window);
// Where the picture goes in a full-screen window's drawable (of the size
// given, rows from the top); false for a window that is not full screen.
bool Win32FullScreenPictureRect(void* sdlWindow, int drawableWidth, int drawableHeight, RECT* rect);
// Window pixels to client points and back; the same point unless the window
// is full screen.
POINT Win32WindowToClient(HWND window, int x, int y);
POINT Win32ClientToWindow(HWND window, POINT client);
// Tests: lets windows go full screen on the offscreen display too.
void Win32TestAllowOffscreenFullScreen(bool allow);
// Tells the input observer (see input_recording.h) of one event the pump
// translates; an echo of a warp is not passed here.
union SDL_Event;
void Win32ObserveInput(const SDL_Event& event);
