// Footprints with a little dust where the ground takes marks, and breath
// vapour in the cold hours: two small effects of friendly soldiers, driven
// by the marks in their animations (a footstep message, and the pair of
// messages that open and close the breath window).
#include <cmath>

#include "foundation/maths/random_tables.h"
#include "foundation/system/not_built_yet.h"
#include "net/mp_layer.h"
#include "render/textures/surfaces.h"
#include "render/textures/texture_manager.h"
#include "shell/effects/game_effects.h"
#include "shell/stats/stats_names.h"
#include "sound/sound_manager.h"
#include "units/base/unit_stats.h"
#include "units/base/unit_world.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "units/units_services.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_set.h"
#include "world/effects/particle_pool.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/sky/sky.h"

namespace {

constexpr std::uint32_t kMessageFootstep = 1;
constexpr std::uint32_t kSurfaceTakesPrints = 0x10;
constexpr std::uint32_t kSurfaceRaisesDust = 0x40;
constexpr const char* kLeftPrint = "LeftPrintDecal.png";
constexpr const char* kRightPrint = "RightPrintDecal.png";

// The print: a 10-unit square projected down from 30 above the foot, 60
// deep, on surfaces facing up; it fades out over 4 s after 8 s.
constexpr float kPrintLift = 30.0f;
constexpr float kPrintSize = 10.0f;
constexpr float kPrintDepth = 60.0f;
constexpr float kPrintFadeDelay = 8.0f;
constexpr float kPrintFadeTime = 4.0f;

// The footstep's sounds: the surface record's context values 0, 1 and 2
// name the footstep bank's crawl, walk and run events of that surface.
constexpr int kCrawlSoundContext = 0;
constexpr int kWalkSoundContext = 1;
constexpr int kRunSoundContext = 2;
constexpr float kQuietStepRange = 37.5f;
constexpr float kRunStepRange = 150.0f;
constexpr float kRunStepSpeed = 130.0f;
constexpr float kNetworkStepRange = 2.5f;
constexpr float kUnheardDistance = 1000.0f;   // no local soldier nearer: an enemy's step is silent
constexpr float kCameraHearing = 2000.0f;     // nor played farther from every player camera
constexpr float kRunNoiseRadius = 1000.0f;
constexpr std::uint32_t kRunNoiseDuration = 750;

constexpr int kDustParticle = 10;
constexpr float kDustDrop = 10.0f;
constexpr std::uint32_t kDustLife = 300;

constexpr std::uint32_t kInstanceFlagNoBreath = 0x200;
constexpr std::int32_t kBreathlessClass = 3;
constexpr int kBreathParticle = 9;
constexpr std::uint32_t kDrawnWithin = 1000;   // ms
constexpr std::uint32_t kBreathInterval = 200;  // ms between puffs at most
constexpr float kBreathSpeed = 50.0f;
constexpr float kBreathSlowing = 25.0f;  // per second, to rest
constexpr float kBreathSize = 50.0f;
constexpr std::uint32_t kBreathColour = 0x197F7F7Fu;
constexpr float kBreathAlpha = 25.0f / 255.0f;

CVector3 Normalised(const CVector3& v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return l > 0.0f ? CVector3{v.x / l, v.y / l, v.z / l} : v;
}

float HourOfDay() {
  const CSky* sky = g_Environment != nullptr ? g_Environment->Sky : nullptr;
  return sky != nullptr ? sky->GetTimeOfDay() : 12.0f;
}

}  // namespace

void CHLOGrunt::HandleAnimationMessage(const AnimEvent& message) {
  if (message.Type == static_cast<std::int32_t>(kMessageFootstep) && !UnitNetworkGame()) LeaveFootprint(message);
  if (message.Type >= 0) HandleMessage(static_cast<std::uint32_t>(message.Type));
}

Decal* CHLOGrunt::LeaveFootprint(const AnimEvent& message) {
  // 1. Friendly soldiers on the ground, on a surface that takes prints.
  if (!IsFriendly() || moveController.ContactCount == 0 || moveController.GroundWord == 0) return nullptr;
  const CSurface* surface = g_Surfaces != nullptr ? moveController.GetLastContactObject(g_Surfaces) : nullptr;
  if (surface == nullptr || (surface->Flags & kSurfaceTakesPrints) == 0) return nullptr;
  // 2. The foot: the message's first component below 0 is the left one.
  const bool left = message.Position.x < 0.0f;
  CVector3 foot{};
  if (GetJointPoint(left ? JOINT_L_TOE : JOINT_R_TOE, &foot) == 0) foot = GetPosition();
  // 3. The print.
  Decal* made = nullptr;
  if (g_Environment != nullptr && GroundInstance != nullptr) {
    CVector3 rotation{};
    GetRotation(rotation);
    DecalRequest print;
    print.Target = GroundInstance;
    print.Texture = g_LevelTextures != nullptr ? g_LevelTextures->GetTexture(left ? kLeftPrint : kRightPrint, 0) : nullptr;
    print.Position = {foot.x, foot.y + kPrintLift, foot.z};
    print.Normal = {0.0f, 1.0f, 0.0f};
    print.Roll = rotation.y;
    print.Size = kPrintSize;
    print.Depth = kPrintDepth;
    print.Fade = true;
    print.FadeDelay = kPrintFadeDelay;
    print.FadeTime = kPrintFadeTime;
    print.UpOnly = true;
    made = g_Environment->PlaceDecal(print);
  }
  // 4. Dust where the surface raises it.
  if ((surface->Flags & kSurfaceRaisesDust) != 0 && g_ParticlePool != nullptr) {
    const int count = RandomIntBelow(4) + 1;
    const CVector3 at{foot.x, foot.y - kDustDrop, foot.z};
    for (int i = 0; i < count; ++i) {
      CParticle* p = g_ParticlePool->Spawn(at, kDustParticle, nullptr);
      if (p == nullptr) continue;
      const CVector3 d = Normalised(
          {RandomFloatRange(-0.2f, 0.2f), RandomFloatRange(0.05f, 0.1f), RandomFloatRange(-0.2f, 0.2f)});
      const float speed = RandomFloatRange(5.0f, 10.0f);
      p->Velocity = {d.x * speed, d.y * speed, d.z * speed};
      p->SetTimeToLive(kDustLife);
      p->Colour = surface->Colour[0];
      p->AlphaStart = static_cast<float>(surface->Colour[0] >> 24) / 255.0f;
      p->Flags |= PF_MOVING | PF_COLOURED | PF_LIT;
    }
  }
  return made;
}

