// The soldier's step on a network client in play: no soldier thinks; each
// one's body is pulled towards the position the host last sent (snapped to
// it from 200 units on, put on it within 5), its state machines run from
// the received states, and it is kept on the ground.
#include <cfloat>
#include <cmath>

#include "foundation/maths/angles.h"
#include "net/mp_layer.h"
#include "render/bsp/bsp_tree.h"
#include "render/textures/surfaces.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/units_services.h"
#include "world/animation/anim_object.h"
#include "world/environment/env_instance.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/routes/quad_tree.h"
#include "world/space/world_hit.h"
#include "world/space/world_queries.h"

namespace {

constexpr float kSnapDistance = 200.0f;
constexpr float kForgetDistance = 500.0f;
constexpr float kArrivedDistance = 5.0f;
constexpr float kPullFactor = 4.5f;
constexpr float kLeastPullDistance = 20.0f;
constexpr float kRaiseOnSnap = 10.0f;
constexpr float kProbeRadius = 30.000002f;
constexpr float kClientDegreesToRadians = 3.14159265358979f / 180.0f;
constexpr int kCapabilityPlayer = 1;
constexpr std::uint32_t kContactFlag = 0x2;
constexpr float kHeadClearance = 15.000001f;
constexpr float kStandUpPitch = 90.0f;
// The pull's move: through the world, onto the ground, its surface kept.
constexpr std::uint32_t kClientMoveOptions = MOVE_COLLIDE | MOVE_GROUND | MOVE_CONTACTS;

// Every active unit of the world drops the soldier from its awareness.
void ForgetSoldierEverywhere(CHLOGrunt* soldier) {
  if (g_HLOManager == nullptr) return;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (int kind = 0; kind < g_HLOManager->Kinds(); ++kind)
      for (CHLO* o = g_HLOManager->FirstActive(side, kind); o != nullptr; o = o->Next)
        if (o != soldier && o->IsUnit()) static_cast<CUnit*>(o)->RemoveFromAwareness(soldier);
}

}  // namespace

CEnvInstance* CHLOGrunt::PlaceHeadRoomBlocker(const CVector3& position, CEnvInstance* root) {
  CEnvInstance* marker = g_Environment != nullptr ? g_Environment->CrawlBlocker : nullptr;
  if (marker == nullptr || root == nullptr) return nullptr;
  // The flat plate stood up (pitched 90) and turned to the yaw of the
  // probe's push-out direction, where the head would enter the wall.
  const CVector3& out = viewProbe.pushOut;
  CVector3 angles{};
  DirectionToAngles(out, &angles);
  marker->SetRotation(CVector3{kStandUpPitch, angles.y, 0.0f}, true);
  // From the centre of the body's first sphere.
  const CVector3& centre = moveController.Spheres[0].Offset;
  const float back = moveController.Spheres[0].Radius - kHeadClearance + lookAtLimit;
  marker->SetPosition(CVector3{position.x + centre.x - out.x * back, position.y + centre.y - out.y * back,
                               position.z + centre.z - out.z * back},
                      true);
  return PutMarkerInTheWay(root);
}

void CHLOGrunt::RefindGround(const CVector3& at, CEnvInstance* root) {
  moveController.GroundInstance = nullptr;
  moveController.GroundWord = 0;
  moveController.Height = 0.0f;
  if (g_Environment == nullptr) return;
  CVector3 point{};
  WorldHit* hit = nullptr;
  const CVector3 from{at.x, at.y + kRaiseOnSnap, at.z};
  const CVector3 to{at.x, g_Environment->WorldBounds[1], at.z};  // the floor of the world
  if (g_Environment->LineOfSight(root, from, to, &point, &hit, 0, nullptr) != 0 || hit == nullptr) return;
  moveController.GroundInstance = hit->Instance;
  if (moveController.ContactCount > 0 && hit->Polygon != nullptr)
    moveController.Contacts[moveController.ContactCount - 1].Id = hit->Polygon->SurfaceId;
}

void CHLOGrunt::RemoteSoldierStep() {
  if (IsDormant()) {
    moveController.StampFrame();
    return;
  }
  ClientMoveStep();
  RemoteUpkeep();
}

