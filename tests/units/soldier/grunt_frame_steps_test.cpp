// The soldier's own frame on the units level, for the steps that answer what
// happens around him: a round passing his head, the cues he holds and turns
// to, the alarm of his side, the flinch of a hit he survives, the call-out of
// what he fires at, the calls of a bouncing grenade, the re-aim at a new
// target, the hit a soldier of the local side feels at once, the optics in
// a player's hands, the squad chatter around the player's soldier, the
// weapon-ready word, the removal of a soldier no longer needed, the distance
// walked in the statistics, the lights of the ground, a switch plate, the
// dust of a hard landing, and a rider hidden in a tank's hull.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/viewport_config.h"
#include "foundation/time/timer.h"
#include "menus/screens/menu_screen.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "shell/frame/run_frame.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/hlo_scheduler.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/damage/combat_statistics.h"
#include "units/damage/damage.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"
#include "units/units_level_fixture.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/anim_object.h"
#include "world/effects/effect_pool.h"
#include "world/effects/explosions.h"
#include "world/effects/particle_pool.h"
#include "world/effects/sphere_events.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/switches/switch_table.h"

namespace {

constexpr float kDegrees = 180.0f / 3.14159265f;

// The soldier screen in play: counts its re-populations.
class CountingSoldierScreen : public CMenuScreen {
 public:
  bool Create() override { return true; }
  void Populate() override { ++populated; }
  int Update() override { return 0; }
  void Draw() override {}
  int populated = 0;
};

class GruntFrameStepsTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    savedSound_ = g_SoundManager;
    g_SoundManager = &sound_;
    sound_.SetPlayLog(true);
    // Well into the level, but not so far that the enemies, never drawn
    // here, fall dormant (a minute undrawn).
    SetGameTime(20000);
    ResetGruntGlobals();
  }
  void TearDown() override {
    g_LocalPlayers.RemoveAll();
    for (CHLOGrunt* s : Soldiers()) s->player = nullptr;
    g_SoundManager = savedSound_;
    UnitsLevelTest::TearDown();
  }
  static void SetGameTime(std::uint32_t ms) {
    CTimer::State state;
    g_GameClock->SaveState(&state);
    state.gameTime = ms;
    state.running = 1;
    g_GameClock->RestoreState(state);
  }
  // Only the soldiers named are active: the others leave the world, and
  // any of them that waited inactive comes into it.
  void Only(std::initializer_list<CHLOGrunt*> keep) {
    for (CHLOGrunt* s : Soldiers()) {
      const bool kept = std::find(keep.begin(), keep.end(), s) != keep.end();
      const bool active = (s->Flags & HLOF_ACTIVE) != 0;
      if (!kept && active) g_HLOManager->DeactivateObject(s);
      if (kept && !active) g_HLOManager->ActivateObject(s);
    }
    // The scheduler's cursors start again on the soldiers left.
    if (g_HLOScheduler != nullptr) g_HLOScheduler->ResetCursors();
  }
  // The lines spoken with that sample since the log was last emptied.
  int Spoken(int sample) const {
    return static_cast<int>(std::count_if(sound_.PlayLog().begin(), sound_.PlayLog().end(),
                                          [&](const SoundPlayRecord& p) { return p.event == sample; }));
  }
  // The in-game frame's clocks and world step, as the program runs them:
  // only there do the rounds strike bodies.
  static void PlayFrames(int frames) {
    for (int f = 0; f < frames; ++f) {
      g_RealClock->Update();
      g_GameClock->Update();
      InGameWorldSteps();
    }
  }
  // Fires one rifle round from the shooter (standing at his place, turned to
  // it) at the point and flies it until it ends (at most 30 frames).
  static void FireAt(CHLOGrunt* shooter, const CVector3& aim) {
    CWeapon* rifle = shooter->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
    ASSERT_NE(rifle, nullptr);
    const CVector3 at = shooter->GetPosition();
    // Turned so that the line from his hand (where the round leaves) runs
    // through the point: the hand's place moves with the turn, so twice.
    CVector3 hand = at;
    for (int turn = 0; turn < 2; ++turn) {
      float yaw = std::atan2(aim.x - hand.x, aim.z - hand.z) * kDegrees;
      if (yaw < 0.0f) yaw += 360.0f;
      Put(shooter, at.x, at.z, yaw);
      ASSERT_TRUE(shooter->GetJointPoint(JOINT_R_HAND, &hand));
    }
    const float look = std::atan2(hand.y - aim.y, std::hypot(aim.x - hand.x, aim.z - hand.z)) * kDegrees;
    shooter->headRotationOffset = CVector3{look, 0.0f, 0.0f};
    ASSERT_NE(rifle->TraceShot(shooter, nullptr, false), nullptr);
  }
  static CVector3 Head(CHLOGrunt* s) {
    CVector3 head{};
    EXPECT_TRUE(s->GetJointPoint(19, &head));
    return head;
  }
  static bool Aware(CHLOGrunt* s, CHLO* o) {
    for (const UnitAwareness& a : s->awareness)
      if (a.Target == o) return true;
    return false;
  }
  CLocalPlayer* Control(CHLOGrunt* s) {
    CLocalPlayer* p = g_LocalPlayers.Add();
    p->Soldier = s;
    p->ObjectLink = s;
    p->ControlMode = CONTROL_STEER;
    s->player = p;
    return p;
  }
  CSoundManager sound_;
  CSoundManager* savedSound_ = nullptr;
};

// A guard whose AI is on and who has no target hears a round pass 150 from
// his head: he comes to alert, shouts and takes the shooter into his
// awareness.  A round that passes 400 away changes nothing.  (The shooter's
// rifle makes no noise here: the guard learns of him only from the round.)
TEST_F(GruntFrameStepsTest, AGuardTakesUpTheShooterOfARoundPassingHisHead) {
  struct Case {
    const char* what;
    float aside;
    bool reacts;
  };
  // The round that changes nothing first: the second case starts from the
  // same calm guard.
  const Case cases[] = {{"400 from his head", 400.0f, false}, {"150 from his head", 150.0f, true}};
  SetSidesHostile(0, 1, true);
  CHLOGrunt* shooter = Soldiers(0).at(0);
  CHLOGrunt* guard = Soldier(122);
  ASSERT_NE(guard, nullptr);
  Only({shooter, guard});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(guard, 0.0f, -1300.0f, 90.0f);
    Put(shooter, 0.0f, -2300.0f, 0.0f);
    shooter->unitFlags |= UNITF_SILENT;
    sound_.SetPlayLog(true);
    guard->unitFlags |= UNITF_AI_ON;
    guard->unitFlags &= ~UNITF_TARGET_SEARCH;  // he must not see the shooter first
    guard->SetBaseAlertness(PASSIVE);
    guard->alertness = PASSIVE;
    guard->order = FOLLOW_WAYPOINTS;
    guard->ForgetTargets();
    CVector3 past = Head(guard);
    past.x += c.aside;  // the round flies on past his head at this distance
    FireAt(shooter, past);
    RunFrames(6);
    EXPECT_EQ(guard->alertness >= ALERT, c.reacts);
    EXPECT_EQ(Aware(guard, shooter), c.reacts);
    EXPECT_EQ(Spoken(2581) > 0, c.reacts) << "the shout under fire";
  }
}

