// The unit base: its start by side, the range of its level record, damage
// under the network roles and the switches that make a unit invulnerable,
// healing and its event, waypoints, the base step's timers, the state-send
// question and the head limits.
#include "units/base/unit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "net/mp_layer.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/mission/mission.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo_manager.h"

namespace {

// A unit of the base alone (a soldier or a vehicle makes one otherwise).
class PlainUnit : public CUnit {
 public:
  // Both arguments go to CUnit untouched, so every value a test reads from a fresh PlainUnit was
  // set by the base constructor. The stats pointer may be null: the healing test builds one that
  // way to get a unit without a maximum.
  PlainUnit(const HLOSpawnRecord& record, const void* stats) : CUnit(record, stats) {}
};

// Two kinds of unit appear in these tests. Make gives a plain base unit that lives in the test's
// own scope, while tests that need kill counters, experience or the cheat's effect on existing
// units use MakeSoldier.
class UnitTest : public UnitsTestWorld {
 protected:
  // The stats must be loaded before any unit is made, because Make looks its kind up in them. A
  // failed assertion here keeps the test body from running at all.
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
  }
  // The unit is built directly in the caller's variable, with no copy or move. The kind number
  // only chooses the table for the lookup; the record's own statsTable stays as SoldierRecord left
  // it. Network role and damage switch are read from global state, so a test sets them before
  // calling this.
  PlainUnit Make(int side, const char* kind = "SquadRifleman", int statsKind = 1) {
    HLOSpawnRecord r = SoldierRecord(kind, side);
    return PlainUnit(r, FindStats(kind, static_cast<std::uint32_t>(statsKind)));
  }
};

TEST_F(UnitTest, FriendsStartAlarmedLookingForTargetsAndOthersAsleepOnTheirWaypoints) {
  PlainUnit friendly = Make(0);
  EXPECT_EQ(friendly.order, HOLD_POSITION_AND_LOOK_FOR_TARGETS);
  EXPECT_EQ(friendly.previousOrder, HOLD_POSITION_AND_LOOK_FOR_TARGETS);
  EXPECT_EQ(friendly.alertness, ALARMED);
  EXPECT_EQ(friendly.spawnBaseAlertness, ALARMED);
  PlainUnit enemy = Make(1);
  EXPECT_EQ(enemy.order, FOLLOW_WAYPOINTS);
  EXPECT_EQ(enemy.alertness, SLEEPING);
  EXPECT_EQ(enemy.spawnAlertness, SLEEPING);
  EXPECT_EQ(enemy.action, ACTION_HOLD_POSITION);
  EXPECT_EQ(enemy.health, 100.0f) << "the base soldier's health word";
  EXPECT_TRUE(enemy.unitFlags & UNITF_CONSTRUCTED);
}

TEST_F(UnitTest, TheRecordsRangeIsInMetresAndUnsetAtMinusOneThousand) {
  // Metres become world units by a factor of 100, so 5 gives 500. Only exactly -1000 means unset
  // and gives 0; -999 is converted like any other number, to -99900, so negative values are not
  // filtered out.
  for (auto [value, expected] : {std::pair{-1000.0f, 0.0f}, {5.0f, 500.0f}, {0.0f, 0.0f}, {-999.0f, -99900.0f}}) {
    HLOSpawnRecord r = SoldierRecord("SquadRifleman", 1);
    r.bounds[SPAWN_RANGE] = value;
    PlainUnit u(r, FindStats("SquadRifleman", 1));
    EXPECT_EQ(u.rangeOverride, expected) << value;
    EXPECT_EQ(u.engageRange, expected) << value;
  }
}

