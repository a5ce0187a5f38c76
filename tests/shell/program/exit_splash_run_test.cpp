// Leaving the program from the front end, the whole program headless on the
// recorded clock (33 ms a frame; the splash times by the game clock): the quit row asks first (24) with "no"
// preselected, and "no" goes back to the front screen; asked again, "yes"
// runs the exit splash, read back frame by frame: the first picture (red)
// stands for 4 s, the second (green) fades in and stands for 4 s, the third
// (blue) stands until a key, and the key ends the program with status 0
// well before its frame limit.  A watch on every frame moves through the
// screens by what they show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "menus/screens/exit_splash.h"
#include "menus/screens/menu_screen.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_manager_state.h"
#include "menus/widgets/screen_menu.h"
#include "platform/win32/event_injection.h"
#include "shell/frame/frame_screenshot.h"
#include "shell/frame/run_frame.h"
#include "shell/frame/unseen_frames.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/key_tap.h"
#include "shell/program/shell_state.h"

namespace {

constexpr std::uint16_t kQuitRow = 1024;
constexpr std::uint16_t kYes = 5301, kNo = 5302;

struct QuitWatch {
  int stage = 0;
  int stageFrame = 0;
  std::vector<std::string> steps;
  const char* endKey = "Return";
  KeyTap key;
  // The quit dialog: the row selected when it opened; where "no" led.
  int preselected = -1;
  int afterNo = -1;
  // The splash: the clock when it began, when each picture was first seen,
  // the centre pixel of each picture at full strength, and the
  // second picture's strength over its first frames.
  std::uint32_t splashStart = 0;
  std::uint32_t pictureAt[3] = {0, 0, 0};
  int splashFrames = 0, firstPictureFrame = -1;  // frames of the splash
  bool seen[3] = {false, false, false};
  std::uint32_t centre[3] = {0, 0, 0};
  std::vector<float> secondAlpha;
  int pictureWhenKeyed = -1;
  std::uint32_t keyedAt = 0;
  int framesAfterKey = 0;
  int lastPresented = 0;
  int lastScreen = -1, lastSelected = -1;
  std::string screens;
};
QuitWatch g_quit;

void Step(const char* name) {
  g_quit.steps.push_back(name);
  ++g_quit.stage;
  g_quit.stageFrame = 0;
}

void Tap(const char* key) { g_quit.key.Press(key); }

std::uint32_t CentrePixel() {
  std::vector<std::uint8_t> rgb;
  int w = 0, h = 0;
  if (!ReadBackBuffer(&rgb, &w, &h) || w == 0) return 0;
  const std::size_t i = (static_cast<std::size_t>(h / 2) * w + w / 2) * 3;
  return (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
}

CScreenMenu* FrontMenu() {
  CMenuScreen* s = ScreenFromId(SCREEN_FRONT_END);
  return s != nullptr ? s->Menu : nullptr;
}

// On the front screen once its zoom is over: down to the quit row, accept.
bool ChooseQuit() {
  if (ScreenId != SCREEN_FRONT_END || g_quit.stageFrame < 20 || g_quit.key.Held() || FrontMenu() == nullptr)
    return false;
  if (g_quit.stageFrame % 4 != 0) return false;
  Tap(FrontMenu()->SelectedId == kQuitRow ? "Return" : "Down");
  return FrontMenu()->SelectedId == kQuitRow;
}

void WatchQuit(int presented) {
  QuitWatch& w = g_quit;
  w.lastPresented = presented;
  // The screens met, each with the stage it came in.
  if (ScreenId != w.lastScreen) w.screens += " " + std::to_string(ScreenId) + "/" + std::to_string(w.stage);
  w.lastScreen = ScreenId;
  w.lastSelected = FrontMenu() != nullptr ? FrontMenu()->SelectedId : -1;
  g_quit.key.Step();
  // Frames counted while no screen change runs: keys pressed during a
  // zoom are not for the screens.
  w.stageFrame = IsScreenChangePending() ? 0 : w.stageFrame + 1;
  CMenuScreen* dialog = ScreenFromId(SCREEN_CONFIRM_QUIT);
  switch (w.stage) {
    case 0:
      if (ChooseQuit()) Step("quit chosen");
      break;
    case 1:  // the dialog, once its zoom is over: accept what is preselected
      if (ScreenId == SCREEN_CONFIRM_QUIT && w.stageFrame > 20 && !w.key.Held() && dialog != nullptr) {
        w.preselected = dialog->Menu->SelectedId;
        Tap("Return");
        Step("accepted the preselected row");
      }
      break;
    case 2:
      if (w.stageFrame == 20) {
        w.afterNo = ScreenId;
        Step("back");
      }
      break;
    case 3:
      if (ChooseQuit()) Step("quit chosen again");
      break;
    case 4:  // yes this time
      if (ScreenId != SCREEN_CONFIRM_QUIT || w.stageFrame < 20 || w.key.Held() || dialog == nullptr) break;
      if (dialog->Menu->SelectedId == kNo) {
        Tap("Left");
      } else if (dialog->Menu->SelectedId == kYes) {
        Tap("Return");
        Step("yes");
      }
      break;
    case 5:
      if (FrameMode == FRAME_SPLASH) {
        w.splashStart = GameNowMs();
        Step("splash");
      }
      break;
    case 6: {  // the pictures in turn; the last one is ended by the key
      ++w.splashFrames;
      const int p = SplashPictureIndex();
      if (p >= 0 && p < 3 && SplashHasPicture()) {
        if (!w.seen[p]) {
          w.seen[p] = true;
          if (p == 0) w.firstPictureFrame = w.splashFrames;
          w.pictureAt[p] = GameNowMs() - w.splashStart;
        }
        if (p == 1 && w.secondAlpha.size() < 120) w.secondAlpha.push_back(SplashAlpha());
        // The picture at full strength.
        if (SplashAlpha() >= 1.0f) w.centre[p] = CentrePixel();
        // The third picture waits: keyed 10 s after it came.
        if (p == 2 && GameNowMs() - w.splashStart - w.pictureAt[2] > 10000 && !w.key.Held()) {
          w.pictureWhenKeyed = p;
          w.keyedAt = GameNowMs() - w.splashStart;
          Tap(w.endKey);
          Step("keyed");
        }
      }
      break;
    }
    default:
      ++w.framesAfterKey;
      break;
  }
}

class ExitSplashRun : public GameStart {
 protected:
  // The splash runs once in a program's life: the next run in this process
  // starts it afresh.
  void TearDown() override {
    ResetSplash();
    GameStart::TearDown();
  }
};

// One channel strong, the other two weak.
bool Only(std::uint32_t c, int shift) {
  for (int s : {16, 8, 0})
    if ((s == shift) != (static_cast<int>(c >> s & 0xFF) > 120) || (s != shift && (c >> s & 0xFF) >= 100)) return false;
  return true;
}
bool Red(std::uint32_t c) { return Only(c, 16); }
bool Green(std::uint32_t c) { return Only(c, 8); }
bool Blue(std::uint32_t c) { return Only(c, 0); }

TEST_F(ExitSplashRun, QuitAsksWithNoPreselectedThenYesRunsTheThreePicturesAndAKeyEndsTheProgram) {
  g_quit = QuitWatch{};
  SetEveryFrameHook(&WatchQuit);
  // The pictures read are the splash's: only its frames are drawn (and the
  // last of the limit).
  SkipUnseenFrames(true);
  DrawFramesWhile([] { return FrameMode == FRAME_SPLASH; });
  constexpr int kLimit = 2000;
  RunScripted("-f -d", "# keys from the watch\n", kLimit, 33, nullptr, HALBERD_PROGRAM_DIR);
  SetEveryFrameHook(nullptr);
  std::string steps;
  for (const std::string& s : g_quit.steps) steps += " [" + s + "]";
  SCOPED_TRACE("stages:" + steps + " screen " + std::to_string(g_quit.lastScreen) + " front row " +
               std::to_string(g_quit.lastSelected) + " screens" + g_quit.screens);
  ASSERT_EQ(g_quit.stage, 7);
  EXPECT_EQ(g_quit.preselected, kNo);
  EXPECT_EQ(g_quit.afterNo, SCREEN_FRONT_END) << "no goes back";
  // The pictures in turn: the second after the first's 4 s, the third 4 s
  // later; each as made (red, green, blue).
  EXPECT_TRUE(g_quit.seen[0] && g_quit.seen[1] && g_quit.seen[2]);
  EXPECT_GE(g_quit.firstPictureFrame, 0);
  EXPECT_LE(g_quit.firstPictureFrame, 1) << "the first picture shows at once";
  EXPECT_GE(g_quit.pictureAt[1] - g_quit.pictureAt[0], 4000u);
  EXPECT_LT(g_quit.pictureAt[1] - g_quit.pictureAt[0], 4200u);
  EXPECT_GE(g_quit.pictureAt[2] - g_quit.pictureAt[1], 4000u);
  EXPECT_LT(g_quit.pictureAt[2] - g_quit.pictureAt[1], 4200u);
  EXPECT_TRUE(Red(g_quit.centre[0])) << std::hex << g_quit.centre[0];
  EXPECT_TRUE(Green(g_quit.centre[1])) << std::hex << g_quit.centre[1];
  EXPECT_TRUE(Blue(g_quit.centre[2])) << std::hex << g_quit.centre[2];
  // The second picture fades in: it starts dark and grows to full.
  ASSERT_GE(g_quit.secondAlpha.size(), 10u);
  EXPECT_LT(g_quit.secondAlpha.front(), 0.2f);
  for (std::size_t i = 1; i < g_quit.secondAlpha.size(); ++i)
    EXPECT_GE(g_quit.secondAlpha[i], g_quit.secondAlpha[i - 1]) << i;
  EXPECT_EQ(g_quit.secondAlpha.back(), 1.0f);
  // The third stood until the key, which ended the program at once (status
  // 0 is checked by the run), long before the frame limit.
  EXPECT_EQ(g_quit.pictureWhenKeyed, 2);
  EXPECT_LE(g_quit.framesAfterKey, 3);
  EXPECT_LT(g_quit.lastPresented, kLimit - 10);
  EXPECT_FALSE(SplashHasPicture());
}

}  // namespace
