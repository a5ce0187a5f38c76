// The soldier's small operations without a level: planting progress and its
// end, the two health questions of healing and retreat, the aim steadiness
// of a crawling player and the reroute of every soldier on a route; and on
// the units level, the pick of a random enemy, of the same script region
// or of any.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "units/base/unit_types.h"
#include "units/items/weapon.h"
#include "units/base/side_hostility.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "units/units_test_world.h"

namespace {

class GruntOperationsTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
  }
};

TEST_F(GruntOperationsTest, PlantingProgressRunsOverTheAdjustedUseTimeAndNeverPastOne) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(s, nullptr);
  s->SelectItem(nullptr, true);
  SetTime(50000);
  EXPECT_EQ(s->GetPlantingProgress(), 0.0f) << "with nothing in hand nothing is planted";
  CWeapon* charge = s->FindWeaponOfClass(WEAPON_C4_CHARGE);
  ASSERT_NE(charge, nullptr);
  s->SelectItem(charge, true);
  ASSERT_NE(s->handWeapon, nullptr);
  const float useTime = s->GetSkillModifier(3, static_cast<float>(s->handWeapon->Time11));
  ASSERT_GT(useTime, 10.0f) << "the charge's record takes a while to plant";
  const std::uint32_t start = 20000;
  s->plantStartTime = start;
  const struct {
    float after;  // fraction of the use time since the start
    float progress;
    bool done;
  } steps[] = {{0.0f, 0.0f, false}, {0.25f, 0.25f, false}, {0.5f, 0.5f, false}, {1.0f, 1.0f, false},
               {3.0f, 1.0f, true}};
  for (const auto& st : steps) {
    SCOPED_TRACE(st.after);
    SetTime(start + static_cast<std::uint32_t>(st.after * useTime));
    EXPECT_NEAR(s->GetPlantingProgress(), st.progress, 0.01f);
    EXPECT_EQ(s->IsPlantingDone(), st.done);
  }
  // Done only once the use time lies wholly behind.
  SetTime(start + static_cast<std::uint32_t>(useTime) + 2);
  EXPECT_TRUE(s->IsPlantingDone());

  // A record that takes no time to use: done at once, and no division by zero.
  WeaponStats instant = *s->handWeapon;
  instant.Time11 = 0;
  s->handWeapon = &instant;
  SetTime(start);
  EXPECT_EQ(s->GetPlantingProgress(), 1.0f);
  s->handWeapon = nullptr;
}

TEST_F(GruntOperationsTest, HealingAndRetreatAnswerByTheMissingHealthAndItsFraction) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(s, nullptr);
  const float full = s->GetMaxHealth();
  ASSERT_GT(full, 40.0f) << "room for the healing step above a quarter";
  const struct {
    float health;
    bool wounded;  // missing at least the healing step (25)
    bool badly;    // below a quarter of the whole
  } cases[] = {
      {full, false, false},
      {full - 24.0f, false, false},
      {full - 25.0f, true, false},
      {full * 0.25f, true, false},
      {full * 0.25f - 1.0f, true, true},
      {1.0f, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.health);
    s->health = c.health;
    EXPECT_EQ(s->IsWoundedForHealing(), c.wounded);
    EXPECT_EQ(s->IsBadlyHurt(), c.badly);
  }
}

TEST_F(GruntOperationsTest, OnlyACrawlingPlayersAimIsUnsteady) {
  CHLOGrunt* ai = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* player = MakePlayerSoldier("SquadRifleman", 0);
  ASSERT_TRUE(ai != nullptr && player != nullptr);
  ASSERT_NE(player->Can(1), 0);
  const struct {
    CHLOGrunt* s;
    std::int32_t stance;
    float steadiness;
  } cases[] = {{player, STANCE_CRAWL, 0.75f}, {player, STANCE_KNEEL, 1.0f}, {player, STANCE_WALK, 1.0f},
               {ai, STANCE_CRAWL, 1.0f}};
  for (const auto& c : cases) {
    c.s->stance = c.stance;
    EXPECT_EQ(c.s->GetAimSteadiness(), c.steadiness) << (c.s == player ? "player " : "AI ") << c.stance;
  }
}

TEST_F(GruntOperationsTest, ARerouteReachesEverySoldierOnARouteAndNoOther) {
  CHLOGrunt* walking = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* holding = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* guard = MakeSoldier("EnemyGuard", 1);
  ASSERT_TRUE(walking != nullptr && holding != nullptr && guard != nullptr);
  walking->action = ACTION_FOLLOW_ROUTE;
  guard->action = ACTION_FOLLOW_ROUTE;
  holding->action = ACTION_HOLD_POSITION;
  for (CHLOGrunt* s : {walking, holding, guard}) s->pendingRoute = 0;
  walking->RequestRerouteAll();
  EXPECT_EQ(walking->pendingRoute, 1u);
  EXPECT_EQ(guard->pendingRoute, 1u) << "of another side too";
  EXPECT_EQ(holding->pendingRoute, 0u);
}

// --- On the units level -----------------------------------------------------------------------

using GruntOperationsLevelTest = UnitsLevelTest;

// The squad's rifleman stands in the level's "SquadStart" region, the guard
// 122 in "TowerYard"; no guard stands in the squad's region at first.
TEST_F(GruntOperationsLevelTest, ARandomEnemyIsALivingHostileSoldierAndOfTheSameRegionOnlyThere) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* picker = Soldier(100);
  ASSERT_NE(picker, nullptr);
  Soldier(124)->KillQuietly();
  std::set<int> picked;
  for (int i = 0; i < 200; ++i) {
    CHLOGrunt* e = picker->PickRandomEnemy(false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(SideHostility(picker->Side, e->Side), 1) << e->Id;
    EXPECT_GT(e->health, 0.0f) << e->Id;
    EXPECT_NE(e->Flags & HLOF_ACTIVE, 0u) << e->Id;
    picked.insert(e->Id);
  }
  EXPECT_GT(picked.size(), 2u) << "any of them, at random";
  EXPECT_EQ(picked.count(124), 0u) << "never the dead";

  EXPECT_EQ(picker->PickRandomEnemy(true), nullptr) << "no enemy in the squad's region";
  CHLOGrunt* intruder = Soldier(123);
  Put(intruder, 200.0f, -1000.0f, 0.0f);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(picker->PickRandomEnemy(true), intruder);
  Put(picker, 0.0f, 1000.0f, 0.0f);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(picker->PickRandomEnemy(true), Soldier(122)) << "the tower yard's guard";
  Put(picker, 3500.0f, -3500.0f, 0.0f);
  EXPECT_EQ(picker->PickRandomEnemy(true), nullptr) << "in no region";
  EXPECT_NE(picker->PickRandomEnemy(false), nullptr);
}

}  // namespace
