// The soldier's per-frame update (GruntProcess, its Update) and its
// scheduled think (GruntScheduledThink, the scheduler's pre-think step),
// with dormancy, the near-miss reaction, the shout under fire and the small
// helpers of the think.
#include <cmath>

#include "units/corpse/corpse_manager.h"
#include "foundation/system/not_built_yet.h"
#include "units/items/weapon.h"
#include "units/soldier/soldier_controls.h"
#include "world/animation/anim_object.h"
#include "net/mp_layer.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "shell/script/script_object_activity.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_stats.h"
#include "units/base/unit_world.h"
#include "units/damage/damage.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_frame_links.h"
#include "units/units_services.h"
#include "units/vehicle/vehicle.h"
#include "world/environment/env_instance.h"
#include "world/effects/sphere_events.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr std::uint32_t kCorpseDelay = 1000;
constexpr std::uint32_t kInteractionLimit = 5000;
constexpr std::uint32_t kDormancyWake = 1000;
constexpr std::uint32_t kRecentShotMs = 3000;
constexpr std::uint32_t kNetFiredBit = 0x2000;
constexpr std::uint32_t kUndrawnLimit = 60000;
constexpr std::uint32_t kEnemyShoutGap = 5000;
constexpr std::uint32_t kFriendShoutGap = 20000;
constexpr int kShoutSample = 2581;
constexpr std::uint32_t kShoutNoiseMs = 2000;
constexpr float kShoutNoiseRadius = 5000.0f;
constexpr std::uint32_t kObjectFlagNoDormancy = 0x8;
constexpr std::uint32_t kInstanceFlagFriendly = 0x4000000;
constexpr int kMovementEventInteractionOver = 47;
constexpr int kMovementEventStartled = 78;
constexpr int kStatsTypeSpecial = 5;
constexpr int kMovementStateCarried = 57;
// A soldier marked for removal goes once he has been out of sight, and
// marked, this long.
constexpr std::uint32_t kRemovalDelay = 6000;
// Squad chatter: a comrade on the move within this distance of the player's
// soldier speaks this line, at most once every 20 s game-wide and only while
// the player's soldier acted within the last 10 s.
constexpr float kChatterReach = 200.0f;
constexpr int kChatterLine = 4056;
constexpr std::uint32_t kChatterGap = 20000;
constexpr std::uint32_t kChatterActionAge = 10000;
// The shared word of the soldiers' bookkeeping that keeps the chatter clock.
constexpr int kChatterClock = 0;

// The two shared shout clocks: enemies of the local player in single player,
// and friends (or anyone in a network game).
std::uint32_t g_NextEnemyShout = 0;
std::uint32_t g_NextFriendShout = 0;

bool OnClientInPlay() { return UnitIsClient() && MPGetSessionState() == MPS_PLAYING; }

CHLOGrunt* AsSoldier(CHLO* o) { return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr; }

}  // namespace

// --- Per-frame update -----------------------------------------------------------------------

