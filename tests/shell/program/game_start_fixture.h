// Start-up tests: a copy of the game's data root as the working directory, a fresh
// registry, message boxes captured, and the window, command line and game
// initialise run as WinMain runs them; the window is destroyed (and the
// game shut down through WM_DESTROY) after each test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/captured_box.h"
#include "test_support/registry_folder_test.h"

class GameStart : public RegistryFolderTest {
 protected:
  GameStart() : RegistryFolderTest("halberd_game_start_") {}
  void SetUp() override;
  void TearDown() override;

  // The folder the game runs in (before SetUp: a copy of the build's data
  // root, made once per test program in its temporary folder).
  void SetDataRoot(const std::filesystem::path& root) { root_ = root; }
  // The game time a test's frame covers, whatever the machine's speed.
  static constexpr unsigned kTestFrameMs = 33;

  // Creates the hidden window, parses `commandLine` and runs game initialise;
  // answers what GameInitialise answered.  Once started, the clocks step by
  // kTestFrameMs at each frame the test runs (StepClocksByTestFrames): a
  // test's count of frames covers the same game time on any machine.
  int Start(const char* commandLine = "-f -d");
  // Starts on `commandLine` (a level named with -d) and runs `frames` frames
  // into it; the level runs then (a fatal failure otherwise: call it inside
  // ASSERT_NO_FATAL_FAILURE).
  void StartLevel(const char* commandLine, int frames);
  // The game and real clocks step by kTestFrameMs at each frame, so that a
  // number of frames covers the same game time on any machine, however fast
  // it draws (Start does it; a test that made its clocks anew calls it).
  static void StepClocksByTestFrames();
  // Destroys the window (the game shuts down through WM_DESTROY) and takes
  // the quit message it posts out of the queue; answers its wParam (-1 none).
  int Stop();
  // Stores a device setting under the launch dialog's registry key.
  void StoreDeviceSetting(const char* name, unsigned value);

  // Steps traced since the last Start, and how often a step occurs.
  static int Count(const std::vector<std::string>& steps, const std::string& step);

  // One run of the whole program (WinMain).
  struct ProgramRun {
    const char* commandLine = nullptr;  // null: the program's own
    std::string script{};               // input script lines (may be none)
    int frames = 0;                     // frames presented before the program closes
    // Each scripted frame moves the clocks on by this much, and every wait
    // by its length (see SetInputScriptFrameTime): the run meets the same
    // game time at the same frame on any machine.  0: the real clocks.
    unsigned frameMs = kTestFrameMs;
    void (*lastFrame)() = nullptr;      // called on the last frame
    const char* pluginFolder = nullptr; // a folder the plug-in loader also searches
    const char* screenshot = nullptr;   // the last frame saved here
    char* given = nullptr;              // the command line WinMain is handed
  };
  // Runs it; answers the frames presented.  The message boxes shown are kept
  // in boxes_ for the caller to judge.
  int RunProgram(const ProgramRun& run);
  // Runs the whole program on `commandLine` for `frames` frames of `frameMs`
  // each (0: the real clock), replaying `script` and calling `lastFrame` on
  // the last frame; every message box is a failure.  `pluginFolder` non-null
  // adds a folder the plug-in loader searches.
  void RunScripted(const char* commandLine, const std::string& script, int frames, unsigned frameMs,
                   void (*lastFrame)(), const char* pluginFolder = nullptr);

  std::vector<CapturedBox> boxes_;

 private:
  std::filesystem::path previous_;
  std::filesystem::path root_;
};
