// The whole program headless on the units level, driven by a recorded input
// script: the pause key (Escape) in play brings up the pause screen over the
// paused world and, pressed again, goes back to play; the objectives key
// toggles the objective screen of a mission (none on a level without one).
// Neither leaves the level.  The screen, the
// world's pause and the picture are read just before the last frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/screens/screen_manager.h"
#include "shell/frame/frame_screenshot.h"
#include "shell/frame/run_frame.h"
#include "shell/frame/unseen_frames.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/input_script_run.h"
#include "shell/program/program_entry.h"
#include "shell/program/units_demo_fixture.h"
#include "shell/program/shell_state.h"
#include "units/soldier/grunt.h"
#include "world/effects/explosions.h"

namespace {

struct LastFrame {
  bool seen = false;
  int screen = -1;
  bool paused = false;
  std::vector<std::uint8_t> rgb;
  int width = 0, height = 0;
};
LastFrame g_last;

void LookAtTheFrame() {
  g_last.seen = true;
  g_last.screen = ScreenId;
  g_last.paused = IsGamePaused();
  ReadBackBuffer(&g_last.rgb, &g_last.width, &g_last.height);
}

// The units demo's opening skipped as a player does (the skip key while it runs).
CutsceneSkip g_skip;
void SkipTheOpening(int frame) { g_skip.Step(frame); }

class PauseInPlay : public GameStart {
 protected:
  void RunMission(const std::string& script, int frames) {
    g_last = LastFrame{};
    g_skip = CutsceneSkip{};
    SetEveryFrameHook(SkipTheOpening);
    // The picture read is the last frame's: the frames before it are not drawn.
    SkipUnseenFrames(true);
    RunScripted("-d UnitsDemo.dll", script, frames, 33, &LookAtTheFrame, HALBERD_PROGRAM_DIR);
    SetEveryFrameHook(nullptr);
    ASSERT_TRUE(g_last.seen);
  }
  void Run(const std::string& script, int frames) {
    g_last = LastFrame{};
    // The screens' 330 ms zooms pass in ten frames whatever the machine.
    // The picture read is the last frame's: the frames before it are not drawn.
    SkipUnseenFrames(true);
    RunScripted("-d Units.loa", script, frames, 33, &LookAtTheFrame);
    ASSERT_TRUE(g_last.seen);
    ASSERT_GT(g_last.width, 0);
  }

  // How many pixels of the centre band (the middle third across, the middle
  // fifth down) differ from `other` by more than a small amount.
  static int CentreDifference(const LastFrame& a, const LastFrame& b) {
    int differing = 0;
    for (int y = a.height * 2 / 5; y < a.height * 3 / 5; ++y)
      for (int x = a.width / 3; x < a.width * 2 / 3; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 3;
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c]));
        if (d > 24) ++differing;
      }
    return differing;
  }
};

TEST_F(PauseInPlay, EscapeOpensThePauseScreenOverThePausedWorldAndEscapeAgainResumes) {
  Run("# nothing pressed\n", 40);
  const LastFrame playing = g_last;
  EXPECT_EQ(playing.screen, 14);
  EXPECT_FALSE(playing.paused);

  Run("10 keydown Escape\n11 keyup Escape\n", 40);
  const LastFrame paused = g_last;
  EXPECT_EQ(paused.screen, 15);
  EXPECT_TRUE(paused.paused);
  EXPECT_EQ(ReturnToFrontEnd, 0u);
  // The pause menu's panel covers the middle of the picture.
  const int band = (playing.width / 3) * (playing.height / 5);
  EXPECT_GT(CentreDifference(paused, playing), band / 4);

  Run("10 keydown Escape\n11 keyup Escape\n30 keydown Escape\n31 keyup Escape\n", 60);
  EXPECT_EQ(g_last.screen, 14);
  EXPECT_FALSE(g_last.paused);
  EXPECT_EQ(ReturnToFrontEnd, 0u);
  // The pause menu's panel is gone from the middle again.
  EXPECT_GT(CentreDifference(g_last, paused), band / 4);
}

// On the units demo's mission (its opening skipped as a player does) the
// objectives key opens the objective screen and closes it again.
TEST_F(PauseInPlay, TheObjectivesKeyTogglesTheObjectiveScreenOfAMission) {
  RunMission("60 keydown O\n61 keyup O\n", 90);
  EXPECT_TRUE(g_skip.Over()) << "the opening never ended";
  EXPECT_EQ(g_last.screen, 13);
  RunMission("60 keydown O\n61 keyup O\n80 keydown O\n81 keyup O\n", 110);
  EXPECT_EQ(g_last.screen, 14);
}

// A level played without a mission runs as mission 20: outside a session
// only the campaign's missions (ids up to 14) have objectives to show.
TEST_F(PauseInPlay, OnALevelWithoutAMissionTheObjectivesKeyLeavesPlayAlone) {
  Run("10 keydown O\n11 keyup O\n", 40);
  EXPECT_EQ(g_last.screen, 14);
}

// The player's soldier's stance at each frame presented (-1: no soldier).
std::vector<int> g_stances;
void RecordStance(int frame) {
  if (frame < 0) return;
  if (g_stances.size() <= static_cast<std::size_t>(frame)) g_stances.resize(static_cast<std::size_t>(frame) + 1, -1);
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  g_stances[static_cast<std::size_t>(frame)] =
      player != nullptr && player->Soldier != nullptr ? player->Soldier->stance : -1;
}

// The stance key (C) held down over the pause screen does nothing when play
// comes back while it is still held, neither at once nor as a long press,
// nor when it is let go; pressed afresh in play it changes the stance.
TEST_F(PauseInPlay, AStanceKeyHeldFromThePauseScreenActsOnlyOncePressedAgainInPlay) {
  // Escape at frame 10 pauses, at frame 30 resumes.
  struct Case {
    const char* what;
    std::string script;
    bool changes;
  } cases[] = {
      {"no stance key", "10 keydown Escape\n11 keyup Escape\n30 keydown Escape\n31 keyup Escape\n", false},
      {"held from the pause screen, let go in play",
       "10 keydown Escape\n11 keyup Escape\n25 keydown C\n30 keydown Escape\n31 keyup Escape\n60 keyup C\n", false},
      {"pressed afresh in play",
       "10 keydown Escape\n11 keyup Escape\n25 keydown C\n30 keydown Escape\n31 keyup Escape\n60 keyup C\n"
       "70 keydown C\n72 keyup C\n",
       true},
  };
  std::vector<int> untouched;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_stances.clear();
    SetEveryFrameHook(RecordStance);
    Run(c.script, 100);
    SetEveryFrameHook(nullptr);
    EXPECT_EQ(g_last.screen, 14);
    ASSERT_GE(g_stances.size(), 95u);
    const std::vector<int> inPlay(g_stances.begin() + 35, g_stances.begin() + 95);
    for (int stance : inPlay) ASSERT_GE(stance, 0) << "the player steers a soldier";
    if (untouched.empty()) {
      untouched = inPlay;
      continue;
    }
    if (c.changes)
      EXPECT_NE(inPlay, untouched);
    else
      EXPECT_EQ(inPlay, untouched);
  }
}

TEST_F(PauseInPlay, APauseTheMissionForbidsDoesNotHappen) {
  SetPauseAllowed(0);
  Run("10 keydown Escape\n11 keyup Escape\n", 40);
  SetPauseAllowed(1);
  EXPECT_EQ(g_last.screen, 14);
  EXPECT_FALSE(g_last.paused);
}

}  // namespace