TEST_F(UnitTest, DamageKillsByTheRulesOfTheNetworkRole) {
  RecordEvents();
  CHLO source(SoldierRecord("SquadRifleman", 0), nullptr);
  // Each row is traced by hand. Host, 0.5 health, 0.001 damage: 0.499 would remain, but health of
  // 1.0 or less dies outright, so 0 is expected. Client with a source: 0.5 - 10 = -9.5, neither
  // clamped nor treated as a death.
  const struct {
    int role;  // 0 single player, 1 host, 2 client
    float health, amount;
    bool withSource;
    float after;
  } cases[] = {
      {0, 1.0f, 1.0f, false, 0.0f},      // offline: dead at 0
      {0, 0.5f, 0.4f, false, 0.1f},      // offline: alive above 0
      {1, 0.5f, 0.001f, false, 0.0f},    // host: 1.0 or less dies, whatever the amount
      {1, 2.0f, 0.5f, false, 1.5f},      // host: above 1.0 lives
      {2, 0.5f, 10.0f, true, -9.5f},     // client with a source: only subtracts
      {2, 0.5f, 0.001f, false, 0.0f},    // client without a source: the network's death rule
  };
  for (const auto& c : cases) {
    MPSetTestRole(c.role);
    PlainUnit u = Make(1);
    u.health = c.health;
    // Cleared after the unit is made, so that the first entry can only come from the TakeDamage
    // call below.
    events_.clear();
    u.TakeDamage(c.amount, c.withSource ? &source : nullptr);
    EXPECT_FLOAT_EQ(u.health, c.after) << "role " << c.role << " health " << c.health;
    const bool raised = !events_.empty() && events_[0].code == MEV_UNIT_DAMAGED;
    // The one combination without an event is a client that was given a source; a client without a
    // source raises it just as the host and the offline game do.
    EXPECT_EQ(raised, !(c.role == 2 && c.withSource)) << "role " << c.role;
  }
}

TEST_F(UnitTest, TheDeadTakeNoMoreDamage) {
  PlainUnit u = Make(1);
  u.health = 3.0f;
  // 3 - 5 would be -2, but offline the health stops at 0, and the second hit must leave that 0
  // alone.
  u.TakeDamage(5.0f, nullptr);
  EXPECT_EQ(u.health, 0.0f);
  u.TakeDamage(5.0f, nullptr);
  EXPECT_EQ(u.health, 0.0f);
}

TEST_F(UnitTest, InvulnerableUnitsAndFriendsOfASucceededMissionTakeNoDamage) {
  // The switch is turned off before the units are made, since this test checks the state a unit
  // gets at construction. The cheat test below covers units that already exist.
  SetPlayerDamageSwitch(0);
  PlainUnit own = Make(0);
  PlainUnit enemy = Make(1);
  EXPECT_FALSE(own.IsDamageable());
  EXPECT_TRUE(enemy.IsDamageable()) << "sides 0 and 1 are hostile";
  own.TakeDamage(10.0f, nullptr);
  enemy.TakeDamage(10.0f, nullptr);
  EXPECT_EQ(own.health, 100.0f);
  EXPECT_EQ(enemy.health, 90.0f);
  SetPlayerDamageSwitch(1);
  // A new friend is made with the switch back on, so that only the mission's result can be what
  // protects it. The unit made earlier would be spared for the other reason.
  PlainUnit friendNow = Make(0);
  g_Mission->SetResult(MISSION_SUCCEEDED);
  friendNow.TakeDamage(10.0f, nullptr);
  EXPECT_EQ(friendNow.health, 100.0f);
}

TEST_F(UnitTest, ThePlayerDamageCheatProtectsTheLocalSidesSoldiersAndNotTheEnemy) {
  ASSERT_TRUE(LoadStats());
  CHLOGrunt* own = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* enemy = MakeSoldier("SquadRifleman", 1);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(enemy, nullptr);
  // The flag is cleared by hand first, so that finding it set below proves that SetPlayerDamage
  // reaches a soldier who already exists.
  own->unitFlags &= ~UNITF_INVULNERABLE;
  SetPlayerDamage(0);
  EXPECT_NE(own->unitFlags & UNITF_INVULNERABLE, 0u);
  EXPECT_EQ(enemy->unitFlags & UNITF_INVULNERABLE, 0u) << "sides 0 and 1 are hostile";
  EXPECT_FALSE(own->IsDamageable());
  SetPlayerDamage(1);
  EXPECT_EQ(own->unitFlags & UNITF_INVULNERABLE, 0u);
  EXPECT_TRUE(own->IsDamageable());
  // In a network game the switch reads on unless the level's rules flag is
  // set: switching it off there (a script, a key) leaves the local side
  // damageable, as a unit made then would be.
  for (int role : {1, 2}) {
    MPSetTestRole(role);
    SetPlayerDamage(0);
    EXPECT_EQ(own->unitFlags & UNITF_INVULNERABLE, 0u) << "role " << role;
    EXPECT_TRUE(own->IsDamageable()) << "role " << role;
    // Switched back on so that the next role also begins with damage allowed and its own call is
    // what gets tested.
    SetPlayerDamage(1);
  }
  MPSetTestRole(0);
}

