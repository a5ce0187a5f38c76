// Combat in the units level, where soldiers stand where they are put: the
// grenade that leaves the hand at frame 9 and the warnings within 1000, the
// AI's grenade choice shared between two soldiers deciding in one frame and
// its safety margin, the armed charge found within 150, and the melee blow
// that misses at 100.5, deals kind-15 damage from the front and takes the
// victim down from behind; the demo charge on its remote mode, which waits
// for a detonator, and the detonator that sets off the charges of its side,
// by hand (a player holding both buttons) and by its use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "units/items/armed_charge_table.h"
#include "menus/screens/screen_manager.h"
#include "net/mp_layer.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_weapon_choice.h"
#include "units/units_level_fixture.h"
#include "shell/stats/stats_names.h"
#include "foundation/maths/angles.h"
#include "units/vehicle/vehicle.h"
#include "foundation/time/timer.h"
#include "world/effects/effect_pool.h"
#include "world/effects/effects_hooks.h"
#include "world/effects/explosions.h"
#include "world/effects/particle_pool.h"
#include "world/effects/sphere_events.h"
#include "world/engine.h"
#include "world/animation/anim_object.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"

namespace {

class UnitsLevelCombatTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    // A manager of its own that plays nothing but logs every request.
    savedSound_ = g_SoundManager;
    g_SoundManager = &sound_;
    sound_.SetPlayLog(true);
    g_ArmedChargeTable.Clear();
    ResetWeaponChoiceGlobals();
    SetGameTime(60000);
  }
  // The game clock at `ms` (the level starts it at 0).
  static void SetGameTime(std::uint32_t ms) {
    CTimer::State state;
    g_GameClock->SaveState(&state);
    state.gameTime = ms;
    state.running = 1;
    g_GameClock->RestoreState(state);
  }
  void TearDown() override {
    g_ArmedChargeTable.Clear();
    g_LocalPlayers.RemoveAll();
    for (CHLOGrunt* s : Soldiers()) s->player = nullptr;
    g_SoundManager = savedSound_;
    UnitsLevelTest::TearDown();
  }
  // Sets the victim so that its strike point lies `gap` from the striker's
  // reach point along z, facing `yaw` (the striker stands at the origin
  // facing +z).
  static void PlaceInFront(CHLOGrunt* striker, CHLOGrunt* victim, float gap, float yaw) {
    Put(victim, 0, 100.0f, yaw);
    CVector3 reach{}, point{};
    ASSERT_EQ(striker->GetJointPoint(19, &reach), 1);
    ASSERT_EQ(victim->GetJointPoint(victim->stance == STANCE_CRAWL ? 15 : 18, &point), 1);
    const float dxz = std::hypot(point.x - reach.x, point.z - reach.z);
    const float dy = point.y - reach.y;
    const float along = std::sqrt(std::max(gap * gap - dy * dy, 0.0f));
    Put(victim, 0, 100.0f + (along - dxz) * (point.z >= reach.z ? 1.0f : -1.0f), yaw);
    ASSERT_EQ(victim->GetJointPoint(victim->stance == STANCE_CRAWL ? 15 : 18, &point), 1);
    const float d = std::sqrt((point.x - reach.x) * (point.x - reach.x) + (point.y - reach.y) * (point.y - reach.y) +
                              (point.z - reach.z) * (point.z - reach.z));
    ASSERT_NEAR(d, gap, 0.05f);
  }
  // The squad's first soldier, a knife in hand, and the first guard, their
  // sides hostile; only these two in reach: the others stand far away.
  void KnifeAndVictim(CHLOGrunt** striker, CHLOGrunt** victim) {
    ASSERT_TRUE(loaded_);
    std::vector<CHLOGrunt*> squad = Soldiers(0);
    std::vector<CHLOGrunt*> guards = Soldiers(1);
    ASSERT_GE(squad.size(), 1u);
    ASSERT_GE(guards.size(), 1u);
    SetSidesHostile(0, 1, true);
    *striker = squad[0];
    *victim = guards[0];
    float x = 5000.0f;
    for (CHLOGrunt* o : Soldiers())
      if (o != *striker && o != *victim) Put(o, x += 500.0f, 5000.0f, 0);
    ASSERT_NE(Give(*striker, "Knife", 1), nullptr);
  }
  static CWeapon* Give(CHLOGrunt* s, const char* record, int count) {
    CWeapon* w = AsWeapon(s->CreateInventoryItem(FindStats(record, STATS_WEAPON), count));
    if (w != nullptr) s->SelectItem(w, true);
    return w;
  }
  // A charge of the demo record armed by the soldier in `mode` and lying at
  // (x, z), as a planting leaves it.
  static CWeapon* ArmedCharge(CHLOGrunt* planter, std::uint32_t mode, float x, float z) {
    CWeapon* charge = Give(planter, "C4", 1);
    if (charge == nullptr || !charge->SetFireMode(mode, false) || charge->Arm(planter) != 1) return nullptr;
    planter->SelectItem(nullptr, true);
    if (planter->RemoveItem(charge, true, true) != 1) return nullptr;
    CVector3 at = planter->GetPosition();
    at.x = x;
    at.z = z;
    charge->Instance->SetPosition(at, false);
    charge->SetGroundRoot(planter->GroundRoot);
    return charge;
  }
  static CInventoryItem* GiveDetonator(CHLOGrunt* s) {
    CInventoryItem* d = s->CreateInventoryItem(FindStats("Detonator", STATS_C4_DETONATOR), 1);
    if (d != nullptr) s->SelectItem(d, true);
    return d;
  }
  // The charges' explosions as a bound plug-in hears them.
  static int Exploded() { return static_cast<int>(std::count(codes_.begin(), codes_.end(), MEV_CHARGE_EXPLODED)); }
  static void Record(std::uint32_t code, std::uint32_t*, int) { codes_.push_back(code); }
  static std::vector<std::uint32_t> codes_;
  CSoundManager sound_;
  CSoundManager* savedSound_ = nullptr;
  static std::vector<std::uint32_t> Tags(int event) {
    std::vector<std::uint32_t> out;
    if (g_SoundManager == nullptr) return out;
    for (const SoundPlayRecord& p : g_SoundManager->PlayLog())
      if (p.event == event) out.push_back(p.tag);
    return out;
  }
};

std::vector<std::uint32_t> UnitsLevelCombatTest::codes_;

