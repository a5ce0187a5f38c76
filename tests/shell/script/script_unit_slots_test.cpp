// The object, unit and soldier slots on the units level, each effect read
// back from the game's own state: flags, orders, waypoints, alertness,
// health, sides, stances, state requests, items and the script object
// list.  One table row per slot or slot family.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "control/viewport_config.h"
#include "foundation/time/timer.h"
#include "net/bits/bit_stream.h"
#include "net/mp/mp_game_hooks.h"
#include "net/mp_layer.h"
#include "net/net_services.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_level_fixture.h"
#include "shell/script/script_object_list.h"
#include "sound/sound_manager.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_events.h"
#include "units/base/unit_network.h"
#include "units/base/unit_world.h"
#include "units/base/units_level.h"
#include "world/objects/hlo_spawn_record.h"
#include "units/base/unit.h"
#include "units/base/unit_types.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/vehicle/vehicle.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_messages.h"
#include "units/soldier/soldier_state_tables.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

namespace {

const ScriptFunctionTable& UnitSlots = g_ScriptFunctionTable;

CUnit* UnitOf(int id) { return dynamic_cast<CUnit*>(ScriptLevelTest::Object(id)); }
CHLOGrunt* SoldierOf(int id) { return dynamic_cast<CHLOGrunt*>(ScriptLevelTest::Object(id)); }

struct BitCase {
  const char* slot;
  std::function<void(int id, int on)> call;
  bool stateFlags;   // the object's state flags, else the unit flag word
  std::uint32_t bit;
  bool onSets;       // calling with 1 sets the bit (false: the inverted slots 96 and 118)
};

TEST_F(ScriptLevelTest, FlagSlotsSetAndClearTheirBitsOfTheFlagWords) {
  ASSERT_TRUE(loaded_);
  const BitCase cases[] = {
      {"54 UnitSetFrozen", [](int id, int on) { UnitSlots.UnitSetFrozen(id, on); }, false, 0x80000, true},
      {"95 UnitSetStatusBit17", [](int id, int on) { UnitSlots.UnitSetStatusBit17(id, on); }, false, 0x20000, true},
      {"96 ObjectSetStatusBit30", [](int id, int on) { UnitSlots.ObjectSetStatusBit30(id, on); }, false, 0x40000000, false},
      {"97 ObjectSetStateBit12", [](int id, int on) { UnitSlots.ObjectSetStateBit12(id, on); }, true, 0x1000, true},
      {"98/99 ObjectSet/ClearStateBit3",
       [](int id, int on) { on ? (void)UnitSlots.ObjectSetStateBit3(id) : (void)UnitSlots.ObjectClearStateBit3(id); }, true,
       0x8, true},
      {"101 UnitEnableTargetSearch", [](int id, int on) { UnitSlots.UnitEnableTargetSearch(id, on); }, false, 0x400, true},
      {"102 UnitSetStatusBit7", [](int id, int on) { UnitSlots.UnitSetStatusBit7(id, on); }, false, 0x80, true},
      {"104 UnitSetStatusBit10", [](int id, int on) { UnitSlots.UnitSetStatusBit10(id, on, 0); }, false, 0x400, true},
      {"116 UnitSetStatusBit11", [](int id, int on) { UnitSlots.UnitSetStatusBit11(id, on); }, false, 0x800, true},
      {"118 ObjectSetStatusBit9", [](int id, int on) { UnitSlots.ObjectSetStatusBit9(id, on); }, false, 0x200, false},
      {"119 ObjectSetStateBit4", [](int id, int on) { UnitSlots.ObjectSetStateBit4(id, on); }, true, 0x10, true},
      {"128 UnitSetStatusBit26", [](int id, int on) { UnitSlots.UnitSetStatusBit26(id, on); }, false, 0x4000000, true},
      {"172 UnitSetStatusBit20", [](int id, int on) { UnitSlots.UnitSetStatusBit20(id, on); }, false, 0x100000, true},
      {"173 UnitSetStatusBit21", [](int id, int on) { UnitSlots.UnitSetStatusBit21(id, on); }, false, 0x200000, true},
  };
  CUnit* u = UnitOf(122);
  ASSERT_NE(u, nullptr);
  for (const BitCase& c : cases) {
    SCOPED_TRACE(c.slot);
    std::uint32_t* word = c.stateFlags ? &u->Flags : &u->unitFlags;
    const std::uint32_t others = *word & ~c.bit;
    c.call(122, 1);
    EXPECT_EQ((*word & c.bit) != 0, c.onSets);
    c.call(122, 0);
    EXPECT_EQ((*word & c.bit) != 0, !c.onSets);
    EXPECT_EQ(*word & ~c.bit, others) << "no other bit moved";
  }
  // The set-only slots.
  u->unitFlags &= ~(0x10000u | 0x20u);
  EXPECT_EQ(UnitSlots.UnitSetStatusBit16(122), reinterpret_cast<ScriptObject*>(u));
  EXPECT_EQ(UnitSlots.ObjectSetStatusBit5(122), reinterpret_cast<ScriptObject*>(u));
  EXPECT_EQ(u->unitFlags & 0x10020u, 0x10020u);
  // 174: every unit in play of every side; one held back inactive keeps its
  // word (a vehicle the level brings in later stays boardable).
  std::vector<CUnit*> held;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (int kind : {HLO_VEHICLE, HLO_GRUNT})
      for (CHLO* o = g_HLOManager->FirstInactive(side, kind); o != nullptr; o = o->Next)
        if (CUnit* unit = dynamic_cast<CUnit*>(o)) held.push_back(unit);
  ASSERT_FALSE(held.empty()) << "the units level holds units back inactive";
  for (CUnit* unit : held) unit->unitFlags |= 0x200000u;
  UnitSlots.UnitsSetStatusBit21(1);
  for (CHLOGrunt* s : Soldiers()) {
    if (s->Flags & HLOF_ACTIVE) {
      EXPECT_TRUE(s->unitFlags & 0x200000u) << s->Id;
    }
  }
  UnitSlots.UnitsSetStatusBit21(0);
  for (CHLOGrunt* s : Soldiers()) {
    if (s->Flags & HLOF_ACTIVE) {
      EXPECT_FALSE(s->unitFlags & 0x200000u) << s->Id;
    }
  }
  for (CUnit* unit : held) EXPECT_TRUE(unit->unitFlags & 0x200000u) << unit->Id;
  // 152: the target goes and the soldier holds its fire.
  u->currentTarget = Object(100);
  UnitSlots.GruntHoldFire(122);
  EXPECT_EQ(u->currentTarget, nullptr);
  EXPECT_TRUE(u->unitFlags & UNITF_HOLDING_FIRE);
}

// 151: a soldier aiming (upper body in an aiming state, capability 17) has
// the time it last aimed set to the game time; any other is left alone.
TEST_F(ScriptLevelTest, OnlyAnAimingSoldierIsStampedWithTheTimeItLastAimed) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_GameClock, nullptr);
  g_GameClock->Shift(7000);
  g_GameClock->Update();
  const std::uint32_t now = g_GameClock->GetGameTime();
  ASSERT_GT(now, 5u);
  CHLOGrunt* s = SoldierOf(121);
  ASSERT_NE(s, nullptr);
  struct Case {
    int state;
    bool stamped;
  };
  for (const Case& c : {Case{UB_AIMING, true}, Case{UB_AIMING_PRONE, true}, Case{UB_RELOAD, false},
                        Case{UB_BINOCULARS, false}}) {
    SCOPED_TRACE(c.state);
    s->upperBodyState = c.state;
    s->lastAimTime = 5;
    UnitSlots.GruntStampIfState17(121);
    EXPECT_EQ(s->lastAimTime, c.stamped ? now : 5u);
  }
}

