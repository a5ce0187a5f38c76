/*
 * Runs blasts from a fixed ring of slots: a blast grows to its size, damages breakables and glass
 * as its front advances, sprays the surfaces it passes and throws fire, smoke and debris. Create
 * fills a slot, Update grows and retires it, and GetBlastEffect lets an object collect the blasts
 * it has not yet felt, using serial numbers to keep them in order. One flash light, one dust
 * record and the particle pool's size scale are shared by all blasts. The code also holds the
 * game's pause state, the table of hostility between sides and the hit region names.
 */
#include "world/effects/explosions.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "foundation/maths/random_tables.h"
#include "foundation/memory/linear_buffer.h"
#include "foundation/time/timer.h"
#include "render/bsp/bsp_tree.h"
#include "render/textures/surfaces.h"
#include "world/effects/effect_pool.h"
#include "world/effects/effects_hooks.h"
#include "world/effects/effects_math.h"
#include "world/effects/particle_pool.h"
#include "world/effects/sphere_events.h"
#include "world/effects/surface_impact.h"
#include "world/effects/trails.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/glass/glazier.h"
#include "world/objects/chlo.h"
#include "world/space/polygon_closest_point.h"
#include "world/space/world_queries.h"
#include "world/world_services.h"

using effects::kDegToRad;
using effects::kPi;

CExplosionManager* g_Explosions = nullptr;
// All zero, so no side is hostile to another, until ResetSideHostility has run.
std::uint32_t g_SideHostility[kSides][kSides] = {};

namespace {

// At this rate a blast of size 600 is fully grown after 0.4 seconds.
constexpr float kBlastGrowth = 1500.0f;         // units per second
// The strength of the surface sprays a blast's front throws.
constexpr float kBlastSprayCountFactor = 7.0f;  // heavy, or late in the growth
constexpr float kBlastSpraySpeedFactor = 3.0f;  // heavy
constexpr float kBlastSprayLateFraction = 0.9f;  // of the size
constexpr float kFlashSeconds = 1.5f;
constexpr float kFlashRange = 7000.0f;
constexpr std::uint32_t kFlashColour = 0xFFFFC080u;
constexpr std::uint32_t kLineOfSightMask = 0x1D48;
constexpr float kBlockedFactor = 0.2f;
constexpr float kLethalShare = 0.75f;
constexpr std::uint32_t kLateSmokeMs = 900;

bool g_paused = false;
// Tells the resume step to leave the overlay alone, either because it was already up when the
// pause began or because the pause did not ask for it.
bool g_overlayWasUp = false;

// One random value fills all three colour bytes: 16 with alpha 0xC0 gives 0xC0101010. The range
// must stay within 0 to 255, or the value spills into the neighbouring channel.
std::uint32_t Grey(int lo, int hi, std::uint32_t alpha) {
  const std::uint32_t v = static_cast<std::uint32_t>(RandomIntRange(lo, hi + 1));
  return (alpha << 24) | (v << 16) | (v << 8) | v;
}

CVector3 RandomOffset(float scale) {
  CVector3 v;
  RandomVector(&v);
  return effects::Mul(v, scale);
}

// The per-frame callback of burning debris: the fire particle rides on the chunk.
void CarryParticle(CEffectInstance* effect) {
  if (g_ParticlePool == nullptr) return;
  // The particle is looked up by its reference on each call instead of being held by pointer; when
  // the reference no longer resolves, nothing is moved.
  if (CParticle* p = g_ParticlePool->Resolve(effect->Particle)) p->Position = effect->Position;
}

bool SameBlastRoot(CEnvInstance* a, CEnvInstance* b) {
  return a != nullptr && b != nullptr && a->GetRoot() == b->GetRoot();
}

}  // namespace

// The pool pointer is cleared first, so after any failure the manager has no slots and its other
// methods return early. The buffer hands over raw memory, hence the construction in place before
// Reset runs over the slots.
bool CExplosionManager::CreatePools(CLinearBuffer* buffer) {
  blasts_ = nullptr;
  if (buffer == nullptr || capacity_ <= 0) return false;
  void* memory = buffer->Alloc(static_cast<std::uint32_t>(capacity_ * sizeof(Blast)), 4);
  if (memory == nullptr) return false;
  blasts_ = static_cast<Blast*>(memory);
  for (int i = 0; i < capacity_; ++i) new (&blasts_[i]) Blast();
  Reset();
  return true;
}

