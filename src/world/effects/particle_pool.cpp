/*
 * Keeps a fixed array of particles and carries each one from spawn to release. CreatePools places
 * the array in a linear buffer. Spawn hands slots out in ring order, overwriting older particles
 * that are not protected. Update, meant for once a frame, moves, ages and animates what is in use
 * and marks finished particles dying; the following Update frees them. Render passes sprites and
 * meshes on through g_EffectsHooks. The live count must equal the number of slots that are not
 * free, because both loops stop once they have met that many. Each slot's generation number lets a
 * ParticleRef notice that its particle has gone.
 */
#include "world/effects/particle_pool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "foundation/system/frame_counters.h"
#include "foundation/byte_reader.h"
#include "foundation/maths/random_tables.h"
#include "foundation/memory/linear_buffer.h"
#include "foundation/time/timer.h"
#include "world/effects/effects_hooks.h"
#include "world/regions/region.h"
#include "world/effects/effects_math.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "world/timing/timed_callback_list.h"

using effects::kPi;

CParticlePool* g_ParticlePool = nullptr;

namespace {

// Units per second squared, taken from the y velocity of particles with PF_GRAVITY.
constexpr float kGravity = 980.0f;

// Turns a 0 to 255 value into a colour byte, dropping the fraction: 76.5 gives 76. Clamping keeps
// a bright channel from spilling into its neighbour when the bytes are shifted together. The
// negated test also sends NaN to 0, which a plain v <= 0 would let through to the cast.
std::uint32_t ChannelByte(float v) {
  if (!(v > 0.0f)) return 0;
  return v >= 255.0f ? 255u : static_cast<std::uint32_t>(v);
}

// Age as a fraction of the lifetime, at most 1; 1 for a lifetime of 0.
float AgeFraction(const CParticle& p, std::uint32_t now) {
  if (p.Lifetime == 0) return 1.0f;
  const float t = static_cast<float>(now - p.SpawnTime) / static_cast<float>(p.Lifetime);
  return std::min(1.0f, t);
}

// Stands in for the mesh pointer in a saved game, since a pointer means nothing in the next run.
// The object name's hash is preferred, the other hash serves when it is 0, and 0 means no mesh.
// LoadAll looks the number up in the environment.
std::uint32_t MeshId(const CEnvObject* mesh) {
  if (mesh == nullptr) return 0;
  return mesh->ObjectNameHash != 0 ? mesh->ObjectNameHash : mesh->NameHash;
}

}  // namespace

// --- particle setters ------------------------------------------------------------

void CParticle::SetSize(float size) {
  // Size is a percentage, and the stored value already includes the pool's scale: with a scale of
  // 0.5, a size of 60 is stored as 30. Code that copies a stored Size must therefore assign it
  // directly, or the scale is applied twice.
  Size = size;
  if (size != 100.0f) Flags |= PF_SCALED;
  if (Pool != nullptr) Size *= Pool->GetSizeScale();
}

// Scaled in the same way as SetSize, so that the growth step in Update compares two sizes of the
// same measure.
void CParticle::SetTargetSize(float size) { TargetSize = size * (Pool != nullptr ? Pool->GetSizeScale() : 1.0f); }

// Counts from now, not from the spawn, so a call on an old particle gives it the full time again.
// The time comes from the pool's clock because Update subtracts SpawnTime from that clock. Passing
// 0 does not clear PF_TIMED; the general age limit then still applies.
void CParticle::SetTimeToLive(std::uint32_t ms) {
  Lifetime = ms;
  if (ms != 0) Flags |= PF_TIMED;
  SpawnTime = Pool != nullptr ? Pool->ClockNow() : EffectsNow();
}

// --- pool -------------------------------------------------------------------------

CParticlePool::CParticlePool(const ParticleType* types, std::uint32_t bytes, const CTimer* clock)
    : types_(types != nullptr ? types : g_ParticleTypes),
      clock_(clock),
      capacity_(static_cast<int>(bytes / kParticleBudgetBytes)) {}

std::uint32_t CParticlePool::ClockNow() const { return Now(); }
std::uint32_t CParticlePool::Now() const { return clock_ != nullptr ? clock_->GetGameTime() : 0u; }
float CParticlePool::FrameTime() const { return clock_ != nullptr ? clock_->GetFrameTime() : 0.0f; }
// A pool without a clock counts as stopped, which makes Render keep drawing its dying particles.
bool CParticlePool::ClockStopped() const { return clock_ == nullptr || !clock_->IsRunning(); }

