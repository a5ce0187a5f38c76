// Slots 46-129: one world object named by its id, looked up on every call.
// An id that no object bears, or an object of a kind the slot does not act
// on, changes nothing and answers the slot's failure value (0, -1 for the
// side and the waypoint, 1 for the dead tests, the ammunition test and the
// alertness, 0.0, the zero vector).  Waypoint, region and side numbers
// outside the level's tables, and floats that are not finite, likewise.
#include <cmath>

#include "control/players/local_player.h"
#include "foundation/maths/angles.h"
#include "foundation/system/debug_output.h"
#include "foundation/system/not_built_yet.h"
#include "foundation/time/timer.h"
#include "control/keymap/key_map.h"
#include "net/mp_layer.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_object_list.h"
#include "shell/script/script_objects.h"
#include "units/mover/mover.h"
#include "units/base/hlo_scheduler.h"
#include "units/base/unit.h"
#include "units/feature/building.h"
#include "units/feature/feature.h"
#include "shell/script/script_unit_items.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/engine.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/regions/region.h"

namespace {

// Bits of the unit flag word the script sets by number.
constexpr uint32_t kBit5 = 0x20, kBit9 = 0x200, kBit11 = 0x800, kBit13 = 0x2000, kBit14 = 0x4000, kBit16 = 0x10000,
                   kBit17 = 0x20000, kBit19 = 0x80000, kBit26 = 0x4000000, kBit30 = 0x40000000;
// Bits of the world object's state flags.
constexpr uint32_t kStateBit3 = 0x8, kStateBit4 = 0x10, kStateBit12 = 0x1000;
// The vehicle's hold word among its script words.
constexpr int kVehicleHoldWord = 0;

uint32_t Now() { return g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0u; }

void SetBit(uint32_t* word, uint32_t bit, bool on) {
  if (on) *word |= bit;
  else *word &= ~bit;
}

// Sets or clears a unit flag bit; answers the unit (null for none).
ScriptObject* UnitBit(int32_t id, uint32_t bit, bool on) {
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr) return nullptr;
  SetBit(&u->unitFlags, bit, on);
  return ScriptHandle(u);
}

ScriptObject* StateBit(int32_t id, uint32_t bit, bool on) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr) return nullptr;
  SetBit(&o->Flags, bit, on);
  return ScriptHandle(o);
}

bool InSet(int32_t value, std::initializer_list<int32_t> set) {
  for (int32_t v : set)
    if (v == value) return true;
  return false;
}

int32_t MovementStateIn(int32_t id, std::initializer_list<int32_t> set) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  return s != nullptr && InSet(s->movementState, set) ? 1 : 0;
}

int32_t StanceIn(int32_t id, std::initializer_list<int32_t> set) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  return s != nullptr && InSet(s->stance, set) ? 1 : 0;
}

bool ValidAlertness(int32_t level) { return level >= SLEEPING && level <= ALARMED; }

void ClearAwareness(CUnit* u) {
  for (UnitAwareness& a : u->awareness) a = UnitAwareness{};
}

// Activation through the script: an inactive object becomes active, and its
// entry in the script object list records it.
void Activate(CHLO* o) {
  if (MPIsNetworkGame())
    if (CHLOVehicle* v = AsVehicle(o)) v->PrepareForNetworkPlay();
  if ((o->Flags & HLOF_ACTIVE) == 0) o->SetActive(1);
  g_ScriptObjectList.RecordActive(o, true);
}

void Deactivate(CHLO* o) {
  o->SetActive(0);
  g_ScriptObjectList.RecordActive(o, false);
}

bool Dead(CHLO* o);
void DestroyBuilding(CHLO* o, CHLO* killer);

// The route slots: a living soldier walks to the point by the route
// finder and takes order follow-route; the script hears of the route's end
// (event 10).  The script's move time and point are stored.
int32_t RouteSoldierTo(CHLOGrunt* s, const CVector3& point) {
  if (s == nullptr || s->health <= 0.0f) return 0;
  const int started = s->RouteTo(point, 0);
  s->SetOrder(FOLLOW_ROUTE);
  s->scriptMovePoint = point;
  s->scriptMoveTime = Now();
  s->reportRouteEnd = 1;
  return started == 1 ? 1 : 0;
}

