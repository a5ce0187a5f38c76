// A host under hostile traffic from raw peers and raw UDP sockets on
// 127.0.0.1: each bad datagram, packet or connection is dropped with a
// counted line, the host keeps its players, its queues stay within their
// pools, and the honest client's messages still arrive.
#include <gtest/gtest.h>
#include <chrono>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "net_fixture.h"
#include "net/transport/dp8_server_wrapper.h"
#include "platform/dplay8/com.h"
#include "platform/dplay8/dplay8_counters.h"
#include "platform/dplay8/raw_test_peer.h"

namespace {

class HostileTrafficTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(CoInitializeEx(nullptr, COINIT_MULTITHREADED), 0);
    RegisterGameCallbacks();
    Game().Clear();
    DPlay8ClearDrops();
    DPlay8SetHandshakeTimeout(500);
    // A vanished peer is dropped after this; long enough that the honest
    // client's own upkeep, starved on a loaded machine while the flood is
    // sent (the thread sanitizer's copy on two cores), never reaches it.
    DPlay8SetPeerTimeout(3000);
    port_ = DPlay8FindFreePort();
    ASSERT_NE(port_, 0);
    host_ = std::make_unique<CNetSession>(&kNetTestApplication);
    ASSERT_EQ(host_->Start(port_), 0);
    ASSERT_EQ(host_->Host("Hostile", nullptr, 0, 8, 0), 0);
    honest_ = std::make_unique<CNetSession>(&kNetTestApplication);
    ASSERT_EQ(honest_->Start(port_), 0);
    const std::string text = "127.0.0.1:" + std::to_string(port_);
    ASSERT_EQ(honest_->EnumHosts(text.c_str(), 4), 0);
    ASSERT_TRUE(PumpUntil({honest_.get(), host_.get()}, [&] { return honest_->GetHostCount() > 0; }));
    ASSERT_EQ(honest_->Connect(0), 0);
    ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] { return Game().Size(Game().created) == 2; }));
  }
  void TearDown() override {
    honest_->Stop();
    host_->Stop();
    EXPECT_EQ(DPlay8OutstandingBuffers(), 0u);
    honest_.reset();
    host_.reset();
    DPlay8SetHandshakeTimeout(0);
    DPlay8SetPeerTimeout(0);
    ClearNetCallbacks();
    CoUninitialize();
  }

  // A raw peer admitted as a player (its player created at the host).
  std::unique_ptr<DPlay8RawPeer> AdmittedRawPeer() {
    auto peer = std::make_unique<DPlay8RawPeer>();
    const std::size_t before = Game().Size(Game().created);
    EXPECT_NE(peer->Join(port_, kNetTestApplication, std::vector<std::uint8_t>(140, 0), 10000), 0u);
    peer->Service(1);
    EXPECT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] {
      peer->Service(0);
      return Game().Size(Game().created) == before + 1;
    }));
    return peer;
  }

  // Lets the tail of a flood still on its way (in the sockets, or in the
  // transport's queues on a busy machine) reach the host before the honest
  // client speaks: its messages must not meet a queue the flood fills.
  // Pumps until half a second passes in which the host's object receives no
  // more than the connections' own upkeep (their pings and acknowledgements,
  // a few datagrams; the flood brings thousands a second).
  void LetTheFloodArrive(DPlay8RawPeer* peer) {
    constexpr std::uint64_t kUpkeepDatagrams = 20;
    IUnknown* server = host_->GetServer()->GetWrapper()->GetServer();
    std::uint64_t windowFrom = DPlay8GetCounters(server).datagramsReceived;
    auto windowStart = std::chrono::steady_clock::now();
    const auto giveUp = windowStart + std::chrono::seconds(30);
    for (auto now = windowStart; now < giveUp; now = std::chrono::steady_clock::now()) {
      peer->Service(1);
      PumpUntil({host_.get(), honest_.get()}, [] { return false; }, 1);
      if (now - windowStart < std::chrono::milliseconds(500)) continue;
      const std::uint64_t received = DPlay8GetCounters(server).datagramsReceived;
      if (received - windowFrom <= kUpkeepDatagrams) return;
      windowFrom = received;
      windowStart = now;
    }
  }

  // The honest client still gets its messages through, and the host keeps it.
  void HonestMessagesStillArrive(std::uint32_t first) {
    for (std::uint32_t i = 0; i < 20; ++i)
      ASSERT_EQ(honest_->QueueSendAsClient(TestMessage(Game().seed, first + i, 0, 1)), 0);
    ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] {
      int n = 0;
      for (const ReceivedMessage& m : Game().Copy(Game().atHost)) n += m.sequence >= first && m.sequence < first + 20;
      return n == 20;
    }));
    for (const ReceivedMessage& m : Game().Copy(Game().atHost)) {
      if (m.sequence >= first && m.sequence < first + 20) {
        EXPECT_TRUE(m.intact);
      }
    }
    EXPECT_TRUE(honest_->IsConnected());
    EXPECT_LE(host_->GetServer()->GetReceiveQueued(), 50u);
    EXPECT_LE(host_->GetServer()->GetSendQueued(), 50u);
  }

  std::uint16_t port_ = 0;
  std::unique_ptr<CNetSession> host_;
  std::unique_ptr<CNetSession> honest_;
};

