// Dynamics bodies: defaults, frames with a centre-of-mass offset, forces and
// impulses, enabling, degenerate inputs and destruction with attachments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../util/message_recorder.h"
#include "dynamics_fixture.h"
#include "physics/dynamics/mdt_contact.h"
#include "physics/util/me_math.h"

using namespace mdt_test;

namespace {

// The counters outlive a test because the callbacks receive just a body and have nowhere else to
// count, so a test that reads them must zero them first.
int g_enabledCalls = 0, g_disabledCalls = 0;
void CountEnabled(MdtBody*) { ++g_enabledCalls; }
void CountDisabled(MdtBody*) { ++g_disabledCalls; }

}  // namespace

// A new body is usable without further set-up: unit mass, and the inertia 2/5 m r^2 = 0.4 of a
// solid sphere of radius 1.
TEST(MdtBody, CreatedBodyHoldsTheDefaults) {
  WorldPtr w(MdtWorldCreate(4, 4));
  MdtBody* b = MdtBodyCreate(w.get());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->state.tag, 100u);
  EXPECT_EQ(b->state.size, 240u);
  EXPECT_FLOAT_EQ(MdtBodyGetMass(b), 1.0f);
  EXPECT_FLOAT_EQ(b->state.invMass, 1.0f);
  MeReal I[9];
  MdtBodyGetInertiaTensor(b, I);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(I[3 * r + c], r == c ? 0.4f : 0.0f);
  // The inverse must agree with the tensor: 1 / 0.4 = 2.5.
  EXPECT_FLOAT_EQ(b->state.invI[0], 2.5f);
  MeReal q[4], axis[3];
  MdtBodyGetQuaternion(b, q);
  // The scalar part comes first, so (1, 0, 0, 0) is the identity rotation.
  EXPECT_EQ(q[0], 1.0f);
  EXPECT_EQ(q[1] + q[2] + q[3], 0.0f);
  MdtBodyGetFastRotationAxis(b, axis);
  EXPECT_EQ(axis[1], 1.0f);
  EXPECT_EQ(MdtBodyGetSafeTime(b), MeInfinity);
  EXPECT_FALSE(MdtBodyIsEnabled(b));
  // Creating a body counts it in the world but does not enable it, so the two counts differ here.
  EXPECT_EQ(MdtWorldGetNumBodies(w.get()), 1u);
  EXPECT_EQ(MdtWorldGetNumEnabledBodies(w.get()), 0u);
}

TEST(MdtBody, CentreOfMassOffsetFollowsTheRotatedReferenceFrame) {
  WorldPtr w(MdtWorldCreate(2, 2));
  MdtBody* b = MdtBodyCreate(w.get());
  MeReal offset[16];
  MeMatrix4TMMakeIdentity(offset);
  // Elements 12 to 14 of the matrix hold the translation.
  offset[13] = 1;  // (0, 1, 0)
  MdtBodySetCenterOfMassRelativeTransform(b, offset);
  const MeReal s = std::sqrt(0.5f);
  // The arguments are cos 45 and sin 45 degrees, the half angle of the turn. The offset is already
  // set, so the turn has to carry it along: (0, 1, 0) becomes (-1, 0, 0).
  MdtBodySetQuaternion(b, s, 0, 0, s);  // 90 degrees about z
  MdtBodySetPosition(b, 0, 0, 0);
  MeReal com[3];
  MdtBodyGetCenterOfMassPosition(b, com);
  EXPECT_NEAR(com[0], -1, 1e-6);
  EXPECT_NEAR(com[1], 0, 1e-6);
  EXPECT_NEAR(com[2], 0, 1e-6);
  MeReal back[16];
  MdtBodyGetCenterOfMassRelativeTransform(b, back);
  // The offset reads back in the body's own frame, still (0, 1, 0), not as the turned world
  // vector.
  EXPECT_NEAR(back[13], 1, 1e-6);
  // After a step the reference frame is rebuilt from the moved centre of mass.
  MdtBodyEnable(b);
  // Over 0.5 s a speed of 1 moves the centre of mass from (-1, 0, 0) to (-0.5, 0, 0). Taking off
  // the turned offset (-1, 0, 0) puts the reference frame at 0.5. That y stays 0 also relies on a
  // new world having no gravity.
  MdtBodySetLinearVelocity(b, 1, 0, 0);
  MdtWorldStep(w.get(), 0.5f);
  MeReal pos[3];
  MdtBodyGetPosition(b, pos);
  EXPECT_NEAR(pos[0], 0.5f, 1e-5);
  EXPECT_NEAR(pos[1], 0, 1e-5);
}

