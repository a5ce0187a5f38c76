// Slots 85, 94, 276, 314, 375-378, 446-448, 516, 519, 528, 538, 539, 542-548
// and 559-561: noises and sight, switches, the debug listing, objects' ground,
// environment instances by name, facing a waypoint, id lists compacted, the
// corpses of a region, activation without the script list, the level
// snapshot and the level reset, instances' health and features pushed.
// Ids that no object of the slot's kind bears, switch, waypoint and region
// numbers outside the level's tables, instances the environment does not
// hold and floats that are not finite change nothing.
#include <cmath>
#include <vector>

#include "foundation/maths/angles.h"
#include "foundation/system/debug_output.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_level_snapshot.h"
#include "shell/script/script_objects.h"
#include "shell/script/script_world_effects.h"
#include "units/base/unit.h"
#include "units/soldier/grunt.h"
#include "world/effects/explosions.h"
#include "world/effects/particle_emitters.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_waypoints.h"
#include "world/environment/environment.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/switches/switch_table.h"
#include "world/timing/timed_callback_list.h"

namespace {

// Lists a plug-in hands in are at most this long (slot 519).
constexpr std::int32_t kLongestIdList = 4096;

// The environment's instance, when it still holds it (a plug-in hands back
// what slot 448 gave it; anything else is refused).
CEnvInstance* KnownInstance(void* handle) {
  auto* instance = static_cast<CEnvInstance*>(handle);
  return instance != nullptr && g_Environment != nullptr && g_Environment->ContainsInstance(instance) ? instance
                                                                                                        : nullptr;
}

// What slot 375 writes and slots 376 and 377 read: the ground of an object.
struct ScriptGroundRecord {
  CEnvInstance* root;
  CEnvInstance* instance;
};

}  // namespace

namespace script_slot {

// A unit's noise at its position lasting the first word (ms) and heard
// within the second (at most one a second, as the unit's own noises); other
// objects make none.
void ObjectMakeNoise(int32_t id, int32_t word1, int32_t word2) {
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr || word1 <= 0 || word2 <= 0) return;
  u->EmitNoise(static_cast<float>(word2), static_cast<std::uint32_t>(word1));
}

// a's whole sight check toward b: its view cone (both ways), range, the
// sight blockers and a clear line, looking at a soldier's joint 14.
int32_t UnitCanSee(int32_t a, int32_t b) {
  constexpr int kSightJoint = 14;
  CUnit* looker = ScriptFindUnit(a);
  CHLO* object = ScriptFindObject(b);
  if (looker == nullptr || object == nullptr || object == looker) return 0;
  return looker->CanSee(object, kSightJoint, 1, 1) ? 1 : 0;
}

// State 0 throws the switch, 1 returns it to rest.
void SwitchSetState(int32_t switchValue, int32_t state) {
  CSwitch* s = g_Switches != nullptr ? g_Switches->GetSwitch(switchValue) : nullptr;
  if (s == nullptr || (state != 0 && state != 1)) return;
  s->SetState(state);
}

void DebugShowObjectList(int32_t side) {
  if (g_HLOManager == nullptr || side < 0 || side >= g_HLOManager->Sides()) return;
  DebugTrace("objects of side %d:\n", side);
  for (int kind = 0; kind < g_HLOManager->Kinds(); ++kind)
    for (CHLO* list : {g_HLOManager->FirstActive(side, kind), g_HLOManager->FirstInactive(side, kind)})
      for (CHLO* o = list; o != nullptr; o = o->Next) {
        const CVector3 p = o->GetPosition();
        DebugTrace("  id %d kind %d %s at %.0f %.0f %.0f\n", o->Id, o->Kind,
                   (o->Flags & HLOF_ACTIVE) != 0 ? "active" : "inactive", p.x, p.y, p.z);
      }
}

// The object's position and its ground (root and instance) for 376/377.
void ObjectGetGroundInfo(int32_t id, ScriptVec3* outVector, void* outRecord) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr) return;
  const CVector3 p = o->GetPosition();
  if (outVector != nullptr) *outVector = ScriptVec3{p.x, p.y, p.z};
  if (outRecord != nullptr) *static_cast<ScriptGroundRecord*>(outRecord) = {o->GroundRoot, o->GroundInstance};
}

// The object takes the other's ground instance as its ground (the record,
// when given, names the ground instead).
void ObjectAttachToObject(int32_t id, int32_t otherId, void* record) {
  CHLO* o = ScriptFindObject(id);
  CHLO* other = ScriptFindObject(otherId);
  if (o == nullptr || other == nullptr || o == other) return;
  CEnvInstance* root = other->GroundRoot;
  CEnvInstance* instance = other->Instance;
  if (record != nullptr) {
    const auto* r = static_cast<const ScriptGroundRecord*>(record);
    root = KnownInstance(r->root);
    instance = KnownInstance(r->instance);
    if (instance == nullptr) return;
  }
  if (instance == nullptr || instance == o->Instance) return;
  o->SetGroundRoot(root != nullptr ? root : instance);
  o->SetGroundInstance(instance);
}

