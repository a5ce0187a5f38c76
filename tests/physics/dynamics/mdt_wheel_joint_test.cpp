// Wheel joint and angle limit: row counts and values, getters in known
// poses, and the defaults that must not feed NaN to the solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dynamics_fixture.h"
#include "physics/dynamics/mdt_angle_limit.h"
#include "physics/dynamics/mdt_wheel_joint.h"

using namespace mdt_test;

namespace {

// A chassis at the origin and a wheel at (1, -0.5, 0) joined with y as the
// steering axis and x as the spin axis.
struct Rig {
  WorldPtr w{MdtWorldCreate(4, 4)};
  MdtBody* chassis = MdtBodyCreate(w.get());
  MdtBody* wheel = MdtBodyCreate(w.get());
  MdtWheelJoint* j = MdtWheelJointCreate(w.get());
  Rig() {
    MdtBodySetPosition(wheel, 1, -0.5f, 0);
    MdtConstraintSetBodies(j, chassis, wheel);
    MdtWheelJointSetPosition(j, 1, -0.5f, 0);
    MdtWheelJointSetSteeringAxis(j, 0, 1, 0);
    MdtWheelJointSetSpinAxis(j, 1, 0, 0);
  }
};

bool AllFinite(const std::vector<float>& v) {
  for (float x : v)
    if (!std::isfinite(x) && std::fabs(x) != MeInfinity) return false;
  return true;
}

}  // namespace

TEST(MdtWheelJoint, DefaultsAndRowCounts) {
  Rig r;
  EXPECT_EQ(r.j->type, MdtTypeWheelJoint);
  EXPECT_EQ(MdtWheelJointDCast(r.j), r.j);
  EXPECT_FLOAT_EQ(MdtWheelJointGetSteeringMotorMaxForce(r.j), 1e9f);
  EXPECT_FLOAT_EQ(MdtWheelJointGetSuspensionHighStop(r.j), 1e9f);
  EXPECT_FLOAT_EQ(MdtWheelJointGetSuspensionLowStop(r.j), -1e9f);
  MdtWheelJointSetSuspension(r.j, 100, 10, 0, -1, 1, 0);
  struct Case {
    float driveForce;
    int rows;
  } cases[] = {{0, 5}, {0.00005f, 5}, {0.0001f, 6}, {10, 6}};
  for (const Case& k : cases) {
    MdtWheelJointSetDrive(r.j, 3, k.driveForce);
    BuiltRows b = BuildRows(r.j);
    EXPECT_EQ(b.rows, k.rows) << k.driveForce;
    if (k.rows == 6) {
      EXPECT_FLOAT_EQ(b.c[5], -3.0f);
      EXPECT_FLOAT_EQ(b.hi[5], k.driveForce);
      EXPECT_FLOAT_EQ(b.j0[5 * 6 + 3], 1.0f);  // about the spin axis
      EXPECT_FLOAT_EQ(b.j1[5 * 6 + 3], -1.0f);
    }
  }
  // Between the stops the spring sets softness and error reduction.
  BuiltRows b = BuildRows(r.j, 0.02f);
  EXPECT_NEAR(b.softness[0], 1 / (0.02f * 100 + 10), 1e-6);
  EXPECT_NEAR(b.xgamma[0], 2.0f / 12.0f, 1e-6);
  EXPECT_FLOAT_EQ(b.lo[4], -1e9f);  // steering held by the motor
  EXPECT_FLOAT_EQ(b.c[4], 0.0f);
}

TEST(MdtWheelJoint, DefaultSuspensionIsFreeInsteadOfNaN) {
  Rig r;
  MdtBodySetPosition(r.wheel, 1, -0.6f, 0);  // 10 cm off the rest position
  BuiltRows b = BuildRows(r.j);
  ASSERT_EQ(b.rows, 5);
  EXPECT_TRUE(AllFinite(b.softness));
  EXPECT_TRUE(AllFinite(b.xgamma));
  EXPECT_TRUE(AllFinite(b.xi));
  EXPECT_EQ(b.lo[0], 0.0f);
  EXPECT_EQ(b.hi[0], 0.0f);
}

