// The vehicle class over the tools' stats tables and rule file, without the
// engine: seats and roles, the seat searches, the states and the speed ramp,
// armour, part hits and destruction, the two network messages, and driving
// a waypoint loop without physics.
#include "units/damage/combat_statistics.h"
#include "units/vehicle/vehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "control/bindings/button_word.h"
#include "control/players/local_player.h"
#include "menus/screens/screen_manager.h"
#include "control/players/player_input_msg.h"
#include "foundation/files/file_locator.h"
#include "foundation/memory/memory_manager.h"
#include "net/bits/bit_stream.h"
#include "net/mp_layer.h"
#include "platform/win32/debug_output.h"
#include "shell/stats/vehicle_stats.h"
#include "sound/sound_manager.h"
#include "units/base/unit_network.h"
#include "units/damage/damage.h"
#include "units/items/weapon.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"
#include "units/vehicle/vehicle_drive.h"
#include "units/vehicle/vehicle_states.h"
#include "world/dynamics/drive_dynamics.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo_manager.h"
#include "world/sky/difficulty.h"

namespace {

std::vector<std::vector<std::uint8_t>> g_sent;

void CatchMessage(CNetMessage& m) {
  CBitStream s;
  ASSERT_TRUE(m.Write(s));
  std::uint8_t bytes[64] = {};
  std::uint32_t bits = 0, count = 0;
  s.Begin(CBitStream::MODE_READ);
  ASSERT_TRUE(s.ExportBytes(bytes, sizeof bytes, &bits, &count));
  s.End();
  g_sent.emplace_back(bytes, bytes + count);
  g_sent.back().push_back(static_cast<std::uint8_t>(bits));
}

// Reads a caught message back as a receiver does: the framing, then the
// vehicle reader.
bool Deliver(const std::vector<std::uint8_t>& sent) {
  CBitStream s;
  s.Begin(CBitStream::MODE_WRITE);
  s.ImportBytes(sent.data(), sent.size() - 1, sent.back());
  s.End();
  s.Begin(CBitStream::MODE_READ);
  std::uint32_t flag = 0, type = 0;
  const bool ok = s.ReadBits(&flag, 1) && s.ReadBits(&type, 5) && ReceiveVehicleMessage(type, s);
  s.End();
  return ok;
}

class VehicleTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
    RecordEvents();
    g_sent.clear();
    SetVehicleMessageSink(CatchMessage);
    g_Difficulty = CDifficulty{};
  }
  void TearDown() override {
    SetVehicleMessageSink(nullptr);
    if (g_EnvWaypoints == &waypoints_) g_EnvWaypoints = saved_;
    MPCurrent()->lists_.Clear();
    ForgetMPSlotSoldiers();
    UnitsTestWorld::TearDown();
  }

  CHLOVehicle* MakeVehicle(const char* kind, int side = 0, const CVector3& at = {}, float heading = 0.0f,
                           int waypoint = -1, std::int32_t id = -1) {
    HLOSpawnRecord r;
    r.Init();
    std::snprintf(r.statsName, sizeof r.statsName, "%s", kind);
    std::snprintf(r.objectName, sizeof r.objectName, "%s", kind);
    r.statsTable = 2;
    r.side = static_cast<std::uint8_t>(side);
    r.position = at;
    r.rotation = CVector3{0.0f, heading, 0.0f};
    r.objectFlags = HLOF_ACTIVE;
    r.furtherId = waypoint;
    r.id = id >= 0 ? id : manager_->NextFreeId();
    return AsVehicle(manager_->CreateObject(r));
  }

  // The world's objects numbered as a multiplayer level's start numbers them.
  static void Number() {
    MPCurrent()->lists_.Clear();
    BuildUnitReplicationLists(MPCurrent()->lists_);
  }

  // What a client has of a host's vehicle: the vehicle of the same level
  // under the same id (the host's one deleted: this world is both machines),
  // numbered alike.
  CHLOVehicle* AsClientsVehicle(CHLOVehicle* hostVehicle, const CVector3& at = {}, float heading = 0.0f,
                               const char* kind = "UnitsJeep") {
    const std::int32_t id = hostVehicle->Id;
    const int side = hostVehicle->Side;
    manager_->DeleteObject(hostVehicle);
    MPSetTestRole(2);
    CHLOVehicle* v = MakeVehicle(kind, side, at, heading, -1, id);
    Number();
    return v;
  }

  // Frames of 20 ms of the vehicle's update from the time `*t`.
  void Drive(CHLOVehicle* v, float seconds, std::uint32_t* t) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) {
      *t += 20;
      Frame(*t, 0.02f);
      v->Update();
    }
  }

  // Soldiers put in seats directly (seating on connectors needs a body).
  CHLOGrunt* Seat(CHLOVehicle* v, int seat, int side = 0) {
    CHLOGrunt* s = MakeSoldier("SquadRifleman", side);
    v->crew[seat] = s;
    s->vehicle = v;
    return s;
  }

  void UseWaypoints(const std::vector<CVector3>& points, bool loop) {
    saved_ = g_EnvWaypoints;
    waypoints_.Init();
    for (const CVector3& p : points) waypoints_.Add(p, nullptr);
    for (int i = 0; i + 1 < static_cast<int>(points.size()); ++i) waypoints_.SetNext(i, i + 1);
    if (loop) waypoints_.SetNext(static_cast<int>(points.size()) - 1, 0);
    g_EnvWaypoints = &waypoints_;
  }

  // One frame of the game clock: the time and the frame's seconds.
  void Frame(std::uint32_t ms, float seconds) {
    CTimer::State st;
    clock_.SaveState(&st);
    st.gameTime = ms;
    st.frameTime = seconds;
    st.frameTimeMs = static_cast<std::uint32_t>(seconds * 1000.0f);
    st.running = 1;
    clock_.RestoreState(st);
  }

  int EventsOf(std::uint32_t code) const {
    int n = 0;
    for (const RaisedEvent& e : events_) n += e.code == code;
    return n;
  }

  // The jeep's sound bank from the first mission's sound cache the tools
  // make (no device here: nothing is heard, the loops are kept and placed).
  const CSoundBank* JeepBank() {
    static const std::string data = std::string(UNITS_DATA_DIR).substr(0, std::strlen(UNITS_DATA_DIR) - 1);
    static const std::string sound = data + "/sound";
    static const char* folders[3] = {data.c_str(), sound.c_str(), nullptr};
    SetSearchFolders(folders);
    if (!sound_->LoadCache("Mission1.sch")) return nullptr;
    return sound_->LoadBank("Jeep.sbk", 1);
  }

  EnvWaypointList waypoints_;
  EnvWaypointList* saved_ = nullptr;
};

// The chase camera of a vehicle is the placement's pair of points with its
// number; a placement whose six values are all zero takes the base record's.
TEST_F(VehicleTest, TheCameraOffsetIsThePlacementsUnlessItIsZero) {
  const BaseVehicleStats* base = nullptr;
  {
    CHLOVehicle* probe = MakeVehicle("UnitsTank");
    ASSERT_NE(probe, nullptr);
    base = probe->GetBaseStats();
    ASSERT_NE(base, nullptr);
  }
  const CVector3 baseOffset{base->Distances21To27[0], base->Distances21To27[1], base->Distances21To27[2]};
  const CVector3 baseLookAt{base->Distances21To27[3], base->Distances21To27[4], base->Distances21To27[5]};
  ASSERT_FALSE(baseOffset.x == 0.0f && baseOffset.y == 0.0f && baseOffset.z == 0.0f);
  const struct {
    CVector3 offset, lookAt;
    int word;
    CVector3 wantOffset, wantLookAt;
  } cases[] = {
      {{0.0f, 100.0f, -400.0f}, {0.0f, 100.0f, 100.0f}, 1, {0.0f, 100.0f, -400.0f}, {0.0f, 100.0f, 100.0f}},
      {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 5.0f}, 2, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 5.0f}},
      {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 3, baseOffset, baseLookAt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    HLOSpawnRecord r;
    r.Init();
    std::snprintf(r.statsName, sizeof r.statsName, "UnitsTank");
    std::snprintf(r.objectName, sizeof r.objectName, "UnitsTank");
    r.statsTable = 2;
    r.objectFlags = HLOF_ACTIVE;
    r.points[0] = c.offset;
    r.points[1] = c.lookAt;
    r.pointNumber = c.word;
    r.id = manager_->NextFreeId();
    CHLOVehicle* v = AsVehicle(manager_->CreateObject(r));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->cameraWord, static_cast<std::uint32_t>(c.word));
    EXPECT_FLOAT_EQ(v->cameraOffset.x, c.wantOffset.x);
    EXPECT_FLOAT_EQ(v->cameraOffset.y, c.wantOffset.y);
    EXPECT_FLOAT_EQ(v->cameraOffset.z, c.wantOffset.z);
    EXPECT_FLOAT_EQ(v->cameraLookAt.x, c.wantLookAt.x);
    EXPECT_FLOAT_EQ(v->cameraLookAt.y, c.wantLookAt.y);
    EXPECT_FLOAT_EQ(v->cameraLookAt.z, c.wantLookAt.z);
  }
}

TEST_F(VehicleTest, SeatsAndRolesFollowThePropulsionAndTheWeapons) {
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep");
  CHLOVehicle* gun = MakeVehicle("UnitsGun");
  CHLOVehicle* goat = MakeVehicle("UnitsGoat");
  ASSERT_NE(jeep, nullptr);
  ASSERT_NE(gun, nullptr);
  ASSERT_NE(goat, nullptr);
  ASSERT_EQ(jeep->ExistingWeapons(), 1);
  ASSERT_EQ(gun->ExistingWeapons(), 2);
  struct Case {
    CHLOVehicle* v;
    int seat;
    bool free;
    int role;
    int index;
  } cases[] = {
      // A car with one weapon: driver, gunner, passengers; seat 8 refused.
      {jeep, 0, true, CREW_DRIVER, 0}, {jeep, 1, true, CREW_GUNNER, 1}, {jeep, 2, true, CREW_PASSENGER, 2},
      {jeep, 3, true, CREW_PASSENGER, 3}, {jeep, 4, false, CREW_PASSENGER, 4}, {jeep, 8, false, -1, -1},
      // A fixed gun with two weapons: seat i is the gunner of weapon i.
      {gun, 0, true, CREW_GUNNER, 0}, {gun, 1, true, CREW_GUNNER, 1}, {gun, 2, true, CREW_PASSENGER, 2},
      {gun, 3, false, CREW_PASSENGER, 3},
      // No crew at all.
      {goat, 0, false, CREW_DRIVER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v->GetVehicleStats()->Name << " seat " << c.seat);
    int role = -1, index = -1;
    EXPECT_EQ(c.v->CheckSeat(c.seat, &role, &index), c.free);
    EXPECT_EQ(role, c.role);
    EXPECT_EQ(index, c.index);
  }
  EXPECT_EQ(gun->SeatToWeaponIndex(1), 1);
  EXPECT_EQ(jeep->SeatToWeaponIndex(1), 0);
  EXPECT_EQ(jeep->WeaponToSeatIndex(0), 1);
  // Role 3 for an object not aboard, and for any object of a crewless vehicle.
  CHLOGrunt* walker = MakeSoldier("SquadRifleman", 0);
  int seat = 99;
  EXPECT_EQ(jeep->GetCrewRole(walker, &seat), CREW_NOT_ABOARD);
  EXPECT_EQ(seat, -1);
  EXPECT_EQ(goat->GetCrewRole(walker, &seat), CREW_NOT_ABOARD);
  CHLOGrunt* gunner = Seat(jeep, 1);
  EXPECT_EQ(jeep->GetCrewRole(gunner, &seat), CREW_GUNNER);
  EXPECT_EQ(seat, 1);
  EXPECT_EQ(jeep->GetFirstGunner(), gunner);
  // Without bodies the weapons cannot be mounted, which is all that is said.
  for (const std::string& b : Boxes()) EXPECT_NE(b.find("Not anim - vehicle Units"), std::string::npos) << b;
}

