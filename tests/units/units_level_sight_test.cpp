// Sight on the units demo level: two soldiers of hostile sides facing each
// other see each other only while no wall and no crown of the tree line
// lies on the line between them (checked against a brute-force segment test
// of the same geometry), the close range that skips the crowns, the
// vertical cone by true elevation (and the head turned to it when told to
// look), a window pane that sight passes through, a sleeping guard's
// blindness, and the scan that fills a guard's awareness and alarms it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/time/timer.h"
#include "units/base/unit_awareness.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "units/units_level_houses.h"
#include "world/animation/anim_object.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/effects/explosions.h"
#include "world/engine.h"
#include "world/environment/env_text_cursor.h"
#include "world/environment/environment.h"
#include "world/glass/glass_fixture.h"
#include "world/glass/glazier.h"
#include "world/space/sight_blockers.h"
#include "world/space/world_hit.h"

namespace {

// Slab test: whether the segment a-b meets the box.
bool SegmentMeetsBox(const CVector3& a, const CVector3& b, const LevelBox& box) {
  float t0 = 0.0f, t1 = 1.0f;
  const float from[3] = {a.x, a.y, a.z}, d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
  const float lo[3] = {box.lo.x, box.lo.y, box.lo.z}, hi[3] = {box.hi.x, box.hi.y, box.hi.z};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-6f) {
      if (from[i] < lo[i] || from[i] > hi[i]) return false;
      continue;
    }
    float ta = (lo[i] - from[i]) / d[i], tb = (hi[i] - from[i]) / d[i];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

// Whether the segment passes within r of the centre (by sampling at 1 unit).
bool SegmentMeetsSphere(const CVector3& a, const CVector3& b, const CVector3& c, float r) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const int steps = static_cast<int>(std::sqrt(dx * dx + dy * dy + dz * dz)) + 1;
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const float px = a.x + dx * t - c.x, py = a.y + dy * t - c.y, pz = a.z + dz * t - c.z;
    if (px * px + py * py + pz * pz < r * r) return true;
  }
  return false;
}

class SightLevelTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    ASSERT_NE(g_Environment, nullptr);
    guard_ = Soldiers(1).front();
    squaddie_ = Soldiers(0).front();
    // Everybody else out of the lines (and out of the scans).
    for (CHLOGrunt* s : Soldiers())
      if (s != guard_ && s != squaddie_) {
        s->Instance->Disable();
        s->unitFlags |= UNITF_SILENT;
      }
    for (CHLOGrunt* s : {guard_, squaddie_}) {
      s->alertness = ALERT;
      s->ClearAwareness();
    }
  }
  // The height of the level's ground below (x, z).
  static float Ground(float x, float z) {
    CVector3 at{};
    WorldHit* hit = nullptr;
    if (g_Environment->LineOfSight(nullptr, {x, 1000.0f, z}, {x, -1000.0f, z}, &at, &hit, 0, nullptr) != 0) return 0.0f;
    return at.y;
  }
  // Stands a soldier on the ground at (x, z) facing the point (fx, fz).
  static void Place(CHLOGrunt* s, float x, float z, float fx, float fz) {
    s->Instance->SetPosition({x, Ground(x, z), z}, true);
    const float heading = std::atan2(fx - x, fz - z) * 180.0f / 3.14159265f;
    s->CHLO::SetRotation({0.0f, heading < 0.0f ? heading + 360.0f : heading, 0.0f});
    s->headRotationOffset = {};
    s->recoil = {};
    s->GetAnimObject()->InvalidatePose();
    s->GetAnimObject()->EvaluatePose();
  }
  // The brute-force answer for the line from the looker's eye to the
  // object's head: any house wall, or any crown at 0.7 of its radius.
  static bool ReferenceClear(CHLOGrunt* looker, CHLOGrunt* object, bool walls, bool spheres) {
    CVector3 eye{}, head{};
    EXPECT_TRUE(looker->GetJointPoint(18, &eye));
    EXPECT_TRUE(object->GetJointPoint(19, &head));
    if (walls)
      for (const CVector3& house : {kWestHouse, kEastHouse})
        for (const LevelBox& b : HouseWalls(house))
          if (SegmentMeetsBox(eye, head, b)) return false;
    if (spheres)
      for (const CSphere& s : SightBlockers())
        if (SegmentMeetsSphere(eye, head, s.Centre, s.Radius * 0.7f)) return false;
    return true;
  }

  CHLOGrunt* guard_ = nullptr;
  CHLOGrunt* squaddie_ = nullptr;
};