void GruntProcess(CHLOGrunt* s) {
  const std::uint32_t now = UnitGameTime();
  // 1. No crawling while the switch forbids it.
  if (CrawlAllowed() == 0 && s->stance == STANCE_CRAWL) {
    GruntTraceStep("crawl lift");
    s->SetStance(STANCE_KNEEL, 1);
  }
  // 2. The unit base step.
  GruntTraceStep("unit base step");
  s->CUnit::Update();
  // 3. In a network game a shot within the last three seconds clears the
  // network state flags' bit 0x2000.
  if (UnitNetworkGame() && now - s->lastFiredTime < kRecentShotMs) {
    GruntTraceStep("network firing bit");
    s->netStateFlags &= ~kNetFiredBit;
  }
  // 4. Friendly soldiers: the instance flag and the breath vapour.
  if (s->IsFriendly()) {
    GruntTraceStep("friendly flag");
    if (s->Instance != nullptr) s->Instance->Flags |= kInstanceFlagFriendly;
    GruntTraceStep("PuffBreath");
    s->PuffBreath();
  }
  // 5. A due respawn once both channels (body and arms) have finished.
  if (s->respawnPending && now >= s->respawnTime && s->FullBodyAnimFinished() && s->UpperBodyAnimFinished())
  {
    GruntTraceStep("Respawn");
    s->Respawn();
  }
  // 6. The host ends spawn protection.
  if (UnitNetworkGame() && UnitIsHost() && s->spawnProtectionUntil != 0 && now > s->spawnProtectionUntil)
    s->spawnProtectionUntil = 0;
  // 7. Corpse hand-off, single player only: more than a second after death.
  if (!UnitNetworkGame() && SideHostility(0, s->Side) != 0 && s->IsBodyAtRest() &&
      now - s->deathTime > kCorpseDelay && (s->Flags & HLOF_ACTIVE)) {
    GruntTraceStep("corpse hand-off");
    if (s->vehicle == nullptr && (s->Flags & HLOF_ACTIVE)) {
      if (GruntLinks().MakeCorpse != nullptr) GruntLinks().MakeCorpse(s, s->movementState);
      else if (g_CorpseManager != nullptr)
        g_CorpseManager->MakeCorpse(s, s->movementState, static_cast<int>(StatsKindOf(s->Stats)), nullptr);
      else NotBuiltYet("corpse list: a dead soldier's corpse");
    }
    s->SetActive(0);
    ScriptListRecordActive(s, false);
  }
  // 8. A client moves remote soldiers from the host's state.
  if (OnClientInPlay() && s->Can(1) == 0) {
    GruntTraceStep("RemoteSoldierStep");
    s->RemoteSoldierStep();
    return;
  }
  // 9. Control time.
  if (s->Can(1) != 0) s->controlTime += static_cast<std::int32_t>(UnitFrameTime() * 1000.0f);
  // 10. A dormant soldier keeps only its frame stamp.
  const bool dormant = s->IsDormant();
  if (!UnitNetworkGame() && dormant) {
    GruntTraceStep("dormant");
    s->moveController.StampFrame();
    return;
  }
  // 11.-13.
  if (!dormant && s->health > 0.0f) {
    GruntTraceStep("ReactToNearMiss");
    s->ReactToNearMiss();
  }
  GruntTraceStep("PlayerUseStep");
  s->PlayerUseStep();
  if (OnClientInPlay()) {
    GruntTraceStep("ClientMoveStep");
    s->ClientMoveStep();
  } else {
    GruntTraceStep("GruntThink");
    GruntThink(s);
  }
  // 14. The action step and the aim point scan.
  if (!s->IsDormant()) {
    GruntTraceStep("UpdateActions");
    s->UpdateActions();
    GruntTraceStep("UpdateAimJoint");
    s->UpdateAimJoint();
  }
  // 15. An interaction running 5000 ms is ended (a defusing defuses); one
  // whose partner went away (deleted while he worked at it) ends now.  On a
  // client the charge waits for the host's word of its defusal: the host
  // times the same defusing by its own clock, and there it may have ended
  // otherwise (the defuser killed, the charge gone off first).
  if ((s->unitFlags & UNITF_INTERACTING) &&
      (s->interactionPartner == nullptr || now - s->interactionStart >= kInteractionLimit)) {
    GruntTraceStep("interaction timeout");
    s->unitFlags &= ~UNITF_INTERACTING;
    const GruntFrameLinks& l = GruntLinks();
    CInventoryItem* item = l.AsItem(s->interactionPartner);
    const bool charge =
        item != nullptr && l.ItemKind(item) == kItemKindWeapon && l.WeaponClass(item) == kWeaponClassC4Charge;
    if (charge && !UnitIsClient())
      l.Defuse(item, s, 1);
    else
      s->interactionPartner = nullptr;
    s->AskMovementEvent(kMovementEventInteractionOver);
  }
  // 16. Ground settle.
  if (s->groundSettle == 1) {
    GruntTraceStep("ground settle");
    s->DropToGround(100.0f);
    if (now > s->groundSettleEnd) s->groundSettle = 0;
  }
  // 17. The map marker.
  if ((s->IsFriendly() && !s->IsDeadAndExpired()) || (!s->IsFriendly() && StatsCharacterType(s->Stats) == kStatsTypeSpecial))
    s->mapMarker = 1;
  // 18. The instance follows the animation: in the carried state the body
  // goes where its animation's root has moved it.
  if (s->movementState == kMovementStateCarried) {
    GruntTraceStep("place at animation frame");
    s->PlaceAtAnimationFrame();
  } else {
    GruntTraceStep("instance transform");
    s->carriedAnchorSet = 0;
  }
}