// While a level loads, its stored octree numbers the instances the level
// file makes: a vehicle made then owes its weapons (their visuals would be
// instances of their own) until the level's units make them.
TEST_F(VehicleTest, AVehicleMadeWhileALevelLoadsGetsItsWeaponsWhenTheLevelsUnitsMakeThem) {
  SetStartingItemsDeferred(true);
  CHLOVehicle* gun = MakeVehicle("UnitsGun");
  SetStartingItemsDeferred(false);
  ASSERT_NE(gun, nullptr);
  EXPECT_TRUE(gun->weaponsOwed);
  EXPECT_EQ(gun->ExistingWeapons(), 0);
  MakeOwedVehicleWeapons();
  EXPECT_FALSE(gun->weaponsOwed);
  EXPECT_EQ(gun->ExistingWeapons(), 2);
  EXPECT_EQ(gun->GetWeapon(0)->holder, gun);
  // Made once only.
  MakeOwedVehicleWeapons();
  EXPECT_EQ(gun->ExistingWeapons(), 2);
}

// The helicopter's own row gives it no crew: made without a word.  A row
// that gives a flying vehicle a crew is told, and the vehicle still carries
// nobody.
TEST_F(VehicleTest, FlyingVehiclesReportTheirCrewAndCarryNobody) {
  const BaseVehicleStats* row = FindBaseVehicleStats("BaseUnitsHeli");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->CrewSize, 0) << "the helicopter's row asks for no crew";
  auto told = [&] {
    int n = 0;
    for (const std::string& b : Boxes())
      n += b.find("CHLOVehicle():Cannot have crew for flying vehicle UnitsHeli") != std::string::npos;
    return n;
  };
  CHLOVehicle* plain = MakeVehicle("UnitsHeli");
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->IsFlying());
  EXPECT_EQ(told(), 0);
  // The same row with a crew count, as a hand-edited table could give it.
  BaseVehicleStats* base = const_cast<BaseVehicleStats*>(row);
  const std::uint8_t kept = base->CrewSize;
  base->CrewSize = 2;
  CHLOVehicle* heli = MakeVehicle("UnitsHeli");
  base->CrewSize = kept;
  ASSERT_NE(heli, nullptr);
  EXPECT_EQ(told(), 1);
  for (CHLOVehicle* v : {plain, heli}) {
    EXPECT_EQ(v->CrewCount(), 0);
    EXPECT_EQ(v->crew, nullptr);
    int role = 0, seat = 0;
    EXPECT_FALSE(v->FindAnySeat(MakeSoldier("SquadRifleman", 0), &role, &seat));
  }
}

// A hand-edited table may give a vehicle more seats than it keeps (8) or
// more weapons than it controls (5): each is told, the seats are cut to 8,
// and the vehicle lives, drives and goes with nothing written past its
// seat and mount arrays.
TEST_F(VehicleTest, ARecordWithTooManySeatsOrWeaponsIsToldAndTheVehicleKeepsWhatItCan) {
  CHLOVehicle* plain = MakeVehicle("UnitsJeep");
  ASSERT_NE(plain, nullptr);
  auto* stats = const_cast<VehicleStats*>(plain->GetVehicleStats());
  ASSERT_NE(stats, nullptr);
  auto* base = const_cast<BaseVehicleStats*>(stats->Base);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(stats->Weapons[0], nullptr);
  const VehicleStats keptStats = *stats;
  const std::uint8_t keptCrew = base->CrewSize;
  base->CrewSize = 12;
  stats->WeaponSlotCount = 7;
  for (int i = 1; i < 7; ++i) {
    stats->Weapons[i] = stats->Weapons[0];
    stats->WeaponCounts[i] = stats->WeaponCounts[0];
  }
  CHLOVehicle* big = MakeVehicle("UnitsJeep", 0, {3000.0f, 0.0f, 0.0f});
  *stats = keptStats;
  base->CrewSize = keptCrew;
  ASSERT_NE(big, nullptr);
  auto told = [&](const char* text) {
    int n = 0;
    for (const std::string& b : Boxes()) n += b.find(text) != std::string::npos;
    return n;
  };
  EXPECT_EQ(told("CHLOVehicle():Crew of 12 for vehicle UnitsJeep: at most 8 seats are kept"), 1);
  EXPECT_EQ(told("Maximum of 5 weapons can be controlled for vehicle UnitsJeep"), 1);
  EXPECT_EQ(big->CrewCount(), 8);
  EXPECT_EQ(big->ExistingWeapons(), 7);
  int role = -1, index = -1;
  EXPECT_FALSE(big->CheckSeat(8, &role, &index));
  // Eight soldiers find seats (driver and seven gunners); a ninth none.
  int seated = 0;
  for (int i = 0; i < 9; ++i) {
    CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
    int seat = -1;
    if (!big->FindAnySeat(s, &role, &seat)) continue;
    ASSERT_GE(seat, 0);
    ASSERT_LT(seat, 8);
    big->crew[seat] = s;
    s->vehicle = big;
    ++seated;
  }
  EXPECT_EQ(seated, 8);
  // Only the first five mounts take an aim.
  big->SetAimAngles(4, CVector3{-10.0f, 20.0f, 0.0f}, false);
  big->SetAimAngles(6, CVector3{-10.0f, 20.0f, 0.0f}, false);
  EXPECT_FLOAT_EQ(big->GetWantedAim(4).y, 20.0f);
  EXPECT_EQ(big->GetWantedAim(6).y, 0.0f);
  SetTime(1000);
  for (int frame = 1; frame <= 20; ++frame) {
    SetTime(1000 + 33 * frame);
    big->Update();
  }
  EXPECT_GE(big->DebugInfoLines().size(), 7u);
  big->ApplyDamage(big->health + 1.0f, nullptr, true, 1.0f, false);
  EXPECT_TRUE(big->IsDying());
  manager_->DeleteObject(big);
}

TEST_F(VehicleTest, SeatSearchesTakeTheRulesOfRolesSidesAndHealth) {
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep");
  ASSERT_NE(jeep, nullptr);
  CHLOGrunt* newcomer = MakeSoldier("SquadRifleman", 0);
  int seat = -1, role = -1;
  ASSERT_TRUE(jeep->FindFreeSeat(newcomer, CREW_DRIVER, &seat));
  EXPECT_EQ(seat, 0);
  Seat(jeep, 0);
  // Driver's seat taken: the first empty seat from the gunner seats on.
  ASSERT_TRUE(jeep->FindFreeSeat(newcomer, CREW_DRIVER, &seat));
  EXPECT_EQ(seat, 1);
  Seat(jeep, 1);
  ASSERT_TRUE(jeep->FindFreeSeat(newcomer, CREW_DRIVER, &seat));
  EXPECT_EQ(seat, 2);
  EXPECT_FALSE(jeep->FindFreeSeat(newcomer, CREW_GUNNER, &seat));
  ASSERT_TRUE(jeep->FindAnySeat(newcomer, &role, &seat));
  EXPECT_EQ(role, CREW_PASSENGER);
  EXPECT_EQ(seat, 2);
  // A soldier of another side is refused; so is anyone by a dead vehicle.
  CHLOGrunt* enemy = MakeSoldier("EnemyGuard", 1);
  EXPECT_FALSE(jeep->FindAnySeat(enemy, &role, &seat));
  EXPECT_FALSE(jeep->FindFreeSeat(enemy, CREW_PASSENGER, &seat));
  jeep->health = 0.0f;
  EXPECT_FALSE(jeep->FindAnySeat(newcomer, &role, &seat));
  jeep->health = -3.0f;
  EXPECT_FALSE(jeep->FindFreeSeat(newcomer, CREW_PASSENGER, &seat));
  EXPECT_FALSE(jeep->FindFreeSeat(nullptr, CREW_PASSENGER, &seat));
}

TEST_F(VehicleTest, ASoldierDeletedAboardLeavesItsSeatEmptyAndAVehicleDeletedLeavesItsCrewOnFoot) {
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep");
  CHLOGrunt* driver = Seat(jeep, 0);
  CHLOGrunt* passenger = Seat(jeep, 2);
  manager_->DeleteObject(driver);
  EXPECT_EQ(jeep->GetDriver(), nullptr);
  EXPECT_EQ(jeep->GetSeat(2), passenger);
  manager_->DeleteObject(jeep);
  EXPECT_EQ(passenger->vehicle, nullptr);
}

TEST_F(VehicleTest, TheSpeedRampsAsTheStateSaysAndSpeedZeroFiresOnTheNextCheck) {
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep");
  ASSERT_NE(jeep, nullptr);
  EXPECT_EQ(jeep->GetState(), VS_GROUND_IDLE);
  SetTime(5000);
  jeep->speed = 1200.0f;
  jeep->EnterState(VS_AIR_DECELERATE);
  EXPECT_FLOAT_EQ(jeep->GetTopSpeed(), 2000.0f);
  SetTime(5400);
  jeep->UpdateSpeed();
  EXPECT_NEAR(jeep->speed, 600.0f, 0.01f);
  SetTime(5800);
  jeep->UpdateSpeed();
  EXPECT_EQ(jeep->speed, 0.0f);
  EXPECT_EQ(jeep->GetState(), VS_AIR_DECELERATE) << "the check ran before the speed step";
  jeep->UpdateStateRules();
  EXPECT_EQ(jeep->GetState(), VS_AIR_STOPPED);
  // Accelerating from rest towards the top speed, and no further.
  jeep->EnterState(VS_FORWARD_ACCELERATE);
  SetTime(6200);
  jeep->UpdateSpeed();
  EXPECT_NEAR(jeep->speed, 600.0f, 0.01f);
  SetTime(9000);
  jeep->UpdateSpeed();
  EXPECT_FLOAT_EQ(jeep->speed, 1000.0f);
}

TEST_F(VehicleTest, DamageLevelsScaleTheTopSpeedAndTheWorstStopsTheVehicle) {
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep");
  const struct {
    int level;
    float top;
  } cases[] = {{0, 2000.0f}, {1, 1500.0f}, {2, 1000.0f}, {3, 500.0f}, {4, 0.0f}};
  for (const auto& c : cases) {
    jeep->damageLevels[0] = static_cast<std::uint8_t>(c.level);
    jeep->EnterState(VS_AIR_ACCELERATE);
    EXPECT_FLOAT_EQ(jeep->GetTopSpeed(), c.top) << "level " << c.level;
  }
  // The stats' top speed caps the state's.
  CHLOVehicle* tank = MakeVehicle("UnitsTank");
  tank->EnterState(VS_AIR_ACCELERATE);
  EXPECT_FLOAT_EQ(tank->GetTopSpeed(), 1000.0f);
}

