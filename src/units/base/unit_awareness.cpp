// The unit's awareness slots, its target choice and its alertness from
// awareness.  The sight check, the view range, the targeting check and the
// per-think scan are in unit_sight.cpp.
#include "units/base/unit_awareness.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/maths/angles.h"
#include "net/mp_layer.h"
#include "sound/sound_manager.h"
#include "units/base/side_hostility.h"
#include "units/base/unit.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "world/objects/chlo.h"
#include "world/sky/difficulty.h"
#include "world/views/hud_toggle.h"

namespace {

constexpr std::uint32_t kEventNoticed = 52;
// A network game's targets must lie nearer than this (unless the level's own
// rules are on).
constexpr float kNetworkTargetRange = 10000.0f;
constexpr float kPi = 3.14159265358979f;
// The weapon class made for vehicles.
constexpr int kAntiTankWeaponClass = 5;

std::uint16_t g_awarenessMultiplier = 1;
int g_retarget = 1;
float g_globalViewFactor = 1.0f;
std::vector<CUnit*> g_units;
std::uint64_t g_lineCasts = 0;

bool IsSoldier(const CHLO* o) { return o != nullptr && o->Kind == HLO_GRUNT; }
bool IsVehicle(const CHLO* o) { return o != nullptr && o->Kind == HLO_VEHICLE; }
// Callers rely on the null and IsUnit checks here: every failure comes back as null, so the
// helpers below need only one test before they read unit fields.
CUnit* AsUnitOf(CHLO* o) { return o != nullptr && o->IsUnit() ? static_cast<CUnit*>(o) : nullptr; }
bool IsLivingUnit(CHLO* o) {
  CUnit* u = AsUnitOf(o);
  return u != nullptr && u->health > 0.0f;
}
bool IsCivilianSoldier(CHLO* o) {
  CUnit* u = AsUnitOf(o);
  return u != nullptr && o->Kind == HLO_GRUNT && u->IsCivilian();
}

// The share of a hostile looker's growth an object's stance gives: lying
// 0.33, kneeling 0.5, else (and for anything but a soldier) 1.0.
float StanceFactor(CHLO* object) {
  if (!IsSoldier(object)) return 1.0f;
  const std::int32_t stance = static_cast<CUnit*>(object)->stance;
  // Looking at a crawling soldier, a hostile unit gains about a third of the awareness it would
  // gain of a standing one, so reaching full awareness takes about three times as long.
  if (stance == STANCE_CRAWL) return 0.33f;
  if (stance == STANCE_KNEEL) return 0.5f;
  return 1.0f;
}

}  // namespace

void SetAwarenessMultiplier(std::uint16_t value) { g_awarenessMultiplier = value; }
std::uint16_t AwarenessMultiplier() { return g_awarenessMultiplier; }
void SetRetargetSwitch(int on) { g_retarget = on; }
int RetargetSwitch() { return g_retarget; }
void SetGlobalViewFactor(float factor) { g_globalViewFactor = factor; }
float GlobalViewFactor() { return g_globalViewFactor; }
bool LocalNightVisionOn() {
  for (const CHudToggle& view : g_HudToggles)
    if (view.GetOn() == 1) return true;
  return false;
}
std::uint64_t SightLineCasts() { return g_lineCasts; }
void CountSightLineCast() { ++g_lineCasts; }

bool UnitSidesHostile(int lookerSide, int otherSide) {
  if (UnitNetworkGame()) return lookerSide != otherSide;
  return SidesHostile(lookerSide, otherSide);
}

bool FriendlyToLocalSide(int side) { return side == g_HLOLocalSide || !SidesHostile(side, g_HLOLocalSide); }

// Duplicates are not filtered, and UnregisterUnit removes a single entry, so each registration
// needs its own matching removal.
void RegisterUnit(CUnit* unit) {
  if (unit != nullptr) g_units.push_back(unit);
}

