// The soldier's damage, healing and death: Hit and LethalHit (the world
// object's slots 3 and 4), TakeDamage and AddHealth, activation, messages,
// the body's push, wound marks and breathing.
#include <algorithm>
#include <cmath>

#include "foundation/maths/random_tables.h"
#include "foundation/text/locale_table.h"
#include "net/mp_layer.h"
#include "shell/stats/stats_names.h"
#include "sound/sound_manager.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_events.h"
#include "units/base/unit_stats.h"
#include "units/base/unit_world.h"
#include "units/corpse/corpse_manager.h"
#include "units/damage/awareness_links.h"
#include "units/damage/damage.h"
#include "units/items/weapon.h"
#include "shell/effects/game_effects.h"
#include "shell/script/script_object_activity.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_controls.h"
#include "units/units_services.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/anim_object.h"
#include "world/engine_routines.h"
#include "world/effects/sphere_events.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr int kDeathCry = 3417;
constexpr int kEventStartled = 78;
constexpr int kEventDieInVehicle = 8;
constexpr float kHalf = 0.5f;
constexpr std::uint32_t kWoundColour = 0xFF7F0000u;  // (0.5, 0, 0, 1)
constexpr float kWoundSize = 15.000001f;
constexpr std::uint32_t kObjectFlagKeepsOrders = 0x1000;
constexpr std::uint32_t kCivilianKilledText = 0xF11507C8u;
constexpr std::uint32_t kCivilianKilledMs = 3000;
// What a client's copy of a soldier keeps when a blow would have taken it
// to nothing before the host's word: alive, the least there is.
constexpr float kAwaitingHostHealth = 0.01f;
constexpr int kCivilianKilledSound = 2052;
constexpr int kStatsClassSpecial = 5;
constexpr int kUpperBodyThrow = 6;
constexpr int kUpperBodyThrowProne = 25;
constexpr int kMessageFootstep = 1;
constexpr int kMessageBreathOff = 2;
constexpr int kMessageBreathOn = 3;
constexpr float kHitShakeMagnitude = 10.0f;
constexpr float kHitShakeMs = 400.0f;
constexpr int kInteractionEnd = 22;
constexpr int kComradeCallOut = 1662;
constexpr float kComradeHearing = 2000.0f;
// The side's alarm after a cue runs at most once every 3 s a side; the
// soldiers' shared times keep one clock a side from this one on.
constexpr std::uint32_t kSideAlarmGap = 3000;
constexpr int kSideAlarmClocks = 1;
constexpr int kAlarmSides = 4;

bool AnyAwareness(const CUnit* u) {
  for (const UnitAwareness& a : u->awareness)
    if (a.Target != nullptr) return true;
  return false;
}

CVector3 Normalised(CVector3 v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (len <= 0.0f) return {0.0f, 0.0f, 0.0f};
  return {v.x / len, v.y / len, v.z / len};
}

void StopVoice(CHLOGrunt* s) {
  if (g_SoundManager != nullptr) g_SoundManager->StopSample(s->SoundEmitterId);
}

// Out of play at once: deactivated in single player (and recorded inactive
// in the script's object list), the instance disabled in a network game.
// A crewman removed so leaves his seat free: the body is no longer aboard
// to hold the seat or to keep another side's soldiers out.
void RemoveAtOnce(CHLOGrunt* s) {
  if (CHLOVehicle* ride = s->vehicle; ride != nullptr) {
    ride->DropCrewMember(s);
    if (s->Instance != nullptr) {
      if (s->Instance->TransformMode != TRANSFORMMODE_WORLD) s->Instance->SetTransformMode(TRANSFORMMODE_WORLD, 0);
      if (s->Instance->Parent == ride->Instance) s->Instance->ReattachToRoot();
    }
    s->vehicle = nullptr;
    s->vehicleRole = CREW_NOT_ABOARD;
    s->vehicleSeat = -1;
  }
  if (UnitNetworkGame()) {
    if (s->Instance != nullptr) s->Instance->Disable();
    return;
  }
  s->SetActive(0);
  ScriptListRecordActive(s, false);
}

