#include "control/units_control_services.h"

#include "control/gunshot_alert.h"
#include "control/keymap/lock_table.h"
#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/players/nearest_camera.h"
#include "control/players/player_input_msg.h"
#include "control/viewport_config.h"
#include "units/soldier/grunt.h"
#include "units/units_services.h"
#include "world/cameras/movie_camera.h"

namespace {

bool SplitScreenOfViewports(int* players) {
  if (g_ViewportConfig.SplitScreen == 0) return false;
  *players = g_ViewportConfig.PlayerCount;
  return true;
}

// The team word of the split-screen configuration (the "n" run option).
bool SplitScreenWithoutEnemies() { return g_ViewportConfig.SplitScreen != 0 && g_ViewportConfig.NoEnemies != 0; }

int LocalPlayersInPlay() { return g_LocalPlayers.Count(); }

CLocalPlayer* LocalPlayerInPlay(int index) { return g_LocalPlayers.Get(index); }

SoldierControls* ControlsOfPlayer(CLocalPlayer* player) { return player; }

void ResetViewOfPlayer(CLocalPlayer* player) { player->ResetCamera(); }

void ViewOfPlayerFollows(CLocalPlayer* player, CHLO* target) {
  if (player->camera != nullptr) player->camera->SetTarget(target);
}

// The player camera's mode of the view through the soldier's eyes.
constexpr int kFirstPersonCamera = 2;

bool ViewOfPlayerThroughEyes(CLocalPlayer* player) {
  return player->camera != nullptr && player->camera->GetMode() == kFirstPersonCamera;
}

// The camera of the player's view shakes (a shake already running goes on).
void ShakeViewOfPlayer(CLocalPlayer* player, float magnitude, float ms) {
  if (player->camera == nullptr) return;
  CMovieCamera* cameras = player->camera->GetManager();
  const int n = player->camera->GetCamera();
  if (cameras != nullptr && cameras->IsUsed(n)) cameras->StartShake(n, magnitude, 0.0f, ms);
}

void HitMarkerOfPlayer(CLocalPlayer* player, const CVector3& source) { player->SetHitMarker(source); }

void RumbleOfPlayer(CLocalPlayer* player, int pattern, float strength) { player->StartRumble(pattern, strength); }

void AttachPlayerTo(CLocalPlayer* player, CHLOGrunt* soldier) { player->AttachToGrunt(soldier); }

// Every local player's camera watches the object; with none, the first
// player's camera goes back to his own soldier.
void CamerasWatch(CHLO* object) {
  for (int i = 0; i < g_LocalPlayers.Count(); ++i) {
    CLocalPlayer* p = g_LocalPlayers.Get(i);
    if (p == nullptr || p->camera == nullptr) continue;
    if (object != nullptr) {
      p->camera->SetTarget(object);
    } else if (i == 0 && p->Soldier != nullptr) {
      p->camera->SetTarget(p->Soldier);
    }
  }
}

// A door its key has unlocked answers to its switches again, although its
// entry stays in the table.
bool DoorInLockTable(std::int32_t door) { return g_LockTable.IsDoorLocked(door); }

void UnlockInLockTable(std::int32_t key, std::int32_t object) { g_LockTable.Unlock(key, object); }

void AlertToShot(const CVector3& at) { AlertSoldiersToGunshot(&at); }

}  // namespace

void FillUnitsControlServices(UnitsServices* services) {
  FillUnitsCameraServices(services);
  services->SplitScreen = SplitScreenOfViewports;
  services->SplitScreenNoEnemies = SplitScreenWithoutEnemies;
  services->LocalPlayerCount = LocalPlayersInPlay;
  services->LocalPlayer = LocalPlayerInPlay;
  services->PlayerControls = ControlsOfPlayer;
  services->ResetPlayerView = ResetViewOfPlayer;
  services->PlayerViewFollows = ViewOfPlayerFollows;
  services->PlayerViewThroughEyes = ViewOfPlayerThroughEyes;
  services->ShakePlayerView = ShakeViewOfPlayer;
  services->PlayerHitMarker = HitMarkerOfPlayer;
  services->PlayerRumble = RumbleOfPlayer;
  services->AttachPlayer = AttachPlayerTo;
  services->ViewsFollowingMoved = ResetBlendOfViewsFollowing;
  services->ViewsWatch = CamerasWatch;
  services->DoorLocked = DoorInLockTable;
  services->UnlockWithKey = UnlockInLockTable;
  services->ShotFired = AlertToShot;
  services->PlayerInputReceived = ReceivePlayerInput;
}
