/*
 * Ties a wheel to a chassis. Setters store world points and axes in body coordinates, getters turn
 * them back into world space and measure angles, heights and rates, and a row builder restates the
 * joint as solver rows during a step. Creation takes a record from the world's pool and resets it;
 * the world later reaches the builder through the constraint record. The position and axis setters
 * read the current body transforms, so the bodies must be attached and placed first.
 */
#include "physics/dynamics/mdt_wheel_joint.h"

#include <cmath>

#include "physics/dynamics/mdt_constraint.h"
#include "physics/dynamics/mdt_limit.h"
#include "physics/dynamics/mdt_rows.h"
#include "physics/util/me_math.h"

// Joints live in pool blocks of this fixed size, so a larger struct would run into the
// neighbouring record.
static_assert(sizeof(MdtWheelJoint) <= MdtConstraintRecordSize, "wheel joint fits a constraint record");

namespace {

// Null here means the world's frame, which rotate treats as the identity.
const MeReal* chassisT(const MdtWheelJoint* j) { return j->body[0] ? j->body[0]->comTransform : nullptr; }
const MeReal* wheelT(const MdtWheelJoint* j) { return j->body[1] ? j->body[1]->comTransform : nullptr; }

void rotate(const MeReal* t, const MeReal* local, MeReal* out) {
  if (t) MeMatrix4TMRotate(out, t, local);
  else MeVector3Copy(out, local);
}

MeReal dot(const MeReal* a, const MeReal* b) { return MeVector3Dot(a, b); }

void angularVelocity(const MdtBody* b, MeReal* w) {
  if (b) MeVector3Copy(w, b->state.velrot);
  else MeVector3Set(w, 0, 0, 0);
}

// The wheel's angular velocity relative to the chassis, along a world axis.
MeReal relativeRate(const MdtWheelJoint* j, const MeReal* axis) {
  // Wheel minus chassis: the sign that the negated motor targets in rows 4 and 5 rely on.
  MeReal a[3], b[3];
  angularVelocity(j->body[1], a);
  angularVelocity(j->body[0], b);
  MeVector3Subtract(a, a, b);
  return dot(a, axis);
}

}  // namespace

MdtWheelJointID MdtWheelJointCreate(MdtWorldID w) {
  // The 6 is the row maximum and must cover the largest count the builder finishes with, five rows
  // plus the drive.
  auto* j = static_cast<MdtWheelJoint*>(MdtConstraintCreateBase(w, MdtTypeWheelJoint, MdtWheelJointAddRows, 6));
  if (j) MdtWheelJointReset(j);
  return j;
}

void MdtWheelJointReset(MdtWheelJointID j) {
  MdtConstraintDisable(j);
  j->bodyIndex[0] = j->bodyIndex[1] = -1;
  MeVector3Set(j->point, 0, 0, 0);
  MeVector3Set(j->steering, 0, 0, 1);
  MeVector3Set(j->spin0, 0, 1, 0);
  MeVector3Set(j->spin1, 0, 1, 0);
  j->stiffness = 0;
  j->damping = 0;
  // Velocity 0 with a large force resists turning but remembers no angle; the lock is what adds an
  // angle error to the row.
  j->steerVelocity = 0;
  j->steerForce = 1e9f;
  j->driveVelocity = 0;
  j->driveForce = 0;
  j->steeringLock = 0;
  j->highStop = 1e9f;
  j->lowStop = -1e9f;
  j->reference = 0;
  j->stopSoftness = 0;
  MdtConstraintResetBase(j);
}

MdtWheelJointID MdtWheelJointDCast(MdtConstraintID c) {
  return c && c->type == MdtTypeWheelJoint ? static_cast<MdtWheelJoint*>(c) : nullptr;
}
MdtConstraintID MdtWheelJointGetConstraint(MdtWheelJointID j) { return j; }

void MdtWheelJointSetPosition(MdtWheelJointID j, MeReal x, MeReal y, MeReal z) {
  const MeReal p[3] = {x, y, z};
  // The final true converts a point, translation included; the axis setters pass false to convert
  // a direction.
  MdtConvertToBody(j->body[0], p, j->point, true);
}

void MdtWheelJointSetSteeringAxis(MdtWheelJointID j, MeReal x, MeReal y, MeReal z) {
  MeReal a[3] = {x, y, z};
  MdtNormalizeOrX(a);
  MdtConvertToBody(j->body[0], a, j->steering, false);
}

