// The vehicle's two network messages.  Both begin with the game-message
// framing (bit 0, then the 5-bit type).
//
// VehicleDamageMsg (type 29): vehicle network id (8), kind (8: 1 damage,
// 2 destroyed), then for kind 1 the damage as a whole number (10 bits,
// 0..1023) and for kind 2 the player slot of the attacker (4 bits, 15 none).
// A damage that does not fit in 10 bits is sent as 1023; a hit that destroys
// the vehicle is sent as kind 2, so a large amount never arrives wrapped.
//
// VehicleStateMsg (type 30): kind (2), vehicle network id (8), the position
// as three signed 17-bit whole numbers, four further values as signed 13-bit
// numbers of the value x 10.  Values outside those widths are clamped to the
// widest the field holds.  The host sends kind 1, the vehicle's state: the
// four values are its heading (degrees, 0..360), throttle (-1..1), vehicle
// state (a whole number) and speed (metres a second).
//
// A vehicle's network id is its index in the vehicles' replication list
// (list 0, the same on every machine), never its object id.  Main thread
// only.
#pragma once

#include <cstdint>

#include "net/messages/net_message.h"

inline constexpr std::uint32_t kVehicleDamageKind = 1;
inline constexpr std::uint32_t kVehicleDestroyedKind = 2;
inline constexpr std::uint32_t kNoAttackerSlot = 15;
inline constexpr std::uint32_t kMostSentDamage = 1023;

// The state message's kind and the meaning of its four values.
inline constexpr std::uint32_t kVehicleStateKind = 1;
enum VehicleStateValue : int {
  kVehicleStateHeading = 0,
  kVehicleStateThrottle = 1,
  kVehicleStateState = 2,
  kVehicleStateSpeed = 3,
};
// The speed travels in metres a second (world units are centimetres).
inline constexpr float kVehicleStateSpeedUnit = 100.0f;

class VehicleDamageMsg : public CNetMessage {
 public:
  bool Write(CBitStream& stream) override;
  // The fields after the type; false when cut short or the kind is unknown.
  bool Read(CBitStream& stream) override;

  // The damage as it travels: rounded, 0..1023.
  static std::uint32_t EncodeDamage(float amount);

  std::uint32_t vehicle = 0;
  std::uint32_t kind = kVehicleDamageKind;
  std::uint32_t damage = 0;
  std::uint32_t attackerSlot = kNoAttackerSlot;
};

class VehicleStateMsg : public CNetMessage {
 public:
  bool Write(CBitStream& stream) override;
  bool Read(CBitStream& stream) override;
  // The message as a receiver reads it back (every field at its width).
  VehicleStateMsg AsReceived() const;
  // Every field equal.
  bool SameAs(const VehicleStateMsg& other) const;

  std::uint32_t kind = 0;
  std::uint32_t vehicle = 0;
  float position[3] = {};
  float values[4] = {};
};

class CHLOVehicle;
// The vehicle of a network id (null: none has it).
CHLOVehicle* VehicleOfNetworkId(std::uint32_t id);

// Reads a vehicle message whose framing (flag and type) has been read and
// hands it to the vehicle of its network id.  Only the host sends them: a
// client applies them while the network game plays (state 7); the host
// reads and ignores them.  False when the stream cannot be read; a message
// naming no vehicle is read and ignored (true).
bool ReceiveVehicleMessage(std::uint32_t type, CBitStream& stream);
