// The in-game frame's near misses on the units level: a round of another side
// passing within 100 units of the player's soldier's head cracks where it
// passes (sound 3418, heard to 1000) and makes the music tense (kind 3); a
// round of his own side, or one passing farther off, does neither; nor does a
// round whose shooter was taken out of the world while it flew (it has no
// side any more, and nothing reaches for him); and a soldier who hears the
// noise of one who has gone does not reach for him either.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/frame/run_frame.h"
#include "shell/level/level_cycle.h"
#include "shell/program/game_start_fixture.h"
#include "sound/sound_manager.h"
#include "units/soldier/grunt.h"
#include "world/animation/anim_object.h"
#include "world/effects/effect_pool.h"
#include "world/effects/sphere_events.h"
#include "world/objects/chlo_manager.h"

namespace {

class NearMissFrame : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartLevel("-d Units.loa", 5));
    CLocalPlayer* player = g_LocalPlayers.Get(0);
    ASSERT_NE(player, nullptr);
    soldier_ = player->Soldier;
    ASSERT_NE(soldier_, nullptr);
    ASSERT_NE(g_SoundManager, nullptr);
    ASSERT_NE(g_EffectPool, nullptr);
  }
  // A soldier of the side asked for (the player's own, or another), not the player's.
  CHLOGrunt* SoldierOf(bool ownSide) const {
    for (int side = 0; side < g_HLOManager->Sides(); ++side) {
      if ((side == soldier_->Side) != ownSide) continue;
      for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next)
        if (o != soldier_) return static_cast<CHLOGrunt*>(o);
    }
    return nullptr;
  }
  // Fires a round from `owner` that crosses above the player's head at
  // `above` units, and runs the frames of its flight.  Answers the near-miss
  // sounds played.
  int FlyOver(CHLOGrunt* owner, float above, bool ownerGoes = false) {
    CVector3 head{};
    EXPECT_NE(soldier_->GetJointPoint(JOINT_HEAD, &head), 0);
    g_SoundManager->MusicIntensity().Reset();
    g_SoundManager->SetPlayLog(true);
    EffectDesc d;
    d.Kind = EFFECT_TO_TARGET;
    d.Start = CVector3{head.x - 600.0f, head.y + above, head.z};
    d.Target = CVector3{head.x + 600.0f, head.y + above, head.z};
    d.Speed = 3000.0f;
    d.Owner = owner;
    EXPECT_NE(g_EffectPool->Spawn(d), nullptr);
    if (ownerGoes) g_HLOManager->DeleteObject(owner);
    for (int i = 0; i < 30; ++i) RunFrame();
    int cracks = 0;
    for (const SoundPlayRecord& r : g_SoundManager->PlayLog())
      if (r.event == 3418) {
        ++cracks;
        EXPECT_TRUE(r.positional);
        EXPECT_EQ(r.range, 1000.0f);
        EXPECT_LT(std::fabs(r.position.x - head.x), 300.0f) << "where the round passed";
        EXPECT_EQ(r.position.y, head.y + above);
      }
    g_SoundManager->SetPlayLog(false);
    return cracks;
  }

  CHLOGrunt* soldier_ = nullptr;
};

}  // namespace

TEST_F(NearMissFrame, ARoundOfAnotherSidePassingByTheHeadCracksAndTensesTheMusic) {
  CHLOGrunt* enemy = SoldierOf(false);
  ASSERT_NE(enemy, nullptr);
  EXPECT_GE(FlyOver(enemy, 60.0f), 1);
  EXPECT_GT(g_SoundManager->MusicIntensity().GetContribution(3), 0.0f);
}

