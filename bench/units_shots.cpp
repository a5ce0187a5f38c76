// Rifle rounds over the units demo level (loaded as the level tests load it,
// the clocks on a fixed 33 ms step).  The squad's leader fires volleys of 32
// rounds (`CWeapon::TraceShot`) in a fan about it: over the crates and the
// houses, along the ground and into the open, each round a projectile of
// the effect pool that flies until it strikes or runs out of range.
//
// BM_TraceShotRounds: one volley fired and flown out (the effect pool stepped
// frame by frame, the impacts included) per iteration; rounds a second.
// BM_LineQueryRounds: the world's own line query over the same 32 segments
// (each round's start along its first direction for the shot's full length),
// the limit a round's flight cannot beat; rounds a second.  The ratio of the
// two is printed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/maths/random_tables.h"
#include "foundation/time/timer.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units_level_bench.h"
#include "world/effects/effect_pool.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"

namespace {

// A volley fits the effect pool (50 instances) with room for what its impacts spawn.
constexpr int kVolley = 32;
// A round's straight flight before it gives up (the weapon's own length).
constexpr float kShotLength = 10000.0f;
// Frames a volley may take to fly out (a round needs about five).
constexpr int kMaxFlightFrames = 60;

CHLOGrunt* g_shooter = nullptr;
CWeapon* g_rifle = nullptr;

struct Segment {
  CVector3 start, end;
};
std::vector<Segment> g_segments;

// The fan: headings all round, the pitch a little below and above level.
void Aim(int round) {
  const float heading = 360.0f * static_cast<float>(round) / kVolley;
  const float pitch = (round % 4 == 0) ? 6.0f : ((round % 4 == 2) ? -3.0f : 0.0f);
  g_shooter->CHLO::SetRotation(CVector3{pitch, heading, 0.0f});
}

int FireVolley(std::vector<Segment>* record) {
  int fired = 0;
  for (int i = 0; i < kVolley; ++i) {
    Aim(i);
    CEffectInstance* e = g_rifle->TraceShot(g_shooter, nullptr, false);
    if (e == nullptr) continue;
    ++fired;
    if (record != nullptr) {
      const CVector3 d = e->GetDirection();
      record->push_back({e->Start, CVector3{e->Start.x + d.x * kShotLength, e->Start.y + d.y * kShotLength,
                                            e->Start.z + d.z * kShotLength}});
    }
  }
  return fired;
}

// Steps the game clock and the effect pool until the volley has landed.
void FlyOut() {
  for (int f = 0; f < kMaxFlightFrames && g_EffectPool->GetLiveCount() > 0; ++f) {
    g_GameClock->Update();
    g_RealClock->Update();
    g_EffectPool->Update();
    g_EffectPool->RunCallbacks();
  }
}

bool SetUp() {
  SeedRandomTables(1);
  CHLO* o = g_HLOManager != nullptr ? g_HLOManager->FindByIdSlow(100) : nullptr;
  if (o == nullptr || o->Kind != HLO_GRUNT || g_EffectPool == nullptr || g_Environment == nullptr) {
    std::fprintf(stderr, "units shots: the squad's leader or the effect pool is missing\n");
    return false;
  }
  g_shooter = static_cast<CHLOGrunt*>(o);
  g_rifle = g_shooter->HandWeapon();
  if (g_rifle == nullptr) {
    std::fprintf(stderr, "units shots: the leader holds no weapon\n");
    return false;
  }
  // The segments of one volley, for the line query; that volley flown out.
  if (FireVolley(&g_segments) != kVolley) {
    std::fprintf(stderr, "units shots: a round was not launched\n");
    return false;
  }
  FlyOut();
  return true;
}

void BM_TraceShotRounds(benchmark::State& state) {
  int rounds = 0, stuck = 0;
  for (auto _ : state) {
    rounds += FireVolley(nullptr);
    FlyOut();
    stuck += g_EffectPool->GetLiveCount();
  }
  state.SetItemsProcessed(rounds);
  state.counters["still_flying"] = stuck;
}

void BM_LineQueryRounds(benchmark::State& state) {
  int clear = 0;
  for (auto _ : state)
    for (const Segment& s : g_segments) {
      CVector3 at{};
      WorldHit* hit = nullptr;
      clear += g_Environment->LineOfSight(nullptr, s.start, s.end, &at, &hit, 0, nullptr);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(g_segments.size()));
  state.counters["clear"] = clear;
}

BENCHMARK(BM_TraceShotRounds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineQueryRounds)->Unit(benchmark::kMicrosecond);

double g_roundsPerSecond = 0.0, g_queriesPerSecond = 0.0;

void TakeRun(const std::string& name, const benchmark::BenchmarkReporter::Run& r) {
  const auto items = r.counters.find("items_per_second");
  if (items == r.counters.end()) return;
  if (name == "BM_TraceShotRounds") g_roundsPerSecond = items->second.value;
  if (name == "BM_LineQueryRounds") g_queriesPerSecond = items->second.value;
}

void PrintSummary() {
  if (g_roundsPerSecond > 0.0 && g_queriesPerSecond > 0.0)
    std::printf("units shots: %.0f rounds a second flown by TraceShot, %.0f line queries a second over the same "
                "segments; rounds at %.1f%% of the line query's rate (%.1f x slower)\n",
                g_roundsPerSecond, g_queriesPerSecond, 100.0 * g_roundsPerSecond / g_queriesPerSecond,
                g_queriesPerSecond / g_roundsPerSecond);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunOnUnitsLevel(argc, argv, {"halberd_bench_units_shots", TakeRun, SetUp, PrintSummary, nullptr});
}
