// A game saved and loaded from play through the save and load screens, in
// the whole program, headless on the units level on the recorded clock
// (33 ms a frame), driven by injected keys from a watch on every frame.  The
// screens are opened as a mission's script opens them (the script table's
// SetScreen).  The player switches to another squad member, the save screen
// takes a typed name and writes that ".sav" at once and returns to the pause
// screen, which one press of the pause key leaves; back in play the saved
// soldier is moved, hurt and robbed of rounds and the player goes back to
// the leader; the load screen lists the save,
// Return on it changes the level and restores it: the player steers the
// soldier he steered at the save, who stands, lives and carries as he did.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/menus_services.h"
#include "menus/screens/save_game_menu.h"
#include "menus/screens/save_slot_menu.h"
#include "menus/screens/saved_games_link.h"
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
#include "shell/script/script_function_table.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGameScreen = 14, kPauseScreen = 15, kSaveScreen = 10, kLoadScreen = 9;
constexpr std::uint16_t kFirstLoadRow = 5101;
constexpr const char* kTypedName = "Bridge";

// The steered soldier as the test reads him.
struct Soldier {
  std::int32_t id = -1;
  CVector3 at{};
  float health = 0.0f;
  std::int32_t handId = -1;
  std::int32_t rounds = -1;  // the quantity of the item in his hand
};

struct SaveWatch {
  int stage = 0;
  int stageFrame = 0;
  std::vector<std::string> steps;
  KeyTap key;
  std::int32_t leader = -1;
  Soldier atSave, changed, afterLoad;
  bool worldPausedOnSave = false;
  std::string typed;  // the new-save row's name as Return was pressed
  int presses = 0;    // keys pressed on the save screen
  std::vector<std::string> savesCalled;  // the names the save screen wrote under
  std::vector<std::string> filesAfterSave, listed;
  int screenAfterSave = -1;
  int pausePresses = 0;  // presses of the pause key from the pause screen back to play
  bool restoreSeen = false;
  int lastScreen = -1;
  std::string screens;
};
SaveWatch g_save;

void Step(const char* name, int stage) {
  g_save.steps.push_back(name);
  g_save.stage = stage;
  g_save.stageFrame = 0;
}

CLocalPlayer* Player() { return g_LocalPlayers.Count() > 0 ? g_LocalPlayers.Get(0) : nullptr; }
CHLOGrunt* Steered() { return Player() != nullptr ? Player()->Soldier : nullptr; }

CHLOGrunt* SoldierById(std::int32_t id) {
  CHLO* o = g_HLOManager != nullptr ? g_HLOManager->GetObjectById(id) : nullptr;
  return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr;
}

Soldier Read(CHLOGrunt* s) {
  Soldier r;
  if (s == nullptr) return r;
  r.id = s->Id;
  r.at = s->GetPosition();
  r.health = s->health;
  if (s->itemInHand != nullptr) {
    r.handId = s->itemInHand->Id;
    r.rounds = s->itemInHand->quantity;
  }
  return r;
}

std::vector<std::string> SaveFiles() {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator("."))
    if (e.path().extension() == ".sav") names.push_back(e.path().filename().string());
  return names;
}

bool WatchedSave(const char* name, int flag) {
  g_save.savesCalled.emplace_back(name);
  return g_Game != nullptr && g_Game->SaveToFile(name, flag);
}
bool WatchedLoad(const char* name) {
  const bool read = g_Game != nullptr && g_Game->LoadFromFile(name);
  if (read && g_Game->RestorePending != 0) g_save.restoreSeen = true;
  return read;
}

CScreenMenu* MenuOf(int screen) {
  CMenuScreen* s = ScreenFromId(screen);
  return s != nullptr ? s->Menu : nullptr;
}

