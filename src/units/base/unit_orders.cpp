// The unit's orders and actions, alertness, noise and calls, the hunt and
// its engagement range, the order step the scheduler runs, the flee check of
// a hurt unit, idle glances, the arrival step of a moving unit and the
// avoidance push between soldiers.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/maths/angles.h"
#include "foundation/maths/random_tables.h"
#include "foundation/system/not_built_yet.h"
#include "render/2d/world_to_screen.h"
#include "render/2d/font.h"
#include "render/debug/debug_draw.h"
#include "units/base/side_hostility.h"
#include "units/base/unit.h"
#include "units/base/unit_events.h"
#include "units/base/unit_stats.h"
#include "units/base/unit_world.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/vehicle/vehicle.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo_manager.h"
#include "world/routes/quad_tree.h"
#include "world/routes/route_marker.h"
#include "world/effects/sphere_events.h"

namespace {

// Tested in Flags: hunts and CheckFlee do not route a unit that has it, and ReturnStep treats such
// a unit as already home.
constexpr std::uint32_t kObjectFlagStaysPut = 0x10;
// While this is set, SetOrder changes neither the order nor the hunt target.
constexpr std::uint32_t kObjectFlagScripted = 0x1000;
// Serves both as the floor under any engagement range and as the range of a hunter with no current
// target.
constexpr float kLeastEngageRange = 600.0f;
constexpr float kMostRangeStep = 300.0f;
constexpr std::uint32_t kHuntSettleTime = 3000;
constexpr std::uint32_t kTargetForgetTime = 45000;
// A hunter following a route stops and faces its target once it is this near its coverObject.
constexpr float kCoverReach = 500.0f;
constexpr float kReturnReach = 150.0f;
// Stands for "no enemy found". It is so large that EmitNoise's distance tests let ordinary noises
// pass when nothing nearer is known.
constexpr float kNoEnemy = 1e7f;
// A distance a unit was told by its hunters holds this long against a
// farther one (longer than a sweep of the soldiers' scheduled thinks).
constexpr std::uint32_t kNearestEnemyFreshMs = 5000;
constexpr int kEventStop = 29;
constexpr int kEventReady = 34;
constexpr int kEventLookAround = 97;
constexpr int kCapabilityPlayer = 1;
constexpr int kCapabilityFleeing = 12;
constexpr int kCapabilityStill = 17;
constexpr float kAvoidRange = 150.0f;
// A land vehicle pushes a moving unit within this many times its bounding
// radius, with at most this weight.
constexpr float kVehiclePushReach = 1.5f;
constexpr float kVehiclePushWeight = 0.75f;
constexpr float kPi = 3.14159265358979f;
// The developer's target marker: over the head joint by this much; the
// marker square this far to the left of the text, this big, red while the
// target is in sight and yellow while it is not (the view cones' colours).
constexpr int kMarkerJoint = 19;
constexpr float kMarkerRise = 100.0f;
constexpr float kMarkerLeft = 20.0f;
constexpr float kMarkerSize = 8.0f;
constexpr std::uint32_t kMarkerHeldColour = 0xFFFF0000u;
constexpr std::uint32_t kMarkerDoubtColour = 0xFFFFFF00u;


CUnit* AsUnit(CHLO* o) { return o != nullptr && o->IsUnit() ? static_cast<CUnit*>(o) : nullptr; }

bool IsHunt(std::int32_t order) { return order == HUNT_ENEMY || order == HUNT_ENEMY_PERSISTENTLY; }

// An object that is not a unit has no health to test, so being active is enough for it. Null
// counts as not alive.
bool IsAlive(CHLO* o) {
  CUnit* u = AsUnit(o);
  return o != nullptr && (o->Flags & HLOF_ACTIVE) != 0 && (u == nullptr || u->health > 0.0f);
}

// A flying vehicle is out of reach of a hunt: the hunter only faces it.
bool IsOutOfReach(CHLO* target) {
  CUnit* unit = AsUnit(target);
  return unit != nullptr && target->Kind == HLO_VEHICLE && unit->IsAirVehicle();
}

}  // namespace

// --- Actions and orders -----------------------------------------------------------------------

void CUnit::SetAction(std::int32_t newAction) {
  // Repeating the current action changes nothing, so RunOrder can ask for the same action on each
  // step while actionTime and previousAction still record the last real change.
  if (newAction == action) return;
  if (newAction == ACTION_FOLLOW_ROUTE) {
    if (routePath.Count == 0) {
      newAction = ACTION_HOLD_POSITION;
      // Checked again because the fallback may be the action already running. Without this,
      // previousAction would become ACTION_HOLD_POSITION too and actionTime would restart.
      if (newAction == action) return;
    } else {
      destination = routePath.Points[routePath.Count - 1];
      // UpdateArrival reads this mode to choose what arrival means: 1 is a waypoint, 2 is a route,
      // and 0 has no follow-up.
      destinationMode = 2;
    }
  }
  if (newAction == ACTION_FOLLOW_WAYPOINTS) waypointOffset = CVector3{};
  // This is a range test on the enum, so the order in which the actions are declared decides which
  // of them ask a soldier to get ready.
  if (newAction >= ACTION_FOLLOW_ROUTE && newAction <= ACTION_TURN_ON_SPOT_TO_BASE_ROTATION && Kind == HLO_GRUNT)
    RequestState(kEventReady);
  previousAction = action;
  actionTime = UnitGameTime();
  action = newAction;
}

// Changes the order only after several refusals: a hunt needs a unit that can fight and a nonzero
// SideHostility(0, Side), and a scripted unit takes nothing. A caller that depends on the change
// must look at order afterwards, since no result is returned.
void CUnit::SetOrder(std::int32_t newOrder) {
  if (IsHunt(newOrder) && (SideHostility(0, Side) == 0 || !CanFight())) return;
  if (Flags & kObjectFlagScripted) return;
  if (newOrder == FOLLOW_WAYPOINTS) {
    // Done before the same-order return below, so asking for FOLLOW_WAYPOINTS again still drops a
    // leftover hunt target.
    huntTarget = nullptr;
    huntTargetId = -1;
  }
  if (newOrder == order) return;
  // A plain hunt does not replace a persistent one, which would otherwise gain the plain hunt's
  // time limits.
  if (newOrder == HUNT_ENEMY && order == HUNT_ENEMY_PERSISTENTLY) return;
  // Remembers where the unit leaves its waypoints. ReturnStep later routes back to this
  // basePosition, so it must be taken before the unit moves off.
  if (order == FOLLOW_WAYPOINTS) SetBasePose();
  previousOrder = order;
  orderTime = UnitGameTime();
  order = newOrder;
}