std::vector<std::uint8_t> Datagram(std::uint16_t bits, std::vector<std::uint8_t> bytes) {
  std::vector<std::uint8_t> d = {static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>(bits >> 8)};
  d.insert(d.end(), bytes.begin(), bytes.end());
  return d;
}

}  // namespace

TEST_F(HostileTrafficTest, MalformedMessagesFromAPlayerAreEachDroppedWithACountedLine) {
  auto peer = AdmittedRawPeer();
  struct Case {
    const char* name;
    std::vector<std::uint8_t> message;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"unknown game message type", Datagram(6, {0x3E}), "game message that cannot be read"},
      {"unknown system message type", Datagram(6, {0x3F}), "system message that cannot be read"},
      {"bit count larger than the bytes", Datagram(40, {1, 2, 3}), "datagram bit count larger than its bytes or the stream"},
      {"over 3,200 bits", Datagram(3208, std::vector<std::uint8_t>(401, 0)), "datagram bit count larger than its bytes or the stream"},
      {"65,535 bits", Datagram(65535, std::vector<std::uint8_t>(1000, 0xAA)), "datagram bit count larger than its bytes or the stream"},
      {"empty message", {}, "datagram without its bit count"},
      {"truncated bit count", {7}, "datagram without its bit count"},
      {"cut in the middle of a field", Datagram(20, {0x28, 0x01, 0x00}), "game message that cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t before = DPlay8DropCount(c.reason);
    ASSERT_TRUE(peer->SendMessage(c.message, true));
    ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] {
      peer->Service(0);
      return DPlay8DropCount(c.reason) == before + 1;
    }));
  }
  // Packets of the stand-in's own that make no sense from a player.
  const std::uint64_t before = DPlay8DropCount();
  peer->SendPacket({}, true);                                        // empty packet
  peer->SendPacket({0x77, 1, 2}, true);                              // unknown kind
  peer->SendPacket(DPlay8ConnectRequestBytes(kNetTestApplication, {}), true);  // connect again
  peer->SendPacket(std::vector<std::uint8_t>(5000, 5), true);        // over the largest message
  ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] {
    peer->Service(0);
    return DPlay8DropCount() >= before + 4;
  }));
  EXPECT_EQ(host_->GetPlayerCount(), 3);
  HonestMessagesStillArrive(100);
  // A 64 KB packet: the transport does not take it, and nothing else changes.
  peer->SendPacket(std::vector<std::uint8_t>(65536, 5), true);
  peer->Service(50);
  HonestMessagesStillArrive(200);
}

