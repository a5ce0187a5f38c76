// A squad walked headless through the soldier's real frame (the scheduled
// think, the order step and the per-frame update at a fixed 1/30 s step,
// the route data of a grid world): the leader walks its waypoints, raising
// event 8 at each within its arrival radius and event 9 at the last, and
// its three followers keep up in formation; under HOLD_POSITION everyone
// stays put.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/maths/random_tables.h"
#include "world/environment/env_waypoints.h"
#include "units/soldier/soldier_orders_world.h"

namespace {

class SquadWalkTest : public SoldierOrdersWorld {
 protected:
  void SetUp() override {
    SoldierOrdersWorld::SetUp();
    savedWaypoints_ = g_EnvWaypoints;
    waypoints_ = std::make_unique<EnvWaypointList>();
    g_EnvWaypoints = waypoints_.get();
    SeedRandomTables(1);
  }
  void TearDown() override {
    g_EnvWaypoints = savedWaypoints_;
    SoldierOrdersWorld::TearDown();
  }
  // One frame of the game's order: the scheduled think of each soldier every
  // 4th frame (a squad's share of the scheduler's sweep), the order step, then every soldier's update.
  void Frame(int n) {
    SetFrame(now_ = 5000u + static_cast<std::uint32_t>(n) * 33u);
    if (g_RouteMarkerList != nullptr) g_RouteMarkerList->Update();
    for (CHLOGrunt* s : squad_) {
      if (n % 4 == 0) s->PreThink();
      if (s->health > 0.0f) s->OrderStep();
    }
    for (CHLOGrunt* s : squad_) s->Update();
  }
  std::unique_ptr<EnvWaypointList> waypoints_;
  EnvWaypointList* savedWaypoints_ = nullptr;
  std::vector<CHLOGrunt*> squad_;
  std::uint32_t now_ = 5000;
};

TEST_F(SquadWalkTest, TheLeaderWalksItsWaypointsAndTheSquadKeepsUp) {
  World({"............", "............", "............", "............", "............", "............",
         "............", "............", "............", "............", "............", "............"});
  const CVector3 wp[3] = {Cell(3, 1), Cell(9, 1), Cell(9, 8)};
  for (int i = 0; i < 3; ++i) waypoints_->Add(wp[i], nullptr);
  waypoints_->SetNext(0, 1);
  waypoints_->SetNext(1, 2);
  CHLOGrunt* leader = Friend(Cell(1, 1));
  squad_.push_back(leader);
  for (int i = 0; i < 3; ++i) {
    CHLOGrunt* f = Friend(Cell(1, 2 + i));
    leader->AddFollower(f, 0);
    squad_.push_back(f);
  }
  leader->order = FOLLOW_WAYPOINTS;
  leader->SetWaypoint(0);
  float worstStray = 0.0f;
  std::vector<int> reached;
  std::vector<float> arrivalDistance;
  int ends = 0;
  std::size_t seen = 0;
  int stillSince = -1;
  int frame = 0;
  for (; frame < 30 * 90; ++frame) {
    Frame(frame);
    for (; seen < g_ordersEvents.size(); ++seen) {
      const auto& e = g_ordersEvents[seen];
      if (e.first == MEV_WAYPOINT_REACHED && e.second[0] == static_cast<std::uint32_t>(leader->Id)) {
        reached.push_back(static_cast<int>(e.second[1]));
        arrivalDistance.push_back(Dist(leader->GetPosition(), wp[e.second[1]]));
      }
      if (e.first == MEV_WAYPOINTS_ENDED) ++ends;
    }
    const bool walking = leader->action == ACTION_FOLLOW_WAYPOINTS;
    if (walking)
      for (std::size_t i = 1; i < squad_.size(); ++i)
        worstStray = std::max(worstStray, Dist(squad_[i]->GetPosition(), leader->GetPosition()));
    if (!walking && stillSince < 0) stillSince = frame;
    if (stillSince >= 0 && frame - stillSince > 30 * 20) break;
  }
  ASSERT_EQ(reached, (std::vector<int>{0, 1, 2}));
  for (float d : arrivalDistance) EXPECT_LE(d, 100.0f);  // walking: 150 halved
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(leader->waypoint, -1);
  EXPECT_NE(leader->action, ACTION_FOLLOW_WAYPOINTS);
  printf("worst stray of a follower while the leader walked: %.1f\n", worstStray);
  // Followers walk at the leader's pace and only re-form once the check
  // finds one beyond 600, so the gap can open a little further before the
  // new slot is reached.
  EXPECT_LT(worstStray, 800.0f);
  // Standing still: each follower stands within 200 of its slot.
  for (std::size_t i = 1; i < squad_.size(); ++i)
    EXPECT_LT(Dist(squad_[i]->GetPosition(), squad_[i]->formationPosition), 200.0f) << i;
}

// Waypoint records out of range: a wait below zero waits nothing, one past
// ten minutes waits ten minutes, and a waypoint index that names no
// waypoint ends the walk (event 9, holding) where it would have arrived.
TEST_F(SquadWalkTest, AWaitOrAWaypointIndexOutOfRangeBoundsTheWaitOrEndsTheWalk) {
  World(kOpenRows);
  const int first = waypoints_->Add(Cell(2, 2), nullptr);
  const int last = waypoints_->Add(Cell(5, 2), nullptr);
  waypoints_->SetNext(first, last);
  waypoints_->SetTag(first, -5000);
  waypoints_->SetTag(last, 2000000000);
  struct Case {
    const char* what;
    int waypoint;
    std::uint32_t holdFor;  // the wait from the arrival (ms)
    int next;               // the waypoint the unit goes on to
    bool ends;              // event 9 and holding
  };
  const Case cases[] = {{"a wait below zero", first, 0, last, false},
                        {"a wait past ten minutes", last, 600000, -1, true},
                        {"an index past the list", 50, 0, -1, true},
                        {"a negative index", -7, 0, -1, true}};
  std::uint32_t now = 6000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    now += 1000;
    SetFrame(now);
    g_ordersEvents.clear();
    CHLOGrunt* s = Friend(Cell(3, 3));
    ASSERT_NE(s, nullptr);
    s->stance = STANCE_WALK;
    s->order = FOLLOW_WAYPOINTS;
    s->action = ACTION_FOLLOW_WAYPOINTS;
    s->SetWaypoint(c.waypoint);
    ASSERT_EQ(s->destinationMode, 1);
    EXPECT_EQ(s->UpdateArrival(s->destination, 0.0f), 1);
    EXPECT_EQ(s->holdUntil, now + c.holdFor);
    EXPECT_EQ(s->waypoint, c.next);
    EXPECT_EQ(EventsOf(MEV_WAYPOINTS_ENDED), c.ends ? 1 : 0);
    if (c.ends) {
      EXPECT_EQ(s->action, ACTION_HOLD_POSITION);
      EXPECT_EQ(s->destinationMode, 0);
    } else {
      EXPECT_EQ(s->action, ACTION_FOLLOW_WAYPOINTS);
      EXPECT_LT(Dist(s->destination, Cell(5, 2)), 1.0f);
    }
  }
}

TEST_F(SquadWalkTest, UnderHoldPositionEveryoneStaysWithin50For30Seconds) {
  World(kOpenRows);
  CHLOGrunt* leader = Friend(Cell(3, 3));
  squad_.push_back(leader);
  for (int i = 0; i < 3; ++i) {
    CHLOGrunt* f = Friend(Cell(2 + i, 4));
    leader->AddFollower(f, 0);
    squad_.push_back(f);
  }
  leader->SetOrder(HOLD_POSITION);
  std::vector<CVector3> start;
  for (CHLOGrunt* s : squad_) start.push_back(s->GetPosition());
  float worst = 0.0f;
  for (int frame = 0; frame < 30 * 30; ++frame) {
    Frame(frame);
    for (std::size_t i = 0; i < squad_.size(); ++i) worst = std::max(worst, Dist(squad_[i]->GetPosition(), start[i]));
  }
  EXPECT_LT(worst, 50.0f);
}

}  // namespace
