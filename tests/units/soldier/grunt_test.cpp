// The soldier without a visual: construction from its kind and its level
// record, the reset of transient state, the two state machines over the
// rule files the tools make, the animation lookup, the stance setters and
// the AI's stance think, the capabilities, speech, the talk blink, the
// mumble, the damage feedback and the report of a missing weapon animation.
#include "units/soldier/grunt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/viewport_config.h"
#include "foundation/memory/memory_manager.h"
#include "net/mp_layer.h"
#include "platform/win32/message_box.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/anim_slot_ids.h"
#include "units/base/state_rule_tables.h"
#include "units/base/unit_stats.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/units_test_world.h"
#include "world/animation/rule_table.h"
#include "world/objects/chlo_manager.h"

namespace {

// Fixture for a soldier without a visual. It loads the statistics and rule tables that the factory
// and the state machines read, and on the way out undoes the process-wide settings a test may have
// left. The network role and the viewport switches are not among those, so a test that changes
// them puts them back itself.
class GruntTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so the tests use both tables
    // without checking that they loaded.
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
  }
  void TearDown() override {
    // These are globals that outlive a test. The probe and the sink call into code that writes to
    // a test's own data, and the player table can point at soldiers, so all of it goes before the
    // base class takes the world down.
    SetHeadRoomProbe(nullptr);
    SetDamageFeedbackSink(nullptr);
    SetCrawlAllowed(1);
    g_LocalPlayers.RemoveAll();
    UnitsTestWorld::TearDown();
  }
  // A soldier made by the factory from a record the test may change first.
  CHLOGrunt* Make(const char* kind, int side, const std::function<void(HLOSpawnRecord&)>& change = {}) {
    // The change runs after the record has been filled in and before the factory reads it, so a
    // test can override any default. The cast is unchecked: it holds as long as the record
    // describes a soldier. A null from the factory stays null, and callers test for that.
    HLOSpawnRecord r = SoldierRecord(kind, side);
    if (change) change(r);
    return static_cast<CHLOGrunt*>(manager_->CreateObject(r));
  }
  // The pointer leads into the log itself, so fetch it again after each sound rather than keeping
  // it. It is null while nothing has been logged.
  const SoundPlayRecord* LastPlay() const {
    const auto& log = sound_->PlayLog();
    return log.empty() ? nullptr : &log.back();
  }
};

// Null when no record of that name is found. Otherwise this is the part of the kind's record that
// fills the gaps of a spawn record.
const BaseHumanStats* BaseOf(const char* kind) {
  const auto* h = static_cast<const HumanStats*>(FindStats(kind, 1));
  return h != nullptr ? h->Base : nullptr;
}

// --- Construction ------------------------------------------------------------------------

TEST_F(GruntTest, ValuesTheRecordLeavesAtMinusOneThousandComeFromTheSoldierKind) {
  const BaseHumanStats* base = BaseOf("EnemyGuard");
  ASSERT_NE(base, nullptr);
  CHLOGrunt* kindOnly = Make("EnemyGuard", 1);
  ASSERT_NE(kindOnly, nullptr);
  EXPECT_EQ(kindOnly->visionValues[0], base->Floats10To13[0]);
  EXPECT_EQ(kindOnly->visionValues[1], base->Floats10To13[1]);
  EXPECT_EQ(kindOnly->visionValues[2], base->Distance8);
  // The kind keeps skills as percentages and the soldier as fractions, so 70 becomes 0.7. The
  // second skill is also raised to at least 0.5.
  EXPECT_FLOAT_EQ(kindOnly->statsSkillA, base->Values[3] * 0.01f);
  EXPECT_FLOAT_EQ(kindOnly->statsSkillB, std::max(0.5f, base->Values[4] * 0.01f));
  EXPECT_EQ(kindOnly->reactionValue, base->Float15);
  EXPECT_EQ(kindOnly->reactionDelay, base->Duration18);

  // Each value is resolved by itself: the second vision value is not set here and still comes from
  // the kind. The units change on the way in: 25 metres become 2500 world units, a skill of 70
  // becomes 0.7 and 1.5 seconds become 1500 milliseconds.
  CHLOGrunt* own = Make("EnemyGuard", 1, [](HLOSpawnRecord& r) {
    r.bounds[SPAWN_VISION_0] = 30.0f;
    r.bounds[SPAWN_VISION_2] = 25.0f;  // metres
    r.bounds[SPAWN_SKILL_A] = 70.0f;
    r.bounds[SPAWN_SKILL_B] = 80.0f;
    r.bounds[SPAWN_REACTION] = 0.25f;
    r.bounds[SPAWN_REACTION_DELAY] = 1.5f;  // seconds
  });
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->visionValues[0], 30.0f);
  EXPECT_EQ(own->visionValues[1], base->Floats10To13[1]);
  EXPECT_EQ(own->visionValues[2], 2500.0f);
  EXPECT_FLOAT_EQ(own->statsSkillA, 0.7f);
  EXPECT_FLOAT_EQ(own->statsSkillB, 0.8f);
  EXPECT_EQ(own->reactionValue, 0.25f);
  EXPECT_EQ(own->reactionDelay, 1500u);
  // The second skill is never below one half.
  for (float value : {0.0f, 20.0f, 49.0f}) {
    // As fractions these would be 0, 0.2 and 0.49, all below the floor, so each must come out as
    // exactly 0.5.
    CHLOGrunt* s = Make("EnemyGuard", 1, [value](HLOSpawnRecord& r) { r.bounds[SPAWN_SKILL_B] = value; });
    EXPECT_EQ(s->statsSkillB, 0.5f) << value;
  }
}

