/*
 * Gives a loose object a rigid body in the shared physics world and moves its instance along with
 * it. Init builds the body, the contact settings, the collider and the optional tilt limit; from
 * then on the library moves the body and Update copies its pose to the instance while it is awake.
 * The contact filters are called through the bridge and find the object again through the body's
 * user data. Positions arrive in engine units and are scaled by 0.01 for the body.
 */
#include "world/dynamics/simple_dynamics.h"

#include <cmath>

#include "physics/collision/mcd_contact.h"
#include "physics/collision/mcd_geometry.h"
#include "physics/collision/mcd_model.h"
#include "physics/collision/mcd_sphere.h"
#include "physics/dynamics/mdt_angle_limit.h"
#include "physics/dynamics/mdt_body.h"
#include "physics/dynamics/mdt_constraint.h"
#include "physics/dynamics/mdt_contact_params.h"
#include "world/dynamics/body_pose.h"
#include "world/dynamics/dynamic_records.h"
#include "world/dynamics/dynamics_impacts.h"
#include "world/dynamics/dynamics_world.h"
#include "world/dynamics/terrain_collider.h"

namespace {

// Contact filters of simple bodies: keep (1) or drop (0) one contact.
int FilterContact(McdIntersectResult* result, McdContact* contact, MdtContactID dynamic, bool effects) {
  McdModel* model = GetDynamicModelOfPair(result);
  // A contact with no dynamic body behind it is kept untouched, since the tests below need that
  // body's geometry.
  if (!model || !McdModelGetBody(model)) return 1;
  const float penetration = MdtContactGetPenetration(dynamic);
  if (penetration < kShallowContact) return 0;
  const bool sphere = McdGeometryGetType(McdModelGetGeometry(model)) == McdSphereGetTypeId();
  // The first contact is the reference and is not compared with itself. For unit normals a dot
  // product above 0.6 means less than about 53 degrees apart.
  if (sphere && contact != &result->contacts[0]) {
    const float* a = result->contacts[0].normal;
    const float* b = contact->normal;
    // A sphere rests on one point: a second contact facing the same way is
    // the same touch seen through a neighbouring triangle.
    if (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] > 0.6f) return 0;
  }
  // A sphere spawns effects on any contact kept so far, other shapes only when deeper than 0.002.
  // The tag is tested before the object's own fields are read.
  if (effects && (sphere || penetration > 0.002f)) {
    auto* object = static_cast<CSimpleDynamics*>(ObjectOfBody(McdModelGetBody(model)));
    if (object && object->HasTypeTag("SMPD"))
      SpawnContactEffect(object->Instance, object->EffectFlags, result, dynamic, SimpleEffectTimer());
  }
  return 1;
}

int EffectFilter(McdIntersectResult* result, McdContact* contact, MdtContactID dynamic) {
  return FilterContact(result, contact, dynamic, true);
}

int PlainFilter(McdIntersectResult* result, McdContact* contact, MdtContactID dynamic) {
  return FilterContact(result, contact, dynamic, false);
}

// The settings belong to the material pair, not to one body, so each Init writes the same values
// again for all simple bodies.
void SetSimplePair(int a, int b) {
  MdtContactParams* p = McdDtBridgeGetContactParams(g_Physics.Bridge, static_cast<unsigned>(a), static_cast<unsigned>(b));
  if (!p) return;
  MdtContactParamsSetType(p, 2);
  MdtContactParamsSetFriction(p, 2.0f);
  MdtContactParamsSetRestitution(p, 0.3f);
  // Only real impacts bounce: with the library's own threshold a resting
  // body's position correction counts as an approach and it never settles.
  MdtContactParamsSetRestitutionThreshold(p, 0.5f);
  MdtContactParamsSetSoftness(p, 0.01f);
}

}  // namespace

CSimpleDynamics::CSimpleDynamics() {
  SetTypeTag("SMPD");
  // A material is taken only while the shared index is unset, so all simple bodies use the same
  // one.
  TakeMaterial(&g_Physics.Materials.Simple);
}

CSimpleDynamics::~CSimpleDynamics() {
  UnregisterMovedInstance(Instance);
  if (generation_ != g_Physics.Generation || !g_Physics.World) {
    Collider.Geometry = nullptr;  // went with the old framework
    Collider.Model = nullptr;
    return;
  }
  // The collider and the constraint refer to the body, so they go before it. Clearing the user
  // data first means no lookup from the dying body leads back here.
  Collider.Destroy();
  if (TiltLimit) MdtConstraintDestroy(TiltLimit);
  if (Body) {
    MdtBodySetUserData(Body, 0);
    MdtBodyDestroy(Body);
  }
}

