// The squad: formation slots and their assignment, the squad check, the
// follower step, leader links and a leader that goes away, the squads of a
// level no script orders (led by the player who steers, else on their
// leader's waypoints), the regroup and
// hold calls with their spoken call, fire at will, the client's call
// replays, the impact of a blow and the respawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "control/players/local_player.h"
#include "units/base/unit_world.h"
#include "units/factory/hlo_factory.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt_frame_links.h"
#include "units/soldier/soldier_orders_world.h"
#include "units/soldier/soldier_state_tables.h"

namespace {

using SquadTest = SoldierOrdersWorld;

TEST_F(SquadTest, FormationSlotsLieAboutTheLeadersYawAndDoubleWhileItCrawls) {
  World(kOpenRows);
  const CVector3 at = Cell(4, 4);
  CHLOGrunt* leader = Friend(at);
  struct Case {
    float yaw;
    int stance;
    int slot;
    float angle;     // degrees
    float distance;
  };
  const Case cases[] = {{0.0f, STANCE_WALK, 0, 80.0f, 200.0f},   {0.0f, STANCE_WALK, 1, 90.0f, 100.0f},
                        {0.0f, STANCE_WALK, 2, 280.0f, 200.0f},  {90.0f, STANCE_WALK, 1, 180.0f, 100.0f},
                        {0.0f, STANCE_CRAWL, 0, 80.0f, 400.0f},  {0.0f, STANCE_CRAWL, 1, 90.0f, 200.0f},
                        {0.0f, STANCE_CRAWL, 2, 280.0f, 400.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    leader->SetRotation(CVector3{0.0f, c.yaw, 0.0f});
    leader->stance = c.stance;
    CVector3 p{};
    ASSERT_EQ(leader->GetFormationSlotPosition(c.slot, &p), 1);
    const float a = c.angle * 3.14159265f / 180.0f;
    EXPECT_NEAR(p.x, at.x + std::sin(a) * c.distance, 1.0f);
    EXPECT_NEAR(p.z, at.z + std::cos(a) * c.distance, 1.0f);
    EXPECT_NEAR(Dist(p, at), c.distance, 1.0f);
  }
  CVector3 p{};
  EXPECT_EQ(leader->GetFormationSlotPosition(3, &p), 0);
}

TEST_F(SquadTest, ThreeFollowersTakeTheAssignmentOfLeastSummedDistance) {
  World(kOpenRows);
  CHLOGrunt* leader = Friend(Cell(4, 4));
  CVector3 slot[3];
  for (int i = 0; i < 3; ++i) leader->GetFormationSlotPosition(i, &slot[i]);
  // Follower 0 stands on slot 2, follower 1 on slot 0, follower 2 on slot 1:
  // the fifth assignment (2, 0, 1).
  CHLOGrunt* f[3] = {Friend(slot[2]), Friend(slot[0]), Friend(slot[1])};
  for (CHLOGrunt* g : f) {
    leader->AddFollower(g, 0);
    g->formationPosition = Cell(0, 0);  // far from the slot: a move is taken
  }
  ASSERT_EQ(leader->CountSquadLinks(), 3);
  leader->UpdateFormation();
  EXPECT_EQ(leader->lastFormationAssignment, 4);
  for (CHLOGrunt* g : f) {
    EXPECT_EQ(g->pendingFormation, 0u);  // standing on its slot: the slot is where it stands
    EXPECT_LT(Dist(g->formationPosition, g->GetPosition()), 0.01f);
  }
}

TEST_F(SquadTest, TwoFollowersAtEqualSumsTakeTheFirstAssignment) {
  World(kOpenRows);
  CHLOGrunt* leader = Friend(Cell(4, 4));
  CHLOGrunt* a = Friend(Cell(4, 1));
  CHLOGrunt* b = Friend(Cell(4, 1));
  leader->AddFollower(a, 0);
  leader->AddFollower(b, 0);
  a->formationPosition = b->formationPosition = Cell(7, 7);
  leader->UpdateFormation();
  CVector3 s0{};
  leader->GetFormationSlotPosition(0, &s0);
  ASSERT_EQ(a->pendingFormation, 1u);
  EXPECT_LT(Dist(a->pendingFormationPosition, s0), 0.01f);
}

TEST_F(SquadTest, ANewSlot399AwayIsNotTaken) {
  World(kOpenRows);
  CHLOGrunt* leader = Friend(Cell(4, 4));
  CHLOGrunt* f = Friend(Cell(1, 1));
  leader->AddFollower(f, 0);
  const CVector3 old = Cell(6, 4);
  for (float gap : {399.0f, 400.0f}) {
    f->formationPosition = old;
    f->pendingFormation = 0;
    f->MoveToFormationPosition(CVector3{old.x, old.y, old.z + gap});
    EXPECT_EQ(f->pendingFormation, gap < 400.0f ? 0u : 1u) << gap;
  }
  // Without a leader nothing is taken.
  CHLOGrunt* alone = Friend(Cell(2, 2));
  alone->formationPosition = old;
  alone->MoveToFormationPosition(Cell(7, 7));
  EXPECT_EQ(alone->pendingFormation, 0u);
}

TEST_F(SquadTest, TheSquadCheckRunsEvery250MsAndFindsAFollowerAway) {
  World(kOpenRows);
  CHLOGrunt* leader = Friend(Cell(1, 4));
  CHLOGrunt* f = Friend(CVector3{Cell(1, 4).x + 599.0f, 0.0f, Cell(1, 4).z});
  leader->AddFollower(f, 0);
  f->Instance->SetPosition(f->GetPosition(), true);
  f->TakeReferencePosition();
  EXPECT_FALSE(leader->IsSquadStretched());
  f->Instance->SetPosition(CVector3{Cell(1, 4).x + 601.0f, 0.0f, Cell(1, 4).z}, true);
  SetFrame(5249);
  EXPECT_FALSE(leader->IsSquadStretched());  // checked 249 ms ago
  SetFrame(5250);
  EXPECT_TRUE(leader->IsSquadStretched());
}

TEST_F(SquadTest, AFollowerAtItsSlotFacesTheLeadersWayElseRoutesToIt) {
  World(kOpenRows);
  CHLOGrunt* leader = Friend(Cell(1, 1));
  CHLOGrunt* f = Friend(Cell(1, 2));
  leader->AddFollower(f, 0);
  EXPECT_EQ(f->order, FOLLOW_LEADER);
  EXPECT_EQ(f->GetLeader(), leader);
  f->RunOrder();
  EXPECT_EQ(f->action, ACTION_TURN_ON_SPOT_TO_LEADERS_ORIENTATION);
  f->formationPosition = Cell(6, 6);
  f->RunOrder();
  EXPECT_EQ(f->action, ACTION_FOLLOW_ROUTE);
  EXPECT_LT(Dist(f->routePath.Destination, Cell(6, 6)), 1.0f);
}

// A friend sent along a route with a target in sight glances at it: once
// its route is more than 9999 ms old (the destination within 1000) one
// order step turns it to the target, and the next takes the route up
// again, the target still there; the glance comes back 10 s later.
TEST_F(SquadTest, AFriendOnARouteGlancesAtItsTargetAndGoesOn) {
  World(kOpenRows);
  CHLOGrunt* s = Friend(Cell(1, 1));
  CHLOGrunt* foe = Enemy(Cell(1, 6));
  s->SetOrder(FOLLOW_ROUTE);
  ASSERT_EQ(s->RouteTo(Cell(3, 1), 0), 1);
  ASSERT_EQ(s->action, ACTION_FOLLOW_ROUTE);
  s->currentTarget = foe;
  struct Step {
    std::uint32_t at;
    int action;
  };
  const Step steps[] = {{5000 + 9999, ACTION_FOLLOW_ROUTE},
                        {5000 + 10000, ACTION_TURN_ON_SPOT_TO_FACE_TARGET},
                        {5000 + 10100, ACTION_FOLLOW_ROUTE},
                        {5000 + 20099, ACTION_FOLLOW_ROUTE},
                        {5000 + 20200, ACTION_TURN_ON_SPOT_TO_FACE_TARGET},
                        {5000 + 20300, ACTION_FOLLOW_ROUTE}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at);
    SetFrame(step.at);
    s->RunOrder();
    EXPECT_EQ(s->action, step.action);
  }
  EXPECT_EQ(s->currentTarget, foe);
  EXPECT_LT(Dist(s->routePath.Destination, Cell(3, 1)), 1.0f);
  // An enemy of the player's side keeps to its route.
  CHLOGrunt* e = Enemy(Cell(6, 1));
  e->SetOrder(FOLLOW_ROUTE);
  ASSERT_EQ(e->RouteTo(Cell(6, 3), 0), 1);
  e->currentTarget = s;
  SetFrame(5000 + 40000);
  e->RunOrder();
  EXPECT_EQ(e->action, ACTION_FOLLOW_ROUTE);
}

TEST_F(SquadTest, ALeaderThatGoesAwayLeavesItsFollowersHolding) {
  World(kOpenRows);
  CHLOGrunt* leader = Friend(Cell(1, 1));
  CHLOGrunt* a = Friend(Cell(1, 2));
  CHLOGrunt* b = Friend(Cell(2, 2));
  leader->AddFollower(a, 0);
  leader->AddFollower(b, 0);
  manager_->DeleteObject(leader);
  for (CHLOGrunt* f : {a, b}) {
    EXPECT_EQ(f->GetLeader(), nullptr);
    EXPECT_EQ(f->order, HOLD_POSITION_AND_LOOK_FOR_TARGETS);
    f->RunOrder();
    EXPECT_EQ(f->action, ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
  }
  // A hunt target that goes away ends the hunt.
  CHLOGrunt* hunter = Enemy(Cell(6, 6));
  CHLOGrunt* prey = Friend(Cell(6, 1));
  hunter->Id = 901;  // ids of their own: the hunt names its target by id
  prey->Id = 902;
  hunter->unitFlags &= ~UNITF_HOLDING_FIRE;
  hunter->SetHuntTarget(prey);
  hunter->SetOrder(HUNT_ENEMY);
  ASSERT_EQ(hunter->order, HUNT_ENEMY);
  ASSERT_EQ(hunter->GetHuntTarget(), prey);
  manager_->DeleteObject(prey);
  hunter->RunOrder();
  EXPECT_NE(hunter->order, HUNT_ENEMY);
  EXPECT_EQ(hunter->GetHuntTarget(), nullptr);
}


// The squad links a soldier still holds as the level's deletion reaches it.
CHLO* g_watchedSoldier = nullptr;
int g_linksAtDeletion = -1;
void DeleteWatching(CHLO* object) {
  if (object == g_watchedSoldier) g_linksAtDeletion = static_cast<CHLOGrunt*>(object)->CountSquadLinks();
  DeleteHLO_callback(object);
}

// A follower reset to his spawn forgets his leader while the leader still
// lists him.  Emptying the level deletes the soldiers in their lists' order
// (the newest first): whichever of the two goes first, the other holds
// nothing of it when its own turn comes (a stale link would be read as a
// soldier after it was freed).
TEST_F(SquadTest, ALevelEmptiedWithAOneSidedSquadLinkFreesBothSoldiersInEitherOrder) {
  World(kOpenRows);
  for (const bool followerFirst : {true, false}) {
    SCOPED_TRACE(followerFirst ? "the follower deleted first" : "the leader deleted first");
    manager_->ClearAll();
    CHLOGrunt* leader = nullptr;
    CHLOGrunt* follower = nullptr;
    if (followerFirst) {
      leader = Friend(Cell(1, 1));
      follower = Friend(Cell(1, 2));
    } else {
      follower = Friend(Cell(1, 2));
      leader = Friend(Cell(1, 1));
    }
    ASSERT_TRUE(leader != nullptr && follower != nullptr);
    // A one-sided link (as a saved game's links may read back): the leader
    // lists a soldier who follows nobody.
    leader->AddSquadLink(follower);
    ASSERT_EQ(follower->GetLeader(), nullptr);
    ASSERT_EQ(leader->CountSquadLinks(), 1) << "the leader lists him";
    ASSERT_EQ(manager_->FirstActive(0, HLO_GRUNT), followerFirst ? follower : leader) << "deleted first";
    g_watchedSoldier = leader;
    g_linksAtDeletion = -1;
    manager_->SetDeleteCallback(DeleteWatching);
    manager_->ClearAll();
    manager_->SetDeleteCallback(DeleteHLO_callback);
    g_watchedSoldier = nullptr;
    EXPECT_EQ(manager_->FirstActive(0, HLO_GRUNT), nullptr);
    EXPECT_EQ(g_linksAtDeletion, followerFirst ? 0 : 1)
        << "a follower deleted before his leader is gone from the leader's links";
  }
}

TEST_F(SquadTest, AHuntWhoseTargetDiesEndsOnceTheTargetIsForgotten) {
  World(kOpenRows);
  // A hunt: the dead target is faced until 45 s after it was last seen,
  // then the hunt ends and names no target.
  CHLOGrunt* hunter = Enemy(Cell(6, 6));
  CHLOGrunt* prey = Friend(Cell(6, 1));
  hunter->Id = 911;  // ids of their own: the hunt names its target by id
  prey->Id = 912;
  hunter->unitFlags &= ~UNITF_HOLDING_FIRE;
  hunter->SetHuntTarget(prey);
  hunter->SetOrder(HUNT_ENEMY);
  ASSERT_EQ(hunter->order, HUNT_ENEMY);
  ASSERT_EQ(hunter->GetHuntTarget(), prey);
  hunter->lastTargetSeenTime = 5000;
  prey->health = 0.0f;
  SetFrame(5000 + 44999);
  hunter->RunOrder();
  EXPECT_EQ(hunter->order, HUNT_ENEMY);
  EXPECT_EQ(hunter->action, ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
  SetFrame(5000 + 45000);
  hunter->RunOrder();
  EXPECT_NE(hunter->order, HUNT_ENEMY);
  EXPECT_EQ(hunter->GetHuntTarget(), nullptr);
  // A persistent hunt whose target dies, with no one else known, ends at once.
  CHLOGrunt* chaser = Enemy(Cell(5, 5));
  CHLOGrunt* quarry = Friend(Cell(5, 1));
  chaser->Id = 913;
  quarry->Id = 914;
  chaser->unitFlags &= ~UNITF_HOLDING_FIRE;
  chaser->SetHuntTarget(quarry);
  chaser->SetOrder(HUNT_ENEMY_PERSISTENTLY);
  ASSERT_EQ(chaser->order, HUNT_ENEMY_PERSISTENTLY);
  ASSERT_EQ(chaser->GetHuntTarget(), quarry);
  quarry->health = 0.0f;
  chaser->RunOrder();
  EXPECT_NE(chaser->order, HUNT_ENEMY_PERSISTENTLY);
  EXPECT_EQ(chaser->GetHuntTarget(), nullptr);
}

// A level no script orders: a squad a local player steers in follows the
// player's soldier; one whose player's soldier is left to its AI walks its
// leader's waypoints like a squad without a player, the player's soldier
// among the followers.
TEST_F(SquadTest, AnUnscriptedSquadFollowsTheSteeringPlayerElseItsLeadersWaypoints) {
  World(kOpenRows);
  for (const int mode : {CONTROL_STEER, CONTROL_AI}) {
    SCOPED_TRACE(mode == CONTROL_AI ? "left to the AI" : "steered");
    manager_->ClearAll();
    CLocalPlayer player;
    player.ControlMode = mode;
    CHLOGrunt* squad[4] = {};
    for (int n = 0; n < 4; ++n) {
      squad[n] = Friend(Cell(1 + n, 1));
      ASSERT_NE(squad[n], nullptr);
      squad[n]->squadId = 5;
      squad[n]->statsNumber = static_cast<std::uint8_t>(n);
    }
    squad[0]->spawnWaypoint = 0;
    CHLOGrunt* own = squad[2];
    own->player = &player;
    StartUnscriptedSquads();
    if (mode == CONTROL_STEER) {
      EXPECT_NE(squad[0]->order, FOLLOW_WAYPOINTS);
      for (CHLOGrunt* s : squad)
        if (s != own) {
          EXPECT_EQ(s->GetLeader(), own);
          EXPECT_EQ(s->order, FOLLOW_LEADER);
        }
      EXPECT_EQ(own->GetLeader(), nullptr);
    } else {
      EXPECT_EQ(squad[0]->order, FOLLOW_WAYPOINTS);
      EXPECT_EQ(squad[0]->waypoint, 0);
      EXPECT_EQ(squad[0]->GetLeader(), nullptr);
      for (int n = 1; n < 4; ++n) {
        EXPECT_EQ(squad[n]->GetLeader(), squad[0]);
        EXPECT_EQ(squad[n]->order, FOLLOW_LEADER);
      }
    }
    own->player = nullptr;
    manager_->ClearAll();
  }
}

TEST_F(SquadTest, RegroupAndHoldCallsAreSpokenHalfASecondLater) {
  World(kOpenRows);
  CHLOGrunt* leader = Friend(Cell(1, 1));
  leader->unitFlags &= ~UNITF_HOLDING_FIRE;
  leader->squadId = 7;
  // No mate of the same squad: nothing happens.
  Friend(Cell(2, 2))->squadId = 3;
  leader->CallSquadRegroup();
  EXPECT_EQ(leader->callTime, 0u);
  EXPECT_EQ(leader->CountSquadLinks(), 0);

  CHLOGrunt* mate = Friend(Cell(2, 1));
  mate->squadId = 7;
  leader->CallSquadRegroup();
  EXPECT_EQ(mate->GetLeader(), leader);
  EXPECT_EQ(mate->order, FOLLOW_LEADER);
  EXPECT_EQ(leader->callTime, 5500u);
  EXPECT_NE(leader->soldierFlags & 0x40u, 0u);
  SetFrame(5499);
  leader->UpdateCall();
  EXPECT_EQ(Spoken(5), 0);
  SetFrame(5500);
  leader->UpdateCall();
  EXPECT_EQ(Spoken(5), 1);
  EXPECT_EQ(leader->callTime, 0u);

  leader->CallSquadHold();
  EXPECT_EQ(mate->GetLeader(), nullptr);
  EXPECT_EQ(mate->order, HOLD_POSITION_AND_LOOK_FOR_TARGETS);
  EXPECT_EQ(leader->callTime, 6000u);
  SetFrame(6000);
  leader->UpdateCall();
  EXPECT_EQ(Spoken(9), 1);
  // A second hold finds no one to dismiss.
  leader->CallSquadHold();
  EXPECT_EQ(leader->callTime, 0u);
}

// Taking a soldier on, or letting it go, with the announcement is an
// exchange streamed as one: the leader's line (its alternative while it
// holds fire) and then the follower's answer on the follower's voice.
TEST_F(SquadTest, TakingOnAndLettingGoAreSpokenAsAnExchangeWithTheFollower) {
  World(kOpenRows);
  const struct {
    const char* what;
    bool takeOn;
    bool holdingFire;
    int leaderLine;
  } cases[] = {
      {"taken on", true, false, 5},
      {"let go, holding fire", false, true, 10},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* leader = Friend(Cell(1, 1 + row));
    CHLOGrunt* mate = Friend(Cell(2, 1 + row));
    ++row;
    if (!c.takeOn) leader->AddFollower(mate, 0);
    if (c.holdingFire) leader->unitFlags |= UNITF_HOLDING_FIRE;
    else leader->unitFlags &= ~UNITF_HOLDING_FIRE;
    ASSERT_EQ(leader->IsHoldingFire(), c.holdingFire);
    sound_->SetPlayLog(true);
    if (c.takeOn) {
      EXPECT_EQ(leader->AddFollower(mate, 1), 1);
      EXPECT_EQ(mate->GetLeader(), leader);
    } else {
      leader->DismissFollower(mate, 1);
      EXPECT_EQ(mate->GetLeader(), nullptr);
    }
    ASSERT_FALSE(sound_->PlayLog().empty());
    const SoundPlayRecord& played = sound_->PlayLog().back();
    EXPECT_EQ(played.kind, SPK_STREAM);
    EXPECT_EQ(played.event, c.leaderLine);
    EXPECT_EQ(played.tag, leader->SoundEmitterId);
    EXPECT_EQ(played.answer, 1) << "the stream started";
    EXPECT_TRUE(sound_->IsSamplePlaying(mate->SoundEmitterId)) << "the follower answers in the same stream";
  }
}

TEST_F(SquadTest, ACallWaitsWhileTheCallerSpeaksAndIsDropped3000MsAfterItsTime) {
  World(kOpenRows);
  CHLOGrunt* leader = Friend(Cell(1, 1));
  leader->unitFlags &= ~UNITF_HOLDING_FIRE;
  CHLOGrunt* mate = Friend(Cell(2, 1));
  ASSERT_EQ(mate->squadId, leader->squadId);
  if (leader->SoundEmitterId == 0) leader->SoundEmitterId = 77;
  // The leader is still speaking: a stream of his lines holds his tag.
  SoundStreamDescription speech;
  speech.count = 1;
  speech.events[0].eventId = 1;
  speech.events[0].tag = leader->SoundEmitterId;
  ASSERT_TRUE(sound_->StartStream(speech));
  ASSERT_TRUE(sound_->IsSamplePlaying(leader->SoundEmitterId));
  leader->CallSquadRegroup();
  ASSERT_EQ(leader->callTime, 5500u);
  for (std::uint32_t t : {5500u, 7000u, 8499u}) {
    SetFrame(t);
    leader->UpdateCall();
    EXPECT_EQ(leader->callTime, 5500u) << "still waiting at " << t;
    EXPECT_NE(leader->soldierFlags & 0x40u, 0u);
  }
  SetFrame(8500);
  leader->UpdateCall();
  EXPECT_EQ(leader->callTime, 0u) << "dropped";
  EXPECT_EQ(leader->soldierFlags & 0x40u, 0u);
  EXPECT_EQ(Spoken(5), 0);
  EXPECT_EQ(Spoken(6), 0);
}

TEST_F(SquadTest, TheSquadTogglesFireAtWillAndSchedulesItsCall) {
  World(kOpenRows);
  CHLOGrunt* boss = Friend(Cell(1, 1));
  CHLOGrunt* m1 = Friend(Cell(2, 1));
  CHLOGrunt* m2 = Friend(Cell(3, 1));
  CHLOGrunt* other = Friend(Cell(4, 1));
  other->squadId = boss->squadId + 1;
  m1->unitFlags |= UNITF_FIRE_AT_WILL;
  boss->ToggleSquadFireAtWill(1);
  for (CHLOGrunt* g : {boss, m1, m2}) EXPECT_NE(g->unitFlags & UNITF_FIRE_AT_WILL, 0u);
  EXPECT_EQ(other->unitFlags & UNITF_FIRE_AT_WILL, 0u);
  EXPECT_NE(boss->soldierFlags & 0x80u, 0u);
  EXPECT_EQ(boss->callTime, 5500u);
  // Every mate at fire at will: all of them, the commander too, are switched off.
  boss->ToggleSquadFireAtWill(1);
  for (CHLOGrunt* g : {boss, m1, m2}) EXPECT_EQ(g->unitFlags & UNITF_FIRE_AT_WILL, 0u);
  EXPECT_NE(boss->soldierFlags & 0x100u, 0u);
  EXPECT_EQ(boss->soldierFlags & 0x80u, 0u);
  // One soldier.
  boss->ToggleFireAtWill(m2);
  EXPECT_NE(m2->unitFlags & UNITF_FIRE_AT_WILL, 0u);
}

TEST_F(SquadTest, FireAtWillPutsAGunInEmptyHandsAndLeavesAHeldItemAlone) {
  World(kOpenRows);
  CHLOGrunt* bare = Friend(Cell(1, 1));
  CHLOGrunt* holding = Friend(Cell(2, 1));
  ASSERT_NE(holding->GetCurrentItem(), nullptr) << "the rifleman is armed";
  CInventoryItem* held = holding->GetCurrentItem();
  bare->SelectItem(nullptr, true);
  ASSERT_EQ(bare->GetCurrentItem(), nullptr);
  bare->SetFireAtWill(1);
  holding->SetFireAtWill(1);
  EXPECT_NE(bare->unitFlags & UNITF_FIRE_AT_WILL, 0u);
  CInventoryItem* taken = bare->GetCurrentItem();
  ASSERT_NE(taken, nullptr) << "empty hands take a standard weapon";
  EXPECT_TRUE(taken->IsGun());
  EXPECT_FALSE(taken->IsGrenade());
  EXPECT_TRUE(bare->HasItem(taken));
  EXPECT_EQ(holding->GetCurrentItem(), held);
  // Off clears the flag and keeps the weapon in hand.
  bare->SetFireAtWill(0);
  EXPECT_EQ(bare->unitFlags & UNITF_FIRE_AT_WILL, 0u);
  EXPECT_EQ(bare->GetCurrentItem(), taken);
}

TEST_F(SquadTest, ClientCallReplaysAreHeardAt250RunningAnd100Walking) {
  World(kOpenRows);
  struct Case {
    int stance;
    bool regroup;
    int event;
    float range;
    bool moved = false;  // carried off his place since his last update pass
  };
  const Case cases[] = {{STANCE_RUN, true, 5, 250.0f},
                        {STANCE_WALK, true, 6, 100.0f},
                        {STANCE_RUN, false, 9, 250.0f},
                        {STANCE_WALK, false, 10, 100.0f},
                        {STANCE_CRAWL, true, -1, 0.0f},
                        {STANCE_RUN, true, -1, 0.0f, true},
                        {STANCE_WALK, false, -1, 0.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.event << (c.moved ? " moved" : ""));
    const std::size_t before = sound_->PlayLog().size();
    CHLOGrunt* s = Friend(Cell(3, 3));
    s->TakeReferencePosition();  // on his place
    if (c.moved) s->ReferencePosition = Cell(0, 0);
    s->stance = c.stance;
    if (c.regroup) s->PlayRegroupCall();
    else s->PlayHoldCall();
    if (c.event < 0) {
      EXPECT_EQ(sound_->PlayLog().size(), before);
      continue;
    }
    ASSERT_EQ(sound_->PlayLog().size(), before + 1);
    EXPECT_EQ(sound_->PlayLog().back().event, c.event);
    EXPECT_EQ(sound_->PlayLog().back().range, c.range);
  }
}

TEST_F(SquadTest, AnImpactAbove100MakesNoiseAndAlwaysRaisesEvent77) {
  World(kOpenRows);
  for (float strength : {100.0f, 150.0f}) {
    g_ordersEvents.clear();
    CHLOGrunt* s = Friend(Cell(3, 3));
    s->nearestEnemyDistance = 1e7f;
    s->ApplyImpact(strength);
    ASSERT_EQ(EventsOf(MEV_SOLDIER_IMPACT), 1);
    float raised = 0.0f;
    std::memcpy(&raised, &g_ordersEvents[0].second.at(1), sizeof raised);
    EXPECT_EQ(raised, strength);
    EXPECT_EQ(s->noiseEventsEmitted, strength > 100.0f ? 1u : 0u);
    // The noise: 1500 about the soldier for 1000 ms.
    const SphereEvent* noise = NoiseOf(s);
    ASSERT_EQ(noise != nullptr, strength > 100.0f);
    if (noise != nullptr) {
      EXPECT_EQ(noise->MaxRadius, 1500.0f);
      EXPECT_EQ(noise->Duration, 1000u);
      EXPECT_LT(Dist(noise->Centre, s->GetPosition()), 0.01f);
    }
  }
}

TEST_F(SquadTest, ARespawnFollowsItsStepsAndBlocksDamageFor15Seconds) {
  World(kOpenRows);
  CHLOGrunt* s = Friend(Cell(1, 1));
  s->health = 0.0f;
  const CVector3 spawn = Cell(5, 5);
  s->ScheduleRespawn(spawn, CVector3{0.0f, 90.0f, 0.0f}, 50.0f, 0);
  EXPECT_EQ(s->respawnPending, 1u);
  std::vector<std::string> trace;
  SetGruntStepTrace(&trace);
  s->Update();
  SetGruntStepTrace(nullptr);
  std::vector<std::string> steps;
  for (const std::string& t : trace)
    if (t.rfind("respawn: ", 0) == 0) steps.push_back(t);
  EXPECT_EQ(steps, (std::vector<std::string>{"respawn: ResetToSpawn", "respawn: place", "respawn: stance",
                                             "respawn: transient state", "respawn: movement state",
                                             "respawn: weapons", "respawn: event 50", "respawn: damage block",
                                             "respawn: enable"}));
  EXPECT_EQ(s->respawnPending, 0u);
  EXPECT_EQ(s->respawnTime, 0u);
  EXPECT_EQ(s->networkDamageBlockUntil, 20000u);
  EXPECT_FLOAT_EQ(s->health, s->GetMaxHealth() * 0.5f);
  EXPECT_EQ(s->baseStance, STANCE_RUN);
  EXPECT_EQ(EventsOf(MEV_UNIT_RESPAWNED), 1);
  EXPECT_NEAR(s->GetPosition().x, spawn.x, 0.01f);
}

// A player's soldier calls out to a mate walking near him, once in 20 s:
// the mate must be on the move, not standing in a walking stance.
TEST_F(SquadTest, APlayersSoldierCallsOutToAMateOnTheMoveNearHim) {
  World(kOpenRows);
  CLocalPlayer player;
  player.ControlMode = CONTROL_STEER;
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "the mate walks" : "the mate stands");
    ResetGruntGlobals();
    manager_->ClearAll();
    CHLOGrunt* own = Friend(Cell(3, 3));
    CHLOGrunt* mate = Friend(CVector3{Cell(3, 3).x + 150.0f, 0.0f, Cell(3, 3).z});
    own->player = &player;
    own->actionTime = UnitGameTime();
    mate->stance = STANCE_WALK;
    mate->TakeReferencePosition();
    if (moved) mate->ReferencePosition.x -= 30.0f;
    const int before = Spoken(4056);
    own->CallOutComradeAtRange();
    EXPECT_EQ(Spoken(4056) - before, moved ? 1 : 0);
    own->player = nullptr;
  }
  manager_->ClearAll();
}

// Letting a follower go, the leader waves him off by hand while he stands on
// his place; on the move he only says it.
TEST_F(SquadTest, TheLeaderSignalsByHandOnlyWhileHeStandsOnHisPlace) {
  World(kOpenRows);
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moving" : "standing");
    CHLOGrunt* leader = Friend(Cell(1, 1));
    CHLOGrunt* mate = Friend(Cell(2, 1));
    leader->AddFollower(mate, 0);
    leader->movementState = MS_STAND;
    leader->upperBodyState = UB_LOWERED;
    leader->TakeReferencePosition();
    if (moved) leader->ReferencePosition.x -= 30.0f;
    leader->DismissFollower(mate, 1);
    EXPECT_EQ(mate->GetLeader(), nullptr);
    EXPECT_EQ(leader->upperBodyState == UB_HAND_SIGNAL, !moved) << "upper body " << leader->upperBodyState;
  }
}

}  // namespace
