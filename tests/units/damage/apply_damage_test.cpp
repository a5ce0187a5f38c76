// Damage application on soldiers made by the game's factory: the table of the
// twenty damage kinds, armour and its floor, difficulty, the struck quarter,
// the death reactions by weapon class, the statistics and level counters,
// and bad input that must change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "net/mp_layer.h"
#include "shell/stats/stats_names.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_types.h"
#include "units/damage/combat_statistics.h"
#include "units/damage/damage.h"
#include "units/items/inventory_item.h"
#include "control/players/local_player.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"
#include "world/sky/difficulty.h"

namespace {

// Strikes soldiers, and one vehicle, with ApplyDamage and compares what is left behind in three
// places: the target's and the attacker's own fields, the trace, and the level's statistics. The
// arguments are the blow's direction, the damage kind, the amount, the weapon class, the source
// and the weapon. The fixture hooks its trace and statistics into globals for the length of a test
// and makes sides 0 and 1 hostile. Targets that must survive get kBig health, far more than any
// blow here takes.
constexpr float kBig = 100000.0f;

class ApplyDamageTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    stats_.Clear();
    // The damage code counts into whatever this points to and GameStatisticCount reads it back, so
    // the counters start from zero in each test.
    g_CombatStatistics = &stats_;
    SetDamageTrace(&trace_);
    SetSidesHostile(0, 1, true);
    g_Difficulty = CDifficulty{};
    SetTime(20000);  // even: kind 19's chance reaction stays off
  }
  void TearDown() override {
    // The trace and the statistics are members of the fixture, so the globals must drop them
    // before it is destroyed.
    SetDamageTrace(nullptr);
    g_CombatStatistics = nullptr;
    g_Difficulty = CDifficulty{};
    UnitsTestWorld::TearDown();
  }
  // A soldier with plenty of health and the armour given.
  CHLOGrunt* Target(const char* kind, int side, std::uint16_t body = 0, std::uint16_t head = 0, float health = kBig) {
    CHLOGrunt* s = MakeSoldier(kind, side);
    EXPECT_NE(s, nullptr);
    if (s == nullptr) return nullptr;
    // The factory's health and armour are overwritten, so the expected amounts follow from the
    // test's numbers and not from the stats of the soldier kind.
    s->health = health;
    s->bodyArmour = body;
    s->headArmour = head;
    return s;
  }

  CCombatStatistics stats_;
  // Taken reads -1 when a call ended before an amount was worked out, and 0 when the amount came
  // to nothing; the tests rely on the difference.
  DamageTrace trace_;
};