// A bundle of messages (kind byte 6, then each message's size, in one byte
// below 128, else two, and its bytes) is split into its messages; one that
// is not exactly valid is dropped whole: none of its messages reaches the
// game, even a first one that stands whole before the fault.
TEST_F(HostileTrafficTest, ABundleIsSplitIntoItsMessagesOrDroppedWhole) {
  auto peer = AdmittedRawPeer();
  const std::vector<std::uint8_t> unreadable = Datagram(6, {0x3E});
  auto bundle = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> b = {6};
    for (const auto& p : parts) {
      if (p.size() < 128) {
        b.push_back(static_cast<std::uint8_t>(p.size()));
      } else {
        b.push_back(static_cast<std::uint8_t>((p.size() & 0x7F) | 0x80));
        b.push_back(static_cast<std::uint8_t>(p.size() >> 7));
      }
      b.insert(b.end(), p.begin(), p.end());
    }
    return b;
  };
  const char* kUnreadable = "game message that cannot be read";
  const char* kMalformed = "malformed bundle of messages";
  // Two messages, each read by the game as if it had come alone.
  const std::uint64_t unreadableBefore = DPlay8DropCount(kUnreadable);
  ASSERT_TRUE(peer->SendPacket(bundle({unreadable, unreadable}), true));
  ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] {
    peer->Service(0);
    return DPlay8DropCount(kUnreadable) == unreadableBefore + 2;
  }));
  // A message of 128 bytes or more takes a two-byte size.
  std::vector<std::uint8_t> longer(199, 0);
  longer[0] = 0x3E;
  const std::vector<std::uint8_t> longUnreadable = Datagram(199 * 8, longer);
  ASSERT_TRUE(peer->SendPacket(bundle({longUnreadable, unreadable}), true));
  ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] {
    peer->Service(0);
    return DPlay8DropCount(kUnreadable) == unreadableBefore + 4;
  }));
  std::vector<std::uint8_t> cutShort = bundle({unreadable, unreadable});
  cutShort.pop_back();
  std::vector<std::uint8_t> trailingByte = bundle({unreadable});
  trailingByte.push_back(0x85);
  std::vector<std::uint8_t> oversized = bundle({unreadable});
  const std::vector<std::uint8_t> tooLong = {0xA1, 0x1F};  // 4001 bytes declared
  oversized.insert(oversized.end(), tooLong.begin(), tooLong.end());
  oversized.insert(oversized.end(), 4001, 0);
  // The size of `unreadable` in two bytes, where one says it.
  std::vector<std::uint8_t> longForm = {6, static_cast<std::uint8_t>(unreadable.size() | 0x80), 0};
  longForm.insert(longForm.end(), unreadable.begin(), unreadable.end());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> packet;
  } cases[] = {
      {"no message", {6}},
      {"a message cut short", cutShort},
      {"a size without its second byte", trailingByte},
      {"an empty message", bundle({unreadable, {}})},
      {"a message over the largest size", oversized},
      {"a size in a longer form than it needs", longForm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t before = DPlay8DropCount(kMalformed);
    ASSERT_TRUE(peer->SendPacket(c.packet, true));
    ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] {
      peer->Service(0);
      return DPlay8DropCount(kMalformed) == before + 1;
    }));
  }
  EXPECT_EQ(DPlay8DropCount(kUnreadable), unreadableBefore + 4) << "a dropped bundle's first message reached the game";
  EXPECT_EQ(host_->GetPlayerCount(), 3);
  HonestMessagesStillArrive(300);
}