// An enemy gunner on the fixed gun, his AI on and with no target, has a
// round pass his head: he leaves the gun's seat and takes up the shooter.
TEST_F(GruntFrameStepsTest, AnEnemyOnTheFixedGunLeavesItsSeatAfterANearMiss) {
  for (int side : {1, 2}) {
    SetSidesHostile(0, side, true);
    SetSidesHostile(side, 0, true);
  }
  Wake({128, 133});
  RunFrames(1);
  CHLOGrunt* gunner = Soldier(128);
  ASSERT_NE(gunner, nullptr);
  ASSERT_NE(gunner->vehicle, nullptr);
  ASSERT_EQ(gunner->vehicle->Propulsion(), PROPULSION_NONE) << "the fixed gun";
  ASSERT_TRUE(gunner->IsEnemy());
  CHLOGrunt* shooter = Soldiers(0).at(0);
  Only({shooter, gunner});
  const CVector3 at = gunner->GetPosition();
  Put(shooter, at.x, at.z - 1000.0f, 0.0f);
  shooter->unitFlags |= UNITF_SILENT;
  gunner->unitFlags |= UNITF_AI_ON;
  gunner->unitFlags &= ~(UNITF_TARGET_SEARCH | UNITF_IGNORE_DISTRACTIONS);
  gunner->ForgetTargets();
  gunner->currentTarget = nullptr;
  CVector3 past = Head(gunner);
  past.x += 150.0f;
  FireAt(shooter, past);
  RunFrames(6);
  EXPECT_EQ(gunner->vehicle, nullptr) << "he left the gun";
  EXPECT_TRUE(Aware(gunner, shooter));
}

// While the game-wide AI hold switch is on, a guard whose AI is on neither
// answers a round passing his head nor searches for targets; with it off he
// does both.
TEST_F(GruntFrameStepsTest, TheAIHoldSwitchKeepsAGuardFromAnsweringANearMissOrSearching) {
  SetSidesHostile(0, 1, true);
  SetSidesHostile(1, 0, true);
  CHLOGrunt* shooter = Soldiers(0).at(0);
  CHLOGrunt* guard = Soldier(122);
  ASSERT_NE(guard, nullptr);
  Only({shooter, guard});
  for (const bool hold : {true, false}) {
    SCOPED_TRACE(hold ? "the switch on" : "the switch off");
    SetAIHoldSwitch(hold ? 1 : 0);
    Put(guard, 0.0f, -1300.0f, 90.0f);
    Put(shooter, 0.0f, -2300.0f, 0.0f);
    shooter->unitFlags |= UNITF_SILENT;
    guard->unitFlags |= UNITF_AI_ON | UNITF_TARGET_SEARCH;
    guard->nextTargetSearchTime = 0;
    EXPECT_EQ(guard->MaySearchForTargets(), hold ? 0 : 1);
    guard->unitFlags &= ~UNITF_TARGET_SEARCH;  // he must not see the shooter first
    guard->SetBaseAlertness(PASSIVE);
    guard->alertness = PASSIVE;
    guard->order = FOLLOW_WAYPOINTS;
    guard->ForgetTargets();
    CVector3 past = Head(guard);
    past.x += 150.0f;
    FireAt(shooter, past);
    RunFrames(6);
    EXPECT_EQ(Aware(guard, shooter), !hold) << "takes up the shooter";
  }
  SetAIHoldSwitch(0);
}

// A squad soldier (a friend) with a target keeps it through a near miss
// while his rifle reaches that target; with the target beyond the rifle's
// range he takes up the guard that shot past him.
TEST_F(GruntFrameStepsTest, AFriendKeepsATargetHisWeaponReachesOtherwiseHeTakesUpTheShooter) {
  struct Case {
    const char* what;
    float rangeShare;  // the target's distance as a share of the rifle's range
    bool takesShooter;
  };
  const Case cases[] = {{"target within reach", 0.5f, false}, {"target out of reach", 1.5f, true}};
  SetSidesHostile(0, 1, true);
  SetSidesHostile(1, 0, true);
  CHLOGrunt* own = Soldiers(0).at(0);
  CHLOGrunt* shooter = Soldier(122);
  CHLOGrunt* target = Soldier(121);
  ASSERT_NE(target, nullptr);
  Only({own, shooter, target});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CWeapon* rifle = own->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
    ASSERT_NE(rifle, nullptr);
    own->SelectItem(rifle, true);
    const float range = rifle->WeaponRecord()->Distance18;
    ASSERT_GT(range, 500.0f);
    Put(own, 0.0f, -1300.0f, 270.0f);
    Put(shooter, 0.0f, -300.0f, 180.0f);
    Put(target, -range * c.rangeShare, -1300.0f, 90.0f);
    for (CHLOGrunt* s : {own, shooter, target}) s->unitFlags &= ~(UNITF_TARGET_SEARCH | UNITF_AI_ON);
    shooter->unitFlags |= UNITF_SILENT;
    own->ForgetTargets();
    own->AddToAwareness(target, 1);
    own->currentTarget = target;
    CVector3 past = Head(own);
    past.x += 150.0f;
    FireAt(shooter, past);
    RunFrames(6);
    EXPECT_EQ(Aware(own, shooter), c.takesShooter);
  }
}

// A guard holding a cue of a plain noise takes the blast of an explosion
// (a cue of the highest priority) in its place; a second noise of the same
// priority does not replace the first.
TEST_F(GruntFrameStepsTest, ACueOfHigherPriorityReplacesTheOneHeldAndOneOfEqualPriorityDoesNot) {
  CHLOGrunt* guard = Soldier(122);
  CHLOGrunt* mate = Soldier(123);
  CHLOGrunt* other = Soldier(124);
  Only({guard, mate, other});
  Put(guard, 0.0f, -1300.0f, 0.0f);
  Put(mate, 300.0f, -1300.0f, 0.0f);
  Put(other, -300.0f, -1300.0f, 0.0f);
  guard->ForgetTargets();
  // A comrade's noise (no enemy of his): held, and nothing to fight.
  mate->nearestEnemyDistance = 1e7f;
  ASSERT_TRUE(mate->EmitNoise(mate->GetPosition(), 3000, 2000.0f));
  RunFrames(8);
  ASSERT_NE(guard->sphereEvent, nullptr);
  const auto* noise = static_cast<const SphereEvent*>(guard->sphereEvent);
  EXPECT_EQ(noise->Source, mate);
  // Another comrade's noise of the same priority leaves the first held.
  other->nearestEnemyDistance = 1e7f;
  ASSERT_TRUE(other->EmitNoise(other->GetPosition(), 3000, 2000.0f));
  RunFrames(8);
  EXPECT_EQ(guard->sphereEvent, noise);
  // A blast: the most urgent cue there is.
  ASSERT_NE(g_Explosions, nullptr);
  g_Explosions->Create(CVector3{600.0f, 0.0f, -1300.0f}, nullptr, 200.0f, 0.0f, other, 1, 0, nullptr);
  RunFrames(8);
  ASSERT_NE(guard->sphereEvent, nullptr);
  EXPECT_NE(guard->sphereEvent, noise);
  EXPECT_EQ(static_cast<const SphereEvent*>(guard->sphereEvent)->Priority, kSphereEventUrgent);
}

