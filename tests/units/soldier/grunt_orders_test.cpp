// Orders, alertness and routes of soldiers: the order and action switches,
// alertness with its floor and event 4, noise, the flee check of a hurt
// hunter, the order step, RouteTo against a real route quadtree and router
// made from a small grid world, the route scan and its spoken report, the
// stuck meter, backing off and the escape-point search; the developer's
// target marker.
#include <gtest/gtest.h>

#include "foundation/system/not_built_yet.h"
#include "control/current_screen.h"
#include "render/2d/world_to_screen.h"
#include "render/geometry/camera.h"
#include "units/base/hlo_scheduler.h"
#include "units/soldier/soldier_orders_world.h"
#include "units/soldier/soldier_state_tables.h"
#include "units/units_services.h"

namespace {

using OrdersTest = SoldierOrdersWorld;

// --- Orders and alertness ----------------------------------------------------------------------

TEST_F(OrdersTest, OrdersAndAlertnessFollowTheirRules) {
  struct Case {
    const char* what;
    void (*run)(CHLOGrunt* enemy, CHLOGrunt* own);
    bool (*check)(CHLOGrunt* enemy, CHLOGrunt* own);
  };
  const Case cases[] = {
      {"HUNT_ENEMY never replaces the persistent hunt",
       [](CHLOGrunt* e, CHLOGrunt*) {
         e->SetOrder(HUNT_ENEMY_PERSISTENTLY);
         e->SetOrder(HUNT_ENEMY);
       },
       [](CHLOGrunt* e, CHLOGrunt*) { return e->order == HUNT_ENEMY_PERSISTENTLY; }},
      {"a hunt is refused to a side the player's side is not hostile to",
       [](CHLOGrunt* e, CHLOGrunt*) {
         SetSidesHostile(0, 1, false);
         e->SetOrder(HUNT_ENEMY);
         SetSidesHostile(0, 1, true);
       },
       [](CHLOGrunt* e, CHLOGrunt*) { return e->order == FOLLOW_WAYPOINTS; }},
      {"a scripted unit keeps its order",
       [](CHLOGrunt* e, CHLOGrunt*) {
         e->Flags |= 0x1000;
         e->SetOrder(HOLD_POSITION);
         e->Flags &= ~0x1000u;
       },
       [](CHLOGrunt* e, CHLOGrunt*) { return e->order == FOLLOW_WAYPOINTS; }},
      {"leaving FOLLOW_WAYPOINTS records the post and the previous order",
       [](CHLOGrunt* e, CHLOGrunt*) {
         e->Instance->SetPosition(CVector3{300.0f, 0.0f, 40.0f}, true);
         e->SetOrder(HOLD_POSITION);
       },
       [](CHLOGrunt* e, CHLOGrunt*) {
         return e->previousOrder == FOLLOW_WAYPOINTS && e->basePosition.x == 300.0f && e->orderTime == 5000u;
       }},
      {"FOLLOW_ROUTE without a route end gives HOLD_POSITION",
       [](CHLOGrunt* e, CHLOGrunt*) {
         e->action = ACTION_TURN_ON_SPOT_TO_FACE_TARGET;
         e->SetAction(ACTION_FOLLOW_ROUTE);
       },
       [](CHLOGrunt* e, CHLOGrunt*) {
         return e->action == ACTION_HOLD_POSITION && e->previousAction == ACTION_TURN_ON_SPOT_TO_FACE_TARGET;
       }},
      {"alertness never drops below the base",
       [](CHLOGrunt* e, CHLOGrunt*) {
         e->SetBaseAlertness(ALERT);
         e->SetAlertness(PASSIVE);
       },
       [](CHLOGrunt* e, CHLOGrunt*) { return e->alertness == ALERT && e->baseAlertness == ALERT; }},
      {"raise stops at ALARMED; lower stops at the base",
       [](CHLOGrunt* e, CHLOGrunt*) {
         e->SetBaseAlertness(PASSIVE);
         e->SetAlertness(ALARMED);
         e->RaiseAlertness();
         e->LowerAlertness();
         e->LowerAlertness();
         e->LowerAlertness();
       },
       [](CHLOGrunt* e, CHLOGrunt*) { return e->alertness == PASSIVE; }},
      {"ALARMED raises event 4 for another side only, once",
       [](CHLOGrunt* e, CHLOGrunt* own) {
         own->SetBaseAlertness(SLEEPING);
         own->alertness = SLEEPING;
         own->SetAlertness(ALARMED);
         e->SetAlertness(ALARMED);
         e->SetAlertness(ALARMED);
       },
       [](CHLOGrunt* e, CHLOGrunt*) {
         int n = 0;
         for (const auto& ev : g_ordersEvents)
           if (ev.first == MEV_UNIT_ALARMED) n += ev.second.at(0) == static_cast<std::uint32_t>(e->Id) ? 1 : 100;
         return n == 1;
       }},
      {"ResumeOrder goes back to a previous order other than FOLLOW_WAYPOINTS",
       [](CHLOGrunt* e, CHLOGrunt*) {
         e->SetOrder(HOLD_POSITION);
         e->SetOrder(HUNT_ENEMY);
         e->ResumeOrder();
       },
       [](CHLOGrunt* e, CHLOGrunt*) { return e->order == HOLD_POSITION; }},
      {"EndHunt of a wanderer wanders; of anyone else returns to its waypoints",
       [](CHLOGrunt* e, CHLOGrunt* own) {
         e->SetOrder(HUNT_ENEMY);
         e->wanderOnIdle = 1;
         e->EndHunt();
         own->order = HUNT_ENEMY;
         own->EndHunt();
       },
       [](CHLOGrunt* e, CHLOGrunt* own) { return e->order == WANDER_RANDOMLY && own->order == RETURN_TO_WAYPOINTS; }},
      {"a hunt whose target is taken away runs the target-lost step",
       [](CHLOGrunt* e, CHLOGrunt* own) {
         e->SetOrder(HUNT_ENEMY);
         e->SetHuntTarget(own);
         e->facingWord = 1;
         ClearNotBuiltYet();
         e->SetHuntTarget(nullptr);
       },
       [](CHLOGrunt* e, CHLOGrunt*) {
         return e->GetHuntTarget() == nullptr && e->facingWord == 0 && NotBuiltYetNames() == 0;
       }},
      {"a holder turned 30 degrees either way from his base turns back to it; one within 2 stays",
       [](CHLOGrunt* e, CHLOGrunt* own) {
         for (CHLOGrunt* u : {e, own}) {
           u->SetOrder(TURN_ON_SPOT_TO_BASE_ROTATION);
           u->baseRotation = CVector3{0.0f, 100.0f, 0.0f};
           u->action = ACTION_HOLD_POSITION;
         }
         e->CHLO::SetRotation(CVector3{0.0f, 130.0f, 0.0f});
         own->CHLO::SetRotation(CVector3{0.0f, 70.0f, 0.0f});
         e->RunOrder();
         own->RunOrder();
         const bool both = e->action == ACTION_TURN_ON_SPOT_TO_BASE_ROTATION &&
                           own->action == ACTION_TURN_ON_SPOT_TO_BASE_ROTATION;
         e->action = ACTION_HOLD_POSITION;
         e->CHLO::SetRotation(CVector3{0.0f, 101.5f, 0.0f});
         e->RunOrder();
         if (!both) e->action = ACTION_DO_NOTHING;
       },
       [](CHLOGrunt* e, CHLOGrunt*) { return e->action == ACTION_HOLD_POSITION; }},
      {"the order value after the named ones holds position",
       [](CHLOGrunt* e, CHLOGrunt*) {
         e->order = GRUNT_ORDER_COUNT;
         e->action = ACTION_DO_NOTHING;
         e->RunOrder();
       },
       [](CHLOGrunt* e, CHLOGrunt*) { return e->action == ACTION_HOLD_POSITION; }},
  };
  World(kOpenRows);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_ordersEvents.clear();
    CHLOGrunt* e = Enemy();
    CHLOGrunt* own = Friend();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(own, nullptr);
    c.run(e, own);
    EXPECT_TRUE(c.check(e, own));
  }
}