// If the unit came from its waypoints it is sent through ReturnToDefaultOrder, so it walks back to
// its base position before following them again, unless it is riding or stays put.
void CUnit::ResumeOrder() {
  if (previousOrder != FOLLOW_WAYPOINTS) SetOrder(previousOrder);
  else ReturnToDefaultOrder();
}

void CUnit::ReturnToDefaultOrder() {
  if (IsRiding() || (Flags & kObjectFlagStaysPut)) SetOrder(FOLLOW_WAYPOINTS);
  else SetOrder(RETURN_TO_WAYPOINTS);
}

void CUnit::EndHunt() {
  if (wanderOnIdle) SetOrder(WANDER_RANDOMLY);
  else ReturnToDefaultOrder();
  // Cleared by hand because neither of the orders WANDER_RANDOMLY and RETURN_TO_WAYPOINTS clears
  // the target in SetOrder.
  huntTarget = nullptr;
  huntTargetId = -1;
}

// The last step of coming home. With a waypoint left the unit heads for it; with -1 it stays where
// it is and faces targets. Both ways end in FOLLOW_WAYPOINTS, which also clears the hunt target.
void CUnit::ReturnToWaypoints() {
  if (waypoint != -1) {
    SetAction(ACTION_FOLLOW_WAYPOINTS);
    SetDestination(g_EnvWaypoints != nullptr ? g_EnvWaypoints->GetWaypointPosition(waypoint) : CVector3{});
    destinationMode = 1;
  } else {
    SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
    destinationMode = 0;
    if (Kind == HLO_GRUNT) RequestState(kEventStop);
  }
  SetOrder(FOLLOW_WAYPOINTS);
}

CHLO* CUnit::GetHuntTarget() const {
  if (huntTarget == nullptr) return nullptr;
  // The target is named by its id: once the manager no longer holds that
  // object (deleted, or the id reused by another), the hunt has no target.
  if (g_HLOManager == nullptr) return huntTarget;
  CHLO* o = g_HLOManager->GetObjectById(huntTargetId);
  if (o == nullptr) o = g_HLOManager->FindByIdSlow(huntTargetId);
  // The pointer is compared and not followed, because the object behind huntTarget may already be
  // gone. Code in this file should ask here before using the stored target.
  return o == huntTarget ? huntTarget : nullptr;
}

bool CUnit::IsHuntingTarget(CHLO* object) const { return object != nullptr && GetHuntTarget() == object && IsHunt(order); }

// Refuses a target of the unit's own side. Clearing the target during a hunt reports the loss
// first, even if the unit can no longer fight. Each accepted call restarts huntStartTime and with
// it the settling time in HuntStep, even for the same target.
void CUnit::SetHuntTarget(CHLO* object) {
  if (object != nullptr && object->Side == Side) return;
  if (object == nullptr && IsHunt(order)) OnTargetLost();
  if (!CanFight()) return;
  if (Kind == HLO_GRUNT && Can(kCapabilityPlayer) != 0) return;
  huntTarget = object;
  huntTargetId = object != nullptr ? object->Id : -1;
  huntStartTime = UnitGameTime();
}

CHLO* CUnit::FindClosestOtherTarget() {
  CHLO* hunted = GetHuntTarget();
  if (hunted == nullptr) return nullptr;
  const CVector3 at = GetPosition();
  // The hunted object's own distance is the mark to beat, so null comes back unless something else
  // is strictly nearer. Squared distances are enough for the comparison.
  float best = PointDistanceSquared(at, hunted->GetPosition());
  CHLO* found = nullptr;
  for (const UnitAwareness& a : awareness) {
    if (a.Target == nullptr || a.Target == hunted) continue;
    const float d = PointDistanceSquared(at, a.Target->GetPosition());
    if (d < best) {
      best = d;
      found = a.Target;
    }
  }
  return found;
}

// --- Engagement range and target search --------------------------------------------------------

float CUnit::GetEngageRange() {
  // With a weapon in hand, rangeOverride comes before the weapon's Distance18, and while
  // rangeShrinking is set the stored engageRange replaces either. The floor is applied last: a
  // weapon distance of 450 or an unarmedRange of 200 both answer 600.
  float range = 0.0f;
  if (HasWeaponInHand()) {
    if (rangeOverride > 0.0f) {
      range = rangeOverride;
    } else {
      const CInventoryItem* item = GetCurrentItem();
      const WeaponStats* w = item != nullptr ? item->WeaponRecord() : nullptr;
      range = std::max(w != nullptr ? w->Distance18 : 0.0f, kLeastEngageRange);
    }
    if (rangeShrinking) range = engageRange;
  } else {
    range = unarmedRange;
  }
  return std::max(range, kLeastEngageRange);
}

// Sets the starting value that StepEngageRange shrinks. The value is stored as it comes, and the
// 600 floor is added when GetEngageRange reads it.
void CUnit::ResetEngageRange() {
  if (rangeOverride != 0.0f) {
    engageRange = rangeOverride;
  } else {
    const CInventoryItem* item = HasWeaponInHand() ? GetCurrentItem() : nullptr;
    const WeaponStats* w = item != nullptr ? item->WeaponRecord() : nullptr;
    engageRange = w != nullptr ? w->Distance18 : kLeastEngageRange;
  }
  // The random part keeps units that were reset together from closing in on the same tick.
  nextRangeStepTime = UnitGameTime() + 3000u + static_cast<std::uint32_t>(RandomIntBelow(3001));
}

void CUnit::StepEngageRange() {
  const std::uint32_t now = UnitGameTime();
  // A unit damaged within the last second does not close in; its next step waits until that second
  // has passed.
  if (currentTarget == nullptr || rangeShrinking == 0 || now - lastDamageTime < 1000) return;
  if (currentTarget->Kind != HLO_GRUNT) return;
  if (now < nextRangeStepTime) return;
  nextRangeStepTime = now + 3000u + static_cast<std::uint32_t>(RandomIntBelow(3001));
  // One step takes off at most 300 and stops at 600. From 1000 with a rangeStep of 500 the range
  // goes to 700, then to 600, not 400.
  engageRange = std::max(engageRange - std::min(rangeStep, kMostRangeStep), kLeastEngageRange);
}

