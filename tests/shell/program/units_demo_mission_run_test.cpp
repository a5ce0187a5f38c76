// The units demo's mission through the whole program ("-d UnitsDemo.dll",
// fixed 33 ms frames), headless: the opening cut-scene played through (its
// three camera shots in order behind the letterbox, the subtitle, the clock
// stopped and the AI off) and skipped with the skip key; the mission won
// (the squad in the tower yard, the dump blown up by the engineer's charge,
// each objective's message on the screen's message line as it is reached;
// the success screen, and on to the front end) and lost (the squad leader
// shot dead: the failed screen).  A watch on every frame records what the
// game shows and moves the soldiers where a player's walk would take minutes.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "menus/effects/hud_message.h"
#include "menus/screen_2d.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "platform/win32/event_injection.h"
#include "shell/frame/run_frame.h"
#include "shell/frame/unseen_frames.h"
#include "shell/level/mission_event_observer.h"
#include "shell/level/mission_plugin.h"
#include "shell/mission/mission.h"
#include "shell/mission/mission_objective.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/main_window.h"
#include "shell/program/mission_ends_fixture.h"
#include "shell/program/shell_state.h"
#include "shell/program/units_demo_fixture.h"
#include "shell/script/script_cutscene.h"
#include "shell/script/script_objects.h"
#include "shell/script/script_state.h"
#include "units/base/hlo_scheduler.h"
#include "units/soldier/grunt.h"
#include "world/cameras/movie_camera.h"
#include "world/engine.h"
#include "control/player_camera.h"
#include "foundation/time/timer.h"