// Returns false, leaving the pool without slots, when there is no buffer, no capacity or not
// enough room. Spawn, Update, Render and SaveAll test for that state and do nothing. The final
// ResetAll gives each slot its pool pointer, which the particle setters need for scale and clock.
bool CParticlePool::CreatePools(CLinearBuffer* buffer) {
  particles_ = nullptr;
  if (buffer == nullptr || capacity_ <= 0) return false;
  void* memory = buffer->Alloc(static_cast<std::uint32_t>(capacity_) * sizeof(CParticle), 4);
  if (memory == nullptr) return false;
  particles_ = static_cast<CParticle*>(memory);
  for (int i = 0; i < capacity_; ++i) new (&particles_[i]) CParticle();
  ResetAll();
  return true;
}

// The memory belongs to the linear buffer, so the pool merely lets go of it. Particle pointers
// held elsewhere are not told.
void CParticlePool::FreePools() { particles_ = nullptr; }

void CParticlePool::ResetAll() {
  if (particles_ != nullptr) {
    for (int i = 0; i < capacity_; ++i) {
      CParticle& p = particles_[i];
      p.State = PARTICLE_FREE;
      p.Flags = 0;
      p.Pool = this;
      // Stepping the generation makes references taken before the reset fail in Resolve, even
      // after the slot has been filled again.
      ++p.Generation;
    }
  }
  next_ = 0;
  live_ = 0;
  inUse_ = 0;
  sizeScale_ = 1.0f;
}

int CParticlePool::IndexOf(const CParticle* particle) const {
  if (particle == nullptr || particles_ == nullptr) return -1;
  // By address: a pointer into the middle of a slot names no slot.
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(particles_);
  // Compared as integers because the pointer may come from outside the array, where comparing or
  // subtracting pointers is not defined by the language.
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(particle);
  if (at < first) return -1;
  const std::uintptr_t offset = at - first;
  if (offset % sizeof(CParticle) != 0) return -1;
  const std::uintptr_t index = offset / sizeof(CParticle);
  return index < static_cast<std::uintptr_t>(capacity_) ? static_cast<int>(index) : -1;
}

// A pointer that names no slot gives a default reference instead of an error.
ParticleRef CParticlePool::RefOf(const CParticle* particle) const {
  ParticleRef ref;
  const int i = IndexOf(particle);
  if (i < 0) return ref;
  ref.Index = i;
  ref.Generation = particle->Generation;
  return ref;
}

// Returns the particle if the slot still holds the one the reference was made for. A reference
// made at generation 5 fails once Free has raised it to 6, and still fails when the next Spawn
// makes it 7. A dying particle still resolves until Update frees it.
CParticle* CParticlePool::Resolve(const ParticleRef& ref) {
  CParticle* p = GetParticle(ref.Index);
  if (p == nullptr || p->Generation != ref.Generation || p->State == PARTICLE_FREE) return nullptr;
  return p;
}

// Leaves the live count to the caller, which must lower it by one. Clearing the flags also drops
// PF_PROTECTED, so Spawn can take the slot again.
void CParticlePool::Free(CParticle& p) {
  p.State = PARTICLE_FREE;
  p.Flags = 0;
  ++p.Generation;
}

void CParticlePool::ApplyTypeDefaults(CParticle& p, int type) {
  const ParticleType& t = types_[type];
  p.Flags = t.Flags;
  // Types with this flag take just their flags; the remaining fields keep what the slot held
  // before.
  if (p.Flags & 0x80) return;
  p.Colour = effects::PackArgb(t.Alpha, t.Red, t.Green, t.Blue);
  p.Velocity = {0.0f, 0.0f, 0.0f};
  p.Rotation = {0.0f, 0.0f, 0.0f};
  p.AngularVelocity = {0.0f, 0.0f, 0.0f};
  p.SpeedScale = 1.0f;
  p.Deceleration = 1.0f;
  p.AlphaScale = t.Alpha;
  p.AlphaStart = t.AlphaStart;
  p.SetSize(t.Size);
  p.SetTargetSize(t.Size);
  p.SizeRate = t.SizeRate;
  // Set even for types that do not grow: with a SizeRate of 0 the first Update puts Size on
  // TargetSize and clears the flag.
  p.Flags |= PF_GROWING;
  p.RenderMode = t.RenderMode;
  p.Lifetime = t.Lifetime;
  if (t.Lifetime != 0) p.Flags |= PF_TIMED;
  p.Angle = (p.Flags & PF_RANDOM_ANGLE) ? static_cast<float>(RandomIntBelow(360)) : 0.0f;
  if (p.Flags & PF_RANDOM_SPIN) p.Spin = RandomFloatRange(-30.0f, 30.0f);
}

