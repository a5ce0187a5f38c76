// The soldier's own damage slots: Hit's friendly-fire and crawl halving and
// the survivor's alert, LethalHit's threshold, the bookkeeping of a death
// (event 0 once, the civilian's expired time, dropped items, the dead
// soldier's deactivation event), healing, the body's push and breathing.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "net/mp_layer.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_events.h"
#include "units/base/unit_types.h"
#include "units/damage/awareness_links.h"
#include "units/damage/damage.h"
#include "world/effects/sphere_events.h"
#include "units/items/inventory_item.h"
#include "shell/stats/stats_names.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"
#include "world/objects/chlo_manager.h"

namespace {

// The matches are copied out in the order they were raised, so a test can take size() as the
// number of times an event fired and [0] as the first of them.
std::vector<RaisedEvent> EventsOf(const std::vector<RaisedEvent>& all, std::uint32_t code) {
  std::vector<RaisedEvent> out;
  for (const RaisedEvent& e : all)
    if (e.code == code) out.push_back(e);
  return out;
}

class GruntDamageTest : public UnitsTestWorld {
 protected:
  // The clock starts at 50000 ms and later tests reckon from it: leader checks due from 50500, a
  // prisoner's death time of 50000 less 180000. Only sides 0 and 1 are made hostile here; the
  // prisoner's side 2 is left as it was.
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    SetSidesHostile(0, 1, true);
    SetTime(50000);
  }
  // Health is written straight into the field after the soldier is made, so it is not held to the
  // kind's own maximum, and a value of 0 gives a dead soldier without running the bookkeeping of a
  // death. A failed creation is recorded but does not stop the test, which then goes on with null.
  CHLOGrunt* Soldier(const char* kind, int side, float health) {
    CHLOGrunt* s = MakeSoldier(kind, side);
    EXPECT_NE(s, nullptr);
    if (s != nullptr) s->health = health;
    return s;
  }
};

TEST_F(GruntDamageTest, OwnFireOnAFriendHalvesAndOnACrawlingFriendQuarters) {
  CHLOGrunt* comrade = Soldier("SquadRifleman", 0, 1000.0f);
  CHLOGrunt* guard = Soldier("EnemyGuard", 1, 1000.0f);
  // Each row is a blow of 100. Halving for own fire leaves 50, and halving again for the crawl
  // leaves 25. Both reliefs belong to side 0: a side 1 target loses the full 100 even when it
  // crawls or is hit by its own side.
  const struct {
    int side;          // of the target
    int stance;
    CHLOGrunt* source;
    float lost;
  } cases[] = {
      {0, STANCE_WALK, comrade, 50.0f},   // own fire on a friend
      {0, STANCE_CRAWL, comrade, 25.0f},  // and on a crawling one
      {0, STANCE_CRAWL, guard, 50.0f},    // enemy fire on a crawling friend
      {0, STANCE_WALK, guard, 100.0f},
      {1, STANCE_WALK, guard, 100.0f},    // an enemy hit by its own side takes it all
      {1, STANCE_CRAWL, comrade, 100.0f},
  };
  for (const auto& c : cases) {
    // A fresh target for each row keeps losses from adding up, and 1000 health means that no row
    // ends in a death.
    CHLOGrunt* target = Soldier(c.side == 0 ? "SquadRifleman" : "EnemyGuard", c.side, 1000.0f);
    target->stance = c.stance;
    target->Hit({1.0f, 0.0f, 0.0f}, 100.0f, c.source);
    EXPECT_FLOAT_EQ(1000.0f - target->health, c.lost) << c.side << " " << c.stance;
  }
}

TEST_F(GruntDamageTest, ASurvivorIsAlertedAndAHostileVisibleAttackerIsHunted) {
  CHLOGrunt* squad = Soldier("SquadRifleman", 0, 1000.0f);
  CHLOGrunt* guard = Soldier("EnemyGuard", 1, 1000.0f);
  // The guard must start below ALERT, or the check after the hit would pass without the hit having
  // done anything.
  ASSERT_LT(guard->alertness, ALERT);
  guard->Hit({1.0f, 0.0f, 0.0f}, 10.0f, squad);
  EXPECT_EQ(guard->alertness, ALERT);
  EXPECT_EQ(guard->order, HUNT_ENEMY);
  // One that already holds a target keeps its order.
  CHLOGrunt* busy = Soldier("EnemyGuard", 1, 1000.0f);
  // The field is written directly, without SetTarget, so that holding a target is the one thing
  // that sets this guard apart from the one above.
  busy->currentTarget = squad;
  const std::int32_t order = busy->order;
  busy->Hit({1.0f, 0.0f, 0.0f}, 10.0f, squad);
  EXPECT_EQ(busy->order, order);
  busy->currentTarget = nullptr;
}