// The last entry is moved into the gap, which avoids shifting the rest but changes the order of
// the list, so nothing may depend on registration order. A unit that is not in the list is
// ignored.
void UnregisterUnit(CUnit* unit) {
  auto it = std::find(g_units.begin(), g_units.end(), unit);
  if (it == g_units.end()) return;
  *it = g_units.back();
  g_units.pop_back();
}

int RegisteredUnitCount() { return static_cast<int>(g_units.size()); }

void ForgetObjectInAllUnits(const CHLO* object) {
  if (object == nullptr) return;
  for (CUnit* u : g_units)
    if (u != object) u->ForgetObject(object);
}

// Goes through RemoveFromAwareness rather than ForgetObject, so each soldier that was aiming at
// the unit gets its target-lost hook and may pick another target at once. Vehicles are not
// touched.
void RemoveFromOtherSidesAwareness(CUnit* gone) {
  if (gone == nullptr) return;
  for (CUnit* u : g_units)
    if (u != gone && u->Kind == HLO_GRUNT && u->Side != gone->Side) u->RemoveFromAwareness(gone);
}

// --- Slots ------------------------------------------------------------------------------

int CUnit::AwarenessSlotLimit() {
  // The kind is tested first, so a vehicle has one slot whatever its side. The limit binds only
  // unforced adding in AddToAwareness; the loops that read the slots walk the whole array.
  if (Kind == HLO_VEHICLE) return 1;
  if (SidesHostile(Side, g_HLOLocalSide)) return 2;
  return 3;
}

void CUnit::AddToAwareness(CHLO* object, int force) {
  if (object == nullptr || object == this) return;
  // While a target is locked no other object can enter the slots, not even with force.
  if (lockedTarget != nullptr && lockedTarget != object) return;
  // This runs before the search for an existing slot, so a soldier gets the call each time an
  // object is reported, including one it already knows.
  if (Kind == HLO_GRUNT) OnNoticing(object);
  for (const UnitAwareness& a : awareness)
    if (a.Target == object) return;
  const int limit = AwarenessSlotLimit();
  UnitAwareness* slot = nullptr;
  if (force) {
    // Forcing always takes the first slot and evicts whatever it holds, even when other slots are
    // free.
    slot = &awareness[0];
  } else {
    for (int i = 0; i < limit && slot == nullptr; ++i)
      if (awareness[i].Target == nullptr) slot = &awareness[i];
  }
  // Every slot taken: nothing is added, but the mission still hears that the
  // unit noticed a soldier.
  if (slot != nullptr) {
    const std::uint32_t now = UnitGameTime();
    // Evicting the current target would leave the unit aiming at something it no longer knows of,
    // so the target is dropped first, while the slot still names it.
    if (slot->Target != nullptr && slot->Target == currentTarget) {
      currentTarget = nullptr;
      OnTargetLost();
    }
    *slot = UnitAwareness{};
    slot->Target = object;
    slot->NoticedTime = slot->RecheckTime = now;
    CUnit* other = AsUnitOf(object);
    if (SidesHostile(Side, g_HLOLocalSide) && other != nullptr && other->player != nullptr && g_SoundManager != nullptr)
      g_SoundManager->MusicIntensity().AddEvent(0);
    // A hunted object starts at exactly 1.0. That is not yet full awareness, which needs more than
    // 1.0, but GrowAwareness then adds the plain rate without the distance, skill or stance
    // factors, so the next step of frame time takes it over.
    if (order == HUNT_ENEMY && object == huntTarget) slot->Level = 1.0f;
  }
  if (UnitEventsBound() && IsSoldier(object)) {
    // The unit that noticed comes first, the noticed soldier second. An object already in a slot
    // returned earlier, so it raises no event again.
    std::uint32_t block[2] = {static_cast<std::uint32_t>(Id), static_cast<std::uint32_t>(object->Id)};
    RaiseUnitEvent(kEventNoticed, block, 2);
  }
}

