// Birds and flocks over a region made here: the flock is made and refused
// as it should be, birds never fly faster than their limit, a tumble is not
// restarted by a second hit, a one-bird flock never regroups, and flocks no
// camera is near stay where they are.
#include "units/boid/boid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/system/frame_counters.h"
#include "units/damage/combat_statistics.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"
#include "world/objects/chlo_manager.h"
#include "world/regions/region.h"
#include "world/regions/region_list.h"

namespace {

// The test's answer to the flocks' camera question. It sits outside the fixture because the query
// is a plain function without state of its own, and it ignores the position and distance it is
// asked about.
bool g_cameraNear = true;
bool CameraNear(const CVector3&, float) { return g_cameraNear; }

// Each test gets a region list holding a single box, so region 0 is the one valid index. The
// global list is swapped for the fixture's own and put back afterwards.
class BoidTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    savedRegions_ = g_Regions;
    CRegion box;
    box.Type = REGION_BOX;
    // Corners relative to the centre (2000, 1500, 0) put the box at x 1500 to 2500, y 1400 to 1600
    // and z -500 to 500. The flock test checks birds and goals against these numbers.
    box.Box.SetFromBoxAndPose(CVector3{-500, -100, -500}, CVector3{500, 100, 500}, CVector3{2000, 1500, 0},
                              CVector3{0, 0, 0});
    regions_.Add(box);
    g_Regions = &regions_;
    g_cameraNear = true;
    SetFlockCameraQuery(CameraNear);
  }
  void TearDown() override {
    // The flocks go first, while the manager and the region list they were made from still exist.
    DestroyFlocks();
    SetFlockCameraQuery(nullptr);
    g_Regions = savedRegions_;
    UnitsTestWorld::TearDown();
  }
  std::vector<CHLOBoid*> Birds(const BoidFlock* flock) const {
    std::vector<CHLOBoid*> out;
    // Birds of all flocks share side 0's active list, so each one is matched by its flock pointer.
    // Tests that pair birds with saved positions rely on two calls giving the same order.
    for (CHLO* o = manager_->FirstActive(0, HLO_BOID); o != nullptr; o = o->Next)
      if (CHLOBoid* b = AsBoid(o); b != nullptr && b->flock == flock) out.push_back(b);
    return out;
  }
  CRegionList regions_;
  CRegionList* savedRegions_ = nullptr;
};

TEST_F(BoidTest, AFlockIsMadeOverItsRegionWithOneGoalPerBird) {
  BoidFlock* flock = CreateFlock(0, 15);
  ASSERT_NE(flock, nullptr);
  EXPECT_EQ(FirstFlock(), flock);
  EXPECT_EQ(flock->GoalCount, 15);
  const std::vector<CHLOBoid*> birds = Birds(flock);
  ASSERT_EQ(birds.size(), 15u);
  for (const CHLOBoid* b : birds) {
    EXPECT_GE(b->position.x, 1500.0f);
    EXPECT_LE(b->position.x, 2500.0f);
    EXPECT_GE(b->position.y, 1400.0f);
    EXPECT_LE(b->position.y, 1600.0f);
    EXPECT_GE(b->goalIndex, 0);
    EXPECT_LT(b->goalIndex, 15);
    EXPECT_GE(b->maxSpeed, 800.0f);
    EXPECT_LE(b->maxSpeed, 1100.0f);
  }
  for (const FlockGoal& g : flock->Goals) {
    EXPECT_GE(g.Point.z, -500.0f);
    EXPECT_LE(g.Point.z, 500.0f);
  }
}

TEST_F(BoidTest, AnUnknownRegionOrNoBirdsMakesNoFlock) {
  EXPECT_EQ(CreateFlock(1, 10), nullptr);
  EXPECT_EQ(CreateFlock(-1, 10), nullptr);
  EXPECT_EQ(CreateFlock(0, 0), nullptr);
  EXPECT_EQ(CreateFlock(0, -3), nullptr);
  // A missing region list is refused like a bad index. The fixture's tear-down puts the saved list
  // back, so nothing needs restoring here.
  g_Regions = nullptr;
  EXPECT_EQ(CreateFlock(0, 10), nullptr);
  EXPECT_EQ(FirstFlock(), nullptr);
  EXPECT_EQ(manager_->FirstActive(0, HLO_BOID), nullptr);
}

