/*
 * Loads a level's effect sounds and giblet models, and makes its gore, particle and decal effects.
 * StartGoreBurst pairs each thrown flight with a particle: the flight does the moving,
 * GoreFollowCallback copies its position to the particle, and GoreImpactCallback either bounces
 * the flight or lays the particle to rest. The banks and models are pointers borrowed from their
 * owners, so the two load functions must run for each level and ForgetEffectLevelState must drop
 * the pointers when it shuts down.
 */
#include "shell/effects/game_effects.h"

#include <cmath>
#include <string>

#include "foundation/files/file_locator.h"
#include "foundation/maths/random_tables.h"
#include "render/bsp/bsp_tree.h"
#include "render/textures/surfaces.h"
#include "sound/sound_manager.h"
#include "world/effects/effect_pool.h"
#include "world/effects/effects_math.h"
#include "world/effects/explosions.h"
#include "world/effects/particle_pool.h"
#include "world/environment/env_file.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/space/world_hit.h"
#include "world/space/world_queries.h"

const char* const kGibletModelNames[kGibletModelCount] = {
    "giblet_meat_01", "giblet_meat_02", "giblet_meat_03", "giblet_meat_04", "giblet_ribs_01",
    "giblet_hand_01", "giblet_limb_01", "giblet_foot_01", "giblet_foot_02"};

namespace {

using effects::kDegToRad;
using effects::kRadToDeg;

const CSoundBank* g_explosionBank = nullptr;
const CSoundBank* g_impactBank = nullptr;
const CSoundBank* g_footstepBank = nullptr;
CEnvObject* g_giblets[kGibletModelCount] = {};

// The flight of a piece of gore: thrown along its heading and pitch, tested
// against the level, and given up after 5 s should it never land.
constexpr float kGoreBaseSpeed = 300.0f;
constexpr std::uint32_t kGoreFlightLimitMs = 5000;
// Giblets bounce but drops of blood do not, so a drop comes to rest at its first strike.
constexpr std::uint32_t kGibletFlightFlags = EFF_BOUNCES | EFF_COLLIDES | EFF_TIMED;
constexpr std::uint32_t kBloodFlightFlags = EFF_COLLIDES | EFF_TIMED;
// A bounce leaves a blood mark and goes on at half speed, at most eight times.
constexpr float kGoOnMinSpeed = 0.5f;
constexpr float kGoOnSpeedFactor = 0.5f;
// This cap, not the speed floor, normally ends the bouncing: the slowest throw, 150, halved eight
// times is still about 0.59, above kGoOnMinSpeed.
constexpr std::uint32_t kMostGoreBounces = 8;
constexpr std::uint32_t kBloodSurface = 1;
// The blood mark: 0.8 of the decal's natural half size of 10 units.
constexpr float kBloodDecalSize = 0.8f * 10.0f;
constexpr float kBloodDecalColour[4] = {0.55f, 0.0f, 0.0f, 1.0f};

bool StruckBloodSurface(const WorldHit& hit) {
  // The mask keeps the surface index and drops the other bits of SurfaceId. A hit may carry no
  // polygon, which counts as not blood.
  return hit.Polygon != nullptr && (hit.Polygon->SurfaceId & kSurfaceIndexMask) == kBloodSurface;
}

void PlaceBloodDecal(const WorldHit& hit, const CVector3& at, const CVector3& normal) {
  PlaceHitDecal(hit, at, normal, kBloodDecalSize, nullptr, kBloodDecalColour);
}

bool SoundManagerPresent() { return g_SoundManager != nullptr; }

}  // namespace

Decal* PlaceHitDecal(const WorldHit& hit, const CVector3& at, const CVector3& normal, float size, CTexture* texture,
                     const float (&colour)[4]) {
  if (g_Environment == nullptr || hit.Instance == nullptr) return nullptr;
  DecalRequest request;
  request.Target = hit.Instance;
  request.Position = at;
  request.Normal = normal;
  request.Size = size;
  request.Roll = RandomFloatRange(0.0f, 360.0f);
  request.Texture = texture;
  for (int i = 0; i < 4; ++i) request.Colour[i] = colour[i];
  return g_Environment->PlaceDecal(request);
}

