// A rifle round fired through the weapon's own shot on the units level
// stops where the world's own line query over the round's segment says, and
// where a brute-force test of the same segment against the struck thing's
// own shape says: the west house's east wall and a crate turned on the
// ground, shot from four sides.  A soldier's rounds spread by his stance:
// less lying or kneeling still than standing, more on the move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/maths/random_tables.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "units/items/weapon.h"
#include "units/round_end.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "units/units_level_houses.h"
#include "world/animation/anim_object.h"
#include "world/effects/effect_pool.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/space/world_hit.h"

namespace {

// Slab test: the fraction of a-b at which the segment enters the box lo-hi
// (a box given in the segment's own frame); -1 when it misses.
float SegmentEntry(const CVector3& a, const CVector3& b, const CVector3& lo, const CVector3& hi) {
  float t0 = 0.0f, t1 = 1.0f;
  const float from[3] = {a.x, a.y, a.z}, d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
  const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-6f) {
      if (from[i] < l[i] || from[i] > h[i]) return -1.0f;
      continue;
    }
    float ta = (l[i] - from[i]) / d[i], tb = (h[i] - from[i]) / d[i];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return -1.0f;
  }
  return t0;
}

CVector3 Along(const CVector3& a, const CVector3& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

class ShotLineTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    ASSERT_NE(g_EffectPool, nullptr);
    ASSERT_NE(g_Environment, nullptr);
    shooter_ = Soldiers(0).at(0);
    rifle_ = shooter_->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
    ASSERT_NE(rifle_, nullptr);
    // Everybody else out of the way of the rounds.
    for (CHLOGrunt* s : Soldiers())
      if (s != shooter_) s->SetActive(0);
  }
  // Fires one round from (x, z) at the point, flies it out and answers its
  // segment (start, end of its full length) with where it ended.
  RoundEnd Fire(float x, float z, const CVector3& aim, CVector3* start, CVector3* end) {
    // Turned to face the aim from his hand: the hand swings round with him,
    // so the turn is taken again from where it then holds the rifle.
    float yaw = 0.0f;
    CVector3 hand{};
    for (int step = 0; step < 4; ++step) {
      Put(shooter_, x, z, yaw);
      EXPECT_TRUE(shooter_->GetJointPoint(JOINT_R_HAND, &hand));
      yaw = std::atan2(aim.x - hand.x, aim.z - hand.z) * 180.0f / 3.14159265f;
      if (yaw < 0.0f) yaw += 360.0f;
    }
    Put(shooter_, x, z, yaw);
    shooter_->GetJointPoint(JOINT_R_HAND, &hand);
    const float look = std::atan2(hand.y - aim.y, std::hypot(aim.x - hand.x, aim.z - hand.z)) * 180.0f / 3.14159265f;
    shooter_->headRotationOffset = CVector3{look, 0.0f, 0.0f};
    g_roundEnd = RoundEnd{};
    CEffectInstance* e = rifle_->TraceShot(shooter_, nullptr, false);
    if (e == nullptr) return g_roundEnd;
    *start = e->Start;
    *end = e->Target;
    g_roundImpact = e->OnFinish;
    e->OnFinish = NoteRoundEnd;
    for (int f = 0; f < 30 && !g_roundEnd.ended; ++f) RunFrames(1);
    return g_roundEnd;
  }
  CHLOGrunt* shooter_ = nullptr;
  CWeapon* rifle_ = nullptr;
};

