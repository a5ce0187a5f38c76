/*
 * Keeps the base state of a unit and the rules for changing it: spawn, activation, health and
 * damage, destination, head turn and hostility range. The constructor records where and how the
 * unit was made, and ResetToSpawn puts it back from those spawn fields. SetDestination stores the
 * start point and distance that HasArrived later measures against. The constructor registers the
 * unit, and the destructor unregisters it and makes the other units forget it.
 */
#include "units/base/unit.h"

#include <algorithm>
#include <cmath>

#include "shell/mission/mission.h"
#include "shell/stats/stats_kind.h"
#include "sound/sound_manager.h"
#include "units/base/hlo_scheduler.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_awareness.h"
#include "units/base/unit_events.h"
#include "units/base/unit_stats.h"
#include "units/base/unit_world.h"
#include "units/units_services.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/hlo_spawn_record.h"

std::uint32_t g_UnitSerialCounter = 0;

namespace {

constexpr float kTargetHealth = 100.0f;
constexpr float kUnitGravity = 9.81f;
constexpr std::uint32_t kRecentFlagLife = 60000;
constexpr float kHostileRange = 8000.0f;
constexpr float kHostileRangeRiding = 10000.0f;

}  // namespace

// The record holds metres and the result is in centimetres, so 25 becomes 2500. The unset mark is
// tested before the scaling, which would otherwise turn it into -100000.
float SpawnRangeValue(const HLOSpawnRecord& record) {
  const float v = record.bounds[SPAWN_RANGE];
  return v == kUnsetSpawnValue ? 0.0f : v * 100.0f;
}

std::int32_t SpawnWaypoint(const HLOSpawnRecord& record) { return record.furtherId; }

SoldierControls* CUnit::Controls() const { return ControlsOf(player); }

// Construction, in the order of the unit's steps (the world-object base has
// made the visual from the record already).
CUnit::CUnit(const HLOSpawnRecord& record, const void* stats) : CHLO(record, stats, record.statsName) {
  SetCrawlAllowed(1);
  holdUntil = 0;
  recentFlag = 0;
  spawnWaypoint = SpawnWaypoint(record);
  spawnGround = GroundRoot;

  switch (StatsKindOf(stats)) {
    case STATS_HUMAN:
    case STATS_MACHINE: health = StatsBaseHealth(stats); break;
    case STATS_TARGET: health = kTargetHealth; break;
    default: health = 0.0f; break;
  }
  spawnHealth = health;
  player = nullptr;

  // Without a visual, the place and rotation come from the record. This must precede
  // SetDestination below, which falls back on spawnPosition when there is no Instance.
  spawnPosition = Instance != nullptr ? GetPosition() : record.position;
  if (Instance != nullptr)
    GetRotation(spawnRotation);
  else
    spawnRotation = record.rotation;

  waypoint = spawnWaypoint;
  previousAction = action = ACTION_HOLD_POSITION;
  SetDestination(spawnPosition);

  destinationMode = 0;
  stateFlagA = stateFlagADone = stateFlagB = stateFlagBDone = 0;

  SetInitialOrderAndAlertness();
  spawnAlertness = alertness;
  spawnBaseAlertness = baseAlertness;
  huntTarget = nullptr;

  moveController.SetGravity(kUnitGravity);
  nearestEnemyDistance = 1e7f;
  nearestEnemyTime = UnitGameTime();
  serial = g_UnitSerialCounter++;

  rangeOverride = engageRange = SpawnRangeValue(record);

  unitFlags = 0;
  InitialiseUnitFlags();
  unitFlags |= UNITF_CONSTRUCTED;

  stanceAIEnabled = 1;
  counterA = 1;
  homePosition = formationPosition = spawnPosition;
  lastHealthFraction = 1.0f;
  routeMarker = -1;
  RegisterUnit(this);
}

CUnit::~CUnit() {
  UnregisterUnit(this);
  // Nobody may keep this unit in awareness, as a target or as a link.
  ForgetObjectInAllUnits(this);
}

void CUnit::SetInitialOrderAndAlertness() {
  if (IsFriendly()) {
    order = previousOrder = HOLD_POSITION_AND_LOOK_FOR_TARGETS;
    alertness = baseAlertness = ALARMED;
  } else {
    order = previousOrder = FOLLOW_WAYPOINTS;
    alertness = baseAlertness = SLEEPING;
  }
}