int CHLOGrunt::FootstepSound() {
  // On the ground, on a surface of the surface table.
  const CSurface* surface = g_Surfaces != nullptr ? moveController.GetLastContactObject(g_Surfaces) : nullptr;
  if (surface == nullptr) return -1;
  const bool network = UnitNetworkGame();
  // An enemy no local soldier is near makes no sound (in a network game
  // only when its state goes out to the other machines).
  if (!IsFriendly() && nearestLocalSoldierDistance >= kUnheardDistance && (!network || SendsNetState() == 0))
    return -1;
  int context = kWalkSoundContext;
  float range = kQuietStepRange;
  bool noise = false;
  switch (stance) {
    case STANCE_CRAWL: context = kCrawlSoundContext; break;
    case STANCE_RUN: {
      if (speed < kRunStepSpeed) return -1;
      context = kRunSoundContext;
      const bool knife = itemInHand != nullptr && itemInHand->WeaponClassOf() == WEAPON_COMBAT_KNIFE;
      if (!knife) {
        range = kRunStepRange;
        noise = true;
      }
      break;
    }
    default: break;  // kneeling, walking and the kneeling run step quietly
  }
  if (network) range *= kNetworkStepRange;
  const CVector3 at = GetPosition();
  int played = -1;
  const int event = surface->ContextValues[context];
  const NearestCameraDistanceFn cameraDistance = GetUnitsServices().NearestCameraDistance;
  const bool heard = cameraDistance == nullptr || cameraDistance(at) < kCameraHearing;
  if (event > 0 && heard && g_SoundManager != nullptr) {
    g_SoundManager->PlayEvent(GetFootstepBank(), event, &at, range, 0);
    played = event;
  }
  if (noise && !network) EmitNoise(at, kRunNoiseDuration, kRunNoiseRadius);
  return played;
}

int CHLOGrunt::PuffBreath() {
  // 1. A network game breathes once its round has started.
  if (UnitNetworkGame() && !MPIsRoundStarted()) return 0;
  // 2.
  if (StatsCharacterType(Stats) == kBreathlessClass) return 0;
  if (Instance == nullptr || (Instance->Flags & kInstanceFlagNoBreath) != 0 || animHold == 0) return 0;
  // 3. The cold hours: the evening, and the night and early morning for the living.
  const float hour = HourOfDay();
  if (!(hour > 17.0f || (hour < 7.0f && health > 0.0f))) return 0;
  // 4. Only while on screen, at most every 200 ms.
  const std::uint32_t now = UnitGameTime();
  if (now - TimeLastDrawn() >= kDrawnWithin || now - lastBreathTime <= kBreathInterval) return 0;
  lastBreathTime = now;
  // 5. From the mouth, along the head's forward axis.
  CAnimObject* anim = GetAnimObject();
  const CMatrix* head = anim != nullptr ? anim->GetJointMatrix(JOINT_HEAD) : nullptr;
  if (head == nullptr || g_ParticlePool == nullptr) return 0;
  CVector3 offset{}, direction{};
  head->RotateVector({0.0f, 0.0f, 20.0f}, &offset);
  head->RotateVector({0.0f, 0.0f, 1.0f}, &direction);
  const CVector3 at{head->m[3][0] + offset.x, head->m[3][1] + offset.y, head->m[3][2] + offset.z};
  CParticle* p = g_ParticlePool->Spawn(at, kBreathParticle, nullptr);
  if (p == nullptr) return 0;
  p->Velocity = {direction.x * kBreathSpeed, direction.y * kBreathSpeed, direction.z * kBreathSpeed};
  // The speed scale falls to rest at the slowing over the starting speed.
  p->Deceleration = kBreathSlowing / kBreathSpeed;
  p->SetSize(kBreathSize);
  p->Colour = kBreathColour;
  p->AlphaStart = kBreathAlpha;
  p->SetTimeToLive(static_cast<std::uint32_t>(RandomFloatRange(150.0f, 200.0f)));
  p->Flags |= PF_COLOURED | PF_DECELERATES | PF_MOVING | PF_TIMED;
  p->Flags &= ~PF_LIT;
  return 1;
}

void SoldierAnimationEvent(AnimEvent* event, CAnimObject* object) {
  if (event == nullptr || object == nullptr || g_HLOManager == nullptr) return;
  CHLO* owner = g_HLOManager->FindByInstance(object);
  if (owner != nullptr && owner->Kind == HLO_GRUNT) static_cast<CHLOGrunt*>(owner)->HandleAnimationMessage(*event);
}