// Which way a player's turn axis may turn the vehicle goes by the state's
// turn mode: 0 both ways, 1 only to negative, 2 only to positive, 3 never.
TEST_F(VehicleTest, ThePlayersTurnGoesOnlyWhereTheStatesTurnModeLetsIt) {
  const struct {
    std::int32_t mode;
    float axis;
    float change;
  } cases[] = {
      {0, -1.0f, -2.0f}, {0, 0.5f, 2.0f},  {0, 0.0f, 0.0f},  {1, -0.3f, -2.0f}, {1, 1.0f, 0.0f},
      {1, 0.25f, 0.0f},  {2, -1.0f, 0.0f}, {2, 0.7f, 2.0f},  {3, -1.0f, 0.0f},  {3, 1.0f, 0.0f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlayerTurnChange(c.mode, c.axis, 2.0f), c.change) << "mode " << c.mode << " axis " << c.axis;
  // Through a player's jeep: driving forward (mode 0, 60 a second) a half
  // second frame turns it by 30 either way; idling (mode 3) not at all.
  SetTime(1000);
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep");
  CHLOGrunt* driver = Seat(jeep, 0);
  CLocalPlayer player;
  driver->player = &player;
  player.ControlMode = CONTROL_STEER;
  const int savedScreen = ScreenId;
  ScreenId = 14;
  Frame(1500, 0.5f);
  const struct {
    int state;
    float axis;
    float heading;
  } turns[] = {{VS_FORWARD_ACCELERATE, -1.0f, 70.0f}, {VS_FORWARD_ACCELERATE, 1.0f, 130.0f},
               {VS_GROUND_IDLE, -1.0f, 100.0f},       {VS_GROUND_IDLE, 1.0f, 100.0f}};
  for (const auto& t : turns) {
    jeep->EnterState(t.state);
    player.TurnAxis = t.axis;
    float heading = 100.0f;
    jeep->ApplyPlayerTurn(&heading);
    EXPECT_NEAR(heading, t.heading, 1e-3f) << "state " << t.state << " axis " << t.axis;
  }
  ScreenId = savedScreen;
  driver->player = nullptr;
}

// A tank the AI steers turns on the spot until within 3 degrees of its
// course, stops a step, then drives turning as it goes, with less drive the
// farther off it is (full at 10 degrees, none at 80); beyond 80 degrees it
// stops and turns on the spot again.
TEST_F(VehicleTest, ATanksTracksTurnOnTheSpotThenDriveByHowFarOffCourseItIs) {
  const float sin3_5 = std::sin(3.5f * 0.017453292f), sin5 = std::sin(5.0f * 0.017453292f);
  const float sin45 = std::sin(45.0f * 0.017453292f), sin80 = std::sin(80.0f * 0.017453292f);
  const struct {
    std::int32_t mode;
    float error;
    int side;
    float drive;
    float left, right;
    std::int32_t modeAfter;
  } cases[] = {
      {0, 2.9f, 1, 1.0f, 0.0f, 0.0f, 1},           {0, 3.5f, 1, 1.0f, sin3_5, -sin3_5, 0},
      {0, 30.0f, -1, 1.0f, -0.5f, 0.5f, 0},        {0, 120.0f, 1, 1.0f, 1.0f, -1.0f, 0},
      {1, 5.0f, 1, 0.8f, 0.8f + sin5, 0.8f - sin5, 1}, {1, 10.0f, 1, 0.8f, 0.8f + 0.173648f, 0.8f - 0.173648f, 1},
      {1, 45.0f, -1, 1.0f, 0.5f - sin45, 0.5f + sin45, 1}, {1, 80.0f, 1, 1.0f, sin80, -sin80, 1},
      {1, 81.0f, 1, 1.0f, 0.0f, 0.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " error " << c.error << " side " << c.side);
    std::int32_t mode = c.mode;
    const TankTracks t = TankTrackStep(&mode, c.error, c.side, c.drive);
    EXPECT_NEAR(t.left, c.left, 1e-4f);
    EXPECT_NEAR(t.right, c.right, 1e-4f);
    EXPECT_EQ(mode, c.modeAfter);
  }
}

// A helicopter's course: with 20 or more of height to make (either way) it
// climbs first when that height is more than the flat distance, and below
// 20 the earlier choice stands; it yaws towards the destination by the
// angle over 90 degrees (at most full) while more than 200 away, or while it
// has height to make and does not climb first; it flies (mode 1), arrives by
// height while climbing first (3), and arrives level below 20 of height (2).
// Flying, or while busy with an action, its drives are the forward and climb
// values times the throttle; climbing first or arriving level (and not
// busy), half the forward value and the whole climb, whatever the throttle.
TEST_F(VehicleTest, AHelicopterClimbsFirstYawsAndArrivesByItsHeightAndDistance) {
  const struct {
    const char* what;
    float height, distance, error;
    int side;
    bool before;
    bool busy;
    bool climbFirst;
    float yaw;
    int mode;
    float forward, vertical;
  } cases[] = {
      {"far, level", 10.0f, 5000.0f, 45.0f, 1, false, false, false, 0.5f, 2, 0.375f, 0.6f},
      {"far, level, climbing first before", 10.0f, 5000.0f, 45.0f, 1, true, false, true, 0.5f, 2, 0.375f, 0.6f},
      {"far, level, busy", 10.0f, 5000.0f, 45.0f, 1, false, true, false, 0.5f, 2, 0.6f, 0.48f},
      {"near, level", 10.0f, 150.0f, 45.0f, 1, false, false, false, 0.0f, 2, 0.375f, 0.6f},
      {"at 200, level", 10.0f, 200.0f, 45.0f, 1, false, false, false, 0.0f, 2, 0.375f, 0.6f},
      {"just short of 20 up", 19.9f, 10.0f, 45.0f, 1, false, false, false, 0.0f, 2, 0.375f, 0.6f},
      {"20 up over 10", 20.0f, 10.0f, 45.0f, 1, false, false, true, 0.0f, 3, 0.375f, 0.6f},
      {"high over near", 300.0f, 150.0f, 45.0f, 1, true, false, true, 0.0f, 3, 0.375f, 0.6f},
      {"high over near, busy", 300.0f, 150.0f, 45.0f, 1, true, true, true, 0.0f, 3, 0.6f, 0.48f},
      {"high over 250, left and behind", 300.0f, 250.0f, 120.0f, -1, false, false, true, -1.0f, 3, 0.375f, 0.6f},
      {"high under far, left", 300.0f, 1000.0f, 30.0f, -1, true, false, false, -1.0f / 3.0f, 1, 0.6f, 0.48f},
      {"below it, near", -30.0f, 100.0f, 10.0f, 1, true, false, false, 1.0f / 9.0f, 1, 0.6f, 0.48f},
      {"no ground found", 10000.0f, 5000.0f, 90.0f, 1, false, false, true, 1.0f, 3, 0.375f, 0.6f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HelicopterDrive values;
    values.busy = c.busy;
    values.forward = 0.75f;  // a damaged helicopter's forward value
    values.climb = 0.6f;
    values.throttle = 0.8f;
    const HelicopterCourse h = HelicopterCourseStep(c.height, c.distance, c.error, c.side, c.before, values);
    EXPECT_EQ(h.climbFirst, c.climbFirst);
    EXPECT_NEAR(h.yaw, c.yaw, 1e-5f);
    EXPECT_EQ(h.mode, c.mode);
    EXPECT_NEAR(h.forward, c.forward, 1e-5f);
    EXPECT_NEAR(h.vertical, c.vertical, 1e-5f);
  }
}

// A helicopter's target timer runs down by the frame time; below -4 s with a
// target, unless it is arriving level (mode 2), it starts again at 4 s.
// With a target and full traverse it hovers while the timer is above 0.
TEST_F(VehicleTest, AHelicopterWithATargetHoversByItsTargetTimer) {
  const struct {
    const char* what;
    float timer;
    bool target, fullTraverse;
    int mode;
    float after;
    bool hover;
  } cases[] = {
      {"no target", 0.0f, false, true, 1, -0.02f, false},
      {"no target, long run down", -10.0f, false, true, 1, -10.02f, false},
      {"target, passing -4", -3.99f, true, true, 1, 4.0f, true},
      {"target, at -4", -3.98f, true, true, 1, -4.0f, false},
      {"target, arriving level", -3.99f, true, true, 2, -4.01f, false},
      {"target, arriving by height", -3.99f, true, true, 3, 4.0f, true},
      {"target, no full traverse", -3.99f, true, false, 1, 4.0f, false},
      {"target, timer running", 1.0f, true, true, 1, 0.98f, true},
      {"target, timer running out", 0.01f, true, true, 1, -0.01f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HelicopterHover h = HelicopterHoverStep(c.timer, 0.02f, c.target, c.fullTraverse, c.mode);
    EXPECT_NEAR(h.timer, c.after, 1e-4f);
    EXPECT_EQ(h.hover, c.hover);
  }
  // Over 16 s with a target from a timer at 0: it flies 4 s, hovers 4 s,
  // flies 4 s and hovers again.
  float timer = 0.0f;
  int hovering = 0, firstHover = -1, lastHover = -1;
  for (int frame = 0; frame < 800; ++frame) {
    const HelicopterHover h = HelicopterHoverStep(timer, 0.02f, true, true, 1);
    timer = h.timer;
    if (!h.hover) continue;
    ++hovering;
    if (firstHover < 0) firstHover = frame;
    if (frame < 400) lastHover = frame;
  }
  EXPECT_NEAR(firstHover, 200, 1);
  EXPECT_NEAR(lastHover, 399, 1);
  EXPECT_NEAR(hovering, 400, 3);
}

std::vector<std::string> g_heliTraced;
void CatchHeliTrace(const char* text, void*) { g_heliTraced.emplace_back(text); }

// A helicopter following a waypoint with a target (a jeep) to its right:
// with full traverse and its target timer running it hangs (no forward or
// vertical drive) turning right to face the target, naming the target on
// the debug output every frame; once the timer has run out it flies on
// towards its waypoint; without full traverse it never stops for the target.
TEST_F(VehicleTest, AHelicopterHoversTurningToFaceItsTargetWhileItsTimerRuns) {
  UseWaypoints({{-3000, 2000, 8000}}, false);
  SetTime(1000);
  for (bool full : {true, false}) {
    SCOPED_TRACE(full ? "full traverse" : "no full traverse");
    CHLOVehicle* heli = MakeVehicle("UnitsHeli", 0, {-3000, 2000, 0}, 0.0f, 0);
    ASSERT_NE(heli, nullptr);
    std::uint32_t t = 1000;
    // Its drive, as a level's dynamics data gives it one (a model-less
    // mover with the default limits).
    ASSERT_EQ(heli->drive, nullptr);
    heli->drive = MEM_NEW(MEMCAT_WORLD_OBJECT) CDriveDynamics;
    heli->drive->Init(CVector3{-3000, 2000, 0}, CVector3{}, nullptr, nullptr, -1, -1);
    heli->vehicleFlags |= VEHF_PHYSICS;
    Drive(heli, 0.02f, &t);
    heli->waypoint = 0;
    heli->followingWaypoints = 1;
    heli->destinationMode = 1;
    heli->destination = CVector3{-3000, 2000, 8000};
    // (Objects here have no visual: the target stands at the origin, and its
    // id text is empty.)
    CHLOVehicle* enemy = MakeVehicle("UnitsJeep", 1);
    ASSERT_NE(enemy, nullptr);
    heli->currentTarget = enemy;
    if (full) heli->vehicleFlags |= VEHF_FULL_TRAVERSE;
    else heli->vehicleFlags &= ~VEHF_FULL_TRAVERSE;
    heli->helicopterTargetTimer = 0.1f;
    g_heliTraced.clear();
    SetDebugOutputHook(CatchHeliTrace, nullptr);
    Drive(heli, 0.04f, &t);  // two frames, the timer still above 0
    EXPECT_EQ(std::count(g_heliTraced.begin(), g_heliTraced.end(), std::string("Helecopter has target \n")), 2);
    if (full) {
      EXPECT_EQ(heli->drive->PrimaryInput, 0.0f);
      EXPECT_EQ(heli->drive->SecondaryInput, 0.0f);
      EXPECT_NEAR(heli->drive->TurnRate, heli->drive->TurnLimit, 1.0f) << "not turning right to the target";
      EXPECT_EQ(heli->throttle, 0.0f);
    } else {
      EXPECT_GT(heli->drive->PrimaryInput, 0.0f);
      EXPECT_NEAR(heli->drive->TurnRate, 0.0f, 1e-3f) << "turned to the target";
    }
    Drive(heli, 0.1f, &t);  // the timer has run out
    SetDebugOutputHook(nullptr, nullptr);
    EXPECT_GT(heli->drive->PrimaryInput, 0.0f);
    heli->currentTarget = nullptr;
    manager_->DeleteObject(enemy);
    manager_->DeleteObject(heli);
  }
}

// A convoy's follower keeps its distance: a car counts 400 more than the
// convoy distance, speeds up by 0.1 a frame at or beyond it (a tank 0.02)
// up to its maximum throttle, and closer eases off to the gap's share of the
// distance (a tank a quarter of it; a car within 400 backs off); behind a
// leader that has stopped following it stops, and leaves its own waypoints
// when the leader is idle (a tank always).  A convoy distance of 0 gives no
// share to divide: the follower holds.
TEST_F(VehicleTest, AConvoysFollowerKeepsItsDistanceToItsLeader) {
  const struct {
    const char* what;
    bool car;
    float gap, distance, old, most;
    bool leaderFollows, leaderIdle;
    float throttle;
    bool stop, leave;
  } cases[] = {
      {"car at the distance", true, 1400.0f, 1000.0f, 0.5f, 1.0f, true, false, 0.6f, false, false},
      {"car beyond it, near its most", true, 3000.0f, 1000.0f, 0.95f, 1.0f, true, false, 1.0f, false, false},
      {"car beyond it, a lower most", true, 3000.0f, 1000.0f, 0.5f, 0.55f, false, true, 0.55f, false, false},
      {"tank at the distance", false, 1000.0f, 1000.0f, 0.5f, 1.0f, true, false, 0.52f, false, false},
      {"car closing", true, 900.0f, 1000.0f, 1.0f, 1.0f, true, false, 0.5f, false, false},
      {"car 400 short of it", true, 1399.0f, 1000.0f, 1.0f, 1.0f, true, false, 0.999f, false, false},
      {"car within 400 backs off", true, 200.0f, 1000.0f, 1.0f, 1.0f, true, false, -0.2f, false, false},
      {"tank closing", false, 500.0f, 1000.0f, 1.0f, 1.0f, true, false, 0.125f, false, false},
      {"car behind a stopped, busy leader", true, 900.0f, 1000.0f, 1.0f, 1.0f, false, false, 0.0f, true, false},
      {"car behind a stopped, idle leader", true, 900.0f, 1000.0f, 1.0f, 1.0f, false, true, 0.0f, true, true},
      {"tank behind a stopped leader", false, 500.0f, 1000.0f, 1.0f, 1.0f, false, false, 0.0f, true, true},
      {"distance 0, car beyond 400", true, 500.0f, 0.0f, 0.3f, 1.0f, true, false, 0.4f, false, false},
      {"distance 0, car within 400", true, 300.0f, 0.0f, 1.0f, 1.0f, true, false, 0.0f, false, false},
      {"distance 0, tank touching", false, 0.0f, 0.0f, 0.0f, 1.0f, true, false, 0.02f, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ConvoyThrottle t =
        ConvoyThrottleStep(c.car, c.gap, c.distance, c.old, c.most, c.leaderFollows, c.leaderIdle);
    EXPECT_TRUE(std::isfinite(t.throttle));
    EXPECT_NEAR(t.throttle, c.throttle, 1e-5f);
    EXPECT_EQ(t.stop, c.stop);
    EXPECT_EQ(t.leave, c.leave);
  }
}

// The engine's sounds follow the throttle: from 0 to running the start-up
// sound plays and the running loop starts; back to 0 the stop sound plays
// and the idle loop starts; a change between running values plays nothing,
// and neither does a vehicle whose engine has no volume.  A tank's tracks
// take the same rules.
TEST_F(VehicleTest, TheEngineStartsItsRunningLoopAndStopsToItsIdleLoopWithTheThrottle) {
  for (const char* kind : {"UnitsJeep", "UnitsTank"}) {
    SCOPED_TRACE(kind);
    CHLOVehicle* v = MakeVehicle(kind);
    ASSERT_NE(v, nullptr);
    ASSERT_GT(v->engineVolume, 0.0f) << "its base stats give the engine a volume";
    auto played = [&](float throttle) {
      sound_->SetPlayLog(true);
      v->SetThrottle(throttle, true);
      std::vector<std::pair<SoundPlayKind, int>> out;
      for (const SoundPlayRecord& r : sound_->PlayLog()) out.emplace_back(r.kind, r.event);
      return out;
    };
    using Played = std::vector<std::pair<SoundPlayKind, int>>;
    EXPECT_EQ(played(1.0f), (Played{{SPK_EVENT, VSND_START_UP}, {SPK_LOOP, VSND_RUNNING_LOOP}}));
    EXPECT_EQ(played(0.5f), Played{});
    EXPECT_EQ(played(0.0f), (Played{{SPK_EVENT, VSND_STOP}, {SPK_LOOP, VSND_IDLE_LOOP}}));
    v->engineVolume = 0.0f;
    EXPECT_EQ(played(1.0f), Played{});
    EXPECT_EQ(played(0.0f), Played{});
  }
}

// How far each engine sound carries follows the engine's volume from the
// base stats: the start-up, running, stop and engine-off sounds at the whole
// volume, the idle loop at three quarters of it; a helicopter's engine loop
// at the whole volume and its second loop at two thirds.
TEST_F(VehicleTest, EachEngineSoundCarriesAsFarAsTheEnginesVolumeSays) {
  struct Heard {
    SoundPlayKind kind;
    int event;
    float range;
    bool operator==(const Heard& o) const {
      return kind == o.kind && event == o.event && std::fabs(range - o.range) < 1e-3f;
    }
  };
  auto heard = [&] {
    std::vector<Heard> out;
    for (const SoundPlayRecord& r : sound_->PlayLog()) out.push_back({r.kind, r.event, r.range});
    sound_->SetPlayLog(true);
    return out;
  };
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep");
  ASSERT_NE(jeep, nullptr);
  const float v = jeep->engineVolume;
  ASSERT_GT(v, 0.0f);
  sound_->SetPlayLog(true);
  jeep->SetThrottle(1.0f, true);
  EXPECT_EQ(heard(), (std::vector<Heard>{{SPK_EVENT, VSND_START_UP, v}, {SPK_LOOP, VSND_RUNNING_LOOP, v}}));
  jeep->SetThrottle(0.0f, true);
  EXPECT_EQ(heard(), (std::vector<Heard>{{SPK_EVENT, VSND_STOP, v}, {SPK_LOOP, VSND_IDLE_LOOP, 0.75f * v}}));

  CHLOVehicle* heli = MakeVehicle("UnitsHeli", 0, CVector3{3000.0f, 0.0f, 0.0f});
  ASSERT_NE(heli, nullptr);
  const float h = heli->engineVolume;
  ASSERT_GT(h, 0.0f);
  heli->SetActive(0);
  heard();
  heli->SetActive(1);
  EXPECT_EQ(heard(), (std::vector<Heard>{{SPK_LOOP, VSND_AIR_ENGINE_LOOP, h}, {SPK_LOOP, VSND_ROCKET_LOOP, h * 2.0f / 3.0f}}));
}

// A car's running loop rises through each gear band and starts low again at
// the next; backwards it rises with the speed up to 700.
TEST_F(VehicleTest, TheCarsEngineLoopRisesThroughEachGearBand) {
  const struct {
    float speed, pitch;
  } cases[] = {{0.0f, 0.0f},       {300.0f, 0.5f},           {599.0f, 599.0f / 600.0f}, {600.0f, 0.0f},
               {700.0f, 100.0f / 700.0f}, {1299.0f, 699.0f / 700.0f}, {1300.0f, 0.0f},  {1650.0f, 0.5f},
               {2000.0f, 1.0f},    {2500.0f, 1.0f},          {-350.0f, 0.5f},           {-700.0f, 1.0f},
               {-1400.0f, 1.0f}};
  for (const auto& c : cases) EXPECT_NEAR(WheelEnginePitch(c.speed), c.pitch, 1e-5f) << c.speed;
}

// A braking car's tyres skid once its speed less the damage-scaled throttle
// passes 1000 (half of 2000), the skid rising in pitch beyond; moving
// backwards, or not braking, they do not.
TEST_F(VehicleTest, ACarBrakingHardSkidsWithItsTyres) {
  const struct {
    float speed, throttle, factor, pitch;
  } cases[] = {{1500.0f, -0.5f, 1.0f, 1.5005f},  {1000.0f, -0.5f, 1.0f, 1.0005f}, {999.0f, 0.0f, 1.0f, 0.0f},
               {900.0f, -1.0f, 0.5f, 0.0f},   {2000.0f, -1.0f, 1.0f, 2.001f},  {1500.0f, 0.5f, 1.0f, 0.0f},
               {-1500.0f, -0.5f, 1.0f, 0.0f}, {0.0f, -1.0f, 1.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    EXPECT_NEAR(WheelSkidPitch(c.speed, c.throttle, c.factor), c.pitch, 1e-4f);
  }
  // Through the jeep's own frame: it runs at 1500 a second, then brakes.
  SetTime(1000);
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep", 0, {0.0f, 0.0f, 0.0f}, 0.0f);
  ASSERT_NE(jeep, nullptr);
  ASSERT_GT(jeep->engineVolume, 0.0f);
  jeep->soundBank = JeepBank();
  ASSERT_NE(jeep->soundBank, nullptr);
  jeep->SetThrottle(1.0f, true);
  ASSERT_NE(jeep->sounds[0], 0u);
  std::uint32_t t = 1000;
  float z = 0.0f;
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      z += 30.0f;  // 1500 a second at 20 ms a frame
      jeep->SetPlacement(CVector3{0.0f, 0.0f, z}, 0.0f);
      t += 20;
      Frame(t, 0.02f);
      jeep->Update();
    }
  };
  run(10);
  EXPECT_EQ(jeep->sounds[3], 0u) << "not braking: no skid";
  sound_->SetPlayLog(true);
  jeep->SetThrottle(-0.5f, true);
  run(1);
  ASSERT_NE(jeep->sounds[3], 0u) << "braking hard: the tyres skid";
  bool skid = false;
  for (const SoundPlayRecord& r : sound_->PlayLog())
    if (r.kind == SPK_LOOP && r.event == VSND_SKID_LOOP) skid = r.range == 400.0f;
  EXPECT_TRUE(skid) << "the skid loop is heard to 400";
  const CVector3* heard = sound_->LoopPosition(jeep->sounds[3]);
  ASSERT_NE(heard, nullptr);
  EXPECT_NEAR(heard->z, z, 0.01f);
  jeep->SetThrottle(0.5f, true);
  run(1);
  EXPECT_EQ(jeep->sounds[3], 0u) << "off the brake the skid stops";
}

// The averaged speed is the mean of the last eight frames' speeds; a sample
// after a gap of frames (the vehicle asleep or not updated) stands for all
// eight.
TEST_F(VehicleTest, TheAveragedSpeedRestartsFromOneSampleAfterAGapOfFrames) {
  SetTime(1000);
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep", 0, {0.0f, 0.0f, 0.0f}, 0.0f);
  ASSERT_NE(jeep, nullptr);
  std::uint32_t t = 1000, frame = 100;
  float z = 0.0f;
  auto step = [&](float perFrame, std::uint32_t frames) {
    z += perFrame;
    jeep->SetPlacement(CVector3{0.0f, 0.0f, z}, 0.0f);
    t += 20;
    frame += frames;
    Frame(t, 0.02f);
    CTimer::State st;
    clock_.SaveState(&st);
    st.frameCounter = frame;
    clock_.RestoreState(st);
    jeep->Update();
  };
  for (int i = 0; i < 10; ++i) step(30.0f, 1);  // 1500 a second, frame after frame
  ASSERT_NEAR(jeep->averagedSpeed, 1500.0f, 0.5f);
  step(10.0f, 1);  // 500 a second in the next frame: one sample of eight
  EXPECT_NEAR(jeep->averagedSpeed, (7.0f * 1500.0f + 500.0f) / 8.0f, 0.5f);
  step(10.0f, 5);  // 500 a second after four frames without an update
  EXPECT_NEAR(jeep->averagedSpeed, 500.0f, 0.5f);
}

TEST_F(VehicleTest, TheGoatWalksItsStatesWithoutPhysicsAndDiesThroughTheRules) {
  CHLOVehicle* goat = MakeVehicle("UnitsGoat");
  ASSERT_NE(goat, nullptr);
  EXPECT_TRUE(goat->IsGoat());
  EXPECT_TRUE(goat->Flags & kGoatObjectFlag);
  EXPECT_EQ(goat->GetState(), VS_GOAT_STANDING);
  std::vector<int> seen = {goat->GetState()};
  std::uint32_t t = 1000;
  for (int step = 0; step < 12; ++step) {
    t += 10001;  // past the longest restless wait
    SetTime(t);
    goat->UpdateSpeed();
    goat->UpdateStateRules();
    if (goat->GetState() != seen.back()) seen.push_back(goat->GetState());
    goat->speed = 0.0f;
  }
  // Standing -> walking -> stopping -> (speed 0) grazing -> blending -> standing.
  const std::vector<int> cycle = {VS_GOAT_STANDING, VS_GOAT_WALKING, VS_GOAT_WALKING_STOPPING, VS_GOAT_GRAZING,
                                  VS_GOAT_BLENDING_TO_STANDING, VS_GOAT_STANDING};
  ASSERT_GE(seen.size(), cycle.size());
  EXPECT_TRUE(std::equal(cycle.begin(), cycle.end(), seen.begin()));
  // A shot that kills it: event 6, no blast, dying then dead.
  goat->Hit(CVector3{0, 0, 1}, 500.0f, nullptr);
  EXPECT_LE(goat->health, 0.0f);
  EXPECT_EQ(EventsOf(6), 1);
  EXPECT_EQ(goat->blastCount, 0);
  EXPECT_EQ(goat->GetState(), VS_GOAT_DYING);
  goat->UpdateStateRules();
  EXPECT_EQ(goat->GetState(), VS_GOAT_DEAD);
}

TEST_F(VehicleTest, ArmourIsTakenFromTheSectorOfTheShot) {
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep", 0, {}, 0.0f);
  // Jeep armour: rear (v3) 20, sides (v4) 10, front (v5) 5.
  const struct {
    float degrees;
    int sector;
    int armour;
  } cases[] = {{0.0f, 1, 5},     {44.9f, 1, 5},     {45.0f, 0, 20},   {45.1f, 2, 10},  {90.0f, 2, 10},
               {135.0f, 0, 20},  {180.0f, 0, 20},   {-45.0f, 0, 20},  {-44.9f, 1, 5},  {-90.0f, 3, 10},
               {-135.0f, 0, 20}, {-134.9f, 3, 10}};
  for (const auto& c : cases) {
    const float r = c.degrees * 0.017453292f;
    const CVector3 d{std::sin(r), 0.0f, std::cos(r)};
    EXPECT_EQ(jeep->HitSector(d), c.sector) << c.degrees;
    EXPECT_EQ(jeep->ArmourOfPart(jeep->HitSector(d)), c.armour) << c.degrees;
  }
  // Relative to the heading: a vehicle turned by 90 meets a shot along +x head on.
  CHLOVehicle* turned = MakeVehicle("UnitsJeep", 0, {}, 90.0f);
  EXPECT_EQ(turned->HitSector(CVector3{1, 0, 0}), 1);
  // The damage after armour, with the attacker's event 31.
  CHLOGrunt* shooter = MakeSoldier("EnemyGuard", 1);
  jeep->Hit(CVector3{0, 0, 1}, 105.0f, shooter);
  EXPECT_FLOAT_EQ(jeep->health, 900.0f);
  ASSERT_EQ(EventsOf(31), 1);
  EXPECT_EQ(events_.back().words[1], static_cast<std::uint32_t>(shooter->Id));
  jeep->Hit(CVector3{0, 0, -1}, 15.0f, nullptr);
  EXPECT_FLOAT_EQ(jeep->health, 900.0f) << "all taken by the rear armour";
  EXPECT_EQ(EventsOf(31), 1) << "no event without an attacker";
}

TEST_F(VehicleTest, PartHitsRaiseTheDamageLevels) {
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep");
  // Part 5 is armoured like the front (5).
  jeep->OnPartHit(55, nullptr, 5);
  EXPECT_EQ(jeep->RunningGearDamage(), 1);
  EXPECT_FLOAT_EQ(jeep->health, 1000.0f);
  jeep->OnPartHit(805, nullptr, 5);
  EXPECT_EQ(jeep->RunningGearDamage(), 4);
  EXPECT_FLOAT_EQ(jeep->health, 200.0f);
  // The second group (parts 8-11) and the shares of the current health.
  CHLOVehicle* other = MakeVehicle("UnitsJeep");
  other->OnPartHit(20 + 350, nullptr, 8);  // 350 below 40% of 1000: two levels
  EXPECT_EQ(other->SecondDamage(), 2);
  EXPECT_EQ(other->RunningGearDamage(), 0);
  // A dead vehicle and a network client ignore part hits.
  other->health = 0.0f;
  other->OnPartHit(500, nullptr, 9);
  EXPECT_EQ(other->SecondDamage(), 2);
}

TEST_F(VehicleTest, TheDifficultyDividesTheDamageOfEnemiesAndAZeroFactorIsIgnored) {
  g_Difficulty.SetLevel(0);
  g_Difficulty.SetDamageFactor(0, 0.5f);
  CHLOVehicle* enemy = MakeVehicle("UnitsJeep", 1);
  CHLOVehicle* own = MakeVehicle("UnitsJeep", 0);
  enemy->ApplyHitDamage(100.0f, nullptr);
  own->ApplyHitDamage(100.0f, nullptr);
  EXPECT_FLOAT_EQ(enemy->health, 800.0f);
  EXPECT_FLOAT_EQ(own->health, 900.0f);
  g_Difficulty.SetDamageFactor(0, 0.0f);
  enemy->ApplyHitDamage(100.0f, nullptr);
  EXPECT_FLOAT_EQ(enemy->health, 700.0f);
}

TEST_F(VehicleTest, ADestroyedVehicleDiesThenExplodesAndItsConvoyBreaks) {
  SetTime(10000);
  CHLOVehicle* leader = MakeVehicle("UnitsJeep", 1);
  CHLOVehicle* middle = MakeVehicle("UnitsJeep", 1);
  CHLOVehicle* last = MakeVehicle("UnitsJeep", 1);
  middle->LinkConvoy(leader, last, 800.0f);
  middle->followingWaypoints = last->followingWaypoints = 1;
  CHLOGrunt* shooter = MakeSoldier("SquadRifleman", 0);
  middle->ApplyDamage(2000.0f, shooter, true, 1.0f, false);
  EXPECT_TRUE(middle->IsDying());
  EXPECT_EQ(leader->convoyFollower, nullptr);
  EXPECT_EQ(last->convoyLeader, nullptr);
  EXPECT_EQ(last->followingWaypoints, 0);
  ASSERT_EQ(EventsOf(6), 1);
  EXPECT_EQ(events_.back().words[0], static_cast<std::uint32_t>(middle->Id));
  EXPECT_EQ(events_.back().words[1], static_cast<std::uint32_t>(shooter->Id));
  EXPECT_EQ(shooter->vehiclesDestroyed, 1u);
  EXPECT_GE(middle->explosionTime, 10200u);
  EXPECT_LE(middle->explosionTime, 10400u);
  // Further damage is ignored while it dies.
  middle->ApplyDamage(50.0f, shooter, true, 1.0f, false);
  EXPECT_EQ(EventsOf(6), 1);
  SetTime(10150);
  middle->Update();
  EXPECT_TRUE(middle->IsDying());
  EXPECT_FALSE(middle->destroyed);
  SetTime(10401);
  middle->Update();
  EXPECT_FALSE(middle->IsDying());
  EXPECT_TRUE(middle->destroyed);
  EXPECT_TRUE(middle->wrecked) << "the jeep has a wreck model";
  EXPECT_EQ(middle->engineVolume, 0.0f);
  // Brought back.
  middle->Reset();
  EXPECT_FLOAT_EQ(middle->health, 1000.0f);
  EXPECT_FALSE(middle->destroyed);
}

// The soldier who destroys a vehicle says his line as he says any line: at
// his speech's reach, placed at him only when he is the local side's enemy,
// and shown as talk.
TEST_F(VehicleTest, TheSoldierWhoDestroysAVehicleSaysItAsSpeech) {
  const struct {
    int shooterSide;
    int vehicleSide;
    bool placed;
  } cases[] = {{0, 1, false}, {1, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("shooter of side " + std::to_string(c.shooterSide));
    SetTime(20000);
    CHLOVehicle* jeep = MakeVehicle("UnitsJeep", c.vehicleSide);
    CHLOGrunt* shooter = MakeSoldier("SquadRifleman", c.shooterSide);
    ASSERT_EQ(shooter->GetTalkBlinkAlpha(), 0);
    sound_->SetPlayLog(true);
    jeep->ApplyDamage(5000.0f, shooter, true, 1.0f, false);
    ASSERT_TRUE(jeep->IsDying());
    int lines = 0;
    for (const SoundPlayRecord& r : sound_->PlayLog()) {
      if (r.event != 3573) continue;
      ++lines;
      EXPECT_EQ(r.kind, SPK_EVENT);
      EXPECT_EQ(r.bank, static_cast<const CSoundBank*>(shooter->soundBank));
      // The alternative (the same line) is said softly while holding fire.
      EXPECT_FLOAT_EQ(r.range, shooter->IsHoldingFire() ? 200.0f : 500.0f);
      EXPECT_EQ(r.positional, c.placed);
      if (c.placed) {
        EXPECT_FLOAT_EQ(r.position.x, shooter->GetPosition().x);
        EXPECT_FLOAT_EQ(r.position.z, shooter->GetPosition().z);
      }
    }
    sound_->SetPlayLog(false);
    EXPECT_EQ(lines, 1);
    EXPECT_GT(shooter->GetTalkBlinkAlpha(), 0) << "the squad display shows him talking";
  }
}

TEST_F(VehicleTest, FriendlyCrewOfADestroyedVehicleTakeFiftyAndEnemiesDie) {
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep");
  CHLOGrunt* friendDriver = Seat(jeep, 0);
  const float before = friendDriver->health;
  jeep->ApplyDamage(5000.0f, nullptr, true, 1.0f, false);
  EXPECT_FLOAT_EQ(friendDriver->health, before - 50.0f);
  // A jeep without a body has no exit point: the living driver stays in
  // his seat, active, for the bail-out of the dying jeep.
  EXPECT_EQ(jeep->GetDriver(), friendDriver);
  EXPECT_EQ(friendDriver->vehicle, jeep);
  EXPECT_NE(friendDriver->Flags & HLOF_ACTIVE, 0u);
  CHLOVehicle* enemyJeep = MakeVehicle("UnitsJeep", 1);
  CHLOGrunt* enemy = Seat(enemyJeep, 2, 1);
  enemyJeep->ApplyDamage(5000.0f, nullptr, true, 1.0f, false);
  EXPECT_LE(enemy->health, 0.0f);
  EXPECT_EQ(enemyJeep->GetSeat(2), nullptr);
}

TEST_F(VehicleTest, TheBailOutSpiralTurnsByAShrinkingStepAndGrows) {
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep");
  Seat(jeep, 0);
  Seat(jeep, 2);
  static std::vector<CVector3> tried;
  tried.clear();
  SetExitPointCheck([](const CVector3& p, float probe, CVector3*) {
    EXPECT_EQ(probe, 500.0f);
    tried.push_back(p);
    return false;  // all blocked: nobody gets out
  });
  jeep->BailOutStep();
  jeep->BailOutStep();
  SetExitPointCheck(nullptr);
  ASSERT_EQ(tried.size(), 4u) << "every occupied seat once a pass";
  float angle = 3.14159265f, step = 3.14159265f / 3.0f, radius = 1.0f;
  for (const CVector3& p : tried) {
    EXPECT_NEAR(p.x, radius * 300.0f * std::sin(angle), 0.05f);
    EXPECT_NEAR(p.z, radius * 300.0f * std::cos(angle), 0.05f);
    step *= 0.96f;
    angle += step;
    radius *= 1.06f;
  }
  EXPECT_NE(jeep->GetDriver(), nullptr);
}

// A vehicle brought back after a death in which its crew could not get
// out starts the next death's bail-out where the first one started: behind
// it, 300 away, not out where the last spiral ended.
TEST_F(VehicleTest, EachDeathStartsTheBailOutSpiralAfresh) {
  SetTime(10000);
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep");
  static std::vector<CVector3> tried;
  tried.clear();
  SetExitPointCheck([](const CVector3& p, float probe, CVector3*) {
    if (probe == 500.0f) tried.push_back(p);
    return false;
  });
  const CVector3 centre = jeep->VehiclePosition();
  for (int death = 0; death < 2; ++death) {
    Seat(jeep, 0)->health = 1000.0f;
    Seat(jeep, 2)->health = 1000.0f;
    tried.clear();
    jeep->ApplyDamage(5000.0f, nullptr, true, 1.0f, false);
    ASSERT_TRUE(jeep->IsDying());
    const std::uint32_t start = UnitGameTime();
    for (std::uint32_t t = 50; t <= 450 && jeep->IsDying(); t += 50) {
      SetTime(start + t);
      jeep->Update();
    }
    ASSERT_FALSE(jeep->IsDying()) << "death " << death;
    ASSERT_GE(tried.size(), 4u) << "death " << death;
    EXPECT_NEAR(tried[0].x - centre.x, 0.0f, 0.05f) << "death " << death;
    EXPECT_NEAR(tried[0].z - centre.z, -300.0f, 0.05f) << "death " << death;
    jeep->Reset();
    ASSERT_FLOAT_EQ(jeep->health, 1000.0f);
  }
  SetExitPointCheck(nullptr);
}

TEST_F(VehicleTest, GunnersOnASharedConnectorTakeTurns) {
  CHLOVehicle* gun = MakeVehicle("UnitsGun", 1);
  gun->vehicleFlags |= VEHF_SHARED_CONNECTOR;
  CEnvObject* shared = reinterpret_cast<CEnvObject*>(gun);  // any common object
  gun->weaponConnectors[0] = gun->weaponConnectors[1] = shared;
  CHLOGrunt* first = Seat(gun, 0, 1);
  CHLOGrunt* second = Seat(gun, 1, 1);
  CHLOGrunt* target = MakeSoldier("SquadRifleman", 0);
  // Equal states: the higher weapon index gives way.
  EXPECT_TRUE(gun->CanGunnerFire(second));
  EXPECT_FALSE(gun->CanGunnerFire(first));
  // A better target state wins.
  first->currentTarget = target;
  EXPECT_TRUE(gun->CanGunnerFire(first));
  EXPECT_FALSE(gun->CanGunnerFire(second));
  // Without the shared flag everyone fires.
  gun->vehicleFlags &= ~VEHF_SHARED_CONNECTOR;
  EXPECT_TRUE(gun->CanGunnerFire(second));
}

TEST_F(VehicleTest, DamageAndStateMessagesHaveTheirBitsAndSaturate) {
  VehicleDamageMsg damage;
  damage.vehicle = 0x5A;
  damage.kind = kVehicleDamageKind;
  damage.damage = VehicleDamageMsg::EncodeDamage(1100.0f);
  EXPECT_EQ(damage.damage, 1023u);
  EXPECT_EQ(VehicleDamageMsg::EncodeDamage(76.4f), 76u);
  EXPECT_EQ(VehicleDamageMsg::EncodeDamage(-3.0f), 0u);
  CBitStream s;
  ASSERT_TRUE(damage.Write(s));
  EXPECT_EQ(s.GetBitCount(), 1u + 5 + 8 + 8 + 10);
  s.Begin(CBitStream::MODE_READ);
  std::uint32_t flag = 9, type = 0, id = 0, kind = 0, amount = 0;
  ASSERT_TRUE(s.ReadBits(&flag, 1) && s.ReadBits(&type, 5) && s.ReadBits(&id, 8) && s.ReadBits(&kind, 8) &&
              s.ReadBits(&amount, 10));
  s.End();
  EXPECT_EQ(flag, 0u);
  EXPECT_EQ(type, 29u);
  EXPECT_EQ(id, 0x5Au);
  EXPECT_EQ(kind, 1u);
  EXPECT_EQ(amount, 1023u);

  VehicleStateMsg state;
  state.kind = 2;
  state.vehicle = 7;
  state.position[0] = 1234.0f;
  state.position[1] = -50.0f;
  state.position[2] = 1e9f;  // beyond 17 bits: the widest it holds
  state.values[0] = 1.5f;
  state.values[1] = -409.6f;
  state.values[2] = 1e6f;
  state.values[3] = 0.0f;
  CBitStream t;
  ASSERT_TRUE(state.Write(t));
  EXPECT_EQ(t.GetBitCount(), 1u + 5 + 2 + 8 + 3 * 17 + 4 * 13);
  t.Begin(CBitStream::MODE_READ);
  ASSERT_TRUE(t.ReadBits(&flag, 1) && t.ReadBits(&type, 5));
  EXPECT_EQ(type, 30u);
  VehicleStateMsg back;
  ASSERT_TRUE(back.Read(t));
  t.End();
  EXPECT_EQ(back.kind, 2u);
  EXPECT_EQ(back.vehicle, 7u);
  EXPECT_EQ(back.position[0], 1234.0f);
  EXPECT_EQ(back.position[1], -50.0f);
  EXPECT_EQ(back.position[2], 65535.0f);
  EXPECT_FLOAT_EQ(back.values[0], 1.5f);
  EXPECT_FLOAT_EQ(back.values[1], -409.6f);
  EXPECT_FLOAT_EQ(back.values[2], 409.5f);
  EXPECT_EQ(back.values[3], 0.0f);
}

TEST_F(VehicleTest, TheHostSendsDamageAndDestructionAndTheClientAppliesThem) {
  // Host: a survivable hit goes as damage, a killing 1100 as destroyed.
  MPSetTestRole(1);
  CHLOVehicle* hostJeep = MakeVehicle("UnitsJeep", 1);
  Number();
  hostJeep->ApplyDamage(250.0f, nullptr, true, 1.0f, false);
  hostJeep->ApplyDamage(1100.0f, nullptr, true, 1.0f, false);
  ASSERT_EQ(g_sent.size(), 2u);
  const std::vector<std::vector<std::uint8_t>> sent = g_sent;
  // Client: the same level's vehicle.
  CHLOVehicle* clientJeep = AsClientsVehicle(hostJeep);
  ASSERT_NE(clientJeep, nullptr);
  ASSERT_TRUE(Deliver(sent[0]));
  EXPECT_FLOAT_EQ(clientJeep->health, 750.0f);
  ASSERT_TRUE(Deliver(sent[1]));
  EXPECT_TRUE(clientJeep->IsDying()) << "arrives as the destroyed state, not as 76 damage";
  EXPECT_LE(clientJeep->health, 0.0f);
  // Clients send nothing.
  EXPECT_EQ(g_sent.size(), 2u);
  // Truncated streams and unknown kinds are refused; an unknown vehicle is ignored.
  std::vector<std::uint8_t> cut = sent[0];
  cut.back() = 20;
  EXPECT_FALSE(Deliver(cut));
  VehicleDamageMsg stray;
  stray.vehicle = 250;
  stray.kind = kVehicleDamageKind;
  stray.damage = 10;
  CatchMessage(stray);
  EXPECT_TRUE(Deliver(g_sent.back()));
}

// A vehicle travels as its index in the vehicles' list: vehicles whose ids
// differ by 256 are not taken for each other.
TEST_F(VehicleTest, AVehicleIsNamedByItsIndexSoIdsAboveTwoHundredAndFiftyFiveDoNotAlias) {
  MPSetTestRole(1);
  CHLOVehicle* low = MakeVehicle("UnitsJeep", 1, {}, 0.0f, -1, 44);
  CHLOVehicle* high = MakeVehicle("UnitsJeep", 1, {1000.0f, 0.0f, 0.0f}, 0.0f, -1, 300);
  ASSERT_NE(low, nullptr);
  ASSERT_NE(high, nullptr);
  Number();
  EXPECT_EQ(low->NetworkId(), 0);
  EXPECT_EQ(high->NetworkId(), 1);
  high->ApplyDamage(100.0f, nullptr, true, 1.0f, false);
  ASSERT_EQ(g_sent.size(), 1u);
  MPSetTestRole(2);
  ASSERT_TRUE(Deliver(g_sent[0]));
  EXPECT_FLOAT_EQ(high->health, 800.0f) << "taken once more by the vehicle it names";
  EXPECT_FLOAT_EQ(low->health, 1000.0f) << "the vehicle whose id has the same low byte";
  // A vehicle outside the lists (none numbered it) sends nothing.
  MPSetTestRole(1);
  CHLOVehicle* unnumbered = MakeVehicle("UnitsJeep", 1);
  EXPECT_EQ(unnumbered->NetworkId(), -1);
  unnumbered->ApplyDamage(100.0f, nullptr, true, 1.0f, false);
  EXPECT_EQ(g_sent.size(), 1u);
}

// The destroyed message names the player slot of the soldier that destroyed
// the vehicle, and the client's vehicle takes that slot's soldier as the
// attacker (the mission's event 6 names it).
TEST_F(VehicleTest, TheDestroyedMessageNamesThePlayerSlotOfTheDestroyingSoldier) {
  MPSetTestRole(1);
  ASSERT_TRUE(MakeMPSlotSoldiers());
  CHLOGrunt* player3 = MPSlotSoldier(3);
  ASSERT_NE(player3, nullptr);
  CHLOGrunt* guard = MakeSoldier("SquadRifleman", 1);
  struct Case {
    CHLOGrunt* attacker;
    std::uint32_t slot;
  } cases[] = {{player3, 3}, {guard, kNoAttackerSlot}, {nullptr, kNoAttackerSlot}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    MPSetTestRole(1);
    g_sent.clear();
    CHLOVehicle* hostJeep = MakeVehicle("UnitsJeep", 1);
    Number();
    hostJeep->ApplyDamage(hostJeep->health + 1.0f, c.attacker, true, 1.0f, false);
    ASSERT_EQ(g_sent.size(), 1u);
    CBitStream s;
    s.Begin(CBitStream::MODE_WRITE);
    s.ImportBytes(g_sent[0].data(), g_sent[0].size() - 1, g_sent[0].back());
    s.End();
    s.Begin(CBitStream::MODE_READ);
    std::uint32_t flag = 0, type = 0;
    VehicleDamageMsg m;
    ASSERT_TRUE(s.ReadBits(&flag, 1) && s.ReadBits(&type, 5) && m.Read(s));
    s.End();
    EXPECT_EQ(m.kind, kVehicleDestroyedKind);
    EXPECT_EQ(m.attackerSlot, c.slot);
    CHLOVehicle* clientJeep = AsClientsVehicle(hostJeep);
    events_.clear();
    ASSERT_TRUE(Deliver(g_sent[0]));
    EXPECT_TRUE(clientJeep->IsDying());
    ASSERT_EQ(EventsOf(6), 1);
    for (const RaisedEvent& e : events_) {
      if (e.code != 6) continue;
      EXPECT_EQ(e.words[1], c.slot == 3 ? static_cast<std::uint32_t>(player3->Id) : 0xFFFFFFFFu);
    }
    manager_->DeleteObject(clientJeep);
  }
}

// Only the host's word counts: a host does not take vehicle messages, and
// a client does not take its own hit on a vehicle (the host's damage
// message brings it, once).
TEST_F(VehicleTest, TheHostTakesNoVehicleMessagesAndAClientTakesDamageOnlyFromTheHost) {
  MPSetTestRole(1);
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep", 1);
  Number();
  VehicleDamageMsg hostile;
  hostile.vehicle = 0;
  hostile.kind = kVehicleDestroyedKind;
  CatchMessage(hostile);
  VehicleStateMsg moved;
  moved.kind = kVehicleStateKind;
  moved.position[0] = 5000.0f;
  CatchMessage(moved);
  for (const auto& m : g_sent) ASSERT_TRUE(Deliver(m));
  EXPECT_FLOAT_EQ(jeep->health, 1000.0f);
  EXPECT_FALSE(jeep->IsDying());
  EXPECT_FLOAT_EQ(jeep->VehiclePosition().x, 0.0f);
  // The host's hit goes out as a damage message.
  g_sent.clear();
  CHLOGrunt* shooter = MakeSoldier("SquadRifleman", 0);
  jeep->Hit(CVector3{0.0f, 0.0f, -1.0f}, 300.0f, shooter);
  ASSERT_EQ(g_sent.size(), 1u);
  const float hostHealth = jeep->health;
  ASSERT_LT(hostHealth, 1000.0f);
  // The client: its own round hitting the vehicle takes nothing; the host's
  // message takes the host's damage.
  CHLOVehicle* clientJeep = AsClientsVehicle(jeep);
  events_.clear();
  clientJeep->Hit(CVector3{0.0f, 0.0f, -1.0f}, 300.0f, shooter);
  EXPECT_FLOAT_EQ(clientJeep->health, 1000.0f);
  EXPECT_EQ(EventsOf(31), 1) << "the mission still hears of the hit";
  ASSERT_TRUE(Deliver(g_sent[0]));
  EXPECT_NEAR(clientJeep->health, hostHealth, 0.5f) << "the damage travels in whole units";
}

// A collision's damage waits for the vehicle's scheduled think: the host
// takes it then, once, and its damage message brings it to the client; a
// client's think drops a collision of its own and sends nothing, so that
// the two machines agree on the vehicle's health.
TEST_F(VehicleTest, APendingHitIsTakenByTheScheduledThinkOnTheHostAndReachesTheClientByItsMessage) {
  MPSetTestRole(1);
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep", 1);
  CHLOGrunt* rammer = MakeSoldier("SquadRifleman", 0);
  Number();
  g_sent.clear();
  jeep->OnBodyHit(rammer, true, 120.0f);
  ASSERT_EQ(jeep->pendingHitDamage, 120.0f);
  ASSERT_EQ(jeep->pendingHitCauser, rammer);
  EXPECT_FLOAT_EQ(jeep->health, 1000.0f) << "the callback only leaves the hit";
  jeep->Think();
  EXPECT_FLOAT_EQ(jeep->health, 880.0f);
  EXPECT_EQ(jeep->pendingHitDamage, 0.0f);
  EXPECT_EQ(jeep->pendingHitCauser, nullptr);
  jeep->Think();
  EXPECT_FLOAT_EQ(jeep->health, 880.0f) << "taken once";
  ASSERT_EQ(g_sent.size(), 1u);
  const std::vector<std::uint8_t> sent = g_sent[0];
  const float hostHealth = jeep->health;

  CHLOVehicle* clientJeep = AsClientsVehicle(jeep);
  ASSERT_NE(clientJeep, nullptr);
  g_sent.clear();
  clientJeep->OnBodyHit(nullptr, false, 70.0f);
  EXPECT_FLOAT_EQ(clientJeep->health, 1000.0f) << "the callback only leaves the hit";
  clientJeep->Think();
  EXPECT_FLOAT_EQ(clientJeep->health, 1000.0f) << "a client's own collision is not its to take";
  EXPECT_EQ(clientJeep->pendingHitDamage, 0.0f) << "and is dropped";
  clientJeep->Think();
  EXPECT_FLOAT_EQ(clientJeep->health, 1000.0f);
  EXPECT_TRUE(g_sent.empty());
  ASSERT_TRUE(Deliver(sent));
  EXPECT_FLOAT_EQ(clientJeep->health, hostHealth) << "the host's collision, by its message: the machines agree";
}

// The host sends its vehicle's state when what the message carries changed
// and every 500 ms in any case; a client takes it and then stays where the
// host puts it.
TEST_F(VehicleTest, TheHostSendsTheVehiclesStateOnChangeAndEveryHalfSecondAndTheClientTakesIt) {
  SetTime(1000);
  MPSetTestRole(1);
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep", 0, {100.0f, 0.0f, 200.0f}, 30.0f);
  Number();
  Frame(1020, 0.02f);
  jeep->Update();
  ASSERT_EQ(g_sent.size(), 1u) << "the first state goes at once";
  auto last = [] {
    CBitStream s;
    s.Begin(CBitStream::MODE_WRITE);
    s.ImportBytes(g_sent.back().data(), g_sent.back().size() - 1, g_sent.back().back());
    s.End();
    s.Begin(CBitStream::MODE_READ);
    std::uint32_t flag = 0, type = 0;
    VehicleStateMsg m;
    EXPECT_TRUE(s.ReadBits(&flag, 1) && s.ReadBits(&type, 5) && m.Read(s));
    EXPECT_EQ(type, 30u);
    s.End();
    return m;
  };
  VehicleStateMsg m = last();
  EXPECT_EQ(m.kind, kVehicleStateKind);
  EXPECT_EQ(m.vehicle, 0u);
  EXPECT_EQ(m.position[0], 100.0f);
  EXPECT_EQ(m.position[2], 200.0f);
  EXPECT_FLOAT_EQ(m.values[kVehicleStateHeading], 30.0f);
  EXPECT_FLOAT_EQ(m.values[kVehicleStateState], static_cast<float>(jeep->GetState()));
  // Unchanged, or changed by less than the fields carry: nothing.
  Frame(1040, 0.02f);
  EXPECT_FALSE(jeep->SendState());
  jeep->SetPlacement(CVector3{100.3f, 0.0f, 200.0f}, 30.02f);
  EXPECT_FALSE(jeep->SendState());
  // Moved: sent.
  jeep->SetPlacement(CVector3{150.0f, 0.0f, 200.0f}, -90.0f);
  jeep->throttle = 0.5f;
  jeep->speed = 750.0f;
  EXPECT_TRUE(jeep->SendState());
  m = last();
  EXPECT_EQ(m.position[0], 150.0f);
  EXPECT_FLOAT_EQ(m.values[kVehicleStateHeading], 270.0f);
  EXPECT_FLOAT_EQ(m.values[kVehicleStateThrottle], 0.5f);
  EXPECT_FLOAT_EQ(m.values[kVehicleStateSpeed], 7.5f);
  // Still, it goes again once half a second has passed since the last full one.
  Frame(1500, 0.02f);
  EXPECT_FALSE(jeep->SendState());
  Frame(1520, 0.02f);
  EXPECT_TRUE(jeep->SendState());
  const std::size_t sends = g_sent.size();

  // The client's jeep stands elsewhere until the host's state comes.
  CHLOVehicle* clientJeep = AsClientsVehicle(jeep, {0.0f, 0.0f, 0.0f}, 0.0f);
  VehicleStateMsg state = last();
  state.values[kVehicleStateState] = static_cast<float>(VS_FORWARD_ACCELERATE);
  CatchMessage(state);
  ASSERT_TRUE(Deliver(g_sent.back()));
  EXPECT_EQ(clientJeep->VehiclePosition().x, 150.0f);
  EXPECT_EQ(clientJeep->VehiclePosition().z, 200.0f);
  EXPECT_NEAR(std::remainder(clientJeep->Heading() - 270.0f, 360.0f), 0.0f, 0.01f);
  EXPECT_EQ(clientJeep->GetState(), VS_FORWARD_ACCELERATE);
  EXPECT_FLOAT_EQ(clientJeep->throttle, 0.5f);
  EXPECT_FLOAT_EQ(clientJeep->speed, 750.0f);
  // Its own steps move it no more: it stays where the host has it.
  std::uint32_t t = 1520;
  Drive(clientJeep, 1.0f, &t);
  EXPECT_EQ(clientJeep->VehiclePosition().x, 150.0f);
  EXPECT_EQ(clientJeep->VehiclePosition().z, 200.0f);
  EXPECT_EQ(g_sent.size(), sends + 1) << "a client sends no state";
  // A state this game has no row for is not entered; the place is taken.
  state.values[kVehicleStateState] = 40.0f;
  state.position[0] = 400.0f;
  CatchMessage(state);
  ASSERT_TRUE(Deliver(g_sent.back()));
  EXPECT_EQ(clientJeep->GetState(), VS_FORWARD_ACCELERATE);
  EXPECT_EQ(clientJeep->VehiclePosition().x, 400.0f);
}

// A client's vehicle is moved by the host's state: the engine loop it plays
// is heard from where the vehicle now is, and its gun mounts turn towards
// the angles wanted of them as they do at the host.
TEST_F(VehicleTest, AClientsVehicleTakesItsEngineLoopAlongAndTurnsItsMounts) {
  SetTime(1000);
  MPSetTestRole(1);
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep", 0, {0.0f, 0.0f, 0.0f}, 0.0f);
  Number();
  CHLOVehicle* clientJeep = AsClientsVehicle(jeep, {0.0f, 0.0f, 0.0f}, 0.0f);
  ASSERT_NE(clientJeep->GetWeapon(0), nullptr);
  clientJeep->soundBank = JeepBank();
  ASSERT_NE(clientJeep->soundBank, nullptr);
  // The host's word: moving, at 150 along x.
  VehicleStateMsg state = clientJeep->CurrentStateMessage();
  state.position[0] = 150.0f;
  state.position[2] = 200.0f;
  state.values[kVehicleStateThrottle] = 0.5f;
  CatchMessage(state);
  ASSERT_TRUE(Deliver(g_sent.back()));
  ASSERT_NE(clientJeep->sounds[0], 0u) << "the throttle the host sent starts the running loop";
  // Its next word: 400 along x.
  state.position[0] = 400.0f;
  CatchMessage(state);
  ASSERT_TRUE(Deliver(g_sent.back()));
  clientJeep->SetAimAngles(0, CVector3{-20.0f, 90.0f, 0.0f}, false);
  const float before = clientJeep->GetCurrentAim(0).y;
  std::uint32_t t = 1000;
  Drive(clientJeep, 0.1f, &t);
  const CVector3* heard = sound_->LoopPosition(clientJeep->sounds[0]);
  ASSERT_NE(heard, nullptr);
  EXPECT_EQ(heard->x, 400.0f);
  EXPECT_EQ(heard->z, 200.0f);
  EXPECT_GT(clientJeep->GetCurrentAim(0).y, before + 1.0f) << "the mount turns on the client";
  MPSetTestRole(0);
}

TEST_F(VehicleTest, AVehicleWithoutPhysicsFollowsItsWaypointLoop) {
  UseWaypoints({{0, 0, 6000}, {6000, 0, 6000}, {6000, 0, 0}, {0, 0, 0}}, true);
  SetTime(1000);
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep", 0, {0, 0, 0}, 0.0f, 0);
  ASSERT_NE(jeep, nullptr);
  ASSERT_EQ(jeep->waypoint, 0);
  EXPECT_EQ(jeep->followingWaypoints, 1);
  std::vector<CVector3> path;
  float fastest = 0.0f;
  for (int frame = 0; frame < 1200; ++frame) {
    Frame(1000 + 33 * (frame + 1), 0.033f);
    jeep->Update();
    path.push_back(jeep->VehiclePosition());
    fastest = std::max(fastest, jeep->speed);
  }
  // Every corner reached in order, round the loop.
  std::vector<std::uint32_t> reached;
  for (const RaisedEvent& e : events_)
    if (e.code == 8) reached.push_back(e.words[1]);
  ASSERT_GE(reached.size(), 4u);
  for (std::size_t i = 0; i < reached.size(); ++i) EXPECT_EQ(reached[i], i % 4);
  EXPECT_GT(fastest, 500.0f);
  EXPECT_LE(fastest, 1000.0f) << "the forward state's top speed";
  // Never farther from the square's sides than its turning circle
  // (1000 a second at 60 degrees a second: a radius of 955).
  for (const CVector3& p : path) {
    const float off = std::min({std::fabs(p.x), std::fabs(p.x - 6000), std::fabs(p.z), std::fabs(p.z - 6000)});
    EXPECT_LT(off, 1000.0f) << p.x << " " << p.z;
  }
}

// An aeroplane or a rocket at rest on its waypoints sets off at once even
// with its waypoint behind it (at rest it cannot turn); one not following
// waypoints stays at rest, and a helicopter off its course keeps hovering.
TEST_F(VehicleTest, AnAeroplaneOrRocketOnItsWaypointsSetsOffWhateverItsHeading) {
  UseWaypoints({{0, 0, -6000}, {0, 0, -12000}}, false);
  const struct {
    int propulsion;
    bool following;
    int startState;
    int state;
  } cases[] = {
      {PROPULSION_AIRPLANE, true, VS_AIR_STOPPED, VS_AIR_ACCELERATE},
      {PROPULSION_SCUD, true, VS_AIR_STOPPED, VS_AIR_ACCELERATE},
      {PROPULSION_AIRPLANE, false, VS_AIR_STOPPED, VS_AIR_STOPPED},
      {PROPULSION_CHINOOK, true, VS_HOVER_DECELERATE, VS_HOVER_DECELERATE},
  };
  std::uint32_t t = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "propulsion " << c.propulsion << (c.following ? " following" : ""));
    SetTime(t);
    // A body without physics standing at the origin facing away from the
    // waypoint, made to fly by its propulsion.
    CHLOVehicle* v = MakeVehicle("UnitsJeep", 0, {0, 0, 0}, 0.0f, c.following ? 0 : -1);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->followingWaypoints, c.following ? 1 : 0);
    v->propulsion = c.propulsion;
    v->flying = true;
    v->destination = CVector3{0, 0, -6000};
    v->EnterState(c.startState);
    Drive(v, 0.1f, &t);
    EXPECT_EQ(v->GetState(), c.state);
    manager_->DeleteObject(v);
  }
}

// An aeroplane's and a rocket's engine loops move with it, five times as
// fast as it flies, along its way (so that a listener hears the pitch shift
// as it passes); a car's loops stand still wherever it drives.
TEST_F(VehicleTest, AnAeroplanesEngineLoopsMoveWithItFiveTimesItsSpeed) {
  UseWaypoints({{6000, 0, 0}, {12000, 0, 0}}, false);
  const struct {
    int propulsion;
    bool flying;
    bool moving;
  } cases[] = {
      {PROPULSION_AIRPLANE, true, true},
      {PROPULSION_SCUD, true, true},
      {PROPULSION_WHEELS, false, false},
  };
  std::uint32_t t = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "propulsion " << c.propulsion);
    SetTime(t);
    // Facing its waypoint along +x, on its way there.
    CHLOVehicle* v = MakeVehicle("UnitsJeep", 0, {0, 0, 0}, 90.0f, 0);
    ASSERT_NE(v, nullptr);
    ASSERT_GT(v->engineVolume, 0.0f);
    // Its engine running (the level's banks hold a car's engine loops
    // only), then made to fly by its propulsion.
    v->soundBank = JeepBank();
    ASSERT_NE(v->soundBank, nullptr);
    v->SetThrottle(1.0f, true);
    ASSERT_NE(v->sounds[0], 0u);
    v->propulsion = c.propulsion;
    v->flying = c.flying;
    v->destination = CVector3{6000, 0, 0};
    Drive(v, 0.5f, &t);
    ASSERT_GT(v->speed, 0.0f);
    for (std::uint32_t loop : v->sounds) {
      if (loop == 0) continue;
      const CVector3* heard = sound_->LoopVelocity(loop);
      ASSERT_NE(heard, nullptr);
      EXPECT_NEAR(heard->x, c.moving ? 5.0f * v->speed : 0.0f, 0.01f);
      EXPECT_NEAR(heard->y, 0.0f, 0.01f);
      EXPECT_NEAR(heard->z, 0.0f, 0.01f);
    }
    manager_->DeleteObject(v);
  }
}