TEST_F(ScriptLevelTest, ScriptWordsOfTheUnitAreStoredAndRead) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* s = SoldierOf(121);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(UnitSlots.UnitSetScriptValue(121, 77), reinterpret_cast<ScriptObject*>(s));
  EXPECT_EQ(s->scriptValue, 77);
  UnitSlots.GruntSetScriptState(121, 5);
  EXPECT_EQ(s->scriptState, 5);
  UnitSlots.GruntSetSpawnGroup(121, 3);
  EXPECT_EQ(s->spawnGroup, 3);
  UnitSlots.GruntSetScriptMark(121, 100);
  EXPECT_EQ(s->scriptMark, 100);
  UnitSlots.GruntSetScriptMark(121, 999);
  EXPECT_EQ(s->scriptMark, -1) << "an id no object bears marks nothing";
  UnitSlots.GruntSetScriptMark(121, 100);
  UnitSlots.GruntClearScriptMark(121);
  EXPECT_EQ(s->scriptMark, -1);
  EXPECT_EQ(UnitSlots.GruntSetFollowTarget(121, 100, 2), 100);
  EXPECT_EQ(s->followTarget, 100);
  EXPECT_EQ(s->followMode, 2);
  s->scriptFloat = 2.5f;
  EXPECT_FLOAT_EQ(UnitSlots.GruntGetScriptFloat(121), 2.5f);
  UnitSlots.UnitSetNerve(121, 9);
  EXPECT_EQ(s->nerve, 9);
  s->baseNerve = 4;
  UnitSlots.UnitRestoreNerve(121);
  EXPECT_EQ(s->nerve, 4);
  s->waypointLeaveTime = 1234;
  EXPECT_EQ(UnitSlots.ObjectClearTimer(121), reinterpret_cast<ScriptObject*>(s));
  EXPECT_EQ(s->waypointLeaveTime, 0u);
  // 135: unit operation 30, the soldier's flag 0x100.
  UnitSlots.UnitSetFormationSlot(121, 1);
  EXPECT_TRUE(s->unitFlags & UNITF_FLAG_100);
  UnitSlots.UnitSetFormationSlot(121, 0);
  EXPECT_FALSE(s->unitFlags & UNITF_FLAG_100);
}

TEST_F(ScriptLevelTest, IdentitySideAndPositionQueries) {
  ASSERT_TRUE(loaded_);
  CHLO* guard = Object(120);
  CHLO* rifle = Object(200);
  ASSERT_NE(guard, nullptr);
  ASSERT_NE(rifle, nullptr);
  EXPECT_EQ(UnitSlots.ObjectIsUnit(120), 1);
  EXPECT_EQ(UnitSlots.ObjectIsUnit(200), 0);
  EXPECT_EQ(UnitSlots.ObjectIsSoldier(120), 1);
  EXPECT_EQ(UnitSlots.ObjectIsSoldier(200), 0);
  EXPECT_EQ(UnitSlots.ObjectGetSide(120), 1);
  EXPECT_EQ(UnitSlots.ObjectGetSide(110), 2);
  EXPECT_EQ(UnitSlots.ObjectGetPointer(120), reinterpret_cast<ScriptObject*>(guard));
  EXPECT_EQ(UnitSlots.ObjectGetPointerAlt(200), reinterpret_cast<ScriptObject*>(rifle));
  EXPECT_EQ(UnitSlots.ObjectExists(120), reinterpret_cast<ScriptObject*>(guard));
  EXPECT_EQ(UnitSlots.ObjectGetTemplateId(120), 120);
  ScriptVec3 out{9, 9, 9};
  EXPECT_EQ(UnitSlots.ObjectGetPosition(&out, 120), &out);
  EXPECT_NEAR(out.x, -1300.0f, 1.0f);
  EXPECT_NEAR(out.z, -300.0f, 1.0f);
  EXPECT_EQ(UnitSlots.ObjectGetHomePosition(&out, 121), &out);
  EXPECT_NEAR(out.x, 1300.0f, 1.0f);
  EXPECT_NEAR(out.z, -300.0f, 1.0f);
  EXPECT_FLOAT_EQ(UnitSlots.ObjectGetHealth(120), UnitOf(120)->health);
  EXPECT_GT(UnitSlots.UnitGetMaxHealth(120), 0.0f);
  EXPECT_FLOAT_EQ(UnitSlots.ObjectGetHealth(200), 0.0f) << "not a unit";
  EXPECT_EQ(UnitSlots.UnitIsCivilian(110), UnitOf(110)->IsCivilian() ? 1 : 0);
  // Distances: 120 and 123 are 825 apart.
  EXPECT_EQ(UnitSlots.ObjectIsNearObject(120, 123, 830.0f), 1);
  EXPECT_EQ(UnitSlots.ObjectIsNearObject(120, 123, 820.0f), 0);
  const ScriptVec3 point{-1300, 0, 0};
  EXPECT_EQ(UnitSlots.ObjectIsNearPoint(120, &point, 301.0f), 1);
  EXPECT_EQ(UnitSlots.ObjectIsNearPoint(120, &point, 299.0f), 0);
  // Waypoint 1 (GuardA1) is 900 north of guard 120; the guard looks north (0).
  EXPECT_EQ(UnitSlots.ObjectIsNearWaypoint(120, 1, 901.0f), 1);
  EXPECT_EQ(UnitSlots.ObjectIsNearWaypoint(120, 1, 899.0f), 0);
  EXPECT_EQ(UnitSlots.ObjectSeesWaypoint(120, 1, 30.0f), 1);
  EXPECT_EQ(UnitSlots.ObjectSeesWaypoint(120, 3, 30.0f), 0) << "waypoint 3 lies far to the east and south";
  EXPECT_EQ(UnitSlots.ObjectSeesObject(120, 110, 70.0f), 1) << "the prisoner is 30 degrees east of north";
  EXPECT_EQ(UnitSlots.ObjectSeesObject(120, 110, 50.0f), 0);
  EXPECT_EQ(UnitSlots.ObjectSeesObject(120, 100, 70.0f), 0);
}

// A vehicle the script wakes in a network game is prepared for network play
// first: on a client the patrol jeep (inactive, on its loop with its driver)
// waits for the host's word where it stands instead of driving its loop on its own.
TEST_F(ScriptLevelTest, AVehicleTheScriptWakesOnANetworkClientWaitsForTheHostsWord) {
  ASSERT_TRUE(loaded_);
  CHLOVehicle* jeep = AsVehicle(Object(130));
  ASSERT_NE(jeep, nullptr);
  ASSERT_FALSE(jeep->Flags & HLOF_ACTIVE);
  ASSERT_FALSE(jeep->placedByHost);
  const CVector3 parked = jeep->VehiclePosition();
  struct ClientRole {
    ClientRole() { MPSetTestRole(2); }
    ~ClientRole() { MPSetTestRole(0); }
  } role;
  UnitSlots.ObjectActivate(130);
  EXPECT_TRUE(jeep->Flags & HLOF_ACTIVE);
  EXPECT_TRUE(jeep->placedByHost);
  RunFrames(60);
  const CVector3 now = jeep->VehiclePosition();
  EXPECT_LT(std::hypot(now.x - parked.x, now.z - parked.z), 1.0f) << "the jeep drove its loop on its own";
}

