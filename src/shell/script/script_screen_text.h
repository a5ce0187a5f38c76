// The texts a mission script puts on the screen outside the menus: the
// movie text lines of its cut-scenes (typed out by text boxes over the
// screen-text list), the message text the soldier screen shows and the
// subtitle line.  The in-game frame types the lines each frame; the render
// frame draws the message and the subtitle.  Level shut-down frees the
// lines.  Main thread only.
#pragma once

#include <cstdint>

inline constexpr int kMovieTextLines = 4;
inline constexpr int kScriptMessageChars = 256;

class CTextBox;

// Movie text line n (made on first use over the game's screen-text list),
// or null outside 0..3 or without the list.
CTextBox* ScriptMovieTextLine(int line);
// Types and shows every movie text line (once a frame).
void UpdateScriptMovieText();
// Frees the lines (level shut-down).
void FreeScriptMovieText();
// Empties every movie text line that exists of its shown and queued lines
// (leaving the mission review).
void ClearScriptMovieText();

// The message text of slot 389 (empty for none) and its draw step: on the
// soldier screen, in the second message rectangle, an alpha pulsing with
// the game time; cleared after it was drawn.
const char* ScriptMessageText();
void SetScriptMessageText(const char* text);
void DrawScriptMessageText();

// The subtitle line of slot 391 while its time lasts: white text centred in
// the middle eight tenths of the screen, from three quarters down.
void DrawScriptSubtitle();
