// Game initialise and game shut-down: the order of their steps, the failure
// cases of start-up, and what each start-up letter and display mode gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "control/input/input.h"
#include "control/players/local_player_table.h"
#include "control/viewport_config.h"
#include "foundation/text/locale_table.h"
#include "platform/win32/library.h"
#include "platform/win32/message_box.h"
#include "platform/win32/system_parameters.h"
#include "platform/win32/window.h"
#include "platform/win32/window_bridge.h"
#include "render/device/render.h"
#include "shell/program/game_initialise.h"
#include "shell/program/game_objects.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/main_window.h"
#include "shell/program/select_device.h"
#include "shell/program/shell_state.h"
#include "shell/program/startup_trace.h"
#include "shell/program/system_settings.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/text/terminal.h"
#include "world/text/text_box.h"
#include "world/text/world_text_renderers.h"
#include "scene/lights/light_table.h"

namespace {

// Game initialise's steps in their order.
const std::vector<std::string> kStartUpSteps = {
      "1 system settings saved and switched off",
      "+Global Heap",
      "3 random tables seeded",
      "4 input started",
      "5 work directory and search folders",
      "+locale table",
      "select device: catalog 0 and localisation",
      "select device: launch dialog not shown (no display, no scripted answer): stored settings",
      "select device: accepted",
      "7 engine started",
      "+control mapper",
      "10 cursor clipped, player camera slots cleared",
      "+game record",
      "+difficulty record",
      "+cheat registry",
      "+load-list context",
      "+combat statistics record",
      "+sound manager",
      "+repulsion pool",
      "+strike list",
      "+object table and repulsion controller",
      "+world text",
      "+screen text",
      "+message list",
      "+event spheres",
      "+explosions",
      "+trails",
      "+effect pool",
      "+particle pool",
      "+timed callback list",
      "+impact pieces",
      "13 callback-code converters",
      "13 switch handler",
      "14 camera projection 70, 8, 6400",
      "+main overlay",
      "+player overlay",
      "+player overlay",
      "+player overlay",
      "+player overlay",
      "+main terminal",
      "+second terminal",
      "16 local players: 1",
      "+waypoint list",
      "+object manager",
      "+emitter list",
      "+trail list",
      "+first world-text renderer",
      "+second world-text renderer",
      "+end-of-level object",
      "18 key map: 0 developer keys",
      "19 render-effects name RenderEffects.rfx",
      "+state-rule tables",
      "+font sprite set",
      "+main font",
      "+large font",
      "+interface sprite set",
      "+HUD sprite set",
      "+panel sprite set",
      "21 panel sprites 8060.img",
      "+effects sprite set",
      "+rank badge sprite set",
      "22 shader lists",
      "23 object pools reset",
      "24 device textures",
      "25 menu screens and multiplayer screens",
      "25 object factory callbacks",
      "+mission record",
      "27 cheat words plum and crimson",
      "28 stats tables",
      "29 clocks started",
      "30 multiplayer layer started",
      "31 nation 0",
      "32 trail frame 27",
};

// Game shut-down's steps in their order, after level shut-down.
const std::vector<std::string> kShutDownSteps = {
      "-stats tables",
      "-multiplayer layer",
      "-menu screens",
      "-multiplayer screens",
      "-object manager",
      "-mission record",
      "-sound manager",
      "-object table and repulsion controller",
      "-main terminal",
      "-second terminal",
      "-timed callback list",
      "-end-of-level object",
      "-world text",
      "-combat statistics record",
      "-effect pool",
      "-main overlay",
      "-player overlay",
      "-player overlay",
      "-player overlay",
      "-player overlay",
      "-particle pool",
      "-event spheres",
      "-explosions",
      "-trails",
      "-strike list",
      "-repulsion pool",
      "-state-rule tables",
      "-difficulty record",
      "-locale table",
      "-cheat registry",
      "-emitter list",
      "-trail list",
      "-impact pieces",
      "-first world-text renderer",
      "-second world-text renderer",
      "-screen text",
      "-message list",
      "-waypoint list",
      "-load-list context",
      "-interface sprite set",
      "-HUD sprite set",
      "-panel sprite set",
      "-main font",
      "-large font",
      "-font sprite set",
      "-effects sprite set",
      "-rank badge sprite set",
      "-control mapper",
      "-engine",
      "-input",
      "-game record",
      "-Global Heap",
      "system settings restored",
};

// Cuts the trace at a marker: what stands before the first `from`, or with `after` set what
// follows it. The marker itself is left out. When it does not occur, `after` gives an empty list
// and otherwise the whole list comes back. For {"a", "M", "b"} and "M" the answer is {"b"} with
// `after` and {"a"} without.
std::vector<std::string> Between(const std::vector<std::string>& steps, const std::string& from, bool after) {
  std::vector<std::string> out;
  bool inside = !after;
  for (const std::string& s : steps) {
    if (s == from) {
      if (!after) break;
      // From the marker on every step is kept, but a further occurrence of the marker would also
      // be skipped here. A caller who needs an exact tail must know that the marker stands in the
      // trace once.
      inside = true;
      continue;
    }
    if (inside) out.push_back(s);
  }
  return out;
}

TEST_F(GameStart, InitialiseAndShutDownRunTheirStepsInOrderWithoutAMessageBox) {
  ASSERT_EQ(Start(), 1);
  // The streamed text is evaluated only when the expectation fails, that is when a box exists, so
  // front() is never called on an empty list.
  EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;
  EXPECT_EQ(TracedSteps(), kStartUpSteps);
  // What the steps gave the environment and the world-text renderers.
  EXPECT_EQ(CEnvironment::GameStarted, 1u);
  ASSERT_NE(g_Environment, nullptr);
  EXPECT_EQ(g_Environment->RenderEffectsName, "RenderEffects.rfx");
  ASSERT_NE(g_Lights, nullptr);
  EXPECT_EQ(g_Lights->RenderEffectsName, "RenderEffects.rfx");
  // Renderer 0 is expected at height 0.5 and the others at 0.9, so two renderers made with their
  // styles exchanged would be noticed here.
  for (int mode = 0; mode < kWorldTextRenderers; ++mode) {
    ASSERT_NE(g_WorldTextRenderers[mode], nullptr);
    EXPECT_FLOAT_EQ(g_WorldTextRenderers[mode]->GetY(), mode == 0 ? 0.5f : 0.9f) << "the renderer's style";
  }
  EXPECT_EQ(Stop(), 0);
  for (CTextBox* renderer : g_WorldTextRenderers) EXPECT_EQ(renderer, nullptr);
  const std::vector<std::string> steps = TracedSteps();
  // One WM_DESTROY exactly: Between() cuts there, and a second one would vanish from the compared
  // tail without a difference being shown.
  EXPECT_EQ(Count(steps, "WM_DESTROY"), 1);
  EXPECT_EQ(Between(steps, "WM_DESTROY", true), kShutDownSteps);
  EXPECT_TRUE(boxes_.empty());
}

// Every object start-up made is freed exactly once, however far it came.
void ExpectEachMadeObjectFreedOnce(const std::vector<std::string>& steps) {
  // One running sum for each object name, so objects that share a name are checked together: the
  // four player overlays count up to 4 and must come back down to 0.
  std::map<std::string, int> balance;
  for (const std::string& s : steps) {
    if (s.size() > 1 && s[0] == '+') ++balance[s.substr(1)];
    // These six shut-down steps have no "+" step of the same name. Input, for example, is traced
    // as "4 input started", so counting "-input" would leave its sum at -1 after a correct run.
    // Tests that care about them count them separately.
    if (s.size() > 1 && s[0] == '-' && s != "-engine" && s != "-input" && s != "-stats tables" &&
        s != "-multiplayer layer" && s != "-menu screens" && s != "-multiplayer screens")
      --balance[s.substr(1)];
  }
  // A sum above 0 means an object was made and not freed; one below 0 means it was freed more
  // often than made. A name that occurs only in a "-" step is caught as well, because the
  // decrement creates its entry.
  for (const auto& [name, left] : balance) EXPECT_EQ(left, 0) << name;
}

TEST_F(GameStart, TheLooseTreeStartsTheGameAsTheCatalogsDo) {
  // "-f" without "d": every file from the loose data tree under the data root.
  ASSERT_EQ(Start("-f"), 1);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;
  // The same list as for the start without a command line: where the files come from must not
  // change the steps or their order.
  EXPECT_EQ(TracedSteps(), kStartUpSteps);
}

TEST_F(GameStart, AFailedAllocationEndsStartUpWithAMessageAndFreesWhatWasMadeOnce) {
  // One run per long-lived allocation of start-up: the n-th is refused.
  int made = 0;
  // (The control mapper, the difficulty record and the rule tables are not made by that allocation.)
  for (const std::string& s : kStartUpSteps)
    made += s[0] == '+' && s != "+control mapper" && s != "+difficulty record" && s != "+state-rule tables" ? 1 : 0;
  // The step list has 46 "+" entries, which leaves 43 after the three exceptions. The lower bound
  // keeps the loop below from passing with little or nothing to try, should the marks in the list
  // change.
  ASSERT_GT(made, 30);
  for (int n = 1; n <= made; ++n) {
    SCOPED_TRACE(n);
    // Armed before Start(), so that the count covers the start's allocations from the first one
    // on. Each round gets one object further than the round before, and so shut-down meets each
    // partly built state in turn.
    GameFailObjectAllocation(n);
    EXPECT_EQ(Start(), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    // rfind() with position 0 can match only at the very beginning, which makes this a prefix
    // test. The name of the refused object follows the prefix and differs from round to round.
    EXPECT_EQ(boxes_[0].text.rfind("Out of memory: the ", 0), 0u) << boxes_[0].text;
    // Shut-down is run after a failed start too: it has to cope with objects that were never made
    // and still release the others.
    EXPECT_EQ(Stop(), 0);
    ExpectEachMadeObjectFreedOnce(TracedSteps());
    EXPECT_EQ(g_Render, nullptr);
    EXPECT_EQ(g_Input, nullptr);
    EXPECT_FALSE(SystemSettingsSaved());
    // The rounds count from 1, so 0 refuses none. The setting outlives the start and has to be
    // withdrawn before other tests allocate.
    GameFailObjectAllocation(0);
  }
}

TEST_F(GameStart, AFailingStatsLoadEndsStartUpAndFreesWhatWasMadeOnce) {
  // A loose copy of the data whose "MPSkins.txt" has three lines instead of four.
  const std::filesystem::path home = std::filesystem::current_path();
  // The random number keeps test processes running at the same time from sharing one copy and
  // deleting it under each other.
  const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                     ("halberd_stats_fail_" + std::to_string(std::random_device{}()));
  std::filesystem::remove_all(root);
  // The working directory must be the data root here, as its whole content is taken. Without the
  // recursive option only the files directly in it would be copied, and data/stats would not be
  // there to edit.
  std::filesystem::copy(std::filesystem::current_path(), root, std::filesystem::copy_options::recursive);
  const std::filesystem::path skins = root / "data" / "stats" / "MPSkins.txt";
  std::string text;
  {
    // Binary mode keeps the line ends as they are, and the '\0' delimiter makes getline() read the
    // whole text at once instead of a single line. The block closes the file before it is written
    // again below.
    std::ifstream in(skins, std::ios::binary);
    std::getline(in, text, '\0');
  }
  // With at least four line ends, each find() below succeeds and at least one line is really cut
  // off.
  ASSERT_GE(std::count(text.begin(), text.end(), '\n'), 4);
  // Each find() starts one past the line end found before, so the outermost gives the third, and
  // one more keeps that line end. For "a\nb\nc\nd\n" the positions are 1, 3 and 5, the new size is
  // 6, and "a\nb\nc\n" remains.
  text.resize(text.find('\n', text.find('\n', text.find('\n') + 1) + 1) + 1);
  // The stream is a temporary, closed at the end of this statement, so the shortened file is
  // completely on disk before Start() reads it.
  std::ofstream(skins, std::ios::binary) << text;
  // The start looks for its data under the working directory, so this switch is what makes it read
  // the altered copy.
  std::filesystem::current_path(root);
  EXPECT_EQ(Start("-f"), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].text.find("MP Character records"), std::string::npos) << boxes_[0].text;
  Stop();
  const std::vector<std::string>& steps = TracedSteps();
  EXPECT_EQ(Count(steps, "28 stats tables failed"), 1);
  // The tables read before the failing one are freed with the rest.
  EXPECT_EQ(Count(steps, "-stats tables"), 1);
  EXPECT_EQ(WeaponStatsTable().Count, 0);
  EXPECT_EQ(WeaponStatsTable().Records, nullptr);
  EXPECT_EQ(HumanStatsTable().Records, nullptr);
  ExpectEachMadeObjectFreedOnce(steps);
  // The engine and input were running before step 28 failed, so each must be shut down once. The
  // balance check passes over both names, hence the counts here.
  EXPECT_EQ(Count(steps, "-engine"), 1);
  EXPECT_EQ(Count(steps, "-input"), 1);
  // Back to the real data before the copy is deleted: later tests start from this directory, and
  // some systems refuse to remove one a process is working in.
  std::filesystem::current_path(home);
  std::filesystem::remove_all(root);
}

TEST_F(GameStart, ANetworkComponentMissingShowsItsLocalisedTextAndEndsSilently) {
  Win32SetLibraryPresent("dpnhpast.dll", false);
  EXPECT_EQ(Start(), 0);
  // This flag separates the case from an ordinary engine failure: the user has already been told
  // the reason, so the general engine message must not follow, and the single box below proves it
  // did not.
  EXPECT_EQ(StartupCancelled, 1u);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "A network component the game needs is missing. Please reinstall the game.");
  EXPECT_EQ(boxes_[0].type & MB_TYPEMASK, MB_OK);
  EXPECT_EQ(boxes_[0].type & MB_ICONMASK, 0u);
  Stop();
  const std::vector<std::string> steps = TracedSteps();
  EXPECT_EQ(Count(steps, "7 engine failed"), 1);
  // Input was shut down by the failed step; the shut-down does not do it again.
  EXPECT_EQ(Count(steps, "-input"), 0);
  EXPECT_EQ(Count(steps, "-engine"), 0);
  ExpectEachMadeObjectFreedOnce(steps);
  // Libraries loaded before the absent one was noticed must be released again, even though the
  // engine never came up.
  EXPECT_EQ(Win32LoadedLibraryCount(), 0);
}