TEST_F(SightLevelTest, TheLevelsTreeLineGivesSixSightBlockers) {
  ASSERT_EQ(SightBlockers().size(), 6u);
  for (const CSphere& s : SightBlockers()) {
    EXPECT_FLOAT_EQ(s.Centre.z, -600.0f);
    EXPECT_FLOAT_EQ(s.Radius, 200.0f);
  }
}

TEST_F(SightLevelTest, HostileSoldiersSeeEachOtherOnlyAlongAClearLine) {
  struct Case {
    const char* where;
    float ax, az, bx, bz;  // the guard at a, the squad soldier at b
    bool seen;
  };
  const Case cases[] = {
      {"open ground in the south-east", 600, -1100, 1600, -1100, true},
      {"across the tree line", 1000, -900, 1000, -300, false},
      {"across the tree line between two crowns", 900, -900, 900, -300, false},
      {"past the tree line's west end", 250, -900, 250, -300, true},
      {"through the west house's side walls", -1350, 300, -450, 300, false},
      {"along the west house's south face", -1350, -100, -450, -100, true},
      {"between the two houses", -450, 150, 450, 450, true},
      {"into the west house through its north wall", -900, 800, -900, 350, false},
      {"through the east house's doorway and back wall", 900, -300, 900, 800, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Place(guard_, c.ax, c.az, c.bx, c.bz);
    Place(squaddie_, c.bx, c.bz, c.ax, c.az);
    const bool reference = ReferenceClear(guard_, squaddie_, true, true);
    EXPECT_EQ(reference, c.seen) << "the case's own geometry";
    EXPECT_EQ(guard_->CanSee(squaddie_, 19, 1, 1), reference) << "the guard";
    EXPECT_EQ(squaddie_->CanSee(guard_, 19, 1, 1), ReferenceClear(squaddie_, guard_, true, true)) << "the squad soldier";
    // Without the line flag only the crowns hide.
    EXPECT_EQ(guard_->CanSee(squaddie_, 19, 1, 0), ReferenceClear(guard_, squaddie_, false, true));
  }
}

TEST_F(SightLevelTest, CloseToTheCrownsAFriendOfTheLocalSideSeesWithoutThemAndOthersDoNot) {
  struct Case {
    float apart;
    bool friendSees, guardSees;
  };
  // The eye moves 33 towards the other: 450 apart is 417 along the line,
  // 350 apart 317, 600 apart 567.
  const Case cases[] = {{450.0f, true, false}, {350.0f, true, true}, {600.0f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.apart);
    const float south = -600.0f - c.apart / 2, north = -600.0f + c.apart / 2;
    Place(guard_, 900.0f, north, 900.0f, south);
    Place(squaddie_, 900.0f, south, 900.0f, north);
    EXPECT_EQ(squaddie_->CanSee(guard_, 19, 1, 1), c.friendSees);
    EXPECT_EQ(guard_->CanSee(squaddie_, 19, 1, 1), c.guardSees);
  }
}

// A smoke screen (a smoke grenade's blast) between two soldiers on open
// ground hides each from the other once it has grown in the game's frames,
// taken at 0.7 of its radius; close by (within 500 for a friend of the
// local side, 400 for others) they still see each other through it.
TEST_F(SightLevelTest, ASmokeScreenBetweenTwoSoldiersHidesThemOnceItHasGrown) {
  ASSERT_NE(g_Explosions, nullptr);
  const float z = -1100.0f;
  Place(guard_, 600.0f, z, 1600.0f, z);
  Place(squaddie_, 1600.0f, z, 600.0f, z);
  ASSERT_TRUE(guard_->CanSee(squaddie_, 19, 1, 1));
  const Blast* smoke = g_Explosions->Create({1100.0f, Ground(1100.0f, z), z}, nullptr, 700.0f, 0.0f, nullptr, 0,
                                            BLAST_SMOKE_SCREEN, nullptr);
  ASSERT_NE(smoke, nullptr);
  // Just thrown, the screen has no radius yet.
  EXPECT_TRUE(guard_->CanSee(squaddie_, 19, 1, 1));
  // Asleep while the frames run, so that nobody acts on what he saw.
  for (CHLOGrunt* s : {guard_, squaddie_}) s->alertness = SLEEPING;
  RunFrames(30);
  ASSERT_FLOAT_EQ(smoke->Radius, 700.0f);
  for (CHLOGrunt* s : {guard_, squaddie_}) {
    s->alertness = ALERT;
    s->ClearAwareness();
  }
  struct Case {
    float west, east;  // the guard at west, the squad soldier at east
    bool friendSees, guardSees;
  };
  // The eyes move 33 towards each other: 450 apart is 417 along the line.
  const Case cases[] = {{600.0f, 1600.0f, false, false},
                        {875.0f, 1325.0f, true, false},
                        {925.0f, 1275.0f, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.west);
    Place(guard_, c.west, z, c.east, z);
    Place(squaddie_, c.east, z, c.west, z);
    EXPECT_EQ(squaddie_->CanSee(guard_, 19, 1, 1), c.friendSees);
    EXPECT_EQ(guard_->CanSee(squaddie_, 19, 1, 1), c.guardSees);
  }
}

// Sight looks through window glass: a pane standing across the line
// between two soldiers on open ground hides neither from the other, though
// the same pane stops a plain line test (a shot's, a camera's).
TEST_F(SightLevelTest, AWindowPaneBetweenTwoSoldiersHidesNeither) {
  const float z = -1100.0f;
  Place(guard_, 600.0f, z, 1600.0f, z);
  Place(squaddie_, 1600.0f, z, 600.0f, z);
  ASSERT_TRUE(guard_->CanSee(squaddie_, 19, 1, 1));
  ASSERT_TRUE(squaddie_->CanSee(guard_, 19, 1, 1));
  // A 400 x 500 pane at x = 1100, across the line, from below the ground.
  const float floor = Ground(1100.0f, z) - 50.0f;
  glass_fixture::PaneShape window;
  window.points = {{1100.0f, floor, z - 200.0f},
                   {1100.0f, floor, z + 200.0f},
                   {1100.0f, floor + 500.0f, z + 200.0f},
                   {1100.0f, floor + 500.0f, z - 200.0f}};
  CGlazier glass(kGlassLevelShards);
  ASSERT_TRUE(glass.MakeShards());
  const std::string text = glass_fixture::SectionText({window});
  EnvTextCursor cursor(text.c_str());
  ASSERT_EQ(glass.ReadText(cursor, kGlassVersionCurrent, GlassModules{}), 1);
  CGlazier* const saved = g_Environment->Glass;
  struct Restore {
    CGlazier* set;
    ~Restore() { g_Environment->Glass = set; }
  } restore{saved};
  g_Environment->Glass = &glass;
  CVector3 eye{}, head{};
  ASSERT_TRUE(guard_->GetJointPoint(18, &eye));
  ASSERT_TRUE(squaddie_->GetJointPoint(19, &head));
  ASSERT_EQ(g_Environment->LineOfSight(nullptr, eye, head, nullptr, nullptr, 0, nullptr), 0)
      << "the pane stands across the line";
  EXPECT_TRUE(guard_->CanSee(squaddie_, 19, 1, 1)) << "the guard";
  EXPECT_TRUE(squaddie_->CanSee(guard_, 19, 1, 1)) << "the squad soldier";
  // The scan takes him into awareness through the pane.
  guard_->UpdateAwareness();
  EXPECT_TRUE(guard_->IsAwareOf(squaddie_));
}

TEST_F(SightLevelTest, TheVerticalConeJudgesAnObjectByItsTrueElevation) {
  struct Case {
    float rise;  // of the object's head above the eye, over 300 units
    bool seen;
  };
  // Half the vertical view angle is 45 degrees, above or below.
  const Case cases[] = {{0.0f, true}, {150.0f, true}, {-150.0f, true}, {-250.0f, true}, {400.0f, false}, {-400.0f, false}};
  Place(guard_, 700.0f, -1100.0f, 1000.0f, -1100.0f);
  CVector3 eye{};
  ASSERT_TRUE(guard_->GetJointPoint(18, &eye));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rise);
    Place(squaddie_, 1000.0f, -1100.0f, 700.0f, -1100.0f);
    CVector3 head{};
    ASSERT_TRUE(squaddie_->GetJointPoint(19, &head));
    // Lift (or sink) the whole soldier so its head stands at the rise.
    CVector3 at = squaddie_->GetPosition();
    at.y += eye.y + c.rise - head.y;
    squaddie_->Instance->SetPosition(at, true);
    squaddie_->GetAnimObject()->EvaluatePose();
    EXPECT_EQ(guard_->CanSee(squaddie_, 19, 1, 0), c.seen);
    EXPECT_TRUE(guard_->CanSee(squaddie_, 19, 0, 0)) << "no vertical check without the cone flag";
    // Told to look at the head, the guard turns its own head by the same
    // true elevation, measured from its head (not its feet), straight
    // ahead, and within the head's 50 degrees.
    CVector3 own{}, lifted{};
    ASSERT_TRUE(guard_->GetJointPoint(19, &own));
    ASSERT_TRUE(squaddie_->GetJointPoint(19, &lifted));
    const float elevation =
        std::atan2(lifted.y - own.y, std::hypot(lifted.x - own.x, lifted.z - own.z)) * 180.0f / 3.14159265f;
    guard_->desiredHeadRotation = {};
    guard_->LookAt(lifted);
    EXPECT_NEAR(guard_->desiredHeadRotation.x, std::clamp(-elevation, -50.0f, 50.0f), 0.05f);
    EXPECT_NEAR(guard_->desiredHeadRotation.y, 0.0f, 0.05f);
  }
}

