// A surface's impact spray: the fragments its record describes and the dust
// puffs of a dusty hit surface, in the game's particle pool.
#include "world/effects/surface_impact.h"

#include <gtest/gtest.h>

#include "foundation/maths/random_tables.h"
#include "foundation/memory/linear_buffer.h"
#include "render/textures/surfaces.h"
#include "world/effects/particle_pool.h"

namespace {

// A hit throws out twice the count of fragments in a cone about the
// direction, each with a dust puff where the hit surface raises dust.
TEST(SurfaceImpact, FragmentsInAConeAndDustWhereTheHitSurfaceRaisesIt) {
  CSurface mud;
  mud.Flags = SURF_IMPACT_DATA;
  mud.ImpactChoiceCount = 2;
  mud.ImpactImage[0] = mud.ImpactImage[1] = 7;
  mud.ImpactColour[0] = mud.ImpactColour[1] = 0x80102030;
  mud.ImpactCountMin = mud.ImpactCountMax = 3;
  mud.ImpactSpeedAxis = mud.ImpactSpeedEdge = 50.0f;
  mud.ImpactSizeMin = 4.0f;
  mud.ImpactSizeMax = 8.0f;
  CSurface dusty = mud;
  dusty.Flags |= SURF_DUST_ON_IMPACT;
  dusty.Colour[2] = 0x40FFFFFF;

  // free: the slots left unprotected in a ring of 16 (the rest hold protected
  // particles): a small ring is overwritten by the spray itself, a ring
  // with no free slot refuses it at once.
  struct Case {
    const CSurface* hit;
    int free, fragments, puffs;
  };
  const Case cases[] = {{nullptr, 16, 6, 0}, {&mud, 16, 6, 0}, {&dusty, 16, 6, 6}, {&dusty, 3, 2, 1}, {&dusty, 0, 0, 0}};
  for (const Case& c : cases) {
    CLinearBuffer buffer(64 * 1024, "particles");
    CParticlePool pool(nullptr, 16 * kParticleBudgetBytes, nullptr);
    ASSERT_TRUE(pool.CreatePools(&buffer));
    for (int i = c.free; i < 16; ++i) pool.GetParticle(i)->Flags = PF_PROTECTED;
    g_ParticlePool = &pool;
    SeedRandomTables(5);
    SpawnSurfaceImpact(mud, CVector3{1, 2, 3}, CVector3{0, 0, 1}, c.hit);
    g_ParticlePool = nullptr;
    int fragments = 0, puffs = 0;
    for (int i = 0; i < pool.GetCapacity(); ++i) {
      const CParticle* p = pool.GetParticle(i);
      if (p->State != PARTICLE_ALIVE) continue;
      if (p->Type == 13) {
        ++fragments;
        EXPECT_FLOAT_EQ(p->Frame, 7.0f);
        EXPECT_EQ(p->Flags & 0x26022u, 0x6020u);
        EXPECT_NEAR(p->Velocity.x * p->Velocity.x + p->Velocity.y * p->Velocity.y + p->Velocity.z * p->Velocity.z,
                    2500.0f, 1.0f);
        EXPECT_GT(p->Velocity.z, 0.0f);  // within 45 degrees of the direction, about each angle
        EXPECT_GE(p->Size, 4.0f);
        EXPECT_LE(p->Size, 8.0f);
        EXPECT_NEAR(p->AlphaScale, 0x80 / 255.0f, 1e-6f);
      } else {
        ++puffs;
        EXPECT_EQ(p->Type, 9u);
        EXPECT_EQ(p->Colour, 0x337F7F7Fu);
        EXPECT_FLOAT_EQ(p->SpeedScale, 3.0f);
        EXPECT_EQ(p->Lifetime, 200u);
        EXPECT_EQ(p->Flags & 0x22024u, 0x22024u);
        EXPECT_GE(p->Velocity.y, 5.0f);
      }
    }
    EXPECT_EQ(fragments, c.fragments);
    EXPECT_EQ(puffs, c.puffs);
  }
}

}  // namespace