void CUnit::EnableTargetSearch(int on, int forget) {
  if (on) unitFlags |= UNITF_TARGET_SEARCH;
  else unitFlags &= ~UNITF_TARGET_SEARCH;
  if (forget) ForgetTargets();
}

void CUnit::SetIgnoreDistractions(int on) {
  if (on) {
    unitFlags |= UNITF_IGNORE_DISTRACTIONS;
    if (Kind == HLO_GRUNT) ForgetTargets();
  } else {
    unitFlags &= ~UNITF_IGNORE_DISTRACTIONS;
  }
}

// --- Alertness ---------------------------------------------------------------------------------

namespace {
// An enemy soldier riding a vehicle while its side is hostile to the
// player's is at least ALERT.
std::int32_t AlertFloor(CUnit* u, std::int32_t level) {
  if (u->Kind == HLO_GRUNT && u->IsEnemy() && u->IsRiding() && SideHostility(0, u->Side) != 0)
    return std::max<std::int32_t>(level, ALERT);
  return level;
}
}  // namespace

void CUnit::SetBaseAlertness(std::int32_t value) {
  value = AlertFloor(this, value);
  // Must be stored before SetAlertness runs, because that uses baseAlertness as its floor.
  // Lowering the base leaves the current alertness alone.
  baseAlertness = value;
  if (alertness < value) SetAlertness(value);
}

void CUnit::SetAlertness(std::int32_t value) {
  // Requests below the base are lifted to it: with a base of ALERT, asking for less gives ALERT.
  value = std::max(AlertFloor(this, value), baseAlertness);
  if (value == alertness) return;
  const std::uint32_t now = UnitGameTime();
  if (value > alertness) alertnessRaisedTime = now;
  else alertnessLoweredTime = now;
  alertness = value;
  // Reached only when the level has changed, so a unit that stays alarmed does not raise the event
  // again. The local side's units raise none.
  if (value == ALARMED && Side != g_HLOLocalSide && UnitEventsBound()) {
    std::uint32_t block[1] = {static_cast<std::uint32_t>(Id)};
    RaiseUnitEvent(MEV_UNIT_ALARMED, block, 1);
  }
}

void CUnit::RaiseAlertness() {
  if (alertness >= ALARMED) return;
  // Goes through SetAlertness so that the step into ALARMED also raises the mission event.
  SetAlertness(alertness + 1);
}

void CUnit::LowerAlertness() {
  // The level comes down one step per call and stops at the base.
  if (alertness <= baseAlertness) return;
  alertness -= 1;
  alertnessLoweredTime = UnitGameTime();
}

// --- Noise and calls ---------------------------------------------------------------------------

bool CUnit::EmitNoise(float noise, std::uint32_t durationMs) {
  // A soldier's noise too small to reach his nearest enemy is dropped before any event is made: a
  // radius of 400 with the enemy 700 away returns false.
  if (Kind == HLO_GRUNT && noise > nearestEnemyDistance) return false;
  return EmitNoise(GetPosition(), durationMs, noise);
}

bool CUnit::EmitNoise(const CVector3& at, std::uint32_t durationMs, float radius) {
  const CVector3 here = GetPosition();
  const float dx = at.x - here.x, dy = at.y - here.y, dz = at.z - here.z;
  // Here the distance from the soldier to the noise's centre is tested, not its radius: a noise
  // centred 800 away is refused while the nearest enemy is 700 away.
  if (Kind == HLO_GRUNT && std::sqrt(dx * dx + dy * dy + dz * dz) > nearestEnemyDistance) return false;
  if (unitFlags & UNITF_SILENT) return false;
  if (radius <= 0.0f || durationMs == 0) return false;
  const std::uint32_t now = UnitGameTime();
  // At most one noise a second. Zero means none has been made yet, so the first is not held back
  // early in a level.
  if (lastNoiseTime != 0 && now - lastNoiseTime < 1000) return false;
  SphereEventDesc noise;
  noise.Centre = at;
  noise.Duration = durationMs;
  noise.MaxRadius = radius;
  noise.Source = this;
  if (SphereEventAdd(noise) == 0) return false;
  // Set only once the event was accepted, so a refused one does not use up the second.
  lastNoiseTime = now;
  ++noiseEventsEmitted;
  return true;
}

bool CUnit::EmitCall(const SphereEventDesc& event, int force) {
  const std::uint32_t now = UnitGameTime();
  if (!force && now < nextCallTime) return false;
  // Set before the event is added, so a failed call still waits 1000 ms and a random part before
  // the next. A forced call skips the wait but starts a new one.
  nextCallTime = now + 1000u + static_cast<std::uint32_t>(RandomIntBelow(501));
  if (SphereEventAdd(event) == 0) return false;
  ++callEventsEmitted;
  return true;
}

// --- Nearest enemy and marker ------------------------------------------------------------------

CUnit* CUnit::FindNearestEnemy(int side) {
  // The results are reset before the early returns, so a failed search leaves "no enemy" and a
  // fresh time instead of an old pointer.
  nearestEnemy = nullptr;
  nearestEnemyDistance = kNoEnemy;
  const std::uint32_t now = UnitGameTime();
  nearestEnemyTime = now;
  if (g_HLOManager == nullptr || side < 0 || side == Side) return nullptr;
  const CVector3 at = GetPosition();
  // Only a living unit hostile to the side searched is its soldiers' enemy
  // (a prisoner measures its distance but tells nobody).
  const bool hunts = health > 0.0f && SidesHostile(side, Side);
  float best = kNoEnemy;
  for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next) {
    CUnit* u = AsUnit(o);
    if (u == nullptr || u == this || u->health <= 0.0f) continue;
    const float d = std::sqrt(PointDistanceSquared(at, u->GetPosition()));
    // Each candidate learns how far its nearest hunter is: a nearer one
    // than it knows of, or any once what it knows has gone stale (its
    // nearest hunter died, left or stopped looking).
    if (hunts && (d < u->nearestEnemyDistance || now - u->nearestEnemyTime > kNearestEnemyFreshMs)) {
      // Written into the candidate, not this unit. A soldier told 300 at time 1000 ignores a
      // hunter 500 away at time 4000, but takes the 500 at time 6001, when 5001 ms have passed.
      u->nearestEnemyDistance = d;
      u->nearestEnemyTime = now;
    }
    if (d < best) {
      best = d;
      nearestEnemy = u;
    }
  }
  nearestEnemyDistance = best;
  return nearestEnemy;
}

