// The patrol jeep of the units level, loaded as the program loads it: its
// guard boards it (the mission plug-in asked first), drives the jeep along
// its road under the car dynamics, stops at the road's end and gets out at a
// free exit point; with every exit blocked he stays aboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "control/players/local_player.h"
#include "foundation/byte_reader.h"
#include "foundation/text/hash.h"
#include "shell/game/object_records.h"
#include "shell/script/script_function_table.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "menus/screens/screen_manager.h"
#include "physics/dynamics/mdt_body.h"
#include "units/base/anim_slot_ids.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_events.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"
#include "units/units_level_fixture.h"
#include "units/vehicle/vehicle.h"
#include "units/vehicle/vehicle_save_tail.h"
#include "units/vehicle/vehicle_states.h"
#include "vehicle_event_recorder.h"
#include "world/animation/anim_object.h"
#include "physics/dynamics/mdt_body.h"
#include "world/dynamics/car_dynamics.h"
#include "world/dynamics/tank_dynamics.h"
#include "world/animation/anim_set.h"
#include "world/dynamics/car_dynamics.h"
#include "world/effects/particle_emitters.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_world.h"

namespace {

constexpr int kJeepId = 130;
// The squad's jeep, parked empty at the north edge of the ground, and the
// squad's leader.
constexpr int kParkedJeepId = 131;
constexpr int kLeaderId = 100;
constexpr int kDriverId = 126;
// The road: a loop of eight waypoints round the field north of the ground;
// its first leg runs north from the jeep (x -1400, z 2700) to the loop's
// waypoint at z 4200.
constexpr float kRoadEnd = 4200.0f;
constexpr float kRoadHalfWidth = 200.0f;

using vehicle_tests::Count;
using vehicle_tests::Raised;
using vehicle_tests::g_raised;

class VehicleLevelTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    vehicle_tests::ResetRecorder();
    UnitsLevelTest::SetUp();
    // The patrol jeep and its driver wait for the mission: woken here.
    for (int id : {kDriverId, kJeepId})
      if (CHLO* o = g_HLOManager->FindByIdSlow(id); o != nullptr && (o->Flags & HLOF_ACTIVE) == 0) WakeObject(o);
    SetUnitEventHandler(vehicle_tests::RecordingPlugin);
  }
  void TearDown() override {
    SetUnitEventHandler(nullptr);
    SetExitPointCheck(nullptr);
    UnitsLevelTest::TearDown();
  }
  CHLOVehicle* Jeep() const { return AsVehicle(g_HLOManager->FindByIdSlow(kJeepId)); }
  CHLOVehicle* ParkedJeep() const { return AsVehicle(g_HLOManager->FindByIdSlow(kParkedJeepId)); }
  CHLOGrunt* Driver() const { return Soldier(kDriverId); }
  CHLOGrunt* Soldier(int id) const {
    CHLO* o = g_HLOManager->FindByIdSlow(id);
    return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr;
  }
};

TEST_F(VehicleLevelTest, TheGuardBoardsTheJeepDrivesItsRoadAndGetsOutAtAFreeExit) {
  ASSERT_TRUE(loaded_);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  CHLOVehicle* jeep = Jeep();
  CHLOGrunt* driver = Driver();
  ASSERT_NE(jeep, nullptr);
  ASSERT_NE(driver, nullptr);
  // The placement's crew boards at the jeep's first update: the plug-in is asked.
  RunFrames(1);
  ASSERT_NE(jeep->car, nullptr) << "the jeep drives under its car dynamics, made at its first update";
  EXPECT_EQ(jeep->wheelCount, 4);
  ASSERT_EQ(Count(26), 1);
  EXPECT_EQ(g_raised[0].words[0], static_cast<std::uint32_t>(kDriverId));
  EXPECT_EQ(g_raised[0].words[1], static_cast<std::uint32_t>(kJeepId));
  ASSERT_EQ(Count(27), 1);
  ASSERT_EQ(driver->vehicle, jeep);
  int seat = -1;
  EXPECT_EQ(jeep->GetCrewRole(driver, &seat), CREW_DRIVER);
  EXPECT_EQ(seat, 0);
  EXPECT_EQ(driver->Instance->TransformMode, TRANSFORMMODE_CONNECTORRELATIVE);
  if (driver->itemInHand != nullptr && driver->itemInHand->Instance != nullptr) {
    EXPECT_NE(driver->itemInHand->Instance->Flags & INSTF_HIDDEN, 0u) << "the weapon model is put away";
  }
  // Up the road's first leg to its end (the road is cut after its first
  // waypoint): positions every 100 ms (three frames) stay on the leg, the
  // waypoint is announced (event 8), then the end of following (event 9);
  // the speed ramps as the driving state says.
  const int firstRoadWaypoint = jeep->waypoint;
  ASSERT_GE(firstRoadWaypoint, 0);
  EXPECT_FLOAT_EQ(g_EnvWaypoints->GetWaypointPosition(firstRoadWaypoint).z, kRoadEnd);
  g_EnvWaypoints->SetNext(firstRoadWaypoint, -1);
  const CVector3 start = jeep->VehiclePosition();
  float lastSpeed = jeep->speed;
  bool ramped = false;
  for (int sample = 0; sample < 300 && jeep->followingWaypoints != 0; ++sample) {
    RunFrames(3);
    const CVector3 p = jeep->VehiclePosition();
    ASSERT_LT(std::fabs(p.x - start.x), kRoadHalfWidth) << "sample " << sample << " at " << p.x << ", " << p.z;
    ASSERT_GT(p.z, start.z - 50.0f) << "sample " << sample;
    ASSERT_LT(p.z, kRoadEnd + kRoadHalfWidth) << "sample " << sample;
    if (jeep->GetState() == VS_FORWARD_ACCELERATE && jeep->speed > lastSpeed && jeep->speed < 1000.0f) {
      // 1500 a second, at most 0.1 s a sample.
      EXPECT_LE(jeep->speed - lastSpeed, 150.0f + 1.0f);
      ramped = true;
    }
    lastSpeed = jeep->speed;
  }
  EXPECT_TRUE(ramped);
  EXPECT_EQ(jeep->followingWaypoints, 0);
  ASSERT_EQ(Count(8), 1);
  for (const Raised& r : g_raised)
    if (r.code == 8) {
      EXPECT_EQ(r.words[1], static_cast<std::uint32_t>(firstRoadWaypoint));
    }
  EXPECT_EQ(Count(9), 1);
  EXPECT_GT(jeep->VehiclePosition().z, start.z + 1000.0f) << "it drove up the leg";
  RunFrames(90);  // it rolls to a stop
  // Out at a free exit point, clear of the jeep.
  ASSERT_EQ(driver->ExitVehicle(true, false), 1);
  EXPECT_EQ(Count(28), 1);
  EXPECT_EQ(driver->vehicle, nullptr);
  EXPECT_EQ(jeep->GetDriver(), nullptr);
  const CVector3 out = driver->GetPosition();
  const CVector3 at = jeep->VehiclePosition();
  EXPECT_GT(std::hypot(out.x - at.x, out.z - at.z), 150.0f);
  EXPECT_LT(std::fabs(out.y), 5.0f) << "on the ground";
  EXPECT_NE(driver->Instance->TransformMode, TRANSFORMMODE_CONNECTORRELATIVE);
}

// The distance from a point to the nearest leg of a road (flat).
float DistanceToRoad(const CVector3& p, const std::vector<CVector3>& road) {
  float best = 1e30f;
  for (std::size_t i = 0; i + 1 < road.size(); ++i) {
    const CVector3& a = road[i];
    const CVector3& b = road[i + 1];
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float length2 = dx * dx + dz * dz;
    float t = length2 > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz)));
  }
  return best;
}