void CUnit::RemoveFromAwareness(CHLO* object) {
  if (object == nullptr) return;
  for (UnitAwareness& a : awareness)
    if (a.Target == object) a = UnitAwareness{};
  // The slots are emptied before the target is replaced; otherwise ChooseTarget below could hand
  // back the very object being removed.
  if (currentTarget == object) {
    currentTarget = nullptr;
    OnTargetLost();
  }
  if (currentTarget == nullptr && HasAwareness()) SetTarget(ChooseTarget());
}

// A lock set by LockTarget survives this, as does a pending switch request; ForgetTargets also
// clears the request.
void CUnit::ClearAwareness() {
  for (UnitAwareness& a : awareness) a = UnitAwareness{};
  if (currentTarget != nullptr) {
    currentTarget = nullptr;
    OnTargetLost();
  }
}

void CUnit::ForgetTargets() {
  ClearAwareness();
  switchTargetRequest = 0;
}

bool CUnit::HasAwareness() const { return CountAwareness() > 0; }

int CUnit::CountAwareness() const {
  int n = 0;
  for (const UnitAwareness& a : awareness)
    if (a.Target != nullptr) ++n;
  return n;
}

bool CUnit::IsAwareOf(const CHLO* object) const {
  if (object == nullptr) return false;
  for (const UnitAwareness& a : awareness)
    if (a.Target == object) return true;
  return false;
}

// True when some object was noticed less than ms ago, not when one has been known for that long:
// with ms at 3000, an object noticed 2999 ago counts and one noticed 3000 ago does not.
bool CUnit::AwareSince(std::uint32_t ms) const {
  const std::uint32_t now = UnitGameTime();
  for (const UnitAwareness& a : awareness)
    if (a.Target != nullptr && now - a.NoticedTime < ms) return true;
  return false;
}

float CUnit::GetAwarenessLevel(const CHLO* object) const {
  if (object == nullptr) return 0.0f;
  for (const UnitAwareness& a : awareness)
    if (a.Target == object) return a.Level;
  return 0.0f;
}

// The comparison is strict, so a hunt target just added at level 1.0 does not count until it has
// grown once.
bool CUnit::IsFullyAwareOf(const CHLO* object) const {
  return (unitFlags & UNITF_AI_ON) != 0 && GetAwarenessLevel(object) > 1.0f;
}

// The lock restricts both AddToAwareness and SetTarget to this object. It does not make the object
// the target, and the next SetTarget call that names it uses the lock up.
void CUnit::LockTarget(CHLO* object, std::uint32_t ms) {
  if (object == nullptr) return;
  lockedTarget = object;
  lockUntil = UnitGameTime() + ms;
}

bool CUnit::IsDown() { return health <= 0.0f; }

// Pointers are only compared and cleared here: unlike RemoveFromAwareness, no target-lost hook
// runs and no new target is chosen. A new member that points at a world object has to be added to
// this list, or it could outlive the object.
void CUnit::ForgetObject(const CHLO* object) {
  if (object == nullptr) return;
  for (UnitAwareness& a : awareness)
    if (a.Target == object) a = UnitAwareness{};
  if (currentTarget == object) currentTarget = nullptr;
  if (lockedTarget == object) lockedTarget = nullptr;
  if (lookAtObject == object) lookAtObject = nullptr;
  if (huntTarget == object) huntTarget = nullptr;
  if (coverObject == object) coverObject = nullptr;
  if (lastAttacker == object) lastAttacker = nullptr;
  if (nearestEnemy == object) nearestEnemy = nullptr;
}

// --- Target choice -------------------------------------------------------------------------

float CUnit::AngleTo(const CHLO* object) {
  if (object == nullptr) return 0.0f;
  CVector3 rotation{};
  GetRotation(rotation);
  const CVector3 from = GetPosition(), to = object->GetPosition();
  const float dx = to.x - from.x, dz = to.z - from.z;
  // Directly above or below there is no bearing to compute, so the object counts as straight
  // ahead.
  if (dx == 0.0f && dz == 0.0f) return 0.0f;
  // Yaw 0 faces +z and yaw 90 faces +x: the bearing is atan2(dx, dz).
  const float bearing = std::atan2(dx, dz) * 180.0f / kPi;
  return AngleDifference(rotation.y, bearing);
}

