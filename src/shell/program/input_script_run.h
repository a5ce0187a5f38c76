// The "--input FILE" run option: a recorded input script replayed into the
// game, each frame's events pushed and delivered to the game window before
// the frame runs (see platform/dinput8/input_script.h for the format).
#pragma once

#include <cstddef>
#include <string>

// Loads the script and makes the message loop run each frame through it;
// while the game's window is in the background (no frame runs then) the
// script's frames go on until one of its events (its "focus gained") reaches
// the window.  False with a message when the script cannot be read.  A null path runs an
// empty script: the frames are counted and the clocks can follow them (a run
// that records its input without replaying any).
bool StartInputScript(const char* path, std::string* error);
// Stops replaying (the loop runs plain frames again); the script's pads go.
void StopInputScript();
// Events of the script loaded (0 without one).
std::size_t InputScriptEvents();
// Holds the script where it stands: while held no event is played and the
// script's frame count does not move (the frames and the clocks run on).
// A session run holds its player's script until the player comes into play.
// Starting a script releases it.
void HoldInputScript(bool hold);
// Whether a script is loaded and every one of its events has been played.
bool InputScriptPlayedOut();
// Whether the script stands at one of its waits, and letting it go on.
bool InputScriptWaiting();
void InputScriptGoOn();
// With a script running, the clocks can follow the script instead of the real
// time: every scripted frame moves them on by `milliseconds` and every wait
// (Sleep) by its length, without waiting.  A replay then meets the same timed
// screens, fades and loading shows at the same frames on any machine, however
// fast it draws.  The sound device made while the clocks follow the script
// mixes by them too (into nothing): a sound plays for the frames its length
// covers.  0 gives the real clocks back.  Call after StartInputScript, before
// the program makes its sound device; StopInputScript also gives them back.
void SetInputScriptFrameTime(unsigned milliseconds);