TEST_F(OrdersTest, ASecondNoiseWithinASecondIsDropped) {
  World(kOpenRows);
  CHLOGrunt* e = Enemy(Cell(2, 2));
  e->nearestEnemyDistance = 5000.0f;
  EXPECT_TRUE(e->EmitNoise(1000.0f, 750));
  EXPECT_EQ(e->noiseEventsEmitted, 1u);
  // It goes out as an expanding-sphere event at the unit, of its reach and length.
  const SphereEvent* noise = NoiseOf(e);
  ASSERT_NE(noise, nullptr);
  EXPECT_EQ(noise->MaxRadius, 1000.0f);
  EXPECT_EQ(noise->Duration, 750u);
  EXPECT_LT(Dist(noise->Centre, e->GetPosition()), 0.01f);
  SetFrame(5999);
  EXPECT_FALSE(e->EmitNoise(1000.0f, 750));
  EXPECT_EQ(e->noiseEventsEmitted, 1u);
  SetFrame(6000);
  EXPECT_TRUE(e->EmitNoise(1000.0f, 750));
  EXPECT_EQ(e->noiseEventsEmitted, 2u);
  // Its own noise beyond the nearest enemy is not heard.
  SetFrame(9000);
  EXPECT_FALSE(e->EmitNoise(6000.0f, 750));
  EXPECT_EQ(e->noiseEventsEmitted, 2u);
  // A silent unit makes none.
  e->unitFlags |= UNITF_SILENT;
  EXPECT_FALSE(e->EmitNoise(100.0f, 750));
  EXPECT_EQ(e->noiseEventsEmitted, 2u);
}

