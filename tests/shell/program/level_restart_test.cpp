// A level started after another in one process starts from the same state
// as the first level of a process: what one level (or one run of the
// program, as the tests start it again and again in one process) leaves
// behind does not change how the next plays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "shell/frame/run_frame.h"
#include "shell/frame/unseen_frames.h"
#include "shell/level/level_cycle.h"
#include "shell/program/shell_state.h"
#include "shell/script/script_function_table.h"
#include "sound/sound_manager.h"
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

// The script's alarm (the interface bank's loop 1214) started ten frames
// into each of two starts of the units level in one run: the first start
// asks for the level again once its alarm has started.
constexpr int kAlarmEvent = 1214;
int g_alarmLoops[2] = {-1, -1};  // the loop's handle in each start (-1: none played, -2: not asked)
int g_alarmStarts = 0;
int g_alarmFrames = 0;

void AlarmThenStartAgain(int) {
  if (g_alarmStarts >= 2 || FrameMode != FRAME_IN_GAME || LevelLoaded == 0 || g_SoundManager == nullptr ||
      ++g_alarmFrames != 10)
    return;
  g_SoundManager->SetPlayLog(true);
  g_ScriptFunctionTable.AlarmsStart();
  int& loop = g_alarmLoops[g_alarmStarts++];
  loop = -2;
  for (const SoundPlayRecord& r : g_SoundManager->PlayLog())
    if (r.kind == SPK_LOOP && r.event == kAlarmEvent) loop = r.answer;
  g_SoundManager->SetPlayLog(false);
  if (g_alarmStarts == 2) return;
  g_alarmFrames = 0;
  std::strncpy(LevelName, "Units.loa", kLevelNameSize - 1);
  FrameMode = FRAME_LEVEL_CHANGE;
}

// A level that ended with its alarm ringing: the next level's alarm rings too.
TEST_F(LevelRestart, TheAlarmALevelEndedWithSoundsAgainInTheNextStart) {
  g_alarmStarts = g_alarmFrames = 0;
  g_alarmLoops[0] = g_alarmLoops[1] = -2;
  SkipUnseenFrames(true);
  SetEveryFrameHook(&AlarmThenStartAgain);
  RunProgram({.commandLine = "-d Units.loa", .frames = 40});
  SetEveryFrameHook(nullptr);
  SkipUnseenFrames(false);
  ASSERT_EQ(g_alarmStarts, 2) << "the program runs with its sound manager";
  EXPECT_GT(g_alarmLoops[0], 0) << "the first start's alarm loops";
  EXPECT_GT(g_alarmLoops[1], 0) << "the second start's alarm loops (-2: not even asked for)";
}

}  // namespace