TEST_F(ShotLineTest, ARoundStopsWhereTheLineQueryAndTheStruckThingsOwnShapeSay) {
  // CrateC: an 80 cube standing at (150, 0, -200) whose turn of 75 degrees
  // the level sets directly (it faces 180 - 75): its box is taken in the
  // instance's own frame.
  const CEnvInstance* crate = g_Environment->FindInstanceByName("CrateC");
  ASSERT_NE(crate, nullptr);
  const struct Case {
    const char* what;
    float x, z;
    CVector3 aim;
    bool wall;  // else the crate
  } cases[] = {
      {"level at the west house's east wall", -300.0f, 300.0f, {-610.0f, 120.0f, 300.0f}, true},
      {"level at the wall from the south-east", -250.0f, 100.0f, {-610.0f, 130.0f, 350.0f}, true},
      {"down at the crate from the south", 150.0f, -480.0f, {150.0f, 40.0f, -200.0f}, false},
      {"down at the crate from the east", 300.0f, -200.0f, {150.0f, 40.0f, -200.0f}, false},
      {"down at the crate from the north", 150.0f, -50.0f, {150.0f, 40.0f, -200.0f}, false},
      {"down at the crate from the west", 0.0f, -200.0f, {150.0f, 40.0f, -200.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVector3 a{}, b{};
    const RoundEnd end = Fire(c.x, c.z, c.aim, &a, &b);
    ASSERT_TRUE(end.ended) << "the round flew out";
    ASSERT_TRUE(end.struck) << "the round struck something on (" << a.x << ", " << a.y << ", " << a.z << ") to ("
                            << b.x << ", " << b.y << ", " << b.z << ")";

    // The world's own line query over the same segment.
    CVector3 queried{};
    WorldHit* hit = nullptr;
    ASSERT_EQ(g_Environment->LineOfSight(nullptr, a, b, &queried, &hit, 0, nullptr), 0) << "the line is blocked";
    EXPECT_NEAR(end.point.x, queried.x, 1.0f);
    EXPECT_NEAR(end.point.y, queried.y, 1.0f);
    EXPECT_NEAR(end.point.z, queried.z, 1.0f);

    // The brute-force answer from the thing's own shape.
    float t = -1.0f;
    if (c.wall) {
      for (const LevelBox& w : HouseWalls(kWestHouse)) {
        const float entry = SegmentEntry(a, b, w.lo, w.hi);
        if (entry >= 0.0f && (t < 0.0f || entry < t)) t = entry;
      }
    } else {
      CVector3 la{}, lb{};
      crate->WorldToLocal(-1, a, &la);
      crate->WorldToLocal(-1, b, &lb);
      t = SegmentEntry(la, lb, {-40.0f, 0.0f, -40.0f}, {40.0f, 80.0f, 40.0f});
    }
    ASSERT_GE(t, 0.0f) << "the segment meets the shape";
    const CVector3 expected = Along(a, b, t);
    EXPECT_NEAR(end.point.x, expected.x, 1.0f);
    EXPECT_NEAR(end.point.y, expected.y, 1.0f);
    EXPECT_NEAR(end.point.z, expected.z, 1.0f);
  }
}

// The same soldier fires the same seeded rounds lying, kneeling and standing
// still, and walking: the rounds leave his aim by as much less lying (0.5)
// and kneeling (0.75) than standing (0.9), and by as much more on the move
// (2.0), as his stance steadies or spreads them.
TEST_F(ShotLineTest, ASoldiersRoundsSpreadLessLyingOrKneelingStillThanStandingAndMoreOnTheMove) {
  ASSERT_EQ(shooter_->Can(1), 0) << "a soldier no player steers";
  ShotTrace trace;
  SetShotTrace(&trace);
  constexpr int kRounds = 200;
  // The mean angle (degrees) by which the rounds leave his aim, in heading
  // and in pitch.
  auto meanSpread = [&](int stance, bool moving) {
    Put(shooter_, 300.0f, -900.0f, 0.0f);
    RunFrames(2);
    if (moving) {
      // A step of 20 between two frames: the update pass sees him moving.
      const CVector3 at = shooter_->GetPosition();
      Put(shooter_, at.x, at.z + 20.0f, 0.0f);
      RunFrames(1);
    }
    // (His own stance choice between frames would stand him up again.)
    EXPECT_EQ(shooter_->SetStance(stance, 0), 1);
    EXPECT_EQ(shooter_->stance, stance);
    EXPECT_EQ(shooter_->HasMovedOutOfRange(), moving);
    CVector3 start{};
    float heading = 0.0f, pitch = 0.0f;
    rifle_->ShotPose(shooter_, &start, &heading, &pitch);
    SeedRandomTables(7);
    double sum = 0.0;
    for (int i = 0; i < kRounds; ++i) {
      rifle_->TraceShot(shooter_, nullptr, false);
      sum += std::fabs(std::remainder(trace.Heading - heading, 360.0f)) + std::fabs(trace.Pitch - pitch);
    }
    return static_cast<float>(sum / (2 * kRounds));
  };
  const float standing = meanSpread(STANCE_WALK, false);
  ASSERT_GT(standing, 0.1f) << "the rifle spreads its rounds";
  const struct Case {
    const char* what;
    int stance;
    bool moving;
    float factor;  // against standing still
  } cases[] = {
      {"lying still", STANCE_CRAWL, false, 0.5f / 0.9f},
      {"kneeling still", STANCE_KNEEL, false, 0.75f / 0.9f},
      {"walking", STANCE_WALK, true, 2.0f / 0.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(meanSpread(c.stance, c.moving) / standing, c.factor, 0.03f);
  }
  SetShotTrace(nullptr);
}

// A gun's rounds show a tracer every fourth round, and every round while
// the level's rules flag is set; the other rounds fly unseen.
TEST_F(ShotLineTest, EveryFourthRoundShowsATracerAndEveryRoundUnderTheLevelsRules) {
  Put(shooter_, 300.0f, -900.0f, 0.0f);
  RunFrames(1);
  auto tracers = [&](int rounds) {
    std::vector<int> shown;
    for (int i = 1; i <= rounds; ++i) {
      CEffectInstance* e = rifle_->TraceShot(shooter_, nullptr, false);
      EXPECT_NE(e, nullptr) << "round " << i;
      if (e != nullptr && e->Trail != nullptr) shown.push_back(i);
    }
    return shown;
  };
  rifle_->tracerCount = 0;
  EXPECT_EQ(tracers(8), (std::vector<int>{4, 8}));
  g_Environment->Flags |= 1u;
  EXPECT_EQ(tracers(3), (std::vector<int>{1, 2, 3}));
  g_Environment->Flags &= ~1u;
  EXPECT_EQ(tracers(4), (std::vector<int>{4})) << "counted from the last tracer shown";
}

// A guard ordered to fire into the air (and free to fire, so that he holds
// his rifle up), with nobody to engage, fires 50 to 70 degrees up (the
// spread of a standing soldier's shot aside).
TEST_F(ShotLineTest, AGuardFiringIntoTheAirSendsEveryRoundUpwards) {
  CHLOGrunt* guard = Soldiers(1).at(0);
  guard->SetActive(1);
  shooter_->SetActive(0);
  Put(guard, 300.0f, -900.0f, 0.0f);
  guard->SetOrder(FIRE_GUN_INTO_AIR);
  guard->unitFlags |= UNITF_FIRE_AT_WILL;
  ShotTrace trace;
  SetShotTrace(&trace);
  float lowest = 90.0f, highest = -90.0f;
  for (int frame = 0; frame < 600 && trace.Rounds < 3; ++frame) {
    const std::uint32_t before = trace.Rounds;
    RunFrames(1);
    if (trace.Rounds == before) continue;
    lowest = std::min(lowest, trace.Pitch);
    highest = std::max(highest, trace.Pitch);
  }
  SetShotTrace(nullptr);
  EXPECT_EQ(guard->action, ACTION_FIRE_GUN_INTO_AIR);
  EXPECT_GE(trace.Rounds, 1u);
  EXPECT_GT(lowest, 45.0f);
  EXPECT_LT(highest, 75.0f);
}

}  // namespace
