// The units level as the benchmarks that run it load it: the game's engine
// (game_engine_bench.h), then the level, its message boxes counted instead of
// shown.  Unloaded and the engine closed by Close(), whatever Open() reached.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/time/timer.h"
#include "game_engine_bench.h"
#include "shell/stats/stats_record.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "units/units_loader_fixture.h"
#include "world/engine.h"
#include "world/objects/chlo_manager.h"

namespace bench {

// The CPU time this thread has used, in milliseconds: on a loaded machine a
// frame's wall time also holds the time others took the core away.
inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// The steady clock's reading in milliseconds (CLOCK_MONOTONIC: `perf record
// -k CLOCK_MONOTONIC` stamps its samples on the same clock).
inline double MonotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// Frame by frame: the mean and the worst wall and CPU times, and which frame
// was the worst in CPU time, with when it ran on the monotonic clock (the
// samples of a profile taken on that clock which fell in it are its own).
struct FrameTimes {
  double sum = 0.0, worst = 0.0, cpuSum = 0.0, cpuWorst = 0.0;
  double cpuWorstFrom = 0.0, cpuWorstTo = 0.0;  // monotonic ms
  int frames = 0, cpuWorstFrame = -1;
  void Add(double ms, double cpuMs, double fromMs, double toMs) {
    sum += ms;
    worst = std::max(worst, ms);
    if (cpuMs > cpuWorst) cpuWorst = cpuMs, cpuWorstFrame = frames, cpuWorstFrom = fromMs, cpuWorstTo = toMs;
    cpuSum += cpuMs;
    ++frames;
  }
  double Mean() const { return frames > 0 ? sum / frames : 0.0; }
  double CpuMean() const { return frames > 0 ? cpuSum / frames : 0.0; }
};

// Runs `frame` once an iteration of a manual-time benchmark, each timed alone
// (wall and CPU) into `times`.
template <typename F>
void TimeFrames(benchmark::State& state, FrameTimes* times, F frame) {
  for (auto _ : state) {
    const double from = MonotonicMs();
    const double cpuFrom = ThreadCpuMs();
    frame();
    const double cpuMs = ThreadCpuMs() - cpuFrom;
    const double to = MonotonicMs();
    state.SetIterationTime((to - from) / 1000.0);
    times->Add(to - from, cpuMs, from, to);
  }
}

// The worst frame's line of the summary.
inline void PrintWorstFrame(const char* what, const FrameTimes& t) {
  if (t.frames <= 0) return;
  std::printf("%s, CPU time of the thread: mean frame %.3f ms, worst %.3f ms (frame %d of %d, monotonic %.3f to %.3f s)\n",
              what, t.CpuMean(), t.cpuWorst, t.cpuWorstFrame, t.frames, t.cpuWorstFrom / 1e3, t.cpuWorstTo / 1e3);
}

// Message boxes raised since the program started.
inline int& UnitsLevelBoxes() {
  static int boxes = 0;
  return boxes;
}

class UnitsLevel {
 public:
  // `name` names the scratch folder and the window class.  With `fixedClocks`
  // the clocks step 33 ms a frame and run.
  bool Open(const char* name, bool fixedClocks) {
    if (!engine_.Open(name, 640, 480)) return false;
    UnitsLevelLoad load;
    std::string error;
    loaded_ = LoadUnitsLevel(&load, &CountBox, nullptr, &error);
    if (!loaded_) {
      std::fprintf(stderr, "units level: %s\n", error.c_str());
      return false;
    }
    if (fixedClocks) {
      for (CTimer* clock : {g_GameClock, g_RealClock}) clock->SetFixedFrameTime(33);
      EngineRunClocks(1);
    }
    return true;
  }
  void Close() {
    if (loaded_) UnloadUnitsLevel();
    loaded_ = false;
    engine_.Close();
  }

