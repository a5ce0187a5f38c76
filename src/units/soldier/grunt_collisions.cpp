// What collisions mean to a soldier: the view probe's polygon callback (how
// close the head is to the nearest wall facing it), the landing at the end
// of a fall, and a body (above all a vehicle) running into the soldier.
#include <cmath>

#include "render/bsp/bsp_tree.h"
#include "render/bsp/point_in_polygon.h"
#include "render/geometry/closest_point.h"
#include "sound/sound_manager.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/units_services.h"
#include "units/vehicle/vehicle.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/space/world_queries.h"

namespace {

constexpr float kLethalFall = 1000.0f;
constexpr float kHarmfulFall = 500.0f;
constexpr float kLethalFallNetwork = 800.0f;
constexpr float kHarmfulFallNetwork = 250.0f;
constexpr float kFallDamagePerUnit = 0.35f;
constexpr int kMoveFallDeath = 8;
constexpr int kMoveHardLanding = 6;
constexpr float kRunOverBase = 1000.0f;
constexpr float kMovingThrottle = 0.15f;
constexpr int kRunOverSound = 1467;
constexpr float kRunOverSoundRange = 1000.0f;

}  // namespace

void CHLOGrunt::ViewProbeCallback(PolygonQuery* query, const BspPolygon* polygon, const float* plane) {
  auto* probe = static_cast<CHLOGrunt::GruntViewProbe*>(query->Context);
  if (probe == nullptr || polygon == nullptr || plane == nullptr) return;
  const CVector3 c = query->LocalSphere.Centre;
  const CVector3 n{plane[0], plane[1], plane[2]};
  const float d = n.x * c.x + n.y * c.y + n.z * c.z + plane[3];
  const CVector3 q{c.x - n.x * d, c.y - n.y * d, c.z - n.z * d};
  float distance = 0.0f;
  CVector3 direction{};
  if (PointInPolygon(plane, q, polygon)) {
    distance = d;
    direction = n;
  } else {
    CVector3 edge{};
    ClosestPointOnPolygonEdge(&edge, polygon, c);
    const CVector3 v{c.x - edge.x, c.y - edge.y, c.z - edge.z};
    distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    direction = distance > 0.0f ? CVector3{v.x / distance, v.y / distance, v.z / distance} : n;
  }
  if (!(distance < probe->lookAtLimit)) return;
  // Only polygons that face the probe's origin count.
  CVector3 origin = probe->origin;
  const int node = query->Node != nullptr ? query->Node->NodeIndex : 0;
  if (query->Instance != nullptr) query->Instance->WorldToLocal(node, probe->origin, &origin);
  if (n.x * origin.x + n.y * origin.y + n.z * origin.z + plane[3] < 0.0f) return;
  probe->lookAtLimit = distance;
  if (query->Instance != nullptr)
    query->Instance->RotateToWorld(node, direction, &probe->pushOut);
  else
    probe->pushOut = direction;
}

void CHLOGrunt::OnLanding(float value) {
  const bool network = UnitNetworkGame();
  const float lethal = network ? kLethalFallNetwork : kLethalFall;
  const float harmful = network ? kHarmfulFallNetwork : kHarmfulFall;
  lastLandingValue = value;
  auto impact = [&](float v) {
    lastImpactValue = v;
    ApplyImpact(v);
  };
  if (!IsDamageable()) {
    impact(value);
    return;
  }
  if (value > lethal) {
    TakeDamage(2.0f * health, nullptr);
    RequestState(kMoveFallDeath);
    SetLeader(nullptr);
    impact(value);
    return;
  }
  if (value > harmful) {
    const float excess = value - harmful;
    float damage = kFallDamagePerUnit * excess;
    if (Can(1) == 0) damage *= 0.25f;
    TakeDamage(damage, nullptr);
    RequestState(kMoveHardLanding);
    impact(excess);
    return;
  }
  impact(value);
}

void CHLOGrunt::OnControllerEvent(void* context, float value) {
  CHLO* object = static_cast<CHLO*>(context);
  if (object != nullptr && object->Kind == HLO_GRUNT) static_cast<CHLOGrunt*>(object)->OnLanding(value);
}

void CHLOGrunt::GroundStep(CVector3* position) {
  moveController.Position = *position;
  moveController.CollisionObject = GroundRoot;
  // Through the world and onto the ground: a body that slid up a slope
  // comes down again when the ground falls away, as a client's pulled body
  // does (without it the host's soldier floated at the height it reached
  // and a client's, on the ground, never came within arriving distance).
  moveController.Move(UnitFrameTime(), Instance, &CHLOGrunt::OnControllerEvent, static_cast<CHLO*>(this),
                      MOVE_COLLIDE | MOVE_GROUND);
  *position = moveController.Position;
  // What the body stands on after the move is the soldier's ground, as a
  // client's pulled body takes it: without it a soldier who walked off the
  // ground he started on kept that one, and never found an item lying on
  // the ground he had reached (the pick-up asks for the same ground).
  if (CEnvInstance* ground = GroundAfterMove()) {
    SetGroundRoot(ground);
    SetGroundInstance(ground);
  }
}

CEnvInstance* CHLOGrunt::GroundAfterMove() const {
  CEnvInstance* ground = moveController.GroundInstance;
  const CEnvInstance* marker = g_Environment != nullptr ? g_Environment->CrawlBlocker : nullptr;
  return ground != marker ? ground : nullptr;
}

int CHLOGrunt::OnInstanceHitCallback(CEnvInstance* instance, float amount, CEnvInstance* other) {
  if (g_HLOManager == nullptr) return 0;
  CHLO* self = g_HLOManager->FindByInstance(instance);
  if (self == nullptr || self->Kind != HLO_GRUNT) return 0;
  CHLO* by = other != nullptr ? g_HLOManager->FindByInstance(other) : nullptr;
  return static_cast<CHLOGrunt*>(self)->OnInstanceHit(amount, by);
}

int CHLOGrunt::OnInstanceHit(float amount, CHLO* other) {
  const float damage = amount + kRunOverBase;
  auto pend = [&](CHLO* source, bool anim) {
    pendingDamage = damage;
    pendingDamageSource = source;
    if (anim) SetScriptAnim(0, 3);
  };
  CHLOVehicle* v = AsVehicle(other);
  if (v == nullptr) {
    pend(other, true);
    return 0;
  }
  const bool friendlyVehicle = v->IsFriendly() || (v->HasCrew() && v->HasFriendlyCrew());
  const bool moving = std::fabs(v->throttle) > kMovingThrottle;
  if (g_SoundManager != nullptr && !g_SoundManager->IsSamplePlaying(SoundEmitterId)) {
    const CVector3 at = GetPosition();
    g_SoundManager->PlayEvent(UnitsCalls().InterfaceSounds(), kRunOverSound, &at, kRunOverSoundRange, SoundEmitterId);
  }
  const bool cutscene = CutsceneRunning();
  if (!friendlyVehicle) {
    if (IsFriendly()) {
      if (moving) pend(v, true);
      return 1;
    }
    if (cutscene || !IsEnemy()) return 0;
    if (moving) pend(v, true);
    return 0;
  }
  if (IsEnemy()) {
    // Killed as by any lethal blow: one it refuses (a soldier tougher than
    // the blow, spawn protection, a client's own blow) leaves him as he was.
    if (cutscene)
      pend(v, true);
    else
      LethalHit(damage, 0, v);
    return 0;
  }
  if (cutscene) return 0;
  if (leader != nullptr && leader->vehicle == v) return 0;
  if (moving) {
    pendingDamage = damage;
    pendingDamageSource = v;
    return 1;
  }
  return 0;
}
