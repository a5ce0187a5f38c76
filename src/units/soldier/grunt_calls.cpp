// The leader link of a soldier, taking soldiers on as followers and letting
// them go, the squad calls (regroup, hold, and the shout 500 ms later), the
// player's queries for the soldier it points at or looks at, surrender, the
// impact of a blow and the recovery meter.
#include <cmath>
#include <cstring>

#include "foundation/maths/angles.h"
#include "sound/sound_manager.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_controls.h"
#include "units/units_services.h"
#include "world/effects/particle_pool.h"
#include "world/engine_routines.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr std::uint32_t kObjectFlagScripted = 0x1000;
constexpr std::uint32_t kObjectFlagHidden = 0x10;
constexpr std::uint32_t kCallDelay = 500;
constexpr std::uint32_t kCallDropAfter = 3000;
constexpr float kMateNear = 2000.0f;
constexpr float kCommandRange = 10000.0f;
constexpr float kSurrenderReach = 1000.0f;
constexpr float kImpactMost = 1000.0f;
constexpr float kImpactFelt = 100.0f;
constexpr int kImpactRumble = 15;  // the controller pattern a blow shakes
// The noise a friendly soldier makes when an impact above the felt
// strength throws it about: its reach and how long it lasts.
constexpr float kImpactNoise = 1500.0f;
constexpr std::uint32_t kImpactNoiseMs = 1000;
constexpr int kImpactDustParticle = 9;  // the dust a blast raises
constexpr int kHandSignalDefault = 1;
constexpr int kHandSignalHold = 2;
constexpr int kHandSignalRegroup = 3;
// The two-line exchanges of taking a soldier on and letting it go: the
// leader's line (and its alternative while holding fire), then the
// follower's answer.
constexpr int kTakeOnLine = 5, kTakeOnAlternative = 6;
constexpr int kTakeOnAnswer = 2409, kTakeOnAnswerAlternative = 2498;
constexpr int kAckLine = 9, kAckAlternative = 10;
constexpr int kAckAnswer = 2185, kAckAnswerAlternative = 1570;

CHLOGrunt* AsSoldier(CHLO* o) { return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr; }

template <typename F>
void ForEachSoldierOf(int side, F f) {
  if (g_HLOManager == nullptr) return;
  for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr;) {
    CHLO* next = o->Next;
    if (CHLOGrunt* g = AsSoldier(o)) f(g);
    o = next;
  }
}

}  // namespace

// --- Leader links ------------------------------------------------------------------------------

void CHLOGrunt::SetLeader(CHLOGrunt* newLeader) {
  if (newLeader == this) newLeader = nullptr;
  if (newLeader == nullptr && (order == FOLLOW_LEADER || order == FOLLOW_ROUTE)) {
    SetOrder(HOLD_POSITION_AND_LOOK_FOR_TARGETS);
    SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
    SetBasePose();
  }
  if (leader != nullptr) leader->RemoveSquadLink(this);
  leader = newLeader;
  if (newLeader != nullptr) {
    // A fresh formation state: the slot is where the follower stands until
    // the leader's formation says otherwise.
    pendingFormation = 0;
    formationPosition = pendingFormationPosition = GetPosition();
    // The new leader's facing and distance are read now, not when the
    // check of the old one comes round again.
    TrackLeader(newLeader, true);
    newLeader->AddSquadLink(this);
  }
}

int CHLOGrunt::AddFollower(CHLOGrunt* soldier, int announce) {
  if (soldier == nullptr || soldier == this) return 0;
  if (soldier->vehicle != nullptr && soldier->vehicle != vehicle) {
    // A soldier riding another vehicle gets out to follow (it stays aboard
    // when no exit point is free, and follows from there).
    soldier->ExitVehicle(false, false);
  } else if (soldier->vehicle == nullptr && (soldier->Flags & kObjectFlagScripted)) {
    return 0;
  }
  const bool already = soldier->order == FOLLOW_LEADER && soldier->leader == this;
  if (soldier->order != FOLLOW_LEADER) soldier->SetLeader(nullptr);
  if (soldier->leader != this) soldier->SetLeader(this);
  soldier->SetOrder(FOLLOW_LEADER);
  if (announce == 1) SayExchange(kTakeOnLine, kTakeOnAlternative, soldier, kTakeOnAnswer, kTakeOnAnswerAlternative);
  ForEachSoldierOf(Side, [&](CHLOGrunt* g) {
    if (g != soldier && g != this && g->leader == soldier) {
      g->SetLeader(this);
      g->SetOrder(FOLLOW_LEADER);
    }
  });
  return already ? 0 : 1;
}