// --- Dormancy -------------------------------------------------------------------------------

bool CHLOGrunt::IsDormant() const {
  if ((Flags & HLOF_ACTIVE) == 0) return false;
  if (unitFlags & UNITF_FROZEN) return true;
  if (UnitGameTime() - ActivationTime < kDormancyWake) return false;
  return dormant != 0;
}

int CHLOGrunt::UpdateDormancy() {
  dormant = 0;
  if (Flags & kObjectFlagNoDormancy) return 0;
  // A rider sleeps only while his vehicle sleeps.
  if (vehicle != nullptr && !vehicle->IsAsleep()) return 0;
  if ((Flags & HLOF_ACTIVE) == 0 || SideHostility(0, Side) == 0) return 0;
  if (order == LEGGING_IT || order == RETURN_TO_WAYPOINTS) return 0;
  int players = 0;
  if (Can(1) != 0 && UnitsCalls().SplitScreen(&players)) return 0;
  const std::uint32_t now = UnitGameTime();
  // The unseen test, but for a rider of a tracked vehicle (seated inside,
  // he is never drawn).
  const bool tracked = vehicle != nullptr && vehicle->Propulsion() == PROPULSION_TRACKS;
  const bool invisible = !tracked && (Instance == nullptr || (Instance->Flags & (INSTF_HIDDEN | INSTF_DISABLED)) != 0 ||
                                      now - TimeLastDrawn() > kUndrawnLimit);
  float far = 0.0f;
  if (GruntLinks().FarDistance != nullptr) far = GruntLinks().FarDistance();
  else {
    NotBuiltYet("dormancy: the environment's far distance");
    far = 1e9f;
  }
  const bool farAway = nearestLocalSoldierDistance > far + 1000.0f && nearestCameraDistance > far + 1000.0f;
  if (invisible || (IsBodyAtRest() && stanceChanged == 0) || farAway) dormant = 1;
  return static_cast<int>(dormant);
}

// --- Scheduled think --------------------------------------------------------------------------