TEST_F(ScriptLevelTest, ActivationRecordsTheStateInTheScriptObjectList) {
  ASSERT_TRUE(loaded_);
  ScriptObjectListEntry guards[] = {{120, 1}, {121, 1}, {122, 1}};
  ScriptObjectListEntry squad[] = {{100, 1}};
  ScriptObjectListGroup groups[] = {{guards, 3}, {squad, 1}};
  const ScriptObjectList list{{7, 8}, groups, 2};
  ScriptObjectList* copy = UnitSlots.ScriptSetObjectList(&list);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->groups, groups) << "the game keeps its own copy";
  guards[0].templateId = 555;  // the plug-in's record changing later changes nothing
  EXPECT_EQ(UnitSlots.ScriptGetListIndexOfObject(120), 0);
  EXPECT_EQ(UnitSlots.ScriptGetListIndexOfObject(100), 3);
  EXPECT_EQ(UnitSlots.ScriptGetGroupOfTemplate(100), 1);

  UnitSlots.ObjectDeactivate(121);
  EXPECT_FALSE(Object(121)->Flags & HLOF_ACTIVE);
  EXPECT_EQ(copy->groups[0].entries[1].active, 0);
  EXPECT_EQ(UnitSlots.ScriptCountGroupActive(0), 2);
  EXPECT_EQ(UnitSlots.ObjectIsActive(121), 0);
  UnitSlots.ObjectActivate(121);
  EXPECT_TRUE(Object(121)->Flags & HLOF_ACTIVE);
  EXPECT_EQ(copy->groups[0].entries[1].active, 1);

  // 53 and 51 (last first) over an array.
  const int32_t ids[] = {120, 122};
  UnitSlots.ObjectsDeactivate(ids, 2);
  EXPECT_EQ(UnitSlots.ScriptCountGroupActive(0), 1);
  UnitSlots.ObjectsActivate(ids, 2);
  EXPECT_EQ(UnitSlots.ScriptCountGroupActive(0), 3);

  // 52 skips the dead.
  UnitSlots.ObjectsDeactivate(ids, 2);
  UnitOf(122)->health = 0.0f;
  SoldierOf(122)->movementState = MS_DEAD;
  UnitSlots.ObjectsActivateLiving(ids, 2);
  EXPECT_TRUE(Object(120)->Flags & HLOF_ACTIVE);
  EXPECT_FALSE(Object(122)->Flags & HLOF_ACTIVE) << "the dead guard stays inactive";
  EXPECT_EQ(UnitSlots.ScriptCountGroupLiving(0), 2);
  EXPECT_EQ(UnitSlots.ScriptCountAll(0), 4);
  EXPECT_EQ(UnitSlots.ScriptCountAll(1), 3);
  EXPECT_EQ(UnitSlots.ScriptCountLivingObjects(1), 3) << "120, 121 and the squad's 100";

  const ScriptObjectListEntry* entries = nullptr;
  int32_t count = -1;
  UnitSlots.ScriptGetListGroup(1, &entries, &count);
  EXPECT_EQ(count, 1);
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(entries[0].templateId, 100);
  UnitSlots.ScriptGetListGroup(2, &entries, &count);
  EXPECT_EQ(entries, nullptr);
  EXPECT_EQ(count, 0);

  // 18 again: the first copy is freed.
  const int freed = g_ScriptObjectList.FreedCopies();
  ASSERT_NE(UnitSlots.ScriptSetObjectList(&list), nullptr);
  EXPECT_EQ(g_ScriptObjectList.FreedCopies(), freed + 1);
  EXPECT_EQ(UnitSlots.ScriptGetListIndexOfObject(120), -1) << "the new copy holds 555 where 120 was";
}

TEST_F(ScriptLevelTest, OrdersWaypointsAndRoutes) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* s = SoldierOf(123);
  ASSERT_NE(s, nullptr);
  struct OrderCase {
    int order, action;  // action -1: unchanged
  } cases[] = {{HOLD_POSITION, ACTION_HOLD_POSITION}, {FOLLOW_WAYPOINTS, ACTION_FOLLOW_WAYPOINTS},
               {HUNT_ENEMY_PERSISTENTLY, -1}, {WANDER_RANDOMLY, -1}};
  for (const OrderCase& c : cases) {
    s->action = ACTION_DO_NOTHING;
    UnitSlots.UnitSetOrder(123, c.order);
    EXPECT_EQ(s->order, c.order);
    EXPECT_EQ(UnitSlots.UnitGetOrder(123), c.order);
    EXPECT_EQ(s->action, c.action < 0 ? ACTION_DO_NOTHING : c.action) << c.order;
  }
  UnitSlots.UnitSetOrder(123, GRUNT_ORDER_COUNT);
  EXPECT_EQ(s->order, WANDER_RANDOMLY) << "an order the soldier does not know is refused";

  EXPECT_EQ(UnitSlots.ObjectHasWaypoint(123), 1);
  EXPECT_EQ(UnitSlots.ObjectGetWaypoint(123), 6);
  s->action = ACTION_HOLD_POSITION;
  UnitSlots.UnitGoToWaypoint(123, 7);
  EXPECT_EQ(s->waypoint, 7);
  const int waypoints = g_EnvWaypoints->Count();
  UnitSlots.UnitGoToWaypoint(123, waypoints);
  EXPECT_EQ(s->waypoint, 7) << "the level has " << waypoints << " waypoints";
  UnitSlots.UnitGoToWaypoint(123, -1);
  EXPECT_EQ(UnitSlots.ObjectHasWaypoint(123), 0);
  EXPECT_EQ(UnitSlots.ObjectGetWaypoint(123), -1);

  // 71-73: the hunt target and the leader.
  UnitSlots.UnitSetHuntTarget(123, 100);
  EXPECT_EQ(s->huntTarget, Object(100));
  UnitSlots.GruntSetLeader(123, 124);
  EXPECT_EQ(UnitSlots.UnitGetLeaderId(123), 124);
  UnitSlots.GruntClearLeader(123);
  EXPECT_EQ(UnitSlots.UnitGetLeaderId(123), -1);

  // 74: a route to a point, order and action follow-route, the end reported.
  const ScriptVec3 to{0, 0, 1000};
  EXPECT_EQ(UnitSlots.UnitRouteToPoint(123, &to), 1);
  EXPECT_EQ(s->order, FOLLOW_ROUTE);
  EXPECT_TRUE(s->action == ACTION_FOLLOW_ROUTE || s->action == ACTION_ROUTE_SCANNING ||
              s->action == ACTION_WAITING_FOR_ROUTER)
      << s->action;
  EXPECT_EQ(s->reportRouteEnd, 1u);
  EXPECT_FLOAT_EQ(s->scriptMovePoint.z, 1000.0f);
  // 75 to a waypoint's position; 76 straight.
  EXPECT_EQ(UnitSlots.UnitRouteToWaypoint(124, 5), 1);
  EXPECT_FLOAT_EQ(SoldierOf(124)->scriptMovePoint.z, 1300.0f);
  EXPECT_EQ(UnitSlots.UnitRouteStraightToWaypoint(125, 11), 1);
  EXPECT_EQ(SoldierOf(125)->order, FOLLOW_ROUTE);
  EXPECT_EQ(UnitSlots.UnitRouteStraightToWaypoint(200, 11), 0) << "not a soldier";
  // A dead soldier routes nowhere.
  UnitOf(122)->health = 0.0f;
  EXPECT_EQ(UnitSlots.UnitRouteToPoint(122, &to), 0);
}