// Takes the first unprotected slot from next_ onwards, whether it is free or holds a living
// particle, so a full ring loses its older particles instead of refusing new ones. Returns null
// without memory, for an unknown type, or when each slot tried is protected. Callers must check
// for null and should keep a ParticleRef, not the pointer, beyond the current frame.
CParticle* CParticlePool::Spawn(const CVector3& position, int type, CEnvObject* mesh) {
  if (particles_ == nullptr) return nullptr;
  if (type < 0 || type >= kParticleTypeCount) return nullptr;
  const std::uint32_t now = Now();
  // A full pool is searched once per frame: later spawns of that frame are refused at once.
  if (refusedStamp_ >= 0 && static_cast<std::uint32_t>(refusedStamp_) == now) {
    ++refusedCount_;
    return nullptr;
  }
  int index = next_;
  int steps = 0;
  while (particles_[index].Flags & PF_PROTECTED) {
    if (++steps >= capacity_) {
      refusedStamp_ = now;
      ++refusedCount_;
      return nullptr;
    }
    // Slot 0 is only ever a start index; the search cycles through 1 .. capacity - 1.
    index = capacity_ > 1 ? index % (capacity_ - 1) + 1 : index;
  }
  refusedStamp_ = -1;
  refusedCount_ = 0;

  CParticle& p = particles_[index];
  // Must be read before State is set below. Overwriting a particle in use leaves the live count as
  // it is; counting it again would make Update and Render search for slots that do not exist.
  const bool wasFree = p.State == PARTICLE_FREE;
  ++p.Generation;
  p.Pool = this;
  p.Type = static_cast<std::uint32_t>(type);
  p.Position = position;
  p.PreviousPosition = position;
  p.Spin = 0.0f;
  ApplyTypeDefaults(p, type);
  p.Mesh = mesh;
  if (wasFree) ++live_;
  p.State = PARTICLE_ALIVE;
  p.Drawn = 0;
  if (p.RenderMode == PARTICLE_BILLBOARD) {
    const ParticleType& t = types_[type];
    p.Frame = 0.0f;
    if (p.Flags & PF_ANIMATED) {
      p.FrameRate = 30;
      // Both ends count: first frame 4 and last frame 11 make 8 frames.
      p.FrameCount = t.LastFrame - t.FirstFrame + 1;
    } else {
      p.FrameCount = 1;
    }
  }
  next_ = index + 1 >= capacity_ ? 0 : index + 1;
  p.SpawnTime = now;
  return &p;
}

CParticle* CParticlePool::SpawnSmoke(const CVector3& position, float size, std::uint32_t ms) {
  CParticle* p = Spawn(position, 2, nullptr);
  if (p == nullptr) return nullptr;
  p->SetSize(size);
  // With size and target equal, growth ends at the first Update, so the puff keeps its size
  // whatever the type's rate.
  p->SetTargetSize(size);
  p->Lifetime = ms;
  if (ms != 0) p->Flags |= PF_TIMED;
  // Zero is also where the grey pulse of type 2 begins, so nothing flashes up before the first
  // Update sets the colour.
  p->Colour = 0;
  p->AlphaScale = 0.0f;
  p->Flags |= PF_COLOURED;
  return p;
}

int CParticlePool::SpawnBurstCube(const CVector3& centre, float half, int count, int type) {
  return SpawnBurstBox(centre, half, half, half, count, type);
}

// Spawns nothing when the visibility hook rejects a sphere around the centre whose radius is the
// largest half extent; without a hook the burst is treated as visible. A single particle goes
// exactly to the centre, more are scattered at random in the box, and a count of 0 or less spawns
// none.
int CParticlePool::SpawnBurstBox(const CVector3& centre, float hx, float hy, float hz, int count, int type) {
  burstCentre_ = centre;
  burstRadius_ = std::max(hx, std::max(hy, hz));
  if (g_EffectsHooks.SphereVisible != nullptr && !g_EffectsHooks.SphereVisible(centre, burstRadius_)) return 0;
  if (count == 1) {
    Spawn(centre, type, nullptr);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    const CVector3 at{centre.x + RandomFloatRange(-hx, hx), centre.y + RandomFloatRange(-hy, hy),
                      centre.z + RandomFloatRange(-hz, hz)};
    Spawn(at, type, nullptr);
  }
  return 0;
}

int CParticlePool::SpawnBurstSphere(const CVector3& centre, float radius, int count, int type) {
  burstCentre_ = centre;
  burstRadius_ = radius;
  if (g_EffectsHooks.SphereVisible != nullptr && !g_EffectsHooks.SphereVisible(centre, radius)) return 0;
  if (count == 1) {
    Spawn(centre, type, nullptr);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    // A height h in [-r0, r0] and an angle a on the circle of radius sqrt(r0² - h²).
    const float r0 = RandomFloat(radius);
    // A height taken evenly along the axis spreads points evenly over the sphere of radius r0.
    // With r0 = 5 and h = 3, the circle has radius 4. As r0 itself is taken evenly, the burst is
    // denser towards its centre.
    const float h = r0 - RandomFloat(2.0f * r0);
    const float a = RandomFloat(2.0f * kPi);
    // Rounding can make the difference slightly negative near the poles, and the square root would
    // then give NaN.
    const float rho = std::sqrt(std::max(0.0f, r0 * r0 - h * h));
    Spawn(CVector3{centre.x + std::cos(a) * rho, centre.y + std::sin(a) * rho, centre.z + h}, type, nullptr);
  }
  return 0;
}

