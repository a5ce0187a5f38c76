// One walk through every screen of the front end in the whole program,
// headless on the recorded clock (33 ms a frame), driven only by keys that a
// watch on every frame injects once the screen it waits for has settled:
// the start-up slide show, the front screen, options with its controls,
// mouse and key-binding screens and back, single player, the load screen
// (its row on the single-player screen is disabled: the watch opens it) with
// two saved games listed, and back, difficulty and uniform into Mission1,
// whose intro is skipped and briefing left, play, the pause screen and back to play, the pause
// screen's quit through its confirmation to the front end again, and the
// quit confirmation into the exit splash, whose first picture Escape ends.
// At each screen the watch keeps the picture read back from the device with
// the screen id the program reports; the checks then look at each screen's
// own pixels: the title's ink above the rows, the selected row in the
// highlight colour and the others in the row colour, and ink that differs
// from the screen before.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "menus/screens/exit_splash.h"
#include "menus/screens/menu_screen.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/slide_show.h"
#include "menus/widgets/screen_menu.h"
#include "platform/win32/event_injection.h"
#include "shell/frame/run_frame.h"
#include "shell/mission/mission.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/key_tap.h"
#include "shell/program/screen_shot_fixture.h"
#include "shell/program/shell_state.h"
#include "shell/script/script_cutscene.h"
#include "world/effects/explosions.h"

