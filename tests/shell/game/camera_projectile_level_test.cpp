// The camera projectile on the units level as the program runs it: fired
// from local player 0's movie camera along its view, it strikes the soldier
// it meets lightly (damage kind 4) and alerts the place for two seconds;
// its impact callback carries code 101, so a round in flight at a save
// flies on with it after the load.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "control/player_camera.h"
#include "control/players/camera_projectile.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/screens/mission_record_link.h"
#include "menus/screens/saved_games_link.h"
#include "shell/frame/run_frame.h"
#include "shell/game/callback_code_table.h"
#include "shell/level/level_cycle.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/shell_state.h"
#include "units/damage/damage.h"
#include "units/soldier/grunt.h"
#include "world/cameras/movie_camera.h"
#include "world/cameras/movie_camera_record.h"
#include "world/effects/effect_pool.h"
#include "world/effects/sphere_events.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

class CameraRoundLevel : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartLevel("-d Units.loa", 5));
    player_ = g_LocalPlayers.Get(0);
    ASSERT_NE(player_, nullptr);
    ASSERT_NE(player_->camera, nullptr);
    manager_ = player_->camera->GetManager();
    ASSERT_NE(manager_, nullptr);
    camera_ = player_->camera->GetCamera();
    ASSERT_NE(manager_->GetCameraRecord(camera_), nullptr);
  }
  void TearDown() override {
    SetDamageTrace(nullptr);
    GameStart::TearDown();
  }
  // Puts the player's camera at `at`, looking along heading `yaw` and pitch
  // `pitch` (positive down), in the zone of `zoneOf`.
  void PoseCamera(const CVector3& at, float pitch, float yaw, CEnvInstance* zoneOf) {
    manager_->SetPosition(camera_, at);
    manager_->SetAngles(camera_, CVector3{pitch, yaw, 0.0f});
    manager_->SetZoneFromObject(camera_, zoneOf);
  }
  // A living enemy soldier on foot, or null.
  static CHLOGrunt* EnemyOnFoot() {
    for (int side = 0; side < 4; ++side) {
      if (side == g_HLOLocalSide) continue;
      for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next) {
        auto* s = static_cast<CHLOGrunt*>(o);
        if (s->health > 0.0f && s->vehicle == nullptr) return s;
      }
    }
    return nullptr;
  }
  static std::vector<CEffectInstance*> RoundsFlying() {
    std::vector<CEffectInstance*> rounds;
    for (int i = 0; i < g_EffectPool->GetCapacity(); ++i) {
      CEffectInstance* e = g_EffectPool->Get(i);
      if (e != nullptr && e->State == EFFECT_FLYING && e->OnFinish == &ApplyProjectileImpact) rounds.push_back(e);
    }
    return rounds;
  }
  // The alerts of the round's kind near `at`.
  static int AlertsNear(const CVector3& at) {
    int n = 0;
    for (int i = 0; g_SphereEvents != nullptr && i < g_SphereEvents->GetCapacity(); ++i) {
      const SphereEvent* e = g_SphereEvents->Get(i);
      if (e->State != SPHERE_EVENT_ACTIVE || e->MaxRadius != kCameraProjectileAlertRadius ||
          e->Duration != kCameraProjectileAlertMs || e->Source != nullptr)
        continue;
      const float dx = e->Centre.x - at.x, dz = e->Centre.z - at.z;
      if (dx * dx + dz * dz < 200.0f * 200.0f) ++n;
    }
    return n;
  }

  CLocalPlayer* player_ = nullptr;
  CMovieCamera* manager_ = nullptr;
  int camera_ = -1;
};

