// Dropping on the units level: the dropped item's flight through the effect
// pool, strike by strike, and where it comes to rest; a flight whose item is
// taken or deleted while it flies.  The flights' line tests see the
// soldiers' bodies, as they do in the game's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "units/damage/body_hits.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/effects/effect_pool.h"
#include "world/effects/effects_hooks.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_world.h"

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
    SetProjectileBodyHits(true);
  }
  void TearDown() override {
    SetProjectileBodyHits(false);
    UnitsLevelTest::TearDown();
  }
  // The height of the first surface straight below the item's origin, the
  // item's own shape left out (it lies there); NaN when there is none.
  static float GroundUnder(const CInventoryItem* item) {
    const CVector3 at = item->GetPosition();
    const std::uint32_t flags = item->Instance->Flags;
    item->Instance->Flags |= INSTF_DISABLED;
    CVector3 point{};
    const int clear = EffectsLineOfSight(nullptr, {at.x, at.y + 50.0f, at.z}, {at.x, at.y - 500.0f, at.z}, 0,
                                         nullptr, &point);
    item->Instance->Flags = flags;
    return clear != 0 ? std::nanf("") : point.y;
  }
  // The flying instance that carries the item, or null.
  static CEffectInstance* FlightOf(const CInventoryItem* item) {
    for (int i = 0; i < g_EffectPool->GetCapacity(); ++i) {
      CEffectInstance* e = g_EffectPool->Get(i);
      if (e->State == EFFECT_FLYING && e->User == static_cast<std::uint32_t>(item->Id)) return e;
    }
    return nullptr;
  }
  // A drop's flight of the item launched by hand from the point; the zone
  // is the ground the world finds on that vertical, if any.
  static CEffectInstance* Launch(const CInventoryItem* item, const CVector3& start, float heading, float speed,
                                 float pitch) {
    HLOGroundHit ground;
    CEnvInstance* zone = GetHLOWorld()->FindGround(start, &ground) ? ground.instance : nullptr;
    return CHLOGrunt::LaunchDropFlight(item, zone, start, speed, heading, pitch, nullptr);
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

// A thrown item that strikes the open ground bounces on the way it was
// going, up off the surface (the strike's reflection), and so comes to rest
// beyond the point it first struck, not back toward the thrower.
TEST_F(DropFlightTest, AThrownItemBouncesOnFromTheGroundAwayFromTheThrower) {
  CWeapon* pistol = dropper_->FindWeaponOfClass(WEAPON_PISTOL);
  ASSERT_NE(pistol, nullptr);
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(testing::Message() << "throw " << n);
    Put(dropper_, 1100.0f, -1300.0f, 0.0f);
    RunFrames(1);
    if (pistol->holder == nullptr) {
      ASSERT_EQ(dropper_->AddItem(pistol, 0, 1), pistol);
    }
    ASSERT_EQ(dropper_->DropItem(pistol, 0), 1);
    CEffectInstance* e = FlightOf(pistol);
    ASSERT_NE(e, nullptr);
    const float heading = e->Heading;
    const std::uint32_t launched = e->RelaunchTime;
    for (int frame = 0; frame < 100 && e->RelaunchTime == launched; ++frame) RunFrames(1);
    ASSERT_NE(e->RelaunchTime, launched) << "struck the ground";
    const CVector3 struck = e->Start;
    ASSERT_LT(std::fabs(struck.y - dropper_->GetPosition().y), 10.0f) << "the ground, not something standing";
    float turn = std::fmod(std::fabs(e->Heading - heading), 360.0f);
    turn = std::min(turn, 360.0f - turn);
    EXPECT_LT(turn, 1.0f) << "thrown at " << heading << ", on at " << e->Heading;
    EXPECT_GT(e->Pitch, 0.0f);
    EXPECT_LT(e->Pitch, 90.0f) << "up off the ground";
    for (int frame = 0; frame < 300 && FlightOf(pistol) != nullptr; ++frame) RunFrames(1);
    ASSERT_EQ(FlightOf(pistol), nullptr);
    // How far along the throw's heading each point lies from the thrower.
    const CVector3 from = dropper_->GetPosition();
    const float sx = std::sin(heading * 0.017453292f), sz = std::cos(heading * 0.017453292f);
    const auto along = [&](const CVector3& p) { return (p.x - from.x) * sx + (p.z - from.z) * sz; };
    EXPECT_GT(along(pistol->GetPosition()), along(struck)) << "came to rest beyond its first strike";
  }
}