namespace {

// Rows of the screens walked.
constexpr std::uint16_t kFrontSinglePlayer = 1021, kFrontOptions = 1023, kFrontQuit = 1024;
constexpr std::uint16_t kOptionsControls = 2039;
constexpr std::uint16_t kControllerKeyBindings = 2071, kControllerMouse = 2072;
constexpr std::uint16_t kSingleCampaign = 2022, kDifficultyMiddle = 2052;
constexpr std::uint16_t kPauseQuit = 1044;
constexpr std::uint16_t kYes = 5301, kNo = 5302;
constexpr std::uint16_t kFirstLoadRow = 5101;
constexpr const char* kOlderSave = "older flow game.sav";
constexpr const char* kNewerSave = "newer flow game.sav";

// What the watch does on a settled screen.
enum class Act { kChoose, kBack, kOpenLoad, kYes };

struct Visit {
  int screen;
  const char* shot;  // null: passed through without a picture
  Act act;
  std::uint16_t row = 0;  // for kChoose (0: the row selected)
};

// The front end before the level change, in the order a player meets it.
const Visit kFrontVisits[] = {
    {SCREEN_FRONT_END, "front screen", Act::kChoose, kFrontOptions},
    {SCREEN_OPTIONS, "options", Act::kChoose, kOptionsControls},
    {SCREEN_CONTROLLER, "controls", Act::kChoose, kControllerMouse},
    {SCREEN_MOUSE, "mouse", Act::kBack},
    {SCREEN_CONTROLLER, nullptr, Act::kChoose, kControllerKeyBindings},
    {SCREEN_KEY_BINDINGS, "key bindings", Act::kBack},
    {SCREEN_CONTROLLER, nullptr, Act::kBack},
    {SCREEN_OPTIONS, nullptr, Act::kBack},
    {SCREEN_FRONT_END, nullptr, Act::kChoose, kFrontSinglePlayer},
    {SCREEN_SINGLE_PLAYER, "single player", Act::kOpenLoad},
    {SCREEN_LOAD_GAME, "load", Act::kBack},
    {SCREEN_SINGLE_PLAYER, nullptr, Act::kChoose, kSingleCampaign},
    {SCREEN_DIFFICULTY, "difficulty", Act::kChoose, kDifficultyMiddle},
    {SCREEN_UNIFORM, "uniform", Act::kChoose, 0},
};
constexpr int kFrontVisitCount = static_cast<int>(std::size(kFrontVisits));

// In the mission after play began.
const Visit kGameVisits[] = {
    {SCREEN_PAUSE, "pause", Act::kBack},
    {SCREEN_IN_GAME, "in game again", Act::kBack},
    {SCREEN_PAUSE, nullptr, Act::kChoose, kPauseQuit},
    {SCREEN_CONFIRM_LAST, "quit the mission?", Act::kYes},
    {SCREEN_FRONT_END, "front screen again", Act::kChoose, kFrontQuit},
    {SCREEN_CONFIRM_QUIT, "quit?", Act::kYes},
};
constexpr int kGameVisitCount = static_cast<int>(std::size(kGameVisits));

// Frames a screen shows, with no screen change under way, before the watch
// looks at it (the zooms take 330 ms, ten frames).
constexpr int kSettleFrames = 12;

struct FlowWatch {
  // 0 .. kFrontVisitCount - 1: the front visits; then the intro and the
  // briefing, play, the game visits, the splash, and the end.
  int stage = 0;
  int stageFrame = 0;
  bool looked = false;  // the settled screen of this stage looked at
  KeyTap key;
  std::vector<ScreenShot> shots;
  std::string screens;
  int lastScreen = -1;
  int lastPresented = 0;
  // The start-up slide show as the front screen first came.
  int slideFramesAtFront = -1;
  bool slideShowRunningAtFront = true;
  // The confirmations' rows when they opened.
  std::vector<int> preselected;
  // The level play began on.
  std::string playLevel;
  // The exit splash: its first picture's centre at full strength; frames
  // presented after Escape.
  std::uint32_t splashCentre = 0;
  int framesAfterKey = 0;
};
FlowWatch g_flow;

int IntroStage() { return kFrontVisitCount; }
int PlayStage() { return kFrontVisitCount + 1; }
int GameVisitStage(int i) { return kFrontVisitCount + 2 + i; }
int SplashStage() { return GameVisitStage(kGameVisitCount); }
int EndStage() { return SplashStage() + 1; }

void Next() {
  ++g_flow.stage;
  g_flow.stageFrame = 0;
  g_flow.looked = false;
}

void Tap(const char* key) { g_flow.key.Press(key); }

CScreenMenu* CurrentMenu() {
  CMenuScreen* s = ScreenFromId(ScreenId);
  return s != nullptr ? s->Menu : nullptr;
}

bool Settled(int id) {
  return ScreenId == id && g_flow.stageFrame >= kSettleFrames && !g_flow.key.Held();
}

// One frame of a visit: once its screen has settled, the picture (first
// frame only), then the act, a key every third frame (pressed for two)
// until it is done.
void DoVisit(const Visit& v) {
  FlowWatch& w = g_flow;
  if (!Settled(v.screen)) return;
  CScreenMenu* menu = CurrentMenu();
  if (!w.looked) {
    if (v.shot != nullptr) {
      // The selected row's text pulses: the picture is taken as it shows
      // (a whole pulse is waited for at most).
      if (!KeepShotWhenLit(v.shot, v.screen, w.stageFrame - kSettleFrames, &w.shots)) return;
    }
    w.looked = true;
    if (v.act == Act::kYes && menu != nullptr) w.preselected.push_back(menu->SelectedId);
    return;
  }
  if (w.stageFrame % 3 != 0) return;
  switch (v.act) {
    case Act::kBack:
      Tap("Escape");
      Next();
      break;
    case Act::kOpenLoad:
      SetScreen(SCREEN_LOAD_GAME);
      Next();
      break;
    case Act::kChoose:
      if (menu == nullptr) break;
      if (v.row != 0 && menu->SelectedId != v.row) {
        Tap("Down");
        break;
      }
      Tap("Return");
      Next();
      break;
    case Act::kYes:
      if (menu == nullptr) break;
      if (menu->SelectedId != kYes) {
        Tap("Left");
        break;
      }
      Tap("Return");
      Next();
      break;
  }
}

bool OnMission1() {
  return g_Mission != nullptr && g_Mission->GetLevelName() != nullptr &&
         std::strcmp(g_Mission->GetLevelName(), "Mission1.dll") == 0;
}

std::uint32_t CentrePixel() {
  const Picture p = LookAtScreen("splash", -1).picture;
  return p.width == 0 ? 0 : p.At(static_cast<int>(p.width / 2), static_cast<int>(p.height / 2));
}

void WatchFlow(int presented) {
  FlowWatch& w = g_flow;
  w.lastPresented = presented;
  if (ScreenId != w.lastScreen) w.screens += " " + std::to_string(ScreenId) + "/" + std::to_string(w.stage);
  w.lastScreen = ScreenId;
  w.key.Step();
  // Frames counted while no screen change runs: keys pressed during a
  // zoom are not for the screens.
  w.stageFrame = IsScreenChangePending() ? 0 : w.stageFrame + 1;
  if (w.slideFramesAtFront < 0 && ScreenId == SCREEN_FRONT_END) {
    w.slideFramesAtFront = g_SlideShow.FramesDrawn();
    w.slideShowRunningAtFront = g_SlideShow.Running();
  }
  if (w.stage < kFrontVisitCount) {
    DoVisit(kFrontVisits[w.stage]);
  } else if (w.stage == IntroStage()) {
    // The intro skipped; the briefing read and left.
    if (Settled(SCREEN_BRIEFING)) {
      w.shots.push_back(LookAtScreen("briefing", SCREEN_BRIEFING));
      Tap("Return");
      Next();
    } else if (OnMission1() && ScriptCutsceneRunning() && !w.key.Held() && w.stageFrame % 40 == 20) {
      Tap("space");
    }
  } else if (w.stage == PlayStage()) {
    // The opening skipped; in play once the world runs.
    if (ScreenId != SCREEN_IN_GAME || w.key.Held()) return;
    if (ScriptCutsceneRunning()) {
      if (w.stageFrame % 40 == 19) Tap("space");
    } else if (!IsGamePaused() && w.stageFrame > 30) {
      w.playLevel = OnMission1() ? "Mission1.dll" : "";
      w.shots.push_back(LookAtScreen("in game", SCREEN_IN_GAME));
      Tap("Escape");
      Next();
    }
  } else if (w.stage < SplashStage()) {
    DoVisit(kGameVisits[w.stage - GameVisitStage(0)]);
  } else if (w.stage == SplashStage()) {
    if (FrameMode == FRAME_SPLASH && SplashPictureIndex() == 0 && SplashHasPicture() && SplashAlpha() >= 1.0f &&
        !w.key.Held()) {
      w.splashCentre = CentrePixel();
      Tap("Escape");
      Next();
    }
  } else {
    ++w.framesAfterKey;
  }
}

class FrontEndFlow : public GameStart {
 protected:
  // The splash runs once in a program's life.
  void TearDown() override {
    ResetSplash();
    GameStart::TearDown();
  }
};

const ScreenShot* FindShot(const std::string& name) {
  for (const ScreenShot& s : g_flow.shots)
    if (s.name == name) return &s;
  return nullptr;
}

TEST_F(FrontEndFlow, EveryScreenFromTheFrontScreenIntoPlayAndOutThroughTheExitSplashShowsItsOwnPicture) {
  // Two saved games beside the program for the load screen to list, the
  // newer first (it only lists them: nothing is loaded).
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const auto& [name, minutesAgo] : {std::pair{kOlderSave, 20}, std::pair{kNewerSave, 10}}) {
    std::ofstream(name) << "listed only";
    std::filesystem::last_write_time(name, now - std::chrono::minutes(minutesAgo));
  }
  g_flow = FlowWatch{};
  SetEveryFrameHook(&WatchFlow);
  constexpr int kLimit = 2400;
  RunScripted("-f -d", "# keys from the watch\n", kLimit, 33, nullptr, HALBERD_PROGRAM_DIR);
  SetEveryFrameHook(nullptr);
  std::filesystem::remove(kOlderSave);
  std::filesystem::remove(kNewerSave);
  std::string shots;
  for (const ScreenShot& s : g_flow.shots) shots += " [" + s.name + " " + std::to_string(s.screen) + "]";
  SCOPED_TRACE("stage " + std::to_string(g_flow.stage) + " frame " + std::to_string(g_flow.lastPresented) +
               " screens" + g_flow.screens + " shots" + shots);
  ASSERT_EQ(g_flow.stage, EndStage());

