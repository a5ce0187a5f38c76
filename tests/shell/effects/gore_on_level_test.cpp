// The soldiers' body burst through the game's gore effects on the units
// level as the program loads it: a lethal blow to an enemy soldier throws
// gore flights (codes 100 and 106) at the body.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/maths/random_tables.h"
#include "shell/effects/game_effects.h"
#include "shell/frame/run_frame.h"
#include "shell/game/callback_code_table.h"
#include "shell/level/level_cycle.h"
#include "shell/program/game_start_fixture.h"
#include "units/soldier/grunt.h"
#include "world/effects/effect_pool.h"
#include "world/objects/chlo_manager.h"

namespace {

using GoreOnLevel = GameStart;

int GoreFlightsNear(const CVector3& at) {
  int n = 0;
  for (int i = 0; g_EffectPool != nullptr && i < g_EffectPool->GetCapacity(); ++i) {
    const CEffectInstance* e = g_EffectPool->Get(i);
    if (e->State != EFFECT_FLYING || GetCallbackCodeOf(e->OnFinish) != 100 || GetCallbackCodeOf(e->OnFrame) != 106)
      continue;
    if (std::fabs(e->Start.x - at.x) < 1.0f && std::fabs(e->Start.z - at.z) < 1.0f) ++n;
  }
  return n;
}

TEST_F(GoreOnLevel, ALethalBlowToAnEnemySoldierBurstsTheBodyIntoGore) {
  ASSERT_NO_FATAL_FAILURE(StartLevel("-d Units.loa", 5));
  CHLOGrunt* enemy = nullptr;
  for (CHLO* o = g_HLOManager->FirstActive(1, HLO_GRUNT); o != nullptr && enemy == nullptr; o = o->Next) {
    auto* s = static_cast<CHLOGrunt*>(o);
    if (s->health > 0.0f && s->vehicle == nullptr) enemy = s;
  }
  ASSERT_NE(enemy, nullptr);
  const CVector3 at = enemy->GetPosition();
  ASSERT_EQ(GoreFlightsNear(at), 0);
  SeedRandomTables(7);
  ASSERT_TRUE(enemy->LethalHit(1e6f, 0, nullptr));
  EXPECT_GT(GoreFlightsNear(at), 0);
  EXPECT_LE(GoreFlightsNear(at), kGoreBurstSteps);
}

}  // namespace