// Each blow is 100 points. Kind 15 doubles it and body armour takes 30, leaving 170. Kind 19 makes
// it 400, from which head armour 390 would leave 10; the floor of 15 % of 400 is higher, so 60 is
// taken. Kind 0 passes the armour and takes the full 100.
TEST_F(ApplyDamageTest, EveryKindScalesBleedsArmoursCountsAndPushesByItsRow) {
  // Body armour 30 (A), head armour 390 (B): the head kinds fall to the 15 % floor.
  const struct {
    int kind;
    float taken;
    int blood;
    bool pushes;
    int soldierHits, heavyHits;
  } rows[] = {
      {0, 100, 0, false, 1, 0},   {1, 100, 0, false, 0, 0},   {2, 100, 0, false, 0, 0},
      {3, 100, 6, false, 0, 0},   {4, 100, 6, false, 0, 0},   {5, 100, 9, false, 0, 0},
      {6, 100, 9, false, 0, 0},   {7, 100, 9, false, 0, 0},   {8, 100, 9, false, 0, 0},
      {9, 100, 9, false, 0, 0},   {10, 100, 9, false, 0, 0},  {11, 370, 12, true, 1, 0},
      {12, 370, 12, true, 1, 0},  {13, 170, 15, false, 1, 0}, {14, 170, 12, false, 1, 0},
      {15, 170, 12, true, 1, 0},  {16, 170, 12, true, 1, 0},  {17, 200, 12, true, 1, 0},
      {18, 60, 15, true, 0, 1},   {19, 60, 18, true, 0, 1},
  };
  CHLOGrunt* shooter = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(shooter, nullptr);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    CHLOGrunt* guard = Target("EnemyGuard", 1, 30, 390);
    ASSERT_NE(guard, nullptr);
    // The shooter is shared by all rows and his counters keep growing, so they are read before the
    // blow and compared by difference. The guard is new in each row, so his own count can be
    // checked as exactly 1.
    const std::uint32_t soldierHits = shooter->combatCounters[SOLDIER_COUNTER_SOLDIER_HITS];
    const std::uint32_t heavyHits = shooter->combatCounters[SOLDIER_COUNTER_HEAVY_HITS];
    const std::uint32_t hits = shooter->combatCounters[SOLDIER_COUNTER_HITS];
    guard->ApplyDamage(90.0f, r.kind, 100, WEAPON_ASSAULT_RIFLE, shooter, nullptr);
    EXPECT_FLOAT_EQ(trace_.Taken, r.taken);
    EXPECT_FLOAT_EQ(guard->health, kBig - r.taken);
    EXPECT_EQ(trace_.BloodParticles, r.blood);
    EXPECT_EQ(trace_.Pushed, r.pushes);
    EXPECT_EQ(shooter->combatCounters[SOLDIER_COUNTER_HITS], hits + 1);
    EXPECT_EQ(shooter->combatCounters[SOLDIER_COUNTER_SOLDIER_HITS] - soldierHits, std::uint32_t(r.soldierHits));
    EXPECT_EQ(shooter->combatCounters[SOLDIER_COUNTER_HEAVY_HITS] - heavyHits, std::uint32_t(r.heavyHits));
    EXPECT_EQ(guard->combatCounters[SOLDIER_COUNTER_HITS_TAKEN], 1u);
    EXPECT_EQ(guard->alertness, ALERT) << "a survivor is alerted";
  }
  // One hit for each of the twenty rows: kinds that leave the soldier and heavy counters alone
  // still count here.
  EXPECT_EQ(GameStatisticCount(STAT_ENEMY_HIT_BY_FRIENDLY_AI), 20u);
}

TEST_F(ApplyDamageTest, APushGoesAlongTheBlowRelativeToTheHeading) {
  // a = AngleDifference (direction, heading) = heading - direction, brought
  // into -180..180; the push is (3 cos a, 0, 3 sin a).  The guard faces
  // heading 0.
  const struct {
    float direction;
    float x, z;
  } cases[] = {
      {0.0f, 3.0f, 0.0f},     // a = 0
      {90.0f, 0.0f, -3.0f},   // a = -90
      {180.0f, -3.0f, 0.0f},  // a = -180
      {270.0f, 0.0f, 3.0f},   // a = -270, that is 90
      {45.0f, 2.1213203f, -2.1213203f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction);
    CHLOGrunt* guard = Target("EnemyGuard", 1);
    CVector3 rotation{};
    guard->GetRotation(rotation);
    // The expected pushes hold only for a soldier facing heading 0, so this is checked before the
    // blow.
    ASSERT_EQ(rotation.y, 0.0f);
    // Kind 11 is one of those that push. The push has length 3 in every case, and no attacker is
    // needed for it.
    guard->ApplyDamage(c.direction, 11, 10, WEAPON_ASSAULT_RIFLE, nullptr, nullptr);
    ASSERT_TRUE(trace_.Pushed);
    EXPECT_NEAR(trace_.Push.x, c.x, 1e-4f);
    EXPECT_NEAR(trace_.Push.z, c.z, 1e-4f);
    EXPECT_EQ(trace_.Push.y, 0.0f);
  }
}