TEST_F(OrdersTest, TheFleeCheckRunsOncePerHurt) {
  World(kOpenRows);
  CHLOGrunt* e = Enemy(Cell(1, 1));
  CHLOGrunt* mate = Enemy(Cell(6, 6));
  ASSERT_NE(mate, nullptr);
  e->SetOrder(HUNT_ENEMY);
  e->fleeThreshold = 0.5f;
  e->health = e->GetMaxHealth() * 0.4f;
  e->CUnit::CheckFlee();
  EXPECT_EQ(e->order, LEGGING_IT);
  EXPECT_EQ(e->action, ACTION_FOLLOW_ROUTE);
  EXPECT_LT(Dist(e->routePath.Destination, mate->GetPosition()), 1.0f);
  EXPECT_EQ(e->unitFlags & UNITF_TARGET_SEARCH, 0u);

  // Hunting again at the same health: the fraction did not fall, no flight.
  e->order = HUNT_ENEMY;
  e->action = ACTION_TURN_ON_SPOT_TO_FACE_TARGET;
  e->CUnit::CheckFlee();
  EXPECT_EQ(e->order, HUNT_ENEMY);
  // A further hurt flees again; one already legging it is left alone.
  e->health = e->GetMaxHealth() * 0.3f;
  e->CUnit::CheckFlee();
  EXPECT_EQ(e->order, LEGGING_IT);
  const float before = e->lastHealthFraction;
  e->health = e->GetMaxHealth() * 0.1f;
  e->CUnit::CheckFlee();
  EXPECT_EQ(e->lastHealthFraction, before);
}

// A flee request from a danger point: a soldier holding his post runs along
// a route to his escape point and forgets whom he faced; walled in, he heads
// straight for the fallback point and keeps his target.
TEST_F(OrdersTest, AFleeAlongARouteForgetsTheTargetsAHeadlongOneKeepsThem) {
  const struct {
    const char* what;
    std::vector<const char*> rows;
    int cell;  // the danger's row and column; the enemy stands one column before it
    bool routed;
  } cases[] = {
      {"open ground", kOpenRows, 3, true},
      {"a walled pocket",
       {"###########", "###########", "###########", "###########", "####...####", "####...####", "####...####",
        "###########", "###########", "###########", "###########"},
       5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World(c.rows);
    const CVector3 danger = Cell(c.cell, c.cell);
    CHLOGrunt* f = Friend(CVector3{danger.x + 200.0f, 0.0f, danger.z});
    CHLOGrunt* e = Enemy(Cell(c.cell, c.cell - 1));
    ASSERT_NE(f, nullptr);
    ASSERT_NE(e, nullptr);
    f->order = HOLD_POSITION;
    f->action = ACTION_HOLD_POSITION;
    f->currentTarget = e;
    f->awareness[0] = UnitAwareness{e, UnitGameTime(), UnitGameTime(), UnitGameTime(), 2.0f, 0};
    f->RequestFlee(danger);
    f->CheckFlee();
    EXPECT_EQ(f->order, LEGGING_IT);
    EXPECT_EQ(f->currentTarget == nullptr, c.routed);
    EXPECT_EQ(f->awareness[0].Target == nullptr, c.routed);
    manager_->ClearAll();
    FreeRouteData();
  }
}

// A soldier the mission places while the award ceremony runs stands still
// where he is put, his targets forgotten and his walk stopped; placed during
// play he keeps them.
TEST_F(OrdersTest, ASoldierPlacedForTheAwardCeremonyStandsStillWithoutTargets) {
  const struct {
    const char* what;
    int screen;
    bool stands;
  } cases[] = {
      {"in play", kGameScreen, false},
      {"at the award ceremony", kAwardCeremonyScreen, true},
  };
  const int screenBefore = ScreenId;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World(kOpenRows);
    CHLOGrunt* f = Friend(Cell(1, 1));
    CHLOGrunt* e = Enemy(Cell(5, 5));
    ASSERT_NE(f, nullptr);
    ASSERT_NE(e, nullptr);
    f->order = HUNT_ENEMY;
    f->action = ACTION_TURN_ON_SPOT_TO_FACE_TARGET;
    f->currentTarget = e;
    f->awareness[0] = UnitAwareness{e, UnitGameTime(), UnitGameTime(), UnitGameTime(), 2.0f, 0};
    f->SetMovementState(MS_WALK);
    ScreenId = c.screen;
    CVector3 rotation{};
    f->GetRotation(rotation);
    const CVector3 post = Cell(3, 2);
    f->PlaceAt(post, 0.0f, rotation, 0, 0);
    ScreenId = screenBefore;
    EXPECT_EQ(f->currentTarget == nullptr, c.stands);
    EXPECT_EQ(f->awareness[0].Target == nullptr, c.stands);
    EXPECT_EQ(f->action == ACTION_HOLD_POSITION, c.stands);
    EXPECT_EQ(f->movementState != MS_WALK, c.stands);
    manager_->ClearAll();
    FreeRouteData();
  }
}