TEST_F(HostileTrafficTest, JunkDatagramsEnumerationPacketsAndAFloodAreDropped) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  std::vector<std::uint8_t> query = DPlay8EnumQueryBytes(kNetTestApplication);
  std::vector<std::uint8_t> longQuery = query;
  longQuery.push_back(0);
  std::vector<std::uint8_t> otherApplication = DPlay8EnumQueryBytes(GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}});
  std::vector<std::uint8_t> answer = {'H', 'B', 'E', 'A', 1, 2, 3};
  const std::vector<Case> cases = {
      {"empty datagram", {}, nullptr},
      {"three bytes", {1, 2, 3}, "junk datagram"},
      {"a peer id no peer has", {0x0F, 0xF0, 1, 2, 3, 4, 5, 6}, "junk datagram"},
      {"a query one byte too long", longQuery, "malformed enumeration query"},
      {"a query cut short", std::vector<std::uint8_t>(query.begin(), query.end() - 3), "malformed enumeration query"},
      {"a query for another application", otherApplication, "enumeration query for another application"},
      {"an answer sent to a host", answer, "enumeration answer at a host"},
      {"64 KB", std::vector<std::uint8_t>(65000, 0x41), "datagram the transport could not take"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t before = c.reason ? DPlay8DropCount(c.reason) : 0;
    ASSERT_TRUE(DPlay8SendUdp(port_, c.bytes));
    if (c.reason != nullptr) {
      ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] { return DPlay8DropCount(c.reason) == before + 1; }));
    }
  }
  // Fifty thousand junk datagrams as fast as they go: whatever reaches the
  // host is counted and dropped.  (How fast the flood goes out is the test
  // sender's business and the machine's, not something to assert here.)
  const std::uint64_t before = DPlay8DropCount("junk datagram");
  const std::size_t sent = DPlay8FloodUdp(port_, {0x0F, 0xF0, 9, 9, 9, 9, 9, 9}, 50000);
  EXPECT_EQ(sent, 50000u);
  ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] { return DPlay8DropCount("junk datagram") > before; }));
  EXPECT_EQ(host_->GetPlayerCount(), 2);
  HonestMessagesStillArrive(300);
}

TEST_F(HostileTrafficTest, ConnectionsThatNeverFinishFreeEverythingTheyHeld) {
  // Twenty connections that go away before their connect data.
  const std::uint64_t before = DPlay8DropCount("connection closed before its connect data");
  for (int i = 0; i < 20; ++i) {
    DPlay8RawPeer peer;
    ASSERT_TRUE(peer.Connect(port_, 10000)) << i;
    peer.Service(20);  // the host has taken the connection
    peer.Disconnect(500);
  }
  ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] {
    return DPlay8DropCount("connection closed before its connect data") == before + 20;
  })) << DPlay8DropCount("connection closed before its connect data") - before << " "
      << DPlay8DropCount("connection not admitted in time");
  // A connection that sends nothing is cut after the handshake time.
  DPlay8RawPeer silent;
  ASSERT_TRUE(silent.Connect(port_, 10000));
  ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] {
    silent.Service(0);
    return DPlay8DropCount("connection not admitted in time") == 1;
  }));
  // A connection whose connect data were taken and that goes away before
  // its confirmation never held a slot, and is counted.
  DPlay8RawPeer aborting;
  ASSERT_TRUE(aborting.Connect(port_, 10000));
  ASSERT_TRUE(aborting.SendConnectRequest(kNetTestApplication, std::vector<std::uint8_t>(140, 0)));
  ASSERT_TRUE(aborting.WaitForProceed(10000));
  EXPECT_EQ(host_->GetPlayerCount(), 2);
  const std::uint64_t unconfirmed = DPlay8DropCount("connection closed before its confirmation");
  aborting.Disconnect(500);
  ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] {
    return DPlay8DropCount("connection closed before its confirmation") == unconfirmed + 1;
  }));
  EXPECT_EQ(host_->GetPlayerCount(), 2);
  // A connect request for another application is refused.
  DPlay8RawPeer stranger;
  ASSERT_TRUE(stranger.Connect(port_, 10000));
  ASSERT_TRUE(stranger.SendConnectRequest(GUID{9, 9, 9, {9}}, {}));
  EXPECT_EQ(stranger.WaitForAccept(1000), 0u);
  EXPECT_EQ(host_->GetPlayerCount(), 2);
  HonestMessagesStillArrive(400);
}

