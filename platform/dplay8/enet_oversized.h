// Packets larger than the transport takes, made harmless before ENet reads
// them.  ENet refuses a fragment of a packet whose whole length is over the
// host's largest packet without acknowledging it and drops the rest of the
// datagram with it: the sender resends it for ever, and a reliable one holds
// back every later reliable packet of that peer's channel until the peer
// times out, with nothing said.  Here each such fragment of a received
// datagram is rewritten in place, before ENet reads the datagram, into one
// whole packet of the same sequence number (reliable stays reliable) that
// ENet takes, acknowledges and delivers in turn, and whose first byte says
// "part of an oversized packet": the stand-in drops those with one counted
// line for each packet, and the channel goes on.
//
// ENet's datagram, as ENet 1.3 writes it with no checksum and no
// compression: a 2-byte big-endian peer id whose top bits are flags (0x8000
// a 2-byte sent time follows), then commands, each a 4-byte header (the
// command in the low 4 bits of its first byte) and its fixed fields, the
// sending commands followed by their data.  A datagram the walk cannot read
// to the end is left as it is from the first command it cannot read (ENet
// judges those itself).  Network thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dplay8 {

// The first byte of a packet made from a fragment of an oversized packet;
// the second is 1 in the one packet of each oversized packet that is to be
// counted (the first fragment of a reliable one; the one an unreliable one
// delivers), else 0.
inline constexpr std::uint8_t kOversizedPart = 0xFE;

// Rewrites the fragments of packets whose whole length is over `largest`
// in the datagram (see above); the number of fragments rewritten.
int TameOversizedFragments(std::uint8_t* datagram, std::size_t size, std::uint32_t largest);

}  // namespace dplay8
