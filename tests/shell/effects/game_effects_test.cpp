// The game's hit and death effects through the real effect and particle
// pools: gore bursts, their two flight callbacks (with their saved-game
// codes), the blood marks they leave on a real floor, the particle spawners
// and the explosions' sound.
#include "shell/effects/game_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "effects_fixture.h"
#include "control/players/camera_projectile.h"
#include "foundation/files/file_locator.h"
#include "foundation/maths/random_tables.h"
#include "render/bsp/bsp_tree.h"
#include "render/textures/texture.h"
#include "scene/decals/decals.h"
#include "scene/mesh/vbuffer_object.h"
#include "scene/mesh/vertex_buffer.h"
#include "shell/game/callback_code_table.h"
#include "sound/sound_manager.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"

namespace {

using effects_test::BlastModulesTest;
using effects_test::NewBoxTemplate;

// A floor quad of half size s at y = 0 facing up, with a mesh decals can be clipped to.
CEnvObject* GoreFloorTemplate(float s) {
  // The template takes ownership of nothing here that the caller must release by hand in this
  // function: mesh and part are simply linked in and left alive for the placed instance to use.
  auto* t = new CEnvObject;
  t->TemplateKind = OTYPE_ENV;
  // The quad's corners lie s times the square root of 2, about 1.414 s, from its centre, so 1.5 s
  // encloses them: for s = 2000 the radius is 3000 against a corner distance of about 2828.
  t->Sphere.Radius = s * 1.5f;
  auto* mesh = new CVBufferObject;
  auto* part = new CVertexBuffer;
  const RenderVertex v[4] = {{-s, 0, -s, 0, 1, 0, 0xFFFFFFFF, 0, 0},
                             {-s, 0, s, 0, 1, 0, 0xFFFFFFFF, 0, 1},
                             {s, 0, s, 0, 1, 0, 0xFFFFFFFF, 1, 1},
                             {s, 0, -s, 0, 1, 0, 0xFFFFFFFF, 1, 0}};
  // Two triangles share the diagonal from corner 0 to corner 2. The index pushed is the one
  // AddVertex returns, so the triangles come out right whether or not a repeated corner gets a
  // vertex of its own.
  for (int i : {0, 1, 2, 0, 2, 3}) part->PushIndex(static_cast<std::uint16_t>(part->AddVertex(v[i])));
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this function
  // has to return a pointer.
  EXPECT_TRUE(part->Finish(false));
  mesh->FirstPart = part;
  mesh->PartCount = 1;
  t->Mesh = mesh;
  return t;
}

// Kept at file scope because GoreFloorHit is installed as a plain function pointer and cannot
// carry the instance itself. SetUp fills it and TearDown clears it.
CEnvInstance* g_goreFloor = nullptr;

// The line test: the floor instance at y = 0.
int GoreFloorHit(CEnvInstance*, const CVector3& a, const CVector3& b, std::uint32_t, WorldHit* hit,
                 CVector3* point) {
  // Returns 1 for a clear line and 0 for a blocked one. Only a downward crossing counts, so a
  // piece starting on the floor and rising is not stopped at once. The test also makes a.y - b.y
  // greater than zero, which the division below relies on.
  if (!(a.y >= 0.0f && b.y < 0.0f)) return 1;
  // The share of the way from a to b at which the line meets the floor: from y = 30 to y = -10 it
  // is 30 / 40 = 0.75.
  const float s = a.y / (a.y - b.y);
  const CVector3 at{a.x + (b.x - a.x) * s, 0.0f, a.z + (b.z - a.z) * s};
  *hit = WorldHit{};
  hit->Hit = 1;
  hit->Flags = WHF_POINT;
  hit->WorldPoint = at;
  hit->WorldNormal = {0, 1, 0};
  // With the other terms left at zero by the reset above, this is the plane y = 0 facing up, the
  // one a bounce is reflected from.
  hit->Plane[1] = 1.0f;
  hit->Instance = g_goreFloor;
  if (point != nullptr) *point = at;
  return 0;
}

// Runs the effect, particle and decal pools together over one flat floor. The line test is
// replaced by GoreFloorHit, so where a flight lands depends on the floor plane alone and not on
// level geometry.
class GameEffects : public BlastModulesTest {
 protected:
  void SetUp() override {
    BlastModulesTest::SetUp();
    // The bursts draw their pieces, speeds and pitches at random. A fixed seed makes them
    // repeatable, and the first test counts on seed 7 yielding both kinds of particle.
    SeedRandomTables(7);
    g_Environment = MakeEnvironment();
    ASSERT_TRUE(decals_.CreatePools(nullptr));
    g_Decals = &decals_;
    g_goreFloor = Place("Floor", GoreFloorTemplate(2000.0f), CVector3{0, 0, 0});
    ASSERT_NE(g_goreFloor, nullptr);
    g_EffectsHooks.LineOfSight = &GoreFloorHit;
  }
  void TearDown() override {
    // The globals are cleared before the base class tears down, and g_Decals in particular points
    // at a member that is destroyed with the fixture.
    ForgetEffectLevelState();
    g_Decals = nullptr;
    g_Environment = nullptr;
    g_goreFloor = nullptr;
    BlastModulesTest::TearDown();
  }
  // Puts a small box under each name LoadGibletModels looks for. It is left out of SetUp so that a
  // test can run without models. A failed ASSERT in here ends only this helper, not the test that
  // called it.
  void AddGiblets() {
    for (const char* name : kGibletModelNames) MakeEnvironment()->AddObject(NewBoxTemplate(name, 5.0f));
    ASSERT_EQ(LoadGibletModels(), kGibletModelCount);
  }
  // One frame moves the clock on by 20, so Frames(400) covers 8000. The flights move first, then
  // their callbacks run, so that the follow callback hands the particles this frame's position
  // before they update.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Step(20);
      effects_.Update();
      effects_.RunCallbacks();
      particles_->Update();
    }
  }
  // A snapshot of pointers into the pool. Take it again after stepping frames, since flights may
  // have finished and their slots may hold something else.
  std::vector<CEffectInstance*> Flying() {
    std::vector<CEffectInstance*> out;
    for (int i = 0; i < effects_.GetCapacity(); ++i)
      if (effects_.Get(i)->State == EFFECT_FLYING) out.push_back(effects_.Get(i));
    return out;
  }
  CDecals decals_{&clock_, false};
};