// A guard that ignores distractions holds a hostile cue without taking its
// source as a target: he turns toward where the noise rose.
TEST_F(GruntFrameStepsTest, AGuardWithoutATargetTurnsTowardAHostileCueHeHolds) {
  SetSidesHostile(1, 0, true);
  SetSidesHostile(0, 1, true);
  CHLOGrunt* guard = Soldier(122);
  CHLOGrunt* enemy = Soldiers(0).at(0);
  Only({guard, enemy});
  Put(guard, 0.0f, -1300.0f, 0.0f);  // facing north
  Put(enemy, -1000.0f, -1300.0f, 0.0f);
  guard->unitFlags |= UNITF_AI_ON | UNITF_IGNORE_DISTRACTIONS;
  guard->unitFlags &= ~UNITF_TARGET_SEARCH;
  guard->order = HOLD_POSITION_AND_LOOK_FOR_TARGETS;
  guard->ForgetTargets();
  enemy->unitFlags &= ~(UNITF_AI_ON | UNITF_TARGET_SEARCH);
  enemy->nearestEnemyDistance = 1e7f;
  ASSERT_TRUE(enemy->EmitNoise(enemy->GetPosition(), 3000, 1500.0f));
  RunFrames(60);
  ASSERT_NE(guard->sphereEvent, nullptr) << "the guard holds the cue";
  EXPECT_EQ(guard->currentTarget, nullptr);
  CVector3 after{};
  guard->GetRotation(after);
  const float gap = std::fabs(std::fmod(after.y - 270.0f + 540.0f, 360.0f) - 180.0f);
  EXPECT_LT(gap, 45.0f) << "he turned from the north toward the west, where the noise rose: " << after.y
                        << " (action " << guard->action << ", order " << guard->order << ")";
}

// A guard that takes a hostile cue raises his side's alarm: a comrade within
// the cue's reach (one who cannot hear it himself) comes to alert, one beyond
// it does not; within three seconds the side's alarm does not run again.
TEST_F(GruntFrameStepsTest, AGuardTakingAHostileCueAlertsHisSideWithinItsReachOnceInThreeSeconds) {
  SetSidesHostile(1, 0, true);
  SetSidesHostile(0, 1, true);
  CHLOGrunt* guard = Soldier(122);
  CHLOGrunt* near = Soldier(123);
  CHLOGrunt* far = Soldier(124);
  CHLOGrunt* enemy = Soldiers(0).at(0);
  Only({guard, near, far, enemy});
  Put(guard, 0.0f, -1300.0f, 90.0f);
  Put(enemy, -1000.0f, -1300.0f, 0.0f);
  Put(near, -1000.0f, -300.0f, 90.0f);
  Put(far, 1500.0f, 1500.0f, 90.0f);
  for (CHLOGrunt* s : {guard, near, far}) {
    s->unitFlags |= UNITF_AI_ON;
    s->unitFlags &= ~UNITF_TARGET_SEARCH;
    s->SetBaseAlertness(PASSIVE);
    s->alertness = PASSIVE;
    s->ForgetTargets();
  }
  // The two comrades hear nothing themselves.
  near->sphereEventScale = 0.0f;
  far->sphereEventScale = 0.0f;
  enemy->unitFlags &= ~(UNITF_AI_ON | UNITF_TARGET_SEARCH);
  enemy->nearestEnemyDistance = 1e7f;
  ASSERT_TRUE(enemy->EmitNoise(enemy->GetPosition(), 2000, 1500.0f));
  RunFrames(10);
  ASSERT_NE(guard->sphereEvent, nullptr) << "the guard took the cue";
  EXPECT_GE(near->alertness, ALERT) << "his comrade within the cue's reach";
  EXPECT_LT(far->alertness, ALERT) << "his comrade beyond it";
  // A second cue half a second later: the side's alarm does not run again.
  near->SetBaseAlertness(PASSIVE);
  near->alertness = PASSIVE;
  guard->ForgetTargets();
  guard->sphereEvent = nullptr;
  SetGameTime(UnitGameTime() + 500);
  enemy->lastNoiseTime = 0;
  ASSERT_TRUE(enemy->EmitNoise(enemy->GetPosition(), 2000, 1500.0f));
  RunFrames(10);
  EXPECT_NE(guard->sphereEvent, nullptr) << "the guard took the second cue";
  EXPECT_LT(near->alertness, ALERT);
}

// A rifle round that hurts a standing squad soldier without killing him
// makes him flinch; a knife blow does not.  (A guard hit would be startled
// into the same state by the hit's own reaction: the squad soldier is not.)
TEST_F(GruntFrameStepsTest, ASurvivorOfARoundFlinchesAndOneOfAKnifeBlowDoesNot) {
  SetSidesHostile(1, 0, true);
  CHLOGrunt* shooter = Soldier(122);
  CHLOGrunt* own = Soldiers(0).at(0);
  Only({shooter, own});
  Put(own, 0.0f, -1300.0f, 180.0f);
  Put(shooter, 0.0f, -1450.0f, 0.0f);
  for (CHLOGrunt* s : {own, shooter}) s->unitFlags &= ~(UNITF_AI_ON | UNITF_TARGET_SEARCH);
  shooter->unitFlags |= UNITF_SILENT;
  const float plenty = own->GetMaxHealth() * 1000.0f;
  own->health = plenty;  // he survives the round
  own->SetMovementState(MS_STAND_IDLE);
  // The guard's rifle rounds at his chest, each flown frame by frame until
  // it ends (at most 30 frames), until one strikes (at most five: the
  // rifle's spread may take one past him).
  CVector3 chest{};
  ASSERT_TRUE(own->GetJointPoint(15, &chest));
  bool flinched = false;
  for (int round = 0; round < 5 && own->health == plenty; ++round) {
    FireAt(shooter, chest);
    for (int f = 0; f < 30 && own->health == plenty; ++f) PlayFrames(1);
    // The hit's reaction shows in the frame that took it or the next.
    for (int f = 0; f < 2 && !flinched; ++f) {
      flinched = own->movementState == MS_FLINCH;
      if (!flinched) PlayFrames(1);
    }
  }
  EXPECT_LT(own->health, plenty) << "a round struck";
  EXPECT_TRUE(flinched);
  // A knife from the front hurts without a flinch.
  RunFrames(30);
  own->SetMovementState(MS_STAND_IDLE);
  CWeapon* knife = AsWeapon(shooter->CreateInventoryItem(FindStats("Knife", STATS_WEAPON), 1));
  ASSERT_NE(knife, nullptr);
  shooter->SelectItem(knife, true);
  Put(shooter, 0.0f, -1300.0f - 80.0f, 0.0f);
  knife->lastUseTime = 1;
  const float before = own->health;
  EXPECT_EQ(shooter->MeleeStrike(), 1);
  EXPECT_LT(own->health, before);
  EXPECT_NE(own->movementState, MS_FLINCH);
}

// The mission events the soldiers raise while a test records them.
std::vector<std::vector<std::uint32_t>> g_tubeEvents;
void RecordTubeEvents(std::uint32_t code, std::uint32_t* block, int words) {
  std::vector<std::uint32_t> e{code};
  e.insert(e.end(), block, block + words);
  g_tubeEvents.push_back(e);
}