void LoadEffectBanks() {
  // Cleared first, so that without a sound manager the getters answer null instead of an earlier
  // level's banks.
  g_explosionBank = g_impactBank = g_footstepBank = nullptr;
  if (SoundManagerPresent()) {
    g_explosionBank = g_SoundManager->LoadBank("Explosion.sbk", 1);
    g_impactBank = g_SoundManager->LoadBank("Impact.sbk", 1);
    g_footstepBank = g_SoundManager->LoadBank("Footsteps.sbk", 1);
  }
  // Installed even without a sound manager, because the callback tests for one at each explosion.
  if (g_Explosions != nullptr) g_Explosions->SetNotifyCallback(ExplosionSoundCallback);
}

const CSoundBank* GetExplosionBank() { return g_explosionBank; }
const CSoundBank* GetImpactBank() { return g_impactBank; }
const CSoundBank* GetFootstepBank() { return g_footstepBank; }

void ExplosionSoundCallback(const CVector3& position) {
  if (!SoundManagerPresent()) return;
  g_SoundManager->PlayEvent(g_explosionBank, kExplosionSoundEvent, &position, kExplosionSoundRange, 0);
}

int LoadGibletModels() {
  int found = 0;
  for (int i = 0; i < kGibletModelCount; ++i) {
    g_giblets[i] = nullptr;
    // Goes on rather than returning, so that every slot is cleared even without an environment.
    if (g_Environment == nullptr) continue;
    const char* name = kGibletModelNames[i];
    // A template already in the environment is used as it is; the file is tried only when the
    // search fails.
    CEnvObject* model = g_Environment->FindObjectByName(name);
    if (model == nullptr && FileExists((std::string(name) + ".evo").c_str()))
      model = EnvFileLoadObjectByKind(g_Environment, -1, name);
    g_giblets[i] = model;
    if (model != nullptr) ++found;
  }
  return found;
}

CEnvObject* GetGibletModel(int i) { return i >= 0 && i < kGibletModelCount ? g_giblets[i] : nullptr; }

// Missing models keep their place in the draw and are not drawn again, so callers must expect
// null.
CEnvObject* RandomGibletModel() { return g_giblets[RandomIntBelow(kGibletModelCount)]; }

// Only lets go of the pointers; nothing is freed here.
void ForgetEffectLevelState() {
  g_explosionBank = g_impactBank = g_footstepBank = nullptr;
  for (CEnvObject*& model : g_giblets) model = nullptr;
}

int StartGoreBurst(const CVector3& position) {
  if (g_EffectPool == nullptr || g_ParticlePool == nullptr) return 0;
  int started = 0;
  for (int step = 0; step < kGoreBurstSteps; ++step) {
    // An even chance of giblet or blood at each step, so the mix varies from burst to burst.
    const bool giblet = RandomIntBelow(2) == 0;
    CEnvObject* model = giblet ? g_giblets[RandomIntBelow(4)] : nullptr;
    // Skipped before a flight is spawned, so a missing model does not use one up.
    if (giblet && model == nullptr) continue;
    EffectDesc desc;
    desc.Kind = EFFECT_THROWN;
    desc.Start = position;
    desc.Heading = RandomFloatRange(0.0f, 360.0f);
    desc.Pitch = RandomFloatRange(0.0f, 45.0f);
    desc.Speed = kGoreBaseSpeed * RandomFloatRange(0.5f, 2.0f);
    desc.Flags = giblet ? kGibletFlightFlags : kBloodFlightFlags;
    desc.OnFinish = GoreImpactCallback;
    desc.OnFrame = GoreFollowCallback;
    CEffectInstance* effect = g_EffectPool->Spawn(desc);
    if (effect == nullptr) break;  // the clock is stopped or every flight is busy
    effect->SetTimeLimit(kGoreFlightLimitMs);
    CParticle* p = g_ParticlePool->Spawn(position, giblet ? kGibletParticleType : kBloodParticleType, model);
    // The flight already begun goes on without a particle, and the step is not counted.
    if (p == nullptr) continue;
    if (giblet) {
      p->AngularVelocity = {RandomFloatRange(0.0f, 100.0f), RandomFloatRange(0.0f, 100.0f),
                            RandomFloatRange(0.0f, 100.0f)};
      p->Flags |= PF_SPINNING;
    } else {
      // A drop of size 40 with a factor of 1.5 swells towards 60.
      const float size = RandomFloatRange(20.0f, 50.0f);
      p->SetSize(size);
      // The drop swells by its count factor as it flies.
      p->SetTargetSize(size * RandomFloatRange(1.25f, 2.0f));
      p->Flags |= PF_GROWING;
      // A drop lives 0.3 to 0.5 s in the air, well short of the 5 s flight limit; if it lands in
      // time, GoreImpactCallback gives it a new, longer life.
      p->SetTimeToLive(static_cast<std::uint32_t>(RandomFloatRange(300.0f, 500.0f)));
    }
    // The flight holds a reference, not a pointer. The callbacks resolve it anew each time and
    // leave the particle alone if the answer is null.
    effect->Particle = g_ParticlePool->RefOf(p);
    ++started;
  }
  return started;
}

