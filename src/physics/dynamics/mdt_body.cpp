/*
 * Keeps rigid bodies in pooled records that sit in two doubly linked lists of the world, one of
 * existing bodies and one of enabled bodies. The pose setters write the reference frame, then
 * refresh derives the centre-of-mass frame and the quaternion from it. Forces, torques and
 * impulses add up between steps; MdtBodyPreStep adds gravity, damping and the stored impulses, and
 * MdtBodyUpdateReferenceFromCom carries the moved centre-of-mass frame back to the reference
 * frame. An enabledSteps of all ones marks a disabled body, and the list code relies on it.
 */
#include "physics/dynamics/mdt_body.h"

#include <cmath>
#include <cstring>

#include "physics/dynamics/mcd_dt_bridge.h"
#include "physics/dynamics/mdt_constraint.h"
#include "physics/util/me_math.h"
#include "physics/util/me_message.h"

namespace {

constexpr MeU32 kAllOnes = 0xFFFFFFFFu;

// out = a * b for rigid 4x4 transforms (row vectors: a applied first).
void multiply(MeReal* out, const MeReal* a, const MeReal* b) {
  // The product is built in a local matrix, so out may share storage with a or b.
  MeMatrix4 r;
  MeMatrix4MultiplyRigid(r, a, b);
  std::memcpy(out, r, sizeof(MeMatrix4));
}

void invertRigid(MeReal* out, const MeReal* m) {
  std::memcpy(out, m, sizeof(MeMatrix4));
  MeMatrix4InvertRigid(out);
}

// The centre-of-mass frame and the quaternion from the reference frame.
void refresh(MdtBody* b) {
  // The record keeps the inverse offset, so it is inverted back here. The offset is applied first:
  // an offset of (0, 1, 0) on an unrotated body at (5, 0, 0) puts the centre of mass at (5, 1, 0).
  if (b->comOffsetSet) {
    MeMatrix4 offset;
    invertRigid(offset, b->invComOffset);
    multiply(b->comTransform, offset, b->transform);
  } else {
    std::memcpy(b->comTransform, b->transform, sizeof(MeMatrix4));
  }
  MeMatrixToQuaternion(b->state.qrot, b->comTransform);
}

void setInverseInertia(MdtBody* b, const MeReal* m3) {
  MeReal inv[9];
  std::memcpy(inv, m3, sizeof(inv));
  if (!MeMatrix3Invert(inv)) {
    MeWarning(0, "MdtBodySetInertiaTensor: singular inertia tensor ignored.\n");
    return;
  }
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // The source rows are 3 apart and the stored rows 4 apart: element (1, 2) moves from index 5
      // to index 6.
      b->state.I[4 * r + c] = m3[3 * r + c];
      b->state.invI[4 * r + c] = inv[3 * r + c];
    }
}

// Covers frames, motion, mass properties, damping and pending impulses. World, list links, model,
// constraints and user data are left alone, so a body can be reset while it stays in the world.
void defaults(MdtBody* b) {
  MeMatrix4TMMakeIdentity(b->comTransform);
  MeMatrix4TMMakeIdentity(b->transform);
  MeMatrix4TMMakeIdentity(b->invComOffset);
  std::memset(b->impulseLinear, 0, sizeof(b->impulseLinear));
  std::memset(b->impulseAngular, 0, sizeof(b->impulseAngular));
  keaBody& s = b->state;
  // The tag is carried across the memset, since MdtBodyDestroy ignores a record without the valid
  // tag.
  const MeU32 tag = s.tag;
  std::memset(&s, 0, sizeof(s));
  s.tag = tag;
  s.size = sizeof(keaBody);
  s.invMass = 1;
  s.I[0] = s.I[5] = s.I[10] = 0.4f;
  // Must stay the reciprocal of the inertia above: 0.4 * 2.5 = 1.
  s.invI[0] = s.invI[5] = s.invI[10] = 2.5f;
  s.qrot[0] = 1;
  s.fastRotAxis[1] = 1;
  b->comOffsetSet = 0;
  b->impulsePending = 0;
  b->mass = 1;
  b->linearDamping = 0;
  b->angularDamping = 0;
  b->safeTime = MeInfinity;
}