// A ground vehicle beyond the world's bounds is taken out of play by its
// scheduled step; the one on the road stays in play.
TEST_F(VehicleLevelTest, AGroundVehicleBeyondTheWorldsBoundsIsTakenOutOfPlay) {
  ASSERT_TRUE(loaded_);
  CHLOVehicle* parked = ParkedJeep();
  CHLOVehicle* patrol = Jeep();
  ASSERT_NE(parked, nullptr);
  ASSERT_NE(patrol, nullptr);
  ASSERT_NE(GetHLOWorld(), nullptr);
  RunFrames(1);
  ASSERT_NE(parked->car, nullptr);
  ASSERT_NE(parked->Flags & HLOF_ACTIVE, 0u);
  CVector3 low, high;
  GetHLOWorld()->GetWorldBounds(&low, &high);
  const CVector3 at = parked->VehiclePosition();
  ASSERT_LT(at.x, high.x);
  // Thrown 2000 past the world's edge, its car bodies with it.
  parked->SetPlacement(CVector3{high.x + 2000.0f, at.y, at.z}, parked->Heading());
  parked->PlaceParts();
  RunFrames(30);
  EXPECT_GT(parked->VehiclePosition().x, high.x + 1000.0f);
  EXPECT_EQ(parked->Flags & HLOF_ACTIVE, 0u);
  EXPECT_NE(patrol->Flags & HLOF_ACTIVE, 0u);
}

TEST_F(VehicleLevelTest, TheJeepDrivesRoundItsWholeLoopOnTheRoad) {
  ASSERT_TRUE(loaded_);
  RunFrames(1);
  CHLOVehicle* jeep = Jeep();
  ASSERT_NE(jeep, nullptr);
  ASSERT_NE(jeep->car, nullptr);
  // The road: from where the jeep stands to its first waypoint, then round
  // the loop back to that waypoint.
  const int first = jeep->waypoint;
  std::vector<CVector3> road{jeep->VehiclePosition()};
  std::vector<int> order;
  for (int w = first; order.size() < 9; w = g_EnvWaypoints->GetNext(w)) {
    ASSERT_GE(w, 0);
    order.push_back(w);
    road.push_back(g_EnvWaypoints->GetWaypointPosition(w));
  }
  ASSERT_EQ(order.back(), first) << "the loop closes after eight waypoints";
  // Positions every 100 ms until the jeep is back at its first waypoint.
  for (int sample = 0; sample < 1200 && Count(8) < 9; ++sample) {
    RunFrames(3);
    const float off = DistanceToRoad(jeep->VehiclePosition(), road);
    ASSERT_LT(off, kRoadHalfWidth) << "sample " << sample << " at " << jeep->VehiclePosition().x << ", "
                                   << jeep->VehiclePosition().z;
  }
  // Each waypoint was announced in the road's order, and the jeep drives on.
  std::vector<int> reached;
  for (const Raised& r : g_raised)
    if (r.code == 8) reached.push_back(static_cast<int>(r.words[1]));
  EXPECT_EQ(reached, order);
  EXPECT_EQ(Count(9), 0);
  EXPECT_EQ(jeep->followingWaypoints, 1);
  EXPECT_GT(jeep->health, 0.0f);
}

TEST_F(VehicleLevelTest, WithEveryExitBlockedTheDriverStaysAboardAndAVetoKeepsAnyoneOut) {
  ASSERT_TRUE(loaded_);
  RunFrames(1);
  CHLOVehicle* jeep = Jeep();
  CHLOGrunt* driver = Driver();
  ASSERT_EQ(driver->vehicle, jeep);
  SetExitPointCheck([](const CVector3&, float, CVector3*) { return false; });
  EXPECT_EQ(driver->ExitVehicle(true, false), 0);
  EXPECT_EQ(driver->vehicle, jeep);
  EXPECT_EQ(jeep->GetDriver(), driver);
  EXPECT_EQ(Count(28), 0);
  SetExitPointCheck(nullptr);
  ASSERT_EQ(driver->ExitVehicle(true, false), 1);
  // The plug-in refuses: even a forced boarding stays out.
  vehicle_tests::g_vehicleMayBoard = 0;
  EXPECT_EQ(driver->EnterVehicle(jeep, CREW_DRIVER, 0, true), 0);
  EXPECT_EQ(driver->vehicle, nullptr);
  EXPECT_EQ(Count(27), 1) << "only the first boarding";
  vehicle_tests::g_vehicleMayBoard = 1;
  EXPECT_EQ(driver->EnterVehicle(jeep, CREW_PASSENGER, -1, false), 1);
  EXPECT_EQ(jeep->GetCrewRole(driver, nullptr), CREW_PASSENGER);

  // Two guards take the wheel and the gun: each crewman plays the pose of
  // his seat's role, and the three poses are not one.
  CHLOGrunt* newDriver = Soldier(120);
  CHLOGrunt* gunner = Soldier(121);
  ASSERT_NE(newDriver, nullptr);
  ASSERT_NE(gunner, nullptr);
  int gunSeat = -1;
  for (int seat = 0; seat < jeep->CrewCount(); ++seat)
    if (jeep->RoleOfSeat(seat) == CREW_GUNNER) gunSeat = seat;
  ASSERT_EQ(jeep->RoleOfSeat(0), CREW_DRIVER);
  ASSERT_GE(gunSeat, 0);
  // (standing still: a guard turning on his post may not board)
  for (CHLOGrunt* s : {newDriver, gunner}) s->SetMovementState(MS_STAND);
  ASSERT_EQ(newDriver->EnterVehicle(jeep, CREW_DRIVER, 0, true), 1);
  ASSERT_EQ(gunner->EnterVehicle(jeep, CREW_GUNNER, gunSeat, true), 1);
  RunFrames(2);
  struct Seated {
    CHLOGrunt* soldier;
    std::vector<int> states;  // the movement states of the role's pose
  };
  const Seated crew[] = {
      {newDriver, {MS_VEHICLE_DRIVE, MS_VEHICLE_STEER}},
      {gunner, {MS_VEHICLE_GUNNER}},
      {driver, {MS_VEHICLE_PASSENGER}},
  };
  std::vector<CVector4> arms;
  for (const Seated& c : crew) {
    SCOPED_TRACE(testing::Message() << "soldier " << c.soldier->Id);
    ASSERT_EQ(c.soldier->vehicle, jeep);
    EXPECT_NE(std::find(c.states.begin(), c.states.end(), c.soldier->movementState), c.states.end())
        << "in movement state " << c.soldier->movementState;
    CAnimObject* body = c.soldier->GetAnimObject();
    ASSERT_NE(body, nullptr);
    const AnimSet* pose = body->GetChannelSet(0);
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose, GetAnimSlot(MovementStateRowOf(c.soldier->movementState).Slot)) << "the state's own slot";
    const CEnvObject* arm = nullptr;
    for (const CEnvObject* n = body->Template; n != nullptr; n = n->NextNode)
      if (n->NodeName == "BIP01 R UPPERARM") arm = n;
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(pose->GetTrack(arm->NodeIndex), nullptr);
    arms.push_back(pose->GetTrack(arm->NodeIndex)->Keys[0].rotation);
  }
  auto differ = [](const CVector4& a, const CVector4& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) + std::fabs(a.w - b.w) > 0.05f;
  };
  EXPECT_TRUE(differ(arms[0], arms[1])) << "the driver's arm is not the gunner's";
  EXPECT_TRUE(differ(arms[0], arms[2])) << "the driver's arm is not the passenger's";
  EXPECT_TRUE(differ(arms[1], arms[2])) << "the gunner's arm is not the passenger's";

  // The jeep's door clip came with the level: the script finds it by its
  // name and plays it on the jeep, whose door swings out and shuts again.
  const ScriptFunctionTable& script = g_ScriptFunctionTable;
  ScriptAnimSet* doorClip = script.AnimationFind("Ural375_closed_DoorLeft.prs");
  ASSERT_NE(doorClip, nullptr);
  EXPECT_EQ(script.AnimationFind("Ural375_closed_DoorLeft.prs"), doorClip) << "found again, not loaded twice";
  // A clip the level does not have: none, and no message.
  EXPECT_EQ(script.AnimationFind("no_such_clip.prs"), nullptr);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  auto* body = dynamic_cast<CAnimObject*>(jeep->Instance);
  ASSERT_NE(body, nullptr);
  int doorNode = -1, bodyNode = -1;
  for (const CEnvObject* n = body->Template; n != nullptr; n = n->NextNode) {
    if (n->NodeName == "JEEP01 DOOR LEFT") doorNode = n->NodeIndex;
    if (n->NodeName == "JEEP01 BODY") bodyNode = n->NodeIndex;
  }
  ASSERT_GE(doorNode, 0);
  ASSERT_GE(bodyNode, 0);
  // How far the door's length has turned off the body's length (sine of the angle).
  auto doorOpening = [&] {
    body->EvaluatePose();
    const CMatrix* d = body->GetNodeWorldMatrix(doorNode);
    const CMatrix* b = body->GetNodeWorldMatrix(bodyNode);
    if (d == nullptr || b == nullptr) return -1.0f;
    return std::fabs(d->m[2][0] * b->m[0][0] + d->m[2][1] * b->m[0][1] + d->m[2][2] * b->m[0][2]);
  };
  EXPECT_LT(doorOpening(), 0.01f) << "shut";
  script.ObjectPlayAnim(kJeepId, doorClip, 1);
  ASSERT_EQ(body->GetChannelSet(0), reinterpret_cast<AnimSet*>(doorClip)) << "the clip fits the jeep";
  // The script lets go of it while the jeep plays it: it stays loaded.
  script.AnimationRelease(doorClip);
  bool kept = false;
  for (const AnimSet* set = g_AnimSetManager.First; set != nullptr; set = set->Next)
    kept = kept || set == reinterpret_cast<AnimSet*>(doorClip);
  EXPECT_TRUE(kept) << "freed under the jeep that plays it";
  RunFrames(30);  // 1 s of the 2 s clip
  EXPECT_GT(doorOpening(), 0.8f) << "open";
  for (int frame = 0; frame < 300 && body->GetChannelActive(0) != 0; ++frame) RunFrames(1);
  EXPECT_EQ(body->GetChannelActive(0), 0) << "played out";
  EXPECT_LT(doorOpening(), 0.01f) << "shut again";
}