// Thrown again and again from two places (each throw with a new random
// heading, the item taken back between throws), or put down from the hand
// (no push: a fall from the hand, no bounce), the item comes to rest 5 units
// above the ground it last struck, and no flight of it is left to move it
// afterwards.
TEST_F(DropFlightTest, ADroppedItemComesToRestFiveUnitsAboveTheGroundItStruck) {
  CWeapon* pistol = dropper_->FindWeaponOfClass(WEAPON_PISTOL);
  ASSERT_NE(pistol, nullptr);
  const struct {
    float x, z;
    int placed;
    int times;
  } drops[] = {{1100.0f, -1300.0f, 0, 3}, {-1100.0f, -1000.0f, 0, 3}, {1100.0f, -1300.0f, 1, 1}};
  for (const auto& d : drops) {
    for (int n = 0; n < d.times; ++n) {
      SCOPED_TRACE(testing::Message() << "from (" << d.x << ", " << d.z << "), placed " << d.placed << ", drop " << n);
      Put(dropper_, d.x, d.z, 0.0f);
      RunFrames(1);
      const DropFlight f = Drop(pistol, d.placed);
      ASSERT_TRUE(f.flew);
      ASSERT_TRUE(f.ended) << "still flying after " << f.frames << " frames";
      if (d.placed != 0) {
        EXPECT_EQ(f.speeds, std::vector<float>{0.0f});
      }
      ASSERT_EQ(pistol->holder, nullptr);
      const CVector3 rest = pistol->GetPosition();
      EXPECT_NEAR(rest.y - GroundUnder(pistol), 5.0f, 0.01f);
      RunFrames(5);
      EXPECT_EQ(FlightOf(pistol), nullptr);
      EXPECT_EQ(pistol->GetPosition().y, rest.y) << "nothing moves it once at rest";
      ASSERT_EQ(dropper_->AddItem(pistol, 0, 1), pistol) << "taken back for the next drop";
    }
  }
}

// An armed timed charge thrown away comes to rest on the point it struck (not
// raised), within its ten seconds and still armed.
TEST_F(DropFlightTest, AThrownArmedTimedChargeRestsOnTheGroundStillArmed) {
  for (float yaw : {0.0f, 90.0f, 200.0f}) {
    SCOPED_TRACE(testing::Message() << "facing " << yaw);
    Put(dropper_, 1100.0f, -1300.0f, yaw);
    RunFrames(1);
    CWeapon* charge = AsWeapon(dropper_->CreateInventoryItem(FindStats("C4", STATS_WEAPON), 1));
    ASSERT_NE(charge, nullptr);
    ASSERT_TRUE(charge->SetFireMode(FM_TIMED, false));
    ASSERT_EQ(charge->Arm(dropper_), 1);
    ASSERT_GT(charge->altQuantity, 2000) << "time enough to fly and settle";
    const DropFlight f = Drop(charge, 0);
    ASSERT_TRUE(f.flew);
    ASSERT_TRUE(f.ended) << "still flying after " << f.frames << " frames";
    EXPECT_EQ(charge->fired, 1u) << "still armed, not gone off";
    EXPECT_NEAR(charge->GetPosition().y - GroundUnder(charge), 0.0f, 0.01f);
    ASSERT_EQ(charge->Defuse(dropper_, false), 1);
  }
}