void GruntScheduledThink(CHLOGrunt* s) {
  // 1. Damage left by a callback is applied once, here.
  if (s->pendingDamage != 0.0f) {
    GruntTraceStep("pending damage");
    const float amount = s->pendingDamage;
    CHLO* source = s->pendingDamageSource;
    s->pendingDamage = 0.0f;
    s->pendingDamageSource = nullptr;
    s->TakeDamage(amount, source);
  }
  // 2. Enemies measure their distances and decide dormancy.
  if (s->IsEnemy()) {
    GruntTraceStep("dormancy");
    const CVector3 at = s->GetPosition();
    // The nearest enemy search over the local side (each soldier of it
    // learns how near its nearest enemy stands).
    s->FindNearestEnemy(g_HLOLocalSide);
    s->nearestLocalSoldierDistance = s->nearestEnemyDistance;
    if (GetUnitsServices().NearestCameraDistance != nullptr)
      s->nearestCameraDistance = GetUnitsServices().NearestCameraDistance(at);
    else {
      NotBuiltYet("dormancy: the local player cameras' distance");
      s->nearestCameraDistance = 100000000.0f;
    }
    s->UpdateDormancy();
    GruntTraceStep("removal step");
    s->UpdateRemoval();
  }
  // 3. The stance think.
  GruntTraceStep("stance think");
  GruntStanceThink(s);
  // 4.-5. Formation and the leader.
  GruntTraceStep("IsSquadStretched");
  if (s->IsSquadStretched()) s->UpdateFormation();
  if (CUnit* leader = s->GetLeader()) {
    GruntTraceStep("TrackLeader");
    s->TrackLeader(leader);
  }
  // 6. The facing word.
  GruntTraceStep("facing");
  if (s->currentTarget == nullptr) {
    // Facing when there is nothing to face, but for a gunner at his gun:
    // his facing time starts again with his next target.
    s->facingWord = s->IsVehicleGunner() ? 0u : 1u;
  } else if (s->vehicle == nullptr) {
    CVector3 rotation{};
    s->GetRotation(rotation);
    const CVector3 a = s->GetPosition(), b = s->currentTarget->GetPosition();
    const float yaw = std::atan2(b.x - a.x, b.z - a.z) * 57.29578f;
    float d = std::fmod(yaw - (rotation.y + s->headRotationOffset.y) + 540.0f, 360.0f) - 180.0f;
    s->facingWord = std::fabs(d) < 5.0f ? 1u : 0u;
  } else {
    // A gunner faces its target once its seat's gun points at it, and
    // from 1.5 s on.
    const std::uint32_t facing = s->vehicle->MountAimedAt(s->SeatWeaponIndex(), s->currentTarget->GetPosition()) ? 1u : 0u;
    if (s->IsVehicleGunner() && s->facingWord == 0 && facing != 0) s->facingStartTime = UnitGameTime() + 1500;
    s->facingWord = facing;
  }
  // 7.-8.
  GruntTraceStep("UpdateHeavyWeaponFlag");
  s->UpdateHeavyWeaponFlag();
  GruntTraceStep("weapon readiness");
  s->weaponReady = s->IsWeaponReady() ? 1u : 0u;
  // 9. The pending formation position.
  if (s->pendingFormation == 1) {
    s->pendingFormation = 0;
    s->formationPosition = s->pendingFormationPosition;
  }
  // 10.
  GruntTraceStep("StartPendingRoute");
  s->StartPendingRoute();
  // 11. Holding fire, worked out before the think's weapon choice reads it.
  GruntTraceStep("UpdateHoldFire");
  s->UpdateHoldFire();
  // 12. A sphere event that has ended (or whose record now holds another
  // event) is dropped; then the live events are offered (a soldier reacts
  // to at most one).
  GruntTraceStep("sphere event drop");
  if (s->sphereEvent != nullptr) {
    const auto* cue = static_cast<const SphereEvent*>(s->sphereEvent);
    if (cue->State != SPHERE_EVENT_ACTIVE || cue->StartTime != s->sphereEventTime) s->sphereEvent = nullptr;
  }
  if (g_SphereEvents != nullptr && s->health > 0.0f) g_SphereEvents->Notify(s);
  // 13. Squad chatter.
  GruntTraceStep("squad chatter");
  s->CallOutComradeAtRange();
  // 14. Friendly soldiers on foot that moved off their place in the last
  // update pass are kept on the ground.
  if ((s->Flags & HLOF_ACTIVE) && !s->IsOnLadder() && s->vehicle == nullptr && s->HasMovedOutOfRange() &&
      s->IsFriendly() && s->Can(1) == 0) {
    GruntTraceStep("drop to ground");
    s->DropToGround(0.0f);
  }
  // 15. The split-screen partner word.
  int players = 0;
  if (UnitsCalls().SplitScreen(&players) && (s->Can(8) != 0 || s->Can(7) != 0)) {
    GruntTraceStep("split-screen partner");
    std::uint32_t word = 0;
    if (UnitsCalls().LocalPlayerCount() == 2 && g_HLOManager != nullptr)
      for (CHLO* o = g_HLOManager->FirstActive(s->Side, HLO_GRUNT); o != nullptr; o = o->Next) {
        CHLOGrunt* g = AsSoldier(o);
        if (g != nullptr && g != s && g->health > 0.0f && g->partnerWord == 1) word = 1;
      }
    const bool changed = word != s->partnerWord;
    s->partnerWord = word;
    if (changed) UnitsCalls().SoldierMenuChanged();
  }
  // 16.
  GruntTraceStep("ForgetDeadTargets");
  s->ForgetDeadTargets();
}

