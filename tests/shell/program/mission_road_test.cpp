// The road a player walks through the whole program, headless and driven by a
// recorded input script with the clocks moving 33 ms a scripted frame: the
// front screen, single player, difficulty and uniform start Mission1; its
// intro is skipped, its briefing read and left, its opening skipped, and the
// squad's first member is the player's soldier in play, seen through the
// player's camera, with no message box on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/players/squad_order.h"
#include "menus/screens/briefing_menu.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "platform/win32/library.h"
#include "shell/frame/run_frame.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/input_script_run.h"
#include "shell/program/program_entry.h"
#include "shell/mission/mission.h"
#include "units/soldier/grunt.h"
#include "world/cameras/movie_camera.h"
#include "world/effects/explosions.h"

namespace {

struct RoadSeen {
  bool seen = false;
  std::string level;
  int screen = -1;
  std::uint32_t briefingSeen = 0;
  bool paused = true;
  bool hasSoldier = false;
  int squadPosition = -1;
  bool viewOnPlayer = false;
};
RoadSeen g_roadSeen;

void LookAtTheRoad() {
  RoadSeen& s = g_roadSeen;
  s.seen = true;
  s.level = g_Mission != nullptr && g_Mission->GetLevelName() != nullptr ? g_Mission->GetLevelName() : "";
  s.screen = ScreenId;
  s.briefingSeen = g_BriefingSeen;
  s.paused = IsGamePaused();
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p != nullptr && p->Soldier != nullptr) {
    s.hasSoldier = true;
    s.squadPosition = SquadPositionOf(p->Soldier);
  }
  s.viewOnPlayer = g_MovieCamera != nullptr && g_PlayerCameras[0] != nullptr &&
                   g_MovieCamera->GetViewportCamera(0) == g_PlayerCameras[0]->GetCamera();
}

// One key tapped every `spacing` frames from frame 30: each screen's zoom and
// the level change have played out before the next.
std::string Taps(std::initializer_list<std::pair<int, const char*>> taps) {
  std::string script;
  for (const auto& [frame, key] : taps)
    script += std::to_string(frame) + " keydown " + key + "\n" + std::to_string(frame + 2) + " keyup " + key + "\n";
  return script;
}

class MissionRoad : public GameStart {
 protected:
  void Run(const std::string& script, int frames) {
    g_roadSeen = RoadSeen{};
    RunScripted("-f -d", script, frames, 33, &LookAtTheRoad, HALBERD_PROGRAM_DIR);
    ASSERT_TRUE(g_roadSeen.seen);
  }
};

TEST_F(MissionRoad, TheFrontEndLeadsThroughTheBriefingIntoPlayOnMission1) {
  // Enter on the front screen (single player), on the single-player screen
  // (new campaign), on the difficulty and on the uniform screens; space (the
  // movie-cancel key) skips the intro; Enter leaves the briefing; space again
  // skips the opening sequence, which gives the view back to the player.
  Run(Taps({{30, "Return"}, {90, "Return"}, {150, "Return"}, {210, "Return"}, {400, "space"}, {500, "Return"},
            {560, "space"}}),
      660);
  EXPECT_EQ(g_roadSeen.level, "Mission1.dll");
  EXPECT_EQ(g_roadSeen.briefingSeen, 1u);
  EXPECT_EQ(g_roadSeen.screen, SCREEN_IN_GAME);
  EXPECT_FALSE(g_roadSeen.paused);
  ASSERT_TRUE(g_roadSeen.hasSoldier);
  EXPECT_EQ(g_roadSeen.squadPosition, 0);
  EXPECT_TRUE(g_roadSeen.viewOnPlayer) << "the last shot of the opening kept the view";
}

TEST_F(MissionRoad, WithoutTheBriefingLeftTheMissionWaitsOnIt) {
  Run(Taps({{30, "Return"}, {90, "Return"}, {150, "Return"}, {210, "Return"}, {400, "space"}}), 600);
  EXPECT_EQ(g_roadSeen.level, "Mission1.dll");
  EXPECT_EQ(g_roadSeen.briefingSeen, 0u);
  EXPECT_NE(g_roadSeen.screen, SCREEN_IN_GAME);
  EXPECT_TRUE(g_roadSeen.paused) << "the world stands still while the briefing is up";
}

}  // namespace