TEST_F(SightLevelTest, ASleepingGuardSeesNothingAndAnAlertOneFillsItsSlotsAndIsAlarmedSevenSecondsOn) {
  Place(guard_, 600.0f, -1100.0f, 1600.0f, -1100.0f);
  Place(squaddie_, 1600.0f, -1100.0f, 600.0f, -1100.0f);
  guard_->alertness = SLEEPING;
  EXPECT_EQ(guard_->GetViewRange(), 0.0f);
  EXPECT_FALSE(guard_->CanSee(squaddie_, 19, 1, 1));
  guard_->UpdateAwareness();
  guard_->UpdateAwareness();
  EXPECT_FALSE(guard_->HasAwareness());

  guard_->alertness = PASSIVE;
  const std::uint64_t casts = SightLineCasts();
  guard_->UpdateAwareness();
  EXPECT_TRUE(guard_->IsAwareOf(squaddie_));
  EXPECT_EQ(guard_->currentTarget, squaddie_);
  EXPECT_GT(SightLineCasts(), casts);
  const std::uint32_t seen = UnitGameTime();
  guard_->UpdateAlertness();
  EXPECT_EQ(guard_->alertness, ALERT);
  // Seven seconds of the game clock on, still seeing it: ALARMED.
  while (UnitGameTime() - seen < kAlarmDelay) {
    RunFrames(1);
    Place(guard_, 600.0f, -1100.0f, 1600.0f, -1100.0f);
    Place(squaddie_, 1600.0f, -1100.0f, 600.0f, -1100.0f);
    guard_->UpdateAwareness();
    guard_->UpdateAlertness();
    if (UnitGameTime() - seen < kAlarmDelay) {
      EXPECT_EQ(guard_->alertness, ALERT);
    }
  }
  EXPECT_EQ(guard_->alertness, ALARMED);
  EXPECT_TRUE(guard_->IsAwareOf(squaddie_));
}

