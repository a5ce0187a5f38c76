/*
 * Passes save and load requests on to the functions registered in the menus' services, and holds
 * the file name that one screen hands to the next. A service that is not set counts as a failed
 * request.
 */
#include "menus/screens/saved_games_link.h"

#include <cstring>

#include "foundation/system/not_built_yet.h"
#include "menus/menus_services.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_ids.h"

namespace {

char g_selected[256] = "";

}  // namespace

bool SaveGameToFile(const char* fileName, int flag) {
  const SaveGameFn save = GetMenusServices().SaveGame;
  if (save != nullptr) return save(fileName, flag);
  NotBuiltYet("saved games: writing a game");
  return false;
}

bool LoadGameFromFile(const char* fileName) {
  bool loaded = false;
  const LoadGameFn load = GetMenusServices().LoadGame;
  if (load != nullptr)
    loaded = load(fileName);
  else
    NotBuiltYet("saved games: reading a game");
  // The reader's failure shows the load-failed screen.
  if (!loaded) SetScreen(SCREEN_LOAD_FAILED);
  return loaded;
}

const char* SelectedSaveName() { return g_selected; }

// Copies the name, so the caller's buffer may go away afterwards. Null clears the selection, and a
// name over 255 characters is cut.
void SetSelectedSaveName(const char* fileName) {
  if (fileName == nullptr) fileName = "";
  std::strncpy(g_selected, fileName, sizeof g_selected - 1);
  g_selected[sizeof g_selected - 1] = '\0';
}
