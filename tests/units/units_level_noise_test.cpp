// Noises in the units level, headless: a reload makes a noise at the
// reloading soldier's position, as far as the weapon's reload-noise range and
// for half a second, through the world's expanding-sphere events; a sleeping
// guard with its back turned inside that range hears it in its scheduled
// think, wakes and goes after the reloader; a guard beyond it sleeps on.  A
// shot is heard as far as the weapon's noise range.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/time/timer.h"
#include "shell/frame/run_frame.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/animation/anim_object.h"
#include "world/effects/sphere_events.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"

namespace {

class UnitsLevelNoiseTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    if (!loaded_) return;
    squad_ = Soldiers(0);
    guards_ = Soldiers(1);
    ASSERT_GE(squad_.size(), 1u);
    ASSERT_GE(guards_.size(), 2u);
    // Only the reloader and two guards take part: the rest sleep elsewhere.
    for (CHLOGrunt* s : Soldiers())
      if (s != squad_[0] && s != guards_[0] && s != guards_[1]) s->SetActive(0);
  }
  // The game's world step for `frames` frames of 33 ms.
  void Frames(int frames) {
    for (int f = 0; f < frames; ++f) {
      g_GameClock->Update();
      g_RealClock->Update();
      InGameWorldSteps();
    }
  }
  static const SphereEvent* NoiseOf(const CHLO* source) {
    for (int i = 0; g_SphereEvents != nullptr && i < g_SphereEvents->GetCapacity(); ++i) {
      const SphereEvent* e = g_SphereEvents->Get(i);
      if (e != nullptr && e->State == SPHERE_EVENT_ACTIVE && e->Source == source) return e;
    }
    return nullptr;
  }
  static bool GoesAfter(const CHLOGrunt* guard, const CHLO* enemy) {
    if (guard->currentTarget == enemy) return true;
    for (const UnitAwareness& a : guard->awareness)
      if (a.Target == enemy) return true;
    return false;
  }
  std::vector<CHLOGrunt*> squad_, guards_;
};

TEST_F(UnitsLevelNoiseTest, AReloadIsHeardWithinTheWeaponsReloadNoiseRangeAndNoFarther) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* reloader = squad_[0];
  CHLOGrunt* nearGuard = guards_[0];
  CHLOGrunt* farGuard = guards_[1];
  CWeapon* rifle = reloader->HandWeapon();
  ASSERT_NE(rifle, nullptr);
  const WeaponStats* record = rifle->WeaponRecord();
  ASSERT_NE(record, nullptr);
  const float range = record->Distance22;
  ASSERT_GT(range, 100.0f) << "the rifle's reload-noise range";
  // The reloader on the open ground west of the houses; the guards with
  // their backs to it (they could not see it anyway: asleep, a view range
  // of 0), one inside the range and one beyond it.
  Put(reloader, -1500, -1200, 0);
  Put(nearGuard, -1500, -1200 + range - 100.0f, 0);
  Put(farGuard, -1500 + range + 300.0f, -1200, 90);
  for (CHLOGrunt* g : {nearGuard, farGuard}) ASSERT_LT(g->alertness, ALERT);
  Frames(2);  // the game clock past its first moment
  // An emptied magazine with spare rounds.
  rifle->spent = rifle->MagazineSize();
  if (rifle->quantity < 2 * rifle->MagazineSize()) rifle->quantity = 2 * rifle->MagazineSize();
  reloader->nearestEnemyDistance = 10000.0f;
  ASSERT_EQ(reloader->StartReload(), 1);
  const SphereEvent* noise = NoiseOf(reloader);
  ASSERT_NE(noise, nullptr) << "the reload's noise";
  const CVector3 at = reloader->GetPosition();
  EXPECT_NEAR(noise->Centre.x, at.x, 0.5f);
  EXPECT_NEAR(noise->Centre.z, at.z, 0.5f);
  EXPECT_FLOAT_EQ(noise->MaxRadius, range);
  EXPECT_EQ(noise->Duration, 500u);
  // Half a second of frames: the near guard heard it, the far one did not.
  Frames(20);
  EXPECT_GE(nearGuard->alertness, ALERT);
  EXPECT_TRUE(GoesAfter(nearGuard, reloader));
  EXPECT_LT(farGuard->alertness, ALERT);
  EXPECT_FALSE(GoesAfter(farGuard, reloader));
  EXPECT_EQ(NoiseOf(reloader), nullptr) << "the noise is over";
}