// Works without a pool too, and puts the flash light out if it is lit. The serial counter is
// deliberately not part of this: restarting it would make new blasts look older than the serial an
// object remembers.
void CExplosionManager::Reset() {
  if (blasts_ != nullptr)
    for (int i = 0; i < capacity_; ++i) blasts_[i] = Blast{};
  next_ = 0;
  smokeCount_ = 0;
  flashTime_ = -1.0f;
  flashBlast_ = -1;
  if (flashLit_ && GetWorldServices().FlashLight != nullptr) GetWorldServices().FlashLight(false, {}, 0.0f, 0);
  flashLit_ = false;
  dust_ = BlastDust{};
}

// Must run before the object is deleted, because blasts hold plain pointers to it: Owner is
// followed when instances are damaged and passed on with hits. The blasts themselves carry on
// without an owner or source.
void CExplosionManager::ForgetObject(const CHLO* object) {
  if (blasts_ == nullptr || object == nullptr) return;
  for (int i = 0; i < capacity_; ++i) {
    if (blasts_[i].Owner == object) blasts_[i].Owner = nullptr;
    if (blasts_[i].Source == object) blasts_[i].Source = nullptr;
  }
}

Blast* CExplosionManager::Create(const CVector3& centre, CEnvInstance* zone, float size, float power, CHLO* owner,
                                 int alert, std::uint32_t flags, CHLO* source) {
  if (blasts_ == nullptr) return nullptr;
  // Looks for a free slot from next_ onwards. With 4 slots, all active, and next_ at 2, it tries
  // 2, 3, 0 and 1, comes back to 2 and takes that blast's place.
  int index = next_;
  for (int step = 0; step < capacity_ && (blasts_[index].Flags & BLAST_ACTIVE); ++step)
    index = (index + 1) % capacity_;
  Blast& b = blasts_[index];
  // A smoke screen that loses its slot here never reaches its expiry in Update, so it has to be
  // uncounted now.
  if ((b.Flags & BLAST_ACTIVE) && (b.Flags & BLAST_SMOKE_SCREEN) && smokeCount_ > 0) --smokeCount_;
  b = Blast{};
  b.Centre = centre;
  b.Size = size;
  b.Radius = 0.0f;
  b.Power = power;
  b.Owner = owner;
  b.Source = source;
  b.Zone = zone;
  // Serials rise in order of creation, which is how GetBlastEffect applies blasts oldest first and
  // does not repeat one that has hit.
  b.Serial = serial_++;
  if (serial_ == 0) serial_ = 1;  // 0 is an object's "none yet"
  b.Flags = flags | BLAST_ACTIVE;
  // Duration: size × 0.667 ms, at least a second (25 times that for smoke), plus a second.
  const float scaled = size * 0.00066666666f * 1000.0f;
  // A size of 600 scales to about 400 ms, is raised to 1000 and ends 2000 ms from now; as a smoke
  // screen it lasts 25000 + 1000 = 26000 ms.
  std::uint32_t duration = std::max<std::uint32_t>(scaled > 0.0f ? static_cast<std::uint32_t>(scaled) : 0u, 1000);
  if (flags & BLAST_SMOKE_SCREEN) duration *= 25;
  b.EndTime = EffectsNow() + duration + 1000;
  // The alarm needs an owner to name as its source and reaches five times the blast's size: 3000
  // units for a size of 600.
  if (owner != nullptr && alert == 1) {
    SphereEventDesc e;
    e.Centre = centre;
    e.Kind = 0;
    e.Duration = 1000;
    e.MaxRadius = size * 5.0f;
    e.Source = owner;
    e.Priority = kSphereEventUrgent;
    SphereEventAdd(e);
  }
  // There is a single flash, so a newer fireball takes it over from an older one and restarts its
  // time.
  if (flags & BLAST_FIREBALL) {
    flashBlast_ = index;
    flashTime_ = kFlashSeconds;
  }
  if (flags & BLAST_DUST) dust_ = BlastDust{true, centre, size, 2500};
  if ((flags & BLAST_NOTIFY) && notify_ != nullptr) notify_(centre);
  next_ = (index + 1) % capacity_;
  if (flags & BLAST_SMOKE_SCREEN) ++smokeCount_;
  // The caller gets a pointer into the pool, good until the blast expires or its slot is taken
  // again; it must not be kept beyond that.
  return &b;
}

