// The load screen in the whole program, headless on the units level on the
// recorded clock (33 ms a frame), driven by injected keys from a watch on
// every frame: a game saved in play at difficulty 1, then the difficulty
// changed; beside the good save lie an empty file, one of another version
// and a truncated one, each a few minutes newer.  The load screen lists all
// four newest first; the empty, other version's and truncated ones are each
// refused by the reader and lead to the load-failed screen, and Escape back
// to the load screen; after each the slot list and the running game are as
// they were.  The good one is read, restored through the level change, and
// gives back difficulty 1.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "menus/menus_services.h"
#include "menus/screens/saved_games_link.h"
#include "menus/screens/save_slot_menu.h"
#include "menus/screens/screen_manager.h"
#include "menus/widgets/screen_menu.h"
#include "platform/win32/event_injection.h"
#include "shell/frame/run_frame.h"
#include "shell/frame/unseen_frames.h"
#include "shell/game/game.h"
#include "shell/program/game_services.h"
#include "shell/level/level_cycle.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/main_window.h"
#include "shell/program/key_tap.h"
#include "shell/program/shell_state.h"
#include "world/sky/difficulty.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t kFirstRow = 5101;
constexpr int kLoadScreen = 9, kLoadFailedScreen = 60, kGameScreen = 14;

// One try at a row: what the screen was once the answer had settled, the
// slot list and the difficulty then.
struct Attempt {
  int row = -1;
  int screen = -1;
  std::vector<std::string> slots;
  unsigned difficulty = 0;
  int afterBack = -1;  // the load-failed screen's Escape: where it led
};

struct LoadWatch {
  int stage = 0;
  int stageFrame = 0;
  std::vector<std::string> steps;
  KeyTap key;
  std::vector<std::string> listed;
  std::vector<Attempt> attempts;
  std::size_t next = 0;  // the attempt under way
  bool restoreSeen = false;  // the good save read, its restore waiting
  int screenAfterLoad = -1;
  unsigned difficultyAfterLoad = 0;
  int lastScreen = -1, lastSelected = -1;
  std::string screens;
};
LoadWatch g_load;

// The rows tried in turn: the empty, the other version's, the truncated,
// then the good one.
constexpr int kRows[] = {0, 1, 2, 3};

void Step(const char* name, int stage) {
  g_load.steps.push_back(name);
  g_load.stage = stage;
  g_load.stageFrame = 0;
}

void Tap(const char* key) { g_load.key.Press(key); }

std::vector<std::string> Slots() {
  std::vector<std::string> names;
  for (int i = 0; i < g_SaveSlots.Count; ++i)
    if (g_SaveSlots.Names[i][0] != '\0') names.push_back(g_SaveSlots.Names[i]);
  return names;
}