TEST_F(UnitsLevelNoiseTest, AShotIsHeardAsFarAsTheWeaponsNoiseRangeOnceASecond) {
  ASSERT_TRUE(loaded_);
  Frames(2);  // the game clock past its first moment
  CHLOGrunt* shooter = squad_[0];
  CWeapon* rifle = shooter->HandWeapon();
  ASSERT_NE(rifle, nullptr);
  shooter->nearestEnemyDistance = 10000.0f;
  // A guard within earshot of the shot (800 units) hears it at once, where
  // it was fired, as the game's player control tells the soldiers.
  CHLOGrunt* nearGuard = guards_[0];
  const CVector3 at = shooter->GetPosition();
  nearGuard->PlaceAt(CVector3{at.x + 300.0f, at.y, at.z}, 0.0f, CVector3{}, 0, 1);
  nearGuard->heardNoise = 0;
  rifle->Fire(shooter, nullptr);
  EXPECT_EQ(nearGuard->heardNoise, 1);
  const CVector3& heard = nearGuard->heardNoisePoint;
  EXPECT_LT(std::hypot(heard.x - at.x, heard.y - at.y, heard.z - at.z), 200.0f) << "heard at the shot";
  const SphereEvent* noise = NoiseOf(shooter);
  ASSERT_NE(noise, nullptr);
  EXPECT_FLOAT_EQ(noise->MaxRadius, rifle->WeaponRecord()->Distance18);
  EXPECT_NEAR(noise->Centre.y, shooter->GetPosition().y + 100.0f, 0.5f);
  EXPECT_EQ(noise->Duration, 750u) << "a shot's noise lasts three quarters of a second";
  const std::uint32_t emitted = shooter->noiseEventsEmitted;
  rifle->Fire(shooter, nullptr);
  EXPECT_EQ(shooter->noiseEventsEmitted, emitted) << "a second shot within the second makes no new noise";
}

// A guard opening fire on a squad soldier it had not shot at before alerts
// the units around it: a 5000-unit noise from the shooter lasting 2 s, that
// a calm guard 3000 away with its back turned hears; a second warning of
// the same target sends nothing more.
TEST_F(UnitsLevelNoiseTest, AGuardOpeningFireAlertsTheGuardsAroundIt) {
  ASSERT_TRUE(loaded_);
  Frames(2);
  CHLOGrunt* shooter = guards_[0];
  CHLOGrunt* listener = guards_[1];
  CHLOGrunt* target = squad_[0];
  Put(shooter, 0.0f, -1200.0f, 0.0f);
  Put(target, 0.0f, -300.0f, 180.0f);
  Put(listener, 3000.0f, -1200.0f, 90.0f);  // facing east, away from the shooter
  listener->alertness = PASSIVE;
  listener->ClearAwareness();
  target->unitFlags |= UNITF_SILENT;
  shooter->nearestEnemyDistance = 10000.0f;
  ASSERT_EQ(NoiseOf(shooter), nullptr);
  shooter->WarnTarget(target);
  const SphereEvent* alert = NoiseOf(shooter);
  ASSERT_NE(alert, nullptr) << "the alert around the shooter";
  EXPECT_FLOAT_EQ(alert->MaxRadius, 5000.0f);
  EXPECT_EQ(alert->Duration, 2000u);
  EXPECT_NEAR(alert->Centre.x, 0.0f, 0.5f);
  EXPECT_NEAR(alert->Centre.z, -1200.0f, 0.5f);
  const std::uint32_t emitted = shooter->noiseEventsEmitted;
  Frames(40);
  EXPECT_GE(listener->alertness, ALERT) << "the guard around heard it";
  shooter->WarnTarget(target);
  EXPECT_EQ(shooter->noiseEventsEmitted, emitted) << "a target already shot at raises no second alert";
}

}  // namespace
