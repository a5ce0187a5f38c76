// The units' whole world on the units demo level (loaded as the level tests
// load it, the clocks on a fixed 33 ms step): 200 soldiers in 50 squads
// walking their rounds on the ground and 40 vehicles on the field to its
// north (20 jeeps, 10 tanks and 5 helicopters under their physics, each
// driving between two waypoints, and 5 fixed guns) besides the level's own.
//
// BM_WorldFrames: 600 frames of the engine's step (the physics among it) and
// the unit scheduler, each timed alone: the mean and the worst frame are
// printed as shares of the 16.7 ms frame at 60 Hz (goal: under 5 ms on
// average, 8 ms at worst).
// BM_VehicleStep/BM_DynamicsStep: the 40 vehicles' own per-frame step
// (Update) alone, against the physics step of the same vehicles alone; the
// ratio (the unit code's share of a vehicle's frame) is printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/maths/random_tables.h"
#include "foundation/time/timer.h"
#include "game_engine_bench.h"
#include "units_level_bench.h"
#include "units/base/hlo_scheduler.h"
#include "units/soldier/grunt.h"
#include "units/units_loader_fixture.h"
#include "units/vehicle/vehicle.h"
#include "world/dynamics/dynamics_world.h"
#include "world/engine.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

std::vector<CHLO*> g_soldiers;
std::vector<CHLOVehicle*> g_vehicles;

CHLO* Spawn(const char* stats, const char* model, int table, int side, const CVector3& at) {
  HLOSpawnRecord r;
  r.Init();
  std::snprintf(r.statsName, sizeof r.statsName, "%s", stats);
  std::snprintf(r.objectName, sizeof r.objectName, "%s", model);
  std::snprintf(r.templateName, sizeof r.templateName, "%s", model);
  r.templateKind = -1;
  r.statsTable = static_cast<std::uint8_t>(table);
  r.side = static_cast<std::uint8_t>(side);
  r.position = at;
  r.objectFlags = HLOF_ACTIVE;
  CHLO* o = g_HLOManager->CreateObject(r);
  if (o != nullptr) g_HLOManager->ActivateObject(o);
  return o;
}

// A round of two waypoints: from `at` to `at` + (dx, 0, dz) and back.
int Round(const CVector3& at, float dx, float dz) {
  const int a = g_EnvWaypoints->Add(CVector3{at.x + dx, at.y, at.z + dz}, nullptr);
  const int b = g_EnvWaypoints->Add(at, nullptr);
  if (a < 0 || b < 0) return -1;
  g_EnvWaypoints->SetNext(a, b);
  g_EnvWaypoints->SetNext(b, a);
  return a;
}

// 50 squads of four on a 10 x 5 grid of the ground, each leader walking a
// round 500 long, its three followers in formation; sides 1 and 2 by squad.
void MakeSoldiers() {
  for (int q = 0; q < 50; ++q) {
    CHLOGrunt* leader = nullptr;
    for (int m = 0; m < 4; ++m) {
      const CVector3 at{-1500.0f + 330.0f * static_cast<float>(q % 10) + 60.0f * static_cast<float>(m), 0.0f,
                        -1600.0f + 600.0f * static_cast<float>(q / 10)};
      CHLO* o = Spawn(m == 0 ? "SquadRifleman" : "EnemyGuard", "GruntBoxMan", 1, 1 + q % 2, at);
      if (o == nullptr) continue;
      g_soldiers.push_back(o);
      auto* s = static_cast<CHLOGrunt*>(o);
      if (m == 0) {
        leader = s;
        const int w = Round(at, 0.0f, 500.0f);
        if (w >= 0) {
          s->order = FOLLOW_WAYPOINTS;
          s->SetWaypoint(w);
        }
      } else if (leader != nullptr) {
        leader->AddFollower(s, 0);
      }
    }
  }
}

// The 40 vehicles on the field north of the ground (z 2000 to 5200): four
// rows of ten, each moving one driving 1400 north and back.
void MakeVehicles() {
  struct Kind {
    const char* stats;
    const char* model;
    int count;
    float height;
    bool moves;
  } kinds[] = {{"UnitsJeep", "Jeep01", 20, 0.0f, true},
               {"UnitsTank", "Tank01", 10, 0.0f, true},
               {"UnitsHeli", "Heli01", 5, 400.0f, true},
               {"UnitsGun", "Gun01", 5, 0.0f, false}};
  int n = 0;
  for (const Kind& k : kinds)
    for (int i = 0; i < k.count; ++i, ++n) {
      const CVector3 at{-1650.0f + 360.0f * static_cast<float>(n % 10), k.height,
                        2100.0f + 400.0f * static_cast<float>(n / 10)};
      CHLOVehicle* v = AsVehicle(Spawn(k.stats, k.model, 2, 1, at));
      if (v == nullptr) continue;
      g_vehicles.push_back(v);
      if (k.moves) v->SetWaypoint(Round(at, 0.0f, 1400.0f));
      if (k.moves) v->followingWaypoints = 1;
    }
}

