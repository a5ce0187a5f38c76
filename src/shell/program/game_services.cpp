#include "shell/program/game_services.h"

#include "control/control_services.h"
#include "control/soldier_control_services.h"
#include "control/units_control_services.h"
#include "foundation/system/message_box.h"
#include "menus/menus_services.h"
#include "menus/screens/menus_control_services.h"
#include "menus/records/grunt_review_access.h"
#include "menus/screen_world_services.h"
#include "menus/units_menus_services.h"
#include "net/net_services.h"
#include "render/render_services.h"
#include "shell/multiplayer/mp_game_services.h"
#include "shell/endlevel/end_of_level.h"
#include "shell/game/saved_game_menus.h"
#include "shell/program/program_control_services.h"
#include "sound/sound_effects_hooks.h"
#include "menus/screens/objective_map_readers.h"
#include "units/units_services.h"
#include "world/engine_services.h"
#include "world/world_services.h"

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

ControlServices ControlOfTheGame() {
  ControlServices s;
  // What the soldiers answer: the camera's target, the player input
  // message, a door after an unlock, a soldier hearing a shot.
  FillSoldierControlServices(&s);
  // The screens the players' keys bring up; the mission plug-in, the fonts
  // and the interface sprites.
  FillMenusControlServices(&s);
  FillProgramControlServices(&s);
  return s;
}

// The local players, their cameras and views, the lock table; the screens.
UnitsServices UnitsOfTheGame() {
  UnitsServices s;
  FillUnitsControlServices(&s);
  FillUnitsMenusServices(&s);
  return s;
}

// The engine's members, the sound's and the screen overlays'.
WorldServices WorldOfTheGame() {
  WorldServices s;
  FillEngineWorldServices(&s);
  FillSoundWorldServices(&s);
  FillScreenWorldServices(&s);
  return s;
}

// The light table's lights after a device reset.
RenderServices RenderOfTheGame() {
  RenderServices s;
  FillEngineRenderServices(&s);
  return s;
}

NetServices NetOfTheGame() {
  NetServices s;
  FillMultiplayerServices(&s);
  return s;
}

void (*g_edit)() = nullptr;

std::string Named(const char* subsystem, const char* member) {
  return member != nullptr ? std::string(subsystem) + "." + member : std::string();
}

}  // namespace

void InstallGameServices() {
  InstallMenusServices(MenusOfTheGame());
  InstallControlServices(ControlOfTheGame());
  InstallUnitsServices(UnitsOfTheGame());
  InstallNetServices(NetOfTheGame());
  InstallWorldServices(WorldOfTheGame());
  InstallRenderServices(RenderOfTheGame());
  if (g_edit != nullptr) g_edit();
}

std::string MissingGameService() {
  std::string missing = Named("menus", MissingMenusService());
  if (missing.empty()) missing = Named("control", MissingControlService());
  if (missing.empty()) missing = Named("units", MissingUnitsService());
  if (missing.empty()) missing = Named("net", MissingNetService());
  if (missing.empty()) missing = Named("world", MissingWorldService());
  if (missing.empty()) missing = Named("render", MissingRenderService());
  return missing;
}

bool CheckGameServices() {
  const std::string missing = MissingGameService();
  if (missing.empty()) return true;
  ErrorBox("The service %s is not installed", missing.c_str());
  return false;
}

void SetGameServicesEdit(void (*edit)()) { g_edit = edit; }
