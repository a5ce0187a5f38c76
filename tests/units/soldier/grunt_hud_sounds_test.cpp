// The HUD's sounds a soldier's body makes on the units level, with the level's
// sound cache: the blow the player's soldier feels when he lands hard (11,
// or 760 when it kills him) and the run-over thud of a vehicle striking a
// soldier (1467) are asked of the interface bank, where the level has their
// samples; a soldier's line for a vehicle he destroyed is his own voice's.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/time/timer.h"
#include "menus/screens/screen_manager_state.h"
#include "shell/frame/run_frame.h"
#include "sound/sound_bank.h"
#include "units/items/weapon.h"
#include "world/animation/anim_object.h"
#include "world/engine.h"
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

// A guard's round passing within the near-miss sphere of the player's
// soldier's head, flown by the in-game frame's world step, whizzes past from
// the interface bank (the screens' bank, which the HUD's sounds come from).
TEST_F(GruntHudSoundsTest, ARoundPassingThePlayersHeadWhizzesFromTheInterfaceBank) {
  SetSidesHostile(1, 0, true);
  SetSidesHostile(0, 1, true);
  const CSoundBank* savedScreensBank = Screens().interfaceBank;
  Screens().interfaceBank = g_levelInterfaceBank;
  CHLOGrunt* own = Soldier(101);
  CHLOGrunt* guard = Soldier(122);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(guard, nullptr);
  // Close enough that the rifle's spread (a few degrees either way, drawn
  // from the random tables) keeps the round 60 beside the head within the
  // near-miss sphere whatever the tables hold at the shot.
  Put(own, 0.0f, -1300.0f, 0.0f);
  Put(guard, 0.0f, -1600.0f, 0.0f);
  for (CHLOGrunt* s : {own, guard}) s->unitFlags &= ~(UNITF_AI_ON | UNITF_TARGET_SEARCH);
  own->health = own->GetMaxHealth() * 1000.0f;
  Control(own);
  CWeapon* rifle = guard->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
  ASSERT_NE(rifle, nullptr);
  guard->SelectItem(rifle, true);
  CVector3 head{};
  ASSERT_TRUE(own->GetJointPoint(JOINT_HEAD, &head));
  const CVector3 past{head.x + 60.0f, head.y, head.z};
  // Turned so that the line from his hand runs through the point (twice:
  // the hand moves with the turn), and looking along it.
  const CVector3 at = guard->GetPosition();
  CVector3 hand = at;
  for (int turn = 0; turn < 2; ++turn) {
    float yaw = std::atan2(past.x - hand.x, past.z - hand.z) * 57.29578f;
    if (yaw < 0.0f) yaw += 360.0f;
    Put(guard, at.x, at.z, yaw);
    ASSERT_TRUE(guard->GetJointPoint(JOINT_R_HAND, &hand));
  }
  guard->headRotationOffset =
      CVector3{std::atan2(hand.y - past.y, std::hypot(past.x - hand.x, past.z - hand.z)) * 57.29578f, 0.0f, 0.0f};
  sound_.SetPlayLog(true);
  ASSERT_NE(rifle->TraceShot(guard, nullptr, false), nullptr);
  for (int f = 0; f < 30 && Requests(3418).empty(); ++f) {
    g_RealClock->Update();
    g_GameClock->Update();
    InGameWorldSteps();
  }
  Screens().interfaceBank = savedScreensBank;
  const std::vector<SoundPlayRecord> whizz = Requests(3418);
  ASSERT_EQ(whizz.size(), 1u) << "the near miss";
  EXPECT_EQ(whizz.front().bank, g_levelInterfaceBank);
  EXPECT_TRUE(Audible(whizz.front().bank, 3418));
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
