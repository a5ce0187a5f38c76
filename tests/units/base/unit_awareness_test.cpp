// The units' awareness without a world: the slots and their limits, the
// noticed event, removal and the target choice, growth at its rates, the
// alertness it raises, the view range by alertness, locks, the answer to an
// attacker, and objects deleted while others know of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "shell/stats/stats_tables.h"
#include "units/base/side_hostility.h"
#include "units/base/unit.h"
#include "units/base/unit_awareness.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"
#include "world/objects/chlo_manager.h"
#include "world/effects/explosions.h"
#include "world/sky/difficulty.h"
#include "world/views/hud_toggle.h"
#include "world/world_services.h"

namespace {

class AwarenessTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    SetAwarenessMultiplier(1);
    SetRetargetSwitch(1);
    g_Difficulty.SetEnabled(false);
  }
  void TearDown() override {
    g_Difficulty.SetEnabled(true);
    UnitsTestWorld::TearDown();
  }
  CHLOGrunt* Friend() { return MakeSoldier("SquadRifleman", 0); }
  CHLOGrunt* Enemy() { return MakeSoldier("EnemyGuard", 1); }
  // The clock at `ms` with a frame of `dt` seconds behind it.
  void SetFrame(std::uint32_t ms, float dt) {
    CTimer::State s;
    clock_.SaveState(&s);
    s.gameTime = ms;
    s.frameTime = dt;
    s.running = 1;
    clock_.RestoreState(s);
  }
  int Noticed() const {
    int n = 0;
    for (const RaisedEvent& e : events_)
      if (e.code == 52) ++n;
    return n;
  }
};

