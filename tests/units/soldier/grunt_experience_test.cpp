// A soldier's skill modifiers, recoil and speed, and its career: points by
// difficulty, one level a call, skills, medals, the five saved words, the
// mission's results and the personal values, on the tools' stats tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/screen_2d.h"
#include "net/mp_layer.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_tables.h"
#include "sound/sound_manager.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_stats.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_weapon_choice.h"
#include "units/soldier/squad_snapshot.h"
#include "units/units_test_world.h"
#include "world/sky/difficulty.h"

namespace {

float Row(int row, int index) { return GetExperienceModifiers(row)->Values[index]; }

class GruntExperienceTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
    savedDifficulty_ = g_Difficulty.GetLevel();
  }
  void TearDown() override {
    g_Difficulty.SetLevel(savedDifficulty_);
    ResetCheatSettings();
    ClearSquadStartSnapshot();
    UnitsTestWorld::TearDown();
  }
  CWeapon* Hold(CHLOGrunt* s, const char* record) {
    CWeapon* w = AsWeapon(s->CreateInventoryItem(FindStats(record, STATS_WEAPON), 1));
    if (w != nullptr) s->SelectItem(w, true);
    return w;
  }
  std::uint32_t savedDifficulty_ = 1;
};

// --- Skill modifiers --------------------------------------------------------------------