TEST_F(UnitsLevelCombatTest, TheGrenadeLeavesAtFrameNineAndWarnsTheMatesWithinAThousandNotThePlayer) {
  ASSERT_TRUE(loaded_);
  std::vector<CHLOGrunt*> squad = Soldiers(0);
  std::vector<CHLOGrunt*> guards = Soldiers(1);
  ASSERT_GE(squad.size(), 4u);
  ASSERT_GE(guards.size(), 1u);
  SetSidesHostile(0, 1, true);
  CHLOGrunt* thrower = guards[0];
  CHLOGrunt* playerSoldier = squad[0];
  CHLOGrunt* near = squad[1];
  CHLOGrunt* edge = squad[2];
  CHLOGrunt* dead = squad[3];
  Put(thrower, 0, 3000, 180);
  Put(playerSoldier, 0, 0, 0);
  Put(near, 999, 0, 0);
  Put(edge, 0, -1000, 0);
  Put(dead, 0, 500, 0);
  dead->health = 0.0f;
  CLocalPlayer* p = g_LocalPlayers.Add();
  playerSoldier->player = p;
  p->Soldier = playerSoldier;
  CWeapon* grenade = Give(thrower, "Grenade", 2);
  ASSERT_NE(grenade, nullptr);
  grenade->readyTime = 0;  // the AI's second before a grenade in hand is thrown
  const int before = grenade->quantity;
  thrower->currentTarget = playerSoldier;
  thrower->throwPending = 1;
  CAnimObject* anim = thrower->GetAnimObject();
  ASSERT_NE(anim, nullptr);
  anim->SetChannelFrame(1, 8.9f);
  ASSERT_FLOAT_EQ(anim->GetChannelFrame(1), 8.9f);
  thrower->ReleaseGrenade();
  EXPECT_EQ(grenade->quantity, before) << "not before frame 9";
  EXPECT_EQ(thrower->throwPending, 1u);
  anim->SetChannelFrame(1, 9.0f);
  ASSERT_GE(anim->GetChannelFrame(1), 9.0f);
  thrower->ReleaseGrenade();
  EXPECT_EQ(grenade->quantity, before - 1);
  EXPECT_EQ(thrower->throwPending, 0u);
  // Who spoke line 101 (each speaker stamps its talking time): only the
  // living mate strictly within 1000 of the player's soldier.
  EXPECT_EQ(Tags(101).size(), 1u);
  const std::uint32_t now = UnitGameTime();
  EXPECT_EQ(near->talkingTime, now);
  EXPECT_NE(edge->talkingTime, now);
  EXPECT_NE(dead->talkingTime, now);
  EXPECT_NE(playerSoldier->talkingTime, now);
}

TEST_F(UnitsLevelCombatTest, OfTwoSoldiersDecidingInOneFrameOnlyTheFirstPicksAGrenadeAndOnlyWhereFriendsAreSafe) {
  ASSERT_TRUE(loaded_);
  std::vector<CHLOGrunt*> squad = Soldiers(0);
  std::vector<CHLOGrunt*> guards = Soldiers(1);
  ASSERT_GE(squad.size(), 1u);
  ASSERT_GE(guards.size(), 2u);
  SetSidesHostile(0, 1, true);
  CHLOGrunt* target = squad[0];
  CHLOGrunt* a = guards[0];
  CHLOGrunt* b = guards[1];
  Put(target, 0, 0, 0);
  Put(a, 0, 1500, 180);
  Put(b, 300, 1500, 180);
  const WeaponStats* g = GetGrenadeStats();
  ASSERT_NE(g, nullptr);
  for (CHLOGrunt* s : {a, b}) {
    ASSERT_NE(Give(s, "Grenade", 2), nullptr);
    ASSERT_NE(Give(s, "Rifle", 2), nullptr);
    s->currentTarget = target;
    s->health = s->GetMaxHealth() * 0.4f;  // badly hurt: a grenade is worth it
  }
  // The target's nearest enemy (the throwers) stands far beyond radius + 250.
  target->nearestEnemyDistance = 1500.0f;
  a->ChooseWeapon();
  b->ChooseWeapon();
  EXPECT_EQ(a->grenadeChosen, 1u);
  EXPECT_TRUE(a->itemInHand->IsGrenade());
  EXPECT_EQ(b->grenadeChosen, 0u) << "the second waits for the shared time";
  EXPECT_FALSE(b->itemInHand->IsGrenade());
  EXPECT_GE(g_NextGrenadeTime, UnitGameTime() + 10000u);
  // The safety margin: radius + 250 is safe, a unit less is not.
  target->nearestEnemyDistance = g->Distance22 + 250.0f;
  EXPECT_TRUE(a->IsTargetSafeForGrenade(target));
  target->nearestEnemyDistance = g->Distance22 + 249.0f;
  EXPECT_FALSE(a->IsTargetSafeForGrenade(target));
}

// The target's safety is measured by the guards themselves: each guard's
// scheduled think finds its nearest enemy and tells every soldier of the
// squad how near its nearest enemy stands, so that a guard picks its grenade
// only where no other guard stands within the grenade's radius + 250 of the
// target.  One case a row: where the thrower's mate stands from the target.
TEST_F(UnitsLevelCombatTest, AGuardPicksAGrenadeOnlyWhereNoLivingMateStandsWithinTheBlastOfItsTarget) {
  ASSERT_TRUE(loaded_);
  std::vector<CHLOGrunt*> squad = Soldiers(0);
  std::vector<CHLOGrunt*> guards = Soldiers(1);
  ASSERT_GE(squad.size(), 1u);
  ASSERT_GE(guards.size(), 2u);
  SetSidesHostile(0, 1, true);
  CHLOGrunt* target = squad[0];
  CHLOGrunt* thrower = guards[0];
  CHLOGrunt* mate = guards[1];
  // Everyone else far off, out of every search's reach of the three.
  float x = 6000.0f;
  for (CHLOGrunt* o : Soldiers())
    if (o != target && o != thrower && o != mate) Put(o, x += 500.0f, 6000.0f, 0);
  const WeaponStats* g = GetGrenadeStats();
  ASSERT_NE(g, nullptr);
  const float limit = g->Distance22 + 250.0f;
  ASSERT_NE(Give(thrower, "Grenade", 2), nullptr);
  CWeapon* rifle = Give(thrower, "Rifle", 2);
  ASSERT_NE(rifle, nullptr);
  struct Case {
    const char* what;
    float mateFromTarget;
    bool mateAlive;
    bool grenade;
  };
  const Case cases[] = {
      {"no mate near the target", 2500.0f, true, true},
      {"a mate 300 from the target", 300.0f, true, false},
      {"a mate just inside the radius + 250", limit - 20.0f, true, false},
      {"a mate just beyond the radius + 250", limit + 20.0f, true, true},
      {"a dead mate 300 from the target", 300.0f, false, true},
  };
  const float full = mate->health;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(target, 0, 0, 0);
    Put(thrower, 0, 1500, 180);
    Put(mate, c.mateFromTarget, 0, 270);
    mate->health = c.mateAlive ? full : 0.0f;
    // What the target knew before is long stale.
    target->nearestEnemyDistance = 1e7f;
    target->nearestEnemyTime = 0;
    // The guards' scheduled thinks.
    thrower->PreThink();
    mate->PreThink();
    const float nearest = c.mateAlive ? std::min(c.mateFromTarget, 1500.0f) : 1500.0f;
    EXPECT_NEAR(target->nearestEnemyDistance, nearest, 5.0f);
    EXPECT_EQ(thrower->nearestEnemy, target);
    // The thrower, badly hurt (a grenade is worth it), decides.
    ResetWeaponChoiceGlobals();
    thrower->SelectItem(rifle, true);
    thrower->grenadeChosen = 0;
    thrower->currentTarget = target;
    thrower->health = thrower->GetMaxHealth() * 0.4f;
    thrower->unitFlags &= ~UNITF_HOLDING_FIRE;  // it fires at its target
    thrower->ChooseWeaponOffline();
    EXPECT_EQ(thrower->grenadeChosen == 1, c.grenade);
    ASSERT_NE(thrower->itemInHand, nullptr);
    EXPECT_EQ(thrower->itemInHand->IsGrenade(), c.grenade);
  }
  // A soldier of a side at peace with the squad (the prisoner) standing by
  // the target is nobody's enemy: it tells the target nothing.
  std::vector<CHLOGrunt*> others = Soldiers(2);
  ASSERT_GE(others.size(), 1u);
  CHLOGrunt* prisoner = others[0];
  SetSidesHostile(0, 2, false);
  SetSidesHostile(2, 0, false);
  Put(mate, 2500.0f, 0, 270);
  Put(prisoner, 300.0f, 0, 270);
  target->nearestEnemyDistance = 1e7f;
  target->nearestEnemyTime = 0;
  thrower->PreThink();
  prisoner->PreThink();
  EXPECT_NEAR(target->nearestEnemyDistance, 1500.0f, 5.0f);
  EXPECT_EQ(prisoner->nearestEnemy, target) << "it measures its own distance all the same";
}

