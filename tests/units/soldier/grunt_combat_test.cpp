// Combat operations: the lob's launch angles and the healing of pending
// health.
#include <gtest/gtest.h>

#include <cmath>

#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "units/base/side_hostility.h"
#include "units/damage/damage.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"

namespace {

TEST(SolveLobAngle, GivesTheLowAngleFirstAndFailsOutOfReach) {
  float a[2] = {};
  // Level ground at the best range v^2/g: one angle, 45 degrees.
  const float v = 980.0f, g = 981.0f;
  ASSERT_EQ(SolveLobAngle({0, 0, 0}, {v * v / g, 0, 0}, v, g, a), 1);
  EXPECT_NEAR(a[0], 45.0f, 0.1f);
  EXPECT_NEAR(a[1], 45.0f, 0.1f);
  // Nearer: two angles, low then high, both landing on the point.
  ASSERT_EQ(SolveLobAngle({0, 0, 0}, {500.0f, 0, 0}, v, g, a), 1);
  EXPECT_LT(a[0], a[1]);
  for (float angle : {a[0], a[1]}) {
    const float r = angle * 3.14159265f / 180.0f;
    EXPECT_NEAR(v * v * std::sin(2.0f * r) / g, 500.0f, 1.0f) << angle;
  }
  // Beyond reach, and straight above or below.
  EXPECT_EQ(SolveLobAngle({0, 0, 0}, {v * v / g + 10.0f, 0, 0}, v, g, a), 0);
  ASSERT_EQ(SolveLobAngle({0, 0, 0}, {0, 300.0f, 0}, v, g, a), 1);
  EXPECT_FLOAT_EQ(a[0], 90.0f);
  ASSERT_EQ(SolveLobAngle({0, 0, 0}, {0, -300.0f, 0}, v, g, a), 1);
  EXPECT_FLOAT_EQ(a[0], -90.0f);
}

class GruntCombatTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
  }
};

TEST_F(GruntCombatTest, PendingHealingHealsOnlyWhatIsPendingAndOnlyWhileSomethingIs) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(s, nullptr);
  const float max = s->GetMaxHealth();
  s->health = max * 0.5f;
  // Nothing pending: a long gap heals nothing.
  s->lastHealingTime = 1000;
  SetTime(61000);
  s->ApplyPendingHealing();
  EXPECT_FLOAT_EQ(s->health, max * 0.5f);
  // 7.5 a second while pending.
  s->pendingHealing = 20.0f;
  SetTime(62000);
  s->ApplyPendingHealing();
  EXPECT_NEAR(s->health, max * 0.5f + 7.5f, 0.01f);
  EXPECT_NEAR(s->pendingHealing, 12.5f, 0.01f);
  // A long gap heals no more than is left.
  SetTime(122000);
  s->ApplyPendingHealing();
  EXPECT_NEAR(s->health, max * 0.5f + 20.0f, 0.01f);
  EXPECT_FLOAT_EQ(s->pendingHealing, 0.0f);
}

// A guard opening fire on a squad soldier for the first time hunts him, but
// not while the game-wide switch holds the soldiers back from answering.
TEST_F(GruntCombatTest, AGuardOpeningFireHuntsItsTargetUnlessTheAIIsHeldBack) {
  SetSidesHostile(0, 1, true);
  SetSidesHostile(1, 0, true);
  SetTime(10000);
  for (const bool hold : {false, true}) {
    SCOPED_TRACE(hold ? "held back" : "not held back");
    SetAIHoldSwitch(hold ? 1 : 0);
    CHLOGrunt* guard = MakeSoldier("EnemyGuard", 1, CVector3{0.0f, 0.0f, 0.0f});
    CHLOGrunt* target = MakeSoldier("SquadRifleman", 0, CVector3{0.0f, 0.0f, 800.0f});
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(target, nullptr);
    CWeapon* rifle = AsWeapon(guard->CreateInventoryItem(FindStats("Rifle", STATS_WEAPON), 3));
    ASSERT_NE(rifle, nullptr);
    guard->SelectItem(rifle, true);
    guard->unitFlags |= UNITF_AI_ON;
    guard->AddToAwareness(target, 1);
    for (UnitAwareness& a : guard->awareness)
      if (a.Target == target) a.Level = 2.0f;
    guard->currentTarget = target;
    ASSERT_NE(guard->order, HUNT_ENEMY);
    guard->ShootDecision(rifle);
    EXPECT_EQ(target->shotAt, 1u) << "the target is marked as shot at either way";
    EXPECT_EQ(guard->order == HUNT_ENEMY, !hold);
  }
  SetAIHoldSwitch(0);
}

TEST_F(GruntCombatTest, TheAimPointChangesNoFasterThanTheExperienceLevelAllows) {
  struct Case {
    int level;
    std::uint32_t delay;
  } cases[] = {{0, 1000}, {9, 100}};
  for (const Case& c : cases) {
    CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
    ASSERT_NE(s, nullptr);
    s->SetExperienceLevel(c.level);
    s->visibleJoints = 0xFFC00u;  // points 10 to 19 seen
    s->targetJoint = 10;
    s->searchJoint = 1;
    s->nextAimChangeTime = 0;
    SetTime(20000);
    s->UpdateAimJoint();
    EXPECT_EQ(s->targetJoint, 11) << "the next visible point above";
    SetTime(20000 + c.delay);
    s->UpdateAimJoint();
    EXPECT_EQ(s->targetJoint, 11) << "level " << c.level << " waits " << c.delay;
    SetTime(20001 + c.delay);
    s->UpdateAimJoint();
    EXPECT_EQ(s->targetJoint, 12) << c.level;
  }
  EXPECT_EQ(CHLOGrunt::AimDelayOfLevel(10), 50u);
  EXPECT_EQ(CHLOGrunt::AimDelayOfLevel(11), 0u);
  EXPECT_EQ(CHLOGrunt::AimDelayOfLevel(14), 0u);
}

TEST_F(GruntCombatTest, WithNoVisiblePointTheAimStaysAndAHiddenAimTakesTheTopVisiblePoint) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(s, nullptr);
  s->visibleJoints = 0;
  s->targetJoint = 7;
  SetTime(30000);
  s->UpdateAimJoint();
  EXPECT_EQ(s->targetJoint, 7);
  // The top point of the visible ones is taken when the aimed one is hidden.
  s->visibleJoints = (1u << 3) | (1u << 17);
  s->UpdateAimJoint();
  EXPECT_EQ(s->targetJoint, 17);
}

}  // namespace
