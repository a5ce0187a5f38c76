// The context action's cases of the world about the soldier: leaving the
// vehicle it sits in, operating a switch, climbing a ladder, boarding a
// vehicle.
#include "control/commands/context_actions.h"
#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "units/door/door.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/cameras/movie_camera.h"
#include "world/routes/repulsion.h"
#include "world/switches/switch_table.h"

namespace {

constexpr int kMoveSwitchUse = 43;
// A vehicle of this propulsion is a fixed gun: its seats are manned, never
// driven, and its leave and enter prompts are their own.
constexpr int kFixedGunPropulsion = 11;

}  // namespace

int DetectWorldContext(CLocalPlayer* player) {
  CHLOGrunt* s = player->Soldier;
  player->contextSwitch = nullptr;
  player->contextLadder[0] = -1;
  player->contextSeat = -1;
  player->contextRole = CREW_NOT_ABOARD;
  if (s == nullptr) return CONTEXT_NONE;
  // (c) Aboard: leave the vehicle.
  if (s->vehicle != nullptr)
    return s->vehicle->Propulsion() == kFixedGunPropulsion ? CONTEXT_LEAVE_SEAT : CONTEXT_LEAVE_VEHICLE;
  // (f) A switch in reach.
  if (CSwitch* sw = s->FindUsableSwitch()) {
    player->contextSwitch = sw;
    return CONTEXT_OPERATE_SWITCH;
  }
  // (g) A ladder end in reach.
  LadderEnd end;
  if (s->CanClimbLadder(&end, false)) {
    player->contextLadder[0] = end.Ladder;
    player->contextLadder[1] = end.End;
    return CONTEXT_CLIMB_LADDER;
  }
  // (i) A locked door, or a vehicle to board (locked or with the seat it offers).
  if (CHLODoor* door = s->FindNearbyDoor()) {
    const int locked = DetectLockContext(player, door);
    if (locked != CONTEXT_NONE) return locked;
  }
  int role = CREW_NOT_ABOARD, seat = -1;
  if (CHLOVehicle* v = s->FindVehicleToBoard(&role, &seat)) {
    const int locked = DetectLockContext(player, v);
    if (locked != CONTEXT_NONE) return locked;
    player->contextTarget = v;
    player->contextRole = role;
    player->contextSeat = seat;
    return v->Propulsion() == kFixedGunPropulsion ? CONTEXT_TAKE_SEAT : CONTEXT_ENTER_VEHICLE;
  }
  return CONTEXT_NONE;
}

bool PerformWorldContext(CLocalPlayer* player, int code) {
  CHLOGrunt* s = player->Soldier;
  if (s == nullptr) return false;
  switch (code) {
    case CONTEXT_LEAVE_VEHICLE:
    case CONTEXT_LEAVE_SEAT:
      // Out of the vehicle; the camera goes back to the soldier on foot.
      player->ResetCamera();
      if (s->ExitVehicle(true, false) <= 0) return false;
      if (player->camera != nullptr) player->camera->SetTarget(s);
      return true;
    case CONTEXT_OPERATE_SWITCH: {
      auto* sw = static_cast<CSwitch*>(player->contextSwitch);
      if (sw == nullptr) return false;
      CVector3 at, rotation;
      sw->GetPosition(&at);
      sw->GetRotation(&rotation);
      if (s->RequestStateAt(kMoveSwitchUse, at, rotation) == 0) return false;
      // A switch that names a movie camera starts it in the player's view.
      if (sw->LinkValue != -1 && g_MovieCamera != nullptr && sw->LinkValue < kMaxMovieCameras &&
          g_MovieCamera->IsUsed(sw->LinkValue))
        g_MovieCamera->StartCamera(player->hudSlot, sw->LinkValue);
      return true;
    }
    case CONTEXT_CLIMB_LADDER: {
      LadderEnd end;
      end.Ladder = player->contextLadder[0];
      end.End = player->contextLadder[1];
      return end.Ladder >= 0 && s->ClimbLadder(end) != 0;
    }
    case CONTEXT_ENTER_VEHICLE:
    case CONTEXT_TAKE_SEAT: {
      // In at the seat found; the camera follows the soldier into its vehicle.
      CHLOVehicle* v = AsVehicle(player->contextTarget);
      if (v == nullptr || s->EnterVehicle(v, player->contextRole, player->contextSeat, false) <= 0) return false;
      if (player->camera != nullptr) player->camera->SetTarget(s);
      return true;
    }
    default: return false;
  }
}