// A script's bird count past what a flock holds makes no flock and says so;
// a flock of exactly the limit is made with all its birds.
TEST_F(BoidTest, ACountPastTheFlockLimitIsRefusedWithAMessage) {
  // One past the limit finds an off-by-one, and the largest int finds a check that adds to or
  // multiplies the count before comparing it.
  for (const int birds : {kMaxFlockBirds + 1, 16968, 0x7fffffff}) {
    testing::internal::CaptureStderr();
    const BoidFlock* flock = CreateFlock(0, birds);
    // The capture is closed before anything is asserted, because a failed assertion returns from
    // the test and would leave it open; googletest allows one capture of a stream at a time.
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(flock, nullptr) << birds;
    EXPECT_NE(said.find("BoidsCreate: " + std::to_string(birds) + " birds over region 0 is more than a flock holds"),
              std::string::npos)
        << said;
  }
  EXPECT_EQ(FirstFlock(), nullptr);
  EXPECT_EQ(manager_->FirstActive(0, HLO_BOID), nullptr);
  BoidFlock* full = CreateFlock(0, kMaxFlockBirds);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(Birds(full).size(), static_cast<std::size_t>(kMaxFlockBirds));
}

TEST_F(BoidTest, NoBirdEverFliesFasterThanItsLimit) {
  BoidFlock* flock = CreateFlock(0, 8);
  ASSERT_NE(flock, nullptr);
  std::vector<CHLOBoid*> birds = Birds(flock);
  // Both speeds are far past the highest limit of 1100; the second is about 12700. The very first
  // step must already bring them down.
  birds[0]->velocity = {5000, 0, 0};
  birds[1]->velocity = {0, -9000, 9000};
  for (std::uint32_t t = 1000; t < 6000; t += 50) {
    SetTime(t);
    UpdateFlock(flock);
    UpdateBoids(manager_->FirstActive(0, HLO_BOID));
    // The small factor allows for rounding when a velocity is scaled back to exactly the limit.
    for (const CHLOBoid* b : birds) ASSERT_LE(b->Speed(), b->maxSpeed * 1.0001f) << t;
  }
}

TEST_F(BoidTest, ASecondHitDoesNotRestartATumbleAndTheBirdFliesOnAfterIt) {
  BoidFlock* flock = CreateFlock(0, 2);
  ASSERT_NE(flock, nullptr);
  CHLOBoid* b = Birds(flock)[0];
  b->velocity = {0, 300, 100};
  SetTime(2000);
  b->Tumble();
  ASSERT_TRUE(b->IsTumbling());
  // The climb of 300 is stopped at once, so the bird starts its fall from zero vertical speed.
  EXPECT_FLOAT_EQ(b->velocity.y, 0.0f);
  const std::uint32_t end = b->tumbleEnd;
  // A tumble begun at 2000 lasts between 1000 and 1500 ms.
  EXPECT_GE(end, 3000u);
  EXPECT_LE(end, 3500u);
  // A mark for the second hit: Tumble zeroes a climb when it starts, so a restart would show in
  // this speed as well as in the end time.
  b->velocity.y = -200.0f;
  SetTime(2500);
  b->Tumble();
  EXPECT_EQ(b->tumbleEnd, end);
  EXPECT_FLOAT_EQ(b->velocity.y, -200.0f) << "a running tumble is left as it is";
  b->Step(0.1f, manager_->FirstActive(0, HLO_BOID));
  EXPECT_LT(b->velocity.y, -200.0f) << "it falls";
  // The end time itself is already outside the tumble; no further millisecond is needed.
  SetTime(end);
  b->Step(0.1f, manager_->FirstActive(0, HLO_BOID));
  EXPECT_FALSE(b->IsTumbling());
}

TEST_F(BoidTest, AOneBirdFlockNeverRegroups) {
  BoidFlock* one = CreateFlock(0, 1);
  BoidFlock* two = CreateFlock(0, 2);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  for (std::uint32_t t = 1000; t < 30000; t += 100) {
    SetTime(t);
    UpdateFlock(one);
    UpdateFlock(two);
    ASSERT_EQ(Birds(one)[0]->goalIndex, 0);
  }
  EXPECT_EQ(one->NextRegroup, 0u);
  // The last update is at 29900, so a flock that kept regrouping has its next time well past
  // 28000, while one that stopped early would show an older time.
  EXPECT_GT(two->NextRegroup, 28000u) << "a flock of two regroups every 1-2 s";
}