TEST_F(VehicleTest, AVehicleAtTheEndOfItsWaypointsStopsFollowingAndSaysSo) {
  UseWaypoints({{0, 0, 600}}, false);
  SetTime(1000);
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep", 0, {0, 0, 0}, 0.0f, 0);
  for (int frame = 0; frame < 200 && jeep->followingWaypoints != 0; ++frame) {
    Frame(1000 + 33 * (frame + 1), 0.033f);
    jeep->Update();
  }
  EXPECT_EQ(jeep->followingWaypoints, 0);
  EXPECT_EQ(EventsOf(8), 1);
  EXPECT_EQ(EventsOf(9), 1);
  EXPECT_EQ(jeep->throttle, 0.0f);
}

// A gunner who has a target, chosen or only known in an awareness slot,
// pauses the jeep's waypoints (mode 2, event 4 asked for); with none the
// jeep goes on (mode 1).  A jeep that ignores distractions, or any while
// soldiers are told to ignore cues, does not pause.
TEST_F(VehicleTest, AGunnerWithATargetPausesTheWaypointsUnlessCuesAreIgnored) {
  UseWaypoints({{0, 0, 6000}, {6000, 0, 6000}}, false);
  SetTime(1000);
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep", 1, {0, 0, 0}, 0.0f, 0);
  ASSERT_NE(jeep, nullptr);
  ASSERT_NE(jeep->GetWeapon(0), nullptr);
  CHLOGrunt* gunner = Seat(jeep, 1, 1);
  CHLOGrunt* enemy = MakeSoldier("SquadRifleman", 0);
  const struct {
    const char* what;
    bool chosen, known, ignoresDistractions, cuesIgnored;
    int mode;
  } cases[] = {
      {"no target", false, false, false, false, 1},
      {"a chosen target", true, false, false, false, 2},
      {"a target only known", false, true, false, false, 2},
      {"chosen, the jeep ignores distractions", true, false, true, false, 1},
      {"chosen, soldiers ignore cues", true, false, false, true, 1},
      {"known, soldiers ignore cues", false, true, false, true, 1},
  };
  std::uint32_t t = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    jeep->followingWaypoints = 1;
    gunner->ClearAwareness();
    gunner->currentTarget = c.chosen ? enemy : nullptr;
    if (c.known) gunner->AddToAwareness(enemy, 1);
    if (c.ignoresDistractions) jeep->unitFlags |= UNITF_IGNORE_DISTRACTIONS;
    SetIgnoreCuesSwitch(c.cuesIgnored ? 1 : 0);
    t += 20;
    Frame(t, 0.02f);
    jeep->Update();
    EXPECT_EQ(jeep->followingWaypoints, c.mode);
    jeep->unitFlags &= ~UNITF_IGNORE_DISTRACTIONS;
    SetIgnoreCuesSwitch(0);
  }
  // Paused, then the gunner loses his target: on again.
  jeep->followingWaypoints = 2;
  gunner->ClearAwareness();
  gunner->currentTarget = nullptr;
  t += 20;
  Frame(t, 0.02f);
  jeep->Update();
  EXPECT_EQ(jeep->followingWaypoints, 1);
}