namespace {
std::vector<CVector3> g_AlarmMarkers;
CVector3 g_CameraZeroPoint{};
bool g_HaveCameraZero = false;
}  // namespace

void SetAlarmMarkers(const std::vector<CVector3>& markers) { g_AlarmMarkers = markers; }
void SetCameraZeroPoint(const CVector3* point) {
  g_HaveCameraZero = point != nullptr;
  if (point != nullptr) g_CameraZeroPoint = *point;
}

float CUnit::FindNearestMarker() {
  const CVector3 at = GetPosition();
  // With no markers and no camera point this large value is the answer, so callers read it as "far
  // away".
  float best = 1e10f;
  for (const CVector3& m : g_AlarmMarkers) best = std::min(best, PointDistance(at, m));
  if (g_HaveCameraZero) best = std::min(best, PointDistance(at, g_CameraZeroPoint));
  nearestMarkerDistance = best;
  return best;
}

bool CUnit::IsSameGroup(int group) {
  if (group == Side) return true;
  // The script's group lists come with the script's unit functions.
  return false;
}

// --- Base pose, look and script animation ------------------------------------------------------

void CUnit::SetBasePose() {
  basePosition = GetPosition();
  GetRotation(baseRotation);
  baseStance = stance;
}

void CUnit::SetBaseRotation(const CVector3& rotation) {
  baseRotation = rotation;
  // Only a unit standing still at its waypoint order turns at once; otherwise the new rotation
  // waits until something turns the unit to its base.
  if (order == FOLLOW_WAYPOINTS && action == ACTION_HOLD_POSITION) SetAction(ACTION_TURN_ON_SPOT_TO_BASE_ROTATION);
}

void CUnit::LookAt(const CVector3& point) {
  CVector3 eye = GetPosition();
  // Joint 19 is the head joint used by the target marker too. If the joint gives no point, eye
  // should still hold the position set above, which is why it is filled first.
  if (Kind == HLO_GRUNT) GetJointPoint(19, &eye);
  CVector3 angles{};
  AnglesBetweenPoints(point, eye, &angles);
  CVector3 body{};
  GetRotation(body);
  // Brings an angle into -180 to 180 so that the head turns the short way: 350 becomes -10 and
  // -190 becomes 170.
  auto fold = [](float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a < -180.0f) a += 360.0f;
    return a;
  };
  // The yaw is made relative to the body's heading, since the head turns with the body. A target
  // at 100 degrees with the body at 70 and no offset gives a yaw of 30.
  CVector3 look{fold(angles.x - headRotationOffset.x), fold(angles.y - body.y - headRotationOffset.y), 0.0f};
  SetHeadRotation(look);
}

namespace {
std::int32_t g_ScriptAnimFlag = 0;
}
std::int32_t ScriptAnimFlag() { return g_ScriptAnimFlag; }

void CUnit::SetScriptAnim(std::int32_t index, std::int32_t flag) {
  scriptAnimIndex = index;
  scriptAnimSet = 1;
  g_ScriptAnimFlag = flag;
}

// --- Charges and the target marker -------------------------------------------------------------

int CUnit::TriggerNearbyCharges() {
  // Looks for one placed charge near enough to this unit, sets it off and answers 1; otherwise it
  // answers 0. A soldier is measured from joint 13 with a reach of 100, other units from their
  // position with a reach of 400.
  if (g_HLOManager == nullptr) return 0;
  CVector3 point = GetPosition();
  float reach = 400.0f;
  if (Kind == HLO_GRUNT) {
    GetJointPoint(13, &point);
    reach = 100.0f;
  }
  const bool network = UnitNetworkGame();
  const bool local = Side == g_HLOLocalSide;
  // Every side's weapons: the charges placed (armed and lying where they
  // were left), whichever table their mode puts them in.
  for (int side = 0; side < g_HLOManager->Sides(); ++side) {
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_WEAPON); o != nullptr; o = o->Next) {
      CWeapon* charge = AsWeapon(o);
      // fired marks a charge that has been placed, and a holder means somebody still carries it,
      // so both must fit before it can go off.
      if (charge == nullptr || charge->WeaponClassOf() != WEAPON_C4_CHARGE || charge->fired == 0 ||
          charge->holder != nullptr)
        continue;
      // In a network game these mode and side tests are skipped, so any placed charge in reach
      // goes off whatever its mode or side.
      if (!network) {
        // A proximity charge meets units of other sides, a level-placed one
        // the local side's.
        if (charge->fireMode == FM_PROXIMITY && local) continue;
        if (charge->fireMode == FM_LEVEL_PLACED && !local) continue;
        if (charge->fireMode != FM_PROXIMITY && charge->fireMode != FM_LEVEL_PLACED) continue;
      }
      CVector3 at = charge->GetPosition();
      at.y += 50.0f;
      if (PointDistanceSquared(at, point) >= reach * reach) continue;
      // The function returns straight after the explosion, so the walk does not continue through a
      // list that the explosion may have changed.
      charge->Explode(charge->planter, false);
      return 1;
    }
  }
  return 0;
}

TargetMarker CUnit::GetTargetMarker() {
  TargetMarker marker;
  // Each early return hands back the marker with drawn untouched, which is what makes
  // DrawTargetMarker skip it.
  if (Kind != HLO_GRUNT || currentTarget == nullptr || currentTarget->Kind != HLO_GRUNT) return marker;
  // The head joint; without a skeleton his position raised by 100 stands
  // for it, as for the view cones.
  CVector3 head{};
  if (GetJointPoint(kMarkerJoint, &head) == 0) {
    head = GetPosition();
    head.y += kMarkerRise;
  }
  // Applies to both cases, so a unit without a head joint gets its marker 200 above its position:
  // 100 standing for the head and 100 for the rise.
  head.y += kMarkerRise;
  if (WorldToScreen(head, &marker.x, &marker.y) == 0) return marker;
  // The combat code's sight check of the target (the awareness checks'
  // bookkeeping is left alone: the overlay only looks).
  const bool held = CanSee(currentTarget, sightJoint, 1, 1);
  marker.drawn = true;
  marker.text = held ? "!" : "?";
  marker.colour = held ? kMarkerHeldColour : kMarkerDoubtColour;
  marker.markerX = marker.x - kMarkerLeft;
  return marker;
}

