/*
 * Moves a walking body through the world and answers height queries against the one polygon it is
 * bound to. Each call of CMoveController::Move carries the spheres across by the horizontal
 * velocity, then looks for ground on the vertical through the new position and either stands the
 * body on it, lets it fall or holds its height. GroundWord, Falling and FallTop carry over from
 * one call to the next, so a fall spans several frames and friction knows whether the body stands.
 * Move and MoveSphere read CollisionObject but do not write it, so the caller has to store the
 * zone they answer. CGroundProbe and GetSurfaceHeight share SurfaceHeightBelow, which works in the
 * bound node's own space.
 */
#include "world/routes/move_controller.h"

#include <cmath>

#include "render/bsp/bsp_tree.h"
#include "render/bsp/point_in_polygon.h"
#include "render/textures/surfaces.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/routes/route_clock.h"
#include "world/space/world_hit.h"
#include "world/environment/env_object.h"

std::uint32_t g_GroundProbeCount = 0;

// The sign of s is ignored and the result does not cross 0: v 5 with s -2 gives 3, and v -1 with s
// 2 gives 0.
float ApproachZero(float v, float s) {
  const float a = std::fabs(s);
  if (v > 0) return v - a > 0 ? v - a : 0.0f;
  if (v < 0) return v + a < 0 ? v + a : 0.0f;
  return 0.0f;
}

namespace {
CVector3 Normalised(const CVector3& v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector stays zero instead of being divided by its length, so a body at rest gets a zero
  // direction.
  if (l == 0) return {0, 0, 0};
  return {v.x / l, v.y / l, v.z / l};
}
}  // namespace

// Sphere 1 keeps radius 0 until SetSphere gives it one; a SphereCount of 2 alone does not size it.
CMoveController::CMoveController() { Spheres[0].Radius = 30.0f; }

void CMoveController::SetState(std::uint32_t state) {
  if (state != State) StateChanged = 1;
  State = state;
}

void CMoveController::SetSphere(int i, const CVector3& offset, float radius) {
  if (i != 0 && i != 1) return;
  Spheres[i].Offset = offset;
  Spheres[i].Radius = radius;
}

void CMoveController::SetTarget(const CVector3& point) {
  Target.x = point.x;
  Target.z = point.z;
  if (Target.y == 0.0f) Target.y = point.y;
}

void CMoveController::StampFrame() { TimeStamp = static_cast<float>(RouteGameTime()); }

// A vertical speed already under way, such as a fall built up by Move, survives new steering. To
// replace it, Velocity.y has to be 0 first.
void CMoveController::SetVelocity(const CVector3& velocity) {
  if (Velocity.y == 0.0f) {
    Velocity = velocity;
  } else {
    Velocity.x = velocity.x;
    Velocity.z = velocity.z;
  }
  Moving = 1;
}

// On the ground x and z shrink in proportion to their share of the direction, so the heading is
// kept and both reach 0 together: (3, 0, 4) with step 1 loses 1.2 and 1.6 and becomes (1.8, 0,
// 2.4). In the air they are left alone, while y shrinks by the step in both cases. IsGrounded
// looks at the controller's own Velocity, not at the vector passed in.
void CMoveController::ApplyFriction(CVector3* velocity, float step) const {
  float dx = velocity->x, dz = velocity->z;
  if (dx != 0 || dz != 0) {
    const float l = std::sqrt(dx * dx + dz * dz);
    dx /= l;
    dz /= l;
  }
  if (IsGrounded()) {
    velocity->x = ApproachZero(velocity->x, 2.0f * std::fabs(dx * step));
    velocity->z = ApproachZero(velocity->z, 2.0f * std::fabs(dz * step));
  }
  velocity->y = ApproachZero(velocity->y, step);
}

CVector3 CMoveController::GetMoveDirection() const { return Normalised(MoveVector); }

CVector3 CMoveController::GetFacingDirection() const { return Normalised(SecondDirection); }

float CMoveController::GetMoveSpeed() const {
  return std::sqrt(MoveVector.x * MoveVector.x + MoveVector.y * MoveVector.y + MoveVector.z * MoveVector.z);
}

// Moves a copy of the sphere: Position stays as it was, and the caller takes the result from
// movedOut. Without an environment the sphere comes back at its starting place and the zone is
// null.
CEnvInstance* CMoveController::MoveSphere(CEnvInstance* leaveOut, int i, const CVector3& point, CSphere* movedOut) {
  if (i != 0 && i != 1) return nullptr;
  bool wasVisible = true;
  if (leaveOut) wasVisible = leaveOut->SetVisible(false, false);
  const CVector3& offset = Spheres[i].Offset;
  CSphere sphere;
  sphere.Set({Position.x + offset.x, Position.y + offset.y, Position.z + offset.z}, Spheres[i].Radius);
  const CVector3 move{point.x - offset.x, point.y - offset.y, point.z - offset.z};
  CEnvInstance* zone = nullptr;
  if (g_Environment) zone = g_Environment->MoveSphere(CollisionObject, &sphere, move, 0, nullptr);
  // Puts back the visibility SetVisible answered above, so an instance that was already hidden
  // stays hidden.
  if (leaveOut) leaveOut->SetVisible(wasVisible, false);
  if (movedOut) *movedOut = sphere;
  return zone;
}