TEST_F(UnitTest, HealingRaisesItsEventOnlyForAPositiveAmountAndStopsAtTheMaximum) {
  RecordEvents();
  PlainUnit u = Make(1);
  u.health = 50.0f;
  u.AddHealth(0.0f);
  EXPECT_TRUE(events_.empty());
  u.AddHealth(10.0f);
  EXPECT_EQ(u.health, 60.0f);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].code, MEV_UNIT_HEALED);
  // The event's first word carries the unit's id; it is cast because the ids compare as signed
  // numbers.
  EXPECT_EQ(static_cast<std::int32_t>(events_[0].firstWord), u.Id);
  // 60 + 1000 is cut to the maximum of 100.
  u.AddHealth(1000.0f);
  EXPECT_EQ(u.health, 100.0f);
  // A unit without a maximum (a record that is no soldier or vehicle) heals to 0.
  HLOSpawnRecord r = SoldierRecord("", 1);
  PlainUnit none(r, nullptr);
  none.health = 5.0f;
  // 5 + 1 = 6 is cut to a maximum of 0, so healing such a unit takes its health away.
  none.AddHealth(1.0f);
  EXPECT_EQ(none.health, 0.0f);
}

TEST_F(UnitTest, ATargetsMaximumIsItsConstructionHealth) {
  HLOSpawnRecord r = SoldierRecord("PopUpTarget", 1);
  // The record and the lookup must name the same table. Make cannot be used here because it does
  // not write the record's table number.
  r.statsTable = 21;
  const void* target = FindStats("PopUpTarget", 21);
  ASSERT_NE(target, nullptr);
  PlainUnit u(r, target);
  EXPECT_EQ(u.health, 100.0f);
  EXPECT_EQ(u.GetMaxHealth(), 100.0f);
  u.health = 40.0f;
  // 40 + 25 = 65 lies below the maximum of 100, so the sum must survive the cut. With a maximum of
  // 0 it would come out as 0.
  u.AddHealth(25.0f);
  EXPECT_EQ(u.health, 65.0f) << "healing a target must not drop it to 0";
}

TEST_F(UnitTest, AWaypointSetWhileFollowingARouteChangesNothing) {
  EnvWaypointList waypoints;
  g_EnvWaypoints = &waypoints;
  const CVector3 w{300.0f, 0.0f, 400.0f};
  waypoints.Add(w, nullptr);
  PlainUnit u = Make(1);
  for (int action : {ACTION_FOLLOW_ROUTE, ACTION_ROUTE_SCANNING, ACTION_WAITING_FOR_ROUTER}) {
    u.action = action;
    // 7 and 2 are marks that SetWaypoint(0) would not write itself: when accepted, it leaves
    // waypoint 0 and mode 1. Any change is therefore visible.
    u.waypoint = 7;
    u.destinationMode = 2;
    u.SetWaypoint(0);
    EXPECT_EQ(u.waypoint, 7);
    EXPECT_EQ(u.destinationMode, 2);
  }
  u.action = ACTION_HOLD_POSITION;
  u.SetWaypoint(0);
  EXPECT_EQ(u.waypoint, 0);
  EXPECT_EQ(u.destinationMode, 1);
  EXPECT_EQ(u.destination.x, w.x);
  EXPECT_EQ(u.destination.z, w.z);
  // A negative index drops the destination: the mode goes from 1 back to 0.
  u.SetWaypoint(-1);
  EXPECT_EQ(u.destinationMode, 0);
  // The list is a local of this test, so the global pointer must be cleared before it goes out of
  // scope.
  g_EnvWaypoints = nullptr;
}

TEST_F(UnitTest, TheBaseStepClearsItsTimersOnceTheirTimeIsPast) {
  PlainUnit u = Make(1);
  u.recentFlag = 1;
  u.recentFlagTime = 5000;
  u.holdUntil = 8000;
  // Both limits are strict. The hold ends at 8000 and is kept at exactly 8000; the flag set at
  // 5000 lasts 60000 ms, is kept at 65000 and goes at 65001 together with its time.
  SetTime(8000);
  u.Update();
  EXPECT_EQ(u.holdUntil, 8000u) << "not yet past";
  SetTime(65000);
  u.Update();
  EXPECT_EQ(u.holdUntil, 0u);
  EXPECT_EQ(u.recentFlag, 1u) << "60000 ms exactly keeps it";
  SetTime(65001);
  u.Update();
  EXPECT_EQ(u.recentFlag, 0u);
  EXPECT_EQ(u.recentFlagTime, 0u);
}