namespace {

// Timed callback of a rain: params[0] type, params[1] region id.
void RainCallback(TimedCallbackEntry* entry) {
  if (g_ParticlePool == nullptr || g_EffectsHooks.FindRegionById == nullptr) return;
  // The region is found again by its number at each call, so a rain whose region is no longer
  // found spawns nothing instead of following an old pointer.
  CRegion* region = g_EffectsHooks.FindRegionById(static_cast<int>(entry->params[1]));
  CVector3 at{};
  if (region == nullptr) return;
  if (g_EffectsHooks.RegionRandomPoint != nullptr) {
    if (!g_EffectsHooks.RegionRandomPoint(region, &at)) return;
  } else {
    region->RandomPoint(&at);
  }
  g_ParticlePool->Spawn(at, static_cast<int>(entry->params[0]), nullptr);
}

}  // namespace

// Posts timed callbacks that each drop one particle at a random point of the region per call.
// Returns false, posting nothing, for a duration under 200, an interval that is not positive, an
// unknown type, or missing hooks or region. The repeat argument does not prolong the rain: both
// forms expire, and it adds just the right to overwrite when the list is full.
bool CParticlePool::RainInRegion(CRegion* region, std::uint32_t duration, int interval, int type, bool repeat,
                                 std::uint32_t start) {
  if (duration < 200 || interval <= 0 || region == nullptr || g_EffectsHooks.TimedCallbacks == nullptr ||
      g_EffectsHooks.RegionId == nullptr || type < 0 || type >= kParticleTypeCount)
    return false;
  float n = static_cast<float>(duration) / static_cast<float>(interval);
  if (n < 1.0f) n = 1.0f;
  TimedCallbackRequest request;
  request.callback = &RainCallback;
  request.interval = static_cast<std::uint32_t>(interval);
  request.lifetime = duration;
  request.delay = start;
  request.flags = repeat ? (TCF_EXPIRES | TCF_OVERWRITE_WHEN_FULL) : TCF_EXPIRES;
  request.params[0] = static_cast<std::uint32_t>(type);
  request.params[1] = static_cast<std::uint32_t>(g_EffectsHooks.RegionId(region));
  const int repeatCount = static_cast<int>(n);
  // Sparse rain is thickened with copies, each started at a random delay
  // (a single copy too).
  const bool sparse = n < 33.333f;
  // A duration of 1000 with an interval of 100 gives n = 10 and so 3 copies, about 30 drops
  // instead of 10. As n is at least 1 there are at most 33 copies, and below the limit the
  // quotient stays above 1, so at least one is posted.
  const int copies = sparse ? static_cast<int>(33.333f / n) : 1;
  for (int i = 0; i < copies; ++i) {
    TimedCallbackRequest copy = request;
    if (sparse && repeatCount > 0) copy.delay = start + static_cast<std::uint32_t>(RandomIntBelow(repeatCount));
    g_EffectsHooks.TimedCallbacks->Post(copy);
  }
  return true;
}

