// Where a projectile lands in the units level: a round marks the ground it
// strikes (the surface's impact particles) and counts a miss, a grenade
// bursts, a smoke grenade lets its smoke out 10 above the ground under it;
// a surface that swallows what lands on it ends every one of them there,
// with a splash for a grenade or smoke grenade.
// A smoke grenade still moving fast bounces on, a slow one smokes where it
// comes down.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "render/textures/surfaces.h"
#include "shell/effects/game_effects.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/side_hostility.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/effects/effect_pool.h"
#include "world/effects/effects_hooks.h"
#include "world/effects/explosions.h"
#include "world/effects/particle_pool.h"
#include "world/engine.h"
#include "world/space/world_hit.h"
#include "render/bsp/bsp_tree.h"

namespace {

enum class Round { Rifle, Grenade, Smoke };

class WeaponImpactTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    squad_ = Soldiers(0);
  }
  void TearDown() override {
    if (changed_ != nullptr) *changed_ = saved_;
    for (; added_ > 0; --added_) g_Surfaces->DeleteSurface(static_cast<std::uint32_t>(g_Surfaces->Count - 1));
    UnitsLevelTest::TearDown();
  }
  bool Ready() const { return loaded_ && !squad_.empty() && g_Explosions != nullptr && g_Surfaces != nullptr; }

  // The shooter, at peace, standing in the open; the ground struck lies
  // under (x, z) beside him.
  CHLOGrunt* Shooter() {
    SetSidesHostile(0, 1, false);
    Put(squad_[0], 0.0f, 0.0f, 0.0f);
    return squad_[0];
  }
  // The world's own line query straight down onto the ground at (x, z).
  bool GroundHit(CHLOGrunt* s, float x, float z, WorldHit* hit, CVector3* point) {
    const CVector3 feet = s->GetPosition();
    const CVector3 from{x, feet.y + 300.0f, z};
    const CVector3 to{x, feet.y - 2000.0f, z};
    *hit = WorldHit{};
    return EffectsLineOfSight(s->GroundInstance, from, to, 0, hit, point) == 0 && hit->Polygon != nullptr;
  }
  // The surface the hit struck, changed for the test and put back after
  // (the level's surfaces are the game's to load: plain records stand in
  // up to the struck one when the list is shorter, and go after the test).
  CSurface* Surface(const WorldHit& hit) {
    const std::int32_t index = static_cast<std::int32_t>(hit.Polygon->SurfaceId & kSurfaceIndexMask);
    for (; g_Surfaces->Count <= index; ++added_) g_Surfaces->AddSurface(CSurface{});
    CSurface* s = g_Surfaces->GetSurface(hit.Polygon->SurfaceId);
    if (s != nullptr && changed_ == nullptr) {
      changed_ = s;
      saved_ = *s;
    }
    return s;
  }
  CWeapon* Give(CHLOGrunt* s, Round round) {
    const auto* grenade = static_cast<const WeaponStats*>(FindStats("Grenade", STATS_WEAPON));
    const void* record = round == Round::Rifle ? FindStats("Rifle", STATS_WEAPON) : grenade;
    if (round == Round::Smoke && grenade != nullptr && smoke_ == nullptr) {
      // A smoke grenade: the frag grenade's record, of the smoke class and
      // without its charge.
      smoke_ = std::make_unique<WeaponStats>(*grenade);
      smoke_->WeaponClass = WEAPON_SMOKE_GRENADE;
      smoke_->explosiveDamage = 0;
    }
    CWeapon* w = AsWeapon(s->CreateInventoryItem(record, 1));
    // The object is made by the frag grenade's name; it carries the smoke
    // grenade's record.
    if (w != nullptr && round == Round::Smoke) w->Stats = smoke_.get();
    return w;
  }
  // A flight of the weapon coming down onto `at` from 200 above at `speed`.
  static CEffectInstance Flight(CWeapon* w, CHLOGrunt* owner, const CVector3& at, float speed, std::uint32_t flags) {
    CEffectInstance e;
    e.Kind = EFFECT_TO_TARGET;
    e.State = EFFECT_FINISHED;
    e.User = static_cast<std::uint32_t>(w->Id);
    e.Owner = owner;
    e.Zone = owner->GroundInstance;
    e.Start = CVector3{at.x, at.y + 200.0f, at.z};
    e.Target = at;
    e.Position = at;
    e.Speed = speed;
    e.Flags = flags;
    return e;
  }
  static int Blasts(std::uint32_t flag) {
    int n = 0;
    for (int i = 0; i < g_Explosions->GetCapacity(); ++i) {
      const Blast* b = g_Explosions->Get(i);
      n += b != nullptr && (b->Flags & BLAST_ACTIVE) && (b->Flags & flag);
    }
    return n;
  }
  static const Blast* Smoke() {
    for (int i = 0; i < g_Explosions->GetCapacity(); ++i) {
      const Blast* b = g_Explosions->Get(i);
      if (b != nullptr && (b->Flags & BLAST_ACTIVE) && (b->Flags & BLAST_SMOKE_SCREEN)) return b;
    }
    return nullptr;
  }

  std::vector<CHLOGrunt*> squad_;
  std::unique_ptr<WeaponStats> smoke_;
  CSurface* changed_ = nullptr;
  CSurface saved_{};
  int added_ = 0;
};

