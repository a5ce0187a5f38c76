// The soldier's frame: the order of the steps of the per-frame update, the
// scheduled think, the think and move step and the action step; the action
// runner and turning; dormancy, the corpse hand-off, pending damage, near
// misses and the interaction timeout; the player's use step.  Items are
// fakes behind the frame's item links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/maths/angles.h"
#include "menus/screens/screen_manager.h"
#include "net/mp_layer.h"
#include "sound/sound_manager.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_frame_links.h"
#include "units/units_services.h"
#include "units/units_test_world.h"
#include "world/effects/effects_hooks.h"
#include "world/effects/explosions.h"
#include "world/objects/chlo_manager.h"

namespace {

// An item as the frame's links see it.
struct FakeItem {
  // The defaults describe a plain weapon with one item left and its trigger up, so a test sets
  // only the fields its rule depends on.
  int kind = kItemKindWeapon;
  int weaponClass = 0;
  bool pulled = false;
  int quantity = 1;
  int pulls = 0;
  int releases = 0;
  int defused = 0;
  // Stays at -1 until Defuse runs, so a test can tell a notify value of 0 from a call that never
  // came.
  int defuseNotify = -1;
  CHLOGrunt* usedOn = nullptr;
};

// The soldier code holds the fake as an opaque CInventoryItem pointer. The cast works only while
// each access goes through the links, since the memory behind it has no CInventoryItem layout. The
// const is dropped because the links take const items while the fakes count calls in place.
FakeItem* Fake(const CInventoryItem* item) { return reinterpret_cast<FakeItem*>(const_cast<CInventoryItem*>(item)); }
CInventoryItem* AsInventory(FakeItem* item) { return reinterpret_cast<CInventoryItem*>(item); }

// What the AsItem link answers for whatever object it is asked about. Null means that the
// interaction partner is not an item.
FakeItem* g_partnerItem = nullptr;
// The shooter reported by the near-miss link. Null means no shot came near, and the link then also
// sets its hit flag to false.
CHLO* g_nearMissOwner = nullptr;
int g_nearMissTests = 0;
std::vector<std::pair<CHLOGrunt*, int>> g_corpses;
// The reply word given to event 39. Only the charge test installs the handler that reads it, and
// it sets the value before each use step.
std::uint32_t g_chargeReply = 0;
std::vector<std::uint32_t> g_raised;

// GruntLinks hands out the live table by reference, so these assignments take effect at once and
// last until ResetGruntLinks. The lambdas capture nothing, which is why whatever they record goes
// either into the fake itself or into the globals above.
void FillItemLinks() {
  GruntFrameLinks& l = GruntLinks();
  l.ItemKind = [](const CInventoryItem* i) { return Fake(i)->kind; };
  // Items that are not weapons answer -1, so a medikit or a detonator can never match a weapon
  // class, although its weaponClass field still holds 0.
  l.WeaponClass = [](const CInventoryItem* i) { return Fake(i)->kind == kItemKindWeapon ? Fake(i)->weaponClass : -1; };
  l.IsTriggerPulled = [](const CInventoryItem* i) { return Fake(i)->pulled; };
  // Besides counting, this sets the state that IsTriggerPulled reports, so the use step sees its
  // own earlier pull in the next call, as it would with a real item.
  l.PullTrigger = [](CInventoryItem* i, CHLOGrunt*) {
    Fake(i)->pulled = true;
    ++Fake(i)->pulls;
  };
  // Counts even when the trigger was already up. The tests rely on this: a refused use shows up as
  // one release with no pull before it.
  l.ReleaseTrigger = [](CInventoryItem* i) {
    Fake(i)->pulled = false;
    ++Fake(i)->releases;
  };
  l.GetQuantity = [](const CInventoryItem* i) { return Fake(i)->quantity; };
  l.UseItem = [](CInventoryItem* i, CHLOGrunt*, CHLOGrunt* target, int, int) { Fake(i)->usedOn = target; };
  // The object passed in is ignored, so any world object can play the partner and g_partnerItem
  // alone decides what kind of item it is.
  l.AsItem = [](CHLO*) { return g_partnerItem != nullptr ? AsInventory(g_partnerItem) : nullptr; };
  l.Defuse = [](CInventoryItem* i, CHLOGrunt*, int notify) {
    ++Fake(i)->defused;
    Fake(i)->defuseNotify = notify;
  };
  l.MakeCorpse = [](CHLOGrunt* s, int state) { g_corpses.emplace_back(s, state); };
  l.NearMissTest = [](CHLOGrunt*, bool* hit) {
    ++g_nearMissTests;
    *hit = g_nearMissOwner != nullptr;
    return g_nearMissOwner;
  };
}

// Plays the plugin's side of a unit event: each code is logged, and only event 39 gets an answer,
// written to the second word of the block. The size check keeps that write inside a shorter block.
void AnswerChargeEvent(std::uint32_t code, std::uint32_t* block, int words) {
  g_raised.push_back(code);
  if (code == 39 && words >= 2) block[1] = g_chargeReply;
}

class GruntFrameTest : public UnitsTestWorld {
 protected:
  // The base world has to exist before stats and rules are loaded, and both loads must succeed
  // before a test makes soldiers. The links are reset before they are filled, so that a link not
  // faked here has its default and not something left by an earlier test.
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
    ResetGruntLinks();
    // No cameras to measure: the stand-in (player control's other answers stay).
    UnitsServices services = GetUnitsServices();
    services.NearestCameraDistance = nullptr;
    InstallUnitsServices(services);
    FillItemLinks();
    g_partnerItem = nullptr;
    g_nearMissOwner = nullptr;
    g_nearMissTests = 0;
    g_corpses.clear();
    g_raised.clear();
    // ScreenId is a global shared with other tests, so its value is kept here and put back in
    // TearDown.
    savedScreen_ = ScreenId;
    ScreenId = 14;
    // The tests count from this clock of 5000 ms: the start times of 5000 written in them mean
    // "now", and limits are probed by moving the clock on from there.
    SetFrame(5000, 1.0f / 30.0f);
  }
  // The trace pointer is cleared first because it points into this fixture's own vector, which
  // dies with the test. The other lines undo global state that a test may have changed, and the
  // base world goes last because the local players are removed while it still stands.
  void TearDown() override {
    SetGruntStepTrace(nullptr);
    SetUnitEventHandler(nullptr);
    ResetGruntLinks();
    ScreenId = savedScreen_;
    SetCrawlAllowed(1);
    g_LocalPlayers.RemoveAll();
    UnitsTestWorld::TearDown();
  }
  // Reads the whole clock state and writes it back with only the time fields changed. The
  // millisecond frame time is cut, not rounded: 1/30 s gives 33 ms.
  void SetFrame(std::uint32_t ms, float seconds) {
    CTimer::State s;
    clock_.SaveState(&s);
    s.gameTime = ms;
    s.frameTime = seconds;
    s.frameTimeMs = static_cast<std::uint32_t>(seconds * 1000.0f);
    s.running = 1;
    clock_.RestoreState(s);
  }
  // The second argument is the side: 1 makes a hostile soldier, 0 one of the player's own side.
  // Several frame rules, such as dormancy and the corpse hand-off, turn on it.
  CHLOGrunt* Enemy() { return MakeSoldier("EnemyGuard", 1); }
  CHLOGrunt* Friend() { return MakeSoldier("SquadRifleman", 0); }
  CHLOGrunt* PlayerSoldier() { return MakePlayerSoldier("SquadRifleman", 0); }
  // Empties the trace before attaching it, so a test sees only the steps run after this call.
  // Recording goes on until the next SetGruntStepTrace or TearDown, so later calls in the same
  // test add to the same list.
  void Trace() {
    trace_.clear();
    SetGruntStepTrace(&trace_);
  }
  // Events share the trace with the steps and are told apart by their prefix. Searching backwards
  // from position 0 matches only at the start of the text.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const std::string& t : trace_)
      if (t.rfind("event ", 0) == 0) out.push_back(t);
    return out;
  }
  // Keeps order and repeats. Comparing the result with an exact list therefore also proves that
  // the other named steps did not run, while steps outside the set can come and go without
  // breaking the test.
  std::vector<std::string> Only(const std::set<std::string>& names) const {
    std::vector<std::string> out;
    for (const std::string& t : trace_)
      if (names.count(t)) out.push_back(t);
    return out;
  }
  std::vector<std::string> trace_;
  int savedScreen_ = 0;
};

