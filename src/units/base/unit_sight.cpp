// The unit's sight check, view range, targeting check and the per-think
// re-check and scan of its awareness slots.
#include <algorithm>
#include <cmath>

#include "foundation/maths/random_tables.h"
#include "units/base/side_hostility.h"
#include "units/base/unit.h"
#include "units/base/unit_awareness.h"
#include "units/base/unit_world.h"
#include "shell/stats/stats_names.h"
#include "units/mover/mover.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/engine_routines.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/effects/explosions.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/space/sight_blockers.h"

namespace {

// Joints the sight check reads (the soldier's skeleton).
constexpr int kJointRightHand = 4;
constexpr int kJointNeck = 18;
constexpr int kJointHead = 19;
// The eye is moved this far towards the object, out of the looker's own head.
constexpr float kEyeForward = 33.0f;
// Sides the scans walk.
constexpr int kScanSides = 4;
// The query flags of the sight line: it passes the surfaces marked as
// see-through (surface flag 0x2, query bits 0x10, 0x20 and 0x40), tests
// both faces of every polygon, and passes window glass (0x100 also skips
// the panes).
constexpr std::uint32_t kSightLineFlags = 0x3d00;
// The object flag the scans read: a vehicle's "may be targeted".  (A
// mover's "lowered", no target, is in its own flag word.)
constexpr std::uint32_t kVehicleTargetable = 0x20;

CUnit* AsUnitOf(CHLO* o) { return o != nullptr && o->IsUnit() ? static_cast<CUnit*>(o) : nullptr; }

// The vehicle a soldier rides; null on foot and for any other object.
CHLOVehicle* RideOf(CHLO* o) {
  return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o)->vehicle : nullptr;
}

// Disables an instance and its subtree for a line cast, remembering which
// were enabled; Restore enables those again.
class LineCastHider {
 public:
  void Hide(CEnvInstance* instance) {
    if (instance == nullptr) return;
    if ((instance->Flags & INSTF_DISABLED) == 0 && count_ < kMost) {
      instance->Disable();
      hidden_[count_++] = instance;
    }
    for (CEnvInstance* c = instance->FirstChild; c != nullptr; c = c->NextSibling) Hide(c);
  }
  ~LineCastHider() {
    for (int i = 0; i < count_; ++i) hidden_[i]->Enable();
  }

 private:
  static constexpr int kMost = 32;
  CEnvInstance* hidden_[kMost] = {};
  int count_ = 0;
};

}  // namespace

// --- The sight check ----------------------------------------------------------------------

