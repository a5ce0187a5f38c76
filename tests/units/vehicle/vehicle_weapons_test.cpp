// The vehicle's weapon mounts over the tools' stats tables: limits from the
// base record, the turning rates of gunners and players, and the flying
// vehicles' pending shot.
#include <gtest/gtest.h>

#include <cmath>

#include "control/players/local_player.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"
#include "units/vehicle/vehicle.h"
#include "world/objects/chlo_manager.h"

namespace {

class VehicleWeaponsTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
  }
  CHLOVehicle* Make(const char* kind, int side = 0) {
    HLOSpawnRecord r;
    r.Init();
    std::snprintf(r.statsName, sizeof r.statsName, "%s", kind);
    r.statsTable = 2;
    r.side = static_cast<std::uint8_t>(side);
    r.objectFlags = HLOF_ACTIVE;
    r.id = manager_->NextFreeId();
    return AsVehicle(manager_->CreateObject(r));
  }
  CHLOGrunt* Seat(CHLOVehicle* v, int seat) {
    CHLOGrunt* s = MakeSoldier("SquadRifleman", v->Side);
    v->crew[seat] = s;
    s->vehicle = v;
    return s;
  }
};

TEST_F(VehicleWeaponsTest, WantedAimStaysWithinTheMountsLimits) {
  CHLOVehicle* jeep = Make("UnitsJeep");  // weapon 0: range 360, pitch 30 / 0
  CHLOVehicle* gun = Make("UnitsGun");    // weapon 0: range 120; weapon 1: range 120
  ASSERT_NE(jeep->GetWeapon(0), nullptr);
  ASSERT_NE(gun->GetWeapon(1), nullptr);
  VehicleAimLimits l;
  EXPECT_TRUE(jeep->GetAimLimits(0, &l));
  EXPECT_FALSE(gun->GetAimLimits(0, &l));
  EXPECT_EQ(l.YawLow, -60.0f);
  EXPECT_EQ(l.YawHigh, 60.0f);
  EXPECT_EQ(l.PitchLow, -30.0f);
  EXPECT_EQ(l.PitchHigh, 0.0f);
  const struct {
    CHLOVehicle* v;
    int weapon;
    float yaw, pitch;
    float wantedYaw, wantedPitch;
  } cases[] = {
      {jeep, 0, 400.0f, -20.0f, 40.0f, -20.0f},   // full traverse wraps
      {jeep, 0, -370.0f, -20.0f, -10.0f, -20.0f},
      {gun, 0, 80.0f, 5.0f, 60.0f, 0.0f},         // range 120 stops at 60, the pitch at level
      {gun, 1, -95.0f, -45.0f, -60.0f, -30.0f},
      {gun, 1, 12.5f, -15.0f, 12.5f, -15.0f},
  };
  for (const auto& c : cases) {
    c.v->SetAimAngles(c.weapon, CVector3{c.pitch, c.yaw, 0.0f}, false);
    const CVector3 w = c.v->GetWantedAim(c.weapon);
    EXPECT_FLOAT_EQ(w.y, c.wantedYaw) << c.yaw;
    EXPECT_FLOAT_EQ(w.x, c.wantedPitch) << c.pitch;
  }
  gun->SetAimAngles(0, CVector3{-20.0f, -59.5f, 0.0f}, false);
  EXPECT_TRUE(gun->IsAimAtLeftLimit(0));
  EXPECT_FALSE(gun->IsAimAtRightLimit(0));
  EXPECT_TRUE(gun->IsAimAtLimit(0));
  EXPECT_FALSE(jeep->IsAimAtLeftLimit(0)) << "full traverse has no limits";
  gun->SetFullTraverse(true);
  EXPECT_TRUE(gun->GetAimLimits(0, &l));
}

TEST_F(VehicleWeaponsTest, GunnersTurnTheirMountsAtTheirRates) {
  CHLOVehicle* jeep = Make("UnitsJeep");
  CHLOGrunt* gunner = Seat(jeep, 1);
  // An AI gunner 90 degrees off: 60 x 90 x 0.0625 = 337.5 degrees a second.
  jeep->SetAimAngles(0, CVector3{-20.0f, 90.0f, 0.0f}, false);
  jeep->currentAngles[1].z = -20.0f;
  jeep->UpdateWeaponAim(0.01f);
  EXPECT_NEAR(jeep->GetCurrentAim(0).y, 3.375f, 1e-4f);
  // 10 degrees off: the plain 60 a second.
  jeep->currentAngles[0].x = 80.0f;
  jeep->UpdateWeaponAim(0.01f);
  EXPECT_NEAR(jeep->GetCurrentAim(0).y, 80.6f, 1e-4f);
  // The shorter way round.
  jeep->currentAngles[0].x = 0.0f;
  jeep->SetAimAngles(0, CVector3{-20.0f, -350.0f, 0.0f}, false);
  jeep->UpdateWeaponAim(0.01f);
  EXPECT_NEAR(jeep->GetCurrentAim(0).y, 0.6f, 1e-4f);
  // A player aiming directly snaps the mount in one frame.
  CLocalPlayer player;
  gunner->player = &player;
  player.ControlMode = CONTROL_FIRST_PERSON;
  jeep->SetAimAngles(0, CVector3{-25.0f, 120.0f, 0.0f}, true);
  jeep->UpdateWeaponAim(0.01f);
  EXPECT_FLOAT_EQ(jeep->GetCurrentAim(0).y, 120.0f);
  EXPECT_FLOAT_EQ(jeep->GetCurrentAim(0).x, -25.0f);
  // A player steering the soldier (not aiming directly) turns at 60 however far.
  player.ControlMode = CONTROL_STEER;
  jeep->SetAimAngles(0, CVector3{-25.0f, 30.0f, 0.0f}, true);
  jeep->UpdateWeaponAim(0.1f);
  EXPECT_NEAR(jeep->GetCurrentAim(0).y, 114.0f, 1e-3f);
  gunner->player = nullptr;
}

TEST_F(VehicleWeaponsTest, AHelicoptersPendingShotFiresOnceAtALivingTarget) {
  CHLOVehicle* heli = Make("UnitsHeli", 1);
  CWeapon* gun = heli->GetWeapon(0);
  ASSERT_NE(gun, nullptr);
  CHLOGrunt* target = MakeSoldier("SquadRifleman", 0);
  heli->OrderShot(target, 0);
  heli->FlyingWeaponStep();
  EXPECT_EQ(heli->pendingShotsFired, 1);
  EXPECT_EQ(heli->pendingShotWeapon, 255);
  EXPECT_EQ(gun->triggerPulled, 0) << "pulled once, released";
  heli->FlyingWeaponStep();
  EXPECT_EQ(heli->pendingShotsFired, 1) << "one shot per order";
  // A dead target's order is dropped.
  target->health = 0.0f;
  heli->OrderShot(target, 0);
  heli->FlyingWeaponStep();
  EXPECT_EQ(heli->pendingShotsFired, 1);
  EXPECT_EQ(heli->pendingShotWeapon, 255);
}

}  // namespace
