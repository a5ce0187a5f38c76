/*
 * Runs the game's start-up or its whole WinMain inside a test and puts the process-wide state back
 * afterwards. SetUp moves into the data folder, captures message boxes and resets the shell's
 * globals; TearDown shuts the game down first and then undoes the rest. A test either calls Start,
 * draws its own frames and leaves the end to Stop, or hands a complete run to RunProgram, which
 * sets up the environment, script and hooks before WinMain and clears them after it. Both ways
 * share the boxes_ list and the game's globals, so order matters throughout.
 */
#include "shell/program/game_start_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "control/players/local_player_table.h"
#include "control/viewport_config.h"
#include "foundation/files/catalog.h"
#include "foundation/system/command_switches.h"
#include "foundation/system/not_built_yet.h"
#include "foundation/time/timer.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/win32/library.h"
#include "platform/win32/message_box.h"
#include "platform/win32/registry.h"
#include "platform/win32/window.h"
#include "shell/frame/run_frame.h"
#include "shell/frame/unseen_frames.h"
#include "shell/level/level_cycle.h"
#include "shell/program/command_line.h"
#include "shell/program/game_data_copy.h"
#include "shell/program/game_device_callback.h"
#include "shell/program/game_initialise.h"
#include "shell/program/input_script_run.h"
#include "shell/program/main_window.h"
#include "shell/program/program_entry.h"
#include "shell/program/shell_state.h"
#include "shell/program/startup_trace.h"
#include "sound/sound_manager.h"
#include "world/engine.h"


namespace {

int CaptureBox(HWND, const char* text, const char* caption, UINT type, void* context) {
  static_cast<std::vector<CapturedBox>*>(context)->push_back(CapturedBox{text, caption, type});
  // The type bits are masked out because icon and default-button flags share the same word. Ignore
  // lets the game carry on where Abort or Retry would not, and no test waits for a click.
  return (type & MB_TYPEMASK) == MB_ABORTRETRYIGNORE ? IDIGNORE : IDOK;
}

// These globals outlive a test, so this runs both before and after each one.
void ResetShellWords() {
  ClearAllCommandSwitches();
  // The catalog layer keeps the mode the last start-up read from the letters.
  SetCatalogMode(0);
  g_ViewportConfig = CViewportConfig{};
  g_LocalPlayers.RemoveAll();
  CheatMode = NoTexturePreload = ScriptQueryWord = 0;
  QuitRequested = WindowActive = 0;
  FrameMode = FRAME_LEVEL_CHANGE;
}

// The build's game data root, copied once per test program into its own
// temporary folder: the game writes into the folder it runs in
// ("current.key", a level's octree and pool-size files), and the build's
// folder is read by every test program running at the same time.
const std::filesystem::path& GameDataCopy() {
  // The static's initialiser runs on the first call only, so later tests reuse the same folder
  // with whatever earlier ones wrote in it. A failed copy is reported in the test that asked
  // first, and the path is returned all the same.
  static const std::filesystem::path root = [] {
    const std::filesystem::path copy = std::filesystem::temp_directory_path() / "halberd_game_data";
    const std::error_code ec = CopyGameData(copy);
    EXPECT_FALSE(ec) << "copying " << HALBERD_GAME_DATA_DIR << " into " << copy << ": " << ec.message();
    return copy;
  }();
  return root;
}

}  // namespace

void GameStart::SetUp() {
  RegistryFolderTest::SetUp();
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(root_.empty() ? GameDataCopy() : root_);
  SetMessageBoxEcho(false);
  SetMessageBoxHook(CaptureBox, &boxes_);
  ResetShellWords();
  // Each test counts its own frames against the window's close when no
  // display is there to close it, as when it runs alone in its process.
  SetFrameLimit(0, nullptr);
  // Drops the reads counted so far, so that the check in TearDown sees only this test's own.
  D3D8TestTakeUnseenReads();
}

void GameStart::TearDown() {
  // First, because destroying the window shuts the game down, which still needs the data folder
  // and the box capture.
  Stop();
  SetMessageBoxHook(nullptr, nullptr);
  SetMessageBoxEcho(true);
  Win32SetLibraryPresent("dpnhpast.dll", true);
  SoundManagerFailInitialise(false);
  GameFailObjectAllocation(0);
  EngineFailModuleAllocation(0);
  ResetShellWords();
  // A run that skips the frames nobody reads must not read one of them: its
  // back buffer holds no picture of that frame.
  EXPECT_EQ(D3D8TestTakeUnseenReads(), 0) << "pixels were read back from frames that were not drawn";
  DrawFramesWhile(nullptr);
  SkipUnseenFrames(false);
  std::filesystem::current_path(previous_);
  RegistryFolderTest::TearDown();
}

