// Seeds of the saved-game reader: games saved by the game's own writer on
// the units level, headless as the program's tests start it ("-d Units.loa"
// in a copy of the game's data folder, on fixed 33 ms frames).  Written:
//   units_start.sav    the level a few frames after its start;
//   units_played.sav   after some play: a soldier killed (his corpse and
//                      gore), an item dropped, a charge armed on the ground,
//                      a strike called (its timed callbacks pending);
//   units_won.sav      the same game with the mission won (the header and the
//                      mission record only);
//   units_version15.sav  the played game marked with another format version;
//   units_demo.sav     the units demo's mission ("UnitsDemo.dll"), with its
//                      plug-in's state and objectives.
// A save that cannot be built stops the build step: the target would
// otherwise start from nothing of the units level.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/time/timer.h"
#include "platform/win32/library.h"
#include "platform/win32/message_box.h"
#include "platform/win32/registry.h"
#include "platform/win32/window.h"
#include "seed_writer.h"
#include "shell/frame/run_frame.h"
#include "shell/game/game.h"
#include "shell/level/level_cycle.h"
#include "shell/level/mission_plugin.h"
#include "shell/mission/mission.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/program/command_line.h"
#include "shell/program/game_initialise.h"
#include "shell/program/main_window.h"
#include "shell/program/shell_state.h"
#include "shell/script/script_unit_items.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"
#include "world/objects/chlo_manager.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "shell_saved_game";
constexpr std::uint32_t kFrameMs = 33;

int g_savedGameSeedBoxes = 0;
// The copy of the data folder the game runs in (removed at the end).
fs::path g_savedGameSeedWork;

void RemoveWorkFolder() {
  std::error_code ec;
  fs::current_path(fs::temp_directory_path(), ec);
  if (!g_savedGameSeedWork.empty()) fs::remove_all(g_savedGameSeedWork, ec);
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "saved-game seeds: %s\n", why.c_str());
  RemoveWorkFolder();
  std::exit(1);
}

void RunFrames(int n) {
  for (int i = 0; i < n; ++i) RunFrame();
}

std::vector<std::uint8_t> BuiltSave(const char* what) {
  if (g_Game == nullptr || !g_Game->Build()) Fail(std::string("the ") + what + " could not be saved");
  return g_Game->Buffer();
}

// The game's soldiers of one side that live and carry things.
std::vector<CHLOGrunt*> LivingSoldiers(int side) {
  std::vector<CHLOGrunt*> out;
  for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next) {
    auto* s = static_cast<CHLOGrunt*>(o);
    if (s->IsUnit() && s->health > 0.0f && s->inventory != nullptr && s->vehicle == nullptr) out.push_back(s);
  }
  return out;
}

// Play that fills the sections a fresh level leaves empty; answers what
// could not be done ("" all).
std::string Play() {
  std::string missing;
  const std::vector<CHLOGrunt*> squad = LivingSoldiers(0);
  const std::vector<CHLOGrunt*> enemies = LivingSoldiers(1);
  if (squad.size() < 2 || enemies.empty()) return "too few soldiers";
  CHLOGrunt* leader = squad[0];
  // A soldier drops something he carries.
  bool dropped = false;
  for (int i = 0; i < 25 && !dropped; ++i) {
    CInventoryItem* item = squad[1]->inventory[i];
    if (item != nullptr && item != squad[1]->itemInHand && !item->IsGrenade())
      dropped = squad[1]->DropItem(item, 1) != 0;
  }
  if (!dropped) missing += " drop";
  // A strike called with the leader's weapon, far from everyone.
  if (CallStrike(leader->itemInHand, CVector3{-3000.0f, 0.0f, 3000.0f}, leader) < 0) missing += " strike";
  if (PlaceArmedCharge(CVector3{-2000.0f, 0.0f, -2000.0f}) < 0) missing += " charge";
  // An enemy killed by the leader: a corpse and gore.
  enemies[0]->ApplyDamage(0.0f, 0, 10000, 0, leader, leader->itemInHand);
  RunFrames(45);
  if (enemies[0]->health > 0.0f) missing += " kill";
  return missing;
}

}  // namespace

int main(int argc, char** argv) {
  if (!seeds::Start(argc, argv)) return 2;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("LP_NUM_THREADS", "0", 0);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  SetMessageBoxEcho(false);
  SetMessageBoxHook(
      [](HWND, const char* text, const char* caption, UINT, void*) {
        std::fprintf(stderr, "saved-game seeds: message box %s: %s\n", caption, text);
        ++g_savedGameSeedBoxes;
        return IDOK;
      },
      nullptr);

  // The game writes into the folder it runs in: a copy of the data folder,
  // and a registry of its own.
  std::error_code ec;
  const fs::path work = fs::temp_directory_path() / "halberd_saved_game_seeds";
  g_savedGameSeedWork = work;
  fs::remove_all(work, ec);
  fs::create_directories(work / "registry", ec);
  fs::copy(HALBERD_GAME_DATA_DIR, work / "game", fs::copy_options::recursive, ec);
  if (ec) Fail("cannot copy " + std::string(HALBERD_GAME_DATA_DIR) + ": " + ec.message());
  SetRegistryFolder((work / "registry").c_str());
  fs::current_path(work / "game");
  Win32AddLibraryFolder(HALBERD_PLUGIN_DIR);

  if (!CreateMainWindow(nullptr, 0)) Fail("no window");
  ParseCommandLine("-d Units.loa");
  if (GameInitialise() != 1) Fail("the game did not start");
  for (CTimer* clock : {g_GameClock, g_RealClock})
    if (clock != nullptr) clock->SetFixedFrameTime(kFrameMs);
  RunFrames(10);
  if (!LevelRunning() || g_HLOManager == nullptr) Fail("the units level is not running");
  seeds::Write(kTarget, "units_start.sav", BuiltSave("level's start"));

  if (const std::string missing = Play(); !missing.empty()) Fail("the play missed:" + missing);
  std::vector<std::uint8_t> played = BuiltSave("played level");
  seeds::Write(kTarget, "units_played.sav", played);
  played[4] = 15;
  seeds::Write(kTarget, "units_version15.sav", played);

  const std::int32_t result = g_Mission->MissionResult;
  g_Mission->MissionResult = MISSION_SUCCEEDED;
  seeds::Write(kTarget, "units_won.sav", BuiltSave("won mission"));
  g_Mission->MissionResult = result;

  // The demo's mission on the same level, with its plug-in.
  std::snprintf(LevelName, kLevelNameSize, "%s", "UnitsDemo.dll");
  FrameMode = FRAME_LEVEL_CHANGE;
  RunFrames(60);
  if (!LevelRunning() || !MissionPluginBound()) Fail("the units demo's mission is not running");
  seeds::Write(kTarget, "units_demo.sav", BuiltSave("units demo's mission"));

  DestroyWindow(MainWindow);
  MainWindow = nullptr;
  SetRegistryFolder(nullptr);
  RemoveWorkFolder();
  if (g_savedGameSeedBoxes != 0) Fail(std::to_string(g_savedGameSeedBoxes) + " message boxes");
  return 0;
}
