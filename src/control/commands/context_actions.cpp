// The context action of the local player's frame: detection in its fixed
// order (the mission's own code first, then what the soldier stands by),
// and ACTION performing the code found.
#include "control/commands/context_actions.h"

#include <cstdint>

#include "control/bindings/input_action.h"
#include "control/players/local_player.h"
#include "control/popups/inventory_popup.h"
#include "foundation/system/not_built_yet.h"
#include "net/mp_layer.h"
#include "shell/level/mission_plugin.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"

namespace {

constexpr std::uint32_t kEventContextQuery = 38;
constexpr std::uint32_t kEventPluginContextAction = 19;
constexpr int kMovementSpecialA = 4, kMovementSpecialB = 76;

#define LATER(what)                                     \
  do {                                                  \
    static const bool said = (NotBuiltYet(what), true); \
    (void)said;                                         \
  } while (false)

bool Pressed(const CLocalPlayer& p, int action) { return (p.actionStates[action] & ACTION_STATE_PRESSED) != 0; }
bool Down(const CLocalPlayer& p, int action) { return (p.actionStates[action] & ACTION_STATE_DOWN) != 0; }

// The soldiers the player's soldier might give to, take from or treat:
// found each frame, kept for the press.
struct Found {
  CHLOGrunt* partner = nullptr;
  CHLOGrunt* wounded = nullptr;
};

// The detection on foot with nothing else in reach (single player only):
// a wounded soldier to treat, then a squad mate to take from or give to.
int DetectPartners(CHLOGrunt* soldier, Found* found) {
  if (MPIsNetworkGame()) return CONTEXT_NONE;
  if ((found->wounded = soldier->FindHealTarget()) != nullptr) return CONTEXT_TREAT_WOUNDED;
  if ((found->partner = soldier->FindExchangePartner()) != nullptr) {
    // Take when the mate has something to hand over, else give.
    return found->partner->HasUsableItem(true) ? CONTEXT_TAKE_FROM_PARTNER : CONTEXT_GIVE_TO_PARTNER;
  }
  return CONTEXT_NONE;
}

}  // namespace

void CLocalPlayer::ProcessPlayerCommands() {
  contextTarget = nullptr;
  CHLOGrunt* soldier = Soldier;
  if (soldier == nullptr || !IsControllable()) return;
  Found found;
  int code = CONTEXT_NONE;
  if (soldier->movementState == kMovementSpecialA || soldier->movementState == kMovementSpecialB) {
    LATER("context action: the special movement states' action");
  } else {
    // (a) The mission's own code.
    if (MissionPluginBound()) {
      std::int32_t block[2] = {soldier->Id, 0};
      RaiseMissionEvent(kEventContextQuery, block, 2);
      if (block[1] != 0) {
        contextAction = block[1];
        if (Pressed(*this, ACTION)) {
          std::int32_t raised[2] = {soldier->Id, block[1]};
          RaiseMissionEvent(kEventPluginContextAction, raised, 2);
        }
        return;
      }
    }
    if (soldier->vehicle != nullptr) {
      // (c) In a vehicle: leaving it.
      code = DetectWorldContext(this);
    } else if ((soldier->unitFlags & UNITF_INTERACTING) != 0 && soldier->interactionPartner != nullptr) {
      // (d) An interaction runs: stop it.
      code = CONTEXT_STOP_INTERACTION;
    } else {
      // (f), (g), (i) switches, ladders and vehicles in reach, then (j) the
      // squad mates.
      code = DetectWorldContext(this);
      if (code == CONTEXT_NONE) code = DetectPartners(soldier, &found);
    }
  }
  contextAction = code;
  if (!Pressed(*this, ACTION) || code == CONTEXT_NONE) return;
  // A held trigger goes before the action, except for treating.
  if (Down(*this, FIRE) && code != CONTEXT_TREAT_WOUNDED) return;
  switch (code) {
    case CONTEXT_LEAVE_VEHICLE:
    case CONTEXT_OPERATE_SWITCH:
    case CONTEXT_CLIMB_LADDER:
    case CONTEXT_ENTER_VEHICLE:
    case CONTEXT_TAKE_SEAT:
    case CONTEXT_LEAVE_SEAT:
    case CONTEXT_UNLOCK:
      PerformWorldContext(this, code);
      break;
    case CONTEXT_TAKE_FROM_PARTNER:
    case CONTEXT_GIVE_TO_PARTNER:
      giveTakePartner = found.partner;
      ShowGiveTakePopup(this, 1);
      break;
    case CONTEXT_STOP_INTERACTION:
      soldier->SetInteraction(soldier->interactionPartner, CONTEXT_STOP_INTERACTION, 1);
      break;
    case CONTEXT_TREAT_WOUNDED:
      if (found.wounded != nullptr && soldier->itemInHand != nullptr)
        soldier->itemInHand->UseItem(soldier, found.wounded, 1, 0);
      break;
    default:
      break;
  }
}