using Steps = std::vector<std::string>;

// --- Orders of steps ----------------------------------------------------------------------

const std::set<std::string> kProcessSteps = {
    "crawl lift", "unit base step", "network firing bit", "friendly flag", "PuffBreath", "Respawn",
    "corpse hand-off", "RemoteSoldierStep", "dormant", "ReactToNearMiss", "PlayerUseStep", "ClientMoveStep",
    "GruntThink", "UpdateActions", "UpdateAimJoint", "interaction timeout", "ground settle",
    "place at animation frame", "instance transform"};

TEST_F(GruntFrameTest, ThePerFrameUpdateRunsItsStepsInOrder) {
  CHLOGrunt* enemy = Enemy();
  ASSERT_NE(enemy, nullptr);
  Trace();
  enemy->Update();
  // The set also names steps such as "crawl lift", "dormant" and "corpse hand-off". Their absence
  // here is part of the check: an awake, living enemy outside a network game skips them.
  EXPECT_EQ(Only(kProcessSteps), (Steps{"unit base step", "ReactToNearMiss", "PlayerUseStep", "GruntThink",
                                        "UpdateActions", "UpdateAimJoint", "instance transform"}));

  // A crawling friend with crawling forbidden, settling on the ground, in
  // movement state 57.
  CHLOGrunt* own = Friend();
  ASSERT_NE(own, nullptr);
  own->stance = STANCE_CRAWL;
  // This permission is global and not per soldier, so TearDown sets it back to 1 for the tests
  // that follow.
  SetCrawlAllowed(0);
  own->groundSettle = 1;
  // The settling end lies 1000 ms before the fixture's clock of 5000, so this one update both runs
  // the settle step and clears the flag.
  own->groundSettleEnd = 4000;
  Trace();
  own->Update();
  const Steps steps = Only(kProcessSteps);
  EXPECT_EQ(steps, (Steps{"crawl lift", "unit base step", "friendly flag", "PuffBreath", "ReactToNearMiss",
                          "PlayerUseStep", "GruntThink", "UpdateActions", "UpdateAimJoint", "ground settle",
                          "instance transform"}));
  EXPECT_NE(own->stance, STANCE_CRAWL);
  EXPECT_EQ(own->groundSettle, 0u);  // the clock is past its end
}

