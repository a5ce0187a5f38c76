// GO: the player sends his squad to the point he looks at.  The mates that
// follow him go, or, when none follows, every other living member of the
// squad; each is routed there as the advance order of the order pop-up
// routes one mate.  The mission may forbid it (bit 32 of event 71).
#include <cstdint>
#include <vector>

#include "control/bindings/input_action.h"
#include "control/players/local_player.h"
#include "control/popups/order_popup.h"
#include "net/mp_layer.h"
#include "units/soldier/grunt.h"
#include "units/soldier/squad_order.h"

namespace {

constexpr std::uint32_t kGoPermissionBit = 32;

}  // namespace

std::vector<CHLOGrunt*> CLocalPlayer::GoCommandMembers() const {
  std::vector<CHLOGrunt*> followers, others;
  if (Soldier == nullptr) return followers;
  for (CHLOGrunt* s : SquadSoldiers()) {
    if (s == Soldier || s->health <= 0.0f || SquadPositionOf(s) >= 4) continue;
    (s->leader == Soldier ? followers : others).push_back(s);
  }
  return followers.empty() ? others : followers;
}

void CLocalPlayer::GoCommand() {
  if (MPIsNetworkGame() || !IsControllable() || OrderPopup != 0) return;
  if (FindOtherLivingSquadMember() == nullptr) return;
  // The mission is asked every frame, as for the order keys.
  const std::uint32_t bits = MissionOrderPermissions(Soldier);
  if ((actionStates[GO] & ACTION_STATE_PRESSED) == 0 || (bits & kGoPermissionBit) == 0) return;
  orderTargetPoint = aimHitPoint;
  for (CHLOGrunt* member : GoCommandMembers()) OrderAdvanceTo(member);
}
