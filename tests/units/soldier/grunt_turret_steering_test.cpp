// A local player manning the units level's fixed gun (its mount turns 60
// degrees either side of ahead, and from level down to 30 degrees): his turn
// and pitch controls steer the gun through the soldier's think step and the
// vehicle's own mount turning, within the mount's limits, only on the game
// screen with the seat pop-up closed and outside the pointer mode.  The
// jeep's gun, which turns all the way round, he turns on past a full turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/screens/screen_manager.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"
#include "units/units_level_fixture.h"
#include "units/vehicle/units_level_vehicle_ids.h"
#include "units/vehicle/vehicle.h"
#include "world/objects/chlo_manager.h"

namespace grunt_turret_steering_test {

using vehicle_tests::kGunId;
using vehicle_tests::kGunnerId;
constexpr int kParkedJeepId = 131;
constexpr int kSquadSoldierId = 100;

// The mount's limits in the data (range 120, pitch 30 down to level).
constexpr float kYawLimit = 60.0f;
constexpr float kPitchLow = -30.0f;
// The upright soldier's turn rate, degrees a second.
constexpr float kUprightRate = 135.0f;
// The vehicle turns a player's steered mount at this rate.
constexpr float kMountRate = 60.0f;

class PlayerGunnerTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    savedScreen_ = ScreenId;
    ScreenId = 14;
    Wake({kGunnerId, kGunId});
    // Nobody else in the world: no target draws the gun's aim.
    for (CHLOGrunt* s : Soldiers())
      if (s->Id != kGunnerId && (s->Flags & HLOF_ACTIVE) != 0) g_HLOManager->DeactivateObject(s);
    RunFrames(1);
    gun_ = AsVehicle(Object(kGunId));
    gunner_ = Soldier(kGunnerId);
    ASSERT_NE(gun_, nullptr);
    ASSERT_NE(gunner_, nullptr);
    ASSERT_EQ(gunner_->vehicle, gun_);
    ASSERT_TRUE(gunner_->IsVehicleGunner());
    weapon_ = gunner_->SeatWeaponIndex();
    ASSERT_GE(weapon_, 0);
    ASSERT_NE(gun_->GetWeapon(weapon_), nullptr);
    player_ = g_LocalPlayers.Add();
    ASSERT_NE(player_, nullptr);
  }
  void TearDown() override {
    g_LocalPlayers.RemoveAll();
    for (CHLOGrunt* s : Soldiers()) s->player = nullptr;
    ScreenId = savedScreen_;
    UnitsLevelTest::TearDown();
  }
  // The gun straight ahead and level, its gunner the player's with no
  // control held.
  void Reset() {
    gunner_->player = player_;
    player_->Soldier = gunner_;
    player_->ObjectLink = gunner_;
    player_->ControlMode = CONTROL_STEER;
    player_->TurnAxis = player_->AimPitchAxis = player_->mousePitch = 0.0f;
    player_->mouseAimActive = player_->RadioWord = player_->VehiclePopup = 0;
    gunner_->ForgetTargets();
    gun_->SetAimAngles(weapon_, CVector3{}, false);
    gun_->currentAngles[2 * weapon_].x = 0.0f;
    gun_->currentAngles[2 * weapon_ + 1].z = 0.0f;
    ScreenId = 14;
  }
  int savedScreen_ = 0;
  CHLOVehicle* gun_ = nullptr;
  CHLOGrunt* gunner_ = nullptr;
  CLocalPlayer* player_ = nullptr;
  int weapon_ = -1;
};

