// The vehicle's weapon mounts over the tools' stats tables: limits from the
// base record, the turning rates of gunners and players, and the flying
// vehicles' pending shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

// The gunner's scan on the fixed gun's first mount (yaw limits -60 and 60):
// the current target first, else, while hunting and alert, a stored cue
// until the mount faces it or stops at a limit; then 5000 ms held; then a
// sweep of 4.5 a frame that turns back at each limit; the hunt ends 20000 ms
// after it began.
TEST_F(VehicleWeaponsTest, AGunnersScanFacesItsCueThenSweepsFromLimitToLimitUntilTheHuntEnds) {
  SetTime(50000);
  CHLOVehicle* gun = Make("UnitsGun", 1);
  ASSERT_NE(gun->GetWeapon(0), nullptr);
  // This world's soldiers have no bodies and stand at the origin: the quarry
  // lies 45 degrees left of the gun.
  gun->SetPlacement(CVector3{1000.0f, 0.0f, -1000.0f}, 0.0f);
  CHLOGrunt* gunner = Seat(gun, 0);
  const CVector3 at = gun->VehiclePosition();
  auto yaw = [&] { return gun->GetWantedAim(0).y; };
  // One think's scan, the mount's heading as the think step's rotation.
  auto scan = [&] {
    CVector3 aimPoint{}, wanted{};
    gunner->GunnerScanStep(at, CVector3{0.0f, gun->Heading() + yaw(), 0.0f}, &aimPoint, &wanted);
  };
  auto bearing = [&](float degrees) {
    const float r = degrees * 0.017453292f;
    return CVector3{at.x + 1000.0f * std::sin(r), at.y, at.z + 1000.0f * std::cos(r)};
  };
  CHLOGrunt* quarry = MakeSoldier("SquadRifleman", 0);
  ASSERT_EQ(quarry->GetPosition().x, 0.0f);
  gunner->huntTarget = quarry;
  gunner->huntStartTime = 50000;
  gunner->sweepStep = 4.5f;

  // Still: not turning to face, not alert, or no hunt.
  const struct {
    const char* what;
    std::int32_t action;
    std::int32_t alertness;
    bool hunting;
  } still[] = {{"holding position", ACTION_HOLD_POSITION, ALERT, true},
               {"passive", ACTION_TURN_ON_SPOT_TO_FACE_TARGET, PASSIVE, true},
               {"no hunt", ACTION_TURN_ON_SPOT_TO_FACE_TARGET, ALERT, false}};
  for (const auto& c : still) {
    SCOPED_TRACE(c.what);
    gunner->action = c.action;
    gunner->alertness = c.alertness;
    gunner->huntTarget = c.hunting ? quarry : nullptr;
    gunner->cuePosition = bearing(30.0f);
    scan();
    EXPECT_EQ(yaw(), 0.0f);
  }
  gunner->action = ACTION_TURN_ON_SPOT_TO_FACE_TARGET;
  gunner->alertness = ALERT;
  gunner->huntTarget = quarry;

  // The current target goes before the cue.
  gunner->currentTarget = quarry;
  scan();
  EXPECT_NEAR(yaw(), -45.0f, 0.01f);
  EXPECT_NE(gunner->cuePosition.z, 0.0f) << "the cue waits";
  gunner->currentTarget = nullptr;

  // A cue 30 degrees right: turned to, then dropped once faced.
  scan();
  EXPECT_NEAR(yaw(), 30.0f, 0.01f);
  EXPECT_NE(gunner->cuePosition.z, 0.0f);
  SetTime(51000);
  scan();
  EXPECT_EQ(gunner->cuePosition.x, 0.0f);
  EXPECT_EQ(gunner->cuePosition.z, 0.0f);
  EXPECT_EQ(gunner->cueEndTime, 51000u);
  EXPECT_NEAR(yaw(), 30.0f, 0.01f);
  // Faced dead ahead and across north: the difference is taken wrapped and
  // never divided by the heading (0 here).
  const struct {
    float mount, cue;
  } faced[] = {{0.0f, 0.0f}, {-0.3f, 0.4f}};
  for (const auto& f : faced) {
    SCOPED_TRACE(f.cue);
    gun->SetAimAngles(0, CVector3{0.0f, f.mount, 0.0f}, false);
    gunner->cuePosition = bearing(f.cue);
    scan();
    EXPECT_EQ(gunner->cuePosition.z, 0.0f) << "faced: dropped";
  }
  // A cue beyond the right limit: the mount stops at 60 and the cue is
  // dropped there.
  gun->SetAimAngles(0, CVector3{0.0f, 30.0f, 0.0f}, false);
  gunner->cuePosition = bearing(100.0f);
  scan();
  EXPECT_FLOAT_EQ(yaw(), 60.0f);
  EXPECT_NE(gunner->cuePosition.z, 0.0f);
  scan();
  EXPECT_EQ(gunner->cuePosition.z, 0.0f) << "at the limit: dropped";
  EXPECT_FLOAT_EQ(yaw(), 60.0f);

  // 5000 ms held after the cue, then the sweep.
  gun->SetAimAngles(0, CVector3{0.0f, 30.0f, 0.0f}, false);
  SetTime(56000);
  scan();
  EXPECT_FLOAT_EQ(yaw(), 30.0f) << "held for 5000 ms";
  SetTime(56001);
  std::vector<float> sweep;
  for (int frame = 0; frame < 60; ++frame) {
    scan();
    sweep.push_back(yaw());
  }
  // 34.5 ... 57 then 60, back down by 4.5 to -60, and up again.
  EXPECT_FLOAT_EQ(sweep[0], 34.5f);
  const auto top = std::find(sweep.begin(), sweep.end(), 60.0f);
  ASSERT_NE(top, sweep.end()) << "the sweep reaches the right limit";
  ASSERT_NE(top + 1, sweep.end());
  EXPECT_FLOAT_EQ(*(top + 1), 55.5f) << "and turns back there";
  const auto bottom = std::find(top, sweep.end(), -60.0f);
  ASSERT_NE(bottom, sweep.end()) << "the sweep reaches the left limit";
  ASSERT_NE(bottom + 1, sweep.end());
  EXPECT_FLOAT_EQ(*(bottom + 1), -55.5f) << "and turns back there";
  for (std::size_t i = 1; i < sweep.size(); ++i) {
    EXPECT_LE(std::fabs(sweep[i]), 60.0f);
    EXPECT_LE(std::fabs(sweep[i] - sweep[i - 1]), 4.5f + 1e-3f);
  }

  // The hunt: still sweeping 1 ms before its 20000 ms are up, over then.
  SetTime(69999);
  const float before = yaw();
  scan();
  EXPECT_NE(yaw(), before);
  EXPECT_EQ(gunner->huntTarget, quarry);
  SetTime(70000);
  const float last = yaw();
  scan();
  EXPECT_EQ(gunner->huntTarget, nullptr) << "the hunt ended";
  EXPECT_EQ(gunner->gunnerHuntsEnded, 1u);
  EXPECT_EQ(yaw(), last);
  scan();
  EXPECT_EQ(yaw(), last) << "no hunt, no sweep";
}

