// The transport's datagram packing.  A host packs each datagram it sends
// with ENet's range coder when the datagram is small and the packed form is
// shorter: the session's steady traffic (a flush's player inputs, clock
// messages, acknowledgements) runs in datagrams of a few dozen bytes whose
// messages repeat much of the ones before and whose headers are a large
// share, and packing one costs little.  A larger datagram goes as it is:
// there the headers are a small share, and the coder's time (paid on both
// sides) would hold up every message in it.  Every host reads packed
// datagrams.  Network thread only, as the host itself.
#pragma once

#include <enet/enet.h>

#include <cstddef>

namespace dplay8 {

// Datagrams of at most this many bytes after ENet's header are packed.
inline constexpr std::size_t kPackedDatagramLimit = 128;

// Sets the host's packing; false when the coder could not be made (the
// host is left without one).
bool UsePacking(ENetHost* host);

// For the host's intercept: a received datagram (the host's receivedData)
// that the sender packed is opened into ENet's own buffer for that, with its
// packed flag cleared, and becomes the received datagram (ENet then reads it
// as any other; checks made on the datagram before ENet reads it see its
// commands).  True for a datagram that was not packed (left as it is) or
// that opened; false when it does not open (ENet drops it).
bool OpenPackedDatagram(ENetHost* host);

}  // namespace dplay8