// Here the whole trace is compared, without a filter, so a step or event added to the think step
// must be added to these lists as well.
TEST_F(GruntFrameTest, TheThinkAndMoveStepRunsItsStepsInOrder) {
  const Steps common_head = {"read position", "StepMovementState", "StepUpperBodyState", "PlayUpperBodyAnim",
                             "UpdateMoveSpeed", "CheckFlee"};
  const Steps common_tail = {"ground step", "surface", "UpdateBreathing", "statistics", "light grid", "fall word",
                             "switch plate", "move instance", "UpdateStuckMeter", "SetRotation", "listeners"};
  struct Case {
    const char* what;
    bool player;
    bool dead;
    Steps middle;
    Steps end;
  };
  const Case cases[] = {
      {"an AI soldier standing", false, false,
       {"GruntActionStep", "ResetAnimSpeed", "movement direction", "UpdateCollisionShape", "controller mask"}, {}},
      {"a dead AI soldier fits its body to the ground", false, true,
       {"GruntActionStep", "ResetAnimSpeed", "movement direction", "UpdateCollisionShape", "FitBodyToGround",
        "controller mask"},
       {}},
      {"a player's soldier probes its view", true, false,
       {"player movement step", "movement direction", "UpdateCollisionShape", "controller mask"}, {"view probe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* s = c.player ? PlayerSoldier() : Enemy();
    ASSERT_NE(s, nullptr);
    // Doing nothing asks no movement events. With another action the events would land in the
    // trace between the steps and spoil the exact comparison.
    s->action = ACTION_DO_NOTHING;
    if (c.dead) s->health = 0.0f;
    Trace();
    GruntThink(s);
    // The expected list is built in running order: the shared head, the case's own middle, the
    // shared tail and then whatever runs only at the end, which is the view probe for a player's
    // soldier.
    Steps want = common_head;
    want.insert(want.end(), c.middle.begin(), c.middle.end());
    want.insert(want.end(), common_tail.begin(), common_tail.end());
    want.insert(want.end(), c.end.begin(), c.end.end());
    EXPECT_EQ(trace_, want);
    // A player's soldier collides with another set of objects than an AI soldier. The dead AI
    // soldier keeps the same mask as the living one.
    EXPECT_EQ(s->collisionMask, c.player ? 0x1800u : 0x400u);
  }
}

TEST_F(GruntFrameTest, TheScheduledThinkRunsItsStepsInOrder) {
  CHLOGrunt* enemy = Enemy();
  ASSERT_NE(enemy, nullptr);
  // Damage has to be waiting for the "pending damage" step to show; the follower further down has
  // none and its trace lacks the step.
  enemy->pendingDamage = 5.0f;
  Trace();
  GruntScheduledThink(enemy);
  EXPECT_EQ(trace_, (Steps{"pending damage", "dormancy", "removal step", "stance think", "IsSquadStretched", "facing",
                           "UpdateHeavyWeaponFlag", "weapon readiness", "StartPendingRoute", "UpdateHoldFire",
                           "sphere event drop", "squad chatter", "ForgetDeadTargets"}));

  // A friend following a leader that moved off his place in the last
  // update pass is kept on the ground; it does not measure.  Standing on his
  // place he is left where he stands.
  CHLOGrunt* leader = Friend();
  CHLOGrunt* follower = Friend();
  ASSERT_NE(follower, nullptr);
  follower->leader = leader;
  follower->TakeReferencePosition();
  // The moved flag is the only thing that differs between the two runs of the follower, so it
  // alone accounts for "drop to ground" in the first trace.
  follower->Flags |= HLOF_MOVED;
  Trace();
  GruntScheduledThink(follower);
  EXPECT_EQ(trace_, (Steps{"stance think", "IsSquadStretched", "TrackLeader", "facing", "UpdateHeavyWeaponFlag",
                           "weapon readiness", "StartPendingRoute", "UpdateHoldFire", "sphere event drop",
                           "squad chatter", "drop to ground", "ForgetDeadTargets"}));
  follower->Flags &= ~HLOF_MOVED;
  Trace();
  GruntScheduledThink(follower);
  EXPECT_EQ(trace_, (Steps{"stance think", "IsSquadStretched", "TrackLeader", "facing", "UpdateHeavyWeaponFlag",
                           "weapon readiness", "StartPendingRoute", "UpdateHoldFire", "sphere event drop",
                           "squad chatter", "ForgetDeadTargets"}));
}

// Each case switches on one group of optional steps, and the whole trace is compared. The plain
// case gives the baseline; the others show where the extra steps fit in.
TEST_F(GruntFrameTest, TheActionStepRunsItsStepsInOrder) {
  struct Case {
    const char* what;
    std::uint32_t flags;
    int upperBody;
    int movementState;
    Steps want;
    bool armed = false;  // the soldier keeps its gun in hand (else empty hands)
    bool standing = false;  // on his place (else walked off it since his last update pass)
  };
  const Case cases[] = {
      {"plain", 0, 0, MS_STAND_IDLE,
       {"UpdateCall", "UpdateAim", "GrowAwareness", "TurnTorsoAndHead", "UpdateWeaponHandling", "UpdateQuadLeaf"}},
      {"gun in hand", 0, 0, MS_STAND_IDLE,
       {"UpdateCall", "UpdateAim", "GrowAwareness", "TurnTorsoAndHead", "UpdateWeaponHandling", "SettleRecoil",
        "UpdateQuadLeaf"},
       true},
      {"turning, throwing, planting, AI on", UNITF_TURNING | UNITF_AI_ON, 6, 35,
       {"UpdateCall", "UpdateAim", "GrowAwareness", "TurnTorsoAndHead", "TurnToTarget", "UpdateWeaponHandling",
        "PlantCharge", "ReleaseGrenade", "UpdateQuadLeaf", "CombatThink"}},
      {"melee", 0, UB_KNIFE_STAB, MS_STAND_IDLE,
       {"UpdateCall", "UpdateAim", "GrowAwareness", "TurnTorsoAndHead", "UpdateWeaponHandling", "MeleeStrike",
        "UpdateQuadLeaf"}},
      {"standing on his place: his quad-tree leaf stays", 0, 0, MS_STAND_IDLE,
       {"UpdateCall", "UpdateAim", "GrowAwareness", "TurnTorsoAndHead", "UpdateWeaponHandling"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* s = Enemy();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->itemInHand, nullptr) << "guards are made with their gun in hand";
    // With a gun in hand SettleRecoil joins the trace, so the cases without the armed mark empty
    // the hands first.
    if (!c.armed) s->SelectItem(nullptr, true);
    // Both flags are cleared before the case's own are added, since a new guard may carry them
    // already and would then run TurnToTarget or CombatThink in every case.
    s->unitFlags = (s->unitFlags & ~(UNITF_TURNING | UNITF_AI_ON)) | c.flags;
    s->upperBodyState = c.upperBody;
    s->movementState = c.movementState;
    s->TakeReferencePosition();
    // The reference is first taken at the soldier's place and then shifted by 30 units, so the
    // soldier counts as having moved since his last pass. Without the shift UpdateQuadLeaf does
    // not run, as the last case shows.
    if (!c.standing) s->ReferencePosition.x -= 30.0f;
    Trace();
    s->UpdateActions();
    EXPECT_EQ(trace_, c.want);
  }
}

// --- Action runner ---------------------------------------------------------------------------

TEST_F(GruntFrameTest, EachActionAsksItsMovementEvents) {
  // The events are compared in order and with repeats, so the number of times an event is asked
  // matters: holding position asks event 29 once at speed 0 but three times at speed 120.
  struct Case {
    int action;
    float speed;
    std::uint32_t arrived;
    int stance;
    Steps events;
  };
  const Case cases[] = {
      {ACTION_FOLLOW_WAYPOINTS, 0.0f, 0, STANCE_WALK, {}},
      {ACTION_FOLLOW_WAYPOINTS, 0.0f, 1, STANCE_WALK, {"event 29", "event 49"}},
      {ACTION_FOLLOW_ROUTE, 0.0f, 1, STANCE_RUN, {"event 29"}},
      {ACTION_HOLD_POSITION, 0.0f, 0, STANCE_WALK, {"event 29"}},
      {ACTION_HOLD_POSITION, 120.0f, 0, STANCE_WALK, {"event 29", "event 29", "event 29"}},
      {ACTION_ROUTE_SCANNING, 0.0f, 0, STANCE_WALK, {"event 29"}},
      {ACTION_WAITING_FOR_ROUTER, 0.0f, 0, STANCE_WALK, {"event 29"}},
      {ACTION_TURN_ON_SPOT_TO_FACE_TARGET, 120.0f, 0, STANCE_WALK, {"event 29", "event 29"}},
      {ACTION_TURN_ON_SPOT_TO_BASE_ROTATION, 0.0f, 0, STANCE_WALK, {"event 29", "event 29"}},
      {ACTION_DO_NOTHING, 120.0f, 0, STANCE_WALK, {}},
      {ACTION_CLIMB_UP_LADDER, 0.0f, 0, STANCE_WALK, {"event 60"}},
      {ACTION_CLIMB_DOWN_LADDER, 0.0f, 0, STANCE_WALK, {"event 61"}},
      {ACTION_FIRE_GUN_INTO_AIR, 120.0f, 0, STANCE_WALK, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "action " << c.action << " speed " << c.speed);
    CHLOGrunt* s = Enemy();
    ASSERT_NE(s, nullptr);
    s->action = c.action;
    // Starts the action at the current time, so that no time has passed for an action that waits
    // before it does something.
    s->actionTime = UnitGameTime();
    s->speed = c.speed;
    s->routeArrived = c.arrived;
    s->stance = c.stance;
    CVector3 position = s->GetPosition(), rotation{}, aim{}, wanted{};
    Trace();
    // The step works on the caller's copies of position, rotation and aim through these pointers,
    // so the tests read the result from their own variables and not from the soldier.
    GruntActionStep(s, &position, &rotation, &aim, &wanted);
    EXPECT_EQ(Events(), c.events);
  }
}

// A single action step is enough for the change of action. With the look pattern on, the same step
// leaves the action as it was.
TEST_F(GruntFrameTest, TurningToTheBaseRotationEndsInHoldPositionUnlessTheLookPatternIsOn) {
  for (const bool pattern : {false, true}) {
    CHLOGrunt* s = Enemy();
    ASSERT_NE(s, nullptr);
    s->action = ACTION_TURN_ON_SPOT_TO_BASE_ROTATION;
    if (pattern) s->unitFlags |= UNITF_LOOK_PATTERN;
    CVector3 position{}, rotation{}, aim{}, wanted{};
    GruntActionStep(s, &position, &rotation, &aim, &wanted);
    EXPECT_EQ(s->action, pattern ? ACTION_TURN_ON_SPOT_TO_BASE_ROTATION : ACTION_HOLD_POSITION);
  }
}

TEST_F(GruntFrameTest, TurnTowardsReachesTheWantedHeadingWithinTwoDegrees) {
  struct Case {
    float wanted;
    const char* event;
  };
  for (const Case c : {Case{100.0f, "event 33"}, Case{250.0f, "event 32"}, Case{1.5f, "event 29"}}) {
    SCOPED_TRACE(c.wanted);
    CHLOGrunt* s = Enemy();
    ASSERT_NE(s, nullptr);
    CVector3 rotation{};
    Trace();
    int done = 0, frames = 0;
    // The frame limit turns a turn that never settles into a failed assertion instead of a hang.
    // Each pass feeds the heading reached so far back in through rotation.
    while (!done && frames < 300) {
      done = s->TurnTowards(&rotation, CVector3{0.0f, c.wanted, 0.0f});
      ++frames;
    }
    ASSERT_EQ(done, 1);
    EXPECT_LE(std::fabs(AngleDifference(rotation.y, c.wanted)), 2.0f);
    ASSERT_FALSE(trace_.empty());
    EXPECT_EQ(trace_.front(), c.event);
    EXPECT_EQ(trace_.back(), "event 29");
  }
}

// The wait is strict: at 5500 exactly 500 ms have passed and the heading is still 0, while at 5501
// the turn towards 90 degrees begins.
TEST_F(GruntFrameTest, ASoldierTurningToItsLeadersOrientationWaitsFiveHundredMilliseconds) {
  CHLOGrunt* s = Enemy();
  ASSERT_NE(s, nullptr);
  s->action = ACTION_TURN_ON_SPOT_TO_LEADERS_ORIENTATION;
  s->actionTime = 5000;
  s->leaderFacing = 90.0f;
  CVector3 position{}, rotation{}, aim{}, wanted{};
  SetFrame(5500, 1.0f / 30.0f);
  GruntActionStep(s, &position, &rotation, &aim, &wanted);
  EXPECT_EQ(rotation.y, 0.0f);
  SetFrame(5501, 1.0f / 30.0f);
  Trace();
  GruntActionStep(s, &position, &rotation, &aim, &wanted);
  EXPECT_GT(rotation.y, 0.0f);
  EXPECT_EQ(Events().back(), "event 33");
}

// The soldier is walking at 150 and has 90 degrees to turn. Stop and turn must both happen in one
// step, with event 29 asked before event 33.
TEST_F(GruntFrameTest, UnderHoldPositionAMovingSoldierAsksTheStopEventInTheFrameItTurns) {
  CHLOGrunt* s = Enemy();
  ASSERT_NE(s, nullptr);
  s->SetMovementState(MS_WALK);
  s->speed = 150.0f;
  s->action = ACTION_HOLD_POSITION;
  s->baseRotation = CVector3{0.0f, 90.0f, 0.0f};
  CVector3 position{}, rotation{}, aim{}, wanted{};
  Trace();
  GruntActionStep(s, &position, &rotation, &aim, &wanted);
  const Steps events = Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "event 29");
  EXPECT_NE(std::find(events.begin(), events.end(), "event 33"), events.end());
  EXPECT_GT(rotation.y, 0.0f);
}

// --- Per-frame rules ---------------------------------------------------------------------------

TEST_F(GruntFrameTest, DormancyFollowsTheSidesOrdersAndTheWakeTime) {
  CHLOGrunt* enemy = Enemy();
  CHLOGrunt* own = Friend();
  ASSERT_NE(enemy, nullptr);
  ASSERT_NE(own, nullptr);
  // No visual: nothing is drawn, so a hostile soldier sleeps.
  EXPECT_EQ(enemy->UpdateDormancy(), 1);
  EXPECT_EQ(own->UpdateDormancy(), 0);
  // The same enemy is tried with one reason to stay awake at a time. After each reason is taken
  // away or replaced he must be able to sleep again, which the assertion below confirms before the
  // wake time is tested.
  enemy->order = LEGGING_IT;
  EXPECT_EQ(enemy->UpdateDormancy(), 0);
  enemy->order = RETURN_TO_WAYPOINTS;
  EXPECT_EQ(enemy->UpdateDormancy(), 0);
  enemy->order = FOLLOW_WAYPOINTS;
  enemy->Flags |= 0x8;
  EXPECT_EQ(enemy->UpdateDormancy(), 0);
  enemy->Flags &= ~0x8u;
  ASSERT_EQ(enemy->UpdateDormancy(), 1);

  // Awake for the first second after activation; frozen is always asleep.
  SetFrame(enemy->ActivationTime + 999, 1.0f / 30.0f);
  EXPECT_FALSE(enemy->IsDormant());
  SetFrame(enemy->ActivationTime + 1000, 1.0f / 30.0f);
  EXPECT_TRUE(enemy->IsDormant());
  // Clears the stored state so that only the frozen flag can make the next answer true.
  enemy->dormant = 0;
  enemy->unitFlags |= UNITF_FROZEN;
  EXPECT_TRUE(enemy->IsDormant());

  // A dormant soldier only stamps its frame.
  enemy->unitFlags &= ~UNITF_FROZEN;
  enemy->dormant = 1;
  Trace();
  enemy->Update();
  // The whole trace is compared, so thinking, actions and even the instance transform are shown to
  // be skipped.
  EXPECT_EQ(trace_, (Steps{"unit base step", "dormant"}));
}

// The delay is strict and counts from deathTime: 6000 - 5000 = 1000 ms is still too early, 6001
// gives 1001 and hands the body over. The hand-off passes on the movement state and leaves the
// soldier inactive.
TEST_F(GruntFrameTest, ADeadEnemyIsHandedToTheCorpseListAtTenHundredAndOneMillisecondsNotAtOneThousand) {
  CHLOGrunt* s = Enemy();
  ASSERT_NE(s, nullptr);
  s->health = 0.0f;
  s->movementState = 103;  // lying dead: the body is at rest
  s->deathTime = 5000;
  SetFrame(6000, 1.0f / 30.0f);
  s->Update();
  EXPECT_TRUE(g_corpses.empty());
  EXPECT_NE(s->Flags & HLOF_ACTIVE, 0u);
  SetFrame(6001, 1.0f / 30.0f);
  s->Update();
  ASSERT_EQ(g_corpses.size(), 1u);
  EXPECT_EQ(g_corpses[0].first, s);
  EXPECT_EQ(g_corpses[0].second, 103);
  EXPECT_EQ(s->Flags & HLOF_ACTIVE, 0u);

  // A dead friend is never handed over.
  CHLOGrunt* own = Friend();
  own->health = 0.0f;
  own->movementState = 103;
  // With a death time of 0 and the clock at 6001 the delay is long past, so it is the soldier's
  // side and not the time that keeps him off the list.
  own->deathTime = 0;
  own->Update();
  EXPECT_EQ(g_corpses.size(), 1u);
}

// The damage waits in pendingDamage through the frame update and is taken by the scheduled think,
// which also sets the field to zero. Without that reset the second think would take another 10
// points.
TEST_F(GruntFrameTest, DamageLeftByACallbackIsAppliedOnceAtTheNextScheduledThink) {
  CHLOGrunt* s = Enemy();
  ASSERT_NE(s, nullptr);
  const float before = s->health;
  s->pendingDamage = 10.0f;
  s->Update();
  EXPECT_EQ(s->health, before);  // the frame leaves it
  GruntScheduledThink(s);
  EXPECT_FLOAT_EQ(s->health, before - 10.0f);
  EXPECT_EQ(s->pendingDamage, 0.0f);
  GruntScheduledThink(s);
  EXPECT_FLOAT_EQ(s->health, before - 10.0f);
}

TEST_F(GruntFrameTest, NearMissesAlertAnEnemyButASoldierALocalPlayerControlsIgnoresThem) {
  CHLOGrunt* shooter = Friend();
  g_nearMissOwner = shooter;
  CHLOGrunt* enemy = Enemy();
  ASSERT_NE(enemy, nullptr);
  enemy->unitFlags |= UNITF_AI_ON;
  enemy->alertness = SLEEPING;
  EXPECT_EQ(enemy->ReactToNearMiss(), shooter);
  EXPECT_EQ(enemy->alertness, ALERT);
  EXPECT_EQ(enemy->order, HUNT_ENEMY);
  EXPECT_EQ(enemy->awareness[0].Target, shooter);

  CHLOGrunt* own = PlayerSoldier();
  g_nearMissOwner = enemy;
  // The count is kept to show that a player's soldier does not even run the near-miss test, and
  // not merely that he ignores its result.
  const int tests = g_nearMissTests;
  const std::int32_t alertness = own->alertness;
  EXPECT_EQ(own->ReactToNearMiss(), nullptr);
  EXPECT_EQ(g_nearMissTests, tests);
  EXPECT_EQ(own->alertness, alertness);
}

TEST_F(GruntFrameTest, ANearMissTurnsAnEnemyToTheHuntOnlyThroughItsOrders) {
  struct Case {
    const char* what;
    // Extra object flags for the case. With 0x1000 set the near miss still raises alertness and
    // awareness, but the order stays as it was.
    std::uint32_t objectFlags;
    std::int32_t orderAfter;
    std::int32_t previousAfter;
  } cases[] = {
      // The hunt remembers the order it interrupted.
      {"a guard holding his post", 0u, HUNT_ENEMY, HOLD_POSITION},
      // The mission holds this one's orders: alerted, he stays at his post.
      {"a guard whose mission holds his orders", 0x1000u, HOLD_POSITION, FOLLOW_WAYPOINTS},
  };
  CHLOGrunt* shooter = Friend();
  ASSERT_NE(shooter, nullptr);
  g_nearMissOwner = shooter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* enemy = Enemy();
    ASSERT_NE(enemy, nullptr);
    enemy->unitFlags |= UNITF_AI_ON;
    enemy->alertness = SLEEPING;
    enemy->SetOrder(HOLD_POSITION);
    // Overwrites what SetOrder left as the previous order with a value that differs from
    // HOLD_POSITION. If the hunt begins, HOLD_POSITION takes its place; if it does not,
    // FOLLOW_WAYPOINTS must still be there.
    enemy->previousOrder = FOLLOW_WAYPOINTS;
    enemy->Flags |= c.objectFlags;
    EXPECT_EQ(enemy->ReactToNearMiss(), shooter);
    EXPECT_EQ(enemy->alertness, ALERT);
    EXPECT_EQ(enemy->awareness[0].Target, shooter);
    EXPECT_EQ(enemy->order, c.orderAfter);
    EXPECT_EQ(enemy->previousOrder, c.previousAfter);
  }
}

TEST_F(GruntFrameTest, AnInteractionStillRunningAfterFiveSecondsEndsAndADefusingDefusesTheCharge) {
  FakeItem charge;
  charge.kind = kItemKindWeapon;
  charge.weaponClass = kWeaponClassC4Charge;
  g_partnerItem = &charge;
  CHLOGrunt* s = Friend();
  // Any live object will do as the partner, because the AsItem link turns whatever it is given
  // into the fake charge.
  CHLOGrunt* partner = Enemy();  // the world object being used
  s->interactionPartner = partner;
  s->interactionStart = 5000;
  s->unitFlags |= UNITF_INTERACTING;
  // The limit is inclusive: 9999 - 5000 = 4999 ms leaves the interaction running, while 10000
  // gives exactly 5000 and ends it.
  SetFrame(9999, 1.0f / 30.0f);
  s->Update();
  EXPECT_EQ(charge.defused, 0);
  EXPECT_NE(s->unitFlags & UNITF_INTERACTING, 0u);
  SetFrame(10000, 1.0f / 30.0f);
  Trace();
  s->Update();
  EXPECT_EQ(charge.defused, 1);
  EXPECT_EQ(charge.defuseNotify, 1);
  EXPECT_EQ(s->unitFlags & UNITF_INTERACTING, 0u);
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "event 47"), trace_.end());
  // A further update with the interaction over must not defuse the charge again.
  s->Update();
  EXPECT_EQ(charge.defused, 1);

  // Anything else is simply forgotten.
  FakeItem kit;
  kit.kind = kItemKindMediKit;
  g_partnerItem = &kit;
  s->interactionPartner = partner;
  s->interactionStart = 10000;
  s->unitFlags |= UNITF_INTERACTING;
  // Again exactly 5000 ms after the start of 10000. The interaction ends, but a medikit is no
  // charge, so Defuse is not called and only the partner is dropped.
  SetFrame(15000, 1.0f / 30.0f);
  s->Update();
  EXPECT_EQ(kit.defused, 0);
  EXPECT_EQ(s->interactionPartner, nullptr);
}