void CUnit::DrawTargetMarker(CFont* font) {
  const TargetMarker marker = GetTargetMarker();
  if (!marker.drawn) return;
  if (font != nullptr) font->DrawString(marker.text, static_cast<int>(marker.x), static_cast<int>(marker.y), 0);
  DrawDebugRect(marker.markerX, marker.y, kMarkerSize, kMarkerSize, marker.colour, true);
}

// --- The order step ----------------------------------------------------------------------------

void CUnit::RunOrder() {
  // Turns the standing order into an action. Simple orders map straight to SetAction, which
  // ignores a repeat; the others have a step function that may also change the order or the route.
  switch (order) {
    case FOLLOW_WAYPOINTS:
      if (waypoint != -1) SetAction(ACTION_FOLLOW_WAYPOINTS);
      else if (action != ACTION_TURN_ON_SPOT_TO_BASE_ROTATION) SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
      return;
    case HOLD_POSITION:
      SetAction(ACTION_HOLD_POSITION);
      return;
    case HOLD_POSITION_AND_LOOK_FOR_TARGETS:
      SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
      return;
    case FOLLOW_LEADER:
      FollowLeaderStep();
      return;
    case FOLLOW_ROUTE:
      FollowRouteStep();
      return;
    case HUNT_ENEMY:
      HuntStep();
      return;
    case HUNT_ENEMY_PERSISTENTLY:
      PersistentHuntStep();
      return;
    case RETURN_TO_WAYPOINTS:
      ReturnStep();
      return;
    case TURN_ON_SPOT_TO_BASE_ROTATION: {
      // Only a holding unit is compared with its base rotation. At base 90 and heading 91 it keeps
      // holding; at heading 93 it is told to turn again.
      if (action == ACTION_HOLD_POSITION) {
        CVector3 r{};
        GetRotation(r);
        // Turned off its base either way by more than 2 degrees.
        if (std::fabs(AngleDifference(r.y, baseRotation.y)) <= 2.0f) return;
      }
      SetAction(ACTION_TURN_ON_SPOT_TO_BASE_ROTATION);
      return;
    }
    case CLIMB_UP_LADDER:
      SetAction(ACTION_CLIMB_UP_LADDER);
      return;
    case CLIMB_DOWN_LADDER:
      SetAction(ACTION_CLIMB_DOWN_LADDER);
      return;
    case FIRE_GUN_INTO_AIR:
      SetAction(ACTION_FIRE_GUN_INTO_AIR);
      return;
    case WANDER_RANDOMLY: {
      if (currentTarget != nullptr) {
        // The target is set before the order, so that the first HuntStep already finds something
        // to hunt.
        SetHuntTarget(currentTarget);
        SetOrder(HUNT_ENEMY);
        return;
      }
      // A route being followed or still being searched is left to finish; otherwise each step
      // would pick a new random place.
      if (action == ACTION_FOLLOW_ROUTE || action == ACTION_ROUTE_SCANNING || action == ACTION_WAITING_FOR_ROUTER) return;
      bool routed = false;
      if (g_RouteMarkerList != nullptr && g_RouteMarkerList->Count > 0) {
        const CRouteMarker* m = g_RouteMarkerList->GetMarker(static_cast<std::uint32_t>(RandomIntBelow(static_cast<int>(g_RouteMarkerList->Count))));
        // A random angle and distance up to 125 spread the units around the marker: an angle of
        // pi/2 and a distance of 100 move the point 100 along x and leave z as it is.
        const float a = RandomFloat(2.0f * kPi), r = RandomFloat(125.0f);
        const CVector3 p{m->Position.x + std::sin(a) * r, m->Position.y, m->Position.z + std::cos(a) * r};
        routed = RouteTo(p, 0) == 1;
      }
      if (!routed) SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
      return;
    }
    case LEGGING_IT:
      // Nothing to decide here: CheckFlee has already set the route, and UpdateArrival ends the
      // flight at its end.
      return;
    case GRUNT_ORDER_COUNT:
      // The value after the named orders: a look around on the spot.
      RequestState(kEventLookAround);
      SetAction(ACTION_HOLD_POSITION);
      return;
    default:
      return;
  }
}

CHLO* CUnit::TakeKnownHuntTarget() {
  // The order was given against what the unit has come to know of without
  // seeing it yet (a shooter taken into its awareness): the first living
  // target it is aware of.  A unit that has a current target takes its hunt
  // from the combat code, which names the target it fights.
  if (currentTarget != nullptr) return nullptr;
  for (const UnitAwareness& a : awareness)
    if (a.Target != nullptr && IsAlive(a.Target) && a.Target->Side != Side) {
      SetHuntTarget(a.Target);
      // Asks GetHuntTarget and does not return a.Target, because SetHuntTarget may have refused
      // it, for instance for a unit that cannot fight.
      return GetHuntTarget();
    }
  return nullptr;
}