CHLO* CUnit::ChooseTarget() {
  const bool playerControlled = Can(1) != 0;
  // 1. A follower defends its leader.
  if (Kind == HLO_GRUNT) {
    if (CUnit* leader = GetLeader()) {
      for (const UnitAwareness& a : awareness) {
        // Any known soldier aiming at the leader wins, ahead of the follower's own current target,
        // because this step returns before that target is considered.
        CUnit* u = AsUnitOf(a.Target);
        if (IsSoldier(a.Target) && u != nullptr && u->currentTarget == leader) return a.Target;
      }
    }
  }
  // 2. The current target is kept while still known.
  if (currentTarget != nullptr && IsAwareOf(currentTarget)) {
    // Dropping only skips the early return. The current target keeps its slot, so the steps below
    // may still pick it again.
    const bool drop = (prefersVehicles != 0 && IsSoldier(currentTarget)) || IsCivilianSoldier(currentTarget) ||
                      switchTargetRequest != 0;
    if (!drop) return currentTarget;
  }
  // 3. Vehicles first, or the civilian skipped.
  if (!playerControlled && prefersVehicles != 0) {
    for (const UnitAwareness& a : awareness) {
      if (!IsVehicle(a.Target)) continue;
      if (Kind == HLO_GRUNT) {
        // A soldier passes over vehicles its weapon cannot hurt and goes on looking; other kinds
        // take the first vehicle in slot order.
        if (WeaponCanHurt(a.Target) != 0) return a.Target;
      } else {
        return a.Target;
      }
    }
  }
  if (IsCivilianSoldier(currentTarget) && switchTargetRequest != 0) {
    for (const UnitAwareness& a : awareness)
      if (a.Target != nullptr && !IsCivilianSoldier(a.Target)) return a.Target;
  }
  // 4. A player's soldier scores the soldiers it knows of by angle and distance.
  if (Kind == HLO_GRUNT && playerControlled) {
    // Scoring needs at least one slot in use and nothing but soldiers in them. A single vehicle or
    // other object sends the choice to the smallest-angle step, and with no slots used that step
    // returns null.
    bool onlySoldiers = HasAwareness();
    for (const UnitAwareness& a : awareness)
      if (a.Target != nullptr && !IsSoldier(a.Target)) onlySoldiers = false;
    if (onlySoldiers) {
      const float far = FarViewDistance();
      CHLO* best = nullptr;
      // Scores run from 0 to 2, so starting below 0 lets even a soldier directly behind and out at
      // the far distance be chosen. On a tie the earlier slot wins.
      float bestScore = -1.0f;
      for (const UnitAwareness& a : awareness) {
        if (a.Target == nullptr) continue;
        // Straight ahead gives 1 and directly behind gives 0. A soldier at 90 degrees and a
        // quarter of the far distance scores 0.5 + 0.75 = 1.25 and beats one straight ahead at the
        // far distance, with 1.0 + 0.0.
        const float angleScore = 1.0f - std::min(std::fabs(AngleTo(a.Target)) / 180.0f, 1.0f);
        const float d = PointDistance(GetPosition(), a.Target->GetPosition());
        const float distanceScore = 1.0f - std::min(far > 0.0f ? d / far : 1.0f, 1.0f);
        if (angleScore + distanceScore > bestScore) {
          bestScore = angleScore + distanceScore;
          best = a.Target;
        }
      }
      return best;
    }
  }
  // 5. The smallest angle, with the kinds' precedence.
  CHLO* best = nullptr;
  float bestAngle = 360.0f;
  for (const UnitAwareness& a : awareness) {
    CHLO* o = a.Target;
    if (o == nullptr) continue;
    const float angle = std::fabs(AngleTo(o));
    // A non-unit wins only by a smaller angle. A unit replaces a non-unit or a dead unit at any
    // angle, and a soldier replaces a vehicle at any angle unless vehicles are preferred: with a
    // vehicle at 10 degrees held as best, a soldier at 90 still takes over. Otherwise the smaller
    // angle wins.
    bool take;
    if (!o->IsUnit()) take = angle < bestAngle;
    else if (best == nullptr) take = angle < bestAngle;
    else if (IsVehicle(best) && IsSoldier(o) && prefersVehicles == 0) take = true;
    else if (IsLivingUnit(best)) take = angle < bestAngle;
    else take = true;
    if (take) {
      best = o;
      bestAngle = angle;
    }
  }
  return best;
}