// A packet larger than the transport takes, from a player, of either kind
// (reliable, unreliable sent as reliable fragments as ENet does, unreliable
// in unreliable fragments): dropped with one counted line, and the player's
// reliable messages after it still arrive, in order, and are answered.
TEST_F(HostileTrafficTest, AnOversizedPacketIsDroppedWithOneCountedLineAndThePlayersChannelGoesOn) {
  auto peer = AdmittedRawPeer();
  auto message = [](std::uint32_t sequence) {
    const NetMessageRecord r = TestMessage(Game().seed, sequence, 0, 1);
    return Datagram(static_cast<std::uint16_t>(r.bitCount), std::vector<std::uint8_t>(r.payload, r.payload + r.byteCount));
  };
  struct Case {
    const char* what;
    std::size_t size;
    bool reliable, unreliableFragments;
  } cases[] = {
      {"reliable, 8,193 bytes", 8193, true, false},
      {"reliable, 64 KB", 65536, true, false},
      {"unreliable, 20,000 bytes", 20000, false, false},
      {"unreliable fragments, 20,000 bytes", 20000, false, true},
  };
  std::uint32_t first = 700;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t before = DPlay8DropCount("oversized packet");
    std::vector<std::uint8_t> big(c.size, 0x5A);
    big[0] = 5;  // a message's kind byte
    ASSERT_TRUE(peer->SendPacket(big, c.reliable, c.unreliableFragments));
    for (std::uint32_t i = 0; i < 10; ++i) ASSERT_TRUE(peer->SendMessage(message(first + i), true));
    ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] {
      peer->Service(0);
      int n = 0;
      for (const ReceivedMessage& m : Game().Copy(Game().atHost)) n += m.sequence >= first && m.sequence < first + 10;
      return n == 10;
    })) << DPlay8DropCount("oversized packet") - before << " oversized counted";
    std::vector<std::uint32_t> order;
    for (const ReceivedMessage& m : Game().Copy(Game().atHost))
      if (m.sequence >= first && m.sequence < first + 10) {
        EXPECT_TRUE(m.intact);
        order.push_back(m.sequence);
      }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // Let every fragment of the packet be taken before counting: the drop is
    // counted once the last fragment is in, which under load can come after
    // the honest messages; then a while more, in which no second count may come.
    PumpUntil({host_.get(), honest_.get()}, [&] {
      peer->Service(0);
      return DPlay8DropCount("oversized packet") > before;
    });
    peer->Service(50);
    PumpUntil({host_.get(), honest_.get()}, [] { return false; }, 1);
    EXPECT_EQ(DPlay8DropCount("oversized packet"), before + 1);
    EXPECT_TRUE(peer->IsConnected());
    first += 10;
  }
  EXPECT_EQ(host_->GetPlayerCount(), 3);
  HonestMessagesStillArrive(800);
}

