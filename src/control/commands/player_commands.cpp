// The local player's context action: each frame the soldier's surroundings
// decide what the ACTION command would do (leave or board a vehicle, throw
// a switch, climb a ladder, or an action the mission plug-in names), and an
// ACTION press does it.  The codes are the record's contextAction word; the
// context prompt draws the text of the code.
#include <cstdint>

#include "control/bindings/input_action.h"
#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "foundation/system/not_built_yet.h"
#include "shell/level/mission_plugin.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/routes/repulsion.h"
#include "world/switches/switch_table.h"

namespace {

// Mission events of the context action.
constexpr std::uint32_t kEventContextQuery = 38;
constexpr std::uint32_t kEventContextAction = 19;
// Movement events and states of the soldier.
constexpr int kMoveSwitchUse = 43;
constexpr int kSpecialStates[2] = {4, 76};
// A vehicle of this propulsion is a fixed gun: its seats are manned, never
// driven, and its leave and enter prompts are their own.
constexpr int kFixedGunPropulsion = 11;

void Later(const char* what) { NotBuiltYet(what); }

}  // namespace

int CLocalPlayer::DetectContextAction(bool* fromPlugin) {
  CHLOGrunt* s = Soldier;
  if (fromPlugin != nullptr) *fromPlugin = false;
  contextSwitch = nullptr;
  contextLadder[0] = -1;
  contextSeat = -1;
  contextRole = CREW_NOT_ABOARD;
  // A special movement state offers its own action.
  for (int state : kSpecialStates)
    if (s->movementState == state) {
      static const bool said = (Later("the soldier's special-state action (context 2)"), true);
      (void)said;
      return 0;
    }
  // (a) The mission plug-in may name an action of its own.
  if (MissionPluginBound()) {
    std::int32_t block[2] = {s->Id, 0};
    RaiseMissionEvent(kEventContextQuery, block, 2);
    if (block[1] != 0) {
      if (fromPlugin != nullptr) *fromPlugin = true;
      return block[1];
    }
  }
  // (c) Aboard: leave the vehicle.
  if (s->vehicle != nullptr) return s->vehicle->Propulsion() == kFixedGunPropulsion ? 13 : 4;
  // (d) Already interacting: stop it.
  if (s->interactionPartner != nullptr) return 22;
  // (f) A switch in reach.
  if (CSwitch* sw = s->FindUsableSwitch()) {
    contextSwitch = sw;
    return 5;
  }
  // (g) A ladder end in reach.
  LadderEnd end;
  if (s->CanClimbLadder(&end, false)) {
    contextLadder[0] = end.Ladder;
    contextLadder[1] = end.End;
    return 6;
  }
  // (i) A vehicle to board.
  int role = CREW_NOT_ABOARD, seat = -1;
  if (CHLOVehicle* v = s->FindVehicleToBoard(&role, &seat)) {
    contextTarget = v;
    contextRole = role;
    contextSeat = seat;
    return v->Propulsion() == kFixedGunPropulsion ? 12 : 7;
  }
  static const bool said =
      (Later("context detection: heavy weapon, partner, exchange, locks, treating, radio, set-up (codes 3, 8-10, "
             "14-17, 20, 21, 23)"),
       true);
  (void)said;
  return 0;
}

void CLocalPlayer::PerformContextAction(int code) {
  CHLOGrunt* s = Soldier;
  switch (code) {
    case 4:
    case 13:
      // Out of the vehicle; the camera goes back to the soldier on foot.
      if (s->ExitVehicle(true, false) > 0 && camera != nullptr) camera->SetTarget(s);
      return;
    case 5: {
      auto* sw = static_cast<CSwitch*>(contextSwitch);
      if (sw == nullptr) return;
      CVector3 at, rotation;
      sw->GetPosition(&at);
      sw->GetRotation(&rotation);
      s->RequestStateAt(kMoveSwitchUse, at, rotation);
      return;
    }
    case 6: {
      LadderEnd end;
      end.Ladder = contextLadder[0];
      end.End = contextLadder[1];
      if (end.Ladder >= 0) s->ClimbLadder(end);
      return;
    }
    case 7:
    case 12: {
      // In at the seat found; the camera follows the soldier's vehicle.
      CHLOVehicle* v = AsVehicle(contextTarget);
      if (v != nullptr && s->EnterVehicle(v, contextRole, contextSeat, false) > 0 && camera != nullptr)
        camera->SetTarget(s);
      return;
    }
    case 11:
    case 15:
    case 16:
    case 18:
    case 24:
      return;  // prompts only
    default: {
      static const bool said = (Later("context actions 2, 3, 8-10, 14, 17, 19-23 of the local player"), true);
      (void)said;
      return;
    }
  }
}

void CLocalPlayer::ProcessPlayerCommands() {
  contextTarget = nullptr;
  if (!IsControllable() || Soldier->health <= 0.0f) {
    contextAction = 0;
    return;
  }
  bool fromPlugin = false;
  contextAction = DetectContextAction(&fromPlugin);
  if (contextAction == 0 || !(actionStates[ACTION] & ACTION_STATE_PRESSED)) return;
  if (fromPlugin) {
    // The mission's own action: it hears of the press, and nothing else is done.
    std::int32_t block[2] = {Soldier->Id, contextAction};
    RaiseMissionEvent(kEventContextAction, block, 2);
    return;
  }
  // The fire input goes first: FIRE pressed with a lock's key action, or held
  // with any action but treating the wounded.
  const std::uint32_t fire = actionStates[FIRE];
  if ((contextAction == 14 && (fire & ACTION_STATE_PRESSED)) || (contextAction != 23 && (fire & ACTION_STATE_DOWN)))
    return;
  PerformContextAction(contextAction);
}
