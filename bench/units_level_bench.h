// The units level as the benchmarks that run it load it: the game's engine
// (game_engine_bench.h), then the level, its message boxes counted instead of
// shown.  Unloaded and the engine closed by Close(), whatever Open() reached.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/time/timer.h"
#include "game_engine_bench.h"
#include "units/units_loader_fixture.h"
#include "world/engine.h"

namespace bench {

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
  TakingReporter reporter(run.take);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (run.summary) run.summary();
  if (UnitsLevelBoxes() != 0) std::printf("message boxes while loading and running: %d\n", UnitsLevelBoxes());
  if (run.tearDown) run.tearDown();
  level.Close();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