TEST_F(GruntDamageTest, LethalHitKillsWhenTheThresholdReachesTheHealthOnly) {
  CHLOGrunt* squad = Soldier("SquadRifleman", 0, 100.0f);
  // The first two rows sit on either side of the limit: a threshold of 50 kills at 50 health and
  // spares at 50.01. A null source kills as well.
  const struct {
    float health, threshold;
    CHLOGrunt* source;
    bool kills;
  } cases[] = {
      {50.0f, 50.0f, squad, true},
      {50.01f, 50.0f, squad, false},
      {10.0f, 50.0f, nullptr, true},
      {10.0f, 50.0f, nullptr, true},
  };
  for (const auto& c : cases) {
    CHLOGrunt* guard = Soldier("EnemyGuard", 1, c.health);
    EXPECT_EQ(guard->LethalHit(c.threshold, 0, c.source), c.kills) << c.health;
    EXPECT_EQ(guard->health <= 0.0f, c.kills) << c.health;
    if (!c.kills) {
      // A refused hit costs nothing at all: the threshold is compared with the health, not
      // subtracted from it.
      EXPECT_EQ(guard->health, c.health);
    }
    if (c.kills) {
      EXPECT_EQ(guard->killedFlag, 1u);
      EXPECT_EQ(guard->Flags & HLOF_ACTIVE, 0u) << "a burst body leaves play at once";
      // The health is already 0 or less, far under a threshold of 1000, so the refusal can only
      // come from the soldier being dead.
      EXPECT_FALSE(guard->LethalHit(1000.0f, 0, nullptr)) << "never twice";
    }
  }
  // Own side never kills through it in single player.
  CHLOGrunt* comrade = Soldier("SquadRifleman", 0, 10.0f);
  // 50 against 10 health would kill if a hostile soldier were the source; here the shared side
  // alone prevents it.
  EXPECT_FALSE(comrade->LethalHit(50.0f, 0, squad));
  EXPECT_EQ(comrade->health, 10.0f);
}

TEST_F(GruntDamageTest, ADeathIsToldOnceWithKillerAndTimeAndTheItemsDrop) {
  RecordEvents();
  answers_.push_back({MEV_ITEM_MAY_DROP, 1});  // the mission lets items drop
  CHLOGrunt* squad = Soldier("SquadRifleman", 0, 100.0f);
  CHLOGrunt* guard = Soldier("EnemyGuard", 1, 30.0f);
  guard->unitFlags |= UNITF_DROPS_ITEMS;
  ASSERT_GT(guard->InventoryCount(), 0) << "the guard carries its starting items";
  // 30 less 20 leaves 10, so the guard lives and no death may be reported yet.
  guard->TakeDamage(20.0f, squad);
  EXPECT_TRUE(EventsOf(events_, MEV_UNIT_KILLED).empty());
  // The clock moves between the blows so that 61000 can only be the time of the killing blow, not
  // that of the first hit at 50000.
  SetTime(61000);
  guard->TakeDamage(20.0f, squad);
  // This blow lands on a body already dead and must not raise the event a second time.
  guard->TakeDamage(20.0f, squad);
  const auto killed = EventsOf(events_, MEV_UNIT_KILLED);
  ASSERT_EQ(killed.size(), 1u);
  // The event's words are, in order, the dead soldier's id, the killer's id and the time of death.
  EXPECT_EQ(killed[0].words[0], static_cast<std::uint32_t>(guard->Id));
  EXPECT_EQ(killed[0].words[1], static_cast<std::uint32_t>(squad->Id));
  EXPECT_EQ(killed[0].words[2], 61000u);
  EXPECT_EQ(guard->deathTime, 61000u);
  // Only his bare hands stay with him.
  EXPECT_EQ(guard->InventoryCount(), 1);
  EXPECT_NE(guard->FindWeaponOfClass(WEAPON_FIST), nullptr);
  EXPECT_EQ(guard->lastDamageSource, squad);
}