TEST_F(GruntExperienceTest, TheModifierReadsTheLevelRowOrTheRowRaisedByTheSkillOfTheItemInHand) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);  // rifle skill (SMG/ASSAULT RIFLE) at level 3
  ASSERT_NE(s, nullptr);
  ASSERT_NE(Hold(s, "Rifle"), nullptr);
  s->statsSkillB = 0.8f;
  s->SetExperienceLevel(9);
  s->SetSkillLevel(1, 4);  // the rifle skill (mask 2) at the top: bonus 5
  EXPECT_EQ(s->GetItemSkill(), static_cast<std::uint32_t>(SKILL_SMG_ASSAULT_RIFLE));
  struct Case {
    int index;
    float expected;
  } cases[] = {
      {1, 10.0f * Row(9, 1)},
      {2, 10.0f * Row(9, 2) * 0.8f},  // and the soldier's own factor
      {3, 10.0f * Row(9, 3)},
      {4, 10.0f * Row(14, 4)},  // level 9 + 5 bonus rows: the table's last row
      {10, 10.0f * Row(14, 10)},
      {16, 10.0f * Row(14, 16)},
      {0, 10.0f},  // any other index: the value unchanged
      {17, 10.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(s->GetSkillModifier(c.index, 10.0f), c.expected) << c.index;
  EXPECT_NE(Row(14, 10), Row(9, 10)) << "the fixture's rows must differ";
  // Without the skill for what it holds the level row is read.
  CWeapon* pistol = Hold(s, "Pistol");
  ASSERT_NE(pistol, nullptr);
  EXPECT_EQ(s->GetItemSkill(), 0u);
  EXPECT_FLOAT_EQ(s->GetSkillModifier(10, 10.0f), 10.0f * Row(9, 10));
  // A skill at level 2 reads three rows up.
  Hold(s, "Rifle");
  s->SetExperienceLevel(4);
  s->SetSkillLevel(1, 2);
  EXPECT_FLOAT_EQ(s->GetSkillModifier(5, 10.0f), 10.0f * Row(7, 5));
}

// --- Recoil -------------------------------------------------------------------------------

TEST_F(GruntExperienceTest, RecoilNeverLeavesFiftyAndAnOutOfBoundsKickLandsOnItsOwnSide) {
  CHLOGrunt* s = MakeSoldier("EnemyGuard", 1);
  ASSERT_NE(s, nullptr);
  // Kicks far larger than the bound, in every direction, many times over.
  for (int i = 0; i < 400; ++i) {
    const float angle = static_cast<float>(i * 37 % 360);
    s->AddRecoil(60.0f + static_cast<float>(i % 5) * 20.0f, angle);
    ASSERT_LE(std::fabs(s->recoil.x), 50.0f) << i;
    ASSERT_LE(std::fabs(s->recoil.y), 50.0f) << i;
  }
  // Straight up (angle 180: direction (0, 1)) from a centred aim: 25 to 50.
  s->recoil = {};
  s->AddRecoil(400.0f, 180.0f);
  EXPECT_GE(s->recoil.y, 25.0f);
  EXPECT_LE(s->recoil.y, 50.0f);
  s->recoil = {};
  s->AddRecoil(400.0f, 0.0f);
  EXPECT_LE(s->recoil.y, -25.0f);
  EXPECT_GE(s->recoil.y, -50.0f);
}

TEST_F(GruntExperienceTest, AFriendMustSettleBelowTwoAndAHalfAnEnemyBelowFourTimesTheModifier) {
  CHLOGrunt* own = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* enemy = MakeSoldier("EnemyGuard", 1);
  ASSERT_TRUE(own && enemy);
  SetSidesHostile(0, 1, true);
  const float ownLimit = own->GetSkillModifier(6, 2.5f);
  const float enemyLimit = enemy->GetSkillModifier(6, 4.0f);
  struct Case {
    CHLOGrunt* s;
    float length;
    bool settled;
  } cases[] = {
      {own, ownLimit * 0.99f, true}, {own, ownLimit, false},
      {enemy, enemyLimit * 0.99f, true}, {enemy, enemyLimit, false},
  };
  for (const Case& c : cases) {
    c.s->recoil = {c.length * 0.6f, c.length * 0.8f, 0.0f};
    EXPECT_EQ(c.s->IsRecoilSettled(), c.settled) << c.length;
  }
  EXPECT_GT(enemyLimit, ownLimit);
}

TEST_F(GruntExperienceTest, TheRecoilFollowsItsTargetWhichReturnsToZeroFromOneHundredAndFiftyMsAfterAShot) {
  CHLOGrunt* s = MakeSoldier("EnemyGuard", 1);
  ASSERT_NE(s, nullptr);
  s->lastFiredTime = 10000;
  s->recoilTarget[0] = 20.0f;
  s->recoil = {0.0f, 0.0f, 0.0f};
  SetTime(10149);  // within 150 ms: the target holds
  s->SettleRecoil();
  EXPECT_FLOAT_EQ(s->recoilTarget[0], 20.0f);
  EXPECT_GT(s->recoil.x, 0.0f);
  EXPECT_LE(s->recoil.x, 20.0f);
  SetTime(10150);
  s->SettleRecoil();
  EXPECT_LT(s->recoilTarget[0], 20.0f);
  for (int i = 0; i < 200; ++i) {
    SetTime(10200 + static_cast<std::uint32_t>(i) * 33);
    s->SettleRecoil();
  }
  EXPECT_FLOAT_EQ(s->recoilTarget[0], 0.0f);
  EXPECT_FLOAT_EQ(s->recoil.x, 0.0f);
}

TEST_F(GruntExperienceTest, TheLegsGatherSpeedUpToTheStatesSpeedAndAnEnemysAnimationFollowsIt) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(s, nullptr);
  s->SetMovementState(MS_WALK);
  s->speed = 0.0f;
  s->UpdateMoveSpeed(195.0f);
  EXPECT_GT(s->speed, 0.0f);
  EXPECT_LT(s->speed, s->maxSpeed);
  for (int i = 0; i < 200; ++i) s->UpdateMoveSpeed(195.0f);
  EXPECT_FLOAT_EQ(s->speed, s->maxSpeed);
  EXPECT_FLOAT_EQ(s->maxSpeed, 130.0f * s->moveSpeedFactor);
  // Standing still: the maximum is 0 and the speed with it.
  s->SetMovementState(MS_STAND_IDLE);
  s->UpdateMoveSpeed(0.0f);
  EXPECT_FLOAT_EQ(s->speed, 0.0f);
}

