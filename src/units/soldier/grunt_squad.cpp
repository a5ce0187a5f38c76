// The squad: a leader with up to three linked followers, the three
// formation slots about the leader and the assignment of followers to them,
// the follower's step, the target hold on a route, the turn toward the
// target, and the soldier's answers to the route code (whether a
// destination is in view, the spoken route report).
#include <cmath>

#include "foundation/maths/angles.h"
#include "foundation/maths/fast_trig.h"
#include "shell/stats/stats_names.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_stats.h"
#include "units/base/unit_world.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/effects/sphere_events.h"
#include "world/engine_routines.h"
#include "world/objects/chlo_manager.h"
#include "world/routes/quad_tree.h"

namespace {

// Degrees added to the leader's yaw, one per slot. At yaw 0, slot 0 lies about 197 along x and 35
// along z from the leader, slot 2 mirrors it at -197 and 35, and slot 1 lies 100 along x. The
// entries pair by index with kSlotDistance.
constexpr float kSlotAngle[3] = {80.0f, 90.0f, 280.0f};
constexpr float kSlotDistance[3] = {200.0f, 100.0f, 200.0f};
constexpr float kAtSlot = 200.0f;
// A slot must shift at least this far from the accepted formation position before a follower is
// sent again, so small moves and turns of the leader don't keep re-routing the squad.
constexpr float kSlotMoveLeast = 400.0f;
constexpr float kStretched = 600.0f;
constexpr float kStretchedOutOfRange = 400.0f;
constexpr std::uint32_t kSquadCheckGap = 250;
constexpr float kEngagedReach = 1000.0f;
constexpr std::uint32_t kEngagedAfter = 10000;
constexpr float kHoldReach = 1000.0f;
constexpr std::uint32_t kHoldAfter = 9999;
constexpr float kInViewReach = 1000.0f;
constexpr int kEventStop = 29;
constexpr int kCapabilityTurns = 5;
constexpr int kTurnStatsTypeSpecial = 5;
constexpr int kCapabilitySteered = 1;  // a local player steers the soldier
constexpr float kSquadTwoPi = 6.28318530718f;
constexpr float kRadiansToDegrees = 57.2957795f;

// Folds an angle in degrees into one turn, negatives included: -90 / 360 floors to -1, so 360 is
// added and the result is 270.
float Fold360(float a) {
  a -= std::floor(a * (1.0f / 360.0f)) * 360.0f;
  return a;
}

}  // namespace

// --- The route code's questions ----------------------------------------------------------------

bool CHLOGrunt::IsDestinationInView(const CVector3& point) {
  // An enemy whose side is hostile to side 0 must have a target before any destination counts as
  // in view.
  if (IsEnemy() && SideHostility(0, Side) != 0 && currentTarget == nullptr) return false;
  const CVector3 at = GetPosition();
  if (PointDistance(at, point) > kInViewReach) return false;
  CVector3 r{};
  GetRotation(r);
  // A view angle of zero or less falls back to a 90 degree cone.
  const float cone = viewAngle > 0.0f ? viewAngle : 90.0f;
  // The cone is laid along the yaw plus 180, folded back into one turn: a yaw of 270 becomes 450
  // and then 90.
  return PointInViewCone(at, Fold360(r.y + 180.0f), point, cone);
}

void CHLOGrunt::SayRouteResult(int found) {
  if (!IsFriendly() || order != FOLLOW_ROUTE || routeTolerance != 0) return;
  // The holding-fire lines are the alternatives.
  Speak(found ? 2841 : 847, found ? 1970 : 2546, 0, 1, 0, 0);
  ++routeReports;
  // The line is chosen again here rather than taken from Speak, so these numbers must stay in step
  // with those passed in the call above.
  lastRouteReport = IsHoldingFire() ? (found ? 1970 : 2546) : (found ? 2841 : 847);
}

// --- Squad links -------------------------------------------------------------------------------