// The camera of the player's view shakes (a shake already running goes on).
void ShakePlayerCamera(CLocalPlayer* p) {
  if (p != nullptr) UnitsCalls().ShakePlayerView(p, kHitShakeMagnitude, kHitShakeMs);
}

bool VoiceSilent(const CHLOGrunt* s) {
  return g_SoundManager == nullptr || !g_SoundManager->IsSamplePlaying(s->SoundEmitterId);
}

// A blow between players' soldiers of one team that the session does not allow.
bool TeamBlowRefused(const CHLOGrunt* victim, const CHLO* source) {
  return source != nullptr && source->Kind == HLO_GRUNT && MPSameTeam(victim, source) && !MPTeamDamageAllowed();
}

bool SideRowClear(int side) {
  for (int other = 0; other < 8; ++other)
    if (SideHostility(side, other) != 0) return false;
  return true;
}

// The first other soldier of the fallen one's side that the rule accepts,
// whose voice is silent and that stands within hearing calls out.
template <typename Rule>
void ComradeCallsOut(CHLOGrunt* fallen, Rule accepts) {
  if (g_HLOManager == nullptr) return;
  const CVector3 at = fallen->GetPosition();
  for (CHLO* o = g_HLOManager->FirstActive(fallen->Side, HLO_GRUNT); o != nullptr; o = o->Next) {
    if (o == fallen || o->Kind != HLO_GRUNT) continue;
    auto* mate = static_cast<CHLOGrunt*>(o);
    if (!accepts(mate) || !VoiceSilent(mate) || !VecWithinDistance(at, mate->GetPosition(), kComradeHearing)) continue;
    mate->Speak(kComradeCallOut, kComradeCallOut, 1, 1, 0, 0);
    return;
  }
}

}  // namespace

void CHLOGrunt::OnSphereEvent(const void* event) {
  const auto* cue = static_cast<const SphereEvent*>(event);
  CHLO* source = cue != nullptr ? cue->Source : nullptr;
  if (source == nullptr || !source->IsUnit()) return;
  // The cue held until it ends (the scheduled think drops it then).
  sphereEvent = cue;
  sphereEventTime = cue->StartTime;
  // Kept awake, and alert.
  if (!IsFriendly() && alertness < ALERT && !AnyAwareness(this) && SideHostility(0, Side) != 0) StopVoice(this);
  if (alertness < ALERT) alertness = ALERT;
  if (!(health > 0.0f) || (Flags & HLOF_ACTIVE) == 0 || (unitFlags & UNITF_FROZEN) != 0 || Can(1) != 0 ||
      currentTarget != nullptr || action == ACTION_FIRE_GUN_INTO_AIR)
    return;
  const bool hostile = SidesHostile(source->Side, Side);
  if (!IsEnemy() || SideRowClear(Side)) {
    if (CanFight() && hostile) DamageTakeTarget(this, source);
    return;
  }
  if ((unitFlags & UNITF_IGNORE_DISTRACTIONS) != 0 || IgnoreCuesSwitch() != 0) return;
  if (!hostile) {
    // A friend riding a vehicle: the vehicle may be one to fight.
    CHLOVehicle* ride = source->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(source)->vehicle : nullptr;
    if (ride != nullptr && !ride->IsFlying() && order != HUNT_ENEMY_PERSISTENTLY && CanTarget(ride, 0))
      DamageTakeTarget(this, ride);
    if (currentTarget != nullptr) SetOrder(HUNT_ENEMY);
  } else if (currentTarget == nullptr) {
    DamageTakeTarget(this, source);
    SetOrder(HUNT_ENEMY);  // (never in place of the persistent hunt)
  }
  if (vehicle != nullptr) {
    cuePosition = cue->Centre;
    sweepStep = GunnerSweepStep();
  }
  RaiseSideAlarm(cue);
}