// Whether the point lies in the object's view cone of the angle (degrees,
// the whole opening), about the object's heading.
int32_t Sees(CHLO* o, const CVector3& point, float angle) {
  if (o == nullptr || !ScriptFinite(angle)) return 0;
  CVector3 rotation{}, toward{};
  o->GetRotation(rotation);
  AnglesBetweenPoints(point, o->GetPosition(), &toward);
  return std::fabs(AngleDifference(rotation.y, toward.y)) <= angle * 0.5f ? 1 : 0;
}

bool Dead(CHLO* o) {
  if (o->Kind > HLO_BUILDING) return true;
  if (o->Kind == HLO_GRUNT) {
    CHLOGrunt* s = dynamic_cast<CHLOGrunt*>(o);
    return s == nullptr || s->Can(3) != 0;
  }
  if (o->Kind == HLO_VEHICLE) {
    CUnit* u = dynamic_cast<CUnit*>(o);
    return u == nullptr || u->health <= 0.0f;  // at or below 0: a kill may leave it negative
  }
  // Exactly 0: a negative health answers "not dead".
  if (CHLOBuilding* b = AsBuilding(o)) return b->GetHealth() == 0.0f;
  if (CHLOFeature* f = AsFeature(o)) return f->health == 0.0f;
  return false;
}

// Damage of the building's health plus 1, with its collapse (event 5); one
// already destroyed takes nothing.
void DestroyBuilding(CHLO* o, CHLO* killer) {
  CHLOBuilding* b = AsBuilding(o);
  if (b == nullptr || b->IsDestroyed()) return;
  b->Destroy(b->GetHealth() + 1.0f, killer, 0);
}

}  // namespace

namespace script_slot {

int32_t ObjectIsDead(int32_t id);
int32_t UnitIsOutOfPlay(int32_t id);

ScriptObject* UnitSetScriptValue(int32_t id, int32_t value) {
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr) return nullptr;
  u->scriptValue = value;
  return ScriptHandle(u);
}

int32_t ObjectIsUnit(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  return o != nullptr && o->IsUnit() ? 1 : 0;
}

int32_t ObjectIsActive(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr) return 0;
  if (CHLOGrunt* s = ScriptFindSoldier(id); s != nullptr && s->health > 0.0f) {
    if (const ScriptObjectListEntry* e = g_ScriptObjectList.Find(ScriptTemplateOf(o)); e != nullptr && e->active)
      return 1;
  }
  return (o->Flags & HLOF_ACTIVE) != 0 ? 1 : 0;
}

void ObjectActivate(int32_t id) {
  if (CHLO* o = ScriptFindObject(id)) Activate(o);
}

void ObjectDeactivate(int32_t id) {
  if (CHLO* o = ScriptFindObject(id)) Deactivate(o);
}

void ObjectsActivate(const int32_t* arrayOfIds, int32_t count) {
  if (arrayOfIds == nullptr) return;
  for (int32_t i = count - 1; i >= 0; --i) ObjectActivate(arrayOfIds[i]);
}

void ObjectsActivateLiving(const int32_t* arrayOfIds, int32_t count) {
  if (arrayOfIds == nullptr) return;
  for (int32_t i = 0; i < count; ++i)
    if (!ObjectIsDead(arrayOfIds[i])) ObjectActivate(arrayOfIds[i]);
}

void ObjectsDeactivate(const int32_t* arrayOfIds, int32_t count) {
  if (arrayOfIds == nullptr) return;
  for (int32_t i = 0; i < count; ++i) ObjectDeactivate(arrayOfIds[i]);
}

ScriptObject* UnitSetFrozen(int32_t id, int32_t on) { return UnitBit(id, kBit19, on != 0); }

void UnitRespawn(int32_t id) {
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr) return;
  if (GetDebugMappings()) DebugTrace("Respawning unit:%d", id);
  u->ResetToSpawn();
  g_ScriptObjectList.RecordActive(u, true);
}