TEST_F(NearMissFrame, ARoundOfHisOwnSideOrOneFartherOffPassesUnheard) {
  struct Case {
    const char* what;
    bool ownSide;
    float above;
  } cases[] = {{"his own side's round", true, 60.0f}, {"a round 150 above his head", false, 150.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* owner = SoldierOf(c.ownSide);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(FlyOver(owner, c.above), 0);
    EXPECT_EQ(g_SoundManager->MusicIntensity().GetContribution(3), 0.0f);
  }
}

TEST_F(NearMissFrame, ARoundWhoseShooterIsGoneFliesByWithoutReachingForHim) {
  CHLOGrunt* enemy = SoldierOf(false);
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(FlyOver(enemy, 60.0f, true), 0);
  EXPECT_EQ(g_SoundManager->MusicIntensity().GetContribution(3), 0.0f);
}

TEST_F(NearMissFrame, ANoiseWhoseMakerIsGoneLeadsNobodyToHim) {
  CHLOGrunt* enemy = SoldierOf(false);
  CHLOGrunt* listener = SoldierOf(true);
  ASSERT_NE(enemy, nullptr);
  ASSERT_NE(listener, nullptr);
  ASSERT_NE(g_SphereEvents, nullptr);
  // A loud noise of the enemy's where the listener stands, then the enemy
  // is taken out of the world while it spreads.
  SphereEventDesc noise;
  noise.Centre = listener->GetPosition();
  noise.Duration = 2000;
  noise.MaxRadius = 3000.0f;
  noise.Source = enemy;
  noise.Priority = kSphereEventUrgent;
  ASSERT_EQ(SphereEventAdd(noise), 1);
  g_HLOManager->DeleteObject(enemy);
  for (int i = 0; i < 30; ++i) RunFrame();
  // The noise spread without a maker, and nobody took the one who is gone
  // for a target.
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next)
      EXPECT_NE(static_cast<CHLOGrunt*>(o)->currentTarget, static_cast<CHLO*>(enemy));
}

// A round of the player's soldier that passes by an enemy's head alerts him
// and sends him after the shooter: he takes the shooter into his awareness,
// and his hunt goes on through the thinks that follow against the shooter
// (or the target he took since): it does not end at his first think for
// want of a hunted object, sending him back to his waypoints.
TEST_F(NearMissFrame, AnEnemyARoundPassesByGoesOnHuntingWhomHeKnowsOf) {
  CHLOGrunt* enemy = SoldierOf(false);
  ASSERT_NE(enemy, nullptr);
  // He stands with his back to the player's soldier, far off: he cannot see him.
  CVector3 at = soldier_->GetPosition();
  at.x += 3000.0f;
  enemy->Instance->SetPosition(at, true);
  enemy->moveController.Position = at;
  enemy->CHLO::SetRotation(CVector3{0.0f, 90.0f, 0.0f});
  enemy->GetAnimObject()->InvalidatePose();
  enemy->GetAnimObject()->EvaluatePose();
  enemy->unitFlags |= UNITF_AI_ON;
  enemy->ClearAwareness();
  enemy->SetTarget(nullptr);
  enemy->alertness = SLEEPING;
  enemy->baseAlertness = SLEEPING;
  ASSERT_NE(enemy->order, HUNT_ENEMY);
  CVector3 head{};
  ASSERT_NE(enemy->GetJointPoint(JOINT_HEAD, &head), 0);
  EffectDesc d;
  d.Kind = EFFECT_TO_TARGET;
  d.Start = CVector3{head.x, head.y + 60.0f, head.z - 600.0f};
  d.Target = CVector3{head.x, head.y + 60.0f, head.z + 600.0f};
  d.Speed = 3000.0f;
  d.Owner = soldier_;
  ASSERT_NE(g_EffectPool->Spawn(d), nullptr);
  for (int i = 0; i < 30 && enemy->order != HUNT_ENEMY; ++i) RunFrame();
  ASSERT_EQ(enemy->order, HUNT_ENEMY);
  EXPECT_GE(enemy->alertness, ALERT);
  EXPECT_TRUE(enemy->IsAwareOf(soldier_));
  // Two seconds of thinks on, he still hunts the shooter.
  for (int i = 0; i < 60; ++i) RunFrame();
  // (Once he has turned he may see the shooter's squad mates too, and hunt
  // the one he took as his target.)
  EXPECT_EQ(enemy->order, HUNT_ENEMY);
  CHLO* hunted = enemy->GetHuntTarget();
  ASSERT_NE(hunted, nullptr);
  EXPECT_EQ(hunted->Side, soldier_->Side);
  EXPECT_TRUE(hunted == enemy->currentTarget || enemy->IsAwareOf(hunted));
}