// Taken back while it flies, the item stays in the hand that took it: its
// flight ends and neither moves it nor lays it down; thrown again, it rests
// where that throw puts it.
TEST_F(DropFlightTest, AnItemTakenWhileItFliesIsNoLongerMovedByThatFlight) {
  CWeapon* pistol = dropper_->FindWeaponOfClass(WEAPON_PISTOL);
  ASSERT_NE(pistol, nullptr);
  ASSERT_EQ(dropper_->DropItem(pistol, 0), 1);
  CEffectInstance* e = FlightOf(pistol);
  ASSERT_NE(e, nullptr);
  RunFrames(3);
  ASSERT_EQ(FlightOf(pistol), e);
  ASSERT_EQ(dropper_->AddItem(pistol, 0, 1), pistol);
  const CVector3 held = pistol->GetPosition();
  RunFrames(2);
  EXPECT_EQ(FlightOf(pistol), nullptr) << "the flight ended";
  EXPECT_EQ(pistol->holder, dropper_);
  EXPECT_EQ(pistol->GetPosition().y, held.y);
  const DropFlight f = Drop(pistol, 0);
  ASSERT_TRUE(f.ended);
  EXPECT_NEAR(pistol->GetPosition().y - GroundUnder(pistol), 5.0f, 0.01f);
}

// The effects' line test meets a soldier's body (as in the game's frame)
// and records the point it met both in the soldier's own space and in the
// world; a dropped item's flight that strikes the body flies on from there
// (not from the local point carried anywhere else), at half its speed.
TEST_F(DropFlightTest, AFlightThatStrikesASoldierFliesOnFromWhereItMetTheBody) {
  CHLOGrunt* target = nullptr;
  for (CHLOGrunt* s : Soldiers())
    if (s != dropper_ && target == nullptr) target = s;
  ASSERT_NE(target, nullptr);
  Put(target, 1100.0f, -1100.0f, 30.0f);
  Put(dropper_, 1300.0f, -1500.0f, 0.0f);
  RunFrames(1);
  const CVector3 at = target->GetPosition();
  // A level line from the south-west into his body at 100 above his feet.
  const CVector3 from{at.x - 100.0f, at.y + 100.0f, at.z - 150.0f}, to{at.x + 60.0f, at.y + 100.0f, at.z + 90.0f};
  WorldHit hit{};
  CVector3 point{};
  ASSERT_EQ(EffectsLineOfSight(nullptr, from, to, 0, &hit, &point), 0);
  ASSERT_EQ(hit.Instance, target->Instance) << "met his body first";
  EXPECT_NE(hit.Flags & WHF_POINT, 0u);
  EXPECT_TRUE(hit.WorldPoint.x == point.x && hit.WorldPoint.y == point.y && hit.WorldPoint.z == point.z);
  EXPECT_NEAR(hit.WorldPoint.y, at.y + 100.0f, 0.01f) << "on the line";
  EXPECT_NEAR(std::hypot(hit.WorldPoint.x - at.x, hit.WorldPoint.z - at.z), 25.0f, 0.1f) << "on the body's side";
  CVector3 carried{};
  target->Instance->LocalToWorld(-1, hit.Point, &carried);
  EXPECT_NEAR(carried.x, hit.WorldPoint.x, 0.01f);
  EXPECT_NEAR(carried.y, hit.WorldPoint.y, 0.01f);
  EXPECT_NEAR(carried.z, hit.WorldPoint.z, 0.01f);

  CWeapon* pistol = dropper_->FindWeaponOfClass(WEAPON_PISTOL);
  ASSERT_NE(pistol, nullptr);
  ASSERT_EQ(dropper_->RemoveItem(pistol, true, true), 1);
  // Thrown level along +z from 150 units before the soldier, fast enough
  // that one frame's step reaches from beyond arm's length into his body.
  CEffectInstance* e = Launch(pistol, {1100.0f, 100.0f, -1250.0f}, 0.0f, 2000.0f, 0.0f);
  ASSERT_NE(e, nullptr);
  const std::uint32_t launched = e->RelaunchTime;
  for (int frame = 0; frame < 5 && e->RelaunchTime == launched; ++frame) RunFrames(1);
  ASSERT_NE(e->RelaunchTime, launched) << "struck something within five frames";
  EXPECT_EQ(e->Speed, 1000.0f);
  EXPECT_LT(std::hypot(e->Start.x - at.x, e->Start.z - at.z), 40.0f) << e->Start.x << " " << e->Start.z;
  EXPECT_GT(e->Start.y, at.y);
  EXPECT_LT(e->Start.y, at.y + 200.0f);
}