void CHLOGrunt::RaiseSideAlarm(const void* event) {
  const auto* cue = static_cast<const SphereEvent*>(event);
  if (cue == nullptr || Side >= kAlarmSides || g_HLOManager == nullptr) return;
  std::uint32_t& last = g_GruntGlobals.Times[kSideAlarmClocks + Side];
  const std::uint32_t now = UnitGameTime();
  if (last != 0 && now - last < kSideAlarmGap) return;
  last = now;
  // The side's soldiers within the cue's reach that have nothing to fight
  // yet come to alert with the one that took it.
  for (CHLO* o = g_HLOManager->FirstActive(Side, HLO_GRUNT); o != nullptr; o = o->Next) {
    if (o == this || o->Kind != HLO_GRUNT) continue;
    auto* mate = static_cast<CHLOGrunt*>(o);
    if (mate->health <= 0.0f || mate->Can(1) != 0 || mate->currentTarget != nullptr || mate->alertness >= ALERT)
      continue;
    if (PointDistance(mate->GetPosition(), cue->Centre) > cue->MaxRadius) continue;
    mate->SetAlertness(ALERT);
  }
}

float CHLOGrunt::GetSkillFactor(int kind) {
  const DamageKindInfo* k = FindDamageKind(kind);
  return k != nullptr ? k->SoldierMultiplier : 1.0f;
}

void CHLOGrunt::Hit(const CVector3& direction, float amount, CHLO* source) {
  const bool network = UnitNetworkGame();
  // 1. Spawn protection.
  if (network && spawnProtectionUntil != 0) return;
  // 2. A calm enemy stops talking.
  if (!IsFriendly() && alertness < ALERT && !AnyAwareness(this) && SidesHostile(0, Side)) StopVoice(this);
  // 3. Own fire on a friend, and a friend crawling, take half each.
  if (IsFriendly()) {
    if (!network && source != nullptr && source->Side == Side) amount *= kHalf;
    if (stance == STANCE_CRAWL) amount *= kHalf;
  }
  // 4.
  if (IsDamageable()) TakeDamage(amount, source);
  // 5. The camera shake of a player's soldier.
  if (Can(1) != 0) ShakePlayerCamera(player);
  // 6. Survivor.
  if (health > 0.0f) {
    if (currentTarget == nullptr) {
      AskMovementEvent(kEventStartled);
      ShoutUnderFire();
    }
    if (alertness < ALERT) alertness = ALERT;
    if (order != LEGGING_IT && source != nullptr && source->IsUnit() && IsEnemy() &&
        (unitFlags & UNITF_IGNORE_DISTRACTIONS) == 0 && AIHoldSwitch() == 0 && SidesHostile(0, Side) &&
        currentTarget == nullptr && IsHostileInRange(source)) {
      DamageTakeTarget(this, source);
      SetOrder(HUNT_ENEMY);
    }
    return;
  }
  // 7. Death.
  killedFlag = 1;
  if (!IsFriendly() && vehicle != nullptr) {
    if (RequestState(kEventDieInVehicle) == 0) RemoveAtOnce(this);
    return;
  }
  PushBody(direction, RandomFloatRange(6.0f, 8.0f) * 100.0f);
  Speak(kDeathCry, kDeathCry, 0, 0, 0, 0);
}