TEST_F(GameEffects, AGoreBurstThrowsNineParticlesEachOnAFlightCarryingCodes100And106) {
  AddGiblets();
  ASSERT_EQ(StartGoreBurst(CVector3{0, 100, 0}), kGoreBurstSteps);
  const std::vector<CEffectInstance*> flights = Flying();
  ASSERT_EQ(flights.size(), 9u);
  // Collects the distinct particle types, so a size of 2 at the end means both giblets and blood
  // were thrown.
  std::set<int> kinds;
  for (CEffectInstance* e : flights) {
    EXPECT_EQ(GetCallbackCodeOf(e->OnFinish), 100);
    EXPECT_EQ(GetCallbackCodeOf(e->OnFrame), 106);
    EXPECT_EQ(e->Kind, EFFECT_THROWN);
    EXPECT_GE(e->Pitch, 0.0f);
    EXPECT_LE(e->Pitch, 45.0f);
    EXPECT_GE(e->Speed, 150.0f);
    EXPECT_LE(e->Speed, 600.0f);
    CParticle* p = particles_->Resolve(e->Particle);
    ASSERT_NE(p, nullptr);
    kinds.insert(static_cast<int>(p->Type));
    if (p->Type == kGibletParticleType) {
      // One of the first four models, spinning, on a flight that bounces.
      EXPECT_TRUE(p->Mesh == GetGibletModel(0) || p->Mesh == GetGibletModel(1) || p->Mesh == GetGibletModel(2) ||
                  p->Mesh == GetGibletModel(3));
      EXPECT_TRUE(p->Flags & PF_SPINNING);
      EXPECT_TRUE(e->Flags & EFF_BOUNCES);
    } else {
      ASSERT_EQ(p->Type, static_cast<std::uint32_t>(kBloodParticleType));
      EXPECT_GE(p->Size, 20.0f);
      EXPECT_LE(p->Size, 50.0f);
      EXPECT_GE(p->Lifetime, 300u);
      EXPECT_LE(p->Lifetime, 500u);
      EXPECT_FALSE(e->Flags & EFF_BOUNCES);
    }
  }
  EXPECT_EQ(kinds.size(), 2u) << "seed 7 draws both giblets and blood";
  // The follow callback keeps each particle on its flight.
  Frames(3);
  // The flights are gathered anew after the frames, and a particle that has already run out is
  // passed over.
  for (CEffectInstance* e : Flying()) {
    if (CParticle* p = particles_->Resolve(e->Particle)) {
      EXPECT_FLOAT_EQ(p->Position.x, e->Position.x);
      EXPECT_FLOAT_EQ(p->Position.y, e->Position.y);
    }
  }
}

