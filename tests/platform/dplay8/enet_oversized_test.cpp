// The fragments of packets too large for the transport, rewritten in the
// datagram before ENet reads it: each becomes a whole packet of its own
// sequence number and of the same length on the wire, marked as a part of
// an oversized packet; everything else is left as it was.
#include "platform/dplay8/enet_oversized.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "big_endian_bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A fragment command (reliable 8 with the acknowledge flag, unreliable 12)
// of `data` bytes of 0x77, of a packet of `total` bytes.
Bytes Fragment(std::uint8_t command, std::uint32_t sequence, std::uint32_t number, std::uint32_t total,
               std::uint16_t data) {
  Bytes b = {command, 0, 0, 0};
  b[2] = static_cast<std::uint8_t>(sequence >> 8);
  b[3] = static_cast<std::uint8_t>(sequence);
  Big16(b, sequence);  // start sequence number
  Big16(b, data);
  Big32(b, (total + 999) / 1000);
  Big32(b, number);
  Big32(b, total);
  Big32(b, number * 1000);
  b.insert(b.end(), data, 0x77);
  return b;
}

Bytes Reliable(std::uint16_t data) {
  Bytes b = {0x86, 0, 0, 9};
  Big16(b, data);
  b.insert(b.end(), data, 0x33);
  return b;
}

Bytes Datagram(std::initializer_list<Bytes> commands, std::uint16_t peer = 0x8001) {
  Bytes b;
  Big16(b, peer);
  if (peer & 0x8000) Big16(b, 0x1234);  // the sent time
  for (const Bytes& c : commands) b.insert(b.end(), c.begin(), c.end());
  return b;
}

TEST(EnetOversized, AnOversizedPacketsFragmentsBecomeMarkedPacketsOfTheirOwnSequenceAndLength) {
  const Bytes ack = {0x01, 0, 0, 0, 0, 5, 0, 7};
  const Bytes reliableFirst = Fragment(0x88, 40, 0, 10000, 1000);
  const Bytes reliableLater = Fragment(0x88, 41, 1, 10000, 1000);
  const Bytes unreliable = Fragment(0x0C, 42, 3, 20000, 900);
  Bytes datagram = Datagram({ack, reliableFirst, Reliable(5), reliableLater, unreliable});
  const Bytes before = datagram;
  EXPECT_EQ(dplay8::TameOversizedFragments(datagram.data(), datagram.size(), 8192), 3);
  ASSERT_EQ(datagram.size(), before.size());
  // The header, the acknowledgement and the whole packet between: as they were.
  const std::size_t first = 4 + ack.size();
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + first, datagram.begin()));
  const std::size_t between = first + reliableFirst.size();
  EXPECT_TRUE(std::equal(before.begin() + between, before.begin() + between + 11, datagram.begin() + between));
  struct Expect {
    std::size_t at;
    std::uint8_t command;
    std::uint32_t lengthAt, length, markAt;
    std::uint8_t counted;
  } expects[] = {
      {first, 0x86, 4, 1018, 6, 1},                        // reliable, acknowledged, counted
      {between + 11, 0x86, 4, 1018, 6, 0},                 // a later part of the same packet
      {between + 11 + reliableLater.size(), 0x07, 6, 916, 8, 1},  // unreliable
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.at);
    EXPECT_EQ(datagram[e.at], e.command);
    // The sequence numbers stay: the reliable one at 2, the unreliable one at 4.
    EXPECT_EQ(datagram[e.at + 2], before[e.at + 2]);
    EXPECT_EQ(datagram[e.at + 3], before[e.at + 3]);
    if (e.command == 0x07) {
      EXPECT_EQ(datagram[e.at + 4], before[e.at + 4]);
      EXPECT_EQ(datagram[e.at + 5], before[e.at + 5]);
    }
    EXPECT_EQ((datagram[e.at + e.lengthAt] << 8) | datagram[e.at + e.lengthAt + 1], static_cast<int>(e.length));
    EXPECT_EQ(datagram[e.at + e.markAt], dplay8::kOversizedPart);
    EXPECT_EQ(datagram[e.at + e.markAt + 1], e.counted);
  }
  // Taken again, nothing is left to rewrite.
  EXPECT_EQ(dplay8::TameOversizedFragments(datagram.data(), datagram.size(), 8192), 0);
}

TEST(EnetOversized, EverythingElseIsLeftAsItWas) {
  struct Case {
    const char* what;
    Bytes datagram;
  } cases[] = {
      {"a fragment of a packet of the largest size", Datagram({Fragment(0x88, 1, 0, 8192, 1000)})},
      {"a fragment within the limit, no sent time", Datagram({Fragment(0x08, 1, 0, 4000, 1000)}, 0x0001)},
      {"compressed", Datagram({Fragment(0x88, 1, 0, 10000, 1000)}, 0xC001)},
      {"a command past the known ones first", Datagram({Bytes{0x0D, 0, 0, 0}, Fragment(0x88, 1, 0, 10000, 100)})},
      {"a reliable packet claiming more data than there is", Datagram({Reliable(40), Fragment(0x88, 1, 0, 10000, 100)})},
      {"a fragment cut short", [] {
         Bytes d = Datagram({Fragment(0x88, 1, 0, 10000, 100)});
         d.resize(d.size() - 1);
         return d;
       }()},
      {"a fragment's fixed fields cut short", [] {
         Bytes d = Datagram({Fragment(0x88, 1, 0, 10000, 100)});
         d.resize(4 + 20);
         return d;
       }()},
      {"the peer id alone", Bytes{0x00, 0x01}},
      {"one byte", Bytes{0x80}},
  };
  // A reliable packet claiming more than there is (its length's high byte,
  // after the peer id, the sent time and its 4-byte header) hides what follows.
  cases[4].datagram[8] = 0xFF;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes before = c.datagram;
    EXPECT_EQ(dplay8::TameOversizedFragments(c.datagram.data(), c.datagram.size(), 8192), 0);
    EXPECT_EQ(c.datagram, before);
  }
}

}  // namespace
