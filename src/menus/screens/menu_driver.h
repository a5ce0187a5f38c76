// What the frame calls of the menu layer besides the screen manager: the
// menu layer's visible word and the splash step.  Main thread only.
#pragma once

// The menu layer's visible word (the screen lock is the screen manager's).
void SetMenuLayerVisible(int visible);
int IsMenuLayerVisible();

// The splash step of FRAME_SPLASH (the exit splash, which closes the
// program when it is over).  Answers 0.
int RunSplashStep();