TEST_F(GameEffects, ALandedBurstLeavesBloodMarksAndEveryPieceLyingJustAboveTheFloor) {
  AddGiblets();
  ASSERT_EQ(StartGoreBurst(CVector3{0, 100, 0}), kGoreBurstSteps);
  std::vector<ParticleRef> refs;
  // The references are taken while the pieces fly: a flight that ends lets go of its particle, so
  // afterwards there would be no way from the flights to the pieces on the floor.
  for (CEffectInstance* e : Flying()) refs.push_back(e->Particle);
  Frames(400);
  EXPECT_TRUE(Flying().empty());
  EXPECT_GT(decals_.DecalCount(), 0) << "the giblets' bounces mark the floor";
  int lying = 0;
  for (const ParticleRef& ref : refs) {
    CParticle* p = particles_->Resolve(ref);
    if (p == nullptr || p->Type != kGibletParticleType) continue;  // drops of blood may have run out
    EXPECT_NEAR(p->Position.y, 2.0f, 1.0f);
    EXPECT_FALSE(p->Flags & PF_SPINNING);
    EXPECT_TRUE(p->Flags & PF_TIMED);
    ++lying;
  }
  // Guards the loop above, which would pass without checking anything if every reference had run
  // out.
  EXPECT_GT(lying, 0);
}

TEST_F(GameEffects, ALevelWithoutGibletModelsBurstsBloodOnly) {
  SetWorkDirectory();  // the models are looked for in the (scratch) working folder
  EXPECT_EQ(LoadGibletModels(), 0);
  EXPECT_EQ(RandomGibletModel(), nullptr);
  const int started = StartGoreBurst(CVector3{0, 100, 0});
  EXPECT_GT(started, 0);
  // Fewer than the full number of steps start something, because a step that calls for a giblet
  // has no model to throw and is not made up with blood.
  EXPECT_LT(started, kGoreBurstSteps);
  for (CEffectInstance* e : Flying()) {
    CParticle* p = particles_->Resolve(e->Particle);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Type, static_cast<std::uint32_t>(kBloodParticleType));
  }
  Frames(400);
  EXPECT_TRUE(Flying().empty());
}

// The mark where something struck lies on the struck instance with the size,
// picture and colour asked, turned by a random roll; without a struck
// instance there is none.
TEST_F(GameEffects, AHitMarkLiesOnTheStruckInstanceWithItsSizePictureAndColour) {
  CTexture picture;
  const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  struct Case {
    const char* what;
    bool struck;
    float size;
    CTexture* texture;
  } cases[] = {
      {"a round's picture", true, 4.0f, &picture},
      {"a plain coloured mark", true, 8.0f, nullptr},
      {"nothing struck", false, 4.0f, &picture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the instance is filled in: the position, normal and size of the mark come from the
    // other arguments.
    WorldHit hit{};
    hit.Instance = c.struck ? g_goreFloor : nullptr;
    // Marks from earlier cases stay in the pool, so the count is compared with the one just before
    // the call.
    const int before = decals_.DecalCount();
    Decal* mark = PlaceHitDecal(hit, CVector3{10.0f, 0.0f, -20.0f}, CVector3{0.0f, 1.0f, 0.0f}, c.size, c.texture, tint);
    ASSERT_EQ(mark != nullptr, c.struck);
    EXPECT_EQ(decals_.DecalCount(), before + (c.struck ? 1 : 0));
    if (mark == nullptr) continue;
    EXPECT_EQ(mark->Size, c.size);
    ASSERT_NE(mark->Parts, nullptr);
    EXPECT_EQ(mark->Parts->Instance, g_goreFloor);
    EXPECT_EQ(mark->Parts->Texture, c.texture);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mark->Parts->Colour[i], tint[i]);
  }
}