// Both bodies store the same world axis, so the pose at the time of the call becomes steering
// angle zero. Calling it again with the wheel turned moves that zero.
void MdtWheelJointSetSpinAxis(MdtWheelJointID j, MeReal x, MeReal y, MeReal z) {
  MeReal a[3] = {x, y, z};
  MdtNormalizeOrX(a);
  MdtConvertToBody(j->body[0], a, j->spin0, false);
  MdtConvertToBody(j->body[1], a, j->spin1, false);
}

// Stops and reference are offsets of the wheel centre from the attachment point along the steering
// axis. With the axis pointing up and the wheel 0.3 below the point, the offset is -0.3. The low
// stop is tested first in the row builder.
void MdtWheelJointSetSuspension(MdtWheelJointID j, MeReal k, MeReal d, MeReal soft, MeReal lo, MeReal hi, MeReal ref) {
  j->stiffness = k;
  j->damping = d;
  j->stopSoftness = soft;
  j->lowStop = lo;
  j->highStop = hi;
  j->reference = ref;
}

void MdtWheelJointSetSteeringMotor(MdtWheelJointID j, MeReal v, MeReal f) {
  j->steerVelocity = v;
  j->steerForce = f;
}
void MdtWheelJointSetDrive(MdtWheelJointID j, MeReal v, MeReal f) {
  j->driveVelocity = v;
  j->driveForce = f;
}
void MdtWheelJointSetSteeringLock(MdtWheelJointID j, unsigned on) { j->steeringLock = on; }

unsigned MdtWheelJointGetSteeringLock(MdtWheelJointID j) { return j->steeringLock; }
MeReal MdtWheelJointGetSteeringMotorDesiredVelocity(MdtWheelJointID j) { return j->steerVelocity; }
MeReal MdtWheelJointGetSteeringMotorMaxForce(MdtWheelJointID j) { return j->steerForce; }
MeReal MdtWheelJointGetDriveDesiredVelocity(MdtWheelJointID j) { return j->driveVelocity; }
MeReal MdtWheelJointGetDriveMaxForce(MdtWheelJointID j) { return j->driveForce; }
MeReal MdtWheelJointGetSuspensionHighStop(MdtWheelJointID j) { return j->highStop; }
MeReal MdtWheelJointGetSuspensionLowStop(MdtWheelJointID j) { return j->lowStop; }
MeReal MdtWheelJointGetSuspensionStopSoftness(MdtWheelJointID j) { return j->stopSoftness; }
MeReal MdtWheelJointGetSuspensionReference(MdtWheelJointID j) { return j->reference; }
MeReal MdtWheelJointGetSuspensionStiffness(MdtWheelJointID j) { return j->stiffness; }
MeReal MdtWheelJointGetSuspensionDamping(MdtWheelJointID j) { return j->damping; }

void MdtWheelJointGetPosition(MdtWheelJointID j, MeReal* v) { MdtConvertFromBody(j->body[0], j->point, v, true); }
void MdtWheelJointGetSteeringAxis(MdtWheelJointID j, MeReal* v) { rotate(chassisT(j), j->steering, v); }
// Reads the wheel's copy of the axis, so the result follows steering; the chassis copy marks the
// straight-ahead direction.
void MdtWheelJointGetSpinAxis(MdtWheelJointID j, MeReal* v) { rotate(wheelT(j), j->spin1, v); }

// Measured from the wheel's spin axis to the chassis's copy. With steering axis (0, 0, 1), wheel
// axis (1, 0, 0) and chassis axis (0, 1, 0), the cross product is (0, 0, 1) and the result is
// +pi/2. Using atan2 keeps the full range from -pi to pi.
MeReal MdtWheelJointGetSteeringAngle(MdtWheelJointID j) {
  MeReal h[3], w[3], w0[3], x[3];
  rotate(chassisT(j), j->steering, h);
  rotate(wheelT(j), j->spin1, w);
  rotate(chassisT(j), j->spin0, w0);
  MeVector3Cross(x, w, w0);
  return std::atan2(dot(h, x), dot(w0, w));
}

MeReal MdtWheelJointGetSteeringRate(MdtWheelJointID j) {
  MeReal h[3];
  rotate(chassisT(j), j->steering, h);
  return relativeRate(j, h);
}