// A soldier aiming an anti-tank tube fires it: a tube now empty is thrown
// aside by his own upper-body steps (fire, throw aside, lowered), out of his
// hand and his inventory, and the mission hears of it (event 30: the soldier
// and the tube); a tube with a round left stays in his hands.
TEST_F(GruntFrameStepsTest, ASoldierThrowsASpentAntiTankTubeAsideAndTheMissionHearsOfIt) {
  struct Case {
    const char* what;
    int rounds;
    bool thrownAside;
  };
  const Case cases[] = {{"the last round", 1, true}, {"a round left", 2, false}};
  CHLOGrunt* s = Soldiers(0).at(0);
  Only({s});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(s, 0.0f, -1300.0f, 0.0f);
    s->unitFlags &= ~(UNITF_AI_ON | UNITF_TARGET_SEARCH);
    CWeapon* tube = AsWeapon(s->CreateInventoryItem(FindStats("LAW", STATS_WEAPON), 1));
    ASSERT_NE(tube, nullptr);
    tube->quantity = c.rounds;
    s->SelectItem(tube, true);
    ASSERT_EQ(s->itemInHand, tube);
    RunFrames(2);
    s->SetUpperBodyState(UB_AIMING);
    g_tubeEvents.clear();
    SetUnitEventHandler(RecordTubeEvents);
    tube->Fire(s, nullptr);
    EXPECT_EQ(tube->quantity, c.rounds - 1);
    bool threw = false;
    for (int f = 0; f < 250 && s->upperBodyState != UB_LOWERED; ++f) {
      threw = threw || s->upperBodyState == UB_ANTI_TANK_DISCARD;
      RunFrames(1);
    }
    SetUnitEventHandler(nullptr);
    EXPECT_EQ(threw, c.thrownAside) << "the throw-aside played";
    EXPECT_EQ(s->itemInHand == tube, !c.thrownAside);
    EXPECT_EQ(tube->holder == s, !c.thrownAside);
    bool carried = false;
    for (int i = 0; i < 25; ++i) carried = carried || s->inventory[i] == tube;
    EXPECT_EQ(carried, !c.thrownAside);
    int told = 0;
    for (const auto& e : g_tubeEvents) {
      if (e[0] != 30) continue;
      ++told;
      ASSERT_GE(e.size(), 3u);
      EXPECT_EQ(e[1], static_cast<std::uint32_t>(s->Id));
      EXPECT_EQ(e[2], static_cast<std::uint32_t>(tube->Id));
    }
    EXPECT_EQ(told, c.thrownAside ? 1 : 0) << "mission event 30";
    if (!c.thrownAside) s->RemoveItem(tube, false, true);
  }
}

// A squad soldier firing at a guard, his own think choosing to, calls him
// out once; through his next shots within the minute he says nothing more;
// a minute on, he calls him out again.
TEST_F(GruntFrameStepsTest, AFriendCallsOutTheSoldierHeFiresAtOnceAMinute) {
  SetSidesHostile(0, 1, true);
  SetSidesHostile(1, 0, true);
  CHLOGrunt* own = Soldiers(0).at(0);
  CHLOGrunt* guard = Soldier(122);
  Only({own, guard});
  Put(own, 0.0f, -2000.0f, 0.0f);
  Put(guard, 0.0f, -1200.0f, 180.0f);
  guard->unitFlags &= ~(UNITF_AI_ON | UNITF_TARGET_SEARCH);
  guard->health = guard->GetMaxHealth() * 1000.0f;  // he stands through it all
  own->SelectItem(own->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE), true);
  own->SetOrder(HOLD_POSITION);
  own->unitFlags |= UNITF_AI_ON;
  // Frames until he has engaged the guard a few times (at most 10 s): he
  // knows him well.
  auto fireAway = [&](int shots) {
    const std::uint32_t firstCount = guard->firedAtCount;
    for (int f = 0; f < 300 && guard->firedAtCount - firstCount < static_cast<std::uint32_t>(shots); ++f) {
      const std::uint32_t now = UnitGameTime();
      own->awareness[0] = UnitAwareness{guard, now, now, now, 2.0f, 0};
      own->currentTarget = guard;
      RunFrames(1);
    }
    return guard->firedAtCount - firstCount;
  };
  ASSERT_GE(fireAway(3), 3u) << "he engages the guard";
  EXPECT_EQ(Spoken(4060), 1) << "a soldier on foot, called out once";
  SetGameTime(UnitGameTime() + 30000);
  ASSERT_GE(fireAway(3), 3u);
  EXPECT_EQ(Spoken(4060), 1) << "the same soldier within the minute";
  SetGameTime(UnitGameTime() + 31000);
  ASSERT_GE(fireAway(1), 1u);
  EXPECT_EQ(Spoken(4060), 2) << "a minute later";
}

// A squad soldier firing at an enemy vehicle, his own think choosing to,
// counts it as fired at and calls it out by its class: the tank as a
// tracked vehicle, the helicopter as an aircraft.
TEST_F(GruntFrameStepsTest, AFriendCallsOutAnEnemyVehicleHeFiresAtByItsClass) {
  SetSidesHostile(0, 1, true);
  SetSidesHostile(1, 0, true);
  struct Case {
    int vehicle;
    int line;
  };
  const Case cases[] = {{132, 4062}, {136, 4064}};
  CHLOGrunt* own = Soldiers(0).at(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "vehicle " << c.vehicle);
    CHLOVehicle* target = AsVehicle(Object(c.vehicle));
    ASSERT_NE(target, nullptr);
    Only({own});
    g_HLOManager->ActivateObject(target);
    const CVector3 at = target->GetPosition();
    Put(own, at.x, at.z - 900.0f, 0.0f);
    own->SelectItem(own->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE), true);
    own->SetOrder(HOLD_POSITION);
    own->unitFlags |= UNITF_AI_ON;
    sound_.SetPlayLog(true);
    const std::uint32_t firstCount = target->firedAtCount;
    for (int f = 0; f < 300 && target->firedAtCount == firstCount; ++f) {
      const std::uint32_t now = UnitGameTime();
      own->awareness[0] = UnitAwareness{target, now, now, now, 2.0f, 0};
      own->currentTarget = target;
      RunFrames(1);
    }
    EXPECT_GT(target->firedAtCount, firstCount) << "he engages the vehicle";
    EXPECT_EQ(Spoken(c.line), 1) << "called out by its class";
    own->ForgetTargets();
    own->currentTarget = nullptr;
    g_HLOManager->DeactivateObject(target);
  }
}