// Connections that send their connect data and never confirm hold no slot:
// seven of them beside the host and its player, and an honest join still
// gets in while they wait; they are cut when their time is up, each with a
// counted line.  A crowd of connections that say nothing at all is held to
// a few at a time (the longest waiting cut first), and an honest join gets
// in through it too.
TEST_F(HostileTrafficTest, ConnectionsThatNeverConfirmHoldNoSlotAndAnHonestJoinGetsIn) {
  DPlay8SetHandshakeTimeout(5000);
  const std::uint64_t lateBefore = DPlay8DropCount("connection not admitted in time");
  std::vector<std::unique_ptr<DPlay8RawPeer>> halfOpen;
  for (int i = 0; i < 7; ++i) {
    halfOpen.push_back(std::make_unique<DPlay8RawPeer>());
    ASSERT_TRUE(halfOpen.back()->Connect(port_, 10000)) << i;
    ASSERT_TRUE(halfOpen.back()->SendConnectRequest(kNetTestApplication, std::vector<std::uint8_t>(140, 0))) << i;
    ASSERT_TRUE(halfOpen.back()->WaitForProceed(10000)) << i;
  }
  EXPECT_EQ(host_->GetPlayerCount(), 2);
  auto joinHonestly = [&](int players) {
    auto second = std::make_unique<CNetSession>(&kNetTestApplication);
    EXPECT_EQ(second->Start(port_), 0);
    const std::string text = "127.0.0.1:" + std::to_string(port_);
    EXPECT_EQ(second->EnumHosts(text.c_str(), 4), 0);
    EXPECT_TRUE(PumpUntil({second.get(), host_.get(), honest_.get()}, [&] { return second->GetHostCount() > 0; }));
    EXPECT_EQ(second->Connect(0), 0);
    EXPECT_TRUE(PumpUntil({host_.get(), honest_.get(), second.get()}, [&] { return host_->GetPlayerCount() == players; }));
    return second;
  };
  auto second = joinHonestly(3);
  EXPECT_TRUE(second->IsConnected());
  for (auto& p : halfOpen) p->Service(1);
  // Their time runs out: each is cut and counted; the players stay.
  ASSERT_TRUE(PumpUntil({host_.get(), honest_.get(), second.get()}, [&] {
    for (auto& p : halfOpen) p->Service(0);
    return DPlay8DropCount("connection not admitted in time") == lateBefore + 7;
  }, 10000000, 20000));
  EXPECT_EQ(host_->GetPlayerCount(), 3);
  second->Stop();
  ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] { return host_->GetPlayerCount() == 2; }));

  // Forty connections that say nothing: no more than sixteen wait at once.
  const std::uint64_t cutBefore = DPlay8DropCount("joining connection cut to make room for another");
  std::vector<std::unique_ptr<DPlay8RawPeer>> silent;
  for (int i = 0; i < 40; ++i) {
    silent.push_back(std::make_unique<DPlay8RawPeer>());
    ASSERT_TRUE(silent.back()->Connect(port_, 10000)) << i;
    silent.back()->Service(1);  // its acknowledgement of the host's answer: connected there
    PumpUntil({host_.get(), honest_.get()}, [] { return false; }, 1);
  }
  ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] {
    return DPlay8DropCount("joining connection cut to make room for another") >= cutBefore + 24;
  })) << DPlay8DropCount("joining connection cut to make room for another") - cutBefore << " cut, "
      << DPlay8DropCount("connection not admitted in time") << " timed out";
  auto third = joinHonestly(3);
  EXPECT_TRUE(third->IsConnected());
  third->Stop();
  DPlay8SetHandshakeTimeout(500);
  HonestMessagesStillArrive(900);
}

// Sixty-four requests for a transport connection from one socket that
// never finish the transport's handshake (the host's answers go unread):
// that address holds two of the host's peers, the others are refused, each
// counted, and an honest join gets in while they wait, within 2 s.  The
// two are cut, counted, once the handshake time is up.
TEST_F(HostileTrafficTest, UnansweredConnectionRequestsFromOneSocketKeepNoHonestJoinOut) {
  DPlay8SetHandshakeTimeout(10000);
  DPlay8SetConnectTimeout(2000);
  const char* kRefused = "connection request over one address's share";
  const std::uint64_t refusedBefore = DPlay8DropCount(kRefused);
  DPlay8ConnectFlood flood(port_, 64);
  ASSERT_EQ(flood.Sent(), 64u);
  ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] { return DPlay8DropCount(kRefused) == refusedBefore + 62; }))
      << DPlay8DropCount(kRefused) - refusedBefore;
  auto second = std::make_unique<CNetSession>(&kNetTestApplication);
  ASSERT_EQ(second->Start(port_), 0);
  const std::string text = "127.0.0.1:" + std::to_string(port_);
  ASSERT_EQ(second->EnumHosts(text.c_str(), 4), 0);
  ASSERT_TRUE(PumpUntil({second.get(), host_.get(), honest_.get()}, [&] { return second->GetHostCount() > 0; },
                        std::numeric_limits<int>::max(), 2000));
  ASSERT_EQ(second->Connect(0), 0);
  ASSERT_TRUE(PumpUntil({host_.get(), honest_.get(), second.get()}, [&] { return host_->GetPlayerCount() == 3; },
                        std::numeric_limits<int>::max(), 2000));
  EXPECT_TRUE(second->IsConnected());
  EXPECT_EQ(DPlay8DropCount(kRefused), refusedBefore + 62);
  // Their time runs out while the players stay.
  DPlay8SetHandshakeTimeout(500);
  const char* kLate = "half-made connection not finished in time";
  ASSERT_TRUE(PumpUntil({host_.get(), honest_.get(), second.get()}, [&] { return DPlay8DropCount(kLate) == 2; }))
      << DPlay8DropCount(kLate);
  EXPECT_EQ(host_->GetPlayerCount(), 3);
  second->Stop();
  DPlay8SetConnectTimeout(0);
  HonestMessagesStillArrive(700);
}