TEST(MdtWheelJoint, SuspensionStopsBoundTheRow) {
  Rig r;
  MdtWheelJointSetSuspension(r.j, 50, 5, 0.01f, -0.1f, 0.1f, 0);
  // u is the wheel's offset along h from the attachment point: -c with
  // c = h . (attachment - wheel).
  MdtBodySetPosition(r.wheel, 1, -0.3f, 0);  // u = 0.2: above the high stop
  BuiltRows b = BuildRows(r.j);
  EXPECT_EQ(b.lo[0], 0.0f);
  EXPECT_EQ(b.hi[0], MeInfinity);
  EXPECT_NEAR(b.xi[0], -0.2f + 0.1f, 1e-6);
  EXPECT_FLOAT_EQ(b.softness[0], 0.01f);
  // The spring force at the stop goes on the bodies: k (stop - reference) h.
  EXPECT_NEAR(b.states[0].force[1], 50 * 0.1f, 1e-5);
  EXPECT_NEAR(b.states[1].force[1], -50 * 0.1f, 1e-5);
  MdtBodySetPosition(r.wheel, 1, -0.8f, 0);  // u = -0.3: below the low stop
  b = BuildRows(r.j);
  EXPECT_EQ(b.lo[0], -MeInfinity);
  EXPECT_EQ(b.hi[0], 0.0f);
  EXPECT_NEAR(b.xi[0], 0.3f - 0.1f, 1e-6);
}

TEST(MdtWheelJoint, GettersInKnownPoses) {
  Rig r;
  const float a = 0.5f;
  MdtBodySetQuaternion(r.wheel, std::cos(a / 2), 0, std::sin(a / 2), 0);  // steered by a about y
  MdtBodySetAngularVelocity(r.wheel, 4, 0, 0);
  MdtBodySetAngularVelocity(r.chassis, 0, 1, 0);
  EXPECT_NEAR(std::fabs(MdtWheelJointGetSteeringAngle(r.j)), a, 1e-5);
  EXPECT_NEAR(MdtWheelJointGetSteeringRate(r.j), -1.0f, 1e-6);
  float w[3];
  MdtWheelJointGetSpinAxis(r.j, w);
  EXPECT_NEAR(MdtWheelJointGetSpinRate(r.j), 4 * w[0] - w[1], 1e-5);
  EXPECT_NEAR(MdtWheelJointGetSuspensionHeight(r.j), 0.5f, 1e-6);
  EXPECT_NEAR(MdtWheelJointGetSteeringAxisAngle(r.j), 0.0f, 1e-3);
  MdtBodySetLinearVelocity(r.wheel, 0, 2, 0);
  EXPECT_NEAR(MdtWheelJointGetSuspensionRate(r.j), -2.0f, 1e-5);
  float p[3];
  MdtWheelJointGetPosition(r.j, p);
  EXPECT_NEAR(p[0], 1, 1e-6);
  EXPECT_NEAR(p[1], -0.5f, 1e-6);
  // Same orientation on both: the axis angle is 0, never NaN from rounding.
  MdtBodySetQuaternion(r.wheel, 0.99999994f, 0, 0, 0.0003f);
  MdtBodySetQuaternion(r.chassis, 0.99999994f, 0, 0, 0.0003f);
  EXPECT_FALSE(std::isnan(MdtWheelJointGetSteeringAxisAngle(r.j)));
}

TEST(MdtWheelJoint, SteeringLockHoldsTheAngleAtZero) {
  Rig r;
  const float a = 0.2f;
  MdtBodySetQuaternion(r.wheel, std::cos(a / 2), 0, std::sin(a / 2), 0);
  MdtWheelJointSetSteeringLock(r.j, 1);
  BuiltRows b = BuildRows(r.j);
  EXPECT_NEAR(std::fabs(b.xi[4]), std::sin(a), 1e-5);
  MdtWheelJointSetSteeringLock(r.j, 0);
  EXPECT_EQ(BuildRows(r.j).xi[4], 0.0f);
}