TEST_F(ScriptLevelTest, AlertnessSlots) {
  ASSERT_TRUE(loaded_);
  CUnit* g = UnitOf(120);
  CUnit* own = UnitOf(101);
  g->baseAlertness = SLEEPING;
  g->alertness = SLEEPING;
  UnitSlots.UnitSetAlertness(120, PASSIVE);
  EXPECT_EQ(g->baseAlertness, PASSIVE);
  EXPECT_EQ(g->alertness, PASSIVE);
  UnitSlots.UnitSetAlertness(101, SLEEPING);
  EXPECT_EQ(own->baseAlertness, ALERT) << "a living soldier of the player's side is at least alert";
  UnitSlots.UnitSetAlertnessNow(120, ALARMED);
  EXPECT_EQ(UnitSlots.UnitGetAlertness(120), ALARMED);
  UnitSlots.UnitLowerAlertness(120);
  EXPECT_EQ(g->alertness, ALERT);
  UnitSlots.UnitLowerAlertness(120);
  UnitSlots.UnitLowerAlertness(120);
  EXPECT_EQ(g->alertness, PASSIVE) << "not below the base alertness";
  UnitSlots.UnitRaiseAlertness(120);
  UnitSlots.UnitRaiseAlertness(120);
  UnitSlots.UnitRaiseAlertness(120);
  EXPECT_EQ(g->alertness, ALARMED) << "at most 4";
  UnitSlots.UnitSetAlertness(120, 5);
  EXPECT_EQ(g->baseAlertness, PASSIVE) << "5 is no alertness";
  // 227 raises, never lowers, every soldier's base.
  UnitSlots.UnitsRaiseBaseAlertness(ALERT);
  for (CHLOGrunt* s : Soldiers()) EXPECT_GE(s->baseAlertness, ALERT) << s->Id;
  // 256: every unit of side 1, active and inactive.
  UnitSlots.ObjectDeactivate(121);
  UnitSlots.SideSetAlertness(1, ALARMED);
  for (CHLOGrunt* s : Soldiers(1)) EXPECT_EQ(s->baseAlertness, ALARMED) << s->Id;
  // 84 and 100: awareness.
  g->awareness[1].Target = Object(100);
  EXPECT_EQ(UnitSlots.UnitIsAwareOf(120, 100), 1);
  EXPECT_EQ(UnitSlots.UnitIsAwareOf(120, 101), 0);
  UnitSlots.UnitForgetTargets(120);
  EXPECT_EQ(UnitSlots.UnitIsAwareOf(120, 100), 0);
  g->awareness[0].Target = Object(100);
  UnitSlots.UnitSetStatusBit10(120, 1, 1);
  EXPECT_EQ(UnitSlots.UnitIsAwareOf(120, 100), 0) << "the reset flag empties the awareness";
}

TEST_F(ScriptLevelTest, HealthDeathAndKills) {
  ASSERT_TRUE(loaded_);
  CUnit* g = UnitOf(124);
  const float max = g->GetMaxHealth();
  UnitSlots.UnitSetHealthFraction(124, 0.25f);
  EXPECT_FLOAT_EQ(g->health, 0.25f * max);
  UnitSlots.UnitSetHealthFraction(124, -1.0f);
  EXPECT_FLOAT_EQ(g->health, 0.25f * max) << "a negative fraction is refused";
  ClearEvents();
  UnitSlots.UnitDamage(124, 1.0f);
  EXPECT_FLOAT_EQ(g->health, 0.25f * max - 1.0f);
  EXPECT_EQ(EventsOf(12).size(), 1u) << "the damage event reaches the plug-in";
  EXPECT_EQ(UnitSlots.ObjectIsAlive(124), 1);
  EXPECT_EQ(UnitSlots.ObjectIsDead(124), 0);

  ClearEvents();
  UnitSlots.ObjectKill(124, 100);
  EXPECT_LE(g->health, 0.0f);
  EXPECT_EQ(UnitSlots.ObjectIsAlive(124), 0);
  const std::size_t after = events_.size();
  EXPECT_GE(after, 1u);
  UnitSlots.ObjectKill(124, 100);
  EXPECT_EQ(events_.size(), after) << "a dead soldier is left alone: no second event";
  // Dead and at rest once lying dead (capability 3); inactive and dead.
  SoldierOf(124)->movementState = MS_DEAD;
  EXPECT_EQ(UnitSlots.ObjectIsDead(124), 1);
  EXPECT_EQ(UnitSlots.ObjectIsDeadOrInactive(124), 0) << "still active";
  UnitSlots.ObjectDeactivate(124);
  EXPECT_EQ(UnitSlots.ObjectIsDeadOrInactive(124), 1);
  EXPECT_EQ(UnitSlots.ObjectIsDead(200), 1) << "kinds above 3 count as dead";
  EXPECT_EQ(UnitSlots.UnitIsOutOfPlay(124), 1) << "dead and inactive";
  EXPECT_EQ(UnitSlots.UnitIsOutOfPlay(125), 0);
  EXPECT_EQ(UnitSlots.ObjectIsNearObjectOrOut(124, 100, 1.0f), 1) << "out of play";
  // 245 kills every active object of sides 1-3 in a region: none here.
  // 254: side 1 keeps guards in play until all are dead.
  EXPECT_EQ(UnitSlots.SideIsOutOfPlay(1), 0);
  for (CHLOGrunt* s : Soldiers(1)) s->health = 0.0f;
  // The patrol jeep is a unit of side 1 too.
  for (CHLO* o = g_HLOManager->FirstActive(1, HLO_VEHICLE); o != nullptr; o = o->Next) {
    EXPECT_EQ(UnitSlots.SideIsOutOfPlay(1), 0) << "a vehicle of the side is still in play";
    static_cast<CUnit*>(o)->health = 0.0f;
  }
  EXPECT_EQ(UnitSlots.SideIsOutOfPlay(1), 1);
  EXPECT_EQ(UnitSlots.SideIsOutOfPlay(0), 0);
  // A soldier the script holds where it stands (135: it may not move) is
  // not in play on its own, as a freed prisoner left waiting at the boat.
  for (CHLO* o = g_HLOManager->FirstActive(0, HLO_VEHICLE); o != nullptr; o = o->Next)
    static_cast<CUnit*>(o)->health = 0.0f;
  const std::vector<CHLOGrunt*> squad = Soldiers(0);
  ASSERT_FALSE(squad.empty());
  for (CHLOGrunt* s : squad) UnitSlots.UnitSetFormationSlot(s->Id, 1);
  EXPECT_EQ(UnitSlots.SideIsOutOfPlay(0), 1) << "every soldier of the side held where he stands";
  UnitSlots.UnitSetFormationSlot(squad.front()->Id, 0);
  EXPECT_EQ(UnitSlots.SideIsOutOfPlay(0), 0) << "one free to move is in play";
}