void normalizeOrX(MeReal* v) {
  const MeReal l2 = MeVector3Dot(v, v);
  if (l2 <= 0) {
    MeVector3Set(v, 1, 0, 0);
    return;
  }
  // A vector this close to unit length is kept bit for bit, so normalising again does not make it
  // drift.
  if (std::fabs(l2 - 1) < 0.001f) return;
  MeVector3Scale(v, 1.0f / std::sqrt(l2));
}

}  // namespace

MdtBodyID MdtBodyCreate(MdtWorldID w) {
  MdtBody* b = static_cast<MdtBody*>(MeBlockPoolTake(&w->bodyPool));
  if (!b) return nullptr;
  std::memset(b, 0, sizeof(MdtBody));
  b->state.tag = keaBodyTagValid;
  b->state.size = sizeof(keaBody);
  b->world = w;
  // Must precede MdtBodyReset, which disables the body first. With the zero left by the memset the
  // body would count as enabled, and the disable would unlink it from a list it never joined and
  // lower the enabled count.
  b->enabledSteps = kAllOnes;
  b->partition = -1;
  b->packedIndex = -1;
  b->partitionIndex = -1;
  MdtBodyReset(b);
  // Pushes the body at the head of the world list; its prev is already null from the memset.
  b->next = w->bodies;
  if (w->bodies) w->bodies->prev = b;
  w->bodies = b;
  w->bodyCount += 1;
  return b;
}

void MdtBodyDestroy(MdtBodyID b) {
  if (!b || b->state.tag != keaBodyTagValid) return;
  MdtWorld* w = b->world;
  // Constraints and a bound model would keep pointing at the pooled record,
  // which the next MdtBodyCreate hands out again.
  MdtBodyDestroyConstraints(b);
  if (b->model) {
    McdModelSetBody(b->model, nullptr);
  }
  // Runs while the tag is valid and the body is still in the world list, so the bodyDisabled
  // callback gets a body that is not yet taken apart.
  MdtBodyDisable(b);
  if (b->prev) b->prev->next = b->next;
  else w->bodies = b->next;
  if (b->next) b->next->prev = b->prev;
  b->next = b->prev = nullptr;
  b->state.tag = keaBodyTagDestroyed;
  w->bodyCount -= 1;
  MeBlockPoolGive(&w->bodyPool, b);
}

MdtBodyID MdtBodyCopy(MdtBodyID, MdtWorldID) {
  MeFatalError(0, "MdtBodyCopy: NOT YET IMPLEMENTED.\n");
  return nullptr;
}

void MdtBodyReset(MdtBodyID b) {
  // Leaves the enabled list before the state is wiped, so the bodyDisabled callback still sees the
  // old mass, pose and velocities.
  MdtBodyDisable(b);
  defaults(b);
}

void MdtBodyEnable(MdtBodyID b) {
  // Enabling twice would link the body into the list a second time, so an enabled body returns
  // here and keeps its step count.
  if (b->enabledSteps != kAllOnes) return;
  MdtWorld* w = b->world;
  b->enabledPrev = nullptr;
  b->enabledNext = w->enabledBodies;
  if (w->enabledBodies) w->enabledBodies->enabledPrev = b;
  w->enabledBodies = b;
  b->enabledSteps = 0;
  w->enabledBodyCount += 1;
  // Called last, when the list, the count and the step counter already agree.
  if (w->bodyEnabled) w->bodyEnabled(b);
}

void MdtBodyDisable(MdtBodyID b) {
  if (b->enabledSteps == kAllOnes) return;
  MdtWorld* w = b->world;
  if (b->enabledPrev) b->enabledPrev->enabledNext = b->enabledNext;
  else w->enabledBodies = b->enabledNext;
  if (b->enabledNext) b->enabledNext->enabledPrev = b->enabledPrev;
  b->enabledNext = b->enabledPrev = nullptr;
  // Set before the callback below, so a nested disable of the same body returns at once.
  b->enabledSteps = kAllOnes;
  b->partition = -1;
  w->enabledBodyCount -= 1;
  if (w->bodyDisabled) w->bodyDisabled(b);
}

bool MdtBodyIsEnabled(MdtBodyID b) { return b->enabledSteps != kAllOnes; }
MeU32 MdtBodyGetEnabledSteps(MdtBodyID b) { return b->enabledSteps; }

// Velocities and accumulated forces keep their values; the body is placed, not moved through a
// step.
void MdtBodySetTransform(MdtBodyID b, const MeReal* m) {
  std::memcpy(b->transform, m, sizeof(MeMatrix4));
  refresh(b);
}

