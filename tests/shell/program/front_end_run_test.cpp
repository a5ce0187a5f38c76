// The program run to the front end: over its level the menu backdrop's bars
// and the front screen's hint line are drawn in the saved frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "shell/frame/run_frame.h"
#include "shell/program/game_start_fixture.h"
#include "platform/win32/library.h"
#include "shell/program/program_entry.h"
#include "test_support/png_picture.h"

namespace {

using FrontEndRun = GameStart;

TEST_F(FrontEndRun, TheBackdropAndTheHintLineAreDrawnOverTheLevel) {
  unsetenv("HALBERD_COMMAND_LINE");
  // The front end's plug-in is bound from beside the program, as in a run.
  Win32AddLibraryFolder(HALBERD_PROGRAM_DIR);
  const auto shot = std::filesystem::temp_directory_path() / "halberd_front_end_run.png";
  SetFrameLimit(20, shot.c_str());
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(FramesPresented(), 20);
  SetFrameLimit(0, nullptr);
  Win32AddLibraryFolder(nullptr);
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