// Through the world step, a wheel held to the world in the chassis's place
// (attachment at the origin, steering axis y, spin axis x): its suspension
// stops hold it against gravity, and its drive and steering motors turn it
// at their speeds.  The suspension height is measured by the joint's own
// getter, whose chassis is the world here.
TEST(MdtWheelJointScenario, StopsHoldTheWheelAndMotorsTurnIt) {
  struct Case {
    const char* name;
    float gravity;        // along y
    float driveVelocity;  // about the spin axis
    float driveForce;
    float steerVelocity;  // about the steering axis
    bool lock;
    float torque[3];      // applied to the wheel each step
    float height;         // expected (chassis - wheel) . y at rest
    float spinRate, steerRate;
  } cases[] = {
      {"falls onto the low stop", -9.81f, 0, 0, 0, false, {0, 0, 0}, 0.3f, 0, 0},
      {"pushed onto the high stop", 9.81f, 0, 0, 0, false, {0, 0, 0}, -0.3f, 0, 0},
      {"driven", 0, 5, 100, 0, false, {0, 0, 0}, 0, 5, 0},
      {"a drive force below 0.0001 adds no row", 0, 5, 0.00005f, 0, false, {0, 0, 0}, 0, 0, 0},
      {"steered", 0, 0, 0, 1, false, {0, 0, 0}, 0, 0, 1},
      {"steering locked against a torque", 0, 0, 0, 0, true, {0, 2, 0}, 0, 0, 0},
  };
  const float h = 1.0f / 60;
  for (const Case& k : cases) {
    WorldPtr w = EngineWorld(4, 4, false);
    MdtWorldSetGravity(w.get(), 0, k.gravity, 0);
    MdtBody* wheel = MdtBodyCreate(w.get());
    MdtBodySetSphericalInertia(wheel, 0.1f);
    MdtBodyEnable(wheel);
    MdtWheelJoint* j = MdtWheelJointCreate(w.get());
    ASSERT_NE(j, nullptr);
    MdtConstraintSetBodies(j, nullptr, wheel);
    MdtWheelJointSetPosition(j, 0, 0, 0);
    MdtWheelJointSetSteeringAxis(j, 0, 1, 0);
    MdtWheelJointSetSpinAxis(j, 1, 0, 0);
    // A weak spring (2 N/m) with its rest at the attachment and stops 0.3 m
    // either side: gravity wins over the spring, so the wheel rests on a stop.
    MdtWheelJointSetSuspension(j, 2, 1, 0, -0.3f, 0.3f, 0);
    MdtWheelJointSetDrive(j, k.driveVelocity, k.driveForce);
    MdtWheelJointSetSteeringMotor(j, k.steerVelocity, 100);
    MdtWheelJointSetSteeringLock(j, k.lock ? 1 : 0);
    MdtConstraintEnable(j);
    for (int i = 0; i < 120; ++i) {
      MdtBodyAddTorque(wheel, k.torque[0], k.torque[1], k.torque[2]);
      MdtWorldStep(w.get(), h);
    }
    EXPECT_NEAR(MdtWheelJointGetSuspensionHeight(j), k.height, 0.01f) << k.name;
    EXPECT_NEAR(MdtWheelJointGetSuspensionRate(j), 0.0f, 0.01f) << k.name;
    EXPECT_NEAR(MdtWheelJointGetSpinRate(j), k.spinRate, 0.01f) << k.name;
    EXPECT_NEAR(MdtWheelJointGetSteeringRate(j), k.steerRate, 0.01f) << k.name;
    // Still on the suspension line.
    EXPECT_NEAR(wheel->transform[12], 0.0f, 1e-3f) << k.name;
    EXPECT_NEAR(wheel->transform[14], 0.0f, 1e-3f) << k.name;
    if (k.lock) {
      EXPECT_NEAR(MdtWheelJointGetSteeringAngle(j), 0.0f, 1e-3f) << k.name;
    }
  }
}