TEST_F(VehicleTest, AFakeLocalPlayerDrivesTheJeepByItsAxesOnTheSoldierScreen) {
  SetTime(1000);
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep", 0, {0, 0, 0}, 0.0f);
  CHLOGrunt* driver = Seat(jeep, 0);
  CLocalPlayer player;
  driver->player = &player;
  player.ControlMode = CONTROL_STEER;
  ASSERT_TRUE(jeep->IsPlayerDriven());
  const int savedScreen = ScreenId;
  ScreenId = 14;
  std::uint32_t t = 1000;
  // Forward full (the axis is negative forwards) for 3 s: speed along the heading.
  player.ForwardAxis = -1.0f;
  Drive(jeep, 3.0f, &t);
  EXPECT_EQ(jeep->GetState(), VS_FORWARD_ACCELERATE);
  EXPECT_FLOAT_EQ(jeep->speed, 1000.0f);
  const CVector3 straight = jeep->VehiclePosition();
  EXPECT_NEAR(straight.x, 0.0f, 0.01f);
  EXPECT_GT(straight.z, 2000.0f);
  EXPECT_FLOAT_EQ(jeep->Heading(), 0.0f);
  // Then full left: the heading turns left at a steady 60 degrees a second
  // and the path closes on itself after one circle (6 s).
  player.TurnAxis = -1.0f;
  Drive(jeep, 1.0f, &t);
  EXPECT_NEAR(jeep->Heading(), -60.0f, 0.5f);
  Drive(jeep, 1.0f, &t);
  EXPECT_NEAR(jeep->Heading(), -120.0f, 0.5f);
  const CVector3 circleStart = jeep->VehiclePosition();
  Drive(jeep, 6.0f, &t);
  const CVector3 circleEnd = jeep->VehiclePosition();
  EXPECT_LT(std::hypot(circleEnd.x - circleStart.x, circleEnd.z - circleStart.z), 300.0f);
  // Off the soldier screen the input is not live: the heading stays.
  ScreenId = 15;
  const float heading = jeep->Heading();
  Drive(jeep, 0.5f, &t);
  EXPECT_FLOAT_EQ(jeep->Heading(), heading);
  // Letting go of forward slows it down to a stop.
  ScreenId = 14;
  player.TurnAxis = 0.0f;
  player.ForwardAxis = 0.0f;
  Drive(jeep, 2.0f, &t);
  EXPECT_EQ(jeep->speed, 0.0f);
  ScreenId = savedScreen;
  driver->player = nullptr;
}

