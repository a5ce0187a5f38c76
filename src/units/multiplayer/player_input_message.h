// The player input message (game message type 25): how a client's player
// steers its soldier, sent to the host in each input step in which something
// changed.  Fields and widths on the wire:
//   unit id (8), control bits (12), stance (5), movement state (8),
//   yaw (13 bits, tenths of a degree), three rotation angles (10 bits each,
//   tenths of a degree), aiming flag (1).
// Angles are held inside their field's range before packing (yaw
// -409.6..409.5, rotations -51.2..51.1 degrees), so a large angle arrives as
// the nearest one the field can carry instead of wrapping round.  Player
// control builds and sends it (control/players/player_input_msg.h); the
// host's copy of the soldier is steered by it.
#pragma once

#include <cstdint>

#include "net/messages/net_message.h"
#include "units/soldier/player_input_bits.h"

class CBitStream;

class PlayerInputMsg : public CNetMessage {
 public:
  static constexpr std::uint32_t kBits = 6 + 8 + 12 + 5 + 8 + 13 + 3 * 10 + 1;

  // Writes the framing (flag 0, type 25) and the fields; false when the
  // stream is busy or full.
  bool Write(CBitStream& stream) override;
  // Reads the fields after the type; false when the data is cut short.
  bool Read(CBitStream& stream) override;
  // Every field equal (integers exactly, angles by equality).
  bool SameAs(const PlayerInputMsg& other) const;

  std::uint32_t unitId = 0;
  std::uint32_t controlBits = 0;
  std::uint32_t stance = 0;
  std::uint32_t movementState = 0;
  float yaw = 0;
  float rotation[3] = {0, 0, 0};
  std::uint32_t flag = 0;
};

// What the input message reads of the controlled soldier.
struct SoldierInputView {
  std::uint32_t unitId = 0;
  std::uint32_t stance = 0;
  std::uint32_t movementState = 0;
  float yaw = 0;
  float rotation[3] = {0, 0, 0};
  bool aiming = false;           // the aiming-state query answers 1
  bool holdsAimableWeapon = false;
};
