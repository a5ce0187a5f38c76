// Two local players on a split screen over the units level ("-d Units.loa",
// two views side by side), headless on the offscreen driver at 800 x 600:
// the whole in-game frame (update, both views, each player's HUD, radar and
// squad cards, the first player's inventory pop-up open, present) with a pixel read back so that the software
// renderer has finished, against the same frame drawn as one full-screen
// view in the same run.  The overlays alone (cards, HUDs, radars) are timed
// beside, and the draw calls of one frame counted from the device's log.
// Goals: the two-view frame under 16.7 ms, the one-view frame under 11 ms,
// read from the median frame of many (the machine is shared: a frame now and
// then waits for another program, which the mean would carry), with the
// mean, the slowest tenth and the CPU time of all the process's threads (the
// software renderer draws on threads of its own) beside it.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/started_once.h"
#include "control/hud/player_hud.h"
#include "control/players/local_player_table.h"
#include "control/popups/inventory_popup.h"
#include "control/viewport_config.h"
#include "foundation/time/timer.h"
#include "menus/overlays/radar.h"
#include "menus/screens/soldier_menu.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/win32/message_box.h"
#include "platform/win32/registry.h"
#include "platform/win32/window.h"
#include "render/device/render.h"
#include "shell/frame/run_frame.h"
#include "shell/level/level_cycle.h"
#include "shell/program/command_line.h"
#include "shell/program/game_initialise.h"
#include "shell/program/main_window.h"
#include "shell/program/shell_state.h"
#include "world/engine.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of every thread of the process so far, in milliseconds.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// What frames of one kind took, one sample a frame.
struct Samples {
  std::vector<double> wall, cpu;

  static double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    const std::size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
    const double upper = v[mid];
    if (v.size() % 2 != 0) return upper;
    return (*std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid)) + upper) / 2.0;
  }
  // The wall time nine frames in ten stay under.
  double Slowest10() const {
    if (wall.empty()) return 0.0;
    std::vector<double> v = wall;
    const std::size_t at = v.size() * 9 / 10;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
    return v[at];
  }
  double MedianWall() const { return Median(wall); }
  double MedianCpu() const { return Median(cpu); }
  double MeanWall() const {
    double sum = 0;
    for (double w : wall) sum += w;
    return wall.empty() ? 0.0 : sum / static_cast<double>(wall.size());
  }
};

struct Game {
  std::filesystem::path previous;
  bool up = false;

  bool Start() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const auto registry = std::filesystem::temp_directory_path() / "halberd_bench_hud_split";
    std::filesystem::create_directories(registry);
    SetRegistryFolder(registry.c_str());
    previous = std::filesystem::current_path();
    std::filesystem::current_path(HALBERD_GAME_DATA_DIR);
    SetMessageBoxEcho(false);
    SetFrameLimit(0, nullptr);
    if (!CreateMainWindow(nullptr, 0)) return false;
    ParseCommandLine("-d Units.loa");
    ApplySplitOption(0);
    if (!GameInitialise()) return false;
    RunFrame();  // the level change
    for (CTimer* clock : {g_GameClock, g_RealClock}) clock->SetFixedFrameTime(33);
    up = LevelRunning() && g_LocalPlayers.Count() == 2 && GetSoldierMenu() != nullptr;
    return up;
  }
  void Close() {
    if (MainWindow != nullptr) DestroyWindow(MainWindow);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    if (!previous.empty()) std::filesystem::current_path(previous);
    SetRegistryFolder(nullptr);
  }
};

Game& TheGame() { return StartedOnce<Game>(); }

// One whole frame, finished by a read-back; its times go into `samples`.
double Frame(Samples* samples = nullptr) {
  const double cpu0 = ProcessCpuMs();
  const auto t0 = Clock::now();
  InGameFrame();
  benchmark::DoNotOptimize(D3D8TestReadPixel(g_Render->GetDevice(), 400, 300));
  const double wall = Ms(Clock::now() - t0);
  if (samples != nullptr) {
    samples->wall.push_back(wall);
    samples->cpu.push_back(ProcessCpuMs() - cpu0);
  }
  return wall;
}

