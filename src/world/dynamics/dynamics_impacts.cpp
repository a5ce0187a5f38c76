/*
 * Turns collisions reported by the physics library into hits on environment instances and into
 * dust or surface effects. The pair functions go from a pair's models through their bodies to the
 * dynamics objects, pass impact strengths to hit callbacks, and return whether the contacts are
 * kept. The falling rule runs after those callbacks and can override their answer. Effects work
 * per contact, need the surface list to be set first, and are spaced out by a timer the caller
 * passes in.
 */
#include "world/dynamics/dynamics_impacts.h"

#include <algorithm>
#include <cmath>

#include "foundation/maths/random15.h"
#include "physics/collision/mcd_model.h"
#include "physics/collision/mcd_model_pair.h"
#include "physics/dynamics/mcd_dt_bridge.h"
#include "physics/dynamics/mdt_body.h"
#include "render/textures/surfaces.h"
#include "world/dynamics/collision_model.h"
#include "world/dynamics/dynamics_world.h"
#include "world/environment/env_instance.h"
#include "world/effects/particle_pool.h"
#include "world/effects/surface_impact.h"

namespace {

float g_SimpleTimer = 0.25f;
float g_CarTimer = 0.25f;
const CSurfaces* g_Surfaces = nullptr;

float Length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

CEnvInstance* InstanceOf(CDynamicsObject* o) { return o ? o->GetInstance() : nullptr; }

float ImpactRandom01() { return static_cast<float>(Rand15()) / 32767.0f; }

// The falling rule: an impact object falling for more than a second gets a
// hit of 1000 on its own instance (no other instance), and the contacts of
// its landing stay whatever the hit callbacks answered.  True when it fell.
bool FallingRule(CDynamicsObject* object) {
  // The tag check must come first: only cars and tanks may be cast to CImpactObject.
  if (!object || !(object->HasTypeTag("CARD") || object->HasTypeTag("TNKD"))) return false;
  auto* impact = static_cast<CImpactObject*>(object);
  // Nothing here resets the time, so the rule fires again for each pair until the object is seen
  // not falling.
  if (g_Physics.GameTime - impact->LastNotFallingTime <= 1.0f) return false;
  if (CEnvInstance* instance = impact->GetInstance())
    if (instance->HitCallback) instance->HitCallback(instance, 1000.0f, nullptr);
  return true;
}

}  // namespace

float BodyImpactStrength(MdtBodyID body, float mass, float factor, float cap) {
  if (!body) return 0.0f;
  float v[3], w[3];
  MdtBodyGetLinearVelocity(body, v);
  MdtBodyGetAngularVelocity(body, w);
  // The two magnitudes are simply added, so a body spinning on the spot still hits. Speeds 10 and
  // 2 with mass 1000 and factor 0.01 give 120, which a cap of 100 cuts to 100.
  const float s = (Length3(v) + Length3(w)) * mass * factor;
  if (s < 1.0f) return 0.0f;
  return std::min(s, cap);
}

// The user data must be the CDynamicsObject pointer itself, as the cast adjusts nothing.
CDynamicsObject* ObjectOfBody(MdtBodyID body) {
  return body ? reinterpret_cast<CDynamicsObject*>(MdtBodyGetUserData(body)) : nullptr;
}

CDynamicsObject* DynamicObjectOfPair(McdIntersectResult* result) {
  McdModel* m = GetDynamicModelOfPair(result);
  return m ? ObjectOfBody(McdModelGetBody(m)) : nullptr;
}

// The tag must name a kind derived from CImpactObject, because the cast below relies on it.
int TerrainImpactPair(McdIntersectResult* result, const char* tag) {
  if (!result->touch) return 1;
  CDynamicsObject* object = DynamicObjectOfPair(result);
  if (!object || !object->HasTypeTag(tag)) return 1;
  auto* impact = static_cast<CImpactObject*>(object);
  int keep = 1;
  // Read once, so every contact of the pair reports the same strength.
  const float strength = impact->GetImpactStrength();
  const int count = std::min(result->contactCount, result->contactMaxCount);
  for (int k = 0; k < count; ++k) {
    auto* hit = reinterpret_cast<CEnvInstance*>(result->contacts[k].element2);
    if (!hit || !hit->HitCallback || !(strength > 0.0f)) continue;
    // An instance touched by several contacts is hit once for each, and the last callback's answer
    // stands.
    keep = hit->HitCallback(hit, strength, impact->GetInstance());
  }
  if (FallingRule(object)) keep = 1;
  return keep;
}