// --- Player use step ---------------------------------------------------------------------------

TEST_F(GruntFrameTest, TheUseLatchBlocksASecondUseUntilTheButtonIsReleased) {
  CHLOGrunt* s = PlayerSoldier();
  FakeItem grenade;
  grenade.weaponClass = 2;
  // The fake is put in the hand directly, because the usual way of selecting an item would hand it
  // to code that expects a real one.
  s->itemInHand = AsInventory(&grenade);
  s->player->UseButtons = 0x4;
  // Soldier flag 0x400 is the latch. While it is set, a held use button pulls no trigger, and a
  // use step with the button up clears it, so the next press works again.
  s->soldierFlags |= 0x400;  // a grenade has just left the hand
  s->PlayerUseStep();
  EXPECT_EQ(grenade.pulls, 0);
  EXPECT_EQ(grenade.releases, 1);
  s->player->UseButtons = 0;
  s->PlayerUseStep();
  EXPECT_EQ(s->soldierFlags & 0x400, 0u);
  s->player->UseButtons = 0x4;
  s->PlayerUseStep();
  EXPECT_EQ(grenade.pulls, 1);
  // The fake lives on this test's stack, so it is taken out of the hand before it goes out of
  // scope; otherwise the soldier would keep a dangling pointer into TearDown.
  s->itemInHand = nullptr;
}

