// The program run to the front end: over its level the menu backdrop's bars
// and the front screen's hint line are drawn in the saved frame.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "shell/frame/run_frame.h"
#include "shell/frame/unseen_frames.h"
#include "shell/program/game_start_fixture.h"
#include "test_support/png_picture.h"

namespace {

using FrontEndRun = GameStart;

TEST_F(FrontEndRun, TheBackdropAndTheHintLineAreDrawnOverTheLevel) {
  // The program's own command line; the front end's plug-in is bound from
  // beside the program, as in a run.  20 frames of 33 ms: the screen's
  // opening has played the same part of itself on any machine.
  const auto shot = std::filesystem::temp_directory_path() / "halberd_front_end_run.png";
  EXPECT_EQ(RunProgram({.frames = 20, .pluginFolder = HALBERD_PROGRAM_DIR, .screenshot = shot.c_str()}), 20);
  // The backdrop's bars along the top and the foot, in the sheet's fill;
  // the select hint at the left of the foot within its rectangle from
  // (50, 550); the front screen has no back hint; none of their ink above.
  auto look = [](const Picture& picture, const char* run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(picture.width, 800u);
    ASSERT_EQ(picture.height, 600u);
    constexpr std::uint32_t kBarFill = 0x1C2C24;
    EXPECT_GT(picture.CountOf(kBarFill, 0, 0, 800, 24), 800 * 10) << "top bar";
    EXPECT_GT(picture.CountOf(kBarFill, 0, 576, 800, 600), 800 * 10) << "foot bar";
    EXPECT_EQ(picture.CountOf(kBarFill, 0, 200, 800, 400), 0) << "nothing of the bars in the middle";
    EXPECT_GT(picture.WhiteIn(50, 550, 300, 576), 40) << "left hint";
    EXPECT_EQ(picture.WhiteIn(500, 550, 750, 576), 0) << "no right hint on the front screen";
    EXPECT_EQ(picture.WhiteIn(300, 550, 500, 576), 0) << "nothing between the two";
    EXPECT_EQ(picture.WhiteIn(0, 530, 800, 549), 0) << "nothing above the hint rectangle";
  };
  Picture picture;
  ASSERT_TRUE(ReadPicture(shot, &picture));
  std::filesystem::remove(shot);
  look(picture, "every frame drawn");

  // The same run as the program's own offscreen runs make it: only the last
  // frame, the one saved, is drawn, and it shows the same.  (A second run in
  // one process does not repeat the first to the pixel; the program's runs
  // in two processes, drawing every frame or only the last, save the same
  // picture.)  A test's run asks for a stretch of frames besides (5 to 7
  // here): those are drawn too, and nothing else.
  static std::vector<int> drawn;
  drawn.clear();
  SetEveryFrameHook([](int presented) {
    if (FrameIsDrawn()) drawn.push_back(presented);
  });
  SkipUnseenFrames(true);
  DrawFramesWhile([] { return FramesPresented() >= 5 && FramesPresented() <= 7; });
  const auto skipped = std::filesystem::temp_directory_path() / "halberd_front_end_run_skipped.png";
  EXPECT_EQ(RunProgram({.frames = 20, .pluginFolder = HALBERD_PROGRAM_DIR, .screenshot = skipped.c_str()}), 20);
  DrawFramesWhile(nullptr);
  SkipUnseenFrames(false);
  SetEveryFrameHook(nullptr);
  EXPECT_EQ(drawn, (std::vector<int>{5, 6, 7, 19}));
  Picture again;
  ASSERT_TRUE(ReadPicture(skipped, &again));
  std::filesystem::remove(skipped);
  look(again, "only the last frame drawn");
}

}  // namespace