namespace {

struct DamageStep {
  Blast* blast;
};

void DamageVisited(CEnvInstance* instance, void* context) {
  Blast& b = *static_cast<DamageStep*>(context)->blast;
  if (!(instance->Flags & INSTF_BREAKABLE)) return;
  // Compares roots, so everything attached to the owner's instance tree is spared and not just the
  // instance itself.
  if ((b.Flags & BLAST_SPARE_OWNER) && b.Owner != nullptr && SameBlastRoot(instance, b.Owner->Instance)) return;
  instance->UpdateBoundingSphere();
  const CSphere& s = instance->GetWorldSphere();
  // Fall-off: (1 - d / (r + size)) × power, d from the instance's centre.
  const float d = effects::Distance(s.Centre, b.Centre);
  // Uses the final size, not the present radius, so the amount for a given distance is the same at
  // each step of the growth. With d 200, sphere radius 100, size 700 and power 80 it is (1 -
  // 200/800) × 80 = 60.
  const float amount = (1.0f - d / (s.Radius + b.Size)) * b.Power;
  if (amount > 0.0f) instance->Damage(amount);
}

// A polygon met by a blast's front, and the spray its surface throws there.
struct SurfaceSpray {
  const CEnvInstance* instance;
  const BspPolygon* polygon;
  const CSurface* surface;
  CVector3 at;
  CVector3 direction;
};

struct SprayStep {
  const Blast* blast;
  float before;  // the radius before this step
  std::vector<SurfaceSpray> sprays;
};

// A face of a surface with impact data, turned towards the blast, whose
// point nearest the centre the front passed in this step: the surface's
// spray there, thrown out along the face's normal.  Each polygon once.
void FindMetSurface(PolygonQuery* query, const BspPolygon* polygon, const float* plane) {
  auto* step = static_cast<SprayStep*>(query->Context);
  if (g_Surfaces == nullptr || query->Instance == nullptr) return;
  const CSurface* surface = g_Surfaces->GetSurface(polygon->SurfaceId);
  if (surface == nullptr || !(surface->Flags & SURF_IMPACT_DATA)) return;
  // The facing and nearest-point tests are done in the instance's own space, where the polygon and
  // its plane are given.
  const CVector3 c = query->LocalSphere.Centre;
  const CVector3 n{plane[0], plane[1], plane[2]};
  // A negative distance means that the centre lies behind the face, which then turns its back to
  // the blast.
  if (effects::Dot(n, c) + plane[3] < 0.0f) return;
  bool inFace = false;
  const CVector3 local = ClosestPointOnPolygon(polygon, plane, c, &inFace);
  CVector3 at{};
  // Back to world space, because the blast's radii are world distances.
  query->Instance->LocalToWorld(-1, local, &at);
  const float d = effects::Distance(at, step->blast->Centre);
  // The band is open below and closed above, so a still point is met in one step and not again in
  // the next. Growing from 300 to 325, a point at exactly 325 sprays now; the following step
  // starts above 325.
  if (!(d > step->before && d <= step->blast->Radius)) return;
  CVector3 normal{};
  query->Instance->RotateToWorld(-1, n, &normal);
  const float length = effects::Length(normal);
  if (!(length > 0.0f)) return;
  // The instance is compared as well as the polygon, so the same polygon reported for two
  // instances sprays on both.
  for (const SurfaceSpray& s : step->sprays)
    if (s.polygon == polygon && s.instance == query->Instance) return;
  step->sprays.push_back({query->Instance, polygon, surface, at, effects::Mul(normal, 1.0f / length)});
}

// How hard the front throws the sprays of the surfaces it reaches: seven
// times the pairs of a surface's spray for a heavy blast and for the last
// tenth of any blast's growth, at three times their speed for a heavy one.
ImpactStrength BlastSprayStrength(const Blast& b) {
  const bool heavy = (b.Flags & BLAST_HEAVY) != 0;
  ImpactStrength strength;
  strength.count = heavy || b.Radius > kBlastSprayLateFraction * b.Size ? kBlastSprayCountFactor : 1.0f;
  strength.speed = heavy ? kBlastSpraySpeedFactor : 1.0f;
  return strength;
}

// The surface sprays of the polygons a damaging blast's front reached since
// the radius `before` (while it grows, with its damage).
void SprayMetSurfaces(const Blast& b, float before) {
  if (g_Environment == nullptr || g_Surfaces == nullptr || g_ParticlePool == nullptr) return;
  // Gathered first: the polygon query must not be re-entered from its callback.
  SprayStep step{&b, before, {}};
  PolygonQuery query;
  query.Callback = &FindMetSurface;
  query.Context = &step;
  CSphere sphere;
  sphere.Set(b.Centre, b.Radius);
  g_Environment->ForEachPolygonInSphere(b.Zone, sphere, &query);
  const ImpactStrength strength = BlastSprayStrength(b);
  for (const SurfaceSpray& s : step.sprays) SpawnSurfaceImpact(*s.surface, s.at, s.direction, s.surface, strength);
}

}  // namespace