  // The start-up slide show had played out before the front screen came.
  EXPECT_GT(g_flow.slideFramesAtFront, 0);
  EXPECT_FALSE(g_flow.slideShowRunningAtFront);

  // Each screen is the one the program reports, and its picture is its own.
  ASSERT_EQ(g_flow.shots.size(), 16u);
  const ScreenShot* before = nullptr;
  for (const ScreenShot& s : g_flow.shots) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.screen, s.expected);
    ASSERT_EQ(s.picture.width, 800u);
    ASSERT_EQ(s.picture.height, 600u);
    if (HasStandardRows(s.expected)) ExpectStandardScreen(s);
    if (before != nullptr) {
      EXPECT_GT(InkDifference(s.picture, before->picture), 400) << "the same ink as " << before->name;
    }
    before = &s;
  }

  // The front screen opens on single player; the single-player screen on
  // the campaign; the difficulty screen on its middle row; the load screen
  // on its first row; pause on its first; the confirmations on no.
  const struct {
    const char* shot;
    std::uint16_t selected;
  } openings[] = {{"front screen", kFrontSinglePlayer},
                  {"single player", kSingleCampaign},
                  {"difficulty", kDifficultyMiddle},
                  {"load", kFirstLoadRow},
                  {"pause", 1043},
                  {"quit the mission?", kNo},
                  {"quit?", kNo}};
  for (const auto& o : openings) {
    const ScreenShot* s = FindShot(o.shot);
    ASSERT_NE(s, nullptr) << o.shot;
    EXPECT_EQ(s->selectedId, o.selected) << o.shot;
  }
  EXPECT_EQ(g_flow.preselected, (std::vector<int>{kNo, kNo})) << "both confirmations open on no";

  // Play on Mission1: the pause screen stops the world and covers the
  // middle of the picture; back in play the world runs and the panel is gone.
  EXPECT_EQ(g_flow.playLevel, "Mission1.dll");
  const ScreenShot* play = FindShot("in game");
  const ScreenShot* pause = FindShot("pause");
  const ScreenShot* again = FindShot("in game again");
  ASSERT_TRUE(play != nullptr && pause != nullptr && again != nullptr);
  EXPECT_FALSE(play->paused);
  EXPECT_TRUE(pause->paused);
  EXPECT_FALSE(again->paused);
  const int band = (800 / 3) * (600 / 5);
  EXPECT_GT(CentreDifference(pause->picture, play->picture), band / 4);
  EXPECT_GT(CentreDifference(again->picture, pause->picture), band / 4);
  // The load screen lists both games, the newer first.
  const ScreenShot* load = FindShot("load");
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->otherRows.size(), 1u);
  // Pause has its two rows.
  EXPECT_EQ(pause->otherRows.size(), 1u);

  // The exit splash's first picture (red) stood until Escape, which ended
  // the program at once (status 0 is checked by the run).
  const std::uint32_t c = g_flow.splashCentre;
  EXPECT_GT(c >> 16 & 0xFF, 120u) << std::hex << c;
  EXPECT_LT(c >> 8 & 0xFF, 100u) << std::hex << c;
  EXPECT_LT(c & 0xFF, 100u) << std::hex << c;
  EXPECT_LE(g_flow.framesAfterKey, 3);
  EXPECT_LT(g_flow.lastPresented, kLimit - 10);
}

}  // namespace