TEST_F(GruntFrameTest, AChargeIsUsedOnlyWhenThePluginAnswersEventThirtyNine) {
  SetUnitEventHandler(AnswerChargeEvent);
  CHLOGrunt* s = PlayerSoldier();
  FakeItem c4;
  c4.weaponClass = kWeaponClassC4Charge;
  s->itemInHand = AsInventory(&c4);
  s->player->UseButtons = 0x4;
  g_chargeReply = 0;
  s->PlayerUseStep();
  EXPECT_EQ(c4.pulls, 0);
  EXPECT_EQ(c4.releases, 1);
  ASSERT_FALSE(g_raised.empty());
  EXPECT_EQ(g_raised.back(), 39u);
  g_chargeReply = 1;
  // The button has been held since the refused try, so a refusal does not set the use latch: the
  // next step asks again and pulls as soon as the reply is not zero.
  s->PlayerUseStep();
  EXPECT_EQ(c4.pulls, 1);
  // With the button up the charge keeps its trigger.
  s->player->UseButtons = 0;
  s->PlayerUseStep();
  EXPECT_TRUE(c4.pulled);
  s->itemInHand = nullptr;
}

// Use button 0x4 alone leaves the detonator's trigger up; it is pulled only when 0x2 is held too.
TEST_F(GruntFrameTest, TheDetonatorNeedsBothButtonsAndBlockedInputKeepsOnlyTheOptics) {
  CHLOGrunt* s = PlayerSoldier();
  FakeItem detonator;
  detonator.kind = kItemKindDetonator;
  s->itemInHand = AsInventory(&detonator);
  s->player->UseButtons = 0x4;
  s->PlayerUseStep();
  EXPECT_EQ(detonator.pulls, 0);
  s->player->UseButtons = 0x4 | 0x2;
  s->PlayerUseStep();
  EXPECT_EQ(detonator.pulls, 1);

  struct Case {
    int kind;
    bool keeps;
  };
  for (const Case c : {Case{kItemKindBinoculars, true}, Case{kItemKindLaserDesignator, true}, Case{kItemKindWeapon, false}}) {
    SCOPED_TRACE(c.kind);
    FakeItem item;
    item.kind = c.kind;
    item.pulled = true;
    s->itemInHand = AsInventory(&item);
    // An open inventory popup blocks the player's input. Both use buttons are still down from the
    // step above, yet the weapon's trigger is let go, while binoculars and the laser designator
    // stay in use.
    s->player->InventoryPopup = 1;
    s->PlayerUseStep();
    EXPECT_EQ(item.pulled, c.keeps);
    s->player->InventoryPopup = 0;
  }
  s->itemInHand = nullptr;
}