namespace {

// The first ground on the vertical from `top` down to `bottom`: its world
// point, instance and polygon.  The zone's walk first; where it meets
// nothing (a floor of another zone, such as a house's), every instance of
// the world but `self`.  False when there is none (or no world).
bool GroundBetween(CEnvInstance* zone, CEnvInstance* self, const CVector3& top, float bottom, CVector3* point,
                   CEnvInstance** instance, const BspPolygon** polygon) {
  if (g_Environment == nullptr) return false;
  const CVector3 end{top.x, bottom, top.z};
  WorldHit* hit = nullptr;
  // LineOfSight answering 0 means the line was blocked, which here is the ground being found.
  if (g_Environment->LineOfSight(zone, top, end, point, &hit, 0, nullptr) == 0) {
    *instance = hit != nullptr ? hit->Instance : nullptr;
    *polygon = hit != nullptr ? hit->Polygon : nullptr;
    return true;
  }
  // The exclusion is shared state of the environment, so the earlier value is kept and put back
  // for whoever set it.
  CEnvInstance* const excluded = g_Environment->ExcludedInstance;
  g_Environment->ExcludedInstance = self;
  WorldHit flat{};
  const int found = g_Environment->LineTestFlat(top, end, &flat, WQF_SKIP_FLAG64 | WQF_LINE_OF_SIGHT);
  g_Environment->ExcludedInstance = excluded;
  // A hit without a polygon point counts as no ground, because the callers stand the body on that
  // point.
  if (found == 0 || (flat.Flags & WHF_POLYGON_POINT) == 0) return false;
  *point = flat.WorldPoint;
  *instance = flat.Instance;
  *polygon = flat.Polygon;
  return true;
}

}  // namespace

