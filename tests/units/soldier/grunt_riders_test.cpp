// Soldiers riding the units level's vehicles, loaded as the program loads
// the level: who gets out of which vehicle when it dies, is shot at, runs
// from danger, surrenders or has nothing left to fire; a destroyed vehicle
// keeps its riders asleep; and a crewed vehicle a guard knows of makes it
// stop holding its fire; a cue heard aboard sets the gun's sweep by the
// vehicle, and a friend's cue from a vehicle the listener may fight makes the
// vehicle its target; a knife blow that finds no soldier lands on a goat;
// a rider's gun is put away while he rides.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "shell/stats/stats_names.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_events.h"
#include "units/base/unit_types.h"
#include "units/base/unit_world.h"
#include "units/factory/hlo_factory.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_save_tail.h"
#include "units/soldier/grunt_weapon_choice.h"
#include "units/units_level_fixture.h"
#include "units/vehicle/units_level_vehicle_ids.h"
#include "units/vehicle/vehicle.h"
#include "units/vehicle/vehicle_event_recorder.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "world/animation/anim_object.h"
#include "world/effects/sphere_events.h"
#include "world/environment/env_instance.h"

namespace grunt_riders_test {

using vehicle_tests::Count;
using vehicle_tests::kBoatId;
using vehicle_tests::kGoatId;
using vehicle_tests::kGunId;
using vehicle_tests::kGunnerId;
using vehicle_tests::kTankDriverId;
using vehicle_tests::kTankId;
constexpr int kParkedJeepId = 131;
constexpr int kEventLeft = 28;
constexpr std::uint32_t kHiddenFlag = 16;
constexpr float kDegrees = 0.01745329252f;

class GruntRidersTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    vehicle_tests::ResetRecorder();
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    SetUnitEventHandler(vehicle_tests::RecordingPlugin);
    Wake({kTankDriverId, kTankId, kGunnerId, kGunId, kBoatId});
    RunFrames(1);
    tank_ = AsVehicle(Object(kTankId));
    gun_ = AsVehicle(Object(kGunId));
    jeep_ = AsVehicle(Object(kParkedJeepId));
    boat_ = AsVehicle(Object(kBoatId));
    driver_ = Soldier(kTankDriverId);
    gunner_ = Soldier(kGunnerId);
    ASSERT_NE(tank_, nullptr);
    ASSERT_NE(gun_, nullptr);
    ASSERT_NE(jeep_, nullptr);
    ASSERT_NE(boat_, nullptr);
    ASSERT_NE(driver_, nullptr);
    ASSERT_NE(gunner_, nullptr);
    ASSERT_EQ(driver_->vehicle, tank_) << "the guard drives the tank";
    ASSERT_EQ(gunner_->vehicle, gun_) << "the partisan mans the fixed gun";
    ASSERT_EQ(gun_->Propulsion(), PROPULSION_NONE);
    ASSERT_EQ(tank_->Propulsion(), PROPULSION_TRACKS);
  }
  void TearDown() override {
    SetUnitEventHandler(nullptr);
    UnitsLevelTest::TearDown();
  }

  // Squad soldier `index`, put 250 in front of a vehicle's side and boarded
  // into any free seat.
  CHLOGrunt* Board(CHLOVehicle* v, std::size_t index) {
    const std::vector<CHLOGrunt*> squad = Soldiers(0);
    EXPECT_GT(squad.size(), index);
    if (squad.size() <= index) return nullptr;
    CHLOGrunt* s = squad[index];
    const CVector3 at = v->VehiclePosition();
    s->Instance->SetPosition(CVector3{at.x, at.y, at.z - 250.0f}, true);
    int role = -1, seat = -1;
    EXPECT_TRUE(v->FindAnySeat(s, &role, &seat));
    EXPECT_EQ(s->EnterVehicle(v, role, seat, false), 1);
    return s->vehicle == v ? s : nullptr;
  }

  // Sends `listener` a cue from `source` at `centre`, as the sphere events
  // do (the cue outlives the call: the soldier keeps it until it ends).
  void Cue(CHLOGrunt* listener, CHLO* source, const CVector3& centre) {
    cue_ = SphereEvent{};
    cue_.Centre = centre;
    cue_.Source = source;
    cue_.StartTime = UnitGameTime();
    cue_.Duration = 1000;
    listener->OnSphereEvent(&cue_);
  }
  // Puts every soldier but those kept far off the field.
  void OnlyOnField(std::initializer_list<const CHLOGrunt*> kept) {
    float x = -6000.0f;
    for (CHLOGrunt* s : Soldiers()) {
      bool keep = s->vehicle != nullptr;
      for (const CHLOGrunt* k : kept) keep = keep || k == s;
      if (!keep) Put(s, x -= 300.0f, -6000.0f, 0.0f);
    }
  }

  // A guard awake on foot.
  CHLOGrunt* GuardOnFoot() {
    CHLOGrunt* guard = nullptr;
    for (CHLOGrunt* g : Soldiers(1))
      if (g->vehicle == nullptr && (g->Flags & HLOF_ACTIVE) != 0) guard = g;
    return guard;
  }

  // Leaves a rider without targets, hunting, turned to face a target.
  static void Hunting(CHLOGrunt* s) {
    s->ForgetTargets();
    s->order = HUNT_ENEMY;
    s->action = ACTION_TURN_ON_SPOT_TO_FACE_TARGET;
  }

  CHLOVehicle* tank_ = nullptr;
  CHLOVehicle* gun_ = nullptr;
  CHLOVehicle* jeep_ = nullptr;
  CHLOVehicle* boat_ = nullptr;
  CHLOGrunt* driver_ = nullptr;
  CHLOGrunt* gunner_ = nullptr;
  SphereEvent cue_;
};