// 506: the unit's health goes to 0, the final hit kills him as any lethal
// blow does (the mission hears of it, a guard leaves play), and his death
// is dated 180001 ms back so that he counts as out of play at once.
TEST_F(ScriptLevelTest, KillExpiredKillsThroughTheFinalHitAndDatesTheDeathBack) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* g = SoldierOf(125);
  ASSERT_NE(g, nullptr);
  ASSERT_GT(g->health, 0.0f);
  ASSERT_TRUE(g->Flags & HLOF_ACTIVE);
  ClearEvents();
  UnitSlots.UnitKillExpired(125);
  EXPECT_EQ(g->health, 0.0f);
  EXPECT_EQ(g->killedFlag, 1u) << "the final hit is a lethal blow";
  const std::vector<ScriptEventRecord> killed = EventsOf(MEV_UNIT_KILLED);
  ASSERT_EQ(killed.size(), 1u) << "the mission hears of the death once";
  ASSERT_GE(killed[0].words.size(), 2u);
  EXPECT_EQ(killed[0].words[0], 125);
  EXPECT_EQ(killed[0].words[1], -1) << "no attacker";
  EXPECT_FALSE(g->Flags & HLOF_ACTIVE) << "a guard killed outright leaves play";
  EXPECT_EQ(UnitGameTime() - g->deathTime, 180001u);
  EXPECT_EQ(UnitSlots.UnitIsOutOfPlay(125), 1);

  // The dead are not killed again.
  ClearEvents();
  UnitSlots.UnitKillExpired(125);
  EXPECT_TRUE(EventsOf(MEV_UNIT_KILLED).empty());
  EXPECT_EQ(g->health, 0.0f);
  EXPECT_EQ(UnitGameTime() - g->deathTime, 180001u);
}

TEST_F(ScriptLevelTest, SideSlotsAndTheHostilityTable) {
  ASSERT_TRUE(loaded_);
  // 258 clears both entries (the sides stop being enemies), 259 sets both.
  UnitSlots.SidesSetAllied(2, 3);
  EXPECT_TRUE(SidesHostile(2, 3));
  EXPECT_TRUE(SidesHostile(3, 2));
  UnitSlots.SidesSetHostile(2, 3);
  EXPECT_FALSE(SidesHostile(2, 3));
  EXPECT_FALSE(SidesHostile(3, 2));
  // 56: side 0 makes a guard hold its fire and drop its weapons.
  CHLOGrunt* g = SoldierOf(125);
  const int itemsBefore = g->InventoryCount();
  UnitSlots.ObjectSetSide(125, 0);
  EXPECT_EQ(g->Side, 0);
  EXPECT_EQ(UnitSlots.ObjectGetSide(125), 0);
  EXPECT_TRUE(g->unitFlags & UNITF_HOLDING_FIRE);
  EXPECT_LE(g->InventoryCount(), itemsBefore);
  bool filed = false;
  for (CHLO* o = g_HLOManager->FirstActive(0, HLO_GRUNT); o != nullptr; o = o->Next) filed = filed || o == g;
  EXPECT_TRUE(filed) << "the manager files it under side 0";
  UnitSlots.ObjectSetSide(125, 4);
  EXPECT_EQ(g->Side, 0) << "side 4 is no side";
  // On the new side he joins the split-screen squad his kind gives him: a
  // soldier without a role goes to the second of two players' squads.
  EXPECT_EQ(g->squadId, 0u) << "no split screen, one squad";
  const CViewportConfig savedViews = g_ViewportConfig;
  g_ViewportConfig.SplitScreen = 1;
  g_ViewportConfig.PlayerCount = 2;
  UnitSlots.ObjectSetSide(125, 1);
  UnitSlots.ObjectSetSide(125, 0);
  g_ViewportConfig = savedViews;
  EXPECT_EQ(g->squadId, 1u);
  // 257, 260-264 on side 1.
  UnitSlots.SideSetIgnoreDistractions(1, 1);
  for (CHLOGrunt* s : Soldiers(1)) EXPECT_TRUE(s->unitFlags & UNITF_IGNORE_DISTRACTIONS) << s->Id;
  UnitSlots.SideSetSkillLevel(1, 2);
  for (CHLOGrunt* s : Soldiers(1)) EXPECT_EQ(s->experienceLevel, 2) << s->Id;
  UnitSlots.SideRaiseExperienceLevel(1, 1);
  EXPECT_EQ(UnitSlots.SideGetAverageSkill(1), 3);
  UnitSlots.SideAddExperience(1, 50);
  for (CHLOGrunt* s : Soldiers(1)) EXPECT_GE(s->experiencePoints, 50) << s->Id;
  EXPECT_EQ(UnitSlots.SideHasActiveUnits(1), 1);
  EXPECT_EQ(UnitSlots.SideHasActiveUnits(3), 0);
  const ScriptVec3 near{1300, 0, -300};
  EXPECT_EQ(UnitSlots.SideIsNearPoint(&near, 1, 10.0f), 1);
  EXPECT_EQ(UnitSlots.SideIsNearPoint(&near, 2, 10.0f), 0);
  EXPECT_EQ(UnitSlots.PlayerGetSide(), 0);
}

TEST_F(ScriptLevelTest, StanceExperienceAndStateRequests) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* s = SoldierOf(101);
  struct StanceCase {
    const char* slot;
    void (*call)(int32_t);
    int stance;
    bool setsBase;
  } cases[] = {{"130", UnitSlots.GruntSetStanceWalk, STANCE_WALK, true},
               {"132", UnitSlots.GruntSetStanceKneel, STANCE_KNEEL, true},
               {"131", UnitSlots.GruntSetStanceRun, STANCE_RUN, true},
               {"133", UnitSlots.GruntSetStanceKneelRun, STANCE_KNEEL_RUN, true}};
  for (const StanceCase& c : cases) {
    c.call(101);
    EXPECT_EQ(s->stance, c.stance) << c.slot;
    EXPECT_EQ(s->baseStance, c.stance) << c.slot;
  }
  EXPECT_EQ(UnitSlots.GruntIsStanceUpright(101), 1) << "stance 5";
  UnitSlots.GruntSetStanceWalk(101);
  EXPECT_EQ(UnitSlots.GruntIsStanceLow(101), 1) << "stance 2";
  EXPECT_EQ(UnitSlots.GruntIsStanceNone(101), 0);

  s->experienceLevel = 2;
  EXPECT_EQ(UnitSlots.UnitRaiseSkillLevel(101, 1), 2) << "never lowers";
  EXPECT_EQ(UnitSlots.UnitRaiseSkillLevel(101, 3), 3);
  EXPECT_EQ(UnitSlots.GruntGetExperienceLevel(101), 3);
  UnitSlots.GruntSetExperienceLevel(101, 1);
  EXPECT_EQ(s->experienceLevel, 1);
  const int points = s->experiencePoints;
  UnitSlots.GruntAddExperience(101, 40);
  EXPECT_EQ(s->experiencePoints, points + 40);

  // State requests go through the movement rules: the answer is whether the
  // table allows the state from where the soldier stands.
  for (int state : {92, 93, 78, 106, 102, 103}) {
    const int allowed = s->IsMovementEventAllowed(state) ? 1 : 0;
    EXPECT_EQ(UnitSlots.GruntCanEnterState(101, state), allowed) << state;
  }
  const int allowed = UnitSlots.GruntCanEnterState(101, 92);
  const int before = s->movementState;
  EXPECT_EQ(UnitSlots.UnitRequestState92(101), allowed);
  if (!allowed) {
    EXPECT_EQ(s->movementState, before);
  }
  UnitSlots.UnitRequestState98(102);
  EXPECT_EQ(SoldierOf(102)->order, HOLD_POSITION);

  // 138/139: the base rotation.
  UnitSlots.UnitTurnToAngle(101, 450.0f);
  EXPECT_FLOAT_EQ(s->baseRotation.y, 90.0f);
  UnitSlots.UnitTurnToWaypoint(120, 1);
  EXPECT_NEAR(std::fmod(UnitOf(120)->baseRotation.y + 360.0f, 360.0f), 0.0f, 0.5f) << "waypoint 1 lies due north";
}