TEST_F(ApplyDamageTest, AnInvulnerableSoldierTakesNothingWhateverTheKind) {
  // Either flag is enough by itself, so each is tried on a fresh guard.
  for (std::uint32_t flag : {std::uint32_t(UNITF_INVULNERABLE), std::uint32_t(UNITF_INVULNERABLE_2)}) {
    for (int kind : {0, 11, 19}) {
      CHLOGrunt* guard = Target("EnemyGuard", 1, 0, 0, 50.0f);
      guard->unitFlags |= flag;
      guard->ApplyDamage(0.0f, kind, 1000, WEAPON_ASSAULT_RIFLE, nullptr, nullptr);
      // An amount of 0 here, not -1: the blow was worked through and came to nothing, unlike one
      // that is turned away.
      EXPECT_EQ(trace_.Taken, 0.0f) << kind;
      EXPECT_EQ(guard->health, 50.0f) << kind;
    }
  }
}

TEST_F(ApplyDamageTest, InANetworkGameTheHeavyKindsKillAndOnlyTheHostApplies) {
  MPSetTestRole(1);
  for (int kind = 0; kind < kDamageKindCount; ++kind) {
    CHLOGrunt* guard = Target("EnemyGuard", 1, 0, 0, 500.0f);
    guard->ApplyDamage(0.0f, kind, 10, WEAPON_ASSAULT_RIFLE, nullptr, nullptr);
    // These four kinds take the target's health plus one, 500 + 1 = 501, whatever the amount of
    // the blow. The others keep to their ordinary amounts, which stay below 100 for a blow of 10.
    const bool lethal = kind == 11 || kind == 12 || kind == 18 || kind == 19;
    if (lethal) {
      EXPECT_FLOAT_EQ(trace_.Taken, 501.0f) << kind;
    } else {
      EXPECT_LT(trace_.Taken, 100.0f) << kind;
    }
    EXPECT_EQ(guard->health <= 0.0f, lethal) << kind;
  }
  // From here the machine is a client. Kind 11 would kill on the host, so unchanged health shows
  // that nothing was applied.
  MPSetTestRole(2);
  CHLOGrunt* guard = Target("EnemyGuard", 1, 0, 0, 500.0f);
  guard->ApplyDamage(0.0f, 11, 10, WEAPON_ASSAULT_RIFLE, nullptr, nullptr);
  EXPECT_EQ(trace_.Taken, -1.0f) << "a client leaves damage to the host";
  EXPECT_EQ(guard->health, 500.0f);
}