TEST_F(GruntDamageTest, TheDeadAreForgottenByTheOtherSidesAndForgetTheirOwnTargets) {
  CHLOGrunt* squad = Soldier("SquadRifleman", 0, 100.0f);
  CHLOGrunt* mate = Soldier("SquadRifleman", 0, 100.0f);
  CHLOGrunt* guard = Soldier("EnemyGuard", 1, 30.0f);
  for (CHLOGrunt* s : {squad, mate, guard})
    if ((s->Flags & HLOF_ACTIVE) == 0) s->SetActive(1);
  // Awareness runs both ways and the guard also holds a target, so his death has three separate
  // links to undo.
  squad->AddToAwareness(guard, 1);
  guard->AddToAwareness(squad, 1);
  guard->SetTarget(squad);
  ASSERT_TRUE(squad->IsAwareOf(guard));
  ASSERT_EQ(guard->currentTarget, squad);
  // The killer is the mate, so squad's link to the guard must go although squad had no part in the
  // death.
  guard->TakeDamage(50.0f, mate);
  ASSERT_LE(guard->health, 0.0f);
  EXPECT_FALSE(squad->IsAwareOf(guard)) << "a dead guard stays in the squad's awareness";
  EXPECT_EQ(guard->currentTarget, nullptr);
  EXPECT_FALSE(guard->IsAwareOf(squad));
}

TEST_F(GruntDamageTest, APrisonerDiesThreeMinutesInThePastAndNamesNoKillerWithoutOne) {
  RecordEvents();
  CHLOGrunt* prisoner = Soldier("Prisoner", 2, 10.0f);
  ASSERT_NE(prisoner, nullptr);
  prisoner->TakeDamage(50.0f, nullptr);
  // The subtraction wraps below zero in unsigned 32-bit arithmetic, giving 4294837296. Ages still
  // come out right because they wrap back: at 50001 the prisoner has been dead for 180001 ms.
  EXPECT_EQ(prisoner->deathTime, 50000u - 180000u);
  SetTime(50001);
  EXPECT_TRUE(prisoner->IsDeadAndExpired());
  // Any other soldier counts as recently dead.
  CHLOGrunt* guard = Soldier("EnemyGuard", 1, 10.0f);
  guard->TakeDamage(50.0f, nullptr);
  EXPECT_EQ(guard->deathTime, 50001u);
  EXPECT_TRUE(guard->IsRecentlyDead());
  const auto killed = EventsOf(events_, MEV_UNIT_KILLED);
  ASSERT_EQ(killed.size(), 2u);
  EXPECT_EQ(killed[0].words[0], static_cast<std::uint32_t>(prisoner->Id));
  // With no killer the id word holds all ones, which is -1 read as unsigned.
  EXPECT_EQ(killed[0].words[1], 0xFFFFFFFFu);
  EXPECT_EQ(killed[0].words[2], 50000u - 180000u);
}

TEST_F(GruntDamageTest, DeactivatingADeadSoldierRaisesEventOneOnce) {
  RecordEvents();
  CHLOGrunt* alive = Soldier("EnemyGuard", 1, 10.0f);
  CHLOGrunt* dead = Soldier("EnemyGuard", 1, 10.0f);
  // Both soldiers must be in play first, or switching them off would change nothing and the
  // absence of an event would prove nothing.
  if ((alive->Flags & HLOF_ACTIVE) == 0) alive->SetActive(1);
  if ((dead->Flags & HLOF_ACTIVE) == 0) dead->SetActive(1);
  alive->SetActive(0);
  EXPECT_TRUE(EventsOf(events_, MEV_UNIT_DEACTIVATED_DEAD).empty());
  dead->TakeDamage(50.0f, nullptr);
  dead->SetActive(0);
  // The second call finds the soldier already inactive and must add no event.
  dead->SetActive(0);
  const auto raised = EventsOf(events_, MEV_UNIT_DEACTIVATED_DEAD);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].words[0], static_cast<std::uint32_t>(dead->Id));
}