// A thrown grenade leaves along its thrower's aim (the body's rotation plus
// the head's offset; a positive first angle looks down) at the record's
// speed: a soldier aiming level throws level, one aiming 20 degrees up
// throws at 20 degrees; no angle of the throw's own is added.
TEST_F(UnitsLevelCombatTest, AThrownGrenadeLeavesAlongItsThrowersAim) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_EffectPool, nullptr);
  CHLOGrunt* s = Soldiers(0).at(0);
  Put(s, 0, 0, 30.0f);
  CWeapon* grenade = Give(s, "Grenade", 4);
  ASSERT_NE(grenade, nullptr);
  const WeaponStats* w = grenade->WeaponRecord();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->Float45, 0.0f) << "the demo grenade throws without spread";
  CVector3 rotation{};
  s->GetRotation(rotation);
  for (float look : {0.0f, -20.0f, 10.0f}) {
    SCOPED_TRACE(look);
    s->headRotationOffset = CVector3{look, 5.0f, 0.0f};
    grenade->readyTime = 0;
    std::vector<bool> flyingBefore;
    for (int i = 0; i < g_EffectPool->GetCapacity(); ++i)
      flyingBefore.push_back(g_EffectPool->Get(i)->State == EFFECT_FLYING);
    ASSERT_EQ(grenade->Throw(s), 1);
    const CEffectInstance* flight = nullptr;
    for (int i = 0; i < g_EffectPool->GetCapacity(); ++i) {
      const CEffectInstance* e = g_EffectPool->Get(i);
      if (!flyingBefore[static_cast<std::size_t>(i)] && e->State == EFFECT_FLYING &&
          e->User == static_cast<std::uint32_t>(grenade->Id))
        flight = e;
    }
    ASSERT_NE(flight, nullptr);
    EXPECT_NEAR(flight->Pitch, -(rotation.x + look), 0.01f);
    EXPECT_NEAR(flight->Heading, rotation.y + 5.0f, 0.01f);
    EXPECT_FLOAT_EQ(flight->Speed, w->ShotSpeed);
    g_EffectPool->ForceFree(const_cast<CEffectInstance*>(flight));
  }
}

TEST_F(UnitsLevelCombatTest, AnArmedChargeIsFoundAtOneFortyNinePointNineButNotAtOneFifty) {
  ASSERT_TRUE(loaded_);
  std::vector<CHLOGrunt*> squad = Soldiers(0);
  ASSERT_GE(squad.size(), 2u);
  CHLOGrunt* s = squad[0];
  CHLOGrunt* planter = squad[1];
  Put(s, 0, 0, 0);
  Put(planter, 2000, 0, 0);
  for (float distance : {149.9f, 150.0f}) {
    g_ArmedChargeTable.Clear();
    CWeapon* charge = Give(planter, "C4", 1);
    ASSERT_NE(charge, nullptr);
    ASSERT_TRUE(charge->SetFireMode(FM_TIMED, false)) << "the armed-charge table holds timed charges";
    ASSERT_EQ(charge->Arm(planter), 1);
    planter->SelectItem(nullptr, true);
    ASSERT_EQ(planter->RemoveItem(charge, true, true), 1);
    CVector3 at = s->GetPosition();
    at.x += distance;
    charge->Instance->SetPosition(at, false);
    charge->SetGroundRoot(s->GroundRoot);
    EXPECT_EQ(s->FindNearestArmedCharge() == charge, distance < 150.0f) << distance;
  }
}