// A friendly soldier walled in runs headlong from a grenade and, once there,
// goes back to the order he held when it landed (not to the one before it);
// a scripted soldier keeps his order.
TEST_F(OrdersTest, AHeadlongFlightEndsInTheOrderHeldBeforeIt) {
  const std::vector<const char*> pocket = {"###########", "###########", "###########", "###########",
                                           "####...####", "####...####", "####...####", "###########",
                                           "###########", "###########", "###########"};
  const struct {
    const char* what;
    bool scripted;
    int orderAfterFlight;  // LEGGING_IT when he does not run
  } cases[] = {
      {"a soldier of his own will", false, HOLD_POSITION},
      {"a scripted soldier", true, LEGGING_IT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World(pocket);
    const CVector3 danger = Cell(5, 5);
    CHLOGrunt* f = Friend(CVector3{danger.x + 200.0f, 0.0f, danger.z});
    ASSERT_NE(f, nullptr);
    f->SetOrder(FOLLOW_LEADER);
    f->SetOrder(HOLD_POSITION);
    ASSERT_EQ(f->previousOrder, FOLLOW_LEADER);
    f->action = ACTION_HOLD_POSITION;
    if (c.scripted) f->Flags |= 0x1000u;
    f->RequestFlee(danger);
    f->CheckFlee();
    if (c.scripted) {
      EXPECT_EQ(f->order, HOLD_POSITION) << "a scripted soldier's order is the script's";
    } else {
      ASSERT_EQ(f->order, LEGGING_IT);
      ASSERT_EQ(f->destinationMode, 2);
      // He reaches the point he ran for.
      f->UpdateArrival(f->destination, 0.0f);
      EXPECT_EQ(f->order, c.orderAfterFlight);
    }
    manager_->ClearAll();
    FreeRouteData();
  }
}

// --- Routes ------------------------------------------------------------------------------------

TEST_F(OrdersTest, RouteToKeepsTakesStraightWaitsOrRoutes) {
  World({"........", "........", "..####..", "..#.....", "..#.....", "........", "........", "........"});
  CHLOGrunt* s = Friend(Cell(1, 1));
  ASSERT_NE(s, nullptr);
  // A clear straight line: a straight route of one point.
  ASSERT_EQ(s->RouteTo(Cell(6, 1), 0), 1);
  EXPECT_EQ(s->action, ACTION_FOLLOW_ROUTE);
  EXPECT_EQ(s->routePath.Count, 1u);
  EXPECT_EQ(s->destinationMode, 2);
  // 149 from the current destination keeps the route; 150 asks again.
  const CVector3 first = s->routePath.Destination;
  CVector3 near149 = first;
  near149.z += 149.0f;
  EXPECT_EQ(s->RouteTo(near149, 0), 1);
  EXPECT_EQ(s->routePath.Destination.z, first.z);
  CVector3 near150 = first;
  near150.z += 150.0f;
  EXPECT_EQ(s->RouteTo(near150, 0), 1);
  EXPECT_EQ(s->routePath.Destination.z, near150.z);
  // Behind the wall: the router's path of several points.
  ASSERT_EQ(s->RouteTo(Cell(3, 3), 0), 1);
  EXPECT_EQ(s->action, ACTION_FOLLOW_ROUTE);
  EXPECT_GT(s->routePath.Count, 1u);
  EXPECT_LT(Dist(s->routePath.Points[s->routePath.Count - 1], Cell(3, 3)), 1.0f);
  // A busy router: waiting, the destination kept for the next frame.
  s->action = ACTION_HOLD_POSITION;
  g_Router->SearchLimit = 0;
  ASSERT_EQ(s->RouteTo(Cell(4, 4), 0), 1);
  EXPECT_EQ(s->action, ACTION_WAITING_FOR_ROUTER);
  EXPECT_LT(Dist(s->routePath.Destination, Cell(4, 4)), 1.0f);
  g_Router->SearchLimit = kRouteSearchLimit;
  // Outside the quadtree: refused.
  EXPECT_EQ(s->RouteTo(CVector3{-5000.0f, 0.0f, -5000.0f}, 0), 0);
  // A unit that may not move: refused.
  s->SetFlag100(1);
  EXPECT_EQ(s->RouteTo(Cell(6, 6), 0), 0);
}

TEST_F(OrdersTest, AFailedScanReportsAndTurnsToFace) {
  // The soldier stands in a wall cell (no marker there: a scan), the goal in
  // a sealed room the router cannot reach.
  World({"........", ".#......", "........", "....###.", "....#.#.", "....###.", "........", "........"});
  struct Case {
    const char* what;
    bool holdingFire;
    int line;
  };
  const Case cases[] = {{"a friend speaks 847", false, 847}, {"holding fire it speaks 2546", true, 2546}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* s = Friend(Cell(1, 1));
    s->SetOrder(FOLLOW_ROUTE);
    if (c.holdingFire) s->unitFlags |= UNITF_HOLDING_FIRE;
    else s->unitFlags &= ~UNITF_HOLDING_FIRE;
    ASSERT_EQ(s->RouteTo(Cell(5, 4), 0), 1);
    ASSERT_EQ(s->action, ACTION_ROUTE_SCANNING);
    for (int frame = 0; frame < 50 && s->action == ACTION_ROUTE_SCANNING; ++frame) {
      SetFrame(5000 + 33 * frame);
      g_RouteMarkerList->Update();
      s->RouteScanStep();
    }
    EXPECT_EQ(s->action, ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
    EXPECT_EQ(Spoken(c.line), 1);
    EXPECT_EQ(s->order, HOLD_POSITION_AND_LOOK_FOR_TARGETS);
  }
}

TEST_F(OrdersTest, AScanThatFindsTheWayFollowsIt) {
  World({"........", ".#......", "........", "........", "........", "........", "........", "........"});
  CHLOGrunt* s = Friend(Cell(1, 1));
  s->SetOrder(FOLLOW_ROUTE);
  s->unitFlags &= ~UNITF_HOLDING_FIRE;
  ASSERT_EQ(s->RouteTo(Cell(6, 6), 0), 1);
  if (s->action == ACTION_ROUTE_SCANNING) {
    for (int frame = 0; frame < 50 && s->action == ACTION_ROUTE_SCANNING; ++frame) {
      SetFrame(5000 + 33 * frame);
      g_RouteMarkerList->Update();
      s->RouteScanStep();
    }
    EXPECT_EQ(Spoken(2841), 1);
  }
  EXPECT_EQ(s->action, ACTION_FOLLOW_ROUTE);
  EXPECT_LT(Dist(s->routePath.Points[s->routePath.Count - 1], Cell(6, 6)), 1.0f);
}

// A route a soldier takes over makes its markers dearer for the next
// searches (0.25 each), whether the router answered at once or after a
// scan; markers off the route keep their weight.
TEST_F(OrdersTest, ATakenRouteRaisesTheWeightsOfItsMarkers) {
  // (1, 1) is a wall cell of its own: a soldier standing there has no
  // marker and scans; from (0, 0) the wall hides (3, 3) and the router
  // answers at once.
  World({"........", ".#......", "..####..", "..#.....", "..#.....", "........", "........", "........"});
  struct Case {
    const char* what;
    int fromX, fromZ, toX, toZ;
    bool scans;
  };
  const Case cases[] = {{"routed at once", 0, 0, 3, 3, false}, {"routed after a scan", 1, 1, 6, 6, true}};
  std::uint32_t frame = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::uint32_t m = 0; m < g_RouteMarkerList->Count; ++m) g_RouteMarkerList->GetMarker(m)->Weight = 1.0f;
    SetFrame(frame += 33);
    CHLOGrunt* s = Friend(Cell(c.fromX, c.fromZ));
    ASSERT_NE(s, nullptr);
    s->SetOrder(FOLLOW_ROUTE);
    ASSERT_EQ(s->RouteTo(Cell(c.toX, c.toZ), 0), 1);
    EXPECT_EQ(s->action == ACTION_ROUTE_SCANNING, c.scans);
    for (int k = 0; k < 50 && s->action == ACTION_ROUTE_SCANNING; ++k) {
      SetFrame(frame += 33);
      g_RouteMarkerList->Update();
      s->RouteScanStep();
    }
    ASSERT_EQ(s->action, ACTION_FOLLOW_ROUTE);
    ASSERT_GT(s->routePath.Count, 1u);
    std::vector<bool> onRoute(g_RouteMarkerList->Count, false);
    int taken = 0;
    for (const RouteSearchNode* n = g_Router->GetResult(); n != nullptr; n = n->Parent) {
      ASSERT_LT(n->Marker, g_RouteMarkerList->Count);
      onRoute[n->Marker] = true;
      ++taken;
    }
    ASSERT_GT(taken, 1);
    for (std::uint32_t m = 0; m < g_RouteMarkerList->Count; ++m)
      EXPECT_FLOAT_EQ(g_RouteMarkerList->GetMarker(m)->Weight, onRoute[m] ? 1.25f : 1.0f) << "marker " << m;
  }
}