// A friend of the local side hit in a network game raises the music's
// "friend hit" event on every machine, the client that leaves the damage
// itself to the host as well; a single-player game leaves it be, and so
// does a hit on a soldier of the other side.
TEST_F(ApplyDamageTest, AFriendHitInANetworkGameRaisesTheMusicOnHostAndClient) {
  const struct {
    const char* what;
    int role;  // 0 single player, 1 host, 2 client
    int side;
    bool raised;
  } cases[] = {{"single player, a friend", 0, 0, false},
               {"host, a friend", 1, 0, true},
               {"client, a friend", 2, 0, true},
               {"client, an enemy", 2, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MPSetTestRole(c.role);
    // The contribution of an earlier case would otherwise still be there and make a later one look
    // raised.
    sound_->MusicIntensity().Reset();
    CHLOGrunt* s = Target(c.side == 0 ? "SquadRifleman" : "EnemyGuard", c.side, 0, 0, 500.0f);
    ASSERT_NE(s, nullptr);
    // The case table speaks of friends by side, so this makes sure that the game sees the soldier
    // the same way.
    ASSERT_EQ(s->IsFriendly(), c.side == 0);
    s->ApplyDamage(0.0f, 0, 10, WEAPON_ASSAULT_RIFLE, nullptr, nullptr);
    EXPECT_EQ(sound_->MusicIntensity().GetContribution(2) > 0.0f, c.raised);
  }
  // Back to single player, so that the role does not reach the next test.
  MPSetTestRole(0);
}

// The angle d is direction - heading - 180, brought into the half circle either side of 0. For
// heading 90 and direction 270 it is 0, a blow from the front. Quarter 0 takes in -45 but not 45,
// which already belongs to quarter 1; the cases at 134, 135 and 225 hold those edges in place.
TEST_F(ApplyDamageTest, TheStruckQuarterFollowsTheBlowAroundTheBody) {
  const struct {
    float heading, direction;
    int quarter;
  } cases[] = {
      {0, 180, 0},    // from straight ahead: d = 0
      {0, 225, 1},    // d = 45 exactly
      {0, 0, 2},      // d = -180 (or 180): from behind
      {0, 134, 3},    // d = -46
      {0, 135, 0},    // d = -45
      {90, 270, 0},   // the heading counts
      {350, 180, 0},  // d = -10 across 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StruckQuarter(c.heading, c.direction), c.quarter) << c.heading << " " << c.direction;
  }
  // And through the damage itself (the soldier faces heading 0).
  CHLOGrunt* guard = Target("EnemyGuard", 1);
  guard->ApplyDamage(225.0f, 0, 1, WEAPON_ASSAULT_RIFLE, nullptr, nullptr);
  EXPECT_EQ(trace_.Quarter, 1);
}

TEST_F(ApplyDamageTest, KnifeAndFistHurtButCountNothing) {
  CHLOGrunt* shooter = MakeSoldier("SquadRifleman", 0);
  for (int cls : {WEAPON_COMBAT_KNIFE, WEAPON_FIST}) {
    CHLOGrunt* guard = Target("EnemyGuard", 1);
    guard->ApplyDamage(0.0f, 15, 10, cls, shooter, nullptr);
    // Kind 15 doubles the 10 points and there is no armour, so 20 are lost.
    EXPECT_FLOAT_EQ(guard->health, kBig - 20.0f) << cls;
    EXPECT_EQ(guard->combatCounters[SOLDIER_COUNTER_HITS_TAKEN], 0u) << cls;
  }
  for (std::uint32_t c : shooter->combatCounters) EXPECT_EQ(c, 0u);
  // Nor do they raise the level's counters (a squad rifleman's blows on a
  // guard would count in counter 4).
  for (int i = 0; i < kGameStatisticCount; ++i) EXPECT_EQ(GameStatisticCount(i), 0u) << "counter " << i;
  // A rifle round by the same hand does.
  Target("EnemyGuard", 1)->ApplyDamage(0.0f, 0, 10, WEAPON_ASSAULT_RIFLE, shooter, nullptr);
  // This shows that the zeros above come from the weapon class: the statistics do work for this
  // shooter and this kind of target.
  EXPECT_EQ(GameStatisticCount(STAT_ENEMY_HIT_BY_FRIENDLY_AI), 1u);
}

// A soldier's hits on soldiers of his own side are his friendly-fire count;
// hits on the enemy, on a vehicle or on himself, and a blade's, are not.
TEST_F(ApplyDamageTest, HitsOnOwnSideSoldiersAreCountedAsFriendlyFire) {
  CHLOGrunt* shooter = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(shooter, nullptr);
  const struct {
    const char* kind;
    int side;
    bool self;
    int weaponClass;
    std::uint32_t friendly;
  } cases[] = {
      {"SquadRifleman", 0, false, WEAPON_ASSAULT_RIFLE, 1}, {"EnemyGuard", 1, false, WEAPON_ASSAULT_RIFLE, 0},
      {"SquadRifleman", 0, true, WEAPON_ASSAULT_RIFLE, 0},  {"SquadRifleman", 0, false, WEAPON_COMBAT_KNIFE, 0},
      {"EnemyGuard", 0, false, WEAPON_SHOTGUN, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " side " << c.side << " self " << c.self << " class "
                                    << c.weaponClass);
    CHLOGrunt* target = c.self ? shooter : Target(c.kind, c.side);
    ASSERT_NE(target, nullptr);
    // When the shooter is his own target he did not come from Target and has only his factory
    // health, so it is raised here for every case.
    target->health = kBig;
    const std::uint32_t before = shooter->combatCounters[SOLDIER_COUNTER_FRIENDLY_HITS];
    // The EnemyGuard placed on side 0 counts as friendly fire, so it is the side that decides and
    // not the kind of soldier.
    target->ApplyDamage(0.0f, 0, 1, c.weaponClass, shooter, nullptr);
    EXPECT_EQ(shooter->combatCounters[SOLDIER_COUNTER_FRIENDLY_HITS] - before, c.friendly);
  }
}

TEST_F(ApplyDamageTest, AFriendTakesTheDifficultysFactorAndHalfOfKindNineteenAfterIt) {
  // The factors have to be set up before a level is chosen, since the amounts below depend on
  // them.
  g_Difficulty.SetLevelStartFactors();
  // The amounts are those before the skill adjustment. The levels 0, 1 and 2 scale 100 points by
  // 0.2, 0.7 and 1.3. Kind 19 first makes 400 of them, and a friend takes half: 400 * 1.3 / 2 =
  // 260 at level 2 and 400 * 0.2 / 2 = 40 at level 0.
  const struct {
    std::uint32_t level;
    int kind;
    float taken;
  } cases[] = {{0, 0, 20}, {1, 0, 70}, {2, 0, 130}, {2, 19, 260}, {0, 19, 40}};
  for (const auto& c : cases) {
    g_Difficulty.SetLevel(c.level);
    CHLOGrunt* friendSoldier = Target("SquadRifleman", 0);
    friendSoldier->ApplyDamage(0.0f, c.kind, 100, WEAPON_ASSAULT_RIFLE, nullptr, nullptr);
    // A friend's amount then takes its own skill adjustment (mode 1).
    EXPECT_NEAR(trace_.Taken, friendSoldier->GetSkillModifier(1, c.taken), 1e-3f) << c.level << " " << c.kind;
    // If the skill adjustment gave 0, the comparison above would hold for no damage at all; this
    // rules that out.
    EXPECT_GT(trace_.Taken, 0.0f);
  }
  // An enemy is not scaled by the difficulty.
  g_Difficulty.SetLevel(0);
  CHLOGrunt* guard = Target("EnemyGuard", 1);
  guard->ApplyDamage(0.0f, 0, 100, WEAPON_ASSAULT_RIFLE, nullptr, nullptr);
  EXPECT_FLOAT_EQ(trace_.Taken, 100.0f);
}

TEST_F(ApplyDamageTest, ADeathFallsByTheWeaponClassAndTheQuarterStruck) {
  // The row is the start of a group of four reactions, one for each quarter. Kind 19 goes to row
  // 20 and a soldier who stays put to row 16, both with a shotgun that would otherwise give row 8.
  const struct {
    int weaponClass, kind;
    bool staysPut;
    int row;
  } cases[] = {
      {WEAPON_SUB_MACHINE_GUN, 0, false, 12}, {WEAPON_MACHINE_GUN, 0, false, 12}, {WEAPON_SHOTGUN, 0, false, 8},
      {WEAPON_ASSAULT_RIFLE, 0, false, 4},    {WEAPON_PISTOL, 13, false, 4},      {WEAPON_SHOTGUN, 19, false, 20},
      {WEAPON_SHOTGUN, 0, true, 16},
  };
  // Indexed by row + quarter: a shotgun blow on quarter 1 reads entry 8 + 1 = 9, reaction 20.
  // Within a group the numbers do not rise with the quarter, so the order here matters. No case
  // reaches the first four entries.
  const int expected[24] = {-1, -1, -1, -1, 9, 12, 10, 11, 17, 20, 18, 19, 21, 24, 22, 23, 13, 16, 14, 15, 87, 90, 88, 89};
  // Directions giving quarters 0, 1, 2, 3 for a soldier facing heading 0.
  const float directions[4] = {180.0f, 225.0f, 0.0f, 90.0f};
  for (const auto& c : cases) {
    for (int q = 0; q < 4; ++q) {
      // With 1 point of health and a blow of 50 the guard dies at the first hit, and each pass
      // needs a new one.
      CHLOGrunt* guard = Target("EnemyGuard", 1, 0, 0, 1.0f);
      if (c.staysPut) guard->unitFlags |= UNITF_STAYS_PUT;
      guard->ApplyDamage(directions[q], c.kind, 50, c.weaponClass, nullptr, nullptr);
      EXPECT_LE(guard->health, 0.0f);
      EXPECT_EQ(trace_.Quarter, q);
      EXPECT_EQ(trace_.Row, c.row) << c.weaponClass;
      EXPECT_EQ(trace_.Reaction, expected[c.row + q]) << c.weaponClass << " quarter " << q;
    }
  }
  // Seven cases by four quarters, with each death counted once.
  EXPECT_EQ(GameStatisticCount(STAT_ENEMY_DIED), 28u);
}

TEST_F(ApplyDamageTest, TheLevelCountersTellWhoHitWhom) {
  CHLOGrunt* player = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* friendAI = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* enemyAI = MakeSoldier("EnemyGuard", 1);
  CLocalPlayer record;
  record.ControlMode = 0;  // steering: player-controlled
  // The record lives on this test's stack while the soldier stays until the world is taken down,
  // so the pointer is cleared at the end.
  player->player = &record;
  // Without this the player would be counted as a friendly AI and two of the cases would test the
  // wrong counter.
  ASSERT_NE(player->Can(1), 0);
  const struct {
    CHLOGrunt* attacker;
    bool friendlyTarget;
    int counter;
  } cases[] = {
      {enemyAI, false, STAT_ENEMY_HIT_BY_ENEMY_AI}, {player, false, STAT_ENEMY_HIT_BY_PLAYER},
      {friendAI, false, STAT_ENEMY_HIT_BY_FRIENDLY_AI}, {enemyAI, true, STAT_FRIEND_HIT_BY_ENEMY},
      {player, true, STAT_FRIEND_HIT_BY_PLAYER}, {friendAI, true, STAT_FRIEND_HIT_BY_FRIENDLY_AI},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the loop below can ask for 1 in the expected counter and 0 in
    // all the others.
    stats_.Clear();
    CHLOGrunt* target = Target(c.friendlyTarget ? "SquadRifleman" : "EnemyGuard", c.friendlyTarget ? 0 : 1);
    target->ApplyDamage(0.0f, 0, 1, WEAPON_ASSAULT_RIFLE, c.attacker, nullptr);
    for (int i = 0; i < kGameStatisticCount; ++i)
      EXPECT_EQ(GameStatisticCount(i), i == c.counter ? 1u : 0u) << "counter " << i << " case " << c.counter;
  }
  stats_.Clear();
  // Deaths are counted by the side of the dead, and they count even when no attacker is known.
  Target("SquadRifleman", 0, 0, 0, 1.0f)->ApplyDamage(0.0f, 0, 50, WEAPON_ASSAULT_RIFLE, nullptr, nullptr);
  Target("EnemyGuard", 1, 0, 0, 1.0f)->ApplyDamage(0.0f, 0, 50, WEAPON_ASSAULT_RIFLE, nullptr, nullptr);
  EXPECT_EQ(GameStatisticCount(STAT_FRIEND_DIED), 1u);
  EXPECT_EQ(GameStatisticCount(STAT_ENEMY_DIED), 1u);
  player->player = nullptr;
}

TEST_F(ApplyDamageTest, BadInputChangesNothing) {
  CHLOGrunt* shooter = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* guard = Target("EnemyGuard", 1, 0, 0, 80.0f);
  const std::int32_t alertness = guard->alertness;
  // Kinds run from 0 to 19, so -1 and 20 are the nearest misses on either side. The last two cases
  // pair a valid kind with a negative amount, which must not heal the guard.
  const struct {
    int kind, amount;
  } cases[] = {{-1, 10}, {20, 10}, {1000, 10}, {0, -1}, {11, -65536}};
  for (const auto& c : cases) {
    guard->ApplyDamage(0.0f, c.kind, c.amount, WEAPON_ASSAULT_RIFLE, shooter, nullptr);
    EXPECT_EQ(guard->health, 80.0f) << c.kind << " " << c.amount;
    EXPECT_EQ(trace_.Calls, 0) << "refused before anything was done";
  }
  for (std::uint32_t c : shooter->combatCounters) EXPECT_EQ(c, 0u);
  // A guard who survives a real hit is alerted, so unchanged alertness is part of having refused
  // the call.
  EXPECT_EQ(guard->alertness, alertness);
  // A source of another kind is no attacker, a weapon of another kind no weapon.
  CHLO* item = shooter->itemInHand;
  ASSERT_NE(item, nullptr) << "the shooter's rifle";
  // The blow itself is valid and takes 10 of the 80 points. Only the source and the weapon are
  // dropped, so nobody is credited and no attacker is remembered.
  guard->ApplyDamage(0.0f, 0, 10, WEAPON_ASSAULT_RIFLE, item, shooter);
  EXPECT_FLOAT_EQ(guard->health, 70.0f);
  for (std::uint32_t c : shooter->combatCounters) EXPECT_EQ(c, 0u);
  EXPECT_EQ(guard->lastAttacker, nullptr);
}

TEST_F(ApplyDamageTest, ADeadTargetOnlyBleeds) {
  CHLOGrunt* guard = Target("EnemyGuard", 1, 0, 0, 1.0f);
  guard->ApplyDamage(0.0f, 0, 50, WEAPON_ASSAULT_RIFLE, nullptr, nullptr);
  ASSERT_LE(guard->health, 0.0f);
  // The health he died with is kept as it is, possibly below zero, and a second blow must not
  // lower it further.
  const float after = guard->health;
  guard->ApplyDamage(0.0f, 13, 50, WEAPON_ASSAULT_RIFLE, nullptr, nullptr);
  EXPECT_EQ(guard->health, after);
  EXPECT_EQ(trace_.Taken, -1.0f);
  // The blood is that of kind 13 in the table of kinds, the same as for a living target.
  EXPECT_EQ(trace_.BloodParticles, 15);
}

// A vehicle stand-in answering 0.0 to slot 22, as the vehicle's own table does.
class ZeroFactorVehicle : public CUnit {
 public:
  // The base class is built from the record, and the kind is then set here so that the damage code
  // takes the object for a vehicle.
  explicit ZeroFactorVehicle(const HLOSpawnRecord& r) : CUnit(r, nullptr) { Kind = HLO_VEHICLE; }
  float GetSkillFactor(int) override { return 0.0f; }
};

// If the factor of 0 were applied, the blow would take nothing and the health would stay at 500.
// It must take the full 40 and leave 460.
TEST_F(ApplyDamageTest, AVehicleIsNotZeroedByItsSkillFactor) {
  HLOSpawnRecord record = SoldierRecord("EnemyGuard", 1);
  // The record is borrowed from a soldier to have its fields filled in, and only its kind is
  // changed.
  record.kind = HLO_VEHICLE;
  ZeroFactorVehicle vehicle(record);
  vehicle.health = 500.0f;
  vehicle.ApplyDamage(0.0f, 0, 40, WEAPON_ANTI_TANK, nullptr, nullptr);
  EXPECT_FLOAT_EQ(vehicle.health, 460.0f);
  EXPECT_EQ(trace_.Reaction, -1) << "only soldiers react";
}

}  // namespace