// The walk's top speed is the walk state's (130) times the soldier's own
// factor: by his role for the squad, drawn from 0.9 to 1.05 for an enemy; in
// a network game every soldier walks at the state's speed.  A respawn keeps
// the same pace.
TEST_F(GruntExperienceTest, EachSoldierWalksAtHisOwnPaceOutsideANetworkGame) {
  struct Case {
    const char* kind;
    int side;
    int networkRole;  // 0 none, 1 host, 2 client
    float low, high;  // the top speed's factor
  };
  const Case cases[] = {
      {"SquadRifleman", 0, 0, 1.025f, 1.025f}, {"SquadSniper", 0, 0, 1.05f, 1.05f},
      {"SquadHeavy", 0, 0, 0.95f, 0.95f},      {"SquadEngineer", 0, 0, 1.1f, 1.1f},
      {"EnemyGuard", 1, 0, 0.9f, 1.05f},       {"SquadEngineer", 0, 1, 1.0f, 1.0f},
      {"SquadHeavy", 0, 2, 1.0f, 1.0f},        {"EnemyGuard", 1, 1, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " network role " + std::to_string(c.networkRole));
    MPSetTestRole(c.networkRole);
    CHLOGrunt* s = MakeSoldier(c.kind, c.side);
    ASSERT_NE(s, nullptr);
    for (int life = 0; life < 2; ++life) {
      if (life == 1) s->ResetToSpawn();
      s->SetMovementState(MS_WALK);
      s->speed = 0.0f;
      for (int i = 0; i < 200; ++i) s->UpdateMoveSpeed(195.0f);
      EXPECT_FLOAT_EQ(s->speed, s->maxSpeed);
      EXPECT_GE(s->maxSpeed, 130.0f * c.low - 1e-3f) << "life " << life;
      EXPECT_LE(s->maxSpeed, 130.0f * c.high + 1e-3f) << "life " << life;
    }
    MPSetTestRole(0);
  }
}

// --- Experience ---------------------------------------------------------------------------

TEST_F(GruntExperienceTest, PointsAreScaledByDifficultyTruncatedAndNeverLost) {
  struct Case {
    std::uint32_t difficulty;
    int level;
    int amount;
    int pending;
  } cases[] = {
      {0, 0, 1, 1},      // 0.9 truncates to 0, which still counts one
      {0, 0, 10, 9},
      {1, 0, 10, 10},
      {2, 0, 10, 11},
      {2, 0, 5, 5},      // 5.5 truncates
      {0, 0, -1, -1},    // -0.9 truncates to 0, which counts minus one
      {1, 9, 50, 0},     // the top level takes no more
      {1, 9, -50, -50},  // but still loses
      {7, 0, 10, 10},    // an unknown difficulty counts as 1.0
  };
  for (const Case& c : cases) {
    CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
    ASSERT_NE(s, nullptr);
    g_Difficulty.SetLevel(c.difficulty);
    s->SetExperienceLevel(c.level);
    s->AddExperiencePoints(c.amount);
    EXPECT_EQ(s->experiencePoints, c.pending) << "difficulty " << c.difficulty << " amount " << c.amount;
  }
}

TEST_F(GruntExperienceTest, ApplyingRaisesAtMostOneLevelACall) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(s, nullptr);
  g_Difficulty.SetLevel(1);
  s->SetExperienceLevel(2);
  const std::int32_t level2 = s->experienceValue;
  const std::int32_t level3 = static_cast<std::int32_t>(Row(3, 0));
  const std::int32_t level5 = static_cast<std::int32_t>(Row(5, 0));
  EXPECT_EQ(level2, static_cast<std::int32_t>(Row(2, 0)));
  // Enough for level 5: one level, and the total stops at level 3's start.
  s->experiencePoints = level5 - level2;
  s->ApplyExperience(100000);
  EXPECT_EQ(s->experienceLevel, 3);
  EXPECT_EQ(s->experienceValue, level3);
  EXPECT_EQ(s->experiencePoints, 0);
  // The maximum cuts what is applied; a level not reached keeps the level.
  s->experiencePoints = 1000;
  s->ApplyExperience(10);
  EXPECT_EQ(s->experienceValue, level3 + 10);
  EXPECT_EQ(s->experienceLevel, 3);
  // Nothing below one point.
  s->experiencePoints = 0;
  s->ApplyExperience(100000);
  EXPECT_EQ(s->experienceValue, level3 + 10);
  // Setting a level clamps and sets the total to its start.
  s->SetExperienceLevel(12);
  EXPECT_EQ(s->experienceLevel, 9);
  EXPECT_EQ(s->experienceValue, static_cast<std::int32_t>(Row(9, 0)));
}