// A squad member is made with his character record (his kind, one per
// role): his experience level is the record's, and his size class (his
// role) scales his body and every damage he takes; a soldier of a kind
// without a role has no character record: level 0, his own size, damage
// as it comes.
TEST_F(GruntTest, ASquadMemberTakesLevelSizeAndDamageScaleFromHisCharacterRecord) {
  struct Case {
    const char* kind;
    int level;
    float scale;   // height and width alike
    float damage;  // of 100 points
  };
  const Case cases[] = {
      {"SquadRifleman", EXPERIENCE_TRAINED, 1.0f, 100.0f}, {"SquadSniper", EXPERIENCE_REGULAR, 0.95f, 150.0f},
      {"SquadHeavy", EXPERIENCE_TRAINED, 1.05f, 70.0f},    {"SquadEngineer", EXPERIENCE_GREEN, 1.0f, 100.0f},
      {"EnemyGuard", 0, 1.0f, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CHLOGrunt* s = Make(c.kind, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->experienceLevel, c.level);
    // The level indexes the experience table. The soldier's value is the first entry of that row
    // with its fraction cut off, hence the cast in the comparison.
    const ExperienceModifiers* row = GetExperienceModifiers(c.level);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(s->experienceValue, static_cast<std::int32_t>(row->Values[0]));
    // Only a size class that changes the body has its scales checked here; rows with 1.0 go
    // straight on to the damage.
    if (c.scale != 1.0f) {
      EXPECT_FLOAT_EQ(s->bodyHeightScale, c.scale);
      EXPECT_FLOAT_EQ(s->bodyWidthScale, c.scale);
    }
    // With 1000 points he survives the largest scaled hit, so the loss can be read off as the
    // damage: a sniper at 1.5 goes from 1000 to 850, a heavy at 0.7 to 930.
    s->health = 1000.0f;
    s->TakeDamage(100.0f, nullptr);
    EXPECT_NEAR(1000.0f - s->health, c.damage, 0.01f);
  }
  // The level record's own body scale wins over the size class.
  CHLOGrunt* tall = Make("SquadSniper", 0, [](HLOSpawnRecord& r) {
    r.scaleFactors[0] = 1.2f;
    r.scaleFactors[1] = 0.9f;
  });
  ASSERT_NE(tall, nullptr);
  EXPECT_FLOAT_EQ(tall->bodyHeightScale, 1.2f);
  EXPECT_FLOAT_EQ(tall->bodyWidthScale, 0.9f);
  // A character record handed over with the spawn record (a multiplayer
  // character's) is the one applied, whatever the kind.
  const HumanStats* sniper = AsHumanStats(FindStats("SquadSniper", STATS_HUMAN));
  ASSERT_NE(sniper, nullptr);
  // As the table above shows, this kind by itself gives level 0 and unscaled damage, so the
  // regular level and the factor 1.5 can only come from the record handed over.
  CHLOGrunt* guard = Make("EnemyGuard", 1, [sniper](HLOSpawnRecord& r) { r.character = sniper; });
  ASSERT_NE(guard, nullptr);
  EXPECT_EQ(guard->experienceLevel, EXPERIENCE_REGULAR);
  EXPECT_FLOAT_EQ(guard->damageScale, 1.5f);
}

TEST_F(GruntTest, TheLocalSideHoldsFireAlarmedAndOthersTakeTheirRecordsAlertnessStanceAndSwitches) {
  // The mask is set on purpose although he is on the local side: the bit must be ignored for him,
  // while the same bit makes an enemy stay put.
  CHLOGrunt* own = Make("SquadRifleman", 0, [](HLOSpawnRecord& r) { r.behaviourMask = 0x200; });
  EXPECT_EQ(own->alertness, ALARMED);
  EXPECT_TRUE(own->unitFlags & UNITF_HOLDING_FIRE);
  EXPECT_FALSE(own->unitFlags & UNITF_STAYS_PUT) << "the hunt switch is for other sides";
  EXPECT_EQ(own->movementState, MS_STAND);
  // Modes 0 and 1 both give a sleeping soldier. A mode past the listed ones, here 9, falls to the
  // alarmed end of the scale.
  const struct {
    int mode, alertness;
  } modes[] = {{0, SLEEPING}, {1, SLEEPING}, {2, PASSIVE}, {3, ALERT}, {4, ALARMED}, {9, ALARMED}};
  for (const auto& m : modes) {
    CHLOGrunt* s = Make("EnemyGuard", 1, [&](HLOSpawnRecord& r) { r.behaviourMode = m.mode; });
    EXPECT_EQ(s->baseAlertness, m.alertness) << m.mode;
    EXPECT_FALSE(s->unitFlags & UNITF_HOLDING_FIRE);
    EXPECT_EQ(s->movementState, MS_STAND_IDLE);
  }
  // Second modes without a stance of their own, such as 0, 5 and 40, fall back to walking. The
  // stance must reach all three fields, because the base stance is what a later reset restores.
  const struct {
    int secondMode, stance;
  } stances[] = {{1, STANCE_CRAWL}, {2, STANCE_KNEEL}, {4, STANCE_RUN}, {6, STANCE_KNEEL_RUN},
                 {0, STANCE_WALK},  {5, STANCE_WALK},  {40, STANCE_WALK}};
  for (const auto& c : stances) {
    CHLOGrunt* s = Make("EnemyGuard", 1, [&](HLOSpawnRecord& r) { r.secondMode = c.secondMode; });
    EXPECT_EQ(s->stance, c.stance) << c.secondMode;
    EXPECT_EQ(s->baseStance, c.stance);
    EXPECT_EQ(s->initialStance, c.stance);
  }
  // Crawling is switched off first so that the constructor's switching it back on can be seen.
  SetCrawlAllowed(0);
  // 0x600 is the bits 0x200 and 0x400 together. The first alone is enough for UNITF_STAYS_PUT, as
  // the split-screen test below relies on.
  CHLOGrunt* hunter = Make("EnemyGuard", 1, [](HLOSpawnRecord& r) { r.behaviourMask = 0x600; });
  EXPECT_EQ(CrawlAllowed(), 1) << "every unit made switches crawling on";
  EXPECT_TRUE(hunter->unitFlags & UNITF_STAYS_PUT);
  EXPECT_TRUE(hunter->unitFlags & UNITF_LOOK_PATTERN);
  EXPECT_TRUE(hunter->unitFlags & UNITF_TARGET_SEARCH);
  EXPECT_TRUE(hunter->unitFlags & UNITF_SOLDIER);
}

// The split screen's no-enemies switch (the "p" and "n" run options) makes
// every soldier a friend of the local side; either alone changes nothing.
TEST_F(GruntTest, ASplitScreenWithoutEnemiesMakesEverySoldierAFriend) {
  // The configuration is shared by the whole program, so both switches are kept here and written
  // back after the last row.
  const int savedSplit = g_ViewportConfig.SplitScreen, savedNoEnemies = g_ViewportConfig.NoEnemies;
  const struct {
    int split, noEnemies, side;
    bool friendly;
  } cases[] = {{0, 0, 0, true}, {0, 0, 1, false}, {1, 0, 1, false}, {0, 1, 1, false},
               {1, 1, 1, true}, {1, 1, 2, true},  {1, 1, 0, true}};
  // The switches are set before the soldier is made, because the constructor already decides by
  // friendship whether to take the hunt bit. The three checks must therefore agree: a soldier of
  // side 1 with both switches on is a friend, is no enemy and has no UNITF_STAYS_PUT.
  for (const auto& c : cases) {
    g_ViewportConfig.SplitScreen = c.split;
    g_ViewportConfig.NoEnemies = c.noEnemies;
    // The hunt switch is taken only by a soldier that is not a friend.
    CHLOGrunt* s = Make("EnemyGuard", c.side, [](HLOSpawnRecord& r) { r.behaviourMask = 0x200; });
    EXPECT_EQ(s->IsFriendly(), c.friendly) << c.split << c.noEnemies << c.side;
    EXPECT_EQ(s->IsEnemy(), !c.friendly) << c.split << c.noEnemies << c.side;
    EXPECT_EQ((s->unitFlags & UNITF_STAYS_PUT) != 0, !c.friendly) << c.split << c.noEnemies << c.side;
  }
  g_ViewportConfig.SplitScreen = savedSplit;
  g_ViewportConfig.NoEnemies = savedNoEnemies;
}

TEST_F(GruntTest, TheResetOfTransientStateClearsExactlyItsFlags) {
  CHLOGrunt* s = Make("EnemyGuard", 1);
  // Every bit starts set, so one cleared by mistake shows up as readily as one left standing.
  // Taking 0x080160CC from 0xFFFFFFFF gives 0xF7FE9F33, without 0x20 it is 0xF7FE9F13, and without
  // 0x40000 it is 0xF7FA9F13.
  s->unitFlags = 0xFFFFFFFFu;
  s->ladderIndex = 4;
  s->sweepStep = -4.5f;
  s->damageReserve = 20.0f;
  s->deathTime = 99;
  // The current and the base stance differ, so the check below can tell that the reset copies the
  // base one and does not just keep what was there.
  s->stance = STANCE_CRAWL;
  s->baseStance = STANCE_KNEEL;
  s->ResetTransientState();
  // 0x080160CC cleared, 0x2 set; the reset's later steps clear 0x20 and, by
  // entering the movement state, 0x40000 (its animation not yet finished).
  EXPECT_EQ(s->unitFlags, 0xF7FA9F13u);
  EXPECT_EQ(s->ladderIndex, -1);
  EXPECT_EQ(s->sweepStep, 9.0f);
  EXPECT_EQ(s->damageReserve, 0.0f);
  EXPECT_EQ(s->deathTime, 0u);
  EXPECT_EQ(s->stance, STANCE_KNEEL) << "the base stance";
  EXPECT_EQ(s->movementState, MS_STAND_IDLE);
  EXPECT_EQ(s->upperBodyState, UB_LOWERED);
}

TEST_F(GruntTest, TwoHundredSoldiersAreMadeAndDeletedWithoutKeepingABlock) {
  // The boxes this world without ground gives are not kept (their texts
  // would be counted).
  SetMessageBoxHook([](HWND, const char*, const char*, UINT, void*) { return IDOK; }, nullptr);
  // Makes 200 soldiers and deletes them with what they carry (objects of
  // their own).
  auto round = [this] {
    // The two kinds alternate and the sides run from 0 to 3, so even turns make a SquadHeavy of
    // side 0 or 2 and odd ones an EnemyGuard of side 1 or 3.
    std::vector<CHLO*> made;
    for (int i = 0; i < 200; ++i) made.push_back(Make(i % 2 ? "EnemyGuard" : "SquadHeavy", i % 4));
    // Deleting a soldier does not delete what he carries, so the items are gathered while his
    // inventory can still be read and are deleted after the soldiers.
    std::vector<CHLO*> carried;
    for (CHLO* o : made) {
      if (o == nullptr) continue;
      for (int i = 0; i < kStatsItemSlots; ++i)
        if (CInventoryItem* item = static_cast<CHLOGrunt*>(o)->inventory[i]) carried.push_back(item);
    }
    const bool allMade = std::find(made.begin(), made.end(), nullptr) == made.end();
    for (CHLO* o : made) manager_->DeleteObject(o);
    for (CHLO* o : carried) manager_->DeleteObject(o);
    return allMade && !carried.empty();
  };
  // The first round takes the first-use allocations (the records' bound
  // assets, the bookkeeping of this many objects at once).
  ASSERT_TRUE(round()) << "every soldier made, and the kinds carry weapons";
  // Taken after the first round, so that allocations made once and kept do not count as a loss.
  // The vectors of a round are freed when it returns and do not show in either reading.
  MemStatistics before{};
  MemGetStatistics(&before);
  ASSERT_TRUE(round());
  MemStatistics after{};
  MemGetStatistics(&after);
  // Both the number of blocks and the bytes must match: a block swapped for one of another size
  // would pass a comparison of the count alone.
  EXPECT_EQ(after.totalAllocUnitCount, before.totalAllocUnitCount);
  EXPECT_EQ(after.totalReportedMemory, before.totalReportedMemory);
}

// --- States -----------------------------------------------------------------------------

TEST_F(GruntTest, ARequestFollowsItsCellAndARefusedOneChangesNothing) {
  CHLOGrunt* s = Make("EnemyGuard", 1);
  // The answer is 1 when the rule table has a cell for this event in this state, and 0 when it has
  // none or the event lies outside the table. MOVEMENT_EVENT_COUNT is the first number past the
  // end, so it guards the upper bound exactly.
  const struct {
    int from, event, answer, to;
  } cases[] = {
      {MS_PRONE, ME_SALUTE, 0, MS_PRONE},          {MS_STAND_IDLE, ME_SALUTE, 1, MS_SALUTE},
      {MS_STAND, ME_STANCE_CRAWL, 1, MS_GOING_PRONE}, {MS_DEAD, ME_WALK, 0, MS_DEAD},
      {MS_STAND, -1, 0, MS_STAND},                  {MS_STAND, MOVEMENT_EVENT_COUNT, 0, MS_STAND},
      {MS_STAND, 100000, 0, MS_STAND},
  };
  for (const auto& c : cases) {
    // The starting state is forced directly, without asking the rules, so a row can begin in a
    // state that no request from the previous row's end would reach.
    s->SetMovementState(c.from);
    EXPECT_EQ(s->RequestState(c.event), c.answer) << kMovementStateNames[c.from] << " event " << c.event;
    EXPECT_EQ(s->movementState, c.to);
  }
}

TEST_F(GruntTest, InANetworkGameASoldierGoingDownCriesOutOnceAndAClientRemembersItUntilHeGetsUp) {
  CHLOGrunt* s = Make("EnemyGuard", 1);
  ASSERT_NE(s, nullptr);
  // Counts event 78 over the whole log, so each step states the running total and not the cries of
  // that step alone.
  const auto cries = [&] {
    int n = 0;
    for (const SoundPlayRecord& r : sound_->PlayLog()) n += r.event == 78 ? 1 : 0;
    return n;
  };
  struct Step {
    int state;
    int cries;  // cries heard so far
  };
  struct Case {
    const char* what;
    int role;
    std::vector<Step> steps;
  };
  // For a client only a recovery state clears the memory, and merely standing does not: in the
  // third case the fall to the right after MS_STAND stays at 1, and the fall forward after
  // MS_RECOVER_RIGHT makes it 2. The host keeps no such memory and counts 1, 2, 3.
  const Case cases[] = {
      {"single player: the death states say nothing here", 0,
       {{MS_DEATH_BACK, 0}, {MS_RECOVER_BACK, 0}, {MS_DEATH_LEFT, 0}}},
      {"the host cries at each fall", 1,
       {{MS_DEATH_BACK, 1}, {MS_DEATH_FORWARD, 2}, {MS_DEATH_RIGHT, 3}}},
      {"a client cries once until the soldier recovers", 2,
       {{MS_DEATH_BACK, 1}, {MS_DEATH_FORWARD, 1}, {MS_DEATH_LEFT, 1}, {MS_STAND, 1}, {MS_DEATH_RIGHT, 1},
        {MS_RECOVER_RIGHT, 1}, {MS_DEATH_FORWARD, 2}, {MS_RECOVER_LEFT, 2}, {MS_DEATH_LEFT, 3}}},
  };
  // The clock stands still through all the cases, so what limits the cries is the order of states
  // and not the time between them.
  SetTime(5000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MPSetTestRole(c.role);
    // The recovery wipes out a fall remembered from the case before, and standing gives a neutral
    // start. Both come before the log is started, so nothing they sound is counted.
    s->SetMovementState(MS_RECOVER_FORWARD);
    s->SetMovementState(MS_STAND);
    // The expected totals begin anew in each case, so they depend on this call starting an empty
    // log.
    sound_->SetPlayLog(true);
    for (const Step& step : c.steps) {
      s->SetMovementState(step.state);
      EXPECT_EQ(cries(), step.cries) << kMovementStateNames[step.state];
    }
    MPSetTestRole(0);
  }
}

TEST_F(GruntTest, TheMovementStepChainsTransitionsInRisingEventOrder) {
  CHLOGrunt* s = Make("SquadRifleman", 0);
  s->stance = STANCE_KNEEL;
  s->SetMovementState(MS_GOING_PRONE);
  // This has to follow SetMovementState, because entering a state clears the flag. Set earlier it
  // would be lost, and the step would leave him going prone.
  s->unitFlags |= UNITF_ANIM_FINISHED;  // going prone has played out
  CVector3 position{}, rotation{};
  s->StepMovementState(&position, &rotation);
  // Event 1 (animation finished) takes it to PRONE; event 82 (stance kneel)
  // then from PRONE to KNEEL, in the same frame.
  EXPECT_EQ(s->movementState, MS_KNEEL);
  // Nothing further fires from a stance the soldier already has.
  s->StepMovementState(&position, &rotation);
  EXPECT_EQ(s->movementState, MS_KNEEL);
}

// Other transitions let the step go on to later events in the same frame, but this one ends it.
// That is why he is seen standing although his stance asks for kneeling, and only the second step
// brings him to MS_KNEEL. The move itself takes him from y 50 to 243.1 and from z -20 to 100.1.
TEST_F(GruntTest, StepingOffTheLadderTopMovesTheSoldierAndEndsTheFramesWalk) {
  CHLOGrunt* s = Make("SquadRifleman", 0);
  s->stance = STANCE_KNEEL;  // would take it on to KNEEL if the walk went on
  s->SetMovementState(MS_LADDER_DISMOUNT_TOP);
  s->unitFlags |= UNITF_ANIM_FINISHED;
  CVector3 position{100.0f, 50.0f, -20.0f}, rotation{};
  s->StepMovementState(&position, &rotation);
  EXPECT_EQ(s->movementState, MS_STAND);
  EXPECT_FLOAT_EQ(position.x, 100.0f);
  EXPECT_FLOAT_EQ(position.y, 50.0f + 193.1f);
  EXPECT_FLOAT_EQ(position.z, -20.0f + 120.1f) << "forward along a heading of 0";
  // The reference position has to move along with the position handed in; otherwise the two would
  // be 193.1 apart in height after the dismount.
  EXPECT_EQ(s->referencePosition.y, position.y);
  s->StepMovementState(&position, &rotation);
  EXPECT_EQ(s->movementState, MS_KNEEL) << "the next frame goes on";
}

TEST_F(GruntTest, TheArmsFollowTheirRulesOnlyWhileTheBodyLeavesThemFree) {
  CHLOGrunt* s = Make("EnemyGuard", 1);
  s->SetMovementState(MS_SALUTE);
  // Checks the premise: if the salute's row left the arms free, the refusal below would no longer
  // be due to the body.
  ASSERT_TRUE(MovementStateRowOf(MS_SALUTE).NoWeapon);
  EXPECT_EQ(s->RequestUpperBodyState(UE_AIM), 0);
  EXPECT_EQ(s->upperBodyState, UB_LOWERED);
  s->SetMovementState(MS_STAND);
  EXPECT_EQ(s->RequestUpperBodyState(UE_AIM), 1);
  EXPECT_EQ(s->upperBodyState, UB_AIMING);
  // A refusal here means only that the table has no cell for the event, and the arms keep aiming.
  // The two out-of-range events after it are refused the same way.
  EXPECT_EQ(s->RequestUpperBodyState(UE_AIM), 0) << "no cell for aiming again";
  EXPECT_EQ(s->RequestUpperBodyState(-1), 0);
  EXPECT_EQ(s->RequestUpperBodyState(UPPER_BODY_EVENT_COUNT), 0);
  EXPECT_EQ(s->upperBodyState, UB_AIMING);
}

// The radio call of the upper-body step (event 23) on a table that allows
// it from the lowered arms: only with something in hand, never lying, and
// at most once in ten seconds; the item sounds it at the soldier, heard to
// 1000.
TEST_F(GruntTest, TheRadioCallNeedsAnItemInHandAndTenSecondsAndIsNotMadeLying) {
  ASSERT_NE(g_UpperBodyRules, nullptr);
  // The loaded table with the call allowed from the lowered arms, standing
  // and lying (the lying soldier's arms go to the prone ones first).
  struct CallRules {
    // Members are initialised in the order they are declared, so both the pointer and the copy are
    // taken from the loaded table before the constructor body redirects the global.
    RuleTable* loaded = g_UpperBodyRules;
    RuleTable calls = *g_UpperBodyRules;
    CallRules() {
      for (int from : {UB_LOWERED, UB_LOWERED_PRONE})
        calls.Cells[static_cast<std::size_t>(UE_RADIO_CALL * calls.StateCount + from)] = UB_ITEM_USE;
      // From here on the soldiers follow the changed copy. The cell to change was found as event
      // times the number of states plus the state, so a row of the table belongs to an event.
      g_UpperBodyRules = &calls;
    }
    // Runs on every way out of the test, including the early return of a failed ASSERT, so the
    // global is never left pointing at a local that is gone.
    ~CallRules() { g_UpperBodyRules = loaded; }
  } rules;
  CHLOGrunt* s = Make("EnemyGuard", 1);
  ASSERT_NE(s, nullptr);
  s->unitFlags &= ~UNITF_FIRE_AT_WILL;  // its arms stay lowered
  sound_->SetPlayLog(true);
  // The rows build on one another through the time of the last call. The first call is at 20000;
  // at 30000 exactly 10000 ms have passed, which is not yet enough, and at 30001 the limit is
  // exceeded. A refused call must leave the time as it was.
  const struct {
    const char* what;
    bool item;
    int movementState;
    std::uint32_t at;
    bool wantCall;
    int wantState;
  } cases[] = {
      {"nothing in hand", false, MS_STAND, 20000, false, UB_LOWERED},
      {"lying", true, MS_PRONE, 20000, false, UB_LOWERED_PRONE},
      {"first call", true, MS_STAND, 20000, true, UB_ITEM_USE},
      {"ten seconds later", true, MS_STAND, 30000, false, UB_LOWERED},
      {"past ten seconds", true, MS_STAND, 30001, true, UB_ITEM_USE},
  };
  CInventoryItem* rifle = s->CreateInventoryItem(FindStats("Rifle", STATS_WEAPON), 1);
  ASSERT_NE(rifle, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.item) s->SelectItem(rifle, true);
    else s->itemInHand = nullptr;  // the hands empty
    ASSERT_EQ(s->itemInHand != nullptr, c.item);
    s->SetMovementState(c.movementState);
    // Written directly after the movement state so that each row starts from the same arms,
    // whatever the previous row left. For the lying row it is then the step that moves them on to
    // the prone ones.
    s->upperBodyState = UB_LOWERED;
    const std::uint32_t before = s->lastRadioCallTime;
    // Only sounds logged from here on belong to this step; an earlier row's call is still in the
    // log and must not be taken for a new one.
    const std::size_t plays = sound_->PlayLog().size();
    SetTime(c.at);
    s->StepUpperBodyState();
    EXPECT_EQ(s->upperBodyState, c.wantState);
    EXPECT_EQ(s->lastRadioCallTime, c.wantCall ? c.at : before);
    const SoundPlayRecord* call = nullptr;
    for (std::size_t i = plays; i < sound_->PlayLog().size(); ++i)
      if (sound_->PlayLog()[i].event == 23) call = &sound_->PlayLog()[i];
    ASSERT_EQ(call != nullptr, c.wantCall);
    if (call != nullptr) {
      // The sound comes from the item's own bank, though it is placed at the soldier.
      EXPECT_EQ(call->bank, rifle->soundBank);
      EXPECT_FLOAT_EQ(call->range, 1000.0f);
      EXPECT_FLOAT_EQ(call->position.x, s->GetPosition().x);
      EXPECT_FLOAT_EQ(call->position.z, s->GetPosition().z);
    }
  }
}

