// Sight and targets where vehicles take part, on the units level as the
// program loads it: the fixed gun's gunner takes only what its gun's
// traverse bears on (both in its scan and when it checks a target again),
// a soldier hidden inside the tank is not seen while the gunner behind the
// fixed gun is, a vehicle looks out of the head of its first manned seat
// (an unmanned one sees nothing), and the scan for vehicles passes over
// goats and fixed guns.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "shell/stats/stats_names.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_types.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "units/vehicle/vehicle.h"
#include "units_level_vehicle_ids.h"
#include "world/animation/anim_object.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace vehicle_sight_test {

using vehicle_tests::kBoatId;
using vehicle_tests::kGoatId;
using vehicle_tests::kGunId;
using vehicle_tests::kGunnerId;
using vehicle_tests::kTankDriverId;
using vehicle_tests::kTankId;
constexpr float kDegrees = 0.01745329252f;

class VehicleSightTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    SetSidesHostile(0, 1, true);
    SetSidesHostile(1, 0, true);
    SetSidesHostile(0, 3, true);
  }
  // Turns a soldier so that it faces `heading` (its facing, as the sight
  // check reads it), its skeleton posed there.
  static void Face(CHLOGrunt* s, float heading) {
    for (float yaw : {heading, -heading}) {
      s->SetRotation(CVector3{0.0f, yaw, 0.0f});
      CVector3 facing{};
      s->GetFacing(&facing);
      if (std::fabs(std::remainder(facing.y - heading, 360.0f)) < 0.5f) break;
    }
    if (CAnimObject* anim = s->GetAnimObject()) anim->EvaluatePose();
  }
  // A squad soldier alone on the field: the others far to the south-west.
  CHLOGrunt* LoneSquadSoldier() {
    std::vector<CHLOGrunt*> squad = Soldiers(0);
    EXPECT_FALSE(squad.empty());
    float x = -6000.0f;
    for (std::size_t i = 1; i < squad.size(); ++i) Put(squad[i], x -= 400.0f, -6000.0f, 0);
    return squad.empty() ? nullptr : squad[0];
  }
};

// The gun's traverse is 120 degrees about its heading: a squad soldier the
// gunner sees is taken only within 60 degrees either side, by the scan as by
// the targeting check.
TEST_F(VehicleSightTest, AFixedGunsGunnerTakesOnlyWhatItsGunsTraverseBearsOn) {
  Wake({kGunnerId, kGunId});
  RunFrames(1);
  CHLOVehicle* gun = AsVehicle(Object(kGunId));
  CHLOGrunt* gunner = Soldier(kGunnerId);
  ASSERT_NE(gun, nullptr);
  ASSERT_NE(gunner, nullptr);
  ASSERT_EQ(gunner->vehicle, gun) << "the gunner mans the gun";
  ASSERT_EQ(gun->GetCrewRole(gunner, nullptr), CREW_GUNNER);
  VehicleAimLimits limits;
  ASSERT_FALSE(gun->GetAimLimits(0, &limits));
  ASSERT_EQ(limits.YawHigh, 60.0f);
  CHLOGrunt* target = LoneSquadSoldier();
  ASSERT_NE(target, nullptr);
  gunner->SetAlertness(ALERT);
  // The gunner looks out along his gun (his facing is his seat's: the gun's
  // heading and its wanted aim), the gun turned to its right limit, so that
  // his own view cone takes in both what the gun bears on and what it does
  // not.  (His scan turns the gun: it is turned back before each look.)
  auto lookOutAtTheRightLimit = [&] { gun->SetAimAngles(0, CVector3{0.0f, 60.0f, 0.0f}, false); };
  const CVector3 mount = gun->MountPosition(0);
  int seenOutside = 0, takenInside = 0;
  for (float off : {0.0f, 30.0f, 58.0f, 62.0f, 70.0f, 80.0f, 100.0f, -30.0f}) {
    SCOPED_TRACE(off);
    const float a = (gun->Heading() + off) * kDegrees;
    Put(target, mount.x + std::sin(a) * 900.0f, mount.z + std::cos(a) * 900.0f, 0.0f);
    const bool bears = std::fabs(off) <= 60.0f;
    EXPECT_EQ(gun->MountBearsOn(0, target->GetPosition()), bears);
    lookOutAtTheRightLimit();
    // Whether the gunner sees it at all (its own view cone, range and line).
    const bool seen = gunner->CanSee(target, gunner->sightJoint, 1, 1);
    if (seen && !bears) ++seenOutside;
    if (seen && bears) ++takenInside;
    gunner->ClearAwareness();
    gunner->UpdateAwareness();
    EXPECT_EQ(gunner->IsAwareOf(target), seen && bears) << "the scan";
    EXPECT_EQ(gunner->CanTarget(target, 0), seen && bears) << "the targeting check";
  }
  EXPECT_GT(takenInside, 0) << "the gunner sees and takes a soldier before its gun";
  EXPECT_GT(seenOutside, 0) << "a soldier seen beyond the traverse shows the gun's cone at work";
}