// A hunter forgets his target 45 seconds after his search last found it, or
// once the order itself is that old: while he keeps finding it the hunt goes on.
TEST_F(SightLevelTest, AHuntGoesOnWhileTheGuardsSearchFindsItsTargetAndEnds45SecondsAfterItLastDid) {
  auto later = [](std::uint32_t ms) {
    CTimer::State s;
    g_GameClock->SaveState(&s);
    s.gameTime += ms;
    g_GameClock->RestoreState(s);
  };
  Place(guard_, 600.0f, -1100.0f, 1600.0f, -1100.0f);
  Place(squaddie_, 1600.0f, -1100.0f, 600.0f, -1100.0f);
  guard_->SetOrder(HUNT_ENEMY);
  guard_->SetHuntTarget(squaddie_);
  ASSERT_EQ(guard_->order, HUNT_ENEMY);
  guard_->UpdateAwareness();
  ASSERT_EQ(guard_->currentTarget, squaddie_);
  // 46 seconds on, the order is older than 45 s, but the search finds him
  // again: the hunt goes on.
  later(46000);
  guard_->UpdateAwareness();
  ASSERT_EQ(guard_->currentTarget, squaddie_);
  guard_->HuntStep();
  EXPECT_EQ(guard_->order, HUNT_ENEMY);
  // 44 seconds after that without a search: still on.
  later(44000);
  guard_->HuntStep();
  EXPECT_EQ(guard_->order, HUNT_ENEMY);
  // 45 seconds after the search last found him: the hunt ends.
  later(1000);
  guard_->HuntStep();
  EXPECT_NE(guard_->order, HUNT_ENEMY);
}