// Every stance slot, the crawl too, makes its stance the one the soldier
// returns to: an enemy on his rounds told to crawl keeps crawling through
// the frames where his stance think runs, and so does one told to kneel.
TEST_F(ScriptLevelTest, ASoldierOnHisRoundsKeepsTheStanceTheScriptGaveHim) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* s = SoldierOf(123);
  ASSERT_NE(s, nullptr);
  ASSERT_FALSE(s->IsFriendly());
  struct Case {
    const char* slot;
    void (*call)(int32_t);
    int stance;
  } cases[] = {{"134 crawl", UnitSlots.GruntSetStanceCrawl, STANCE_CRAWL},
               {"132 kneel", UnitSlots.GruntSetStanceKneel, STANCE_KNEEL}};
  for (const Case& c : cases) {
    UnitSlots.UnitSetOrder(123, FOLLOW_WAYPOINTS);
    UnitSlots.GruntSetStanceRun(123);
    ASSERT_EQ(s->stance, STANCE_RUN) << c.slot;
    c.call(123);
    EXPECT_EQ(s->stance, c.stance) << c.slot;
    EXPECT_EQ(s->baseStance, c.stance) << c.slot;
    RunFrames(90);
    EXPECT_EQ(s->order, FOLLOW_WAYPOINTS) << c.slot;
    EXPECT_EQ(s->stance, c.stance) << c.slot << ": three seconds of frames later";
  }
}

TEST_F(ScriptLevelTest, ItemsAndVisibility) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* s = SoldierOf(100);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->itemInHand, nullptr) << "the rifleman holds his rifle";
  s->itemInHand->Id = 777;  // items given at construction have no id of their own
  EXPECT_EQ(UnitSlots.GruntIsHoldingItem(100, 777), 1);
  EXPECT_EQ(UnitSlots.GruntIsHoldingItem(100, 778), 0);
  EXPECT_EQ(UnitSlots.GruntHasAmmunition(100), 1) << "the rifleman carries a loaded rifle";
  // 183: magazines onto the rifle on the crate (id 200).
  CInventoryItem* rifle = AsItem(Object(200));
  ASSERT_NE(rifle, nullptr);
  const int q = rifle->GetQuantity();
  UnitSlots.ItemAddClips(200, 2);
  EXPECT_GT(rifle->GetQuantity(), q);
  const int q2 = rifle->GetQuantity();
  rifle->fireMode = FM_LAUNCHER;
  UnitSlots.ItemAddClips(200, 2);
  EXPECT_EQ(rifle->GetQuantity(), q2) << "the launcher's mode takes no magazines";
  EXPECT_EQ(UnitSlots.WeaponIsEmpty(200), 0);
  // 170: the prisoner drops everything.
  UnitSlots.GruntDropAllItems(110);
  EXPECT_EQ(SoldierOf(110)->itemInHand == nullptr || !SoldierOf(110)->itemInHand->IsGun(), true);
  // 176/177: the visual's hidden bit.
  UnitSlots.ObjectHide(121);
  EXPECT_TRUE(Object(121)->Instance->Flags & INSTF_HIDDEN);
  UnitSlots.ObjectShow(121);
  EXPECT_FALSE(Object(121)->Instance->Flags & INSTF_HIDDEN);
  // 178: the instance moves.
  const ScriptVec3 at{-50, 0, -50};
  UnitSlots.ObjectSetInstancePosition(201, &at);
  EXPECT_NEAR(Object(201)->GetPosition().x, -50.0f, 0.01f);
}

// 55: a soldier the script sets back to his spawn carries every weapon
// refilled to its first magazine, however much he had spent or carried;
// a network game's respawn leaves the weapons to its own kits.
TEST_F(ScriptLevelTest, ARespawnRefillsEveryWeaponToOneMagazineOutsideNetworkGames) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* s = SoldierOf(100);
  ASSERT_NE(s, nullptr);
  CWeapon* rifle = AsWeapon(s->itemInHand);
  ASSERT_NE(rifle, nullptr) << "the rifleman holds his rifle";
  const int magazine = rifle->MagazineSize();
  ASSERT_GT(rifle->MaxRounds(), magazine) << "the rifle takes more than one magazine";
  const struct {
    int role;
    int before, after;
  } cases[] = {{0, 0, magazine}, {0, rifle->MaxRounds(), magazine}, {1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("network role " + std::to_string(c.role) + ", rounds before " + std::to_string(c.before));
    MPSetTestRole(c.role);
    rifle->quantity = c.before;
    rifle->spent = magazine > 1 ? 1 : 0;
    UnitSlots.UnitRespawn(100);
    EXPECT_EQ(rifle->GetQuantity(), c.after);
    if (c.role == 0) {
      EXPECT_EQ(rifle->spent, 0) << "the magazine in the rifle is full";
    }
    MPSetTestRole(0);
  }
}

}  // namespace

namespace {

// Slot 122 at 4 tells the plug-in (event 4) of a unit of another side than
// the local one only; slot 74's route ends with event 10 for the unit.
TEST_F(ScriptLevelTest, AlarmAndRouteEndEventsReachThePlugin) {
  ASSERT_TRUE(loaded_);
  ClearEvents();
  UnitSlots.UnitSetAlertnessNow(120, ALARMED);
  UnitSlots.UnitSetAlertnessNow(101, ALARMED);
  const std::vector<ScriptEventRecord> alarms = EventsOf(4);
  ASSERT_EQ(alarms.size(), 1u);
  EXPECT_EQ(alarms[0].words[0], 120);

  // A guard (124, at 500 0 -500) walks 250 units north.
  ASSERT_EQ(routes_, 1) << "the level's route data";
  UnitsLevelSwitchAIOn();  // as the level's start does: the scheduler runs the units' thinking
  ClearEvents();
  const ScriptVec3 to{500.0f, 0.0f, -250.0f};
  ASSERT_EQ(UnitSlots.UnitRouteToPoint(124, &to), 1);
  int frames = 0;
  while (EventsOf(10).empty() && frames < 600) {
    RunFrames(1);
    ++frames;
  }
  const std::vector<ScriptEventRecord> ends = EventsOf(10);
  ASSERT_EQ(ends.size(), 1u) << "after " << frames << " frames the guard stands at "
                             << Object(124)->GetPosition().x << " " << Object(124)->GetPosition().z << " action "
                             << UnitOf(124)->action << " order " << UnitOf(124)->order << " points "
                             << UnitOf(124)->routePath.Count;
  EXPECT_EQ(ends[0].words[0], 124);
  EXPECT_EQ(UnitSlots.ObjectIsNearPoint(124, &to, 150.0f), 1);
}

}  // namespace