TEST_F(GruntTest, ACalmEnemyVariesItsIdleOnlyOnceItsTimeHasCome) {
  SetTime(20000);
  CHLOGrunt* s = Make("EnemyGuard", 1);
  ASSERT_EQ(s->stance, STANCE_WALK);
  // The constructor already draws the first time, 10 to 15 seconds ahead, so a new soldier does
  // not vary his idle at once.
  const std::uint32_t first = s->nextIdleTime;
  EXPECT_GE(first, 20000u + 10000u);
  EXPECT_LE(first, 20000u + 15000u);
  // The comparison is strict: at the drawn time itself nothing is due, one millisecond later it
  // is.
  SetTime(first);
  EXPECT_FALSE(s->IsIdleVariationDue()) << "not before its time";
  SetTime(first + 1);
  s->alertness = ALERT;
  EXPECT_FALSE(s->IsIdleVariationDue()) << "not when alert";
  s->alertness = SLEEPING;
  s->TryIdleVariation();
  EXPECT_TRUE(s->movementState == MS_IDLE_SCRATCH || s->movementState == MS_IDLE_SMOKE ||
              s->movementState == MS_IDLE_SNEEZE)
      << kMovementStateNames[s->movementState] << ": empty-handed variations";
  // The next time is drawn from the present clock and not from the old due time, hence the 1 ms in
  // both bounds.
  EXPECT_GE(s->nextIdleTime, first + 1 + 10000u);
  EXPECT_LE(s->nextIdleTime, first + 1 + 15000u);
  EXPECT_FALSE(s->IsIdleVariationDue());
}

