#include "platform/dplay8/enet_oversized.h"

namespace dplay8 {

namespace {

// ENet's commands (the low 4 bits of a command header's first byte).
enum Command : std::uint8_t {
  kAcknowledge = 1,
  kConnect = 2,
  kVerifyConnect = 3,
  kDisconnect = 4,
  kPing = 5,
  kSendReliable = 6,
  kSendUnreliable = 7,
  kSendFragment = 8,
  kSendUnsequenced = 9,
  kBandwidthLimit = 10,
  kThrottleConfigure = 11,
  kSendUnreliableFragment = 12,
};

constexpr std::uint16_t kSentTimeFlag = 0x8000;
constexpr std::uint16_t kCompressedFlag = 0x4000;

// The fixed size of each command, its 4-byte header included (0: none such).
constexpr std::size_t kCommandSize[13] = {0, 8, 48, 44, 8, 4, 6, 8, 24, 8, 12, 16, 24};

std::uint16_t Big16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Big32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
void PutBig16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}

}  // namespace

int TameOversizedFragments(std::uint8_t* datagram, std::size_t size, std::uint32_t largest) {
  if (datagram == nullptr || size < 2) return 0;
  const std::uint16_t peer = Big16(datagram);
  if ((peer & kCompressedFlag) != 0) return 0;
  std::size_t at = (peer & kSentTimeFlag) != 0 ? 4 : 2;
  int rewritten = 0;
  while (at < size) {
    std::uint8_t* c = datagram + at;
    const std::uint8_t command = c[0] & 0x0F;
    if (command == 0 || command >= sizeof kCommandSize / sizeof kCommandSize[0]) break;
    const std::size_t fixed = kCommandSize[command];
    if (size - at < fixed) break;
    // The data each sending command carries after its fixed fields.
    std::size_t data = 0;
    switch (command) {
      case kSendReliable: data = Big16(c + 4); break;
      case kSendUnreliable:
      case kSendUnsequenced:
      case kSendFragment:
      case kSendUnreliableFragment: data = Big16(c + 6); break;
      default: break;
    }
    if (size - at - fixed < data) break;
    if ((command == kSendFragment || command == kSendUnreliableFragment) && Big32(c + 16) > largest) {
      const bool first = Big32(c + 12) == 0;
      // Fragment: header, start sequence (4), data length (6), count (8),
      // number (12), whole length (16), offset (20), data (24).
      if (command == kSendFragment) {
        // A reliable packet of the fragment's reliable sequence number: its
        // length at 4, its bytes from 6 to the fragment's end.
        c[0] = static_cast<std::uint8_t>((c[0] & 0xF0) | kSendReliable);
        PutBig16(c + 4, static_cast<std::uint32_t>(data + fixed - 6));
        c[6] = kOversizedPart;
        c[7] = first ? 1 : 0;
      } else {
        // An unreliable packet of the fragments' unreliable sequence number
        // (at 4, kept): ENet delivers one of the fragments that share it.
        c[0] = static_cast<std::uint8_t>((c[0] & 0xF0) | kSendUnreliable);
        PutBig16(c + 6, static_cast<std::uint32_t>(data + fixed - 8));
        c[8] = kOversizedPart;
        c[9] = 1;
      }
      ++rewritten;
    }
    at += fixed + data;
  }
  return rewritten;
}

}  // namespace dplay8
