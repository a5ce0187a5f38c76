// The soldier's senses step, run by the update scheduler after its
// scheduled think for a living soldier whose AI is on: dust at the feet, the
// look pattern of a posted soldier, the blasts of the frame, nearby charges,
// the dead noticed by their comrades, the weapon, cover and range steps, and
// the look-around of a friendly follower.
#include <cmath>

#include "foundation/maths/random_tables.h"
#include "foundation/system/not_built_yet.h"
#include "render/textures/surfaces.h"
#include "sound/sound_manager.h"
#include "units/base/unit_stats.h"
#include "units/base/unit_world.h"
#include "units/damage/damage.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_combat_seams.h"
#include "units/soldier/grunt_frame_links.h"
#include "units/units_services.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/anim_object.h"
#include "world/effects/explosions.h"
#include "world/effects/particle_pool.h"
#include "world/engine.h"
#include "world/objects/chlo_manager.h"

namespace {

// Surface flags dust needs: the surface takes footprints and raises dust.
constexpr std::uint32_t kSurfaceTakesPrints = 0x10;
constexpr std::uint32_t kSurfaceRaisesDust = 0x40;
constexpr int kDustParticle = 10;
// The second flag word's bit that keeps a soldier from noticing the dead.
constexpr std::uint32_t kIgnoresCorpses = 0x1;
// A comrade's alarm carries this long after it was alerted.
constexpr std::uint32_t kMateAlarmAge = 4000;
// What a soldier that finds a comrade's body does: its voice's sample 3
// heard 300 away, and a noise heard 5000 away for 2000 ms.
constexpr int kCorpseFoundSample = 3;
constexpr float kCorpseFoundRange = 300.0f;
constexpr float kCorpseNoiseRadius = 5000.0f;
constexpr std::uint32_t kCorpseNoiseTime = 2000;
// The look-around fades over 30 s out of range; a turn every 2 to 7 s.
constexpr std::uint32_t kLookAroundFade = 30000;
// The one seated movement state that blasts never reach.
constexpr int kShelteredSeatState = 74;

bool Walking(int state) { return state == 5 || state == 6 || state == 15 || (state >= 17 && state <= 22); }
bool Crawling(int state) { return state == 77 || state == 78 || (state >= 81 && state <= 84); }

CVector3 Normalised(const CVector3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length <= 0.0f) return {};
  return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

void CHLOGrunt::AIThink() { GruntSenses(this); }

void GruntSenses(CHLOGrunt* s) {
  GruntTraceStep("senses");
  // 1.
  s->KickUpDust();
  // 2.
  if (s->unitFlags & UNITF_LOOK_PATTERN) s->UpdateLookPattern();
  // 3.-4.
  s->sensedThisFrame = 1;
  if (UnitIsClient()) return;
  // 5. The animated object's per-think step: its pose is brought to this
  // frame, so that the joints the rest of the senses read (the blast
  // check's, the sight checks') are where the body now is.
  if (CAnimObject* anim = s->GetAnimObject()) anim->EvaluatePose();
  // 6. The frame's blasts reach the soldier at a random body joint (a rider
  // only where its seat leaves it open).
  const bool open =
      s->vehicle == nullptr || (s->vehicle->SeatExposesRider(s) && s->movementState != kShelteredSeatState);
  if (open && g_Explosions != nullptr) {
    CVector3 eye{};
    const int joint = RandomIntRange(5, 19);
    if (s->GetJointPoint(joint, &eye) == 0) eye = s->GetPosition();
    g_Explosions->GetBlastEffect(s, &eye);
  }
  // 7. Charges near enemies, players' soldiers and anyone not following.
  if (s->IsEnemy() || s->Can(1) != 0 || s->order != FOLLOW_LEADER) s->TriggerNearbyCharges();
  // 8.
  const int noticed = s->IsEnemy() ? s->NoticeCorpse() : 0;
  if (noticed == 0) {
    // The unit's idle step: the glance about.
    if (!s->IsRiding()) s->Glance();
    s->Mumble();
  }
  // 9. The unit's weapon step: the AI's weapon choice of every think; in a
  // network game it is the host's decision, taken at most every 2 to 4 s,
  // and never for a soldier that a player steers from another machine.
  if (!LevelRulesFlag()) {
    if (!UnitNetworkGame()) s->ChooseWeaponOffline();
    else if (s->Can(1) == 0 && !s->DrivenByRemoteInput()) s->ChooseWeapon();
  }
  // 10.
  s->RefreshCoverPoint();
  s->StepEngageRange();
  // 11.
  if (s->IsFriendly()) {
    if (GetUnitsServices().NearestCameraDistance != nullptr) {
      s->nearestCameraDistance = GetUnitsServices().NearestCameraDistance(s->GetPosition());
    } else {
      NotBuiltYet("dormancy: the local player cameras' distance");
    }
    s->UpdateLookAroundOffset();
  }
}

int CHLOGrunt::KickUpDust() {
  const bool walking = Walking(movementState), crawling = Crawling(movementState);
  if (!walking && !crawling) return 0;
  const CSurface* surface = g_Surfaces != nullptr ? moveController.GetLastContactObject(g_Surfaces) : nullptr;
  if (surface == nullptr) return 0;
  if ((surface->Flags & kSurfaceTakesPrints) == 0 || (surface->Flags & kSurfaceRaisesDust) == 0) return 0;
  if (g_ParticlePool == nullptr) return 0;
  const int joint = crawling ? RandomIntRange(0, 20) : (RandomIntBelow(2) == 0 ? JOINT_L_TOE : JOINT_R_TOE);
  CVector3 at{};
  if (GetJointPoint(joint, &at) == 0) at = GetPosition();
  CParticle* p = g_ParticlePool->Spawn(at, kDustParticle, nullptr);
  if (p == nullptr) return 0;
  // A little up and out, at 20 to 30 units a second; a zero direction stays zero.
  const CVector3 direction = Normalised(
      {RandomFloatRange(-0.1f, 0.1f), RandomFloatRange(0.05f, 0.1f), RandomFloatRange(-0.1f, 0.1f)});
  const float speed = RandomFloatRange(20.0f, 30.0f);
  p->Velocity = {direction.x * speed, direction.y * speed, direction.z * speed};
  p->Colour = surface->Colour[0];
  p->AlphaStart = static_cast<float>(surface->Colour[0] >> 24) / 255.0f;
  if (crawling) {
    const std::uint32_t life = static_cast<std::uint32_t>(RandomIntRange(140, 201));
    p->SetTimeToLive(life);
    // The size moves from its start to its end over the lifetime.
    p->SizeRate = (p->TargetSize - p->Size) / (static_cast<float>(life) / 1000.0f);
  }
  return 1;
}

void CHLOGrunt::UpdateLookPattern() {
  // 1.
  const bool posted =
      action == ACTION_HOLD_POSITION || action == ACTION_TURN_ON_SPOT_TO_FACE_TARGET || action == ACTION_TURN_ON_SPOT_TO_BASE_ROTATION;
  if (!posted || order != FOLLOW_WAYPOINTS || currentTarget != nullptr) return;
  // 2.
  const std::uint32_t now = UnitGameTime();
  float heading;
  switch (lookMode) {
    case 1: heading = lookPattern[0].Heading; break;
    case 2: {
      if (now <= nextLookTime) return;
      std::uint32_t interval = lookPattern[0].Hold;
      if (lookPattern[1].Hold != 0) interval += static_cast<std::uint32_t>(RandomIntBelow(static_cast<int>(lookPattern[1].Hold)));
      nextLookTime = now + interval;
      // The sweep runs from the first heading through the span to the
      // second, across 0 when the second is the smaller.
      float span = lookPattern[1].Heading - lookPattern[0].Heading;
      if (span < 0.0f) span += 360.0f;
      heading = lookPattern[0].Heading + RandomFloatRange(0.0f, span);
      if (heading > 360.0f) heading -= 360.0f;
      break;
    }
    case 3:
      if (now <= nextLookTime) return;
      lookIndex = (lookIndex + 1) % 4;
      nextLookTime = now + lookPattern[lookIndex].Hold;
      heading = lookPattern[lookIndex].Heading;
      break;
    default: return;
  }
  // 3.
  CVector3 rotation{};
  GetRotation(rotation);
  rotation.y = heading;
  SetBaseRotation(rotation);
  SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
}

void CHLOGrunt::UpdateLookAroundOffset() {
  if (order != FOLLOW_LEADER || (unitFlags & UNITF_FIRE_AT_WILL) == 0) {
    lookAroundOffset = 0.0f;
    return;
  }
  const std::uint32_t now = UnitGameTime();
  if (now <= nextLookAroundTime) return;
  // The look-around fades with the time since he was last on the move (out
  // of his range of his place: the stuck meter's step stamps it), so that a
  // follower settles once he has stood still for a while.
  std::uint32_t elapsed = now - lastOutOfRangeTime;
  if (elapsed > kLookAroundFade) elapsed = kLookAroundFade;
  const float a = 1.0f - static_cast<float>(elapsed) * (1.0f / static_cast<float>(kLookAroundFade));
  lookAroundOffset = a > 0.1f ? RandomFloatRange(-90.0f * a, 90.0f * a) : 0.0f;
  nextLookAroundTime = now + 2000 + static_cast<std::uint32_t>(1000.0f * RandomFloat(5.0f));
}

CHLOGrunt* CHLOGrunt::PickRandomSquadMate() {
  if (g_HLOManager == nullptr) return nullptr;
  CHLOGrunt* mates[64];
  int count = 0;
  for (CHLO* o = g_HLOManager->FirstActive(Side, HLO_GRUNT); o != nullptr && count < 64; o = o->Next) {
    if (o == this || !o->IsUnit()) continue;
    CHLOGrunt* g = static_cast<CHLOGrunt*>(o);
    if (g->health > 0.0f && g->GroundRoot == GroundRoot) mates[count++] = g;
  }
  return count > 0 ? mates[RandomIntBelow(count)] : nullptr;
}

int CHLOGrunt::NoticeCorpse() {
  // 1.
  if (BackOffFromTarget() == 1) return 1;
  if (HasAwareness() || currentTarget != nullptr) return 0;
  if ((unitFlags & UNITF_IGNORE_DISTRACTIONS) != 0 || AIHoldSwitch() != 0 || IsBusy() || order == LEGGING_IT ||
      health <= 0.0f || IsRiding() || (soldierFlags & kIgnoresCorpses) != 0)
    return 0;
  const std::uint32_t now = UnitGameTime();
  // 2. A comrade's body that still names its killer, in sight.
  CHLO* corpse = nullptr;
  CHLO* killer = nullptr;
  int corpseSide = -1;
  if (GruntLinks().PickCorpse == nullptr) {
    NotBuiltYet("corpse list: a random corpse with blood");
  } else if (GruntLinks().PickCorpse(static_cast<int>(StatsKindOf(Stats)), &corpse, &corpseSide, &killer) &&
             corpseSide == Side && killer != nullptr && CanSee(corpse, 19, 1, 1)) {
    AddToAwareness(killer, 1);
    order = HUNT_ENEMY;
    orderTime = now;
    huntTarget = corpse;
    huntStartTime = now;
    if (GruntLinks().CorpseFound != nullptr) GruntLinks().CorpseFound(corpse, now);
    const CVector3 at = GetPosition();
    if (g_SoundManager != nullptr) {
      g_SoundManager->PlayEvent(static_cast<const CSoundBank*>(soundBank), kCorpseFoundSample, &at, kCorpseFoundRange,
                                SoundEmitterId);
      g_SoundManager->MusicIntensity().AddEvent(1);
    }
    CombatEmitNoise(this, at, kCorpseNoiseTime, kCorpseNoiseRadius);
    return 1;
  }
  // 3. A squad mate's fresh alarm, when its enemy is in sight.
  CHLOGrunt* mate = PickRandomSquadMate();
  if (mate == nullptr) return 0;
  const bool fresh = now - mate->alertTime < kMateAlarmAge || mate->order == LEGGING_IT;
  CHLO* enemy = mate->awareness[0].Target;
  if (!fresh || mate->alertness < ALERT || enemy == nullptr || enemy->Side == Side) return 0;
  if (!CanSee(enemy, searchJoint, 1, 1)) return 0;
  AddToAwareness(enemy, 1);
  order = HUNT_ENEMY;
  orderTime = now;
  return 1;
}

void CHLOGrunt::RefreshCoverPoint() {
  // The cover a hunter moves to serves only while he hunts and while it is
  // still there: otherwise it is let go, and the hunt routes to the target.
  if (coverObject == nullptr) return;
  const bool hunting = order == HUNT_ENEMY || order == HUNT_ENEMY_PERSISTENTLY;
  const bool gone = (coverObject->Flags & HLOF_ACTIVE) == 0 ||
                    (coverObject->IsUnit() && static_cast<CUnit*>(coverObject)->health <= 0.0f);
  if (!hunting || gone) coverObject = nullptr;
}