std::vector<std::uint8_t> Bytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const char* name, const std::vector<std::uint8_t>& bytes, int minutesAgo) {
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  fs::last_write_time(name, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
}

// The saves beside the game: the good one oldest, then the truncated one,
// the other version's and the empty one newest.
// The game's reader, watched: the good save read sets its restore waiting.
bool WatchedLoad(const char* name) {
  const bool read = g_Game != nullptr && g_Game->LoadFromFile(name);
  if (read && g_Game->RestorePending != 0) g_load.restoreSeen = true;
  return read;
}
bool RealSave(const char* name, int flag) { return g_Game != nullptr && g_Game->SaveToFile(name, flag); }

bool MakeSaves() {
  g_Difficulty.SetLevel(1);
  if (!SaveGameToFile("good.sav", 0)) return false;
  std::vector<std::uint8_t> good = Bytes("good.sav");
  if (good.size() != kSaveBufferSize) return false;
  fs::last_write_time("good.sav", fs::file_time_type::clock::now() - std::chrono::minutes(40));
  Write("truncated.sav", std::vector<std::uint8_t>(good.begin(), good.begin() + 5128), 30);
  std::vector<std::uint8_t> other = good;
  other[4] = 15;
  Write("other version.sav", other, 20);
  Write("empty.sav", {}, 10);
  g_Difficulty.SetLevel(2);
  return true;
}

CScreenMenu* LoadMenu() {
  CMenuScreen* s = ScreenFromId(kLoadScreen);
  return s != nullptr ? s->Menu : nullptr;
}

void WatchLoad(int) {
  LoadWatch& w = g_load;
  g_load.key.Step();
  // Frames counted while no screen change runs: keys pressed during a
  // zoom are not for the screens.
  w.stageFrame = IsScreenChangePending() ? 0 : w.stageFrame + 1;
  // The screens met, each with the stage it came in.
  if (ScreenId != w.lastScreen) w.screens += " " + std::to_string(ScreenId) + "/" + std::to_string(w.stage);
  w.lastScreen = ScreenId;
  w.lastSelected = LoadMenu() != nullptr ? LoadMenu()->SelectedId : -1;
  switch (w.stage) {
    case 0:  // in play a while: the saves made, the load screen asked for
      if (ScreenId == kGameScreen && LevelRunning() && w.stageFrame > 10) {
        for (const fs::directory_entry& e : fs::directory_iterator("."))
          if (e.path().extension() == ".sav") fs::remove(e.path());
        if (!MakeSaves()) {
          Step("the saves could not be made", 99);
          break;
        }
        {
          MenusServices services = GetMenusServices();
          services.SaveGame = &RealSave;
          services.LoadGame = &WatchedLoad;
          InstallMenusServices(services);
        }
        SetScreen(kLoadScreen);
        Step("saves made", 1);
      }
      break;
    case 1:  // the list, once the screen's zoom is over
      if (ScreenId == kLoadScreen && w.stageFrame > 20) {
        w.listed = Slots();
        Step("listed", 2);
      }
      break;
    case 2: {  // down to the row under way, then Return
      CScreenMenu* menu = LoadMenu();
      if (ScreenId != kLoadScreen || menu == nullptr || w.key.Held() || w.stageFrame < 15 || w.stageFrame % 3)
        break;
      const int row = kRows[w.next];
      if (menu->SelectedId != kFirstRow + row) {
        Tap("Down");
        break;
      }
      Tap("Return");
      w.attempts.emplace_back();
      w.attempts.back().row = row;
      // The good one, last: the level changes at once.
      Step("chosen", w.next + 1 == std::size(kRows) ? 5 : 3);
      break;
    }
    case 3:  // the answer settled
      if (w.stageFrame == 20) {
        Attempt& a = w.attempts.back();
        a.screen = ScreenId;
        a.slots = Slots();
        a.difficulty = g_Difficulty.GetLevel();
        if (ScreenId == kLoadFailedScreen) {
          Tap("Escape");
          Step("escape", 4);
        } else {
          ++w.next;
          Step("next", 2);
        }
      }
      break;
    case 4:  // back from the load-failed screen
      if (w.stageFrame == 20) {
        w.attempts.back().afterBack = ScreenId;
        ++w.next;
        Step("back", 2);
      }
      break;
    case 5:  // the good one: read, then restored by the level change
      if (w.restoreSeen && g_Game != nullptr && g_Game->RestorePending == 0 && FrameMode == FRAME_IN_GAME &&
          LevelRunning() && w.stageFrame > 10) {
        w.screenAfterLoad = ScreenId;
        w.difficultyAfterLoad = g_Difficulty.GetLevel();
        Step("loaded", 6);
        // The run has seen what it came for.
        QuitGame();
      }
      break;
    default:
      break;
  }
}

class LoadScreenRun : public GameStart {};

TEST_F(LoadScreenRun, RefusedSavesLeaveTheListAndTheGameAsTheyWereAndTheGoodOneLoads) {
  g_load = LoadWatch{};
  SetEveryFrameHook(&WatchLoad);
  // The run reads no drawn picture: only its last frame is drawn.
  SkipUnseenFrames(true);
  RunScripted("-d Units.loa", "# keys from the watch\n", 700, 33, nullptr);
  SetEveryFrameHook(nullptr);
  InstallGameServices();
  std::string steps;
  for (const std::string& s : g_load.steps) steps += " [" + s + "]";
  for (const Attempt& a : g_load.attempts)
    steps += " row " + std::to_string(a.row) + ": " + std::to_string(a.screen) + " then " + std::to_string(a.afterBack);
  for (const std::string& s : g_load.listed) steps += " listed " + s;
  steps += " screen at the end " + std::to_string(g_load.lastScreen) + " row " +
           std::to_string(g_load.lastSelected) + " screens" + g_load.screens;
  SCOPED_TRACE("stages:" + steps);
  ASSERT_EQ(g_load.stage, 6);
  const std::vector<std::string> newestFirst = {"empty.sav", "other version.sav", "truncated.sav", "good.sav"};
  EXPECT_EQ(g_load.listed, newestFirst);
  ASSERT_EQ(g_load.attempts.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    const Attempt& a = g_load.attempts[i];
    SCOPED_TRACE(newestFirst[static_cast<std::size_t>(a.row)]);
    EXPECT_EQ(a.row, kRows[i]);
    EXPECT_EQ(a.screen, kLoadFailedScreen);
    EXPECT_EQ(a.afterBack, kLoadScreen);
    EXPECT_EQ(a.slots, newestFirst) << "the slot list is untouched";
    EXPECT_EQ(a.difficulty, 2u) << "the running game is untouched";
  }
  EXPECT_TRUE(g_load.restoreSeen);
  EXPECT_EQ(g_load.difficultyAfterLoad, 1u) << "the good save's difficulty came back";
  EXPECT_EQ(g_load.screenAfterLoad, kGameScreen);
}

}  // namespace