// A rider's role is his seat's: a guard who asks for the wheel of the jeep
// his comrade drives sits in the next free seat, in that seat's role, and
// his getting out leaves the engine to the driver.  The driver killed
// outright (his body taken out of play at once) leaves his seat free: the
// squad's leader, of the other side, takes the wheel.
TEST_F(VehicleLevelTest, ARiderTakesHisSeatsRoleAndABodyTakenOutOfPlayLeavesItsSeat) {
  ASSERT_TRUE(loaded_);
  RunFrames(1);
  CHLOVehicle* jeep = Jeep();
  CHLOGrunt* driver = Driver();
  ASSERT_EQ(driver->vehicle, jeep);
  ASSERT_EQ(jeep->GetDriver(), driver);
  ASSERT_EQ(jeep->driverMarks, 1);
  CHLOGrunt* guard = Soldier(120);
  ASSERT_NE(guard, nullptr);
  guard->SetMovementState(MS_STAND);
  ASSERT_EQ(guard->EnterVehicle(jeep, CREW_DRIVER, -1, true), 1);
  int seat = -1;
  const int role = jeep->GetCrewRole(guard, &seat);
  EXPECT_NE(seat, 0);
  EXPECT_NE(role, CREW_DRIVER);
  EXPECT_EQ(guard->vehicleSeat, seat);
  EXPECT_EQ(guard->vehicleRole, role) << "no second driver";
  ASSERT_EQ(guard->ExitVehicle(false, true), 1);
  EXPECT_EQ(jeep->driverMarks, 1) << "the engine is still the driver's";
  EXPECT_EQ(jeep->GetDriver(), driver);
  EXPECT_EQ(driver->vehicleRole, CREW_DRIVER);

  CHLOGrunt* leader = Soldier(kLeaderId);
  ASSERT_NE(leader, nullptr);
  ASSERT_NE(leader->Side, driver->Side);
  ASSERT_TRUE(driver->LethalHit(driver->health, 0, nullptr));
  EXPECT_EQ(driver->Flags & HLOF_ACTIVE, 0u) << "out of play at once";
  EXPECT_EQ(jeep->GetDriver(), nullptr);
  EXPECT_EQ(driver->vehicle, nullptr);
  leader->SetMovementState(MS_STAND);
  ASSERT_EQ(leader->EnterVehicle(jeep, CREW_DRIVER, -1, true), 1);
  EXPECT_EQ(jeep->GetDriver(), leader);
  EXPECT_EQ(leader->vehicleRole, CREW_DRIVER);
}

// A friend aboard a jeep destroyed while every exit point is blocked stays
// in his seat, alive and in play (50 the poorer); once a point is clear the
// dying jeep's bail-out puts him down beside it, before its last blast.
TEST_F(VehicleLevelTest, AFriendWhoCannotGetOutOfADestroyedJeepStaysAboardForTheBailOut) {
  ASSERT_TRUE(loaded_);
  RunFrames(1);
  CHLOVehicle* jeep = ParkedJeep();
  CHLOGrunt* leader = Soldier(kLeaderId);
  ASSERT_NE(jeep, nullptr);
  ASSERT_NE(leader, nullptr);
  leader->SetMovementState(MS_STAND);
  ASSERT_EQ(leader->EnterVehicle(jeep, CREW_DRIVER, 0, true), 1);
  RunFrames(2);
  leader->health = 1000.0f;  // more than the jeep's blasts take
  SetExitPointCheck([](const CVector3&, float, CVector3*) { return false; });
  jeep->ApplyDamage(5000.0f, nullptr, true, 1.0f, false);
  ASSERT_TRUE(jeep->IsDying());
  EXPECT_FLOAT_EQ(leader->health, 950.0f);
  EXPECT_EQ(leader->vehicle, jeep);
  EXPECT_EQ(jeep->GetDriver(), leader);
  EXPECT_NE(leader->Flags & HLOF_ACTIVE, 0u) << "still in play";
  EXPECT_EQ(leader->Instance->Flags & INSTF_DISABLED, 0u);
  SetExitPointCheck(nullptr);
  for (int frame = 0; frame < 15 && leader->vehicle != nullptr; ++frame) RunFrames(1);
  EXPECT_EQ(leader->vehicle, nullptr) << "bailed out";
  EXPECT_EQ(jeep->GetDriver(), nullptr);
  EXPECT_GT(leader->health, 0.0f);
  EXPECT_NE(leader->Flags & HLOF_ACTIVE, 0u);
  const CVector3 out = leader->GetPosition();
  const CVector3 at = jeep->VehiclePosition();
  EXPECT_GT(std::hypot(out.x - at.x, out.z - at.z), 150.0f);
}

