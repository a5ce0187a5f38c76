#include "shell/script/spawn_points.h"

#include <cmath>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/time/timer.h"
#include "shell/level/mission_plugin.h"
#include "shell/script/script_object_list.h"
#include "shell/script/script_objects.h"
#include "units/base/unit.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

CSpawnPoints g_SpawnPoints;

namespace {

constexpr std::int32_t kMostSpawnPoints = 4096;

bool Alive(CHLO* o) {
  CUnit* u = o != nullptr && o->IsUnit() ? dynamic_cast<CUnit*>(o) : nullptr;
  return u != nullptr && u->health > 0.0f;
}

// Living units (soldiers and vehicles, active) of the side.
int LivingUnitsOfSide(int side) {
  if (g_HLOManager == nullptr) return 0;
  int n = 0;
  for (int kind : {HLO_VEHICLE, HLO_GRUNT})
    for (CHLO* o = g_HLOManager->FirstActive(side, kind); o != nullptr; o = o->Next) n += Alive(o) ? 1 : 0;
  return n;
}

int LivingMembersOfGroup(int group) {
  int count = 0, living = 0;
  ScriptObjectListEntry* e = g_ScriptObjectList.Entries(group, &count);
  for (int i = 0; i < count; ++i) living += Alive(ScriptFindObject(e[i].templateId)) ? 1 : 0;
  return living;
}

float DistanceSquared(const CVector3& a, const SpawnPointRecord& p) {
  const float dx = a.x - p.x, dy = a.y - p.y, dz = a.z - p.z;
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

bool CSpawnPoints::Create(std::int32_t count, std::int32_t askFlag) {
  Free();
  if (count < 1 || count > kMostSpawnPoints) return false;
  points_.assign(static_cast<std::size_t>(count), SpawnPointRecord{0, 0, 0, 0, SPAWN_DISABLED, 0, -1});
  settings_ = SpawnSettings{};
  settings_.spawning = 1;
  settings_.groupMode = 1;
  settings_.askFlag = askFlag;
  return true;
}

void CSpawnPoints::Free() {
  points_.clear();
  points_.shrink_to_fit();
  settings_ = SpawnSettings{};
}

SpawnPointRecord* CSpawnPoints::Get(std::int32_t n) {
  if (n < 0 || n >= Count()) return nullptr;
  return &points_[static_cast<std::size_t>(n)];
}

// In group mode with a script object list: the capacity less the spawned
// count less the living members of the soldier's group (a soldier in no
// group has none: *group is then -2); otherwise 16 less the spawned count
// less the living units of the local side.
std::int32_t CSpawnPoints::FreeCapacityFor(const CHLOGrunt* soldier, std::int32_t* group) const {
  *group = -1;
  if (settings_.groupMode != 0 && g_ScriptObjectList.IsSet()) {
    int g = -1;
    if (g_ScriptObjectList.Find(ScriptTemplateOf(soldier), &g) == nullptr) {
      *group = -2;
      return 0;
    }
    *group = g;
    return settings_.capacity - settings_.spawnedCount - LivingMembersOfGroup(g);
  }
  return kSpawnSideCapacity - settings_.spawnedCount - LivingUnitsOfSide(g_HLOLocalSide);
}

void CSpawnPoints::ChooserPass() {
  // 1. Nothing while spawning is off or there are no points, nor within the
  //    interval of the last pass.
  if (settings_.spawning == 0 || points_.empty() || g_GameClock == nullptr) return;
  const std::uint32_t now = g_GameClock->GetGameTime();
  if (settings_.passed && now - settings_.lastPassTime < kSpawnChooserInterval) return;
  settings_.passed = true;
  settings_.lastPassTime = now;
  // 2. Each local player with a soldier.  A soldier in no group ends only
  //    that player's turn.
  for (int p = 0; p < g_LocalPlayers.Count(); ++p) {
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    CHLOGrunt* soldier = player != nullptr ? player->Soldier : nullptr;
    if (soldier == nullptr) continue;
    std::int32_t group = -1;
    const std::int32_t capacity = FreeCapacityFor(soldier, &group);
    if (group == -2 || capacity < 1) continue;
    const bool filterGroup = settings_.groupMode != 0 && g_ScriptObjectList.IsSet();
    // 3. Candidates in table order.
    std::vector<int> candidates;
    for (int i = 0; i < Count(); ++i) {
      const SpawnPointRecord& r = points_[static_cast<std::size_t>(i)];
      if (r.state != SPAWN_ENABLED || r.usesLeft == 0 || r.size > capacity) continue;
      if (filterGroup && r.group != -1 && r.group != group) continue;
      candidates.push_back(i);
    }
    if (candidates.empty()) continue;
    // 4. Asked: the first candidate the plug-in answers 1 for; 5. else the
    //    nearest to the soldier.
    int chosen = -1;
    const CVector3 at = soldier->GetPosition();
    if (settings_.askFlag != 0) {
      for (int i : candidates) {
        std::int32_t block[2] = {i, 0};
        RaiseMissionEvent(MEV_SPAWN_POINT_QUERY, block, 2);
        if (block[1] == 1) {
          chosen = i;
          break;
        }
      }
    } else {
      float best = 0.0f;
      for (int i : candidates) {
        const float d = DistanceSquared(at, points_[static_cast<std::size_t>(i)]);
        if (chosen < 0 || d < best) chosen = i, best = d;
      }
    }
    if (chosen < 0) continue;
    // 6. Under 8000 units: the plug-in is told, a use is spent and the point
    //    disabled (not for good); the pass ends when the plug-in switched
    //    spawning off meanwhile.
    SpawnPointRecord& r = points_[static_cast<std::size_t>(chosen)];
    if (DistanceSquared(at, r) >= kSpawnMaxDistance * kSpawnMaxDistance) continue;
    std::int32_t block[1] = {chosen};
    RaiseMissionEvent(MEV_SPAWN_POINT_CHOSEN, block, 1);
    if (chosen >= Count()) return;  // the plug-in made a new table in its handler
    SpawnPointRecord& taken = points_[static_cast<std::size_t>(chosen)];
    if (taken.usesLeft != kSpawnUnlimitedUses && taken.usesLeft > 0) --taken.usesLeft;
    taken.state = SPAWN_DISABLED;
    if (settings_.spawning == 0) return;
  }
}

void RunSpawnChooser() { g_SpawnPoints.ChooserPass(); }