// A soldier inside the tank (its model hidden) is not seen; a soldier behind
// the fixed gun is seen even with its model switched off, there being no hull
// about it.
TEST_F(VehicleSightTest, ARiderHiddenInTheTankIsNotSeenButTheGunnerBehindTheFixedGunIs) {
  Wake({kTankDriverId, kTankId, kGunnerId, kGunId});
  RunFrames(1);
  CHLOGrunt* driver = Soldier(kTankDriverId);
  CHLOGrunt* gunner = Soldier(kGunnerId);
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(gunner, nullptr);
  ASSERT_NE(driver->vehicle, nullptr);
  ASSERT_NE(gunner->vehicle, nullptr);
  CHLOGrunt* looker = LoneSquadSoldier();
  ASSERT_NE(looker, nullptr);
  looker->SetAlertness(ALERT);
  for (CHLOGrunt* rider : {driver, gunner}) {
    // The looker 800 in front of the rider's vehicle, facing it.
    CHLOVehicle* v = rider->vehicle;
    const CVector3 at = v->VehiclePosition();
    const float a = v->Heading() * kDegrees;
    Put(looker, at.x + std::sin(a) * 800.0f, at.z + std::cos(a) * 800.0f, v->Heading() + 180.0f);
    const bool wasDisabled = (rider->Instance->Flags & INSTF_DISABLED) != 0;
    rider->Instance->Disable();
    EXPECT_EQ(looker->CanSee(rider, looker->sightJoint, 0, 0), rider == gunner) << rider->Id;
    if (!wasDisabled) rider->Instance->Enable();
  }
}

// The tank looks out of its driver's head; the boat, with nobody aboard,
// sees nothing.
TEST_F(VehicleSightTest, AVehicleLooksOutOfItsFirstMannedSeatAndAnEmptyOneSeesNothing) {
  Wake({kTankDriverId, kTankId, kBoatId});
  RunFrames(1);
  CHLOVehicle* tank = AsVehicle(Object(kTankId));
  CHLOVehicle* boat = AsVehicle(Object(kBoatId));
  CHLOGrunt* driver = Soldier(kTankDriverId);
  ASSERT_NE(tank, nullptr);
  ASSERT_NE(boat, nullptr);
  ASSERT_EQ(driver->vehicle, tank);
  CVector3 eye{};
  ASSERT_TRUE(tank->FirstSeatEye(&eye));
  CVector3 head{};
  ASSERT_EQ(driver->GetJointPoint(JOINT_HEAD, &head), 1);
  EXPECT_FLOAT_EQ(eye.x, head.x);
  EXPECT_FLOAT_EQ(eye.y, head.y);
  EXPECT_FLOAT_EQ(eye.z, head.z);
  EXPECT_FALSE(boat->FirstSeatEye(&eye));
  CHLOGrunt* target = LoneSquadSoldier();
  ASSERT_NE(target, nullptr);
  for (CHLOVehicle* v : {tank, boat}) {
    const CVector3 at = v->VehiclePosition();
    const float a = (v->Heading() + 45.0f) * kDegrees;
    Put(target, at.x + std::sin(a) * 1200.0f, at.z + std::cos(a) * 1200.0f, 0.0f);
    EXPECT_EQ(v->CanSee(target, JOINT_HEAD, 0, 1), v == tank) << v->Id;
  }
}

// The vehicle scan: a tank in view is taken; the goat and the fixed gun,
// as plainly in view, are not.
TEST_F(VehicleSightTest, TheScanForVehiclesPassesOverGoatsAndFixedGuns) {
  Wake({kTankId, kGoatId, kGunId});
  RunFrames(1);
  CHLOGrunt* looker = LoneSquadSoldier();
  ASSERT_NE(looker, nullptr);
  looker->SetAlertness(ALERT);
  // No soldier of the other sides in sight to fill the looker's slots first.
  float x = -6000.0f;
  for (CHLOGrunt* s : Soldiers())
    if (s->Side != 0) Put(s, x -= 400.0f, -9000.0f, 0);
  for (int id : {kTankId, kGoatId, kGunId}) {
    SCOPED_TRACE(id);
    CHLOVehicle* v = AsVehicle(Object(id));
    ASSERT_NE(v, nullptr);
    v->Flags |= 0x20;  // may be targeted
    const CVector3 at = v->VehiclePosition();
    const float a = (v->Heading() + 90.0f) * kDegrees;
    Put(looker, at.x + std::sin(a) * 900.0f, at.z + std::cos(a) * 900.0f, v->Heading() + 270.0f);
    ASSERT_TRUE(looker->CanSee(v, JOINT_HEAD, 1, 1)) << "plainly in view";
    looker->ClearAwareness();
    looker->UpdateAwareness();
    EXPECT_EQ(looker->IsAwareOf(v), v->Propulsion() == PROPULSION_TRACKS);
  }
}