bool CSimpleDynamics::Init(const float* position, const float* angles, CEnvInstance* instance,
                           const DynSimpleData& record) {
  // A second Init on a live body is refused, which keeps the first body from being lost.
  if (!g_Physics.World || Body) return false;
  EffectFlags = record.effects;
  Mass = record.mass > 0 ? record.mass : 1.0f;
  RecordToBody(record.inertiaSize, Size);
  RecordToBody(record.massOffset, MassOffset);
  for (int i = 0; i < 3; ++i) NegMassOffset[i] = -MassOffset[i];
  Instance = instance;
  UserData = CollisionUserData{instance, nullptr};

  Body = MdtBodyCreate(g_Physics.World);
  if (!Body) return false;
  generation_ = g_Physics.Generation;
  float q[4];
  BodyQuaternionFromAngles(angles, 1.0f, q);
  // Stored as the base class pointer, because the lookup serves bodies of several kinds; the type
  // tag tells them apart.
  MdtBodySetUserData(Body, reinterpret_cast<MeUserWord>(static_cast<CDynamicsObject*>(this)));
  MdtBodySetQuaternion(Body, q[0], q[1], q[2], q[3]);
  MdtBodySetAngularVelocityDamping(Body, 0.05f);
  MdtBodySetLinearVelocityDamping(Body, 0.05f);
  MdtBodySetMass(Body, Mass);
  // With a mass offset of 0.3, a position of 250 engine units puts the body at 2.5 + 0.3 = 2.8.
  MdtBodySetPosition(Body, position[0] * 0.01f + MassOffset[0], position[1] * 0.01f + MassOffset[1],
                     position[2] * 0.01f + MassOffset[2]);
  float inertia[9];
  MdtMakeBoxInertiaTensor(Mass, Size[0], Size[1], Size[2], inertia);
  MdtBodySetInertiaTensor(Body, inertia);
  MdtBodyEnable(Body);

  const int simple = g_Physics.Materials.Simple, terrain = g_Physics.Materials.Terrain;
  SetSimplePair(simple, simple);
  SetSimplePair(terrain, simple);
  McdDtBridgeSetContactCallback(g_Physics.Bridge, simple, terrain, &EffectFilter);
  McdDtBridgeSetContactCallback(g_Physics.Bridge, simple, simple, &PlainFilter);

  float offset[3];
  bool made = false;
  // Any other kind leaves the body without a collider, and Init still succeeds.
  if (record.colliderKind == DYNCOLLIDER_BOX) {
    float size[3];
    RecordToBody(record.boxSize, size);
    RecordToBody(record.boxOffset, offset);
    made = Collider.CreateBox(Body, simple, size[0], size[1], size[2]);
  } else if (record.colliderKind == DYNCOLLIDER_SPHERE) {
    RecordToBody(record.sphereOffset, offset);
    made = Collider.CreateSphere(Body, simple, record.sphereRadius * 0.01f);
  }
  if (made) {
    Collider.SetTransform(offset);
    // The collider is given the address of a member, so this object must not move in memory while
    // the collider exists.
    Collider.SetUserData(&UserData);
    Collider.AddToSpace(g_Physics.Space);
  }
  if (record.tiltLimit >= 0) SetTiltLimit(record.tiltLimit);
  RegisterMovedInstance(instance);
  Enabled = 1;
  Disabled = 0;
  return true;
}

void CSimpleDynamics::Place(const float* position, const float* angles) {
  if (!Body) return;
  float q[4];
  BodyQuaternionFromAngles(angles, 1.0f, q);
  MdtBodySetQuaternion(Body, q[0], q[1], q[2], q[3]);
  MdtBodySetPosition(Body, position[0] * 0.01f + MassOffset[0], position[1] * 0.01f + MassOffset[1],
                     position[2] * 0.01f + MassOffset[2]);
  MdtBodySetLinearVelocity(Body, 0.0f, 0.0f, 0.0f);
  MdtBodySetAngularVelocity(Body, 0.0f, 0.0f, 0.0f);
  MdtBodyEnable(Body);
}

void CSimpleDynamics::SetTiltLimit(float degrees) {
  if (!Body) return;
  // The limit is created on first use, between the body and the world, and then reused: 45 degrees
  // sets 0.785 radians. A value out of range only disables it, so a later call can enable it
  // again.
  if (degrees >= 0 && degrees < 180) {
    if (!TiltLimit) {
      TiltLimit = MdtAngleLimitCreate(g_Physics.World);
      if (!TiltLimit) return;
      MdtConstraintSetBodies(MdtAngleLimitGetConstraint(TiltLimit), Body, nullptr);
      MdtAngleLimitSetAxes(TiltLimit, 0, 1, 0, 0, 0, 1);
    }
    MdtAngleLimitSetMaxAngle(TiltLimit, degrees * 3.14159265f / 180.0f);
    MdtConstraintEnable(MdtAngleLimitGetConstraint(TiltLimit));
  } else if (TiltLimit) {
    MdtConstraintDisable(MdtAngleLimitGetConstraint(TiltLimit));
  }
}

void CSimpleDynamics::SetEnabled(int on) {
  if (!Body) return;
  if (on) {
    Collider.AddToSpace(g_Physics.Space);
    MdtBodyEnable(Body);
  } else {
    MdtBodyDisable(Body);
    Collider.RemoveFromSpace();
  }
  // Both flags change together as opposites: Enabled gates forces and waking, Disabled gates
  // Update.
  Enabled = on ? 1 : 0;
  Disabled = on ? 0 : 1;
}

void CSimpleDynamics::AddForce(const float* force, float scale, const float* point) {
  if (scale == 0.0f || !Enabled || !Body) return;
  MdtBodyEnable(Body);
  const float f[3] = {force[0] * scale, force[1] * scale, force[2] * scale};
  if (point)
    MdtBodyAddForceAtPosition(Body, f[0], f[1], f[2], point[0] * 0.01f, point[1] * 0.01f, point[2] * 0.01f);
  else
    MdtBodyAddForce(Body, f[0], f[1], f[2]);
}

void CSimpleDynamics::Wake() {
  // An object switched off stays off, as its collider is out of the space.
  if (Enabled && Body) MdtBodyEnable(Body);
}

bool CSimpleDynamics::IsAwake() const { return Body && MdtBodyIsEnabled(Body); }

void CSimpleDynamics::Update(float) {
  // A sleeping body is skipped, and the instance keeps the pose last copied.
  if (Disabled || !Body || !MdtBodyIsEnabled(Body)) return;
  PlaceInstanceAtBody(Instance, Body, MassOffset);
}