// --- Animation lookup --------------------------------------------------------------------

int IndexOfPistolSlot(int slot) {
  // Turns a slot back into the movement index that yields it in the pistol set, because
  // GetAnimationSlot is asked by index. The first match counts; -1 means the set does not hold the
  // slot.
  for (int i = 0; i < MOVE_ANIM_COUNT; ++i)
    if (kAnimationSets[ANIMSET_PISTOL][i] == slot) return i;
  return -1;
}

TEST_F(GruntTest, TheSlotOfAMovementAnimationFollowsAlertnessWoundsAndTheKnife) {
  CHLOGrunt* s = Make("EnemyGuard", 1);
  s->SelectItem(nullptr, true);  // empty hands take the pistol set
  const float most = s->GetMaxHealth();
  ASSERT_GT(most, 0.0f);
  const std::uint16_t* pistol = kAnimationSets[ANIMSET_PISTOL];
  // Calm: the alert stance and walk become the calm ones.
  s->alertness = SLEEPING;
  EXPECT_EQ(s->GetAnimationSlot(MA_ALERT_STANCE), pistol[MA_CALM_STANCE]);
  EXPECT_EQ(s->GetAnimationSlot(MA_ALERT_WALK), pistol[MA_CALM_WALK]);
  // Alarmed, or aware of a target: the calm walk becomes the alert one.
  s->alertness = ALARMED;
  EXPECT_EQ(s->GetAnimationSlot(MA_CALM_WALK), pistol[MA_ALERT_WALK]);
  EXPECT_EQ(s->GetAnimationSlot(MA_ALERT_STANCE), pistol[MA_ALERT_STANCE]);
  s->alertness = PASSIVE;
  CHLOGrunt* target = Make("SquadRifleman", 0);
  // He stays merely passive, so the alert walk below is due to the target alone. An entry other
  // than the first is used to show that a target anywhere in the list need not stand at its head.
  s->awareness[2].Target = target;
  EXPECT_EQ(s->GetAnimationSlot(MA_CALM_WALK), pistol[MA_ALERT_WALK]);
  s->awareness[2].Target = nullptr;
  // Below 30% of its maximum health it limps.
  s->health = 0.29f * most;
  EXPECT_EQ(s->GetAnimationSlot(MA_RUN), pistol[MA_LIMPING_RUN]);
  // The limit is strict: at 0.29 of his maximum he limps, at 0.3 he still runs normally.
  s->health = 0.3f * most;
  EXPECT_EQ(s->GetAnimationSlot(MA_RUN), pistol[MA_RUN]);
  // Out-of-range indices take the alert stance.
  s->alertness = ALARMED;
  // He was alarmed first because a calm soldier's alert stance turns into the calm one, which
  // could hide the fallback being checked here. Both ends of the range are tried.
  EXPECT_EQ(s->GetAnimationSlot(MOVE_ANIM_COUNT), pistol[MA_ALERT_STANCE]);
  EXPECT_EQ(s->GetAnimationSlot(-3), pistol[MA_ALERT_STANCE]);
  // The knife's walks replace the pistol set's: slots 2, 7, 10, 13 become
  // 217, 220, 219, 218.
  s->knifeInHand = true;
  const std::pair<int, int> knife[] = {{2, 217}, {7, 220}, {10, 219}, {13, 218}};
  for (auto [from, to] : knife) {
    // A slot missing from the pistol set would give -1, which GetAnimationSlot answers with the
    // alert stance, so the index is asserted before it is used.
    const int index = IndexOfPistolSlot(from);
    ASSERT_GE(index, 0) << from;
    EXPECT_EQ(s->GetAnimationSlot(index), to) << kAnimSlotNames[from];
  }
  s->knifeInHand = false;
  EXPECT_EQ(s->GetAnimationSlot(IndexOfPistolSlot(2)), 2);
}