// A local player's soldier boards the parked jeep and drives it by the
// player's forward and turn axes under the car dynamics: forward for 3 s
// gains speed along the heading; a full left turn then turns the heading
// left at a steady rate and the path closes on itself after one circle.
TEST_F(VehicleLevelTest, APlayersSoldierDrivesTheParkedJeepByTheAxesUnderCarDynamics) {
  ASSERT_TRUE(loaded_);
  RunFrames(1);
  CHLOVehicle* jeep = ParkedJeep();
  CHLOGrunt* soldier = Soldier(kLeaderId);
  ASSERT_NE(jeep, nullptr);
  ASSERT_NE(soldier, nullptr);
  ASSERT_NE(jeep->car, nullptr);
  EXPECT_EQ(jeep->followingWaypoints, 0);
  CLocalPlayer player;
  player.ControlMode = CONTROL_STEER;
  soldier->player = &player;
  soldier->unitFlags |= UNITF_INVULNERABLE;
  const int savedScreen = ScreenId;
  ScreenId = 14;
  ASSERT_EQ(soldier->EnterVehicle(jeep, CREW_DRIVER, 0, false), 1);
  ASSERT_TRUE(jeep->IsPlayerDriven());
  ASSERT_TRUE(jeep->PlayerInputLive());
  RunFrames(15);  // settles on its wheels
  const CVector3 start = jeep->VehiclePosition();
  const float heading = jeep->Heading();
  const CVector3 ahead{std::sin(heading * 0.017453292f), 0.0f, std::cos(heading * 0.017453292f)};
  // Forward full for 3 s (the axis is negative forwards).
  player.ForwardAxis = -1.0f;
  RunFrames(90);
  const CVector3 straight = jeep->VehiclePosition();
  const float along = (straight.x - start.x) * ahead.x + (straight.z - start.z) * ahead.z;
  const float aside = (straight.x - start.x) * ahead.z - (straight.z - start.z) * ahead.x;
  EXPECT_GT(along, 1000.0f) << "it gained speed along its heading";
  EXPECT_LT(std::fabs(aside), 0.1f * along);
  EXPECT_GT(jeep->averagedSpeed, 300.0f);
  EXPECT_NEAR(jeep->Heading(), heading, 5.0f);
  // Then full left.
  player.TurnAxis = -1.0f;
  RunFrames(30);
  const CVector3 circleStart = jeep->VehiclePosition();
  // The heading's turn per second in the next three seconds, and the turn
  // made until the path comes back.
  std::vector<float> rates;
  float last = jeep->Heading();
  float turned = 0.0f;
  float closest = 1e30f;
  bool away = false;
  for (int second = 0; second < 20 && turned > -400.0f; ++second) {
    float thisSecond = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
      RunFrames(1);
      float step = jeep->Heading() - last;
      while (step > 180.0f) step -= 360.0f;
      while (step < -180.0f) step += 360.0f;
      last = jeep->Heading();
      thisSecond += step;
      turned += step;
      const CVector3 p = jeep->VehiclePosition();
      const float d = std::hypot(p.x - circleStart.x, p.z - circleStart.z);
      if (d > 600.0f) away = true;
      if (away && turned < -300.0f) closest = std::min(closest, d);
    }
    rates.push_back(thisSecond);
  }
  ASSERT_GE(rates.size(), 3u);
  EXPECT_LT(rates[1], -20.0f) << "the heading turns left";
  EXPECT_NEAR(rates[2], rates[1], 0.15f * std::fabs(rates[1])) << "at a steady rate";
  EXPECT_LE(turned, -360.0f) << "one whole circle";
  EXPECT_LT(closest, 300.0f) << "the path closes on itself";
  player.TurnAxis = 0.0f;
  player.ForwardAxis = 0.0f;
  ScreenId = savedScreen;
  soldier->player = nullptr;
}


// --- Effects, the wreck and the saved record --------------------------------------------

TEST_F(VehicleLevelTest, ACrewedJeepPuffsExhaustEveryQuarterSecondAndSmokesByItsRunningGearsDamage) {
  ASSERT_TRUE(loaded_);
  RunFrames(1);
  CHLOVehicle* jeep = Jeep();
  CHLOVehicle* parked = ParkedJeep();
  ASSERT_NE(jeep, nullptr);
  ASSERT_NE(parked, nullptr);
  ASSERT_GE(jeep->exhaust, 0) << "the exhaust connector of a body under physics";
  // A puff at the first 33 ms frame at or past each quarter second: every
  // eighth frame.
  std::vector<int> puffFrames;
  for (int frame = 0; frame < 80; ++frame) {
    const int before = jeep->exhaustPuffs;
    RunFrames(1);
    if (jeep->exhaustPuffs != before) puffFrames.push_back(frame);
  }
  ASSERT_GE(puffFrames.size(), 9u);
  for (std::size_t i = 1; i < puffFrames.size(); ++i) EXPECT_EQ(puffFrames[i] - puffFrames[i - 1], 8) << i;
  EXPECT_EQ(parked->exhaustPuffs, 0) << "no crew, no exhaust";
  // Smoke by the damage level: 0.5 at level 3, following the level.
  EXPECT_EQ(jeep->smokeEmitter, nullptr);
  struct Case {
    int level;
    float density;
  } cases[] = {{3, 0.5f}, {1, 0.1f}, {4, 0.7f}, {2, 0.3f}};
  for (const Case& c : cases) {
    jeep->damageLevels[0] = static_cast<std::uint8_t>(c.level);
    RunFrames(1);
    auto* smoke = static_cast<ParticleEmitter*>(jeep->smokeEmitter);
    ASSERT_NE(smoke, nullptr) << c.level;
    EXPECT_NEAR(EmitterDensity(smoke), c.density, 1e-4f) << c.level;
    EXPECT_EQ(smoke->Instance, jeep->Instance);
    EXPECT_NE(smoke->Flags & PEF_RUNNING, 0u);
    EXPECT_EQ(g_ParticleEmitters->Get(jeep->emitterIds[0]), smoke);
  }
  // Repaired, the emitter goes back to the list.
  auto* smoke = static_cast<ParticleEmitter*>(jeep->smokeEmitter);
  jeep->Reset();
  EXPECT_EQ(jeep->smokeEmitter, nullptr);
  EXPECT_EQ(jeep->emitterIds[0], -1);
  EXPECT_EQ(smoke->Flags & (PEF_RUNNING | PEF_TAKEN), 0u);
}

TEST_F(VehicleLevelTest, ADestroyedJeepBecomesABurningWreckAndAResetBringsTheJeepBack) {
  ASSERT_TRUE(loaded_);
  RunFrames(1);
  CHLOVehicle* jeep = Jeep();
  CHLOGrunt* driver = Driver();
  ASSERT_EQ(driver->vehicle, jeep);
  const CEnvObject* intact = jeep->Instance->Template;
  jeep->ApplyDamage(jeep->health + 1.0f, nullptr, true, 1.0f, false);
  EXPECT_TRUE(jeep->IsDying());
  RunFrames(15);  // the explosion comes 0.2 to 0.4 s after death
  ASSERT_TRUE(jeep->wrecked);
  EXPECT_FALSE(jeep->IsDying());
  const CEnvObject* wreck = g_Environment->FindObjectByName("Jeep01_Wreck");
  ASSERT_NE(wreck, nullptr);
  EXPECT_EQ(jeep->Instance->Template, wreck);
  EXPECT_LE(driver->health, 0.0f) << "the crew dies with the jeep";
  EXPECT_EQ(driver->vehicle, nullptr);
  // The wreck's fire (the smoke emitter, density 0.7, 45 s) and smoke column (30 s).
  auto* fire = static_cast<ParticleEmitter*>(jeep->smokeEmitter);
  auto* column = static_cast<ParticleEmitter*>(jeep->wreckSmokeEmitter);
  ASSERT_NE(fire, nullptr);
  ASSERT_NE(column, nullptr);
  EXPECT_NE(fire, column);
  EXPECT_NEAR(EmitterDensity(fire), 0.7f, 1e-4f);
  EXPECT_FLOAT_EQ(fire->RunningTime, 45.0f);
  EXPECT_FLOAT_EQ(column->RunningTime, 30.0f);
  EXPECT_EQ(column->Type, 11);
  EXPECT_EQ(g_ParticleEmitters->Get(jeep->emitterIds[1]), column);
  // Reset: the intact body again, the emitters given back.
  jeep->Reset();
  EXPECT_FALSE(jeep->wrecked);
  EXPECT_EQ(jeep->Instance->Template, intact);
  EXPECT_EQ(jeep->emitterIds[0], -1);
  EXPECT_EQ(jeep->emitterIds[1], -1);
  EXPECT_EQ(column->Flags & (PEF_RUNNING | PEF_TAKEN), 0u);
}