bool CHLOGrunt::LethalHit(float threshold, int burstKind, CHLO* source) {
  const bool network = UnitNetworkGame();
  // A body already dead is not killed (nor burst) again.
  if (health <= 0.0f) return false;
  // A client's own blow decides nothing: the host's word of the kill comes
  // with the soldier's state (which calls this without a source).
  if (network && UnitIsClient() && source != nullptr) return false;
  if (!network && source != nullptr && source->Side == Side) return false;
  if (network) {
    if (spawnProtectionUntil != 0) return false;
    if (TeamBlowRefused(this, source)) return false;
  }
  if (!IsDamageable() || health > threshold) return false;
  killedFlag = 1;
  TakeDamage(2.0f * health, source);
  // The host's clients hear of the kill at once: a full state with the
  // killed boolean (their copy bursts the same way).
  if (network && UnitIsHost()) {
    nextFullSendTime = 0;
    SendState(1);
  }
  if (IsFriendly() && !network) return true;
  if (vehicle == nullptr) {
    // The body burst: the game's gore effects throw the pieces (the burst
    // kind chooses nothing there), then the blood.
    (void)burstKind;
    StartGoreBurst(GetPosition());
    ThrowBlood(this, 19, RandomFloatRange(0.0f, 360.0f));
    if (g_CorpseManager != nullptr) {
      CVector3 at = GetPosition();
      at.x += 10.0f;
      at.y += 10.0f;
      at.z += 10.0f;
      g_CorpseManager->AddBloodPool(-1, at, {0.0f, RandomFloatRange(0.0f, 360.0f), 0.0f}, true);
    }
  }
  RemoveAtOnce(this);
  return true;
}

void CHLOGrunt::PushBody(const CVector3& direction, float speed) {
  CVector3 d = Normalised(direction);
  d.y += RandomFloatRange(0.4f, 0.5f);
  d = Normalised(d);
  moveController.SetTarget({d.x * speed, d.y * speed, d.z * speed});
}

void CHLOGrunt::NoteStrikePoint(const CVector3& worldPoint) {
  strikePoint = worldPoint;
  strikePending = 1;
}

void CHLOGrunt::AddWoundMark(const CVector3& worldPoint) {
  if (!IsDamageable() || Instance == nullptr) return;
  CAnimObject* anim = GetAnimObject();
  if (anim == nullptr) return;
  // Into the instance's own space (no node): the space of the deformed skin.
  CVector3 local{};
  Instance->WorldToLocal(-1, worldPoint, &local);
  anim->AddSkinMark(kWoundColour, local, kWoundSize);
}

void CHLOGrunt::AddRandomWoundMark() {
  if (CAnimObject* anim = GetAnimObject()) anim->AddRandomSkinMark(kWoundColour, kWoundSize);
}

void CHLOGrunt::FindNearbyListener() {
  if (UnitNetworkGame()) {
    FindNearbyTeamListener();
    return;
  }
  if (Can(1) != 0) return;
  ComradeCallsOut(this, [](CHLOGrunt* mate) { return mate->Can(1) == 0 && mate->health > 0.0f; });
}

void CHLOGrunt::FindNearbyTeamListener() {
  ComradeCallsOut(this, [this](CHLOGrunt* mate) { return MPSameTeam(this, mate) && !mate->IsRecentlyDead(); });
}

// The flinch is the movement rules' own: the event takes a standing or
// walking soldier into the flinch state, whose one-shot animation ends back
// on his feet; a state the rules give no flinch keeps what it does.
void CHLOGrunt::StartFlinch() { RequestState(ME_FLINCH); }

void CHLOGrunt::SetActive(int flag) {
  const bool active = (Flags & HLOF_ACTIVE) != 0;
  if (active == (flag != 0)) return;
  // Nobody wakes inside a destroyed vehicle.
  if (flag != 0 && vehicle != nullptr && vehicle->health <= 0.0f) return;
  CUnit::SetActive(flag);
  if (flag != 0) {
    // The squad's books: a soldier woken with a leader is in its links
    // (when it has room).
    if (leader != nullptr) leader->AddSquadLink(this);
    if (vehicle != nullptr && vehicle->Propulsion() == PROPULSION_TRACKS) UpdateVisibilityInVehicle();
    return;
  }
  if (health <= 0.0f && UnitEventsBound()) RaiseUnitEvent(MEV_UNIT_DEACTIVATED_DEAD, Id);
}

void CHLOGrunt::UpdateVisibilityInVehicle() {
  if (vehicle == nullptr || Instance == nullptr) return;
  // A rider whose seat shuts him inside the hull is not shown (nor seen, nor
  // hit); one whose seat leaves him out is.
  if (vehicle->SeatExposesRider(this)) Instance->Enable();
  else Instance->Disable();
}