void WatchSave(int) {
  SaveWatch& w = g_save;
  w.key.Step();
  // Frames counted while no screen change runs: keys pressed during a
  // zoom are not for the screens.
  w.stageFrame = IsScreenChangePending() ? 0 : w.stageFrame + 1;
  if (ScreenId != w.lastScreen) w.screens += " " + std::to_string(ScreenId) + "/" + std::to_string(w.stage);
  w.lastScreen = ScreenId;
  switch (w.stage) {
    case 0:  // in play: no saves about, the second member taken
      if (ScreenId == kGameScreen && LevelRunning() && Steered() != nullptr && w.stageFrame > 10) {
        for (const std::string& f : SaveFiles()) fs::remove(f);
        {
          MenusServices services = GetMenusServices();
          services.SaveGame = &WatchedSave;
          services.LoadGame = &WatchedLoad;
          InstallMenusServices(services);
        }
        w.leader = Steered()->Id;
        w.key.Press("2");
        Step("second member asked for", 1);
      }
      break;
    case 1:  // steering him: the save screen opened as a script opens it
      if (Steered() != nullptr && Steered()->Id != w.leader && !w.key.Held() && w.stageFrame > 5) {
        g_ScriptFunctionTable.SetScreen(kSaveScreen);
        Step("save screen asked for", 2);
      } else if (w.stageFrame > 60) {
        Step("the second member was not taken", 99);
      }
      break;
    case 2:  // the default name rubbed out, a name typed, Return
      if (ScreenId != kSaveScreen || w.key.Held() || w.stageFrame < 20 || w.stageFrame % 3) break;
      if (w.presses < 40) {
        w.key.Press("Backspace");
        ++w.presses;
      } else if (w.presses == 40) {
        Win32InjectText(MainWindow, kTypedName);
        ++w.presses;
      } else {
        w.atSave = Read(Steered());
        w.typed = static_cast<CSaveGameMenu*>(ScreenFromId(kSaveScreen))->Buffers[0];
        w.worldPausedOnSave = !IsWorldRunning();
        w.key.Press("Return");
        Step("saved", 3);
      }
      break;
    case 3:  // where the save screen led; then Escape back into play
      if (w.stageFrame == 20 && w.screenAfterSave == -1) {
        w.screenAfterSave = ScreenId;
        w.filesAfterSave = SaveFiles();
      }
      if (w.stageFrame >= 20 && !w.key.Held() && w.stageFrame % 20 == 0) {
        if (ScreenId == kGameScreen && IsWorldRunning())
          Step("back in play", 4);
        else {
          w.key.Press("Escape");
          ++w.pausePresses;
        }
      }
      if (w.stageFrame > 200) Step("play was not resumed", 99);
      break;
    case 4: {  // the saved soldier moved, hurt and short of rounds; the leader taken
      CHLOGrunt* s = SoldierById(w.atSave.id);
      if (w.stageFrame == 5 && s != nullptr) {
        CVector3 away = s->GetPosition();
        away.x += 400.0f;
        s->PlaceAt(away, 0, 0, 0, 0);
        s->health *= 0.5f;
        if (s->itemInHand != nullptr && s->itemInHand->quantity > 3) s->itemInHand->quantity -= 3;
        w.key.Press("1");
      }
      if (w.stageFrame > 10 && !w.key.Held() && Steered() != nullptr && Steered()->Id == w.leader) {
        w.changed = Read(s);
        g_ScriptFunctionTable.SetScreen(kLoadScreen);
        Step("load screen asked for", 5);
      } else if (w.stageFrame > 60) {
        Step("the leader was not taken back", 99);
      }
      break;
    }
    case 5: {  // the list; down to the newest row, then Return
      CScreenMenu* menu = MenuOf(kLoadScreen);
      if (ScreenId != kLoadScreen || menu == nullptr || w.key.Held() || w.stageFrame < 20 || w.stageFrame % 3) break;
      if (w.stageFrame > 100) {
        w.screens += " selected " + std::to_string(menu->SelectedId) + " of " + std::to_string(g_SaveSlots.Count) +
                     " slots; saved as";
        for (const std::string& n : w.savesCalled) w.screens += " '" + n + "'";
        for (const std::string& f : SaveFiles()) w.screens += " file '" + f + "'";
        Step("the first row was not selected", 99);
      } else if (menu->SelectedId != kFirstLoadRow) {
        w.key.Press("Down");
      } else {
        for (int i = 0; i < g_SaveSlots.Count; ++i)
          if (g_SaveSlots.Names[i][0] != '\0') w.listed.emplace_back(g_SaveSlots.Names[i]);
        w.key.Press("Return");
        Step("chosen", 6);
      }
      break;
    }
    case 6:  // read, then restored by the level change
      if (w.restoreSeen && g_Game != nullptr && g_Game->RestorePending == 0 && FrameMode == FRAME_IN_GAME &&
          LevelRunning()) {
        w.afterLoad = Read(Steered());
        Step("loaded", 7);
        // The run has seen what it came for.
        QuitGame();
      }
      break;
    default:
      break;
  }
}