// Searches the present radius and not the final size, so things further out are reached as the
// front gets to them. What is already inside is visited again on later steps.
void CExplosionManager::DamageInstances(Blast& b) {
  DamageStep step{&b};
  EffectsForEachInstanceInSphere(b.Zone, b.Centre, b.Radius, &DamageVisited, &step);
  // A glass hook replaces the level's glass set; the two are not both told of the blast.
  if (g_EffectsHooks.ShatterGlassInSphere != nullptr)
    g_EffectsHooks.ShatterGlassInSphere(b.Centre, b.Radius);
  else if (g_Glazier != nullptr)
    g_Glazier->ExplosionHit(b.Centre, b.Radius);
}

void CExplosionManager::ThrowSmoke(const Blast& b, std::uint32_t colour, float lifeMs) {
  if (g_ParticlePool == nullptr) return;
  const bool large = (b.Flags & BLAST_LARGE) != 0;
  CVector3 at = effects::Add(b.Centre, RandomOffset((large ? 0.2f : 0.1f) * b.Radius));
  // Smoke of a large blast starts level with the centre and spreads sideways only.
  if (large) at.y = b.Centre.y;
  CParticle* p = g_ParticlePool->Spawn(at, 6, nullptr);
  if (p == nullptr) return;
  CVector3 dir;
  RandomUnitDirection(&dir);
  p->Velocity = dir;
  // Upward directions come out fastest: 300 for straight up, 60 for level and -180 for straight
  // down, the sign changing where dir.y is -0.25. A smoke screen has 0.3 of that, so 90 at most.
  p->SpeedScale = (2.0f * dir.y + 0.5f) * 100.0f * 1.2f * ((b.Flags & BLAST_SMOKE_SCREEN) ? 0.3f : 1.0f);
  float size = RandomFloatRange(300.0f, 1000.0f) * 1.25f;
  float target = RandomFloatRange(1700.0f, 2400.0f);
  // Neither size may exceed the blast's full diameter, so small blasts get small smoke: for a size
  // of 150 both values are cut to 300.
  size = std::min(size, 2.0f * b.Size);
  target = std::min(target, 2.0f * b.Size);
  p->SetSize(size);
  p->SetTargetSize(target);
  // Worked out from the values the particle holds after the setters, so it must follow them.
  // Growing by 1200 over 3000 ms gives 400 per second; lifeMs must not be zero.
  p->SizeRate = (p->TargetSize - p->Size) * 1000.0f / lifeMs;
  p->SetTimeToLive(static_cast<std::uint32_t>(lifeMs));
  p->Colour = colour;
  p->AlphaScale = static_cast<float>(colour >> 24) / 255.0f;
  p->Flags |= PF_MOVING | PF_GROWING | PF_DECELERATES | PF_COLOURED;
}

