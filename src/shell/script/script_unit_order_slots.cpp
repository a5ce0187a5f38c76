// Slots 145, 278, 282, 283, 289, 323-325, 346-354, 359, 379-388, 397-402,
// 409-411 and 434-437: units turned, frozen, placed, put into a state at a
// waypoint, sent up and down ladders,
// released from their mounts, given targets and held on them, their AI
// switched, their instances shown and hidden; the update scheduler's AI
// switches and the spawn counts.  As everywhere, each call looks its object
// up by id; an id that no object of the slot's kind bears, a waypoint
// outside the level's list and a float that is not finite change nothing.
#include <cmath>

#include "foundation/maths/angles.h"
#include "foundation/text/hash.h"
#include "foundation/time/timer.h"
#include "world/engine.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "shell/script/script_unit_items.h"
#include "shell/script/spawn_points.h"
#include "units/base/hlo_scheduler.h"
#include "units/base/unit.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/routes/repulsion.h"

namespace {

// Bit 23 of the object's state flags (slots 381, 382) and bit 16 of the
// instance flags (slot 380).
constexpr std::uint32_t kStatusBit23 = 0x800000;
constexpr std::uint32_t kInstanceBit16 = 0x10000;
// Units a spawn pass may keep alive at once (slot 410).
constexpr std::int32_t kMostSpawnedUnits = 16;
// Holding a target "for good" (slot 399).
constexpr std::uint32_t kHoldForGood = 0xFFFFFFFFu;

CUnit* AsUnit(CHLO* o) {
  return o != nullptr && (o->Kind == HLO_GRUNT || o->Kind == HLO_VEHICLE) ? dynamic_cast<CUnit*>(o) : nullptr;
}

std::uint32_t Now() { return g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0u; }

// The heading (degrees) from `from` toward `to`.
float HeadingToward(const CVector3& from, const CVector3& to) {
  CVector3 toward{};
  AnglesBetweenPoints(to, from, &toward);
  return toward.y;
}

// A waypoint's position and its heading (toward its look point; the
// current heading when it has none).
bool WaypointPlacement(std::int32_t waypoint, CVector3* position, float* heading) {
  const EnvWaypoint* w = g_EnvWaypoints != nullptr ? g_EnvWaypoints->GetWaypoint(waypoint) : nullptr;
  if (w == nullptr) return false;
  *position = w->position;
  const bool looks = w->lookPoint.x != w->position.x || w->lookPoint.z != w->position.z;
  *heading = looks ? HeadingToward(w->position, w->lookPoint) : std::nanf("");
  return true;
}

void SetHeading(CHLO* o, float heading) {
  CVector3 r{};
  o->GetRotation(r);
  r.y = heading;
  o->SetRotation(r);
}

// Places an object at a point, turned to the heading (NaN: as it is): a
// soldier stands on the ground below it, any other object's visual moves
// there.
void PlaceObject(CHLO* o, const CVector3& point, float heading = std::nanf("")) {
  CVector3 r{};
  o->GetRotation(r);
  if (!std::isnan(heading)) r.y = heading;
  if (o->Kind == HLO_GRUNT) {
    static_cast<CHLOGrunt*>(o)->PlaceAt(point, 0.0f, r, 0, 0);
  } else if (o->Instance != nullptr) {
    o->Instance->SetPosition(point, true);
    if (!std::isnan(heading)) o->SetRotation(r);
  }
}

void InstanceFlag(int32_t id, std::uint32_t bit, bool on) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr || o->Instance == nullptr) return;
  if (on) o->Instance->Flags |= bit;
  else o->Instance->Flags &= ~bit;
}

ScriptObject* StatusBit(int32_t id, bool on) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr) return nullptr;
  if (on) o->Flags |= kStatusBit23;
  else o->Flags &= ~kStatusBit23;
  return ScriptHandle(o);
}

ScriptObject* AIBit(int32_t id, bool on) {
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr) return nullptr;
  if (on) u->unitFlags |= UNITF_AI_ON;
  else u->unitFlags &= ~UNITF_AI_ON;
  return ScriptHandle(u);
}

// A target the unit may take: another object, not itself.
CHLO* TargetFor(CUnit* u, int32_t targetId) {
  CHLO* t = ScriptFindObject(targetId);
  return t != nullptr && t != u ? t : nullptr;
}

// The target comes into the unit's awareness and becomes its target.
void Engage(CUnit* u, CHLO* target, int force) {
  u->AddToAwareness(target, force);
  u->SetTarget(target);
}

