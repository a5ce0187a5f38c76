// What collisions do to soldiers: the fall thresholds of a landing and the
// run-over rules of a vehicle hitting a soldier.
#include <gtest/gtest.h>

#include "control/players/local_player.h"
#include "net/mp_layer.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"
#include "units/vehicle/vehicle.h"
#include "world/objects/chlo_manager.h"

namespace {

class SoldierCollisionTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
  }
  CHLOVehicle* Jeep(int side) {
    HLOSpawnRecord r;
    r.Init();
    std::snprintf(r.statsName, sizeof r.statsName, "UnitsJeep");
    r.statsTable = 2;
    r.side = static_cast<std::uint8_t>(side);
    r.objectFlags = HLOF_ACTIVE;
    r.id = manager_->NextFreeId();
    return AsVehicle(manager_->CreateObject(r));
  }
};

TEST_F(SoldierCollisionTest, FallsHurtByTheThresholdsOfTheGame) {
  CLocalPlayer player;
  player.ControlMode = CONTROL_STEER;
  const struct {
    int role;  // 0 single player, 1 host
    bool controlled;
    float value;
    float damage;  // -1: lethal
    float impact;
  } cases[] = {
      {0, true, 1000.0f, 175.0f, 500.0f}, {0, true, 1000.1f, -1.0f, 1000.1f}, {0, true, 600.0f, 35.0f, 100.0f},
      {0, false, 600.0f, 8.75f, 100.0f},  {0, true, 500.0f, 0.0f, 500.0f},     {1, true, 600.0f, 122.5f, 350.0f},
      {1, true, 800.1f, -1.0f, 800.1f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << (c.role ? " network" : "") << (c.controlled ? " player" : " AI"));
    MPSetTestRole(c.role);
    CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
    s->player = c.controlled ? &player : nullptr;
    s->health = 1000.0f;  // room for the largest fall damage of the table
    const float before = s->health;
    s->OnLanding(c.value);
    if (c.damage < 0.0f)
      EXPECT_LE(s->health, 0.0f);
    else
      EXPECT_NEAR(before - s->health, c.damage, 1e-3f);
    EXPECT_NEAR(s->lastImpactValue, c.impact, 1e-3f);
    s->player = nullptr;
    MPSetTestRole(0);
  }
}

TEST_F(SoldierCollisionTest, VehiclesRunSoldiersOverByTheirSidesAndSpeed) {
  const struct {
    int vehicleSide;
    int soldierSide;
    float throttle;
    bool hurt;
    int result;
  } cases[] = {
      {0, 1, 0.0f, true, 0},   // a friendly vehicle kills an enemy, moving or not
      {1, 0, 0.5f, true, 1},   // an enemy vehicle that moves hurts a friend
      {1, 0, 0.1f, false, 1},  // ... standing, it does not
      {0, 0, 0.5f, true, 1},   // a friendly vehicle moving into a friend
      {0, 0, 0.1f, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "vehicle side " << c.vehicleSide << " soldier side " << c.soldierSide
                                    << " throttle " << c.throttle);
    CHLOVehicle* v = Jeep(c.vehicleSide);
    v->throttle = c.throttle;
    CHLOGrunt* s = MakeSoldier(c.soldierSide == 0 ? "SquadRifleman" : "EnemyGuard", c.soldierSide);
    EXPECT_EQ(s->OnInstanceHit(20.0f, v), c.result);
    const bool hurt = s->pendingDamage == 1020.0f || s->health <= 0.0f;
    EXPECT_EQ(hurt, c.hurt);
  }
}

}  // namespace