TEST_F(GruntExperienceTest, SkillsAreAddressedBySingleBitMasksAndMedalsRaiseTheBestSkillBelowTheTop) {
  CHLOGrunt* s = MakeSoldier("SquadEngineer", 0);  // COMBAT ENG 4, MEDIC 2
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetSkillLevelByMask(SKILL_COMBAT_ENG), 4);
  EXPECT_EQ(s->GetSkillLevelByMask(SKILL_MEDIC), 2);
  EXPECT_EQ(s->GetSkillLevelByMask(SKILL_SNIPER), 0) << "not held";
  EXPECT_EQ(s->GetSkillLevelByMask(SKILL_MEDIC | SKILL_COMBAT_ENG), 0) << "not a single bit";
  EXPECT_EQ(s->GetSkillLevel(11), 0);
  s->SetSkillLevel(-1, 3);  // ignored
  s->RaiseSkill(SKILL_COMBAT_ENG);
  EXPECT_EQ(s->GetSkillLevelByMask(SKILL_COMBAT_ENG), 4) << "4 is the top";
  // The medal raises the best skill below 4: medic.
  s->AwardMedals(0x4, 1);
  EXPECT_EQ(s->medals[0], 0x4u);
  EXPECT_EQ(s->GetSkillLevelByMask(SKILL_MEDIC), 3);
  // A forward observer at 3 too: the tie goes to the first in mask order.
  s->skillMask |= SKILL_FORWARD_OBSERVER;
  s->SetSkillLevel(10, 3);
  s->AwardMedals(0x8, 1);
  EXPECT_EQ(s->GetSkillLevelByMask(SKILL_MEDIC), 4);
  EXPECT_EQ(s->GetSkillLevelByMask(SKILL_FORWARD_OBSERVER), 3);
  // All held skills at the top: the medal raises nothing.
  s->SetSkillLevel(10, 4);
  s->AwardMedals(0x10, 1);
  EXPECT_EQ(s->GetSkillLevelByMask(SKILL_FORWARD_OBSERVER), 4);
  EXPECT_EQ(s->medals[0], 0x1Cu);
}

TEST_F(GruntExperienceTest, TheFiveSavedWordsComeBackAndTheResultsCompareWithTheMissionsStart) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* enemy = MakeSoldier("EnemyGuard", 1);
  ASSERT_TRUE(s && enemy);
  s->SetExperienceLevel(3);
  s->experiencePoints = 77;
  s->medals[0] = 0x5;
  s->medals[1] = 0x123;
  std::int32_t words[5];
  s->SaveExperience(words);
  CHLOGrunt* copy = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(copy, nullptr);
  copy->LoadExperience(words);
  std::int32_t again[5];
  copy->SaveExperience(again);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(again[i], words[i]) << i;

  // The mission's start: rank 2, medals 0x5, level 3.  (Ids of their own:
  // this world files the soldiers without them.)
  s->Id = 41;
  copy->Id = 42;
  enemy->Id = 43;
  s->rank = 2;
  CHLOGrunt* squad[kSquadSnapshotSlots] = {s, nullptr, nullptr, nullptr};
  TakeSquadStartSnapshot(squad);
  EXPECT_FALSE(s->WasPromoted());
  EXPECT_EQ(s->GetNewMedals(), 0u);
  EXPECT_FALSE(s->HasGainedExperienceLevel());
  s->rank = 3;
  s->medals[0] |= 0x40;
  s->SetExperienceLevel(4);
  s->RaiseSkill(SKILL_SMG_ASSAULT_RIFLE);
  EXPECT_TRUE(s->WasPromoted());
  EXPECT_EQ(s->GetNewMedals(), 0x40u);
  EXPECT_TRUE(s->HasGainedExperienceLevel());
  EXPECT_TRUE(s->HasGainedSkillLevel(1));
  EXPECT_FALSE(s->HasGainedSkillLevel(0));
  // Not in the snapshot, or not of the local side: nothing.
  enemy->rank = 5;
  EXPECT_FALSE(enemy->WasPromoted());
  EXPECT_FALSE(copy->HasGainedExperienceLevel());
}

TEST_F(GruntExperienceTest, TheEffectiveLevelTakesTheCheatsBonusForFriendsAndZeroForEnemies) {
  CHLOGrunt* own = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* enemy = MakeSoldier("EnemyGuard", 1);
  ASSERT_TRUE(own && enemy);
  SetSidesHostile(0, 1, true);
  own->SetExperienceLevel(7);
  enemy->SetExperienceLevel(6);
  SetPlayerSkillBonus(4);
  EXPECT_EQ(own->GetEffectiveExperienceLevel(), 9) << "capped at 9";
  EXPECT_EQ(enemy->GetEffectiveExperienceLevel(), 6);
  SetEnemySkillZero(1);
  EXPECT_EQ(enemy->GetEffectiveExperienceLevel(), 0);
}

