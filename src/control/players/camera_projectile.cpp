// The camera projectile and its impact callback.
#include "control/players/camera_projectile.h"

#include <cmath>

#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "foundation/maths/angles.h"
#include "units/boid/boid.h"
#include "units/soldier/grunt.h"
#include "world/cameras/movie_camera.h"
#include "world/cameras/movie_camera_record.h"
#include "world/effects/effect_pool.h"
#include "world/effects/sphere_events.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"
#include "world/space/world_hit.h"

namespace {

// Effect flags of the round: it collides and bounces.
constexpr std::uint32_t kRoundFlags = EFF_BOUNCES | EFF_COLLIDES;
// No weapon fired it.
constexpr int kNoWeaponClass = -1;

}  // namespace

// Gives null when there is no camera, no effect pool or no movie camera record. The manager is
// tested separately because a player camera may be built without one.
CEffectInstance* CLocalPlayer::FireCameraProjectile() {
  if (camera == nullptr || g_EffectPool == nullptr) return nullptr;
  CMovieCamera* manager = camera->GetManager();
  const int n = camera->GetCamera();
  const MovieCameraRecord* record = manager != nullptr ? manager->GetCameraRecord(n) : nullptr;
  if (record == nullptr) return nullptr;
  EffectDesc desc;
  manager->GetPosition(n, &desc.Start);
  // The round starts in the camera's own zone, paired with the start position just read from the
  // same camera.
  desc.Zone = manager->GetZone(n);
  // The camera looks along its heading (y) and its pitch (x, positive
  // down); the flight's pitch climbs.
  desc.Heading = record->Angles.y;
  // fmod drops whole turns before the angle is measured against level, and the minus turns
  // positive-down into positive-up: a camera pitch of 730 becomes 10, so the round leaves at -10,
  // downwards.
  desc.Pitch = -AngleDifference(0.0f, std::fmod(record->Angles.x, 360.0f));
  desc.Kind = EFFECT_THROWN;
  desc.Flags = kRoundFlags;
  desc.Speed = kCameraProjectileSpeed;
  desc.OnFinish = ApplyProjectileImpact;
  CEffectInstance* round = g_EffectPool->Spawn(desc);
  // At 60000 units a second, 500 ms lets the round cover at most 30000 units. The pool may hand
  // back no instance, hence the test.
  if (round != nullptr) round->SetTimeLimit(kCameraProjectileLifeMs);
  return round;
}

void ApplyProjectileImpact(CEffectInstance* effect, const WorldHit* hit) {
  if (effect == nullptr || hit == nullptr) return;
  const CVector3 at = effect->GetHitPoint(*hit);
  // Stays null when the hit carries no instance, when there is no object manager, or when no
  // object is found for the instance.
  CHLO* struck = hit->Instance != nullptr && g_HLOManager != nullptr ? g_HLOManager->FindByInstance(hit->Instance)
                                                                      : nullptr;
  if (struck != nullptr) {
    const CVector3 direction = effect->GetDirection();
    switch (struck->Kind) {
      case HLO_GRUNT: {
        auto* soldier = static_cast<CHLOGrunt*>(struck);
        soldier->NoteStrikePoint(at);
        CVector3 travel{};
        DirectionToAngles(direction, &travel);
        // Only the heading (y) of the round's travel is passed on; its pitch is dropped.
        soldier->ApplyDamage(travel.y, kCameraProjectileDamageKind, kCameraProjectileDamage, kNoWeaponClass, nullptr,
                             nullptr);
        break;
      }
      case HLO_BOID:
        // A bird struck tumbles down for a moment.
        if (CHLOBoid* bird = AsBoid(struck)) bird->Tumble();
        break;
      case HLO_VEHICLE:
      case HLO_BUILDING:
      case HLO_MOVER:
        struck->Hit(direction, static_cast<float>(kCameraProjectileDamage), nullptr);
        break;
      // Other kinds of object take no damage here, but the alert below still goes out.
      default:
        break;
    }
  } else if (hit->Instance != nullptr) {
    hit->Instance->Damage(static_cast<float>(kCameraProjectileDamage));
  }
  // Runs for every hit, whatever was struck, centred on the same point that a soldier is told of.
  SphereEventDesc alert;
  alert.Centre = at;
  alert.Duration = kCameraProjectileAlertMs;
  alert.MaxRadius = kCameraProjectileAlertRadius;
  SphereEventAdd(alert);
}