// A script taking the jeep's wreck out of play takes its body out of the
// physics too (nothing bumps into a wreck that is not there); put back in
// play, the wreck's body is stepped again, its wheels still gone.
TEST_F(VehicleLevelTest, AWreckTakenOutOfPlayLeavesThePhysicsAndComesBackWithoutItsWheels) {
  ASSERT_TRUE(loaded_);
  RunFrames(1);
  CHLOVehicle* jeep = Jeep();
  ASSERT_NE(jeep->car, nullptr);
  jeep->ApplyDamage(jeep->health + 1.0f, nullptr, true, 1.0f, false);
  RunFrames(15);
  ASSERT_TRUE(jeep->wrecked);
  ASSERT_EQ(jeep->car->Enabled, 1) << "the wreck in play rolls under its dynamics";
  jeep->SetActive(0);
  EXPECT_EQ(jeep->car->Enabled, 0) << "the wreck out of play is still in the physics";
  EXPECT_FALSE(MdtBodyIsEnabled(jeep->car->Chassis));
  jeep->SetActive(1);
  EXPECT_EQ(jeep->car->Enabled, 1);
  EXPECT_TRUE(MdtBodyIsEnabled(jeep->car->Chassis));
  for (int i = 0; i < jeep->wheelCount; ++i) {
    ASSERT_NE(jeep->wheels[i], nullptr);
    EXPECT_NE(jeep->wheels[i]->Flags & INSTF_DISABLED, 0u) << "wheel " << i << " is back on the wreck";
  }
}

// A vehicle that starts to die is thrown upwards by three times the drive
// force of its body: the jeep's wheels and the tank's tracks alike.
TEST_F(VehicleLevelTest, AWheeledOrTrackedBodyIsPushedUpwardsAsItStartsToDie) {
  ASSERT_TRUE(loaded_);
  struct Case {
    int id;
    const char* what;
  };
  for (const Case& c : {Case{kJeepId, "jeep"}, Case{132, "tank"}}) {
    SCOPED_TRACE(c.what);
    CHLOVehicle* v = AsVehicle(g_HLOManager->FindByIdSlow(c.id));
    ASSERT_NE(v, nullptr);
    if ((v->Flags & HLOF_ACTIVE) == 0) WakeObject(v);
    RunFrames(1);
    ASSERT_TRUE(v->car != nullptr || v->tank != nullptr);
    MdtBodyID body = v->car != nullptr ? v->car->Chassis : v->tank->Hull;
    const float drive = v->car != nullptr ? v->car->DriveForce : v->tank->TrackForce;
    ASSERT_NE(body, nullptr);
    ASSERT_GT(drive, 0.0f);
    MeReal before[3] = {};
    MdtBodyGetForce(body, before);
    v->ApplyDamage(v->health + 1.0f, nullptr, true, 1.0f, false);
    ASSERT_TRUE(v->IsDying());
    MeReal after[3] = {};
    MdtBodyGetForce(body, after);
    EXPECT_NEAR(after[1] - before[1], 3.0f * drive, 1e-3f * drive);
    EXPECT_FLOAT_EQ(after[0], before[0]);
    EXPECT_FLOAT_EQ(after[2], before[2]);
  }
}

// The wreck rolls on half the chassis mass the jeep had.
TEST_F(VehicleLevelTest, TheJeepsWreckWeighsHalfWhatTheJeepDid) {
  ASSERT_TRUE(loaded_);
  RunFrames(1);
  CHLOVehicle* jeep = Jeep();
  ASSERT_NE(jeep->car, nullptr);
  const float mass = jeep->car->ChassisMass;
  ASSERT_GT(mass, 0.0f);
  jeep->ApplyDamage(jeep->health + 1.0f, nullptr, true, 1.0f, false);
  RunFrames(15);
  ASSERT_TRUE(jeep->wrecked);
  EXPECT_FLOAT_EQ(jeep->car->ChassisMass, 0.5f * mass);
  EXPECT_FLOAT_EQ(MdtBodyGetMass(jeep->car->Chassis), 0.5f * mass);
}

// A vehicle on its roof is destroyed at its next step, with no attacker
// named, even when a script protects it; one on its wheels is not.
TEST_F(VehicleLevelTest, AnOverturnedJeepIsDestroyedWithNoAttacker) {
  ASSERT_TRUE(loaded_);
  RunFrames(1);
  CHLOVehicle* jeep = Jeep();
  CHLOVehicle* parked = ParkedJeep();
  ASSERT_NE(jeep, nullptr);
  ASSERT_NE(parked, nullptr);
  if ((parked->Flags & HLOF_ACTIVE) == 0) WakeObject(parked);
  jeep->unitFlags |= UNITF_INVULNERABLE_2;
  g_raised.clear();
  RunFrames(2);
  ASSERT_FALSE(jeep->IsDying()) << "upright, it drives on";
  CVector3 r{};
  jeep->Instance->GetRotation(&r);
  jeep->Instance->SetMatrixAngles(CVector3{180.0f, r.y, 0.0f});
  ASSERT_LT(jeep->Instance->GetWorldMatrix().m[1][1], 0.0f) << "on its roof";
  jeep->Update();
  parked->Update();
  EXPECT_TRUE(jeep->IsDying());
  EXPECT_LE(jeep->health, 0.0f);
  EXPECT_NE(jeep->unitFlags & UNITF_INVULNERABLE_2, 0u) << "the protection stays the script's";
  ASSERT_EQ(Count(6), 1);
  for (const Raised& e : g_raised)
    if (e.code == 6) {
      EXPECT_EQ(e.words[0], static_cast<std::uint32_t>(kJeepId));
      EXPECT_EQ(e.words[1], 0xFFFFFFFFu) << "no attacker";
    }
  EXPECT_FALSE(parked->IsDying());
  EXPECT_GT(parked->health, 0.0f);
}

TEST_F(VehicleLevelTest, TheJeepsSavedRecordBringsBackItsCrewStateAndDamage) {
  ASSERT_TRUE(loaded_);
  InstallVehicleSaveTail();
  RunFrames(1);
  CHLOVehicle* jeep = Jeep();
  CHLOGrunt* driver = Driver();
  ASSERT_EQ(jeep->GetDriver(), driver);
  jeep->damageLevels[0] = 2;
  jeep->damageLevels[1] = 1;
  jeep->SetMaxThrottle(0.5f);
  RunFrames(20);
  const int state = jeep->GetState();
  const int following = jeep->followingWaypoints;
  const int waypoint = jeep->waypoint;
  ByteWriter out;
  SaveObject(jeep, out);
  ASSERT_EQ(out.Data().size(), SaveRecordSize(HLO_VEHICLE));
  // Everything changed: the driver out, repaired, stopped.
  ASSERT_EQ(driver->ExitVehicle(true, true), 1);
  jeep->damageLevels[0] = jeep->damageLevels[1] = 0;
  jeep->SetMaxThrottle(1.0f);
  jeep->StopFollowingWaypoints(false);
  ByteReader in(out.Data().data(), out.Data().size());
  ASSERT_TRUE(LoadObject(jeep, in));
  EXPECT_EQ(jeep->GetDriver(), driver);
  EXPECT_EQ(driver->vehicle, jeep);
  int seat = -1;
  EXPECT_EQ(jeep->GetCrewRole(driver, &seat), CREW_DRIVER);
  EXPECT_EQ(seat, 0);
  EXPECT_EQ(driver->Instance->TransformMode, TRANSFORMMODE_CONNECTORRELATIVE);
  EXPECT_EQ(jeep->damageLevels[0], 2);
  EXPECT_EQ(jeep->damageLevels[1], 1);
  EXPECT_FLOAT_EQ(jeep->maxThrottle, 0.5f);
  EXPECT_EQ(jeep->GetState(), state);
  EXPECT_EQ(jeep->followingWaypoints, following);
  EXPECT_EQ(jeep->waypoint, waypoint);
  // Words out of range in a damaged save are taken as sound values.
  std::vector<std::uint8_t> bad = out.Data();
  const std::size_t tail = (kObjectBlockWords + kUnitBlockWords) * 4;
  auto put = [&](int word, std::uint32_t v) {
    for (int b = 0; b < 4; ++b) bad[tail + static_cast<std::size_t>(word) * 4 + b] = static_cast<std::uint8_t>(v >> (8 * b));
  };
  put(0, 99999);       // a driver id that names nobody
  put(8, 7);           // following mode
  put(9, 999);         // state
  put(11, 0x00FFC8FF); // damage levels 255, 200, 255
  ByteReader badIn(bad.data(), bad.size());
  ASSERT_TRUE(LoadObject(jeep, badIn));
  EXPECT_EQ(jeep->GetDriver(), nullptr);
  EXPECT_EQ(driver->vehicle, nullptr);
  EXPECT_EQ(jeep->followingWaypoints, 0);
  EXPECT_EQ(jeep->GetState(), state);
  EXPECT_EQ(jeep->damageLevels[0], 4);
  EXPECT_EQ(jeep->damageLevels[1], 4);
}