// The reach is strict: a friend pointed at 399 units away gets the kit, while at 400 the soldier
// uses it on himself. The fake's trigger is already pulled, so UpdateActions alone carries out the
// use.
TEST_F(GruntFrameTest, AMediKitReachesAFriendPointedAtThreeNinetyNineButNotAtFourHundred) {
  CHLOGrunt* s = PlayerSoldier();
  CHLOGrunt* mate = Friend();
  FakeItem kit;
  kit.kind = kItemKindMediKit;
  kit.pulled = true;
  s->itemInHand = AsInventory(&kit);
  s->player->RadioWord = 1;
  s->player->PointedObject = mate;
  struct Case {
    float distance;
    CHLOGrunt* target;
  };
  for (const Case c : {Case{399.0f, mate}, Case{400.0f, s}}) {
    SCOPED_TRACE(c.distance);
    kit.usedOn = nullptr;
    s->player->PointedDistance = c.distance;
    s->UpdateActions();
    EXPECT_EQ(kit.usedOn, c.target);
  }
  // With nothing left in the kit no one is treated, not even the soldier himself, although the
  // trigger is still pulled.
  kit.quantity = 0;
  kit.usedOn = nullptr;
  s->UpdateActions();
  EXPECT_EQ(kit.usedOn, nullptr);
  s->itemInHand = nullptr;
}

