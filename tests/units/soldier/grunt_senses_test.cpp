// The soldier's senses step: the look patterns of a posted soldier, the
// look-around of a fire-at-will follower, the dead noticed by their
// comrades (through the corpse list's link) and a squad mate's alarm, dust
// at the feet on the units level's ground, and the step's order of work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/system/not_built_yet.h"
#include "net/mp_layer.h"
#include "render/textures/surfaces.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_frame_links.h"
#include "units/units_services.h"
#include "units/units_level_fixture.h"
#include "units/units_test_world.h"
#include "world/effects/particle_pool.h"
#include "world/engine.h"

namespace {

class GruntSensesTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ResetGruntLinks();
    // No cameras to measure: the stand-in (player control's other answers stay).
    UnitsServices services = GetUnitsServices();
    services.NearestCameraDistance = nullptr;
    InstallUnitsServices(services);
  }
  void TearDown() override {
    ResetGruntLinks();
    UnitsTestWorld::TearDown();
  }
  // A guard posted on its waypoints with the look pattern of four headings
  // (held 1000, 2000, 3000 and 4000 ms).
  CHLOGrunt* Posted(std::uint32_t mode) {
    CHLOGrunt* s = MakeSoldier("EnemyGuard", 1);
    s->order = FOLLOW_WAYPOINTS;
    s->action = ACTION_HOLD_POSITION;
    s->lookMode = mode;
    const float headings[4] = {10.0f, 100.0f, 190.0f, 280.0f};
    for (int i = 0; i < 4; ++i) s->lookPattern[i] = {headings[i], 1000u * static_cast<std::uint32_t>(i + 1)};
    s->nextLookTime = 0;
    s->lookIndex = 0;
    return s;
  }
};

TEST_F(GruntSensesTest, LookModeThreeCyclesFromTheSecondPairOnItsHoldTimes) {
  CHLOGrunt* s = Posted(3);
  std::vector<float> headings;
  std::uint32_t now = 1000;
  for (int turn = 0; turn < 5; ++turn) {
    SetTime(now);
    s->action = ACTION_HOLD_POSITION;
    s->UpdateLookPattern();
    headings.push_back(s->baseRotation.y);
    EXPECT_EQ(s->action, ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
    // Nothing more until the held time has passed.
    const std::uint32_t next = s->nextLookTime;
    EXPECT_EQ(next, now + s->lookPattern[s->lookIndex].Hold);
    SetTime(next);
    s->baseRotation.y = -1.0f;
    s->UpdateLookPattern();
    EXPECT_EQ(s->baseRotation.y, -1.0f) << "held at exactly its time";
    now = next + 1;
  }
  EXPECT_EQ(headings, (std::vector<float>{100.0f, 190.0f, 280.0f, 10.0f, 100.0f}));
}

TEST_F(GruntSensesTest, LookModeTwoSweepsAcrossNorthWhenTheSecondHeadingIsSmaller) {
  CHLOGrunt* s = Posted(2);
  s->lookPattern[0] = {300.0f, 1000};
  s->lookPattern[1] = {60.0f, 500};
  std::uint32_t now = 1000;
  for (int i = 0; i < 200; ++i) {
    SetTime(now);
    s->UpdateLookPattern();
    const float h = s->baseRotation.y;
    EXPECT_TRUE((h >= 300.0f && h <= 360.0f) || (h >= 0.0f && h <= 60.0f)) << h;
    const std::uint32_t interval = s->nextLookTime - now;
    EXPECT_GE(interval, 1000u);
    EXPECT_LT(interval, 1500u);
    now = s->nextLookTime + 1;
  }
}

TEST_F(GruntSensesTest, LookModeOneHoldsTheFirstHeadingAndNoPatternRunsForABusySoldier) {
  struct Case {
    const char* what;
    std::uint32_t mode;
    int order;
    int action;
    bool target;
    float expected;  // -1: untouched
  };
  const Case cases[] = {
      {"mode 1", 1, FOLLOW_WAYPOINTS, ACTION_HOLD_POSITION, false, 10.0f},
      {"mode 1 while turning to its base", 1, FOLLOW_WAYPOINTS, ACTION_TURN_ON_SPOT_TO_BASE_ROTATION, false, 10.0f},
      {"another mode", 4, FOLLOW_WAYPOINTS, ACTION_HOLD_POSITION, false, -1.0f},
      {"hunting", 1, HUNT_ENEMY, ACTION_HOLD_POSITION, false, -1.0f},
      {"walking its round", 1, FOLLOW_WAYPOINTS, ACTION_FOLLOW_WAYPOINTS, false, -1.0f},
      {"with a target", 1, FOLLOW_WAYPOINTS, ACTION_HOLD_POSITION, true, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* s = Posted(c.mode);
    s->order = c.order;
    s->action = c.action;
    if (c.target) s->currentTarget = MakeSoldier("SquadRifleman", 0);
    s->baseRotation.y = -1.0f;
    SetTime(5000);
    s->UpdateLookPattern();
    EXPECT_EQ(s->baseRotation.y, c.expected);
    s->currentTarget = nullptr;
  }
}

TEST_F(GruntSensesTest, AFollowerLooksAroundLessTheLongerItHasStoodStill) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  // Not following, or not free to fire: always 0.
  s->lookAroundOffset = 33.0f;
  s->order = FOLLOW_LEADER;
  s->UpdateLookAroundOffset();
  EXPECT_EQ(s->lookAroundOffset, 0.0f);
  s->unitFlags |= UNITF_FIRE_AT_WILL;
  s->order = HOLD_POSITION;
  s->lookAroundOffset = 33.0f;
  s->UpdateLookAroundOffset();
  EXPECT_EQ(s->lookAroundOffset, 0.0f);

  s->order = FOLLOW_LEADER;
  struct Case {
    std::uint32_t outOfRange;  // ms since it was last on the move
    float most;                // the largest offset
  };
  const Case cases[] = {{0, 90.0f}, {15000, 45.0f}, {27000, 0.0f}, {60000, 0.0f}};
  std::uint32_t now = 100000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outOfRange);
    for (int i = 0; i < 20; ++i) {
      // On the move (moved in an update pass) until outOfRange ms ago, then
      // standing on his place: the movement steps stamp both.
      SetTime(now - c.outOfRange);
      s->Flags |= HLOF_MOVED;
      s->UpdateStuckMeter(0, 1.0f);
      s->Flags &= ~HLOF_MOVED;
      s->TakeReferencePosition();
      SetTime(now);
      s->UpdateStuckMeter(0, 1.0f);
      s->UpdateLookAroundOffset();
      EXPECT_LE(std::abs(s->lookAroundOffset), c.most + 1e-3f);
      const std::uint32_t wait = s->nextLookAroundTime - now;
      EXPECT_GE(wait, 2000u);
      EXPECT_LE(wait, 7000u);
      // Nothing changes before its time.
      const float kept = s->lookAroundOffset;
      SetTime(s->nextLookAroundTime);
      s->UpdateLookAroundOffset();
      EXPECT_EQ(s->lookAroundOffset, kept);
      now = s->nextLookAroundTime + 1;
    }
  }
}