TEST_F(GruntExperienceTest, DesignatedTargetsGivePointsOnlyForSoldiersVehiclesAndFeatures) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* guard = MakeSoldier("EnemyGuard", 1);
  ASSERT_TRUE(s && guard);
  g_Difficulty.SetLevel(1);
  const std::int32_t value = static_cast<std::int16_t>(static_cast<const HumanStats*>(guard->Stats)->Value9);
  s->AwardTargetExperience(guard);
  EXPECT_EQ(s->experiencePoints, value);
  // An item (kind 5) gives nothing, even when its record's words are set.
  CWeapon* rifle = AsWeapon(s->CreateInventoryItem(FindStats("Rifle", STATS_WEAPON), 1));
  ASSERT_NE(rifle, nullptr);
  s->AwardTargetExperience(rifle);
  s->AwardTargetExperience(nullptr);
  EXPECT_EQ(s->experiencePoints, value);
}

TEST_F(GruntExperienceTest, APlayersSilentKillIsToldOnTheHudWithItsPointsAndSound) {
  CScreen2D overlay;
  CScreen2D* previous = g_Screen2D;
  g_Screen2D = &overlay;
  g_Difficulty.SetLevel(1);
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* guard = MakeSoldier("SquadRifleman", 1);  // a kind with a score, on the enemy side
  ASSERT_TRUE(s && guard);
  guard->health = 0.0f;
  guard->alertness = PASSIVE;
  ASSERT_GT(StatsScore(guard->Stats), 0);
  // Without a player nothing is told.
  s->AwardKill(nullptr, true, guard);
  EXPECT_FALSE(overlay.Message.On);
  EXPECT_EQ(s->experiencePoints, 0);
  g_LocalPlayers.Add();
  s->player = g_LocalPlayers.Get(0);
  const std::size_t sounds = sound_->PlayLog().size();
  s->AwardKill(nullptr, true, guard);
  s->player = nullptr;
  g_LocalPlayers.RemoveAll();
  g_Screen2D = previous;
  EXPECT_EQ(s->experiencePoints, 2 * StatsScore(guard->Stats)) << "twice for a passive victim";
  EXPECT_TRUE(overlay.Message.On);
  EXPECT_EQ(overlay.Message.Duration, 3000u);
  EXPECT_EQ(std::string(overlay.Message.Text).rfind(std::string(s->GetName()) + " : ", 0), 0u) << overlay.Message.Text;
  ASSERT_EQ(sound_->PlayLog().size(), sounds + 1);
  EXPECT_EQ(sound_->PlayLog().back().event, 3284);
}

// A victim that knows of anyone, in whichever of its three awareness slots,
// was no unaware kill; and an enemy that knows of anyone but has not chosen
// a target searches the wider marker radius.
TEST_F(GruntExperienceTest, KnowingOfSomeoneInAnyAwarenessSlotCountsAsAware) {
  g_Difficulty.SetLevel(1);
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* guard = MakeSoldier("SquadRifleman", 1);
  CHLOGrunt* seen = MakeSoldier("SquadRifleman", 0);
  ASSERT_TRUE(s && guard && seen);
  ASSERT_GT(StatsScore(guard->Stats), 0);
  g_LocalPlayers.Add();
  s->player = g_LocalPlayers.Get(0);
  const struct {
    const char* what;
    int slot;  // the awareness slot holding someone, -1 none
    bool aware;
  } cases[] = {{"knows nobody", -1, false}, {"first slot", 0, true}, {"second slot", 1, true}, {"third slot", 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (UnitAwareness& a : guard->awareness) a = UnitAwareness{};
    if (c.slot >= 0) guard->awareness[c.slot].Target = seen;
    guard->currentTarget = nullptr;
    guard->health = 100.0f;
    const float radius = guard->GetMarkerSearchRadius();
    if (c.aware) {
      EXPECT_GE(radius, 150.0f);
      EXPECT_LT(radius, 200.0f);
    } else {
      EXPECT_EQ(radius, 100.0f);
    }
    guard->health = 0.0f;
    guard->alertness = PASSIVE;
    s->experiencePoints = 0;
    s->AwardKill(nullptr, true, guard);
    EXPECT_EQ(s->experiencePoints, c.aware ? 0 : 2 * StatsScore(guard->Stats));
  }
  s->player = nullptr;
  g_LocalPlayers.RemoveAll();
}

}  // namespace