// Runs after movement and ageing but before the spin, animation, fade and growth steps of Update,
// so for a sprite those can still change the colour, frame or size set here.
void CParticlePool::RunTypeBehaviour(CParticle& p, float dt, std::uint32_t now) {
  switch (p.Type) {
    case 0: {  // flash: yellow fading to nothing
      const float t = AgeFraction(p, now);
      // Red and green fall from 76 to 0 over the lifetime, while alpha stays at 255 and blue at
      // 0x4C.
      const std::uint32_t v = ChannelByte((1.0f - t) * 0.3f * 255.0f);
      p.Colour = g_EffectsHooks.NightVision ? 0xFFFFFFFFu : (0xFFu << 24) | (v << 16) | (v << 8) | 0x4Cu;
      break;
    }
    case 2: {  // grey pulse
      const float t = AgeFraction(p, now);
      // Rises from 0 to 168 at half the lifetime and sinks back to 0, in alpha and colour alike.
      const std::uint32_t v = ChannelByte(std::sin(t * kPi) * 0.66f * 255.0f);
      p.Colour = (v << 24) | (v << 16) | (v << 8) | v;
      break;
    }
    case 3: {  // red glow
      const float t = AgeFraction(p, now);
      // Peaks at 0.5 halfway through the lifetime: alpha and red reach 127, green and blue 31.
      const float s = std::sin(t * kPi) * 0.5f;
      if (g_EffectsHooks.NightVision) {
        const std::uint32_t g = ChannelByte(s * 255.0f);
        p.Colour = (g << 24) | (g << 16) | (g << 8) | g;
      } else {
        const std::uint32_t a = ChannelByte(s * 255.0f);
        const std::uint32_t q = ChannelByte(s * 0.25f * 255.0f);
        p.Colour = (a << 24) | (a << 16) | (q << 8) | q;
      }
      break;
    }
    case 5:  // slows to a stop
      if (p.SpeedScale > 0.0f) {
        p.SpeedScale -= 150.0f * dt;
        if (p.SpeedScale < 0.0f) {
          // Stopping at 0 keeps the particle from travelling backwards along its velocity.
          p.SpeedScale = 0.0f;
          p.Velocity = {0.0f, 0.0f, 0.0f};
        }
      }
      break;
    case 11:
    case 12: {  // smoke trail: uneven animation, and now and then a shrinking child puff
      // Together with the next line this adds 0 to 6.25 frames per second on top of the normal
      // animation step in Update. At the usual 25, the puff plays at a changing rate between 25
      // and 31.25.
      p.Frame -= 25.0f * dt;
      p.Frame += RandomFloatRange(1.0f, 1.25f) * 25.0f * dt;
      if (p.Type == 11) {
        p.Size += RandomFloatRange(-1.0f, 1.0f) * 500.0f * dt;
        if (p.Size < 100.0f) p.Size = 100.0f;
      }
      // Children make no children of their own, so one trail particle cannot fill the pool with a
      // growing chain.
      if (p.Flags & PF_TRAIL_CHILD) break;
      if ((RandomInt() & 31) != 0) break;
      const std::uint32_t age = now - p.SpawnTime;
      // The first test guards the subtraction in the second, which would wrap to a huge unsigned
      // number for an age past the lifetime. A parent with 400 ms or less to go makes no child.
      if (p.Lifetime <= age || p.Lifetime - age <= 400) break;
      // With 600 ms left the child lives between 300 and 600 ms; with 5000 left, between 500 and
      // 1000.
      const std::uint32_t rest = std::min<std::uint32_t>(p.Lifetime - age, 1000);
      const std::uint32_t life = static_cast<std::uint32_t>(
          RandomIntRange(static_cast<int>(rest / 2), static_cast<int>(rest)));
      // Copy what the child takes first: the ring may hand out this very slot.
      const CVector3 at = p.Position;
      const float size = p.Size;
      const std::uint32_t colour = p.Colour;
      const int type = static_cast<int>(p.Type);
      CParticle* child = Spawn(at, type, nullptr);
      if (child == nullptr || life == 0) break;
      child->Lifetime = life;
      child->Flags |= PF_TIMED;
      // Assigned directly because the parent's size already contains the pool's scale.
      child->Size = size;
      child->TargetSize = size * 0.1f;
      // Chosen so that the child reaches a tenth of its size just as its life ends: size 200 and
      // life 500 ms give (20 - 200) * 1000 / 500 = -360 percent per second.
      child->SizeRate = (child->TargetSize - size) * 1000.0f / static_cast<float>(life);
      child->Colour = colour;
      child->AlphaScale = static_cast<float>(colour >> 24) / 255.0f;
      child->Flags |= 0x202000u;
      break;
    }
    default:
      break;
  }
}

