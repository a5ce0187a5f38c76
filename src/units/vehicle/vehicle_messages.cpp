/*
 * Converts the two vehicle messages between their fields and the bit stream, and hands a received
 * one to the vehicle it names. Each Write puts the flag bit and type in front itself, while the
 * Read functions expect those to be consumed already, so the fields after them must keep the same
 * order and widths on both sides. Floats go through SignedField, which rounds and clamps;
 * AsReceived repeats that conversion without a stream, so that a sender can compare what would
 * arrive.
 */
#include "units/vehicle/vehicle_messages.h"

#include <algorithm>
#include <cmath>

#include "net/bits/bit_stream.h"
#include "net/mp_layer.h"
#include "units/vehicle/vehicle.h"

namespace {

// A value as a signed whole number of n bits, clamped to the field.
std::uint32_t SignedField(float value, int bits) {
  const double most = std::ldexp(1.0, bits - 1) - 1.0;
  // NaN and infinities become 0. The clamp comes before the cast because converting an
  // out-of-range double to an integer is undefined; 13 bits hold -4096 to 4095.
  double v = std::isfinite(value) ? std::nearbyint(static_cast<double>(value)) : 0.0;
  v = std::clamp(v, -most - 1.0, most);
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) & ((1u << bits) - 1u);
}

// A field of n bits read back as a signed whole number.
std::int32_t ToSigned(std::uint32_t field, int bits) {
  // Flipping the sign bit and then subtracting it extends the sign: in 13 bits, 8191 ^ 4096 is
  // 4095, and less 4096 that is -1.
  const std::uint32_t sign = 1u << (bits - 1);
  return static_cast<std::int32_t>(field ^ sign) - static_cast<std::int32_t>(sign);
}

}  // namespace

std::uint32_t VehicleDamageMsg::EncodeDamage(float amount) {
  // Written as a negation so that NaN gives 0 too.
  if (!(amount > 0.0f)) return 0;
  const double rounded = std::nearbyint(static_cast<double>(amount));
  return rounded >= kMostSentDamage ? kMostSentDamage : static_cast<std::uint32_t>(rounded);
}

bool VehicleDamageMsg::Write(CBitStream& s) {
  if (!s.Begin(CBitStream::MODE_WRITE)) return false;
  bool ok = s.WriteBits(0, 1) && s.WriteBits(GMT_VEHICLE_STATE, 5) && s.WriteBits(vehicle & 0xFF, 8) &&
            s.WriteBits(kind & 0xFF, 8);
  if (kind == kVehicleDamageKind)
    ok = ok && s.WriteBits(std::min(damage, kMostSentDamage), 10);
  else if (kind == kVehicleDestroyedKind)
    ok = ok && s.WriteBits(std::min(attackerSlot, kNoAttackerSlot), 4);
  else
    ok = false;
  // End comes first in the test, so it runs even after a failed write.
  return s.End() && ok;
}

bool VehicleDamageMsg::Read(CBitStream& s) {
  if (!s.ReadBits(&vehicle, 8) || !s.ReadBits(&kind, 8)) return false;
  if (kind == kVehicleDamageKind) return s.ReadBits(&damage, 10);
  if (kind == kVehicleDestroyedKind) return s.ReadBits(&attackerSlot, 4);
  return false;
}

bool VehicleStateMsg::Write(CBitStream& s) {
  if (!s.Begin(CBitStream::MODE_WRITE)) return false;
  bool ok = s.WriteBits(0, 1) && s.WriteBits(GMT_VEHICLE_STATE2, 5) && s.WriteBits(kind & 3, 2) &&
            s.WriteBits(vehicle & 0xFF, 8);
  for (float p : position) ok = ok && s.WriteBits(SignedField(p, 17), 17);
  // One decimal survives: 12.34 goes as 123 and reads back as 12.3.
  for (float v : values) ok = ok && s.WriteBits(SignedField(v * 10.0f, 13), 13);
  return s.End() && ok;
}

bool VehicleStateMsg::Read(CBitStream& s) {
  if (!s.ReadBits(&kind, 2) || !s.ReadBits(&vehicle, 8)) return false;
  for (float& p : position) {
    std::int32_t v = 0;
    if (!s.ReadSignedBits(&v, 17)) return false;
    p = static_cast<float>(v);
  }
  for (float& f : values) {
    std::int32_t v = 0;
    if (!s.ReadSignedBits(&v, 13)) return false;
    f = static_cast<float>(v) / 10.0f;
  }
  return true;
}

VehicleStateMsg VehicleStateMsg::AsReceived() const {
  VehicleStateMsg m = *this;
  m.kind &= 3;
  m.vehicle &= 0xFF;
  for (float& p : m.position) p = static_cast<float>(ToSigned(SignedField(p, 17), 17));
  for (float& v : m.values) v = static_cast<float>(ToSigned(SignedField(v * 10.0f, 13), 13)) / 10.0f;
  return m;
}

// Exact comparison suits messages that went through AsReceived, where 12.34 and 12.31 have both
// become 12.3.
bool VehicleStateMsg::SameAs(const VehicleStateMsg& other) const {
  if (kind != other.kind || vehicle != other.vehicle) return false;
  for (int i = 0; i < 3; ++i)
    if (position[i] != other.position[i]) return false;
  for (int i = 0; i < 4; ++i)
    if (values[i] != other.values[i]) return false;
  return true;
}

bool ReceiveVehicleMessage(std::uint32_t type, CBitStream& stream) {
  if (type == GMT_VEHICLE_STATE2) {
    VehicleStateMsg message;
    // Read before the session checks, so an ignored message is still taken off the stream.
    if (!message.Read(stream)) return false;
    if (!MPIsClient() || MPGetSessionState() != MPS_PLAYING) return true;
    if (CHLOVehicle* vehicle = VehicleOfNetworkId(message.vehicle)) vehicle->ApplyState(message);
    return true;
  }
  if (type != GMT_VEHICLE_STATE) return false;
  VehicleDamageMsg message;
  if (!message.Read(stream)) return false;
  // Only the host decides damage: a client's word is not taken.
  if (!MPIsClient() || MPGetSessionState() != MPS_PLAYING) return true;
  if (CHLOVehicle* vehicle = VehicleOfNetworkId(message.vehicle)) vehicle->OnDamageMessage(message);
  return true;
}