void CHLOGrunt::PreThink() { GruntScheduledThink(this); }

// --- Near misses and shouts -------------------------------------------------------------------

CHLO* CHLOGrunt::ReactToNearMiss() {
  const GruntFrameLinks& l = GruntLinks();
  auto test = [&](bool* hit) -> CHLO* {
    if (l.NearMissTest == nullptr) {
      NotBuiltYet("projectile paths: the near-miss test");
      *hit = false;
      return nullptr;
    }
    return l.NearMissTest(this, hit);
  };
  bool hit = false;
  // 1. In a network game: a shout only.
  if (UnitNetworkGame()) {
    if (currentTarget != nullptr) return nullptr;
    CHLO* owner = test(&hit);
    if (hit) ShoutUnderFire();
    return hit ? owner : nullptr;
  }
  // 2.-5.
  if (Can(1) != 0) return nullptr;
  const bool enemy = IsEnemy();
  if (enemy && currentTarget != nullptr) return nullptr;
  if (enemy && ((unitFlags & UNITF_AI_ON) == 0 || (unitFlags & UNITF_IGNORE_DISTRACTIONS) || AIHoldSwitch() != 0 ||
                IsBusy() || order == LEGGING_IT))
    return nullptr;
  if (!enemy && currentTarget != nullptr && HandWeaponReaches(currentTarget)) return nullptr;
  // 6.
  CHLO* owner = test(&hit);
  if (!hit) return nullptr;
  // 7.
  if (alertness < ALERT) {
    SetAlertness(ALERT);
    if (enemy) AskMovementEvent(kMovementEventStartled);
  }
  // 8.
  if (owner != nullptr && owner->Side != Side) {
    if (enemy || currentTarget != owner) ShoutUnderFire();
    const bool alreadyHunting = awareness[0].Target == owner && (order == HUNT_ENEMY || order == HUNT_ENEMY_PERSISTENTLY);
    if (!alreadyHunting) {
      // An enemy leaves a fixed gun first and takes the shooter into slot 0;
      // a friend not at a fixed gun offers it to its target choice.
      const bool onFixedGun = vehicle != nullptr && vehicle->Propulsion() == PROPULSION_NONE;
      if (enemy) {
        if (onFixedGun) ExitVehicle(false, false);
        AddToAwareness(owner, 1);
      } else if (!onFixedGun) {
        AddToAwareness(owner, 0);
        if (currentTarget == nullptr) SetTarget(ChooseTarget());
      }
      // Through the order setter: a soldier whose mission holds its orders
      // keeps them, one that cannot fight does not hunt, and the order left
      // is remembered for when the hunt is over.
      if (enemy && SideHostility(0, Side) != 0 && order != HUNT_ENEMY_PERSISTENTLY) SetOrder(HUNT_ENEMY);
    }
  }
  return owner;
}

void CHLOGrunt::ShoutUnderFire() {
  const std::uint32_t now = UnitGameTime();
  const bool friendly = IsFriendly();
  const bool enemy = IsEnemy();
  std::uint32_t* clock = nullptr;
  std::uint32_t gap = 0;
  if (UnitNetworkGame() || friendly) {
    clock = &g_NextFriendShout;
    gap = kFriendShoutGap;
  } else if (enemy) {
    clock = &g_NextEnemyShout;
    gap = kEnemyShoutGap;
  }
  if (clock != nullptr) {
    if (now < *clock) return;
    *clock = now + gap;
  }
  if (!UnitNetworkGame() && enemy && SideHostility(0, Side) != 0) EmitNoise(GetPosition(), kShoutNoiseMs, kShoutNoiseRadius);
  Speak(kShoutSample, kShoutSample, 1, 1, 0, 0);
}