// Outside damage switch 1, the local side and sides not hostile to it get the invulnerable bit.
// Without a scheduler the AI bit keeps its value.
void CUnit::InitialiseUnitFlags() {
  if (PlayerDamageSwitch() == 1) {
    unitFlags &= ~UNITF_INVULNERABLE;
  } else if (Side == g_HLOLocalSide || !SidesHostile(Side, g_HLOLocalSide)) {
    unitFlags |= UNITF_INVULNERABLE;
  } else {
    unitFlags &= ~UNITF_INVULNERABLE;
  }
  if (g_HLOScheduler != nullptr) {
    const bool on = IsFriendly() ? g_HLOScheduler->friendlyAI == 1 : g_HLOScheduler->enemyAI == 1;
    if (on)
      unitFlags |= UNITF_AI_ON;
    else
      unitFlags &= ~UNITF_AI_ON;
  }
}

void CUnit::Update() {
  const std::uint32_t now = UnitGameTime();
  if (now > holdUntil) holdUntil = 0;
  if (recentFlag == 1 && now - recentFlagTime > kRecentFlagLife) {
    recentFlag = 0;
    recentFlagTime = 0;
  }
  MarkOwnSideOnRadar();
}

void CUnit::MarkOwnSideOnRadar() {
  // The local side always knows where its own are; the enemies it knows of
  // are marked by the awareness growth of its units.
  if (Side == g_HLOLocalSide && (Flags & HLOF_ACTIVE) != 0) radarMark = 1;
}

void CUnit::SetActive(int flag) {
  // The scheduler is told while Flags still holds the old state, and only of a real change; a
  // repeated SetActive(1) skips it but still stamps the movement controller.
  if (g_HLOScheduler != nullptr && ((Flags & HLOF_ACTIVE) != 0) != (flag != 0)) g_HLOScheduler->OnActivation(this);
  CHLO::SetActive(flag);
  if (flag) moveController.StampFrame();
}

void CUnit::OnWorldChanged() { moveController.StateChanged = 1; }

void CUnit::SetWaypoint(std::int32_t index) {
  if (action == ACTION_FOLLOW_ROUTE || action == ACTION_ROUTE_SCANNING || action == ACTION_WAITING_FOR_ROUTER) return;
  waypoint = index;
  if (index == -1) {
    destinationMode = 0;
    return;
  }
  SetDestination(g_EnvWaypoints != nullptr ? g_EnvWaypoints->GetWaypointPosition(index) : CVector3{});
  destinationMode = 1;
}

float CUnit::GetMaxHealth() const {
  // A target has no base record: its maximum is the health it was made with.
  if (StatsKindOf(Stats) == STATS_TARGET) return spawnHealth;
  return StatsBaseHealth(Stats);
}

// The event is raised even if the unit was already at its maximum. A negative amount lowers health
// without an event or a death check.
void CUnit::AddHealth(float amount) {
  health += amount;
  const float most = GetMaxHealth();
  if (health > most) health = most;
  if (amount > 0.0f) RaiseUnitEvent(MEV_UNIT_HEALED, Id);
}

// The order of the tests matters. A dead unit returns early, so one death is not handled twice. A
// client with a named source subtracts before the invulnerability test and raises no event, while
// damage without a source goes through the full rules there too.
void CUnit::TakeDamage(float amount, CHLO* source) {
  if (CurrentMissionResult() == MISSION_SUCCEEDED && IsFriendly()) return;
  if (health <= 0.0f) return;
  // A client only subtracts: the host decides deaths.
  if (UnitIsClient() && source != nullptr) {
    health -= amount;
    return;
  }
  if (!IsDamageable()) return;
  health -= amount;
  if (amount > 0.0f) RaiseUnitEvent(MEV_UNIT_DAMAGED, Id);
  NoteAttacker(source);
  // In a network game 1.0 or less counts as dead: 30.5 health less 30 leaves 0.5, which kills
  // there but not outside one. Health is then set to exactly 0, so the next call returns at its
  // dead test.
  const bool dies = UnitNetworkGame() ? health <= 1.0f : health <= 0.0f;
  if (!dies) return;
  health = 0.0f;
  if (g_SoundManager != nullptr) g_SoundManager->StopSample(SoundEmitterId);
  // Kill credit, for a soldier of the local player's side.
  if (source != nullptr && source->Kind == HLO_GRUNT && source->IsUnit() && source->IsFriendly())
    static_cast<CUnit*>(source)->CreditKill(this);
}