// A follower set back to his spawn (a respawn), taken over and steered by
// the player, or killed leaves his leader's squad links with his leader:
// the leader no longer counts him.
TEST_F(GruntFrameStepsTest, AFollowerRespawnedOrSteeredByThePlayerLeavesHisLeadersSquad) {
  CHLOGrunt* leader = Soldier(100);
  CHLOGrunt* follower = Soldier(101);
  ASSERT_NE(leader, nullptr);
  ASSERT_NE(follower, nullptr);
  auto listed = [&] {
    for (CHLOGrunt* l : leader->squadLinks)
      if (l == follower) return true;
    return false;
  };
  enum class How { Respawn, PlayerSteers, Killed };
  for (How how : {How::Respawn, How::PlayerSteers, How::Killed}) {
    SCOPED_TRACE(how == How::Respawn ? "set back to his spawn" : how == How::Killed ? "killed" : "steered by the player");
    leader->AddFollower(follower, 0);
    ASSERT_EQ(follower->GetLeader(), leader);
    ASSERT_TRUE(listed());
    const int before = leader->CountSquadLinks();
    if (how == How::Respawn) {
      follower->ResetToSpawn();
    } else if (how == How::Killed) {
      follower->TakeDamage(follower->health * 2.0f, nullptr);
      ASSERT_LE(follower->health, 0.0f);
    } else {
      CLocalPlayer* p = Control(follower);
      p->ControlMode = CONTROL_AI;
      p->SetControlMode(CONTROL_STEER);
    }
    RunFrames(2);
    EXPECT_EQ(follower->GetLeader(), nullptr);
    EXPECT_FALSE(listed()) << "the leader no longer lists him";
    EXPECT_EQ(leader->CountSquadLinks(), before - 1);
    g_LocalPlayers.RemoveAll();
    follower->player = nullptr;
  }
}

// A soldier woken with a leader is in his leader's squad links again, though
// the leader's links were emptied while he was out of play.
TEST_F(GruntFrameStepsTest, AFollowerWokenWithALeaderIsInTheLeadersSquadAgain) {
  CHLOGrunt* leader = Soldier(100);
  CHLOGrunt* follower = Soldier(101);
  ASSERT_NE(leader, nullptr);
  ASSERT_NE(follower, nullptr);
  leader->AddFollower(follower, 0);
  follower->SetActive(0);
  leader->ClearSquadLinks(0);
  ASSERT_EQ(follower->GetLeader(), leader);
  follower->SetActive(1);
  RunFrames(1);
  int listed = 0;
  for (CHLOGrunt* l : leader->squadLinks) listed += l == follower ? 1 : 0;
  EXPECT_EQ(listed, 1);
}

// A grenade's bounce makes its call through its thrower, and a thrower
// calls at most once a second: of two grenades thrown together, bouncing
// together, only one call goes out.
TEST_F(GruntFrameStepsTest, AGrenadesBounceCallsThroughItsThrowerAtMostOnceASecond) {
  ASSERT_NE(g_SphereEvents, nullptr);
  CHLOGrunt* thrower = Soldiers(0).at(0);
  Only({thrower});
  Put(thrower, 0.0f, -1500.0f, 0.0f);
  const std::uint32_t before = thrower->callEventsEmitted;
  auto calls = [&] {
    int n = 0;
    for (int i = 0; i < g_SphereEvents->GetCapacity(); ++i) {
      const SphereEvent* e = g_SphereEvents->Get(i);
      if (e != nullptr && e->State == SPHERE_EVENT_ACTIVE && e->Source == thrower && e->MaxRadius == 1000.0f) ++n;
    }
    return n;
  };
  // Two grenades thrown down at the ground ahead in one frame.
  CWeapon* grenade = AsWeapon(thrower->CreateInventoryItem(FindStats("Grenade", STATS_WEAPON), 3));
  ASSERT_NE(grenade, nullptr);
  thrower->SelectItem(grenade, true);
  thrower->headRotationOffset = CVector3{60.0f, 0.0f, 0.0f};
  std::vector<CEffectInstance*> flights;
  for (int t = 0; t < 2; ++t) {
    std::vector<bool> flyingBefore;
    for (int i = 0; i < g_EffectPool->GetCapacity(); ++i) flyingBefore.push_back(g_EffectPool->Get(i)->State == EFFECT_FLYING);
    grenade->readyTime = 0;
    ASSERT_EQ(grenade->Throw(thrower), 1);
    for (int i = 0; i < g_EffectPool->GetCapacity(); ++i)
      if (!flyingBefore[static_cast<std::size_t>(i)] && g_EffectPool->Get(i)->State == EFFECT_FLYING)
        flights.push_back(g_EffectPool->Get(i));
  }
  ASSERT_EQ(flights.size(), 2u);
  for (int f = 0; f < 20 && (flights[0]->Bounces == 0 || flights[1]->Bounces == 0); ++f) RunFrames(1);
  ASSERT_GE(flights[0]->Bounces, 1u);
  ASSERT_GE(flights[1]->Bounces, 1u);
  EXPECT_EQ(thrower->callEventsEmitted - before, 1u);
  EXPECT_EQ(calls(), 1);
}

// A soldier whose think takes up a new target aims at it afresh: the body
// points seen on his old one mean nothing on it, so his aim point starts
// again from the chest, even while his aim would not move for a while yet.
TEST_F(GruntFrameStepsTest, ASoldierReAimsFromTheChestWhenHisTargetChanges) {
  SetSidesHostile(0, 1, true);
  CHLOGrunt* own = Soldiers(0).at(0);
  CHLOGrunt* first = Soldier(122);
  CHLOGrunt* second = Soldier(123);
  ASSERT_NE(second, nullptr);
  Only({own, first, second});
  Put(own, 0.0f, -1500.0f, 0.0f);
  Put(first, -300.0f, -1000.0f, 180.0f);
  Put(second, 300.0f, -1000.0f, 180.0f);
  for (CHLOGrunt* s : {first, second}) s->unitFlags &= ~(UNITF_AI_ON | UNITF_TARGET_SEARCH);
  own->SetOrder(HOLD_POSITION);
  own->ForgetTargets();
  own->AddToAwareness(first, 1);
  own->AddToAwareness(second, 1);
  own->SetTarget(first);
  // His aim had climbed to the first one's head, every point of him seen,
  // and holds there for a minute; then the first one falls.
  own->targetJoint = 19;
  own->visibleJoints = ~0u;
  own->nextAimChangeTime = UnitGameTime() + 60000;
  first->ApplyDamage(0.0f, 0, 10000, 0, nullptr, nullptr);
  ASSERT_LE(first->health, 0.0f);
  bool taken = false;
  for (int f = 0; f < 30 && !taken; ++f) {
    RunFrames(1);
    taken = own->currentTarget == second;
  }
  ASSERT_TRUE(taken) << "his think takes up the second one";
  EXPECT_EQ(own->targetJoint, 15) << "the chest";
  EXPECT_EQ(own->visibleJoints & (1u << 19), 0u) << "the first one's head is not seen on the second";
}

// A squad soldier hit between his thinks feels it in the frame it landed,
// even when the scheduler's turn is another soldier's.
TEST_F(GruntFrameStepsTest, ASoldierOfTheLocalSideTakesAHitLeftForHisThinkInTheSameFrame) {
  CHLOGrunt* own = Soldiers(0).at(0);
  CHLOGrunt* guard = nullptr;
  for (CHLOGrunt* s : Soldiers(1))
    if (guard == nullptr && (s->Flags & HLOF_ACTIVE) != 0) guard = s;
  ASSERT_NE(guard, nullptr) << "an active guard";
  ASSERT_NE(own->Flags & HLOF_ACTIVE, 0u);
  ASSERT_NE(g_HLOScheduler, nullptr);
  const float full = own->health;
  own->pendingDamage = 10.0f;
  own->pendingDamageSource = nullptr;
  // The scheduler's soldier cursor on a guard, one soldier a frame: not the
  // squad soldier's turn.
  g_HLOScheduler->cursor[CURSOR_SOLDIER] = guard;
  g_HLOScheduler->cursorSide[CURSOR_SOLDIER] = static_cast<std::uint32_t>(guard->Side);
  g_HLOScheduler->soldiersPerFrame = 1;
  RunFrames(1);
  EXPECT_EQ(own->pendingDamage, 0.0f);
  EXPECT_LT(own->health, full);
}