TEST_F(GruntDamageTest, HealingIsCappedAndNothingOrLessHealsNothing) {
  RecordEvents();
  CHLOGrunt* s = Soldier("SquadRifleman", 0, 10.0f);
  const float most = s->GetMaxHealth();
  // The maximum has to lie well above the starting 10, so that there is room both to heal and to
  // be capped.
  ASSERT_GT(most, 20.0f);
  // A negative amount must not turn healing into damage, and neither amount may report a healing.
  for (float amount : {0.0f, -5.0f}) {
    s->AddHealth(amount);
    EXPECT_EQ(s->health, 10.0f) << amount;
  }
  EXPECT_TRUE(EventsOf(events_, MEV_UNIT_HEALED).empty());
  s->AddHealth(most * 10.0f);
  EXPECT_EQ(s->health, most);
  EXPECT_EQ(EventsOf(events_, MEV_UNIT_HEALED).size(), 1u);
}

TEST_F(GruntDamageTest, TheDyingBodyIsPushedAlongTheBlowAndLifted) {
  CHLOGrunt* guard = Soldier("EnemyGuard", 1, 5.0f);
  // The direction has length 2 on purpose: the speed limits below hold only if the blow's length
  // does not scale the push.
  guard->Hit({0.0f, 0.0f, 2.0f}, 50.0f, nullptr);
  ASSERT_LE(guard->health, 0.0f);
  const CVector3 t = guard->moveController.Target;
  const float speed = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
  // The expected speed is 600 to 800, with 1 unit of slack for rounding.
  EXPECT_GE(speed, 599.0f);
  EXPECT_LE(speed, 801.0f);
  EXPECT_NEAR(t.x, 0.0f, 1e-3f);
  EXPECT_GT(t.z, 0.0f);
  // Lift 0.4-0.5 on a unit vector, normalised: the rise over the run.
  EXPECT_GE(t.y / t.z, 0.39f);
  EXPECT_LE(t.y / t.z, 0.51f);
  // A zero direction stays zero through both normalisations but the lift.
  CHLOGrunt* other = Soldier("EnemyGuard", 1, 5.0f);
  // Only the lift is left of the direction, and it normalises to straight up, so the whole speed
  // of 700 lands in y.
  other->PushBody({0.0f, 0.0f, 0.0f}, 700.0f);
  EXPECT_EQ(other->moveController.Target.x, 0.0f);
  EXPECT_NEAR(other->moveController.Target.y, 700.0f, 1e-2f);
}

TEST_F(GruntDamageTest, ADeadFriendHoldsItsPositionAndCountsItsDeath) {
  CHLOGrunt* s = Soldier("SquadRifleman", 0, 10.0f);
  // A moving order is given first, so that the hold found after death must come from the death
  // itself.
  s->SetOrder(FOLLOW_LEADER);
  s->TakeDamage(50.0f, nullptr);
  EXPECT_EQ(s->order, HOLD_POSITION);
  EXPECT_EQ(s->action, ACTION_HOLD_POSITION);
  EXPECT_EQ(s->deathCount, 1u);
}

TEST_F(GruntDamageTest, AFollowerReadsItsLeaderEverySecondOrSo) {
  // (This world has no visuals: facings and distances read 0; the timing is what is shown.)
  CHLOGrunt* leader = Soldier("SquadRifleman", 0, 100.0f);
  CHLOGrunt* s = Soldier("SquadRifleman", 0, 100.0f);
  // The leader is passed in, but the soldier's own leader field is still null, and that field
  // decides.
  s->TrackLeader(leader);
  EXPECT_EQ(s->nextLeaderCheck, 0u) << "no leader of its own: nothing";
  s->leader = leader;
  s->order = FOLLOW_LEADER;
  // A false distance is planted so that the 0 read below proves a measurement took place.
  s->leaderDistance = 1000.0f;
  s->TrackLeader(leader);
  const std::uint32_t next = s->nextLeaderCheck;
  // The next check falls 500 to 1500 ms after the present 50000.
  EXPECT_GE(next, 50500u);
  EXPECT_LE(next, 51500u);
  EXPECT_EQ(s->leaderDistance, 0.0f) << "measured while following";
  SetTime(next);
  s->TrackLeader(leader);
  // The comparison is strict: at exactly the due time nothing happens, and one millisecond later
  // the check runs.
  EXPECT_EQ(s->nextLeaderCheck, next) << "not before the check is due";
  SetTime(next + 1);
  s->TrackLeader(leader);
  // The call was made at next + 1, and the shortest wait of 500 gives next + 501.
  EXPECT_GE(s->nextLeaderCheck, next + 501);
  s->leader = nullptr;
}