void CUnit::ResetToSpawn() {
  SetInitialOrderAndAlertness();
  // The call above has just set both values to the defaults, so the spawn base alertness is put
  // back over them. The current alertness is only raised to its spawn value, not lowered.
  baseAlertness = spawnBaseAlertness;
  if (alertness < spawnAlertness) alertness = spawnAlertness;
  if (Instance != nullptr) Instance->SetPosition(spawnPosition, false);
  SetRotation(spawnRotation);
  destination = spawnPosition;
  destinationMode = 0;
  health = spawnHealth;
  waypoint = spawnWaypoint;
  InheritGroundLights();
  SetActive(1);
  SetGroundRoot(spawnGround);
  SetGroundInstance(spawnGround);
  if (Instance != nullptr && Instance->Parent != nullptr) Instance->SetTransformMode(TRANSFORMMODE_WORLD, 0);
}

int CUnit::SendsNetState() {
  if (!UnitNetworkGame()) return 0;
  if (UnitIsHost()) return Can(1) == 0 && !IsEnemy() ? 1 : 0;
  if (UnitIsClient()) return Can(1) == 0 ? 1 : 0;
  return 0;
}

void CUnit::ClampHeadPitch(CVector3* rotation, float factor) {
  rotation->x = std::clamp(rotation->x, -50.0f * factor, 50.0f * factor);
}

void CUnit::SetDestination(const CVector3& point) {
  destination = point;
  destinationStart = Instance != nullptr ? GetPosition() : spawnPosition;
  arrivalState = 0.0f;
  destinationDistance = std::sqrt(PointDistanceSquared(destination, destinationStart));
}

// The second test catches a unit that stepped over the circle. With the destination 500 from the
// start and a radius of 10, a straight step from 480 to 520 misses the circle, but 520 exceeds 500
// and counts as arrived.
bool CUnit::HasArrived(float radius) const {
  const CVector3 at = GetPosition();
  if (PointDistanceSquared(at, destination) <= radius * radius) return true;
  return PointDistanceSquared(at, destinationStart) > destinationDistance * destinationDistance;
}

// A source that is not a unit clears lastAttacker but still stamps the time; a null source changes
// neither.
void CUnit::NoteAttacker(CHLO* source) {
  if (source == nullptr) return;
  lastAttacker = source->IsUnit() ? static_cast<CUnit*>(source) : nullptr;
  lastDamageTime = UnitGameTime();
}

// The range follows the visibility scale: at 0.5 it is 4000, or 5000 for a riding soldier. A
// distance equal to the range is already outside.
bool CUnit::IsHostileInRange(CHLO* other) {
  if (other == nullptr || !SidesHostile(Side, other->Side)) return false;
  const float range =
      (Kind == HLO_GRUNT && IsRiding() ? kHostileRangeRiding : kHostileRange) * EnvGetVisibilityScale();
  return PointDistanceSquared(GetPosition(), other->GetPosition()) < range * range;
}

void CUnit::SetHeadRotation(const CVector3& rotation) {
  desiredHeadRotation = rotation;
  ClampHeadPitch(&desiredHeadRotation, 1.0f);
  desiredHeadRotation.y = std::clamp(desiredHeadRotation.y, -45.0f, 45.0f);
}

// The sum is limited on each call, so turn beyond the limit is lost: a yaw offset of 40 plus 10 is
// stored as 45, and a later -10 gives 35.
void CUnit::AddHeadRotation(const CVector3& delta) {
  headRotationOffset = {headRotationOffset.x + delta.x, headRotationOffset.y + delta.y, headRotationOffset.z + delta.z};
  ClampHeadPitch(&headRotationOffset, 1.0f);
  headRotationOffset.y = std::clamp(headRotationOffset.y, -45.0f, 45.0f);
  headRotationOffset.z = std::clamp(headRotationOffset.z, -40.0f, 40.0f);
}

std::uint16_t CUnit::GetStateAnimOverride(int state) const {
  if (state >= 11 && state <= 16) return stateAnimOverrideA;
  if (state == 18 || state == 19) return stateAnimOverrideB;
  return 0;
}

std::uint32_t CUnit::GetTimeSinceAction() const { return UnitGameTime() - actionTime; }