// At the host a remote player drives by the keys of its input message,
// whatever screen the host shows; an AI driver's keys drive nothing.
TEST_F(VehicleTest, AtTheHostARemotePlayerDrivesTheJeepByTheKeysOfItsInput) {
  SetTime(1000);
  MPSetTestRole(1);
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep", 0, {0, 0, 0}, 0.0f);
  CHLOGrunt* driver = Seat(jeep, 0);
  ASSERT_EQ(driver->Can(1), 0);
  driver->inputBits = INPUT_FORWARD;
  EXPECT_FALSE(jeep->IsPlayerDriven()) << "an AI soldier's keys";
  std::uint32_t t = 1000;
  Drive(jeep, 1.0f, &t);
  EXPECT_EQ(jeep->speed, 0.0f);
  driver->remoteDriven = true;
  ASSERT_TRUE(jeep->IsPlayerDriven());
  const int savedScreen = ScreenId;
  ScreenId = 15;
  const CVector3 start = jeep->VehiclePosition();
  Drive(jeep, 3.0f, &t);
  EXPECT_EQ(jeep->GetState(), VS_FORWARD_ACCELERATE);
  EXPECT_FLOAT_EQ(jeep->speed, 1000.0f);
  EXPECT_NEAR(jeep->VehiclePosition().x, start.x, 0.01f);
  EXPECT_GT(jeep->VehiclePosition().z - start.z, 2000.0f);
  // The left key turns it left at the state's rate.
  driver->inputBits = INPUT_FORWARD | INPUT_TURN_LEFT;
  Drive(jeep, 1.0f, &t);
  EXPECT_NEAR(jeep->Heading(), -60.0f, 0.5f);
  driver->inputBits = INPUT_FORWARD | INPUT_TURN_RIGHT;
  Drive(jeep, 1.0f, &t);
  EXPECT_NEAR(jeep->Heading(), 0.0f, 0.5f);
  // Letting go stops it.
  driver->inputBits = 0;
  Drive(jeep, 2.0f, &t);
  EXPECT_EQ(jeep->speed, 0.0f);
  ScreenId = savedScreen;
}