void MdtBodySetPosition(MdtBodyID b, MeReal x, MeReal y, MeReal z) {
  MeVector3Set(b->transform + 12, x, y, z);
  refresh(b);
}

// Row 3, the position, stays, so the body turns about its reference origin. With an offset set,
// the centre of mass moves along an arc.
void MdtBodySetOrientation(MdtBodyID b, const MeReal* m3) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) b->transform[4 * r + c] = m3[3 * r + c];
  refresh(b);
}

void MdtBodySetQuaternion(MdtBodyID b, MeReal w, MeReal x, MeReal y, MeReal z) {
  MeReal q[4] = {w, x, y, z};
  const MeReal l2 = w * w + x * x + y * y + z * z;
  // The finite test also catches NaN, which would pass the comparison and spread into both frames.
  if (l2 < 0.001f || !std::isfinite(l2)) {
    // A zero quaternion is no rotation at all; the identity is the nearest
    // sound reading.
    q[0] = 1;
    q[1] = q[2] = q[3] = 0;
  } else if (std::fabs(l2 - 1) >= 0.001f) {
    const MeReal s = 1.0f / std::sqrt(l2);
    for (MeReal& v : q) v *= s;
  }
  // The rows are the turned local axes. For 90 degrees about z, w and z are 0.7071: t[0] = 0.5 -
  // 0.5 = 0 and t[1] = 2 * 0.5 = 1, so local x points along world y. The stored qrot is then
  // derived from this matrix by refresh, not copied from q.
  MeReal* t = b->transform;
  t[0] = q[0] * q[0] + q[1] * q[1] - q[2] * q[2] - q[3] * q[3];
  t[1] = 2 * (q[1] * q[2] + q[0] * q[3]);
  t[2] = 2 * (q[1] * q[3] - q[0] * q[2]);
  t[4] = 2 * (q[1] * q[2] - q[0] * q[3]);
  t[5] = q[0] * q[0] - q[1] * q[1] + q[2] * q[2] - q[3] * q[3];
  t[6] = 2 * (q[2] * q[3] + q[0] * q[1]);
  t[8] = 2 * (q[1] * q[3] + q[0] * q[2]);
  t[9] = 2 * (q[2] * q[3] - q[0] * q[1]);
  t[10] = q[0] * q[0] - q[1] * q[1] - q[2] * q[2] + q[3] * q[3];
  refresh(b);
}

void MdtBodySetLinearVelocity(MdtBodyID b, MeReal x, MeReal y, MeReal z) { MeVector3Set(b->state.vel, x, y, z); }
void MdtBodySetAngularVelocity(MdtBodyID b, MeReal x, MeReal y, MeReal z) {
  MeVector3Set(b->state.velrot, x, y, z);
}
void MdtBodySetLinearVelocityDamping(MdtBodyID b, MeReal d) { b->linearDamping = d; }
void MdtBodySetAngularVelocityDamping(MdtBodyID b, MeReal d) { b->angularDamping = d; }

void MdtBodySetMass(MdtBodyID b, MeReal m) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(m > 0) || !std::isfinite(m)) {
    MeWarning(0, "MdtBodySetMass: mass %g refused, it must be above 0.\n", static_cast<double>(m));
    return;
  }
  // mass and invMass must change together: gravity and energy use the first, the damping limit the
  // second. The inertia tensor is not rescaled with the mass.
  b->mass = m;
  b->state.invMass = 1.0f / m;
}

void MdtBodySetInertiaTensor(MdtBodyID b, const MeReal* m3) { setInverseInertia(b, m3); }

void MdtBodySetSphericalInertia(MdtBodyID b, MeReal i) {
  const MeReal m[9] = {i, 0, 0, 0, i, 0, 0, 0, i};
  setInverseInertia(b, m);
}

void MdtBodySetCenterOfMassRelativeTransform(MdtBodyID b, const MeReal* m) {
  // Constraint frames are stored in centre-of-mass coordinates, so moving that frame under a
  // linked constraint would shift its attachment. The list holds enabled constraints; a disabled
  // one does not block the change.
  if (b->constraints) return;
  // Stored inverted because that is the form MdtBodyUpdateReferenceFromCom multiplies by.
  invertRigid(b->invComOffset, m);
  b->comOffsetSet = 1;
  refresh(b);
}

