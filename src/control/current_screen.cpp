/*
 * Defines the one shared screen id, 0 until something writes it.
 */
#include "control/current_screen.h"

int ScreenId = 0;