class SaveInPlayRun : public GameStart {};

TEST_F(SaveInPlayRun, TheSaveScreenWritesTheNamedGameAndTheLoadScreenBringsBackTheSteeredSoldierAsSaved) {
  g_save = SaveWatch{};
  SetEveryFrameHook(&WatchSave);
  // The run reads no drawn picture: only its last frame is drawn.
  SkipUnseenFrames(true);
  RunScripted("-d Units.loa", "# keys from the watch\n", 900, 33, nullptr);
  SetEveryFrameHook(nullptr);
  InstallGameServices();
  std::string steps;
  for (const std::string& s : g_save.steps) steps += " [" + s + "]";
  SCOPED_TRACE("stages:" + steps + " screens" + g_save.screens);
  EXPECT_EQ(g_save.typed, kTypedName);
  ASSERT_EQ(g_save.stage, 7);
  // The save: one file, under the typed name, at once; the pause screen next.
  const std::string file = std::string(kTypedName) + ".sav";
  ASSERT_EQ(g_save.savesCalled.size(), 1u);
  EXPECT_EQ(g_save.savesCalled[0], file);
  EXPECT_EQ(g_save.filesAfterSave, std::vector<std::string>{file});
  EXPECT_EQ(g_save.screenAfterSave, kPauseScreen);
  EXPECT_EQ(g_save.pausePresses, 1) << "one press of the pause key goes from the pause screen back to play";
  EXPECT_TRUE(g_save.worldPausedOnSave) << "the save screen stops the world";
  EXPECT_EQ(g_save.listed, std::vector<std::string>{file});
  // The soldier at the save was not the leader, and play changed him.
  ASSERT_NE(g_save.atSave.id, -1);
  EXPECT_NE(g_save.atSave.id, g_save.leader);
  ASSERT_GT(g_save.atSave.health, 0.0f);
  EXPECT_GT(std::fabs(g_save.changed.at.x - g_save.atSave.at.x), 100.0f);
  EXPECT_LT(g_save.changed.health, g_save.atSave.health);
  ASSERT_NE(g_save.atSave.handId, -1) << "he holds his weapon";
  EXPECT_EQ(g_save.changed.rounds, g_save.atSave.rounds - 3);
  // After the load: the same soldier steered, where he stood, as he was.
  EXPECT_EQ(g_save.afterLoad.id, g_save.atSave.id);
  EXPECT_NEAR(g_save.afterLoad.at.x, g_save.atSave.at.x, 1.0f);
  EXPECT_NEAR(g_save.afterLoad.at.y, g_save.atSave.at.y, 1.0f);
  EXPECT_NEAR(g_save.afterLoad.at.z, g_save.atSave.at.z, 1.0f);
  EXPECT_FLOAT_EQ(g_save.afterLoad.health, g_save.atSave.health);
  EXPECT_EQ(g_save.afterLoad.handId, g_save.atSave.handId);
  EXPECT_EQ(g_save.afterLoad.rounds, g_save.atSave.rounds);
}

}  // namespace
