#include "units/damage/body_hits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/effects/effects_hooks.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/space/world_hit.h"

namespace {

bool g_on = false;

constexpr float kBodyRadius = 25.0f;
constexpr float kArmsReach = 60.0f;

struct Segment {
  CVector3 a, b;
};

float Dot(const CVector3& u, const CVector3& v) { return u.x * v.x + u.y * v.y + u.z * v.z; }
CVector3 Sub(const CVector3& u, const CVector3& v) { return {u.x - v.x, u.y - v.y, u.z - v.z}; }
CVector3 Lerp(const CVector3& u, const CVector3& v, float t) {
  return {u.x + (v.x - u.x) * t, u.y + (v.y - u.y) * t, u.z + (v.z - u.z) * t};
}

// The closest points of segments p0-p1 and q0-q1: parameters s and t.
void ClosestParameters(const Segment& p, const Segment& q, float* s, float* t) {
  const CVector3 d1 = Sub(p.b, p.a), d2 = Sub(q.b, q.a), r = Sub(p.a, q.a);
  const float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
  if (a <= 1e-6f && e <= 1e-6f) {
    *s = *t = 0.0f;
    return;
  }
  if (a <= 1e-6f) {
    *s = 0.0f;
    *t = std::clamp(f / e, 0.0f, 1.0f);
    return;
  }
  const float c = Dot(d1, r);
  if (e <= 1e-6f) {
    *t = 0.0f;
    *s = std::clamp(-c / a, 0.0f, 1.0f);
    return;
  }
  const float b = Dot(d1, d2), denom = a * e - b * b;
  *s = denom != 0.0f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
  *t = (b * *s + f) / e;
  if (*t < 0.0f) {
    *t = 0.0f;
    *s = std::clamp(-c / a, 0.0f, 1.0f);
  } else if (*t > 1.0f) {
    *t = 1.0f;
    *s = std::clamp((b - c) / a, 0.0f, 1.0f);
  }
}

struct NearestBody {
  CVector3 a, b;
  float fraction = 2.0f;
  CVector3 point{};
  CEnvInstance* instance = nullptr;  // the soldier's or the vehicle's visual met first
};
NearestBody* g_search = nullptr;

void TestSoldier(CHLO* object) {
  if (g_search == nullptr || object->Instance == nullptr) return;
  auto* s = static_cast<CHLOGrunt*>(object);
  float f = 0.0f;
  CVector3 p{};
  const bool h = SegmentHitsBody(s, g_search->a, g_search->b, &f, &p);
  if (h && f < g_search->fraction) {
    g_search->fraction = f;
    g_search->point = p;
    g_search->instance = s->Instance;
  }
}

// Where the segment meets the hull's box, whether or not the hull takes part
// in collisions (a disabled one is never met).
bool SegmentHitsBox(const CEnvInstance* hull, const CVector3& a, const CVector3& b, float* fraction, CVector3* point);

void TestVehicle(CHLO* object) {
  if (g_search == nullptr || object->Instance == nullptr) return;
  float f = 0.0f;
  CVector3 p{};
  // A goat's body is in no collision or line test but this one: rounds
  // strike it while every other check passes through it.
  const CHLOVehicle* vehicle = AsVehicle(object);
  const bool goat = vehicle != nullptr && vehicle->IsGoat();
  const bool met = goat ? SegmentHitsBox(object->Instance, g_search->a, g_search->b, &f, &p)
                        : SegmentHitsHull(object->Instance, g_search->a, g_search->b, &f, &p);
  if (met && f < g_search->fraction) {
    g_search->fraction = f;
    g_search->point = p;
    g_search->instance = object->Instance;
  }
}

int BodyLineOfSight(CEnvInstance* zone, const CVector3& from, const CVector3& to, std::uint32_t mask, WorldHit* hit,
                    CVector3* point) {
  WorldHit* found = nullptr;
  CVector3 at{};
  const int clear = g_Environment != nullptr ? g_Environment->LineOfSight(zone, from, to, &at, &found, mask, nullptr) : 1;
  if (g_on && g_HLOManager != nullptr) {
    NearestBody nearest;
    nearest.a = from;
    nearest.b = to;
    if (!clear) {
      const CVector3 d = Sub(to, from);
      const float len2 = Dot(d, d);
      nearest.fraction = len2 > 0.0f ? Dot(Sub(at, from), d) / len2 : 0.0f;
    }
    g_search = &nearest;
    g_HLOManager->ForEachActive(HLO_GRUNT, TestSoldier);
    g_HLOManager->ForEachActive(HLO_VEHICLE, TestVehicle);
    g_search = nullptr;
    if (nearest.instance != nullptr) {
      if (hit != nullptr) {
        std::memset(static_cast<void*>(hit), 0, sizeof *hit);
        hit->Hit = 1;
        hit->Flags = WHF_POINT;
        hit->Instance = nearest.instance;
        hit->Distance = nearest.fraction;
        hit->WorldPoint = nearest.point;
        nearest.instance->WorldToLocal(-1, nearest.point, &hit->Point);
      }
      if (point != nullptr) *point = nearest.point;
      return 0;
    }
  }
  if (!clear) {
    if (hit != nullptr && found != nullptr) *hit = *found;
    if (point != nullptr) *point = at;
  }
  return clear;
}

CHLO* ObjectOfInstance(CEnvInstance* instance) {
  return g_HLOManager != nullptr ? g_HLOManager->FindByInstance(instance) : nullptr;
}

}  // namespace

