// Script calls from a plug-in over the units level, loaded as the level
// tests load it.
//
// BM_MixedCalls: 10^6 calls of id-taking slots of 46-275 through the script
// function table (questions and setters of objects, units and soldiers),
// the ids taken in turn from a list half of the level's objects and half of
// ids no object bears any more (stale).  Printed: calls a second.
// The id look-up inside them (the object manager's, by id) over the same
// 10^6 ids against absl::flat_hash_map<id, object> filled with the same
// objects: the peer a hand-written map would be.  Printed as a ratio; goal:
// the look-up within 1.5 x the map's time.
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "foundation/time/timer.h"
#include "game_engine_bench.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "units/units_loader_fixture.h"
#include "world/engine.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr int kCalls = 1000000;

int AnswerOk(HWND, const char*, const char*, UINT, void*) { return IDOK; }

struct Level {
  bench::GameEngine engine;
  bool loaded = false;
  std::string error;
  std::vector<std::int32_t> ids;  // kCalls ids: valid and stale in turn

  Level() {
    if (!engine.Open("halberd_bench_shell_script", 320, 240)) {
      error = "the engine did not start";
      return;
    }
    UnitsLevelLoad load;
    loaded = LoadUnitsLevel(&load, AnswerOk, nullptr, &error);
    if (!loaded) return;
    for (CTimer* clock : {g_GameClock, g_RealClock}) clock->SetFixedFrameTime(33);
    EngineRunClocks(1);
    // As the level's start does once the objects are made.
    g_HLOManager->AssignMissingIds();
    g_HLOManager->BuildIdTable();
    std::vector<std::int32_t> valid, stale;
    for (int side = 0; side < g_HLOManager->Sides(); ++side)
      for (int kind = 0; kind < g_HLOManager->Kinds(); ++kind)
        for (CHLO* list : {g_HLOManager->FirstActive(side, kind), g_HLOManager->FirstInactive(side, kind)})
          for (CHLO* o = list; o != nullptr; o = o->Next)
            if (o->Id >= 0) valid.push_back(o->Id);
    // Stale: ids of objects that have gone (above every id the level gave).
    const std::int32_t next = g_HLOManager->NextFreeId();
    for (std::size_t i = 0; i < valid.size(); ++i) stale.push_back(next + static_cast<std::int32_t>(i) * 7);
    ids.reserve(kCalls);
    for (int i = 0; i < kCalls; ++i)
      ids.push_back(i % 2 == 0 ? valid[(i / 2) % valid.size()] : stale[(i / 2) % stale.size()]);
  }
  ~Level() {
    if (loaded) UnloadUnitsLevel();
    engine.Close();
  }
};

Level* g_level = nullptr;

// One call of the mix: the slot is chosen by the call's number.
std::int64_t MixedCall(int n, std::int32_t id) {
  const ScriptFunctionTable& t = g_ScriptFunctionTable;
  switch (n % 12) {
    case 0: return t.ObjectGetSide(id);
    case 1: return t.ObjectIsActive(id);
    case 2: return t.UnitGetAlertness(id);
    case 3: return static_cast<std::int64_t>(t.ObjectGetHealth(id));
    case 4: return t.ObjectIsDead(id);
    case 5: return t.UnitGetOrder(id);
    case 6: return t.ObjectGetWaypoint(id);
    case 7: return t.GruntGetExperienceLevel(id);
    case 8: return t.ObjectIsInRegion(id, 0);
    case 9: return t.UnitSetScriptValue(id, n) != nullptr;
    case 10: return t.UnitSetStatusBit17(id, n & 1) != nullptr;
    default: return t.ObjectIsAlive(id);
  }
}

std::int64_t RunMixed() {
  std::int64_t sum = 0;
  const std::vector<std::int32_t>& ids = g_level->ids;
  for (int i = 0; i < kCalls; ++i) sum += MixedCall(i, ids[static_cast<std::size_t>(i)]);
  return sum;
}

void BM_MixedCalls(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunMixed());
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_MixedCalls)->Unit(benchmark::kMillisecond);

std::uintptr_t RunLookups() {
  std::uintptr_t sum = 0;
  for (std::int32_t id : g_level->ids) sum += reinterpret_cast<std::uintptr_t>(ScriptFindObject(id));
  return sum;
}

absl::flat_hash_map<std::int32_t, CHLO*>* g_map = nullptr;

std::uintptr_t RunMapLookups() {
  std::uintptr_t sum = 0;
  for (std::int32_t id : g_level->ids) {
    auto it = g_map->find(id);
    sum += reinterpret_cast<std::uintptr_t>(it != g_map->end() ? it->second : nullptr);
  }
  return sum;
}

void BM_IdLookup(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunLookups());
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_IdLookup)->Unit(benchmark::kMillisecond);

void BM_FlatHashMapLookup(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunMapLookups());
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_FlatHashMapLookup)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Level level;
  if (!level.loaded) {
    std::fprintf(stderr, "shell_script: %s\n", level.error.c_str());
    return 1;
  }
  g_level = &level;
  absl::flat_hash_map<std::int32_t, CHLO*> map;
  for (std::int32_t id : level.ids)
    if (CHLO* o = g_HLOManager->GetObjectById(id)) map[id] = o;
  g_map = &map;
  benchmark::RunSpecifiedBenchmarks();
  const double mixed = bench::BestSeconds(RunMixed, 5);
  const double ours = bench::BestSeconds(RunLookups, 5);
  const double peer = bench::BestSeconds(RunMapLookups, 5);
  std::printf("script calls: %.1f million mixed calls a second (half stale ids); id look-up %.2f ns, "
              "absl::flat_hash_map %.2f ns: ratio %.2f (goal <= 1.5)\n",
              kCalls / mixed / 1e6, ours / kCalls * 1e9, peer / kCalls * 1e9, ours / peer);
  g_map = nullptr;
  g_level = nullptr;
  return 0;
}