// A placed charge goes off when a unit comes within 100 of it (its position
// raised by 50, the soldier's joint 13): a proximity charge for units of
// other sides than the local one, a level-placed charge for the local
// side's; a timed charge never does in a game of one machine.
TEST_F(UnitsLevelCombatTest, APlacedChargeGoesOffWhenAUnitOfTheSidesItWaitsForComesWithin100) {
  ASSERT_TRUE(loaded_);
  std::vector<CHLOGrunt*> squad = Soldiers(0);
  std::vector<CHLOGrunt*> guards = Soldiers(1);
  ASSERT_GE(squad.size(), 2u);
  ASSERT_GE(guards.size(), 1u);
  ASSERT_EQ(g_HLOLocalSide, 0);
  CHLOGrunt* planter = squad[1];
  Put(planter, 3000, 0, 0);
  struct Case {
    const char* what;
    std::uint32_t mode;
    bool enemy;  // the unit coming near is a guard, else the squad's first
    float gap;
    bool goesOff;
  };
  const Case cases[] = {{"proximity, a guard at 99", FM_PROXIMITY, true, 99.0f, true},
                        {"proximity, a guard at 101", FM_PROXIMITY, true, 101.0f, false},
                        {"proximity, the local side at 50", FM_PROXIMITY, false, 50.0f, false},
                        {"level-placed, the local side at 50", FM_LEVEL_PLACED, false, 50.0f, true},
                        {"level-placed, a guard at 50", FM_LEVEL_PLACED, true, 50.0f, false},
                        {"timed, a guard at 50", FM_TIMED, true, 50.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_ArmedChargeTable.Clear();
    CHLOGrunt* unit = c.enemy ? guards[0] : squad[0];
    Put(unit, 0, 0, 0);
    CWeapon* charge = Give(planter, "C4", 1);
    ASSERT_NE(charge, nullptr);
    charge->fireMode = c.mode;
    ASSERT_EQ(charge->Arm(planter), 1);
    planter->SelectItem(nullptr, true);
    ASSERT_EQ(planter->RemoveItem(charge, true, true), 1);
    CVector3 joint{};
    ASSERT_EQ(unit->GetJointPoint(13, &joint), 1);
    charge->Instance->SetPosition(CVector3{joint.x + c.gap, joint.y - 50.0f, joint.z}, false);
    charge->SetGroundRoot(unit->GroundRoot);
    EXPECT_EQ(unit->TriggerNearbyCharges(), c.goesOff ? 1 : 0);
    EXPECT_EQ(charge->fired == 0, c.goesOff) << "a charge that went off is spent";
    charge->fired = 0;  // the next case's charge is the only one armed
  }
}

TEST_F(UnitsLevelCombatTest, AKnifeMissesAtOneHundredPointFiveHurtsFromTheFrontAndTakesDownFromBehind) {
  CHLOGrunt* striker = nullptr;
  CHLOGrunt* victim = nullptr;
  ASSERT_NO_FATAL_FAILURE(KnifeAndVictim(&striker, &victim));
  Put(striker, 0, 0, 0);  // facing +z
  auto place = [&](float gap, float yaw) { PlaceInFront(striker, victim, gap, yaw); };
  const float full = victim->health;
  CInventoryItem* knife = striker->itemInHand;
  ASSERT_NE(knife, nullptr);
  // 100.5: out of reach.
  place(100.5f, 180.0f);
  knife->lastUseTime = 1;  // ready again
  EXPECT_EQ(striker->MeleeStrike(), 0);
  EXPECT_FLOAT_EQ(victim->health, full);
  // 99: the victim faces the striker (it sees the blow coming): damage.
  place(99.0f, 180.0f);
  knife->lastUseTime = 1;  // ready again
  EXPECT_EQ(striker->MeleeStrike(), 1);
  EXPECT_LT(victim->health, full);
  EXPECT_EQ(Tags(8).size(), 0u);
  // From behind (the first blow's reaction undone): the takedown and its
  // sound at the victim.
  victim->health = full;
  victim->SetMovementState(MS_STAND);
  place(99.0f, 0.0f);
  knife->lastUseTime = 1;  // ready again
  const float hurt = victim->health;
  EXPECT_EQ(striker->MeleeStrike(), 2);
  EXPECT_EQ(Tags(8).size(), 1u);
  EXPECT_EQ(victim->movementState, MS_HELD);
  EXPECT_EQ(striker->movementState, MS_KNIFE_TAKEDOWN);
  EXPECT_FLOAT_EQ(victim->health, hurt) << "a takedown is no blow of damage";
}

// A guard aims at a soldier near him (under 500) at the neck, and at a far
// one at his aim joint, lowered by 100 x min(distance x 0.0002, 1); in a
// level with fog he aims at the aim joint at any distance, never lowered.
TEST_F(UnitsLevelCombatTest, InFogAGuardAimsAtTheAimJointAtAnyDistanceAndNeverLowersIt) {
  struct Case {
    const char* what;
    float distance;
    bool fog;
    bool neck;
    bool lowered;
  };
  const Case cases[] = {{"near, clear", 300.0f, false, true, false},
                        {"far, clear", 1500.0f, false, false, true},
                        {"near, fog", 300.0f, true, false, false},
                        {"far, fog", 1500.0f, true, false, false}};
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_Environment, nullptr);
  SetSidesHostile(0, 1, true);
  SetSidesHostile(1, 0, true);
  CHLOGrunt* target = Soldiers(0).at(0);
  CHLOGrunt* guard = Soldiers(1).at(0);
  float x = 5000.0f;
  for (CHLOGrunt* o : Soldiers())
    if (o != target && o != guard) Put(o, x += 500.0f, 5000.0f, 0);
  ASSERT_NE(Give(guard, "Rifle", 3), nullptr);
  const std::uint32_t flags = g_Environment->Flags;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_Environment->Flags = c.fog ? (flags | 8u) : (flags & ~8u);
    Put(guard, 0.0f, 0.0f, 0.0f);
    Put(target, 0.0f, c.distance, 180.0f);
    target->speed = 0.0f;
    guard->targetJoint = JOINT_R_HAND;
    guard->currentTarget = target;
    guard->UpdateAim();
    CVector3 eye{}, point{};
    ASSERT_EQ(guard->GetJointPoint(4, &eye), 1);
    ASSERT_EQ(target->GetJointPoint(c.neck ? 18 : guard->targetJoint, &point), 1);
    const CVector3 at = target->GetPosition();
    const float d = std::sqrt((at.x - eye.x) * (at.x - eye.x) + (at.y - eye.y) * (at.y - eye.y) +
                              (at.z - eye.z) * (at.z - eye.z));
    if (c.lowered) point.y -= 100.0f * std::min(d * 0.0002f, 1.0f);
    const float pitch = std::atan2(point.y - eye.y, std::hypot(point.x - eye.x, point.z - eye.z)) * 57.29578f;
    EXPECT_NEAR(guard->aimPitch, pitch, 0.05f);
  }
  g_Environment->Flags = flags;
}