int CHLOGrunt::AddSquadLink(CHLOGrunt* soldier) {
  // Returns 1 when the soldier is linked afterwards, also if it already was, and 0 for null or
  // when all slots are taken.
  if (soldier == nullptr) return 0;
  // The whole array is searched before a free slot is filled. RemoveSquadLink leaves holes, so a
  // soldier in the last slot could otherwise be linked a second time in an earlier one.
  for (CHLOGrunt* l : squadLinks)
    if (l == soldier) return 1;
  for (CHLOGrunt*& l : squadLinks)
    if (l == nullptr) {
      l = soldier;
      return 1;
    }
  return 0;
}

// Drops only this side of the link: the soldier's own leader pointer stays as it was, and the
// other links keep their slots.
void CHLOGrunt::RemoveSquadLink(CHLOGrunt* soldier) {
  for (CHLOGrunt*& l : squadLinks)
    if (l == soldier) l = nullptr;
}

void CHLOGrunt::ClearSquadLinks(int releaseFollowers) {
  for (CHLOGrunt*& l : squadLinks) {
    CHLOGrunt* f = l;
    l = nullptr;
    // The back pointer is cleared only while it still names this soldier, so a follower that has
    // since gone to another leader keeps that one.
    if (releaseFollowers && f != nullptr && f->leader == this) f->leader = nullptr;
  }
}

int CHLOGrunt::CountSquadLinks() const {
  int n = 0;
  for (CHLOGrunt* l : squadLinks)
    if (l != nullptr) ++n;
  return n;
}

void CHLOGrunt::ClearFollowersFlag() {
  for (CHLOGrunt* l : squadLinks)
    if (l != nullptr) l->flagOne &= ~1u;
}

// --- Squad check and formation -----------------------------------------------------------------

bool CHLOGrunt::IsSquadStretched() {
  const std::uint32_t now = UnitGameTime();
  // Between checks the answer is false, not the previous result, so a caller must not read false
  // as proof that the squad is together. Zero means never checked, which is why a check at time 0
  // is stored as 1.
  if (lastSquadCheckTime != 0 && now - lastSquadCheckTime < kSquadCheckGap) return false;
  lastSquadCheckTime = now == 0 ? 1 : now;
  const CVector3 at = GetPosition();
  for (CHLOGrunt* l : squadLinks) {
    if (l == nullptr) continue;
    const float d = PointDistance(at, l->GetPosition());
    // Beyond 600 a single follower is enough; between 400 and 600 it must also have moved out of
    // range.
    if (d > kStretched || (d > kStretchedOutOfRange && l->HasMovedOutOfRange())) return true;
  }
  return false;
}

int CHLOGrunt::GetFormationSlotPosition(int slot, CVector3* out) {
  if (slot < 0 || slot >= 3 || out == nullptr) return 0;
  const CVector3 at = GetPosition();
  CVector3 r{};
  GetRotation(r);
  // Yaw plus slot angle is turned from degrees into a fraction of a turn and then into radians.
  const float angle = (r.y + kSlotAngle[slot]) * (1.0f / 360.0f) * kSquadTwoPi;
  float distance = kSlotDistance[slot];
  // A crawling leader gets double spacing, so slot 1 moves from 100 out to 200.
  if (stance == STANCE_CRAWL) distance *= 2.0f;
  *out = CVector3{at.x + FastSin(angle) * distance, at.y, at.z + FastCos(angle) * distance};
  return 1;
}

