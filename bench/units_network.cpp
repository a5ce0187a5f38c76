// The soldiers' network traffic in the units demo level (loaded as the level
// tests load it, clocks on a fixed 33 ms step).
//
// BM_StateWriteRead: one soldier state message with every field written into
// a bit stream and read back; BM_CopyBytes: the same number of bytes copied
// out and back, the limit a packed message cannot beat.  Ratio printed.
// BM_FightTraffic: the host's sends for 16 soldiers (the level's eleven and
// five more) while the squads patrol and two soldiers fire, counted over 10 s
// of frames: bits a second against the 64 kbit/s a client is given.
// BM_ClientStep: the client's move step of 16 remote soldiers each pulled
// towards a position 60 units off, a frame's worth, in microseconds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_timing.h"
#include "net/bits/bit_stream.h"
#include "net/mp_layer.h"
#include "net/net_services.h"
#include "units/base/hlo_scheduler.h"
#include "units/base/unit_network.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_messages.h"
#include "units_level_bench.h"
#include "world/engine.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

double g_writeReadNs = 0, g_copyNs = 0, g_bitsPerSecond = 0, g_clientStepUs = 0;

GruntStateMsg FullState() {
  GruntStateMsg m;
  m.index = 7;
  m.flags = GSF_ALL;
  m.movementState = 21;
  m.upperBodyState = 4;
  m.stance = 3;
  m.animMode = 1;
  m.position[0] = -1234.0f;
  m.position[1] = 12.0f;
  m.position[2] = 987.0f;
  m.heading = 271.3f;
  m.rotation[0] = 1.5f;
  m.health = 87.0f;
  m.killed = 0;
  return m;
}

void BM_StateWriteRead(benchmark::State& state) {
  GruntStateMsg m = FullState();
  std::uint32_t sink = 0;
  for (auto _ : state) {
    CBitStream s;
    m.Write(s);
    s.Begin(CBitStream::MODE_READ);
    std::uint32_t framing = 0;
    s.ReadBits(&framing, 6);
    GruntStateMsg r;
    r.Read(s);
    sink += r.flags;
  }
  benchmark::DoNotOptimize(sink);
}