void LookAtPoint(CUnit* u, const CVector3& point) { u->LookAt(point); }

// The ladder whose instance bears the name (compared without case), or -1.
int LadderNamed(const char* name) {
  if (g_LadderTable == nullptr || name == nullptr || name[0] == '\0') return -1;
  const std::uint32_t hash = HashStringNoCase(name);
  for (std::uint32_t i = 0; i < g_LadderTable->Count; ++i) {
    const CEnvInstance* instance = g_LadderTable->Entries[i].Instance;
    if (instance != nullptr && instance->NameHash == hash) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

namespace script_slot {

void UnitTurnToObjectNow(int32_t id, int32_t otherId) {
  CUnit* u = ScriptFindUnit(id);
  CHLO* other = ScriptFindObject(otherId);
  if (u == nullptr || other == nullptr || other == u) return;
  const float heading = HeadingToward(u->GetPosition(), other->GetPosition());
  SetHeading(u, heading);
  u->baseRotation.y = heading;
}

void UnitsSetFrozen(int32_t on) {
  if (g_HLOManager == nullptr) return;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (int kind = 0; kind < g_HLOManager->Kinds(); ++kind)
      for (CHLO* o = g_HLOManager->FirstActive(side, kind); o != nullptr; o = o->Next)
        if (CUnit* u = AsUnit(o); u != nullptr) {
          if (on != 0) u->unitFlags |= UNITF_FROZEN;
          else u->unitFlags &= ~UNITF_FROZEN;
        }
}

// The next object of the same list (side, kind and active state), wrapping
// to the list's first; the object's own id when it is alone.
int32_t ObjectGetNextId(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr) return 0;
  CHLO* next = o->Next;
  if (next == nullptr) {
    const bool active = (o->Flags & HLOF_ACTIVE) != 0;
    next = active ? g_HLOManager->FirstActive(o->Side, o->Kind) : g_HLOManager->FirstInactive(o->Side, o->Kind);
  }
  return next != nullptr ? next->Id : o->Id;
}

void UnitMarkSeen(int32_t id) {
  if (CUnit* u = ScriptFindUnit(id)) u->scriptSeenTime = Now();
}

// A vehicle, soldier or weapon stands at the waypoint's position.
void ObjectPlaceAtWaypoint(int32_t id, int32_t waypoint) {
  CHLO* o = ScriptFindObject(id);
  CVector3 p{};
  float heading = 0.0f;
  if (o == nullptr || !WaypointPlacement(waypoint, &p, &heading)) return;
  if (o->Kind != HLO_VEHICLE && o->Kind != HLO_GRUNT && o->Kind != HLO_WEAPON) return;
  PlaceObject(o, p);
}

void UnitPlaceAt(int32_t id, const ScriptVec3* vector) {
  CUnit* u = ScriptFindUnit(id);
  CVector3 p{};
  if (u == nullptr || !ScriptPoint(vector, &p)) return;
  PlaceObject(u, p);
}

void UnitPlaceAtWaypointFacing(int32_t id, int32_t waypoint) {
  CUnit* u = ScriptFindUnit(id);
  CVector3 p{};
  float heading = 0.0f;
  if (u == nullptr || !WaypointPlacement(waypoint, &p, &heading)) return;
  PlaceObject(u, p, heading);
  if (!std::isnan(heading)) u->baseRotation.y = heading;
}

// A soldier takes up the state its script state word (slot 93) names at
// the waypoint: the movement event is requested and, when the state rules
// allow it, the soldier stands at the waypoint facing along the waypoint's
// direction (his own facing for a waypoint without one), as a soldier takes
// up a ladder's or a switch's state.
void GruntRequestStateAtWaypoint(int32_t id, int32_t waypoint) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  CVector3 p{};
  float heading = 0.0f;
  if (s == nullptr || s->scriptState < 0 || s->scriptState >= MOVEMENT_EVENT_COUNT ||
      !WaypointPlacement(waypoint, &p, &heading))
    return;
  CVector3 rotation{};
  s->GetRotation(rotation);
  if (!std::isnan(heading)) rotation.y = heading;
  s->RequestStateAt(s->scriptState, p, rotation);
}

// 1 when the soldier reached the named ladder's end and started to climb.
int32_t GruntClimbLadder(int32_t id, const char* ladderName) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  const int ladder = LadderNamed(ladderName);
  if (s == nullptr || ladder < 0 || s->health <= 0.0f) return 0;
  LadderEnd nearest;
  if (!s->CanClimbLadder(&nearest, false) || nearest.Ladder != ladder) return 0;
  return s->ClimbLadder(nearest) != 0 ? 1 : 0;
}