// A unit is filed under its new side (the scheduler starts its walk over);
// a soldier takes its squad on the new side, and one put on side 0 holds
// its fire and drops its weapons.
void ObjectSetSide(int32_t id, int32_t side) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr || g_HLOManager == nullptr || side < 0 || side >= g_HLOManager->Sides()) return;
  o->SetSide(static_cast<uint8_t>(side));
  if (!o->IsUnit()) return;
  if (g_HLOScheduler != nullptr) g_HLOScheduler->ResetCursors();
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr) return;
  // On its new side the soldier joins the squad its kind gives it.
  s->AssignSquadId();
  if (side == 0) {
    s->unitFlags |= UNITF_HOLDING_FIRE;
    s->DropAllItems(1);
  }
}

int32_t ObjectGetSide(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  return o != nullptr ? o->Side : -1;
}

ScriptObject* ObjectGetPointer(int32_t id) { return ScriptHandle(ScriptFindObject(id)); }
ScriptObject* ObjectGetPointerAlt(int32_t id) { return ScriptHandle(ScriptFindObject(id)); }

ScriptVec3* ObjectGetPosition(ScriptVec3* out, int32_t id) {
  if (out == nullptr) return nullptr;
  CHLO* o = ScriptFindObject(id);
  const CVector3 p = o != nullptr ? o->GetPosition() : CVector3{0, 0, 0};
  *out = ScriptVec3{p.x, p.y, p.z};
  return out;
}

// A unit's home position; other objects have none (the zero vector).
ScriptVec3* ObjectGetHomePosition(ScriptVec3* out, int32_t id) {
  if (out == nullptr) return nullptr;
  CUnit* u = ScriptFindUnit(id);
  const CVector3 p = u != nullptr ? u->homePosition : CVector3{0, 0, 0};
  *out = ScriptVec3{p.x, p.y, p.z};
  return out;
}

int32_t ObjectHasWaypoint(int32_t id) {
  CUnit* u = ScriptFindUnit(id);
  return u != nullptr && u->waypoint != -1 ? 1 : 0;
}

// A soldier already dead is left alone (no second death event).
void ObjectKill(int32_t id, int32_t killerId) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr) return;
  CHLO* killer = ScriptFindObject(killerId);
  switch (o->Kind) {
    case HLO_GRUNT: {
      CUnit* s = ScriptFindUnit(id);
      if (s != nullptr && s->health > 0.0f) s->TakeDamage(s->health * 2.0f, killer);
      return;
    }
    case HLO_VEHICLE:
      KillVehicle(o, killer);
      return;
    case HLO_BUILDING:
      DestroyBuilding(o, killer);
      return;
    default:
      return;
  }
}

int32_t ObjectIsDead(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  return o == nullptr || Dead(o) ? 1 : 0;
}

int32_t ObjectIsDeadOrInactive(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr) return 1;
  if ((o->Flags & HLOF_ACTIVE) != 0) return 0;
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr) return 0;
  if (o->Kind == HLO_GRUNT) return u->health <= 0.0f ? 1 : 0;
  return u->health <= 0.0f ? 1 : 0;
}

int32_t UnitIsCivilian(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr) return 0;
  if (o->Kind == HLO_MOVER) {
    const CHLOMover* mover = AsMover(o);
    return mover != nullptr && (mover->flagWord & MOVERF_CIVILIAN) != 0 ? 1 : 0;
  }
  CUnit* u = ScriptFindUnit(id);
  return u != nullptr && u->IsCivilian() ? 1 : 0;
}

int32_t ObjectGetWaypoint(int32_t id) {
  CUnit* u = ScriptFindUnit(id);
  return u != nullptr ? u->waypoint : -1;
}

// -1 clears the waypoint; a waypoint the level lacks is refused.
void UnitGoToWaypoint(int32_t id, int32_t waypoint) {
  CUnit* u = ScriptFindUnit(id);
  CVector3 p{};
  if (u == nullptr || (waypoint != -1 && !ScriptWaypointPosition(waypoint, &p))) return;
  u->SetWaypoint(waypoint);
}