void Frame() {
  EngineFrameStep();
  g_HLOScheduler->Update();
}

double g_meanMs = 0.0, g_worstMs = 0.0;
bench::FrameTimes g_times;
int g_physics = 0;

// The level as it loads (each run, repetitions too, starts from the same
// world), then the soldiers and vehicles made and a second run.
bool Populate() {
  g_soldiers.clear();
  g_vehicles.clear();
  if (!bench::FreshUnitsLevel()) return false;
  SeedRandomTables(1);
  MakeSoldiers();
  MakeVehicles();
  g_HLOScheduler->ResetCursors();
  for (int i = 0; i < 30; ++i) Frame();  // the vehicles' physics made, a second into the drive
  g_physics = 0;
  for (CHLOVehicle* v : g_vehicles) g_physics += (v->vehicleFlags & VEHF_PHYSICS) != 0 ? 1 : 0;
  return true;
}

void BM_WorldFrames(benchmark::State& state) {
  if (!Populate()) return state.SkipWithError("the units level did not load again");
  bench::FrameTimes times;
  bench::TimeFrames(state, &times, Frame);
  g_meanMs = times.Mean();
  g_worstMs = times.worst;
  g_times = times;
  const double worst = times.worst;
  state.counters["soldiers"] = static_cast<double>(g_soldiers.size());
  state.counters["vehicles"] = static_cast<double>(g_vehicles.size());
  state.counters["under_physics"] = g_physics;
  state.counters["worst_ms"] = worst;
  state.counters["alive"] = bench::SoldiersAlive();
}

double g_vehicleUs = 0.0, g_dynamicsUs = 0.0;

// The vehicles' own step, then the physics step of the same frame, each
// timed alone (the clocks move one frame per iteration).
void BM_VehicleStep(benchmark::State& state) {
  if (!Populate()) return state.SkipWithError("the units level did not load again");
  const bool vehicles = state.range(0) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    g_GameClock->Update();
    g_RealClock->Update();
    state.ResumeTiming();
    if (vehicles) {
      for (CHLOVehicle* v : g_vehicles) v->Update();
    } else if (g_DynamicsWorld != nullptr) {
      g_DynamicsWorld->Step();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_WorldFrames)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VehicleStep)->Arg(1)->Arg(0)->Iterations(600)->Unit(benchmark::kMicrosecond);

void TakeRun(const std::string& name, const benchmark::BenchmarkReporter::Run& r) {
  if (name == "BM_VehicleStep/1/iterations:600") g_vehicleUs = r.GetAdjustedRealTime();
  if (name == "BM_VehicleStep/0/iterations:600") g_dynamicsUs = r.GetAdjustedRealTime();
}

void PrintSummary() {
  bench::PrintWorstFrame("units world", g_times);
  if (g_meanMs > 0.0)
    std::printf("units world: %zu soldiers and %zu vehicles (%d under physics) besides the level's own: mean frame "
                "%.3f ms (%.1f%% of 16.7 ms, goal 5 ms), worst of 600 %.3f ms (%.1f%%, goal 8 ms)\n",
                g_soldiers.size(), g_vehicles.size(), g_physics, g_meanMs, 100.0 * g_meanMs / 16.7, g_worstMs,
                100.0 * g_worstMs / 16.7);
  if (g_vehicleUs > 0.0 && g_dynamicsUs > 0.0)
    std::printf("vehicles' own step %.1f us a frame, the physics step of the same vehicles %.1f us; ratio %.2f\n",
                g_vehicleUs, g_dynamicsUs, g_vehicleUs / g_dynamicsUs);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunOnUnitsLevel(argc, argv, {"halberd_bench_units_world", TakeRun, nullptr, PrintSummary, [] {
    for (CHLOVehicle* v : g_vehicles) bench::Unmake(v);
    for (CHLO* o : g_soldiers) bench::Unmake(o);
  }});
}