namespace {

constexpr std::int32_t kLeader = 100;
constexpr std::int32_t kEngineer = 103;
constexpr std::int32_t kDump = 705;
constexpr std::int32_t kGuard = 120;
// The level's texts the mission shows (tools/demo_data/strings/UnitsStrs.txt).
const char* const kTowerMessage = "Objective complete: the squad has reached the tower.";
const char* const kDumpMessage = "Objective complete: the ammunition dump is destroyed.";
const char* const kLeaderMessage = "The squad leader is down. The mission has failed.";
const char* const kSubtitle = "The engineer carries the charge for the dump.";

// What the frames showed.
struct MissionWatch {
  CutsceneSkip skip;
  bool skipping = false;      // the run skips the cut-scene
  int stage = 0;
  int stageFrame = 0;
  int frame = 0;
  std::vector<std::uint32_t> events;  // the codes raised to the mission, in order
  // The cut-scene, seen on its first frame and while it ran.
  int cutsceneFrames = 0;
  bool letterboxAtStart = false;
  bool clockStoppedAtStart = false;
  bool aiOffAtStart = false;
  std::vector<int> shots;     // the cameras viewport 0 showed while it ran (not the player's), in order
  std::string subtitle;       // the subtitle seen while it ran
  int endedAt = -1;           // the first frame after it
  bool letterboxAfter = true;
  bool clockRunningAfter = false;
  bool aiOnAfter = false;
  bool playerViewAfter = false;  // viewport 0 showed the player's own camera after it
  // The objectives' status bits at the start of play, and the messages in the
  // order they came up on the message line.
  std::string bitsAtPlay;
  std::string markersAtPlay;
  std::vector<std::string> messages;
  // The engineer's charge, and whether he got away from it.
  CVector3 chargeAt{};
  CHLO* charge = nullptr;
  bool engineerAway = false;
  // The end: the result and next level when the result was first set, the
  // level last loaded.
  int result = 0;
  std::string nextLevel;
  std::string level;
  bool quitAsked = false;
  int failedAt = -1;          // the frame the failed screen came up
  std::vector<int> screens;   // the screens shown, each once when it came up
  std::vector<std::string> notes;
};
MissionWatch g_watch;

void Observe(std::uint32_t code, const std::int32_t* block, int words) {
  if (code == 5 && (block == nullptr || words < 1 || block[0] != kDump)) return;
  g_watch.events.push_back(code);
}

bool Raised(std::uint32_t code) {
  for (std::uint32_t c : g_watch.events)
    if (c == code) return true;
  return false;
}

// Each objective's first marker: where it points ("x z", whole units) and
// the object it follows ("#id", or "#-1").
std::string Markers() {
  std::string markers;
  if (g_Mission == nullptr) return markers;
  for (MissionObjective* o = g_Mission->FirstObjective(); o != nullptr; o = o->Next) {
    CVector3 at{};
    if (!markers.empty()) markers += ", ";
    if (o->GetMarker(0, &at))
      markers += std::to_string(static_cast<int>(at.x)) + " " + std::to_string(static_cast<int>(at.z));
    markers += " #" + std::to_string(o->MarkerObjectId(0));
  }
  return markers;
}

int ViewportCamera() { return g_MovieCamera != nullptr ? g_MovieCamera->GetViewportCamera(0) : -1; }
// The movie camera of the first player's own view.
int PlayerViewCamera() { return g_PlayerCameras[0] != nullptr ? g_PlayerCameras[0]->GetCamera() : -2; }
bool AiOn() { return g_HLOScheduler != nullptr && g_HLOScheduler->enemyAI != 0 && g_HLOScheduler->friendlyAI != 0; }
bool ClockRunning() { return g_GameClock != nullptr && g_GameClock->IsRunning(); }

void Note(const char* what) { g_watch.notes.push_back(what); }

void NextStage() {
  ++g_watch.stage;
  g_watch.stageFrame = 0;
}

void TapKey(const char* key) {
  Win32InjectKey(MainWindow, key, true);
  Win32InjectKey(MainWindow, key, false);
}

// The cut-scene and the common records of every frame.
void WatchCommon(int frame) {
  MissionWatch& w = g_watch;
  w.frame = frame;
  ++w.stageFrame;
  if (w.screens.empty() || w.screens.back() != ScreenId) w.screens.push_back(ScreenId);
  if (g_Mission != nullptr) {
    if (w.result == 0) {
      w.result = CurrentMissionResult();
      if (g_Mission->GetNextLevel() != nullptr) w.nextLevel = g_Mission->GetNextLevel();
    }
    if (g_Mission->GetLevelName() != nullptr) w.level = g_Mission->GetLevelName();
  }
  if (g_Screen2D != nullptr && g_Screen2D->Message.On &&
      (w.messages.empty() || w.messages.back() != g_Screen2D->Message.Text))
    w.messages.push_back(g_Screen2D->Message.Text);
  if (!MissionPluginBound()) return;
  const bool running = ScriptCutsceneRunning();
  if (running) {
    if (w.cutsceneFrames++ == 0) {
      w.letterboxAtStart = g_ScriptState.letterbox != 0;
      w.clockStoppedAtStart = !ClockRunning();
      w.aiOffAtStart = !AiOn();
    }
    const int camera = ViewportCamera();
    if (camera >= 0 && camera != PlayerViewCamera() && (w.shots.empty() || w.shots.back() != camera))
      w.shots.push_back(camera);
    if (const char* text = CurrentSubtitle()) w.subtitle = text;
  } else if (w.cutsceneFrames > 0 && w.endedAt < 0) {
    w.endedAt = frame;
    w.letterboxAfter = g_ScriptState.letterbox != 0;
    w.clockRunningAfter = ClockRunning();
    w.aiOnAfter = AiOn();
    w.playerViewAfter = ViewportCamera() == PlayerViewCamera();
    w.bitsAtPlay = ObjectiveStatusBits();
    w.markersAtPlay = Markers();
  }
  if (w.skipping) w.skip.Step(frame);
}

// Put a soldier at a point, facing north.
void PutSoldier(std::int32_t id, const CVector3& at) {
  if (CHLOGrunt* s = ScriptFindSoldier(id)) s->PlaceAt(at, 0.0f, CVector3{}, 0, 0);
}

// Ends the run (the program closes through its shut-down) once `now`.
void QuitOnce(bool now) {
  if (!now || g_watch.quitAsked) return;
  g_watch.quitAsked = true;
  QuitGame();
}

// The won run: the engineer put by the dump plants his charge on a
// one-second timer and is put well away; once the dump is down the sniper
// is put in the tower yard (before the guards the alarm wakes can reach the
// squad); then the success screens are continued to the front end.
void WonRun(int frame) {
  MissionWatch& w = g_watch;
  WatchCommon(frame);
  switch (w.stage) {
    case 0:
      if (w.endedAt >= 0 && w.stageFrame > 1) NextStage();
      break;
    case 1:  // the dump
      // The engineer is put beside the dump's east wall (its box is 800
      // units across), where his walk would take him; there he plants his
      // charge on a one-second timer.
      if (w.stageFrame == 5) {
        CHLO* dump = ScriptFindObject(kDump);
        if (dump == nullptr) {
          Note("no dump");
          break;
        }
        CVector3 at = dump->GetPosition();
        at.x += 450.0f;
        PutSoldier(kEngineer, at);
        w.chargeAt = at;
      }
      if (w.stageFrame == 10) {
        w.charge = FirstChargeOf(ScriptFindSoldier(kEngineer));
        const char* failed = PlantTimedCharge(ScriptFindSoldier(kEngineer), w.chargeAt, 1000);
        if (failed[0] != '\0') Note(failed);
      }
      // Once the charge lies armed, the engineer runs (put well away).
      if (w.stageFrame > 10 && !w.engineerAway && w.charge != nullptr && ChargeIsArmed(w.charge)) {
        PutSoldier(kEngineer, CVector3{300.0f, 0.0f, -1000.0f});
        w.engineerAway = true;
      }
      if (Raised(5) || w.stageFrame > 200) NextStage();
      break;
    case 2:  // the tower: the sniper put in the yard ends the mission
      if (w.stageFrame == 5) PutSoldier(101, CVector3{0.0f, 0.0f, 1000.0f});
      if (w.result != 0 || w.stageFrame > 60) NextStage();
      break;
    case 3:  // the success screens (continue), the awards, the review (back), on to the front end
      if ((ScreenId == SCREEN_SUCCESS || ScreenId == SCREEN_SUCCESS_2) && w.stageFrame % 40 == 39) TapKey("Return");
      if (ScreenId == SCREEN_MISSION_REVIEW && w.stageFrame % 40 == 39) TapKey("Escape");
      if (ScreenId == SCREEN_FRONT_END && w.level == "FrontEnd.dll") NextStage();
      break;
    case 4:  // the front end stood a while: the run ends
      QuitOnce(w.stageFrame == 10);
      break;
    default:
      break;
  }
}

// The lost run: the squad leader shot dead by a guard once the play began.
void LostRun(int frame) {
  MissionWatch& w = g_watch;
  WatchCommon(frame);
  if (w.stage == 0 && w.endedAt >= 0 && w.stageFrame > 10) {
    if (CHLOGrunt* leader = ScriptFindSoldier(kLeader))
      leader->ApplyDamage(0.0f, 0, 10000, 0, ScriptFindObject(kGuard), nullptr);
    else
      Note("no leader");
    NextStage();
  }
  if (w.stage == 1 && ScreenId == SCREEN_FAILED) {
    NextStage();
    w.failedAt = frame;
  }
  QuitOnce(w.stage == 2 && w.stageFrame == 20);
}

// The cut-scene left to play through (or skipped): the run ends a little
// into the play.
void WatchOnly(int frame) {
  WatchCommon(frame);
  QuitOnce(g_watch.endedAt >= 0 && frame == g_watch.endedAt + 20);
}

class UnitsDemoMission : public GameStart {
 protected:
  void Run(void (*watch)(int), bool skipping, int frames) {
    g_watch = MissionWatch{};
    g_watch.skipping = skipping;
    SetMissionEventObserver(&Observe);
    SetEveryFrameHook(watch);
    // The runs read no drawn picture: only the last frame is drawn.
    SkipUnseenFrames(true);
    RunScripted("-d UnitsDemo.dll", "", frames, 33, nullptr, HALBERD_PROGRAM_DIR);
    SetEveryFrameHook(nullptr);
    SetMissionEventObserver(nullptr);
  }
  static std::string Trace() {
    const MissionWatch& w = g_watch;
    std::string t = "stage " + std::to_string(w.stage) + ", frame " + std::to_string(w.frame) + "\nshots:";
    for (int s : w.shots) t += " " + std::to_string(s);
    t += "\nscreens:";
    for (int s : w.screens) t += " " + std::to_string(s);
    t += "\nmessages:";
    for (const std::string& m : w.messages) t += " [" + m + "]";
    t += "\nnotes:";
    for (const std::string& n : w.notes) t += " [" + n + "]";
    t += "\nevents:";
    for (std::uint32_t c : w.events)
      if (c == 0 || c == 5 || c == 17 || c == 18 || c == 23 || c == 24 || c == 83) t += " " + std::to_string(c);
    return t;
  }
};

// The three shots in order (each 2.5 s of the real clock), the subtitle with
// the last, and the cut-scene's end by itself: event 18, the letterbox gone,
// the clock running, the AI on, the view the player's again, and the two
// objectives made and shown (created 1, shown 8) with their markers.
TEST_F(UnitsDemoMission, TheOpeningCutscenePlaysItsThreeShotsInOrderAndGivesThePlayBack) {
  Run(&WatchOnly, false, 300);
  const MissionWatch& w = g_watch;
  ASSERT_GT(w.cutsceneFrames, 0) << Trace();
  EXPECT_TRUE(w.letterboxAtStart);
  EXPECT_TRUE(w.clockStoppedAtStart);
  EXPECT_TRUE(w.aiOffAtStart);
  EXPECT_EQ(w.shots, (std::vector<int>{1, 2, 3})) << Trace();
  EXPECT_EQ(w.subtitle, kSubtitle);
  // 7.5 s of shots at 33 ms a frame.
  EXPECT_GE(w.cutsceneFrames, 7500 / 33 - 2) << Trace();
  ASSERT_GE(w.endedAt, 0) << "the cut-scene did not end by itself\n" << Trace();
  EXPECT_TRUE(Raised(18)) << Trace();
  EXPECT_FALSE(w.letterboxAfter);
  EXPECT_TRUE(w.clockRunningAfter);
  EXPECT_TRUE(w.aiOnAfter);
  EXPECT_TRUE(w.playerViewAfter) << "the view went back to the player";
  EXPECT_EQ(w.bitsAtPlay, "11 11");
  // The tower's marker at the tower's foot (waypoint 12), the dump's on the dump.
  EXPECT_EQ(w.markersAtPlay, "0 1000 #-1, -1200 1200 #-1");
  EXPECT_EQ(w.result, 0);
}

// The skip key during the first shot ends the cut-scene at once: the later
// shots never come up.
TEST_F(UnitsDemoMission, TheSkipKeyEndsTheCutsceneDuringItsFirstShot) {
  Run(&WatchOnly, true, 60);
  const MissionWatch& w = g_watch;
  ASSERT_GE(w.skip.PressedAt(), 0) << Trace();
  ASSERT_GE(w.endedAt, 0) << Trace();
  EXPECT_LE(w.endedAt - w.skip.PressedAt(), 3) << Trace();
  EXPECT_LE(w.shots.size(), 1u) << Trace();
  EXPECT_TRUE(Raised(18)) << Trace();
  EXPECT_FALSE(w.letterboxAfter);
  EXPECT_TRUE(w.clockRunningAfter);
  EXPECT_TRUE(w.aiOnAfter);
  EXPECT_TRUE(w.playerViewAfter);
}

TEST_F(UnitsDemoMission, TheTowerReachedAndTheDumpBlownUpWinTheMissionAndTheGameGoesOnToTheFrontEnd) {
  Run(&WonRun, true, 900);
  const MissionWatch& w = g_watch;
  ASSERT_GE(w.endedAt, 0) << Trace();
  EXPECT_EQ(w.stage, 4) << Trace();
  // Each objective's message as it was reached, in that order.
  ASSERT_GE(w.messages.size(), 2u) << Trace();
  EXPECT_EQ(w.messages[0], kDumpMessage) << Trace();
  EXPECT_EQ(w.messages[1], kTowerMessage) << Trace();
  EXPECT_TRUE(w.engineerAway) << "the engineer's charge was armed\n" << Trace();
  EXPECT_TRUE(Raised(5)) << "the engineer's charge brought the dump down\n" << Trace();
  // Both completed (created 1, completed 2, shown 8), the result 2 on the
  // success screen, the next level the front end, which was loaded.
  EXPECT_EQ(w.result, 2) << Trace();
  EXPECT_EQ(w.nextLevel, "FrontEnd.dll");
  // The success screen, the awards, the review and the second success
  // screen before the front end.
  const auto shown = [&](int screen) { return std::find(w.screens.begin(), w.screens.end(), screen) != w.screens.end(); };
  EXPECT_TRUE(shown(SCREEN_SUCCESS)) << Trace();
  EXPECT_TRUE(shown(SCREEN_AWARDS)) << Trace();
  EXPECT_TRUE(shown(SCREEN_MISSION_REVIEW)) << Trace();
  EXPECT_TRUE(shown(SCREEN_SUCCESS_2)) << Trace();
  EXPECT_EQ(w.level, "FrontEnd.dll") << Trace();
  EXPECT_EQ(w.screens.back(), SCREEN_FRONT_END) << Trace();
  EXPECT_TRUE(w.notes.empty()) << Trace();
}

TEST_F(UnitsDemoMission, TheSquadLeadersDeathLosesTheMissionOnTheFailedScreen) {
  Run(&LostRun, true, 120);
  const MissionWatch& w = g_watch;
  ASSERT_GE(w.stage, 1) << Trace();
  EXPECT_GE(w.failedAt, 0) << Trace();
  EXPECT_TRUE(Raised(0)) << Trace();
  EXPECT_EQ(w.result, 1) << Trace();
  ASSERT_FALSE(w.messages.empty()) << Trace();
  EXPECT_EQ(w.messages.back(), kLeaderMessage) << Trace();
  EXPECT_EQ(w.screens.back(), SCREEN_FAILED) << Trace();
  EXPECT_TRUE(w.notes.empty()) << Trace();
}

}  // namespace