TEST_F(GruntTest, AMissingWeaponAnimationIsToldOncePerRecordAndNeverInABoxInANetworkGame) {
  // The records are zeroed, so every animation is missing from them and each lookup below returns
  // null. What the test counts is only how often that is told.
  WeaponStats rifle{};
  WeaponStats pistol{};
  boxes_.clear();
  // The count goes up once for each new pair of record and animation: asking twice for the rifle's
  // 0 gives 1 box, the rifle's 5 makes 2 and the pistol's 0 makes 3.
  EXPECT_EQ(GetWeaponAnimation(&rifle, 0), nullptr);
  EXPECT_EQ(GetWeaponAnimation(&rifle, 0), nullptr);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("Weapon: required anim (aim) missing!"), std::string::npos);
  EXPECT_EQ(GetWeaponAnimation(&rifle, 5), nullptr);
  EXPECT_EQ(GetWeaponAnimation(&pistol, 0), nullptr);
  EXPECT_EQ(Boxes().size(), 3u) << "another animation, another record";
  MPSetTestRole(1);
  WeaponStats knife{};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(GetWeaponAnimation(&knife, i), nullptr);
  EXPECT_EQ(Boxes().size(), 3u) << "a network game is never held up by a box";
  MPSetTestRole(0);
  ResetWeaponAnimationReports();
  EXPECT_EQ(GetWeaponAnimation(&rifle, 0), nullptr);
  EXPECT_EQ(Boxes().size(), 4u) << "a new level tells again";
  // An index past the last animation, 5, and a null record return null without a report, so the
  // count stays at 4.
  EXPECT_EQ(GetWeaponAnimation(&rifle, 6), nullptr);
  EXPECT_EQ(GetWeaponAnimation(nullptr, 0), nullptr);
  EXPECT_EQ(Boxes().size(), 4u);
  // What has been told is remembered outside the test, so it is cleared for the tests that follow.
  ResetWeaponAnimationReports();
}

// --- Stance -------------------------------------------------------------------------------

struct ProbeLog {
  int calls = 0;
  // Stays at -1 until the probe is called, which is the mode the table expects in rows without a
  // call.
  int mode = -1;
  bool blocked = false;
};
// The probe is a plain function without a context argument, so it finds the current log through
// this pointer, which must be set before any stance setter can call it.
ProbeLog* g_probe = nullptr;
// Returns true when the head room is blocked, which makes the setter refuse the change.
bool Probe(CHLOGrunt*, int mode) {
  ++g_probe->calls;
  g_probe->mode = mode;
  return g_probe->blocked;
}