// Each kind of round on the ground as it is and on the same ground made a
// surface that swallows what lands: a round counts a miss, a grenade
// bursts, a smoke grenade smokes 10 above the ground; swallowed, nothing
// but the splash of a grenade or smoke grenade.
TEST_F(WeaponImpactTest, ASwallowingSurfaceEndsEveryRoundWhereAnyOtherLetsItActOut) {
  if (!Ready()) GTEST_SKIP() << "the units level did not load";
  CHLOGrunt* s = Shooter();
  WorldHit hit{};
  CVector3 point{};
  ASSERT_TRUE(GroundHit(s, 400.0f, 0.0f, &hit, &point));
  CSurface* surface = Surface(hit);
  ASSERT_NE(surface, nullptr);
  // The splash is heard through the sound manager's plays (the impact
  // bank's event 67 at the point struck, as far as 500).
  CSoundManager sound;
  CSoundManager* const savedSound = g_SoundManager;
  g_SoundManager = &sound;
  struct Restore {
    CSoundManager* saved;
    ~Restore() { g_SoundManager = saved; }
  } restore{savedSound};
  const struct {
    Round round;
    bool absorbs;
    int misses, bursts, smokes, splashes;
  } cases[] = {
      {Round::Rifle, false, 1, 0, 0, 0}, {Round::Rifle, true, 0, 0, 0, 0},   {Round::Grenade, false, 0, 1, 0, 0},
      {Round::Grenade, true, 0, 0, 0, 1}, {Round::Smoke, false, 1, 0, 1, 0}, {Round::Smoke, true, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.round) * 2 + c.absorbs);
    g_Explosions->Reset();
    surface->Flags = c.absorbs ? saved_.Flags | 0x4000u : saved_.Flags & ~0x4000u;
    CWeapon* w = Give(s, c.round);
    ASSERT_NE(w, nullptr);
    const std::uint32_t misses = g_ItemStatistics.Misses;
    CEffectInstance e = Flight(w, s, point, 5000.0f, EFF_COLLIDES);
    sound.SetPlayLog(true);
    ProjectileImpact(&e, &hit);
    int splashes = 0;
    for (const SoundPlayRecord& r : sound.PlayLog()) {
      if (r.event != 67) continue;
      ++splashes;
      EXPECT_EQ(r.bank, GetImpactBank());
      EXPECT_TRUE(r.positional);
      EXPECT_FLOAT_EQ(r.range, 500.0f);
      EXPECT_NEAR(r.position.x, point.x, 1.0f);
      EXPECT_NEAR(r.position.y, point.y, 1.0f);
      EXPECT_NEAR(r.position.z, point.z, 1.0f);
    }
    sound.SetPlayLog(false);
    EXPECT_EQ(splashes, c.splashes);
    EXPECT_EQ(g_ItemStatistics.Misses - misses, static_cast<std::uint32_t>(c.misses));
    EXPECT_EQ(Blasts(BLAST_DAMAGING), c.bursts);
    EXPECT_EQ(Blasts(BLAST_SMOKE_SCREEN), c.smokes);
    EXPECT_EQ(g_Explosions->GetSmokeCount(), c.smokes);
    if (c.smokes == 1) {
      const Blast* smoke = Smoke();
      ASSERT_NE(smoke, nullptr);
      EXPECT_NEAR(smoke->Centre.y, point.y + 10.0f, 0.01f);
      EXPECT_FLOAT_EQ(smoke->Size, 700.0f);
      EXPECT_EQ(smoke->Flags & BLAST_DAMAGING, 0u);
    }
  }
}