// One step of a hunt: find or renew the target, give up if it is dead or long unseen, switch to a
// nearer one, then either route towards it or stand and face it. Each path ends in an action or
// leaves a running route alone.
void CUnit::HuntStep() {
  CHLO* target = GetHuntTarget();
  // A hunt ordered without a hunted object hunts what the unit knows of;
  // it ends only when there is nothing.
  if (target == nullptr) target = TakeKnownHuntTarget();
  if (target == nullptr) {
    EndHunt();
    return;
  }
  const std::uint32_t now = UnitGameTime();
  // 1.
  const bool outOfReach = IsOutOfReach(target);
  const bool engaged = currentTarget != nullptr && HuntEngaged();
  // For the first 3000 ms after a target is set the hunter faces it and does not set off.
  const bool settling = now - huntStartTime < kHuntSettleTime;
  // 2.
  if (IsRiding()) {
    SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
    return;
  }
  // 3.
  const bool holdCheck = HuntHoldCheck();
  // (Every unit counts as one group with its side until the script's group
  // lists exist, so a living target of the hunt is never of another group.)
  if (!IsAlive(target) || holdCheck) {
    coverObject = nullptr;
    // A dead target does not end the hunt at once: the unit stands watching until 45 seconds have
    // passed since it last saw a target. A hold check ends it immediately.
    if (now - lastTargetSeenTime < kTargetForgetTime && !holdCheck) SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
    else EndHunt();
    return;
  }
  // Both times must have run out. A hunt ordered 5 seconds ago goes on even if the last target was
  // seen a minute ago; with lastTargetSeenTime alone it would end on its first step.
  if (now - lastTargetSeenTime >= kTargetForgetTime && now - orderTime > kTargetForgetTime) {
    coverObject = nullptr;
    EndHunt();
    return;
  }
  // 4.
  if (CHLO* closer = FindClosestOtherTarget()) {
    // Stored directly and not through SetHuntTarget, so huntStartTime stays and the hunter does
    // not settle for another three seconds at each switch.
    huntTarget = closer;
    huntTargetId = closer->Id;
    target = closer;
  }
  // 5.
  const float range = currentTarget != nullptr ? GetEngageRange() : kLeastEngageRange;
  const CVector3 at = GetPosition();
  // All of these must hold before the hunter may walk. A flying target, a current fight or the
  // stays-put flag leaves it turning on the spot, however far the target is.
  const bool mayMove = !settling && !engaged && (Flags & kObjectFlagStaysPut) == 0 && !outOfReach && MayMove();
  if (PointDistance(at, target->GetPosition()) > range && mayMove) {
    // Near enough to its cover, the unit leaves the route and faces the target from there.
    if (coverObject != nullptr && PointDistance(at, coverObject->GetPosition()) <= kCoverReach &&
        action == ACTION_FOLLOW_ROUTE) {
      SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
      return;
    }
    // A good route is kept, and a search already running is waited for, so that the router is not
    // asked again on each step.
    if (action == ACTION_FOLLOW_ROUTE && IsRouteStillGood()) return;
    if (action == ACTION_ROUTE_SCANNING || action == ACTION_WAITING_FOR_ROUTER) return;
    // Cover, when one is chosen, is the goal in place of the target itself.
    const int routed = coverObject != nullptr ? RouteToObject(coverObject) : RouteToObject(target);
    if (!routed) SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
    return;
  }
  // 6.
  SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
}

// Differs from HuntStep in having no time limit: it ends only when the target is gone and no
// living object is left in the awareness list. It has no settling time or cover either.
void CUnit::PersistentHuntStep() {
  CHLO* target = GetHuntTarget();
  if (target == nullptr || !IsAlive(target)) {
    CHLO* next = nullptr;
    for (const UnitAwareness& a : awareness)
      if (a.Target != nullptr && IsAlive(a.Target)) {
        next = a.Target;
        break;
      }
    if (next == nullptr) {
      EndHunt();
      return;
    }
    // Stored directly, with huntStartTime restarted by hand because this is a new hunt.
    huntTarget = next;
    huntTargetId = next->Id;
    huntStartTime = UnitGameTime();
    target = next;
  }
  // A living soldier the unit is fighting takes over as the hunted object, so it does not walk
  // away from him towards an older target.
  if (currentTarget != nullptr && currentTarget->Kind == HLO_GRUNT && IsAlive(currentTarget) && currentTarget != target) {
    huntTarget = currentTarget;
    huntTargetId = currentTarget->Id;
    target = currentTarget;
  }
  if (IsRiding()) {
    SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
    return;
  }
  const float range = currentTarget != nullptr ? GetEngageRange() : kLeastEngageRange;
  const CVector3 at = GetPosition();
  // A unit with a leader does not run off after its target; it only turns to face it.
  const bool heldBack = GetLeader() != nullptr;
  if (PointDistance(at, target->GetPosition()) > range && MayMove() && (Flags & kObjectFlagStaysPut) == 0 && !heldBack) {
    if (action == ACTION_FOLLOW_ROUTE && IsRouteStillGood()) return;
    if (action == ACTION_ROUTE_SCANNING || action == ACTION_WAITING_FOR_ROUTER) return;
    if (!RouteToObject(target)) SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
    return;
  }
  SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
}

void CUnit::ReturnStep() {
  // Already walking its waypoints, so only the order has to catch up with the action.
  if (action == ACTION_FOLLOW_WAYPOINTS) {
    SetOrder(FOLLOW_WAYPOINTS);
    return;
  }
  // Within 150 of the base position counts as home. A unit that stays put is finished at any
  // distance, since it could not walk there.
  if (PointDistance(GetPosition(), basePosition) <= kReturnReach || (Flags & kObjectFlagStaysPut)) {
    ReturnToWaypoints();
    return;
  }
  if (action == ACTION_FOLLOW_ROUTE && IsRouteStillGood()) return;
  if (action == ACTION_ROUTE_SCANNING || action == ACTION_WAITING_FOR_ROUTER) return;
  if (!RouteTo(basePosition, 0)) SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
}

// --- Flee check of a hurt unit -----------------------------------------------------------------

void CUnit::CheckFlee() {
  const float h = GetHealthFraction();
  // Zero health and a flight under way both leave lastHealthFraction untouched.
  if (h == 0.0f || order == LEGGING_IT) return;
  const float last = lastHealthFraction;
  // Stored before the other tests, so the next check compares with this one even when the unit is
  // not hunting now.
  lastHealthFraction = h;
  if (!IsHunt(order) || (Flags & kObjectFlagStaysPut) || (unitFlags & UNITF_STAYS_PUT)) return;
  // Health must be under the threshold and have dropped since the last check. With a threshold of
  // 0.3, going from 0.35 to 0.25 starts a flight; a second check still at 0.25 does not.
  if (!(h < fleeThreshold && h < last)) return;
  if (g_HLOManager == nullptr) return;
  // The flee point: the farthest other living soldier of the same side and
  // kind in the same group that is not already fleeing.
  const CVector3 at = GetPosition();
  CUnit* farthest = nullptr;
  // Below any squared distance, so a comrade standing at the same point can still be chosen.
  float best = -1.0f;
  for (CHLO* o = g_HLOManager->FirstActive(Side, Kind); o != nullptr; o = o->Next) {
    CUnit* u = AsUnit(o);
    if (u == nullptr || u == this || u->health <= 0.0f || u->Can(kCapabilityFleeing) != 0) continue;
    const float d = PointDistanceSquared(at, u->GetPosition());
    if (d > best) {
      best = d;
      farthest = u;
    }
  }
  // The route must be found first. If there is no comrade or no route, the order stays a hunt and
  // the unit fights on.
  if (farthest == nullptr || RouteTo(farthest->GetPosition(), 0) != 1) return;
  // The search is switched off before the order changes, and the targets are forgotten only in the
  // second call, after SetOrder has been asked for the flight.
  EnableTargetSearch(0, 0);
  SetOrder(LEGGING_IT);
  EnableTargetSearch(0, 1);
}

// --- Idle glance -------------------------------------------------------------------------------