TEST_F(GruntTest, TheThreeStanceSettersAskForHeadRoomWhereTheirRulesSay) {
  enum Setter { SET, APPLY, REQUEST };
  // Columns after the setter: side, stance before, stance asked for, whether to probe, the probe's
  // reply, the crawl switch, then the expected answer, number of probe calls and mode. Rows that
  // expect no call still have the probe say blocked, so a stray call would also spoil the answer.
  const struct {
    Setter setter;
    int side, from, to, probe;
    bool blocked;
    int crawl, answer, calls, mode;
  } cases[] = {
      // SetStance: friends rising from low with the probe on are checked (mode 1).
      {SET, 0, STANCE_KNEEL, STANCE_WALK, 1, true, 1, 0, 1, 1},
      {SET, 0, STANCE_CRAWL, STANCE_RUN, 1, false, 1, 1, 1, 1},
      {SET, 0, STANCE_KNEEL, STANCE_WALK, 0, true, 1, 1, 0, -1},
      {SET, 1, STANCE_KNEEL, STANCE_WALK, 1, true, 1, 1, 0, -1},   // enemies are not checked
      {SET, 0, STANCE_CRAWL, STANCE_KNEEL, 1, true, 1, 1, 0, -1},  // kneeling is not rising
      {SET, 0, STANCE_WALK, STANCE_CRAWL, 1, true, 0, 0, 0, -1},   // crawling switched off
      {SET, 0, STANCE_WALK, STANCE_WALK, 1, true, 0, 1, 0, -1},    // already so
      // ApplyStance: friends only, and no crawl switch.
      {APPLY, 0, STANCE_KNEEL, STANCE_RUN, 1, true, 1, 0, 1, 1},
      {APPLY, 0, STANCE_WALK, STANCE_RUN, 1, true, 1, 1, 0, -1},
      {APPLY, 0, STANCE_WALK, STANCE_CRAWL, 1, true, 0, 1, 0, -1},
      {APPLY, 0, STANCE_KNEEL, STANCE_CRAWL, 0, true, 1, 1, 0, -1},
      {APPLY, 1, STANCE_CRAWL, STANCE_WALK, 1, true, 1, 1, 0, -1},
      // RequestStance: anyone; mode 1 from kneeling, 0 from crawling; kneel
      // and kneel-run count as rising.
      {REQUEST, 1, STANCE_KNEEL, STANCE_WALK, 1, true, 1, 0, 1, 1},
      {REQUEST, 1, STANCE_CRAWL, STANCE_KNEEL, 1, true, 1, 0, 1, 0},
      {REQUEST, 0, STANCE_CRAWL, STANCE_KNEEL_RUN, 1, false, 1, 1, 1, 0},
      {REQUEST, 0, STANCE_KNEEL, STANCE_CRAWL, 1, true, 1, 1, 0, -1},
      {REQUEST, 0, STANCE_KNEEL, STANCE_CRAWL, 1, true, 0, 0, 0, -1},
  };
  ProbeLog log;
  g_probe = &log;
  SetHeadRoomProbe(Probe);
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(row++);
    // A fresh log for every row, so calls and mode speak of this row alone; the reply is filled in
    // before the setter can ask for it.
    log = ProbeLog{};
    log.blocked = c.blocked;
    CHLOGrunt* s = Make(c.side == 0 ? "SquadRifleman" : "EnemyGuard", c.side);
    SetCrawlAllowed(c.crawl);  // after the construction, which switches crawling on
    s->stance = c.from;
    // Cleared after the construction, so a flag found set later comes from the setter.
    s->stanceChanged = 0;
    const int answer = c.setter == SET ? s->SetStance(c.to, c.probe)
                       : c.setter == APPLY ? s->ApplyStance(c.to, c.probe)
                                           : s->RequestStance(c.to, c.probe);
    EXPECT_EQ(answer, c.answer);
    // A refusal must leave the old stance in place, not just answer 0.
    EXPECT_EQ(s->stance, c.answer == 1 ? c.to : c.from);
    EXPECT_EQ(log.calls, c.calls);
    EXPECT_EQ(log.mode, c.mode);
    if (c.answer == 1 && c.from != c.to) {
      EXPECT_EQ(s->stanceChanged, c.setter == REQUEST ? 0u : 1u) << "the request leaves the flag to the others";
    }
  }
  // The log is about to go out of scope, so the pointer to it is dropped. The probe function
  // itself is taken out by TearDown.
  g_probe = nullptr;
}

TEST_F(GruntTest, SetStanceStampsTheChangeAndDrawsAFollowersDelay) {
  SetTime(40000);
  CHLOGrunt* s = Make("EnemyGuard", 1);
  // The delay is random, so one draw would prove little. The two stances alternate, which makes
  // each of the 50 calls a real change and not a request for the stance he already has.
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(s->SetStance(i % 2 ? STANCE_RUN : STANCE_KNEEL, 0), 1);
    EXPECT_EQ(s->stanceChangeTime, 40000u);
    EXPECT_GE(s->stanceDelay, 200u);
    EXPECT_LE(s->stanceDelay, 800u);
  }
  // Marker values that SetStance would overwrite. ApplyStance must leave both alone, so it neither
  // restarts nor redraws a follower's delay.
  s->stanceChangeTime = 7;
  s->stanceDelay = 9;
  s->ApplyStance(STANCE_WALK, 0);
  EXPECT_EQ(s->stanceChangeTime, 7u);
  EXPECT_EQ(s->stanceDelay, 9u);
}

TEST_F(GruntTest, TheAIsStanceThinkFollowsTheOrderOfAnEnemyAndTheBaseStanceOfAFriend) {
  CHLOGrunt* enemy = Make("EnemyGuard", 1);
  // Kneeling is the base stance so that it can be told from the walking and running that some
  // orders call for.
  enemy->baseStance = STANCE_KNEEL;
  const struct {
    int order, action;
    bool target;
    int stance;
  } cases[] = {
      {FOLLOW_WAYPOINTS, ACTION_HOLD_POSITION, false, STANCE_KNEEL},
      {HOLD_POSITION, ACTION_HOLD_POSITION, false, STANCE_RUN},
      {HOLD_POSITION_AND_LOOK_FOR_TARGETS, ACTION_HOLD_POSITION, false, STANCE_RUN},
      {WANDER_RANDOMLY, ACTION_HOLD_POSITION, false, STANCE_WALK},
      {HUNT_ENEMY, ACTION_HOLD_POSITION, false, STANCE_RUN},
      {HUNT_ENEMY, ACTION_HOLD_POSITION, true, STANCE_KNEEL},  // the target within 800
      {RETURN_TO_WAYPOINTS, ACTION_HOLD_POSITION, false, STANCE_KNEEL},
      {LEGGING_IT, ACTION_FOLLOW_ROUTE, false, STANCE_RUN},
  };
  CHLOGrunt* target = Make("SquadRifleman", 0);
  for (const auto& c : cases) {
    enemy->order = c.order;
    enemy->action = c.action;
    // Both soldiers stand at the origin, so the target is at distance 0. It changes HUNT_ENEMY
    // from running to the base stance.
    enemy->currentTarget = c.target ? target : nullptr;
    // No row expects crawling, so a think that did nothing would fail every one of them.
    enemy->stance = STANCE_CRAWL;
    GruntStanceThink(enemy);
    EXPECT_EQ(enemy->stance, c.stance) << "order " << c.order;
  }
  enemy->currentTarget = nullptr;
  // Switched off: the AI's stance switch, a network game, a controlling player.
  enemy->order = HOLD_POSITION;
  // He is put back to crawling before the switches are tried, so any think that gets through would
  // be noticed. Each switch is restored before the next is tested, so that only one is holding the
  // think back.
  enemy->stance = STANCE_CRAWL;
  enemy->SetStanceAIEnabled(0);
  GruntStanceThink(enemy);
  EXPECT_EQ(enemy->stance, STANCE_CRAWL);
  enemy->SetStanceAIEnabled(1);
  MPSetTestRole(1);
  GruntStanceThink(enemy);
  EXPECT_EQ(enemy->stance, STANCE_CRAWL);
  MPSetTestRole(0);

  CHLOGrunt* own = Make("SquadRifleman", 0);
  own->baseStance = STANCE_KNEEL;
  own->order = HOLD_POSITION;
  own->action = ACTION_HOLD_POSITION;
  GruntStanceThink(own);
  EXPECT_EQ(own->stance, STANCE_KNEEL);
  own->action = ACTION_FOLLOW_ROUTE;
  own->destinationMode = 1;
  // He stands at the origin, so z is the distance to go: at 349 he walks and at 351 he runs, which
  // puts the change between the two.
  own->destination = {0.0f, 0.0f, 349.0f};
  GruntStanceThink(own);
  EXPECT_EQ(own->stance, STANCE_WALK) << "near its destination";
  own->destination = {0.0f, 0.0f, 351.0f};
  GruntStanceThink(own);
  EXPECT_EQ(own->stance, STANCE_RUN);
  g_LocalPlayers.Add();
  own->player = g_LocalPlayers.Get(0);
  // The same action made him kneel further up, so keeping the run here is due to the player alone.
  own->action = ACTION_HOLD_POSITION;
  GruntStanceThink(own);
  EXPECT_EQ(own->stance, STANCE_RUN) << "a player's soldier keeps its stance";
  // Detached so that he holds no pointer to a player when TearDown empties the table.
  own->player = nullptr;
}