int GameStart::Start(const char* commandLine) {
  // Clears what an earlier start in the same test left, so that steps and boxes belong to this
  // one.
  ClearTracedSteps();
  ClearNotBuiltYet();
  boxes_.clear();
  if (!CreateMainWindow(nullptr, 0)) return -1;
  DirectStart = 0;
  ParseCommandLine(commandLine);
  const int started = GameInitialise();
  // The clocks are checked here because StepClocksByTestFrames would fail the test on a null one,
  // while a start that did not succeed may be just what the test expects.
  if (started == 1 && g_GameClock != nullptr && g_RealClock != nullptr) StepClocksByTestFrames();
  return started;
}

void GameStart::StartLevel(const char* commandLine, int frames) {
  ASSERT_EQ(Start(commandLine), 1);
  for (int i = 0; i < frames; ++i) RunFrame();
  ASSERT_TRUE(LevelRunning());
}

void GameStart::StepClocksByTestFrames() {
  ASSERT_NE(g_GameClock, nullptr);
  ASSERT_NE(g_RealClock, nullptr);
  for (CTimer* clock : {g_GameClock, g_RealClock}) clock->SetFixedFrameTime(kTestFrameMs);
}

int GameStart::Stop() {
  // DestroyWindow sends WM_DESTROY before it returns, so the quit message is already queued when
  // the loop below starts. A second call finds no window and answers -1 if no quit message is
  // waiting.
  if (MainWindow != nullptr && IsWindow(MainWindow)) DestroyWindow(MainWindow);
  MainWindow = nullptr;
  int code = -1;
  MSG msg;
  // Empties the queue without dispatching anything; a WM_QUIT left there would end the next test's
  // message loop at once.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_QUIT) code = static_cast<int>(msg.wParam);
  return code;
}

void GameStart::StoreDeviceSetting(const char* name, unsigned value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDeviceSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // A DWORD copy gives REG_DWORD the exact size it expects.
  const DWORD v = value;
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(key);
}

int GameStart::Count(const std::vector<std::string>& steps, const std::string& step) {
  return static_cast<int>(std::count(steps.begin(), steps.end(), step));
}

int GameStart::RunProgram(const ProgramRun& run) {
  if (run.commandLine != nullptr)
    setenv("HALBERD_COMMAND_LINE", run.commandLine, 1);
  else
    unsetenv("HALBERD_COMMAND_LINE");
  const auto path = std::filesystem::temp_directory_path() / "game_start_script.txt";
  // The temporary stream closes at the end of this statement, so the script is on disk before it
  // is opened for reading.
  std::ofstream(path) << run.script;
  std::string error;
  const bool scripted = StartInputScript(path.string().c_str(), &error);
  EXPECT_TRUE(scripted) << error;
  // Only the environment has to be undone here, as the limit, hook and plug-in folder are not set
  // yet.
  if (!scripted) {
    unsetenv("HALBERD_COMMAND_LINE");
    return -1;
  }
  SetInputScriptFrameTime(run.frameMs);
  SetFrameLimit(run.frames, run.screenshot);
  SetLastFrameHook(run.lastFrame);
  if (run.pluginFolder != nullptr) Win32AddLibraryFolder(run.pluginFolder);
  EXPECT_EQ(WinMain(nullptr, nullptr, run.given, 0), 0);
  // Read before the frame limit and script are put back, so the count is the run's own.
  const int presented = FramesPresented();
  if (run.pluginFolder != nullptr) Win32AddLibraryFolder(nullptr);
  SetLastFrameHook(nullptr);
  SetFrameLimit(0, nullptr);
  StopInputScript();
  unsetenv("HALBERD_COMMAND_LINE");
  return presented;
}

void GameStart::RunScripted(const char* commandLine, const std::string& script, int frames, unsigned frameMs,
                            void (*lastFrame)(), const char* pluginFolder) {
  // The fields not named keep their defaults: no screenshot and a null command line for WinMain.
  RunProgram({.commandLine = commandLine,
              .script = script,
              .frames = frames,
              .frameMs = frameMs,
              .lastFrame = lastFrame,
              .pluginFolder = pluginFolder});
  // RunProgram does not empty boxes_, so boxes captured earlier in the same test are reported here
  // too.
  for (const CapturedBox& box : boxes_) ADD_FAILURE() << box.caption << ": " << box.text;
}
