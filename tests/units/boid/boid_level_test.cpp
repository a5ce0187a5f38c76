// Birds over the units level's tree line, struck by what the game fires:
// a soldier's rifle round and the camera's round each send the bird they
// strike tumbling.
#include <gtest/gtest.h>

#include <cstring>

#include "control/players/camera_projectile.h"
#include "units/boid/boid.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/effects/effect_pool.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"
#include "world/space/world_hit.h"

namespace {

// The sky over the tree line along the level's south edge.
constexpr int kBirdSkyRegion = 9;

bool NoCameraNearTheBirds(const CVector3&, float) { return false; }

class BoidLevelTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    // The flock holds still (no camera is near it): a bird stays where the
    // round is aimed.
    SetFlockCameraQuery(NoCameraNearTheBirds);
    flock_ = CreateFlock(kBirdSkyRegion, 3);
    ASSERT_NE(flock_, nullptr);
    for (CHLO* o = g_HLOManager->FirstActive(0, HLO_BOID); o != nullptr && bird_ == nullptr; o = o->Next)
      if (CHLOBoid* b = AsBoid(o); b != nullptr && b->flock == flock_) bird_ = b;
    ASSERT_NE(bird_, nullptr);
    RunFrames(2);
    ASSERT_FALSE(bird_->IsTumbling());
  }
  void TearDown() override {
    DestroyFlocks();
    SetFlockCameraQuery(nullptr);
    UnitsLevelTest::TearDown();
  }
  BoidFlock* flock_ = nullptr;
  CHLOBoid* bird_ = nullptr;
};

// A rifleman's round ends on a bird's body: the round's impact, as the
// effect pool ends it there, sends the bird tumbling.
TEST_F(BoidLevelTest, ABirdStruckByARifleRoundTumbles) {
  CHLOGrunt* shooter = Soldiers(0).at(0);
  ASSERT_NE(shooter, nullptr);
  CWeapon* rifle = shooter->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
  ASSERT_NE(rifle, nullptr);
  shooter->SelectItem(rifle, true);
  Put(shooter, bird_->position.x, bird_->position.z + 600.0f, 180.0f);
  CEffectInstance* round = rifle->TraceShot(shooter, nullptr, false);
  ASSERT_NE(round, nullptr);
  ASSERT_NE(round->OnFinish, nullptr);
  WorldHit hit;
  std::memset(&hit, 0, sizeof hit);
  hit.Hit = 1;
  hit.Instance = bird_->Instance;
  round->OnFinish(round, &hit);
  EXPECT_TRUE(bird_->IsTumbling());
}

// The camera's round striking a bird sends it tumbling: its impact, as the
// effect pool ends the round on the bird's body.
TEST_F(BoidLevelTest, ABirdStruckByTheCamerasRoundTumbles) {
  ASSERT_NE(g_EffectPool, nullptr);
  ASSERT_NE(bird_->Instance, nullptr);
  // A round on its way to the bird.
  EffectDesc desc;
  desc.Start = {bird_->position.x, bird_->position.y, bird_->position.z + 300.0f};
  desc.Target = bird_->position;
  desc.Kind = EFFECT_TO_TARGET;
  desc.Speed = kCameraProjectileSpeed;
  CEffectInstance* round = g_EffectPool->Spawn(desc);
  ASSERT_NE(round, nullptr);
  WorldHit hit;
  std::memset(&hit, 0, sizeof hit);
  hit.Hit = 1;
  hit.Instance = bird_->Instance;
  ApplyProjectileImpact(round, &hit);
  EXPECT_TRUE(bird_->IsTumbling());
}

}  // namespace