TEST_F(OrdersTest, TheStuckMeterGrowsOnlyWhenBlocked) {
  CHLOGrunt* s = Friend();
  s->action = ACTION_FOLLOW_ROUTE;
  SetFrame(5000, 0.5f);
  struct Step {
    int result;
    float fraction;
    float meter;
  };
  // Blocked at speed 0: +0.5 a step; at full speed the weight is 0; free: -1.0.
  const Step steps[] = {{2, 0.0f, 0.5f}, {2, 0.0f, 1.0f}, {2, 1.0f, 1.0f}, {1, 0.0f, 0.0f}, {1, 0.0f, 0.0f}};
  for (const Step& st : steps) {
    s->UpdateStuckMeter(st.result, st.fraction);
    EXPECT_NEAR(s->stuckMeter, st.meter, 1e-5f);
  }
  // Not following a route: no growth.
  s->action = ACTION_HOLD_POSITION;
  s->UpdateStuckMeter(2, 0.0f);
  EXPECT_EQ(s->stuckMeter, 0.0f);
  // Half speed: 1 - sin(45 degrees) with the smooth switch, 0.5 without.
  s->action = ACTION_FOLLOW_ROUTE;
  s->UpdateStuckMeter(2, 0.5f);
  EXPECT_NEAR(s->stuckMeter, 0.5f * (1.0f - std::sin(0.7853982f)), 1e-5f);
  s->stuckMeter = 0.0f;
  SetSmoothStuck(0);
  s->UpdateStuckMeter(2, 0.5f);
  EXPECT_NEAR(s->stuckMeter, 0.25f, 1e-5f);
  // Never above 4; stuck above 2.0, or 0.5 while legging it.
  for (int i = 0; i < 40; ++i) s->UpdateStuckMeter(2, 0.0f);
  EXPECT_EQ(s->stuckMeter, 4.0f);
  struct Limit {
    float meter;
    int order;
    bool stuck;
  };
  const Limit limits[] = {{2.0f, FOLLOW_ROUTE, false}, {2.01f, FOLLOW_ROUTE, true}, {0.5f, LEGGING_IT, false},
                          {0.51f, LEGGING_IT, true}};
  for (const Limit& l : limits) {
    s->stuckMeter = l.meter;
    s->order = l.order;
    EXPECT_EQ(s->IsStuck(), l.stuck) << l.meter;
  }
  s->health = 0.0f;
  EXPECT_FALSE(s->IsStuck());
}

