// World objects that come into the units level after its zone octrees were
// built (a soldier spawned in play, a weapon made in play, a pistol dropped
// by its carrier): each hangs in the list of the zone it stands in, the
// frame draws it (pixels read back from the offscreen device, against the
// same view with it hidden) and a rifle round fired at the soldier strikes
// him.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "render/device/render.h"
#include "render/geometry/camera.h"
#include "shell/frame/frame_screenshot.h"
#include "shell/frame/level_view.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "foundation/maths/random_tables.h"
#include "units/damage/body_hits.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/animation/anim_object.h"
#include "world/effects/effect_pool.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/space/zone_record.h"

namespace {

// An open stretch of the ground south of the squad, away from every house,
// crate and guard's round.
constexpr float kSpotX = 300.0f;
constexpr float kSpotZ = -1300.0f;

bool RegisteredWithItsZone(const CEnvInstance* instance) {
  CEnvInstance* root = const_cast<CEnvInstance*>(instance)->GetRoot();
  if (root == nullptr || root->Zone == nullptr) return false;
  for (const CEnvInstance* i = root->Zone->RegisteredInstances; i != nullptr; i = i->ZoneLink)
    if (i == instance) return true;
  return false;
}

// A view of the object: the eye at an offset from its position, turned by
// the angles (pitch, yaw, roll); only the upper half of the picture counts
// when `upperHalf` is set (what stands above the ground, the eye's height,
// leaving out a shadow cast on the ground).
struct View {
  CVector3 eye;
  CVector3 angles;
  bool upperHalf;
};

struct Picture {
  std::vector<std::uint8_t> rgb;
  int width = 0, height = 0;
};

Picture FrameOf(const CVector3& at, const View& view) {
  g_MainCamera->SetView({at.x + view.eye.x, at.y + view.eye.y, at.z + view.eye.z}, view.angles);
  g_MainCamera->UpdateFrustum();
  Picture p;
  // Drawn twice: the first frame after the camera's jump still differs from
  // the next one of the same view (the horizon line moves), which would
  // count as the object.
  DrawLevelFrame();
  g_Render->EndScene();
  DrawLevelFrame();
  EXPECT_TRUE(ReadBackBuffer(&p.rgb, &p.width, &p.height));
  g_Render->EndScene();
  return p;
}

std::size_t DifferingPixels(const Picture& a, const Picture& b, bool upperHalf) {
  const std::size_t rows = static_cast<std::size_t>(upperHalf ? a.height / 2 : a.height);
  const std::size_t end = std::min({a.rgb.size(), b.rgb.size(), rows * static_cast<std::size_t>(a.width) * 3});
  std::size_t n = 0;
  for (std::size_t i = 0; i + 2 < end; i += 3)
    n += std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) + std::abs(a.rgb[i + 2] - b.rgb[i + 2]) >
         24;
  return n;
}

// Where a round fired by the weapon's own shot ended.
struct ShotRoundEnd {
  bool ended = false;
  bool struck = false;
  CVector3 point{};
};
ShotRoundEnd g_shotRoundEnd;
EffectFinishCallback g_shotRoundImpact = nullptr;

void NoteShotRoundEnd(CEffectInstance* effect, const WorldHit* hit) {
  g_shotRoundEnd.ended = true;
  g_shotRoundEnd.struck = hit != nullptr;
  if (hit != nullptr) g_shotRoundEnd.point = effect->GetHitPoint(*hit);
  if (g_shotRoundImpact != nullptr) g_shotRoundImpact(effect, hit);
}

class MadeInPlayTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    ASSERT_NE(g_MainCamera, nullptr);
    ASSERT_NE(g_Render, nullptr);
    ASSERT_NE(g_EffectPool, nullptr);
    ASSERT_GT(HumanStatsTable().Count, 0u);
    // The squad's rifleman does the work; the others (whose rounds and
    // walks would cross the spot) wait inactive.
    rifleman_ = Soldiers(0).at(0);
    ASSERT_NE(rifleman_->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE), nullptr);
    for (CHLOGrunt* s : Soldiers())
      if (s != rifleman_) s->SetActive(0);
    Put(rifleman_, kSpotX - 600.0f, kSpotZ, 90.0f);
    SetProjectileBodyHits(true);  // as the frame's projectile step does
  }
  void TearDown() override {
    SetProjectileBodyHits(false);
    UnitsLevelTest::TearDown();
  }
  CHLOGrunt* rifleman_ = nullptr;
};