// --- Capabilities, speech, blink, mumble --------------------------------------------------

TEST_F(GruntTest, CapabilitiesAnswerTheirQuestions) {
  CHLOGrunt* enemy = Make("EnemyGuard", 1);
  CHLOGrunt* own = Make("SquadRifleman", 0);
  CHLOGrunt* prisoner = Make("Prisoner", 2);
  // Question 0 takes both parts: the same enemy no longer qualifies once he runs, and a friend
  // does not qualify at all.
  EXPECT_EQ(enemy->Can(0), 1) << "a calm walking enemy";
  enemy->stance = STANCE_RUN;
  EXPECT_EQ(enemy->Can(0), 0);
  EXPECT_EQ(own->Can(0), 0);
  EXPECT_EQ(own->Can(1), 0) << "no player";
  g_LocalPlayers.Add();
  own->player = g_LocalPlayers.Get(0);
  EXPECT_EQ(own->Can(1), 1);
  // Having a player is not enough for question 1: with the control handed to the AI the answer is
  // no again.
  own->player->ControlMode = CONTROL_AI;
  EXPECT_EQ(own->Can(1), 0);
  own->player = nullptr;
  EXPECT_EQ(enemy->Can(2), 1);
  EXPECT_EQ(enemy->Can(3), 0) << "alive";
  enemy->health = 0.0f;
  EXPECT_EQ(enemy->Can(2), 0);
  // Question 3 is asked with both the health at zero and the body in its dead state, while
  // question 2 already turns to no on the health alone.
  enemy->SetMovementState(MS_DEAD);
  EXPECT_EQ(enemy->Can(3), 1);
  EXPECT_EQ(enemy->Can(4), 1);
  EXPECT_EQ(own->Can(4), 0);
  enemy->SetMovementState(MS_PRESS_SWITCH);
  EXPECT_EQ(enemy->Can(14), 1);
  EXPECT_EQ(own->Can(14), 0);
  own->SetMovementState(MS_LADDER_STATIONARY);
  EXPECT_EQ(own->Can(15), 1);
  // He leaves the ladder before the arms are set to aim, because the movement state decides
  // whether the arms are free.
  own->SetMovementState(MS_STAND);
  own->SetUpperBodyState(UB_AIMING);
  EXPECT_EQ(own->Can(17), 1);
  own->unitFlags |= UNITF_STAYS_PUT;
  EXPECT_EQ(own->Can(12), 1);
  EXPECT_EQ(own->Can(19), 0) << "not in a vehicle";
  CInventoryItem* rifle = own->itemInHand;
  ASSERT_NE(rifle, nullptr) << "the squad rifleman is made with its rifle in hand";
  EXPECT_EQ(own->Can(18), 1) << "aiming with a rifle in hand";
  // The arms were last set to aiming, so the change of answer comes from the empty hand: question
  // 18 needs the item as well as the aim.
  own->SelectItem(nullptr, true);
  EXPECT_EQ(own->Can(18), 0) << "nothing in hand";
  for (int never : {9, 10, 11, 13, 16, 20, 21, -1}) EXPECT_EQ(own->Can(never), 0) << never;
  // The character type of the kind: soldiers (0) and prisoners of war (5)
  // answer 5; civilians 6; missile experts 7; emirs 8.
  EXPECT_EQ(prisoner->Can(5), 1);
  EXPECT_EQ(enemy->Can(5), 1);
  for (int c : {6, 7, 8}) {
    EXPECT_EQ(prisoner->Can(c), 0) << c;
    EXPECT_EQ(enemy->Can(c), 0) << c;
  }
  EXPECT_FALSE(prisoner->IsCivilian());
  EXPECT_EQ(prisoner->Can(4), 1) << "another side, not a civilian of type 1";
}

TEST_F(GruntTest, SpeechTakesTheQuietLineWhileHoldingFireAndIsPlacedForEnemies) {
  CHLOGrunt* own = Make("SquadRifleman", 0);
  CHLOGrunt* enemy = Make("EnemyGuard", 1);
  ASSERT_TRUE(own->IsHoldingFire());
  SetTime(5000);
  // After the line and its quiet alternative come four switches: only without a player, only while
  // alive, place the sound at the speaker, and force the quiet line. He is holding fire, so 200 is
  // spoken, heard to 200 units where a normal line reaches 500.
  own->Speak(100, 200, 0, 0, 0, 0);
  ASSERT_NE(LastPlay(), nullptr);
  EXPECT_EQ(LastPlay()->event, 200);
  EXPECT_EQ(LastPlay()->range, 200.0f);
  EXPECT_FALSE(LastPlay()->positional);
  EXPECT_EQ(LastPlay()->tag, 0u);
  EXPECT_EQ(own->talkingTime, 5000u);
  own->unitFlags &= ~UNITF_HOLDING_FIRE;
  own->Speak(100, 200, 0, 1, 1, 0);
  EXPECT_EQ(LastPlay()->event, 100);
  EXPECT_EQ(LastPlay()->range, 500.0f);
  EXPECT_TRUE(LastPlay()->positional) << "asked for";
  EXPECT_EQ(LastPlay()->tag, own->SoundEmitterId) << "alive-only lines are tagged with the speaker";
  enemy->Speak(100, 200, 0, 0, 0, 0);
  EXPECT_EQ(LastPlay()->event, 100);
  EXPECT_TRUE(LastPlay()->positional) << "enemies are always placed";
  enemy->Speak(100, 200, 0, 0, 0, 1);
  EXPECT_EQ(LastPlay()->event, 200) << "forced";
  // Refused: the dead with alive-only, a player's soldier with player-only.
  const std::size_t count = sound_->PlayLog().size();
  enemy->health = 0.0f;
  enemy->Speak(100, 200, 0, 1, 0, 0);
  g_LocalPlayers.Add();
  own->player = g_LocalPlayers.Get(0);
  own->Speak(100, 200, 1, 0, 0, 0);
  // Detached again, so that the network part below hears a friend without a player.
  own->player = nullptr;
  EXPECT_EQ(sound_->PlayLog().size(), count);
  // In a network game a friend's line is spoken here too, placed at him.
  MPSetTestRole(1);
  // Read from him under the network role and not assumed, so the check holds whichever line that
  // role makes him choose.
  const bool quiet = own->IsHoldingFire();
  own->Speak(100, 200, 0, 0, 0, 0);
  MPSetTestRole(0);
  ASSERT_EQ(sound_->PlayLog().size(), count + 1);
  EXPECT_EQ(LastPlay()->event, quiet ? 200 : 100);
  EXPECT_TRUE(LastPlay()->positional) << "placed in a network game";
  EXPECT_EQ(LastPlay()->position.x, own->GetPosition().x);
  EXPECT_EQ(LastPlay()->position.z, own->GetPosition().z);
}