CEnvInstance* CMoveController::Move(float dt, CEnvInstance* self, MoveLandingCallback landed, void* context,
                                    std::uint32_t options) {
  CEnvInstance* zone = CollisionObject;
  // A step of no time changes nothing, not even the ground state of the last move.
  if (dt <= 0.0f) return zone;
  // Where the move starts, and whether the body stood there: the edge of
  // the ground sends it back here (step 2).
  const CVector3 start = Position;
  CEnvInstance* const startZone = zone;
  // This is still the previous move's answer; it has to be read before step 2 overwrites
  // GroundWord.
  const bool stood = GroundWord != 0;
  // 1. Across: the spheres through the world, the body with them.
  const CVector3 across{Velocity.x * dt, 0.0f, Velocity.z * dt};
  // Held to 1 or 2 whatever SphereCount says, as the array below has two places.
  const int count = SphereCount >= 2 ? 2 : 1;
  if ((options & MOVE_COLLIDE) != 0 && g_Environment != nullptr) {
    CSphere spheres[2];
    for (int i = 0; i < count; ++i)
      spheres[i].Set({Position.x + Spheres[i].Offset.x, Position.y + Spheres[i].Offset.y,
                      Position.z + Spheres[i].Offset.z},
                     Spheres[i].Radius);
    zone = g_Environment->MoveSpheres(zone, spheres, count, across, 0, nullptr);
    // The body follows sphere 0: its offset is taken off the moved centre to get back to the feet.
    Position = {spheres[0].Centre.x - Spheres[0].Offset.x, spheres[0].Centre.y - Spheres[0].Offset.y,
                spheres[0].Centre.z - Spheres[0].Offset.z};
  } else {
    Position = {Position.x + across.x, Position.y, Position.z + across.z};
  }
  // Without the ground step GroundWord, Height and the fall state keep their values from an
  // earlier move.
  if ((options & MOVE_GROUND) == 0 || g_Environment == nullptr) return zone;
  // 2. Down: the ground near the feet, else a fall.
  CVector3 ground{};
  CEnvInstance* instance = nullptr;
  const BspPolygon* polygon = nullptr;
  // A body on its way up skips the ground search below; otherwise a jump would be pulled straight
  // back to the floor it left.
  const bool rising = Velocity.y > 0.0f;
  bool standing = false;
  // At height 100 the first search runs from 130 down to 60, so a floor at 110 is stepped up to
  // and one at 65 stepped down to. A floor at 50 is found just by the second, deeper search, and
  // the body then falls towards it.
  if (!rising && GroundBetween(zone, self, {Position.x, Position.y + kStepUp, Position.z}, Position.y - kStepDown, &ground,
                               &instance, &polygon)) {
    standing = true;
  } else if (!rising && !GroundBetween(zone, self, {Position.x, Position.y + kStepUp, Position.z},
                                       Position.y - kNoGround, &ground, &instance, &polygon)) {
    // No ground anywhere below that the queries see.  A body that stood on
    // the ground and stepped to here has walked past the level's edge into
    // the void: nothing else in the world bounds the level, so the edge of
    // the ground holds it and it stays where it stood, still standing.
    if (stood && (across.x != 0.0f || across.z != 0.0f) &&
        GroundBetween(startZone, self, {start.x, start.y + kStepUp, start.z}, start.y - kStepDown, &ground,
                      &instance, &polygon)) {
      // The height comes from a fresh search at the starting place, not from start.y, so the body
      // rests on that ground.
      Position = {start.x, ground.y, start.z};
      Velocity.y = 0.0f;
      Falling = 0;
      GroundWord = 1;
      GroundInstance = instance;
      Height = 0.0f;
      // The position was taken back, so the zone has to be the one that belongs to it.
      return startZone;
    }
    // Otherwise (a floor the queries cannot reach, a body placed in the
    // air) it keeps its height rather than fall out of the world.
    Velocity.y = 0.0f;
    // Ending the fall here makes a later one record its highest point afresh.
    Falling = 0;
    GroundWord = 0;
    GroundInstance = nullptr;
    Height = kNoGround;
    return zone;
  } else {
    // Follows the highest point while the body still rises, so the height fallen counts from the
    // top of a jump and not from where it began.
    if (Falling == 0 || FallTop < Position.y) FallTop = Position.y;
    Falling = 1;
    // Speed changes before the distance is taken from it: with Gravity 10 and dt 0.02 a rise of
    // 300 becomes 280, and the body climbs 5.6 this frame.
    Velocity.y -= Gravity * 100.0f * dt;
    const float drop = Velocity.y * dt;
    // The ground the fall reaches this frame (never through it).
    if (GroundBetween(zone, self, {Position.x, Position.y + kStepUp, Position.z}, Position.y + drop - 1.0f, &ground,
                      &instance, &polygon) &&
        Velocity.y <= 0.0f) {
      standing = true;
    } else {
      Position.y += drop;
    }
  }
  // The callback runs before the fields below are written, so it still sees the falling state, and
  // what it sets in them is overwritten. A FallTop of 200 over ground at 150 reports 50; over
  // ground at 170 the fall of 30 is within a step and is not reported.
  if (standing) {
    // Down from higher than a step: a fall that ends here.
    if (Falling != 0 && landed != nullptr && FallTop - ground.y > kStepDown) landed(context, FallTop - ground.y);
    Falling = 0;
    Position.y = ground.y;
    Velocity.y = 0.0f;
    GroundWord = 1;
    GroundInstance = instance;
    Height = 0.0f;
    if ((options & MOVE_CONTACTS) != 0 && polygon != nullptr) {
      // Emptied first, so the list names just the ground stood on now. Ground without a polygon
      // leaves the earlier contacts in place.
      ContactCount = 0;
      AddContact(polygon->SurfaceId, 0, &ground);
    }
    return zone;
  }
  GroundWord = 0;
  GroundInstance = nullptr;
  CVector3 below{};
  // Measured from the feet themselves, without the step-up allowance used for standing. The
  // instance found is not kept, since the body does not stand on it.
  Height = GroundBetween(zone, self, Position, Position.y - kNoGround, &below, &instance, &polygon) ? Position.y - below.y
                                                                                             : kNoGround;
  return zone;
}

int CMoveController::GetSurfaceHeight(const CVector3& point, float* height) const {
  if (!Surface.Polygon) return 0;
  bool outside = false;
  return SurfaceHeightBelow(Surface, point, height, &outside) ? 1 : 0;
}

int CMoveController::AddContact(std::uint32_t id, std::uint32_t value, const CVector3* point) {
  // The list is a fixed array: a full one keeps what it has.
  if (ContactCount >= static_cast<std::uint32_t>(kMoveContacts)) return 0;
  MoveContact& c = Contacts[ContactCount++];
  c.Id = id;
  c.Value = value;
  // A missing point is stored as the origin, which cannot be told from a real contact there.
  c.Point = point ? *point : CVector3{0, 0, 0};
  return 1;
}

// The contact list can outlive the ground it came from, hence the test of GroundWord before its
// newest entry is used.
CSurface* CMoveController::GetLastContactObject(const CSurfaces* surfaces) const {
  if (GroundWord == 0 || ContactCount == 0 || !surfaces) return nullptr;
  return surfaces->GetSurface(Contacts[ContactCount - 1].Id);
}

