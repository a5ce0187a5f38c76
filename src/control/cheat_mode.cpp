/*
 * Defines the shared cheat mode word, which starts out at zero.
 */
#include "control/cheat_mode.h"

unsigned int CheatMode = 0;