int32_t GruntIsOnLadder(int32_t id) {
  CUnit* u = ScriptFindUnit(id);
  return u != nullptr && u->IsOnLadder() != 0 ? 1 : 0;
}

void GruntClimbUpLadder(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s != nullptr && s->IsOnLadder() != 0) s->SetOrder(CLIMB_UP_LADDER);
}

void GruntClimbDownLadder(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s != nullptr && s->IsOnLadder() != 0) s->SetOrder(CLIMB_DOWN_LADDER);
}

int32_t GruntGetLadderState(int32_t id) {
  CUnit* u = ScriptFindUnit(id);
  return u != nullptr ? u->IsOnLadder() : 0;
}

// The unit lets go of what it rides or mans: a soldier leaves its vehicle
// (or the mounted gun it works); a weapon's trigger is released.
void UnitDismount(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr) return;
  if (o->Kind == HLO_WEAPON) {
    ReleaseWeaponTrigger(o);
    return;
  }
  if (o->Kind == HLO_GRUNT) {
    CHLOGrunt* s = static_cast<CHLOGrunt*>(o);
    if (s->vehicle != nullptr) s->ExitVehicle(false, true);
    ReleaseHandTrigger(s);
  }
}

void UnitResetMount(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s != nullptr) ReleaseHandTrigger(s);
}

// Both AI switches of the scheduler on (the soldiers' AI-on bit with them).
void AIEnable(void) {
  if (g_HLOScheduler == nullptr) return;
  g_HLOScheduler->SetFriendlyAI(1);
  g_HLOScheduler->SetEnemyAI(1);
}

// Both off: a cut-scene's units stand as the script places them.
void SchedulerRestart(void) {
  if (g_HLOScheduler == nullptr) return;
  g_HLOScheduler->SetFriendlyAI(0);
  g_HLOScheduler->SetEnemyAI(0);
}

// The unit attacks the target (the second id when the first names none):
// it comes into awareness, becomes the target and the unit hunts it.  The
// value is the time (ms) the unit holds on to it; 0 or less: no hold.
void UnitAttack(int32_t id, int32_t targetIdOr, int32_t secondIdOr, int32_t value) {
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr || u->health <= 0.0f) return;
  CHLO* target = TargetFor(u, targetIdOr);
  if (target == nullptr) target = TargetFor(u, secondIdOr);
  if (target == nullptr) return;
  Engage(u, target, 1);
  u->SetHuntTarget(target);
  if (value > 0) u->LockTarget(target, static_cast<std::uint32_t>(value));
}

void ObjectSetAnimSpeed(int32_t id, float speed) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr || o->Instance == nullptr || !ScriptFinite(speed)) return;
  o->Instance->SetVertexAnimSpeed(speed);
}

void ObjectSetInstanceFlag16(int32_t id) { InstanceFlag(id, kInstanceBit16, true); }
ScriptObject* ObjectClearStatusBit23(int32_t id) { return StatusBit(id, false); }
ScriptObject* ObjectSetStatusBit23(int32_t id) { return StatusBit(id, true); }

void PlayerDamageEnable(void) { SetPlayerDamage(1); }
void PlayerDamageDisable(void) { SetPlayerDamage(0); }

void ObjectEnableInstance(int32_t id) { InstanceFlag(id, INSTF_DISABLED, false); }
void ObjectDisableInstance(int32_t id) { InstanceFlag(id, INSTF_DISABLED, true); }

ScriptObject* UnitSetAIOn(int32_t id) { return AIBit(id, true); }
ScriptObject* UnitSetAIOff(int32_t id) { return AIBit(id, false); }

void UnitLookAtObject(int32_t id, int32_t otherId) {
  CUnit* u = ScriptFindUnit(id);
  CHLO* other = ScriptFindObject(otherId);
  if (u == nullptr || other == nullptr || other == u) return;
  CVector3 head = other->GetPosition();
  if (CUnit* ou = AsUnit(other); ou != nullptr) ou->GetJointPoint(19, &head);  // the head joint
  LookAtPoint(u, head);
}

void UnitLookAtPoint3(int32_t id, const ScriptVec3* vector) {
  CUnit* u = ScriptFindUnit(id);
  CVector3 p{};
  if (u == nullptr || !ScriptPoint(vector, &p)) return;
  LookAtPoint(u, p);
}