// Hands each linked follower a slot so that the squad walks the least in total. One follower takes
// slot 1, two share slots 0 and 2, and three fill all of them. It only proposes positions;
// MoveToFormationPosition decides whether a follower acts on them.
void CHLOGrunt::UpdateFormation() {
  CHLOGrunt* f[3] = {};
  int n = 0;
  // Packs the links, which may have holes, so that f[0] to f[n-1] are valid.
  for (CHLOGrunt* l : squadLinks)
    if (l != nullptr) f[n++] = l;
  if (n == 0) return;
  CVector3 slot[3];
  for (int i = 0; i < 3; ++i) GetFormationSlotPosition(i, &slot[i]);
  if (n == 1) {
    f[0]->MoveToFormationPosition(slot[1]);
    return;
  }
  if (n == 2) {
    const float a = PointDistance(f[0]->GetPosition(), slot[0]) + PointDistance(f[1]->GetPosition(), slot[2]);
    const float b = PointDistance(f[0]->GetPosition(), slot[2]) + PointDistance(f[1]->GetPosition(), slot[0]);
    // The followers swap slots only if that is strictly shorter; on a tie the first keeps slot 0.
    if (b < a) {
      f[0]->MoveToFormationPosition(slot[2]);
      f[1]->MoveToFormationPosition(slot[0]);
    } else {
      f[0]->MoveToFormationPosition(slot[0]);
      f[1]->MoveToFormationPosition(slot[2]);
    }
    return;
  }
  // Each row gives the slot for followers 0, 1 and 2 in turn: {1, 2, 0} sends the first to slot 1,
  // the second to slot 2 and the third to slot 0. The rows cover all six orderings.
  static constexpr int kAssignments[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  float best = 1e10f;
  int chosen = 0;
  for (int k = 0; k < 6; ++k) {
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) sum += PointDistance(f[i]->GetPosition(), slot[kAssignments[k][i]]);
    // The strict comparison keeps the earliest row on a tie.
    if (sum < best) {
      best = sum;
      chosen = k;
    }
  }
  lastFormationAssignment = chosen;
  for (int i = 0; i < 3; ++i) f[i]->MoveToFormationPosition(slot[kAssignments[chosen][i]]);
}

void CHLOGrunt::MoveToFormationPosition(const CVector3& position) {
  if (leader == nullptr) return;
  // Measured from the formation position already accepted, not from where the soldier stands.
  if (PointDistance(position, formationPosition) < kSlotMoveLeast) return;
  CVector3 target = position;
  CVector3 raised = leader->GetPosition();
  raised.y += 25.0f;
  // The ray runs from 25 above the leader's position to the slot. Any result but 1 replaces the
  // slot with that raised point by the leader; without a quad tree the slot is taken untested.
  if (g_QuadTree != nullptr && QuadTreeRaycastPoints(raised, position) != 1) target = raised;
  const CVector3 at = GetPosition();
  if (PointDistance(at, target) <= kAtSlot) {
    // Close enough already: the soldier's own place becomes its formation position, so
    // FollowLeader then reports it as arrived.
    formationPosition = pendingFormationPosition = at;
    pendingFormation = 0;
  } else {
    // Only the pending position changes here. While pendingFormation is set, FollowLeaderStep
    // starts no new route to the old formationPosition.
    pendingFormationPosition = target;
    pendingFormation = 1;
  }
}

// Tests where the current route ends, not where the soldier is.
int CHLOGrunt::IsAtFormationRouteEnd() {
  return order == FOLLOW_LEADER && action == ACTION_FOLLOW_ROUTE && PointDistance(routePath.Destination, formationPosition) < 150.0f
             ? 1
             : 0;
}

// Moves nothing: it only tells whether the soldier stands within 200 of its formation position.
// FollowLeaderStep does the work.
int CHLOGrunt::FollowLeader() { return PointDistance(GetPosition(), formationPosition) < kAtSlot ? 1 : 0; }