void CUnit::Glance() {
  if (health <= 0.0f || Can(kCapabilityStill) != 0 || LevelRulesFlag()) return;
  const std::uint32_t now = UnitGameTime();
  if (now < nextGlanceTime) return;
  if (UnitNetworkGame() && Can(kCapabilityPlayer) == 0) return;
  // Set after the refusals above, so a unit kept from glancing has no wait left over once it may
  // glance again.
  nextGlanceTime = now + 2000u + static_cast<std::uint32_t>(RandomIntBelow(3001));
  float pitch = 0.0f, yaw = 0.0f;
  if (stance != STANCE_RUN) {
    // An alert soldier looks about twice as widely: pitch within 17.5 degrees and yaw within 45,
    // instead of 8.75 and 22.5.
    const float k = Kind == HLO_GRUNT && alertness >= ALERT ? 2.0f : 1.0f;
    pitch = RandomFloatRange(-8.75f * k, 8.75f * k);
    yaw = RandomFloatRange(-22.5f * k, 22.5f * k);
  } else {
    // A runner's yaw is halved to 11.25 degrees either way, and his pitch range is shifted to
    // reach 17.5 on one side.
    pitch = RandomFloatRange(-8.75f, 17.5f);
    yaw = RandomFloatRange(-11.25f, 11.25f);
  }
  SetHeadRotation(CVector3{pitch, yaw, 0.0f});
}

// --- Arrival -----------------------------------------------------------------------------------

int CUnit::UpdateArrival(const CVector3& position, float turnAngle) {
  // Answers 0 while the unit is on its way and 1 once it has arrived. On arrival destinationMode
  // chooses the follow-up: the next waypoint, or what the order does at the end of a route.
  const std::uint32_t now = UnitGameTime();
  bool arrived = false;
  // 1. The route shortcut.
  const bool huntingNear = IsHunt(order) && currentTarget != nullptr && PointDistance(position, currentTarget->GetPosition()) <= 2000.0f;
  // When the raycast to the route's end answers 1, the remaining corners are skipped and the unit
  // heads straight for the end. A hunter within 2000 of its current target keeps to its corners.
  if (!huntingNear && destinationMode == 2 && routePath.Count > 1 && !routePath.IsAtEnd()) {
    const CVector3 end = routePath.Points[routePath.Count - 1];
    if (QuadTreeRaycastPoints(position, end) == 1) {
      routePath.Current = routePath.Count - 1;
      destination = end;
      arrived = false;
    }
  }
  // 2.
  CVector3 offset{destination.x - position.x, destination.y - position.y, destination.z - position.z};
  // A fleeing unit is measured in the horizontal plane, so a height difference cannot keep it from
  // arriving.
  if (order == LEGGING_IT) offset.y = 0.0f;
  const float d = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
  arrivalState = d;
  // 3.
  float radius = LevelRulesFlag() ? 100.0f : 150.0f;
  // Slower stances must come closer: 150 becomes 75, and the 100 used under LevelRulesFlag becomes
  // 50.
  if (stance != STANCE_RUN && stance != STANCE_KNEEL_RUN) radius *= 0.5f;
  const bool moreCorners = destinationMode == 2 && !routePath.IsAtEnd();
  // Replaces the radius worked out above, whatever the stance, for a fleeing unit and for a
  // follower with corners still to go.
  if ((order == FOLLOW_LEADER && moreCorners) || order == LEGGING_IT) radius = 200.0f;
  // 4. On a route with more corners only the distance counts.
  if (d < radius) arrived = true;
  else if (!(action == ACTION_FOLLOW_ROUTE && moreCorners) && moveController.ContactCount > 0) {
    const float hd = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    // A unit in contact with something may not be able to get nearer, so height is ignored and the
    // reach grows by a quarter: a radius of 75 accepts up to 93.75.
    if (hd * 0.8f < radius) arrived = true;
  }
  // The turn rate below follows the sine of half the turn angle: 0 degrees gives 0, 90 gives about
  // -1114 and 180 gives the full -1575.
  if (!arrived) {
    // 8.
    moveTurnRate = -1575.0f * std::sin(std::fabs(turnAngle) * kPi / 360.0f);
    return 0;
  }
  if (destinationMode == 1) {
    // 5. A waypoint.
    const int reached = waypoint;
    const EnvWaypoint* wp = g_EnvWaypoints != nullptr ? g_EnvWaypoints->GetWaypoint(reached) : nullptr;
    // The waypoint's tag is its wait in milliseconds. A negative one counts as 0, and the next
    // line caps the wait at 600000, ten minutes.
    const std::int32_t wait = wp != nullptr ? std::max<std::int32_t>(wp->tag, 0) : 0;
    holdUntil = now + static_cast<std::uint32_t>(std::min<std::int32_t>(wait, 600000));
    std::int32_t next = wp != nullptr ? wp->next : -1;
    // A link to a waypoint that does not exist is treated as the end of the path, so the later
    // code can take any other value as valid.
    if (next != -1 && (g_EnvWaypoints == nullptr || g_EnvWaypoints->GetWaypoint(next) == nullptr)) next = -1;
    waypoint = next;
    if (next != -1) pendingDestinationWord = now + 10000u + static_cast<std::uint32_t>(RandomIntBelow(5001));
    // Moves the base pose along with the path, so a unit called away later comes back to around
    // the last waypoint it reached, not the first.
    SetBasePose();
    std::uint32_t block[2] = {static_cast<std::uint32_t>(Id), static_cast<std::uint32_t>(reached)};
    // Sent with the waypoint just reached, which was kept aside because waypoint already names the
    // next one. At the end of the path this event comes before MEV_WAYPOINTS_ENDED.
    RaiseUnitEvent(MEV_WAYPOINT_REACHED, block, 2);
    // 7.
    if (action == ACTION_FOLLOW_WAYPOINTS) {
      if (next == -1) {
        SetAction(ACTION_HOLD_POSITION);
        std::uint32_t end[1] = {static_cast<std::uint32_t>(Id)};
        RaiseUnitEvent(MEV_WAYPOINTS_ENDED, end, 1);
        if (LevelRulesFlag()) GetRotation(baseRotation);
        destinationMode = 0;
        RequestState(kEventStop);
      } else {
        SetDestination(g_EnvWaypoints->GetWaypointPosition(next));
        destinationMode = 1;
      }
    } else if (action == ACTION_FOLLOW_ROUTE) {
      // The unit reached the waypoint while on a route, so its destination is put back to the
      // route's end.
      if (routePath.Count > 0) destination = routePath.Points[routePath.Count - 1];
      destinationMode = 2;
    } else {
      RequestState(kEventStop);
    }
    return 1;
  }
  if (destinationMode == 2) {
    // 6. The end of a route.
    routePath.Reset();
    routeArrived = 1;
    GetMountedWeapon();
    // Cleared before the switch, because ReturnToWaypoints sets the mode to 1 for its next
    // waypoint and clearing it later would undo that.
    destinationMode = 0;
    switch (order) {
      case FOLLOW_LEADER:
        SetAction(ACTION_TURN_ON_SPOT_TO_LEADERS_ORIENTATION);
        break;
      case FOLLOW_ROUTE:
        // An arrival on the same tick as scriptMoveTime leaves the order as it is and reports
        // nothing.
        if (scriptMoveTime != now) {
          SetOrder(HOLD_POSITION_AND_LOOK_FOR_TARGETS);
          SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
          if (reportRouteEnd) {
            std::uint32_t block[1] = {static_cast<std::uint32_t>(Id)};
            RaiseUnitEvent(MEV_ROUTE_END, block, 1);
          }
        }
        break;
      case HUNT_ENEMY:
      case HUNT_ENEMY_PERSISTENTLY:
        SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
        break;
      case RETURN_TO_WAYPOINTS:
        // ReturnStep's route ends here, so the unit takes up its waypoints again without waiting
        // for the next order step.
        ReturnToWaypoints();
        break;
      case LEGGING_IT:
        if (IsEnemy()) {
          if (wanderOnIdle == 1) SetOrder(WANDER_RANDOMLY);
          else ResumeOrder();
          SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
          // Turns back on the target search that CheckFlee switched off when the flight began.
          EnableTargetSearch(1, 0);
        } else {
          SetOrder(previousOrder);
          SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
        }
        break;
      default:
        SetAction(ACTION_HOLD_POSITION);
        break;
    }
    RequestState(kEventStop);
    return 1;
  }
  // Reached in mode 0 or any other without a follow-up: the unit is at its destination and nothing
  // else changes.
  return 1;
}