// The laser designator in the player's hands, the use button held: while he
// is carried off his place between passes (moved out of his range) his upper
// body does not raise it; once he stands on his place it raises it to his eyes.
TEST_F(GruntFrameStepsTest, ThePlayerRaisesHisDesignatorOnlyOutsideHisRange) {
  CHLOGrunt* own = Soldiers(0).at(0);
  Only({own});
  CLocalPlayer* p = Control(own);
  const int saved = ScreenId;
  ScreenId = 14;
  Put(own, 0.0f, -1500.0f, 0.0f);
  CInventoryItem* glasses = own->CreateInventoryItem(FindStats("Designator", STATS_LASER_DESIGNATOR), 1);
  ASSERT_NE(glasses, nullptr);
  own->SelectItem(glasses, true);
  own->SetUpperBodyState(UB_LOWERED);
  p->UseButtons |= 0x4;
  bool raised = false;
  for (int f = 0; f < 5; ++f) {
    own->ReferencePosition = own->GetPosition();
    own->ReferencePosition.x += 5000.0f;
    RunFrames(1);
    raised = raised || own->upperBodyState == UB_BINOCULARS_RAISE || own->upperBodyState == UB_BINOCULARS;
  }
  EXPECT_FALSE(raised) << "moved off his place";
  for (int f = 0; f < 5 && !raised; ++f) {
    own->RangeRadius = 1000.0f;
    own->ReferencePosition = own->GetPosition();
    own->Flags &= ~HLOF_MOVED;
    RunFrames(1);
    raised = own->upperBodyState == UB_BINOCULARS_RAISE || own->upperBodyState == UB_BINOCULARS;
  }
  EXPECT_TRUE(raised) << "on his place";
  ScreenId = saved;
}

// A squad mate walking within 200 of the player's soldier, who acted within
// the last ten seconds, speaks the chatter line, once through the second of
// frames that follows (the next line waits twenty seconds); a mate 300 away
// never speaks.
TEST_F(GruntFrameStepsTest, AMateWalkingNearThePlayersSoldierChattersOnceInTwentySeconds) {
  struct Case {
    const char* what;
    float gap;
    int spoken;
  };
  const Case cases[] = {{"a mate 300 away", 300.0f, 0}, {"a mate 150 away", 150.0f, 1}};
  CHLOGrunt* own = Soldiers(0).at(0);
  CHLOGrunt* mate = Soldiers(0).at(1);
  Only({own, mate});
  Control(own);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sound_.SetPlayLog(true);
    Put(own, 0.0f, -1500.0f, 0.0f);
    Put(mate, c.gap, -1500.0f, 0.0f);
    mate->SetOrder(HOLD_POSITION);
    for (int f = 0; f < 30; ++f) {
      // The mate steps along, carried 30 off his place before each pass
      // (moved out of his range); the player keeps acting.
      mate->stance = STANCE_WALK;
      mate->ReferencePosition = mate->GetPosition();
      mate->ReferencePosition.x -= 30.0f;
      mate->RangeRadius = 0.0f;
      own->actionTime = UnitGameTime();
      RunFrames(1);
    }
    EXPECT_EQ(Spoken(4056), c.spoken);
  }
}

// The weapon-ready word the scheduled think keeps: 0 just after a shot, 1
// once the rifle's interval has passed.
TEST_F(GruntFrameStepsTest, TheThinkKeepsWhetherTheWeaponInHandIsReady) {
  CHLOGrunt* own = Soldiers(0).at(0);
  Only({own});
  CWeapon* rifle = own->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
  ASSERT_NE(rifle, nullptr);
  own->SelectItem(rifle, true);
  rifle->lastUseTime = UnitGameTime();
  own->PreThink();
  EXPECT_EQ(own->weaponReady, 0u);
  SetGameTime(UnitGameTime() + 5000);
  own->PreThink();
  EXPECT_EQ(own->weaponReady, 1u);
}