// A friend of the local side who dies aboard is taken out of any vehicle;
// anyone else only from behind a fixed gun, and a dead guard stays inside
// the tank's hull.
TEST_F(GruntRidersTest, ASoldierRidingAVehicleIsNotPlacedElsewhere) {
  CHLOGrunt* squadRider = Board(jeep_, 0);
  ASSERT_NE(squadRider, nullptr);
  for (CHLOGrunt* rider : {squadRider, driver_, gunner_}) {
    SCOPED_TRACE(rider->Id);
    ASSERT_TRUE(rider->IsRiding());
    const CVector3 before = rider->GetPosition();
    CVector3 rotation{};
    rider->GetRotation(rotation);
    const CVector3 away{before.x + 900.0f, before.y, before.z + 700.0f};
    rider->PlaceAt(away, 0.0f, rotation, 0, 0);
    const CVector3 after = rider->GetPosition();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.z, before.z);
    EXPECT_TRUE(rider->IsRiding());
  }
  // On foot the same placement moves him.
  CHLOGrunt* walker = Soldiers(0)[1];
  ASSERT_FALSE(walker->IsRiding());
  const CVector3 before = walker->GetPosition();
  CVector3 rotation{};
  walker->GetRotation(rotation);
  walker->PlaceAt(CVector3{before.x + 300.0f, before.y, before.z}, 0.0f, rotation, 0, 0);
  EXPECT_NE(walker->GetPosition().x, before.x);
}

TEST_F(GruntRidersTest, ADeadRiderLeavesAFriendsSeatOrAFixedGunButStaysInAHull) {
  CHLOGrunt* squadRider = Board(jeep_, 0);
  ASSERT_NE(squadRider, nullptr);
  const struct {
    CHLOGrunt* rider;
    CHLOVehicle* vehicle;
    bool leaves;
  } cases[] = {
      {squadRider, jeep_, true},
      {gunner_, gun_, true},
      {driver_, tank_, false},
  };
  int left = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rider->Id);
    ASSERT_EQ(c.rider->vehicle, c.vehicle);
    c.rider->TakeDamage(c.rider->health + 10.0f, nullptr);
    ASSERT_LE(c.rider->health, 0.0f);
    EXPECT_EQ(c.rider->vehicle == nullptr, c.leaves);
    EXPECT_EQ(c.vehicle->FindCrewSlot(c.rider) < 0, c.leaves) << "its seat";
    left += c.leaves ? 1 : 0;
    EXPECT_EQ(Count(kEventLeft), left) << "the mission hears of each one leaving";
  }
}

