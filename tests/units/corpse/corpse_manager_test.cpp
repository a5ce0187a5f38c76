// The corpse pool: holders by death state, corpses taken in turn (the
// seventeenth death reuses the first), the fade 30 s after creation (or the
// hold time) over 5 s and the removal, random picks and blood pools.
#include <gtest/gtest.h>

#include "units/corpse/corpse.h"
#include "units/corpse/corpse_manager.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_frame_links.h"
#include "units/units_test_world.h"
#include "world/objects/chlo_manager.h"

namespace {

// Runs a corpse pool through its life without drawing a frame: a soldier is killed, his body is
// handed to MakeCorpse, the clock is moved, and Update or a pick shows what became of it. The
// fixture owns the pool, fills it once the stats are loaded and empties it before the world is
// taken down. Times are in milliseconds and are set by the tests, so the ages of corpses are
// exact. The last test also lends the pool to the soldiers' corpse links through g_CorpseManager.
class CorpseManagerTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(corpses_.Create(kCorpseCount));
  }
  // The corpses are filed with the world's object manager, so the pool has to let go of them
  // before the base class takes the world down.
  void TearDown() override {
    corpses_.Destroy();
    UnitsTestWorld::TearDown();
  }
  // One point more than the health he has makes the blow fatal whatever the stats give him. The
  // checks are EXPECT because ASSERT cannot be used in a function that returns a value, so null
  // can come back.
  CHLOGrunt* Dead(int side = 1) {
    CHLOGrunt* s = MakeSoldier("EnemyGuard", side);
    EXPECT_NE(s, nullptr);
    if (s != nullptr) s->TakeDamage(s->health + 1.0f, nullptr);
    return s;
  }
  CorpseManager corpses_;
};

TEST_F(CorpseManagerTest, DeathStatesChooseTheirHolder) {
  const struct {
    int holder;
    std::vector<int> states;
  } rows[] = {
      {0, {25, 27, 42, 46, 103}}, {1, {28, 44, 45, 47, 93, 104}}, {2, {30, 43, 48, 49, 94, 95, 96, 105}},
      {3, {29, 55, 106}},         {4, {31, 32, 33, 34}},          {5, {85}},
      {-1, {0, 9, 26, 35, 41, 86, 102, 107, -1, 1000}},
  };
  // The -1 row holds states just outside and between the listed ones, such as 26 between 25 and
  // 27, to show that a gap is not taken into its neighbour's holder.
  for (const auto& r : rows)
    for (int s : r.states) EXPECT_EQ(CorpseHolderForState(s), r.holder) << s;
}

TEST_F(CorpseManagerTest, ThePoolHoldsSixteenCorpsesAndTheSeventeenthDeathReusesTheFirst) {
  ASSERT_EQ(corpses_.Count(), kCorpseCount);
  for (int i = 0; i < corpses_.Count(); ++i) {
    CHLOCorpse* c = corpses_.Corpse(i);
    EXPECT_EQ(c->Kind, HLO_CORPSE);
    EXPECT_EQ(c->Flags & HLOF_ACTIVE, 0u) << "pooled corpses are inactive";
    EXPECT_EQ(g_HLOManager->FindByIdSlow(c->Id), c) << "filed by the object manager";
  }
  std::vector<CHLOCorpse*> made;
  for (int i = 0; i < kCorpseCount + 1; ++i) {
    // The deaths are 100 ms apart, so the last one (i = 16) falls at 1000 + 1600 = 2600, the
    // creation time checked below.
    SetTime(1000 + 100 * static_cast<std::uint32_t>(i));
    CHLOGrunt* s = Dead();
    // The states run from 25 to 34 and begin again. State 26 has no holder, yet a corpse must
    // still be made for it, with holder -1.
    made.push_back(corpses_.MakeCorpse(s, 25 + (i % 10), 1, nullptr));
    ASSERT_NE(made.back(), nullptr);
    EXPECT_EQ(made.back()->soldierId, s->Id);
    EXPECT_EQ(made.back()->deathState, 25 + (i % 10));
    EXPECT_EQ(made.back()->holder, CorpseHolderForState(25 + (i % 10)));
    EXPECT_NE(made.back()->Flags & HLOF_ACTIVE, 0u);
  }
  EXPECT_EQ(made[16], made[0]);
  for (int i = 1; i < 16; ++i) EXPECT_NE(made[i], made[0]) << i;
  EXPECT_EQ(made[16]->creationTime, 2600u) << "restarted for the new body";
  EXPECT_EQ(made[16]->alpha, 1.0f);
}

