// The id of the screen shown now (1 the front end, 14 in the game, 0 before
// the first): the screen manager switches it, the local players read it to
// know what their keys act on.  Main thread only.
#pragma once

extern int ScreenId;