TEST_F(GameStart, AnEngineFailureShowsItsMessageUnlessStartUpWasCancelled) {
  // Refusing the first module allocation fails the engine without any message of its own.
  // StartupCancelled therefore stays 0, and the general box is the one that appears.
  EngineFailModuleAllocation(1);
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(StartupCancelled, 0u);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Failed to initialise Tarn");
  EXPECT_EQ(boxes_[0].caption, "Error");
  Stop();
  ExpectEachMadeObjectFreedOnce(TracedSteps());
}

TEST_F(GameStart, AFailingSoundManagerIsReportedAndStartUpGoesOn) {
  SoundManagerFailInitialise(true);
  // Unlike the failures above this one is not fatal: Start() still gives 1, the manager object
  // exists but reports itself uninitialised, and the trace runs through to its last step.
  EXPECT_EQ(Start(), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Failed to initialise SoundManager!");
  ASSERT_NE(g_SoundManager, nullptr);
  EXPECT_FALSE(g_SoundManager->IsInitialised());
  EXPECT_EQ(TracedSteps().back(), "32 trail frame 27");
}

TEST_F(GameStart, ADisplayOf640By480TakesTheSmallPanelsAndTheShortSecondTerminal) {
  // The index of the 640 x 480 mode in the device list, from a first start.
  ASSERT_EQ(Start(), 1);
  // The index is copied out because the stored settings need it after Stop(). The two references
  // below point into the renderer's own data and are used only while the game is still up.
  const unsigned adapterIndex = g_Render->m_CurrentAdapter;
  const AdapterInfo& adapter = g_Render->m_Adapters[adapterIndex];
  const DeviceInfo& device = adapter.Devices[adapter.CurrentDevice];
  int small = -1;
  // The loop does not stop at a match, so when the size is listed several times the last entry
  // counts. The index stays -1 when the size is not listed.
  for (DWORD m = 0; m < device.ModeCount; ++m)
    if (device.Modes[m].Width == 640 && device.Modes[m].Height == 480) small = static_cast<int>(m);
  // The default mode serves as the contrast: 8060 panels and 12 terminal lines here, 6448 panels
  // and 9 lines in the small mode below.
  EXPECT_EQ(Count(TracedSteps(), "21 panel sprites 8060.img"), 1);
  EXPECT_EQ(g_SecondTerminal->GetLineCount(), 12);
  Stop();
  // Checked only after Stop(), so that the game is shut down even if this ends the test. It also
  // keeps -1 from being stored as a huge unsigned index.
  ASSERT_GE(small, 0);
  // The stored mode is taken only with its adapter.
  StoreDeviceSetting("AdapterIndex", adapterIndex);
  StoreDeviceSetting("ResolutionIndex", static_cast<unsigned>(small));
  ASSERT_EQ(Start(), 1);
  EXPECT_EQ(g_Render->GetModeWidth(), 640u);
  EXPECT_EQ(Count(TracedSteps(), "21 panel sprites 6448.img"), 1);
  EXPECT_EQ(g_SecondTerminal->GetLineCount(), 9);
  EXPECT_EQ(g_MainTerminal->GetLineCount(), 10);
  // The window's client area is the mode's size in the style it runs in.
  RECT client{};
  GetClientRect(MainWindow, &client);
  // A client rectangle always begins at 0, 0, so right and bottom are its width and height.
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(MainWindow, GWL_STYLE)), kGameWindowStyle);
  EXPECT_TRUE(boxes_.empty());
}

