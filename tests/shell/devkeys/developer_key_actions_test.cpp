// The developer key rows against the table the key map must register, and
// their actions run through the key map with keys pushed through the game
// window.
#include "shell/devkeys/developer_key_actions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "control/input/input.h"
#include "control/input/input_window_fixture.h"
#include "control/keymap/developer_keys.h"
#include "control/hud/player_hud.h"
#include "control/keymap/key_map.h"
#include "control/player_camera.h"
#include "world/cameras/movie_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/text/locale_fixture.h"
#include "foundation/text/locale_table.h"
#include "menus/screens/screen_ids.h"
#include "shell/devkeys/developer_display_actions.h"
#include "shell/devkeys/developer_words.h"
#include "shell/level/mission_plugin.h"
#include "shell/mission/mission_fixture.h"
#include "foundation/system/command_switches.h"
#include "foundation/system/not_built_yet.h"
#include "foundation/time/timer.h"
#include "menus/screens/screen_manager.h"
#include "net/mp_layer.h"
#include "platform/win32/event_injection.h"
#include "shell/cheats/cheat_registry.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/mission/mission.h"
#include "shell/script/script_cutscene.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_state.h"
#include "units/soldier/grunt_debug_dump.h"
#include "world/effects/effects_hooks.h"
#include "world/effects/explosions.h"
#include "world/engine.h"

