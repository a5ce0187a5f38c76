// The whole program headless on the units level: the squad's parked jeep,
// in the player's view, is lifted and dropped onto the ground; where its
// tyres strike, the ground throws up a puff of its own dust that grows from
// its first size to twenty times it.  The level's surfaces raise no dust of
// their own, so the run makes every surface of the loaded list a dusty one
// before the drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "render/textures/surfaces.h"
#include "shell/frame/run_frame.h"
#include "shell/program/game_start_fixture.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "world/dynamics/car_dynamics.h"
#include "world/effects/particle_pool.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr int kDustJeepId = 131;
constexpr int kDustDropFrame = 30;
constexpr float kDustDropHeight = 300.0f;

struct DustPuff {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  float targetSize = 0.0f;
  float size = 0.0f;
  float rise = 0.0f;
  std::uint32_t colour = 0;
  bool inASurfacesColour = false;  // its red, green and blue (the pool fades its alpha)
};

// What the run saw.
struct DustRun {
  int surfaces = 0;          // entries of the loaded surface list
  int dustyBefore = 0;       // of them carrying the dust flag as loaded
  int placedAt = -1;
  bool jeepDrawnAtDrop = false;
  bool dropped = false;
  float sizeScale = 0.0f;
  int puffsBeforeDrop = 0;
  std::vector<DustPuff> puffs;  // the first frame's puffs after the drop
  int puffFrame = -1;
  int grownLater = 0;           // of them grown past their first size 10 frames on
  int aliveLater = 0;
  float largestLater = 0.0f;
};
DustRun g_dustRun;

CHLOVehicle* DustRunJeep() { return g_HLOManager != nullptr ? AsVehicle(g_HLOManager->FindByIdSlow(kDustJeepId)) : nullptr; }

// The pool's dust puffs of an impact near `at`: the dust type, timed for
// five seconds, moving and coloured.
std::vector<std::uint32_t> DustPuffsNear(const CVector3& at) {
  std::vector<std::uint32_t> out;
  if (g_ParticlePool == nullptr) return out;
  constexpr std::uint32_t kDustMarks = PF_TIMED | PF_MOVING | PF_COLOURED;
  for (int i = 0; i < g_ParticlePool->GetCapacity(); ++i) {
    const CParticle* p = g_ParticlePool->GetParticle(i);
    if (p->State != PARTICLE_FREE && p->Type == 9 && (p->Flags & kDustMarks) == kDustMarks && p->Lifetime == 5000u &&
        std::fabs(p->Position.x - at.x) < 400.0f && std::fabs(p->Position.z - at.z) < 400.0f)
      out.push_back(static_cast<std::uint32_t>(i));
  }
  return out;
}