// The hold after a dropped cue belongs to the soldier's transient state: a
// gunner whose state is reset (a script's reset of every soldier, a
// respawn) sweeps again at once rather than holding out the old cue's
// 5000 ms.
TEST_F(VehicleWeaponsTest, AResetGunnerForgetsTheHoldOfItsLastCue) {
  SetTime(50000);
  CHLOVehicle* gun = Make("UnitsGun", 1);
  ASSERT_NE(gun->GetWeapon(0), nullptr);
  CHLOGrunt* gunner = Seat(gun, 0);
  CHLOGrunt* quarry = MakeSoldier("SquadRifleman", 0);
  const CVector3 at = gun->VehiclePosition();
  auto yaw = [&] { return gun->GetWantedAim(0).y; };
  auto scan = [&] {
    CVector3 aimPoint{}, wanted{};
    gunner->GunnerScanStep(at, CVector3{0.0f, gun->Heading() + yaw(), 0.0f}, &aimPoint, &wanted);
  };
  gunner->action = ACTION_TURN_ON_SPOT_TO_FACE_TARGET;
  gunner->alertness = ALERT;
  gunner->huntTarget = quarry;
  gunner->huntStartTime = 50000;
  // A cue dropped at 51000: at 52000 the gunner still holds its aim.
  gunner->cueEndTime = 51000;
  SetTime(52000);
  scan();
  ASSERT_EQ(yaw(), 0.0f) << "held after the cue";
  gunner->ResetTransientState();
  ASSERT_EQ(gunner->action, ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
  ASSERT_EQ(gunner->huntTarget, quarry);
  scan();
  EXPECT_FLOAT_EQ(yaw(), 9.0f) << "the sweep, at the reset step of 9 a frame";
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