TEST(MdtAngleLimit, InactiveInsideTheLimitAndPushingBeyond) {
  WorldPtr w(MdtWorldCreate(4, 4));
  MdtBody* a = MdtBodyCreate(w.get());
  MdtBody* b = MdtBodyCreate(w.get());
  MdtAngleLimit* l = MdtAngleLimitCreate(w.get());
  EXPECT_FLOAT_EQ(MdtAngleLimitGetMaxAngle(l), MePi);
  EXPECT_EQ(MdtAngleLimitGetStiffness(l), MeInfinity);
  MdtConstraintSetBodies(l, a, b);
  MdtAngleLimitSetMaxAngle(l, 0.3f);
  BuiltRows r = BuildRows(l);
  ASSERT_EQ(r.rows, 1);
  for (float v : r.j0) EXPECT_EQ(v, 0.0f);  // parallel axes: inactive
  EXPECT_EQ(r.lo[0], -MeInfinity);
  const float t = 0.5f;
  MdtBodySetQuaternion(b, std::cos(t / 2), 0, 0, std::sin(t / 2));  // x turned by 0.5 about z
  r = BuildRows(l);
  EXPECT_NEAR(r.xi[0], 0.3f - 0.5f, 1e-5);
  EXPECT_NEAR(r.j0[5], 1.0f, 1e-5);  // about +z for body 0
  EXPECT_NEAR(r.j1[5], -1.0f, 1e-5);
  EXPECT_EQ(r.lo[0], 0.0f);
  EXPECT_EQ(r.softness[0], 0.0f);  // rigid by default, no NaN
  EXPECT_EQ(r.xgamma[0], 0.0f);
  MdtAngleLimitSetStiffness(l, 100);
  MdtAngleLimitSetDamping(l, 0);
  r = BuildRows(l, 0.01f);
  EXPECT_NEAR(r.softness[0], 1.0f, 1e-5);
  EXPECT_NEAR(r.xgamma[0], 1.0f, 1e-6);
}

// The two axes are the joint's primary and second axis, set in world
// coordinates and carried by both bodies as they stand: the limit measures
// how far body 1's primary axis turns from body 0's.  Body 0 is turned by 0.7
// about x before the axes are set, so its local axes differ from the world's.
TEST(MdtAngleLimit, SetAxesGivesBothBodiesThePrimaryAndSecondAxis) {
  WorldPtr w(MdtWorldCreate(4, 4));
  MdtBody* a = MdtBodyCreate(w.get());
  MdtBody* b = MdtBodyCreate(w.get());
  const float t = 0.7f;
  MdtBodySetQuaternion(a, std::cos(t / 2), std::sin(t / 2), 0, 0);
  MdtAngleLimit* l = MdtAngleLimitCreate(w.get());
  MdtConstraintSetBodies(l, a, b);
  MdtAngleLimitSetMaxAngle(l, 0.5f);
  MdtAngleLimitSetAxes(l, 0, 2, 0, 0, 0, 3);
  float primary[3], second[3];
  MdtConstraintGetAxes(l, primary, second);  // body 0's, back in world coordinates
  EXPECT_NEAR(primary[1], 1.0f, 1e-6f) << "normalised";
  EXPECT_NEAR(second[2], 1.0f, 1e-6f);
  MdtConstraintGetLocalAxes(l, 1, primary, second);  // body 1 stands as the world
  EXPECT_NEAR(primary[1], 1.0f, 1e-6f);
  EXPECT_NEAR(second[2], 1.0f, 1e-6f);
  float local[3];
  MdtConstraintGetLocalAxis(l, 0, local);
  EXPECT_NEAR(local[1], std::cos(t), 1e-6f) << "world y in body 0's coordinates";
  EXPECT_NEAR(std::fabs(local[2]), std::sin(t), 1e-6f);
  BuiltRows r = BuildRows(l);
  ASSERT_EQ(r.rows, 1);
  for (float v : r.j0) EXPECT_EQ(v, 0.0f);  // the bodies as set: no angle, inactive
  // Body 1 turned by 0.7 about z: its primary axis leaves body 0's by 0.7,
  // beyond the limit, and the row turns it back about y x (turned y) = +z.
  MdtBodySetQuaternion(b, std::cos(t / 2), 0, 0, std::sin(t / 2));
  r = BuildRows(l);
  EXPECT_NEAR(r.xi[0], 0.5f - t, 1e-5f);
  EXPECT_NEAR(r.j0[5], 1.0f, 1e-5f);
  EXPECT_NEAR(r.j1[5], -1.0f, 1e-5f);
  // A turn about the primary axis itself is a twist the limit does not see.
  MdtBodySetQuaternion(b, std::cos(1.0f), 0, std::sin(1.0f), 0);
  r = BuildRows(l);
  for (float v : r.j0) EXPECT_EQ(v, 0.0f);
  // A zero axis becomes x.
  MdtAngleLimitSetAxes(l, 0, 0, 0, 0, 0, 1);
  MdtConstraintGetAxis(l, local);
  EXPECT_NEAR(local[0], 1.0f, 1e-6f);
}