// The think keeps whether a soldier faces his target, and the facing word
// read back is that one: a soldier on foot faces a target straight ahead,
// not one behind him, and faces when he has none; a gunner at his gun
// without a target does not face.  Losing the target clears the word.
TEST_F(GruntFrameStepsTest, TheThinkKeepsWhetherTheSoldierFacesHisTarget) {
  SetSidesHostile(0, 1, true);
  SetSidesHostile(1, 0, true);
  Wake({128, 133});
  RunFrames(1);
  CHLOGrunt* gunner = Soldier(128);
  ASSERT_NE(gunner, nullptr);
  ASSERT_NE(gunner->vehicle, nullptr);
  ASSERT_TRUE(gunner->IsVehicleGunner());
  CHLOGrunt* own = Soldiers(0).at(0);
  CHLOGrunt* enemy = nullptr;
  for (CHLOGrunt* s : Soldiers(1))
    if (s != gunner && s->vehicle == nullptr) enemy = s;
  ASSERT_NE(enemy, nullptr);
  Only({own, enemy, gunner});
  const CVector3 at = own->GetPosition();
  Put(enemy, at.x, at.z + 800.0f, 0.0f);
  struct Case {
    const char* what;
    float yaw;
    bool target;
    std::uint32_t facing;
  };
  const Case cases[] = {
      {"target straight ahead", 0.0f, true, 1u},
      {"target behind him", 180.0f, true, 0u},
      {"no target", 180.0f, false, 1u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(own, at.x, at.z, c.yaw);
    own->headRotationOffset = CVector3{};
    own->currentTarget = c.target ? enemy : nullptr;
    own->PreThink();
    EXPECT_EQ(own->GetFacingWord(), c.facing);
  }
  own->currentTarget = enemy;
  Put(own, at.x, at.z, 0.0f);
  own->PreThink();
  ASSERT_EQ(own->GetFacingWord(), 1u);
  own->OnTargetLost();
  EXPECT_EQ(own->GetFacingWord(), 0u) << "losing the target clears the word";
  gunner->currentTarget = nullptr;
  gunner->PreThink();
  EXPECT_EQ(gunner->GetFacingWord(), 0u) << "a gunner without a target";
}

// A soldier handed to a new leader takes up the new leader's facing at once,
// not the old one's until his next leader check comes round.
TEST_F(GruntFrameStepsTest, AFollowerTakesUpANewLeadersFacingAtOnce) {
  const std::vector<CHLOGrunt*> own = Soldiers(0);
  ASSERT_GE(own.size(), 3u);
  CHLOGrunt* first = own[0];
  CHLOGrunt* second = own[1];
  CHLOGrunt* follower = own[2];
  Only({first, second, follower});
  const CVector3 at = follower->GetPosition();
  Put(first, at.x + 200.0f, at.z, 90.0f);
  Put(second, at.x - 200.0f, at.z, 200.0f);
  ASSERT_EQ(first->AddFollower(follower, 0), 1);
  follower->PreThink();
  ASSERT_NEAR(follower->leaderFacing, 90.0f, 0.01f);
  SetGameTime(UnitGameTime() + 100);
  ASSERT_EQ(second->AddFollower(follower, 0), 1);
  ASSERT_EQ(follower->GetLeader(), second);
  EXPECT_NEAR(follower->leaderFacing, 200.0f, 0.01f);
  follower->PreThink();
  EXPECT_NEAR(follower->leaderFacing, 200.0f, 0.01f);
}

// A guard marked for removal stops searching at his first think and leaves
// the world once he has been both out of sight and marked for six seconds.
TEST_F(GruntFrameStepsTest, AGuardMarkedForRemovalGoesOnceUnseenAndMarkedSixSeconds) {
  CHLOGrunt* guard = Soldier(122);
  Only({guard});
  guard->BeginRemoval();
  RunFrames(2);
  EXPECT_EQ(guard->unitFlags & UNITF_TARGET_SEARCH, 0u);
  EXPECT_NE(guard->Flags & HLOF_ACTIVE, 0u);
  SetGameTime(UnitGameTime() + 5000);
  RunFrames(2);
  EXPECT_NE(guard->Flags & HLOF_ACTIVE, 0u) << "five seconds";
  SetGameTime(UnitGameTime() + 1500);
  guard->Instance->LastDrawnTime = 0;
  RunFrames(2);
  EXPECT_EQ(guard->Flags & HLOF_ACTIVE, 0u) << "more than six";
}

// A squad soldier walking a route adds the way he went to the sum of the
// friendly soldiers' distances; the player's soldiers' and the others' sums
// are left alone.
TEST_F(GruntFrameStepsTest, TheDistanceASoldierWalksGoesToHisSidesStatisticsSum) {
  static CCombatStatistics statistics;
  statistics.Clear();
  struct Restore {
    CCombatStatistics* saved = g_CombatStatistics;
    ~Restore() { g_CombatStatistics = saved; }
  } restore;
  g_CombatStatistics = &statistics;
  CHLOGrunt* walker = Soldiers(0).at(1);
  Only({walker});
  Put(walker, 0.0f, -1500.0f, 0.0f);
  CVector3 to = walker->GetPosition();
  to.z += 1000.0f;
  walker->SetOrder(FOLLOW_ROUTE);
  ASSERT_EQ(walker->RouteTo(to, 0), 1);
  CVector3 last = walker->GetPosition();
  float walked = 0.0f;
  for (int f = 0; f < 90; ++f) {
    RunFrames(1);
    const CVector3 now = walker->GetPosition();
    walked += std::sqrt((now.x - last.x) * (now.x - last.x) + (now.y - last.y) * (now.y - last.y) +
                        (now.z - last.z) * (now.z - last.z));
    last = now;
  }
  ASSERT_GT(walked, 100.0f) << "he walked his route";
  EXPECT_NEAR(GameStatisticSum(18), walked, walked * 0.15f);
  EXPECT_EQ(GameStatisticSum(17), 0.0f);
  EXPECT_EQ(GameStatisticSum(19), 0.0f);
}

// A soldier standing on ground lit by a light takes that light as his own.
TEST_F(GruntFrameStepsTest, ASoldierTakesTheLightsOfTheGroundHeStandsOn) {
  CHLOGrunt* guard = Soldier(122);
  Only({guard});
  Put(guard, 0.0f, -1500.0f, 0.0f);
  RunFrames(2);
  CEnvInstance* ground = guard->surfaceProbe.Surface.Instance;
  ASSERT_NE(ground, nullptr) << "he stands on the ground";
  ground->AddActiveLight(5);
  guard->Instance->ClearActiveLights();
  RunFrames(1);
  ASSERT_GE(guard->Instance->GetActiveLightCount(), 1);
  bool five = false;
  for (int i = 0; i < guard->Instance->GetActiveLightCount(); ++i) five = five || guard->Instance->GetActiveLight(i) == 5;
  EXPECT_TRUE(five);
  ground->RemoveActiveLight(5);
}

// A soldier standing on the gate lever's knob (a switch plate) throws it.
TEST_F(GruntFrameStepsTest, ASoldierStandingOnASwitchThrowsIt) {
  ASSERT_NE(g_Switches, nullptr);
  CSwitch* lever = nullptr;
  for (int i = 0; i < g_Switches->GetCount(); ++i)
    if (g_Switches->GetSwitch(i)->FirstInstance != nullptr) lever = g_Switches->GetSwitch(i);
  ASSERT_NE(lever, nullptr);
  ASSERT_TRUE(lever->IsAtRest());
  CHLOGrunt* guard = Soldier(122);
  Only({guard});
  guard->unitFlags &= ~UNITF_AI_ON;
  CVector3 top = lever->RestPosition;
  top.y += 100.0f;
  guard->Instance->SetPosition(top, false);
  guard->surfaceProbe.Clear();
  RunFrames(1);
  ASSERT_EQ(guard->SwitchPlateIndex(), lever->Index) << "he stands on the lever's knob";
  EXPECT_TRUE(lever->IsMoving() || !lever->IsAtRest());
  EXPECT_EQ(lever->Activator, static_cast<std::uint32_t>(guard->Id));
}

// A hard landing raises dust at the feet; a soft one does not.
TEST_F(GruntFrameStepsTest, AHardLandingRaisesDustAtTheFeet) {
  ASSERT_NE(g_ParticlePool, nullptr);
  auto dust = [](const CVector3& at) {
    int n = 0;
    for (int i = 0; i < g_ParticlePool->GetCapacity(); ++i) {
      const CParticle* p = g_ParticlePool->GetParticle(i);
      if (p != nullptr && p->State != PARTICLE_FREE && p->Type == 9 && std::fabs(p->Position.x - at.x) < 50.0f &&
          std::fabs(p->Position.z - at.z) < 50.0f)
        ++n;
    }
    return n;
  };
  CHLOGrunt* guard = Soldier(122);
  Only({guard});
  Put(guard, 0.0f, -1500.0f, 0.0f);
  guard->ApplyImpact(100.0f);
  EXPECT_EQ(dust(guard->GetPosition()), 0) << "a blow of 100";
  guard->ApplyImpact(400.0f);
  EXPECT_EQ(dust(guard->GetPosition()), 1) << "a blow of 400";
}

// The tank's driver, woken in his seat, is shut in the hull: his instance is
// disabled (neither drawn, seen nor hit).
TEST_F(GruntFrameStepsTest, ATanksDriverWokenInHisSeatIsHiddenInTheHull) {
  // The level's tank (132) and its driver (127), who wait inactive.
  Wake({127, 132});
  RunFrames(1);
  CHLOGrunt* driver = Soldier(127);
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(driver->vehicle, nullptr);
  ASSERT_EQ(driver->vehicle->Propulsion(), PROPULSION_TRACKS);
  ASSERT_EQ(driver->vehicle->GetCrewRole(driver, nullptr), CREW_DRIVER);
  // Activated as a script activates him.
  if ((driver->Flags & HLOF_ACTIVE) != 0) driver->SetActive(0);
  driver->Instance->Enable();
  driver->SetActive(1);
  ASSERT_NE(driver->Flags & HLOF_ACTIVE, 0u);
  EXPECT_TRUE((driver->Instance->Flags & INSTF_DISABLED) != 0);
}

// With the screen split between two players, a squad member's partner word
// follows whether another living member has his set, and each change of it
// re-populates the soldier screen; a think that changes nothing leaves it.
TEST_F(GruntFrameStepsTest, ASplitScreenPartnerChangeRepopulatesTheSoldierScreen) {
  CHLOGrunt* a = Soldiers(0).at(0);
  CHLOGrunt* b = Soldiers(0).at(1);
  Only({a, b});
  // Both of the squad's special kind (capability 8).
  HumanStats special = *static_cast<const HumanStats*>(a->Stats);
  special.CharacterType = 3;
  const void* savedA = a->Stats;
  const void* savedB = b->Stats;
  a->Stats = &special;
  b->Stats = &special;
  ASSERT_NE(a->Can(8), 0);
  CountingSoldierScreen screen;
  SetScreenObject(SCREEN_IN_GAME, &screen);
  const int savedSplit = g_ViewportConfig.SplitScreen;
  g_ViewportConfig.SplitScreen = 1;
  g_LocalPlayers.RemoveAll();
  g_LocalPlayers.Add();
  g_LocalPlayers.Add();
  ASSERT_EQ(g_LocalPlayers.Count(), 2);
  ASSERT_NE(b->Flags & HLOF_ACTIVE, 0u);
  a->partnerWord = 0;
  b->partnerWord = 1;
  a->PreThink();
  EXPECT_EQ(a->partnerWord, 1u);
  EXPECT_EQ(screen.populated, 1);
  a->PreThink();
  EXPECT_EQ(screen.populated, 1) << "nothing changed";
  b->partnerWord = 0;
  b->health = 0.0f;
  a->PreThink();
  EXPECT_EQ(a->partnerWord, 0u);
  EXPECT_EQ(screen.populated, 2);
  g_ViewportConfig.SplitScreen = savedSplit;
  SetScreenObject(SCREEN_IN_GAME, nullptr);
  a->Stats = savedA;
  b->Stats = savedB;
}


// A follower with a target at hand and a loaded rifle, far from its slot,
// stands to fight while its leader mans the fixed gun, and goes after a
// leader who drives off in the jeep.
TEST_F(GruntFrameStepsTest, AFollowerStandsToFightWhileItsLeaderMansTheFixedGunButFollowsADriver) {
  SetSidesHostile(0, 1, true);
  SetSidesHostile(1, 0, true);
  constexpr int kGunnerId = 128, kGunId = 133, kJeepId = 131, kLeaderId = 100;
  Wake({kGunnerId, kGunId, kJeepId, kLeaderId});
  RunFrames(1);
  CHLOVehicle* gun = AsVehicle(Object(kGunId));
  CHLOVehicle* jeep = AsVehicle(Object(kJeepId));
  CHLOGrunt* enemy = Soldier(kGunnerId);
  CHLOGrunt* leader = Soldier(kLeaderId);
  ASSERT_NE(gun, nullptr);
  ASSERT_NE(jeep, nullptr);
  ASSERT_NE(leader, nullptr);
  ASSERT_EQ(enemy->vehicle, gun);
  ASSERT_EQ(gun->Propulsion(), PROPULSION_NONE);
  ASSERT_NE(jeep->Propulsion(), PROPULSION_NONE);
  ASSERT_GT(enemy->ExitVehicle(false, true), 0);
  ASSERT_EQ(enemy->vehicle, nullptr);
  CHLOGrunt* follower = nullptr;
  for (CHLOGrunt* s : Soldiers(0))
    if (s != leader && s->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE) != nullptr) follower = s;
  ASSERT_NE(follower, nullptr);
  Only({leader, follower, enemy});
  CHLOVehicle* rides[] = {gun, jeep};
  const bool standsToFight[] = {true, false};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "the leader mans the fixed gun" : "the leader drives the jeep");
    if (leader->vehicle != nullptr) {
      ASSERT_GT(leader->ExitVehicle(false, true), 0);
    }
    const CVector3 at = rides[i]->VehiclePosition();
    Put(leader, at.x, at.z - 250.0f, 0.0f);
    int seat = -1;
    const int role = i == 0 ? CREW_GUNNER : CREW_DRIVER;
    ASSERT_TRUE(rides[i]->FindFreeSeat(leader, role, &seat));
    ASSERT_EQ(leader->EnterVehicle(rides[i], role, seat, true), 1);
    ASSERT_EQ(leader->vehicle, rides[i]);
    leader->AddFollower(follower, 0);
    ASSERT_EQ(follower->order, FOLLOW_LEADER);
    ASSERT_EQ(follower->GetLeader(), leader);
    // 3000 from the slot by the leader, 500 from the enemy.
    Put(follower, at.x + 3000.0f, at.z, 0.0f);
    Put(enemy, at.x + 3000.0f, at.z + 500.0f, 180.0f);
    follower->formationPosition = at;
    follower->pendingFormation = 0;
    CWeapon* rifle = follower->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
    ASSERT_NE(rifle, nullptr);
    follower->SelectItem(rifle, true);
    ASSERT_EQ(follower->itemInHand, rifle);
    ASSERT_GT(rifle->GetQuantity(), 0);
    follower->currentTarget = enemy;
    follower->SetAction(ACTION_HOLD_POSITION);
    follower->actionTime = UnitGameTime() - 10000;
    follower->RunOrder();
    EXPECT_EQ(follower->action == ACTION_TURN_ON_SPOT_TO_FACE_TARGET, standsToFight[i]) << "action " << follower->action;
  }
}