// The device the settings choose runs full screen: the game's window covers
// the display and keeps the mode's size as its client area.  With the
// "--window" run option it runs in the window.  (The offscreen display
// stands for a real one, by the window stand-in's leave.)
TEST_F(GameStart, TheChosenDeviceRunsFullScreenUnlessTheWindowRunOptionIsGiven) {
  // A failed ASSERT returns from the test at once. The destructor still runs then and puts back
  // both global switches, which would otherwise reach the tests that follow.
  struct Leave {
    Leave() { Win32TestAllowOffscreenFullScreen(true); }
    ~Leave() {
      Win32TestAllowOffscreenFullScreen(false);
      SetWindowedRunOption(false);
    }
  } leave;
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "--window" : "full screen");
    // Set before Start(), because the device is chosen during start-up.
    SetWindowedRunOption(window);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(g_Render->GetWindowed(), window ? 1u : 0u);
    EXPECT_EQ(Win32IsFullScreen(MainWindow), !window);
    RECT client{};
    GetClientRect(MainWindow, &client);
    EXPECT_EQ(static_cast<DWORD>(client.right), g_Render->GetModeWidth());
    EXPECT_EQ(static_cast<DWORD>(client.bottom), g_Render->GetModeHeight());
    EXPECT_TRUE(boxes_.empty());
    Stop();
  }
}

