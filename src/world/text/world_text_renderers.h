// The two world-text renderers: text boxes over the game's screen text, the
// first in the first style (at 0.08, 0.5) and the second in the second (at
// 0.08, 0.9; the one for captions).  Game start makes them, each level's
// end empties them, game shut-down frees them; the render frame types and
// shows their lines while the game clock runs.  Main thread only.
#pragma once

class CTextBox;

inline constexpr int kWorldTextRenderers = 2;

// Null outside the game's life.
extern CTextBox* g_WorldTextRenderers[kWorldTextRenderers];

// Types and shows the lines of each renderer there is (into the screen text,
// which draws them).
void DrawWorldTextRenderers();
// Empties each renderer there is of its shown and queued lines.
void ClearWorldTextRenderers();
