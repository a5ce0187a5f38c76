// The size of the render target in pixels: the back buffer's, else the full
// viewport's (0 without a render object).  Main thread only.
#pragma once

int ScreenWidth();
int ScreenHeight();
