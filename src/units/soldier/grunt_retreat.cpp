// Retreat points: a hunting soldier too close to its enemy backs off to a
// point 750 units from the threat, and a soldier near a danger point looks
// for an escape point 800 units from it, trying eight bearings.
#include <cmath>

#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"
#include "world/routes/quad_tree.h"

namespace {

constexpr float kBackOffLeastRange = 500.0f;
constexpr float kBackOffDistance = 750.0f;
constexpr float kEscapeDistance = 800.0f;
constexpr float kEscapeFallback = 600.0f;
// A quarter of pi, so the eight steps in FindEscapePoint cover one full circle.
constexpr float kEscapeStep = 0.7853982f;
constexpr float kTwoPi = 6.28318530718f;
constexpr std::uint32_t kObjectFlagHidden = 16;

// False as well when there is no quad tree or the point lies in no leaf, so callers need no check
// of their own.
bool LeafHasMarker(const CVector3& p) {
  const CQuadTreeNode* leaf = g_QuadTree != nullptr ? g_QuadTree->FindLeaf(p) : nullptr;
  return leaf != nullptr && (leaf->Flags & QTF_GROUND) != 0;
}

}  // namespace

// Returns 0 when the soldier is in no state to back off, and 1 once those checks pass, even if it
// then stays put. NoticeCorpse takes the 1 as its own result and looks for no corpse that frame.
int CHLOGrunt::BackOffFromTarget() {
  // 1.
  if (vehicle != nullptr || order == LEGGING_IT || currentTarget == nullptr) return 0;
  if (GetEngageRange() < kBackOffLeastRange) return 0;
  if (Flags & kObjectFlagHidden) return 0;
  if (order != HUNT_ENEMY && order != HUNT_ENEMY_PERSISTENTLY) return 0;
  if (action != ACTION_FOLLOW_ROUTE && action != ACTION_TURN_ON_SPOT_TO_FACE_TARGET) return 0;
  // 2. The threat: the nearest soldier of the player's side this enemy has
  // measured (its scheduled think's search), else its target.
  CHLO* threat = currentTarget;
  if (IsEnemy() && nearestEnemy != nullptr && nearestEnemy->Side == g_HLOLocalSide && nearestEnemy->health > 0.0f)
    threat = nearestEnemy;
  const CVector3 p = GetPosition();
  const CVector3 t = threat->GetPosition();
  const float d = PointDistance(p, t);
  // The upper bound means far enough already; the lower one keeps the division by d below valid.
  // At d = 300 the offset is scaled by 2.5, so the point lies 450 units behind the soldier.
  if (d >= kBackOffLeastRange || d <= 0.0f) return 1;
  // 3.
  const CVector3 e{t.x + kBackOffDistance * (p.x - t.x) / d, t.y + kBackOffDistance * (p.y - t.y) / d,
                   t.z + kBackOffDistance * (p.z - t.z) / d};
  // 4.
  const bool reachable = QuadTreeRaycastPoints(p, e) == 1 || (LeafHasMarker(p) && LeafHasMarker(e)) ||
                         (LeafHasMarker(e) && routePath.IsNearEnd(0, &e));
  if (!reachable || !IsDestinationInView(e)) return 1;
  if (RouteTo(e, 0) != 1) return 1;
  // Set only once a route exists; the order then makes the first check return 0 on later calls.
  SetOrder(LEGGING_IT);
  return 1;
}

// The result alone is not enough: 0 can come with a point (the untested fallback) or without one,
// when *point is left untouched, so havePoint tells them apart.
int CHLOGrunt::FindEscapePoint(CVector3* point, bool* havePoint) {
  if (havePoint != nullptr) *havePoint = false;
  const CVector3 p = GetPosition();
  const CVector3 d = fleePoint;
  // 1.
  if (g_QuadTree == nullptr || g_QuadTree->FindLeaf(p) == nullptr) return 0;
  // 2.
  float a = std::atan2(p.x - d.x, p.z - d.z);
  if (a < 0.0f) a += kTwoPi;
  // 3.
  const bool pMarker = LeafHasMarker(p);
  const bool pNearStart = routePath.IsNearEnd(0, &p);
  for (int i = 0; i < 8; ++i, a += kEscapeStep) {
    const CVector3 c{d.x + kEscapeDistance * std::sin(a), d.y, d.z + kEscapeDistance * std::cos(a)};
    escapeCandidates[i] = c;
    if (QuadTreeRaycastPoints(c, p) == 1) {
      *point = c;
      if (havePoint != nullptr) *havePoint = true;
      return 1;
    }
    // A candidate outside the tree ends the whole search, without the remaining bearings or the
    // fallback.
    if (g_QuadTree->FindLeaf(c) == nullptr) return 0;
    const bool cMarker = LeafHasMarker(c);
    if ((pMarker && cMarker) || (pNearStart && cMarker)) {
      *point = c;
      if (havePoint != nullptr) *havePoint = true;
      return 1;
    }
  }
  // 4.
  const float len = PointDistance(p, d);
  *point = len > 0.0f ? CVector3{d.x + kEscapeFallback * (p.x - d.x) / len, d.y + kEscapeFallback * (p.y - d.y) / len,
                                 d.z + kEscapeFallback * (p.z - d.z) / len}
                      : d;
  if (havePoint != nullptr) *havePoint = true;
  return 0;
}