namespace {

// The localised strings' base file "GenStrs.loc" in the working folder;
// false when it cannot be written.
bool WriteBaseStrings(const LocFile& file) {
  const std::string bytes = LocBytes(file);
  std::FILE* f = std::fopen("GenStrs.loc", "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

// description | key map | modifier (- none) | key | once per press (1) or while held (0)
constexpr const char* kGolden = R"(Toggle Lighting|0|-|60|1
Increasing Field of View|0|-|61|1
Decreasing Field of View|0|-|62|1
Toggle senses display|0|-|63|1
Toggle enemy sense display|0|-|64|1
Toggle player sense display|0|-|65|1
Toggle Time Steps|0|-|66|1
Toggle Interface|0|-|67|1
Toggle WireFrame|0|-|68|1
Toggle Rendering|0|29|68|1
Write player state|0|29|87|1
Read player state|0|29|88|1
Toggle Shadows|0|-|30|1
Toggle EnemyAI|0|-|48|1
Toggle Camera State|0|-|46|1
Scroll Up|1|-|23|1
Correct Zones|1|-|36|1
Toggle Player damage|1|-|37|1
Scroll Down|1|-|50|0
Toggle Widescreen|0|29|49|1
Increase Experience|0|-|24|1
Decrease Experience|0|-|25|1
Toggle RouteMarkerDisplay|0|-|20|1
Toggle Interface scaling|0|-|22|1
Toggle Unlimited Ammo|0|-|47|1
Toggle Time|1|-|45|1
Toggle targetting reverse|1|-|21|1
Toggle Grunt state info|0|-|44|1
Jump to next local player|0|29|36|1
Scroll In|1|-|328|0
Scroll Out|1|-|336|0
Scroll Left|1|-|331|0
Scroll Right|1|-|333|0
Toggle Terminal|1|-|41|1
Change Skin Texture|0|-|55|1
shadow short|0|-|80|0
Toggle vehicle state info|0|-|81|1
graphic flag|0|-|76|1
torso left|0|-|75|0
torso right|0|-|77|0
Resurrect people|0|-|71|1
shadows long|0|-|72|0
Speed up time|0|-|338|0
Slow down time|0|-|339|0
Change grunt data display|0|-|11|1
Toggle Player Collision Spheres|1|285|46|1
Toggle Octree Nodes Display|1|285|24|1
Toggle Health Bars Display|1|285|36|1
Toggle Quad Tree Display|1|285|16|1
Quad Tree Display - Zoom In|1|-|329|0
Quad Tree Display - Zoom Out|1|-|337|0
Toggle Bar Graphs Display|1|285|48|1
Set Screen Mode to Briefing|0|312|48|1
Increase selected Grunts experience points|0|312|18|1
Toggle Filter for Interface|1|312|23|1
Kill the selected Grunt|1|312|37|1
Successful completion of mission|1|312|50|1
Fire vehicle weapon|0|56|33|1
Toggle server debug output|0|29|31|1
Toggle client debug output|0|29|18|1
Toggle multiplayer ghost highlight|0|29|34|1
Toggle multiplayer ghost trail|0|29|20|1
Toggle freeze on ghost trail|0|29|33|1
Toggle grunt switching mode|0|29|30|1
Enable new sound samples|0|29|16|1
Disable new sound samples|0|29|17|1
Zero Ammo|1|29|44|1
Reset Ammo|1|29|19|1
Toggle language|1|42|38|1
Toggles the control for PC from keyboard/mouse to joypad|0|42|45|1
Toggles MP Logging|0|42|32|1
Toggles routing debug mode on/off|0|42|19|1
Toggle Cheat Input On|1|-|284|1
TOGGLE Debug Mappings|1|42|53|1
)";

TEST(DeveloperKeys, TheSeventyFourRowsEqualTheGoldenTable) {
  int count = 0;
  const DeveloperKeyRow* rows = DeveloperKeyRows(&count);
  ASSERT_EQ(count, 74);
  std::istringstream in(kGolden);
  std::string line;
  int i = 0;
  while (std::getline(in, line)) {
    ASSERT_LT(i, count);
    std::istringstream fields(line);
    std::string description, map, modifier, key, once;
    std::getline(fields, description, '|');
    std::getline(fields, map, '|');
    std::getline(fields, modifier, '|');
    std::getline(fields, key, '|');
    std::getline(fields, once, '|');
    const DeveloperKeyRow& r = rows[i];
    EXPECT_STREQ(r.description, description.c_str()) << i;
    EXPECT_EQ(r.alwaysActive, std::stoi(map)) << description;
    EXPECT_EQ(r.modifier, modifier == "-" ? KEY_NONE : std::stoi(modifier)) << description;
    EXPECT_EQ(r.key, std::stoi(key)) << description;
    EXPECT_EQ(r.trigger, once == "1" ? KEYMAP_PRESSED : KEYMAP_HELD) << description;
    ++i;
  }
  EXPECT_EQ(i, 74);
  // Every action installed names a row.
  int installed = 0;
  const char* const* names = InstalledDeveloperKeyActions(&installed);
  for (int k = 0; k < installed; ++k) {
    bool found = false;
    for (int r = 0; r < count && !found; ++r) found = std::strcmp(rows[r].description, names[k]) == 0;
    EXPECT_TRUE(found) << names[k];
  }
}

class DeveloperKeyActions : public InputWindowTest {
 protected:
  void SetUp() override {
    InputWindowTest::SetUp();
    g_GameClock = gameClock_.get();
    g_RealClock = realClock_.get();
    // The world pause works on the clocks the effects were given.
    previousHooks_ = g_EffectsHooks;
    g_EffectsHooks.GameClock = gameClock_.get();
    g_EffectsHooks.RealClock = realClock_.get();
    ClearNotBuiltYet();
    ResetCheatSettings();
    ResetDeveloperKeyState();
    SetCommandSwitch('M');
    InstallDeveloperKeyActions();
    CreateKeyMap();
    SetDebugMappings(1);
  }
  void TearDown() override {
    int installed = 0;
    const char* const* names = InstalledDeveloperKeyActions(&installed);
    for (int k = 0; k < installed; ++k) SetDeveloperKeyHandler(names[k], nullptr);
    RemoveAllKeyMappings();
    ClearCommandSwitch('M');
    g_ScriptState.cutsceneState = SCRIPT_CUTSCENE_IDLE;
    MPSetTestRole(0);
    if (IsGamePaused()) SetGamePaused(0, 2);
    g_EffectsHooks = previousHooks_;
    g_GameClock = nullptr;
    g_RealClock = nullptr;
    InputWindowTest::TearDown();
  }
  // Keys down in order, one frame of the key map, keys up unless held.
  void Frame(std::vector<const char*> keys, bool release = true) {
    for (const char* k : keys) Win32InjectKey(window_, k, true);
    BeginFrame();
    gameClock_->Update();
    realClock_->Update();
    ProcessKeyMap(0);
    EndFrame();
    if (release)
      for (const char* k : keys) Win32InjectKey(window_, k, false);
  }
  EffectsHooks previousHooks_;
};

TEST_F(DeveloperKeyActions, HeldInsertAndDeleteStepTheTimeScaleWithinItsLimits) {
  gameClock_->SetTimeScale(1.0f);
  Frame({"Insert"}, false);
  const float afterOne = gameClock_->GetTimeScale();
  EXPECT_GT(afterOne, 1.0f);
  for (int i = 0; i < 2000; ++i) Frame({}, false);
  EXPECT_FLOAT_EQ(gameClock_->GetTimeScale(), kMaxTimeScale);
  Win32InjectKey(window_, "Insert", false);
  Frame({"Delete"}, false);
  for (int i = 0; i < 2000; ++i) Frame({}, false);
  EXPECT_FLOAT_EQ(gameClock_->GetTimeScale(), kMinTimeScale);
  Win32InjectKey(window_, "Delete", false);
}

TEST_F(DeveloperKeyActions, ToggleTimePausesAndResumesButNotDuringACutSceneNorInASession) {
  Frame({"X"});
  EXPECT_TRUE(IsGamePaused());
  Frame({"X"});
  EXPECT_FALSE(IsGamePaused());
  // The state the script's cut-scene start sets.
  g_ScriptState.cutsceneState = SCRIPT_CUTSCENE_RUNNING;
  Frame({"X"});
  EXPECT_FALSE(IsGamePaused());
  g_ScriptState.cutsceneState = SCRIPT_CUTSCENE_IDLE;
  Frame({"X"});
  EXPECT_TRUE(IsGamePaused());
  // In a network session the key neither resumes a paused game nor pauses
  // a running one.
  for (int role : {1, 2}) {
    MPSetTestRole(role);
    Frame({"X"});
    EXPECT_TRUE(IsGamePaused()) << "role " << role;
    MPSetTestRole(0);
    SetGamePaused(0, 2);
    MPSetTestRole(role);
    Frame({"X"});
    EXPECT_FALSE(IsGamePaused()) << "role " << role;
    MPSetTestRole(0);
    SetGamePaused(1, 2);
  }
  Frame({"X"});
  EXPECT_FALSE(IsGamePaused()) << "out of the session the key works again";
}

TEST_F(DeveloperKeyActions, ZSwitchesTheSoldierReadOutAndZeroStepsItsPagesRound) {
  g_GruntDebugShown = 0;
  g_GruntDebugPage = 0;
  Frame({"Z"});
  EXPECT_EQ(g_GruntDebugShown, 1u);
  std::vector<std::uint32_t> pages;
  for (int i = 0; i < 9; ++i) {
    Frame({"0"});
    pages.push_back(g_GruntDebugPage);
  }
  EXPECT_EQ(pages, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 0, 1}));
  Frame({"Z"});
  EXPECT_EQ(g_GruntDebugShown, 0u);
  g_GruntDebugPage = 0;
}