// The corpse list as the link sees it, for the tests.
struct FakeCorpse {
  CHLO* object = nullptr;
  int side = 1;
  CHLO* killer = nullptr;
  std::uint32_t found = 0;
};
FakeCorpse g_corpse;

bool PickFakeCorpse(int, CHLO** corpse, int* side, CHLO** killer) {
  if (g_corpse.object == nullptr) return false;
  *corpse = g_corpse.object;
  *side = g_corpse.side;
  *killer = g_corpse.killer;
  return true;
}
void FakeCorpseFound(CHLO*, std::uint32_t time) {
  g_corpse.killer = nullptr;
  g_corpse.found = time;
}

TEST_F(GruntSensesTest, AnEnemyWithATargetNeverReactsToCorpsesAndOneWithoutNoNoticesOnlyWhatItSees) {
  GruntLinks().PickCorpse = PickFakeCorpse;
  GruntLinks().CorpseFound = FakeCorpseFound;
  CHLOGrunt* guard = MakeSoldier("EnemyGuard", 1);
  CHLOGrunt* killer = MakeSoldier("SquadRifleman", 0);
  g_corpse = {MakeSoldier("EnemyGuard", 1), 1, killer, 0};
  guard->currentTarget = killer;
  EXPECT_EQ(guard->NoticeCorpse(), 0);
  EXPECT_NE(g_corpse.killer, nullptr) << "the corpse still names its killer";
  guard->currentTarget = nullptr;
  // Without a world nothing is in sight: the body is not found.
  EXPECT_EQ(guard->NoticeCorpse(), 0);
  EXPECT_EQ(g_corpse.killer, killer);
  EXPECT_EQ(guard->order, FOLLOW_WAYPOINTS);
}

