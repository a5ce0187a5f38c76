// A vehicle's engine sounds come from the bank its propulsion record names,
// loaded as the vehicle is made on the units level (whose sound cache holds
// the bank the level's propulsion records name): a vehicle whose body the
// physics moves has it, and so has a goat always; a body without physics, a
// copy a peer made and a record naming a bank nobody has leave the vehicle
// silent.  A tank with its bank that the mission wakes with a driver aboard
// idles.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/stats/stats_names.h"
#include "sound/sound_manager.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_level_sound_fixture.h"
#include "units/vehicle/units_level_vehicle_ids.h"
#include "units/vehicle/vehicle.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace vehicle_sound_test {

constexpr std::uint32_t kBodyHasPhysics = 0x200000;
constexpr std::uint32_t kPeersCopy = 0x20000;

class VehicleSoundTest : public UnitsLevelSoundTest {
 protected:
  // A vehicle of a kind on the level's ground, made by the game's factory
  // with its body's instance flags; not yet in play.
  static CHLOVehicle* Make(const char* kind, const char* model, std::uint32_t instanceFlags) {
    HLOSpawnRecord r;
    r.Init();
    std::snprintf(r.statsName, sizeof r.statsName, "%s", kind);
    std::snprintf(r.objectName, sizeof r.objectName, "%s", kind);
    std::snprintf(r.templateName, sizeof r.templateName, "%s", model);
    r.templateKind = -1;
    r.statsTable = 2;
    r.side = 1;
    r.position = CVector3{3000.0f, 0.0f, 4000.0f};
    r.instanceFlags = instanceFlags;
    r.id = g_HLOManager->NextFreeId();
    return AsVehicle(g_HLOManager->CreateObject(r));
  }
};

TEST_F(VehicleSoundTest, TheEngineBankIsTheOneThePropulsionRecordNames) {
  ASSERT_TRUE(loaded_);
  ASSERT_TRUE(cacheLoaded_);
  const CSoundBank* engineBank = sound_.LoadBank("Jeep.sbk", 0);
  ASSERT_NE(engineBank, nullptr) << "the level's cache holds the bank its propulsion records name";
  const struct {
    const char* kind;
    const char* model;
    std::uint32_t instanceFlags;
    bool heard;
  } cases[] = {
      {"UnitsTank", "Tank01", kBodyHasPhysics, true},
      {"UnitsTank", "Tank01", 0, false},
      {"UnitsTank", "Tank01", kBodyHasPhysics | kPeersCopy, false},
      {"UnitsGoat", "Goat01", 0, true},
      {"UnitsJeep", "Jeep01", kBodyHasPhysics, false},  // its record names "JeepDust", which no level has
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " with instance flags " + std::to_string(c.instanceFlags));
    CHLOVehicle* v = Make(c.kind, c.model, c.instanceFlags);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->Instance, nullptr);
    EXPECT_EQ(v->soundBank, c.heard ? engineBank : nullptr);
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(VehicleSoundTest, ATankWokenWithADriverAboardIdles) {
  ASSERT_TRUE(loaded_);
  ASSERT_TRUE(cacheLoaded_);
  for (const bool physics : {true, false}) {
    SCOPED_TRACE(physics ? "body under physics" : "body without physics");
    CHLOVehicle* tank = Make("UnitsTank", "Tank01", physics ? kBodyHasPhysics : 0);
    ASSERT_NE(tank, nullptr);
    ASSERT_GT(tank->engineVolume, 0.0f);
    CHLOGrunt* driver = Soldier(vehicle_tests::kTankDriverId);
    ASSERT_NE(driver, nullptr);
    tank->crew[0] = driver;
    driver->vehicle = tank;
    sound_.SetPlayLog(true);
    WakeObject(tank);
    int idling = 0;
    for (const SoundPlayRecord& r : sound_.PlayLog())
      if (r.kind == SPK_LOOP && r.event == VSND_IDLE_LOOP && r.bank == tank->soundBank && r.answer > 0) ++idling;
    sound_.SetPlayLog(false);
    EXPECT_EQ(tank->sounds[1] != 0u, physics);
    EXPECT_EQ(idling, physics ? 1 : 0);
    tank->crew[0] = nullptr;
    driver->vehicle = nullptr;
    g_HLOManager->DeleteObject(tank);
  }
}

// A tank that has fired its cannon is heard loading it: the loading loop
// at half the engine's volume while half a second or more of the cannon's
// fire interval is left, then, once, the clunk of the gun made ready.
TEST_F(VehicleSoundTest, ATanksCannonIsHeardLoadingUntilItIsReady) {
  ASSERT_TRUE(loaded_);
  ASSERT_TRUE(cacheLoaded_);
  CHLOVehicle* tank = Make("UnitsTank", "Tank01", kBodyHasPhysics);
  ASSERT_NE(tank, nullptr);
  ASSERT_NE(tank->soundBank, nullptr);
  // The level's tank gun flies its rounds direct, so the tank finds no main
  // cannon of its own (a sweeping anti-tank gun): its gun is taken as one.
  ASSERT_NE(tank->weapons[0], nullptr);
  tank->mainCannon = tank->weapons[0];
  WakeObject(tank);
  RunFrames(2);
  sound_.SetPlayLog(true);
  RunFrames(2);
  int before = 0;
  for (const SoundPlayRecord& r : sound_.PlayLog())
    if (r.event == VSND_TURRET_LOOP || r.event == VSND_TURRET_STOP) ++before;
  EXPECT_EQ(before, 0) << "a gun never fired is not loading";
  tank->FireAt(0, nullptr);
  ASSERT_GE(tank->mainCannon->GetTimeUntilReady(tank), 1000u);
  RunFrames(1);
  EXPECT_NE(tank->sounds[3], 0u) << "loading";
  int silentWhileLoading = 0;
  for (int frame = 0; frame < 400 && tank->mainCannon->GetTimeUntilReady(tank) >= 500; ++frame) {
    if (tank->sounds[3] == 0u) ++silentWhileLoading;
    RunFrames(1);
  }
  EXPECT_EQ(silentWhileLoading, 0);
  RunFrames(3);
  EXPECT_EQ(tank->sounds[3], 0u) << "loaded";
  int loops = 0, clunks = 0;
  for (const SoundPlayRecord& r : sound_.PlayLog()) {
    if (r.event != VSND_TURRET_LOOP && r.event != VSND_TURRET_STOP) continue;
    EXPECT_EQ(r.bank, tank->soundBank);
    EXPECT_FLOAT_EQ(r.range, 0.5f * tank->engineVolume);
    if (r.event == VSND_TURRET_LOOP && r.kind == SPK_LOOP) ++loops;
    if (r.event == VSND_TURRET_STOP && r.kind == SPK_EVENT) ++clunks;
  }
  sound_.SetPlayLog(false);
  EXPECT_EQ(loops, 1);
  EXPECT_EQ(clunks, 1);
  g_HLOManager->DeleteObject(tank);
}

}  // namespace vehicle_sound_test