void CHLOGrunt::DismissFollower(CHLOGrunt* soldier, int announce) {
  if (soldier == nullptr || (soldier->Flags & kObjectFlagScripted)) return;
  if (announce == 1) {
    if (HasSquadMateNear(soldier)) RequestUpperBodyState(kHandSignalDefault);
    SayExchange(kAckLine, kAckAlternative, soldier, kAckAnswer, kAckAnswerAlternative);
  }
  soldier->SetLeader(nullptr);
  soldier->SetOrder(HOLD_POSITION_AND_LOOK_FOR_TARGETS);
  soldier->SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
}

// --- Calls -------------------------------------------------------------------------------------

void CHLOGrunt::CallSquadRegroup() {
  int taken = 0;
  ForEachSoldierOf(g_HLOLocalSide, [&](CHLOGrunt* g) {
    if (g != this && g->squadId == squadId && g->health > 0.0f) taken += AddFollower(g, 0) != 0 || g->leader == this;
  });
  if (taken == 0) return;
  ClearCall();
  soldierFlags |= 0x40;
  callTime = UnitGameTime() + kCallDelay;
}

void CHLOGrunt::CallSquadHold() {
  int dismissed = 0;
  ForEachSoldierOf(g_HLOLocalSide, [&](CHLOGrunt* g) {
    if (g == this || g->squadId != squadId || g->order == HOLD_POSITION || g->order == HOLD_POSITION_AND_LOOK_FOR_TARGETS) return;
    DismissFollower(g, 0);
    ++dismissed;
  });
  if (dismissed == 0) return;
  ClearCall();
  callTime = UnitGameTime() + kCallDelay;
}

void CHLOGrunt::ClearCall() {
  soldierFlags &= ~(0x40u | 0x80u | 0x100u);
  callTime = 0;
  if (IsHoldingFire()) soldierFlags |= 0x200u;
  else soldierFlags &= ~0x200u;
}

void CHLOGrunt::UpdateCall() {
  const std::uint32_t now = UnitGameTime();
  if (callTime == 0 || now < callTime) return;
  if (g_SoundManager != nullptr && g_SoundManager->IsSamplePlaying(SoundEmitterId)) {
    if (now - callTime >= kCallDropAfter) {
      soldierFlags &= ~(0x40u | 0x80u | 0x100u);
      callTime = 0;
    }
    return;
  }
  callTime = 0;
  const int alt = (soldierFlags & 0x200u) ? 1 : 0;
  int line = kAckLine, alternative = kAckAlternative;
  if (soldierFlags & 0x40u) {
    if (HasSquadMateNear(nullptr)) RequestUpperBodyState(kHandSignalRegroup);
    line = 5;
    alternative = 6;
  } else if (soldierFlags & 0x80u) {
    if (HasSquadMateNear(nullptr)) RequestUpperBodyState(kHandSignalHold);
    line = 4044;
    alternative = 3698;
  } else if (soldierFlags & 0x100u) {
    line = 2222;
    alternative = 3346;
  } else if (HasSquadMateNear(nullptr)) {
    RequestUpperBodyState(kHandSignalDefault);
  }
  soldierFlags &= ~(0x40u | 0x80u | 0x100u);
  Speak(line, alternative, 0, 1, 0, alt);
}

bool CHLOGrunt::HasSquadMateNear(CHLOGrunt* soldier) {
  // No hand signal lying, busy with the hand item or on the move (off his
  // place since his last update pass).
  if (GetMovementClass() == 0 || handItemState == 2 || HasMovedOutOfRange()) return false;
  const CVector3 at = GetPosition();
  if (soldier != nullptr) return PointDistance(at, soldier->GetPosition()) <= kMateNear;
  bool near = false;
  const CEnvInstance* parent = Instance != nullptr ? Instance->Parent : nullptr;
  ForEachSoldierOf(Side, [&](CHLOGrunt* g) {
    if (g == this || near) return;
    const CEnvInstance* p = g->Instance != nullptr ? g->Instance->Parent : nullptr;
    if (p == parent && PointDistance(at, g->GetPosition()) <= kMateNear) near = true;
  });
  return near;
}

// --- The player's queries ----------------------------------------------------------------------

CHLOGrunt* CHLOGrunt::GetPointedSoldier(int onlyFriends) {
  const SoldierControls* controls = Controls();
  if (controls == nullptr || controls->RadioWord != 1) return nullptr;
  CHLOGrunt* g = AsSoldier(controls->PointedObject);
  if (g == nullptr || g == this) return nullptr;
  if (g->Side == Side) return g;
  if (!onlyFriends && !SidesHostile(Side, g->Side)) return g;
  return nullptr;
}

