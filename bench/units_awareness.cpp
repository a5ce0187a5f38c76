// Awareness in the units demo level, loaded as the level tests load it: 100
// soldiers on each of two hostile sides stand in two facing ranks on the
// flat south-east (the tree line's crowns between some of them), alert, with
// their AI on.
//
// BM_AwarenessFrame: one frame of the units' awareness work for all 200:
// each soldier's per-frame growth, and the scheduled part (the per-think
// re-check, scan and target choice, then the senses step) for as many
// soldiers as the update scheduler lets think in a frame, walking through
// them in turn.  Printed: milliseconds a frame, the share of the 16.7 ms
// frame (goal: under 1.5 ms), line casts a second at 60 frames a second, and
// the limit: the same number of the world's bare line queries between the
// same eyes and heads, timed in the same run (the ratio says how much the
// sight rules add to the line casts they make).
// BM_EveryoneThinks: the same frame if every soldier ran its scheduled part
// every frame (no scheduler budget): the worst case.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/time/timer.h"
#include "game_engine_bench.h"
#include "units_level_bench.h"
#include "platform/win32/window.h"
#include "units/base/hlo_scheduler.h"
#include "units/base/unit_awareness.h"
#include "units/soldier/grunt.h"
#include "units/units_loader_fixture.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"
#include "world/space/world_hit.h"

namespace {



// Soldier i of side 1 (i < 100) or side 0: two ranks of 10 x 5 each, facing
// each other across z -600 (where the tree line's crowns stand for x 600 to
// 1600).
HLOSpawnRecord RankRecord(int i) {
  const bool guard = i < 100;
  const int k = i % 100;
  HLOSpawnRecord r;
  r.Init();
  std::snprintf(r.statsName, sizeof r.statsName, "%s", guard ? "EnemyGuard" : "SquadRifleman");
  std::snprintf(r.objectName, sizeof r.objectName, "GruntBoxMan");
  std::snprintf(r.templateName, sizeof r.templateName, "GruntBoxMan");
  r.templateKind = -1;
  r.statsTable = 1;
  r.side = static_cast<std::uint8_t>(guard ? 1 : 0);
  const float x = 100.0f + 160.0f * static_cast<float>(k % 10);
  const float row = 90.0f * static_cast<float>(k / 10 % 5);
  r.position = {x, 0.0f, guard ? -200.0f + row : -900.0f - row};
  r.rotation = {0.0f, guard ? 180.0f : 0.0f, 0.0f};
  r.objectFlags = HLOF_ACTIVE;
  return r;
}

std::vector<CHLOGrunt*> g_soldiers;

void MakeRanks() {
  // The level's own soldiers stand aside: only the ranks look.
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next) {
      auto* s = static_cast<CHLOGrunt*>(o);
      s->unitFlags |= UNITF_SILENT;
      s->unitFlags &= ~UNITF_AI_ON;
      if (s->Instance != nullptr) s->Instance->Disable();
    }
  for (int i = 0; i < 200; ++i) {
    HLOSpawnRecord r = RankRecord(i);
    CHLO* o = g_HLOManager->CreateObject(r);
    if (o == nullptr) continue;
    g_HLOManager->ActivateObject(o);
    auto* s = static_cast<CHLOGrunt*>(o);
    s->alertness = ALERT;
    s->unitFlags |= UNITF_AI_ON;
    if (CAnimObject* anim = s->GetAnimObject()) anim->EvaluatePose();
    g_soldiers.push_back(s);
  }
}

std::size_t g_cursor = 0;

// One frame: growth for all, the scheduled part for `thinkers` of them.
void AwarenessFrame(std::size_t thinkers) {
  g_GameClock->Update();
  for (CHLOGrunt* s : g_soldiers) s->GrowAwareness();
  for (std::size_t n = 0; n < thinkers && !g_soldiers.empty(); ++n) {
    CHLOGrunt* s = g_soldiers[g_cursor++ % g_soldiers.size()];
    s->UpdateAwareness();
    s->AIThink();
    s->UpdateAlertness();
  }
}

