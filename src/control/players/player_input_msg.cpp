/*
 * Passes soldier views and received input messages through to handlers installed in the control
 * services, keeping the last message of each slot.
 */
#include "control/players/player_input_msg.h"

#include "control/control_services.h"
#include "foundation/system/not_built_yet.h"
#include "net/bits/bit_stream.h"

namespace {

PlayerInputMsg g_last[8];

}  // namespace

void ReadSoldierInputView(const CHLOGrunt* soldier, SoldierInputView* view) {
  *view = SoldierInputView{};
  const SoldierInputViewFn fill = GetControlServices().SoldierInputView;
  if (fill == nullptr) {
    NotBuiltYet("player input: the soldier's stance, movement and angles (units)");
    return;
  }
  fill(soldier, view);
}

bool ReceivePlayerInput(int slot, CBitStream* stream) {
  PlayerInputMsg m;
  if (!m.Read(*stream)) return false;
  // Checked after the read, so the message's bits leave the stream even when no slot takes it.
  if (slot < 0 || slot >= 8) return true;
  g_last[slot] = m;
  const ApplyPlayerInputFn apply = GetControlServices().ApplyPlayerInput;
  if (apply == nullptr)
    NotBuiltYet("player input: steering a remote soldier (units)");
  else
    apply(slot, m);
  return true;
}

// The mask wraps the index into 0..7, so 8 reads slot 0.
const PlayerInputMsg& LastPlayerInput(int slot) { return g_last[slot & 7]; }
