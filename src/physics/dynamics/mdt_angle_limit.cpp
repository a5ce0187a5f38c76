/*
 * Builds a one-row constraint that holds the angle between two body-carried axes under a maximum.
 * The setters store the limit and its spring values; at each call the row builder turns both
 * frames' primary axes into world space, compares their dot product with the stored cosine, and
 * writes either an empty row or a one-sided corrective one.
 */
#include "physics/dynamics/mdt_angle_limit.h"

#include <cmath>

#include "physics/dynamics/mdt_constraint.h"
#include "physics/dynamics/mdt_limit.h"
#include "physics/dynamics/mdt_rows.h"
#include "physics/util/me_math.h"

MdtAngleLimitID MdtAngleLimitCreate(MdtWorldID w) {
  auto* l = static_cast<MdtAngleLimit*>(MdtConstraintCreateBase(w, MdtTypeAngleLimit, MdtAngleLimitAddRows, 1));
  if (l) MdtAngleLimitReset(l);
  return l;
}

void MdtAngleLimitReset(MdtAngleLimitID l) {
  MdtConstraintDisable(l);
  l->bodyIndex[0] = l->bodyIndex[1] = -1;
  l->maxAngle = MePi;
  l->cosMaxAngle = -1;
  l->stiffness = MeInfinity;
  l->damping = MeInfinity;
  MdtConstraintResetBase(l);
}

MdtConstraintID MdtAngleLimitGetConstraint(MdtAngleLimitID l) { return l; }
MdtAngleLimitID MdtAngleLimitDCast(MdtConstraintID c) {
  return c && c->type == MdtTypeAngleLimit ? static_cast<MdtAngleLimit*>(c) : nullptr;
}
// Keeps the cosine in step with the angle, since the row builder tests the cosine alone. The angle
// should lie in 0 to pi, the range acos answers.
void MdtAngleLimitSetMaxAngle(MdtAngleLimitID l, MeReal a) {
  l->maxAngle = a;
  l->cosMaxAngle = std::cos(a);
}
void MdtAngleLimitSetAxes(MdtAngleLimitID l, MeReal x0, MeReal y0, MeReal z0, MeReal x1, MeReal y1, MeReal z1) {
  // The joint's primary and second axis, given in world coordinates, form
  // the attachment frame of both bodies: the limit then measures how far the
  // primary axis carried by body 0 has turned from the same axis carried by
  // body 1 (or fixed in the world).
  MdtConstraintSetBothAxes(l, x0, y0, z0, x1, y1, z1);
}
MeReal MdtAngleLimitGetMaxAngle(MdtAngleLimitID l) { return l->maxAngle; }
void MdtAngleLimitSetStiffness(MdtAngleLimitID l, MeReal k) { l->stiffness = k; }
MeReal MdtAngleLimitGetStiffness(MdtAngleLimitID l) { return l->stiffness; }
void MdtAngleLimitSetDamping(MdtAngleLimitID l, MeReal d) { l->damping = d; }
MeReal MdtAngleLimitGetDamping(MdtAngleLimitID l) { return l->damping; }

void MdtAngleLimitAddRows(keaConstraints* hd, MdtConstraint* base, const MeReal* transforms, keaBody* states,
                          const MdtStepParams* p) {
  MdtAngleLimit* l = static_cast<MdtAngleLimit*>(base);
  const MdtRowBodies b = MdtRowGetBodies(l, transforms, states);
  const bool two = b.s1 != nullptr;
  const MdtRowArrays a = MdtRowGetArrays(hd);
  MeReal a0[3], a1[3];
  MdtRowFrameAxis(l->frame0, b.t0, 0, a0);
  MdtRowFrameAxis(l->frame1, b.t1, 0, a1);
  MeReal c = MeVector3Dot(a0, a1);
  a.lo[0] = -MeInfinity;
  a.hi[0] = MeInfinity;
  // Cosine falls as the angle grows, so a larger dot product means a smaller angle. With a maximum
  // of 0.5 (cosine 0.878), an angle of 0.6 (0.825) makes the row active.
  if (c >= l->cosMaxAngle) {
    MdtRowSetJacobian(hd, 0, nullptr, nullptr, nullptr, nullptr, two);  // inactive
  } else {
    // Rounding can push the dot product of unit vectors just past 1 or -1, where acos would give
    // NaN.
    c = c > 1 ? 1 : (c < -1 ? -1 : c);
    const MeReal angle = std::acos(c);
    MeReal axis[3], naxis[3];
    MeVector3Cross(axis, a0, a1);
    const MeReal len = std::sqrt(MeVector3Dot(axis, axis));
    // Opposite axes have a zero cross product; the test avoids dividing by zero.
    if (len > 0) MeVector3Scale(axis, 1.0f / len);
    MeVector3Copy(naxis, axis);
    MeVector3Scale(naxis, -1);
    MdtRowSetJacobian(hd, 0, nullptr, axis, nullptr, naxis, two);
    // Negative by the amount of excess: maximum 0.5 and angle 0.6 give -0.1. Turning body 0 about
    // a0 x a1 brings its axis toward the other, and the lower bound of 0 lets the row push only
    // that way.
    a.xi[0] = l->maxAngle - angle;
    a.lo[0] = 0;
    a.hi[0] = MeInfinity;
    MeReal soft = 0, erp = 0;
    if (MdtSpringRow(p->stepSize, l->stiffness, l->damping, &soft, &erp)) {
      a.softness[0] = soft;
      a.xgamma[0] = erp;
    }
  }
  MdtRowFinish(hd, l, 1);
}