// An AI soldier auto-aims. A player's soldier does so only while his aim axis and radio word are
// both zero, and a running cutscene overrides a moved axis.
TEST_F(GruntFrameTest, AutoAimAndThePredictedJointPosition) {
  CHLOGrunt* ai = Enemy();
  EXPECT_EQ(ai->ShouldAutoAim(), 1);
  CHLOGrunt* own = PlayerSoldier();
  EXPECT_EQ(own->ShouldAutoAim(), 1);
  own->player->AimYawAxis = 0.5f;
  EXPECT_EQ(own->ShouldAutoAim(), 0);
  SetCutsceneRunning(true);
  EXPECT_EQ(own->ShouldAutoAim(), 1);
  SetCutsceneRunning(false);
  // The axis goes back to zero so that the radio word alone accounts for the next refusal.
  own->player->AimYawAxis = 0.0f;
  own->player->RadioWord = 1;
  EXPECT_EQ(own->ShouldAutoAim(), 0);

  ai->velocityDirection = CVector3{1.0f, 0.0f, 0.0f};
  ai->speed = 200.0f;
  const CVector3 at = ai->GetPosition();
  CVector3 out{};
  // The prediction adds speed times time along the velocity direction: 200 units per second for
  // 500 ms moves the point 100 units along x and leaves z alone.
  ai->PredictJointPosition(500, JOINT_HEAD, &out);
  EXPECT_FLOAT_EQ(out.x, at.x + 100.0f);
  EXPECT_FLOAT_EQ(out.z, at.z);
  ai->PredictJointPosition(500, JOINT_HEAD, nullptr);  // nothing to write
}

}  // namespace

