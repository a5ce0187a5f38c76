/*
 * Packs a player's steering into a bit stream and reads it back in the same field order, so Write
 * and Read must change together.
 */
#include "units/multiplayer/player_input_message.h"

#include <algorithm>
#include <cmath>

#include "net/bits/bit_stream.h"

namespace {

// An angle in tenths of a degree (truncated toward zero), held inside what
// a signed field of `bits` carries, in the field's two's complement.
std::uint32_t Tenths(float degrees, std::uint32_t bits) {
  const double high = static_cast<double>((1 << (bits - 1)) - 1);
  const double low = -static_cast<double>(1 << (bits - 1));
  double tenths = std::trunc(static_cast<double>(degrees) * 10.0);
  // NaN passes through clamp unchanged, and casting it to an integer is undefined, so it becomes 0
  // first.
  if (!(tenths == tenths)) tenths = 0.0;  // not a number
  const auto value = static_cast<std::int32_t>(std::clamp(tenths, low, high));
  // Masking keeps the low bits of a negative value: -1.0 degrees in 13 bits is -10, stored as
  // 8182.
  return static_cast<std::uint32_t>(value) & ((1u << bits) - 1u);
}

}  // namespace

bool PlayerInputMsg::Write(CBitStream& s) {
  if (!s.Begin(CBitStream::MODE_WRITE)) return false;
  bool ok = s.WriteBits(0, 1) && s.WriteBits(GMT_PLAYER_INPUT, 5) && s.WriteBits(unitId, 8) &&
            s.WriteBits(controlBits, 12) && s.WriteBits(stance, 5) && s.WriteBits(movementState, 8) &&
            s.WriteBits(Tenths(yaw, 13), 13);
  for (float r : rotation) ok = ok && s.WriteBits(Tenths(r, 10), 10);
  // Any flag value other than 1 is sent as 0.
  ok = ok && s.WriteBits(flag == 1 ? 1 : 0, 1);
  // End runs even after a failed write, so the stream is closed either way.
  return s.End() && ok;
}

bool PlayerInputMsg::Read(CBitStream& s) {
  bool ok = s.ReadBits(&unitId, 8) && s.ReadBits(&controlBits, 12) && s.ReadBits(&stance, 5) &&
            s.ReadBits(&movementState, 8) && s.ReadScaledFloat(&yaw, 13, 10);
  for (float& r : rotation) ok = ok && s.ReadScaledFloat(&r, 10, 10);
  return ok && s.ReadBits(&flag, 1);
}

bool PlayerInputMsg::SameAs(const PlayerInputMsg& o) const {
  // Angles compare unrounded: yaws 10.01 and 10.04 differ here, though both pack as 100 tenths.
  return unitId == o.unitId && controlBits == o.controlBits && stance == o.stance &&
         movementState == o.movementState && yaw == o.yaw && rotation[0] == o.rotation[0] &&
         rotation[1] == o.rotation[1] && rotation[2] == o.rotation[2] && flag == o.flag;
}