// --- Avoidance ---------------------------------------------------------------------------------

void CUnit::ComputeAvoidance(CVector3* direction, float* strength) {
  *strength = 0.0f;
  *direction = avoidanceDirection;
  // A unit that neither moves nor turns is not pushed: the strength stays 0 and the direction is
  // the last one remembered.
  if (speed == 0.0f && (unitFlags & UNITF_TURNING) == 0) return;
  if (g_HLOManager == nullptr) return;
  const CVector3 at = GetPosition();
  CVector3 sum{};
  for (int side = 0; side < 4; ++side)
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next) {
      CUnit* u = AsUnit(o);
      if (u == nullptr || u == this || u->health <= 0.0f) continue;
      const CVector3 p = u->GetPosition();
      const float dx = at.x - p.x, dz = at.z - p.z, dy = at.y - p.y;
      // A cheap box test that spares the full distance for soldiers who are clearly too far away.
      if (std::fabs(dx) >= kAvoidRange || std::fabs(dz) >= kAvoidRange) continue;
      const float d2 = dx * dx + dy * dy + dz * dz;
      if (d2 >= kAvoidRange * kAvoidRange) continue;
      // The push fades smoothly with distance: 0.66 at the same spot, about 0.61 at 75 and 0 at
      // 150, so a soldier entering the range causes no jerk.
      const float w = std::sin((1.0f - d2 / (kAvoidRange * kAvoidRange)) * kPi * 0.5f) * 0.66f;
      // Used when both stand at the same point, where dividing by a length of zero would give no
      // direction.
      CVector3 dir = avoidanceDirection;
      const float len = std::sqrt(d2);
      if (len > 0.0f) dir = CVector3{dx / len, dy / len, dz / len};
      sum = CVector3{sum.x + dir.x * w, sum.y + dir.y * w, sum.z + dir.z * w};
    }
  // Outside network games the land vehicles push too, in the horizontal
  // plane, within 1.5 times their bounding radius of their bounds' centre
  // (a player's soldier is pushed by goats alone).
  if (!UnitNetworkGame()) {
    const bool player = Can(1) != 0;
    for (int side = 0; side < 4; ++side)
      for (CHLO* o = g_HLOManager->FirstActive(side, HLO_VEHICLE); o != nullptr; o = o->Next) {
        const CHLOVehicle* v = AsVehicle(o);
        if (v == nullptr || o == this || o->Instance == nullptr) continue;
        const int propulsion = v->Propulsion();
        const bool pushes = propulsion == PROPULSION_GOAT ||
                            (!player && (propulsion == PROPULSION_WHEELS || propulsion == PROPULSION_TRACKS));
        if (!pushes) continue;
        // The sphere is brought up to date before it is read, so that the push starts from where
        // the vehicle is now.
        o->Instance->UpdateBoundingSphere();
        const CSphere& bounds = o->Instance->GetWorldSphere();
        const float reach = bounds.Radius * kVehiclePushReach;
        const float dx = at.x - bounds.Centre.x, dz = at.z - bounds.Centre.z;
        const float d2 = dx * dx + dz * dz;
        if (reach <= 0.0f || d2 >= reach * reach) continue;
        // The same fading curve on the horizontal distance: a bounding radius of 200 gives a reach
        // of 300, and a unit 150 from the centre gets about 0.69.
        const float w = std::sin((1.0f - d2 / (reach * reach)) * kPi * 0.5f) * kVehiclePushWeight;
        CVector3 dir{avoidanceDirection.x, 0.0f, avoidanceDirection.z};
        const float len = std::sqrt(d2);
        if (len > 0.0f) dir = CVector3{dx / len, 0.0f, dz / len};
        // The height part of the sum is passed through, so vehicles add no upward or downward
        // push.
        sum = CVector3{sum.x + dir.x * w, sum.y, sum.z + dir.z * w};
      }
  }
  // The strength is the length of the summed pushes, with no upper limit. Two soldiers 75 away on
  // opposite sides cancel to about 0, while two on the same side add up to about 1.22.
  const float len = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
  *strength = len;
  if (len > 0.0f) {
    *direction = CVector3{sum.x / len, sum.y / len, sum.z / len};
    // Remembered so that the next call has a direction to give when no push is found or two units
    // stand at the same point.
    avoidanceDirection = *direction;
  }
}
