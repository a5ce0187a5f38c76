#include "units_demo.h"

#include <string.h>

#include "demo_cutscene.h"

namespace units_demo {

const ScriptFunctionTable* g_Table = nullptr;
DemoState g_Demo;

namespace {

struct Alias {
  const char* slot;
  const char* file;
};
const Alias kAliases[] = {
#include "units_demo_aliases.inc"
};

// Two points by the guard post: size 1, any group, one use each.
struct SpawnRow {
  float x, y, z;
};
constexpr SpawnRow kSpawnRows[] = {{1300.0f, 0.0f, -800.0f}, {1100.0f, 0.0f, -600.0f}};
constexpr int32_t kSpawnRowCount = sizeof(kSpawnRows) / sizeof(kSpawnRows[0]);

void RouteSquadToTheTower() {
  const ScriptFunctionTable& t = *g_Table;
  float offset = -150.0f;
  for (int32_t id : kSquad) {
    const ScriptVec3 to = {kTowerYard.x + offset, kTowerYard.y, kTowerYard.z};
    t.UnitRouteToPoint(id, &to);
    offset += 100.0f;
  }
}

bool SquadInTheYard() {
  for (int32_t id : kSquad)
    if (g_Table->ObjectIsInRegion(id, kTowerYardRegion) != 0) return true;
  return false;
}

void AlertTheGuards() {
  const ScriptFunctionTable& t = *g_Table;
  for (int32_t id : kGuards) t.UnitSetAlertness(id, kAlarmed);
  if (t.ObjectIsUnit(kJeep) != 0) {
    t.ObjectActivate(kJeepDriver);
    t.ObjectActivate(kJeep);
    t.GruntEnterVehicle(kJeepDriver, kJeep);
  }
  // The tank rolls its track and the fixed gun's partisan fires on the
  // guards in view.
  for (int32_t id : kFieldCrews)
    if (t.ObjectIsUnit(id) != 0) t.ObjectActivate(id);
  t.SpawnSetEnabled(1);
}

// The waiting guard stands at the chosen point, active and alarmed; one
// reinforcement only.
void Reinforce(int32_t point) {
  const ScriptFunctionTable& t = *g_Table;
  const SpawnPointRecord* record = t.SpawnPointGet(point);
  if (record == nullptr) return;
  const ScriptVec3 at = {record->x, record->y, record->z};
  t.ObjectSetInstancePosition(kWaitingGuard, &at);
  t.ObjectActivate(kWaitingGuard);
  t.UnitSetAlertness(kWaitingGuard, kAlarmed);
  t.SpawnSetEnabled(0);
  g_Demo.reinforcementPoint = point;
}

void PutU32(uint8_t* out, uint32_t v) { memcpy(out, &v, 4); }
uint32_t GetU32(const uint8_t* in) {
  uint32_t v;
  memcpy(&v, in, 4);
  return v;
}

}  // namespace

void DemoSetup() {
  const ScriptFunctionTable& t = *g_Table;
  g_Demo = DemoState{};
  g_Demo.localSide = static_cast<uint32_t>(t.PlayerGetSide());
  t.LocaleLoadLayer(kStringTable);
  t.LoadEnvironment("Units.env");
  for (const Alias& a : kAliases) t.AnimSlotRegister(a.slot, a.file);
  t.SpawnPointsCreate(kSpawnRowCount, 0);
  for (int32_t n = 0; n < kSpawnRowCount; ++n)
    t.SpawnPointSet(n, kSpawnRows[n].x, kSpawnRows[n].y, kSpawnRows[n].z, 1, -1, 1);
  t.SpawnSetEnabled(0);
  // The squad fights the guards (the side table's entry means hostile); the
  // prisoner's side is no enemy of the squad.
  t.SidesSetAllied(0, 1);
  t.SidesSetHostile(0, 2);
  t.ObjectDeactivate(kWaitingGuard);
  t.BoidsCreate(kTreeLineSkyRegion, kTreeLineBirds);
  // The patrol's door joins its doorway's route markers while it stands open.
  t.DoorAddRouteLink(kPatrolDoor, kPatrolDoorMarkers[0], kPatrolDoorMarkers[1], 1);
  // Made here, so that a saved game's restore finds them and gives them
  // back their state.
  CreateObjectives();
}

void DemoUpdate() {
  switch (g_Demo.stage) {
    case kStageStart:
      g_Demo.stage = kStageCutscene;
      StartCutscene();
      break;
    case kStageCutscene:
      CheckCutsceneSkip();
      break;
    case kStagePlay:
      RouteSquadToTheTower();
      g_Demo.stage = kStageRouting;
      break;
    case kStageRouting:
      if (SquadInTheYard()) {
        TowerReached();
        AlertTheGuards();
        g_Demo.stage = kStageAlerted;
      }
      break;
    default:
      break;
  }
  if (g_Demo.stage >= kStagePlay) CheckMissionEnd();
}

int32_t DemoHandleEvent(uint32_t code, MissionEventWord* words) {
  if (code == MEV_SPAWN_POINT_CHOSEN && words != nullptr && g_Demo.reinforcementPoint < 0) Reinforce(words[0]);
  if (code == MEV_ROUTE_ENDED) ++g_Demo.arrived;
  if (code == MEV_CUTSCENE_ENDED && g_Demo.stage == kStageCutscene) g_Demo.stage = kStagePlay;
  if (code == MEV_EXPLOSION) BlastAt(words);
  if (code == MEV_BUILDING_DESTROYED && words != nullptr && words[0] == kAmmoDump) DumpDestroyed();
  if (code == MEV_UNIT_DIED && words != nullptr && words[0] == kSquadLeader) LeaderDied();
  // Asked at the success screen: 0 lets the squad's awards, ranks and
  // review show before the next level.
  if (code == MEV_MISSION_END_TEST) return 0;
  return 1;
}

uint8_t* DemoSave(uint8_t* out) {
  if (out == nullptr) return nullptr;
  PutU32(out, g_Demo.stage);
  PutU32(out + 4, g_Demo.arrived);
  PutU32(out + 8, static_cast<uint32_t>(g_Demo.reinforcementPoint));
  PutU32(out + 12, g_Demo.localSide);
  PutU32(out + 16, g_Demo.done);
  return out + kDemoStateBytes;
}

// A stage the plug-in does not know starts over.  A restored game starts
// outside any cut-scene (the game keeps no plug-in callbacks in a save), so
// a game saved during it goes on with the play.
const uint8_t* DemoLoad(const uint8_t* in) {
  if (in == nullptr) return nullptr;
  g_Demo.stage = GetU32(in);
  if (g_Demo.stage > kStageLast) g_Demo.stage = kStageStart;
  if (g_Demo.stage == kStageCutscene) g_Demo.stage = kStagePlay;
  g_Demo.arrived = GetU32(in + 4);
  g_Demo.reinforcementPoint = static_cast<int32_t>(GetU32(in + 8));
  g_Demo.localSide = GetU32(in + 12);
  g_Demo.done = GetU32(in + 16) & kDoneBits;
  return in + kDemoStateBytes;
}

}  // namespace units_demo