TEST(MdtBody, OffsetIsIgnoredWhileAConstraintIsAttached) {
  WorldPtr w(MdtWorldCreate(2, 2));
  MdtBody* b = MdtBodyCreate(w.get());
  MdtContact* c = MdtContactCreate(w.get());
  MdtConstraintSetBodies(c, b, nullptr);
  // The bodies must be set before enabling, and it is enabling that links the constraint into the
  // body's list.
  MdtConstraintEnable(c);
  MeReal offset[16];
  MeMatrix4TMMakeIdentity(offset);
  // A refused offset must leave both the centre of mass and the flag as they were; an accepted one
  // would show as com[0] = 3.
  offset[12] = 3;
  MdtBodySetCenterOfMassRelativeTransform(b, offset);
  MeReal com[3];
  MdtBodyGetCenterOfMassPosition(b, com);
  EXPECT_EQ(com[0], 0.0f);
  EXPECT_EQ(b->comOffsetSet, 0u);
}

TEST(MdtBody, ImpulseBecomesAForceForOneStep) {
  WorldPtr w(MdtWorldCreate(2, 2));
  MdtBody* b = MdtBodyCreate(w.get());
  MdtBodyAddImpulse(b, 2, 0, 0);
  // The pre-step is called by hand so that the force can be read before a solve uses it: 2 / 0.02
  // = 100.
  MdtBodyPreStep(b, 0.02f);
  MeReal f[3];
  MdtBodyGetForce(b, f);
  EXPECT_FLOAT_EQ(f[0], 100.0f);
  // The pending impulse is cleared once converted; otherwise the next step would apply it again.
  EXPECT_EQ(b->impulsePending, 0u);
  EXPECT_EQ(b->impulseLinear[0], 0.0f);
  // Stepped for real: the velocity change equals the impulse over the mass.
  MdtBodySetMass(b, 4);
  MdtBodyEnable(b);
  // The checks below read z velocity and y spin, which the earlier impulse along x does not touch.
  // The velocity change is 8 / 4 = 2.
  MdtBodyAddImpulseAtPosition(b, 0, 0, 8, 1, 0, 0);
  MdtWorldStep(w.get(), 0.02f);
  MeReal v[3], wv[3];
  // Changing the mass to 4 does not rescale the inertia, so the spin still uses the default
  // inverse of 2.5: -8 * 2.5 = -20.
  MdtBodyGetLinearVelocity(b, v);
  MdtBodyGetAngularVelocity(b, wv);
  EXPECT_NEAR(v[2], 2.0f, 1e-4);
  // Torque r x I = (1,0,0) x (0,0,8) = (0,-8,0); inverse inertia 2.5.
  EXPECT_NEAR(wv[1], -20.0f, 1e-3);
}

TEST(MdtBody, ForceAtPositionAddsTheLeverTorque) {
  WorldPtr w(MdtWorldCreate(2, 2));
  MdtBody* b = MdtBodyCreate(w.get());
  MdtBodySetPosition(b, 1, 1, 1);
  // The lever runs from the body at (1, 1, 1) to the point (2, 1, 1), so r x F = (1, 0, 0) x (0,
  // 10, 0) = (0, 0, 10). Using the point itself as the lever would give a torque about x as well.
  MdtBodyAddForceAtPosition(b, 0, 10, 0, 2, 1, 1);
  MeReal t[3];
  MdtBodyGetTorque(b, t);
  EXPECT_FLOAT_EQ(t[2], 10.0f);
  EXPECT_FLOAT_EQ(t[0], 0.0f);
  MeReal v[3], p[3] = {1, 2, 1};
  MdtBodySetAngularVelocity(b, 0, 0, 1);
  // The point velocity is v + w x r with r = (0, 1, 0), and (0, 0, 1) x (0, 1, 0) = (-1, 0, 0).
  MdtBodyGetVelocityAtPoint(b, p, v);
  EXPECT_FLOAT_EQ(v[0], -1.0f);
}