void CExplosionManager::ThrowBurningDebris(const Blast& b) {
  if (g_EffectPool == nullptr) return;
  EffectDesc d;
  d.Kind = EFFECT_THROWN;
  d.Start = effects::Add(b.Centre, RandomOffset(20.0f));
  d.Heading = RandomFloatRange(0.0f, 359.0f);
  d.Pitch = RandomFloatRange(10.0f, 50.0f);
  d.Speed = RandomFloatRange(10.0f, 30.0f) * 100.0f;
  d.Flags = EFF_TRAIL;
  // Red and green share one value and blue stays low, which gives a yellow trail of random
  // brightness.
  const float v = RandomFloat(1.0f);
  d.TrailColour[0] = v;
  d.TrailColour[1] = v;
  d.TrailColour[2] = RandomFloat(0.25f);
  d.TrailColour[3] = 0.5f;
  d.OnFrame = &CarryParticle;
  CEffectInstance* e = g_EffectPool->Spawn(d);
  if (e == nullptr) return;
  e->SetTimeLimit(static_cast<std::uint32_t>(RandomFloatRange(0.5f, 1.25f) * 1000.0f));
  // The chunk may have come without a trail; it then flies on with its fire alone.
  if (e->Trail != nullptr) {
    e->Trail->Flags |= TRAILF_ADDITIVE;
    e->Trail->Width = RandomFloatRange(5.0f, 15.0f);
  }
  if (g_ParticlePool != nullptr)
    if (CParticle* fire = g_ParticlePool->Spawn(e->Position, 10, nullptr)) {
      // The fire is given the chunk's own time limit, so it does not outlive its carrier.
      // CarryParticle finds it through the reference stored next.
      fire->SetTimeToLive(e->TimeLimit);
      e->Particle = g_ParticlePool->RefOf(fire);
    }
}