void CParticlePool::Update() {
  frameTime_ = FrameTime();
  if (particles_ == nullptr) return;
  const float dt = frameTime_;
  const std::uint32_t now = Now();
  // Taken before the loop because a trail particle may spawn a child during it and raise the live
  // count.
  const int toSee = live_;
  int seen = 0;
  int inUse = 0;
  for (int i = 0; i < capacity_ && seen < toSee; ++i) {
    CParticle& p = particles_[i];
    if (p.State == PARTICLE_FREE) continue;
    ++seen;
    ++inUse;
    if (p.State == PARTICLE_DYING) {
      // Dying lasts from the Update that marks the particle to the next one, so references to it
      // still resolve in between.
      Free(p);
      --live_;
      continue;
    }
    if (p.State != PARTICLE_ALIVE) continue;
    CountDebug(DEBUG_PARTICLES);

    if (p.Flags & PF_GRAVITY) {
      // Changes the velocity alone; without PF_MOVING the particle stays where it is.
      p.Velocity.y -= kGravity * dt;
    } else if (p.Flags & PF_JITTER) {
      // The range leans downwards: its middle is -0.05, a slow sinking of about 2.5 units per
      // second squared.
      const float jy = RandomFloatRange(-1.0f, 0.9f);
      const float jx = RandomFloatRange(-0.4f, 0.4f);
      const float jz = RandomFloatRange(-0.4f, 0.4f);
      p.Velocity.x += jx * 50.0f * dt;
      p.Velocity.y += jy * 50.0f * dt;
      p.Velocity.z += jz * 50.0f * dt;
    }
    if (p.Flags & PF_MOVING) {
      p.PreviousPosition = p.Position;
      const float k = p.SpeedScale * dt;
      p.Position.x += p.Velocity.x * k;
      p.Position.y += p.Velocity.y * k;
      p.Position.z += p.Velocity.z * k;
      // SpeedScale falls in a straight line: from 1 with a deceleration of 1 the particle stands
      // still after one second. Velocity keeps its value.
      if (p.Flags & PF_DECELERATES) p.SpeedScale = std::max(0.0f, p.SpeedScale - p.Deceleration * dt);
    }
    if (p.Flags & PF_SPINNING) {
      p.Rotation.x += p.AngularVelocity.x * dt;
      p.Rotation.y += p.AngularVelocity.y * dt;
      p.Rotation.z += p.AngularVelocity.z * dt;
    }
    // Unsigned, so the age stays right when the millisecond clock wraps. A SpawnTime later than
    // now would give a huge age and end a timed particle at once.
    const std::uint32_t age = now - p.SpawnTime;
    // A lifetime of 0 sets no limit of its own; the age limit still holds.
    if ((p.Flags & PF_TIMED) && ((p.Lifetime != 0 && age >= p.Lifetime) || age > kParticleMaxAgeMs))
      p.State = PARTICLE_DYING;
    RunTypeBehaviour(p, dt, now);
    // Mesh particles stop here: the spin, animation, fade and growth below are for sprites, and
    // Render works out a mesh's fade itself.
    if (p.State != PARTICLE_ALIVE || p.RenderMode != PARTICLE_BILLBOARD) continue;

    if (p.Flags & PF_RANDOM_SPIN) {
      float spin = p.Spin + RandomFloatRange(-180.0f, 180.0f) * dt;
      // The damping is applied again at each Update and grows with age, so the wobble dies out
      // towards the end of the life.
      if ((p.Flags & PF_TIMED) && p.Lifetime != 0)
        spin *= 1.0f - std::min(1.0f, static_cast<float>(age) / static_cast<float>(p.Lifetime));
      p.Spin = spin;
      p.Angle += p.Spin * dt;
    }
    if (p.Flags & PF_ANIMATED) {
      p.Frame += ((p.Flags & PF_SLOW_ANIMATION) ? 10.0f : 25.0f) * dt;
      if (p.Frame >= static_cast<float>(p.FrameCount)) {
        if (p.Flags & PF_LOOPING) {
          p.Frame = 0.0f;
        } else {
          // Render still draws dying particles while the clock is stopped, so the frame is brought
          // back into the type's range: with 8 frames, 8.3 becomes 7.3 and shows the last one.
          if (p.Frame != 0.0f) p.Frame -= 1.0f;
          p.State = PARTICLE_DYING;
        }
      }
    }
    if ((p.Flags & PF_FADING) && p.Lifetime != 0) {
      // An AlphaStart above 1 holds the particle at full strength first. With 2 the clamp gives 1
      // up to half the lifetime, then 0.5 at three quarters, which is alpha 127 for an AlphaScale
      // of 1.
      const float f = p.AlphaStart - static_cast<float>(age) * p.AlphaStart / static_cast<float>(p.Lifetime);
      const std::uint32_t alpha = ChannelByte(std::clamp(f, 0.0f, 1.0f) * p.AlphaScale * 255.0f);
      p.Colour = (p.Colour & 0x00FFFFFFu) | (alpha << 24);
    }
    if (p.Flags & PF_GROWING) {
      p.Size += p.SizeRate * dt;
      // The sign of the rate decides which side of the target counts as reached. Size then lands
      // exactly on the target and the flag goes, so a target set later has no effect until
      // PF_GROWING is set again.
      const bool reached = p.SizeRate == 0.0f || (p.SizeRate > 0.0f && p.Size >= p.TargetSize) ||
                           (p.SizeRate < 0.0f && p.Size <= p.TargetSize);
      if (reached) {
        p.Size = p.TargetSize;
        p.Flags &= ~PF_GROWING;
      }
    }
  }
  inUse_ = inUse;
}