void CHLOGrunt::HandleMessage(std::uint32_t message) {
  switch (message) {
    case kMessageFootstep:
      FootstepSound();
      break;
    case kMessageBreathOff:
      animHold = 0;
      break;
    case kMessageBreathOn:
      animHold = 1;
      break;
    default:
      break;
  }
}

void CHLOGrunt::AddHealth(float amount) {
  if (!(amount > 0.0f)) return;
  health = std::min(health + amount, GetMaxHealth());
  if (UnitEventsBound()) RaiseUnitEvent(MEV_UNIT_HEALED, Id);
  if (health <= 0.0f) return;
  if (health > 0.5f * GetMaxHealth())
    if (CAnimObject* anim = GetAnimObject()) anim->ClearSkinMarks();
  // Whether the body is shown stays as it was: the visual's hidden flag is
  // the mission's (its hide and show functions) alone.
}

void CHLOGrunt::TrackLeader(CUnit* leaderUnit) { TrackLeader(leaderUnit, false); }

void CHLOGrunt::TrackLeader(CUnit* leaderUnit, bool forced) {
  CUnit* l = GetLeader();
  if (l == nullptr || (leaderUnit != nullptr && leaderUnit != l)) return;
  const std::uint32_t now = UnitGameTime();
  if (forced || now > nextLeaderCheck) {
    nextLeaderCheck = now + static_cast<std::uint32_t>(RandomFloatRange(0.5f, 1.5f) * 1000.0f);
    CVector3 r{};
    l->GetRotation(r);
    leaderFacing = r.y;
  }
  if (order == FOLLOW_LEADER) {
    const CVector3 a = GetPosition(), b = l->GetPosition();
    leaderDistance = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  }
}

void CHLOGrunt::UpdateBreathing(float dt) {
  breathLoad += speed > 0.0f ? dt : -dt;
  breathLoad = std::clamp(breathLoad, 0.0f, 5.0f);
  const float x = 0.2f * breathLoad;
  breathRate = 150.0f * x + breathRest;
  breathDepth = 1.5f * x + 1.0f;
  if (CAnimObject* anim = GetAnimObject()) anim->SetRibcageParams(breathRate, breathDepth, 10.0f);
}