void BM_CopyBytes(benchmark::State& state) {
  GruntStateMsg m = FullState();
  CBitStream s;
  m.Write(s);
  const std::size_t bytes = s.GetByteCount();
  std::uint8_t a[64] = {1, 2, 3}, b[64], c[64];
  for (auto _ : state) {
    // The bytes go into a message buffer and back out, as the message does.
    std::memcpy(b, a, bytes);
    benchmark::ClobberMemory();
    std::memcpy(c, b, bytes);
    benchmark::DoNotOptimize(c);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

HLOSpawnRecord ExtraSoldier(int i) {
  HLOSpawnRecord r;
  r.Init();
  std::snprintf(r.statsName, sizeof r.statsName, "%s", i % 2 == 0 ? "EnemyGuard" : "SquadRifleman");
  std::snprintf(r.objectName, sizeof r.objectName, "GruntBoxMan");
  std::snprintf(r.templateName, sizeof r.templateName, "GruntBoxMan");
  r.templateKind = -1;
  r.statsTable = 1;
  r.side = static_cast<std::uint8_t>(i % 2 == 0 ? 1 : 0);
  r.position = {-600.0f + 250.0f * static_cast<float>(i), 0.0f, -300.0f};
  r.objectFlags = HLOF_ACTIVE;
  return r;
}

void BM_FightTraffic(benchmark::State& state) {
  std::vector<CHLO*> made;
  for (int i = 0; i < 5; ++i) {
    HLOSpawnRecord r = ExtraSoldier(i);
    CHLO* o = g_HLOManager->CreateObject(r);
    if (o != nullptr) g_HLOManager->ActivateObject(o);
    made.push_back(o);
  }
  g_HLOScheduler->ResetCursors();
  EditNetServices([](NetServices& s) { FillUnitNetworkServices(&s.Game); });
  MPSetTestRole(1);
  MPLevelStart();
  LinkWaypointSquads();
  std::vector<UnitSentMessage> sent;
  SetUnitMessageQueue(&sent);
  int soldiers = 0;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next) ++soldiers;
  std::uint64_t bits = 0, messages = 0;
  int frames = 0;
  for (auto _ : state) {
    sent.clear();
    for (int f = 0; f < 300; ++f) {
      // Two soldiers fire a burst every other second.
      for (int id : {101, 102}) {
        CHLO* o = g_HLOManager->GetObjectById(id);
        auto* s = o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr;
        CWeapon* w = s != nullptr ? s->HandWeapon() : nullptr;
        if (w == nullptr) continue;
        if (f % 60 == 0) w->PullTrigger(s);
        w->UpdateTrigger(s, f % 60 < 20);
        if (f % 60 == 20) w->ReleaseTrigger();
      }
      EngineFrameStep();
      g_HLOScheduler->Update();
      ++frames;
    }
    for (const UnitSentMessage& m : sent) bits += m.bits;
    messages += sent.size();
  }
  const double seconds = frames * 0.033;
  g_bitsPerSecond = static_cast<double>(bits) / seconds;
  state.counters["soldiers"] = soldiers;
  state.counters["bits_per_s"] = g_bitsPerSecond;
  state.counters["messages_per_s"] = static_cast<double>(messages) / seconds;
  SetUnitMessageQueue(nullptr);
  MPSetTestRole(0);
  for (CHLO* o : made)
    if (o != nullptr) g_HLOManager->DeleteObject(o);
  g_HLOScheduler->ResetCursors();
}

void BM_ClientStep(benchmark::State& state) {
  std::vector<CHLO*> made;
  for (int i = 0; i < 5; ++i) {
    HLOSpawnRecord r = ExtraSoldier(i);
    CHLO* o = g_HLOManager->CreateObject(r);
    if (o != nullptr) g_HLOManager->ActivateObject(o);
    made.push_back(o);
  }
  MPSetTestRole(2);
  std::vector<CHLOGrunt*> soldiers;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next)
      soldiers.push_back(static_cast<CHLOGrunt*>(o));
  std::vector<CVector3> home;
  for (CHLOGrunt* s : soldiers) home.push_back(s->GetPosition());
  int flip = 0;
  for (auto _ : state) {
    state.PauseTiming();
    flip ^= 1;
    for (std::size_t i = 0; i < soldiers.size(); ++i)
      soldiers[i]->referencePosition = CVector3{home[i].x + (flip ? 60.0f : -60.0f), home[i].y, home[i].z};
    state.ResumeTiming();
    for (CHLOGrunt* s : soldiers) s->ClientMoveStep();
  }
  state.counters["soldiers"] = static_cast<double>(soldiers.size());
  MPSetTestRole(0);
  for (CHLO* o : made)
    if (o != nullptr) g_HLOManager->DeleteObject(o);
  g_HLOScheduler->ResetCursors();
}

BENCHMARK(BM_StateWriteRead)->MinTime(1.0);
BENCHMARK(BM_CopyBytes)->MinTime(1.0);
BENCHMARK(BM_FightTraffic)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClientStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

void TakeRun(const std::string& name, const benchmark::BenchmarkReporter::Run& r) {
  if (name.rfind("BM_StateWriteRead", 0) == 0) g_writeReadNs = r.GetAdjustedCPUTime();
  if (name.rfind("BM_CopyBytes", 0) == 0) g_copyNs = r.GetAdjustedCPUTime();
  if (name.rfind("BM_ClientStep", 0) == 0) g_clientStepUs = r.GetAdjustedRealTime();
}

void PrintSummary() {
  if (g_writeReadNs > 0 && g_copyNs > 0)
    std::printf("state message written and read: %.1f ns (%.2f million a second); the same bytes copied: %.1f ns; "
                "ratio %.1f\n",
                g_writeReadNs, 1000.0 / g_writeReadNs, g_copyNs, g_writeReadNs / g_copyNs);
  if (g_bitsPerSecond > 0)
    std::printf("16 soldiers in a fight: %.0f bits a second sent by the host, %.1f%% of a client's 64 kbit/s\n",
                g_bitsPerSecond, 100.0 * g_bitsPerSecond / 64000.0);
  if (g_clientStepUs > 0) std::printf("client step of 16 remote soldiers: %.1f us a frame\n", g_clientStepUs);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunOnUnitsLevel(argc, argv, {"halberd_bench_units_network", TakeRun, nullptr, PrintSummary, nullptr});
}
