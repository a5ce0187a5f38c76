// Whether a soldier is shown, in the program's own frames on the units
// level: healing leaves the player's soldier in the picture, and a soldier
// the mission hid stays hidden when he is killed.  Only the mission's hide
// and show functions decide it.
#include <gtest/gtest.h>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/frame/run_frame.h"
#include "shell/level/level_cycle.h"
#include "shell/program/game_start_fixture.h"
#include "shell/script/script_function_table.h"
#include "units/soldier/grunt.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

class SoldierShownFrame : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartLevel("-d Units.loa", 5));
    CLocalPlayer* player = g_LocalPlayers.Get(0);
    ASSERT_NE(player, nullptr);
    soldier_ = player->Soldier;
    ASSERT_NE(soldier_, nullptr);
    ASSERT_NE(soldier_->Instance, nullptr);
  }
  static bool Hidden(const CHLOGrunt* s) { return (s->Instance->Flags & INSTF_HIDDEN) != 0; }

  CHLOGrunt* soldier_ = nullptr;
};

}  // namespace

TEST_F(SoldierShownFrame, AHealedSoldierStaysInThePicture) {
  ASSERT_EQ(soldier_->Instance->FramesSinceDrawn(), 0u) << "the chase view draws the player's soldier";
  // Wounded, with a medi-kit's healing pending: it comes in over the frames.
  const float wounded = 0.5f * soldier_->GetMaxHealth();
  soldier_->health = wounded;
  soldier_->pendingHealing = 20.0f;
  for (int i = 0; i < 60; ++i) RunFrame();
  ASSERT_GT(soldier_->health, wounded) << "the healing came in";
  EXPECT_FALSE(Hidden(soldier_));
  EXPECT_EQ(soldier_->Instance->FramesSinceDrawn(), 0u) << "still drawn once healed";
}

TEST_F(SoldierShownFrame, ASoldierTheMissionHidStaysHiddenWhenKilled) {
  CHLOGrunt* enemy = nullptr;
  for (int side = 0; side < g_HLOManager->Sides() && enemy == nullptr; ++side) {
    if (side == soldier_->Side) continue;
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr && enemy == nullptr; o = o->Next)
      if (o->Instance != nullptr && static_cast<CHLOGrunt*>(o)->health > 0.0f) enemy = static_cast<CHLOGrunt*>(o);
  }
  ASSERT_NE(enemy, nullptr);
  g_ScriptFunctionTable.ObjectHide(enemy->Id);
  ASSERT_TRUE(Hidden(enemy));
  enemy->Hit({1.0f, 0.0f, 0.0f}, 2.0f * enemy->GetMaxHealth() + 1.0f, soldier_);
  ASSERT_LE(enemy->health, 0.0f);
  for (int i = 0; i < 5; ++i) RunFrame();
  EXPECT_TRUE(Hidden(enemy)) << "the mission's hiding outlives the death";
}