// A convoy vehicle the mission sends on at a top throttle above full (so that
// it catches up with its leader) keeps that top and the throttle it had
// reached through a saved game; a damaged save's top is taken as full.
TEST_F(VehicleLevelTest, ATopThrottleAboveFullSurvivesASavedGame) {
  ASSERT_TRUE(loaded_);
  InstallVehicleSaveTail();
  RunFrames(1);
  CHLOVehicle* jeep = Jeep();
  jeep->SetMaxThrottle(4.0f);
  jeep->throttle = 2.5f;
  ByteWriter out;
  SaveObject(jeep, out);
  jeep->SetMaxThrottle(1.0f);
  ByteReader in(out.Data().data(), out.Data().size());
  ASSERT_TRUE(LoadObject(jeep, in));
  EXPECT_FLOAT_EQ(jeep->maxThrottle, 4.0f);
  EXPECT_FLOAT_EQ(jeep->throttle, 2.5f);

  const std::size_t topWord = (kObjectBlockWords + kUnitBlockWords + 46) * 4;
  for (const float bad : {-1.0f, std::nanf(""), std::numeric_limits<float>::infinity(), 1e30f}) {
    std::vector<std::uint8_t> damaged = out.Data();
    std::uint32_t bits = 0;
    std::memcpy(&bits, &bad, 4);
    for (int b = 0; b < 4; ++b) damaged[topWord + b] = static_cast<std::uint8_t>(bits >> (8 * b));
    jeep->SetMaxThrottle(0.25f);
    ByteReader damagedIn(damaged.data(), damaged.size());
    ASSERT_TRUE(LoadObject(jeep, damagedIn));
    EXPECT_FLOAT_EQ(jeep->maxThrottle, 1.0f) << "saved top " << bad;
    EXPECT_LE(jeep->throttle, 1.0f) << "saved top " << bad;
  }
}

// A loaded game's jeep stands where it was saved and drives on from there:
// its car dynamics (the body and the wheels) are put at the loaded place,
// not left where the jeep had driven since.
TEST_F(VehicleLevelTest, ALoadedJeepStandsWhereItWasSavedWithItsWheelsUnderIt) {
  ASSERT_TRUE(loaded_);
  InstallVehicleSaveTail();
  RunFrames(1);
  CHLOVehicle* jeep = Jeep();
  ASSERT_NE(jeep->car, nullptr);
  RunFrames(60);
  const CVector3 saved = jeep->VehiclePosition();
  ByteWriter out;
  SaveObject(jeep, out);
  RunFrames(90);  // on up the road
  const CVector3 later = jeep->VehiclePosition();
  ASSERT_GT(std::hypot(later.x - saved.x, later.z - saved.z), 300.0f) << "the jeep drove on after the save";
  ByteReader in(out.Data().data(), out.Data().size());
  ASSERT_TRUE(LoadObject(jeep, in));
  RunFrames(3);
  const CVector3 now = jeep->VehiclePosition();
  EXPECT_LT(std::hypot(now.x - saved.x, now.z - saved.z), 100.0f)
      << "at " << now.x << ", " << now.z << "; saved at " << saved.x << ", " << saved.z;
  // Its wheels are under it.
  ASSERT_GT(jeep->wheelCount, 0);
  for (int i = 0; i < jeep->wheelCount; ++i) {
    ASSERT_NE(jeep->wheels[i], nullptr);
    CVector3 wheel{};
    jeep->wheels[i]->GetPosition(&wheel);
    EXPECT_LT(std::hypot(wheel.x - now.x, wheel.z - now.z), 300.0f) << "wheel " << i;
  }
}

TEST_F(VehicleLevelTest, ASavedWreckIsAWreckAgainWhenLoaded) {
  ASSERT_TRUE(loaded_);
  InstallVehicleSaveTail();
  RunFrames(1);
  CHLOVehicle* jeep = Jeep();
  const CEnvObject* intact = jeep->Instance->Template;
  jeep->ApplyDamage(jeep->health + 1.0f, nullptr, true, 1.0f, false);
  RunFrames(15);
  ASSERT_TRUE(jeep->wrecked);
  ByteWriter out;
  SaveObject(jeep, out);
  jeep->Reset();
  ASSERT_EQ(jeep->Instance->Template, intact);
  const int blasts = jeep->blastCount;
  ByteReader in(out.Data().data(), out.Data().size());
  ASSERT_TRUE(LoadObject(jeep, in));
  EXPECT_TRUE(jeep->wrecked);
  EXPECT_TRUE(jeep->destroyed);
  EXPECT_NE(jeep->Instance->Template, intact);
  EXPECT_EQ(jeep->blastCount, blasts) << "quietly: no blast";
}

TEST_F(VehicleLevelTest, TheDebugDisplayListsTheJeepsStateInItsOrder) {
  ASSERT_TRUE(loaded_);
  RunFrames(1);
  const std::vector<std::string> lines = Jeep()->DebugInfoLines();
  const char* const prefixes[] = {"Unique ID: 130", "Rot : ", "Pos : ", "Dest : ", "Time/Time to move off: ",
                                  "Destination is a waypoint", "Movement State : ", "Action : 1", "Waypoint : ",
                                  "Life : 1000", "Speed : ", "Turn Speed : ", "Acceleration : ", "Throttle Pos : ",
                                  "Max Throttle Pos : ", "Direction : ", "Player Num: 1", "Player Can Embark: 1"};
  ASSERT_GE(lines.size(), std::size(prefixes));
  for (std::size_t i = 0; i < std::size(prefixes); ++i)
    EXPECT_EQ(lines[i].rfind(prefixes[i], 0), 0u) << i << ": " << lines[i];
  // One line per weapon, then the (empty) goat line.
  EXPECT_EQ(lines[lines.size() - 2].rfind("Weapon (0): surfaceToAir: ", 0), 0u);
  EXPECT_EQ(lines.back(), "");
}

// The display's barrel line shows where the gun of mount 1 is told to
// point: the fixed gun's second gun, aimed 50 degrees to the side and 20
// down.
TEST_F(VehicleLevelTest, TheDebugDisplayShowsTheWantedAimOfMountOne) {
  ASSERT_TRUE(loaded_);
  RunFrames(1);
  CHLOVehicle* gun = AsVehicle(g_HLOManager->FindByIdSlow(133));
  ASSERT_NE(gun, nullptr);
  ASSERT_NE(gun->GetWeapon(1), nullptr);
  gun->SetAimAngles(1, CVector3{-20.0f, 50.0f, 0.0f}, false);
  ASSERT_NEAR(gun->GetWantedAim(1).y, 50.0f, 0.01f);
  const std::vector<std::string> lines = gun->DebugInfoLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Barrel Weapon Yaw: 50.00, Weapon Pitch: -20.00"), lines.end())
      << (lines.size() > 5 ? lines[5] : std::string("(too few lines)"));
}

