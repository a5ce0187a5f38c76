// Squads on the units demo level, loaded as the level tests load it, with
// the clocks on a fixed 33 ms step.
//
// BM_SquadFrames: 200 soldiers in 50 squads of four (each leader walking an
// out-and-back round of two waypoints, its three followers in formation:
// the order step, routing, the squad check and formation, the avoidance
// push and the frame of every soldier) besides the level's own eleven.  600
// frames, each timed alone: the mean and the worst frame are printed as
// shares of the 16.7 ms frame (goal: under 4 ms on average, 8 ms at worst).
// The avoidance push and the nearest-enemy count are O(N squared) as they
// stand: measured here before any spatial index.
// BM_RouteRequests: route requests through CUnit::RouteTo between two points
// of the level that cannot see each other, against the router alone over
// the same two markers (the physical limit of the unit code's share); the
// ratio is printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/maths/random_tables.h"
#include "foundation/time/timer.h"
#include "game_engine_bench.h"
#include "units_level_bench.h"
#include "platform/win32/window.h"
#include "units/base/hlo_scheduler.h"
#include "units/soldier/grunt.h"
#include "units/units_loader_fixture.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"
#include "world/routes/quad_tree.h"
#include "world/routes/route_marker.h"
#include "world/routes/router.h"

namespace {



// Soldier m of squad q: the squads on a 10 x 5 grid over the level's open
// ground, a squad's four soldiers side by side; sides 1 and 2 by squad.
CHLOGrunt* MakeSquadSoldier(int q, int m) {
  HLOSpawnRecord r;
  r.Init();
  std::snprintf(r.statsName, sizeof r.statsName, "%s", m == 0 ? "SquadRifleman" : "EnemyGuard");
  std::snprintf(r.objectName, sizeof r.objectName, "GruntBoxMan");
  std::snprintf(r.templateName, sizeof r.templateName, "GruntBoxMan");
  r.templateKind = -1;
  r.statsTable = 1;
  r.side = static_cast<std::uint8_t>(1 + q % 2);
  r.position = {-1500.0f + 330.0f * static_cast<float>(q % 10) + 60.0f * static_cast<float>(m), 0.0f,
                -1600.0f + 600.0f * static_cast<float>(q / 10)};
  r.objectFlags = HLOF_ACTIVE;
  CHLO* o = g_HLOManager->CreateObject(r);
  if (o == nullptr) return nullptr;
  g_HLOManager->ActivateObject(o);
  return static_cast<CHLOGrunt*>(o);
}

std::vector<CHLO*> g_made;

// 50 squads: each leader on a round of two waypoints 500 apart to the
// north and back, its followers following.
void MakeSquads() {
  for (int q = 0; q < 50; ++q) {
    CHLOGrunt* leader = MakeSquadSoldier(q, 0);
    if (leader == nullptr) continue;
    g_made.push_back(leader);
    const CVector3 p = leader->GetPosition();
    const int a = g_EnvWaypoints->Add(CVector3{p.x, p.y, p.z + 500.0f}, nullptr);
    const int b = g_EnvWaypoints->Add(p, nullptr);
    if (a >= 0 && b >= 0) {
      g_EnvWaypoints->SetNext(a, b);
      g_EnvWaypoints->SetNext(b, a);
      leader->order = FOLLOW_WAYPOINTS;
      leader->SetWaypoint(a);
    }
    for (int m = 1; m < 4; ++m) {
      CHLOGrunt* f = MakeSquadSoldier(q, m);
      if (f == nullptr) continue;
      g_made.push_back(f);
      leader->AddFollower(f, 0);
    }
  }
  g_HLOScheduler->ResetCursors();
}

void Frame() {
  EngineFrameStep();
  g_HLOScheduler->Update();
}

double g_meanMs = 0.0, g_worstMs = 0.0;
bench::FrameTimes g_times;
int g_soldiers = 0;

void BM_SquadFrames(benchmark::State& state) {
  // Each run (repetitions too) on the level as it loads.
  g_made.clear();
  if (!bench::FreshUnitsLevel()) return state.SkipWithError("the units level did not load again");
  SeedRandomTables(1);
  MakeSquads();
  g_soldiers = static_cast<int>(g_made.size());
  for (int i = 0; i < 30; ++i) Frame();  // a second into the walk
  bench::FrameTimes times;
  bench::TimeFrames(state, &times, Frame);
  g_meanMs = times.Mean();
  g_worstMs = times.worst;
  g_times = times;
  const double worst = times.worst;
  state.counters["soldiers"] = g_soldiers;
  state.counters["worst_ms"] = worst;
  state.counters["alive"] = bench::SoldiersAlive();
  for (CHLO* o : g_made) bench::Unmake(o);
  g_made.clear();
  g_HLOScheduler->ResetCursors();
}

double g_routeToUs = 0.0, g_routerUs = 0.0;

// Two marker points of the level whose straight way is blocked, far apart.
bool BlockedPair(CVector3* a, CVector3* b, std::uint32_t* ma, std::uint32_t* mb) {
  if (g_RouteMarkerList == nullptr || g_QuadTree == nullptr || g_Router == nullptr) return false;
  float best = 0.0f;
  for (std::uint32_t i = 0; i < g_RouteMarkerList->Count; ++i)
    for (std::uint32_t j = i + 1; j < g_RouteMarkerList->Count; ++j) {
      const CVector3 p = g_RouteMarkerList->GetMarker(i)->Position, q = g_RouteMarkerList->GetMarker(j)->Position;
      const CQuadTreeNode* lp = g_QuadTree->FindLeaf(p);
      const CQuadTreeNode* lq = g_QuadTree->FindLeaf(q);
      if (lp == nullptr || lq == nullptr || (lp->Flags & QTF_GROUND) == 0 || (lq->Flags & QTF_GROUND) == 0) continue;
      if (lp->MarkerIndex != i || lq->MarkerIndex != j) continue;
      if (QuadTreeRaycastPoints(p, q) == 1) continue;
      const float d = (p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z);
      if (d > best) {
        best = d;
        *a = p;
        *b = q;
        *ma = i;
        *mb = j;
      }
    }
  return best > 0.0f;
}

void BM_RouteRequests(benchmark::State& state) {
  CVector3 a{}, b{};
  std::uint32_t ma = 0, mb = 0;
  CHLOGrunt* s = MakeSquadSoldier(0, 0);
  if (s == nullptr || !BlockedPair(&a, &b, &ma, &mb)) {
    state.SkipWithError("no soldier or no two markers out of each other's sight");
    return;
  }
  const bool viaUnit = state.range(0) == 1;
  for (auto _ : state) {
    g_Router->SearchesThisFrame = 0;
    if (viaUnit) {
      s->Instance->SetPosition(a, true);
      s->action = ACTION_HOLD_POSITION;
      benchmark::DoNotOptimize(s->RouteTo(b, 0));
    } else {
      benchmark::DoNotOptimize(g_Router->FindRoute(ma, mb, 0));
    }
  }
  state.counters["route_points"] = viaUnit ? static_cast<double>(s->routePath.Count) : static_cast<double>(g_Router->CountResult());
  state.SetItemsProcessed(state.iterations());
  bench::Unmake(s);
  g_HLOScheduler->ResetCursors();
}

BENCHMARK(BM_SquadFrames)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteRequests)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseRealTime();