TEST_F(GruntDamageTest, BreathingFollowsTheLoadOfTheLastSeconds) {
  CHLOGrunt* s = Soldier("SquadRifleman", 0, 100.0f);
  s->breathRest = 100.0f;
  s->speed = 300.0f;
  // Ten steps of one second are enough to run the load up to its limit, and the ten at rest below
  // bring it back to 0.
  for (int i = 0; i < 10; ++i) s->UpdateBreathing(1.0f);
  EXPECT_EQ(s->breathLoad, 5.0f) << "kept within 0-5";
  // At the full load of 5 the rate is 2.5 times the resting 100, and the depth is half the load.
  EXPECT_FLOAT_EQ(s->breathRate, 250.0f);
  EXPECT_FLOAT_EQ(s->breathDepth, 2.5f);
  s->speed = 0.0f;
  for (int i = 0; i < 10; ++i) s->UpdateBreathing(1.0f);
  EXPECT_EQ(s->breathLoad, 0.0f);
  EXPECT_FLOAT_EQ(s->breathRate, 100.0f);
}

TEST_F(GruntDamageTest, ACueAlertsAndAHostileSourceIsTakenByTheRulesOfTheSides) {
  CHLOGrunt* squadSource = Soldier("SquadRifleman", 0, 100.0f);
  CHLOGrunt* guardSource = Soldier("EnemyGuard", 1, 100.0f);
  // Being alerted and taking the source as a target are separate results. The own-side,
  // distraction-ignoring and dead rows all end at ALERT with no target taken. Of those that do
  // take it, only the side 1 soldier on waypoints changes order; the squad's man and the
  // persistent hunter keep theirs.
  const struct {
    const char* kind;
    int side;
    CHLOGrunt* source;
    std::uint32_t flags;
    std::int32_t order;
    float health;
    bool taken;
    std::int32_t orderAfter;  // -1: unchanged
  } cases[] = {
      {"SquadRifleman", 0, guardSource, 0, FOLLOW_WAYPOINTS, 100, true, -1},    // a friend: hostile source
      {"SquadRifleman", 0, squadSource, 0, FOLLOW_WAYPOINTS, 100, false, -1},   // a friend: own side
      {"EnemyGuard", 1, squadSource, 0, FOLLOW_WAYPOINTS, 100, true, HUNT_ENEMY},
      {"EnemyGuard", 1, squadSource, 0, HUNT_ENEMY_PERSISTENTLY, 100, true, -1},
      {"EnemyGuard", 1, squadSource, UNITF_IGNORE_DISTRACTIONS, FOLLOW_WAYPOINTS, 100, false, -1},
      {"EnemyGuard", 1, squadSource, 0, FOLLOW_WAYPOINTS, 0, false, -1},        // dead
  };
  for (const auto& c : cases) {
    CHLOGrunt* s = Soldier(c.kind, c.side, c.health);
    if ((s->Flags & HLOF_ACTIVE) == 0) s->SetActive(1);
    s->unitFlags |= c.flags;
    s->order = c.order;
    // Starting from SLEEPING makes the ALERT below the work of the cue.
    s->alertness = SLEEPING;
    SphereEvent cue;
    cue.Source = c.source;
    cue.Centre = c.source->GetPosition();
    s->OnSphereEvent(&cue);
    EXPECT_EQ(s->alertness, ALERT) << c.kind << " " << c.flags;
    // Taken: in the soldier's awareness and its current target.
    EXPECT_EQ(s->currentTarget == c.source, c.taken) << c.kind << " order " << c.order << " flags " << c.flags;
    EXPECT_EQ(s->IsAwareOf(c.source), c.taken) << c.kind << " order " << c.order << " flags " << c.flags;
    EXPECT_EQ(s->order, c.orderAfter == -1 ? c.order : c.orderAfter);
  }
  // One that already holds a target is left alone.
  CHLOGrunt* busy = Soldier("EnemyGuard", 1, 100.0f);
  // Writing the field directly adds no awareness, so the check after the cue shows that the cue
  // added none either.
  busy->currentTarget = squadSource;
  SphereEvent cue;
  cue.Source = squadSource;
  busy->OnSphereEvent(&cue);
  EXPECT_FALSE(busy->IsAwareOf(squadSource));
  busy->currentTarget = nullptr;
}

}  // namespace