bool CUnit::CanSee(CHLO* object, int eyeJoint, int coneFlag, int lineFlag) {
  if (object == nullptr || object == this || Instance == nullptr || object->Instance == nullptr) return false;
  // 1. Beyond the far view distance nothing is seen.
  const CVector3 lookerAt = GetPosition(), objectAt = object->GetPosition();
  if (PointDistance(lookerAt, objectAt) > FarViewDistance()) return false;
  const bool soldierLooker = Kind == HLO_GRUNT;
  const bool playerControlled = Can(1) != 0;
  // 2. The horizontal cone around the facing (a soldier no player drives)
  // or the rotation; the angle is the cone's whole width.
  CVector3 heading{};
  if (soldierLooker && !playerControlled) GetFacing(&heading);
  else GetRotation(heading);
  const float cone = playerControlled ? 90.0f : viewAngle;
  if (!PointInViewCone(lookerAt, heading.y, objectAt, cone)) return false;
  // 3. A soldier riding hidden inside a vehicle is not seen, but behind a
  // fixed gun (no hull about it) it is.
  CUnit* objectUnit = AsUnitOf(object);
  if (CHLOVehicle* ride = RideOf(object);
      ride != nullptr && (object->Instance->Flags & INSTF_DISABLED) != 0 && ride->Propulsion() != PROPULSION_NONE)
    return false;
  // 4. The eye: a vehicle looks out of its first manned seat.
  CVector3 eye = lookerAt;
  if (Kind == HLO_VEHICLE && !static_cast<CHLOVehicle*>(this)->FirstSeatEye(&eye)) return false;
  if (soldierLooker) {
    const int joint = stance == STANCE_CRAWL ? kJointHead : Can(17) != 0 ? kJointRightHand : kJointNeck;
    if (GetJointPoint(joint, &eye) == 0) eye = {lookerAt.x, lookerAt.y + 100.0f, lookerAt.z};
  }
  // 5. The point looked at: a soldier's joint (the joint asked for; the
  // looker's posture alone decides its own eye).
  CVector3 point = objectAt;
  if (object->Kind == HLO_GRUNT && objectUnit != nullptr) {
    if (objectUnit->GetJointPoint(eyeJoint, &point) == 0) point = {objectAt.x, objectAt.y + 100.0f, objectAt.z};
    if (objectUnit->health <= 0.0f) point.y += 50.0f;
  } else if (object->Kind == HLO_MOVER) {
    CVector3 lo{}, hi{};
    object->Instance->UpdateWorldBox(&lo, &hi);
    point.y += (hi.y - lo.y) * 0.5f;
  } else {
    point.y += 100.0f;
  }
  // 6. Out of the looker's own head.
  if (!(soldierLooker && IsRiding())) {
    const float d = PointDistance(eye, point);
    if (d > 0.0f) {
      const float k = std::min(kEyeForward, d) / d;
      eye = {eye.x + (point.x - eye.x) * k, eye.y + (point.y - eye.y) * k, eye.z + (point.z - eye.z) * k};
    }
  }
  // 7. Range; a calm looker notices a low friend of the local side later.
  float range = GetViewRange();
  if (object->Kind == HLO_GRUNT && objectUnit != nullptr && FriendlyToLocalSide(object->Side) && alertness == PASSIVE) {
    if (objectUnit->stance == STANCE_CRAWL) range *= 0.5f;
    else if (objectUnit->stance == STANCE_KNEEL) range *= 0.75f;
  }
  const float distance = PointDistance(eye, point);
  if (!(distance < range)) return false;
  // 8. Close by the blockers do not matter; farther, the spheres hide: the
  // level's crowns and the smoke screens of the blasts, each at 0.7 of its
  // radius.
  const float close = FriendlyToLocalSide(Side) ? kFriendlyCloseSight : kOtherCloseSight;
  if (distance > close) {
    if (SegmentCrossesSightBlocker(eye, point, kSightBlockerShare)) return false;
    if (g_Explosions != nullptr && g_Explosions->SmokeBlocksLine(eye, point) == 0) return false;
  }
  // 9. The vertical cone, by the object's true elevation (signed: the cone
  // flag lets an object below the eye be judged by its angle).
  if (coneFlag != 0 && !PointInVerticalCone(eye, point, viewAngleVertical, coneFlag)) return false;
  // 10. The line through the world, the looker (and its vehicle) and the
  // object left out of it: anything else met hides the object, but for
  // see-through surfaces and glass.
  if (lineFlag != 0 && g_Environment != nullptr) {
    LineCastHider hider;
    hider.Hide(Instance);
    hider.Hide(object->Instance);
    if (CHLOVehicle* ride = RideOf(this)) hider.Hide(ride->Instance);
    CountSightLineCast();
    if (g_Environment->LineOfSight(GroundRoot, eye, point, nullptr, nullptr, kSightLineFlags, nullptr) == 0)
      return false;
  }
  return true;
}

bool CUnit::LineClear(const CVector3& a, const CVector3& b) {
  if (g_Environment == nullptr) return true;
  LineCastHider hider;
  hider.Hide(Instance);
  CountSightLineCast();
  return g_Environment->LineOfSight(GroundRoot, a, b, nullptr, nullptr, 0, nullptr) != 0;
}

float CUnit::GetViewRange() {
  float range;
  if (Kind != HLO_GRUNT) {
    range = kMaxViewRange;
  } else {
    const float field = visionValues[2];
    switch (alertness) {
      case SLEEPING: range = 0.0f; break;
      case PASSIVE: range = field * 0.75f; break;
      case ALERT:
      case ALARMED: range = field; break;
      default:
        alertness = PASSIVE;
        range = field;
        break;
    }
    const bool calm = alertness == SLEEPING || alertness == PASSIVE;
    const bool seesInDark = (FriendlyToLocalSide(Side) && LocalNightVisionOn()) || (unitFlags & UNITF_NIGHT_VISION) != 0;
    if (calm && !seesInDark && currentTarget == nullptr && UnitGameTime() - lastAwarenessTime >= 5000)
      range = TimeOfDayScale(range, 0.75f, 4.0f);
  }
  if (!LevelFogFlag()) {
    if (alertness == ALERT || alertness == ALARMED) range = kMaxViewRange;
    else range *= GlobalViewFactor();
  }
  // The level's fog options stretch or shorten every sight range, within
  // the largest any unit has.
  range = std::min(range * EnvGetVisibilityScale(), kMaxViewRange);
  viewRange = range;
  return range;
}

// --- Targeting --------------------------------------------------------------------------------

bool CUnit::KeepsTarget(CHLO* object) { return CanSee(object, sightJoint, 0, 1); }