void CParticlePool::Render() {
  if (particles_ == nullptr) return;
  const EffectsHooks& h = g_EffectsHooks;
  const bool stopped = ClockStopped();
  const std::uint32_t now = Now();
  int seen = 0;
  for (int i = 0; i < capacity_ && seen < live_; ++i) {
    CParticle& p = particles_[i];
    if (p.State == PARTICLE_FREE) continue;
    ++seen;
    // A particle marked dying stays in the picture while the clock stands still, but is left out
    // as soon as time runs.
    if (!(p.State == PARTICLE_ALIVE || (p.State == PARTICLE_DYING && stopped))) continue;
    if ((p.Flags & PF_NIGHT_HIDDEN) && h.NightVision) continue;
    const ParticleType& type = types_[p.Type];
    if (p.RenderMode == PARTICLE_BILLBOARD) {
      const int bucket = h.BucketOf != nullptr ? h.BucketOf(p.Position) : 0;
      // A position outside the hook's buckets is not drawn. Without a BucketOf hook everything
      // goes to bucket 0, which still needs a BucketCount of at least 1.
      if (bucket < 0 || bucket >= h.BucketCount) continue;
      ParticleSprite s;
      s.Bucket = bucket;
      s.Position = p.Position;
      s.Size = p.Size;
      s.Angle = p.Angle;
      s.Frame = static_cast<int>(type.FirstFrame) + static_cast<int>(p.Frame);
      s.BlendMode = static_cast<int>(type.BlendMode);
      std::uint32_t colour = p.Colour;
      if (p.Flags & PF_LIT) {
        const float r = static_cast<float>((colour >> 16) & 0xFF) * h.Ambient[0];
        const float g = static_cast<float>((colour >> 8) & 0xFF) * h.Ambient[1];
        const float b = static_cast<float>(colour & 0xFF) * h.Ambient[2];
        const float a = static_cast<float>(colour >> 24) * h.Ambient[3];
        if (h.NightVision) {
          // Lit particles in night vision: green of their own brightness.
          const std::uint32_t l = ChannelByte((r + g + b) / 3.0f);
          colour = (ChannelByte(a) << 24) | ((l / 2) << 16) | (l << 8) | (l / 2);
        } else {
          colour = (ChannelByte(a) << 24) | (ChannelByte(r) << 16) | (ChannelByte(g) << 8) | ChannelByte(b);
        }
      }
      if ((p.Flags & PF_NIGHT_SILHOUETTE) && (h.NightVision || h.ThermalView)) {
        const float l = 0.299f * static_cast<float>((colour >> 16) & 0xFF) +
                        0.587f * static_cast<float>((colour >> 8) & 0xFF) + 0.114f * static_cast<float>(colour & 0xFF);
        const std::uint32_t L = ChannelByte(l);
        // The weighted brightness goes fully to green and half to red and blue: 200 becomes 100,
        // 200, 100. Alpha is kept.
        colour = (colour & 0xFF000000u) | ((L / 2) << 16) | (L << 8) | (L / 2);
        s.BlendMode = 13;
      }
      // Comes last so that the fog acts on the colour after lighting and night view have changed
      // it.
      if ((p.Flags & PF_FOG_FADE) && h.FogFade != nullptr) colour = h.FogFade(colour, bucket);
      s.Colour = colour;
      s.Kind = (p.Flags & (PF_SPINNING | PF_RANDOM_ANGLE)) ? 2 : 1;
      if (h.QueueSprite != nullptr) h.QueueSprite(s);
    } else {
      if (p.Mesh == nullptr) continue;
      MeshParticleDraw d;
      d.Particle = &p;
      d.BlendMode = static_cast<int>(type.BlendMode);
      // With PF_OWN_MATRIX the stored matrix is drawn as it stands, and position, rotation and
      // size have no say in it.
      if (!(p.Flags & PF_OWN_MATRIX)) {
        // World = scale (size / 100) x rotations about x, y, z x translation (row vectors).
        CMatrix m;
        m.SetIdentity();
        if (p.Flags & PF_SCALED) m.ScaleUniform(p.Size / 100.0f);
        m.RotateX(p.Rotation.x);
        m.RotateY(p.Rotation.y);
        m.RotateZ(p.Rotation.z);
        m.SetTranslation(p.Position);
        p.Matrix = m;
      }
      d.World = p.Matrix;
      d.Lit = (p.Flags & PF_LIT) != 0;
      // An own colour wins over the fade. A fading mesh without one stays white while its alpha
      // falls evenly from 255 to 0 over the lifetime.
      if (p.Flags & PF_COLOURED) {
        d.ColourMode = type.BlendMode == 4 ? 25 : 24;
        d.Colour = p.Colour;
      } else if ((p.Flags & PF_FADING) && (p.Flags & PF_TIMED)) {
        float a = 1.0f;
        if (p.Lifetime != 0) a = std::max(0.0f, 1.0f - static_cast<float>(now - p.SpawnTime) / p.Lifetime);
        d.ColourMode = 24;
        d.Colour = (ChannelByte(a * 255.0f) << 24) | 0x00FFFFFFu;
      }
      if (h.DrawMeshParticle != nullptr) h.DrawMeshParticle(d);
    }
    // Reached just by particles that passed the tests above. The mark stays until the slot is
    // spawned into again or loaded.
    p.Drawn = 1;
  }
}

// --- saved game -----------------------------------------------------------------------