TEST_F(BoidTest, FlocksNoCameraIsNearDoNotMove) {
  BoidFlock* flock = CreateFlock(0, 5);
  ASSERT_NE(flock, nullptr);
  g_cameraNear = false;
  std::vector<CVector3> before;
  for (const CHLOBoid* b : Birds(flock)) before.push_back(b->position);
  const std::vector<FlockGoal> goals = flock->Goals;
  // The counter is a running total that is not reset here, so later checks compare against this
  // starting value.
  const std::uint32_t processed = g_DebugCounters.value[DEBUG_BOIDS_PROCESSED];
  for (std::uint32_t t = 1000; t < 20000; t += 100) {
    SetTime(t);
    UpdateFlock(flock);
    UpdateBoids(manager_->FirstActive(0, HLO_BOID));
    // Think is called as well as the two updates, so that every way these tests have of moving a
    // bird is shown to stand still.
    for (CHLOBoid* b : Birds(flock)) b->Think();
  }
  EXPECT_EQ(flock->Active, 0);
  EXPECT_EQ(g_DebugCounters.value[DEBUG_BOIDS_PROCESSED], processed) << "no bird processed";
  std::size_t i = 0;
  for (const CHLOBoid* b : Birds(flock)) {
    EXPECT_EQ(b->position.x, before[i].x);
    EXPECT_EQ(b->position.y, before[i].y);
    ++i;
  }
  EXPECT_EQ(flock->Goals[0].Expiry, goals[0].Expiry) << "goals wait too";
  // With a camera near, they fly.
  g_cameraNear = true;
  SetTime(20100);
  // The flock's update is what asks about the camera and sets Active, so it must run before the
  // birds think.
  UpdateFlock(flock);
  EXPECT_EQ(flock->Active, 1);
  SetTime(20300);
  int moved = 0;
  i = 0;
  for (CHLOBoid* b : Birds(flock)) {
    b->Think();
    // Each comparison adds 1 for a bird that left its saved place, so 5 means that the whole flock
    // moved.
    moved += b->position.x != before[i].x || b->position.z != before[i].z;
    ++i;
  }
  EXPECT_EQ(moved, 5);
  EXPECT_EQ(g_DebugCounters.value[DEBUG_BOIDS_PROCESSED], processed + 5) << "each bird's step is counted";
}

}  // namespace

namespace {

// A mission makes its flocks while the level loads: the birds come once the
// level's stored octree is read (the units' stats level step), so that their
// visuals do not renumber the instances the octree names.
TEST_F(BoidTest, AFlockMadeWhileALevelLoadsGetsItsBirdsAtTheStatsStep) {
  // While this is on, CreateFlock still returns a flock but only notes the number of birds in
  // PendingBirds.
  SetStartingItemsDeferred(true);
  BoidFlock* flock = CreateFlock(0, 6);
  ASSERT_NE(flock, nullptr);
  EXPECT_EQ(manager_->FirstActive(0, HLO_BOID), nullptr);
  EXPECT_EQ(flock->PendingBirds, 6);
  // Deferral is ended before the birds are asked for, in the order a level load follows.
  SetStartingItemsDeferred(false);
  MakeDeferredFlockBirds();
  EXPECT_EQ(Birds(flock).size(), 6u);
  EXPECT_EQ(flock->PendingBirds, 0);
  // The first call brought PendingBirds down to 0, so a repeated call finds nothing left to make
  // and adds no second set.
  MakeDeferredFlockBirds();
  EXPECT_EQ(Birds(flock).size(), 6u) << "made once";
}

TEST_F(BoidTest, EachBirdMadeIsCountedOutsideNetworkGames) {
  CCombatStatistics record;
  // The counts go to a record local to this test; the pointer is cleared at the end, before that
  // record is destroyed.
  g_CombatStatistics = &record;
  ResetGameStatistics();
  ASSERT_NE(CreateFlock(0, 5), nullptr);
  ASSERT_NE(CreateFlock(0, 2), nullptr);
  // Birds are counted, not flocks: 5 + 2 = 7.
  EXPECT_EQ(GameStatisticCount(STAT_BOIDS_CREATED), 7u);
  EXPECT_STREQ(GameStatisticName(STAT_BOIDS_CREATED), "Boids Created");
  EXPECT_EQ(CreateFlock(0, 0), nullptr);
  EXPECT_EQ(GameStatisticCount(STAT_BOIDS_CREATED), 7u) << "no flock, no bird counted";
  g_CombatStatistics = nullptr;
}

}  // namespace