TEST_F(GameEffects, TheImpactCallbackMarksAndSendsOnOrLetsTheParticleGo) {
  BspPolygon stone{};
  // The surface number matters only to a slow bouncing piece: on surface 1 it goes on, on surface
  // 4 it comes to rest. A fast bouncing piece goes on from surface 4 too.
  stone.SurfaceId = 1;
  BspPolygon earth{};
  earth.SurfaceId = 4;
  struct Case {
    const char* what;
    std::uint32_t flags;
    float speed;
    const BspPolygon* polygon;
    bool hit;
    bool goesOn;
  };
  const Case cases[] = {
      {"bouncing, fast", EFF_BOUNCES | EFF_COLLIDES, 200.0f, &earth, true, true},
      {"bouncing, slow, on surface 1", EFF_BOUNCES | EFF_COLLIDES, 0.25f, &stone, true, true},
      {"bouncing, slow, elsewhere", EFF_BOUNCES | EFF_COLLIDES, 0.25f, &earth, true, false},
      {"not bouncing, fast", EFF_COLLIDES, 200.0f, &stone, true, false},
      {"bouncing, out of time", EFF_BOUNCES | EFF_COLLIDES, 200.0f, nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectDesc d;
    d.Kind = EFFECT_THROWN;
    d.Start = {10, 50, 10};
    d.Speed = c.speed;
    d.Pitch = -30.0f;
    d.Flags = c.flags;
    CEffectInstance* e = effects_.Spawn(d);
    ASSERT_NE(e, nullptr);
    CParticle* p = particles_->Spawn(d.Start, kBloodParticleType, nullptr);
    ASSERT_NE(p, nullptr);
    // Velocity and flags are set beforehand so that the checks for a stopped particle show they
    // were really cleared.
    p->Velocity = {5, 5, 5};
    p->Flags |= PF_MOVING | PF_SPINNING;
    e->Particle = particles_->RefOf(p);
    e->Position = {10, 0, 10};
    WorldHit hit{};
    hit.Hit = 1;
    hit.Flags = WHF_POINT;
    hit.WorldPoint = {10, 0, 10};
    hit.Plane[1] = 1.0f;
    hit.Instance = g_goreFloor;
    hit.Polygon = c.polygon;
    const int decalsBefore = decals_.DecalCount();
    // The callback is called by hand on a flight marked finished. To send the piece on it has to
    // set the state back to flying; a null hit stands for a flight that ran out of time.
    e->State = EFFECT_FINISHED;
    GoreImpactCallback(e, c.hit ? &hit : nullptr);
    if (c.goesOn) {
      EXPECT_EQ(decals_.DecalCount(), decalsBefore + 1);
      EXPECT_EQ(e->State, static_cast<std::uint32_t>(EFFECT_FLYING));
      // Half the speed is lost at a bounce: 200 becomes 100, and 0.25 becomes 0.125.
      EXPECT_FLOAT_EQ(e->Speed, c.speed * 0.5f);
      EXPECT_GT(e->Pitch, 0.0f) << "reflected upwards";
      EXPECT_EQ(particles_->Resolve(e->Particle), p);
    } else {
      EXPECT_EQ(decals_.DecalCount(), decalsBefore);
      // The flight gives up its reference but the particle lives on, resting 2 above the landing
      // point and removed later by its own timer. That is why p can still be read here.
      EXPECT_FALSE(e->Particle.IsSet());
      EXPECT_EQ(p->Velocity.x, 0.0f);
      EXPECT_FALSE(p->Flags & (PF_MOVING | PF_SPINNING));
      EXPECT_FLOAT_EQ(p->Position.y, 2.0f);
      EXPECT_TRUE(p->Flags & PF_TIMED);
      EXPECT_GE(p->Lifetime, 5000u);
      EXPECT_LE(p->Lifetime, 8000u);
    }
    effects_.ForceFree(e);
  }
}

TEST_F(GameEffects, CallbackCodesMapBothWaysAndUnknownFunctionsHaveNone) {
  EXPECT_EQ(GetCallbackFromCode(100), reinterpret_cast<EffectAnyCallback>(&GoreImpactCallback));
  EXPECT_EQ(GetCallbackFromCode(106), reinterpret_cast<EffectAnyCallback>(&GoreFollowCallback));
  // The units' flights: a dropped item's stop and follow, a shot's impact;
  // the player control's camera round.
  const struct {
    std::int32_t code;
    EffectAnyCallback fn;
  } units[] = {{101, reinterpret_cast<EffectAnyCallback>(&ApplyProjectileImpact)},
               {102, reinterpret_cast<EffectAnyCallback>(&CHLOGrunt::DroppedItemStopped)},
               {103, reinterpret_cast<EffectAnyCallback>(&ProjectileImpact)},
               {107, reinterpret_cast<EffectAnyCallback>(&CHLOGrunt::DroppedItemFollow)}};
  for (const auto& u : units) {
    EXPECT_EQ(GetCallbackFromCode(u.code), u.fn) << u.code;
    EXPECT_EQ(GetCallbackCode(u.fn), u.code);
  }
  // Codes without a function are allowed. The way back also catches one function entered under two
  // codes, as it could return only one of them.
  for (std::int32_t code = kFirstCallbackCode; code <= kLastCallbackCode; ++code) {
    EffectAnyCallback fn = GetCallbackFromCode(code);
    if (fn != nullptr) {
      EXPECT_EQ(GetCallbackCode(fn), code);
    }
  }
  EXPECT_EQ(GetCallbackFromCode(99), nullptr);
  EXPECT_EQ(GetCallbackFromCode(112), nullptr);
  EXPECT_EQ(GetCallbackFromCode(255), nullptr);
  EXPECT_EQ(GetCallbackCode(nullptr), kNoCallbackCode);
  EXPECT_EQ(GetCallbackCodeOf(&StartGoreBurst), kNoCallbackCode);
}

TEST_F(GameEffects, TheSpawnersMakeTheirParticlesAsAsked) {
  const CVector3 at{0, 100, 0};
  ASSERT_EQ(SpawnParticleSpray(at, 9), 10);
  ASSERT_EQ(SpawnParticleFountain(at, 5, 9), 5);
  int spray = 0, fountain = 0;
  for (int i = 0; i < particles_->GetCapacity(); ++i) {
    const CParticle* p = particles_->GetParticle(i);
    if (p->State != PARTICLE_ALIVE) continue;
    const float speed = std::sqrt(p->Velocity.x * p->Velocity.x + p->Velocity.y * p->Velocity.y +
                                  p->Velocity.z * p->Velocity.z);
    // The two spawners' particles share the pool and are told apart by lifetime and spin. A
    // fountain particle with other values would be counted as spray and upset both totals.
    if (p->Lifetime == 2000u && p->Spin == 60.0f) {
      ++fountain;
      // The fountain starts its particles 50 to 100 above the point asked for, here 100, while the
      // spray starts at the point itself.
      EXPECT_GE(p->Position.y, 150.0f);
      EXPECT_LE(p->Position.y, 200.0f);
      // The limits leave 1 on either side of 150 and 250 for rounding in the square root.
      EXPECT_GE(speed, 149.0f);
      EXPECT_LE(speed, 251.0f);
      EXPECT_GT(p->Velocity.y, 0.0f);
      EXPECT_NEAR(p->Size, 30.0f * particles_->GetSizeScale(), 1e-3f);
    } else {
      ++spray;
      EXPECT_FLOAT_EQ(p->Position.y, 100.0f);
      EXPECT_GE(speed, 99.0f);
      EXPECT_LE(speed, 301.0f);
    }
  }
  EXPECT_EQ(spray, 10);
  EXPECT_EQ(fountain, 5);
}

TEST_F(GameEffects, ABlastThatTellsTheGamePlaysEvent2030AtItsCentreHeardTo3000) {
  CSoundManager sound;
  sound.SetPlayLog(true);
  g_SoundManager = &sound;
  LoadEffectBanks();
  blasts_.Create(CVector3{100, 20, -50}, nullptr, 300.0f, 1.0f, nullptr, 0, BLAST_ACTIVE | BLAST_NOTIFY, nullptr);
  // Cleared before the assertions: a failing ASSERT returns at once and would leave the global
  // pointing at a local that is gone. No frame is stepped first, so the sound must have been
  // played within Create.
  g_SoundManager = nullptr;
  ASSERT_EQ(sound.PlayLog().size(), 1u);
  const SoundPlayRecord& r = sound.PlayLog()[0];
  EXPECT_EQ(r.event, kExplosionSoundEvent);
  EXPECT_FLOAT_EQ(r.range, 3000.0f);
  EXPECT_TRUE(r.positional);
  EXPECT_FLOAT_EQ(r.position.x, 100.0f);
  EXPECT_FLOAT_EQ(r.position.z, -50.0f);
  EXPECT_EQ(r.bank, GetExplosionBank());
}

}  // namespace
