// Damage and death in the units level, headless: a squad soldier's rifle
// fires round after round at a guard through the weapon's own operations;
// the guard loses what each round should take by where it struck, dies on
// the round that takes its health, is told to the mission once, drops what
// it carries, and becomes a corpse whose pose no longer follows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_events.h"
#include "units/corpse/corpse.h"
#include "units/corpse/corpse_manager.h"
#include "units/damage/body_hits.h"
#include "units/damage/combat_statistics.h"
#include "units/damage/damage.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/animation/anim_object.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

std::vector<std::vector<std::uint32_t>> g_killed;
void RecordKills(std::uint32_t code, std::uint32_t* block, int) {
  if (code == MEV_UNIT_KILLED) g_killed.push_back({block[0], block[1], block[2]});
  if (code == MEV_ITEM_MAY_DROP) block[2] = 1;  // the mission lets items drop
}

class DeathRunTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    g_killed.clear();
    SetUnitEventHandler(RecordKills);
    stats_.Clear();
    g_CombatStatistics = &stats_;
    SetDamageTrace(&trace_);
    SetProjectileBodyHits(true);  // as the frame's projectile step does
  }
  void TearDown() override {
    SetProjectileBodyHits(false);
    SetDamageTrace(nullptr);
    g_CombatStatistics = nullptr;
    SetUnitEventHandler(nullptr);
    UnitsLevelTest::TearDown();
  }
  CCombatStatistics stats_;
  DamageTrace trace_;
};

TEST_F(DeathRunTest, AGuardShotByASquadRifleDiesOnItsRoundAndBecomesAFrozenCorpse) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_CorpseManager, nullptr) << "the level's corpse list";
  CHLOGrunt* shooter = nullptr;
  for (CHLOGrunt* s : Soldiers(0)) {
    CWeapon* w = AsWeapon(s->itemInHand);
    if (w != nullptr && w->WeaponClassOf() == WEAPON_ASSAULT_RIFLE) shooter = s;
  }
  ASSERT_NE(shooter, nullptr) << "a squad soldier holds a rifle";
  CHLOGrunt* guard = Soldiers(1)[0];
  CWeapon* rifle = AsWeapon(shooter->itemInHand);
  const WeaponStats* record = rifle->WeaponRecord();
  ASSERT_NE(record, nullptr);
  ASSERT_GT(record->damage, 0);

  // The guard stands 400 units in front of the shooter, facing it.
  CVector3 at = shooter->GetPosition();
  shooter->SetRotation({0.0f, 0.0f, 0.0f});
  at.z += 400.0f;
  guard->Instance->SetPosition(at, false);
  guard->SetRotation({0.0f, 180.0f, 0.0f});
  guard->unitFlags |= UNITF_DROPS_ITEMS;
  const int carried = guard->InventoryCount();
  ASSERT_GT(carried, 0);
  CInventoryItem* held = guard->itemInHand;
  RunFrames(2);

  float health = guard->health;
  ASSERT_GT(health, 0.0f);
  int round = 0, hits = 0, deathRound = -1;
  for (; round < 60 && guard->health > 0.0f; ++round) {
    const int calls = trace_.Calls;
    // Straight along the shooter's heading at the guard's body.
    shooter->SetRotation({0.0f, 0.0f, 0.0f});
    shooter->headRotationOffset = {};
    rifle->Fire(shooter, nullptr);
    RunFrames(2);
    if (trace_.Calls == calls) continue;  // the round went wide
    ++hits;
    ASSERT_EQ(trace_.Calls, calls + 1) << "one hit a round";
    const DamageKindInfo* kind = FindDamageKind(trace_.Kind);
    ASSERT_NE(kind, nullptr);
    // What the round should take: the record's damage by the kind's
    // multiplier, less the kind's armour but never below 15 %.
    float want = static_cast<float>(record->damage) * kind->SoldierMultiplier;
    const float armour = kind->Armour == ARMOUR_A ? guard->bodyArmour : kind->Armour == ARMOUR_B ? guard->headArmour : 0;
    want = std::max(want - armour, 0.15f * want);
    EXPECT_FLOAT_EQ(trace_.Taken, want) << "round " << round << " kind " << trace_.Kind;
    const float expected = health - want;
    if (expected <= 0.0f) {
      EXPECT_LE(guard->health, 0.0f) << "dies on the round that takes its health";
      deathRound = round;
    } else {
      EXPECT_FLOAT_EQ(guard->health, expected) << "round " << round;
      EXPECT_GT(guard->health, 0.0f);
    }
    health = guard->health;
  }
  ASSERT_GE(deathRound, 0) << hits << " hits in " << round << " rounds";
  EXPECT_EQ(shooter->combatCounters[SOLDIER_COUNTER_HITS], static_cast<std::uint32_t>(hits));
  EXPECT_EQ(GameStatisticCount(STAT_ENEMY_DIED), 1u);

  // Told once, with the killer and the time of death.
  ASSERT_EQ(g_killed.size(), 1u);
  EXPECT_EQ(g_killed[0][0], static_cast<std::uint32_t>(guard->Id));
  EXPECT_EQ(g_killed[0][1], static_cast<std::uint32_t>(shooter->Id));
  EXPECT_EQ(g_killed[0][2], guard->deathTime);
  // What it carried lies in the world; only the bare hands stay with him.
  EXPECT_EQ(guard->InventoryCount(), 1);
  EXPECT_NE(guard->FindWeaponOfClass(WEAPON_FIST), nullptr);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->holder, nullptr);

  // Frames until the body is at rest and handed to the corpse list.
  CHLOCorpse* corpse = nullptr;
  for (int f = 0; f < 400 && corpse == nullptr; ++f) {
    RunFrames(1);
    for (int i = 0; i < g_CorpseManager->Count(); ++i) {
      CHLOCorpse* c = g_CorpseManager->Corpse(i);
      if ((c->Flags & HLOF_ACTIVE) && c->soldierId == guard->Id) corpse = c;
    }
  }
  ASSERT_NE(corpse, nullptr) << "the dead guard became a corpse";
  EXPECT_EQ(guard->Flags & HLOF_ACTIVE, 0u) << "the soldier itself left play";
  EXPECT_EQ(corpse->deathState, guard->movementState);
  EXPECT_TRUE(corpse->hasBloodPool);
  ASSERT_FALSE(corpse->nodeMatrices.empty()) << "the body's pose was copied";
  EXPECT_GT(corpse->poseCount, 0);
  EXPECT_LE(corpse->poseCount, kCorpsePoseRecords);
  // The pose is the corpse's own: the soldier's skeleton moving on (or the
  // soldier reused) leaves it as it was.
  const std::vector<CMatrix> frozen = corpse->nodeMatrices;
  CAnimObject* anim = guard->GetAnimObject();
  ASSERT_NE(anim, nullptr);
  for (CMatrix& m : anim->ModelMatrices) m.m[3][1] += 500.0f;
  RunFrames(5);
  ASSERT_EQ(corpse->nodeMatrices.size(), frozen.size());
  for (std::size_t i = 0; i < frozen.size(); ++i)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(corpse->nodeMatrices[i].m[r][c], frozen[i].m[r][c]);
  EXPECT_EQ(g_killed.size(), 1u) << "still told once";
}

}  // namespace