void CUnit::SetTarget(CHLO* object) {
  if (lockedTarget != nullptr) {
    // A locked unit refuses every other object, null included, so it cannot be made to drop its
    // target through this call. Naming the locked object releases the lock, even if that object is
    // already the target.
    if (object != lockedTarget) return;
    lockedTarget = nullptr;
  }
  if (object != nullptr && !LevelRulesFlag() && UnitNetworkGame() &&
      PointDistance(GetPosition(), object->GetPosition()) >= kNetworkTargetRange)
    object = nullptr;
  // Setting the same target again leaves the times and the pending switch request alone and runs
  // no hooks.
  if (object == currentTarget) return;
  const std::uint32_t now = UnitGameTime();
  currentTarget = object;
  // The target and its times are stored before the hooks run, so the hooks see the new state.
  targetChosenTime = targetSetTime = now;
  if (object == nullptr) OnTargetLost();
  else if (Kind == HLO_GRUNT && IsSoldier(object)) OnNewEnemy(object);
  OnTargetChanged();
  switchTargetRequest = 0;
}

void CUnit::ReactToAttacker(CHLO* attacker) {
  if (attacker == nullptr || attacker == this || attacker->Side == Side) return;
  if (attacker == currentTarget || lockedTarget != nullptr) return;
  if (currentTarget == nullptr) {
    AddToAwareness(attacker, 0);
    SetTarget(attacker);
    return;
  }
  if (RetargetSwitch() == 0) return;
  // Only an armed soldier on foot, not under a player's control and with the level's own rules
  // off, may trade a target it already has for its attacker.
  if (Kind != HLO_GRUNT || IsRiding() || Can(1) != 0 || LevelRulesFlag() || HasWeaponInHand() == 0) return;
  // Kept: a target the weapon can hurt, unless a soldier attacks while the
  // target is a vehicle the weapon is not made for.
  const int hurts = WeaponCanHurt(currentTarget);
  const bool antiTank = WeaponClassInHand() == kAntiTankWeaponClass;
  // With an ordinary weapon that can hurt the vehicle it is aiming at, a soldier still turns on an
  // attacking soldier; with an anti-tank weapon it stays on the vehicle.
  if (hurts != 0 && !(IsVehicle(currentTarget) && IsSoldier(attacker) && !antiTank)) return;
  // The order matters: clearing first frees a slot for the attacker, since unforced adding takes
  // only empty ones, and the lock comes last because SetTarget would use it up.
  ForgetTargets();
  AddToAwareness(attacker, 0);
  SetTarget(attacker);
  LockTarget(attacker, 1000);
}

void CUnit::UpdateAlertness() {
  if (health <= 0.0f) return;
  const std::uint32_t now = UnitGameTime();
  if (HasAwareness()) {
    // At most one step is taken per call. A calm unit first becomes ALERT, and only a later call,
    // 7000 ms or more after the raise, makes it ALARMED.
    if (alertness < ALERT) SetAlertness(ALERT);
    else if (now - alertnessRaisedTime >= kAlarmDelay && alertness != ALARMED) SetAlertness(ALARMED);
    return;
  }
  // Both times must be more than 300000 ms (five minutes) old, so a unit alerted without noticing
  // anything also stays alert that long.
  if (now - lastAwarenessTime > kCalmDownDelay && now - alertnessRaisedTime > kCalmDownDelay &&
      alertness != baseAlertness)
    SetAlertness(baseAlertness);
}

