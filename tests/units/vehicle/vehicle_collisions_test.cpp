// What collisions do to soldiers: the fall thresholds of a landing, the
// run-over rules of a vehicle hitting a soldier, the script animation a hit
// sets, and the view probe's choice
// of the nearest wall facing the head.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "control/players/local_player.h"
#include "render/bsp/bsp_tree.h"
#include "net/mp_layer.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"
#include "units/vehicle/vehicle.h"
#include "world/objects/chlo_manager.h"
#include "world/space/world_queries.h"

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
    bool knockedAnim;  // the pending hit plays the script animation (0, 3)
  } cases[] = {
      {0, 1, 0.0f, true, 0, false},   // a friendly vehicle kills an enemy, moving or not
      {1, 0, 0.5f, true, 1, true},    // an enemy vehicle that moves hurts a friend
      {1, 0, 0.1f, false, 1, false},  // ... standing, it does not
      {0, 0, 0.5f, true, 1, false},   // a friendly vehicle moving into a friend: no animation
      {0, 0, 0.1f, false, 0, false},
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
    EXPECT_EQ(s->scriptAnimSet, c.knockedAnim ? 1u : 0u);
    if (c.knockedAnim) {
      EXPECT_EQ(ScriptAnimFlag(), 3);
    }
  }
}

