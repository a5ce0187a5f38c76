// The HUD's sounds a soldier's body makes on the units level, with the level's
// sound cache: the blow the player's soldier feels when he lands hard (11,
// or 760 when it kills him) and the run-over thud of a vehicle striking a
// soldier (1467) are asked of the interface bank, where the level has their
// samples; a soldier's line for a vehicle he destroyed is his own voice's.
#include <gtest/gtest.h>

#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "sound/sound_bank.h"
#include "units/base/side_hostility.h"
#include "units/soldier/grunt.h"
#include "units/units_level_sound_fixture.h"
#include "units/units_services.h"
#include "units/vehicle/units_level_vehicle_ids.h"
#include "units/vehicle/vehicle.h"
#include "world/environment/env_instance.h"

namespace {

const CSoundBank* g_levelInterfaceBank = nullptr;
const CSoundBank* LevelInterfaceBank() { return g_levelInterfaceBank; }

class GruntHudSoundsTest : public UnitsLevelSoundTest {
 protected:
  void SetUp() override {
    UnitsLevelSoundTest::SetUp();
    ASSERT_TRUE(loaded_);
    ASSERT_TRUE(cacheLoaded_);
    // The interface bank, as the screens load it for the level, stands
    // behind the units' interface sounds.
    g_levelInterfaceBank = sound_.LoadBank("Interface.sbk", 0);
    ASSERT_NE(g_levelInterfaceBank, nullptr);
    UnitsServices services = GetUnitsServices();
    savedInterfaceSounds_ = services.InterfaceSounds;
    services.InterfaceSounds = LevelInterfaceBank;
    InstallUnitsServices(services);
    sound_.SetPlayLog(true);
  }
  void TearDown() override {
    UnitsServices services = GetUnitsServices();
    services.InterfaceSounds = savedInterfaceSounds_;
    InstallUnitsServices(services);
    g_LocalPlayers.RemoveAll();
    for (CHLOGrunt* s : Soldiers()) s->player = nullptr;
    g_levelInterfaceBank = nullptr;
    UnitsLevelSoundTest::TearDown();
  }
  // The requests for the event.
  std::vector<SoundPlayRecord> Requests(int event) const {
    std::vector<SoundPlayRecord> out;
    for (const SoundPlayRecord& r : sound_.PlayLog())
      if (r.event == event) out.push_back(r);
    return out;
  }
  // Every entry of the event has its sample in the level's cache.
  bool Audible(const CSoundBank* bank, int event) {
    const CSoundEvent* e = bank != nullptr ? bank->FindEvent(event) : nullptr;
    if (e == nullptr || e->entries.empty()) return false;
    for (const SoundEventEntry& entry : e->entries)
      if (!sound_.Cache().HasSample(entry.sampleKey)) return false;
    return true;
  }
  void Control(CHLOGrunt* s) {
    CLocalPlayer* p = g_LocalPlayers.Add();
    p->Soldier = s;
    p->ObjectLink = s;
    p->ControlMode = CONTROL_STEER;
    s->player = p;
  }
  InterfaceSoundsFn savedInterfaceSounds_ = nullptr;
};

// The player's soldier dropped from a height lands on the floor: the blow is
// felt with the HUD's sound, 11 while he lives, 760 when the fall kills him.
TEST_F(GruntHudSoundsTest, AHardLandingOfThePlayersSoldierSoundsFromTheInterfaceBank) {
  struct Case {
    const char* what;
    float height;
    bool survives;
    int sound;
  };
  const Case cases[] = {{"a fall he lives through", 700.0f, true, 11}, {"a fall that kills him", 3000.0f, false, 760}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* s = Soldier(101);
    ASSERT_NE(s, nullptr);
    Control(s);
    s->health = c.survives ? s->GetMaxHealth() * 100.0f : 1.0f;
    Put(s, 400.0f, 1000.0f, 0.0f);
    CVector3 at = s->GetPosition();
    at.y += c.height;
    s->Instance->SetPosition(at, true);
    sound_.SetPlayLog(true);
    for (int f = 0; f < 150 && Requests(c.sound).empty(); ++f) RunFrames(1);
    const std::vector<SoundPlayRecord> felt = Requests(c.sound);
    ASSERT_FALSE(felt.empty()) << "the landing is felt";
    EXPECT_EQ(felt.front().bank, g_levelInterfaceBank);
    EXPECT_TRUE(Audible(felt.front().bank, c.sound)) << "the level has its samples";
    EXPECT_EQ(s->health > 0.0f, c.survives);
    g_LocalPlayers.RemoveAll();
    s->player = nullptr;
  }
}

// A vehicle striking a soldier makes the run-over thud at him from the
// interface bank.
TEST_F(GruntHudSoundsTest, AVehicleStrikingASoldierThudsFromTheInterfaceBank) {
  Wake({vehicle_tests::kBoatId, 122});
  CHLOVehicle* boat = AsVehicle(Object(vehicle_tests::kBoatId));
  ASSERT_NE(boat, nullptr);
  CHLOGrunt* s = Soldier(122);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(boat->Instance, nullptr);
  ASSERT_NE(s->Instance, nullptr);
  sound_.SetPlayLog(true);
  // The body's hit callback, as the physics calls it when the hull meets him.
  CHLOGrunt::OnInstanceHitCallback(s->Instance, 10.0f, boat->Instance);
  const std::vector<SoundPlayRecord> thud = Requests(1467);
  ASSERT_EQ(thud.size(), 1u);
  EXPECT_EQ(thud.front().bank, g_levelInterfaceBank);
  EXPECT_TRUE(Audible(thud.front().bank, 1467));
  EXPECT_NEAR(thud.front().position.x, s->GetPosition().x, 1.0f);
  EXPECT_NEAR(thud.front().position.z, s->GetPosition().z, 1.0f);
}

// A soldier who destroys a vehicle says so in his own voice: the line is asked
// of his bank.
TEST_F(GruntHudSoundsTest, TheKillerOfAVehicleSpeaksHisLineFromHisOwnBank) {
  CHLOVehicle* boat = AsVehicle(Object(vehicle_tests::kBoatId));
  ASSERT_NE(boat, nullptr);
  CHLOGrunt* s = Soldier(101);
  ASSERT_NE(s, nullptr);
  // His voice: any bank the level has stands for it.
  s->soundBank = g_levelInterfaceBank;
  sound_.SetPlayLog(true);
  boat->ApplyDamage(boat->health + 1.0f, s, true, 1.0f, false);
  bool spoke = false;
  for (const SoundPlayRecord& r : sound_.PlayLog()) {
    if (r.event != 3573 && r.event != 1524 && r.event != 1396 && r.event != 446) continue;
    spoke = true;
    EXPECT_EQ(r.bank, g_levelInterfaceBank) << "event " << r.event;
  }
  EXPECT_TRUE(spoke) << "the kill line";
  s->soundBank = nullptr;
}

}  // namespace