void CMoveController::Stop(bool clearAll, bool stopMoving) {
  // The vectors are cleared when both flags are given; clearAll alone leaves them and Moving as
  // they were.
  if (clearAll && stopMoving) {
    Velocity = MoveVector = SecondDirection = {0, 0, 0};
    Moving = 0;
  } else if (stopMoving) {
    Moving = 0;
  }
  // IsStopped answers true for either value, as it accepts a set StopWord or a zero ReleaseWord.
  StopWord = ReleaseWord = clearAll ? 0 : 1;
}

// --- ground probes ----------------------------------------------------------------------------

bool SurfaceHeightBelow(const SurfaceBinding& s, const CVector3& point, float* height, bool* outside) {
  *outside = false;
  // Leaves *outside false, so a caller can tell a missing binding from a point off the polygon.
  if (!s.Instance || !s.Polygon) return false;
  CVector3 local, below;
  s.Instance->WorldToLocal(s.Node, point, &local);
  if (!PointInPolygonXZ(local, s.Polygon)) {
    *outside = true;
    return false;
  }
  // A second point one unit lower in the world gives the downward direction in node space, which
  // keeps the result right for a turned node.
  s.Instance->WorldToLocal(s.Node, {point.x, point.y - 1.0f, point.z}, &below);
  const CVector3 d{below.x - local.x, below.y - local.y, below.z - local.z};
  const float denom = s.Plane[0] * d.x + s.Plane[1] * d.y + s.Plane[2] * d.z;
  // The plane runs along the vertical, so there is no single height to answer.
  if (denom == 0) return false;
  // With plane (0, 1, 0, -5) in an unturned node and the point at y 12, denom is -1, t is 7 and
  // the height is 5.
  const float t = -(s.Plane[0] * local.x + s.Plane[1] * local.y + s.Plane[2] * local.z + s.Plane[3]) / denom;
  CVector3 world;
  s.Instance->LocalToWorld(s.Node, {local.x + d.x * t, local.y + d.y * t, local.z + d.z * t}, &world);
  *height = world.y;
  return true;
}

CGroundProbe::CGroundProbe() { Serial = g_GroundProbeCount++; }

void RestartGroundProbeCount() { g_GroundProbeCount = 0; }

void CGroundProbe::SetSurfaceObject(CEnvInstance* instance, int node, const BspPolygon* polygon, const float* plane) {
  Surface.Instance = instance;
  Surface.Node = node;
  Surface.Polygon = polygon;
  // Without a plane the zeros make later height queries fail and RayTest unbind.
  for (int k = 0; k < 4; ++k) Surface.Plane[k] = plane ? plane[k] : 0.0f;
}

void CGroundProbe::SetSurfaceFromHit(const WorldHit& hit) {
  if (hit.Instance == nullptr || hit.Polygon == nullptr) {
    // Clear drops the polygon alone; the old instance, node and plane stay but count as unbound.
    Clear();
    return;
  }
  SetSurfaceObject(hit.Instance, hit.Node != nullptr ? hit.Node->NodeIndex : -1, hit.Polygon, hit.Plane);
}

int CGroundProbe::GetHeightBelow(const CVector3& point, float* height) {
  if (!Surface.Polygon) return 0;
  if (g_GroundProbeCount != 0 && RouteRealFrameCount() % g_GroundProbeCount == 2 * Serial) return 0;
  bool outside = false;
  if (SurfaceHeightBelow(Surface, point, height, &outside)) return 1;
  // Off the polygon the binding is dropped, and later calls answer 0 until a surface is set again.
  // A failure for another reason keeps it.
  if (outside) Clear();
  return 0;
}

int CGroundProbe::RayTest(const CVector3& from, const CVector3& to, CVector3* hit) {
  if (!Surface.Polygon || !Surface.Instance) return 0;
  CVector3 a, b;
  Surface.Instance->WorldToLocal(Surface.Node, from, &a);
  Surface.Instance->WorldToLocal(Surface.Node, to, &b);
  const float* p = Surface.Plane;
  const float da = p[0] * a.x + p[1] * a.y + p[2] * a.z + p[3];
  const float db = p[0] * b.x + p[1] * b.y + p[2] * b.z + p[3];
  // Both ends on one side, or equally far from the plane, mean no crossing to compute; the equal
  // case also keeps the division below from being by 0. An end exactly on the plane still counts
  // as a crossing.
  if (da == db || (da > 0 && db > 0) || (da < 0 && db < 0)) {
    Clear();
    return 0;
  }
  // Distances 6 and -2 give t = 6 / 8 = 0.75, three quarters of the way along the segment.
  const float t = da / (da - db);
  const CVector3 local{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  if (!PointInPolygon(p, local, Surface.Polygon)) {
    Clear();
    return 0;
  }
  Surface.Instance->LocalToWorld(Surface.Node, local, hit);
  return 1;
}