MeReal MdtWheelJointGetSpinRate(MdtWheelJointID j) {
  MeReal w[3];
  rotate(wheelT(j), j->spin1, w);
  return relativeRate(j, w);
}

MeReal MdtWheelJointGetSteeringAxisAngle(MdtWheelJointID j) {
  MeReal h0[3], h1[3];
  rotate(chassisT(j), j->steering, h0);
  rotate(wheelT(j), j->steering, h1);
  MeReal c = dot(h0, h1);
  c = c > 1 ? 1 : (c < -1 ? -1 : c);  // rounding may push the product past 1
  return std::acos(c);
}

namespace {

// A missing body is the world: at the origin and at rest.
void positionOf(const MdtBody* b, MeReal* x) {
  if (b) MeVector3Copy(x, b->comTransform + 12);
  else MeVector3Set(x, 0, 0, 0);
}
void velocityOf(const MdtBody* b, MeReal* v) {
  if (b) MeVector3Copy(v, b->state.vel);
  else MeVector3Set(v, 0, 0, 0);
}

}  // namespace

// Taken between the centres of mass, not from the attachment point, and opposite in sign to the
// offset the stops use. Chassis at height 1, wheel at 0.4 and an upward axis give 0.6.
MeReal MdtWheelJointGetSuspensionHeight(MdtWheelJointID j) {
  MeReal h[3], d[3], x0[3], x1[3];
  rotate(chassisT(j), j->steering, h);
  positionOf(j->body[0], x0);
  positionOf(j->body[1], x1);
  MeVector3Subtract(d, x0, x1);
  return dot(d, h);
}

MeReal MdtWheelJointGetSuspensionRate(MdtWheelJointID j) {
  MeReal h[3], d[3], x0[3], x1[3], v0[3], v1[3], w0[3], dv[3], wh[3];
  rotate(chassisT(j), j->steering, h);
  positionOf(j->body[0], x0);
  positionOf(j->body[1], x1);
  velocityOf(j->body[0], v0);
  velocityOf(j->body[1], v1);
  angularVelocity(j->body[0], w0);
  MeVector3Subtract(d, x0, x1);
  MeVector3Subtract(dv, v0, v1);
  // The steering axis turns with the chassis.
  MeVector3Cross(wh, w0, h);
  // Product rule on d . h: without the second term a pitching chassis would give a wrong rate even
  // with equal linear velocities.
  return dot(dv, h) + dot(d, wh);
}