TEST(MdtBody, EnablingIsIdempotentAndIsEnabledIsABoolean) {
  WorldPtr w(MdtWorldCreate(2, 2));
  // The counts are zeroed before the callbacks are installed, so they hold just this test's
  // transitions.
  g_enabledCalls = g_disabledCalls = 0;
  MdtWorldSetBodyEnabledCallback(w.get(), CountEnabled);
  MdtWorldSetBodyDisabledCallback(w.get(), CountDisabled);
  MdtBody* b = MdtBodyCreate(w.get());
  EXPECT_FALSE(MdtBodyIsEnabled(b));
  MdtBodyEnable(b);
  // Right after enabling the step counter is 0; the body still counts as enabled.
  EXPECT_TRUE(MdtBodyIsEnabled(b));
  EXPECT_EQ(MdtBodyGetEnabledSteps(b), 0u);
  // Enabling an enabled body must neither call back again nor count the body twice. The repeated
  // disable below is held to the same rule.
  MdtBodyEnable(b);
  EXPECT_EQ(g_enabledCalls, 1);
  EXPECT_EQ(MdtWorldGetNumEnabledBodies(w.get()), 1u);
  MdtBodyDisable(b);
  MdtBodyDisable(b);
  EXPECT_EQ(g_disabledCalls, 1);
  EXPECT_FALSE(MdtBodyIsEnabled(b));
  EXPECT_EQ(MdtWorldGetNumEnabledBodies(w.get()), 0u);
}

