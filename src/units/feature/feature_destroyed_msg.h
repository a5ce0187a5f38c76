// The network message of a feature's destruction (game message type 28):
// the host tells every client which feature was destroyed, by its index in
// the replication list of features, and whether it exploded.  Bits: the
// system flag (1, 0), the type (5, 28), the feature's index (8), exploded
// (1).  Main thread only.
#pragma once

#include <cstdint>

#include "net/messages/net_message.h"

inline constexpr std::uint32_t kFeatureDestroyedMessage = 28;
// The replication list that holds the features (their object kind).
inline constexpr int kFeatureReplicationList = 2;

class FeatureDestroyedMsg : public CNetMessage {
 public:
  // The framing and both fields; false when the index does not fit 8 bits
  // or the stream refuses the bits.
  bool Write(CBitStream& stream) override;
  // The index and the flag after the type; false when the stream ends first.
  bool Read(CBitStream& stream) override;

  std::int32_t featureIndex = -1;
  std::uint32_t exploded = 0;
};

// A client applies a received message: the feature of that index is
// destroyed as the host's was (damage of its health + 1, no attacker).
// False, with nothing changed, when the index names no feature or the
// feature is already destroyed.
bool ApplyFeatureDestroyed(const FeatureDestroyedMsg& message);