// Every vehicle of the units level carries its weapons on the mounts its
// weapon records name: the weapon's model drawn on the connector (its own
// instance out of the world), and the mount turns with the aim.  The tank's
// gun turns its turret ring (a connector node carrying the mount) with the
// yaw and the mount with the pitch; the fixed gun's two guns share the post
// that carries them (their gunners take turns), each on its own mount.
TEST_F(VehicleLevelTest, MountedWeaponsHangOnTheirMountsAndTurnWithTheAim) {
  ASSERT_TRUE(loaded_);
  // At peace, so that the gunners aim nowhere of their own.
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) SetSidesHostile(a, b, false);
  // (and with the pop-up target lowered out of the way: a gunner would take
  // it as a target).
  g_HLOManager->FindByIdSlow(711)->SetActive(0);
  for (int id : {132, 133}) WakeObject(g_HLOManager->FindByIdSlow(id));
  RunFrames(2);
  struct Mount {
    int vehicle;
    int weapon;
    const char* connector;
    const char* yawJoint;  // the node the yaw turns
    bool turned;           // woken and turned here (the helicopter waits on its pad)
  };
  const Mount mounts[] = {
      {kParkedJeepId, 0, "CONNECTOR_WEAPON01", "CONNECTOR_WEAPON01", true},
      {132, 0, "CONNECTOR_WEAPON01", "TANK01 TURRET CONNECTOR", true},
      {133, 0, "CONNECTOR_WEAPON01", "CONNECTOR_WEAPON01", true},
      {133, 1, "CONNECTOR_WEAPON02", "CONNECTOR_WEAPON02", true},
      {136, 0, "CONNECTOR_WEAPON01", "CONNECTOR_WEAPON01", false},
  };
  auto wrapped = [](float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
  };
  for (const Mount& m : mounts) {
    SCOPED_TRACE(testing::Message() << "vehicle " << m.vehicle << " weapon " << m.weapon);
    CHLOVehicle* v = AsVehicle(g_HLOManager->FindByIdSlow(m.vehicle));
    ASSERT_NE(v, nullptr);
    CWeapon* w = v->GetWeapon(m.weapon);
    ASSERT_NE(w, nullptr);
    auto* anim = dynamic_cast<CAnimObject*>(v->Instance);
    ASSERT_NE(anim, nullptr);
    const int connector = anim->FindConnector(HashString(m.connector));
    ASSERT_GE(connector, 0) << "the model has the mount its weapon record names";
    ASSERT_NE(w->WeaponRecord()->Model, nullptr);
    EXPECT_EQ(anim->GetConnectorAttachment(connector), w->WeaponRecord()->Model) << "drawn on its mount";
    EXPECT_NE(w->Instance->Flags & INSTF_DISABLED, 0u) << "its own instance is out of the world";
    EXPECT_EQ(w->holder, v);
    EXPECT_EQ(v->skeletonJoints[2 * m.weapon].JointHash, HashString(m.yawJoint));
    EXPECT_EQ(v->skeletonJoints[2 * m.weapon + 1].JointHash, HashString(m.connector));
    if (!m.turned) continue;
    // The muzzle leaves along the mount: 70 degrees to the side and 20 down
    // (within every mount's limits), at 60 degrees a second or faster.
    auto muzzle = [&] {
      CVector3 at{}, dir{};
      EXPECT_TRUE(v->GetMuzzlePose(m.weapon, &at, &dir));
      return dir;
    };
    const CVector3 before = muzzle();
    EXPECT_NEAR(wrapped(std::atan2(before.x, before.z) * 57.29578f - v->Heading()), 0.0f, 1.0f);
    v->SetAimAngles(m.weapon, CVector3{-20.0f, 50.0f, 0.0f}, false);
    RunFrames(45);
    EXPECT_NEAR(v->GetCurrentAim(m.weapon).y, 50.0f, 0.01f);
    const CVector3 after = muzzle();
    EXPECT_NEAR(wrapped(std::atan2(after.x, after.z) * 57.29578f - v->Heading()), 50.0f, 2.0f);
    EXPECT_NEAR(std::asin(after.y) * 57.29578f, -20.0f, 2.0f) << "the gun lowered";
    v->SetAimAngles(m.weapon, CVector3{}, false);
  }
  EXPECT_NE(AsVehicle(g_HLOManager->FindByIdSlow(133))->vehicleFlags & VEHF_SHARED_CONNECTOR, 0)
      << "the fixed gun's guns share the post";
  EXPECT_EQ(AsVehicle(g_HLOManager->FindByIdSlow(132))->vehicleFlags & VEHF_SHARED_CONNECTOR, 0);
}

// The level's helicopter fires its gun only at a target it is fully aware
// of: with a soldier standing on its gun's aim line that it has not made out,
// it neither turns its mount to him nor fires, nor does he count as shot
// at; once it knows him it aims and fires; a dead target it knows is held
// fire at.
TEST_F(VehicleLevelTest, TheHelicoptersGunFiresOnlyAtATargetItIsFullyAwareOf) {
  ASSERT_TRUE(loaded_);
  CHLOVehicle* heli = AsVehicle(g_HLOManager->FindByIdSlow(136));
  ASSERT_NE(heli, nullptr);
  g_HLOManager->ActivateObject(heli);
  RunFrames(2);
  CWeapon* gun = heli->GetWeapon(0);
  ASSERT_NE(gun, nullptr);
  CHLOGrunt* target = Soldier(101);
  ASSERT_NE(target, nullptr);
  heli->unitFlags |= UNITF_AI_ON;
  struct Case {
    const char* what;
    bool aware;
    bool dead;
    bool fires;
  };
  const Case cases[] = {
      {"a target it has not made out", false, false, false},
      {"a target it knows", true, false, true},
      {"a dead target it knows", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The target 600 along the gun's line from its muzzle, the gun loaded.
    CVector3 from{}, dir{};
    ASSERT_TRUE(heli->GetMountAim(0, &from, &dir));
    target->Instance->SetPosition({from.x + 600.0f * dir.x, from.y + 600.0f * dir.y, from.z + 600.0f * dir.z}, true);
    if (CAnimObject* anim = target->GetAnimObject()) anim->EvaluatePose();
    target->health = c.dead ? 0.0f : target->GetMaxHealth();
    gun->quantity = 50;
    gun->ReleaseTrigger();
    heli->ForgetTargets();
    if (c.aware) {
      const std::uint32_t now = UnitGameTime();
      heli->awareness[0] = UnitAwareness{target, now, now, now, 2.0f, 0};
    }
    heli->currentTarget = target;
    const CVector3 wantedBefore = heli->GetWantedAim(0);
    const std::uint32_t shotAt = target->firedAtCount;
    const int rounds = gun->quantity;
    heli->FlyingWeaponStep();
    EXPECT_EQ(gun->quantity < rounds, c.fires) << "fired";
    EXPECT_EQ(target->firedAtCount != shotAt, c.aware) << "counted as shot at";
    if (!c.aware) {
      EXPECT_EQ(heli->GetWantedAim(0).x, wantedBefore.x) << "the mount is not turned to him";
      EXPECT_EQ(heli->GetWantedAim(0).y, wantedBefore.y);
    }
    heli->currentTarget = nullptr;
    heli->ForgetTargets();
  }
  target->health = target->GetMaxHealth();
}

// The helicopter's gun turns on its body: leaning nose up (as its drive
// leans it while it slows), it lowers its gun by the lean to a target level
// with the gun far ahead, rather than aiming as if the body were level.
TEST_F(VehicleLevelTest, TheHelicoptersGunAllowsForTheLeanOfItsBody) {
  ASSERT_TRUE(loaded_);
  CHLOVehicle* heli = AsVehicle(g_HLOManager->FindByIdSlow(136));
  ASSERT_NE(heli, nullptr);
  g_HLOManager->ActivateObject(heli);
  RunFrames(2);
  ASSERT_NE(heli->GetWeapon(0), nullptr);
  CHLOGrunt* target = Soldier(101);
  ASSERT_NE(target, nullptr);
  // Level, the target 6000 ahead along its gun, at the gun's height.
  CVector3 rotation{};
  heli->Instance->GetRotation(&rotation);
  heli->Instance->SetRotationDirect(CVector3{0.0f, rotation.y, 0.0f});
  CVector3 from{}, dir{};
  ASSERT_TRUE(heli->GetMountAim(0, &from, &dir));
  const float flat = std::hypot(dir.x, dir.z);
  ASSERT_GT(flat, 0.9f);
  target->Instance->SetPosition({from.x + 6000.0f * dir.x / flat, from.y, from.z + 6000.0f * dir.z / flat}, true);
  target->health = target->GetMaxHealth();
  for (float lean : {-10.0f, -20.0f}) {
    SCOPED_TRACE(lean);
    heli->Instance->SetRotationDirect(CVector3{lean, rotation.y, 0.0f});
    const float pitch = heli->BodyPitch();
    ASSERT_NEAR(pitch, -lean, 1.0f) << "the body leans nose up";
    heli->ForgetTargets();
    const std::uint32_t now = UnitGameTime();
    heli->awareness[0] = UnitAwareness{target, now, now, now, 2.0f, 0};
    heli->currentTarget = target;
    heli->FlyingWeaponStep();
    EXPECT_NEAR(heli->GetWantedAim(0).x, -pitch, 1.0f) << "the gun is not lowered by the lean";
    EXPECT_NEAR(heli->GetWantedAim(0).y, 0.0f, 1.0f) << "the gun turned aside";
    heli->currentTarget = nullptr;
    heli->ForgetTargets();
    heli->GetWeapon(0)->ReleaseTrigger();
  }
  heli->Instance->SetRotationDirect(rotation);
}

// The tank's turret whirrs (loop 1733, heard to 400) while its mount turns
// and falls silent once it stands.
TEST_F(VehicleLevelTest, TheTanksTurretWhirrsOnlyWhileItsMountTurns) {
  ASSERT_TRUE(loaded_);
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) SetSidesHostile(a, b, false);
  g_HLOManager->FindByIdSlow(711)->SetActive(0);
  CHLOVehicle* tank = AsVehicle(g_HLOManager->FindByIdSlow(132));
  ASSERT_NE(tank, nullptr);
  g_HLOManager->ActivateObject(tank);
  RunFrames(2);
  CSoundManager sound;
  CSoundManager* saved = g_SoundManager;
  g_SoundManager = &sound;
  sound.SetPlayLog(true);
  auto whirrs = [&] {
    int n = 0;
    for (const SoundPlayRecord& r : sound.PlayLog())
      if (r.event == 1733 && r.kind == SPK_LOOP) {
        ++n;
        EXPECT_FLOAT_EQ(r.range, 400.0f);
      }
    return n;
  };
  RunFrames(5);
  EXPECT_EQ(whirrs(), 0) << "a mount at rest";
  tank->SetAimAngles(0, CVector3{0.0f, 60.0f, 0.0f}, false);
  RunFrames(3);
  EXPECT_GE(whirrs(), 1) << "while it turns";
  RunFrames(90);
  ASSERT_NEAR(tank->GetCurrentAim(0).y, 60.0f, 0.01f);
  const int whileTurning = whirrs();
  RunFrames(10);
  EXPECT_EQ(whirrs(), whileTurning) << "none once it stands";
  g_SoundManager = saved;
}