// A friendly vehicle's blow kills an enemy only as a lethal blow does: a
// soldier tougher than the blow, or one under spawn protection in a network
// game, refuses it and lives.
TEST_F(SoldierCollisionTest, AFriendlyVehiclesBlowKillsAnEnemyOnlyWhereALethalBlowWould) {
  const struct {
    const char* what;
    int role;  // 0 single player, 1 host
    float health;
    std::uint32_t spawnProtection;
    bool dies;
  } cases[] = {
      {"health at the blow (20 + 1000)", 0, 1020.0f, 0, true},
      {"health above the blow", 0, 1020.5f, 0, false},
      {"on the host, unprotected", 1, 100.0f, 0, true},
      {"on the host, under spawn protection", 1, 100.0f, 5000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MPSetTestRole(c.role);
    CHLOVehicle* v = Jeep(0);
    ASSERT_NE(v, nullptr);
    CHLOGrunt* s = MakeSoldier("EnemyGuard", 1);
    ASSERT_NE(s, nullptr);
    s->health = c.health;
    s->spawnProtectionUntil = c.spawnProtection;
    EXPECT_EQ(s->OnInstanceHit(20.0f, v), 0);
    EXPECT_EQ(s->health <= 0.0f, c.dies);
    if (!c.dies) {
      EXPECT_EQ(s->health, c.health) << "a refused blow takes nothing";
    }
    s->spawnProtectionUntil = 0;
    MPSetTestRole(0);
  }
}

// A script animation is the soldier's own (its index, and the mark that one
// is set), while its flag is one for the whole program: the last set wins.
// A hit by anything but a vehicle is pending with the knocked animation.
TEST_F(SoldierCollisionTest, AScriptAnimationIsTheSoldiersOwnAndItsFlagTheProgramsAndAHitSetsIt) {
  CHLOGrunt* a = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* b = MakeSoldier("EnemyGuard", 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  a->SetScriptAnim(4, 2);
  EXPECT_EQ(a->scriptAnimIndex, 4);
  EXPECT_EQ(a->scriptAnimSet, 1u);
  EXPECT_EQ(ScriptAnimFlag(), 2);
  EXPECT_EQ(b->scriptAnimSet, 0u);
  b->SetScriptAnim(6, 1);
  EXPECT_EQ(b->scriptAnimIndex, 6);
  EXPECT_EQ(b->scriptAnimSet, 1u);
  EXPECT_EQ(a->scriptAnimIndex, 4);
  EXPECT_EQ(ScriptAnimFlag(), 1);

  // Hit by something that is no object (a falling part of the world).
  CHLOGrunt* hit = MakeSoldier("EnemyGuard", 1);
  ASSERT_NE(hit, nullptr);
  const float health = hit->health;
  EXPECT_EQ(hit->OnInstanceHit(5.0f, nullptr), 0);
  EXPECT_EQ(hit->pendingDamage, 1005.0f);
  EXPECT_EQ(hit->pendingDamageSource, nullptr);
  EXPECT_EQ(hit->health, health) << "the hit waits for the soldier's think";
  EXPECT_EQ(hit->scriptAnimIndex, 0);
  EXPECT_EQ(hit->scriptAnimSet, 1u);
  EXPECT_EQ(ScriptAnimFlag(), 3);
  // Hit by another soldier: the same, with the soldier as the source.
  CHLOGrunt* struck = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(struck, nullptr);
  b->SetScriptAnim(6, 1);
  EXPECT_EQ(struck->OnInstanceHit(0.0f, a), 0);
  EXPECT_EQ(struck->pendingDamage, 1000.0f);
  EXPECT_EQ(struck->pendingDamageSource, a);
  EXPECT_EQ(struck->scriptAnimSet, 1u);
  EXPECT_EQ(ScriptAnimFlag(), 3);
}

// A wall polygon record (a square of 200 in the plane z = 0) built in an
// aligned buffer.
std::vector<float> ProbeWall() {
  const float corners[4][3] = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
  std::vector<float> storage(5 + 12 + 1, 0.0f);
  auto* polygon = reinterpret_cast<BspPolygon*>(storage.data());
  polygon->VertexCount = 4;
  for (unsigned k = 0; k < 4; ++k)
    for (int a = 0; a < 3; ++a) polygon->Vertex(k)[a] = corners[k][a];
  return storage;
}

// The view probe keeps the nearest polygon that faces the head's point: a
// wall seen from its back is passed over, however near.
TEST_F(SoldierCollisionTest, TheViewProbeTakesTheNearestWallFacingTheHeadAndIgnoresBackFaces) {
  const std::vector<float> wall = ProbeWall();
  const auto* polygon = reinterpret_cast<const BspPolygon*>(wall.data());
  const float towardsPlusZ[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  const float towardsMinusZ[4] = {0.0f, 0.0f, -1.0f, 0.0f};
  const struct {
    const char* what;
    const float* plane;
    float sphereZ;  // the probe's centre, on the wall's axis
    float headZ;    // the head's point the polygon must face
    float limit;    // the distance kept; FLT_MAX: passed over
    float pushZ;
  } cases[] = {
      {"in front, facing the head", towardsPlusZ, 20.0f, 50.0f, 20.0f, 1.0f},
      {"behind, the head behind too: its back", towardsPlusZ, -20.0f, -50.0f, FLT_MAX, 0.0f},
      {"the same wall the other way round", towardsMinusZ, -20.0f, -50.0f, 20.0f, -1.0f},
      {"in front, the head behind it", towardsPlusZ, 20.0f, -50.0f, FLT_MAX, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt::GruntViewProbe probe;
    probe.origin = CVector3{0.0f, 0.0f, c.headZ};
    PolygonQuery query;
    query.LocalSphere.Centre = CVector3{0.0f, 0.0f, c.sphereZ};
    query.LocalSphere.Radius = 30.0f;
    query.Context = &probe;
    CHLOGrunt::ViewProbeCallback(&query, polygon, c.plane);
    EXPECT_EQ(probe.lookAtLimit, c.limit);
    EXPECT_EQ(probe.pushOut.z, c.pushZ);
  }
  // Nearer walls win, farther ones are passed over.
  CHLOGrunt::GruntViewProbe probe;
  probe.origin = CVector3{0.0f, 0.0f, 50.0f};
  PolygonQuery query;
  query.Context = &probe;
  query.LocalSphere.Radius = 30.0f;
  for (float z : {25.0f, 10.0f, 18.0f}) {
    query.LocalSphere.Centre = CVector3{0.0f, 0.0f, z};
    CHLOGrunt::ViewProbeCallback(&query, polygon, towardsPlusZ);
  }
  EXPECT_EQ(probe.lookAtLimit, 10.0f);
  // Beside the wall the distance is to its nearest edge.
  CHLOGrunt::GruntViewProbe side;
  side.origin = CVector3{130.0f, 0.0f, 50.0f};
  query.Context = &side;
  query.LocalSphere.Centre = CVector3{130.0f, 0.0f, 0.0f};
  CHLOGrunt::ViewProbeCallback(&query, polygon, towardsPlusZ);
  EXPECT_NEAR(side.lookAtLimit, 30.0f, 1e-3f);
  EXPECT_NEAR(side.pushOut.x, 1.0f, 1e-5f);
}

}  // namespace