// A soldier's order (orders 0 and 1 also set the action of that number);
// a vehicle's hold word: order 0 sets it, 1 clears it, others leave it.
// The hold word is the first of the three words of the vehicle that only
// the script writes.  Orders the soldier does not know are refused.
void UnitSetOrder(int32_t id, int32_t order) {
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr) return;
  if (CHLOVehicle* v = AsVehicle(u)) {
    if (order == FOLLOW_WAYPOINTS || order == HOLD_POSITION) v->scriptWords[kVehicleHoldWord] = order == 0 ? 1 : 0;
    return;
  }
  if (order < 0 || order >= GRUNT_ORDER_COUNT) return;
  u->SetOrder(order);
  if (order == FOLLOW_WAYPOINTS || order == HOLD_POSITION) u->SetAction(order);
}

int32_t UnitGetOrder(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  return s != nullptr ? s->order : 0;
}

void UnitSetHuntTarget(int32_t unit, int32_t target) {
  CUnit* u = ScriptFindUnit(unit);
  CHLO* t = ScriptFindObject(target);
  if (u != nullptr && t != nullptr) u->SetHuntTarget(t);
}

void GruntSetLeader(int32_t id, int32_t leaderId) {
  if (CHLOGrunt* s = ScriptFindSoldier(id)) s->SetLeader(ScriptFindSoldier(leaderId));
}

void GruntClearLeader(int32_t id) {
  if (CHLOGrunt* s = ScriptFindSoldier(id)) s->SetLeader(nullptr);
}

int32_t UnitRouteToPoint(int32_t id, const ScriptVec3* point) {
  CVector3 p{};
  if (!ScriptPoint(point, &p)) return 0;
  return RouteSoldierTo(ScriptFindSoldier(id), p);
}

int32_t UnitRouteToWaypoint(int32_t id, int32_t waypoint) {
  CVector3 p{};
  if (!ScriptWaypointPosition(waypoint, &p)) return 0;
  return RouteSoldierTo(ScriptFindSoldier(id), p);
}

// A straight walk, without the route finder.
int32_t UnitRouteStraightToWaypoint(int32_t id, int32_t waypoint) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  CVector3 p{};
  if (s == nullptr || !ScriptWaypointPosition(waypoint, &p)) return 0;
  s->RouteStraightTo(p);
  s->SetAction(ACTION_FOLLOW_ROUTE);
  return 1;
}

int32_t ObjectIsNearWaypoint(int32_t id, int32_t waypoint, float distance) {
  CVector3 p{};
  if (!ScriptWaypointPosition(waypoint, &p)) return 0;
  return ScriptWithin(ScriptFindObject(id), p, distance) ? 1 : 0;
}

// The timer word: a unit's wait at its waypoint.
ScriptObject* ObjectClearTimer(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr) return nullptr;
  if (CUnit* u = ScriptFindUnit(id)) u->waypointLeaveTime = 0;
  return ScriptHandle(o);
}

int32_t ObjectSeesWaypoint(int32_t id, int32_t waypoint, float angle) {
  CVector3 p{};
  if (!ScriptWaypointPosition(waypoint, &p)) return 0;
  return Sees(ScriptFindObject(id), p, angle);
}

int32_t ObjectIsNearObject(int32_t a, int32_t b, float distance) {
  CHLO* ob = ScriptFindObject(b);
  if (ob == nullptr) return 0;
  return ScriptWithin(ScriptFindObject(a), ob->GetPosition(), distance) ? 1 : 0;
}

int32_t ObjectIsNearObjectOrOut(int32_t a, int32_t b, float distance) {
  if (UnitIsOutOfPlay(a)) return 1;
  return ObjectIsNearObject(a, b, distance);
}

int32_t ObjectIsNearPoint(int32_t id, const ScriptVec3* vector, float distance) {
  CVector3 p{};
  if (!ScriptPoint(vector, &p)) return 0;
  return ScriptWithin(ScriptFindObject(id), p, distance) ? 1 : 0;
}