void CExplosionManager::ThrowParticles(Blast& b, float dt) {
  const bool smoke = (b.Flags & BLAST_SMOKE_SCREEN) != 0;
  const bool early = b.Radius < 0.7f * b.Size;
  // Past 70 percent of the size, smoke screens alone go on throwing.
  if (!early && !smoke) return;
  // The pass count follows the frame time: 1/60 s gives 0 and so 2 passes, 0.04 s gives 1 and so
  // 4, 0.07 s gives 2 and so 2 again.
  const int passes = (static_cast<int>(30.0f * dt) & 1) ? 4 : 2;
  const float smokeLife = smoke ? 8000.0f : 3000.0f;
  for (int pass = 0; pass < passes; ++pass) {
    // Fire takes the even passes until 60 percent of the size and leaves the odd ones to smoke. If
    // no particle can be had, the pass is dropped and does not turn into smoke.
    if ((b.Flags & BLAST_FIREBALL) && b.Radius < 0.6f * b.Size && (pass & 1) == 0) {
      if (g_ParticlePool == nullptr) continue;
      CParticle* p = g_ParticlePool->Spawn(effects::Add(b.Centre, RandomOffset(0.1f * b.Radius)), 4, nullptr);
      if (p == nullptr) continue;
      // Upward within 20 to 70 degrees of the horizontal, any yaw.
      const float pitch = RandomFloatRange(20.0f, 70.0f) * kDegToRad;
      const float yaw = RandomFloatRange(0.0f, 360.0f) * kDegToRad;
      p->Velocity = {std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
      // Decelerating at the particle's own rate (1 per second): the fire
      // rises at about 200 units/s for as long as its frames last.
      p->SpeedScale = 200.0f;
      p->Flags |= PF_MOVING | PF_GROWING | PF_DECELERATES;
      continue;
    }
    if (smoke) {
      // Once past the early phase the screen is topped up on one frame in 32. The smoke kinds
      // exclude each other: a screen goes before fire smoke, and fire smoke before grey.
      if (early || (b.FrameCount & 31) == 0) ThrowSmoke(b, Grey(108, 117, 0xC0u - 10u + RandomIntBelow(21)), smokeLife);
    } else if (b.Flags & BLAST_FIRE) {
      if (b.Flags & BLAST_BLACK_SMOKE) {
        ThrowSmoke(b, Grey(10, 19, 0xC0u), smokeLife);
      } else {
        const std::uint32_t r = static_cast<std::uint32_t>(RandomIntRange(139, 149));
        const std::uint32_t g = static_cast<std::uint32_t>(RandomIntRange(130, 140));
        const std::uint32_t bl = static_cast<std::uint32_t>(RandomIntRange(104, 114));
        ThrowSmoke(b, (0xC0u << 24) | (r << 16) | (g << 8) | bl, smokeLife);
      }
    } else if (b.Flags & BLAST_GREY_SMOKE) {
      ThrowSmoke(b, Grey(120, 129, 0xC0u), smokeLife);
    }
  }
  // Stands outside the passes, so at most one burning chunk is thrown per call.
  if (early && (b.Flags & BLAST_BURNING_DEBRIS)) ThrowBurningDebris(b);
}

void CExplosionManager::Update() {
  if (blasts_ == nullptr) return;
  const float dt = EffectsFrameTime();
  const std::uint32_t now = EffectsNow();
  // The flash: range sin(f π) × f × 7000 with f the share of its 1.5 s left.
  if (flashTime_ >= 0.0f) {
    flashTime_ -= dt;
    // Null once the flash's blast has expired; the light is then no longer moved, but its time
    // still runs down.
    const Blast* fb = flashBlast_ >= 0 ? &blasts_[flashBlast_] : nullptr;
    if (flashTime_ >= 0.0f && fb != nullptr) {
      // The range starts near zero since sin(π) is 0, swells and dies away again: with 0.75 s left
      // f is 0.5 and the range is 1 × 0.5 × 7000 = 3500.
      const float f = flashTime_ / kFlashSeconds;
      if (GetWorldServices().FlashLight != nullptr)
        GetWorldServices().FlashLight(true, fb->Centre, std::sin(f * kPi) * f * kFlashRange, kFlashColour);
      flashLit_ = true;
    }
  }
  // The lit flag makes this a single call when the time runs out, not one on each later frame.
  if (flashTime_ < 0.0f && flashLit_) {
    if (GetWorldServices().FlashLight != nullptr) GetWorldServices().FlashLight(false, {}, 0.0f, 0);
    flashLit_ = false;
  }
  bool large = false;
  for (int i = 0; i < capacity_; ++i) {
    Blast& b = blasts_[i];
    if (!(b.Flags & BLAST_ACTIVE)) continue;
    if (now > b.EndTime) {
      if ((b.Flags & BLAST_SMOKE_SCREEN) && smokeCount_ > 0) --smokeCount_;
      // The slot may soon hold another blast, and the flash must not jump to that one's centre.
      if (flashBlast_ == i) flashBlast_ = -1;
      b = Blast{};
      continue;
    }
    ++b.FrameCount;
    if (b.Radius < b.Size) {
      const float before = b.Radius;
      b.Radius += kBlastGrowth * dt;
      if (b.Radius <= b.Size) {
        if (b.Flags & BLAST_DAMAGING) {
          // An instance this step breaks may start a blast of its own, which,
          // with every slot in use, takes this blast's slot: the step goes on
          // with the blast as it was when it began.
          Blast stepping = b;
          DamageInstances(stepping);
          SprayMetSurfaces(stepping, before);
        }
      } else {
        b.Radius = b.Size;
      }
    }
    // A large blast's own particles are already thrown at the large scale,
    // from its first frame on.
    if (b.Flags & BLAST_LARGE) {
      large = true;
      if (g_ParticlePool != nullptr) g_ParticlePool->SetSizeScale(1.75f);
    }
    ThrowParticles(b, dt);
    // The subtraction is unsigned but cannot wrap, since a blast whose end has passed was retired
    // above.
    if ((b.Flags & BLAST_LATE_SMOKE) && b.EndTime - now < kLateSmokeMs)
      ThrowSmoke(b, Grey(108, 117, 0xC0u), 3000.0f);
  }
  // The scale belongs to the whole pool, so it is settled after the loop: one active large blast
  // keeps it at 1.75, and it returns to 1 when none is left.
  if (g_ParticlePool != nullptr) g_ParticlePool->SetSizeScale(large ? 1.75f : 1.0f);
}

// Applies the blasts the object has not yet felt. The front's present radius is not looked at: a
// blast counts with its full size from its first frame.
void CExplosionManager::GetBlastEffect(CHLO* object, const CVector3* eye) {
  if (blasts_ == nullptr || object == nullptr || object->Instance == nullptr) return;
  CVector3 at;
  object->Instance->GetPosition(&at);
  // Serials compare by their difference, so that the count may wrap.
  const auto newer = [](std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) > 0; };
  const std::uint32_t need = BLAST_ACTIVE | BLAST_DAMAGING | BLAST_HITS_OBJECTS;
  // The blasts newer than the last one applied, oldest first: each pass takes
  // the oldest blast newer than the one before it.
  std::uint32_t after = object->LastBlastSerial;
  // A remembered serial of 0 means that no blast has hit the object yet, so the first pass has no
  // lower limit.
  bool bounded = after != 0;
  for (;;) {
    Blast* next = nullptr;
    for (int i = 0; i < capacity_; ++i) {
      Blast& b = blasts_[i];
      if ((b.Flags & need) != need || b.Source == object) continue;
      if (bounded && !newer(b.Serial, after)) continue;
      if (next == nullptr || newer(next->Serial, b.Serial)) next = &b;
    }
    if (next == nullptr) return;
    Blast& b = *next;
    // Moved on before any of the rejections below, so the loop always advances and ends. A
    // rejected blast is not stored in the object, and is therefore tried again on the next call
    // unless a newer one has hit by then.
    after = b.Serial;
    bounded = true;
    const float d = effects::Distance(at, b.Centre);
    if (!(d < b.Size)) continue;
    object->Instance->UpdateBoundingSphere();
    const CSphere& s = object->Instance->GetWorldSphere();
    const float reach = b.Size + s.Radius;
    const float centres = effects::Distance(s.Centre, b.Centre);
    if (centres * centres > reach * reach + 0.0001f) continue;
    float factor = 1.0f;
    // A null eye skips the line test and the object takes the full amount.
    if (eye != nullptr && !EffectsLineOfSight(b.Zone, b.Centre, *eye, kLineOfSightMask, nullptr, nullptr))
      factor = kBlockedFactor;
    // With centres 200 apart, a reach of 1000 and power 200 this is 160 in the clear and 32 when
    // blocked. The first is above 0.75 × 200 = 150 and is offered as a lethal hit; blocked damage
    // stays below that share.
    const float damage = (1.0f - centres / reach) * b.Power * factor;
    // Remembered before the object reacts, so that a hit that ends in a
    // lethal one is not repeated on the next frame either.
    object->LastBlastSerial = b.Serial;
    // When LethalHit returns zero the same damage goes on to the object as an ordinary hit.
    if (damage > kLethalShare * b.Power && object->LethalHit(damage, 0, b.Owner)) continue;
    CVector3 dir = effects::Sub(at, b.Centre);
    const float len = effects::Length(dir);
    // An object exactly at the centre has no direction of its own and is pushed straight up.
    dir = len > 0.0f ? effects::Mul(dir, 1.0f / len) : CVector3{0.0f, 1.0f, 0.0f};
    object->Hit(dir, damage, b.Owner);
  }
}