TEST_F(SightLevelTest, ARecheckThatFailsFreesTheSlotAndDropsTheTarget) {
  Place(guard_, 600.0f, -1100.0f, 1600.0f, -1100.0f);
  Place(squaddie_, 1600.0f, -1100.0f, 600.0f, -1100.0f);
  guard_->UpdateAwareness();
  ASSERT_EQ(guard_->currentTarget, squaddie_);
  // Behind the west house, a long while later: the re-check fails (the
  // guard is not yet fully aware, so it does not keep it).
  Place(squaddie_, -1350.0f, 300.0f, -450.0f, 300.0f);
  Place(guard_, -450.0f, 300.0f, -1350.0f, 300.0f);
  guard_->awareness[0].RecheckTime = UnitGameTime() - 2000;
  guard_->awareness[0].Level = 0.5f;
  guard_->thinkCounter = 0;  // the next call is an odd one: re-checks run
  guard_->UpdateAwareness();
  EXPECT_FALSE(guard_->IsAwareOf(squaddie_));
  EXPECT_EQ(guard_->currentTarget, nullptr);
}

// The level's fog options give a visibility scale; every sight range is
// multiplied by it (a view range still within the largest any unit has).
TEST_F(SightLevelTest, SightRangesFollowTheLevelsVisibilityScale) {
  const float field = guard_->visionValues[2];
  ASSERT_GT(field, 0.0f);
  guard_->alertness = PASSIVE;
  guard_->currentTarget = nullptr;
  Place(guard_, 0.0f, 0.0f, 0.0f, 1000.0f);
  struct Case {
    float scale;
    float squaddieAt;  // straight ahead of the guard
    bool inRange;
  };
  const Case cases[] = {{1.0f, 7000.0f, true},  {1.0f, 9000.0f, false}, {0.5f, 7000.0f, false},
                        {0.5f, 3900.0f, true},  {1.25f, 9000.0f, true}, {1.25f, 10100.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.squaddieAt);
    EnvSetVisibilityScale(c.scale);
    Place(squaddie_, 0.0f, c.squaddieAt, 0.0f, 0.0f);
    EXPECT_EQ(guard_->IsHostileInRange(squaddie_), c.inRange);
  }
  // The view range follows the scale, and never passes the largest range.
  EnvSetVisibilityScale(1.0f);
  const float full = guard_->GetViewRange();
  ASSERT_GT(full, 0.0f);
  ASSERT_LT(full, kMaxViewRange);
  EnvSetVisibilityScale(0.5f);
  EXPECT_FLOAT_EQ(guard_->GetViewRange(), full * 0.5f);
  EnvSetVisibilityScale(100.0f);
  EXPECT_FLOAT_EQ(guard_->GetViewRange(), kMaxViewRange);
  // The second setter changes the current value only.
  EnvSetVisibilityScale(1.0f);
  EnvSetCurrentVisibilityScale(0.5f);
  Place(squaddie_, 0.0f, 7000.0f, 0.0f, 0.0f);
  EXPECT_FALSE(guard_->IsHostileInRange(squaddie_));
  EXPECT_FLOAT_EQ(EnvGetBaseVisibilityScale(), 1.0f);
  EnvSetVisibilityScale(1.0f);
}

}  // namespace