// The patrol jeep's engine is heard as far as its volume says: its guard
// takes the wheel (the idle loop at three quarters of the volume, the
// driver's start-up sound at the whole volume) and drives off along its road
// (the start-up sound and the running loop at the whole volume).  Every
// engine request of the level's vehicles is held to the same rule.
TEST_F(VehicleLevelTest, TheJeepsEngineIsHeardAsFarAsItsVolumeSays) {
  ASSERT_TRUE(loaded_);
  CHLOVehicle* jeep = Jeep();
  ASSERT_NE(jeep, nullptr);
  EXPECT_FLOAT_EQ(jeep->engineVolume, 1000.0f) << "the units level's vehicles carry their engines 10 m";
  CSoundManager sound;
  CSoundManager* saved = g_SoundManager;
  g_SoundManager = &sound;
  sound.SetPlayLog(true);
  for (int i = 0; i < 90 && jeep->throttle == 0.0f; ++i) RunFrames(1);
  RunFrames(5);
  g_SoundManager = saved;
  ASSERT_EQ(Driver()->vehicle, jeep);
  ASSERT_NE(jeep->throttle, 0.0f) << "it drives off";
  const struct {
    int event;
    SoundPlayKind kind;
    float share;
  } rules[] = {{VSND_IDLE_LOOP, SPK_LOOP, 0.75f},  {VSND_RUNNING_LOOP, SPK_LOOP, 1.0f}, {VSND_START_UP, SPK_EVENT, 1.0f},
               {VSND_DRIVER_START, SPK_EVENT, 1.0f}, {VSND_STOP, SPK_EVENT, 1.0f},       {VSND_ENGINE_OFF, SPK_EVENT, 1.0f}};
  int heard[6] = {};
  for (const SoundPlayRecord& r : sound.PlayLog())
    for (int k = 0; k < 6; ++k)
      if (r.event == rules[k].event && r.kind == rules[k].kind) {
        ++heard[k];
        EXPECT_FLOAT_EQ(r.range, rules[k].share * 1000.0f) << "event " << r.event;
      }
  EXPECT_GE(heard[0], 1) << "the idle loop once the guard sits at the wheel";
  EXPECT_GE(heard[1], 1) << "the running loop once it drives";
  EXPECT_GE(heard[2], 1) << "the start-up sound as the throttle opens";
}

// Every vehicle of the units level is drawn facing its heading, whatever
// places it (its dynamics, or the direct rotation the engine gives an
// animated object standing on a parent every frame): its skeleton's root,
// whose +z is the model's front as described, points along the heading.
TEST_F(VehicleLevelTest, EveryVehicleIsDrawnFacingItsHeading) {
  ASSERT_TRUE(loaded_);
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) SetSidesHostile(a, b, false);
  const int ids[] = {kParkedJeepId, 132, 133, 134, 135, 136};
  for (int id : ids) WakeObject(g_HLOManager->FindByIdSlow(id));
  RunFrames(3);
  for (int id : ids) {
    SCOPED_TRACE(testing::Message() << "vehicle " << id);
    CHLOVehicle* v = AsVehicle(g_HLOManager->FindByIdSlow(id));
    ASSERT_NE(v, nullptr);
    auto* anim = dynamic_cast<CAnimObject*>(v->Instance);
    ASSERT_NE(anim, nullptr);
    anim->EvaluatePose();  // as its draw does first
    const CMatrix* root = anim->GetNodeWorldMatrix(0);
    ASSERT_NE(root, nullptr);
    const float drawn = std::atan2(root->m[2][0], root->m[2][2]) * 57.29578f;
    float apart = std::fmod(drawn - v->Heading(), 360.0f);
    if (apart > 180.0f) apart -= 360.0f;
    if (apart < -180.0f) apart += 360.0f;
    EXPECT_NEAR(apart, 0.0f, 3.0f) << "drawn facing " << drawn << ", heading " << v->Heading();
  }
}

}  // namespace

// A land vehicle's body at rest sleeps under the physics; a change in the
// world (a building or a feature destroyed nearby) wakes it again, so that it
// settles on what is left: the jeep's car dynamics and the tank's tank
// dynamics alike.  The parked jeep comes to rest by itself; the tank's crew
// keeps its tracks turning here, so its hull is put to rest by hand.
TEST_F(VehicleLevelTest, AChangeInTheWorldWakesTheRestingBodyOfAJeepAndATank) {
  ASSERT_TRUE(loaded_);
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) SetSidesHostile(a, b, false);
  struct Case {
    int id;
    bool restsByItself;
    const char* what;
  };
  for (const Case& c : {Case{kParkedJeepId, true, "parked jeep"}, Case{132, false, "tank"}}) {
    SCOPED_TRACE(c.what);
    CHLOVehicle* v = AsVehicle(g_HLOManager->FindByIdSlow(c.id));
    ASSERT_NE(v, nullptr);
    // Woken as the mission wakes it, its physics on.
    if ((v->Flags & HLOF_ACTIVE) == 0) WakeObject(v);
    RunFrames(2);
    ASSERT_TRUE(v->car != nullptr || v->tank != nullptr);
    auto awake = [&] { return v->car != nullptr ? v->car->IsAwake() : v->tank->IsAwake(); };
    if (c.restsByItself) {
      for (int frames = 0; awake() && frames < 900; frames += 10) RunFrames(10);
    } else {
      MdtBodyDisable(v->tank->Hull);
    }
    ASSERT_FALSE(awake()) << "the body at rest";
    NotifyWorldChanged();
    EXPECT_TRUE(awake()) << "woken by the change in the world";
  }
}