// One step of following, where the first case that applies ends the step: vehicle, fight, arrival,
// a route in use or being sought, a pending position, and last a new route.
void CHLOGrunt::FollowLeaderStep() {
  if (order != FOLLOW_LEADER || leader == nullptr) return;
  if (vehicle != nullptr) {
    // Riding with the leader it stays aboard; any other vehicle it leaves
    // first, and it waits aboard while no exit point is free.
    if (vehicle == leader->vehicle || ExitVehicle(false, false) <= 0) return;
  }
  const std::uint32_t now = UnitGameTime();
  // Engaged: it stands to fight its target rather than follow, unless the
  // leader drives off (a leader manning a fixed gun stays put).
  if (currentTarget != nullptr && HasWeaponInHand() && itemInHand != nullptr && itemInHand->GetQuantity() > 0 &&
      PointDistance(GetPosition(), currentTarget->GetPosition()) <= kEngagedReach && now - actionTime >= kEngagedAfter &&
      (leader->vehicle == nullptr || leader->vehicle->Propulsion() == PROPULSION_NONE)) {
    SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
    return;
  }
  if (FollowLeader()) {
    RequestState(kEventStop);
    if (action != ACTION_TURN_ON_SPOT_TO_LEADERS_ORIENTATION) SetAction(ACTION_TURN_ON_SPOT_TO_LEADERS_ORIENTATION);
    return;
  }
  if (action == ACTION_FOLLOW_ROUTE && IsRouteStillGood()) return;
  // A route request is still under way, so another is not made on top of it.
  if (action == ACTION_ROUTE_SCANNING || action == ACTION_WAITING_FOR_ROUTER) return;
  if (pendingFormation) return;
  if (RouteTo(formationPosition, 0) != 1) SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
}

void CHLOGrunt::HoldForTarget() {
  if (IsEnemy() && SideHostility(0, Side) != 0) return;
  // The reach is measured to the route's destination, not to the target: the soldier pauses only
  // on the last 1000 of its way.
  if (currentTarget != nullptr && PointDistance(GetPosition(), routeDestination) <= kHoldReach &&
      GetTimeSinceAction() > kHoldAfter && action != ACTION_TURN_ON_SPOT_TO_FACE_TARGET) {
    SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
    return;
  }
  // The turn is a glance: the next step takes the route up again, target or
  // not, and the glance comes back once the route is 10 s old.
  if (action == ACTION_TURN_ON_SPOT_TO_FACE_TARGET) RouteTo(routeDestination, routeTolerance);
}

// --- Turning to the target ---------------------------------------------------------------------

int CHLOGrunt::TurnToFaceTarget(CVector3* rotation) {
  if (!HasMovedOutOfRange()) RequestState(kEventStop);
  if (Can(kCapabilityTurns) == 0) return 0;
  CVector3 own{};
  CVector3* r = rotation;
  if (r == nullptr) {
    GetRotation(own);
    r = &own;
  }
  const std::uint32_t now = UnitGameTime();
  auto turnTo = [&](const CVector3& point) {
    CVector3 angles{};
    AnglesBetweenPoints(point, GetPosition(), &angles);
    // Only the yaw is taken from the direction to the point; pitch and roll are wanted at 0.
    CVector3 wanted{0.0f, Fold360(angles.y), 0.0f};
    r->y = Fold360(r->y);
    TurnTowards(r, wanted);
    if (rotation == nullptr) SetRotation(*r);
  };
  // The current target counts only if an awareness entry names it with a level other than 0;
  // otherwise the first awareness entry is tried.
  bool aware = false;
  for (const UnitAwareness& a : awareness)
    if (a.Target != nullptr && a.Target == currentTarget && a.Level != 0) aware = true;
  if (currentTarget != nullptr && aware) {
    // Large means more than 36 left to turn, as 36 * 0.025 is 0.9: 40 gives 1.0 and turns the
    // body, 30 gives 0.75 and by itself does not.
    const bool large = GetRemainingTorsoTurn() * 0.025f > 0.9f;
    if (!large && now - lastLargeTurnTime >= 1000) {
      RequestState(kEventStop);
      return 1;
    }
    turnTo(currentTarget->GetPosition());
    // Only large turns renew the time, so the body goes on turning through small remainders until
    // 1000 has passed since the last large one, and then stops.
    if (large) lastLargeTurnTime = now;
    return 1;
  }
  if (awareness[0].Target != nullptr) {
    turnTo(awareness[0].Target->GetPosition());
    return 1;
  }
  // 5. A cue from a hostile source: the soldier turns toward where it rose
  // (not a special soldier nor a civilian).
  const auto* cue = static_cast<const SphereEvent*>(sphereEvent);
  if (cue != nullptr && cue->Source != nullptr && SideHostility(Side, cue->Source->Side) == 1 &&
      StatsCharacterType(Stats) != kTurnStatsTypeSpecial && !IsCivilian()) {
    turnTo(cue->Centre);
    return 1;
  }
  return 0;
}