void SetProjectileBodyHits(bool on) {
  // (Installed each time: the effects' hooks are set up again with the
  // game's modules.)
  if (on && g_EffectsHooks.LineOfSight != BodyLineOfSight) {
    if (g_EffectsHooks.LineOfSight != nullptr) return;  // another line test is installed: leave it
    g_EffectsHooks.LineOfSight = BodyLineOfSight;
  }
  // The effects tell a body from its shooter by the world object of the
  // instance they met.
  if (on && g_EffectsHooks.ObjectOfInstance == nullptr) g_EffectsHooks.ObjectOfInstance = ObjectOfInstance;
  g_on = on;
}

bool ProjectileBodyHits() { return g_on; }

bool SegmentHitsHull(const CEnvInstance* hull, const CVector3& a, const CVector3& b, float* fraction, CVector3* point) {
  if (hull == nullptr || (hull->Flags & INSTF_NOT_COLLIDABLE) != 0) return false;
  return SegmentHitsBox(hull, a, b, fraction, point);
}

namespace {

bool SegmentHitsBox(const CEnvInstance* hull, const CVector3& a, const CVector3& b, float* fraction, CVector3* point) {
  if (hull == nullptr || hull->Template == nullptr || (hull->Flags & INSTF_DISABLED) != 0) return false;
  const EnvBounds& box = hull->Template->GetBounds();
  if (!(box.Min.x < box.Max.x && box.Min.y < box.Max.y && box.Min.z < box.Max.z)) return false;
  CVector3 la{}, lb{};
  hull->GetInverseWorldMatrix().TransformPoint(a, &la);
  hull->GetInverseWorldMatrix().TransformPoint(b, &lb);
  const float from[3] = {la.x, la.y, la.z}, to[3] = {lb.x, lb.y, lb.z};
  const float lo[3] = {box.Min.x, box.Min.y, box.Min.z}, hi[3] = {box.Max.x, box.Max.y, box.Max.z};
  // A round that starts inside the hull leaves it (one fired from the
  // vehicle's own mount).
  bool inside = true;
  for (int i = 0; i < 3; ++i) inside = inside && from[i] >= lo[i] && from[i] <= hi[i];
  if (inside) return false;
  // The slabs: the part of the segment within every pair of planes.
  float enter = 0.0f, leave = 1.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = to[i] - from[i];
    if (std::fabs(d) < 1e-6f) {
      if (from[i] < lo[i] || from[i] > hi[i]) return false;
      continue;
    }
    float t0 = (lo[i] - from[i]) / d, t1 = (hi[i] - from[i]) / d;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  if (fraction != nullptr) *fraction = enter;
  if (point != nullptr) *point = Lerp(a, b, enter);
  return true;
}

}  // namespace

bool SegmentHitsBody(const CHLOGrunt* soldier, const CVector3& a, const CVector3& b, float* fraction, CVector3* point) {
  if (soldier == nullptr) return false;
  // An upright capsule over the feet: standing, low (kneeling) or lying.
  const CVector3 feet = soldier->GetPosition();
  const int posture = soldier->GetMovementClass();
  const float top = posture == 2 ? 170.0f : posture == 1 ? 110.0f : 30.0f;
  const float radius = posture == 0 ? 45.0f : kBodyRadius;
  const Segment body{{feet.x, feet.y + std::min(radius, top), feet.z}, {feet.x, feet.y + top, feet.z}};
  float s = 0.0f, t = 0.0f;
  // A segment that starts at the body leaves it: a shot from the hand,
  // which is held up to an arm's length from the body.
  ClosestParameters({a, a}, body, &s, &t);
  const CVector3 inside = Sub(a, Lerp(body.a, body.b, t));
  if (Dot(inside, inside) <= kArmsReach * kArmsReach) return false;
  ClosestParameters({a, b}, body, &s, &t);
  const CVector3 p = Lerp(a, b, s), q = Lerp(body.a, body.b, t);
  const CVector3 d = Sub(p, q);
  if (Dot(d, d) > radius * radius) return false;
  // Step back along the segment to where it enters the capsule's radius.
  const CVector3 dir = Sub(b, a);
  const float len = std::sqrt(Dot(dir, dir));
  const float dist = std::sqrt(Dot(d, d));
  const float back = len > 0.0f ? std::sqrt(std::max(radius * radius - dist * dist, 0.0f)) / len : 0.0f;
  *fraction = std::max(s - back, 0.0f);
  *point = Lerp(a, b, *fraction);
  return true;
}
