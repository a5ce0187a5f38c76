// The unit's way over the level: the go-there operation RouteTo (a straight
// route when the quadtree sees the way clear, the router's path between the
// two leaves' markers, or a route scan that looks for markers a few at a time
// over several frames), walking the route path, the stuck meter and the
// check whether a route in progress still serves the order.
#include <algorithm>
#include <cmath>

#include "foundation/maths/angles.h"
#include "units/base/unit.h"
#include "units/base/unit_world.h"
#include "world/engine_routines.h"
#include "world/routes/quad_tree.h"
#include "world/routes/route_marker.h"
#include "world/routes/route_path.h"
#include "world/routes/router.h"

namespace {

constexpr float kKeepRouteDistance = 150.0f;
constexpr std::uint32_t kScanBudget = 32;
constexpr float kStuckLimit = 2.0f;
constexpr float kStuckLimitFleeing = 0.5f;
constexpr float kStuckMost = 4.0f;
constexpr float kCornerReach = 60.0f;
constexpr int kRouteEventStop = 29;
constexpr int kEventWalk = 30;
constexpr int kEventRun = 31;
constexpr int kRouteCapabilityPlayer = 1;
constexpr float kRadiansToDegrees = 57.2957795f;
constexpr float kDegreesToRadians = 0.0174532925f;

int g_SmoothStuckSwitch = 1;

float FlatDistance(const CVector3& a, const CVector3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The marker a leaf holds for routing: its own when ground was found there.
std::uint32_t LeafMarker(const CQuadTreeNode* leaf) {
  if (leaf == nullptr || (leaf->Flags & QTF_GROUND) == 0) return kRouteMarkerUnset;
  if (g_RouteMarkerList == nullptr || leaf->MarkerIndex >= g_RouteMarkerList->Count) return kRouteMarkerUnset;
  return leaf->MarkerIndex;
}

}  // namespace

void SetSmoothStuck(int on) { g_SmoothStuckSwitch = on; }
int SmoothStuck() { return g_SmoothStuckSwitch; }

// The router's last result as the unit's path, cut short wherever the
// quadtree sees past the next points (the straightened path keeps the
// ground plane; the end keeps the destination's own height).  The unit takes
// the route over: its markers cost more for the next searches, so units
// sent the same way in a short time spread over the other ways.
static void BuildRoutePath(CUnit* u, const CVector3& from, const CVector3& to) {
  ChargeRouteResultMarkers();
  u->routePath.BuildStraightened(from, to, 0);
  if (u->routePath.Count == 0) u->routePath.Begin(to);
  u->routePath.Points[u->routePath.Count - 1] = to;
  u->routePath.Destination = to;
}

// A route that cannot be made: the path goes, the soldier says so, and the
// unit turns to what it can see; one sent along a route holds and looks
// round.
static void EndFailedRoute(CUnit* u) {
  u->routePath.Reset();
  u->routeScanPhase = 0;
  u->SayRouteResult(0);
  u->SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
  if (u->order == FOLLOW_ROUTE) u->SetOrder(HOLD_POSITION_AND_LOOK_FOR_TARGETS);
}

// Starts walking the route path just made (the action is set even when it
// already was FOLLOW_ROUTE, so that the destination follows the new path).
static void FollowNewPath(CUnit* u) {
  u->routeArrived = 0;
  if (u->action == ACTION_FOLLOW_ROUTE) {
    u->destination = u->routePath.Points[u->routePath.Count - 1];
    u->destinationMode = 2;
    u->actionTime = UnitGameTime();
  } else {
    u->SetAction(ACTION_FOLLOW_ROUTE);
  }
}

int CUnit::RouteTo(const CVector3& point, std::int32_t tolerance) {
  // 1.
  routeTolerance = tolerance;
  if (!MayMove()) return 0;
  // The two leaves are found once: the straight test and the router's
  // markers below read the same ones (nothing here changes the tree).
  const CQuadTreeNode* const to = g_QuadTree != nullptr ? g_QuadTree->FindLeaf(point) : nullptr;
  if (to == nullptr) return 0;
  const CVector3 at = GetPosition();
  // 2.
  if (action == ACTION_FOLLOW_ROUTE && !IsStuck() && !HasPendingRoute() && routePath.Count > 0 &&
      PointDistance(routePath.Destination, point) < kKeepRouteDistance)
    return 1;
  // 3.
  hasDestination = 0;
  // 4.
  const CQuadTreeNode* const from = g_QuadTree->FindLeaf(at);
  if (QuadTreeRaycastLeaves(from, to, at.x, at.z, point.x, point.z) == 1) {
    routePath.Reset();
    routePath.Begin(point);
    routeDestination = point;
    if (IsDestinationInView(point)) hasDestination = 1;
    FollowNewPath(this);
    return 1;
  }
  // 5.
  if (action == ACTION_ROUTE_SCANNING && PointDistance(routePath.Destination, point) <= kKeepRouteDistance) return 1;
  // 6.
  if (g_Router == nullptr || !g_Router->CanSearch()) {
    routePath.Destination = point;
    routeDestination = point;
    SetAction(ACTION_WAITING_FOR_ROUTER);
    return 1;
  }
  // 7.
  if (from == nullptr) return 0;
  // 8.
  std::uint32_t start = LeafMarker(from);
  if (start == kRouteMarkerUnset && routePath.IsNearEnd(0, &at) && routePath.GetEndMarker(0, 1) >= 0) {
    start = static_cast<std::uint32_t>(routePath.GetEndMarker(0, 1));
  }
  if (start == kRouteMarkerUnset && action == ACTION_FOLLOW_ROUTE && routePath.GetCurrentMarker() >= 0) {
    start = static_cast<std::uint32_t>(routePath.GetCurrentMarker());
    markerResume = 1;
    resumeMarker = static_cast<std::int32_t>(start);
  }
  const std::uint32_t goal = LeafMarker(to);
  // 9.
  if (start != kRouteMarkerUnset && goal != kRouteMarkerUnset) {
    const RouteResult r = g_Router->FindRoute(start, goal, from->IsOpen() ? 0u : 1u);
    if (r != ROUTE_FOUND) return 0;
    routePath.Reset();
    BuildRoutePath(this, at, point);
    routeDestination = point;
    if (IsDestinationInView(point)) hasDestination = 1;
    FollowNewPath(this);
    return 1;
  }
  // 10. A scan for what is missing.
  routePath.Reset();
  routePath.Destination = point;
  routeDestination = point;
  scanStartMarker = start;
  scanEndMarker = goal;
  routeScanPhase = start != kRouteMarkerUnset ? 2 : 1;
  routePath.InitEnds(at, start, goal);
  routePath.SetInstance(Instance);
  SetAction(ACTION_ROUTE_SCANNING);
  stuckMeter = 0.0f;
  RequestState(kRouteEventStop);
  return 1;
}

int CUnit::RouteToObject(CHLO* object) {
  if (object == nullptr) return 0;
  CVector3 p = object->GetPosition();
  if (object->Kind == HLO_GRUNT) {
    p.y += 10.0f;
    return RouteTo(p, 0);
  }
  // The nearest navigable point: a closed leaf's point moves to its marker.
  CRouteMarker* marker = nullptr;
  if (QuadTreeSnapToMarker(&p, &marker) == nullptr) return 0;
  return RouteTo(p, 0);
}

void CUnit::RouteStraightTo(const CVector3& point) {
  routePath.Reset();
  routePath.Begin(point);
  routeDestination = point;
  hasDestination = 1;
  FollowNewPath(this);
  SetOrder(FOLLOW_ROUTE);
}

void CUnit::RouteScanStep() {
  if (health <= 0.0f) return;
  const CVector3 at = GetPosition();
  const CVector3 goal = routePath.Destination;
  switch (routeScanPhase) {
    case 1: {
      if (scanStartMarker == kRouteMarkerUnset) {
        if (routePath.SearchEnd(Instance, at, kScanBudget, 0) == 0) return;
        const std::int32_t m = routePath.GetEndMarker(0, 1);
        if (m < 0) {
          // No marker at all: the scan cannot find a way.
          routeScanPhase = 3;
          scanStartMarker = kRouteMarkerUnset;
          break;
        }
        scanStartMarker = static_cast<std::uint32_t>(m);
      }
      routeScanPhase = 2;
      return;
    }
    case 2: {
      if (scanEndMarker == kRouteMarkerUnset) {
        // The goal's side has no instance of its own to look from; the
        // nearest marker to it is the one seen, a few markers a frame.
        RouteEndSearch& end = routePath.Ends[1];
        const std::uint32_t count = g_RouteMarkerList != nullptr ? g_RouteMarkerList->Count : 0;
        std::uint32_t examined = 0;
        while (examined < kScanBudget && static_cast<std::uint32_t>(end.NextMarker) < count) {
          const CRouteMarker* m = g_RouteMarkerList->GetMarker(static_cast<std::uint32_t>(end.NextMarker));
          if (!m->IsIsolated()) {
            const float d = PointDistanceSquared(m->Position, goal);
            if (d < end.NearestDistanceSq) {
              end.NearestDistanceSq = d;
              end.NearestMarker = end.NextMarker;
            }
          }
          ++end.NextMarker;
          ++examined;
        }
        if (static_cast<std::uint32_t>(end.NextMarker) < count) return;
        end.Done = 1;
        end.VisibleMarker = end.NearestMarker;
        if (end.NearestMarker < 0) {
          routeScanPhase = 3;
          break;
        }
        scanEndMarker = static_cast<std::uint32_t>(end.NearestMarker);
      }
      routeScanPhase = 3;
      return;
    }
    default:
      break;
  }
  // Phase 3: the router.
  RouteResult r = ROUTE_NONE;
  if (scanStartMarker != kRouteMarkerUnset && scanEndMarker != kRouteMarkerUnset && g_Router != nullptr)
    r = g_Router->FindRoute(scanStartMarker, scanEndMarker, 1);
  if (r == ROUTE_OVER_BUDGET) return;
  if (r == ROUTE_FOUND) {
    BuildRoutePath(this, at, goal);
    routeScanPhase = 0;
    FollowNewPath(this);
    markerResume = 0;
    SayRouteResult(1);
    return;
  }
  EndFailedRoute(this);
}

void CUnit::RetryRouteRequest() {
  if (g_Router == nullptr || !g_Router->CanSearch()) return;
  // The request as it was made.  A refusal (no way to the destination, or
  // the unit may not move any more) changes no action, so the unit would
  // wait on and ask the router every frame for ever: it ends as a route
  // that cannot be made.
  if (RouteTo(routePath.Destination, routeTolerance) == 0) EndFailedRoute(this);
}

void CUnit::UpdateStuckMeter(int moveResult, float speedFraction) {
  const float f = std::clamp(speedFraction, 0.0f, 1.0f);
  const float w = g_SmoothStuckSwitch == 1 ? 1.0f - std::sin(f * 90.0f * kDegreesToRadians) : 1.0f - f;
  const std::uint32_t now = UnitGameTime();
  if (HasMovedOutOfRange()) lastOutOfRangeTime = now;
  else lastInRangeTime = now;
  const float dt = UnitFrameTime();
  if (moveResult == 2 && (action == ACTION_FOLLOW_ROUTE || action == ACTION_FOLLOW_WAYPOINTS)) {
    stuckMeter += w * dt;
  } else if (stuckMeter > 0.0f) {
    stuckMeter = std::max(0.0f, stuckMeter - 2.0f * dt);
  }
  stuckMeter = std::min(stuckMeter, kStuckMost);
}

bool CUnit::IsStuck() {
  if (Kind != HLO_GRUNT || health <= 0.0f || Can(kRouteCapabilityPlayer) != 0) return false;
  return stuckMeter > (order == LEGGING_IT ? kStuckLimitFleeing : kStuckLimit);
}

bool CUnit::IsRouteStillGood() {
  if (action == ACTION_ROUTE_SCANNING || action == ACTION_WAITING_FOR_ROUTER) return true;
  if (action != ACTION_FOLLOW_ROUTE) return false;
  const CVector3 at = GetPosition();
  const CVector3 end = routePath.Destination;
  switch (order) {
    case FOLLOW_LEADER: {
      float tolerance = std::min(0.1f * PointDistance(at, formationPosition), 200.0f);
      if (CUnit* leader = GetLeader()) {
        CVector3 r{};
        GetRotation(r);
        if (PointInViewCone(at, r.y, leader->GetPosition(), 90.0f)) tolerance *= 2.0f;
      }
      return PointDistance(end, formationPosition) < tolerance;
    }
    case HUNT_ENEMY:
    case HUNT_ENEMY_PERSISTENTLY: {
      if (CHLO* t = awareness[0].Target) {
        const float quarter = 0.25f * PointDistance(at, t->GetPosition());
        if (PointDistance(end, t->GetPosition()) < std::max(quarter, 150.0f)) return true;
      }
      if (CHLO* h = GetHuntTarget()) return PointDistance(end, h->GetPosition()) < 500.0f;
      return false;
    }
    case RETURN_TO_WAYPOINTS:
      return PointDistance(end, basePosition) < 100.0f;
    default:
      return false;
  }
}

float CUnit::FollowRoutePath(const CVector3& position, CVector3* rotation) {
  const std::uint32_t now = UnitGameTime();
  if (holdUntil != 0 && now < holdUntil) {
    RequestState(kRouteEventStop);
    return 0.0f;
  }
  CVector3 target = destination;
  if (action == ACTION_FOLLOW_ROUTE) {
    if (routePath.Count == 0) {
      RequestState(kRouteEventStop);
      return 0.0f;
    }
    // Corners: walk on to the next point once near the current one.
    while (!routePath.IsAtEnd() && FlatDistance(position, routePath.Points[routePath.Current]) < kCornerReach)
      routePath.Advance(false);
    target = routePath.Points[routePath.Current];
  }
  const float dx = target.x - position.x, dz = target.z - position.z;
  float turn = 0.0f;
  if (dx * dx + dz * dz > 1.0f) {
    float yaw = std::atan2(dx, dz) * kRadiansToDegrees;
    if (yaw < 0.0f) yaw += 360.0f;
    turn = AngleDifference(rotation->y, yaw);
    float rate = 3.0f * GetTurnRate();
    if (rate <= 0.0f) rate = 360.0f;
    rotation->y = TurnAngleTowards(rotation->y, yaw, rate * UnitFrameTime(), 0.0f, true);
  }
  RequestState(stance == STANCE_RUN ? kEventRun : kEventWalk);
  UpdateArrival(position, turn);
  return turn;
}
