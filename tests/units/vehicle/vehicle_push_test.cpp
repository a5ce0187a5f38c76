// The push that land vehicles give a moving soldier's steering, on the
// units level as the program loads it: within 1.5 times a vehicle's bounding
// radius of its bounds' centre the soldier is pushed straight away from it,
// in the horizontal plane, by sin((1 - d^2 / r^2) x 90 degrees) x 0.75; the
// tank (tracks), the jeep (wheels) and the goat push, the boat does not, and a
// player's soldier is pushed by the goat alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/stats/stats_names.h"
#include "units/base/side_hostility.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "units/vehicle/vehicle.h"
#include "units_level_vehicle_ids.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace vehicle_push_test {

using vehicle_tests::kBoatId;
using vehicle_tests::kGoatId;
using vehicle_tests::kTankId;
constexpr int kJeepId = 131;  // the squad's parked jeep

class VehiclePushTest : public UnitsLevelTest {
 protected:
  void TearDown() override {
    g_LocalPlayers.RemoveAll();
    for (CHLOGrunt* s : Soldiers()) s->player = nullptr;
    UnitsLevelTest::TearDown();
  }
};

TEST_F(VehiclePushTest, LandVehiclesPushAMovingSoldierAwayWithinOneAndAHalfTheirRadius) {
  ASSERT_TRUE(loaded_);
  Wake({kTankId, kJeepId, kGoatId, kBoatId});
  // The soldier alone: the others far off, so that only the vehicle pushes.
  std::vector<CHLOGrunt*> squad = Soldiers(0);
  ASSERT_FALSE(squad.empty());
  CHLOGrunt* s = squad[0];
  float x = -6000.0f;
  for (CHLOGrunt* o : Soldiers())
    if (o != s) Put(o, x -= 400.0f, -6000.0f, 0);
  struct Case {
    int vehicle;
    float share;  // of 1.5 x the bounding radius
    bool player;
    bool pushed;
  };
  const Case cases[] = {
      {kTankId, 0.5f, false, true},  {kTankId, 0.99f, false, true}, {kTankId, 1.01f, false, false},
      {kJeepId, 0.5f, false, true},  {kGoatId, 0.5f, false, true},  {kBoatId, 0.5f, false, false},
      {kTankId, 0.5f, true, false},  {kGoatId, 0.5f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "vehicle " << c.vehicle << " at " << c.share << (c.player ? " player" : ""));
    CHLOVehicle* v = AsVehicle(Object(c.vehicle));
    ASSERT_NE(v, nullptr);
    v->Instance->UpdateBoundingSphere();
    const CSphere bounds = v->Instance->GetWorldSphere();
    ASSERT_GT(bounds.Radius, 0.0f);
    const float reach = bounds.Radius * 1.5f;
    const float d = reach * c.share;
    // North-east of the bounds' centre, on the level's flat ground.
    Put(s, bounds.Centre.x + d * 0.6f, bounds.Centre.z + d * 0.8f, 0.0f);
    // No other vehicle reaches the soldier there.
    const CVector3 at = s->GetPosition();
    for (int other : {kTankId, kJeepId, kGoatId, kBoatId}) {
      if (other == c.vehicle) continue;
      CHLOVehicle* w = AsVehicle(Object(other));
      w->Instance->UpdateBoundingSphere();
      const CSphere& b = w->Instance->GetWorldSphere();
      ASSERT_GT(std::hypot(b.Centre.x - at.x, b.Centre.z - at.z), b.Radius * 1.5f) << "vehicle " << other;
    }
    g_LocalPlayers.RemoveAll();
    s->player = nullptr;
    if (c.player) {
      CLocalPlayer* p = g_LocalPlayers.Add();
      ASSERT_NE(p, nullptr);
      s->player = p;
      p->Soldier = s;
    }
    ASSERT_EQ(s->Can(1) != 0, c.player);
    s->speed = 100.0f;  // moving
    CVector3 direction{};
    float strength = 0.0f;
    s->ComputeAvoidance(&direction, &strength);
    if (!c.pushed) {
      EXPECT_EQ(strength, 0.0f);
      continue;
    }
    const float expected = std::sin((1.0f - c.share * c.share) * 1.5707963f) * 0.75f;
    EXPECT_NEAR(strength, expected, 0.01f);
    EXPECT_NEAR(direction.x, 0.6f, 0.01f);
    EXPECT_NEAR(direction.z, 0.8f, 0.01f);
    EXPECT_EQ(direction.y, 0.0f);
  }
}

}  // namespace vehicle_push_test