void MdtWheelJointAddRows(keaConstraints* hd, MdtConstraint* base, const MeReal* transforms, keaBody* states,
                          const MdtStepParams* p) {
  MdtWheelJoint* j = static_cast<MdtWheelJoint*>(base);
  const MdtRowBodies b = MdtRowGetBodies(j, transforms, states);
  const bool two = b.s1 != nullptr;
  const MdtRowArrays a = MdtRowGetArrays(hd);
  MeReal h[3], p1[3], p2[3], arm[3], s[3], w[3], w0[3], x1[3] = {0, 0, 0};
  MeMatrix4TMRotate(h, b.t0, j->steering);
  MdtPerpendicular(h, p1);
  MeVector3Cross(p2, h, p1);
  MeMatrix4TMRotate(arm, b.t0, j->point);
  if (two) MeVector3Copy(x1, b.t1 + 12);
  MeVector3Add(s, arm, b.t0 + 12);
  // s runs from the wheel centre to the attachment point; without a wheel body, x1 stays at the
  // world origin.
  MeVector3Subtract(s, s, x1);
  MeMatrix4TMRotate(w0, b.t0, j->spin0);
  if (two) MeMatrix4TMRotate(w, b.t1, j->spin1);
  else MeVector3Copy(w, w0);

  // Row 0: the suspension along h.
  MeReal ah[3], nh[3];
  MeVector3Cross(ah, arm, h);
  MeVector3Copy(nh, h);
  MeVector3Scale(nh, -1);
  MdtRowSetJacobian(hd, 0, h, ah, nh, nullptr, two);
  const MeReal c = MeVector3Dot(h, s);
  // u is the wheel's offset along h, the quantity compared with the stops.
  const MeReal u = -c;
  a.lo[0] = -MeInfinity;
  a.hi[0] = MeInfinity;
  MeReal stop = 0;
  bool atStop = false;
  // Past a stop the row turns one-sided. With lowStop -0.1 and u = -0.15, c is 0.15 and the error
  // 0.05, the overshoot; the upper bound of 0 lets the row push the wheel back but not pull it
  // against the stop. The high stop mirrors this with a negative error and a lower bound of 0.
  if (u < j->lowStop) {
    a.xi[0] = c + j->lowStop;
    a.hi[0] = 0;
    a.softness[0] = j->stopSoftness;
    stop = j->lowStop;
    atStop = true;
  } else if (u > j->highStop) {
    a.xi[0] = c + j->highStop;
    a.lo[0] = 0;
    a.softness[0] = j->stopSoftness;
    stop = j->highStop;
    atStop = true;
  } else {
    a.xi[0] = c + j->reference;
    MeReal soft = 0, erp = 0;
    // Softness and correction factor depend on the step size, so they are worked out afresh
    // whenever the row is built.
    if (MdtSpringRow(p->stepSize, j->stiffness, j->damping, &soft, &erp)) {
      a.softness[0] = soft;
      a.xgamma[0] = erp;
    } else {
      // No spring and no damper: the suspension is free and the row
      // carries no force (instead of dividing by zero).
      a.xi[0] = 0;
      a.lo[0] = 0;
      a.hi[0] = 0;
    }
  }
  // At a stop row 0 no longer acts as the spring, so the spring's load is added as an outside
  // force, fixed at its value at the stop. Stiffness 1000, stop -0.1 and reference 0 give -100
  // along h on the chassis and +100 on the wheel. The chassis also gets the torque of its lever
  // arm; the wheel is loaded at its centre and gets none.
  if (atStop) {
    MeReal F[3], t[3];
    MeVector3Copy(F, h);
    MeVector3Scale(F, j->stiffness * (stop - j->reference));
    MeVector3Cross(t, arm, F);
    for (int k = 0; k < 3; ++k) {
      b.s0->force[k] += F[k];
      b.s0->torque[k] += t[k];
      if (two) b.s1->force[k] -= F[k];
    }
  }

  // Rows 1, 2: the wheel centre stays on the suspension line.
  const MeReal* perp[2] = {p1, p2};
  for (int r = 0; r < 2; ++r) {
    MeReal ap[3], np[3];
    MeVector3Cross(ap, arm, perp[r]);
    MeVector3Copy(np, perp[r]);
    MeVector3Scale(np, -1);
    MdtRowSetJacobian(hd, 1 + r, perp[r], ap, np, nullptr, two);
    a.xi[1 + r] = MeVector3Dot(perp[r], s);
    a.lo[1 + r] = -MeInfinity;
    a.hi[1 + r] = MeInfinity;
  }

  // Row 3: the spin axis stays perpendicular to the steering axis.
  MeReal wh[3], nwh[3];
  // The rate of w . h is (wheel rate - chassis rate) . (w x h), hence the opposite signs for the
  // two bodies.
  MeVector3Cross(wh, w, h);
  MeVector3Copy(nwh, wh);
  MeVector3Scale(nwh, -1);
  MdtRowSetJacobian(hd, 3, nullptr, nwh, nullptr, wh, two);
  a.xi[3] = MeVector3Dot(w, h);
  a.lo[3] = -MeInfinity;
  a.hi[3] = MeInfinity;

  // Row 4: the steering motor, or the lock at angle zero.
  MdtRowSetJacobian(hd, 4, nullptr, h, nullptr, nh, two);
  // The row measures chassis minus wheel, so a wanted wheel rate of 2 is entered as -2. The drive
  // row does the same.
  a.c[4] = -j->steerVelocity;
  a.lo[4] = -j->steerForce;
  a.hi[4] = j->steerForce;
  if (j->steeringLock) {
    MeReal x[3];
    MeVector3Cross(x, w, w0);
    // The error is the sine of the steering angle, and the motor's force bounds still limit how
    // hard the lock can hold.
    a.xi[4] = MeVector3Dot(h, x);
  }

  int rows = 5;
  if (j->driveForce >= 0.0001f) {
    MeReal nw[3];
    MeVector3Copy(nw, w);
    MeVector3Scale(nw, -1);
    MdtRowSetJacobian(hd, 5, nullptr, w, nullptr, nw, two);
    a.c[5] = -j->driveVelocity;
    a.lo[5] = -j->driveForce;
    a.hi[5] = j->driveForce;
    rows = 6;
  }
  MdtRowFinish(hd, j, rows);
}