// A destroyed vehicle's rider is not woken; the same rider in a vehicle
// that still lives is.
// A rider sleeps with his vehicle: the tank's driver, far from the squad and
// from every camera, stays awake while the tank is awake and sleeps once it
// sleeps; seated inside the tracked hull, he is never drawn, which alone
// does not put him to sleep.
TEST_F(GruntRidersTest, ARiderSleepsOnlyWhileHisVehicleSleeps) {
  RunFrames(40);  // the tank's first second has passed
  const struct {
    const char* what;
    std::int32_t activity;  // the tank's: 1 asleep
    float away;             // the squad's and the cameras' distance
    std::uint32_t dormant;
  } cases[] = {
      {"awake, far from all", 0, 1e12f, 0},
      {"asleep, far from all", 1, 1e12f, 1},
      {"asleep, the squad near, never drawn inside", 1, 500.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tank_->activity = c.activity;
    ASSERT_EQ(tank_->IsAsleep(), c.activity == 1);
    driver_->nearestLocalSoldierDistance = c.away;
    driver_->nearestCameraDistance = c.away;
    EXPECT_EQ(driver_->UpdateDormancy(), static_cast<int>(c.dormant));
    EXPECT_EQ(driver_->dormant, c.dormant);
  }
}

TEST_F(GruntRidersTest, NobodyWakesInsideADestroyedVehicle) {
  const float health = tank_->health;
  ASSERT_GT(health, 0.0f);
  driver_->SetActive(0);
  ASSERT_EQ(driver_->Flags & HLOF_ACTIVE, 0u);
  tank_->health = 0.0f;
  driver_->SetActive(1);
  EXPECT_EQ(driver_->Flags & HLOF_ACTIVE, 0u) << "asleep in the wreck";
  tank_->health = health;
  driver_->SetActive(1);
  EXPECT_NE(driver_->Flags & HLOF_ACTIVE, 0u) << "awake in the living tank";
}

// Shot at by a squad soldier, the partisan leaves the fixed gun to answer
// on foot; the guard in the tank stays in its seat.
TEST_F(GruntRidersTest, AGunnerShotAtLeavesTheFixedGunButATankDriverStaysAboard) {
  CHLOGrunt* shooter = Soldiers(0).front();
  ASSERT_NE(shooter, nullptr);
  for (CHLOGrunt* rider : {gunner_, driver_}) {
    SCOPED_TRACE(rider->Id);
    CHLOVehicle* ride = rider->vehicle;
    Hunting(rider);
    const float before = rider->health;
    rider->ApplyDamage(0.0f, 0, 1, -1, shooter, nullptr);
    ASSERT_LT(rider->health, before) << "the shot hurt";
    ASSERT_GT(rider->health, 0.0f);
    EXPECT_EQ(rider->vehicle == nullptr, ride == gun_);
    EXPECT_EQ(ride->FindCrewSlot(rider) < 0, ride == gun_);
  }
  EXPECT_EQ(Count(kEventLeft), 1);
}

// Told to run from a danger, a fixed gun's crew leaves the gun (and its
// hiding) and runs; a tank's crew stays in the hull.
TEST_F(GruntRidersTest, AGunnerRunsFromDangerOffTheFixedGunWhileATankDriverStaysPut) {
  for (CHLOGrunt* rider : {gunner_, driver_}) {
    SCOPED_TRACE(rider->Id);
    CHLOVehicle* ride = rider->vehicle;
    Hunting(rider);
    rider->Flags |= kHiddenFlag;
    const CVector3 at = rider->GetPosition();
    rider->RequestFlee(CVector3{at.x + 150.0f, at.y, at.z});
    rider->CheckFlee();
    if (ride == gun_) {
      EXPECT_EQ(rider->vehicle, nullptr);
      EXPECT_LT(gun_->FindCrewSlot(rider), 0);
      EXPECT_EQ(rider->Flags & kHiddenFlag, 0u) << "no longer hidden";
      EXPECT_EQ(rider->order, LEGGING_IT);
    } else {
      EXPECT_EQ(rider->vehicle, ride);
      EXPECT_NE(rider->Flags & kHiddenFlag, 0u);
      EXPECT_EQ(rider->order, HUNT_ENEMY);
    }
  }
  EXPECT_EQ(Count(kEventLeft), 1);
}

// A gunner surrendering to a squad soldier behind it leaves the gun and
// then takes that soldier as its target (leaving forgets targets).
TEST_F(GruntRidersTest, AGunnerSurrenderingLeavesTheGunAndKeepsTheSoldierItFound) {
  const std::vector<CHLOGrunt*> squad = Soldiers(0);
  ASSERT_FALSE(squad.empty());
  float x = -6000.0f;
  for (std::size_t i = 1; i < squad.size(); ++i) Put(squad[i], x -= 400.0f, -6000.0f, 0.0f);
  CVector3 r{};
  gunner_->GetRotation(r);
  const CVector3 at = gunner_->GetPosition();
  const float behind = (r.y + 180.0f) * kDegrees;
  Put(squad[0], at.x + std::sin(behind) * 500.0f, at.z + std::cos(behind) * 500.0f, 0.0f);
  ASSERT_TRUE(gunner_->SurrenderToNearestEnemy());
  EXPECT_EQ(gunner_->vehicle, nullptr);
  EXPECT_LT(gun_->FindCrewSlot(gunner_), 0);
  EXPECT_EQ(gunner_->currentTarget, squad[0]);
  EXPECT_EQ(gunner_->order, HUNT_ENEMY);
  EXPECT_EQ(Count(kEventLeft), 1);
}

// A rider whose item in hand is spent gets out; with rounds left it stays.
TEST_F(GruntRidersTest, ARiderWithASpentItemInHandGetsOut) {
  CHLOGrunt* rider = Board(boat_, 0);
  ASSERT_NE(rider, nullptr);
  CInventoryItem* item = rider->itemInHand;
  ASSERT_NE(item, nullptr) << "it boards holding its rifle";
  ASSERT_GT(item->GetQuantity(), 0);
  rider->LeaveVehicleIfEmpty();
  EXPECT_EQ(rider->vehicle, boat_) << "rounds left";
  item->SetQuantity(0);
  ASSERT_EQ(item->GetQuantity(), 0);
  rider->LeaveVehicleIfEmpty();
  EXPECT_EQ(rider->vehicle, nullptr);
  EXPECT_LT(boat_->FindCrewSlot(rider), 0);
  EXPECT_EQ(Count(kEventLeft), 1);
}

// A soldier who boards puts the model of the gun in his hand away (the
// network state's shown bit goes with it) and takes it up again when he
// leaves; a follower aboard turns to his leader's facing.
TEST_F(GruntRidersTest, ABoardingSoldierPutsHisGunAwayAndTakesItUpWhenHeLeaves) {
  constexpr std::uint32_t kShown = 0x4;
  const std::vector<CHLOGrunt*> squad = Soldiers(0);
  ASSERT_GT(squad.size(), 1u);
  CHLOGrunt* s = squad[1];
  CAnimObject* anim = s->GetAnimObject();
  ASSERT_NE(anim, nullptr);
  CInventoryItem* gun = s->itemInHand;
  ASSERT_NE(gun, nullptr) << "it holds its rifle";
  const int grip = s->HandConnectorOf(gun);
  ASSERT_GE(grip, 0);
  ASSERT_NE(anim->GetConnectorAttachment(grip), nullptr) << "the rifle is drawn in its hand";
  ASSERT_NE(s->netStateFlags & kShown, 0u);
  s->order = FOLLOW_LEADER;
  s->action = ACTION_HOLD_POSITION;

  ASSERT_EQ(Board(jeep_, 1), s);
  EXPECT_EQ(anim->GetConnectorAttachment(grip), nullptr) << "the rifle is put away aboard";
  EXPECT_EQ(s->netStateFlags & kShown, 0u);
  EXPECT_EQ(s->itemInHand, gun) << "it still holds it";
  EXPECT_EQ(s->action, ACTION_TURN_ON_SPOT_TO_LEADERS_ORIENTATION) << "a follower turns to his leader's facing";

  ASSERT_GT(s->ExitVehicle(false, false), 0);
  ASSERT_EQ(s->vehicle, nullptr);
  EXPECT_NE(anim->GetConnectorAttachment(grip), nullptr) << "the rifle is in its hand again";
  EXPECT_NE(s->netStateFlags & kShown, 0u);
}

// A soldier whose weapon is taken in hand again while he rides (a saved
// game settling him aboard does so) holds it as before once he is out: the
// weapon's body set and the weapon's own animations, not the empty hand's.
TEST_F(GruntRidersTest, AWeaponTakenInHandAboardIsHeldAsBeforeOnceOut) {
  const std::vector<CHLOGrunt*> squad = Soldiers(0);
  ASSERT_GT(squad.size(), 1u);
  CHLOGrunt* s = squad[1];
  CInventoryItem* gun = s->itemInHand;
  ASSERT_NE(gun, nullptr) << "it holds its weapon";
  const WeaponStats* record = gun->WeaponRecord();
  ASSERT_NE(record, nullptr);
  const int set = s->animSet;
  ASSERT_NE(set, ANIMSET_PISTOL) << "a weapon of a set of its own";
  ASSERT_EQ(s->handWeapon, record);

  ASSERT_EQ(Board(jeep_, 1), s);
  SettleSoldierSaveTail(s);
  ASSERT_EQ(s->itemInHand, gun);
  ASSERT_EQ(s->vehicle, jeep_);

  ASSERT_GT(s->ExitVehicle(false, false), 0);
  ASSERT_EQ(s->vehicle, nullptr);
  EXPECT_EQ(s->animSet, set);
  EXPECT_EQ(s->handWeapon, record);
  EXPECT_EQ(s->GetAnimation(0, 2), GetWeaponAnimation(record, 0)) << "the weapon's aim";
}

// A guard that knows of the parked jeep holds its fire while the jeep is
// empty and stops holding it once somebody sits in it.
TEST_F(GruntRidersTest, AGuardStopsHoldingFireWhenAVehicleItKnowsOfIsCrewed) {
  CHLOGrunt* guard = GuardOnFoot();
  ASSERT_NE(guard, nullptr);
  ASSERT_TRUE(guard->IsEnemy());
  guard->unitFlags &= ~UNITF_FIRE_AT_WILL;
  guard->ClearAwareness();
  guard->AddToAwareness(jeep_, 1);
  ASSERT_TRUE(guard->IsAwareOf(jeep_));
  ASSERT_TRUE(jeep_->IsEmpty());
  guard->UpdateHoldFire();
  EXPECT_NE(guard->unitFlags & UNITF_HOLDING_FIRE, 0u) << "an empty jeep";
  ASSERT_NE(Board(jeep_, 0), nullptr);
  guard->UpdateHoldFire();
  EXPECT_EQ(guard->unitFlags & UNITF_HOLDING_FIRE, 0u) << "a crewed jeep";
}

// A cue heard aboard is kept as the point the gun turns to, and the gun's
// sweep step is the vehicle's: 9 degrees in the tank, 4.5 at the fixed gun.
TEST_F(GruntRidersTest, ACueHeardAboardSetsTheGunsSweepStepByTheVehicle) {
  SetSidesHostile(0, 1, true);
  SetSidesHostile(1, 2, true);
  CHLOGrunt* squadSoldier = Soldiers(0).front();
  CHLOGrunt* guard = GuardOnFoot();
  ASSERT_NE(guard, nullptr);
  const struct {
    CHLOGrunt* rider;
    CHLOGrunt* source;
    float step;
  } cases[] = {
      {driver_, squadSoldier, 9.0f},
      {gunner_, guard, 4.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rider->Id);
    Hunting(c.rider);
    c.rider->sweepStep = 0.0f;
    c.rider->cuePosition = CVector3{};
    const CVector3 at = c.rider->GetPosition();
    const CVector3 centre{at.x + 700.0f, at.y, at.z - 300.0f};
    Cue(c.rider, c.source, centre);
    EXPECT_FLOAT_EQ(c.rider->sweepStep, c.step);
    EXPECT_FLOAT_EQ(c.rider->cuePosition.x, centre.x);
    EXPECT_FLOAT_EQ(c.rider->cuePosition.z, centre.z);
  }
}

// A guard cued by the partisan behind the fixed gun, whose side the guard
// fights while the partisans' side does not fight the guards', takes the
// gun it sees as its target and hunts; with the gun out of its sight it
// takes nothing.
TEST_F(GruntRidersTest, AGuardCuedByARiderOfASideItFightsTakesTheVehicleItSees) {
  std::uint32_t* table = SideHostilityTable();
  const std::uint32_t savedGuardsToPartisans = table[1 * 8 + 2], savedPartisansToGuards = table[2 * 8 + 1];
  table[1 * 8 + 2] = 1;  // the guards fight the partisans ...
  table[2 * 8 + 1] = 0;  // ... who do not fight them back
  CHLOGrunt* guard = GuardOnFoot();
  ASSERT_NE(guard, nullptr);
  OnlyOnField({guard});
  const CVector3 gun = gun_->VehiclePosition();
  for (const bool facing : {false, true}) {
    SCOPED_TRACE(facing);
    guard->ForgetTargets();
    guard->order = HOLD_POSITION;
    guard->SetAlertness(ALERT);
    Put(guard, gun.x, gun.z - 800.0f, facing ? 0.0f : 180.0f);
    Cue(guard, gunner_, gunner_->GetPosition());
    EXPECT_EQ(guard->currentTarget == gun_, facing);
    EXPECT_EQ(guard->order == HUNT_ENEMY, facing);
  }
  table[1 * 8 + 2] = savedGuardsToPartisans;
  table[2 * 8 + 1] = savedPartisansToGuards;
}

// A knife blow that finds no soldier lands on the goat within its reach and
// in front: the goat (50 health, no armour) dies of it; turned away, or too
// far off, the blow finds nothing.
TEST_F(GruntRidersTest, AKnifeBlowThatFindsNoSoldierLandsOnAGoatInReach) {
  Wake({kGoatId});
  RunFrames(1);
  CHLOVehicle* goat = AsVehicle(Object(kGoatId));
  ASSERT_NE(goat, nullptr);
  ASSERT_TRUE(goat->IsGoat());
  CHLOGrunt* striker = Soldiers(0).front();
  OnlyOnField({striker});
  CInventoryItem* knife = striker->CreateInventoryItem(FindStats("Knife", STATS_WEAPON), 1);
  ASSERT_NE(knife, nullptr);
  striker->SelectItem(knife, true);
  ASSERT_EQ(striker->GetCurrentItem(), knife);
  const float health = goat->health;
  ASSERT_GT(health, 0.0f);
  const struct {
    float ahead;  // how far north of the striker's reach the goat's middle is
    float yaw;    // 0 faces the goat
    bool struck;
  } cases[] = {
      {60.0f, 180.0f, false},  // turned away
      {101.0f, 0.0f, false},   // out of reach
      {60.0f, 0.0f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ahead);
    Put(striker, 3800.0f, 5000.0f, c.yaw);
    CVector3 reach{};
    ASSERT_EQ(striker->GetJointPoint(19, &reach), 1);
    // The goat's middle, 50 above its feet, level with the striker's hand.
    goat->Instance->SetPosition(CVector3{reach.x, reach.y - 50.0f, reach.z + c.ahead}, true);
    ASSERT_FLOAT_EQ(goat->VehiclePosition().z, reach.z + c.ahead);
    knife->lastUseTime = 1;  // ready again
    EXPECT_EQ(striker->MeleeStrike(), 0) << "no soldier struck";
    EXPECT_EQ(goat->health < health, c.struck);
  }
  EXPECT_LE(goat->health, 0.0f);
}

// A grenade is worth throwing at a manned fixed gun, at its gunner and at a
// jeep's rider, not at the tank or its driver (the thrower unhurt, nobody
// else known near the target).
TEST_F(GruntRidersTest, AGrenadeIsWorthItAtAFixedGunsCrewAndAJeepsRiderButNotAtATank) {
  CHLOGrunt* thrower = Soldiers(0).front();
  CHLOGrunt* jeepRider = Board(jeep_, 1);
  ASSERT_NE(jeepRider, nullptr);
  OnlyOnField({thrower});
  ASSERT_NE(thrower->CreateInventoryItem(FindStats("Grenade", STATS_WEAPON), 2), nullptr);
  const float allowance = g_GrenadeThrowAllowance;
  g_GrenadeThrowAllowance = 1000.0f;  // every target in the throw's range
  const struct {
    CHLO* target;
    bool worth;
  } cases[] = {
      {gun_, true}, {gunner_, true}, {jeepRider, true}, {tank_, false}, {driver_, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target->Id);
    const CVector3 at = c.target->GetPosition();
    Put(thrower, at.x, at.z - 500.0f, 0.0f);
    thrower->ClearAwareness();
    thrower->currentTarget = c.target;
    EXPECT_EQ(thrower->IsGrenadeWorthwhile(), c.worth);
  }
  thrower->currentTarget = nullptr;
  g_GrenadeThrowAllowance = allowance;
}

// A rider of a tracked vehicle holding an anti-tank launcher steps its aim
// down the target's points; at the fixed gun it steps up as on foot.
TEST_F(GruntRidersTest, AnAntiTankGunnerAimsLowerOnlyFromATrackedVehicle) {
  const struct {
    CHLOGrunt* rider;
    int stepsTo;
  } cases[] = {{driver_, 5}, {gunner_, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rider->Id);
    CInventoryItem* law = c.rider->CreateInventoryItem(FindStats("LAW", STATS_WEAPON), 1);
    ASSERT_NE(law, nullptr);
    c.rider->SelectItem(law, true);
    ASSERT_EQ(c.rider->itemInHand, law);
    c.rider->visibleJoints = (1u << 5) | (1u << 12);
    c.rider->targetJoint = 10;
    c.rider->StepAimJoint();
    EXPECT_EQ(c.rider->targetJoint, c.stepsTo);
  }
}

// The view passes show a rider only where his seat leaves him in the open:
// the tank's driver stays hidden inside the hull, the gunner behind the fixed
// gun is shown, and the unconditional pass shows both.
TEST_F(GruntRidersTest, TheShowPassLeavesARiderShutInTheHullHidden) {
  const struct {
    CHLOGrunt* rider;
    bool shown;
  } cases[] = {{driver_, false}, {gunner_, true}};
  for (const auto& c : cases) {
    HideHLOInstanceCallback(c.rider);
    ASSERT_NE(c.rider->Instance->Flags & INSTF_HIDDEN, 0u);
    ShowHLOInstanceCallback(c.rider);
    EXPECT_EQ((c.rider->Instance->Flags & INSTF_HIDDEN) == 0, c.shown) << c.rider->Id;
    ShowHLOInstanceAlwaysCallback(c.rider);
    EXPECT_EQ(c.rider->Instance->Flags & INSTF_HIDDEN, 0u) << c.rider->Id;
  }
}

}  // namespace grunt_riders_test