TEST_F(OrdersTest, AHunterBacksOffAt499ButNotAt500) {
  World(kOpenRows);
  for (float gap : {499.0f, 500.0f}) {
    SCOPED_TRACE(gap);
    const CVector3 t = Cell(1, 4);
    CHLOGrunt* own = Friend(t);
    CHLOGrunt* e = Enemy(CVector3{t.x + gap, t.y, t.z});
    e->SetOrder(HUNT_ENEMY);
    e->action = ACTION_TURN_ON_SPOT_TO_FACE_TARGET;
    e->currentTarget = own;
    e->SetRotation(CVector3{0.0f, 270.0f, 0.0f});  // facing the target, west
    EXPECT_EQ(e->BackOffFromTarget(), 1);
    if (gap < 500.0f) {
      EXPECT_EQ(e->order, LEGGING_IT);
      EXPECT_NEAR(e->routePath.Destination.x, t.x + 750.0f, 0.01f);
      EXPECT_NEAR(e->routePath.Destination.z, t.z, 0.01f);
    } else {
      EXPECT_EQ(e->order, HUNT_ENEMY);
    }
  }
  // Does not apply: not hunting, or no target.
  CHLOGrunt* idle = Enemy(Cell(5, 5));
  EXPECT_EQ(idle->BackOffFromTarget(), 0);
}