 private:
  static int CountBox(HWND, const char*, const char*, UINT, void*) {
    ++UnitsLevelBoxes();
    return IDOK;
  }
  GameEngine engine_;
  bool loaded_ = false;
};

// The soldiers of every side, active or not, still alive: a run that loses
// one of the level's own measures another world.
inline int SoldiersAlive() {
  int alive = 0;
  if (g_HLOManager == nullptr) return 0;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* list : {g_HLOManager->FirstActive(side, HLO_GRUNT), g_HLOManager->FirstInactive(side, HLO_GRUNT)})
      for (CHLO* o = list; o != nullptr; o = o->Next) alive += static_cast<CHLOGrunt*>(o)->health > 0.0f ? 1 : 0;
  return alive;
}

// Takes an object a benchmark made out of the level again, with what a
// soldier carries: the visuals leave their zones (a deleted object's visual
// stays hung where it was, and a soldier's items stay in the object
// manager), so that each run of a benchmark meets the level as the last one
// found it, not with the made objects of every run before it left behind.
inline void Unmake(CHLO* o) {
  if (o == nullptr) return;
  std::vector<CHLO*> carried;
  if (o->Kind == HLO_GRUNT)
    if (CInventoryItem** inventory = static_cast<CHLOGrunt*>(o)->inventory)
      for (int i = 0; i < kStatsItemSlots; ++i)
        if (inventory[i] != nullptr) carried.push_back(inventory[i]);
  o->DetachInstance();
  g_HLOManager->DeleteObject(o);
  for (CHLO* c : carried) {
    c->DetachInstance();
    g_HLOManager->DeleteObject(c);
  }
}

// The console table, with each run also handed to `take` by name, so that main
// can print its ratios after the table.
class TakingReporter : public benchmark::ConsoleReporter {
 public:
  using Take = std::function<void(const std::string& name, const Run& run)>;
  explicit TakingReporter(Take take) : take_(std::move(take)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) take_(r.benchmark_name(), r);
  }

 private:
  Take take_;
};

// What a benchmark program on the units level does around its benchmarks.
struct UnitsLevelRun {
  const char* name;                // the scratch folder and window class
  TakingReporter::Take take;       // each reported run
  std::function<bool()> setUp;     // after the level loads; false ends the program (it said why)
  std::function<void()> summary;   // after the table: the ratios
  std::function<void()> tearDown;  // before the level is unloaded
};

// The level RunOnUnitsLevel holds open, for FreshUnitsLevel.
struct OpenUnitsLevel {
  UnitsLevel* level = nullptr;
  const UnitsLevelRun* run = nullptr;
  bool used = false;  // FreshUnitsLevel has handed it to a run since it loaded
};
inline OpenUnitsLevel& HeldUnitsLevel() {
  static OpenUnitsLevel held;
  return held;
}

// The level as it loads, for a run that must not meet what the runs before
// it left (with repetitions, the same benchmark again): the level and the
// engine are closed and opened again (the clocks, the object manager, the
// scheduler and the level's own soldiers start over) unless no run has had
// them since they loaded.  Everything a run made goes with the level (the
// caller forgets its pointers).  False when the level did not load again.
inline bool FreshUnitsLevel() {
  OpenUnitsLevel& held = HeldUnitsLevel();
  if (held.level == nullptr) return false;
  if (!held.used) return held.used = true;
  held.level->Close();
  if (!held.level->Open(held.run->name, true)) {
    std::fprintf(stderr, "the units level could not be loaded again for the next run\n");
    return false;
  }
  if (held.run->setUp && !held.run->setUp()) return false;
  return true;
}

// Loads the units level with fixed clocks, runs the registered benchmarks and
// the summary, and closes everything.  Returns the program's exit code.
inline int RunOnUnitsLevel(int argc, char** argv, const UnitsLevelRun& run) {
  benchmark::Initialize(&argc, argv);
  UnitsLevel level;
  if (!level.Open(run.name, true)) {
    std::fprintf(stderr, "the units level could not be loaded for the benchmark\n");
    level.Close();
    return 1;
  }
  if (run.setUp && !run.setUp()) {
    if (run.tearDown) run.tearDown();
    level.Close();
    return 1;
  }
  HeldUnitsLevel() = {&level, &run, false};
  TakingReporter reporter(run.take);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (run.summary) run.summary();
  if (UnitsLevelBoxes() != 0) std::printf("message boxes while loading and running: %d\n", UnitsLevelBoxes());
  if (run.tearDown) run.tearDown();
  HeldUnitsLevel() = {};
  level.Close();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
