// Connects the menus' save, load and confirmation screens to the game
// record: saving writes the running game as a ".sav" at once; loading
// reads one (the mission record then names its level for the menus), and
// the level change restores it; the save screen's default name is the
// mission record's.  These are the menus' services SaveGame, LoadGame and
// DefaultSaveName, installed at start-up (InstallGameServices).
#pragma once

// False without a game record or when the file was not written.
bool SaveGameForMenus(const char* fileName, int flag);
// False without a game record or when the file was not loaded.
bool LoadGameForMenus(const char* fileName);
// False without a mission record or when no free name fits.
bool DefaultSaveNameForMenus(char* out, int size);