TEST_F(OrdersTest, EscapeCandidatesComeInOrderWithTheFallback) {
  // Open ground: the first candidate lies straight beyond the soldier.
  World(kOpenRows);
  CHLOGrunt* s = Enemy(CVector3{Cell(3, 3).x + 200.0f, 0.0f, Cell(3, 3).z});
  s->fleePoint = Cell(3, 3);
  CVector3 p{};
  bool have = false;
  EXPECT_EQ(s->FindEscapePoint(&p, &have), 1);
  EXPECT_TRUE(have);
  EXPECT_NEAR(p.x, Cell(3, 3).x + 800.0f, 0.5f);
  EXPECT_NEAR(p.z, Cell(3, 3).z, 0.5f);
  manager_->ClearAll();
  FreeRouteData();

  // A pocket walled all round: every candidate fails, the fallback lies 600
  // from the danger on the line through the soldier.
  World({"###########", "###########", "###########", "###########", "####...####", "####...####",
         "####...####", "###########", "###########", "###########", "###########"});
  const CVector3 d = Cell(5, 5);
  CHLOGrunt* t = Enemy(CVector3{d.x + 200.0f, 0.0f, d.z});
  t->fleePoint = d;
  have = false;
  EXPECT_EQ(t->FindEscapePoint(&p, &have), 0);
  EXPECT_TRUE(have);
  EXPECT_NEAR(p.x, d.x + 600.0f, 0.5f);
  EXPECT_NEAR(p.z, d.z, 0.5f);
  // The candidates went round by 45 degrees from straight beyond.
  EXPECT_NEAR(t->escapeCandidates[0].x, d.x + 800.0f, 0.5f);
  EXPECT_NEAR(t->escapeCandidates[2].z, d.z - 800.0f, 0.5f);
}

}  // namespace