namespace {

// A jeep made in the level as the factory makes one from a level record.
CHLO* MakeJeep(int id, const CVector3& at) {
  HLOSpawnRecord r;
  r.Init();
  std::snprintf(r.statsName, sizeof r.statsName, "UnitsJeep");
  std::snprintf(r.objectName, sizeof r.objectName, "UnitsJeep");
  r.statsTable = 2;
  r.side = 0;
  r.position = at;
  r.objectFlags = HLOF_ACTIVE;
  r.furtherId = -1;
  r.id = id;
  return g_HLOManager->CreateObject(r);
}

// Slot 147 asks the plug-in (event 26 with the soldier and the vehicle) and
// boards where the vehicle finds a seat: the units level has no jeep model,
// so no seat can be taken here and the answer is 0 (the seating itself is
// the vehicles' own tests'); a refusal asks nothing further.  240 names the
// vehicle the player's soldier rides; 63 kills a vehicle with damage of its
// health plus 1 and 64 then counts it dead; 174 leaves out only mounted guns.
TEST_F(ScriptLevelTest, VehicleSlots) {
  ASSERT_TRUE(loaded_);
  CHLO* jeep = MakeJeep(300, CVector3{-300.0f, 0.0f, -1300.0f});
  ASSERT_NE(jeep, nullptr);
  ASSERT_EQ(UnitSlots.ObjectIsUnit(300), 1);
  ClearEvents();
  EXPECT_EQ(UnitSlots.GruntEnterVehicle(100, 300), 0);
  ASSERT_EQ(EventsOf(26).size(), 1u) << "the plug-in was asked";
  EXPECT_EQ(EventsOf(26)[0].words[0], 100);
  EXPECT_EQ(EventsOf(26)[0].words[1], 300);
  answers_[26] = 0;
  EXPECT_EQ(UnitSlots.GruntEnterVehicle(101, 300), 0);
  EXPECT_EQ(SoldierOf(101)->vehicle, nullptr);
  EXPECT_EQ(UnitSlots.GruntEnterVehicle(101, 120), 0) << "a soldier is no vehicle";
  EXPECT_EQ(EventsOf(26).size(), 2u);
  EXPECT_EQ(UnitSlots.PlayerGetVehicleId(0), -1);
  SoldierOf(100)->vehicle = AsVehicle(jeep);
  EXPECT_EQ(UnitSlots.PlayerGetVehicleId(0), 300);
  SoldierOf(100)->vehicle = nullptr;
  UnitSlots.UnitsSetStatusBit21(1);
  EXPECT_TRUE(UnitOf(300)->unitFlags & UNITF_BOARDABLE);
  EXPECT_EQ(UnitSlots.ObjectIsDead(300), 0);
  ClearEvents();
  UnitSlots.ObjectKill(300, 120);
  EXPECT_LE(UnitOf(300)->health, 0.0f);
  // The plug-in hears of the kill (its boat's loss fails the mission), with the killer.
  const std::vector<ScriptEventRecord> destroyed = EventsOf(6);
  ASSERT_EQ(destroyed.size(), 1u) << "a vehicle killed by script raises the destroyed event";
  EXPECT_EQ(destroyed[0].words[0], 300);
  EXPECT_EQ(destroyed[0].words[1], 120);
  UnitSlots.ObjectKill(300, 120);
  EXPECT_EQ(EventsOf(6).size(), 1u) << "a dead vehicle is left alone: no second event";
  EXPECT_EQ(UnitSlots.ObjectIsDead(300), 1);
  EXPECT_EQ(UnitSlots.ObjectIsAlive(300), 0);
}

}  // namespace

// 69 on a vehicle: order 0 sets its hold word, order 1 clears it, other
// orders leave it; the vehicle takes no soldier's order.
TEST_F(ScriptLevelTest, OrdersZeroAndOneSetAndClearAVehiclesHoldWord) {
  ASSERT_TRUE(loaded_);
  CHLOVehicle* jeep = AsVehicle(MakeJeep(300, CVector3{-300.0f, 0.0f, -1300.0f}));
  ASSERT_NE(jeep, nullptr);
  const int order = jeep->order;
  struct Case {
    int order, hold;
  } cases[] = {{FOLLOW_WAYPOINTS, 1}, {HUNT_ENEMY, 1}, {HOLD_POSITION, 0}, {WANDER_RANDOMLY, 0}, {FOLLOW_WAYPOINTS, 1}};
  for (const Case& c : cases) {
    UnitSlots.UnitSetOrder(300, c.order);
    EXPECT_EQ(jeep->scriptWords[0], c.hold) << "after order " << c.order;
    EXPECT_EQ(jeep->scriptWords[1], 0);
    EXPECT_EQ(jeep->scriptWords[2], 0);
    EXPECT_EQ(jeep->order, order);
  }
}

// 145: the soldier takes up the state his script state word (slot 93) names
// at the waypoint, facing along it, as a soldier takes up a ladder's state:
// 100 units back from it.  A state the rules refuse leaves him where he is.
TEST_F(ScriptLevelTest, ASoldierTakesUpHisScriptStateAtAWaypoint) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* s = SoldierOf(101);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(UnitSlots.GruntCanEnterState(101, ME_SALUTE), 1) << "the rules let a standing soldier salute";
  ScriptVec3 w{};
  UnitSlots.WaypointGetPosition(&w, 12);
  UnitSlots.GruntSetScriptState(101, ME_SALUTE);
  UnitSlots.GruntRequestStateAtWaypoint(101, 12);
  EXPECT_EQ(s->movementState, MS_SALUTE);
  const CVector3 p = s->GetPosition();
  EXPECT_NEAR(std::hypot(p.x - w.x, p.z - w.z), 100.0f, 1.0f) << p.x << " " << p.z;
  // From the salute the rules refuse it again: nothing moves.
  const CVector3 before = s->GetPosition();
  UnitSlots.GruntRequestStateAtWaypoint(101, 1);
  EXPECT_EQ(s->movementState, MS_SALUTE);
  EXPECT_NEAR(s->GetPosition().x, before.x, 0.01f);
  EXPECT_NEAR(s->GetPosition().z, before.z, 0.01f);
  // A word that names no movement event asks for nothing.
  s->scriptState = 999;
  UnitSlots.GruntRequestStateAtWaypoint(101, 12);
  EXPECT_EQ(s->movementState, MS_SALUTE);
}

// 157: state 94 and, when granted, the soldier's own sound 94 where he
// stands, heard to 1000; refused (he has his hands up already), no sound.
TEST_F(ScriptLevelTest, HandsUpIsHeardOnlyWhenTheRulesGrantIt) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* s = SoldierOf(101);
  ASSERT_NE(s, nullptr);
  CSoundManager manager;
  CSoundManager* saved = g_SoundManager;
  g_SoundManager = &manager;
  manager.SetPlayLog(true);
  UnitSlots.UnitRequestState94WithSound(101);
  UnitSlots.UnitRequestState94WithSound(101);
  g_SoundManager = saved;
  EXPECT_EQ(s->movementState, MS_HANDS_UP);
  ASSERT_EQ(manager.PlayLog().size(), 1u) << "the second request was refused";
  const SoundPlayRecord& r = manager.PlayLog()[0];
  EXPECT_EQ(r.event, 94);
  EXPECT_EQ(r.bank, static_cast<const CSoundBank*>(s->soundBank));
  EXPECT_TRUE(r.positional);
  EXPECT_EQ(r.range, 1000.0f);
  EXPECT_NEAR(r.position.x, s->GetPosition().x, 0.01f);
}