void ResetGruntShoutClocks() {
  g_NextEnemyShout = 0;
  g_NextFriendShout = 0;
}

// --- Small queries of the think ---------------------------------------------------------------

int CHLOGrunt::MaySearchForTargets() {
  if (itemInHand == nullptr && vehicle != nullptr) return 0;
  if ((unitFlags & UNITF_TARGET_SEARCH) == 0) return 0;
  if (IsCivilian() && StatsCharacterType(Stats) != 1) return 0;
  if (UnitGameTime() < nextTargetSearchTime) return 0;
  if ((unitFlags & UNITF_IGNORE_DISTRACTIONS) || AIHoldSwitch() != 0) return 0;
  if (Can(1) == 0) return 1;
  const SoldierControls* controls = Controls();
  if (controls->mouseAimActive) return 0;
  return std::fabs(controls->TurnAxis) <= 0.66f && std::fabs(controls->ForwardAxis) <= 0.66f ? 1 : 0;
}

int CHLOGrunt::IsBodyAtRest() const {
  if (health > 0.0f) return 0;
  if ((Flags & HLOF_ACTIVE) == 0) return 1;
  const int m = movementState;
  const bool dying = m == 25 || (m >= 27 && m <= 34) || (m >= 42 && m <= 49) || m == 55 || (m >= 64 && m <= 74) ||
                     m == 85 || (m >= 93 && m <= 96) || m == 111 || m == 115;
  if (dying) return (unitFlags & UNITF_ANIM_FINISHED) && FullBodyAnimFinished() ? 1 : 0;
  return m >= 103 && m <= 110 ? 1 : 0;
}

void CHLOGrunt::UpdateHeavyWeaponFlag() {
  std::uint32_t heavy = 0;
  if (itemInHand != nullptr && HasWeaponInHand()) {
    const int cls = HandWeaponClass();
    const GruntFrameLinks& l = GruntLinks();
    const int carry = l.WeaponCarry != nullptr ? l.WeaponCarry(itemInHand) : 0;
    heavy = (HandItemKind() == kItemKindWeapon && (cls == kWeaponClassAntiTank || cls == kWeaponClassGrenadeLauncher)) ||
                    carry == 2
                ? 1u
                : 0u;
  }
  SetHeavyWeapon(heavy);
}

void CHLOGrunt::ForgetDeadTargets() {
  if (IsEnemy()) return;
  auto deadSoldier = [](CHLO* o) {
    CHLOGrunt* g = AsSoldier(o);
    return g != nullptr && g->health <= 0.0f;
  };
  if (deadSoldier(awareness[0].Target)) awareness[0].Target = nullptr;
  if (deadSoldier(currentTarget)) currentTarget = nullptr;
  // A cue whose source died is dropped.
  if (sphereEvent != nullptr) {
    CHLO* source = static_cast<const SphereEvent*>(sphereEvent)->Source;
    if (source == nullptr || deadSoldier(source)) sphereEvent = nullptr;
  }
}

void CHLOGrunt::StartPendingRoute() {
  if (pendingRoute == 0 || action != ACTION_FOLLOW_ROUTE || health <= 0.0f) return;
  // Asked while the flag is still set, so that the route in progress is
  // not kept as it is; cleared after.
  RouteTo(pendingRouteDestination, pendingRouteTolerance);
  pendingRoute = 0;
}

int CHLOGrunt::HandItemKind() const {
  if (itemInHand == nullptr) return -1;
  return GruntLinks().ItemKind(itemInHand);
}

int CHLOGrunt::HandWeaponClass() const {
  if (itemInHand == nullptr) return -1;
  return GruntLinks().WeaponClass(itemInHand);
}

int CHLOGrunt::AskMovementEvent(int event) {
  GruntTraceNumber("event ", event);
  return RequestState(event);
}