void CHLOGrunt::SetMoveVelocity(float speedValue, float vertical) {
  CVector3 r{};
  GetRotation(r);
  const float yaw = r.y / kRadiansToDegrees;
  // Yaw 0 moves along +z and yaw 90 along +x; the vertical part is passed through unchanged.
  moveController.SetTarget(CVector3{std::sin(yaw) * speedValue, vertical, std::cos(yaw) * speedValue});
}

// --- The level's squads ------------------------------------------------------------------------

namespace {

// Whether a local player steers a living member of the squad (a player's
// soldier left to its AI does not count).
bool SquadHasPlayer(int side, std::uint32_t squadId) {
  for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next) {
    CHLOGrunt* s = static_cast<CHLOGrunt*>(o);
    if (s->squadId == squadId && s->Can(kCapabilitySteered) != 0 && s->health > 0.0f) return true;
  }
  return false;
}

}  // namespace

void LinkWaypointSquads() {
  if (g_HLOManager == nullptr) return;
  const int side = g_HLOLocalSide;
  for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next) {
    CHLOGrunt* leader = static_cast<CHLOGrunt*>(o);
    // A waypoint leader is a living soldier with stats number 0 and a spawn waypoint; numbers 1 to
    // 3 of the same squad id become its followers below.
    if (leader->statsNumber != 0 || leader->spawnWaypoint == -1 || leader->health <= 0.0f) continue;
    // A squad a player is in goes where the player takes it.
    if (SquadHasPlayer(side, leader->squadId)) continue;
    leader->SetOrder(FOLLOW_WAYPOINTS);
    leader->SetWaypoint(leader->spawnWaypoint);
    for (CHLO* p = g_HLOManager->FirstActive(side, HLO_GRUNT); p != nullptr; p = p->Next) {
      CHLOGrunt* f = static_cast<CHLOGrunt*>(p);
      if (f == leader || f->statsNumber < 1 || f->statsNumber > 3 || f->squadId != leader->squadId) continue;
      // A soldier that already has a leader stays with it.
      if (f->health > 0.0f && f->GetLeader() == nullptr) leader->AddFollower(f, 0);
    }
  }
}

// Makes this soldier the leader of its squad's living members on foot that no player holds, and
// returns how many now follow it.
int CHLOGrunt::TakeSquadLead() {
  if (g_HLOManager == nullptr || health <= 0.0f) return 0;
  // It leaves its own leader first, so it doesn't follow one soldier while leading others.
  if (leader != nullptr) SetLeader(nullptr);
  int taken = 0;
  for (CHLO* o = g_HLOManager->FirstActive(Side, HLO_GRUNT); o != nullptr; o = o->Next) {
    CHLOGrunt* g = static_cast<CHLOGrunt*>(o);
    // A member riding a vehicle keeps its seat: it is not called out of it.
    if (g == this || g->squadId != squadId || g->health <= 0.0f || g->player != nullptr || g->vehicle != nullptr)
      continue;
    AddFollower(g, 0);
    // Counted by the leader pointer after the call, so a member that was not taken on is left out.
    taken += g->leader == this ? 1 : 0;
  }
  return taken;
}

void LinkPlayerSquads() {
  if (g_HLOManager == nullptr) return;
  for (CHLO* o = g_HLOManager->FirstActive(g_HLOLocalSide, HLO_GRUNT); o != nullptr; o = o->Next) {
    CHLOGrunt* s = static_cast<CHLOGrunt*>(o);
    if (s->Can(kCapabilitySteered) != 0 && s->health > 0.0f) s->TakeSquadLead();
  }
}

// The two passes don't compete for a squad: LinkWaypointSquads passes over those with a living
// steered member, which are the ones LinkPlayerSquads has dealt with.
void StartUnscriptedSquads() {
  LinkPlayerSquads();
  LinkWaypointSquads();
}