CHLOGrunt* CHLOGrunt::FindSoldierInView(float range, int includeOthers) {
  const CVector3 at = GetPosition();
  CVector3 r{};
  GetRotation(r);
  CHLOGrunt* best = nullptr;
  float bestBearing = 1e9f;
  for (int side = 0; side < 4; ++side) {
    if (side != g_HLOLocalSide && !(includeOthers && !SidesHostile(g_HLOLocalSide, side))) continue;
    ForEachSoldierOf(side, [&](CHLOGrunt* g) {
      if (g == this) return;
      const CVector3 p = g->GetPosition();
      if (PointDistance(at, p) > range || !PointInViewCone(at, r.y, p, 60.0f)) return;
      const float bearing = std::fabs(AngleDifference(r.y, std::atan2(p.x - at.x, p.z - at.z) * 57.2957795f));
      if (bearing < bestBearing) {
        bestBearing = bearing;
        best = g;
      }
    });
  }
  return best;
}

CHLOGrunt* CHLOGrunt::GetCommandTarget() {
  CHLOGrunt* g = nullptr;
  if (const SoldierControls* controls = Controls(); controls != nullptr && controls->RadioWord == 1)
    g = GetPointedSoldier(1);
  else g = FindSoldierInView(kCommandRange, 0);
  if (g == nullptr || g->health <= 0.0f || g->squadId != squadId) return nullptr;
  return g;
}

void CHLOGrunt::LeaveVehicleIfEmpty() {
  if (vehicle == nullptr || itemInHand == nullptr || itemInHand->GetQuantity() > 0) return;
  ExitVehicle(false, false);
}

bool CHLOGrunt::SurrenderToNearestEnemy() {
  const CVector3 at = GetPosition();
  CVector3 r{};
  GetRotation(r);
  CHLOGrunt* found = nullptr;
  for (int side = 0; side < 4 && found == nullptr; ++side) {
    if (side == Side) continue;
    ForEachSoldierOf(side, [&](CHLOGrunt* g) {
      if (found != nullptr) return;
      const CVector3 p = g->GetPosition();
      if (PointDistance(at, p) <= kSurrenderReach && PointInViewCone(at, r.y + 180.0f, p, 180.0f)) found = g;
    });
  }
  if (found == nullptr) return false;
  // Leaving forgets every target: it leaves first, then takes the one found.
  if (vehicle != nullptr) ExitVehicle(false, false);
  currentTarget = found;
  SetOrder(HUNT_ENEMY);
  Flags &= ~kObjectFlagHidden;
  return true;
}

// --- Impact and recovery -----------------------------------------------------------------------

void CHLOGrunt::ApplyImpact(float strength) {
  std::uint32_t block[2] = {static_cast<std::uint32_t>(Id), 0};
  static_assert(sizeof(float) == sizeof(std::uint32_t));
  std::memcpy(&block[1], &strength, sizeof strength);
  RaiseUnitEvent(MEV_SOLDIER_IMPACT, block, 2);
  if (strength > kImpactMost) strength = kImpactMost;
  if (strength > kImpactFelt) {
    if (!UnitNetworkGame() && IsFriendly()) EmitNoise(kImpactNoise, kImpactNoiseMs);
    if (Can(1) != 0 || UnitNetworkGame()) {
      if (player != nullptr) UnitsCalls().PlayerRumble(player, kImpactRumble, 1.0f);
      if (g_SoundManager != nullptr) {
        const CVector3 at = GetPosition();
        g_SoundManager->PlayEvent(UnitsCalls().InterfaceSounds(), health > 0.0f ? 11 : 760, &at, 1000.0f, 0);
      }
    }
    KickUpImpactDust(strength);
  }
  // The route in progress is asked again from where the blow left the soldier.
  if (action == ACTION_FOLLOW_ROUTE) {
    pendingRoute = 1;
    pendingRouteDestination = routeDestination;
    pendingRouteTolerance = routeTolerance;
  }
}

void CHLOGrunt::KickUpImpactDust(float strength) {
  if (g_ParticlePool == nullptr) return;
  // One puff of the blasts' dust at the feet, as big (in percent of its
  // natural size) as the blow was strong.
  CParticle* dust = g_ParticlePool->Spawn(GetPosition(), kImpactDustParticle, nullptr);
  if (dust == nullptr) return;
  dust->SetSize(strength);
  dust->SetTargetSize(strength);
}

void CHLOGrunt::RaiseRecoveryMeter() {
  recoveryMeter += 1.25f * UnitFrameTime();
  if (recoveryMeter > 2.0f) recoveryMeter = 2.0f;
}
