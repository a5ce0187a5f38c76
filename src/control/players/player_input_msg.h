// The player input message's ends in player control: the view of the
// controlled soldier a client's message is built from, the host's receipt
// of one (read, kept as the slot's last and handed on to steer the soldier)
// and the last message of each slot.  The message itself is the units'
// (units/multiplayer/player_input_message.h).
#pragma once

#include "units/multiplayer/player_input_message.h"

class CBitStream;
class CHLOGrunt;

// Fills the view of a soldier (the control services' SoldierInputView; until
// it is installed each call says "not built yet" and leaves the view zero).
void ReadSoldierInputView(const CHLOGrunt* soldier, SoldierInputView* view);

// Reads one input message after its type and hands it to the soldier of
// `slot` (-1: read and dropped) through the control services'
// ApplyPlayerInput (until it is installed: "not built yet"); false when it
// cannot be read.  The multiplayer layer's player-input hook (the units')
// reaches it as the units services' PlayerInputReceived.
bool ReceivePlayerInput(int slot, CBitStream* stream);
// The last message applied for each slot (tests, the report).
const PlayerInputMsg& LastPlayerInput(int slot);