// A soldier aims at a vehicle 100 units above its position, but at a
// helicopter (the level's, on its pad) at the centre of its hull (its box).
TEST_F(UnitsLevelCombatTest, ASoldierAimsAtTheCentreOfAHelicoptersHull) {
  ASSERT_TRUE(loaded_);
  CHLOVehicle* heli = AsVehicle(Object(136));
  ASSERT_NE(heli, nullptr);
  ASSERT_EQ(heli->Propulsion(), PROPULSION_APACHE);
  ASSERT_NE(heli->Instance, nullptr);
  ASSERT_GT(heli->health, 0.0f);
  SetSidesHostile(0, 1, true);
  CHLOGrunt* s = Soldiers(0).at(0);
  ASSERT_NE(Give(s, "Rifle", 3), nullptr);
  // The level's helicopter is stretched upwards, so that its hull's centre
  // stands well above the point 100 units over its position.
  heli->Instance->SetScale(CVector3{1.0f, 3.0f, 1.0f});
  const CVector3 at = heli->GetPosition();
  Put(s, at.x - 600.0f, at.z - 1200.0f, 0.0f);
  s->currentTarget = heli;
  s->UpdateAim();
  CVector3 low{}, high{};
  heli->Instance->ComputeWorldBox(&low, &high);
  const CVector3 centre{(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
  CVector3 eye{};
  ASSERT_EQ(s->GetJointPoint(4, &eye), 1);
  const float flat = std::hypot(centre.x - eye.x, centre.z - eye.z);
  const float pitch = std::atan2(centre.y - eye.y, flat) * 57.29578f;
  const float above = std::atan2(at.y + 100.0f - eye.y, std::hypot(at.x - eye.x, at.z - eye.z)) * 57.29578f;
  ASSERT_GT(std::fabs(pitch - above), 0.5f) << "the hull's centre is not 100 above the position";
  EXPECT_NEAR(s->aimPitch, pitch, 0.05f);
  CVector3 rotation{};
  s->GetRotation(rotation);
  const float yaw = std::atan2(centre.x - eye.x, centre.z - eye.z) * 57.29578f;
  EXPECT_NEAR(s->aimYaw, AngleDifference(rotation.y, yaw), 0.05f);
}

// Taken from behind, the victim spurts ten drops of blood from its neck
// along the blow.  In a network game a player's soldier is never held in a
// takedown (its own machine steers it): the blow from behind hurts it as a
// blow from the front does; another soldier is still taken down.
TEST_F(UnitsLevelCombatTest, ATakedownSpurtsBloodAndAPlayersSoldierOfANetworkGameIsHurtInstead) {
  ASSERT_NE(g_ParticlePool, nullptr);
  CHLOGrunt* striker = nullptr;
  CHLOGrunt* victim = nullptr;
  ASSERT_NO_FATAL_FAILURE(KnifeAndVictim(&striker, &victim));
  CInventoryItem* knife = striker->itemInHand;
  ASSERT_NE(knife, nullptr);
  g_LocalPlayers.Add();
  struct Case {
    const char* what;
    int role;           // the session's role: 0 none, 1 host
    bool playersVictim;  // a local player steers the victim
    int answer;
    bool takenDown;
  } cases[] = {
      {"outside a network game", 0, false, 2, true},
      {"outside a network game, a player's soldier", 0, true, 2, true},
      {"a network game, a soldier of the AI", 1, false, 2, true},
      {"a network game, a player's soldier", 1, true, 1, false},
  };
  struct RoleBack {
    ~RoleBack() { MPSetTestRole(0); }
  } roleBack;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MPSetTestRole(c.role);
    victim->player = c.playersVictim ? g_LocalPlayers.Get(0) : nullptr;
    ASSERT_EQ(victim->Can(1) != 0, c.playersVictim);
    victim->health = victim->GetMaxHealth();
    victim->networkDamageBlockUntil = 0;
    victim->SetMovementState(MS_STAND);
    striker->SetMovementState(MS_STAND);
    Put(striker, 0, 0, 0);
    PlaceInFront(striker, victim, 99.0f, 0.0f);  // its back to the striker
    knife->lastUseTime = 1;                     // ready again
    std::vector<std::uint32_t> generations;
    for (int i = 0; i < g_ParticlePool->GetCapacity(); ++i)
      generations.push_back(g_ParticlePool->GetParticle(i)->Generation);
    CVector3 neck{};
    ASSERT_EQ(victim->GetJointPoint(18, &neck), 1);
    const float full = victim->health;
    EXPECT_EQ(striker->MeleeStrike(), c.answer);
    // The spurt's drops leave from the neck itself (a wound's blood from
    // around the struck joint).
    int spurted = 0, thrown = 0;
    for (int i = 0; i < g_ParticlePool->GetCapacity(); ++i) {
      const CParticle* p = g_ParticlePool->GetParticle(i);
      if (p->Generation == generations[static_cast<std::size_t>(i)]) continue;
      ++thrown;
      const float off = std::fabs(p->Position.x - neck.x) + std::fabs(p->Position.y - neck.y) +
                        std::fabs(p->Position.z - neck.z);
      if (off > 0.01f) continue;
      ++spurted;
      EXPECT_EQ(p->Type, 7u) << "blood";
      EXPECT_GT(p->Velocity.z, 0.0f) << "along the blow (+z)";
    }
    EXPECT_EQ(spurted, c.takenDown ? 10 : 0);
    if (c.takenDown) {
      EXPECT_EQ(thrown, 10) << "the spurt alone";
    }
    EXPECT_EQ(victim->movementState == MS_HELD, c.takenDown);
    EXPECT_EQ(striker->movementState == MS_KNIFE_TAKEDOWN, c.takenDown);
    if (c.takenDown) {
      EXPECT_FLOAT_EQ(victim->health, full) << "a takedown is no blow of damage";
    } else {
      EXPECT_LT(victim->health, full);
    }
  }
}

// The demo charge offers its timer and its remote mode: it starts on the
// remote one.  Armed on it, a charge waits through its timer for a
// detonator; a timed one beside it goes off.  The detonator sets off the
// armed remote charges of its own side, the one armed longest ago first,
// one a use, never a timed charge nor another side's; with its last charge
// gone the soldier takes a gun again.
TEST_F(UnitsLevelCombatTest, ARemoteChargeWaitsForTheDetonatorWhichSetsOffItsSidesChargesOldestFirst) {
  ASSERT_TRUE(loaded_);
  std::vector<CHLOGrunt*> squad = Soldiers(0);
  std::vector<CHLOGrunt*> guards = Soldiers(1);
  ASSERT_GE(squad.size(), 2u);
  ASSERT_GE(guards.size(), 1u);
  CHLOGrunt* user = squad[0];
  CHLOGrunt* planter = squad[1];
  CHLOGrunt* guard = guards[0];
  Put(user, 0, 0, 0);
  Put(planter, 3000, 0, 0);
  Put(guard, -3000, 0, 0);
  CWeapon* fresh = Give(planter, "C4", 1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->fireMode, FM_REMOTE);
  EXPECT_EQ(fresh->NextFireMode(), std::uint32_t{FM_TIMED}) << "the timer is one step away";
  planter->SelectItem(nullptr, true);
  codes_.clear();
  SetUnitEventHandler(&Record);
  // Far apart, so that no blast reaches another charge.
  SetGameTime(60000);
  CWeapon* foreign = ArmedCharge(guard, FM_REMOTE, -3000, -3000);  // the oldest, of the other side
  SetGameTime(61000);
  CWeapon* first = ArmedCharge(planter, FM_REMOTE, 3000, -3000);
  CWeapon* timed = ArmedCharge(planter, FM_TIMED, 3000, 3000);
  SetGameTime(62000);
  CWeapon* second = ArmedCharge(planter, FM_REMOTE, -3000, 3000);
  ASSERT_TRUE(foreign && first && timed && second);
  // Past the timer the timed charge has gone off; the remote ones wait.
  SetGameTime(61000 + static_cast<std::uint32_t>(timed->altQuantity) + 100);
  RunFrames(5);
  EXPECT_EQ(timed->fired, 0);
  EXPECT_EQ(Exploded(), 1);
  for (CWeapon* waiting : {foreign, first, second}) EXPECT_EQ(waiting->fired, 1);

  CInventoryItem* detonator = GiveDetonator(user);
  ASSERT_NE(detonator, nullptr);
  ASSERT_EQ(user->itemInHand, detonator);
  EXPECT_EQ(detonator->UseItem(user, user, 1, 0), 1);
  EXPECT_EQ(first->fired, 0) << "armed longest ago of its side";
  EXPECT_EQ(second->fired, 1);
  EXPECT_EQ(user->itemInHand, detonator) << "a charge is left: the detonator stays in hand";
  EXPECT_EQ(detonator->UseItem(user, user, 1, 0), 1);
  EXPECT_EQ(second->fired, 0);
  ASSERT_NE(user->itemInHand, nullptr);
  EXPECT_NE(user->itemInHand, detonator) << "the last charge gone, a gun again";
  EXPECT_TRUE(user->itemInHand->IsGun());
  EXPECT_EQ(detonator->UseItem(user, user, 1, 0), 0) << "nothing left to set off";
  EXPECT_EQ(foreign->fired, 1) << "the other side's charge stays";
  EXPECT_EQ(Exploded(), 3);
  SetUnitEventHandler(nullptr);
}

// A player's soldier with a detonator in hand: the use button alone does
// nothing; with the second button held too the detonator's animation plays
// and, once it has, the charge goes off.
TEST_F(UnitsLevelCombatTest, APlayersDetonatorFiresOnlyWithBothButtonsAndAfterItsAnimation) {
  ASSERT_TRUE(loaded_);
  std::vector<CHLOGrunt*> squad = Soldiers(0);
  ASSERT_GE(squad.size(), 2u);
  CHLOGrunt* user = squad[0];
  CHLOGrunt* planter = squad[1];
  Put(user, 0, 0, 0);
  Put(planter, 3000, 0, 0);
  CLocalPlayer* p = g_LocalPlayers.Add();
  ASSERT_NE(p, nullptr);
  user->player = p;
  p->Soldier = user;
  p->ObjectLink = user;
  const int screen = ScreenId;
  ScreenId = 14;
  codes_.clear();
  SetUnitEventHandler(&Record);
  CWeapon* charge = ArmedCharge(planter, FM_REMOTE, 3000, 3000);
  ASSERT_NE(charge, nullptr);
  CInventoryItem* detonator = GiveDetonator(user);
  ASSERT_NE(detonator, nullptr);
  p->UseButtons = 0x4;
  RunFrames(60);
  EXPECT_EQ(detonator->triggerPulled, 0);
  EXPECT_EQ(charge->fired, 1);
  EXPECT_EQ(user->itemInHand, detonator);
  p->UseButtons = 0x4 | 0x2;
  int frames = 0;
  bool animated = false;
  while (charge->fired != 0 && frames < 600) {
    RunFrames(1);
    ++frames;
    animated = animated || user->upperBodyState == UB_DETONATOR;
  }
  EXPECT_EQ(charge->fired, 0) << "after " << frames << " frames";
  EXPECT_TRUE(animated);
  EXPECT_GT(frames, 2) << "not before the animation has played";
  EXPECT_EQ(Exploded(), 1);
  EXPECT_NE(user->itemInHand, detonator);
  p->UseButtons = 0;
  SetUnitEventHandler(nullptr);
  ScreenId = screen;
}

// A player's soldier with a knife in hand: the use button pulls the knife's
// trigger, the hands go to the stab (its sound, heard to 200, at the
// soldier) and the blow lands on the guard standing before him, facing him.
// Lying down, the same button stabs nobody.  (He first lies down where a
// body lay last, on the plate laid under it, and stands up there again.)
TEST_F(UnitsLevelCombatTest, APlayersKnifeStabsTheGuardBeforeHimButNotWhileHeLies) {
  CHLOGrunt* striker = nullptr;
  CHLOGrunt* victim = nullptr;
  ASSERT_NO_FATAL_FAILURE(KnifeAndVictim(&striker, &victim));
  CInventoryItem* knife = striker->itemInHand;
  ASSERT_NE(knife, nullptr);
  CLocalPlayer* p = g_LocalPlayers.Add();
  ASSERT_NE(p, nullptr);
  striker->player = p;
  p->Soldier = striker;
  p->ObjectLink = striker;
  const int screen = ScreenId;
  ScreenId = 14;
  struct Case {
    const char* what;
    int stance;
    bool struck;
  } cases[] = {{"lying", STANCE_CRAWL, false}, {"standing", STANCE_WALK, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    victim->health = victim->GetMaxHealth();
    victim->SetMovementState(MS_STAND);
    striker->SetStance(c.stance, 0);
    // Down on the ground (or up again) first.
    const bool lying = c.stance == STANCE_CRAWL;
    const int posture = lying ? MCLASS_LYING : MCLASS_STANDING;
    for (int frame = 0; frame < 300 && striker->GetMovementClass() != posture; ++frame) RunFrames(1);
    ASSERT_EQ(striker->GetMovementClass(), posture);
    RunFrames(30);
    Put(striker, 0, 0, 0);
    if (lying) Put(victim, 0, 60.0f, 180.0f);
    else PlaceInFront(striker, victim, 90.0f, 180.0f);
    knife->lastUseTime = 1;
    const float full = victim->health;
    sound_.SetPlayLog(true);
    p->UseButtons = 0x4;
    bool stabbed = false;
    for (int frame = 0; frame < 120 && victim->health == full; ++frame) {
      RunFrames(1);
      stabbed = stabbed || striker->upperBodyState == UB_KNIFE_STAB;
    }
    p->UseButtons = 0;
    RunFrames(2);
    EXPECT_EQ(stabbed, c.struck);
    EXPECT_EQ(victim->health < full, c.struck);
    int heard = 0;
    for (const SoundPlayRecord& r : sound_.PlayLog())
      heard += r.bank == knife->soundBank && r.event == 0 && r.range == 200.0f;
    EXPECT_EQ(heard > 0, c.struck);
  }
  ScreenId = screen;
}

// The weapon is chosen once a think, after the think has worked out whether
// the soldier holds its fire: a badly hurt guard with a rifle and grenades,
// its target a squad soldier 1500 away that fires at nobody, holds its fire
// and never takes up a grenade (nor spends the shared grenade wait on one it
// would put away again); ordered to fire at will it stops holding fire,
// picks its grenade and keeps it in the hand.  A guard is made without the
// holding-fire bit, so the one in the first part has only just noticed the
// squad soldier (awareness 0): it fires no round before its first think has
// set the bit.  A round of its own passing the squad soldier's head would
// have him take the guard as his target, and the guard would rightly stop
// holding its fire.
TEST_F(UnitsLevelCombatTest, AGuardHoldingItsFireTakesUpNoGrenadeAndOneThatFiresKeepsTheGrenadeItPicks) {
  ASSERT_TRUE(loaded_);
  SetSidesHostile(0, 1, true);
  SetSidesHostile(1, 0, true);
  CHLOGrunt* target = Soldiers(0).at(0);
  CHLOGrunt* thrower = Soldiers(1).at(0);
  for (CHLOGrunt* s : Soldiers())
    if (s != target && s != thrower) s->SetActive(0);
  Put(target, 100, -900, 270);
  Put(thrower, -1400, -900, 90);
  target->SetOrder(HOLD_POSITION);
  target->unitFlags &= ~UNITF_AI_ON;  // it fires at nobody
  thrower->SetOrder(HOLD_POSITION);
  CWeapon* grenade = AsWeapon(thrower->CreateInventoryItem(FindStats("Grenade", STATS_WEAPON), 2));
  ASSERT_NE(grenade, nullptr);
  ASSERT_FALSE(thrower->HandWeapon()->IsGrenade());
  thrower->health = thrower->GetMaxHealth() * 0.4f;  // badly hurt: a grenade is worth it
  thrower->currentTarget = target;
  thrower->awareness[0] = UnitAwareness{target, UnitGameTime(), UnitGameTime(), 0, 0.0f, 0};
  ASSERT_EQ(thrower->unitFlags & UNITF_FIRE_AT_WILL, 0u);
  ASSERT_EQ(thrower->unitFlags & UNITF_HOLDING_FIRE, 0u) << "not holding until its think says so";
  int grenadeFrames = 0, roundFrames = 0;
  for (int f = 0; f < 90; ++f) {
    thrower->currentTarget = target;
    target->currentTarget = nullptr;  // it takes no target either
    RunFrames(1);
    grenadeFrames += thrower->HandWeapon() == grenade ? 1 : 0;
    for (int i = 0; i < g_EffectPool->GetCapacity(); ++i)
      if (g_EffectPool->Get(i)->State == EFFECT_FLYING && g_EffectPool->Get(i)->Owner == thrower) ++roundFrames;
  }
  EXPECT_NE(thrower->unitFlags & UNITF_HOLDING_FIRE, 0u) << "nobody of its group fights: it holds its fire";
  EXPECT_EQ(roundFrames, 0) << "no round of its in flight";
  EXPECT_EQ(grenadeFrames, 0) << "no grenade taken up";
  EXPECT_EQ(g_NextGrenadeTime, 0u) << "the shared grenade wait untouched";
  EXPECT_EQ(thrower->grenadeChosen, 0u);

  // Ordered to fire at will it no longer holds its fire: it picks its
  // grenade and keeps it in the hand from then on (5 s of game time).
  thrower->SetFireAtWill(1);
  thrower->awareness[0] = UnitAwareness{target, UnitGameTime(), UnitGameTime(), UnitGameTime(), 2.0f, 0};
  bool picked = false, putAway = false;
  const std::uint32_t start = UnitGameTime();
  while (UnitGameTime() - start < 5000u) {
    thrower->currentTarget = target;
    RunFrames(1);
    if (thrower->HandWeapon() == grenade) picked = true;
    else if (picked) putAway = true;
  }
  EXPECT_TRUE(picked) << "the grenade picked";
  EXPECT_FALSE(putAway) << "in the hand every frame from its pick on";
  EXPECT_NE(g_NextGrenadeTime, 0u) << "the shared wait spent on the grenade it keeps";
}

// What became of a thrown grenade, frame by frame until it burst (at most
// 6 s of game time): its bounces, where it met something first and which way
// it went on from there, the call its first bounce made, whether and where
// it came to rest, and when and where it burst.
struct GrenadeFlight {
  int bounces = 0;
  CVector3 firstBounceAt{};
  float headingAfterFirstBounce = 0.0f;
  const SphereEvent* call = nullptr;
  bool rested = false;
  CVector3 restAt{};
  std::uint32_t restTime = 0;
  float leastX = 1e9f;
  std::uint32_t thrownAt = 0;
  const Blast* burst = nullptr;
  std::uint32_t burstAt = 0;
  CVector3 lastFlying{};
  // The launch: where the flight started, its heading and its two speeds.
  CVector3 launchStart{};
  float launchHeading = 0.0f;
  float launchHorizontalSpeed = 0.0f;
  float launchVerticalSpeed = 0.0f;
};

class UnitsLevelGrenadeTest : public UnitsLevelCombatTest {
 protected:
  // The guard throws from (x, z) facing `yaw` with its head `look` degrees
  // down (negative: up); every other soldier is put to sleep.
  GrenadeFlight Throw(float x, float z, float yaw, float look) {
    GrenadeFlight out;
    thrower_ = Soldiers(1).at(0);
    for (CHLOGrunt* s : Soldiers())
      if (s != thrower_) s->SetActive(0);
    Put(thrower_, x, z, yaw);
    thrower_->SetOrder(HOLD_POSITION);
    thrower_->headRotationOffset = CVector3{look, 0.0f, 0.0f};
    CWeapon* grenade = Give(thrower_, "Grenade", 2);
    if (grenade == nullptr) return out;
    grenade->readyTime = 0;
    std::uint32_t lastBlast = 0;
    for (int i = 0; i < g_Explosions->GetCapacity(); ++i)
      if (const Blast* b = g_Explosions->Get(i)) lastBlast = std::max(lastBlast, b->Serial);
    std::vector<bool> busy;
    for (int i = 0; i < g_EffectPool->GetCapacity(); ++i) busy.push_back(g_EffectPool->Get(i)->State != EFFECT_FREE);
    out.thrownAt = UnitGameTime();
    if (grenade->Throw(thrower_) != 1) return out;
    CEffectInstance* e = nullptr;
    for (int i = 0; i < g_EffectPool->GetCapacity(); ++i)
      if (!busy[static_cast<std::size_t>(i)] && g_EffectPool->Get(i)->State == EFFECT_FLYING &&
          g_EffectPool->Get(i)->User == static_cast<std::uint32_t>(grenade->Id))
        e = g_EffectPool->Get(i);
    if (e == nullptr) return out;
    out.launchStart = e->Start;
    out.launchHeading = e->Heading;
    out.launchHorizontalSpeed = e->HorizontalSpeed;
    out.launchVerticalSpeed = e->VerticalSpeed;
    while (out.burst == nullptr && UnitGameTime() - out.thrownAt < 6000u) {
      RunFrames(1);
      for (int i = 0; i < g_Explosions->GetCapacity(); ++i) {
        const Blast* b = g_Explosions->Get(i);
        if (b != nullptr && b->Serial > lastBlast && b->Owner == thrower_) {
          out.burst = b;
          out.burstAt = UnitGameTime();
        }
      }
      if (e == nullptr || e->State != EFFECT_FLYING) {
        e = nullptr;
        continue;
      }
      out.lastFlying = e->Position;
      out.leastX = std::min(out.leastX, e->Position.x);
      if (e->Bounces > 0 && out.bounces == 0) {
        out.firstBounceAt = e->Start;
        out.headingAfterFirstBounce = e->Heading;
        for (int i = 0; i < g_SphereEvents->GetCapacity(); ++i) {
          const SphereEvent* c = g_SphereEvents->Get(i);
          if (c->State == SPHERE_EVENT_ACTIVE && c->Source == thrower_ && c->MaxRadius == 1000.0f) out.call = c;
        }
      }
      out.bounces = static_cast<int>(e->Bounces);
      if (!out.rested && e->Kind == EFFECT_ALONG_HEADING && e->Speed == 0.0f) {
        out.rested = true;
        out.restAt = e->Position;
        out.restTime = UnitGameTime();
      }
    }
    return out;
  }
  // The ground's height under (x, z).
  static float GroundAt(float x, float z) {
    WorldHit hit{};
    CVector3 point{};
    if (EffectsLineOfSight(nullptr, CVector3{x, 5000.0f, z}, CVector3{x, -5000.0f, z}, 0, &hit, &point) != 0)
      return -1e9f;
    return point.y;
  }
  int ImpactSounds() const {
    int n = 0;
    for (const SoundPlayRecord& p : sound_.PlayLog()) n += p.event == 7 && p.range == 300.0f ? 1 : 0;
    return n;
  }
  CHLOGrunt* thrower_ = nullptr;
};

// A grenade thrown level at the east wall of the west house bounces back off
// it (a fifth of its speed), sounds and makes a call of radius 1000 there;
// it does not burst at the wall but lies still on the thrower's side of it
// until its 3 s are out, and bursts where it lies.
TEST_F(UnitsLevelGrenadeTest, AGrenadeThrownAtAWallBouncesBackAndBurstsWhenItsTimeIsOut) {
  ASSERT_TRUE(loaded_);
  const GrenadeFlight f = Throw(-100.0f, 300.0f, 270.0f, 0.0f);
  ASSERT_GE(f.bounces, 1);
  EXPECT_NEAR(f.firstBounceAt.x, -600.0f, 5.0f) << "first met: the house's east wall";
  EXPECT_GT(std::sin(f.headingAfterFirstBounce * 3.14159265f / 180.0f), 0.9f) << "and went back east";
  EXPECT_GT(f.leastX, -600.0f) << "never through the wall";
  ASSERT_NE(f.call, nullptr) << "the bounce's call";
  EXPECT_EQ(f.call->Duration, 500u);
  EXPECT_GE(ImpactSounds(), 1);
  ASSERT_TRUE(f.rested);
  EXPECT_LT(f.restTime - f.thrownAt, 3000u);
  EXPECT_GT(f.restAt.x, -600.0f);
  EXPECT_NEAR(f.restAt.y, GroundAt(f.restAt.x, f.restAt.z) + 5.0f, 1.0f) << "5 above the ground";
  ASSERT_NE(f.burst, nullptr);
  EXPECT_GE(f.burstAt - f.thrownAt, 3000u) << "not before its time";
  EXPECT_LE(f.burstAt - f.thrownAt, 3000u + 2 * 34u);
  EXPECT_NEAR(f.burst->Centre.x, f.restAt.x, 0.01f);
  EXPECT_NEAR(f.burst->Centre.z, f.restAt.z, 0.01f);
}

// Thrown down at the open ground in front of it, a grenade bounces, comes to
// rest 5 above the ground long before its time and bursts there at 3 s.
TEST_F(UnitsLevelGrenadeTest, AGrenadeThrownOnTheGroundComesToRestAndBurstsWhenItsTimeIsOut) {
  ASSERT_TRUE(loaded_);
  const GrenadeFlight f = Throw(0.0f, -600.0f, 90.0f, 30.0f);
  EXPECT_GE(f.bounces, 1);
  EXPECT_NEAR(f.firstBounceAt.y, GroundAt(f.firstBounceAt.x, f.firstBounceAt.z), 2.0f) << "first met: the ground";
  ASSERT_TRUE(f.rested);
  EXPECT_LT(f.restTime - f.thrownAt, 2000u);
  EXPECT_NEAR(f.restAt.y, GroundAt(f.restAt.x, f.restAt.z) + 5.0f, 1.0f);
  ASSERT_NE(f.burst, nullptr);
  EXPECT_GE(f.burstAt - f.thrownAt, 3000u);
  EXPECT_LE(f.burstAt - f.thrownAt, 3000u + 2 * 34u);
  EXPECT_NEAR(f.burst->Centre.x, f.restAt.x, 0.01f);
  EXPECT_NEAR(f.burst->Centre.y, f.restAt.y, 0.01f);
}

// Thrown over the open ground, a grenade first strikes the ground where the
// arc of its launch meets it: its start, heading and speeds under the pool's
// gravity, solved for the ground's height there.
TEST_F(UnitsLevelGrenadeTest, AThrownGrenadeFirstStrikesTheGroundWhereItsLaunchArcMeetsIt) {
  ASSERT_TRUE(loaded_);
  const struct {
    float x, z, yaw, look;
  } cases[] = {{0.0f, -600.0f, 90.0f, 30.0f}, {900.0f, -1200.0f, 270.0f, 10.0f}, {-1000.0f, -1300.0f, 90.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.look);
    const GrenadeFlight f = Throw(c.x, c.z, c.yaw, c.look);
    ASSERT_GE(f.bounces, 1);
    const float g = CEffectPool::kDefaultGravity;
    const float hs = f.launchHorizontalSpeed, vs = f.launchVerticalSpeed;
    const float heading = f.launchHeading * 3.14159265f / 180.0f;
    // The time the arc comes down to the ground's height (found again at
    // the point it gives, the ground being flat there or nearly).
    CVector3 predicted = f.launchStart;
    float ground = GroundAt(predicted.x, predicted.z);
    for (int pass = 0; pass < 3; ++pass) {
      const float drop = f.launchStart.y - ground;
      const float t = (vs + std::sqrt(vs * vs + 2.0f * g * drop)) / g;
      predicted = {f.launchStart.x + std::sin(heading) * hs * t, ground, f.launchStart.z + std::cos(heading) * hs * t};
      ground = GroundAt(predicted.x, predicted.z);
    }
    EXPECT_NEAR(f.firstBounceAt.x, predicted.x, 2.0f);
    EXPECT_NEAR(f.firstBounceAt.y, predicted.y, 2.0f);
    EXPECT_NEAR(f.firstBounceAt.z, predicted.z, 2.0f);
  }
}

// Thrown steeply up, a grenade is still climbing or falling when its 3 s are
// out: it bursts in the air where it is, without having met anything.
TEST_F(UnitsLevelGrenadeTest, AGrenadeStillInFlightWhenItsTimeIsOutBurstsWhereItIs) {
  ASSERT_TRUE(loaded_);
  const GrenadeFlight f = Throw(0.0f, -600.0f, 90.0f, -80.0f);
  EXPECT_EQ(f.bounces, 0);
  EXPECT_FALSE(f.rested);
  ASSERT_NE(f.burst, nullptr);
  EXPECT_GE(f.burstAt - f.thrownAt, 3000u);
  EXPECT_LE(f.burstAt - f.thrownAt, 3000u + 2 * 34u);
  EXPECT_GT(f.burst->Centre.y, GroundAt(f.burst->Centre.x, f.burst->Centre.z) + 1000.0f) << "high in the air";
  EXPECT_NEAR(f.burst->Centre.x, f.lastFlying.x, 200.0f);
  EXPECT_NEAR(f.burst->Centre.y, f.lastFlying.y, 200.0f);
}

}  // namespace