bool CHLOGrunt::HandWeaponReaches(CHLO* target) {
  CWeapon* weapon = HandWeapon();
  if (weapon == nullptr || target == nullptr) return false;
  // Against a vehicle only an anti-tank weapon counts.
  if (target->Kind == HLO_VEHICLE && weapon->WeaponClassOf() != WEAPON_ANTI_TANK) return false;
  // A weapon reaches as far as its record's range, the range the engagement
  // range is taken from.
  const WeaponStats* record = weapon->WeaponRecord();
  const float range = record != nullptr ? record->Distance18 : 0.0f;
  return PointDistance(GetPosition(), target->GetPosition()) <= range;
}

bool CHLOGrunt::IsWeaponReady() {
  // The weapon in hand is ready once its use delay (its fire interval for
  // this soldier) has passed since it was last used.
  CWeapon* weapon = HandWeapon();
  return weapon != nullptr && weapon->IsReadyToUse(this);
}

// --- Removal ----------------------------------------------------------------------------------

void CHLOGrunt::BeginRemoval() {
  removalWords[0] = 1;
  removalWords[1] = 1;
  removalWords[2] = UnitGameTime();
}

void CHLOGrunt::CancelRemoval() {
  if ((Flags & HLOF_ACTIVE) == 0) SetActive(1);
  removalWords[0] = 0;
  EnableTargetSearch(1, 0);
}

void CHLOGrunt::UpdateRemoval() {
  if (removalWords[0] == 0) return;
  if (removalWords[1] != 0) {
    removalWords[1] = 0;
    EnableTargetSearch(0, 0);
    sphereEvent = nullptr;
  }
  const std::uint32_t now = UnitGameTime();
  if (now - TimeLastDrawn() > kRemovalDelay && now - removalWords[2] > kRemovalDelay) {
    removalWords[0] = 0;
    SetActive(0);
  }
}

// --- Squad chatter ----------------------------------------------------------------------------

void CHLOGrunt::CallOutComradeAtRange() {
  if (Can(1) == 0 || vehicle != nullptr || g_GruntGlobals.Switches[0] == 0 || g_HLOManager == nullptr) return;
  const std::uint32_t now = UnitGameTime();
  std::uint32_t& next = g_GruntGlobals.Times[kChatterClock];
  if (now < next || now - actionTime > kChatterActionAge) return;
  const CVector3 at = GetPosition();
  for (CHLO* o = g_HLOManager->FirstActive(Side, HLO_GRUNT); o != nullptr; o = o->Next) {
    CHLOGrunt* mate = AsSoldier(o);
    if (mate == nullptr || mate == this || mate->vehicle != nullptr || mate->health <= 0.0f) continue;
    const bool moving = mate->stance == STANCE_WALK || mate->stance == STANCE_RUN || mate->stance == STANCE_KNEEL_RUN;
    // In a walking stance and on the move (off his place since his last
    // update pass).
    if (!moving || !mate->HasMovedOutOfRange() || PointDistance(at, mate->GetPosition()) > kChatterReach) continue;
    next = now + kChatterGap;
    mate->Speak(kChatterLine, kChatterLine, 0, 0, 0, 0);
    return;
  }
}

// --- The carried body -------------------------------------------------------------------------

void CHLOGrunt::PlaceAtAnimationFrame() {
  CAnimObject* anim = GetAnimObject();
  if (anim == nullptr || Instance == nullptr) return;
  // The root track's travel since the animation's first key, turned from the
  // body's space (z ahead, x to the right) by its heading, added to where
  // the body stood when the state began.
  if (carriedAnchorSet == 0) {
    carriedAnchor = GetPosition();
    carriedAnchorSet = 1;
  }
  CVector3 travel{};
  anim->GetRootDisplacement(&travel, 1);
  CVector3 rotation{};
  GetRotation(rotation);
  const float yaw = rotation.y * 3.14159265f / 180.0f;
  const float c = std::cos(yaw), sn = std::sin(yaw);
  const CVector3 place{carriedAnchor.x + travel.x * c + travel.z * sn, carriedAnchor.y,
                       carriedAnchor.z - travel.x * sn + travel.z * c};
  Instance->SetPosition(place, true);
}