namespace {

// --- Flee check and shouts -----------------------------------------------------------------------

CVector3 g_escapePoint{};
bool g_escapeHasPoint = false;
int g_escapeFound = 0;

// Gives the two answers of the escape search separately: the return value says whether the search
// settled, havePoint whether there is a point at all. The point is written only when there is one.
int AnswerEscape(CHLOGrunt*, const CVector3&, CVector3* point, bool* havePoint) {
  *havePoint = g_escapeHasPoint;
  if (g_escapeHasPoint) *point = g_escapePoint;
  return g_escapeFound;
}

TEST_F(GruntFrameTest, AFleeWithoutAnEscapePointLeavesTheSoldierWhereItIs) {
  GruntLinks().FindEscapePoint = AnswerEscape;
  struct Case {
    const char* what;
    bool player;
    bool havePoint;
    int found;
    int order;
    int action;
  };
  const Case cases[] = {
      {"no point at all: no flight", false, false, 0, HOLD_POSITION, ACTION_HOLD_POSITION},
      {"a point the search did not settle: straight for it", false, true, 0, LEGGING_IT, ACTION_FOLLOW_ROUTE},
      {"a player's soldier takes no flee request", true, true, 0, HOLD_POSITION, ACTION_HOLD_POSITION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* s = c.player ? PlayerSoldier() : Friend();
    ASSERT_NE(s, nullptr);
    s->order = HOLD_POSITION;
    s->action = ACTION_HOLD_POSITION;
    g_escapeHasPoint = c.havePoint;
    g_escapeFound = c.found;
    g_escapePoint = CVector3{800.0f, 0.0f, 0.0f};
    // The request is only noted here; CheckFlee acts on it. It must be used up in each case, also
    // when no flight follows, or the soldier would weigh the same request again in the next think.
    s->RequestFlee(CVector3{0.0f, 0.0f, 100.0f});
    s->CheckFlee();
    EXPECT_EQ(s->order, c.order);
    EXPECT_EQ(s->action, c.action);
    EXPECT_EQ(s->fleeRequest, 0u);
    if (c.order == LEGGING_IT) {
      EXPECT_EQ(s->destination.x, 800.0f);
    }
  }
}

// In a network game a shot fired within the last three seconds clears the
// network state's bit 0x2000 in the per-frame update; an older shot, or a
// game without a network, leaves it.
TEST_F(GruntFrameTest, AShotWithinThreeSecondsClearsTheNetworkStatesBit0x2000) {
  // The limit is strict: 2999 ms after the shot the bit is cleared, at 3000 ms it stays.
  struct Case {
    bool network;
    std::uint32_t sinceShot;
    bool cleared;
  };
  const Case cases[] = {{true, 0, true}, {true, 2999, true}, {true, 3000, false}, {false, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "network " << c.network << ", " << c.sinceShot << " ms after the shot");
    CHLOGrunt* s = Enemy();
    ASSERT_NE(s, nullptr);
    s->lastFiredTime = UnitGameTime() - c.sinceShot;
    s->netStateFlags = 0x2000u | 0x4u;
    // The network role is global, so it is raised just for this one update and set back to 0
    // before the checks and the next case.
    if (c.network) MPSetTestRole(1);
    s->Update();
    MPSetTestRole(0);
    EXPECT_EQ(s->netStateFlags & 0x2000u, c.cleared ? 0u : 0x2000u);
    EXPECT_EQ(s->netStateFlags & 0x4u, 0x4u);  // no other bit is touched
  }
}

// A walker whose stuck meter passes its limit in the think step gives up
// his way: he holds and turns to face, asking the stop event.  The meter is
// read after this frame's update (a standing soldier's meter falls by twice
// the frame time first).
TEST_F(GruntFrameTest, AStuckWalkerGivesUpHisWayAndHoldsWhereHeStands) {
  // The meter falls by 2/30, about 0.067, before it is read. So 2.05 becomes about 1.98 and stays
  // below the limit for a route, while 3.0 becomes about 2.93 and passes it. A fleeing soldier is
  // freed at about 0.93 already.
  struct Case {
    const char* what;
    float meter;
    int order;
    bool pendingRoute;
    bool network;
    bool paused;
    bool freed;
  };
  const Case cases[] = {
      {"stuck on his route", 3.0f, FOLLOW_ROUTE, false, false, false, true},
      {"fleeing, stuck at a smaller meter", 1.0f, LEGGING_IT, false, false, false, true},
      {"below the limit once the frame's fall is taken", 2.05f, FOLLOW_ROUTE, false, false, false, false},
      {"a route waits to be started anew", 3.0f, FOLLOW_ROUTE, true, false, false, false},
      {"in a network game", 3.0f, FOLLOW_ROUTE, false, true, false, false},
      {"while the game is paused", 3.0f, FOLLOW_ROUTE, false, false, true, false},
  };
  CTimer* savedGameClock = g_EffectsHooks.GameClock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* s = Enemy();
    ASSERT_NE(s, nullptr);
    s->order = c.order;
    s->action = ACTION_FOLLOW_ROUTE;
    s->routeArrived = 1;
    s->stuckMeter = c.meter;
    s->pendingRoute = c.pendingRoute ? 1u : 0u;
    if (c.network) MPSetTestRole(1);
    if (c.paused) {
      // The pause needs a game clock in the effects hooks, so the fixture's clock is lent for this
      // case and the old pointer is put back after the think.
      g_EffectsHooks.GameClock = &clock_;
      SetGamePaused(1, 0x3);  // the clocks keep running: only the pause word is read
      ASSERT_TRUE(IsGamePaused());
    }
    Trace();
    GruntThink(s);
    // Recording stops and the role, pause and clock are put back before any check, so nothing
    // leaks into the next case.
    SetGruntStepTrace(nullptr);
    MPSetTestRole(0);
    ResetWorldPause();
    g_EffectsHooks.GameClock = savedGameClock;
    EXPECT_EQ(s->order, c.freed ? HOLD_POSITION : c.order);
    EXPECT_EQ(s->action, c.freed ? ACTION_TURN_ON_SPOT_TO_FACE_TARGET : ACTION_FOLLOW_ROUTE);
    // The stop is asked by the freeing itself, after the meter's update.
    const auto meter = std::find(trace_.begin(), trace_.end(), "UpdateStuckMeter");
    ASSERT_NE(meter, trace_.end());
    // The search starts at the meter step because an action step for a route already arrived at
    // can ask event 29 itself, earlier in the trace. Only one asked between the meter and
    // SetRotation counts as the freeing.
    const auto rotation = std::find(meter, trace_.end(), "SetRotation");
    EXPECT_EQ(std::find(meter, rotation, "event 29") != rotation, c.freed);
  }
}

TEST_F(GruntFrameTest, EnemiesShoutUnderFireAtMostOnceInFiveSecondsBetweenThemAll) {
  // The shout clocks outlive a test, so a shout in an earlier one could silence the first one
  // here.
  ResetGruntShoutClocks();
  CHLOGrunt* a = Enemy();
  CHLOGrunt* b = Enemy();
  ASSERT_NE(b, nullptr);
  // Counts over the whole play log, so the expected numbers add up through the test and an
  // unchanged count means that the shout was held back.
  auto shouts = [&] {
    int n = 0;
    for (const SoundPlayRecord& r : sound_->PlayLog())
      if (r.event == 2581) ++n;
    return n;
  };
  a->ShoutUnderFire();
  EXPECT_EQ(shouts(), 1);
  // 4999 ms after the first shout the other soldier is still silent; at 10000 the full five
  // seconds have passed and he may shout.
  SetFrame(9999, 1.0f / 30.0f);
  b->ShoutUnderFire();  // the clock is shared
  EXPECT_EQ(shouts(), 1);
  SetFrame(10000, 1.0f / 30.0f);
  b->ShoutUnderFire();
  EXPECT_EQ(shouts(), 2);
}

}  // namespace
