// The program run with a recorded input script: its keys reach the frame.
#include "shell/program/input_script_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/frame/run_frame.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/program_entry.h"

namespace {

using ProgramWithScript = GameStart;

TEST_F(ProgramWithScript, TheScriptedKeysLeaveTheMissionThroughThePauseScreen) {
  // A level started directly: Escape pauses, the pause screen's second row
  // (leave the mission) is chosen and its confirmation answered "yes"; the
  // level changes to the front end, whose plug-in is not beside the test
  // program: that ends the run.
  setenv("HALBERD_COMMAND_LINE", "-d Demo.loa", 1);
  const auto script = std::filesystem::temp_directory_path() / "halberd_escape_script.txt";
  std::ofstream(script) << "# Escape on the eleventh frame, then down, accept, left (yes), accept\n"
                           "10 keydown Escape\n11 keyup Escape\n"
                           "25 keydown Down\n27 keyup Down\n35 keydown Return\n37 keyup Return\n"
                           "65 keydown Left\n67 keyup Left\n75 keydown Return\n77 keyup Return\n";
  std::string error;
  ASSERT_TRUE(StartInputScript(script.string().c_str(), &error)) << error;
  EXPECT_EQ(InputScriptEvents(), 10u);
  // The screens' zooms pass in ten frames whatever the machine.
  SetInputScriptFrameTime(33);
  SetFrameLimit(120, nullptr);
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
  StopInputScript();
  // Frames ran until the scripted "yes" and no further (the limit is far):
  // frame 0 loads the level, frames 1 to 74 present, and frame 75 reads the
  // accept and leaves the level.
  EXPECT_EQ(FramesPresented(), 74);
  SetFrameLimit(0, nullptr);
  std::filesystem::remove(script);
  unsetenv("HALBERD_COMMAND_LINE");
  EXPECT_FALSE(StartInputScript("/no/such/script", &error));
}

}  // namespace