TEST_F(VehicleTest, VehiclesAreCountedAsTheyAreMade) {
  CCombatStatistics record;
  g_CombatStatistics = &record;
  ResetGameStatistics();
  MakeVehicle("UnitsJeep");
  MakeVehicle("UnitsGoat");
  EXPECT_EQ(GameStatisticCount(kStatVehiclesCreated), 2u);
  EXPECT_STREQ(GameStatisticName(kStatVehiclesCreated), "Vehicles Created");
  MPSetTestRole(1);
  MakeVehicle("UnitsJeep");
  EXPECT_EQ(GameStatisticCount(kStatVehiclesCreated), 2u) << "not counted in a network game";
  g_CombatStatistics = nullptr;
}

}  // namespace

// Whether a soldier is aboard and whether his seat has a weapon: the jeep's
// driver sits without one, its gunner at the machine gun, and a soldier on
// foot is neither.
TEST_F(VehicleTest, ASoldierKnowsWhetherHeIsAboardAndWhetherHisSeatHasAWeapon) {
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep");
  ASSERT_NE(jeep->GetWeapon(0), nullptr) << "the jeep's machine gun";
  CHLOGrunt* driver = Seat(jeep, 0);
  CHLOGrunt* gunner = Seat(jeep, 1);
  CHLOGrunt* walker = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(walker->itemInHand, nullptr) << "on foot, with his rifle";
  const struct {
    const char* who;
    CHLOGrunt* soldier;
    int aboard;      // capability 19
    int seatWeapon;  // capability 20
  } cases[] = {{"driver", driver, 1, 0}, {"gunner", gunner, 1, 1}, {"on foot", walker, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    EXPECT_EQ(c.soldier->Can(19), c.aboard);
    EXPECT_EQ(c.soldier->Can(20), c.seatWeapon);
  }
  EXPECT_EQ(driver->GetCurrentItem(), nullptr) << "a seat without a weapon gives no current item";
  EXPECT_EQ(gunner->GetCurrentItem(), jeep->GetWeapon(0));
}

// A player's soldier aboard with nothing in hand works the first gunner's
// gun: the use button held pulls its trigger, the soldier's weapon step then
// fires it (the gunner its user), and letting go releases it.  Nobody at the
// gun, the button does nothing.
TEST_F(VehicleTest, APlayerAboardWorksTheFirstGunnersGunWithTheUseButton) {
  SetTime(1000);
  CHLOVehicle* jeep = MakeVehicle("UnitsJeep");
  CWeapon* gun = jeep->GetWeapon(0);
  ASSERT_NE(gun, nullptr) << "the jeep's machine gun";
  CHLOGrunt* driver = Seat(jeep, 0);
  driver->SelectItem(nullptr, true);
  ASSERT_EQ(driver->itemInHand, nullptr);
  CLocalPlayer player;
  driver->player = &player;
  ASSERT_NE(driver->Can(1), 0);
  const int savedScreen = ScreenId;
  ScreenId = 14;
  player.UseButtons = kUseButtonBit;
  driver->PlayerUseStep();
  EXPECT_EQ(gun->triggerPulled, 0) << "nobody at the gun";
  CHLOGrunt* gunner = Seat(jeep, 1);
  ASSERT_EQ(jeep->GetFirstGunner(), gunner);
  ASSERT_EQ(gunner->GetCurrentItem(), gun);
  driver->PlayerUseStep();
  EXPECT_NE(gun->triggerPulled, 0) << "held: pulled";
  driver->upperBodyState = UB_AIMING;
  const int rounds = gun->quantity;
  driver->UpdateWeaponHandling();
  EXPECT_LT(gun->quantity, rounds) << "the gunner's gun fired";
  player.UseButtons = 0;
  driver->PlayerUseStep();
  EXPECT_EQ(gun->triggerPulled, 0) << "let go: released";
  ScreenId = savedScreen;
  driver->player = nullptr;
}