// Inverts the stored inverse back; gives the identity when no offset was set.
void MdtBodyGetCenterOfMassRelativeTransform(MdtBodyID b, MeReal* m) { invertRigid(m, b->invComOffset); }

void MdtBodySetFastRotationAxis(MdtBodyID b, MeReal x, MeReal y, MeReal z) {
  MeReal* a = b->state.fastRotAxis;
  MeVector3Set(a, x, y, z);
  // A zero axis becomes (1, 0, 0), and the flag is raised all the same.
  normalizeOrX(a);
  b->state.flags |= keaBodyFlagFastRotation;
}

// Drops the flag but keeps the axis, so the getter still returns the last one.
void MdtBodyClearFastRotationAxis(MdtBodyID b) { b->state.flags &= ~keaBodyFlagFastRotation; }
void MdtBodySetSafeTime(MdtBodyID b, MeReal t) { b->safeTime = t; }
void MdtBodySetUserData(MdtBodyID b, MeUserWord d) { b->userData = d; }

// Adds to what earlier calls left in the accumulator. A disabled body is not enabled by it.
void MdtBodyAddForce(MdtBodyID b, MeReal x, MeReal y, MeReal z) {
  b->state.force[0] += x;
  b->state.force[1] += y;
  b->state.force[2] += z;
}

void MdtBodyAddTorque(MdtBodyID b, MeReal x, MeReal y, MeReal z) {
  b->state.torque[0] += x;
  b->state.torque[1] += y;
  b->state.torque[2] += z;
}

void MdtBodyAddForceAtPosition(MdtBodyID b, MeReal fx, MeReal fy, MeReal fz, MeReal px, MeReal py, MeReal pz) {
  const MeReal f[3] = {fx, fy, fz};
  MeReal r[3] = {px, py, pz}, t[3];
  // The lever arm runs from the centre of mass, not the reference origin. A force (0, 10, 0)
  // applied 2 along x from it gives the torque (0, 0, 20).
  MeVector3Subtract(r, r, b->comTransform + 12);
  MeVector3Cross(t, r, f);
  MdtBodyAddForce(b, fx, fy, fz);
  MdtBodyAddTorque(b, t[0], t[1], t[2]);
}

// Held apart from the force accumulator because the step size is not known yet; MdtBodyPreStep
// turns it into a force.
void MdtBodyAddImpulse(MdtBodyID b, MeReal x, MeReal y, MeReal z) {
  b->impulseLinear[0] += x;
  b->impulseLinear[1] += y;
  b->impulseLinear[2] += z;
  b->impulsePending = 1;
}

void MdtBodyAddImpulseAtPosition(MdtBodyID b, MeReal ix, MeReal iy, MeReal iz, MeReal px, MeReal py, MeReal pz) {
  const MeReal f[3] = {ix, iy, iz};
  MeReal r[3] = {px, py, pz}, t[3];
  MeVector3Subtract(r, r, b->comTransform + 12);
  MeVector3Cross(t, r, f);
  // This call also raises impulsePending, which covers the angular part added below.
  MdtBodyAddImpulse(b, ix, iy, iz);
  for (int k = 0; k < 3; ++k) b->impulseAngular[k] += t[k];
}

// Writing through this pointer bypasses refresh, so the centre-of-mass frame and the quaternion
// stay old until a pose setter runs.
MeReal* MdtBodyGetTransformPtr(MdtBodyID b) { return b->transform; }
void MdtBodyGetTransform(MdtBodyID b, MeReal* m) { std::memcpy(m, b->transform, sizeof(MeMatrix4)); }
void MdtBodyGetInertiaTensor(MdtBodyID b, MeReal* m3) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m3[3 * r + c] = b->state.I[4 * r + c];
}
void MdtBodyGetFastRotationAxis(MdtBodyID b, MeReal* v) { MeVector3Copy(v, b->state.fastRotAxis); }
void MdtBodyGetPosition(MdtBodyID b, MeReal* v) { MeVector3Copy(v, b->transform + 12); }
void MdtBodyGetCenterOfMassPosition(MdtBodyID b, MeReal* v) { MeVector3Copy(v, b->comTransform + 12); }
// Order w, x, y, z, taken from the centre-of-mass frame. It differs from MdtBodyGetOrientation,
// which reads the reference frame, when the offset contains a rotation.
void MdtBodyGetQuaternion(MdtBodyID b, MeReal* q) { std::memcpy(q, b->state.qrot, 4 * sizeof(MeReal)); }
void MdtBodyGetOrientation(MdtBodyID b, MeReal* m3) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m3[3 * r + c] = b->transform[4 * r + c];
}
// This is the velocity of the centre of mass; for another point use MdtBodyGetVelocityAtPoint.
void MdtBodyGetLinearVelocity(MdtBodyID b, MeReal* v) { MeVector3Copy(v, b->state.vel); }
void MdtBodyGetAngularVelocity(MdtBodyID b, MeReal* v) { MeVector3Copy(v, b->state.velrot); }
MeReal* MdtBodyGetLinearVelocityPtr(MdtBodyID b) { return b->state.vel; }
MeReal* MdtBodyGetAngularVelocityPtr(MdtBodyID b) { return b->state.velrot; }