// A respawn that is due waits for the soldier's animations: while his arms
// still play (channel 1: a loop that has not yet come round once, or a
// once-played animation not yet over) he is not brought back, though his
// body's channel is done; the first update in which both are done brings
// him back.
TEST_F(GruntFrameStepsTest, ADueRespawnWaitsUntilTheArmsAnimationHasFinishedToo) {
  CHLOGrunt* s = Soldiers(0).at(0);
  Only({s});
  CAnimObject* anim = s->GetAnimObject();
  ASSERT_NE(anim, nullptr);
  AnimSet* clip = anim->GetChannelSet(0);
  ASSERT_NE(clip, nullptr);
  struct Case {
    const char* what;
    std::int32_t repeat;  // of the arms' animation
    bool wraps;           // then done: the loop came round, or the animation is over
  } cases[] = {{"looping arms, then come round", kAnimRepeatLoop, true},
               {"once-played arms, then over", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s->ScheduleRespawn(s->GetPosition(), CVector3{0.0f, 0.0f, 0.0f}, 100.0f, 0);
    ASSERT_EQ(s->respawnPending, 1u);
    ASSERT_EQ(anim->StartAnim(1, clip, c.repeat, 0, 3.0f), 1);
    anim->StartAnim(0, nullptr, 0, 0, 3.0f);
    ASSERT_TRUE(s->FullBodyAnimFinished());
    s->Update();
    EXPECT_EQ(s->respawnPending, 1u) << "the arms still play";
    if (c.wraps)
      anim->Channels[1].Ended = 1;
    else
      anim->StartAnim(1, nullptr, 0, 0, 3.0f);
    anim->StartAnim(0, nullptr, 0, 0, 3.0f);
    s->Update();
    EXPECT_EQ(s->respawnPending, 0u) << "both channels done";
  }
}

}  // namespace