TEST_F(GameStart, StoredDeviceSettingsOutOfRangeFallBackToTheDefaults) {
  ASSERT_EQ(Start(), 1);
  // The defaults are measured in a first start instead of written down as numbers, so the test
  // does not depend on the mode the display offers.
  const DWORD width = g_Render->GetModeWidth(), height = g_Render->GetModeHeight();
  Stop();
  StoreDeviceSetting("AdapterIndex", 7);
  StoreDeviceSetting("ResolutionIndex", 100000);
  ASSERT_EQ(Start(), 1);
  EXPECT_EQ(g_Render->GetModeWidth(), width);
  EXPECT_EQ(g_Render->GetModeHeight(), height);
  EXPECT_EQ(g_Render->m_CurrentAdapter, 0u);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(GameStart, LetterPGivesTwoLocalPlayersAndLetterSTheUSVoices) {
  // One row for each letter alone, then both together; the last also shows that the letters may be
  // run into one word. P changes only the player count, S only the nation and its voice set, 6
  // instead of 0.
  struct Case {
    const char* line;
    int players;
    std::uint32_t nation;
    int voiceSet;
  } cases[] = {{"-f -d", 1, 0, 0}, {"-f -d -p", 2, 0, 0}, {"-f -d -s", 1, 1, 6}, {"-fdps", 2, 1, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(Start(c.line), 1);
    EXPECT_EQ(g_LocalPlayers.Count(), c.players);
    EXPECT_EQ(PlayerNation, c.nation);
    EXPECT_EQ(g_SoundManager->GetVoiceSet(), c.voiceSet);
    Stop();
    // The view configuration is global. Without this the two-player row could carry over into the
    // next one, which expects a single player.
    g_ViewportConfig = CViewportConfig{};
  }
}

TEST_F(GameStart, TheLocaleOverrideWordKeepsTheVoiceSet) {
  ASSERT_EQ(Start("-f -d -s"), 1);
  EXPECT_EQ(g_SoundManager->GetVoiceSet(), 6);
  g_Locale->OverrideWord = 1;
  // With the override word set, the call still changes the nation from 1 to 0, but the voice set
  // stays at 6.
  SetPlayerNation(0);
  EXPECT_EQ(PlayerNation, 0u);
  EXPECT_EQ(g_SoundManager->GetVoiceSet(), 6);
  g_Locale->OverrideWord = 0;
  // The nation is already 0, yet the voice set now moves from 6 to 0: the call applies the voices
  // even when the nation does not change.
  SetPlayerNation(0);
  EXPECT_EQ(g_SoundManager->GetVoiceSet(), 0);
}

TEST_F(GameStart, TheScreenSaverAndPowerSettingsAreOffWhileTheGameRunsAndRestoredAfter) {
  // The starting values are mixed on purpose: a shut-down that simply switched everything on would
  // fail at the FALSE entry, so only real saving and restoring passes.
  const struct {
    UINT get, set;
    BOOL value;
  } settings[] = {{SPI_GETSCREENSAVEACTIVE, SPI_SETSCREENSAVEACTIVE, TRUE},
                  {SPI_GETLOWPOWERACTIVE, SPI_SETLOWPOWERACTIVE, FALSE},
                  {SPI_GETPOWEROFFACTIVE, SPI_SETPOWEROFFACTIVE, TRUE}};
  for (const auto& s : settings) SystemParametersInfoA(s.set, s.value, nullptr, 0);
  ASSERT_EQ(Start(), 1);
  for (const auto& s : settings) {
    // -1 is neither TRUE nor FALSE, so a query that writes nothing cannot pass for an answer.
    BOOL now = -1;
    SystemParametersInfoA(s.get, 0, &now, 0);
    EXPECT_EQ(now, FALSE);
  }
  Stop();
  for (const auto& s : settings) {
    BOOL now = -1;
    SystemParametersInfoA(s.get, 0, &now, 0);
    EXPECT_EQ(now, s.value);
  }
}

}  // namespace