void CHLOGrunt::ClientMoveStep() {
  const float dt = UnitFrameTime();
  // 1.
  CVector3 position = GetPosition();
  CVector3 rotation{};
  GetRotation(rotation);
  const CVector3 startRotation = rotation;
  // 2. A soldier the host runs keeps the host's states.
  const bool player = Can(kCapabilityPlayer) != 0;
  statesFromHost = !player;
  StepMovementState(&position, &rotation);
  StepUpperBodyState();
  statesFromHost = false;
  PlayUpperBodyAnim();
  UpdateMoveSpeed(MovementStateRowOf(movementState).SecondSpeed);
  // 3.
  moveController.SetSphereCount(1);
  moveController.SetSphere(0, CVector3{0.0f, 55.0f, 0.0f}, 35.0f);
  // 4.
  CEnvInstance* root = Instance != nullptr ? Instance->GetRoot() : nullptr;
  const CVector3 gap{referencePosition.x - position.x, referencePosition.y - position.y,
                     referencePosition.z - position.z};
  const float distance = std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z);
  const float stepHeight = stance == STANCE_KNEEL || stance == STANCE_KNEEL_RUN ? 100.0f : 200.0f;
  bool snapped = false, arrived = false;
  CVector3 reached = position;
  CEnvInstance* blocker = nullptr;
  if (vehicle == nullptr && distance >= kSnapDistance && movementState != 57 && movementState != 63) {
    // 5. Snap.
    destination = referencePosition;
    const CVector3 at{referencePosition.x, referencePosition.y + kRaiseOnSnap, referencePosition.z};
    CHLO::PlaceAt(at, 0, 1, 0, 0);
    moveController.Position = at;
    CHLO::SetRotation(CVector3{0.0f, targetHeading, 0.0f});
    if (player) UnitsCalls().ViewsFollowingMoved(this);
    if (distance >= kForgetDistance && player) {
      ForgetTargets();
      ForgetSoldierEverywhere(this);
    }
    snapped = true;
    clientStepResult = 2;
    clientPullSpeed = 0.0f;
    reached = at;
  } else if (distance <= kArrivedDistance) {
    // 6. Arrived.
    arrived = true;
    clientStepResult = 1;
    clientPullSpeed = 0.0f;
  } else {
    // 7. Pull.
    const CVector3 direction{gap.x / distance, gap.y / distance, gap.z / distance};
    const float speed = kPullFactor * std::fmax(distance, kLeastPullDistance);
    clientStepResult = 0;
    clientPullSpeed = speed;
    moveController.State = 0;
    if (movementAnimMode == 2) {
      clientDriftFactor = 0.0f;
      moveController.SecondDirection = CVector3{};
    } else if (movementAnimMode == 0 || movementAnimMode == 1) {
      CVector3 r{};
      GetRotation(r);
      const float a = (r.y + 90.0f) * kClientDegreesToRadians;
      moveController.SecondDirection = CVector3{std::sin(a), 0.0f, std::cos(a)};
      clientDriftFactor = (movementAnimMode == 0 ? -0.5f : 0.5f) * stepHeight;
    }
    // c. The head-room blocker where the head would enter a wall.
    if (GetMovementClass() != MCLASS_LYING && lookAtLimit < kProbeRadius) blocker = PlaceHeadRoomBlocker(position, root);
    // d. The move: the least speed is the drift's size, its direction bent
    // to the drift's side; never past the received position.
    const CVector3& side = moveController.SecondDirection;
    CVector3 v{direction.x * speed + side.x * clientDriftFactor, 0.0f, direction.z * speed + side.z * clientDriftFactor};
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    float moveSpeed = std::fmax(speed, std::fabs(clientDriftFactor));
    if (dt > 0.0f && moveSpeed * dt > distance) moveSpeed = distance / dt;
    if (length > 0.0f) v = CVector3{v.x / length * moveSpeed, 0.0f, v.z / length * moveSpeed};
    moveController.SetVelocity(v);
    moveController.Position = position;
    moveController.CollisionObject = root;
    moveController.Move(dt, Instance, &CHLOGrunt::OnControllerEvent, static_cast<CHLO*>(this), kClientMoveOptions);
    reached = moveController.Position;
  }
  // 8. The ground fit.
  if (GetMovementClass() == MCLASS_LYING) {
    // The marker the fit placed under the body stands in the way until it
    // is taken out below.
    if (FitBodyToGround() == 1) {
      CEnvInstance* marker = PutMarkerInTheWay(root);
      if (marker != nullptr) blocker = marker;
    }
    if (VectorsDiffer(rotation, startRotation)) rotationChanged = 1;
  } else {
    bodyTilt[0] = bodyTilt[1] = 0.0f;
  }
  // 9. The special surface.
  const CSurface* surface = g_Surfaces != nullptr ? moveController.GetLastContactObject(g_Surfaces) : nullptr;
  specialSurface = surface != nullptr && (surface->Flags & (0x2000u | 0x2u)) != 0 ? 1u : 0u;
  // 10.-11. The blocker comes out; ground met on it is found again below.
  if (blocker != nullptr) {
    TakeMarkerOutOfTheWay(blocker, root);
    if (moveController.GroundInstance == blocker) RefindGround(reached, root);
  }
  if (!snapped) {
    // 12.
    if (player) PlayerMovementStep(&rotation);
    else NetworkDriveStep(&rotation);
    UpdateCollisionShape();
    CVector3 result = arrived ? referencePosition : reached;
    if (moveController.GroundWord != 0) unitFlags |= kContactFlag;
    else unitFlags &= ~kContactFlag;
    fallHeight = moveController.Height;
    // A rider's body hangs from its seat: the vehicle carries it.
    if (vehicle != nullptr) {
      result = CVector3{};
      rotation = CVector3{};
    }
    if (Instance != nullptr && vehicle == nullptr) Instance->SetPosition(result, true);
    moveController.Position = result;
    CHLO::SetRotation(rotation);
    SetGroundRoot(root);
    // What the pulled body stands on after its move is the soldier's ground
    // (an arrived one keeps his own).
    CEnvInstance* ground = arrived ? nullptr : GroundAfterMove();
    if (ground != nullptr && vehicle == nullptr) SetGroundInstance(ground);
    InheritGroundLights();
  }
  // 13. The final rotation and the pose.
  CVector3 applied{bodyTilt[0], rotation.y, bodyTilt[1]};
  if (vehicle != nullptr) applied = CVector3{};
  CHLO::SetRotation(applied);
  if (CAnimObject* anim = GetAnimObject()) anim->EvaluatePose();
  // 14. The view probe: the nearest wall facing the head, within 30 of it.
  lookAtLimit = FLT_MAX;
  viewProbe.lookAtLimit = FLT_MAX;
  if (g_Environment != nullptr && Instance != nullptr) {
    const bool collidable = (Instance->Flags & INSTF_NOT_COLLIDABLE) == 0;
    Instance->SetCollidable(false, false);
    // Only walls facing the point 100 above the feet count, taken where the
    // soldier stands now: the think step that places it on the host never
    // runs here, and a point left where it was (or at the world's origin)
    // would pass over the walls beside the head that face away from it.
    const CVector3 at = GetPosition();
    viewProbe.origin = CVector3{at.x, at.y + 100.0f, at.z};
    CVector3 head{at.x, at.y + 160.0f, at.z};
    GetJointPoint(JOINT_HEAD, &head);
    CSphere sphere;
    sphere.Set(head, kProbeRadius);
    PolygonQuery query;
    query.Callback = &CHLOGrunt::ViewProbeCallback;
    query.Context = &viewProbe;
    g_Environment->ForEachPolygonInSphere(GroundRoot, sphere, &query);
    lookAtLimit = viewProbe.lookAtLimit;
    Instance->SetCollidable(collidable, false);
  }
  // 15.
  DropToGround(0.0f);
}

void CHLOGrunt::RemoteUpkeep() {
  GrowAwareness();
  TurnTorsoAndHead();
  UpdateWeaponHandling();
  if (throwPending != 0) ReleaseGrenade();
  quadLeaf = g_QuadTree != nullptr ? g_QuadTree->FindLeaf(GetPosition()) : nullptr;
  ApplyPendingHealing();
}
