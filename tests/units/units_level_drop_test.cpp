// Dropping on the units level: the dropped item's flight through the effect
// pool, strike by strike, and where it comes to rest; and a flight whose
// item is deleted while it flies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/effects/effect_pool.h"
#include "world/objects/chlo_manager.h"

namespace {

// What became of one dropped item's flight, frame by frame.
struct DropFlight {
  bool flew = false;
  std::vector<float> speeds;    // each launch's speed, the first and every relaunch
  int frames = 0;
  bool ended = false;
};

class DropFlightTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    ASSERT_NE(g_EffectPool, nullptr);
    // A pistol's carrier in the open south-east.
    for (CHLOGrunt* s : Soldiers())
      if (s->FindWeaponOfClass(WEAPON_PISTOL) != nullptr && dropper_ == nullptr) dropper_ = s;
    ASSERT_NE(dropper_, nullptr) << "a soldier carrying a pistol";
    Put(dropper_, 1100.0f, -1300.0f, 0.0f);
  }
  // The flying instance that carries the item, or null.
  static CEffectInstance* FlightOf(const CInventoryItem* item) {
    for (int i = 0; i < g_EffectPool->GetCapacity(); ++i) {
      CEffectInstance* e = g_EffectPool->Get(i);
      if (e->State == EFFECT_FLYING && e->User == static_cast<std::uint32_t>(item->Id)) return e;
    }
    return nullptr;
  }
  // Drops the item and follows its flight until it ends (at most 10 s).
  DropFlight Drop(CInventoryItem* item, int placed) {
    DropFlight out;
    if (dropper_->DropItem(item, placed) != 1) return out;
    CEffectInstance* e = FlightOf(item);
    if (e == nullptr) return out;
    out.flew = true;
    out.speeds.push_back(e->Speed);
    std::uint32_t launched = e->RelaunchTime;
    while (out.frames < 300) {
      RunFrames(1);
      ++out.frames;
      if (e->State != EFFECT_FLYING || e->User != static_cast<std::uint32_t>(item->Id)) {
        out.ended = true;
        break;
      }
      if (e->RelaunchTime != launched) {
        launched = e->RelaunchTime;
        out.speeds.push_back(e->Speed);
          }
    }
    return out;
  }
  CHLOGrunt* dropper_ = nullptr;
};

// Thrown a little way in front at 250, an item flies on from each surface it
// strikes at half its speed while that speed is above 60, and then comes to
// rest a little way off.
TEST_F(DropFlightTest, AThrownItemFliesOnAtHalfSpeedFromEachStrikeWhileFasterThanSixty) {
  CWeapon* pistol = dropper_->FindWeaponOfClass(WEAPON_PISTOL);
  ASSERT_NE(pistol, nullptr);
  const DropFlight f = Drop(pistol, 0);
  ASSERT_TRUE(f.flew);
  EXPECT_TRUE(f.ended) << "still flying after " << f.frames << " frames";
  EXPECT_EQ(f.speeds, (std::vector<float>{250.0f, 125.0f, 62.5f, 31.25f})) << "launched, then on from three strikes";
  EXPECT_EQ(pistol->holder, nullptr);
  const CVector3 rest = pistol->GetPosition();
  const CVector3 from = dropper_->GetPosition();
  EXPECT_LT(std::hypot(rest.x - from.x, rest.z - from.z), 600.0f) << "a little way off";
}

// The flight of an item deleted while it flies (a level's end, a script's
// kill) ends without reaching for the item: the pool holds its id, not a
// pointer (the address checker would catch a touch of the freed item).
TEST_F(DropFlightTest, AFlightWhoseItemIsDeletedInTheAirEndsWithoutTouchingIt) {
  CWeapon* pistol = dropper_->FindWeaponOfClass(WEAPON_PISTOL);
  ASSERT_NE(pistol, nullptr);
  const std::int32_t id = pistol->Id;
  ASSERT_EQ(dropper_->DropItem(pistol, 0), 1);
  CEffectInstance* e = FlightOf(pistol);
  ASSERT_NE(e, nullptr);
  RunFrames(2);
  ASSERT_EQ(e->State, std::uint32_t{EFFECT_FLYING});
  g_HLOManager->DeleteObject(pistol);
  ASSERT_EQ(g_HLOManager->FindByIdSlow(id), nullptr);
  int frames = 0;
  while (e->State == EFFECT_FLYING && e->User == static_cast<std::uint32_t>(id) && frames < 300) {
    RunFrames(1);
    ++frames;
  }
  EXPECT_LT(frames, 300) << "the flight ends";
  EXPECT_EQ(dropper_->FindItemById(id), nullptr);
}

}  // namespace
