// Corpses in the units demo level, loaded as the level tests load it.
//
// BM_MakeCorpse: one soldier death handed to the corpse list: the corpse
// taken in turn, the soldier's node matrices and skinned pose records
// copied, the corpse placed, activated and given its blood pool.
// BM_CopyBytes: the limit, copying the same bytes (the node matrices and
// the pose records) from the soldier's animated object into a buffer.
// The ratio of the two is printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/system/not_built_yet.h"
#include "foundation/time/timer.h"
#include "game_engine_bench.h"
#include "units_level_bench.h"
#include "units/corpse/corpse.h"
#include "units/corpse/corpse_manager.h"
#include "units/soldier/grunt.h"
#include "units/units_loader_fixture.h"
#include "world/animation/anim_object.h"
#include "world/engine.h"
#include "world/objects/chlo_manager.h"

namespace {


double g_makeNs = 0.0, g_copyNs = 0.0;
std::size_t g_bytes = 0;

// The first guard, posed once.
CHLOGrunt* Body() {
  for (CHLO* o = g_HLOManager->FirstActive(1, HLO_GRUNT); o != nullptr; o = o->Next) {
    auto* s = static_cast<CHLOGrunt*>(o);
    if (CAnimObject* anim = s->GetAnimObject()) {
      anim->InvalidatePose();
      anim->EvaluatePose();
      return s;
    }
  }
  return nullptr;
}

void BM_MakeCorpse(benchmark::State& state) {
  CHLOGrunt* s = Body();
  if (s == nullptr || g_CorpseManager == nullptr) {
    state.SkipWithError("no posed guard or no corpse list");
    return;
  }
  for (auto _ : state) {
    CHLOCorpse* c = g_CorpseManager->MakeCorpse(s, 25, 1, nullptr);
    benchmark::DoNotOptimize(c);
  }
}

void BM_CopyBytes(benchmark::State& state) {
  CHLOGrunt* s = Body();
  if (s == nullptr) {
    state.SkipWithError("no posed guard");
    return;
  }
  const CAnimObject* anim = s->GetAnimObject();
  const std::size_t matrices = anim->ModelMatrices.size() * sizeof(CMatrix);
  g_bytes = matrices + kCorpsePoseRecords * sizeof(CorpsePose);
  std::vector<unsigned char> out(g_bytes);
  for (auto _ : state) {
    std::memcpy(out.data(), anim->ModelMatrices.data(), matrices);
    for (int i = 0; i < kCorpsePoseRecords; ++i)
      std::memcpy(out.data() + matrices + i * sizeof(CorpsePose), anim->ModelMatrices[0].m, sizeof(CorpsePose::Matrix));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_MakeCorpse)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(BM_CopyBytes)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseRealTime();

void TakeRun(const std::string& name, const benchmark::BenchmarkReporter::Run& r) {
  const double ns = r.GetAdjustedRealTime() * 1000.0;  // microseconds to nanoseconds
  if (name.rfind("BM_MakeCorpse", 0) == 0) g_makeNs = ns;
  if (name.rfind("BM_CopyBytes", 0) == 0) g_copyNs = ns;
}

void PrintSummary() {
  if (g_makeNs > 0 && g_copyNs > 0)
    std::printf("corpse made: %.0f ns; the same %zu bytes copied: %.0f ns; ratio %.1f\n", g_makeNs, g_bytes, g_copyNs,
                g_makeNs / g_copyNs);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunOnUnitsLevel(argc, argv, {"halberd_bench_units_corpse", TakeRun, nullptr, PrintSummary, nullptr});
}