// The order of the steps matters, since the Update at 30001 starts the fade and the later ones
// measure from there. At 32500 the fade is 2499 ms old, so alpha is 1 - 2499/5000 = 0.5002, within
// the tolerance. At 35001 exactly 5000 ms have passed and the corpse is clear but still active;
// one millisecond more removes it.
TEST_F(CorpseManagerTest, ACorpseFadesThirtySecondsAfterItWasMadeAndGoesFiveLater) {
  SetTime(10000);
  CHLOCorpse* c = corpses_.MakeCorpse(Dead(), 25, 1, nullptr);
  ASSERT_NE(c, nullptr);
  const struct {
    std::uint32_t after;
    bool active;
    float alpha;
  } steps[] = {{29999, true, 1.0f}, {30001, true, 1.0f}, {32500, true, 0.5f}, {35001, true, 0.0f}, {35002, false, -1}};
  for (const auto& s : steps) {
    SetTime(10000 + s.after);
    corpses_.Update();
    EXPECT_EQ((c->Flags & HLOF_ACTIVE) != 0, s.active) << s.after;
    if (s.active) {
      EXPECT_NEAR(c->alpha, s.alpha, 0.001f) << s.after;
    }
  }
  EXPECT_EQ(c->fadeStart, 0u);
}

TEST_F(CorpseManagerTest, AHoldTimeDelaysTheFade) {
  SetTime(10000);
  CHLOCorpse* c = corpses_.MakeCorpse(Dead(), 25, 1, nullptr);
  // The hold is a point on the clock, not a length of time. The 30 s count from it, so the fade
  // may start only after 55000.
  c->holdTime = 25000;
  SetTime(50000);  // 40 s after creation, 25 s after the hold
  corpses_.Update();
  EXPECT_EQ(c->fadeStart, 0u);
  SetTime(55001);
  corpses_.Update();
  EXPECT_EQ(c->fadeStart, 55001u);
}

TEST_F(CorpseManagerTest, RandomPicksKeepToTheKindAndBloodAndPoolsTakeTheirSize) {
  SetTime(5000);
  CHLOCorpse* a = corpses_.MakeCorpse(Dead(), 25, 1, nullptr);
  CHLOCorpse* b = corpses_.MakeCorpse(Dead(), 25, 2, nullptr);
  EXPECT_EQ(corpses_.PickRandom(3, false), nullptr);
  // The pick is random, so it is repeated to make a wrong choice among the two bodies likely to
  // show.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(corpses_.PickRandom(2, false), b);
  // Each body left a small pool under it.
  ASSERT_EQ(corpses_.BloodPools().size(), 2u);
  EXPECT_EQ(corpses_.PickRandom(1, true), a);
  // With the flag cleared the same body no longer answers a pick that asks for blood, though it is
  // still active and of kind 1.
  a->hasBloodPool = 0;
  EXPECT_EQ(corpses_.PickRandom(1, true), nullptr);
  // The first argument is kept as the pool's Corpse, here the place of b, and the last asks for
  // the large size. This pool comes third, after the two the bodies left, hence index 2 below.
  corpses_.AddBloodPool(1, b->bodyPosition, {0.0f, 45.0f, 0.0f}, true);
  const BloodPool& small = corpses_.BloodPools()[0];
  const BloodPool& large = corpses_.BloodPools()[2];
  EXPECT_EQ(small.Corpse, 0);
  EXPECT_EQ(large.Corpse, 1);
  EXPECT_GE(small.Radius, 50.0f);
  EXPECT_LE(small.Radius, 75.0f);
  EXPECT_GE(large.Radius, 100.0f);
  EXPECT_LE(large.Radius, 150.0f);
  EXPECT_EQ(small.Fade[0], 10.0f);
  EXPECT_EQ(large.Fade[0], 20.0f);
  EXPECT_EQ(small.Position.y, a->bodyPosition.y + 50.0f);
  EXPECT_EQ(large.Heading, 45.0f);
  EXPECT_EQ(small.Colour, 0xcc4c4c4cu);
}