int32_t ObjectSeesObject(int32_t a, int32_t b, float angle) {
  CHLO* ob = ScriptFindObject(b);
  if (ob == nullptr) return 0;
  return Sees(ScriptFindObject(a), ob->GetPosition(), angle);
}

void UnitForgetTargets(int32_t id) {
  if (CUnit* u = ScriptFindUnit(id)) ClearAwareness(u);
}

int32_t ObjectIsSoldier(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  return o != nullptr && o->Kind == HLO_GRUNT ? 1 : 0;
}

int32_t ObjectIsInRegion(int32_t id, int32_t region) {
  CHLO* o = ScriptFindObject(id);
  CRegion* r = ScriptRegion(region);
  return o != nullptr && r != nullptr && r->ContainsPoint(o->GetPosition()) ? 1 : 0;
}

float ObjectGetHealth(int32_t id) {
  CUnit* u = ScriptFindUnit(id);
  return u != nullptr ? u->health : 0.0f;
}

float UnitGetMaxHealth(int32_t id) {
  CUnit* u = ScriptFindUnit(id);
  return u != nullptr ? u->GetMaxHealth() : 0.0f;
}

void UnitDamage(int32_t id, float amount) {
  CUnit* u = ScriptFindUnit(id);
  if (u != nullptr && ScriptFinite(amount)) u->TakeDamage(amount, nullptr);
}

void UnitSetNerve(int32_t id, int32_t value) {
  if (CUnit* u = ScriptFindUnit(id)) u->SetNerve(value);
}

void UnitRestoreNerve(int32_t id) {
  if (CUnit* u = ScriptFindUnit(id)) u->RestoreNerve();
}

ScriptObject* GruntSetScriptState(int32_t id, int32_t value) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr) return nullptr;
  s->scriptState = value;
  return ScriptHandle(s);
}

ScriptObject* UnitSetStatusBit17(int32_t id, int32_t on) { return UnitBit(id, kBit17, on != 0); }
// Bits 30 and 9 run the other way: on clears the bit.
ScriptObject* ObjectSetStatusBit30(int32_t id, int32_t on) { return UnitBit(id, kBit30, on == 0); }
ScriptObject* ObjectSetStateBit12(int32_t id, int32_t on) { return StateBit(id, kStateBit12, on != 0); }
ScriptObject* ObjectSetStateBit3(int32_t id) { return StateBit(id, kStateBit3, true); }
ScriptObject* ObjectClearStateBit3(int32_t id) { return StateBit(id, kStateBit3, false); }

int32_t UnitIsAwareOf(int32_t a, int32_t b) {
  CUnit* u = ScriptFindUnit(a);
  CHLO* t = ScriptFindObject(b);
  if (u == nullptr || t == nullptr) return 0;
  for (const UnitAwareness& w : u->awareness)
    if (w.Target == t) return 1;
  return 0;
}

void UnitEnableTargetSearch(int32_t id, int32_t on) {
  if (CUnit* u = ScriptFindUnit(id)) u->EnableTargetSearch(on != 0 ? 1 : 0, 0);
}

void UnitSetStatusBit7(int32_t id, int32_t on) {
  if (CUnit* u = ScriptFindUnit(id)) u->SetIgnoreDistractions(on != 0 ? 1 : 0);
}

void BuildingDestroy(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  if (o != nullptr && o->Kind == HLO_BUILDING) DestroyBuilding(o, nullptr);
}

void UnitSetStatusBit10(int32_t id, int32_t on, int32_t resetAwareness) {
  if (CUnit* u = ScriptFindUnit(id)) u->EnableTargetSearch(on != 0 ? 1 : 0, resetAwareness != 0 ? 1 : 0);
}

// A fraction below 0 or not a number is refused.
void UnitSetHealthFraction(int32_t id, float fraction) {
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr || !ScriptFinite(fraction) || fraction < 0.0f) return;
  u->health = fraction * u->GetMaxHealth();
}

