// The in-game frame: its order, what the stopped game clock leaves out, the
// screen change's sound word, the menu driver's answers and the views drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "control/bindings/control_mapper.h"
#include "control/bindings/input_action.h"
#include "control/input/input.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/system/command_switches.h"
#include "foundation/time/timer.h"
#include "menus/drawing/menu_backdrop.h"
#include "menus/screens/menu_screen.h"
#include "menus/screens/objective_view_screen.h"
#include "menus/screens/screen_manager.h"
#include "menus/widgets/screen_menu.h"
#include "platform/win32/library.h"
#include "render/2d/sprite_render.h"
#include "platform/win32/window.h"
#include "render/geometry/matrix.h"
#include "scene/mesh/mesh_draw.h"
#include "shell/frame/frame_trace.h"
#include "shell/frame/mission_queries.h"
#include "shell/frame/run_frame.h"
#include "shell/level/level_cycle.h"
#include "shell/level/mission_plugin.h"
#include "shell/level/level_root_fixture.h"
#include "shell/program/shell_state.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/script/script_function_table.h"
#include "sound/sound_manager.h"
#include "world/effects/explosions.h"
#include "world/engine.h"
#include "world/text/terminal.h"

namespace {

class Frame : public LevelStart {
 protected:
  void SetUp() override {
    LevelStart::SetUp();
    ASSERT_TRUE(StartLevel("Demo.loa"));
    ClearFrameSteps();
    SetFrameTraceEnabled(true);
  }
  void TearDown() override {
    SetFrameTraceEnabled(false);
    ClearFrameSteps();
    LevelStart::TearDown();
  }
  static LPARAM Key(int code) { return static_cast<LPARAM>(code) << 16; }
  static void Press(int code) { HandleInputMessage(WM_KEYDOWN, 'A', Key(code)); }
  static int CountStep(const std::string& step) {
    int n = 0;
    for (const std::string& s : FrameSteps()) n += s == step ? 1 : 0;
    return n;
  }
};

// The in-game frame's steps in their order while the game clock runs and no
// plug-in is bound (step 8 calls none; 12.6 needs a network game).
const std::vector<std::string> kFrameSteps = {
    "1 reflection transform",
    "2 screen change",
    "3 clocks",
    "4 fog distance",
    "5 debug statistics",
    "6 input",
    "7 network update",
    "9 HUD",
    "10 controls",
    "11 timed callbacks",
    "12.1 switches",
    "12.2 glass",
    "12.3 projectile hits",
    "12.4 corpses",
    "12.5 near misses",
    "12.7 physics",
    "12.8 objects, effects, shrubbery and animated objects",
    "13 network post-frame",
    "14 terminals and overlays",
    "15 Alt+F4",
    "17 mission end check",
    "18 menu driver",
    "19 sound",
    "20 viewport cameras",
    "21 movie camera, environment and sky",
    "draw viewport",
    "menus",
    "render",
    "22 render",
    "23 frame rate",
};

TEST_F(Frame, TheInGameFrameRunsItsStepsInOrder) {
  RunFrame();
  EXPECT_EQ(FrameSteps(), kFrameSteps);
}

TEST_F(Frame, WithTheGameClockStoppedTheWorldStepsAreLeftOutAndTheRestRuns) {
  g_GameClock->SetRunning(0);
  RunFrame();
  for (const std::string& s : FrameSteps()) EXPECT_NE(s.rfind("12.", 0), 0u) << s;
  for (const char* step : {"18 menu driver", "19 sound", "21 movie camera, environment and sky", "22 render"})
    EXPECT_EQ(CountStep(step), 1) << step;
}

TEST_F(Frame, TheSoundFollowsTheGameClockOnlyOnThePlayScreen) {
  SetScreen(14);
  RunFrame();
  EXPECT_EQ(g_SoundManager->GetFollowsGameTime(), 1);
  SetScreen(13);
  RunFrame();
  EXPECT_EQ(g_SoundManager->GetFollowsGameTime(), 0);
  SetScreen(14);
  RunFrame();
  EXPECT_EQ(g_SoundManager->GetFollowsGameTime(), 1);
}

// The menus' own checks read the local players' actions (their tests drive
// them by keys); here the screens' answers are forced, and the frame acts on
// what the real screens do with them.
int Accepted(std::uint32_t) { return 1; }

// The quit confirmation (24) opened over the front screen, its entry run
// (it waited for the front screen's zoom, which is cut short), its accept
// forced: answers its menu ("No" preselected).
CScreenMenu* OpenQuitConfirmation() {
  SetScreen(1);
  ResetScreenTransitions();
  SetScreen(24);
  ResetScreenTransitions();
  ScreenFromId(24)->OnEnter();
  CScreenMenu* dialog = ScreenFromId(24)->Menu;
  dialog->AcceptCheck = Accepted;
  return dialog;
}

TEST_F(Frame, LeavingTheMissionReturnsToTheFrontEndThroughALevelChange) {
  // The quit-mission confirmation (27) over the pause screen, "yes" accepted.
  SetScreen(27);
  ResetScreenTransitions();
  ScreenFromId(27)->OnEnter();
  CScreenMenu* dialog = ScreenFromId(27)->Menu;
  dialog->AcceptCheck = Accepted;
  dialog->SelectIndex(0);
  Press(30);
  RunFrame();
  EXPECT_EQ(FrameMode, FRAME_LEVEL_CHANGE);
  EXPECT_STREQ(LevelName, "FrontEnd.dll");
  EXPECT_EQ(ScreenId, 1);
  EXPECT_EQ(ReturnToFrontEnd, 0u);
  EXPECT_FALSE(IsKeyDown(30));  // input flushed
  EXPECT_EQ(CountStep("22 render"), 1);
}

TEST_F(Frame, AcceptOnTheFrontScreenOpensTheSinglePlayerScreen) {
  SetScreen(1);
  ResetScreenTransitions();  // as a level load leaves it: no zoom running
  ScreenFromId(1)->Menu->AcceptCheck = Accepted;
  RunFrame();
  EXPECT_EQ(ScreenId, 2);
  EXPECT_EQ(FrameMode, FRAME_IN_GAME);
  EXPECT_EQ(CountStep("22 render"), 1);
}

TEST_F(Frame, TheQuitConfirmationsYesStartsTheExitSplashAndItsNoGoesBack) {
  // "No" is preselected: accepting goes back to the front screen.
  OpenQuitConfirmation();
  RunFrame();
  EXPECT_EQ(ScreenId, 1);
  EXPECT_EQ(FrameMode, FRAME_IN_GAME);
  CScreenMenu* dialog = OpenQuitConfirmation();
  dialog->SelectIndex(0);
  RunFrame();
  EXPECT_EQ(FrameMode, FRAME_SPLASH);
}

// The menus are drawn in play only: the frame whose quit confirmation
// started the exit splash draws its world without them, while a frame that
// stays in play (the "No" answer) draws them.
TEST_F(Frame, TheFrameThatStartsTheSplashDrawsNoMenus) {
  struct Case {
    const char* answer;
    int row;
    int frameMode;
    int menusDrawn;
  };
  const Case cases[] = {{"no", 1, FRAME_IN_GAME, 1}, {"yes", 0, FRAME_SPLASH, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    FrameMode = FRAME_IN_GAME;
    CScreenMenu* dialog = OpenQuitConfirmation();
    dialog->SelectIndex(c.row);
    ClearFrameSteps();
    RunFrame();
    EXPECT_EQ(FrameMode, c.frameMode);
    EXPECT_EQ(CountStep("22 render"), 1);
    EXPECT_EQ(CountStep("menus"), c.menusDrawn);
  }
  FrameMode = FRAME_IN_GAME;
}

TEST_F(Frame, AltF4InPlayGoesToScreen24) {
  HandleInputMessage(WM_SYSKEYDOWN, 0, Key(56));
  AdvanceKeyStates();
  Press(62);
  RunFrame();
  EXPECT_EQ(ScreenId, 24);
}

// While a cut-scene runs the local players' controls rest: a key held
// through the scene changes none of their action states, and the first frame
// after its end finds the key freshly pressed.
TEST_F(Frame, TheLocalPlayersControlsRestWhileACutsceneRuns) {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(g_ControlMapper, nullptr);
  // Forward on the W key for the test's length.
  constexpr int key = 17;
  const InputBindingCode kept = g_ControlMapper->GetBinding(p->bindingRow, 0, FORWARD);
  ASSERT_GE(g_ControlMapper->SetBinding(p->bindingRow, 0, FORWARD, MakeBinding(BINDING_KEY, key)), 0);
  struct Restore {
    int row;
    InputBindingCode code;
    ~Restore() { g_ControlMapper->SetBinding(row, 0, FORWARD, code); }
  } restore{p->bindingRow, kept};
  p->ResetActionStates();
  g_ScriptFunctionTable.CutsceneStart();
  HandleInputMessage(WM_KEYDOWN, 'A', Key(key));
  for (int f = 0; f < 3; ++f) {
    RunFrame();
    AdvanceKeyStates();
    EXPECT_EQ(p->GetActionState(FORWARD), static_cast<std::uint32_t>(ACTION_STATE_UP)) << "frame " << f;
    EXPECT_EQ(p->ForwardAxis, 0.0f) << "frame " << f;
  }
  g_ScriptFunctionTable.CutsceneEnd();
  RunFrame();
  AdvanceKeyStates();
  EXPECT_EQ(p->GetActionState(FORWARD), static_cast<std::uint32_t>(ACTION_STATE_PRESSED | ACTION_STATE_DOWN));
  EXPECT_NE(p->ForwardAxis, 0.0f);
  // The key let go: the state comes up again once the scene is over.
  HandleInputMessage(WM_KEYUP, 'A', Key(key));
  for (int f = 0; f < 3 && (p->GetActionState(FORWARD) & ACTION_STATE_UP) == 0; ++f) {
    RunFrame();
    AdvanceKeyStates();
  }
  EXPECT_NE(p->GetActionState(FORWARD) & ACTION_STATE_UP, 0u);
}

// With letter J on the command line, K pressed in a frame flips player
// damage, and the main terminal says which way; without the letter the key
// does nothing of the kind.
TEST_F(Frame, WithLetterJTheKeyKTogglesPlayerDamageAndTheTerminalSaysSo) {
  ASSERT_NE(g_MainTerminal, nullptr);
  const std::uint32_t before = GetPlayerDamage();
  ASSERT_EQ(before, 1u);
  // Down for one frame and up in the next, the key states moving on after
  // each frame as the main loop moves them.
  auto tap = [](int code) {
    HandleInputMessage(WM_KEYDOWN, 'A', Key(code));
    RunFrame();
    AdvanceKeyStates();
    HandleInputMessage(WM_KEYUP, 'A', Key(code));
    RunFrame();
    AdvanceKeyStates();
  };
  auto lastLine = [] {
    const int last = g_MainTerminal->LastWritten;
    return last < 0 ? std::string() : std::string(g_MainTerminal->GetLine(last).Text);
  };
  ClearCommandSwitch('j');
  tap(37);
  EXPECT_EQ(GetPlayerDamage(), 1u) << "no letter J";
  SetCommandSwitch('j');
  tap(37);
  EXPECT_EQ(GetPlayerDamage(), 0u);
  EXPECT_EQ(lastLine(), "Toggle Player Damage OFF");
  tap(36);
  EXPECT_EQ(GetPlayerDamage(), 0u) << "another key";
  tap(37);
  EXPECT_EQ(GetPlayerDamage(), 1u);
  EXPECT_EQ(lastLine(), "Toggle Player Damage ON");
  ClearCommandSwitch('j');
  SetPlayerDamage(before);
}

TEST_F(Frame, SomeScreensAreDrawnAsOneFullScreenViewWithTwoLocalPlayers) {
  g_LocalPlayers.Add();
  ASSERT_EQ(g_LocalPlayers.Count(), 2);
  for (int screen : {14, 16, 20, 29, 59}) {
    SCOPED_TRACE(screen);
    SetScreen(screen);
    RunFrame();
    EXPECT_EQ(LastFrameViews(), screen == 14 ? 2 : 1);
  }
}

TEST_F(Frame, NothingIsDrawnWhileTheLevelChanges) {
  const int presented = FramesPresented();
  FrameMode = FRAME_LEVEL_CHANGE;
  RenderFrame(1);
  EXPECT_EQ(FramesPresented(), presented);
  FrameMode = FRAME_IN_GAME;
  RenderFrame(1);
  EXPECT_EQ(FramesPresented(), presented + 1);
}

// A screen object whose update answers what the test sets.
class AnsweringScreen : public CMenuScreen {
 public:
  int answer = 0;
  bool Create() override { return true; }
  void Populate() override {}
  int Update() override { return answer; }
  void Draw() override {}
  bool ZoomsIn(int) override { return false; }
  bool ZoomsOut(int) override { return false; }
};

TEST_F(Frame, TheScreensResultsCloseTheProgramOrStartTheSplash) {
  AnsweringScreen screen;
  SetScreenObject(16, &screen);
  SetScreen(16);
  ResetScreenTransitions();
  screen.answer = 0;
  RunFrame();
  EXPECT_EQ(FrameMode, FRAME_IN_GAME) << "0 stays";
  screen.answer = 4;
  RunFrame();
  EXPECT_EQ(FrameMode, FRAME_SPLASH);
  FrameMode = FRAME_IN_GAME;
  screen.answer = 1;
  RunFrame();
  EXPECT_EQ(CountStep("22 render"), 2) << "the closing frame draws nothing";
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  SetScreenObject(16, nullptr);
  SetScreen(14);
  ResetScreenTransitions();
}

TEST_F(Frame, TheBriefingsEndIsToldToThePluginAndThePlayScreenFollows) {
  ASSERT_EQ(LoadMissionPlugin("TestMission.dll"), 1);
  auto value = reinterpret_cast<std::int32_t (*)(std::int32_t)>(GetProcAddress(MissionLibrary, "TestPluginValue"));
  ASSERT_NE(value, nullptr);
  // A frame of play raises the frame's own questions; the briefing's end
  // adds its one event.
  std::int32_t events = value(2);
  RunFrame();
  const std::int32_t perFrame = value(2) - events;
  events = value(2);
  SetScreen(61);
  ResetScreenTransitions();
  RunFrame();
  EXPECT_EQ(value(2), events + perFrame + 1);
  EXPECT_EQ(value(4), 59) << "the briefing-ended event";
  EXPECT_EQ(ScreenId, 14);
  FreeMissionPlugin();
  // Unbound, the screen still goes on to play.
  SetScreen(61);
  ResetScreenTransitions();
  RunFrame();
  EXPECT_EQ(ScreenId, 14);
}

TEST_F(Frame, TheMissionRunsEachFrameUnlessTheWorldIsPaused) {
  ASSERT_EQ(LoadMissionPlugin("TestMission.dll"), 1);
  struct Case {
    const char* what;
    int gameClockRuns;
    int worldPaused;
    int missionUpdates;
  };
  // A cut-scene stops the game clock but not the world: the mission goes on
  // (it watches for the skip); the pause screen pauses the world.
  const Case cases[] = {
      {"play", 1, 0, 1},
      {"cut-scene", 0, 0, 1},
      {"pause screen", 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.worldPaused != 0) SetGamePaused(1, 0);
    g_GameClock->SetRunning(c.gameClockRuns);
    ClearFrameSteps();
    RunFrame();
    EXPECT_EQ(CountStep("8 mission update"), c.missionUpdates);
    EXPECT_EQ(CountStep("12.1 switches"), c.gameClockRuns);
    if (c.worldPaused != 0) SetGamePaused(0, 0);
  }
  FreeMissionPlugin();
}

// A menu level (the plug-in answers the mode question non-zero) turns the
// environment maps about all three axes by the reflection angle, which
// grows with the game clock; a playing level's follow the view.
TEST_F(Frame, AMenuLevelsEnvironmentMapsTurnByTheReflectionAngle) {
  ASSERT_EQ(LoadMissionPlugin("TestMission.dll"), 1);
  using SetAnswerFn = void (*)(std::uint32_t, std::int32_t);
  auto setAnswer = reinterpret_cast<SetAnswerFn>(GetProcAddress(MissionLibrary, "TestPluginSetAnswer"));
  ASSERT_NE(setAnswer, nullptr);
  setAnswer(kEventQueryMode, 1);
  ReflectionAngle = 30.0f;
  g_GameClock->SetRunning(1);
  // The angle grows before the clocks advance: by the last frame's time.
  const float lastFrameTime = g_GameClock->GetFrameTime();
  RunFrame();
  ASSERT_NE(g_MeshReflectionMatrices[0], nullptr);
  ASSERT_EQ(g_MeshReflectionMatrices[1], g_MeshReflectionMatrices[0]);
  CMatrix expected;
  expected.SetIdentity();
  expected.RotateX(30.0f);
  expected.RotateY(30.0f);
  expected.RotateZ(30.0f);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(g_MeshReflectionMatrices[0]->m[r][c], expected.m[r][c], 1e-5f) << r << c;
  EXPECT_FLOAT_EQ(ReflectionAngle, 30.0f + 5.0f * lastFrameTime);
  setAnswer(kEventQueryMode, 0);
  RunFrame();
  EXPECT_EQ(g_MeshReflectionMatrices[0], nullptr);
  EXPECT_EQ(g_MeshReflectionMatrices[1], nullptr);
  FreeMissionPlugin();
  ReflectionAngle = 0.0f;
}

TEST_F(Frame, TheScreenSlotsOfTheScriptTable) {
  // 284 and 285: the lock holds the screen; 285 answers the current id.
  EXPECT_EQ(g_ScriptFunctionTable.SetScreen(16), 16);
  g_ScriptFunctionTable.SetScreenLock(1);
  EXPECT_EQ(IsScreenLocked(), 1);
  EXPECT_EQ(g_ScriptFunctionTable.SetScreen(14), 16) << "locked: nothing changes";
  g_ScriptFunctionTable.SetScreenLock(0);
  EXPECT_EQ(IsScreenLocked(), 0);
  EXPECT_EQ(g_ScriptFunctionTable.SetScreen(14), 14);
  ResetScreenTransitions();
  // 19 loads a sprite file into the script set; a missing file changes
  // nothing.
  ASSERT_NE(g_ScriptSprites, nullptr);
  g_ScriptFunctionTable.SpriteSheetLoad("no_such_sheet.img");
  EXPECT_EQ(g_ScriptSprites->GetSpriteCount(), 0);
  g_ScriptFunctionTable.SpriteSheetLoad("Effects.img");
  EXPECT_GT(g_ScriptSprites->GetSpriteCount(), 82) << "the effects sheet with its cursor cell";
  g_ScriptFunctionTable.SpriteSheetLoad(nullptr);
  EXPECT_GT(g_ScriptSprites->GetSpriteCount(), 82);
  // 20 answers the cell it was given; 21 takes two corners (nothing without).
  EXPECT_EQ(g_ScriptFunctionTable.ObjectiveMenuSetObjective(3), 3);
  EXPECT_EQ(ObjectiveMapView.pictureCell, 3) << "the objective screens' map picture";
  const ScriptVec3 a{0, 0, 0}, b{10, 0, 10};
  g_ScriptFunctionTable.ObjectiveMenuSetView(&a, &b);
  g_ScriptFunctionTable.ObjectiveMenuSetView(nullptr, &b);
  // The box is a - b from b.
  EXPECT_EQ(ObjectiveMapView.worldSizeX, -10.0f);
  EXPECT_EQ(ObjectiveMapView.worldSizeZ, -10.0f);
  EXPECT_EQ(ObjectiveMapView.worldMinX, 10.0f);
  EXPECT_EQ(ObjectiveMapView.worldMinZ, 10.0f);
}

}  // namespace
