// What the save, load and confirmation screens call of the saved games:
// writing the running game into a ".sav" and reading one back.  The game
// record's own writer and reader come with their issue; until then each
// call reports "not built yet" and fails.  The writer and reader are the
// menus' services (menus/menus_services.h).
// Main thread only.
#pragma once

#include "menus/menus_services.h"

// Writes the game under a file name; true when the file was written.
bool SaveGameToFile(const char* fileName, int flag);
// Reads the game from a file; true when it was loaded.  A failed load
// switches to the load-failed screen itself.
bool LoadGameFromFile(const char* fileName);

// The file name of the save screen's selected row (with ".sav"), which the
// overwrite confirmation saves under.
const char* SelectedSaveName();
void SetSelectedSaveName(const char* fileName);