// The overlays of every view drawn once more over the last frame, finished.
double Overlays(int views) {
  const auto t0 = Clock::now();
  g_Render->BeginScene();
  for (int v = 0; v < views; ++v) DrawPlayerHud(g_LocalPlayers.Get(v));
  if (CSoldierMenu* cards = GetSoldierMenu()) cards->Draw();
  for (int v = 0; v < views; ++v) DrawRadar(v);
  g_Render->EndScene();
  benchmark::DoNotOptimize(D3D8TestReadPixel(g_Render->GetDevice(), 400, 300));
  return Ms(Clock::now() - t0);
}

int DrawCalls() {
  D3D8TestRecordCalls(g_Render->GetDevice(), true);
  InGameFrame();
  int draws = 0;
  for (const D3D8Call& c : D3D8TestCalls(g_Render->GetDevice())) draws += c.method.rfind("Draw", 0) == 0 ? 1 : 0;
  D3D8TestRecordCalls(g_Render->GetDevice(), false);
  return draws;
}

void BM_SplitFrameAgainstOneView(benchmark::State& state) {
  Game& game = TheGame();
  if (!game.up) {
    state.SkipWithError("the units level did not start with two players");
    return;
  }
  for (int i = 0; i < 30; ++i) Frame();  // the squad settles
  // One pop-up open over the first view.
  ShowInventoryPopup(g_LocalPlayers.Get(0), 1);
  if (g_LocalPlayers.Get(0)->InventoryPopup == 0) {
    state.SkipWithError("the inventory pop-up did not open");
    return;
  }
  Samples two, one;
  double overlaysTwo = 0, overlaysOne = 0;
  int frames = 0;
  for (auto _ : state) {
    // The two kinds of frame alternate, so that neither always follows the other.
    SplitDrawing = 1;
    Frame(&two);
    overlaysTwo += Overlays(2);
    SplitDrawing = 0;
    Frame(&one);
    overlaysOne += Overlays(1);
    ++frames;
  }
  SplitDrawing = 1;
  const int drawsTwo = DrawCalls();
  SplitDrawing = 0;
  const int drawsOne = DrawCalls();
  SplitDrawing = 1;
  const double a = two.MedianWall(), b = one.MedianWall();
  state.counters["two_views_ms"] = a;
  state.counters["one_view_ms"] = b;
  state.counters["two_views_mean_ms"] = two.MeanWall();
  state.counters["one_view_mean_ms"] = one.MeanWall();
  state.counters["two_views_cpu_ms"] = two.MedianCpu();
  state.counters["one_view_cpu_ms"] = one.MedianCpu();
  state.counters["ratio"] = b > 0 ? a / b : 0;
  state.counters["overlays_two_ms"] = overlaysTwo / frames;
  state.counters["draw_calls_two"] = drawsTwo;
  state.counters["draw_calls_one"] = drawsOne;
  std::printf("units level, 800x600, an inventory pop-up open, %d frames of each kind: two split views %.2f ms a "
              "frame (median; mean %.2f, nine in ten under %.2f; CPU of all threads %.2f ms; %d draw calls, "
              "overlays %.2f ms = %.0f%%), one view %.2f ms (mean %.2f, nine in ten under %.2f; CPU %.2f ms; %d draw "
              "calls, overlays %.2f ms); ratio %.2f; goals two views under 16.7 ms: %s, one view under 11 ms: %s\n",
              frames, a, two.MeanWall(), two.Slowest10(), two.MedianCpu(), drawsTwo, overlaysTwo / frames,
              a > 0 ? overlaysTwo / frames / a * 100.0 : 0.0, b, one.MeanWall(), one.Slowest10(), one.MedianCpu(),
              drawsOne, overlaysOne / frames, b > 0 ? a / b : 0.0, a < 16.7 ? "met" : "not met",
              b < 11.0 ? "met" : "not met");
}
BENCHMARK(BM_SplitFrameAgainstOneView)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