void CHLOGrunt::TakeDamage(float amount, CHLO* source) {
  const bool network = UnitNetworkGame();
  // 1. The dead take nothing more; a calm enemy is woken.
  if (health <= 0.0f) return;
  if (!IsFriendly() && alertness < ALERT && !AnyAwareness(this) && SideHostility(0, Side) != 0) StopVoice(this);
  // 2. The host's damage block and team damage.
  if (network && UnitIsHost()) {
    if (UnitGameTime() < networkDamageBlockUntil) return;
    if (TeamBlowRefused(this, source)) return;
  }
  // 3.
  CUnit::TakeDamage(amount * damageScale, source);
  if (Can(1) != 0) PlayDamageFeedback(amount, source);
  // On a client a blow with a source only wears this copy down: the host
  // decides the death and its state brings it (ApplyState), so the copy
  // stays alive until then however far the blow took it.
  if (network && UnitIsClient() && source != nullptr) {
    if (health <= 0.0f) health = kAwaitingHostHealth;
    return;
  }
  // 4.
  if (health > 0.0f) return;
  // 5. Death, which runs once on this machine whatever brought it: the
  // host's word of a kill (ApplyState) does not run it again.
  killedFlag = 1;
  if (order != FOLLOW_WAYPOINTS) SetStance(STANCE_KNEEL, 0);
  damageReserve = 0.0f;
  if (IsSettingCharge()) {
    itemInHand->ReleaseTrigger();
    unitFlags &= ~static_cast<std::uint32_t>(UNITF_PLANTING);
  }
  lastDamageSource = source;
  // A running interaction ends as the player's own ending would: in a
  // network game the host ends it and tells the clients, whose copies end
  // theirs on its word (a client only tells the host).
  if (unitFlags & UNITF_INTERACTING) SetInteraction(interactionPartner, kInteractionEnd, 1);
  if (upperBodyState == kUpperBodyThrow || upperBodyState == kUpperBodyThrowProne) {
    const CAnimObject* anim = GetAnimObject();
    const float frame = anim != nullptr ? anim->GetChannelFrame(1) : 0.0f;
    if (frame >= 4.0f && frame < 9.0f) {
      if (CWeapon* w = AsWeapon(itemInHand)) w->Throw(this);
      SelectItem(nullptr, true);
    }
  }
  // 6. A body the mission hid stays hidden (its hidden flag is not touched).
  // 7. A friend of the local player.
  if (IsFriendly()) {
    FindNearbyListener();
    if (SoldierControls* controls = Controls(); Can(1) != 0 && controls != nullptr) {
      controls->InventoryPopup = 0;
      controls->GiveTakePopup = 0;
      controls->VehiclePopup = 0;
      controls->OrderPopup = 0;
      UnitsCalls().ResetPlayerView(player);
    }
    if (vehicle != nullptr) ExitVehicle(false, false);
    if (!network) ++deathCount;
  } else {
    // 8. Anyone else drops what it carries.
    if ((unitFlags & UNITF_DROPS_ITEMS) != 0 && inventory != nullptr) {
      for (int i = 0; i < 25; ++i) {
        CInventoryItem* item = inventory[i];
        if (item == nullptr) continue;
        // In a network game the host drops them and tells the clients.
        if (network && !UnitIsHost()) continue;
        if (network) SendEventToClients(GE_DROP_ITEM, item, 0, 0);
        DropItem(item, 0);
      }
    }
    // then a dead rider behind a fixed gun leaves it (in a hull it stays).
    if (vehicle != nullptr && vehicle->Propulsion() == PROPULSION_NONE) ExitVehicle(false, false);
  }
  // 9. He is forgotten, and leaves his leader's squad: the leader's
  // formation no longer counts him.
  DamageForgetTargets(this);
  if (leader != nullptr) {
    leader->RemoveSquadLink(this);
    leader = nullptr;
  }
  // 10.
  const std::uint32_t now = UnitGameTime();
  if (IsCivilian() || StatsCharacterType(Stats) == kStatsClassSpecial) {
    deathTime = now - 180000;
  } else {
    deathTime = now;
    ScheduleDeathFollowUp();
  }
  // 11. The mission hears of it, once.
  if (UnitEventsBound()) {
    std::uint32_t block[3] = {static_cast<std::uint32_t>(Id),
                              source != nullptr ? static_cast<std::uint32_t>(source->Id) : 0xFFFFFFFFu,
                              network ? static_cast<std::uint32_t>(MPGetSessionTime()) : deathTime};
    RaiseUnitEvent(MEV_UNIT_KILLED, block, 3);
  }
  // 12.
  DamageRemoveFromOthers(this);
  // 13. A civilian killed by the local side.
  if (!network && IsCivilian() && source != nullptr && source->Side == g_HLOLocalSide) {
    UnitsCalls().ShowHudMessage(g_Locale != nullptr ? g_Locale->GetString(kCivilianKilledText) : nullptr,
                                kCivilianKilledMs);
    if (g_SoundManager != nullptr)
      g_SoundManager->PlayEventSingle(UnitsCalls().InterfaceSounds(), kCivilianKilledSound);
  }
  // 14.
  if (IsFriendly() && (Flags & kObjectFlagKeepsOrders) == 0) {
    SetOrder(HOLD_POSITION);
    SetAction(ACTION_HOLD_POSITION);
  }
  // A player's soldier of a network round: the host counts the kill on every
  // machine and asks for his return.
  if (network && UnitIsHost()) MPSlotSoldierKilled(this, source);
}
