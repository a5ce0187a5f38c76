// The patrol jeep of the units level, loaded as the program loads it: its
// guard boards it (the mission plug-in asked first), drives the jeep along
// its road under the car dynamics, stops at the road's end and gets out at a
// free exit point; with every exit blocked he stays aboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/players/local_player.h"
#include "menus/screens/screen_manager.h"
#include "units/base/unit_events.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "units/vehicle/vehicle.h"
#include "units/vehicle/vehicle_states.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo_manager.h"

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

struct Raised {
  std::uint32_t code;
  std::vector<std::uint32_t> words;
};
std::vector<Raised> g_raised;
std::uint32_t g_mayBoard = 1;

void Plugin(std::uint32_t code, std::uint32_t* block, int words) {
  g_raised.push_back({code, std::vector<std::uint32_t>(block, block + words)});
  if (code == 26 && words >= 3) block[2] = g_mayBoard;
}

int Count(std::uint32_t code) {
  return static_cast<int>(std::count_if(g_raised.begin(), g_raised.end(), [&](const Raised& r) { return r.code == code; }));
}

class VehicleLevelTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    g_raised.clear();
    g_mayBoard = 1;
    UnitsLevelTest::SetUp();
    SetUnitEventHandler(Plugin);
  }
  void TearDown() override {
    SetUnitEventHandler(nullptr);
    SetExitPointCheck(nullptr);
    UnitsLevelTest::TearDown();
  }
  CHLOVehicle* Jeep() const { return AsVehicle(g_HLOManager->FindByIdSlow(kJeepId)); }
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
  g_mayBoard = 0;
  EXPECT_EQ(driver->EnterVehicle(jeep, CREW_DRIVER, 0, true), 0);
  EXPECT_EQ(driver->vehicle, nullptr);
  EXPECT_EQ(Count(27), 1) << "only the first boarding";
  g_mayBoard = 1;
  EXPECT_EQ(driver->EnterVehicle(jeep, CREW_PASSENGER, -1, false), 1);
  EXPECT_EQ(jeep->GetCrewRole(driver, nullptr), CREW_PASSENGER);
}

// A local player's soldier boards the parked jeep and drives it by the
// player's forward and turn axes under the car dynamics: forward for 3 s
// gains speed along the heading; a full left turn then turns the heading
// left at a steady rate and the path closes on itself after one circle.
TEST_F(VehicleLevelTest, APlayersSoldierDrivesTheParkedJeepByTheAxesUnderCarDynamics) {
  ASSERT_TRUE(loaded_);
  RunFrames(1);
  CHLOVehicle* jeep = AsVehicle(g_HLOManager->FindByIdSlow(kParkedJeepId));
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

}  // namespace
