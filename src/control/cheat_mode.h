// The cheat mode word (the command line's X switch, or the front end's
// unlock): with it the mouse is left where it is on the game screen and the
// controller rows can be bound.  Main thread only.
#pragma once

extern unsigned int CheatMode;