// Frames with the controls of each case held: the gun's wanted yaw and
// pitch are the upright turn rate x the frames' time x the control, held
// within the mount's limits; the mount itself turns after them.
TEST_F(PlayerGunnerTest, TheTurnAndPitchControlsSteerTheGunWithinItsLimits) {
  struct Case {
    const char* what;
    int frames;
    std::function<void(CLocalPlayer*)> hold;
    float yawControl, pitchControl;  // the controls' share of the rate (0: none)
    bool players;  // the aim set again as the player's (every case but the pointer mode)
  };
  const Case cases[] = {
      {"turn right", 5, [](CLocalPlayer* p) { p->TurnAxis = 1.0f; }, 1.0f, 0.0f, true},
      {"half a turn left: linear", 5, [](CLocalPlayer* p) { p->TurnAxis = -0.5f; }, -0.5f, 0.0f, true},
      {"turn right past the limit", 30, [](CLocalPlayer* p) { p->TurnAxis = 1.0f; }, 1.0f, 0.0f, true},
      {"turn left past the limit", 30, [](CLocalPlayer* p) { p->TurnAxis = -1.0f; }, -1.0f, 0.0f, true},
      {"pitch down", 5, [](CLocalPlayer* p) { p->AimPitchAxis = -1.0f; }, 0.0f, -1.0f, true},
      {"pitch down past the limit", 30, [](CLocalPlayer* p) { p->AimPitchAxis = -1.0f; }, 0.0f, -1.0f, true},
      {"pitch up: level is the limit", 5, [](CLocalPlayer* p) { p->AimPitchAxis = 1.0f; }, 0.0f, 1.0f, true},
      {"the mouse's pitch while it aims",
       5,
       [](CLocalPlayer* p) {
         p->AimPitchAxis = -1.0f;
         p->mousePitch = -0.5f;
         p->mouseAimActive = 1;
       },
       0.0f, -0.5f, true},
      {"turn and pitch together",
       5,
       [](CLocalPlayer* p) {
         p->TurnAxis = -1.0f;
         p->AimPitchAxis = -0.5f;
       },
       -1.0f, -0.5f, true},
      {"another screen", 5,
       [](CLocalPlayer* p) {
         p->TurnAxis = 1.0f;
         ScreenId = 5;
       },
       0.0f, 0.0f, true},
      {"the seat pop-up open", 5,
       [](CLocalPlayer* p) {
         p->TurnAxis = 1.0f;
         p->VehiclePopup = 1;
       },
       0.0f, 0.0f, true},
      {"the pointer mode", 5,
       [](CLocalPlayer* p) {
         p->TurnAxis = 1.0f;
         p->RadioWord = 1;
       },
       0.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    ASSERT_TRUE(gunner_->movementState == MS_VEHICLE_GUNNER || gunner_->movementState == MS_VEHICLE_GUNNER_STANDING ||
                gunner_->movementState == MS_VEHICLE_TANK_GUNNER)
        << "the gunner sits in state " << gunner_->movementState;
    float seconds = 0.0f;
    for (int f = 0; f < c.frames; ++f) {
      c.hold(player_);
      RunFrames(1);
      seconds += UnitFrameTime();
    }
    ASSERT_GT(seconds, 0.0f);
    const CVector3 wanted = gun_->GetWantedAim(weapon_);
    const float yaw = std::clamp(kUprightRate * seconds * c.yawControl, -kYawLimit, kYawLimit);
    const float pitch = std::clamp(kUprightRate * seconds * c.pitchControl, kPitchLow, 0.0f);
    EXPECT_NEAR(wanted.y, yaw, 1e-3f);
    EXPECT_NEAR(wanted.x, pitch, 1e-3f);
    EXPECT_EQ(gun_->aimByPlayer, c.players) << "the aim is set again as the player's";
    // The mount follows at its own rate, at most one frame behind.
    const CVector3 current = gun_->GetCurrentAim(weapon_);
    const float step = kMountRate * UnitFrameTime();
    const float reach = kMountRate * seconds;
    EXPECT_NEAR(current.y, std::clamp(yaw, -reach, reach), step + 1e-3f);
    EXPECT_NEAR(current.x, std::clamp(pitch, -reach, reach), step + 1e-3f);
    if (yaw != 0.0f) {
      EXPECT_GT(current.y * yaw, 0.0f) << "the gun turned the way he steered";
    }
  }
}

// A squad soldier boards the parked jeep's gun seat and his player holds the
// turn right: the gun turns on round without a stop, its wanted yaw kept
// within one turn either way.
TEST_F(PlayerGunnerTest, TheJeepsGunTurnsOnPastAWholeTurn) {
  CHLOVehicle* jeep = AsVehicle(Object(kParkedJeepId));
  CHLOGrunt* s = Soldier(kSquadSoldierId);
  ASSERT_NE(jeep, nullptr);
  ASSERT_NE(s, nullptr);
  g_HLOManager->ActivateObject(s);
  const CVector3 at = jeep->VehiclePosition();
  s->Instance->SetPosition(CVector3{at.x, at.y, at.z - 250.0f}, true);
  int seat = -1;
  ASSERT_TRUE(jeep->FindFreeSeat(s, CREW_GUNNER, &seat));
  ASSERT_EQ(s->EnterVehicle(jeep, CREW_GUNNER, seat, false), 1);
  RunFrames(2);
  ASSERT_EQ(s->vehicle, jeep);
  ASSERT_TRUE(s->IsVehicleGunner());
  ASSERT_TRUE(s->movementState == MS_VEHICLE_GUNNER || s->movementState == MS_VEHICLE_GUNNER_STANDING ||
              s->movementState == MS_VEHICLE_TANK_GUNNER)
      << "the gunner sits in state " << s->movementState;
  const int weapon = s->SeatWeaponIndex();
  ASSERT_GE(weapon, 0);
  s->player = player_;
  player_->Soldier = s;
  player_->ObjectLink = s;
  s->ForgetTargets();
  jeep->SetAimAngles(weapon, CVector3{}, false);
  float seconds = 0.0f;
  float previous = 0.0f;
  bool passedHalf = false;
  for (int f = 0; f < 90; ++f) {
    player_->TurnAxis = 1.0f;
    RunFrames(1);
    seconds += UnitFrameTime();
    const float yaw = jeep->GetWantedAim(weapon).y;
    if (previous > 170.0f) passedHalf = true;
    previous = yaw;
  }
  EXPECT_TRUE(passedHalf) << "the gun went round past its back";
  ASSERT_GT(kUprightRate * seconds, 360.0f) << "held long enough for a whole turn";
  EXPECT_NEAR(jeep->GetWantedAim(weapon).y, std::fmod(kUprightRate * seconds, 360.0f), 1e-2f);
  EXPECT_TRUE(jeep->aimByPlayer);
}

}  // namespace grunt_turret_steering_test
