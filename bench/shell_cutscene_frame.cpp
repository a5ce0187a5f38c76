// The frame of a cut-scene against the frame of play, on the units demo as
// the program runs it ("-d UnitsDemo.dll": the level from its catalog, the
// demo's own plug-in bound, the clocks on a fixed 33 ms step).  Each frame
// is the in-game frame's steps before its render (InGameFrameUpdate: clocks,
// input, the mission's update, timed callbacks, the world while the game
// clock runs, sound, cameras...).
//
// The render is left out (the software rasterizer's draw varies by more
// than these frames take).
//
// BM_CutsceneFrame: frames of the demo's opening cut-scene (the game clock
// stopped, AI off, the letterbox up, the plug-in's movie camera shots posted
// through timed callbacks), each checked to have run inside the cut-scene,
// with the scripting's own steps (the timed-callback list and the movie
// cameras) as their share.  BM_PlayFrame: frames once the cut-scene has
// finished by itself and the squad is on its way.  The summary prints the
// cut-scene frame against the play frame and the scripting's share of the
// cut-scene frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/started_once.h"
#include "foundation/time/timer.h"
#include "platform/win32/library.h"
#include "platform/win32/message_box.h"
#include "platform/win32/registry.h"
#include "platform/win32/window.h"
#include "shell/frame/run_frame.h"
#include "shell/level/level_cycle.h"
#include "shell/program/command_line.h"
#include "shell/program/game_initialise.h"
#include "shell/program/main_window.h"
#include "shell/program/shell_state.h"
#include "shell/script/script_cutscene.h"
#include "world/cameras/movie_camera.h"
#include "world/engine.h"
#include "world/timing/timed_callback_list.h"

namespace {

// Frames of the cut-scene measured: the demo's three shots last 7.5 s of the
// real clock, about 227 frames of 33 ms, some of them spent before.
constexpr int kCutsceneFrames = 120;
// Bounds on the frames waited for the cut-scene to start and to finish.
constexpr int kMostFramesToStart = 60;
constexpr int kMostFramesToFinish = 400;

using Clock = std::chrono::steady_clock;

double g_playNs = 0.0, g_cutsceneNs = 0.0, g_scriptNs = 0.0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Game {
  std::filesystem::path previous;
  bool cutscene = false;  // the demo's opening cut-scene was seen running
  std::string failure;

  void Start() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const auto registry = std::filesystem::temp_directory_path() / "halberd_bench_shell_cutscene_frame";
    std::filesystem::create_directories(registry);
    SetRegistryFolder(registry.c_str());
    previous = std::filesystem::current_path();
    std::filesystem::current_path(HALBERD_GAME_DATA_DIR);
    Win32AddLibraryFolder(HALBERD_PLUGIN_DIR);
    SetMessageBoxEcho(false);
    SetFrameLimit(0, nullptr);
    if (!CreateMainWindow(nullptr, 0)) {
      failure = "the main window could not be made";
      return;
    }
    ParseCommandLine("-d UnitsDemo.dll");
    if (!GameInitialise()) {
      failure = "the game did not initialise";
      return;
    }
    RunFrame();  // the level change
    if (!LevelRunning()) {
      failure = "the units demo did not start";
      return;
    }
    for (CTimer* clock : {g_GameClock, g_RealClock}) clock->SetFixedFrameTime(33);
    // The plug-in starts its cut-scene in its first update.
    for (int i = 0; i < kMostFramesToStart && !ScriptCutsceneRunning(); ++i) InGameFrameUpdate();
    cutscene = ScriptCutsceneRunning();
    if (!cutscene) failure = "the units demo's opening cut-scene did not start";
  }
  void Close() {
    if (MainWindow != nullptr) DestroyWindow(MainWindow);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    Win32AddLibraryFolder(nullptr);
    if (!previous.empty()) std::filesystem::current_path(previous);
    SetRegistryFolder(nullptr);
  }
};

Game& TheGame() { return StartedOnce<Game>(); }

// False (the run stopped with the reason) unless the demo's cut-scene runs.
bool InCutscene(benchmark::State& state) {
  Game& game = TheGame();
  if (!game.failure.empty()) {
    state.SkipWithError(game.failure.c_str());
    return false;
  }
  if (!ScriptCutsceneRunning()) {
    state.SkipWithError("the cut-scene had ended before this measure");
    return false;
  }
  return true;
}

// Each frame timed alone (the manual time); after it, the scripting's own
// steps of the frame (the timed-callback list and the movie cameras) timed
// again with the clocks where the frame left them, so that nothing more
// falls due: their share of the frame.
void BM_CutsceneFrame(benchmark::State& state) {
  if (!InCutscene(state)) return;
  if (g_TimedCallbacks == nullptr || g_MovieCamera == nullptr) {
    state.SkipWithError("no timed callbacks or movie cameras");
    return;
  }
  int outside = 0;
  double frames = 0.0, steps = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    InGameFrameUpdate();
    const auto t1 = Clock::now();
    g_TimedCallbacks->Update();
    g_MovieCamera->Update();
    const auto t2 = Clock::now();
    state.SetIterationTime(Seconds(t1 - t0));
    frames += Seconds(t1 - t0);
    steps += Seconds(t2 - t1);
    if (!ScriptCutsceneRunning()) ++outside;
  }
  if (outside != 0) {
    state.SkipWithError("the cut-scene ended while its frames were measured");
    return;
  }
  const double n = static_cast<double>(state.iterations());
  g_scriptNs = steps / n * 1e9;
  state.counters["script_steps_us"] = steps / n * 1e6;
  state.counters["script_share_pct"] = frames > 0.0 ? 100.0 * steps / frames : 0.0;
}

void BM_PlayFrame(benchmark::State& state) {
  Game& game = TheGame();
  if (!game.failure.empty()) {
    state.SkipWithError(game.failure.c_str());
    return;
  }
  // The cut-scene finishes by itself after its last shot; then the game
  // clock runs again and the squad sets off.
  for (int i = 0; i < kMostFramesToFinish && ScriptCutsceneRunning(); ++i) InGameFrameUpdate();
  if (ScriptCutsceneRunning() || !g_GameClock->IsRunning()) {
    state.SkipWithError("the cut-scene did not finish");
    return;
  }
  for (int i = 0; i < 30; ++i) InGameFrameUpdate();
  for (auto _ : state) InGameFrameUpdate();
}

// In this order: the cut-scene's measures while it runs, then play.
BENCHMARK(BM_CutsceneFrame)->Unit(benchmark::kMicrosecond)->Iterations(kCutsceneFrames)->UseManualTime();
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The console table, with each run's time kept for the summary.
class TakingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string name = r.benchmark_name();
      const double ns = r.GetAdjustedRealTime() * 1000.0;  // the runs report microseconds
      if (name.find("BM_PlayFrame") != std::string::npos) g_playNs = ns;
      if (name.find("BM_CutsceneFrame") != std::string::npos) g_cutsceneNs = ns;
    }
  }
};

void PrintSummary() {
  if (g_playNs > 0.0 && g_cutsceneNs > 0.0)
    std::printf("cut-scene frame %.1f us against a play frame of %.1f us (%.2f x)\n", g_cutsceneNs / 1000.0,
                g_playNs / 1000.0, g_cutsceneNs / g_playNs);
  if (g_cutsceneNs > 0.0 && g_scriptNs > 0.0)
    std::printf("the scripting's steps (timed callbacks, movie cameras): %.2f us, %.2f%% of the cut-scene frame\n",
                g_scriptNs / 1000.0, 100.0 * g_scriptNs / g_cutsceneNs);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TakingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