// The soldier's corpse links (what a guard's senses ask of the corpse list):
// a body with blood of the kind, its side and its killer by id; a killer that
// went away is none; once found the body forgets its killer and keeps the time.
TEST_F(CorpseManagerTest, TheCorpseLinksNameSideAndKillerUntilTheBodyIsFound) {
  // The global is borrowed so that the links search this test's pool, and is put back at the end.
  CorpseManager* saved = g_CorpseManager;
  g_CorpseManager = &corpses_;
  InstallGruntItemLinks();
  const GruntFrameLinks& links = GruntLinks();
  ASSERT_NE(links.PickCorpse, nullptr);
  ASSERT_NE(links.CorpseFound, nullptr);
  CHLOGrunt* killer = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* victim = MakeSoldier("EnemyGuard", 1);
  ASSERT_NE(killer, nullptr);
  ASSERT_NE(victim, nullptr);
  // The corpse names its killer by id, so the two soldiers need ids of their own for the lookup to
  // find the right one.
  killer->Id = manager_->NextFreeId();  // the level hands out ids
  victim->Id = manager_->NextFreeId();
  victim->TakeDamage(victim->health + 1.0f, killer);
  CHLOCorpse* body = corpses_.MakeCorpse(victim, 25, 1, nullptr);
  ASSERT_NE(body, nullptr);
  CHLO* corpse = nullptr;
  CHLO* named = nullptr;
  // No side is -1, so the 1 found later must have been written by the pick.
  int side = -1;
  ASSERT_TRUE(links.PickCorpse(1, &corpse, &side, &named));
  EXPECT_EQ(corpse, body);
  EXPECT_EQ(side, 1);
  EXPECT_EQ(named, killer);
  EXPECT_FALSE(links.PickCorpse(2, &corpse, &side, &named)) << "no body of that kind";
  // Found: the killer is forgotten, the time kept.
  links.CorpseFound(body, 4321);
  EXPECT_EQ(body->foundTime, 4321u);
  ASSERT_TRUE(links.PickCorpse(1, &corpse, &side, &named));
  EXPECT_EQ(named, nullptr);
  // A killer deleted after the kill is named by nobody.
  corpses_.DeactivateAll();
  CHLOGrunt* other = MakeSoldier("EnemyGuard", 1);
  ASSERT_NE(other, nullptr);
  CHLOGrunt* goneKiller = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(goneKiller, nullptr);
  goneKiller->Id = manager_->NextFreeId();
  other->TakeDamage(other->health + 1.0f, goneKiller);
  CHLOCorpse* second = corpses_.MakeCorpse(other, 25, 1, nullptr);
  ASSERT_NE(second, nullptr);
  // The killer goes after the corpse was made, so the body still holds his id, but the id no
  // longer leads to an object.
  manager_->DeleteObject(goneKiller);
  ASSERT_TRUE(links.PickCorpse(1, &corpse, &side, &named));
  EXPECT_EQ(corpse, second);
  EXPECT_EQ(named, nullptr);
  g_CorpseManager = saved;
}

}  // namespace