int32_t GruntIsMoveStateGroupA(int32_t id) { return MovementStateIn(id, {7, 8, 9, 10, 11, 12, 19, 20, 83}); }
int32_t GruntIsMoveStateGroupB(int32_t id) { return MovementStateIn(id, {13, 14, 21, 22, 84, 87, 88}); }

int32_t UnitIsStatusBit14Set(int32_t id) {
  CUnit* u = ScriptFindUnit(id);
  return u != nullptr && (u->unitFlags & kBit13) && (u->unitFlags & kBit14) ? 1 : 0;
}

int32_t UnitIsStatusBit14Clear(int32_t id) {
  CUnit* u = ScriptFindUnit(id);
  return u != nullptr && (u->unitFlags & kBit13) && !(u->unitFlags & kBit14) ? 1 : 0;
}

int32_t GruntIsMoveStateGroupC(int32_t id) { return MovementStateIn(id, {5, 17, 81}); }
int32_t GruntIsMoveStateGroupD(int32_t id) { return MovementStateIn(id, {6, 18, 82}); }
// The stance numbers the slots name (1 kneel and 5 kneel run; 2 walk and 3
// run; 0 crawl).
int32_t GruntIsStanceUpright(int32_t id) { return StanceIn(id, {STANCE_KNEEL, STANCE_KNEEL_RUN}); }
int32_t GruntIsStanceLow(int32_t id) { return StanceIn(id, {STANCE_WALK, STANCE_RUN}); }
int32_t GruntIsStanceNone(int32_t id) { return StanceIn(id, {STANCE_CRAWL}); }

int32_t UnitIsOutOfPlay(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  return s != nullptr && s->IsDeadAndExpired() ? 1 : 0;
}

ScriptObject* UnitSetStatusBit11(int32_t id, int32_t on) { return UnitBit(id, kBit11, on != 0); }

// Any of the soldier's items a gun with rounds in its clip or in reserve.
int32_t GruntHasAmmunition(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr) return 1;
  return SoldierHasAmmunition(s) ? 1 : 0;
}

ScriptObject* ObjectSetStatusBit9(int32_t id, int32_t on) { return UnitBit(id, kBit9, on == 0); }
ScriptObject* ObjectSetStateBit4(int32_t id, int32_t on) { return StateBit(id, kStateBit4, on != 0); }
ScriptObject* UnitSetStatusBit16(int32_t id) { return UnitBit(id, kBit16, true); }

// The base alertness; a living soldier of the player's side never below ALERT.
void UnitSetAlertness(int32_t id, int32_t level) {
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr || !ValidAlertness(level)) return;
  if (u->Kind == HLO_GRUNT && u->Side == g_HLOLocalSide && u->health > 0.0f && level < ALERT) level = ALERT;
  u->SetBaseAlertness(level);
}

void UnitSetAlertnessNow(int32_t id, int32_t level) {
  CUnit* u = ScriptFindUnit(id);
  if (u != nullptr && ValidAlertness(level)) u->SetAlertness(level);
}

int32_t UnitGetAlertness(int32_t id) {
  CUnit* u = ScriptFindUnit(id);
  return u != nullptr ? u->alertness : 1;
}

void UnitRaiseAlertness(int32_t id) {
  if (CUnit* u = ScriptFindUnit(id)) u->RaiseAlertness();
}

void UnitLowerAlertness(int32_t id) {
  if (CUnit* u = ScriptFindUnit(id)) u->LowerAlertness();
}

ScriptObject* ObjectSetStatusBit5(int32_t id) { return UnitBit(id, kBit5, true); }

ScriptObject* GruntSetSpawnGroup(int32_t id, int32_t value) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr) return nullptr;
  s->spawnGroup = value;
  return ScriptHandle(s);
}

ScriptObject* UnitSetStatusBit26(int32_t id, int32_t on) { return UnitBit(id, kBit26, on != 0); }

void GruntStopScriptedAction(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr) return;
  s->scriptAnimSet = 0;
  s->scriptAnimIndex = 0;
  s->RequestState(29);
  s->RequestState(3);
}

}  // namespace script_slot