// The scheduler's vehicle batch runs the target search of a flying vehicle
// (one searching for targets) and of no other: the helicopter checks what
// it knows of again and lets go of a soldier it cannot see (it has no
// manned seat to look out of), while the jeep, a ground vehicle, keeps
// what it was told of.
TEST_F(VehicleSightTest, TheSchedulerRunsTheTargetSearchOfAFlyingVehicleOnly) {
  constexpr int kHeliId = 136;
  constexpr int kSquadJeepId = 131;
  Wake({kHeliId});
  RunFrames(1);
  CHLOVehicle* heli = AsVehicle(Object(kHeliId));
  CHLOVehicle* jeep = AsVehicle(Object(kSquadJeepId));
  ASSERT_NE(heli, nullptr);
  ASSERT_NE(jeep, nullptr);
  EXPECT_TRUE(heli->IsAirVehicle());
  EXPECT_FALSE(jeep->IsAirVehicle());
  CHLOGrunt* target = LoneSquadSoldier();
  ASSERT_NE(target, nullptr);
  // The guards far away, out of everyone's way.
  float x = -6000.0f;
  for (CHLOGrunt* s : Soldiers(1)) Put(s, x -= 400.0f, -9000.0f, 0);
  SetSidesHostile(1, 0, true);
  for (CHLOVehicle* v : {heli, jeep}) {
    v->EnableTargetSearch(1, 0);
    v->awareness[0] = UnitAwareness{};
    v->awareness[0].Target = target;
    v->awareness[0].NoticedTime = UnitGameTime();
    v->awareness[0].RecheckTime = UnitGameTime() - 5000;  // due for its re-check
  }
  RunFrames(30);
  EXPECT_FALSE(heli->IsAwareOf(target)) << "the helicopter's search let go of what it cannot see";
  EXPECT_TRUE(jeep->IsAwareOf(target)) << "no search runs for a ground vehicle";
}

// A hunt goes after a ground vehicle beyond the engagement range (the
// hunter takes a route to it); a flying one is out of reach, and the
// hunter only turns to face it.
TEST_F(VehicleSightTest, AHunterRoutesToAJeepButOnlyFacesAHelicopter) {
  constexpr int kHeliId = 136;
  constexpr int kSquadJeepId = 131;
  Wake({kHeliId});
  RunFrames(1);
  CHLOGrunt* guard = Soldier(121);
  ASSERT_NE(guard, nullptr);
  struct Case {
    int target;
    bool routes;
  } cases[] = {{kSquadJeepId, true}, {kHeliId, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    CHLOVehicle* v = AsVehicle(Object(c.target));
    ASSERT_NE(v, nullptr);
    // The helicopter is the guards' own: it flies for the squad here.
    if (v->Side != 0) v->SetSide(0);
    const CVector3 at = v->VehiclePosition();
    Put(guard, at.x + 1500.0f, at.z, 270.0f);
    guard->action = ACTION_HOLD_POSITION;
    guard->currentTarget = nullptr;
    guard->SetOrder(HUNT_ENEMY);
    guard->SetHuntTarget(v);
    ASSERT_EQ(guard->order, HUNT_ENEMY);
    ASSERT_EQ(guard->GetHuntTarget(), v);
    guard->huntStartTime = UnitGameTime() - 5000;  // settled
    guard->lastTargetSeenTime = UnitGameTime();
    guard->RunOrder();
    const bool routes = guard->action == ACTION_FOLLOW_ROUTE || guard->action == ACTION_WAITING_FOR_ROUTER ||
                        guard->action == ACTION_ROUTE_SCANNING;
    EXPECT_EQ(routes, c.routes) << "action " << guard->action;
    if (!c.routes) {
      EXPECT_EQ(guard->action, ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
    }
    guard->SetOrder(HOLD_POSITION);
  }
}

}  // namespace vehicle_sight_test