// --- Growth ------------------------------------------------------------------------------------

void CUnit::GrowAwareness() {
  const std::uint32_t now = UnitGameTime();
  // An object to look at replaces the whole update: while it is set no awareness grows and the
  // current target is not counted as targeted.
  if (lookAtObject != nullptr) {
    CVector3 point = lookAtObject->GetPosition();
    if (IsSoldier(lookAtObject)) static_cast<CUnit*>(lookAtObject)->GetJointPoint(19, &point);
    TurnToLookAt(point);
    return;
  }
  if (CUnit* target = AsUnitOf(currentTarget)) target->CountTargetedBy();
  const bool friendly = FriendlyToLocalSide(Side);
  const bool hostile = SidesHostile(Side, g_HLOLocalSide);
  const float rate = friendly ? kFriendlyAwarenessRate : kOtherAwarenessRate;
  const float dt = UnitFrameTime();
  // Negative means not yet worked out. The view range is fetched only when some slot is still
  // below 1.0, and is then shared by the remaining slots.
  float range = -1.0f;
  for (UnitAwareness& a : awareness) {
    if (a.Target == nullptr) continue;
    if (friendly && a.Target->IsUnit()) static_cast<CUnit*>(a.Target)->radarMark = 1;
    // Taken before the growth so that the crossing of 1.0 can be detected below. FullAwareTime is
    // stamped only while it is 0, so it keeps the first crossing.
    const bool wasFull = a.Level > 1.0f;
    if (a.Level >= 1.0f) {
      a.Level += rate * dt;
    } else {
      if (range < 0.0f) range = GetViewRange();
      // Nearer objects are noticed faster: f = 1 - sin((d / range) x pi / 2),
      // at least 0.1 (a range of 0 gives the floor).
      float f = 0.1f;
      if (range > 0.0f) {
        const float d = std::min(PointDistance(GetPosition(), a.Target->GetPosition()), range);
        // At distance 0 the factor is 1, at half the range about 0.29, and at the range or beyond
        // 0.1. Before the skill modifier, a friendly looker at rate 2.0 thus needs 0.5 s close up
        // and 5 s at the edge of its range.
        f = std::max(0.1f, 1.0f - std::sin(d / range * kPi * 0.5f));
      }
      float inc = GetSkillModifier(2, rate * dt * f);
      // These factors slow or speed only hostile lookers, and only below 1.0; a multiplier of 0
      // stops their growth there altogether.
      if (hostile)
        inc *= StanceFactor(a.Target) * g_Difficulty.GetDamageFactor(kDifficultyCurrent) *
               static_cast<float>(AwarenessMultiplier());
      a.Level += inc;
    }
    if (!wasFull && a.Level > 1.0f && a.FullAwareTime == 0) a.FullAwareTime = now;
  }
}

// The first call in a new frame moves the finished count into targetedByLast and starts again. If
// three units aim here in frame 10, the first call in frame 11 leaves targetedByLast at 3 and
// targetedByCount at 1. The running count is therefore partial until every unit has had its turn.
void CUnit::CountTargetedBy() {
  const std::uint32_t frame = UnitFrameNumber();
  if (targetedByFrame != frame) {
    targetedByLast = targetedByCount;
    targetedByCount = 0;
    targetedByFrame = frame;
  }
  ++targetedByCount;
}

void CUnit::TurnToLookAt(const CVector3& point) {
  CVector3 angles{};
  AnglesBetweenPoints(point, GetPosition(), &angles);
  // Only the yaw is kept, so the body turns towards the point without tilting up or down at it.
  baseRotation = {0.0f, angles.y, 0.0f};
}
