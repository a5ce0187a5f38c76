// Blasts on the units level, through the level's own frames (the world's
// step, the view drawn from beside the blast, the effects after the views):
// the fire of a grenade's blast rises at its own speed for as long as its
// frames last, a large blast throws its fire at the large particle scale
// from its very first frame, and a damaging blast's front throws up the
// impact spray of the surfaces with impact data it reaches, harder late in
// its growth and for a heavy blast.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "render/device/render.h"
#include "render/geometry/camera.h"
#include "render/textures/surfaces.h"
#include "shell/frame/level_view.h"
#include "units/items/weapon_blast.h"
#include "units/units_level_fixture.h"
#include "world/effects/explosions.h"
#include "world/effects/particle_pool.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/space/world_hit.h"

namespace {

constexpr int kFireballType = 4;
constexpr int kImpactFragmentType = 13;
// Open ground of the level, away from the houses and the soldiers.
constexpr float kBlastX = 1100.0f;
constexpr float kBlastZ = -1100.0f;

// A surface's spray of one pair of brown fragments of the given image, size
// 20, thrown at 50.
void GiveOnePairSpray(CSurface* s, std::uint32_t image) {
  s->ImpactChoiceCount = 1;
  s->ImpactImage[0] = image;
  s->ImpactColour[0] = 0xFF604020u;
  s->ImpactCountMin = s->ImpactCountMax = 1;
  s->ImpactSpeedAxis = s->ImpactSpeedEdge = 50.0f;
  s->ImpactSizeMin = s->ImpactSizeMax = 20.0f;
}

class BlastLevelTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    ASSERT_NE(g_Explosions, nullptr);
    ASSERT_NE(g_ParticlePool, nullptr);
    CVector3 at{};
    WorldHit* hit = nullptr;
    ASSERT_EQ(g_Environment->LineOfSight(nullptr, {kBlastX, 1000.0f, kBlastZ}, {kBlastX, -1000.0f, kBlastZ}, &at,
                                         &hit, 0, nullptr),
              0);
    centre_ = {kBlastX, at.y + 60.0f, kBlastZ};
  }
  // One frame of the game, the view looking at the blast from 20 m away.
  void Frame() {
    RunFrames(1);
    g_MainCamera->SetView({centre_.x, centre_.y + 500.0f, centre_.z - 2000.0f}, {10.0f, 0.0f, 0.0f});
    g_MainCamera->UpdateFrustum();
    DrawLevelFrame();
    g_Render->EndScene();
  }
  static std::vector<const CParticle*> Alive(int type) {
    std::vector<const CParticle*> found;
    for (int i = 0; i < g_ParticlePool->GetCapacity(); ++i) {
      const CParticle* p = g_ParticlePool->GetParticle(i);
      if (p->State == PARTICLE_ALIVE && p->Type == static_cast<std::uint32_t>(type)) found.push_back(p);
    }
    return found;
  }

  // The particles of the type alive within `reach` of the blast's centre.
  std::vector<const CParticle*> Near(int type, float reach) const {
    std::vector<const CParticle*> found;
    for (const CParticle* p : Alive(type)) {
      const float dx = p->Position.x - centre_.x, dy = p->Position.y - centre_.y, dz = p->Position.z - centre_.z;
      if (dx * dx + dy * dy + dz * dz < reach * reach) found.push_back(p);
    }
    return found;
  }

  CVector3 centre_{};
};

// Thrown upward at a speed scale of 200 and slowed only at the particle's
// own rate, each flame is well away from the centre 1.2 s on, above it, and
// still burning (its frames last 1.6 s).
TEST_F(BlastLevelTest, AGrenadesFireRisesForAsLongAsItsFramesLast) {
  g_Explosions->Create(centre_, nullptr, 300.0f, 0.0f, nullptr, 0, kWeaponBlastKind, nullptr);
  Frame();
  const std::size_t thrown = Alive(kFireballType).size();
  ASSERT_GE(thrown, 1u);
  for (int f = 1; f < 36; ++f) Frame();  // 1.2 s of 33 ms frames
  const std::vector<const CParticle*> fire = Alive(kFireballType);
  ASSERT_GE(fire.size(), thrown);
  for (const CParticle* p : fire) {
    const float dx = p->Position.x - centre_.x, dy = p->Position.y - centre_.y, dz = p->Position.z - centre_.z;
    EXPECT_GT(std::sqrt(dx * dx + dy * dy + dz * dz), 150.0f);
    EXPECT_GT(dy, 50.0f);
    EXPECT_GT(p->SpeedScale, 195.0f);
  }
}