TEST_F(CameraRoundLevel, TheRoundLeavesTheCameraAlongItsViewAndStrikesTheSoldierItMeets) {
  CHLOGrunt* enemy = EnemyOnFoot();
  ASSERT_NE(enemy, nullptr);
  const CVector3 feet = enemy->GetPosition();
  // 300 behind him along z, chest high, looking level along +z at him.
  const CVector3 from{feet.x, feet.y + 100.0f, feet.z - 300.0f};
  PoseCamera(from, 0.0f, 0.0f, enemy->Instance);
  ASSERT_EQ(AlertsNear(feet), 0);
  DamageTrace trace;
  SetDamageTrace(&trace);
  const float healthBefore = enemy->health;

  CEffectInstance* round = player_->FireCameraProjectile();
  ASSERT_NE(round, nullptr);
  EXPECT_EQ(GetCallbackCodeOf(round->OnFinish), 101);
  EXPECT_EQ(round->Kind, EFFECT_THROWN);
  EXPECT_EQ(round->Flags & (EFF_COLLIDES | EFF_BOUNCES), EFF_COLLIDES | EFF_BOUNCES);
  EXPECT_NE(round->Flags & EFF_TIMED, 0u);
  EXPECT_EQ(round->TimeLimit, kCameraProjectileLifeMs);
  EXPECT_FLOAT_EQ(round->Speed, kCameraProjectileSpeed);
  EXPECT_NEAR(round->Start.x, from.x, 0.01f);
  EXPECT_NEAR(round->Start.y, from.y, 0.01f);
  EXPECT_NEAR(round->Start.z, from.z, 0.01f);

  for (int i = 0; i < 60 && !RoundsFlying().empty(); ++i) RunFrame();
  EXPECT_TRUE(RoundsFlying().empty()) << "the round ends";
  EXPECT_EQ(trace.Calls, 1) << "the soldier was struck once";
  EXPECT_EQ(trace.Kind, kCameraProjectileDamageKind);
  EXPECT_LT(enemy->health, healthBefore);
  EXPECT_GT(enemy->health, 0.0f) << "a light blow";
  EXPECT_EQ(AlertsNear(feet), 1) << "the struck place is alerted";
  for (const CapturedBox& box : boxes_) ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST_F(CameraRoundLevel, ARoundThatMeetsNothingStrikesNoOneAndAlertsNothing) {
  CHLOGrunt* enemy = EnemyOnFoot();
  ASSERT_NE(enemy, nullptr);
  const CVector3 feet = enemy->GetPosition();
  // Straight up from high above him: the round's time runs out in the sky.
  PoseCamera(CVector3{feet.x, feet.y + 3000.0f, feet.z}, -89.0f, 0.0f, enemy->Instance);
  DamageTrace trace;
  SetDamageTrace(&trace);
  ASSERT_NE(player_->FireCameraProjectile(), nullptr);
  for (int i = 0; i < 90 && !RoundsFlying().empty(); ++i) RunFrame();
  EXPECT_TRUE(RoundsFlying().empty()) << "the round's time runs out";
  EXPECT_EQ(trace.Calls, 0);
  EXPECT_EQ(AlertsNear(feet), 0);
}

TEST_F(CameraRoundLevel, ARoundInFlightAtTheSaveKeepsItsImpactAfterTheLoad) {
  CHLOGrunt* enemy = EnemyOnFoot();
  ASSERT_NE(enemy, nullptr);
  const CVector3 feet = enemy->GetPosition();
  // Up into the sky, where nothing ends it before its time.
  PoseCamera(CVector3{feet.x, feet.y + 3000.0f, feet.z}, -89.0f, 0.0f, enemy->Instance);
  ASSERT_NE(player_->FireCameraProjectile(), nullptr);
  ASSERT_EQ(RoundsFlying().size(), 1u);
  ASSERT_TRUE(SaveGameToFile("Round.sav", 0));
  ASSERT_TRUE(LoadGameFromFile("Round.sav"));
  ASSERT_NE(MissionRecordLevelName(), nullptr);
  std::snprintf(LevelName, kLevelNameSize, "%s", MissionRecordLevelName());
  FrameMode = FRAME_LEVEL_CHANGE;
  RunFrame();
  ASSERT_TRUE(LevelRunning());
  const std::vector<CEffectInstance*> rounds = RoundsFlying();
  ASSERT_EQ(rounds.size(), 1u) << "the round is restored with its impact callback";
  EXPECT_EQ(rounds[0]->TimeLimit, kCameraProjectileLifeMs);
  for (const CapturedBox& box : boxes_) ADD_FAILURE() << box.caption << ": " << box.text;
}

}  // namespace