TEST_F(GruntTest, AnExchangeStreamsBothLinesAsOneWithoutASpeakerWhoIsStillTalking) {
  CHLOGrunt* own = Make("SquadRifleman", 0);
  CHLOGrunt* enemy = Make("EnemyGuard", 1);
  CHLOGrunt* third = Make("EnemyGuard", 1);
  SetTime(7000);
  // Each soldier has a normal and an alternative line. The log shows only the first speaker's line
  // for the stream, so the second soldier's part is seen through his playing voice and his talking
  // time.
  own->SayExchange(10, 11, enemy, 20, 21);
  // The stream starts with the first soldier's line; both soldiers' voices
  // count as playing while the stream runs (no device here: it runs on).
  ASSERT_NE(LastPlay(), nullptr);
  EXPECT_EQ(LastPlay()->kind, SPK_STREAM);
  EXPECT_EQ(LastPlay()->event, 11) << "holding fire: the alternative line";
  EXPECT_EQ(LastPlay()->tag, own->SoundEmitterId);
  EXPECT_FALSE(LastPlay()->positional);
  EXPECT_TRUE(sound_->IsSamplePlaying(own->SoundEmitterId));
  EXPECT_TRUE(sound_->IsSamplePlaying(enemy->SoundEmitterId));
  EXPECT_EQ(own->talkingTime, 7000u);
  EXPECT_EQ(enemy->talkingTime, 7000u);
  // While the first soldier still speaks only the second's line is streamed.
  SetTime(7500);
  // The first speaker is skipped, not queued: his talking time stays at 7000. The third soldier is
  // not holding fire and so uses his normal line, 30, in place of 31.
  own->SayExchange(10, 11, third, 30, 31);
  EXPECT_EQ(LastPlay()->kind, SPK_STREAM);
  EXPECT_EQ(LastPlay()->event, 30);
  EXPECT_EQ(LastPlay()->tag, third->SoundEmitterId);
  EXPECT_EQ(own->talkingTime, 7000u);
  EXPECT_EQ(third->talkingTime, 7500u);
  // With both speaking nothing is started.
  const std::size_t count = sound_->PlayLog().size();
  own->SayExchange(10, 11, enemy, 20, 21);
  EXPECT_EQ(sound_->PlayLog().size(), count);
  // Nor does a soldier whose voice plays speak a line.
  enemy->Speak(100, 100, 0, 0, 0, 0);
  EXPECT_EQ(sound_->PlayLog().size(), count);
}

TEST_F(GruntTest, ASpeakersEntryBlinksForThreeSecondsAfterItSpoke) {
  CHLOGrunt* s = Make("EnemyGuard", 1);
  EXPECT_EQ(s->GetTalkBlinkAlpha(), 0) << "never spoke";
  // The entry stays visible up to and including 3000 ms: 4800 - 1800 still shows it, 4801 - 1800
  // does not. The brightness in these rows follows the clock and not the time since he spoke:
  // bright in the first half of a second, as at 2000 and 3499, and dim in the second half, as at
  // 1800 and 3500.
  s->talkingTime = 1800;
  const struct {
    std::uint32_t now;
    int alpha;
  } cases[] = {{1800, 63}, {2000, 255}, {3400, 255}, {3499, 255}, {3500, 63}, {3800, 63}, {4800, 63}, {4801, 0}};
  for (const auto& c : cases) {
    SetTime(c.now);
    EXPECT_EQ(s->GetTalkBlinkAlpha(), c.alpha) << c.now;
  }
}

TEST_F(GruntTest, CalmEnemiesNearTheSquadMumbleAtLeastSixSecondsApart) {
  Make("SquadRifleman", 0);  // within reach: nothing has a place here but the origin
  CHLOGrunt* a = Make("EnemyGuard", 1);
  CHLOGrunt* b = Make("EnemyGuard", 1);
  ASSERT_EQ(a->order, FOLLOW_WAYPOINTS);
  for (CHLOGrunt* s : {a, b}) s->alertness = SLEEPING;
  // Both enemies add to one list, so the gaps checked below are between any two mumbles and not
  // between those of one soldier. Two in the same step would give a gap of 0 and fail.
  std::vector<std::uint32_t> times;
  // Two minutes in steps of 50 ms. With at most 12050 ms between mumbles, 120000 ms leave room for
  // at least nine.
  for (std::uint32_t now = 1000; now < 121000; now += 50) {
    SetTime(now);
    const std::size_t before = sound_->PlayLog().size();
    a->Mumble();
    b->Mumble();
    for (std::size_t i = before; i < sound_->PlayLog().size(); ++i) {
      EXPECT_EQ(sound_->PlayLog()[i].event, 2160) << "the sleeping line";
      times.push_back(now);
    }
  }
  ASSERT_GE(times.size(), 9u);
  for (std::size_t i = 1; i < times.size(); ++i) {
    EXPECT_GT(times[i] - times[i - 1], 6000u);
    // Twelve seconds plus one step of the loop, since a mumble that falls due between two steps is
    // only heard at the next.
    EXPECT_LE(times[i] - times[i - 1], 12050u);
  }
  // Awake, the other line; alert, alarmed, or with a target, none.
  a->alertness = PASSIVE;
  // Long past the last mumble, so the shared pause cannot be what decides here.
  SetTime(200000);
  a->Mumble();
  ASSERT_NE(LastPlay(), nullptr);
  EXPECT_EQ(LastPlay()->event, 2471);
  const std::size_t count = sound_->PlayLog().size();
  for (int alertness : {ALERT, ALARMED}) {
    a->alertness = alertness;
    // Each alertness gets a time of its own, at least 20 seconds from the other, so the silence is
    // due to the alertness and not to a pause still running.
    SetTime(300000 + 20000 * alertness);
    a->Mumble();
  }
  EXPECT_EQ(sound_->PlayLog().size(), count);
}

TEST_F(GruntTest, TheDamageFlashLastsFiveHundredMillisecondsLessTheHitAndNeverBelowZero) {
  // Converted to whole milliseconds by truncation (500 - 450.00002 is 49.99998).
  const struct {
    float amount, most;
    int ms;
  } cases[] = {{0.0f, 100.0f, 500}, {10.0f, 100.0f, 425}, {60.0f, 100.0f, 49}, {66.0f, 100.0f, 4},
               {70.0f, 100.0f, 0},  {100.0f, 100.0f, 0},  {250.0f, 100.0f, 0}, {5.0f, 0.0f, 0}};
  // The rows fit 500 - 750 * amount / most: a hit of 10 out of 100 gives 425, 66 gives just under
  // 5 and so 4, and 70 would give -25 and is held at 0. A maximum of zero gives 0 as well, so no
  // division by it may reach the result.
  for (const auto& c : cases) EXPECT_EQ(DamageFlashDuration(c.amount, c.most), c.ms) << c.amount << "/" << c.most;

  // Static so that the lambda can reach it without a capture, and emptied because a static keeps
  // its entries if the test is run again in the same process.
  static std::vector<DamageFeedback> felt;
  felt.clear();
  SetDamageFeedbackSink([](const DamageFeedback& f) { felt.push_back(f); });
  CHLOGrunt* own = Make("SquadRifleman", 0);
  CHLOGrunt* other = Make("SquadSniper", 0);
  g_LocalPlayers.Add();
  // The soldier goes to the second player, so the 1 expected below shows that the owner was looked
  // up; the first player has been given no soldier.
  g_LocalPlayers.Add()->Soldier = own;
  other->PlayDamageFeedback(10.0f, nullptr);
  EXPECT_TRUE(felt.empty()) << "no player controls it";
  // A hit as large as his maximum health is the far end of the scale: the flash time is cut to 0
  // while the rumble is at its full strength of 1.
  own->PlayDamageFeedback(own->GetMaxHealth(), nullptr);
  ASSERT_EQ(felt.size(), 1u);
  EXPECT_EQ(felt[0].Player, 1);
  EXPECT_EQ(felt[0].FlashMs, 0) << "a full-health hit";
  EXPECT_EQ(felt[0].Red, 255);
  EXPECT_EQ(felt[0].Green, 0);
  EXPECT_EQ(felt[0].RumbleEffect, 16);
  EXPECT_EQ(felt[0].RumbleStrength, 1.0f);
}

}  // namespace