TEST_F(BlastLevelTest, ALargeBlastThrowsItsFireAtTheLargeScaleFromItsFirstFrame) {
  struct Case {
    std::uint32_t flags;
    float size;  // of every flame after the blast's first frame
  };
  const Case cases[] = {{BLAST_FIREBALL, 600.0f}, {BLAST_FIREBALL | BLAST_LARGE, 600.0f * 1.75f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    g_Explosions->Reset();
    g_ParticlePool->ResetAll();
    g_Explosions->Create(centre_, nullptr, 300.0f, 0.0f, nullptr, 0, c.flags, nullptr);
    Frame();
    const std::vector<const CParticle*> fire = Alive(kFireballType);
    ASSERT_GE(fire.size(), 1u);
    for (const CParticle* p : fire) EXPECT_FLOAT_EQ(p->Size, c.size);
  }
}

// The level's ground given impact data (two fragments a spray, straight up
// at 50): the front of a damaging blast 60 above it reaches the ground in
// its second frame, and the fragments fly up from the ground below the
// centre.  Every surface without impact data, and a blast that does not
// damage, throw none.
TEST_F(BlastLevelTest, ADamagingBlastThrowsUpTheSprayOfTheSurfacesItsFrontReaches) {
  ASSERT_NE(g_Surfaces, nullptr);
  struct Case {
    bool impactData;
    std::uint32_t flags;
    bool sprayed;
  };
  const Case cases[] = {{false, kWeaponBlastKind, false}, {true, BLAST_GREY_SMOKE, false}, {true, kWeaponBlastKind, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.impactData << " " << c.flags);
    for (std::uint32_t i = 0; !c.impactData && g_Surfaces->GetSurface(i) != nullptr; ++i)
      g_Surfaces->GetSurface(i)->Flags &= ~static_cast<std::uint32_t>(SURF_IMPACT_DATA);
    // Every surface id the level's polygons may name (the level's surface
    // list of the program has five) with the same record.
    while (c.impactData && g_Surfaces->GetSurface(15) == nullptr) g_Surfaces->AddSurface(*g_Surfaces->GetSurface(0));
    for (std::uint32_t i = 0; c.impactData && g_Surfaces->GetSurface(i) != nullptr; ++i) {
      CSurface* s = g_Surfaces->GetSurface(i);
      s->Flags |= SURF_IMPACT_DATA;
      GiveOnePairSpray(s, 3);
    }
    g_Explosions->Reset();
    g_ParticlePool->ResetAll();
    g_Explosions->Create(centre_, nullptr, 300.0f, 0.0f, nullptr, 0, c.flags, nullptr);
    Frame();
    EXPECT_TRUE(Near(kImpactFragmentType, 400.0f).empty());  // the front (49.5) is short of the ground (60)
    Frame();
    Frame();
    const std::vector<const CParticle*> fragments = Near(kImpactFragmentType, 400.0f);
    if (!c.sprayed) {
      EXPECT_TRUE(fragments.empty());
      continue;
    }
    ASSERT_GE(fragments.size(), 2u);
    for (const CParticle* p : fragments) {
      EXPECT_NEAR(p->Position.y, centre_.y - 60.0f, 10.0f);  // from the ground, a few frames up
      EXPECT_GT(p->Velocity.y, 0.0f);                        // thrown up, towards the blast
      EXPECT_FLOAT_EQ(p->Frame, 3.0f);
    }
  }
}

// The level's ground given one pair of fragments a spray at 50 a second:
// the front of a damaging blast 60 above it reaches the ground in its
// second step (radius 99), and each ground polygon it meets there throws
// a spray.  Early in a blast's growth each throws the surface's own spray;
// once the radius is past 0.9 of the size (a blast of size 105) seven
// times the pairs; a heavy blast seven times the pairs at three times the
// speed.
TEST_F(BlastLevelTest, ABlastsFrontThrowsTheSurfaceSprayHarderLateInItsGrowthAndWhenHeavy) {
  ASSERT_NE(g_Surfaces, nullptr);
  while (g_Surfaces->GetSurface(15) == nullptr) g_Surfaces->AddSurface(*g_Surfaces->GetSurface(0));
  for (std::uint32_t i = 0; g_Surfaces->GetSurface(i) != nullptr; ++i) {
    CSurface* s = g_Surfaces->GetSurface(i);
    s->Flags = (s->Flags | SURF_IMPACT_DATA) & ~static_cast<std::uint32_t>(SURF_DUST_ON_IMPACT);
    GiveOnePairSpray(s, 2);
  }
  struct Case {
    const char* what;
    float size;
    std::uint32_t flags;
    std::size_t pairs;  // a polygon's
    float speed;
  };
  const Case cases[] = {
      {"early in the growth", 300.0f, kWeaponBlastKind, 1, 50.0f},
      {"past 0.9 of the size", 105.0f, kWeaponBlastKind, 7, 50.0f},
      {"heavy", 300.0f, kWeaponBlastKind | BLAST_HEAVY, 7, 150.0f},
  };
  std::size_t polygons = 0;  // met by the front, counted by the first case
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_Explosions->Reset();
    g_ParticlePool->ResetAll();
    g_Explosions->Create(centre_, nullptr, c.size, 0.0f, nullptr, 0, c.flags, nullptr);
    Frame();
    EXPECT_TRUE(Near(kImpactFragmentType, 400.0f).empty());  // the front (49.5) is short of the ground (60)
    Frame();
    const std::vector<const CParticle*> fragments = Near(kImpactFragmentType, 400.0f);
    if (polygons == 0) {
      ASSERT_EQ(fragments.size() % 2, 0u);
      polygons = fragments.size() / 2;
      ASSERT_GE(polygons, 1u);
    }
    EXPECT_EQ(fragments.size(), 2 * c.pairs * polygons);
    for (const CParticle* p : fragments) {
      EXPECT_NEAR(std::sqrt(p->Velocity.x * p->Velocity.x + p->Velocity.y * p->Velocity.y +
                            p->Velocity.z * p->Velocity.z),
                  c.speed, 0.01f * c.speed);
      EXPECT_GT(p->Velocity.y, 0.0f);
    }
  }
}

}  // namespace