void WatchTheDustDrop(int frame) {
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  CHLOVehicle* jeep = DustRunJeep();
  if (player == nullptr || player->Soldier == nullptr || jeep == nullptr || jeep->car == nullptr ||
      g_Surfaces == nullptr)
    return;
  const CVector3 at = jeep->VehiclePosition();
  if (g_dustRun.placedAt < 0) {
    // Beside the jeep, facing it, out of harm's way; every surface made dusty.
    CHLOGrunt* s = player->Soldier;
    s->unitFlags |= UNITF_INVULNERABLE;
    s->PlaceAt(at, 400.0f, CVector3{0.0f, 90.0f, 0.0f}, 0, 1);
    g_dustRun.placedAt = frame;
    g_dustRun.surfaces = g_Surfaces->Count;
    for (int i = 0; i < g_Surfaces->Count; ++i) {
      CSurface* surface = g_Surfaces->GetSurface(static_cast<std::uint32_t>(i));
      if (surface == nullptr) continue;
      if (surface->Flags & SURF_DUST_ON_IMPACT) ++g_dustRun.dustyBefore;
      surface->Flags |= SURF_DUST_ON_IMPACT;
    }
    return;
  }
  if (!g_dustRun.dropped && frame >= g_dustRun.placedAt + kDustDropFrame) {
    g_dustRun.jeepDrawnAtDrop = jeep->car->Instance != nullptr && jeep->car->Instance->FramesSinceDrawn() < 2;
    g_dustRun.puffsBeforeDrop = static_cast<int>(DustPuffsNear(at).size());
    const float high[3] = {at.x, at.y + kDustDropHeight, at.z};
    const float angles[3] = {0.0f, jeep->Heading(), 0.0f};
    jeep->car->Place(high, angles);
    g_dustRun.dropped = true;
    g_dustRun.sizeScale = g_ParticlePool != nullptr ? g_ParticlePool->GetSizeScale() : 0.0f;
    return;
  }
  if (!g_dustRun.dropped) return;
  if (g_dustRun.puffFrame < 0) {
    const std::vector<std::uint32_t> found = DustPuffsNear(at);
    if (static_cast<int>(found.size()) <= g_dustRun.puffsBeforeDrop) return;
    g_dustRun.puffFrame = frame;
    for (std::uint32_t i : found) {
      const CParticle* p = g_ParticlePool->GetParticle(static_cast<int>(i));
      DustPuff puff{i, p->Generation, p->TargetSize, p->Size, p->Velocity.y, p->Colour, false};
      for (int k = 0; k < g_Surfaces->Count; ++k)
        if (const CSurface* s = g_Surfaces->GetSurface(static_cast<std::uint32_t>(k)); s != nullptr && (s->Colour[0] & 0xFFFFFFu) == (p->Colour & 0xFFFFFFu))
          puff.inASurfacesColour = true;
      g_dustRun.puffs.push_back(puff);
    }
    return;
  }
  if (frame == g_dustRun.puffFrame + 10) {
    for (const DustPuff& puff : g_dustRun.puffs) {
      const CParticle* p = g_ParticlePool->GetParticle(static_cast<int>(puff.index));
      if (p->Generation != puff.generation || p->State == PARTICLE_FREE) continue;  // gone already
      ++g_dustRun.aliveLater;
      if (p->Size > puff.size) ++g_dustRun.grownLater;
      g_dustRun.largestLater = std::max(g_dustRun.largestLater, p->Size);
    }
  }
}

using ImpactDustRun = GameStart;

TEST_F(ImpactDustRun, TheParkedJeepDroppedOntoDustyGroundThrowsUpPuffsThatGrowTwentyfold) {
  g_dustRun = DustRun{};
  SetEveryFrameHook(WatchTheDustDrop);
  RunScripted("-d Units.loa", "", 100, 33, nullptr);
  SetEveryFrameHook(nullptr);
  ASSERT_GE(g_dustRun.placedAt, 0) << "the player never had a soldier beside the jeep";
  ASSERT_GT(g_dustRun.surfaces, 0) << "the level start loads its surface list";
  EXPECT_EQ(g_dustRun.dustyBefore, 0) << "the units level's surfaces raise no dust of their own";
  ASSERT_TRUE(g_dustRun.dropped);
  EXPECT_TRUE(g_dustRun.jeepDrawnAtDrop) << "the player's camera sees the jeep";
  ASSERT_GE(g_dustRun.puffFrame, 0) << "no dust where the jeep landed";
  ASSERT_FALSE(g_dustRun.puffs.empty());
  const float scale = g_dustRun.sizeScale;
  ASSERT_GT(scale, 0.0f);
  for (const DustPuff& puff : g_dustRun.puffs) {
    EXPECT_FLOAT_EQ(puff.targetSize, 2000.0f * scale);
    EXPECT_LT(puff.size, 0.25f * puff.targetSize) << "a puff starts small";
    EXPECT_GE(puff.rise, 0.0f);
    EXPECT_TRUE(puff.inASurfacesColour) << std::hex << puff.colour;
  }
  // Ten frames on, the pool has grown the puffs still alive towards their target.
  ASSERT_GT(g_dustRun.aliveLater, 0);
  EXPECT_EQ(g_dustRun.grownLater, g_dustRun.aliveLater);
  EXPECT_GT(g_dustRun.largestLater, 100.0f * scale);
  EXPECT_LE(g_dustRun.largestLater, 2000.0f * scale);
}

}  // namespace