TEST_F(DeveloperKeyActions, SoldierAndMissionActionsWithoutTheirSubject) {
  // No soldier under the debug player: the kill does nothing at all.
  Win32InjectKey(window_, "Right Alt", true);
  Frame({"K"});
  EXPECT_EQ(NotBuiltYetNames(), 0);
  // No plug-in: the mission record ends the mission as a success.
  CMission mission;
  CMission* previous = g_Mission;
  g_Mission = &mission;
  mission.MissionResult = MISSION_RUNNING;
  Frame({"M"});
  Win32InjectKey(window_, "Right Alt", false);
  g_Mission = previous;
  EXPECT_EQ(mission.MissionResult, MISSION_SUCCEEDED);
  EXPECT_FALSE(WasReportedNotBuiltYet("mission record result"));
}

// What the bound plug-in was handed by the key: the codes, and whether each
// came with a block.
namespace {
std::vector<std::pair<std::uint32_t, bool>> g_keyEvents;
std::int32_t RecordKeyEvent(std::uint32_t code, MissionEventWord* words) {
  g_keyEvents.emplace_back(code, words != nullptr);
  return 0;
}
}  // namespace

TEST_F(DeveloperKeyActions, MissionSuccessKeyWithAPluginOnlyRaisesTheEndOfMissionWithNoBlock) {
  const MissionCallbackTable table = {nullptr, nullptr, RecordKeyEvent, nullptr, nullptr, nullptr};
  const MissionCallbackTable* previousTable = MissionCallbacks;
  MissionCallbacks = &table;
  g_keyEvents.clear();
  CMission mission;
  CMission* previous = g_Mission;
  g_Mission = &mission;
  mission.MissionResult = MISSION_RUNNING;
  Win32InjectKey(window_, "Right Alt", true);
  Frame({"M"});
  Win32InjectKey(window_, "Right Alt", false);
  g_Mission = previous;
  MissionCallbacks = previousTable;
  ASSERT_EQ(g_keyEvents.size(), 1u);
  EXPECT_EQ(g_keyEvents[0].first, 17u);
  EXPECT_FALSE(g_keyEvents[0].second) << "the end of the mission comes with no block";
  EXPECT_EQ(mission.MissionResult, MISSION_RUNNING) << "the plug-in decides; the record is left alone";
}