TEST_F(UnitTest, StatesAreSentByTheMachineThatRunsTheUnit) {
  const struct {
    int role, side, sends;
  } cases[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 0}, {2, 0, 1}, {2, 1, 1}};
  for (const auto& c : cases) {
    MPSetTestRole(c.role);
    PlainUnit u = Make(c.side);
    EXPECT_EQ(u.SendsNetState(), c.sends) << "role " << c.role << " side " << c.side;
  }
}

TEST_F(UnitTest, HeadTurnsStayInsideTheirLimits) {
  PlainUnit u = Make(1);
  CVector3 r{80.0f, 0.0f, 0.0f};
  // The factor scales the limit: 80 is cut to 25, half of the 50 at which SetHeadRotation stops
  // below.
  u.ClampHeadPitch(&r, 0.5f);
  EXPECT_EQ(r.x, 25.0f);
  u.SetHeadRotation({-90.0f, 60.0f, 10.0f});
  EXPECT_EQ(u.desiredHeadRotation.x, -50.0f);
  EXPECT_EQ(u.desiredHeadRotation.y, 45.0f);
  // Setting and adding write different fields, the desired rotation and the offset, but share the
  // yaw limit of 45: -100 is cut to -45.
  u.AddHeadRotation({0.0f, -100.0f, 60.0f});
  EXPECT_EQ(u.headRotationOffset.y, -45.0f);
  EXPECT_EQ(u.headRotationOffset.z, 40.0f);
}

TEST_F(UnitTest, ASquadSoldiersKillEarnsTheVictimsScoreCountsAndIsSpoken) {
  CHLOGrunt* killer = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* victim = MakeSoldier("SquadSniper", 1);
  ASSERT_NE(killer, nullptr);
  ASSERT_NE(victim, nullptr);
  victim->health = 1.0f;
  victim->TakeDamage(5.0f, killer);
  EXPECT_EQ(victim->health, 0.0f);
  EXPECT_EQ(killer->experiencePoints, 2) << "the sniper kind's score";
  EXPECT_EQ(killer->combatCounters[SOLDIER_COUNTER_WEAPON_KILLS], 1u);
  EXPECT_EQ(killer->combatCounters[SOLDIER_COUNTER_BLAST_KILLS], 0u);
  bool spoke = false;
  // The whole log is searched, because other sounds may have been played before or after the
  // spoken line.
  for (const SoundPlayRecord& r : sound_->PlayLog()) spoke |= r.kind == SPK_EVENT && r.event == 1902;
  EXPECT_TRUE(spoke);
}

// Each kill of an enemy soldier goes into one of the killer's two kill
// counts, by whether what he holds kills by its blast; a kill of his own
// side's soldier, or in a network game, into neither.
TEST_F(UnitTest, AKillIsCountedOnceAsAWeaponKillOrABlastKill) {
  // Both start zeroed, so the rifle has no explosive damage and only the grenade counts as a
  // blast. Empty hands count as a weapon kill, as the second row expects.
  WeaponStats rifle{}, grenade{};
  grenade.explosiveDamage = 120;
  const struct {
    const WeaponStats* held;
    int victimSide;
    int role;  // 0: no network game
    std::uint32_t weaponKills, blastKills;
  } cases[] = {
      {&rifle, 1, 0, 1, 0},
      {nullptr, 1, 0, 1, 0},
      {&grenade, 1, 0, 0, 1},
      {&grenade, 0, 0, 0, 0},
      {&rifle, 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "blast " << (c.held == &grenade) << " side " << c.victimSide << " role "
                                    << c.role);
    MPSetTestRole(c.role);
    // New soldiers are made for each row, so the killer's counters start from zero and the
    // expected numbers are totals, not differences.
    CHLOGrunt* killer = MakeSoldier("SquadRifleman", 0);
    CHLOGrunt* victim = MakeSoldier("SquadSniper", c.victimSide);
    ASSERT_NE(killer, nullptr);
    ASSERT_NE(victim, nullptr);
    killer->handWeapon = c.held;
    victim->health = 0.5f;
    victim->TakeDamage(5.0f, killer);
    // A victim who survived would leave both counters at 0 and let the last two rows pass for
    // nothing, so death is asserted first.
    ASSERT_LE(victim->health, 0.0f);
    EXPECT_EQ(killer->combatCounters[SOLDIER_COUNTER_WEAPON_KILLS], c.weaponKills);
    EXPECT_EQ(killer->combatCounters[SOLDIER_COUNTER_BLAST_KILLS], c.blastKills);
  }
  MPSetTestRole(0);
}

}  // namespace
