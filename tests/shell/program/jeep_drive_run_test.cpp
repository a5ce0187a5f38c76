// The whole program headless on the units level, driven by a recorded input
// script: the player's soldier, put beside the squad's parked jeep, boards
// it with the action key, drives it forward and round to the left with the
// movement keys, and gets out again with the action key; the camera chases
// the jeep while the soldier is aboard and the soldier again on foot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/frame/run_frame.h"
#include "shell/frame/unseen_frames.h"
#include "shell/program/game_start_fixture.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr int kParkedJeepId = 131;

// What the run saw at the script's marks.
struct JeepDrive {
  int placedAt = -1;            // the frame the soldier was put beside the jeep
  int contextBeforeBoarding = -1;
  bool boarded = false;         // aboard as the driver after the action key
  bool playerDrives = false;
  CVector3 startOfForward{}, endOfForward{};
  float headingBefore = 0.0f;   // at the start of the forward drive
  float headingAtTurnStart = 0.0f, headingAtTurnEnd = 0.0f;
  int contextAboard = -1;
  bool outAtEnd = false;
  bool cameraOnSoldier = false;
  bool seen = false;
};
JeepDrive g_drive;

CHLOVehicle* ParkedJeepOfTheRun() { return g_HLOManager != nullptr ? AsVehicle(g_HLOManager->FindByIdSlow(kParkedJeepId)) : nullptr; }

// The frames of the script below: the action key at 10, forward from 30 to
// 120 (3 s of 33 ms frames), left from 120 to 180, everything up at 180,
// the action key at 200; the run ends at 220.
void WatchTheJeepRun(int frame) {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  CHLOVehicle* jeep = ParkedJeepOfTheRun();
  if (p == nullptr || p->Soldier == nullptr || jeep == nullptr) return;
  CHLOGrunt* s = p->Soldier;
  if (g_drive.placedAt < 0) {
    // Beside the jeep's west side, facing it; nobody shoots it meanwhile.
    s->unitFlags |= UNITF_INVULNERABLE;
    s->PlaceAt(jeep->VehiclePosition(), 250.0f, CVector3{0.0f, 90.0f, 0.0f}, 0, 1);
    g_drive.placedAt = frame;
    return;
  }
  if (frame == 9) g_drive.contextBeforeBoarding = p->contextAction;
  if (frame == 29) {
    g_drive.boarded = s->vehicle == jeep && jeep->GetDriver() == s;
    g_drive.playerDrives = jeep->IsPlayerDriven();
    g_drive.startOfForward = jeep->VehiclePosition();
    g_drive.headingBefore = jeep->Heading();
  }
  if (frame == 119) {
    g_drive.endOfForward = jeep->VehiclePosition();
    g_drive.headingAtTurnStart = jeep->Heading();
  }
  if (frame == 179) g_drive.headingAtTurnEnd = jeep->Heading();
  if (frame == 199) g_drive.contextAboard = p->contextAction;
}

void JeepRunLastFrame() {
  g_drive.seen = true;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr || p->Soldier == nullptr) return;
  g_drive.outAtEnd = p->Soldier->vehicle == nullptr && ParkedJeepOfTheRun() != nullptr && ParkedJeepOfTheRun()->GetDriver() == nullptr;
  g_drive.cameraOnSoldier = p->camera != nullptr && p->camera->GetTarget() == p->Soldier;
}

using JeepDriveRun = GameStart;

TEST_F(JeepDriveRun, ThePlayerBoardsTheParkedJeepDrivesItAndGetsOut) {
  g_drive = JeepDrive{};
  SetEveryFrameHook(WatchTheJeepRun);
  // The run reads no drawn picture: only its last frame is drawn.
  SkipUnseenFrames(true);
  RunScripted("-d Units.loa",
              "10 keydown E\n12 keyup E\n"
              "30 keydown W\n120 keydown Left\n180 keyup Left\n180 keyup W\n"
              "200 keydown E\n202 keyup E\n",
              220, 33, &JeepRunLastFrame);
  SetEveryFrameHook(nullptr);
  ASSERT_TRUE(g_drive.seen);
  ASSERT_GE(g_drive.placedAt, 0) << "the player never had a soldier";
  EXPECT_EQ(g_drive.contextBeforeBoarding, 7) << "the jeep in reach offers boarding";
  EXPECT_TRUE(g_drive.boarded);
  EXPECT_TRUE(g_drive.playerDrives);
  // Forward: along the heading the jeep had.
  const float h = g_drive.headingBefore * 0.017453292f;
  const float dx = g_drive.endOfForward.x - g_drive.startOfForward.x;
  const float dz = g_drive.endOfForward.z - g_drive.startOfForward.z;
  EXPECT_GT(dx * std::sin(h) + dz * std::cos(h), 1000.0f);
  EXPECT_LT(std::fabs(dx * std::cos(h) - dz * std::sin(h)), 200.0f);
  // Left: the heading turned left (down) by a good part of a circle's quarter.
  float turned = g_drive.headingAtTurnEnd - g_drive.headingAtTurnStart;
  while (turned > 180.0f) turned -= 360.0f;
  while (turned < -180.0f) turned += 360.0f;
  EXPECT_LT(turned, -20.0f);
  EXPECT_EQ(g_drive.contextAboard, 4) << "aboard, the action is leaving";
  EXPECT_TRUE(g_drive.outAtEnd);
  EXPECT_TRUE(g_drive.cameraOnSoldier);
}

}  // namespace
