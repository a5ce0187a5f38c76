// Saved games of the units demo level (loaded as the level tests load it,
// with a mission record): saving in full (building the buffer, writing a
// temporary file, flushing it and renaming it over the old save) against
// the limit of writing, flushing and renaming the same 176,715 bytes; and
// loading in full (reading, checking, restoring into the level) against
// reading the same bytes.  The ratios are printed; the goal is at most 1.5
// for each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "game_engine_bench.h"
#include "units_level_bench.h"
#include "shell/game/game.h"
#include "shell/game/save_file.h"
#include "shell/mission/mission.h"
#include "units/base/scenery_save_tails.h"
#include "world/objects/chlo_manager.h"
#include "units/corpse/corpse_save_tail.h"
#include "units/items/item_save_tail.h"
#include "units/soldier/grunt_save_tail.h"
#include "units/units_loader_fixture.h"
#include "units/vehicle/vehicle_save_tail.h"

namespace {

struct Level {
  bench::UnitsLevel units;

  bool Open() {
    if (!units.Open("halberd_bench_shell_saves", false)) return false;
    // The id table level initialise builds, and the kinds' own record tails
    // game initialise installs (without them every lookup walks the object
    // lists and every record takes the "not built yet" path).
    if (g_HLOManager != nullptr) g_HLOManager->BuildIdTable();
    InstallScenerySaveTails();
    InstallVehicleSaveTail();
    InstallSoldierSaveTail();
    InstallItemSaveTails();
    InstallCorpseSaveTail();
    g_Mission = new CMission;
    g_Mission->Start("Units.loa");
    g_Game = new CGame;
    return true;
  }
  void Close() {
    delete g_Game;
    g_Game = nullptr;
    delete g_Mission;
    g_Mission = nullptr;
    units.Close();
  }
};

Level g_level;
const char* const kSave = "bench_save.sav";
const char* const kLimit = "bench_limit.sav";

bool SaveLevel() { return g_Game->Save(kSave, false); }

bool WriteLimit() {
  static const std::vector<std::uint8_t> bytes(kSaveBufferSize, 0x5A);
  return WriteSaveFile(kLimit, bytes.data(), bytes.size());
}

bool LoadLevel() { return g_Game->Load(kSave) && g_Game->Restore(); }

bool ReadLimit() {
  std::vector<std::uint8_t> bytes;
  return ReadSaveFile(kLimit, kSaveBufferSize, &bytes);
}

void BM_SaveLevel(benchmark::State& state) {
  for (auto _ : state)
    if (!SaveLevel()) state.SkipWithError("the save failed");
}
void BM_WriteLimit(benchmark::State& state) {
  for (auto _ : state)
    if (!WriteLimit()) state.SkipWithError("the write failed");
}
void BM_LoadLevel(benchmark::State& state) {
  if (!SaveLevel()) state.SkipWithError("the save failed");
  for (auto _ : state)
    if (!LoadLevel()) state.SkipWithError("the load failed");
}
void BM_ReadLimit(benchmark::State& state) {
  if (!WriteLimit()) state.SkipWithError("the write failed");
  for (auto _ : state)
    if (!ReadLimit()) state.SkipWithError("the read failed");
}

BENCHMARK(BM_SaveLevel)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WriteLimit)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ReadLimit)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!g_level.Open()) {
    std::fprintf(stderr, "the units level could not be loaded for the benchmark\n");
    g_level.Close();
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  // Both sides alternate over a few rounds; the best of each is compared.
  constexpr int kRounds = 20;
  const auto [save, write] = bench::BestSecondsInTurn(SaveLevel, WriteLimit, kRounds);
  const auto [load, read] = bench::BestSecondsInTurn(LoadLevel, ReadLimit, kRounds);
  std::printf("save the units level: %.1f us; write, flush and rename %u bytes: %.1f us; ratio %.2f (goal <= 1.5)\n",
              save * 1e6, kSaveBufferSize, write * 1e6, save / write);
  std::printf("load the units level: %.1f us; read %u bytes: %.1f us; ratio %.2f (goal <= 1.5)\n", load * 1e6,
              kSaveBufferSize, read * 1e6, load / read);
  // Where a load's time goes: reading and checking the file (what the
  // limit's read can be set against), and restoring the level from it,
  // which reading bytes has no part of: every object record put back on its
  // object (placed, turned, its animation and what it holds started again)
  // and the world's sections.
  double file = 1e30, restore = 1e30;
  for (int r = 0; r < kRounds; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool loaded = g_Game->Load(kSave);
    const auto t1 = std::chrono::steady_clock::now();
    const bool restored = loaded && g_Game->Restore();
    const auto t2 = std::chrono::steady_clock::now();
    if (!restored) break;
    file = std::min(file, std::chrono::duration<double>(t1 - t0).count());
    restore = std::min(restore, std::chrono::duration<double>(t2 - t1).count());
  }
  std::printf("  of the load: reading and checking the file %.1f us (ratio %.2f to the read), restoring the level "
              "from it %.1f us (%.0f%% of the load; the level's own objects and sections set back, which a read of "
              "bytes does not do)\n",
              file * 1e6, file / read, restore * 1e6, 100.0 * restore / (file + restore));
  if (bench::UnitsLevelBoxes() != 0) std::printf("message boxes while loading: %d\n", bench::UnitsLevelBoxes());
  std::remove(kSave);
  std::remove(kLimit);
  g_level.Close();
  benchmark::Shutdown();
  return 0;
}