int TaggedImpactPair(McdIntersectResult* result, const char* tag) {
  McdModel* a = nullptr;
  McdModel* b = nullptr;
  GetDynamicModelsOfPair(result, &a, &b);
  CDynamicsObject* objects[2] = {a ? ObjectOfBody(McdModelGetBody(a)) : nullptr,
                                 b ? ObjectOfBody(McdModelGetBody(b)) : nullptr};
  int keep = 1;
  CDynamicsObject* lastOther = nullptr;
  for (int k = 0; k < 2; ++k) {
    CDynamicsObject* tagged = objects[k];
    CDynamicsObject* other = objects[1 - k];
    if (!tagged || !other || !tagged->HasTypeTag(tag)) continue;
    // Other kinds count as strength 0, yet the callback still runs, unlike against terrain.
    float strength = 0.0f;
    if (other->HasTypeTag("CARD") || other->HasTypeTag("TNKD"))
      strength = static_cast<CImpactObject*>(other)->GetImpactStrength();
    CEnvInstance* instance = InstanceOf(tagged);
    if (instance && instance->HitCallback) keep = instance->HitCallback(instance, strength, InstanceOf(other));
    lastOther = other;
  }
  if (FallingRule(lastOther)) keep = 1;
  return keep;
}

void SpawnContactEffect(CEnvInstance* instance, int effectFlags, const McdIntersectResult* result,
                        MdtContactID contact, float* timer) {
  if (!effectFlags || !instance || !g_Surfaces || result->contactCount < 1) return;
  // For these contacts element1 holds the surface index.
  const CSurface* surface = g_Surfaces->GetSurface(static_cast<std::uint32_t>(result->contacts[0].element1));
  if (!surface || !(surface->Flags & SURF_DUST_ON_IMPACT)) return;
  // Instances not drawn lately get no effect, and their contacts leave the timer alone.
  if (instance->FramesSinceDrawn() >= 2) return;
  *timer -= g_Physics.StepLength;
  // Each qualifying contact takes off one step length: with 0.1 s steps, 0.25 falls to 0.15, 0.05,
  // then -0.05, and the third contact spawns.
  if (*timer > 0.0f) return;
  *timer = 0.1f + 0.4f * ImpactRandom01();
  float p[3];
  MdtContactGetPosition(contact, p);
  const CVector3 at{p[0] * 100.0f, p[1] * 100.0f, p[2] * 100.0f};
  if (effectFlags & 0x02) {
    const float* n = result->contacts[0].normal;
    SpawnSurfaceImpact(*surface, at, {n[0], n[1], n[2]}, surface);
  }
  if ((effectFlags & 0x01) && g_ParticlePool) {
    if (CParticle* particle = g_ParticlePool->Spawn(at, 9, 0)) {
      const float penetration = MdtContactGetPenetration(contact);
      // Deeper contacts throw dust up faster: penetration 0.01 and a random 0.5 give 15.
      particle->Velocity = {0.0f, ImpactRandom01() * penetration * 3000.0f, 0.0f};
      particle->SpeedScale = 1.0f;
      particle->SetSize(100.0f);
      particle->SetTargetSize(2000.0f);
      particle->SetTimeToLive(5000);
      particle->Flags |= 0x24 | 0x2000;
      particle->Colour = surface->Colour[0];
      // The colour's top byte is its alpha, so 0x80 gives about 0.5.
      particle->AlphaScale = static_cast<float>(surface->Colour[0] >> 24) / 255.0f;
    }
  }
}

float* SimpleEffectTimer() { return &g_SimpleTimer; }
float* CarEffectTimer() { return &g_CarTimer; }
// Only the pointer is kept, so the list must outlive its use here or be replaced with null.
void SetImpactSurfaces(const CSurfaces* surfaces) { g_Surfaces = surfaces; }
const CSurfaces* ImpactSurfaces() { return g_Surfaces; }