// Returns 1 for a clear line and 0 for a blocked one, as the world's line test does. The outer 30
// percent of a screen's radius does not block.
int CExplosionManager::SmokeBlocksLine(const CVector3& from, const CVector3& to) const {
  if (blasts_ == nullptr) return 1;
  for (int i = 0; i < capacity_; ++i) {
    const Blast& b = blasts_[i];
    if ((b.Flags & (BLAST_ACTIVE | BLAST_SMOKE_SCREEN)) != (BLAST_ACTIVE | BLAST_SMOKE_SCREEN)) continue;
    const float r = 0.7f * b.Radius;
    const CVector3 ab = effects::Sub(to, from);
    const float len2 = effects::LengthSq(ab);
    float s = 0.0f;
    // Clamping keeps the nearest point on the segment. From x = 0 to 1000 with a screen at x =
    // 1200, s is cut from 1.2 to 1 and the distance is 200, which a radius of 300 blocks because
    // 0.7 × 300 = 210. A line of no length is tested at its start.
    if (len2 > 0.0f) s = std::clamp(effects::Dot(effects::Sub(b.Centre, from), ab) / len2, 0.0f, 1.0f);
    if (effects::DistanceSq(effects::Add(from, effects::Mul(ab, s)), b.Centre) < r * r) return 0;
  }
  return 1;
}