// Requests from many sockets of one machine cannot take the host's last
// peers either: the one that has waited longest is cut for each newcomer,
// counted, and an honest join still gets in.
TEST_F(HostileTrafficTest, UnansweredConnectionRequestsFromManySocketsLeaveRoomForAJoin) {
  DPlay8SetHandshakeTimeout(10000);
  DPlay8SetConnectTimeout(2000);
  const char* kCut = "half-made connection cut to keep room for a join";
  const std::uint64_t cutBefore = DPlay8DropCount(kCut);
  std::vector<std::unique_ptr<DPlay8ConnectFlood>> floods;
  for (int i = 0; i < 40; ++i) {
    floods.push_back(std::make_unique<DPlay8ConnectFlood>(port_, 2));
    PumpUntil({host_.get(), honest_.get()}, [] { return false; }, 1);
  }
  // 80 requests for the host's 63 free peers, 4 of them kept free.
  ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] { return DPlay8DropCount(kCut) >= cutBefore + 21; }))
      << DPlay8DropCount(kCut) - cutBefore;
  auto second = std::make_unique<CNetSession>(&kNetTestApplication);
  ASSERT_EQ(second->Start(port_), 0);
  const std::string text = "127.0.0.1:" + std::to_string(port_);
  ASSERT_EQ(second->EnumHosts(text.c_str(), 4), 0);
  ASSERT_TRUE(PumpUntil({second.get(), host_.get(), honest_.get()}, [&] { return second->GetHostCount() > 0; },
                        std::numeric_limits<int>::max(), 2000));
  ASSERT_EQ(second->Connect(0), 0);
  ASSERT_TRUE(PumpUntil({host_.get(), honest_.get(), second.get()}, [&] { return host_->GetPlayerCount() == 3; },
                        std::numeric_limits<int>::max(), 2000));
  second->Stop();
  DPlay8SetConnectTimeout(0);
}

TEST_F(HostileTrafficTest, AFloodFromAPlayerStaysWithinTheQueuesAndAVanishedPeerIsDropped) {
  auto peer = AdmittedRawPeer();
  // Fifty thousand best-effort messages: the receive queue drops what it cannot hold.
  std::vector<std::uint8_t> message = Datagram(38, {0x28, 0, 0, 0, 0});
  for (int i = 0; i < 50000; ++i) {
    peer->SendMessage(message, false);
    if (i % 500 == 0) peer->Service(0);
    if (i % 1000 == 0) {
      host_->Update();
      EXPECT_LE(host_->GetServer()->GetReceiveQueued(), 50u);
    }
  }
  LetTheFloodArrive(peer.get());
  HonestMessagesStillArrive(500);
  // The peer vanishes without a word: dropped after the time-out; the session goes on.
  peer->Vanish();
  ASSERT_TRUE(PumpUntil({host_.get(), honest_.get()}, [&] { return Game().Size(Game().destroyed) == 1; }, 10000000,
                        15000));
  EXPECT_EQ(host_->GetPlayerCount(), 2);
  HonestMessagesStillArrive(600);
}