TEST_F(GruntSensesTest, TheSensesStepRunsItsStepsAndStopsOnANetworkClient) {
  std::vector<std::string> trace;
  SetGruntStepTrace(&trace);
  CHLOGrunt* guard = MakeSoldier("EnemyGuard", 1);
  CHLOGrunt* crate = MakeSoldier("EnemyGuard", 1);
  // A cover object kept by a soldier that does not hunt: the cover step
  // lets it go.
  guard->order = FOLLOW_WAYPOINTS;
  guard->coverObject = crate;
  ClearNotBuiltYet();
  GruntSenses(guard);
  EXPECT_EQ(guard->sensedThisFrame, 1u);
  EXPECT_EQ(guard->coverObject, nullptr);
  EXPECT_FALSE(WasReportedNotBuiltYet("soldier cover word"));
  MPSetTestRole(2);
  guard->coverObject = crate;
  guard->sensedThisFrame = 0;
  GruntSenses(guard);
  EXPECT_EQ(guard->sensedThisFrame, 1u);
  EXPECT_EQ(guard->coverObject, crate) << "a client stops after marking";
  SetGruntStepTrace(nullptr);
  EXPECT_EQ(trace, (std::vector<std::string>{"senses", "senses"}));
}

// On the host of a network game the weapon step is the host's decision,
// taken at most every 2 to 4 s: a guard whose knife is put in its hand just
// after a decision keeps it until the next one, which takes up a gun again.
TEST_F(GruntSensesTest, OnTheHostTheWeaponStepDecidesAtMostEveryTwoToFourSeconds) {
  MPSetTestRole(1);
  ASSERT_TRUE(UnitNetworkGame());
  CHLOGrunt* guard = MakeSoldier("EnemyGuard", 1);
  CHLOGrunt* target = MakeSoldier("EnemyGuard", 0, {0.0f, 0.0f, 9000.0f});
  ASSERT_NE(guard, nullptr);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(guard->CreateInventoryItem(FindStats("Rifle", STATS_WEAPON), 1), nullptr);
  CWeapon* knife = AsWeapon(guard->CreateInventoryItem(FindStats("Knife", STATS_WEAPON), 1));
  ASSERT_NE(knife, nullptr);
  guard->unitFlags &= ~UNITF_HOLDING_FIRE;
  guard->currentTarget = target;
  guard->SelectItem(knife, true);
  SetTime(1000);
  GruntSenses(guard);
  ASSERT_NE(guard->HandWeapon(), nullptr);
  EXPECT_NE(guard->HandWeapon(), knife) << "the decision takes up a gun";
  EXPECT_TRUE(guard->HandWeapon()->IsGun());
  const std::uint32_t next = guard->nextWeaponDecisionTime;
  EXPECT_GE(next, 3000u);
  EXPECT_LE(next, 5000u);

  guard->SelectItem(knife, true);
  for (std::uint32_t t : {1500u, 2999u, next - 1}) {
    SetTime(t);
    guard->currentTarget = target;
    GruntSenses(guard);
    EXPECT_EQ(guard->itemInHand, knife) << "no decision at " << t;
  }
  SetTime(next);
  guard->currentTarget = target;
  GruntSenses(guard);
  ASSERT_NE(guard->HandWeapon(), nullptr);
  EXPECT_NE(guard->HandWeapon(), knife) << "the next decision takes up a gun again";

  // A soldier that a player steers from another machine keeps what its
  // player put in its hand.
  guard->remoteDriven = true;
  ASSERT_TRUE(guard->DrivenByRemoteInput());
  guard->SelectItem(knife, true);
  SetTime(next + 10000);
  guard->currentTarget = target;
  GruntSenses(guard);
  EXPECT_EQ(guard->itemInHand, knife);
}

class GruntDustTest : public UnitsLevelTest {};

TEST_F(GruntDustTest, DustRisesOnlyFromASurfaceThatTakesPrintsAndRaisesDust) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_Surfaces, nullptr);
  ASSERT_NE(g_ParticlePool, nullptr);
  CHLOGrunt* s = Soldiers(1).front();
  // The level's first surface record (the default record when it has none).
  std::uint32_t id = 1;
  while (id < 64 && g_Surfaces->GetSurface(id) == nullptr) ++id;
  if (id == 64) id = 0;
  CSurface* surface = g_Surfaces->GetSurface(id);
  ASSERT_NE(surface, nullptr);
  const std::uint32_t flags = surface->Flags;
  s->moveController.ContactCount = 0;
  s->moveController.AddContact(id, 0, nullptr);
  s->moveController.GroundWord = 1;
  struct Case {
    const char* what;
    int state;
    std::uint32_t flags;
    int dust;
  };
  const Case cases[] = {
      {"walking on dust", 19, 0x50, 1},       {"crawling on dust", 77, 0x50, 1},
      {"standing on dust", MS_STAND_IDLE, 0x50, 0}, {"prints but no dust", 19, 0x10, 0},
      {"dust but no prints", 19, 0x40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s->movementState = c.state;
    surface->Flags = c.flags;
    EXPECT_EQ(s->KickUpDust(), c.dust);
  }
  surface->Flags = flags;
}

}  // namespace
