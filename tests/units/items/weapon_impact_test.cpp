// Where a projectile lands in the units level: a round marks the ground it
// strikes (the surface's impact particles) and counts a miss, a grenade
// bursts, a smoke grenade lets its smoke out 10 above the ground under it;
// a surface that swallows what lands on it ends every one of them there,
// with a splash for a grenade or smoke grenade.
// A smoke grenade still moving fast bounces on, a slow one smokes where it
// comes down.  A rifle's round lands as the ammunition set it left with,
// whatever set the rifleman switches to while it flies; and the
// command-line switch z steadies the local side's shots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/maths/angles.h"
#include "foundation/system/command_switches.h"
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
#include "world/effects/breakable_instance.h"
#include "world/effects/effect_pool.h"
#include "world/effects/effects_math.h"
#include "world/effects/effects_hooks.h"
#include "world/effects/explosions.h"
#include "world/effects/particle_pool.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_text_cursor.h"
#include "world/environment/environment.h"
#include "world/glass/glass_fixture.h"
#include "world/glass/glazier.h"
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
    ClearCommandSwitch('z');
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
  // A rifle with a grenade launcher, on single shots: the rifle's record of
  // the launcher rifle's class, offering single shots and the launcher
  // (mode 256), with one grenade in the launcher's set.  (The tables hold no
  // such rifle, so its record stays its own in either set; the launcher's
  // record is the tables' grenade launcher.)
  CWeapon* GiveLauncherRifle(CHLOGrunt* s) {
    const auto* rifle = static_cast<const WeaponStats*>(FindStats("Rifle", STATS_WEAPON));
    if (rifle == nullptr) return nullptr;
    if (launcherRifle_ == nullptr) {
      launcherRifle_ = std::make_unique<WeaponStats>(*rifle);
      launcherRifle_->WeaponClass = WEAPON_GRENADE_LAUNCH_RIFLE;
      launcherRifle_->FireModeFlags = FM_SINGLE | FM_LAUNCHER;
    }
    CWeapon* w = AsWeapon(s->CreateInventoryItem(rifle, 1));
    if (w == nullptr) return nullptr;
    w->Stats = launcherRifle_.get();
    w->fireMode = FM_SINGLE;
    w->altQuantity = 1;
    return w;
  }
  // Whether a round of the weapon is still in flight.
  static bool InFlight(const CWeapon* w) {
    for (int i = 0; i < g_EffectPool->GetCapacity(); ++i) {
      const CEffectInstance* e = g_EffectPool->Get(i);
      if (e != nullptr && e->State == EFFECT_FLYING && e->User == static_cast<std::uint32_t>(w->Id)) return true;
    }
    return false;
  }
  // The widest a hundred shots of the weapon stray from the shooter's aim
  // (degrees, either angle).
  static float WidestStray(CWeapon* w, CHLOGrunt* shooter) {
    float widest = 0.0f;
    for (int i = 0; i < 100; ++i) {
      CVector3 start{};
      float heading = 0.0f, pitch = 0.0f;
      w->ShotPose(shooter, &start, &heading, &pitch);
      CEffectInstance* e = w->TraceShot(shooter, nullptr, false);
      if (e == nullptr) return -1.0f;
      widest = std::max({widest, std::fabs(AngleDifference(heading, e->Heading)), std::fabs(e->Pitch - pitch)});
      g_EffectPool->ForceFree(e);
    }
    return widest;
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
  std::unique_ptr<WeaponStats> launcherRifle_;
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

// A round leaves the rifle as a round of the set in use then and lands as
// that set's round, whatever the rifleman has switched to while it flew: the
// launcher's grenade bursts as the grenade launcher's, the rifle's bullet
// does not burst.
TEST_F(WeaponImpactTest, ARoundLandsAsTheSetItLeftWithWhateverTheRifleSwitchedToInFlight) {
  if (!Ready()) GTEST_SKIP() << "the units level did not load";
  ASSERT_NE(g_EffectPool, nullptr);
  const WeaponStats* launcher = GetGrenadeLauncherStats();
  ASSERT_NE(launcher, nullptr);
  ASSERT_NE(launcher->explosiveDamage, 0);
  CHLOGrunt* s = Shooter();
  const struct {
    const char* what;
    std::uint32_t firedIn, switchedTo;
    int bursts;
  } cases[] = {
      {"a grenade, the rifle back on single shots", FM_LAUNCHER, FM_SINGLE, 1},
      {"a bullet, the rifle switched to its launcher", FM_SINGLE, FM_LAUNCHER, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_Explosions->Reset();
    CWeapon* w = GiveLauncherRifle(s);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->SetFireMode(c.firedIn, false));
    // Looking 20 degrees down: the round strikes the ground a few steps ahead.
    s->headRotationOffset = CVector3{20.0f, 0.0f, 0.0f};
    w->Fire(s, nullptr);
    ASSERT_TRUE(InFlight(w));
    ASSERT_TRUE(w->SetFireMode(c.switchedTo, false));
    for (int frame = 0; frame < 60 && InFlight(w); ++frame) RunFrames(1);
    ASSERT_FALSE(InFlight(w)) << "it came down";
    EXPECT_EQ(Blasts(BLAST_DAMAGING), c.bursts);
  }
}

// With the command-line switch z the local side's shots stray a tenth as
// far from the aim; another side's shots stray as far as without it.
TEST_F(WeaponImpactTest, TheSwitchZSteadiesTheLocalSidesShotsTenfold) {
  if (!Ready()) GTEST_SKIP() << "the units level did not load";
  ASSERT_NE(g_EffectPool, nullptr);
  CHLOGrunt* ours = Shooter();
  ASSERT_EQ(ours->Side, g_HLOLocalSide);
  const std::vector<CHLOGrunt*> guards = Soldiers(1);
  ASSERT_FALSE(guards.empty());
  CHLOGrunt* theirs = guards.front();
  ASSERT_NE(theirs->Side, g_HLOLocalSide);
  for (CHLOGrunt* shooter : {ours, theirs}) {
    SCOPED_TRACE(shooter->Side);
    CWeapon* w = Give(shooter, Round::Rifle);
    ASSERT_NE(w, nullptr);
    ClearCommandSwitch('z');
    const float plain = WidestStray(w, shooter);
    SetCommandSwitch('z');
    const float steadied = WidestStray(w, shooter);
    ClearCommandSwitch('z');
    ASSERT_GT(plain, 0.0f);
    ASSERT_GT(steadied, 0.0f);
    if (shooter == ours) {
      EXPECT_LE(steadied, 0.1f * plain * 1.15f) << plain;
    } else {
      EXPECT_GT(steadied, 0.8f * plain);
    }
  }
}

// A rifle shot meeting a window shatters it, from whichever side it comes:
// the shards fly on away from the shooter, and the round flies on through
// the opening.
TEST_F(WeaponImpactTest, AShotShattersTheWindowItMeetsAndItsShardsFlyAwayFromTheShooter) {
  if (!Ready()) GTEST_SKIP() << "the units level did not load";
  ASSERT_NE(g_Environment, nullptr);
  CHLOGrunt* s = Shooter();
  CWeapon* w = Give(s, Round::Rifle);
  ASSERT_NE(w, nullptr);
  CVector3 start{};
  float heading = 0.0f, pitch = 0.0f;
  w->ShotPose(s, &start, &heading, &pitch);
  const float h = heading * effects::kDegToRad, p = pitch * effects::kDegToRad;
  const CVector3 along{std::sin(h) * std::cos(p), std::sin(p), std::cos(h) * std::cos(p)};
  const CVector3 right{std::cos(h), 0.0f, -std::sin(h)};
  const CVector3 centre = effects::Add(start, effects::Mul(along, 300.0f));
  auto corner = [&](float r, float u) {
    return effects::Add(centre, CVector3{right.x * r, u, right.z * r});
  };
  // The same 400 x 400 window across the line of fire, its outline in the
  // two orders: the shooter stands once on its front, once on its back.
  const std::vector<CVector3> outline = {corner(-200, -200), corner(200, -200), corner(200, 200), corner(-200, 200)};
  int shooterInFront[2] = {0, 0};
  for (int order = 0; order < 2; ++order) {
    SCOPED_TRACE(order);
    glass_fixture::PaneShape window;
    window.points = outline;
    if (order == 1) std::reverse(window.points.begin(), window.points.end());
    window.splits[1] = 6;
    // Floors far below, so that no shard lands in the frames watched.
    window.floor[0] = window.floor[1] = -100000.0f;
    CGlazier glass(kGlassLevelShards);
    ASSERT_TRUE(glass.MakeShards());
    const std::string text = glass_fixture::SectionText({window});
    EnvTextCursor cursor(text.c_str());
    ASSERT_EQ(glass.ReadText(cursor, kGlassVersionCurrent, GlassModules{}), 1);
    const GlassPane& pane = *glass.GetPane(0);
    const CVector3 normal{pane.Outline.Plane[0], pane.Outline.Plane[1], pane.Outline.Plane[2]};
    const float shooterSide = effects::Dot(normal, effects::Sub(start, pane.Centre));
    shooterInFront[order] = shooterSide > 0.0f;

    CGlazier* const savedSet = g_Environment->Glass;
    CGlazier* const savedGlazier = g_Glazier;
    struct Restore {
      CGlazier* set;
      CGlazier* glazier;
      ~Restore() {
        g_Environment->Glass = set;
        g_Glazier = glazier;
      }
    } restore{savedSet, savedGlazier};
    g_Environment->Glass = &glass;
    g_Glazier = &glass;

    ASSERT_NE(w->TraceShot(s, nullptr, false), nullptr);
    RunFrames(10);
    EXPECT_EQ(pane.State, shooterSide > 0.0f ? GLASS_SHATTERED_BACK : GLASS_SHATTERED_FRONT);
    ASSERT_GT(glass.LiveShards(), 4);
    // Every flying shard has left the pane's plane on the far side from the
    // shooter (the push is never towards it; a shard pushed at speed 0
    // stays in the plane).
    int away = 0;
    for (int i = 0; i < glass.GetShardCount(); ++i) {
      const GlassShard* shard = glass.GetShard(i);
      if (shard == nullptr || shard->Owner != 0) continue;
      const float off = effects::Dot(normal, effects::Sub(shard->Position, pane.Centre));
      EXPECT_LE(off * shooterSide, 0.01f);
      away += off * shooterSide < -0.01f;
    }
    EXPECT_GT(away, 0);
  }
  // The two orders really put the shooter on the two sides.
  EXPECT_NE(shooterInFront[0], shooterInFront[1]);
}

// A round striking plain scenery hands it the round's damage through the
// instance's hit callback: a breakable instance loses that much health.
TEST_F(WeaponImpactTest, ARoundStrikingBreakableSceneryLowersItsHealthByTheRoundsDamage) {
  if (!Ready()) GTEST_SKIP() << "the units level did not load";
  CHLOGrunt* s = Shooter();
  WorldHit hit{};
  CVector3 point{};
  ASSERT_TRUE(GroundHit(s, 400.0f, 0.0f, &hit, &point));
  CEnvInstance* ground = hit.Instance;
  ASSERT_NE(ground, nullptr);
  ASSERT_EQ(g_HLOManager->FindByInstance(ground), nullptr);
  const auto* rifle = static_cast<const WeaponStats*>(FindStats("Rifle", STATS_WEAPON));
  ASSERT_NE(rifle, nullptr);
  ASSERT_GT(rifle->damage, 0);
  const std::uint32_t savedFlags = ground->Flags;
  InstanceDamage* const savedRecord = ground->DamageRecord;
  struct Restore {
    CEnvInstance* instance;
    std::uint32_t flags;
    InstanceDamage* record;
    ~Restore() {
      instance->Flags = flags;
      instance->DamageRecord = record;
    }
  } restore{ground, savedFlags, savedRecord};
  InstanceDamage sturdy;
  sturdy.Health = 100000.0f;
  SetInstanceDamage(ground, sturdy);
  CWeapon* w = Give(s, Round::Rifle);
  ASSERT_NE(w, nullptr);
  for (int shot = 1; shot <= 2; ++shot) {
    CEffectInstance e = Flight(w, s, point, 5000.0f, EFF_COLLIDES);
    ProjectileImpact(&e, &hit);
    EXPECT_FLOAT_EQ(ground->GetHealth(), 100000.0f - static_cast<float>(shot * rifle->damage));
  }
  EXPECT_EQ(ground->Flags & static_cast<std::uint32_t>(INSTF_DISABLED), 0u);
}

}  // namespace