TEST_F(AwarenessTest, SlotLimitsAreTwoForEnemiesOfTheLocalSideAndThreeForOthers) {
  struct Case {
    const char* who;
    int side;
    int limit;
  };
  const Case cases[] = {{"a soldier of the local side", 0, 3},
                        {"an enemy of the local side", 1, 2},
                        {"a neutral side friendly to the local side", 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    ResetSideHostility();
    if (c.side == 2) SetSidesHostile(0, 2, false);
    CHLOGrunt* looker = MakeSoldier("SquadRifleman", c.side);
    ASSERT_NE(looker, nullptr);
    EXPECT_EQ(looker->AwarenessSlotLimit(), c.limit);
    std::vector<CHLOGrunt*> others;
    for (int i = 0; i < 4; ++i) others.push_back(MakeSoldier("EnemyGuard", 3));
    for (CHLOGrunt* o : others) looker->AddToAwareness(o, 0);
    EXPECT_EQ(looker->CountAwareness(), c.limit);
    // A forced add replaces slot 0 even with every slot taken.
    looker->AddToAwareness(others[3], 1);
    EXPECT_EQ(looker->awareness[0].Target, others[3]);
    EXPECT_FALSE(looker->IsAwareOf(others[0]));
  }
}

TEST_F(AwarenessTest, TheNoticedEventIsRaisedForEachNewSoldierAlsoWithEverySlotTaken) {
  RecordEvents();
  CHLOGrunt* guard = Enemy();
  CHLOGrunt* a = Friend();
  CHLOGrunt* b = Friend();
  CHLOGrunt* c = Friend();
  SetTime(5000);
  guard->AddToAwareness(a, 0);
  ASSERT_EQ(Noticed(), 1);
  const RaisedEvent& e = events_.back();
  ASSERT_GE(e.words.size(), 2u);
  EXPECT_EQ(e.words[0], static_cast<std::uint32_t>(guard->Id));
  EXPECT_EQ(e.words[1], static_cast<std::uint32_t>(a->Id));
  EXPECT_EQ(guard->awareness[0].NoticedTime, 5000u);
  EXPECT_EQ(guard->awareness[0].RecheckTime, 5000u);
  EXPECT_EQ(guard->awareness[0].Level, 0.0f);
  // Already known: no event.
  guard->AddToAwareness(a, 0);
  EXPECT_EQ(Noticed(), 1);
  guard->AddToAwareness(b, 0);
  EXPECT_EQ(Noticed(), 2);
  // Both of the enemy's two slots are taken: nothing is added, but the
  // mission still hears of the soldier noticed.
  guard->AddToAwareness(c, 0);
  EXPECT_FALSE(guard->IsAwareOf(c));
  EXPECT_EQ(guard->CountAwareness(), 2);
  ASSERT_EQ(Noticed(), 3);
  EXPECT_EQ(events_.back().words[0], static_cast<std::uint32_t>(guard->Id));
  EXPECT_EQ(events_.back().words[1], static_cast<std::uint32_t>(c->Id));
  // A locked-out object is not noticed at all.
  guard->LockTarget(a, 1000);
  guard->AddToAwareness(c, 0);
  EXPECT_EQ(Noticed(), 3);
}

TEST_F(AwarenessTest, NullAndLockedOutObjectsChangeNothing) {
  CHLOGrunt* guard = Enemy();
  CHLOGrunt* a = Friend();
  CHLOGrunt* b = Friend();
  guard->AddToAwareness(nullptr, 1);
  guard->AddToAwareness(guard, 1);
  EXPECT_EQ(guard->CountAwareness(), 0);
  guard->LockTarget(a, 1000);
  guard->AddToAwareness(b, 1);
  EXPECT_EQ(guard->CountAwareness(), 0) << "another object is locked";
  guard->AddToAwareness(a, 0);
  EXPECT_TRUE(guard->IsAwareOf(a));
  // While locked only the locked object may become the target, and setting
  // it ends the lock.
  guard->SetTarget(b);
  EXPECT_EQ(guard->currentTarget, nullptr);
  guard->SetTarget(a);
  EXPECT_EQ(guard->currentTarget, a);
  EXPECT_EQ(guard->lockedTarget, nullptr);
  guard->LockTarget(nullptr, 500);
  EXPECT_EQ(guard->lockedTarget, nullptr) << "a null lock leaves the lock as it is";
}

TEST_F(AwarenessTest, ADeletedObjectIsDroppedByEveryUnitThatKnewOfIt) {
  CHLOGrunt* guard = Enemy();
  CHLOGrunt* other = Enemy();
  CHLOGrunt* victim = Friend();
  CHLOGrunt* kept = Friend();
  for (CHLOGrunt* u : {guard, other}) {
    u->AddToAwareness(victim, 0);
    u->AddToAwareness(kept, 0);
    u->SetTarget(victim);
    u->LockTarget(victim, 5000);
    u->lookAtObject = victim;
    u->huntTarget = victim;
  }
  manager_->DeleteObject(victim);
  for (CHLOGrunt* u : {guard, other}) {
    EXPECT_EQ(u->CountAwareness(), 1);
    EXPECT_TRUE(u->IsAwareOf(kept));
    EXPECT_EQ(u->currentTarget, nullptr);
    EXPECT_EQ(u->lockedTarget, nullptr);
    EXPECT_EQ(u->lookAtObject, nullptr);
    EXPECT_EQ(u->huntTarget, nullptr);
    // The frame's steps run over what is left without touching the object.
    u->GrowAwareness();
    u->UpdateAwareness();
    EXPECT_EQ(u->currentTarget, kept);
  }
  // A deleted unit leaves the registry.
  const int before = RegisteredUnitCount();
  manager_->DeleteObject(other);
  EXPECT_EQ(RegisteredUnitCount(), before - 1);
  EXPECT_TRUE(guard->IsAwareOf(kept));
}

TEST_F(AwarenessTest, RemovingTheCurrentTargetChoosesAnotherFromWhatRemains) {
  CHLOGrunt* guard = Enemy();
  CHLOGrunt* a = Friend();
  CHLOGrunt* b = Friend();
  guard->AddToAwareness(a, 0);
  guard->AddToAwareness(b, 0);
  guard->SetTarget(a);
  SetTime(9000);
  guard->RemoveFromAwareness(a);
  EXPECT_FALSE(guard->IsAwareOf(a));
  EXPECT_EQ(guard->currentTarget, b);
  EXPECT_EQ(guard->targetChosenTime, 9000u);
  guard->RemoveFromAwareness(b);
  EXPECT_EQ(guard->currentTarget, nullptr);
  EXPECT_FALSE(guard->HasAwareness());
}

TEST_F(AwarenessTest, ChoiceKeepsTheKnownTargetAndAFollowerDefendsItsLeader) {
  CHLOGrunt* guard = Enemy();
  CHLOGrunt* a = Friend();
  CHLOGrunt* b = Friend();
  guard->AddToAwareness(a, 0);
  guard->AddToAwareness(b, 0);
  guard->SetTarget(b);
  EXPECT_EQ(guard->ChooseTarget(), b) << "kept while still known";
  guard->switchTargetRequest = 1;
  EXPECT_EQ(guard->ChooseTarget(), a) << "a switch request drops it (smallest angle, first slot on a tie)";
  guard->switchTargetRequest = 0;
  // A follower takes the known soldier that targets its leader.
  CHLOGrunt* leader = Enemy();
  CHLOGrunt* follower = Enemy();
  follower->leader = leader;
  follower->AddToAwareness(a, 0);
  follower->AddToAwareness(b, 0);
  b->SetTarget(leader);
  EXPECT_EQ(follower->ChooseTarget(), b);
}

// Turning the search off or on with forgetting, and ignoring distractions,
// forget as the forget order does: the target is lost (its facing goes with
// it) and a pending switch request is dropped with the rest.
TEST_F(AwarenessTest, TargetSearchWithForgettingAndIgnoringDistractionsForgetTheWholeTarget) {
  const struct {
    const char* name;
    void (*call)(CUnit*);
  } cases[] = {
      {"search off, forgetting", [](CUnit* u) { u->EnableTargetSearch(0, 1); }},
      {"search on, forgetting", [](CUnit* u) { u->EnableTargetSearch(1, 1); }},
      {"ignoring distractions", [](CUnit* u) { u->SetIgnoreDistractions(1); }},
  };
  for (const auto& c : cases) {
    CHLOGrunt* guard = Enemy();
    CHLOGrunt* a = Friend();
    guard->AddToAwareness(a, 0);
    guard->SetTarget(a);
    ASSERT_EQ(guard->currentTarget, a) << c.name;
    guard->facingWord = 1;
    guard->switchTargetRequest = 1;
    c.call(guard);
    EXPECT_EQ(guard->currentTarget, nullptr) << c.name;
    EXPECT_FALSE(guard->HasAwareness()) << c.name;
    EXPECT_EQ(guard->facingWord, 0u) << c.name << ": the target-lost handling ran";
    EXPECT_EQ(guard->switchTargetRequest, 0u) << c.name;
  }
}

TEST_F(AwarenessTest, LevelsGrowAtTheRatesOfFriendAndFoeAndStanceSlowsTheFoe) {
  // Without visuals every distance is 0: f = 1 - sin(0) = 1.  Below full
  // awareness the looker's skill adjusts the growth (modifier 2).
  struct Case {
    const char* who;
    bool friendly;
    int objectStance;
    float level;         // starting level
    float rate;          // a second
    float stanceFactor;  // a foe's share by the object's stance (1 above full awareness)
    bool skill;          // adjusted by the skill (below full awareness)
  };
  const Case cases[] = {
      {"a friend grows at 2 a second", true, STANCE_WALK, 0.0f, 2.0f, 1.0f, true},
      {"a foe at 0.5", false, STANCE_WALK, 0.0f, 0.5f, 1.0f, true},
      {"a foe looking at a kneeling friend at half that", false, STANCE_KNEEL, 0.0f, 0.5f, 0.5f, true},
      {"a foe looking at a crawling friend at a third", false, STANCE_CRAWL, 0.0f, 0.5f, 0.33f, true},
      {"above full awareness neither stance nor skill matters", false, STANCE_CRAWL, 1.5f, 0.5f, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    CHLOGrunt* looker = c.friendly ? Friend() : Enemy();
    CHLOGrunt* object = c.friendly ? Enemy() : Friend();
    object->stance = c.objectStance;
    looker->alertness = ALERT;
    looker->AddToAwareness(object, 0);
    looker->awareness[0].Level = c.level;
    SetFrame(20000, 0.1f);
    looker->GrowAwareness();
    const float step = c.skill ? looker->GetSkillModifier(2, c.rate * 0.1f) : c.rate * 0.1f;
    ASSERT_GT(step, 0.0f);
    EXPECT_NEAR(looker->awareness[0].Level, c.level + step * c.stanceFactor, 1e-4f);
  }
  // The game-wide multiplier word scales a foe's growth below full awareness.
  SetAwarenessMultiplier(3);
  CHLOGrunt* looker = Enemy();
  looker->AddToAwareness(Friend(), 0);
  looker->GrowAwareness();
  EXPECT_NEAR(looker->awareness[0].Level, 3.0f * looker->GetSkillModifier(2, 0.05f), 1e-4f);
}

TEST_F(AwarenessTest, FullAwarenessIsStampedWhenTheLevelFirstPassesOne) {
  CHLOGrunt* looker = Friend();
  CHLOGrunt* object = Enemy();
  looker->unitFlags |= UNITF_AI_ON;
  looker->AddToAwareness(object, 0);
  looker->awareness[0].Level = 1.0f;  // not yet above 1.0
  SetFrame(30000, 0.1f);
  looker->GrowAwareness();
  EXPECT_EQ(looker->awareness[0].FullAwareTime, 30000u);
  EXPECT_TRUE(looker->IsFullyAwareOf(object));
  EXPECT_EQ(object->radarMark, 1u) << "a friend of the local side marks what it knows of";
  SetFrame(31000, 0.1f);
  looker->GrowAwareness();
  EXPECT_EQ(looker->awareness[0].FullAwareTime, 30000u);
  looker->unitFlags &= ~UNITF_AI_ON;
  EXPECT_FALSE(looker->IsFullyAwareOf(object)) << "only with the AI on";
}

TEST_F(AwarenessTest, AGuardTurnsAlertOnSightAndAlarmedSevenSecondsLater) {
  CHLOGrunt* guard = Enemy();
  guard->baseAlertness = guard->alertness = SLEEPING;
  SetTime(10000);
  guard->UpdateAlertness();
  EXPECT_EQ(guard->alertness, SLEEPING) << "nothing known";
  guard->AddToAwareness(Friend(), 0);
  guard->UpdateAlertness();
  EXPECT_EQ(guard->alertness, ALERT);
  SetTime(16999);
  guard->UpdateAlertness();
  EXPECT_EQ(guard->alertness, ALERT);
  SetTime(17000);
  guard->UpdateAlertness();
  EXPECT_EQ(guard->alertness, ALARMED);
  // Five quiet minutes after both stamps: back to the base alertness.
  guard->ClearAwareness();
  guard->lastAwarenessTime = 17000;
  SetTime(317000);
  guard->UpdateAlertness();
  EXPECT_EQ(guard->alertness, ALARMED);
  SetTime(317001);
  guard->UpdateAlertness();
  EXPECT_EQ(guard->alertness, guard->baseAlertness);
  // The dead keep what they had.
  guard->alertness = ALERT;
  guard->health = 0.0f;
  guard->AddToAwareness(Friend(), 0);
  SetTime(400000);
  guard->UpdateAlertness();
  EXPECT_EQ(guard->alertness, ALERT);
}

TEST_F(AwarenessTest, ViewRangeFollowsAlertnessAndTheWeather) {
  CHLOGrunt* guard = Enemy();
  const float field = guard->visionValues[2];
  ASSERT_GT(field, 0.0f);
  struct Case {
    int alertness;
    float expected;
  };
  // No environment: the fog flag is clear, so alert units see as far as any.
  const Case cases[] = {{SLEEPING, 0.0f}, {PASSIVE, std::min(field * 0.75f, kMaxViewRange)}, {ALERT, kMaxViewRange},
                        {ALARMED, kMaxViewRange}};
  for (const Case& c : cases) {
    guard->alertness = c.alertness;
    EXPECT_FLOAT_EQ(guard->GetViewRange(), c.expected) << c.alertness;
  }
  guard->alertness = 7;
  guard->GetViewRange();
  EXPECT_EQ(guard->alertness, PASSIVE) << "an alertness out of the table is reset";
  SetGlobalViewFactor(0.5f);
  EXPECT_FLOAT_EQ(guard->GetViewRange(), std::min(field * 0.75f, kMaxViewRange) * 0.5f);
  SetGlobalViewFactor(1.0f);
}

// At night a calm unit sees less far, unless it sees in the dark: while a
// local player looks through night-vision goggles (the view's night-vision
// word at 1) the whole side friendly to him does, his enemies do not.
TEST_F(AwarenessTest, NightVisionOnALocalViewLetsTheLocalSidesFriendsSeeInTheDark) {
  static float hour;
  hour = 0.0f;
  const WorldServices before = GetWorldServices();
  EditWorldServices([](WorldServices& s) { s.TimeOfDay = [] { return hour; }; });
  CHLOGrunt* mate = Friend();
  CHLOGrunt* guard = Enemy();
  mate->alertness = guard->alertness = PASSIVE;
  ASSERT_EQ(mate->unitFlags & UNITF_NIGHT_VISION, 0u);
  ASSERT_EQ(guard->unitFlags & UNITF_NIGHT_VISION, 0u);
  SetTime(60000);  // the last awareness long past
  const auto calm = [](CHLOGrunt* s) { return std::min(s->visionValues[2] * 0.75f, kMaxViewRange); };
  struct Case {
    const char* what;
    int view;
    std::uint32_t on;
    float mateShare;
  };
  const Case cases[] = {
      {"no goggles on", 0, 0, 0.75f},
      {"the first view's goggles", 0, 1, 1.0f},
      {"a second player's goggles", 1, 1, 1.0f},
      {"another look than night vision", 0, 2, 0.75f},
  };
  for (const Case& c : cases) {
    for (CHudToggle& t : g_HudToggles) t.On = 0;
    g_HudToggles[c.view].On = c.on;
    EXPECT_FLOAT_EQ(mate->GetViewRange(), calm(mate) * c.mateShare) << c.what;
    EXPECT_FLOAT_EQ(guard->GetViewRange(), calm(guard) * 0.75f) << c.what << ": the enemy stays night-blind";
  }
  for (CHudToggle& t : g_HudToggles) t.On = 0;
  InstallWorldServices(before);
}

TEST_F(AwarenessTest, AnAttackerIsTakenAndLockedOnlyByTheRules) {
  CHLOGrunt* guard = Enemy();
  CHLOGrunt* a = Friend();
  CHLOGrunt* b = Friend();
  SetTime(2000);
  guard->ReactToAttacker(guard);
  guard->ReactToAttacker(Enemy());
  EXPECT_FALSE(guard->HasAwareness()) << "itself and its own side are no attackers";
  guard->ReactToAttacker(a);
  EXPECT_EQ(guard->currentTarget, a);
  EXPECT_TRUE(guard->IsAwareOf(a));
  EXPECT_EQ(guard->lockedTarget, nullptr);
  // With a target and no weapon in hand it keeps its target.
  guard->ReactToAttacker(b);
  EXPECT_EQ(guard->currentTarget, a);
  // Without the retarget switch, too.
  SetRetargetSwitch(0);
  guard->ReactToAttacker(b);
  EXPECT_EQ(guard->currentTarget, a);
}

TEST_F(AwarenessTest, IsDownCountsTheDeadAndTheIncapacitatedStates) {
  CHLOGrunt* s = Enemy();
  EXPECT_FALSE(s->IsDown());
  for (int state : {35, 36, 101, 102}) {
    s->movementState = state;
    EXPECT_TRUE(s->IsDown()) << state;
  }
  s->movementState = MS_STAND_IDLE;
  s->health = -3.0f;
  EXPECT_TRUE(s->IsDown()) << "below 0 as well as at 0";
}

}  // namespace
