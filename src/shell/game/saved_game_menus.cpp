/*
 * Forwards the menus' requests to the global game or mission record, answering false while that
 * record is null.
 */
#include "shell/game/saved_game_menus.h"

#include "shell/game/game.h"
#include "shell/mission/mission.h"

bool SaveGameForMenus(const char* fileName, int flag) {
  if (g_Game == nullptr) return false;
  return g_Game->SaveToFile(fileName, flag);
}

// The menus read the loaded mission record's level names themselves.
bool LoadGameForMenus(const char* fileName) { return g_Game != nullptr && g_Game->LoadFromFile(fileName); }

bool DefaultSaveNameForMenus(char* out, int size) {
  // The size is tested before the cast, which would turn a negative one huge.
  return g_Mission != nullptr && size > 0 && g_Mission->MakeDefaultSaveName(out, static_cast<std::size_t>(size));
}
