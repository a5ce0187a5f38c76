// The program run to the front end: over its level the menu backdrop's bars
// and the front screen's hint line are drawn in the saved frame.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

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
  Picture picture;
  ASSERT_TRUE(ReadPicture(shot, &picture));
  std::filesystem::remove(shot);
  ASSERT_EQ(picture.width, 800u);
  ASSERT_EQ(picture.height, 600u);
  // The backdrop's bars along the top and the foot, in the sheet's fill.
  constexpr std::uint32_t kBarFill = 0x1C2C24;
  EXPECT_GT(picture.CountOf(kBarFill, 0, 0, 800, 24), 800 * 10) << "top bar";
  EXPECT_GT(picture.CountOf(kBarFill, 0, 576, 800, 600), 800 * 10) << "foot bar";
  EXPECT_EQ(picture.CountOf(kBarFill, 0, 200, 800, 400), 0) << "nothing of the bars in the middle";
  // The select hint at the left of the foot within its rectangle from
  // (50, 550); the front screen has no back hint; none of their ink above.
  EXPECT_GT(picture.WhiteIn(50, 550, 300, 576), 40) << "left hint";
  EXPECT_EQ(picture.WhiteIn(500, 550, 750, 576), 0) << "no right hint on the front screen";
  EXPECT_EQ(picture.WhiteIn(300, 550, 500, 576), 0) << "nothing between the two";
  EXPECT_EQ(picture.WhiteIn(0, 530, 800, 549), 0) << "nothing above the hint rectangle";
}

}  // namespace