// A smoke grenade whose time runs out in the air smokes on the ground
// under it, and the smoke hides what lies behind it; a bouncing one
// still moving fast bounces on, a slow one smokes where it comes down.
TEST_F(WeaponImpactTest, ASmokeGrenadeSmokesOnTheGroundUnderItOnceItComesDown) {
  if (!Ready()) GTEST_SKIP() << "the units level did not load";
  CHLOGrunt* s = Shooter();
  WorldHit hit{};
  CVector3 ground{};
  ASSERT_TRUE(GroundHit(s, 500.0f, 300.0f, &hit, &ground));
  CWeapon* w = Give(s, Round::Smoke);
  ASSERT_NE(w, nullptr);

  g_Explosions->Reset();
  CEffectInstance high = Flight(w, s, CVector3{ground.x, ground.y + 300.0f, ground.z}, 600.0f, EFF_COLLIDES | EFF_BOUNCES);
  ProjectileImpact(&high, nullptr);
  const Blast* smoke = Smoke();
  ASSERT_NE(smoke, nullptr);
  EXPECT_NEAR(smoke->Centre.x, ground.x, 0.01f);
  EXPECT_NEAR(smoke->Centre.y, ground.y + 10.0f, 0.01f);
  EXPECT_NEAR(smoke->Centre.z, ground.z, 0.01f);
  RunFrames(30);  // a second: the smoke has grown out
  ASSERT_NE(Smoke(), nullptr);
  const CVector3 west{ground.x - 2000.0f, ground.y + 50.0f, ground.z};
  const CVector3 east{ground.x + 2000.0f, ground.y + 50.0f, ground.z};
  const CVector3 north{ground.x - 2000.0f, ground.y + 50.0f, ground.z + 3000.0f};
  const CVector3 northEast{ground.x + 2000.0f, ground.y + 50.0f, ground.z + 3000.0f};
  EXPECT_EQ(g_Explosions->SmokeBlocksLine(west, east), 0);
  EXPECT_EQ(g_Explosions->SmokeBlocksLine(north, northEast), 1);

  const struct {
    float speed;
    int smokes;
  } landings[] = {{600.0f, 0}, {199.0f, 1}};
  for (const auto& c : landings) {
    SCOPED_TRACE(c.speed);
    g_Explosions->Reset();
    CEffectInstance e = Flight(w, s, ground, c.speed, EFF_COLLIDES | EFF_BOUNCES);
    e.State = EFFECT_FLYING;
    ProjectileImpact(&e, &hit);
    EXPECT_EQ(g_Explosions->GetSmokeCount(), c.smokes);
    EXPECT_EQ(e.Bounces, c.smokes == 0 ? 1u : 0u);
  }
}

// A round striking a surface with impact data throws its particle pairs
// (the record's count, twice); a surface without throws none, and neither
// does a grenade's burst on it.
TEST_F(WeaponImpactTest, ARoundThrowsTheStruckSurfacesImpactParticles) {
  if (!Ready()) GTEST_SKIP() << "the units level did not load";
  ASSERT_NE(g_ParticlePool, nullptr);
  CHLOGrunt* s = Shooter();
  WorldHit hit{};
  CVector3 point{};
  ASSERT_TRUE(GroundHit(s, -400.0f, 200.0f, &hit, &point));
  CSurface* surface = Surface(hit);
  ASSERT_NE(surface, nullptr);
  surface->ImpactChoiceCount = 1;
  surface->ImpactCountMin = surface->ImpactCountMax = 3;
  surface->ImpactSizeMin = surface->ImpactSizeMax = 10.0f;
  surface->ImpactSpeedAxis = surface->ImpactSpeedEdge = 50.0f;
  const struct {
    Round round;
    bool impactData;
    int particles;
  } cases[] = {{Round::Rifle, true, 6}, {Round::Rifle, false, 0}, {Round::Grenade, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.round) * 2 + c.impactData);
    g_Explosions->Reset();
    surface->Flags = c.impactData ? (saved_.Flags | SURF_IMPACT_DATA) & ~0x40u : saved_.Flags & ~(SURF_IMPACT_DATA | 0x40u);
    CWeapon* w = Give(s, c.round);
    ASSERT_NE(w, nullptr);
    const int before = g_ParticlePool->GetLiveCount();
    CEffectInstance e = Flight(w, s, point, 5000.0f, EFF_COLLIDES);
    ProjectileImpact(&e, &hit);
    EXPECT_EQ(g_ParticlePool->GetLiveCount() - before, c.particles);
  }
}

}  // namespace