void TakeRun(const std::string& name, const benchmark::BenchmarkReporter::Run& r) {
  if (name == "BM_RouteRequests/1/min_time:0.500/real_time") g_routeToUs = r.GetAdjustedRealTime();
  if (name == "BM_RouteRequests/0/min_time:0.500/real_time") g_routerUs = r.GetAdjustedRealTime();
}

void PrintSummary() {
  bench::PrintWorstFrame("squads", g_times);
  if (g_meanMs > 0.0)
    std::printf("squads: %d soldiers in 50 squads besides the level's 11: mean frame %.3f ms (%.1f%% of 16.7 ms, goal 4 ms), "
                "worst of 600 %.3f ms (%.1f%%, goal 8 ms)\n",
                g_soldiers, g_meanMs, 100.0 * g_meanMs / 16.7, g_worstMs, 100.0 * g_worstMs / 16.7);
  if (g_routeToUs > 0.0 && g_routerUs > 0.0)
    std::printf("route requests: RouteTo %.0f a second, the router alone %.0f a second; ratio %.2f (the unit code's share %.0f%%)\n",
                1e6 / g_routeToUs, 1e6 / g_routerUs, g_routeToUs / g_routerUs,
                100.0 * (g_routeToUs - g_routerUs) / g_routeToUs);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunOnUnitsLevel(argc, argv, {"halberd_bench_units_squads", TakeRun, nullptr, PrintSummary, nullptr});
}