namespace {

TEST_F(OrdersTest, TheArrivalRadiusFollowsStanceAndOrderAndARouteEndIsReported) {
  World(kOpenRows);
  struct Case {
    const char* what;
    int stance;
    int order;
    float gap;
    bool arrives;
  };
  // 150 (the level's own rules off), halved unless running; 200 legging it.
  const Case cases[] = {{"walking, 74", STANCE_WALK, FOLLOW_ROUTE, 74.0f, true},
                        {"walking, 76", STANCE_WALK, FOLLOW_ROUTE, 76.0f, false},
                        {"running, 149", STANCE_RUN, FOLLOW_ROUTE, 149.0f, true},
                        {"running, 151", STANCE_RUN, FOLLOW_ROUTE, 151.0f, false},
                        {"legging it, 199", STANCE_WALK, LEGGING_IT, 199.0f, true},
                        {"legging it, 201", STANCE_WALK, LEGGING_IT, 201.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_ordersEvents.clear();
    const CVector3 at = Cell(2, 2);
    CHLOGrunt* s = Friend(at);
    s->stance = c.stance;
    s->reportRouteEnd = 1;
    const CVector3 end{at.x + c.gap, at.y, at.z};
    s->RouteStraightTo(end);
    s->order = c.order;
    s->previousOrder = HOLD_POSITION;
    EXPECT_EQ(s->UpdateArrival(at, 0.0f), c.arrives ? 1 : 0);
    if (!c.arrives) {
      EXPECT_EQ(s->action, ACTION_FOLLOW_ROUTE);
      continue;
    }
    EXPECT_EQ(s->destinationMode, 0);
    EXPECT_EQ(s->routePath.Count, 0u);
    if (c.order == FOLLOW_ROUTE) {
      EXPECT_EQ(s->order, HOLD_POSITION_AND_LOOK_FOR_TARGETS);
      EXPECT_EQ(s->action, ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
      ASSERT_EQ(EventsOf(MEV_ROUTE_END), 1);
      EXPECT_EQ(g_ordersEvents.back().second.at(0), static_cast<std::uint32_t>(s->Id));
    } else {
      EXPECT_EQ(s->order, HOLD_POSITION) << "a friend that fled goes back to its previous order";
    }
  }
}

}  // namespace

namespace {

TEST_F(OrdersTest, TheNearestMarkerIsTheNearestAlarmMarkerOrCameraZerosPoint) {
  World(kOpenRows);
  CHLOGrunt* s = Friend(Cell(2, 2));
  const CVector3 at = s->GetPosition();
  struct Case {
    const char* what;
    std::vector<CVector3> markers;
    bool camera;
    float expected;
  };
  const Case cases[] = {
      {"no marker and no camera", {}, false, 1e10f},
      {"the nearer of two markers", {{at.x + 900.0f, at.y, at.z}, {at.x, at.y, at.z - 300.0f}}, false, 300.0f},
      {"camera 0's point nearer than the markers", {{at.x + 900.0f, at.y, at.z}}, true, 120.0f},
      {"a marker nearer than camera 0's point", {{at.x + 50.0f, at.y, at.z}}, true, 50.0f},
  };
  const CVector3 camera{at.x, at.y, at.z + 120.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetAlarmMarkers(c.markers);
    SetCameraZeroPoint(c.camera ? &camera : nullptr);
    EXPECT_NEAR(s->FindNearestMarker(), c.expected, c.expected * 1e-5f);
    EXPECT_EQ(s->nearestMarkerDistance, s->FindNearestMarker());
  }
  SetAlarmMarkers({});
  SetCameraZeroPoint(nullptr);
}

// --- The developer's target marker ---------------------------------------------------------

// Over a soldier with a soldier for his target: "!" in red while he sees it,
// "?" in yellow while he does not, at the point 100 above his head (in this
// world, without a skeleton, 200 above his feet) as the camera projects it,
// the marker square 20 pixels to its left; nothing without a soldier target
// or with the point off the screen.
TEST_F(OrdersTest, TheTargetMarkerShowsWhetherTheSoldierSeesHisTarget) {
  World(kOpenRows);
  CHLOGrunt* e = Enemy(Cell(1, 1));
  CHLOGrunt* ahead = Friend(Cell(1, 3));
  CHLOGrunt* behind = Friend(Cell(1, 0));
  ASSERT_NE(e, nullptr);
  ASSERT_NE(ahead, nullptr);
  ASSERT_NE(behind, nullptr);
  e->SetAlertness(ALERT);
  CCamera camera;
  const CameraViewport viewport{0, 0, 800, 600};
  camera.SetViewport(&viewport);
  const CVector3 at = e->GetPosition();
  auto lookFrom = [&](float back) {
    camera.SetView({at.x, at.y, at.z - back}, {0, 0, 0});
    CMatrix& p = *camera.GetProjectionMatrix();
    p.SetIdentity();
    p.m[2][3] = 1.0f;
    p.m[3][3] = 0.0f;
    camera.UpdateFrustum();
  };
  lookFrom(500.0f);
  CCamera::SetCurrentCamera(&camera);
  float x = 0.0f, y = 0.0f;
  ASSERT_EQ(WorldToScreen({at.x, at.y + 200.0f, at.z}, &x, &y), 1);

  EXPECT_FALSE(e->GetTargetMarker().drawn) << "no target";
  e->currentTarget = ahead;
  ASSERT_TRUE(e->CanSee(ahead, e->sightJoint, 1, 1)) << "the target stands plainly before him";
  TargetMarker m = e->GetTargetMarker();
  ASSERT_TRUE(m.drawn);
  EXPECT_STREQ(m.text, "!");
  EXPECT_EQ(m.colour, 0xFFFF0000u);
  EXPECT_NEAR(m.x, x, 0.01f);
  EXPECT_NEAR(m.y, y, 0.01f);
  EXPECT_NEAR(m.markerX, x - 20.0f, 0.01f);
  e->currentTarget = behind;
  ASSERT_FALSE(e->CanSee(behind, e->sightJoint, 1, 1)) << "behind his back";
  m = e->GetTargetMarker();
  ASSERT_TRUE(m.drawn);
  EXPECT_STREQ(m.text, "?");
  EXPECT_EQ(m.colour, 0xFFFFFF00u);
  // The camera past him, looking away: the point is behind it.
  lookFrom(-500.0f);
  EXPECT_FALSE(e->GetTargetMarker().drawn);
  CCamera::SetCurrentCamera(nullptr);
  e->currentTarget = nullptr;
}

// The view cones' colour: red while the soldier sees his target, yellow while
// he has one he does not see, green without one.
TEST_F(OrdersTest, AViewConeIsRedWhileTheSoldierSeesHisTargetAndYellowWhileHeDoesNot) {
  World(kOpenRows);
  CHLOGrunt* e = Enemy(Cell(1, 1));
  CHLOGrunt* ahead = Friend(Cell(1, 3));
  CHLOGrunt* behind = Friend(Cell(1, 0));
  ASSERT_NE(e, nullptr);
  ASSERT_NE(ahead, nullptr);
  ASSERT_NE(behind, nullptr);
  e->SetAlertness(ALERT);
  HLOScheduler scheduler;
  scheduler.debugOtherSides = 1;
  std::vector<SchedulerViewCone> cones;
  SchedulerOverlaySink sink;
  sink.Cone = [](const SchedulerViewCone& c, void* context) {
    static_cast<std::vector<SchedulerViewCone>*>(context)->push_back(c);
  };
  sink.Context = &cones;
  const struct {
    const char* what;
    CHLO* target;
    std::uint32_t colour;
  } cases[] = {
      {"no target", nullptr, 0x3300FF00u},
      {"a target he sees", ahead, 0x33FF0000u},
      {"a target behind his back", behind, 0x33FFFF00u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    e->currentTarget = c.target;
    if (c.target != nullptr) {
      ASSERT_EQ(e->CanSee(c.target, e->sightJoint, 1, 1), c.target == ahead);
    }
    cones.clear();
    scheduler.DrawViewCones(sink);
    ASSERT_EQ(cones.size(), 1u) << "the one soldier of the other sides";
    EXPECT_EQ(cones[0].Colour, c.colour);
  }
  e->currentTarget = nullptr;
}

}  // namespace