int SpawnParticleSpray(const CVector3& position, int type) {
  if (g_ParticlePool == nullptr) return 0;
  int made = 0;
  for (int i = 0; i < 10; ++i) {
    CParticle* p = g_ParticlePool->Spawn(position, type, nullptr);
    // A failed spawn ends the loop, so the answer can be less than ten.
    if (p == nullptr) break;
    Vector3 d{};
    RandomUnitDirection(&d);
    const float speed = RandomFloatRange(100.0f, 300.0f);
    p->Velocity = {d.x * speed, d.y * speed, d.z * speed};
    p->Flags |= PF_MOVING;
    ++made;
  }
  return made;
}

int SpawnParticleFountain(const CVector3& position, int count, int type) {
  if (g_ParticlePool == nullptr) return 0;
  int made = 0;
  for (int i = 0; i < count; ++i) {
    const CVector3 at{position.x, position.y + RandomFloatRange(50.0f, 100.0f), position.z};
    CParticle* p = g_ParticlePool->Spawn(at, type, nullptr);
    if (p == nullptr) break;
    // The upward part is at least 0.5, so the length is never zero and the division below is
    // sound. The widest tilt, 0.2 on both side axes against 0.5 up, is about 29 degrees from the
    // vertical.
    CVector3 d{RandomFloatRange(-0.2f, 0.2f), RandomFloatRange(0.5f, 1.0f), RandomFloatRange(-0.2f, 0.2f)};
    d = effects::Mul(d, 1.0f / effects::Length(d));
    p->Velocity = effects::Mul(d, RandomFloatRange(150.0f, 250.0f));
    p->SetSize(0.3f * 100.0f);
    p->SetTimeToLive(2000);
    p->Spin = 60.0f;
    p->Flags |= PF_MOVING | PF_SPINNING;
    ++made;
  }
  return made;
}

void GoreFollowCallback(CEffectInstance* effect) {
  if (effect == nullptr || g_ParticlePool == nullptr) return;
  // Only the position is copied. The burst does not set PF_MOVING on its particles, so the flight
  // alone carries them.
  if (CParticle* p = g_ParticlePool->Resolve(effect->Particle)) p->Position = effect->Position;
}

void GoreImpactCallback(CEffectInstance* effect, const WorldHit* hit) {
  if (effect == nullptr) return;
  // The flight goes on only with a hit, the bounce flag and bounces left; then either enough speed
  // or a blood surface will do. A null hit always falls through to the resting branch.
  if (hit != nullptr && (effect->Flags & EFF_BOUNCES) && effect->Bounces < kMostGoreBounces &&
      (effect->Speed > kGoOnMinSpeed || StruckBloodSurface(*hit))) {
    // Point and normal are taken before Reflect changes the flight, and the same pair serves both
    // the decal and the bounce.
    const CVector3 at = effect->GetHitPoint(*hit);
    const CVector3 normal = CEffectInstance::GetHitNormal(*hit);
    PlaceBloodDecal(*hit, at, normal);
    ++effect->Bounces;
    effect->Reflect(at, normal, kGoOnSpeedFactor);
    // Returns with the particle still attached, so it follows the next leg of the flight.
    return;
  }
  if (g_ParticlePool != nullptr) {
    if (CParticle* p = g_ParticlePool->Resolve(effect->Particle)) {
      p->Velocity = {};
      p->AngularVelocity = {};
      p->Spin = 0.0f;
      // PF_GROWING is left set, so a landed drop may go on swelling to its target size.
      p->Flags &= ~(PF_MOVING | PF_SPINNING | PF_GRAVITY);
      p->Position = effect->Position;
      // The lift is along world y whatever the surface's normal, so on a wall the piece moves up
      // the wall and not away from it.
      p->Position.y += 2.0f;
      p->SetTimeToLive(static_cast<std::uint32_t>(RandomFloatRange(5000.0f, 8000.0f)));
    }
  }
  // Done even when the particle could not be found, so the finished flight no longer refers to a
  // particle that now lives out its own time.
  effect->Particle = ParticleRef{};
}