TEST_F(DeveloperKeyActions, KeypadEnterStartsCheatTypingAndPlayerDamageToggles) {
  CheatRegistry registry;
  g_CheatRegistry = &registry;
  Frame({"Keypad Enter"});
  EXPECT_EQ(registry.IsTyping(), 1u);
  g_CheatRegistry = nullptr;
  EXPECT_EQ(PlayerDamage, 1u);
  Frame({"K"});
  EXPECT_EQ(PlayerDamage, 0u);
  Frame({"K"});
  EXPECT_EQ(PlayerDamage, 1u);
  // B: enemy AI off (every active soldier is reset: none here), then on again.
  Frame({"B"});
  EXPECT_EQ(EnemyAI, 0u);
  EXPECT_FALSE(WasReportedNotBuiltYet("unit reset when enemy AI goes off"));
  Frame({"B"});
  EXPECT_EQ(EnemyAI, 1u);
}

TEST_F(DeveloperKeyActions, TimeStepsStopTheWorldAfterEachFrameItRunsOnTheInGameScreenOnly) {
  const int screen = ScreenId;
  // Elsewhere than in play the key does nothing.
  ScreenId = SCREEN_IN_GAME + 1;
  Frame({"F8"});
  EXPECT_FALSE(FrameSteppingOn());
  ScreenId = SCREEN_IN_GAME;
  Frame({"F8"});
  EXPECT_TRUE(FrameSteppingOn());
  EXPECT_FALSE(IsGamePaused()) << "the next frame still runs";
  // The world ran: it stops; a resume runs one more frame, then it stops again.
  FrameSteppingAfterWorld(true);
  EXPECT_TRUE(IsGamePaused());
  Frame({"X"});
  EXPECT_FALSE(IsGamePaused());
  FrameSteppingAfterWorld(true);
  EXPECT_TRUE(IsGamePaused());
  // A frame in which the world did not run changes nothing.
  Frame({"X"});
  FrameSteppingAfterWorld(false);
  EXPECT_FALSE(IsGamePaused());
  FrameSteppingAfterWorld(true);
  // Off again: stepping ends and the paused world resumes.
  Frame({"F8"});
  EXPECT_FALSE(FrameSteppingOn());
  EXPECT_FALSE(IsGamePaused());
  FrameSteppingAfterWorld(true);
  EXPECT_FALSE(IsGamePaused());
  ScreenId = screen;
}

