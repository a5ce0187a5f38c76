// The road a player walks through the whole program, headless and driven by a
// recorded input script with the clocks moving 33 ms a scripted frame: the
// front screen, single player, difficulty and uniform start Mission1; its
// intro is skipped, its briefing read and left, its opening skipped, and the
// squad's first member is the player's soldier in play, seen through the
// player's camera, with no message box on the way.  A second road watches
// the intro's fight play on the level's own actors before skipping it, and
// the vehicles the mission starts at the outset set off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/screens/briefing_menu.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "platform/win32/library.h"
#include "shell/frame/run_frame.h"
#include "shell/frame/unseen_frames.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/input_script_run.h"
#include "shell/program/main_window.h"
#include "shell/program/program_entry.h"
#include "shell/mission/mission.h"
#include "shell/script/script_cutscene.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "shell/script/spawn_points.h"
#include "shell/level/mission_plugin.h"
#include "platform/win32/event_injection.h"
#include "shell/program/shell_state.h"
#include "units/soldier/grunt.h"
#include "units/soldier/squad_order.h"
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

// The way into play: Enter on the front screen (single player), on the
// single-player screen (new campaign), on the difficulty and on the uniform
// screens; space (the movie-cancel key) skips the intro; Enter leaves the
// briefing; space again skips the opening sequence.
std::string IntoPlay() {
  return Taps({{30, "Return"}, {90, "Return"}, {150, "Return"}, {210, "Return"}, {400, "space"}, {500, "Return"},
               {560, "space"}});
}

class MissionRoad : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    // Nothing here reads a drawn picture: only the last frame is drawn.
    SkipUnseenFrames(true);
  }
  void Run(const std::string& script, int frames) {
    g_roadSeen = RoadSeen{};
    RunScripted("-f -d", script, frames, 33, &LookAtTheRoad, HALBERD_PROGRAM_DIR);
    ASSERT_TRUE(g_roadSeen.seen);
  }
};

TEST_F(MissionRoad, TheFrontEndLeadsThroughTheBriefingIntoPlayOnMission1) {
  // Skipping the opening sequence gives the view back to the player.
  Run(IntoPlay(), 660);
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

// What the intro and the first frames of play did to the level's actors and
// vehicles.
struct IntroSeen {
  int stage = 0;
  int frame = 0;
  int stageFrame = 0;
  std::vector<std::int32_t> missing;  // ids the mission names that the level lacks
  bool actorsWokenInTheFight = false;  // 120-123 woken by the fight's stage
  bool actorsKilledInTheFight = false;  // 115 and 116 killed with their state
  bool convoyUnderWay = false;          // 238, 239, 273 woken at the squad's start
  bool woken249And99 = false;           // woken by the game's start
  bool inPlay = false;
};
IntroSeen g_intro;

bool Active(std::int32_t id) {
  CHLO* o = ScriptFindObject(id);
  return o != nullptr && (o->Flags & HLOF_ACTIVE) != 0;
}

bool Dead(std::int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  return s != nullptr && s->health <= 0.0f;
}

void TapFromWatch(const char* key) {
  Win32InjectKey(MainWindow, key, true);
  Win32InjectKey(MainWindow, key, false);
}

void WatchTheIntro(int presented) {
  IntroSeen& w = g_intro;
  w.frame = presented;
  ++w.stageFrame;
  auto next = [&] {
    ++w.stage;
    w.stageFrame = 0;
  };
  switch (w.stage) {
    case 0:  // the intro running on the mission's level
      if (g_Mission == nullptr || g_Mission->GetLevelName() == nullptr ||
          std::strcmp(g_Mission->GetLevelName(), "Mission1.dll") != 0 || !ScriptCutsceneRunning())
        break;
      for (std::int32_t id : {25, 86, 26, 165, 87, 109, 82, 68, 99, 111, 164, 267, 272, 277, 291, 112, 141, 238,
                              239, 249, 255, 265, 271, 273, 292, 301, 302, 309, 69, 44, 45, 115, 116, 117, 118,
                              119, 120, 121, 122, 123, 126, 127})
        if (ScriptFindObject(id) == nullptr) w.missing.push_back(id);
      next();
      break;
    case 1:  // the fight: the reinforcements woken, two of the first actors shot
      if (Active(120) && Active(121) && Active(122) && Active(123)) w.actorsWokenInTheFight = true;
      if (Dead(115) && Dead(116)) w.actorsKilledInTheFight = true;
      if ((w.actorsWokenInTheFight && w.actorsKilledInTheFight) || w.stageFrame > 1200) {
        TapFromWatch("space");
        next();
      }
      break;
    case 2:  // the briefing left, the opening skipped
      if (ScreenId == SCREEN_BRIEFING && w.stageFrame % 40 == 39) TapFromWatch("Return");
      if (ScreenId == SCREEN_IN_GAME && ScriptCutsceneRunning() && w.stageFrame % 40 == 19) TapFromWatch("space");
      if (ScreenId == SCREEN_IN_GAME && !ScriptCutsceneRunning() && !IsGamePaused() && w.stageFrame > 60) {
        w.inPlay = true;
        next();
      }
      break;
    case 3:  // the first frames of play; then the run has seen what it came for
      if (w.stageFrame == 30) {
        w.convoyUnderWay = Active(238) && Active(239) && Active(273);
        w.woken249And99 = Active(249) && Active(99);
        next();
        QuitGame();
      }
      break;
    default:
      break;
  }
}

// A few seconds into play, with the cut-scenes over and the view on the
// player's soldier, the movie cameras are idle (the mission shows its hints
// only then); while the intro and the opening run, their shots keep them busy.
struct IdleSeen {
  int inPlayFrames = 0;
  bool busyInCutscene = false;
  int idleInPlay = -1;
};
IdleSeen g_idle;

void WatchTheCameras(int) {
  IdleSeen& w = g_idle;
  if (ScriptCutsceneRunning() && g_ScriptFunctionTable.MovieCameraIsIdle() == 0) w.busyInCutscene = true;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  const bool inPlay = ScreenId == SCREEN_IN_GAME && !IsGamePaused() && !ScriptCutsceneRunning() && p != nullptr &&
                      p->Soldier != nullptr && MissionPluginBound();
  if (!inPlay || w.idleInPlay >= 0 || ++w.inPlayFrames < 90) return;
  w.idleInPlay = g_ScriptFunctionTable.MovieCameraIsIdle();
  QuitGame();
}

TEST_F(MissionRoad, InPlayThePlayersOwnViewLeavesTheMovieCamerasIdle) {
  g_idle = IdleSeen{};
  SetEveryFrameHook(&WatchTheCameras);
  RunScripted("-f -d", IntoPlay(), 900, 33, nullptr, HALBERD_PROGRAM_DIR);
  SetEveryFrameHook(nullptr);
  ASSERT_GE(g_idle.idleInPlay, 0) << "three seconds of play (" << g_idle.inPlayFrames << " frames)";
  EXPECT_TRUE(g_idle.busyInCutscene) << "the cut-scenes' shots";
  EXPECT_EQ(g_idle.idleInPlay, 1) << "the player's own view is no cut-scene";
}

}  // namespace