// Through the world step: a body spun about an axis held by an angle limit to
// the world (the body's y against the world's y, as the world's simple
// objects use it) tilts freely inside the limit and is stopped at it; a spin
// about the limited axis itself is a twist the limit does not see.  The body
// may be either side of the limit.  (Once stopped, the error reduction pushes
// the body back out of the overshoot and the row, inactive inside the limit,
// lets it drift away: only the furthest tilt and the turned-back spin are
// checked there.)
TEST(MdtAngleLimitScenario, TiltStopsAtTheMaximumAndTwistIsFree) {
  struct Case {
    const char* name;
    bool bodyIsSecond;
    float spin[3];  // rad/s
    float maxAngle;
    bool stopped;   // reaches the limit within the run
  } cases[] = {
      {"tilting into the limit", false, {0, 0, 1}, 0.4f, true},
      {"tilting into the limit, body 1", true, {0, 0, -1}, 0.4f, true},
      {"tilting inside the limit", false, {0, 0, 0.1f}, 0.4f, false},
      {"twisting about the limited axis", false, {0, 1, 0}, 0.1f, false},
  };
  const float h = 1.0f / 60;
  const int steps = 120;
  for (const Case& k : cases) {
    WorldPtr w = EngineWorld(4, 4, false);
    MdtWorldSetGravity(w.get(), 0, 0, 0);
    MdtBody* body = MdtBodyCreate(w.get());
    MdtBodySetSphericalInertia(body, 0.1f);
    MdtBodyEnable(body);
    MdtAngleLimit* l = MdtAngleLimitCreate(w.get());
    ASSERT_NE(l, nullptr);
    if (k.bodyIsSecond) MdtConstraintSetBodies(l, nullptr, body);
    else MdtConstraintSetBodies(l, body, nullptr);
    MdtAngleLimitSetAxes(l, 0, 1, 0, 0, 0, 1);  // as the world's simple objects set it
    MdtAngleLimitSetMaxAngle(l, k.maxAngle);
    MdtConstraintEnable(l);
    MdtBodySetAngularVelocity(body, k.spin[0], k.spin[1], k.spin[2]);
    float furthest = 0;
    for (int i = 0; i < steps; ++i) {
      MdtWorldStep(w.get(), h);
      const float tilt = std::acos(std::clamp(body->transform[5], -1.0f, 1.0f));  // body y against world y
      furthest = std::max(furthest, tilt);
    }
    const float tilt = std::acos(std::clamp(body->transform[5], -1.0f, 1.0f));
    if (k.stopped) {
      // The limit acts on the pose a step starts from: within one step's
      // turn of the maximum, never further.
      EXPECT_NEAR(furthest, k.maxAngle, 1.1f * h * std::fabs(k.spin[2])) << k.name;
      EXPECT_LE(tilt, k.maxAngle) << k.name;
      EXPECT_LE(body->state.velrot[2] * k.spin[2], 0.0f) << k.name << ": turned back by the limit";
    } else {
      const float free = std::fabs(k.spin[2]) * h * steps;
      EXPECT_NEAR(tilt, free, 1e-3f) << k.name;
      for (int a = 0; a < 3; ++a) EXPECT_NEAR(body->state.velrot[a], k.spin[a], 1e-5f) << k.name << ": untouched";
    }
  }
}
