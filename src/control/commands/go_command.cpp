// GO: the squad key.  The player's soldier switches his squad's fire at
// will: on for everyone when any mate lacks it, else off for everyone.  The
// mission may forbid it (bit 32 of event 71); single player only.
#include <cstdint>

#include "control/bindings/input_action.h"
#include "control/players/local_player.h"
#include "control/popups/order_popup.h"
#include "net/mp_layer.h"
#include "units/soldier/grunt.h"

namespace {

constexpr std::uint32_t kGoPermissionBit = 32;

}  // namespace

void CLocalPlayer::GoCommand() {
  if (MPIsNetworkGame() || !IsControllable() || OrderPopup != 0) return;
  if (FindOtherLivingSquadMember() == nullptr) return;
  // The mission is asked every frame, as for the order keys.
  const std::uint32_t bits = MissionOrderPermissions(Soldier);
  if ((actionStates[GO] & ACTION_STATE_PRESSED) == 0 || (bits & kGoPermissionBit) == 0) return;
  // Every squad mate counts, whether he follows the player or not.
  Soldier->ToggleSquadFireAtWill(1);
}