// The bare line queries between the same eyes and heads (the limit).
int BareLines(std::size_t count) {
  int clear = 0;
  for (std::size_t n = 0; n < count; ++n) {
    CHLOGrunt* a = g_soldiers[n % 100];
    CHLOGrunt* b = g_soldiers[100 + (n * 7) % 100];
    CVector3 eye{}, head{};
    a->GetJointPoint(18, &eye);
    b->GetJointPoint(19, &head);
    clear += g_Environment->LineOfSight(a->GroundRoot, eye, head, nullptr, nullptr, 0, nullptr);
  }
  return clear;
}

double g_frameMs = 0.0, g_allMs = 0.0, g_limitMs = 0.0, g_castsPerFrame = 0.0;

void Run(benchmark::State& state, std::size_t thinkers, double* ms) {
  for (CHLOGrunt* s : g_soldiers) s->ForgetTargets();
  for (int i = 0; i < 60; ++i) AwarenessFrame(thinkers);  // awareness settles
  const std::uint64_t castsBefore = SightLineCasts();
  std::int64_t frames = 0;
  for (auto _ : state) {
    AwarenessFrame(thinkers);
    ++frames;
  }
  const double casts = static_cast<double>(SightLineCasts() - castsBefore) / static_cast<double>(frames);
  state.counters["soldiers"] = static_cast<double>(g_soldiers.size());
  state.counters["casts_per_frame"] = casts;
  int aware = 0;
  for (CHLOGrunt* s : g_soldiers) aware += s->HasAwareness() ? 1 : 0;
  state.counters["aware"] = aware;
  if (thinkers < g_soldiers.size()) {
    g_castsPerFrame = casts;
    // The limit: as many bare line queries a frame, timed here.
    const std::size_t lines = static_cast<std::size_t>(casts + 0.5);
    const auto start = std::chrono::steady_clock::now();
    int sink = 0;
    for (std::int64_t f = 0; f < frames; ++f) sink += BareLines(lines);
    benchmark::DoNotOptimize(sink);
    g_limitMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                static_cast<double>(frames);
    state.counters["limit_ms"] = g_limitMs;
  }
  (void)ms;
}

void BM_AwarenessFrame(benchmark::State& state) {
  // The scheduler's budget: at most two soldiers think a frame.
  Run(state, 2, &g_frameMs);
}

void BM_EveryoneThinks(benchmark::State& state) { Run(state, g_soldiers.size(), &g_allMs); }

BENCHMARK(BM_AwarenessFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_EveryoneThinks)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void TakeRun(const std::string& name, const benchmark::BenchmarkReporter::Run& r) {
  if (name.rfind("BM_AwarenessFrame", 0) == 0) g_frameMs = r.GetAdjustedRealTime();
  if (name.rfind("BM_EveryoneThinks", 0) == 0) g_allMs = r.GetAdjustedRealTime();
}

void PrintSummary() {
  if (g_frameMs > 0.0) {
    std::printf("awareness of 200 soldiers (100 a side): %.3f ms a frame (%.1f%% of 16.7 ms; goal under 1.5 ms)\n",
                g_frameMs, 100.0 * g_frameMs / 16.7);
    std::printf("line casts: %.1f a frame, %.0f a second at 60 frames a second\n", g_castsPerFrame,
                g_castsPerFrame * 60.0);
    if (g_limitMs > 0.0)
      std::printf("limit (the same number of bare line queries): %.3f ms a frame; ratio %.2f\n", g_limitMs,
                  g_frameMs / g_limitMs);
  }
  if (g_allMs > 0.0)
    std::printf("every soldier thinking every frame (no budget): %.3f ms (%.1f%% of 16.7 ms)\n", g_allMs,
                100.0 * g_allMs / 16.7);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunOnUnitsLevel(argc, argv, {"halberd_bench_units_awareness", TakeRun, [] {
    MakeRanks();
    if (g_soldiers.size() == 200) return true;
    std::fprintf(stderr, "only %zu of the 200 soldiers were made\n", g_soldiers.size());
    return false;
  }, PrintSummary, [] { g_soldiers.clear(); }});
}
