// The world's line queries in the units level, through the zones as the
// game's level load leaves them, skip the polygons whose surface records the
// query's surface filter names: the engine's surface list, which the level
// load fills, is the one the BSP walks read.
#include <gtest/gtest.h>

#include <cstdint>

#include "render/bsp/bsp_tree.h"
#include "render/textures/surfaces.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/effects/effects_hooks.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/space/world_hit.h"

namespace {

class SurfaceFilterTest : public UnitsLevelTest {
 protected:
  void TearDown() override {
    if (changed_ != nullptr) *changed_ = saved_;
    for (; added_ > 0; --added_) g_Surfaces->DeleteSurface(static_cast<std::uint32_t>(g_Surfaces->Count - 1));
    UnitsLevelTest::TearDown();
  }
  // The world's own line query straight down onto the ground beside the
  // soldier, with the query flags; the polygon struck (null: none).
  const BspPolygon* GroundPolygon(CHLOGrunt* s, std::uint32_t flags) {
    const CVector3 feet = s->GetPosition();
    const CVector3 from{feet.x + 50.0f, feet.y + 300.0f, feet.z};
    const CVector3 to{feet.x + 50.0f, feet.y - 2000.0f, feet.z};
    WorldHit hit{};
    CVector3 point{};
    if (EffectsLineOfSight(s->GroundInstance, from, to, flags, &hit, &point) != 0) return nullptr;
    return hit.Polygon;
  }
  // The record of the polygon's surface, kept to be put back after the test
  // (plain records stand in up to it when the level's list is shorter).
  CSurface* Surface(const BspPolygon* polygon) {
    const std::int32_t index = static_cast<std::int32_t>(polygon->SurfaceId & kSurfaceIndexMask);
    for (; g_Surfaces->Count <= index; ++added_) g_Surfaces->AddSurface(CSurface{});
    changed_ = g_Surfaces->GetSurface(polygon->SurfaceId);
    if (changed_ != nullptr) saved_ = *changed_;
    return changed_;
  }

  CSurface* changed_ = nullptr;
  CSurface saved_{};
  int added_ = 0;
};

TEST_F(SurfaceFilterTest, LineQueriesSkipTheSurfacesTheirFilterNames) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_Surfaces, nullptr);
  ASSERT_NE(g_Environment, nullptr);
  // The level is loaded: line tests go through the zones and portals.
  g_Environment->UseZones = 1;
  CHLOGrunt* s = Soldiers(0).at(0);
  Put(s, 0.0f, 0.0f, 0.0f);
  const BspPolygon* ground = GroundPolygon(s, 0);
  ASSERT_NE(ground, nullptr) << "the ground under the soldier";
  CSurface* surface = Surface(ground);
  ASSERT_NE(surface, nullptr);

  struct Case {
    const char* what;
    std::uint32_t flags, queryBits;
    float factor;
    std::uint32_t queryFlags;
    bool skipped;
  };
  const Case cases[] = {
      {"no filter", 0x2, 0x70, 0.0f, 0, false},
      {"factor 0 under 0x80", 0, 0, 0.0f, 0x80, true},
      {"factor 0.5 under 0x80", 0, 0, 0.5f, 0x80, false},
      {"flag 2 under 0x100", 0x2, 0, 0.5f, 0x100, true},
      {"query bit 0x10 under 0x400", 0, 0x10, 0.5f, 0x400, true},
      {"query bit 0x20 under 0x800", 0, 0x20, 0.5f, 0x800, true},
      {"query bit 0x40 under 0x1000", 0, 0x40, 0.5f, 0x1000, true},
      {"query bit 0x10 under 0x800", 0, 0x10, 0.5f, 0x800, false},
      {"flag 2 and factor 0 under 0x4000", 0x2, 0, 0.0f, 0x4000, true},
      {"flag 2 alone under 0x4000", 0x2, 0, 0.5f, 0x4000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    surface->Flags = c.flags;
    surface->QueryBits = c.queryBits;
    surface->Factor = c.factor;
    const BspPolygon* struck = GroundPolygon(s, c.queryFlags);
    if (c.skipped)
      EXPECT_NE(struck, ground);
    else
      EXPECT_EQ(struck, ground);
  }
}

}  // namespace