// Active, its instance enabled, standing on the given ground (the other
// object's, or the record's) at its own position.
void ObjectActivateOnGround(int32_t id, int32_t otherId, void* record) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr) return;
  CHLO* other = ScriptFindObject(otherId);
  CEnvInstance* root = other != nullptr ? other->GroundRoot : nullptr;
  CEnvInstance* instance = other != nullptr ? other->GroundInstance : nullptr;
  if (record != nullptr) {
    const auto* r = static_cast<const ScriptGroundRecord*>(record);
    root = KnownInstance(r->root);
    instance = KnownInstance(r->instance);
  }
  if (instance == nullptr && other == nullptr) return;
  if ((o->Flags & HLOF_ACTIVE) == 0) o->SetActive(1);
  if (o->Instance != nullptr) o->Instance->Enable();
  if (instance != nullptr && instance != o->Instance) {
    o->SetGroundRoot(root != nullptr ? root : instance);
    o->SetGroundInstance(instance);
  }
}

int32_t StrikesAnyActive(void) { return ScriptStrikesRunning() ? 1 : 0; }

// The instance's own handle (its name hash); 0 for an unknown instance.
int32_t InstanceEnable(ScriptInstance* instance) {
  CEnvInstance* i = KnownInstance(instance);
  if (i == nullptr) return 0;
  i->Enable();
  return static_cast<int32_t>(i->NameHash);
}

void InstanceDisable(ScriptInstance* instance) {
  if (CEnvInstance* i = KnownInstance(instance)) i->Disable();
}

ScriptInstance* InstanceFind(const char* name) {
  if (name == nullptr || name[0] == '\0' || g_Environment == nullptr) return nullptr;
  return reinterpret_cast<ScriptInstance*>(g_Environment->FindInstanceByName(name));
}

// Turned toward the waypoint's look point (its direction); nothing for a
// waypoint without one.
void ObjectFaceWaypoint(int32_t id, int32_t waypoint) {
  CHLO* o = ScriptFindObject(id);
  const EnvWaypoint* w = g_EnvWaypoints != nullptr ? g_EnvWaypoints->GetWaypoint(waypoint) : nullptr;
  if (o == nullptr || w == nullptr) return;
  if (w->lookPoint.x == w->position.x && w->lookPoint.z == w->position.z) return;
  CVector3 toward{}, r{};
  AnglesBetweenPoints(w->lookPoint, w->position, &toward);
  o->GetRotation(r);
  r.y = toward.y;
  o->SetRotation(r);
  if (CUnit* u = ScriptFindUnit(id)) u->baseRotation.y = toward.y;
}

// A counted list {count, ids...}: the empty entries (-1) go, the others
// close up in order and the count follows.  A count outside 0-4096 is refused.
void ArrayCompact(int32_t* list) {
  if (list == nullptr || list[0] < 0 || list[0] > kLongestIdList) return;
  const std::int32_t count = list[0];
  std::int32_t kept = 0;
  for (std::int32_t i = 1; i <= count; ++i)
    if (list[i] != -1) list[++kept] = list[i];
  for (std::int32_t i = kept + 1; i <= count; ++i) list[i] = -1;
  list[0] = kept;
}

void RegionApplyToCorpses(int32_t region) { ClearCorpsesInRegion(ScriptRegion(region)); }

// Set-active straight on the object: the script object list keeps what it
// recorded.
void ObjectActivateRaw(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  if (o != nullptr && (o->Flags & HLOF_ACTIVE) == 0) o->SetActive(1);
}

void ObjectDeactivateRaw(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  if (o != nullptr && (o->Flags & HLOF_ACTIVE) != 0) o->SetActive(0);
}

void LevelSnapshotObjects(void) { TakeLevelSnapshot(); }
int32_t LevelRestoreObjects(void) { return RestoreLevelSnapshot(); }

// The level as it started: the emitters and blasts as at the start, every
// timed callback cleared (the script's own and the resumes alike), the
// objects and units reset, the AI switched as slot 354 does.
void LevelReset(void) {
  if (g_ParticleEmitters != nullptr) g_ParticleEmitters->RestoreInitialStates();
  if (g_Explosions != nullptr) g_Explosions->Reset();
  if (g_TimedCallbacks != nullptr)
    for (int i = 0; i < g_TimedCallbacks->GetCapacity(); ++i)
      if (TimedCallbackEntry* e = g_TimedCallbacks->GetEntry(i); e != nullptr && e->state == TIMED_CALLBACK_ARMED)
        g_TimedCallbacks->FreeEntry(e);
  ResetLevelObjects();
  ResetLevelUnits();
  g_ScriptFunctionTable.SchedulerRestart();
}

void LevelResetObjects(void) { ResetLevelObjects(); }
void LevelResetUnits(void) { ResetLevelUnits(); }

float InstanceGetHealth(ScriptInstance* instance) {
  CEnvInstance* i = KnownInstance(instance);
  return i != nullptr ? i->GetHealth() : 0.0f;
}

void InstanceDamage(ScriptInstance* instance, float amount) {
  CEnvInstance* i = KnownInstance(instance);
  if (i == nullptr || !ScriptFinite(amount) || amount <= 0.0f) return;
  i->Damage(amount);
}

// A feature's body pushed away from waypoint `point` with the force.
void FeaturePush(int32_t id, int32_t point, int32_t force) {
  CHLO* o = ScriptFindObject(id);
  CVector3 from{};
  if (o == nullptr || o->Kind != HLO_FEATURE || force <= 0 || !ScriptWaypointPosition(point, &from)) return;
  PushFeature(o, from, static_cast<float>(force));
}

}  // namespace script_slot