TEST(MdtBody, DegenerateMassAndQuaternionAreRefused) {
  MessageRecorder rec;
  WorldPtr w(MdtWorldCreate(2, 2));
  MdtBody* b = MdtBodyCreate(w.get());
  MdtBodySetMass(b, 2);
  // NaN is in the list because every ordered comparison with it is false: a plain test for mass <=
  // 0 would let it through.
  for (MeReal bad : {0.0f, -1.0f, NAN}) {
    MdtBodySetMass(b, bad);
    EXPECT_FLOAT_EQ(MdtBodyGetMass(b), 2.0f);
    EXPECT_FLOAT_EQ(b->state.invMass, 0.5f);
  }
  // The count takes two recorded entries for each warning, so three refusals make six.
  EXPECT_EQ(rec.warnings.size() / 2, 3u);

  // A quaternion of zero length has no direction and becomes the identity; the others come out at
  // unit length, such as (0, 0, 3, 0) as (0, 0, 1, 0).
  struct Case {
    MeReal q[4];
    MeReal expect[4];
  } cases[] = {
      {{0, 0, 0, 0}, {1, 0, 0, 0}},
      {{0.01f, 0, 0, 0}, {1, 0, 0, 0}},
      {{2, 0, 0, 0}, {1, 0, 0, 0}},
      {{0, 0, 3, 0}, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    MdtBodySetQuaternion(b, c.q[0], c.q[1], c.q[2], c.q[3]);
    MeReal q[4];
    MdtBodyGetQuaternion(b, q);
    // The absolute value is compared because q and -q are the same rotation.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(std::fabs(q[k]), c.expect[k], 1e-6) << k;
    MeReal m[9];
    MdtBodyGetOrientation(b, m);
    // A row of a rotation matrix has length 1, which fails if the matrix was built from the
    // quaternion before it was normalised.
    EXPECT_NEAR(m[0] * m[0] + m[1] * m[1] + m[2] * m[2], 1.0f, 1e-5);
  }
}

TEST(MdtBody, FastRotationAxisIsNormalisedAndZeroGivesX) {
  WorldPtr w(MdtWorldCreate(2, 2));
  MdtBody* b = MdtBodyCreate(w.get());
  MeReal a[3];
  MdtBodySetFastRotationAxis(b, 0, 0, 5);
  MdtBodyGetFastRotationAxis(b, a);
  EXPECT_FLOAT_EQ(a[2], 1.0f);
  // The setter raises the flag as well as storing the axis, and clearing the axis has to lower it
  // again.
  EXPECT_TRUE(b->state.flags & keaBodyFlagFastRotation);
  MdtBodySetFastRotationAxis(b, 0, 0, 0);
  MdtBodyGetFastRotationAxis(b, a);
  EXPECT_FLOAT_EQ(a[0], 1.0f);
  MdtBodyClearFastRotationAxis(b);
  EXPECT_FALSE(b->state.flags & keaBodyFlagFastRotation);
}

// Through the world step: a wheel spinning fast about its fast-rotation axis
// turns by exactly |w| h per step, where the first-order quaternion update
// (used for spin about any other axis) turns by 2 atan(|w| h / 2) only.
TEST(MdtBody, FastRotationAxisTurnsTheWheelByTheExactAngleEachStep) {
  // One step turns by 30 / 60 = 0.5 rad exactly, against 2 atan(0.25) = 0.48996 at first order.
  // After 12 steps that is 6 against about 5.88 rad, a gap far wider than the 1e-4 tolerance.
  const float h = 1.0f / 60, spin = 30;
  const int steps = 12;
  const float exact = spin * h, firstOrder = 2 * std::atan(spin * h / 2);
  // The third case shows that having a fast axis is not enough: with the spin across it, the turn
  // is still the first-order one.
  struct Case {
    const char* name;
    bool fast;
    float axis[3];
    float perStep;
  } cases[] = {
      {"spin about the fast axis", true, {0, 0, 1}, exact},
      {"no fast axis", false, {0, 0, 1}, firstOrder},
      {"fast axis across the spin", true, {1, 0, 0}, firstOrder},
  };
  for (const Case& k : cases) {
    WorldPtr w = EngineWorld(2, 2, false);
    // Gravity is switched off so that nothing but the spin moves the body.
    MdtWorldSetGravity(w.get(), 0, 0, 0);
    MdtBody* b = MdtBodyCreate(w.get());
    MdtBodyEnable(b);
    if (k.fast) MdtBodySetFastRotationAxis(b, k.axis[0], k.axis[1], k.axis[2]);
    MdtBodySetAngularVelocity(b, 0, 0, spin);
    for (int i = 0; i < steps; ++i) MdtWorldStep(w.get(), h);
    const float turn = k.perStep * steps;
    // The body's x axis (row 0 of its transform) turned about z.
    EXPECT_NEAR(b->transform[0], std::cos(turn), 1e-4f) << k.name;
    EXPECT_NEAR(b->transform[1], std::sin(turn), 1e-4f) << k.name;
    EXPECT_NEAR(b->transform[2], 0.0f, 1e-5f) << k.name;
    // The two updates may differ in the angle but not in the speed: without torque or damping the
    // spin stays 30.
    EXPECT_NEAR(b->state.velrot[2], spin, 1e-4f) << k.name;
  }
}

TEST(MdtBody, CopyFailsWithoutTakingABody) {
  MessageRecorder rec;
  WorldPtr w(MdtWorldCreate(2, 2));
  MdtBody* src = MdtBodyCreate(w.get());
  // With the recorder in place a fatal error arrives as an exception, so the test can go on and
  // inspect the world afterwards.
  EXPECT_THROW(MdtBodyCopy(src, w.get()), MeFatalErrorThrown);
  EXPECT_NE(MessageRecorder::Joined(rec.fatals).find("MdtBodyCopy: NOT YET IMPLEMENTED."), std::string::npos);
  EXPECT_EQ(MdtWorldGetNumBodies(w.get()), 1u);
  // The pool is checked as well as the world's count, since a record could leak from the pool
  // while the count stays right.
  EXPECT_EQ(MeBlockPoolUsedCount(&w->bodyPool), 1);
}

TEST(MdtBody, PoolExhaustionAnswersNullAndDestroyGivesTheRecordBack) {
  WorldPtr w(MdtWorldCreate(2, 2));
  MdtBody* a = MdtBodyCreate(w.get());
  MdtBody* b = MdtBodyCreate(w.get());
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(MdtBodyCreate(w.get()), nullptr);
  // The body is enabled first so that destroying it also has to take it out of the enabled count.
  MdtBodyEnable(a);
  MdtBodyDestroy(a);
  // Reading the record after the destroy works here because its memory belongs to the world's
  // pool, which is still alive.
  EXPECT_EQ(a->state.tag, keaBodyTagDestroyed);
  EXPECT_EQ(MdtWorldGetNumBodies(w.get()), 1u);
  EXPECT_EQ(MdtWorldGetNumEnabledBodies(w.get()), 0u);
  // The pool has two records and b still holds one, so the new body can only be given a's.
  EXPECT_EQ(MdtBodyCreate(w.get()), a);
}

TEST(MdtBody, DestroyTakesItsConstraintsAlong) {
  WorldPtr w(MdtWorldCreate(3, 4));
  MdtBody* a = MdtBodyCreate(w.get());
  MdtBody* b = MdtBodyCreate(w.get());
  MdtContact* ab = MdtContactCreate(w.get());
  MdtContact* aw = MdtContactCreate(w.get());
  MdtConstraintSetBodies(ab, a, b);
  MdtConstraintSetBodies(aw, a, nullptr);
  MdtConstraintEnable(ab);
  MdtConstraintEnable(aw);
  // A link joins a constraint to one body: two for ab and one for aw, because the world side takes
  // none.
  EXPECT_EQ(MeBlockPoolUsedCount(&w->linkPool), 3);
  MdtBodyDestroy(a);
  // The record goes back to the pool: nothing may still point at it.
  EXPECT_EQ(MdtWorldGetConstraintCount(w.get()), 0u);
  EXPECT_EQ(MeBlockPoolUsedCount(&w->linkPool), 0);
  // The surviving body must lose its link too, or its list would lead to a constraint with a
  // destroyed partner.
  EXPECT_EQ(b->constraints, nullptr);
  MdtBody* again = MdtBodyCreate(w.get());
  EXPECT_EQ(again, a);
  // A reused record must start with an empty list, not with what its former owner left there.
  EXPECT_EQ(again->constraints, nullptr);
}

TEST(MdtBody, InertiaHelpersAndKineticEnergy) {
  MeReal m[9];
  // The sizes are full edge lengths: Ixx = 12 / 12 * (2^2 + 3^2) = 13, Iyy = 1 + 9 = 10, Izz = 1 +
  // 4 = 5.
  MdtMakeBoxInertiaTensor(12, 1, 2, 3, m);
  EXPECT_NEAR(m[0], 13.0f, 1e-5);
  EXPECT_NEAR(m[4], 10.0f, 1e-5);
  EXPECT_NEAR(m[8], 5.0f, 1e-5);
  EXPECT_EQ(m[1], 0.0f);
  // Solid sphere: 2/5 * 2 * 3^2 = 7.2 about every axis.
  MdtMakeSphereInertiaTensor(2, 3, m);
  EXPECT_NEAR(m[0], 7.2f, 1e-5);
  EXPECT_NEAR(m[8], 7.2f, 1e-5);

  WorldPtr w(MdtWorldCreate(2, 2));
  MdtBody* b = MdtBodyCreate(w.get());
  MdtBodySetMass(b, 2);
  MdtBodySetInertiaTensor(b, m);
  MdtBodySetLinearVelocity(b, 3, 0, 0);
  MdtBodySetAngularVelocity(b, 0, 1, 0);
  // Linear and angular parts add up: half of 2 * 3^2 + 7.2 * 1^2, which is 12.6.
  EXPECT_NEAR(MdtBodyGetKineticEnergy(b), 0.5f * (2 * 9 + 7.2f), 1e-4);
  // Index 5 is the second diagonal element because the rows of the inverse are four wide, unlike
  // the 3 by 3 tensor passed in.
  EXPECT_NEAR(b->state.invI[5], 1 / 7.2f, 1e-6);
}

TEST(MdtBody, DampingAndGravityEnterTheForceInThePreStep) {
  WorldPtr w(MdtWorldCreate(2, 2));
  MdtWorldSetGravity(w.get(), 0, -10, 0);
  MdtBody* b = MdtBodyCreate(w.get());
  MdtBodySetMass(b, 3);
  MdtBodySetLinearVelocity(b, 2, 0, 0);
  MdtBodySetAngularVelocity(b, 0, 0, 4);
  MdtBodySetLinearVelocityDamping(b, 0.5f);
  MdtBodySetAngularVelocityDamping(b, 0.25f);
  MdtBodyEnable(b);
  MdtBodyPreStep(b, 0.01f);
  MeReal f[3], t[3];
  MdtBodyGetForce(b, f);
  MdtBodyGetTorque(b, t);
  // Damping is a force of -d v, not scaled by mass: -0.5 * 2 = -1, and for the spin -0.25 * 4 =
  // -1. Gravity is an acceleration and is scaled: 3 * -10 = -30.
  EXPECT_FLOAT_EQ(f[0], -1.0f);
  EXPECT_FLOAT_EQ(f[1], -30.0f);
  EXPECT_FLOAT_EQ(t[2], -1.0f);
  // The pre-step advances the counter, which is 0 right after enabling.
  EXPECT_EQ(MdtBodyGetEnabledSteps(b), 1u);
}

// A braked wheel (light, its spin damped hard) stepped through the world: the
// dampers slow each body towards rest and never throw its velocity past zero
// to a larger one, whatever the step.
TEST(MdtBody, AStrongDamperOnALightBodyNeverReversesItsVelocityPastRest) {
  struct Case {
    const char* name;
    MeReal linearDamping, angularDamping;
    MeReal v[3], w[3];
  };
  // The wheel: mass 0.5, radius 0.35 (I = m r^2), angular damping 3 at a step
  // of 0.1 s (h d / I near 5); a body with h d / m = 6 on its linear motion.
  const Case cases[] = {
      {"braked wheel spin", 0.2f, 3.0f, {4.4f, 0.7f, -0.35f}, {11.2f, -1.0f, 189.6f}},
      {"strong linear damper", 30.0f, 0.0f, {20.0f, -5.0f, 3.0f}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorldPtr w(MdtWorldCreate(2, 2));
    MdtWorldSetGravity(w.get(), 0, 0, 0);
    MdtBody* b = MdtBodyCreate(w.get());
    MdtBodySetMass(b, 0.5f);
    // The inertia is 0.5 * 0.35^2 = 0.06125, so h d / I = 0.1 * 3 / 0.06125 = 4.9.
    const MeReal ir = 0.5f * 0.35f * 0.35f;
    const MeReal inertia[9] = {ir, 0, 0, 0, ir, 0, 0, 0, ir};
    MdtBodySetInertiaTensor(b, inertia);
    MdtBodySetLinearVelocityDamping(b, c.linearDamping);
    MdtBodySetAngularVelocityDamping(b, c.angularDamping);
    MdtBodySetLinearVelocity(b, c.v[0], c.v[1], c.v[2]);
    MdtBodySetAngularVelocity(b, c.w[0], c.w[1], c.w[2]);
    MdtBodyEnable(b);
    MeReal v0[3], w0[3];
    MdtBodyGetLinearVelocity(b, v0);
    MdtBodyGetAngularVelocity(b, w0);
    for (int step = 0; step < 10; ++step) {
      SCOPED_TRACE(step);
      MdtWorldStep(w.get(), 0.1f);
      MeReal v[3], wr[3];
      MdtBodyGetLinearVelocity(b, v);
      MdtBodyGetAngularVelocity(b, wr);
      for (int k = 0; k < 3; ++k) {
        // This is an assertion so that the test stops at the first value that is not finite.
        ASSERT_TRUE(std::isfinite(v[k]) && std::isfinite(wr[k]));
        // Towards rest along every axis: same sign (or zero), no larger.
        EXPECT_GE(v[k] * v0[k], 0.0f);
        EXPECT_LE(std::fabs(v[k]), std::fabs(v0[k]) + 1e-4f);
        EXPECT_GE(wr[k] * w0[k], 0.0f);
        EXPECT_LE(std::fabs(wr[k]), std::fabs(w0[k]) + 1e-4f);
      }
      // Each step is compared with the one before it, not with the start, so growth late in the
      // run is caught too.
      std::copy(v, v + 3, v0);
      std::copy(wr, wr + 3, w0);
    }
  }
}
