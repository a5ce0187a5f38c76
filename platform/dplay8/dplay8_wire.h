// The stand-in's own packets.  Over the session's ENet connection every
// packet starts with one kind byte.  Joining: the client's connect request
// (its connect data, sent first and reliably); the host's go-ahead (or its
// reject); the client's confirmation; the host's accept, with the client's
// player id (or its reject).  Only the confirmation brings the connection
// before the host's application (INDICATE_CONNECT, and CREATE_PLAYER at
// once when it is let in): a connection that has not confirmed holds no
// player slot.  Then user messages.  Host enumeration is a separate small
// UDP query and answer on the session port, each starting with a magic word.
// Each packet has its writer and its reader side by side; readers refuse
// anything that is not exactly a valid packet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/byte_reader.h"
#include "platform/dplay8/dplay8_types.h"

namespace dplay8_wire {

enum PacketKind : std::uint8_t {
  PACKET_CONNECT = 1,
  PACKET_ACCEPT = 2,
  PACKET_REJECT = 3,
  PACKET_CONFIRM = 4,
  PACKET_DATA = 5,
  PACKET_BUNDLE = 6,
  PACKET_PROCEED = 7,  // the host took the connect data: confirm (no bytes follow)
};

constexpr std::uint32_t kConnectMagic = 0x43444248;  // "HBDC"
constexpr std::uint32_t kQueryMagic = 0x51454248;    // "HBEQ"
constexpr std::uint32_t kAnswerMagic = 0x41454248;   // "HBEA"
constexpr std::uint8_t kVersion = 1;
constexpr std::uint32_t kMaxConnectData = 1024;
constexpr std::uint32_t kMaxSessionName = 64;  // UTF-16 code units

void WriteGuid(ByteWriter& out, const GUID& g);
GUID ReadGuid(ByteReader& in);

struct ConnectRequest {
  GUID application{};
  GUID instance{};
  std::vector<std::uint8_t> data;
  void Write(ByteWriter& out) const;
  // The bytes after the kind byte.
  bool Read(ByteReader& in);
};

struct Accept {
  DPNID player = 0;      // the joining client's player id
  DPNID hostPlayer = 0;  // the host's own player, the sender of what the host sends
  void Write(ByteWriter& out) const;
  bool Read(ByteReader& in);
};

struct Reject {
  HRESULT result = 0;
  void Write(ByteWriter& out) const;
  bool Read(ByteReader& in);
};

struct EnumQuery {
  GUID application{};
  std::uint32_t sendTime = 0;
  void Write(ByteWriter& out) const;
  bool Read(ByteReader& in);
};

struct EnumAnswer {
  GUID application{};
  std::uint32_t echoedTime = 0;
  GUID instance{};
  std::uint32_t flags = 0;
  std::uint32_t maxPlayers = 0;
  std::uint32_t currentPlayers = 0;
  std::u16string sessionName;
  std::vector<std::uint8_t> responseData;  // at most DPN_MAX_ENUM_RESPONSE_SIZE
  void Write(ByteWriter& out) const;
  bool Read(ByteReader& in);
};

// Several user messages in one packet (a client's burst of sends to the
// host: one reliable command and one acknowledgement for all of them).
// After the kind byte, for each message: its size (1 to
// DPN_MAX_USER_MESSAGE_SIZE) and its bytes, to the packet's end.  A size
// below 128 is one byte; a larger one two: its low seven bits with bit 7
// set, then the rest (never 0: each size has exactly one form).
struct Bundle {
  // Views into the packet read.
  struct Part {
    const std::uint8_t* bytes;
    std::size_t size;
  };
  std::vector<Part> parts;
  // The whole packet or nothing: false (no part kept) for no message, a
  // size out of range or past the end.
  bool Read(ByteReader& in);
};
// Appends one message to a bundle being written (its kind byte first).
void WriteBundlePart(ByteWriter& out, const std::uint8_t* bytes, std::size_t size);
// The same into memory with room for BundlePartBytes(size) at `out`;
// answers the end of what was written.
std::uint8_t* WriteBundlePart(std::uint8_t* out, const std::uint8_t* bytes, std::size_t size);
// The bytes a message of `size` takes in a bundle, its size included.
std::size_t BundlePartBytes(std::size_t size);

}  // namespace dplay8_wire