void SpawnDebris(const CVector3& centre, float radius, float density) {
  if (g_ParticlePool == nullptr) return;
  // The count grows with the area of the circle, and the loop rounds it up: radius 300 and density
  // 1 give about 2.83, so three pieces.
  float n = radius * radius * 0.00031415926f * density * 0.1f;
  while (n > 0.0f) {
    n -= 1.0f;
    const float a = RandomFloatRange(-kPi, kPi);
    // Drawing the distance evenly, not by area, puts more pieces near the centre. Those further
    // out start lower, by a tenth of their distance.
    const float r = RandomFloat(radius);
    g_ParticlePool->Spawn(CVector3{centre.x + std::sin(a) * r, centre.y - 0.1f * r, centre.z + std::cos(a) * r}, 11,
                          nullptr);
  }
}

// --- world pause -------------------------------------------------------------------------

void SetGamePaused(int pause, std::uint32_t flags) {
  CTimer* game = g_EffectsHooks.GameClock;
  CTimer* real = g_EffectsHooks.RealClock;
  // Without a game clock nothing happens, and the paused state does not change either.
  if (game == nullptr) return;
  const bool want = pause != 0;
  if (want && !g_paused) {
    // Bit 0 leaves the game clock out and bit 1 the real clock. Both bits are read again on
    // resuming, so the same flags should be passed then, or a stopped clock stays stopped.
    if (!(flags & 0x1) && game->IsRunning()) game->SetRunning(0);
    if (!(flags & 0x2) && real != nullptr && real->IsRunning()) real->SetRunning(0);
    if (flags & 0x4) {
      const int state = g_EffectsHooks.OverlayState != nullptr ? g_EffectsHooks.OverlayState() : 0;
      // An overlay on its way out counts as down and is toggled back up.
      g_overlayWasUp = state == 1 || state == 2;
      if (!g_overlayWasUp && g_EffectsHooks.OverlayToggle != nullptr) g_EffectsHooks.OverlayToggle();
    } else {
      g_overlayWasUp = true;  // not ours to take away on resuming
    }
    if (GetWorldServices().SoundPaused != nullptr) GetWorldServices().SoundPaused(true);
  } else if (!want && g_paused) {
    if (!g_overlayWasUp && g_EffectsHooks.OverlayState != nullptr) {
      // The state is read afresh, because the overlay may have gone during the pause and a toggle
      // would then bring it back.
      const int state = g_EffectsHooks.OverlayState();
      if ((state == 1 || state == 2) && g_EffectsHooks.OverlayToggle != nullptr) g_EffectsHooks.OverlayToggle();
    }
    if (GetWorldServices().SoundPaused != nullptr) GetWorldServices().SoundPaused(false);
    if (!(flags & 0x1)) game->SetRunning(1);
    if (!(flags & 0x2) && real != nullptr) real->SetRunning(1);
  }
  g_paused = want;
}

bool IsGamePaused() { return g_paused; }

// Forgets the pause without starting a clock, toggling the overlay or telling the sound.
void ResetWorldPause() {
  g_paused = false;
  g_overlayWasUp = false;
}

// Makes each side hostile to all others but not to itself.
void ResetSideHostility() {
  for (int a = 0; a < kSides; ++a)
    for (int b = 0; b < kSides; ++b) g_SideHostility[a][b] = a != b ? 1u : 0u;
}

// Four directions for each of three parts, in the order front, back, left, right: 5 gives
// "#HR_PROPULSIONBACK". Callers must expect null for an index outside 0 to 11.
const char* GetHitRegionName(int i) {
  static const char* const kNames[12] = {
      "#HR_BODYFRONT",       "#HR_BODYBACK",       "#HR_BODYLEFT",       "#HR_BODYRIGHT",
      "#HR_PROPULSIONFRONT", "#HR_PROPULSIONBACK", "#HR_PROPULSIONLEFT", "#HR_PROPULSIONRIGHT",
      "#HR_WEAPONFRONT",     "#HR_WEAPONBACK",     "#HR_WEAPONLEFT",     "#HR_WEAPONRIGHT"};
  return i >= 0 && i < 12 ? kNames[i] : nullptr;
}