TEST_F(DeveloperKeyActions, ShiftLStepsThroughTheLanguagesAndWrapsAround) {
  mission_test::ScratchFolder folder("halberd_devkeys_language");
  LocFile base = LocBase();
  base.languages = {{0, "English"}, {1, "French"}, {4, "German"}};
  base.strings.push_back({1, 4, "TITLE", "Hellebarde"});
  base.strings.push_back({2, 4, "SECTIONHDR", "Hilfe"});
  base.strings.push_back({3, 4, "Q", "C"});
  ASSERT_TRUE(WriteBaseStrings(base));
  CLocale locale;
  ASSERT_EQ(locale.Load("GenStrs.loc"), 1);
  CLocale* previous = g_Locale;
  g_Locale = &locale;
  std::vector<std::string> titles;
  Win32InjectKey(window_, "Left Shift", true);
  for (int i = 0; i < 4; ++i) {
    Frame({"L"});
    titles.push_back(locale.GetString(1) != nullptr ? locale.GetString(1) : "(none)");
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Hallebarde", "Hellebarde", "Halberd", "Hallebarde"}));
  EXPECT_STREQ(locale.GetCurrentLanguageName(), "French");
  // The base file gone: the language and the table stay as they were.
  std::remove("GenStrs.loc");
  Frame({"L"});
  Win32InjectKey(window_, "Left Shift", false);
  EXPECT_STREQ(locale.GetCurrentLanguageName(), "French");
  EXPECT_STREQ(locale.GetString(1), "Hallebarde");
  g_Locale = previous;
}

// A subtitle a script shows (slot 391) survives Shift+L: the change of
// language rebuilds the string table, and the line still reads as it was
// shown until its time passes.
TEST_F(DeveloperKeyActions, ShiftLLeavesTheSubtitleOnTheScreenWhole) {
  mission_test::ScratchFolder folder("halberd_devkeys_subtitle");
  ASSERT_TRUE(WriteBaseStrings(LocBase()));
  CLocale locale;
  ASSERT_EQ(locale.Load("GenStrs.loc"), 1);
  CLocale* previous = g_Locale;
  g_Locale = &locale;
  g_ScriptState.subtitleText = nullptr;
  EXPECT_STREQ(g_ScriptFunctionTable.SubtitleShow(1, 0), "Halberd");
  Win32InjectKey(window_, "Left Shift", true);
  Frame({"L"});
  Win32InjectKey(window_, "Left Shift", false);
  ASSERT_STREQ(locale.GetString(1), "Hallebarde") << "the language changed";
  EXPECT_STREQ(CurrentSubtitle(), "Halberd");
  g_ScriptState.subtitleText = nullptr;
  g_Locale = previous;
}

// The words the widescreen, targeting, torso and sound-sample keys keep:
// each flips or steps as its row says, and none of them nor "Correct Zones"
// (here without a level: nothing to move) is a "not built yet" row.
TEST_F(DeveloperKeyActions, WidescreenTargetingTorsoAndSoundSampleKeysSetTheirWords) {
  Frame({"J"});
  Win32InjectKey(window_, "Left Ctrl", true);
  Frame({"N"});
  EXPECT_EQ(DeveloperWidescreen(), 1u);
  Frame({"N"});
  EXPECT_EQ(DeveloperWidescreen(), 0u);
  Frame({"Q"});
  EXPECT_EQ(NewSoundSamplesEnabled(), 1u);
  Frame({"Q"});
  EXPECT_EQ(NewSoundSamplesEnabled(), 1u) << "enable twice stays enabled";
  Frame({"W"});
  EXPECT_EQ(NewSoundSamplesEnabled(), 0u);
  Win32InjectKey(window_, "Left Ctrl", false);
  Frame({});
  // Without Ctrl the same letters do not reach these rows.
  Frame({"N"});
  EXPECT_EQ(DeveloperWidescreen(), 0u);

  // The debug player's own reverse-targeting word.
  Frame({"Y"});
  EXPECT_EQ(ReverseTargeting(0), 1u);
  EXPECT_EQ(ReverseTargeting(1), 0u);
  EXPECT_EQ(ReverseTargeting(4), 0u);
  Frame({"Y"});
  EXPECT_EQ(ReverseTargeting(0), 0u);

  // Held, the torso keys turn one degree a frame from 0, stopping at 45
  // either way.
  struct Step {
    const char* key;
    int frames;
    float angle;
  };
  const Step steps[] = {{"Keypad 4", 10, -10.0f}, {"Keypad 4", 60, -45.0f}, {"Keypad 6", 30, 30.0f},
                        {"Keypad 6", 100, 45.0f}};
  for (const Step& st : steps) {
    ResetDeveloperWords();
    Win32InjectKey(window_, st.key, true);
    for (int i = 0; i < st.frames; ++i) Frame({}, false);
    EXPECT_FLOAT_EQ(DebugTorsoAngle(), st.angle) << st.key << " held " << st.frames << " frames";
    Win32InjectKey(window_, st.key, false);
    Frame({}, false);
    Frame({}, false);
  }
  EXPECT_EQ(NotBuiltYetNames(), 0);
  ResetDeveloperWords();
  EXPECT_FLOAT_EQ(DebugTorsoAngle(), 0.0f);
}

TEST_F(DeveloperKeyActions, F9ShowsAHiddenHudAndLeavesAShownOneShown) {
  SetPlayerHudHidden(true);
  Frame({"F9"});
  EXPECT_FALSE(PlayerHudHidden());
  Frame({"F9"});
  EXPECT_FALSE(PlayerHudHidden());
}

TEST_F(DeveloperKeyActions, ShiftXSwitchesTheFirstPlayerBetweenKeyboardAndJoypad) {
  g_LocalPlayers.RemoveAll();
  CLocalPlayer* player = g_LocalPlayers.Add();
  ASSERT_NE(player, nullptr);
  player->SetControllerType(1);
  Win32InjectKey(window_, "Left Shift", true);
  Frame({"X"});
  EXPECT_EQ(player->controllerFlags & (CONTROLLER_KEYBOARD_MOUSE | CONTROLLER_JOYSTICK), CONTROLLER_JOYSTICK);
  Frame({"X"});
  EXPECT_EQ(player->controllerFlags & (CONTROLLER_KEYBOARD_MOUSE | CONTROLLER_JOYSTICK), CONTROLLER_KEYBOARD_MOUSE);
  Win32InjectKey(window_, "Left Shift", false);
  g_LocalPlayers.RemoveAll();
  // With no player the key does nothing.
  Win32InjectKey(window_, "Left Shift", true);
  Frame({"X"});
  Win32InjectKey(window_, "Left Shift", false);
  EXPECT_EQ(g_LocalPlayers.Count(), 0);
}

TEST_F(DeveloperKeyActions, TheScrollKeysMoveTheFreeCameraAlongItsAxesInModeThreeOnly) {
  CMovieCamera cameras(nullptr);
  const int n = cameras.CreateCamera("PLAYERVIEW");
  ASSERT_GE(n, 0);
  CPlayerCamera playerCamera(&cameras, 0, n);
  g_PlayerCameras[0] = &playerCamera;
  playerCamera.SetMode(kFreeCameraMode);
  // Level, looking along +x (yaw 90): forward is +x, right is -z.
  cameras.SetPosition(n, CVector3{1000.0f, 200.0f, 1000.0f});
  cameras.SetAngles(n, CVector3{0.0f, 90.0f, 0.0f});
  auto at = [&] {
    CVector3 p;
    cameras.GetPosition(n, &p);
    return p;
  };
  // The move of one frame with the key down (held keys act every frame
  // they are down; "Scroll Up" once per press).
  auto move = [&](const char* key) {
    Frame({key}, false);
    const CVector3 a = at();
    Frame({}, false);
    const CVector3 b = at();
    Win32InjectKey(window_, key, false);
    Frame({});
    Frame({});
    return std::string(key) == "I" ? CVector3{a.x - 1000.0f, a.y - 200.0f, a.z - 1000.0f}
                                    : CVector3{b.x - a.x, b.y - a.y, b.z - a.z};
  };
  struct Step {
    const char* key;
    CVector3 expected;
  };
  const Step steps[] = {
      {"I", {25.0f, 0.0f, 0.0f}},       // a quarter axis forward, once
      {"M", {-25.0f, 0.0f, 0.0f}},      // back
      {"Right", {0.0f, 0.0f, -25.0f}},  // a quarter axis right
      {"Left", {0.0f, 0.0f, 25.0f}},
      {"Up", {100.0f, 0.0f, 0.0f}},     // a whole view axis in
      {"Down", {-100.0f, 0.0f, 0.0f}},
  };
  for (const Step& s : steps) {
    cameras.SetPosition(n, CVector3{1000.0f, 200.0f, 1000.0f});
    const CVector3 d = move(s.key);
    EXPECT_NEAR(d.x, s.expected.x, 0.01f) << s.key;
    EXPECT_NEAR(d.y, s.expected.y, 0.01f) << s.key;
    EXPECT_NEAR(d.z, s.expected.z, 0.01f) << s.key;
  }
  // Looking 30 degrees down, in follows the view; forward stays level.
  cameras.SetAngles(n, CVector3{30.0f, 90.0f, 0.0f});
  const CVector3 in = move("Up");
  EXPECT_NEAR(in.x, 86.60f, 0.01f);
  EXPECT_NEAR(in.y, -50.0f, 0.01f);
  cameras.SetPosition(n, CVector3{1000.0f, 200.0f, 1000.0f});
  EXPECT_NEAR(move("I").y, 0.0f, 0.01f);
  // The chase mode is not the free camera: the keys leave it alone.
  playerCamera.SetMode(1);
  cameras.SetPosition(n, CVector3{1000.0f, 200.0f, 1000.0f});
  for (const Step& s : steps) {
    Frame({s.key});
    Frame({});
  }
  EXPECT_NEAR(at().x, 1000.0f, 0.01f);
  EXPECT_NEAR(at().z, 1000.0f, 0.01f);
  g_PlayerCameras[0] = nullptr;
}

// C: the first player's viewport goes to the movie camera started last and
// back to the player's own view; with none started it stays on its own.
TEST_F(DeveloperKeyActions, CSwitchesTheFirstViewBetweenThePlayersCameraAndTheLastMovieCamera) {
  CMovieCamera cameras(nullptr);
  const int own = cameras.CreateCamera("PLAYERVIEW");
  const int shot = cameras.CreateCamera("SHOT");
  ASSERT_GE(own, 0);
  ASSERT_GE(shot, 0);
  CPlayerCamera playerCamera(&cameras, 0, own);
  g_PlayerCameras[0] = &playerCamera;
  cameras.StartCamera(0, own);
  ASSERT_EQ(cameras.GetViewportCamera(0), own);
  Frame({"C"});
  EXPECT_EQ(cameras.GetViewportCamera(0), own) << "no movie camera started yet";
  cameras.SetActiveCamera(shot);
  const int expected[] = {shot, own, shot, own};
  for (int shown : expected) {
    Frame({"C"});
    Frame({});
    EXPECT_EQ(cameras.GetViewportCamera(0), shown);
  }
  // Held, it switches once.
  Frame({"C"}, false);
  Frame({}, false);
  Frame({}, false);
  Win32InjectKey(window_, "C", false);
  Frame({});
  EXPECT_EQ(cameras.GetViewportCamera(0), shot);
  g_PlayerCameras[0] = nullptr;
}

}  // namespace