void MdtBodyGetVelocityAtPoint(MdtBodyID b, const MeReal* p, MeReal* v) {
  MeReal r[3], t[3];
  MeVector3Subtract(r, p, b->comTransform + 12);
  // Spin adds velrot x r: turning at 2 about z, a point 3 along x from the centre of mass gains
  // (0, 6, 0).
  MeVector3Cross(t, b->state.velrot, r);
  MeVector3Add(v, b->state.vel, t);
}

void MdtBodyGetForce(MdtBodyID b, MeReal* v) { MeVector3Copy(v, b->state.force); }
void MdtBodyGetTorque(MdtBodyID b, MeReal* v) { MeVector3Copy(v, b->state.torque); }
void MdtBodyGetLinearAcceleration(MdtBodyID b, MeReal* v) { MeVector3Copy(v, b->state.accel); }
void MdtBodyGetAngularAcceleration(MdtBodyID b, MeReal* v) { MeVector3Copy(v, b->state.accelrot); }
MeReal MdtBodyGetMass(MdtBodyID b) { return b->mass; }
MeReal MdtBodyGetLinearVelocityDamping(MdtBodyID b) { return b->linearDamping; }
MeReal MdtBodyGetAngularVelocityDamping(MdtBodyID b) { return b->angularDamping; }
MeReal MdtBodyGetSafeTime(MdtBodyID b) { return b->safeTime; }
MeUserWord MdtBodyGetUserData(MdtBodyID b) { return b->userData; }
MdtWorldID MdtBodyGetWorld(MdtBodyID b) { return b->world; }
MdtBodyID MdtBodyGetNext(MdtBodyID b) { return b->next; }
int MdtBodyGetPartition(MdtBodyID b) { return b->partition; }

MeReal MdtBodyGetKineticEnergy(MdtBodyID b) {
  const keaBody& s = b->state;
  MeReal iw[3];
  // Inertia times angular velocity, skipping the fourth element of the stored rows. Without spin,
  // mass 2 at speed 3 gives 0.5 * 2 * 9 = 9.
  for (int r = 0; r < 3; ++r) iw[r] = s.I[4 * r] * s.velrot[0] + s.I[4 * r + 1] * s.velrot[1] + s.I[4 * r + 2] * s.velrot[2];
  return 0.5f * (b->mass * MeVector3Dot(s.vel, s.vel) + MeVector3Dot(s.velrot, iw));
}

void MdtBodyForAllConstraints(MdtBodyID b, MdtConstraintFn fn, void* argument) {
  for (MdtBodyLink* l = b->constraints; l;) {
    // Read before the call, since fn may disable or destroy the constraint it gets and so free
    // this link. It must not remove the body's other constraints, as next could be among them.
    MdtBodyLink* next = l->next;
    fn(l->constraint, argument);
    l = next;
  }
}

// Takes the head again on each pass, because disabling unlinks it; the list shrinks until it is
// empty.
void MdtBodyDisableConstraints(MdtBodyID b) {
  while (b->constraints) MdtConstraintDisable(b->constraints->constraint);
}

// Ends because destroying disables first, which removes the head link. It reaches enabled
// constraints, the ones that have links.
void MdtBodyDestroyConstraints(MdtBodyID b) {
  while (b->constraints) MdtConstraintDestroy(b->constraints->constraint);
}

