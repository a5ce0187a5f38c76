#include "shell/program/game_services.h"

#include "foundation/system/message_box.h"
#include "menus/menus_services.h"
#include "shell/endlevel/end_of_level.h"
#include "shell/game/saved_game_menus.h"
#include "units/factory/objective_map_readers.h"
#include "units/soldier/grunt_end_of_level.h"

namespace {

MenusServices MenusOfTheGame() {
  MenusServices s;
  s.SaveGame = SaveGameForMenus;
  s.LoadGame = LoadGameForMenus;
  s.DefaultSaveName = DefaultSaveNameForMenus;
  s.CeremonyStart = EndOfLevelStart;
  s.CeremonyStep = EndOfLevelStep;
  s.CeremonyDraw = DrawEndOfLevelScene;
  s.ReadMapUnitFacts = ReadObjectiveMapUnitFacts;
  s.PlayerSoldierPosition = ReadPlayerSoldierMapPosition;
  s.ReviewSoldiers = GruntReviewAccess();
  return s;
}

void (*g_edit)() = nullptr;

std::string Named(const char* subsystem, const char* member) {
  return member != nullptr ? std::string(subsystem) + "." + member : std::string();
}

}  // namespace

void InstallGameServices() {
  InstallMenusServices(MenusOfTheGame());
  if (g_edit != nullptr) g_edit();
}

std::string MissingGameService() {
  std::string missing = Named("menus", MissingMenusService());
  return missing;
}

bool CheckGameServices() {
  const std::string missing = MissingGameService();
  if (missing.empty()) return true;
  ErrorBox("The service %s is not installed", missing.c_str());
  return false;
}

void SetGameServicesEdit(void (*edit)()) { g_edit = edit; }