bool CUnit::CanTarget(CHLO* object, int vehiclePreference) {
  (void)vehiclePreference;
  if (object == nullptr || object == this) return false;
  CUnit* unit = AsUnitOf(object);
  if (unit != nullptr && unit->health <= 0.0f) return false;
  if ((object->Flags & HLOF_ACTIVE) == 0 || !UnitSidesHostile(Side, object->Side)) return false;
  if (const CHLOMover* mover = AsMover(object); mover != nullptr && mover->IsLowered()) return false;
  // A gunner's gun must bear on it.
  if (CHLOVehicle* ride = RideOf(this); ride != nullptr && unit != nullptr &&
                                        !ride->GunnerBearsOn(static_cast<CHLOGrunt*>(this), object->GetPosition()))
    return false;
  if (Kind != HLO_GRUNT || object->Kind != HLO_GRUNT) return CanSee(object, kJointHead, 1, 1);
  UnitAwareness* slot = nullptr;
  for (UnitAwareness& a : awareness)
    if (a.Target == object) slot = &a;
  if (object == currentTarget) {
    if (KeepsTarget(object)) {
      if (slot != nullptr) slot->MissCount = 0;
      return true;
    }
    if (FriendlyToLocalSide(Side)) return false;
  } else if (CanSee(object, sightJoint, 1, 1)) {
    if (slot != nullptr) slot->MissCount = 0;
    return true;
  }
  // Not seen now: a fully aware AI looker still keeps it for a while.
  if (IsFullyAwareOf(object) && Can(1) == 0) {
    if (slot != nullptr) ++slot->MissCount;
    return true;
  }
  return false;
}

void CUnit::UpdateAwareness() {
  const std::uint32_t now = UnitGameTime();
  // 1.
  if (lockedTarget != nullptr && now > lockUntil) lockedTarget = nullptr;
  const int limit = AwarenessSlotLimit();
  // 2. Every second think the slots are checked again, each at a random
  // 1000-1500 ms after its last success.
  if ((++thinkCounter & 1u) != 0) {
    for (int i = 0; i < limit; ++i) {
      UnitAwareness& a = awareness[i];
      if (a.Target == nullptr) continue;
      if (now - a.RecheckTime <= static_cast<std::uint32_t>(1000 + RandomIntBelow(501))) continue;
      if (CanTarget(a.Target, static_cast<int>(prefersVehicles))) {
        a.RecheckTime = now;
        continue;
      }
      CHLO* lost = a.Target;
      a = UnitAwareness{};
      if (lost == currentTarget) {
        currentTarget = nullptr;
        OnTargetLost();
      }
    }
  }
  // 3. New objects until the limit.
  if (CountAwareness() < limit && g_HLOManager != nullptr) {
    if (prefersVehicles != 0) {
      ScanVehicles(limit);
      ScanSoldiers(limit);
    } else {
      ScanSoldiers(limit);
      ScanVehicles(limit);
    }
    ScanMovers(limit);
  }
  // 4.
  if (HasAwareness()) {
    lastAwarenessTime = now;
    CHLO* chosen = ChooseTarget();
    // The hunt goes on while the search still finds a target.
    if (chosen != nullptr) lastTargetSeenTime = now;
    SetTarget(chosen);
  }
}

void CUnit::ScanSoldiers(int limit) {
  const bool network = UnitNetworkGame();
  for (int side = 0; side < kScanSides && CountAwareness() < limit; ++side) {
    if (!UnitSidesHostile(Side, side)) continue;
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr && CountAwareness() < limit; o = o->Next) {
      CUnit* u = AsUnitOf(o);
      if (u == nullptr || u == this || u->health <= 0.0f || (u->unitFlags & UNITF_SILENT) != 0) continue;
      if (IsAwareOf(o)) continue;
      // Teams stand in for sides until the sessions say otherwise.
      if (network && o->Side == Side) continue;
      if (CHLOVehicle* ride = RideOf(this); ride != nullptr && !ride->GunnerBearsOn(static_cast<CHLOGrunt*>(this), o->GetPosition()))
        continue;
      const int joint = Kind == HLO_GRUNT ? sightJoint : kJointHead;
      if (CanSee(o, joint, 1, 1)) AddToAwareness(o, 0);
    }
  }
}

void CUnit::ScanVehicles(int limit) {
  for (int side = 0; side < kScanSides && CountAwareness() < limit; ++side) {
    if (!UnitSidesHostile(Side, side)) continue;
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_VEHICLE); o != nullptr && CountAwareness() < limit; o = o->Next) {
      CUnit* u = AsUnitOf(o);
      if (u == nullptr || u->health <= 0.0f || (o->Flags & kVehicleTargetable) == 0 || IsAwareOf(o)) continue;
      if (!VehicleClassTargetable(o)) continue;
      if (CanSee(o, kJointHead, 1, 1)) AddToAwareness(o, 0);
    }
  }
}

void CUnit::ScanMovers(int limit) {
  for (int side = 0; side < kScanSides && CountAwareness() < limit; ++side) {
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_MOVER); o != nullptr && CountAwareness() < limit; o = o->Next) {
      const CHLOMover* mover = AsMover(o);
      if ((mover != nullptr && mover->IsLowered()) || IsAwareOf(o)) continue;
      if (CanSee(o, kJointHead, 1, 1)) AddToAwareness(o, 0);
    }
  }
}

bool CUnit::VehicleClassTargetable(CHLO* vehicle) {
  // Goats are no targets; a fixed gun is fought through its gunner.
  const CHLOVehicle* v = AsVehicle(vehicle);
  return v != nullptr && v->Propulsion() != PROPULSION_GOAT && v->Propulsion() != PROPULSION_NONE;
}