// A dropped item's flight that leaves the level (over the ground's east
// edge, where nothing lies below) falls out of the world: the flight ends
// once below the world's lowest point.  Set off over the ground, the item
// comes back to rest 5 above the ground under where it set off, still in
// play, where a soldier can take it; set off where no ground lies below at
// all, it leaves play.
TEST_F(DropFlightTest, AnItemThatFallsOffTheLevelsEdgeEndsItsFlight) {
  CWeapon* pistol = dropper_->FindWeaponOfClass(WEAPON_PISTOL);
  ASSERT_NE(pistol, nullptr);
  CVector3 lowest{}, highest{};
  GetHLOWorld()->GetWorldBounds(&lowest, &highest);
  const struct {
    float x;
    bool groundBelow;
  } cases[] = {{1750.0f, true}, {2100.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "set off at x " << c.x);
    Put(dropper_, 1650.0f, -1300.0f, 90.0f);
    RunFrames(1);
    if (pistol->holder == nullptr) {
      ASSERT_EQ(dropper_->AddItem(pistol, 0, 1), pistol);
    }
    ASSERT_EQ(dropper_->RemoveItem(pistol, true, true), 1);
    const CVector3 start{c.x, 100.0f, -1300.0f};
    HLOGroundHit ground;
    ASSERT_EQ(GetHLOWorld()->FindGround(start, &ground), c.groundBelow);
    HLOGroundHit beyond;
    ASSERT_FALSE(GetHLOWorld()->FindGround({2100.0f, 100.0f, -1300.0f}, &beyond)) << "the ground's edge lies between";
    // Thrown east as a drop is thrown (250, 25 degrees up).
    CEffectInstance* e = Launch(pistol, start, 90.0f, 250.0f, 25.0f);
    ASSERT_NE(e, nullptr);
    float deepest = start.y;
    int frames = 0;
    for (; frames < 150 && e->State == EFFECT_FLYING && e->User == static_cast<std::uint32_t>(pistol->Id); ++frames) {
      RunFrames(1);
      deepest = std::min(deepest, pistol->GetPosition().y);
    }
    ASSERT_LT(frames, 150) << "still flying at " << pistol->GetPosition().y << ", the world's lowest point is "
                           << lowest.y;
    EXPECT_LT(deepest, ground.point.y - 100.0f) << "it fell past the ground's edge";
    EXPECT_EQ(FlightOf(pistol), nullptr);
    EXPECT_EQ(pistol->holder, nullptr);
    if (c.groundBelow) {
      const CVector3 rest = pistol->GetPosition();
      EXPECT_NEAR(rest.x, start.x, 0.01f);
      EXPECT_NEAR(rest.z, start.z, 0.01f);
      EXPECT_NEAR(rest.y - ground.point.y, 5.0f, 0.01f);
      EXPECT_NEAR(rest.y - GroundUnder(pistol), 5.0f, 0.01f);
      EXPECT_NE(pistol->Flags & HLOF_ACTIVE, 0u) << "still in play";
      RunFrames(5);
      EXPECT_EQ(pistol->GetPosition().y, rest.y) << "nothing moves it once at rest";
      EXPECT_EQ(dropper_->FindNearestPickup(), pistol) << "a soldier beside it can take it";
    } else {
      EXPECT_EQ(pistol->Flags & HLOF_ACTIVE, 0u) << "left play";
      EXPECT_EQ(dropper_->FindNearestPickup(), nullptr);
    }
  }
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