// A soldier made by the spawn of a mission or a network round, a pistol made
// in play (as a round's item pool makes its items) and the level's own pistol
// (made with the level, before the octrees), each carried to the field by
// the rifleman and dropped there: each is in its zone's list and drawn
// where it is.
TEST_F(MadeInPlayTest, AnObjectMadeOrMovedInPlayIsInItsZonesListAndDrawnWhereItIs) {
  const CVector3 spot{kSpotX, 0.0f, kSpotZ};
  // The rifleman takes the item, walks to the spot and lets it fall from his hand.
  auto dropAtSpot = [&](CInventoryItem* item) -> CHLO* {
    if (item == nullptr || rifleman_->AddItem(item, 0, 1) != item) return nullptr;
    Put(rifleman_, spot.x - 60.0f, spot.z, 90.0f);
    RunFrames(1);
    if (rifleman_->DropItem(item, 1) != 1) return nullptr;
    for (int f = 0; f < 90 && item->holder != nullptr; ++f) RunFrames(1);
    RunFrames(30);  // it falls from his hand and comes to rest
    return item->holder == nullptr ? item : nullptr;
  };
  const struct Case {
    const char* what;
    View view;
    std::function<CHLO*()> make;
  } cases[] = {
      // Seen from 4 m to his north, level with his chest.
      {"a soldier spawned in play", {{0.0f, 120.0f, 400.0f}, {0.0f, 180.0f, 0.0f}, true},
       [&]() -> CHLO* {
         CHLOGrunt* s = CHLOGrunt::SpawnSoldier(&HumanStatsTable().Records[0], 1, nullptr, &spot);
         if (s != nullptr) s->SetActive(1);
         return s;
       }},
      // Seen from 1 m straight above it.
      {"a pistol made in play, dropped", {{0.0f, 100.0f, 0.0f}, {90.0f, 0.0f, 0.0f}, false},
       [&]() { return dropAtSpot(SpawnWorldItem(FindStats("Pistol", STATS_WEAPON), 0, -1)); }},
      {"the level's pistol, carried off and dropped", {{0.0f, 100.0f, 0.0f}, {90.0f, 0.0f, 0.0f}, false},
       [&]() { return dropAtSpot(AsItem(Object(201))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLO* object = c.make();
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->Instance, nullptr);
    RunFrames(2);
    EXPECT_TRUE(RegisteredWithItsZone(object->Instance)) << "in the list of the zone it hangs under";
    // Out of the way of the view: the rifleman (and whatever he carries).
    Put(rifleman_, kSpotX - 600.0f, kSpotZ, 90.0f);
    RunFrames(1);
    const CVector3 at = object->GetPosition();
    const Picture with = FrameOf(at, c.view);
    const bool wasVisible = object->Instance->SetVisible(false, true);
    const Picture without = FrameOf(at, c.view);
    object->Instance->SetVisible(wasVisible, true);
    ASSERT_FALSE(with.rgb.empty());
    const std::size_t shown = DifferingPixels(with, without, c.view.upperHalf);
    EXPECT_GT(shown, with.rgb.size() / 3 / 1000) << "it shows in the view (" << shown << " pixels)";
    object->SetActive(0);
    object->Instance->SetVisible(false, true);
  }
}

// The rifleman fires at a soldier spawned in play: the round stops on him
// and he is hurt.
TEST_F(MadeInPlayTest, ARoundFiredAtASoldierSpawnedInPlayStrikesHim) {
  const CVector3 spot{kSpotX, 0.0f, kSpotZ};
  CHLOGrunt* target = CHLOGrunt::SpawnSoldier(&HumanStatsTable().Records[0], 1, nullptr, &spot);
  ASSERT_NE(target, nullptr);
  target->SetActive(1);
  RunFrames(2);
  CVector3 chest{};
  ASSERT_EQ(target->GetJointPoint(JOINT_HEAD, &chest), 1);
  chest.y -= 40.0f;
  // Face him from 6 m to the west, the rifle's look raised or lowered onto his chest.
  Put(rifleman_, spot.x - 600.0f, spot.z, 90.0f);
  CVector3 hand{};
  ASSERT_EQ(rifleman_->GetJointPoint(JOINT_R_HAND, &hand), 1);
  const float look =
      std::atan2(hand.y - chest.y, std::hypot(chest.x - hand.x, chest.z - hand.z)) * 180.0f / 3.14159265f;
  rifleman_->headRotationOffset = CVector3{look, 0.0f, 0.0f};
  CWeapon* rifle = rifleman_->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
  ASSERT_NE(rifle, nullptr);
  const float health = target->health;
  g_shotRoundEnd = ShotRoundEnd{};
  // The round's spread is drawn from the shared random table: start it at its
  // head so the shot does not depend on what ran before in this process.
  ResetRandomFloatIndex();
  CEffectInstance* round = rifle->TraceShot(rifleman_, nullptr, false);
  ASSERT_NE(round, nullptr);
  g_shotRoundImpact = round->OnFinish;
  round->OnFinish = NoteShotRoundEnd;
  for (int f = 0; f < 30 && !g_shotRoundEnd.ended; ++f) RunFrames(1);
  ASSERT_TRUE(g_shotRoundEnd.ended) << "the round flew out";
  ASSERT_TRUE(g_shotRoundEnd.struck);
  EXPECT_LT(std::hypot(g_shotRoundEnd.point.x - spot.x, g_shotRoundEnd.point.z - spot.z), 60.0f)
      << "it stopped at (" << g_shotRoundEnd.point.x << ", " << g_shotRoundEnd.point.y << ", " << g_shotRoundEnd.point.z
      << "), not on him";
  EXPECT_LT(target->health, health) << "he was hurt";
}

// The level steps every animated body once a frame, a soldier who came into
// play as much as one loaded with the level: over a second of standing his
// animation's frame moves on (the pose is taken afresh from it).
TEST_F(MadeInPlayTest, ASoldierMadeInPlayHasHisAnimationStepped) {
  const CVector3 spot{kSpotX, 0.0f, kSpotZ};
  CHLOGrunt* spawned = CHLOGrunt::SpawnSoldier(&HumanStatsTable().Records[0], 1, nullptr, &spot);
  ASSERT_NE(spawned, nullptr);
  spawned->SetActive(1);
  const struct Case {
    const char* what;
    CHLOGrunt* soldier;
  } cases[] = {{"the rifleman, loaded with the level", rifleman_}, {"a soldier spawned in play", spawned}};
  RunFrames(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* body = dynamic_cast<CAnimObject*>(c.soldier->Instance);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->GetChannelSet(0), nullptr) << "an animation is playing";
    int moved = 0;
    for (int f = 0; f < 30; ++f) {
      const float before = body->GetChannelFrame(0);
      RunFrames(1);
      moved += body->GetChannelFrame(0) != before ? 1 : 0;
    }
    EXPECT_GE(moved, 25) << "frames in which his animation moved on";
  }
}

}  // namespace