// The target comes into awareness (forced) and is engaged; the unit holds
// on to it until slot 400 lets go (both hold words: the lock and its time).
void UnitSetTarget(int32_t id, int32_t target) {
  CUnit* u = ScriptFindUnit(id);
  CHLO* t = u != nullptr ? TargetFor(u, target) : nullptr;
  if (t == nullptr) return;
  Engage(u, t, 1);
  u->lockedTarget = t;
  u->lockUntil = kHoldForGood;
  u->scriptHoldTarget = t->Id;
}

ScriptObject* UnitClearTarget(int32_t id) {
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr) return nullptr;
  u->lockedTarget = nullptr;
  u->lockUntil = 0;
  u->scriptHoldTarget = -1;
  return ScriptHandle(u);
}

// Awareness without force, engaged, and only the second hold word.
void UnitSetTargetSoft(int32_t id, int32_t target) {
  CUnit* u = ScriptFindUnit(id);
  CHLO* t = u != nullptr ? TargetFor(u, target) : nullptr;
  if (t == nullptr) return;
  Engage(u, t, 0);
  u->scriptHoldTarget = t->Id;
}

ScriptObject* UnitClearTargetSoft(int32_t id) {
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr) return nullptr;
  u->scriptHoldTarget = -1;
  return ScriptHandle(u);
}

int32_t SpawnSetCount(int32_t value) {
  if (value < 0) return 0;
  g_SpawnPoints.Settings().spawnedCount = value;
  return value;
}

// 16 less the units spawned and the local side's living units (never below 0).
int32_t SpawnGetFreeCapacity(void) {
  std::int32_t living = 0;
  if (g_HLOManager != nullptr)
    for (CHLO* o = g_HLOManager->FirstActive(g_HLOLocalSide, HLO_GRUNT); o != nullptr; o = o->Next)
      if (CUnit* u = AsUnit(o); u != nullptr && u->health > 0.0f) ++living;
  const std::int32_t free = kMostSpawnedUnits - g_SpawnPoints.Settings().spawnedCount - living;
  return free > 0 ? free : 0;
}

// At the waypoint's position and heading; a soldier faces the other way and
// turns on the spot back to it (order 8).
void ObjectMoveToWaypoint(int32_t id, int32_t waypoint) {
  CHLO* o = ScriptFindObject(id);
  CVector3 p{};
  float heading = 0.0f;
  if (o == nullptr || !WaypointPlacement(waypoint, &p, &heading)) return;
  if (std::isnan(heading)) {
    CVector3 r{};
    heading = o->GetRotation(r).y;
  }
  if (o->Kind == HLO_GRUNT) {
    CHLOGrunt* s = static_cast<CHLOGrunt*>(o);
    PlaceObject(s, p, std::remainder(heading + 180.0f, 360.0f));
    s->SetOrder(TURN_ON_SPOT_TO_BASE_ROTATION);  // records the base pose when it leaves its waypoints
    s->baseRotation.y = heading;
  } else {
    PlaceObject(o, p, heading);
  }
}

// Awareness emptied, the target added and engaged; the script state word
// cleared.  The flag set holds the unit on the target.
void UnitEngageOnly(int32_t id, int32_t targetId, int32_t flag) {
  CUnit* u = ScriptFindUnit(id);
  CHLO* t = u != nullptr ? TargetFor(u, targetId) : nullptr;
  if (t == nullptr) return;
  u->ClearAwareness();
  Engage(u, t, 1);
  u->scriptState = 0;
  if (flag != 0) u->scriptHoldTarget = t->Id;
}

void UnitEngageHold(int32_t id, int32_t targetId, int32_t value) {
  CUnit* u = ScriptFindUnit(id);
  CHLO* t = u != nullptr ? TargetFor(u, targetId) : nullptr;
  if (t == nullptr) return;
  Engage(u, t, 1);
  u->scriptHoldTarget = t->Id;
  u->scriptValue = value;
}

// Turns the unit toward the other object's centre joint (its position for
// objects without joints); the heading wraps to +-180.
void UnitTurnToward(int32_t id, int32_t other) {
  CUnit* u = ScriptFindUnit(id);
  CHLO* o = ScriptFindObject(other);
  if (u == nullptr || o == nullptr || o == u) return;
  CVector3 point = o->GetPosition();
  if (CUnit* ou = AsUnit(o); ou != nullptr) ou->GetJointPoint(13, &point);
  float heading = HeadingToward(u->GetPosition(), point);
  heading = std::remainder(heading, 360.0f);
  SetHeading(u, heading);
  u->baseRotation.y = heading;
}

void UnitUpdateCombatState(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s != nullptr && s->health > 0.0f) s->UpdateAlertness();
}

}  // namespace script_slot