TEST_F(MissionRoad, TheIntroFightsWithTheLevelsActorsAndTheMissionsVehiclesSetOff) {
  g_intro = IntroSeen{};
  SetEveryFrameHook(&WatchTheIntro);
  RunScripted("-f -d", Taps({{30, "Return"}, {90, "Return"}, {150, "Return"}, {210, "Return"}}), 1700, 33, nullptr,
              HALBERD_PROGRAM_DIR);
  SetEveryFrameHook(nullptr);
  EXPECT_EQ(g_intro.missing, std::vector<std::int32_t>{}) << "ids the mission names that the level lacks";
  EXPECT_TRUE(g_intro.actorsWokenInTheFight);
  EXPECT_TRUE(g_intro.actorsKilledInTheFight);
  ASSERT_TRUE(g_intro.inPlay) << "stage " << g_intro.stage;
  EXPECT_TRUE(g_intro.convoyUnderWay);
  EXPECT_TRUE(g_intro.woken249And99);
}

// The squad left standing at its start for ten seconds of play, nobody
// touching a key: nothing of the squad's side stands where the mission's
// triggers wait for the squad (the prison's yard, its gate, the tower's
// yard, the pier), so the alarm is not raised, the reinforcements are not
// sent, the guardhouse's spawn points stay open and the triggers of those
// places have not fired.
struct StillSeen {
  int inPlayFrames = 0;
  std::vector<std::uint8_t> state;  // the mission's saved block then
  bool spawnPointsOpen = false;      // spawn points 0 and 1 not closed for good
};
StillSeen g_still;

void StandStill(int) {
  StillSeen& w = g_still;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  const bool inPlay = ScreenId == SCREEN_IN_GAME && !IsGamePaused() && !ScriptCutsceneRunning() && p != nullptr &&
                      p->Soldier != nullptr && MissionPluginBound();
  if (!inPlay || !w.state.empty() || ++w.inPlayFrames < 300) return;
  w.state.assign(MissionCallbacks->GetStateSize(), 0);
  MissionCallbacks->Save(w.state.data());
  w.spawnPointsOpen = true;
  for (int n : {0, 1}) {
    const SpawnPointRecord* r = g_SpawnPoints.Get(n);
    w.spawnPointsOpen = w.spawnPointsOpen && r != nullptr && r->state != SPAWN_DISABLED_FOR_GOOD;
  }
  QuitGame();
}

std::uint32_t StateWord(const std::vector<std::uint8_t>& state, std::size_t offset) {
  return state[offset] | state[offset + 1] << 8 | state[offset + 2] << 16 | std::uint32_t{state[offset + 3]} << 24;
}

TEST_F(MissionRoad, TheSquadStandingAtItsStartRaisesNoAlarm) {
  g_still = StillSeen{};
  SetEveryFrameHook(&StandStill);
  RunScripted("-f -d", IntoPlay(), 1100, 33, nullptr, HALBERD_PROGRAM_DIR);
  SetEveryFrameHook(nullptr);
  ASSERT_EQ(g_still.state.size(), 136u) << "ten seconds of play (" << g_still.inPlayFrames << " frames)";
  const std::vector<std::uint8_t>& s = g_still.state;
  EXPECT_EQ(StateWord(s, 8), 0u) << "the alarm";
  EXPECT_EQ(StateWord(s, 60), 0u) << "the alarm on its way";
  EXPECT_EQ(StateWord(s, 40), 0u) << "the prison yard's reinforcements";
  EXPECT_EQ(s[1], 0u) << "the convoy outside the prison's gate";
  // The hunters of the yard, the tower's crate and the tower yard's vehicle,
  // the vehicle outside the prison's gate.
  EXPECT_EQ(StateWord(s, 92) & (0x40u | 0x02u | 0x20u | 0x08u), 0u);
  EXPECT_TRUE(g_still.spawnPointsOpen) << "the guardhouse's spawn points, closed on the prison's approach";
}