// 185: a unit's motion words (its movement controller's velocity) become 0;
// any object found is answered.
TEST_F(ScriptLevelTest, ClearingMotionStopsAUnitsVelocity) {
  ASSERT_TRUE(loaded_);
  CUnit* u = UnitOf(120);
  ASSERT_NE(u, nullptr);
  u->moveController.Velocity = CVector3{30.0f, -200.0f, 12.0f};
  EXPECT_EQ(UnitSlots.ObjectClearMotion(120), reinterpret_cast<ScriptObject*>(u));
  EXPECT_EQ(u->moveController.Velocity.x, 0.0f);
  EXPECT_EQ(u->moveController.Velocity.y, 0.0f);
  EXPECT_EQ(u->moveController.Velocity.z, 0.0f);
  EXPECT_EQ(UnitSlots.ObjectClearMotion(200), reinterpret_cast<ScriptObject*>(Object(200))) << "an item";
}

// 211: whether the id is an entry of the list's group.
// 209 wakes the marked soldiers of a set of entries (and records them
// active); 210 puts every listed object back into the state its entry holds.
TEST_F(ScriptLevelTest, EntriesActivateTheirMarkedSoldiersAndRestoreTheRecordedStates) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(Object(200), nullptr);
  ASSERT_EQ(SoldierOf(200), nullptr) << "200 is the object that is no soldier";
  ScriptObjectListEntry guards[] = {{120, 1}, {121, 1}, {200, 1}};
  ScriptObjectListGroup groups[] = {{guards, 3}};
  const ScriptObjectList list{{0, 0}, groups, 1};
  ScriptObjectList* copy = UnitSlots.ScriptSetObjectList(&list);
  ASSERT_NE(copy, nullptr);
  const int32_t ids[] = {120, 121, 200};
  UnitSlots.ObjectsDeactivate(ids, 3);
  EXPECT_EQ(UnitSlots.ScriptCountGroupActive(0), 0);

  const ScriptObjectListEntry marks[] = {{120, 1}, {121, 0}, {200, 1}};
  UnitSlots.ScriptActivateEntries(marks, 3);
  struct Case {
    int id;
    bool active;
  } woken[] = {{120, true}, {121, false}, {200, false}};
  for (const Case& c : woken) EXPECT_EQ((Object(c.id)->Flags & HLOF_ACTIVE) != 0, c.active) << "209: " << c.id;
  EXPECT_EQ(copy->groups[0].entries[0].active, 1) << "the woken soldier is recorded active";
  EXPECT_EQ(copy->groups[0].entries[1].active, 0);
  UnitSlots.ScriptActivateEntries(nullptr, 3);  // nothing to read: nothing happens

  const ScriptObjectListEntry recorded[] = {{120, 0}, {121, 1}, {200, 1}};
  UnitSlots.ScriptRestoreEntries(recorded, 3);
  const Case restored[] = {{120, false}, {121, true}, {200, true}};
  for (const Case& c : restored) EXPECT_EQ((Object(c.id)->Flags & HLOF_ACTIVE) != 0, c.active) << "210: " << c.id;
}

TEST_F(ScriptLevelTest, GroupMembershipOfTheScriptObjectList) {
  ASSERT_TRUE(loaded_);
  EXPECT_EQ(UnitSlots.ScriptCheckGroupMember(120, 0), 0) << "no list yet";
  ScriptObjectListEntry guards[] = {{120, 1}, {121, 0}};
  ScriptObjectListEntry squad[] = {{100, 1}};
  ScriptObjectListGroup groups[] = {{guards, 2}, {squad, 1}};
  const ScriptObjectList list{{0, 0}, groups, 2};
  ASSERT_NE(UnitSlots.ScriptSetObjectList(&list), nullptr);
  struct Case {
    int id, group, member;
  } cases[] = {{120, 0, 1}, {121, 0, 1}, {100, 0, 0}, {100, 1, 1}, {120, 1, 0}, {120, 2, 0}, {120, -1, 0}};
  for (const Case& c : cases) EXPECT_EQ(UnitSlots.ScriptCheckGroupMember(c.id, c.group), c.member) << c.id << " " << c.group;
}

namespace {

// The soldier-event words the units' message queue holds, as a client reads
// them (type, then the event's fields); the queue is emptied.
std::vector<GruntEventMsg> TakeSoldierEvents(std::vector<UnitSentMessage>* queue) {
  std::vector<GruntEventMsg> out;
  for (const UnitSentMessage& m : *queue) {
    CBitStream stream;
    stream.Begin(CBitStream::MODE_WRITE);
    stream.ImportBytes(m.bytes.data(), m.bytes.size(), m.bits);
    stream.End();
    stream.Begin(CBitStream::MODE_READ);
    std::uint32_t flag = 0, type = 0;
    stream.ReadBits(&flag, 1);
    stream.ReadBits(&type, 5);
    GruntEventMsg e(false);
    if (type == static_cast<std::uint32_t>(GMT_GRUNT_EVENT) && e.Read(stream)) out.push_back(e);
  }
  queue->clear();
  return out;
}

// 491: the soldier's item of that id leaves his hand and lies in the world;
// the host of a network game also tells the clients (soldier event 5 naming
// the item), which nobody else does.
TEST_F(ScriptLevelTest, AnItemDroppedByIdIsToldToTheClientsByTheHost) {
  ASSERT_TRUE(loaded_);
  answers_[MEV_ITEM_MAY_DROP] = 1;
  EditNetServices([](NetServices& s) { FillUnitNetworkServices(&s.Game); });
  std::vector<UnitSentMessage> sent;
  SetUnitMessageQueue(&sent);
  struct Restore {
    ~Restore() {
      MPSetTestRole(0);
      SetUnitMessageQueue(nullptr);
      MPResetHooks();
    }
  } restore;
  CHLOGrunt* s = SoldierOf(100);
  ASSERT_NE(s, nullptr);
  CInventoryItem* rifle = s->itemInHand;
  ASSERT_NE(rifle, nullptr) << "the rifleman holds his rifle";
  rifle->Id = 777;  // items given at construction have no id of their own
  const struct {
    int role;
    bool told;
  } cases[] = {{0, false}, {1, true}, {2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("network role " + std::to_string(c.role));
    MPSetTestRole(c.role);
    MPLevelStart();
    if (rifle->holder != s) {
      ASSERT_NE(s->AddItem(rifle, 0, 1), nullptr);
      s->SelectItem(rifle, true);
    }
    ASSERT_EQ(rifle->holder, s);
    sent.clear();
    UnitSlots.GruntDropItemById(100, 777);
    EXPECT_EQ(rifle->holder, nullptr) << "the rifle is dropped here";
    EXPECT_FALSE(s->HasItemWithId(777));
    const std::vector<GruntEventMsg> events = TakeSoldierEvents(&sent);
    if (!c.told) {
      EXPECT_TRUE(events.empty());
      continue;
    }
    ASSERT_EQ(events.size(), 1u) << "the clients are told of the drop";
    EXPECT_EQ(events[0].f.code, static_cast<std::uint32_t>(GE_DROP_ITEM));
    EXPECT_EQ(events[0].f.sender, static_cast<std::uint32_t>(MPGetObjectIndex(s, kSoldierReplicationList)));
    EXPECT_EQ(events[0].f.objects[0], MPGetObjectIndex(rifle, rifle->Kind == HLO_WEAPON ? 6 : 5));
    // An id the soldier does not carry drops nothing and tells nobody.
    UnitSlots.GruntDropItemById(100, 778);
    EXPECT_TRUE(TakeSoldierEvents(&sent).empty());
  }
}

}  // namespace
