// A level started after another in one process starts from the same state
// as the first level of a process: what one level (or one run of the
// program, as the tests start it again and again in one process) leaves
// behind does not change how the next plays.
#include <gtest/gtest.h>

#include <string>

#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "shell/frame/unseen_frames.h"
#include "shell/program/game_start_fixture.h"
#include "shell/script/script_cutscene.h"

namespace {

using LevelRestart = GameStart;

bool g_cutsceneAtClose = false;
void NoteCutscene() { g_cutsceneAtClose = ScriptCutsceneRunning(); }

int g_screenAtClose = -1;
void NoteScreen() { g_screenAtClose = ScreenId; }

// A run closed while the mission's intro cut-scene held the screens locked:
// the next run's front end still answers Enter with the single-player screen.
TEST_F(LevelRestart, ARunClosedDuringACutsceneLeavesTheNextRunsMenusAnsweringKeys) {
  SkipUnseenFrames(true);
  g_cutsceneAtClose = false;
  RunProgram({.commandLine = "-d Mission1.dll", .frames = 60, .lastFrame = &NoteCutscene,
              .pluginFolder = HALBERD_PROGRAM_DIR});
  ASSERT_TRUE(g_cutsceneAtClose) << "the run closes during the mission's intro";
  Stop();
  g_screenAtClose = -1;
  RunProgram({.commandLine = "-f -d", .script = "30 keydown Return\n32 keyup Return\n", .frames = 80,
              .lastFrame = &NoteScreen, .pluginFolder = HALBERD_PROGRAM_DIR});
  SkipUnseenFrames(false);
  EXPECT_EQ(g_screenAtClose, SCREEN_SINGLE_PLAYER);
  EXPECT_EQ(IsScreenLocked(), 0);
}

}  // namespace
