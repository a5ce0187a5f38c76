// The frame of a cut-scene against the frame of play, on the units level
// loaded as the level tests load it (fixed 33 ms clocks).
//
// BM_PlayFrame: the world's frame step and the units' scheduler, the game
// clock running.  BM_CutsceneFrame: the same frame while a cut-scene runs
// as a mission script starts one: the script's cut-scene start (the game
// clock stopped, AI off, the screen locked), the cinema bars, a movie
// camera moving along the guards' waypoints in the first viewport, and 194
// callbacks posted through the script table on the real clock (a stage's
// chain), one in ten due every frame and posted again when it ran.
// BM_CutsceneScriptSteps: only the scripting's own steps of that frame (the
// timed-callback list and the movie cameras).  The summary prints the
// cut-scene frame against the play frame and the scripting's share of the
// cut-scene frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/time/timer.h"
#include "shell/engine_life_cycle.h"
#include "shell/script/script_function_table.h"
#include "units/base/hlo_scheduler.h"
#include "units_level_bench.h"
#include "world/cameras/movie_camera.h"
#include "world/engine.h"
#include "world/timing/timed_callback_list.h"

namespace {

constexpr int kChain = 194;
constexpr int kFiringEvery = 10;

double g_playNs = 0.0, g_cutsceneNs = 0.0, g_scriptNs = 0.0;
int g_camera = -1;
std::uint32_t g_fired = 0;

void PlayFrame() {
  EngineFrameStep();
  if (g_HLOScheduler != nullptr) g_HLOScheduler->Update();
}

// A chained stage's callback: counted, and posted again with the same delay
// (as a looping stage does); the slot's trampoline calls it only while a
// plug-in is bound, so the benchmark posts through the game-side path too.
void Again(TimedCallbackEntry* entry) {
  ++g_fired;
  TimedCallbackRequest r;
  r.callback = Again;
  r.delay = entry->params[0];
  r.params[0] = entry->params[0];
  r.flags = TCF_ONE_SHOT | TCF_REMOVABLE | TCF_REAL_CLOCK | TCF_OVERWRITE_WHEN_FULL;
  g_TimedCallbacks->Post(r);
}

void NoPlugin(const ScriptTimedEvent*) {}

bool StartCutscene() {
  const ScriptFunctionTable& t = g_ScriptFunctionTable;
  if (g_TimedCallbacks == nullptr || g_MovieCamera == nullptr) return false;
  t.CutsceneStart();
  t.LetterboxShow();
  g_camera = g_MovieCamera->CreateCamera("BenchShot");
  if (g_camera < 0) return false;
  g_MovieCamera->SetPositionTrack(g_camera, 0, true, 0);
  g_MovieCamera->SetTargetTrack(g_camera, 2, true, 0);
  t.MovieCameraStart(0, g_camera);
  for (int i = 0; i < kChain; ++i) {
    if (i % kFiringEvery == 0) {
      TimedCallbackRequest r;
      r.callback = Again;
      r.delay = r.params[0] = 0;
      r.flags = TCF_ONE_SHOT | TCF_REMOVABLE | TCF_REAL_CLOCK | TCF_OVERWRITE_WHEN_FULL;
      g_TimedCallbacks->Post(r);
    } else {
      t.TimerPostCallback(NoPlugin, i, 0, 600000.0f);
    }
  }
  return true;
}

void EndCutscene() {
  const ScriptFunctionTable& t = g_ScriptFunctionTable;
  t.TimerClearCallbacks();
  t.LetterboxHide();
  t.CutsceneEnd();
  if (g_camera >= 0) g_MovieCamera->DeleteCamera(g_camera);
  g_camera = -1;
}

void BM_PlayFrame(benchmark::State& state) {
  for (int i = 0; i < 30; ++i) PlayFrame();
  for (auto _ : state) PlayFrame();
}

void BM_CutsceneFrame(benchmark::State& state) {
  if (!StartCutscene()) {
    state.SkipWithError("no timed callbacks or movie cameras");
    return;
  }
  for (auto _ : state) PlayFrame();
  state.counters["fired_per_frame"] = static_cast<double>(g_fired) / static_cast<double>(state.iterations());
  EndCutscene();
}

void BM_CutsceneScriptSteps(benchmark::State& state) {
  if (!StartCutscene()) {
    state.SkipWithError("no timed callbacks or movie cameras");
    return;
  }
  for (auto _ : state) {
    g_RealClock->Update();
    g_GameClock->Update();
    g_TimedCallbacks->Update();
    g_MovieCamera->Update();
  }
  EndCutscene();
}

BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_CutsceneFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_CutsceneScriptSteps)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void TakeRun(const std::string& name, const benchmark::BenchmarkReporter::Run& run) {
  const double ns = run.GetAdjustedRealTime() * 1000.0;  // the runs report microseconds
  if (name.find("BM_PlayFrame") != std::string::npos) g_playNs = ns;
  if (name.find("BM_CutsceneFrame") != std::string::npos) g_cutsceneNs = ns;
  if (name.find("BM_CutsceneScriptSteps") != std::string::npos) g_scriptNs = ns;
}

void PrintSummary() {
  if (g_playNs > 0.0 && g_cutsceneNs > 0.0)
    std::printf("cut-scene frame %.1f us against a play frame of %.1f us (%.2f x)\n", g_cutsceneNs / 1000.0,
                g_playNs / 1000.0, g_cutsceneNs / g_playNs);
  if (g_cutsceneNs > 0.0 && g_scriptNs > 0.0)
    std::printf("the scripting's steps (timed callbacks, movie cameras): %.1f us, %.1f%% of the cut-scene frame\n",
                g_scriptNs / 1000.0, 100.0 * g_scriptNs / g_cutsceneNs);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunOnUnitsLevel(argc, argv,
                                {"halberd_bench_shell_cutscene_frame", TakeRun, nullptr, PrintSummary, nullptr});
}