void MdtMakeSphereInertiaTensor(MeReal mass, MeReal radius, MeReal* m) {
  std::memset(m, 0, 9 * sizeof(MeReal));
  // Two fifths of m r squared; mass 1 and radius 1 give the default inertia 0.4.
  m[0] = m[4] = m[8] = 0.4f * mass * radius * radius;
}

void MdtMakeBoxInertiaTensor(MeReal mass, MeReal x, MeReal y, MeReal z, MeReal* m) {
  // One twelfth of the mass; x, y and z are full edge lengths. Mass 12 with edges 1, 2, 3 gives
  // the diagonal 13, 10, 5.
  const MeReal k = 0.083333336f * mass;
  std::memset(m, 0, 9 * sizeof(MeReal));
  m[0] = k * (y * y + z * z);
  m[4] = k * (x * x + z * z);
  m[8] = k * (x * x + y * y);
}

namespace {

// A bound on the inverse inertia's largest eigenvalue, the fastest a torque
// turns the body about any axis: the largest row sum of its magnitudes.
MeReal largestInverseInertia(const keaBody& s) {
  MeReal largest = 0;
  for (int r = 0; r < 3; ++r) {
    // A diagonal tensor gives its largest entry exactly, 2.5 for the default body. Off-diagonal
    // terms can raise the bound, which lowers the damping limit and so errs towards less damping.
    const MeReal sum = std::fabs(s.invI[4 * r]) + std::fabs(s.invI[4 * r + 1]) + std::fabs(s.invI[4 * r + 2]);
    if (sum > largest) largest = sum;
  }
  return largest;
}

// The damping coefficient used over a step of h: d, but at most the one
// that stops the body within the step (h d / m = 1).
MeReal stepDamping(MeReal d, MeReal inverseMass, MeReal h) {
  const MeReal rate = h * inverseMass;
  // With d = 10, inverse mass 1 and h = 0.2 the rate is 0.2 and d * rate is 2, so 5 is returned: a
  // force of -5 v over 0.2 removes exactly v. The test for a positive rate guards the division.
  if (rate > 0 && d * rate > 1) return 1 / rate;
  return d;
}

}  // namespace

void MdtBodyPreStep(MdtBodyID b, MeReal h) {
  keaBody& s = b->state;
  // The flag is taken from the list anew at each call, so linking and unlinking need not maintain
  // it.
  if (b->constraints) s.flags |= keaBodyFlagHasConstraints;
  else s.flags &= ~keaBodyFlagHasConstraints;
  const MeReal* g = b->world->gravity;
  // The dampers push against the velocity, but over one step no more than
  // brings it to rest: the step applies them explicitly, and a strong damper
  // on a light body (a braked wheel: h d / I near 5) would otherwise throw
  // the velocity past zero to a larger one of the other sign every step.
  const MeReal linearDamping = stepDamping(b->linearDamping, s.invMass, h);
  const MeReal angularDamping = stepDamping(b->angularDamping, largestInverseInertia(s), h);
  for (int k = 0; k < 3; ++k) {
    s.torque[k] -= s.velrot[k] * angularDamping;
    s.force[k] += b->mass * g[k] - s.vel[k] * linearDamping;
  }
  // A disabled body is skipped: adding 1 to all ones would wrap to 0 and make it read as enabled.
  if (b->enabledSteps != kAllOnes) b->enabledSteps += 1;
  if (b->impulsePending) {
    for (int k = 0; k < 3; ++k) {
      // Spread over h, the force delivers the whole impulse: 6 at h = 0.02 becomes 300, and 300 *
      // 0.02 = 6. So h must not be zero here.
      s.force[k] += b->impulseLinear[k] / h;
      s.torque[k] += b->impulseAngular[k] / h;
    }
    // Cleared once handed over, or the next step would apply the same impulse again.
    std::memset(b->impulseLinear, 0, sizeof(b->impulseLinear));
    std::memset(b->impulseAngular, 0, sizeof(b->impulseAngular));
    b->impulsePending = 0;
  }
}

// The reverse of refresh: that one computes offset * reference, this one inverse offset * centre
// of mass. The quaternion is not touched.
void MdtBodyUpdateReferenceFromCom(MdtBodyID b) {
  if (b->comOffsetSet) multiply(b->transform, b->invComOffset, b->comTransform);
  else std::memcpy(b->transform, b->comTransform, sizeof(MeMatrix4));
}