std::uint32_t CParticlePool::SaveAll(ByteWriter& out) const {
  // A pool without its memory has no slots to write.
  if (particles_ == nullptr) return 0;
  for (int i = 0; i < capacity_; ++i) {
    const CParticle& p = particles_[i];
    const std::size_t start = out.Size();
    if (p.State != PARTICLE_ALIVE) {
      // Only the state of a slot that is not alive is kept.
      for (std::uint32_t k = 0; k < 108; ++k) out.U8(0);
      // Lands at byte 108, where a living particle's record has its state too: 60 bytes for the
      // five vectors, then twelve fields of 4 bytes. LoadAll can thus read the state before it
      // knows which kind of record it has.
      out.U32(p.State & 0xFF);
      while (out.Size() - start < kParticleRecordBytes) out.U8(0);
      continue;
    }
    for (const CVector3* v : {&p.Position, &p.PreviousPosition, &p.Velocity, &p.Rotation, &p.AngularVelocity}) {
      out.F32(v->x);
      out.F32(v->y);
      out.F32(v->z);
    }
    out.F32(p.SpeedScale);
    out.F32(p.Deceleration);
    out.F32(p.Size);
    out.F32(p.TargetSize);
    out.F32(p.SizeRate);
    out.U32(p.Unused1);
    out.F32(p.AlphaStart);
    out.F32(p.AlphaScale);
    out.U32(p.SpawnTime);
    out.U32(p.Lifetime);
    out.U32(p.RenderMode);
    out.U32(p.Type);
    out.U32(p.State & 0xFF);
    out.U32(p.Flags);
    out.U32(p.Colour);
    out.U32(MeshId(p.Mesh));
    if (p.Flags & PF_OWN_MATRIX) {
      // Zeros in place of the five sprite fields keep the record the same length.
      for (int k = 0; k < 5; ++k) out.U32(0);
    } else {
      out.F32(p.Angle);
      out.F32(p.Spin);
      out.F32(p.Frame);
      out.U32(p.FrameRate);
      out.U32(p.FrameCount);
    }
    out.U32(p.Drawn);
  }
  // This is the number of records written, free slots included, and the count LoadAll needs to
  // read them back.
  return static_cast<std::uint32_t>(capacity_);
}

// Puts records back into the slots they came from. Spawn times are game times, so the pool's clock
// must show the saved time for ages to carry on correctly. The environment must be in place as
// well, or meshes are not found and their particles stay undrawn. On a cut input it returns false
// and keeps the particles read so far.
bool CParticlePool::LoadAll(ByteReader& in, std::uint32_t count) {
  ResetAll();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* record = in.View(kParticleRecordBytes);
    if (record == nullptr) return false;
    // Surplus records are still taken from the input, so whatever follows them is read from the
    // right place.
    if (particles_ == nullptr || i >= static_cast<std::uint32_t>(capacity_)) continue;
    ByteReader r(record, kParticleRecordBytes);
    // Mode, type and state are checked first, before the slot is touched: Render uses the type as
    // an index into the type table, so an unknown one must not get in.
    r.Seek(100);
    const std::uint32_t mode = r.U32();
    const std::uint32_t type = r.U32();
    const std::uint32_t state = r.U32() & 0xFF;
    // A slot dying at the save dies again (the next update frees it): it
    // holds its place in the live count and saves again as it was saved.
    if (state == PARTICLE_DYING) {
      particles_[i].State = PARTICLE_DYING;
      ++live_;
      continue;
    }
    // Other slots not alive stay free, and so does a record of an unknown type or mode.
    if (state != PARTICLE_ALIVE || type >= static_cast<std::uint32_t>(kParticleTypeCount) || mode > 1) continue;
    CParticle& p = particles_[i];
    r.Seek(0);
    for (CVector3* v : {&p.Position, &p.PreviousPosition, &p.Velocity, &p.Rotation, &p.AngularVelocity}) {
      v->x = r.F32();
      v->y = r.F32();
      v->z = r.F32();
    }
    p.SpeedScale = r.F32();
    p.Deceleration = r.F32();
    p.Size = r.F32();
    p.TargetSize = r.F32();
    p.SizeRate = r.F32();
    p.Unused1 = r.U32();
    p.AlphaStart = r.F32();
    p.AlphaScale = r.F32();
    p.SpawnTime = r.U32();
    p.Lifetime = r.U32();
    p.RenderMode = r.U32();
    p.Type = r.U32();
    // Steps over the state, which was read above.
    r.U32();
    p.State = PARTICLE_ALIVE;
    p.Flags = r.U32();
    p.Colour = r.U32();
    const std::uint32_t meshId = r.U32();
    p.Mesh = meshId != 0 && g_Environment != nullptr ? g_Environment->FindObjectByHash(meshId) : nullptr;
    if (p.Flags & PF_OWN_MATRIX) {
      r.Skip(20);
    } else {
      p.Angle = r.F32();
      p.Spin = r.F32();
      p.Frame = r.F32();
      p.FrameRate = r.U32();
      p.FrameCount = r.U32();
    }
    p.Drawn = r.U32();
    // The slot changes its occupant here, so its generation moves on just as it does in Spawn.
    ++p.Generation;
    ++live_;
  }
  inUse_ = live_;
  return true;
}
