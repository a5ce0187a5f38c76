// The network stand-in between a host and clients on 127.0.0.1: finding the
// host, joining with connect data, refusals, guaranteed and best-effort
// messages, the host's own player, buffers, and players that leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "dplay8_fixture.h"
#include "foundation/byte_reader.h"
#include "platform/dplay8/dplay8_send_burst.h"
#include "platform/dplay8/dplay8_wire.h"

namespace {

// A server hosting on a free port of 127.0.0.1, and COM started for the test's thread.
class DPlay8Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(CoInitializeEx(nullptr, COINIT_MULTITHREADED), 0);
    DPlay8ClearDrops();
    port_ = DPlay8FindFreePort();
    ASSERT_NE(port_, 0);
    ASSERT_EQ(CoCreateInstance(CLSID_DirectPlay8Server, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Server,
                               reinterpret_cast<void**>(&server_)),
              S_OK);
    ASSERT_EQ(server_->Initialize(&host_, &Recorder::Handler, DPNINITIALIZE_DISABLEPARAMVAL), DPN_OK);
    DPN_APPLICATION_DESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DPNSESSION_CLIENT_SERVER;
    desc.guidApplication = kTestApplication;
    desc.dwMaxPlayers = 8;
    char16_t name[] = u"Test session";
    desc.pwszSessionName = name;
    IDirectPlay8Address* device = MakeAddress(nullptr, port_);
    host_.enumResponse.assign(92, 0);
    for (int i = 0; i < 92; ++i) host_.enumResponse[i] = static_cast<std::uint8_t>(i * 3);
    ASSERT_EQ(server_->Host(&desc, &device, 1, nullptr, nullptr, reinterpret_cast<void*>(-1), 0), DPN_OK);
    device->Release();
    ASSERT_EQ(host_.Count(DPN_MSGID_CREATE_PLAYER), 1u);
    ownPlayer_ = host_.Of(DPN_MSGID_CREATE_PLAYER)[0].player;
  }
  void TearDown() override {
    for (IDirectPlay8Client* c : clients_) {
      c->Close(0);
      c->Release();
    }
    if (server_ != nullptr) {
      server_->Close(0);
      server_->Release();
    }
    CoUninitialize();
  }

  IDirectPlay8Client* NewClient(Recorder* recorder) {
    IDirectPlay8Client* c = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_DirectPlay8Client, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Client,
                               reinterpret_cast<void**>(&c)),
              S_OK);
    EXPECT_EQ(c->Initialize(recorder, &Recorder::Handler, DPNINITIALIZE_DISABLEPARAMVAL), DPN_OK);
    clients_.push_back(c);
    return c;
  }

  HRESULT Join(IDirectPlay8Client* c, const std::vector<std::uint8_t>& data) {
    DPN_APPLICATION_DESC desc{};
    desc.dwSize = sizeof desc;
    desc.guidApplication = kTestApplication;
    IDirectPlay8Address* host = MakeAddress("127.0.0.1", port_);
    const HRESULT r = c->Connect(&desc, host, nullptr, nullptr, nullptr, data.data(), static_cast<DWORD>(data.size()),
                                 nullptr, nullptr, DPNCONNECT_SYNC);
    host->Release();
    return r;
  }

  static HRESULT Send(IDirectPlay8Server* s, DPNID to, std::vector<std::uint8_t> bytes, DWORD flags) {
    DPN_BUFFER_DESC buffer{static_cast<DWORD>(bytes.size()), bytes.data()};
    DPNHANDLE handle = 0;
    return s->SendTo(to, &buffer, 1, 0, nullptr, &handle, flags);
  }
  static HRESULT Send(IDirectPlay8Client* c, std::vector<std::uint8_t> bytes, DWORD flags) {
    DPN_BUFFER_DESC buffer{static_cast<DWORD>(bytes.size()), bytes.data()};
    DPNHANDLE handle = 0;
    return c->Send(&buffer, 1, 0, nullptr, &handle, flags);
  }

  std::uint16_t port_ = 0;
  Recorder host_;
  IDirectPlay8Server* server_ = nullptr;
  DPNID ownPlayer_ = 0;
  std::vector<IDirectPlay8Client*> clients_;
};

}  // namespace

TEST_F(DPlay8Test, AClientFindsTheHostAndJoinsWithItsConnectData) {
  Recorder recorder;
  IDirectPlay8Client* client = NewClient(&recorder);
  DPN_SP_CAPS caps{};
  caps.dwSize = sizeof caps;
  ASSERT_EQ(client->GetSPCaps(&CLSID_DP8SP_TCPIP, &caps, 0), DPN_OK);
  EXPECT_GT(caps.dwDefaultEnumRetryInterval, 0u);

  DPN_APPLICATION_DESC desc{};
  desc.dwSize = sizeof desc;
  desc.guidApplication = kTestApplication;
  IDirectPlay8Address* host = MakeAddress("127.0.0.1", port_);
  IDirectPlay8Address* device = MakeAddress(nullptr, 0);
  DPNHANDLE enumeration = 0;
  ASSERT_EQ(client->EnumHosts(&desc, host, device, nullptr, 0, 0xFFFFFFFFu, 0, 0, nullptr, &enumeration, 0),
            DPNSUCCESS_PENDING);
  host->Release();
  device->Release();
  ASSERT_TRUE(recorder.WaitFor(DPN_MSGID_ENUM_HOSTS_RESPONSE));
  const RecordedMessage answer = recorder.Of(DPN_MSGID_ENUM_HOSTS_RESPONSE)[0];
  EXPECT_EQ(answer.data, host_.enumResponse);
  EXPECT_EQ(answer.host, "127.0.0.1");
  EXPECT_EQ(answer.port, port_);
  EXPECT_LT(answer.latency, 5000u);
  EXPECT_EQ(client->CancelAsyncOperation(enumeration, 0), DPN_OK);
  EXPECT_EQ(client->CancelAsyncOperation(enumeration, 0), DPNERR_INVALIDHANDLE);

  std::vector<std::uint8_t> connectData(140);
  for (int i = 0; i < 140; ++i) connectData[i] = static_cast<std::uint8_t>(200 - i);
  host_.newPlayerContext = reinterpret_cast<void*>(5);
  ASSERT_EQ(Join(client, connectData), DPN_OK);
  ASSERT_EQ(recorder.Count(DPN_MSGID_CONNECT_COMPLETE), 1u);  // raised before Connect returned
  EXPECT_EQ(recorder.Of(DPN_MSGID_CONNECT_COMPLETE)[0].result, DPN_OK);
  ASSERT_TRUE(host_.WaitFor(DPN_MSGID_CREATE_PLAYER, 2));
  const RecordedMessage indicated = host_.Of(DPN_MSGID_INDICATE_CONNECT)[0];
  EXPECT_EQ(indicated.data, connectData);
  EXPECT_EQ(indicated.host, "127.0.0.1");
  const RecordedMessage created = host_.Of(DPN_MSGID_CREATE_PLAYER)[1];
  EXPECT_EQ(created.context, reinterpret_cast<void*>(5));
  EXPECT_EQ(created.player, recorder.Of(DPN_MSGID_CONNECT_COMPLETE)[0].player);
  DPN_CONNECTION_INFO info{};
  info.dwSize = sizeof info;
  EXPECT_EQ(server_->GetConnectionInfo(created.player, &info, 0), DPN_OK);
  EXPECT_EQ(server_->GetConnectionInfo(0x7777, &info, 0), DPNERR_INVALIDPLAYER);
}

// A host is bound to the interface its device address names, and under the
// tests to the loopback interface when it names none (the fixture's); an
// address that is not one is refused; a client joins the named interface.
TEST_F(DPlay8Test, AHostIsBoundToTheInterfaceItsDeviceAddressNames) {
  EXPECT_EQ(DPlay8GetHostAddress(server_), "127.0.0.1");
  EXPECT_EQ(DPlay8GetHostPort(server_), port_);
  struct Case {
    const char* name;
    HRESULT result;
    const char* bound;
  } cases[] = {{"127.0.0.1", DPN_OK, "127.0.0.1"}, {"127.0.0.300", DPNERR_INVALIDPARAM, ""},
               {"loopback", DPNERR_INVALIDPARAM, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder other;
    IDirectPlay8Server* second = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectPlay8Server, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Server,
                               reinterpret_cast<void**>(&second)),
              S_OK);
    ASSERT_EQ(second->Initialize(&other, &Recorder::Handler, DPNINITIALIZE_DISABLEPARAMVAL), DPN_OK);
    DPN_APPLICATION_DESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DPNSESSION_CLIENT_SERVER;
    desc.guidApplication = kTestApplication;
    desc.dwMaxPlayers = 8;
    const std::uint16_t port = DPlay8FindFreePort();
    IDirectPlay8Address* device = MakeAddress(c.name, port);
    EXPECT_EQ(second->Host(&desc, &device, 1, nullptr, nullptr, reinterpret_cast<void*>(-1), 0), c.result);
    device->Release();
    EXPECT_EQ(DPlay8GetHostAddress(second), c.bound);
    if (c.result == DPN_OK) {
      EXPECT_EQ(DPlay8GetHostPort(second), port);
      Recorder joining;
      IDirectPlay8Client* client = nullptr;
      ASSERT_EQ(CoCreateInstance(CLSID_DirectPlay8Client, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Client,
                                 reinterpret_cast<void**>(&client)),
                S_OK);
      ASSERT_EQ(client->Initialize(&joining, &Recorder::Handler, DPNINITIALIZE_DISABLEPARAMVAL), DPN_OK);
      IDirectPlay8Address* host = MakeAddress("127.0.0.1", port);
      EXPECT_EQ(client->Connect(&desc, host, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, DPNCONNECT_SYNC),
                DPN_OK);
      host->Release();
      EXPECT_EQ(other.Count(DPN_MSGID_CREATE_PLAYER), 2u);
      client->Close(0);
      client->Release();
    }
    second->Close(0);
    EXPECT_EQ(DPlay8GetHostAddress(second), "");
    second->Release();
  }
}

TEST_F(DPlay8Test, ARefusedConnectionReachesTheClientAsRejected) {
  Recorder recorder;
  IDirectPlay8Client* client = NewClient(&recorder);
  host_.refuse = static_cast<HRESULT>(1);  // anything but DPN_OK refuses
  EXPECT_EQ(Join(client, std::vector<std::uint8_t>(140, 1)), DPNERR_HOSTREJECTEDCONNECTION);
  ASSERT_EQ(recorder.Count(DPN_MSGID_CONNECT_COMPLETE), 1u);
  EXPECT_EQ(recorder.Of(DPN_MSGID_CONNECT_COMPLETE)[0].result, DPNERR_HOSTREJECTEDCONNECTION);
  EXPECT_EQ(host_.Count(DPN_MSGID_CREATE_PLAYER), 1u);  // the host's own player only
  EXPECT_EQ(Send(client, {1, 2, 3}, DPNSEND_GUARANTEED), DPNERR_NOCONNECTION);
  // Accepted on the next try.
  host_.refuse = DPN_OK;
  EXPECT_EQ(Join(client, std::vector<std::uint8_t>(140, 1)), DPN_OK);
}

TEST_F(DPlay8Test, MessagesTravelBothWaysAndTheHostsOwnPlayerHearsLoopedBackOnes) {
  Recorder recorder;
  IDirectPlay8Client* client = NewClient(&recorder);
  ASSERT_EQ(Join(client, {}), DPN_OK);
  ASSERT_TRUE(host_.WaitFor(DPN_MSGID_CREATE_PLAYER, 2));
  const DPNID clientPlayer = host_.Of(DPN_MSGID_CREATE_PLAYER)[1].player;

  // Guaranteed messages arrive complete and in order.
  for (std::uint8_t i = 0; i < 50; ++i)
    ASSERT_EQ(Send(server_, clientPlayer, std::vector<std::uint8_t>(100 + i, i), DPNSEND_GUARANTEED | DPNSEND_PRIORITY_LOW),
              DPNSUCCESS_PENDING);
  ASSERT_TRUE(recorder.WaitFor(DPN_MSGID_RECEIVE, 50));
  const auto received = recorder.Of(DPN_MSGID_RECEIVE);
  for (std::uint8_t i = 0; i < 50; ++i) EXPECT_EQ(received[i].data, std::vector<std::uint8_t>(100 + i, i));
  EXPECT_EQ(received[0].player, ownPlayer_);

  ASSERT_EQ(Send(client, {9, 8, 7}, DPNSEND_GUARANTEED), DPNSUCCESS_PENDING);
  ASSERT_TRUE(host_.WaitFor(DPN_MSGID_RECEIVE, 1));
  EXPECT_EQ(host_.Of(DPN_MSGID_RECEIVE)[0].player, clientPlayer);
  EXPECT_EQ(host_.Of(DPN_MSGID_RECEIVE)[0].data, (std::vector<std::uint8_t>{9, 8, 7}));

  // To everyone: a no-loopback send reaches the client only; a looped-back
  // one also the host's own player.
  ASSERT_EQ(Send(server_, DPNID_ALL_PLAYERS_GROUP, {1}, DPNSEND_GUARANTEED | DPNSEND_NOLOOPBACK), DPNSUCCESS_PENDING);
  ASSERT_EQ(Send(server_, DPNID_ALL_PLAYERS_GROUP, {2}, DPNSEND_GUARANTEED), DPNSUCCESS_PENDING);
  ASSERT_EQ(Send(server_, ownPlayer_, {3}, DPNSEND_NOCOMPLETE | DPNSEND_NOLOOPBACK), DPNSUCCESS_PENDING);
  ASSERT_EQ(Send(server_, ownPlayer_, {4}, DPNSEND_NOCOMPLETE), DPNSUCCESS_PENDING);
  ASSERT_TRUE(recorder.WaitFor(DPN_MSGID_RECEIVE, 52));
  ASSERT_TRUE(host_.WaitFor(DPN_MSGID_RECEIVE, 3));
  std::vector<std::uint8_t> own;
  for (const RecordedMessage& m : host_.Of(DPN_MSGID_RECEIVE))
    if (m.player == ownPlayer_) own.push_back(m.data[0]);
  EXPECT_EQ(own, (std::vector<std::uint8_t>{2, 4}));
  EXPECT_EQ(Send(server_, 0x7777, {1}, DPNSEND_GUARANTEED), DPNERR_INVALIDPLAYER);
  // Best-effort messages arrive as sent, or not at all.
  for (std::uint8_t i = 0; i < 20; ++i) Send(client, {i, i, i, i}, DPNSEND_NOCOMPLETE);
  Send(client, {0xFF}, DPNSEND_GUARANTEED);
  ASSERT_TRUE(WaitUntil([&] {
    for (const RecordedMessage& m : host_.Of(DPN_MSGID_RECEIVE))
      if (m.data == std::vector<std::uint8_t>{0xFF}) return true;
    return false;
  }));
  for (const RecordedMessage& m : host_.Of(DPN_MSGID_RECEIVE)) {
    if (m.data.size() != 4) continue;
    EXPECT_EQ(m.data, std::vector<std::uint8_t>(4, m.data[0]));
  }
}

TEST_F(DPlay8Test, ABurstsMessagesWaitForItsEndAndLeaveTogether) {
  Recorder recorder;
  IDirectPlay8Client* client = NewClient(&recorder);
  ASSERT_EQ(Join(client, {}), DPN_OK);
  ASSERT_TRUE(host_.WaitFor(DPN_MSGID_CREATE_PLAYER, 2));
  // The join's last acknowledgements (of the host's answers) may still be
  // on their way out: the burst starts once the client has gone quiet.
  DPlay8Counters before = DPlay8GetCounters(client);
  for (int quiet = 0, tries = 0; quiet < 5 && tries < 200; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const DPlay8Counters now = DPlay8GetCounters(client);
    quiet = now.datagramsSent == before.datagramsSent ? quiet + 1 : 0;
    before = now;
  }
  const auto start = std::chrono::steady_clock::now();
  {
    DPlay8SendBurst burst(client);
    for (std::uint8_t i = 0; i < 5; ++i) {
      ASSERT_EQ(Send(client, std::vector<std::uint8_t>(20, i), DPNSEND_GUARANTEED), DPNSUCCESS_PENDING);
      // Time enough for the network thread to send each alone, were it told of it.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(host_.Count(DPN_MSGID_RECEIVE), 0u);
  }
  ASSERT_TRUE(host_.WaitFor(DPN_MSGID_RECEIVE, 5));
  const auto received = host_.Of(DPN_MSGID_RECEIVE);
  for (std::uint8_t i = 0; i < 5; ++i) EXPECT_EQ(received[i].data, std::vector<std::uint8_t>(20, i));
  // One datagram carried the five.  Beside it the transport keeps its peer
  // alive: each side pings every half second and the other acknowledges, so
  // a slow (loaded) run sees up to two more datagrams a half second.
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  const std::uint64_t keepAlive = 2 * (static_cast<std::uint64_t>(elapsed) / 500 + 1);
  EXPECT_LE(DPlay8GetCounters(client).datagramsSent - before.datagramsSent, 1 + keepAlive) << elapsed << " ms";
}

// While a peer's window is full of guaranteed messages, an urgent one
// (high priority) sent after them overtakes those still waiting, both ways;
// the others keep their order.
TEST_F(DPlay8Test, AnUrgentGuaranteedMessageOvertakesTheNormalOnesWaitingUnderCongestion) {
  Recorder recorder;
  IDirectPlay8Client* client = NewClient(&recorder);
  ASSERT_EQ(Join(client, {}), DPN_OK);
  ASSERT_TRUE(host_.WaitFor(DPN_MSGID_CREATE_PLAYER, 2));
  const DPNID clientPlayer = host_.Of(DPN_MSGID_CREATE_PLAYER)[1].player;
  // More than the transport has in flight to one peer at once.
  constexpr int kNormal = 150;
  constexpr std::size_t kSize = 1000;
  struct Direction {
    const char* what;
    IUnknown* sender;
    Recorder* receiver;
  } directions[] = {{"host to client", server_, &recorder}, {"client to host", client, &host_}};
  for (const Direction& d : directions) {
    SCOPED_TRACE(d.what);
    const std::size_t before = d.receiver->Count(DPN_MSGID_RECEIVE);
    auto send = [&](std::vector<std::uint8_t> bytes, DWORD flags) {
      return d.sender == server_ ? Send(server_, clientPlayer, std::move(bytes), flags | DPNSEND_NOLOOPBACK)
                                 : Send(client, std::move(bytes), flags);
    };
    {
      // All handed over in one pass of the sender's thread.
      DPlay8SendBurst burst(d.sender);
      for (int i = 0; i < kNormal; ++i) {
        std::vector<std::uint8_t> bytes(kSize, static_cast<std::uint8_t>(i));
        bytes[0] = 0;
        ASSERT_EQ(send(bytes, DPNSEND_GUARANTEED | DPNSEND_PRIORITY_LOW), DPNSUCCESS_PENDING);
      }
      ASSERT_EQ(send({1, 2, 3}, DPNSEND_GUARANTEED | DPNSEND_PRIORITY_HIGH), DPNSUCCESS_PENDING);
    }
    ASSERT_TRUE(d.receiver->WaitFor(DPN_MSGID_RECEIVE, before + kNormal + 1));
    const auto received = d.receiver->Of(DPN_MSGID_RECEIVE);
    int urgentAt = -1, normal = 0;
    for (std::size_t i = before; i < received.size(); ++i) {
      if (received[i].data == std::vector<std::uint8_t>{1, 2, 3}) {
        urgentAt = normal;
        continue;
      }
      ASSERT_EQ(received[i].data.size(), kSize);
      EXPECT_EQ(received[i].data[1], static_cast<std::uint8_t>(normal)) << "normal messages in order";
      ++normal;
    }
    EXPECT_EQ(normal, kNormal);
    // It came ahead of the normal messages that waited for the window.
    EXPECT_GE(urgentAt, 0);
    EXPECT_LT(urgentAt, kNormal / 2) << "the urgent message came after " << urgentAt << " normal ones";
  }
}

TEST_F(DPlay8Test, KeptBuffersAreCountedUntilReturned) {
  Recorder recorder;
  recorder.keepBuffers = true;
  IDirectPlay8Client* client = NewClient(&recorder);
  ASSERT_EQ(Join(client, {}), DPN_OK);
  ASSERT_TRUE(host_.WaitFor(DPN_MSGID_CREATE_PLAYER, 2));
  const DPNID clientPlayer = host_.Of(DPN_MSGID_CREATE_PLAYER)[1].player;
  const std::uint64_t before = DPlay8OutstandingBuffers();
  for (int i = 0; i < 5; ++i) Send(server_, clientPlayer, {1, 2}, DPNSEND_GUARANTEED);
  ASSERT_TRUE(recorder.WaitFor(DPN_MSGID_RECEIVE, 5));
  EXPECT_EQ(DPlay8OutstandingBuffers(), before + 5);
  EXPECT_EQ(DPlay8GetCounters(client).outstandingBuffers, 5u);
  for (DPNHANDLE h : recorder.TakeKept()) EXPECT_EQ(client->ReturnBuffer(h, 0), DPN_OK);
  EXPECT_EQ(DPlay8OutstandingBuffers(), before);
  EXPECT_EQ(client->ReturnBuffer(12345678, 0), DPNERR_INVALIDHANDLE);
  EXPECT_GT(DPlay8GetCounters(server_).datagramsSent, 0u);
}

// The messages of one bundle share the packet they came in: each one kept
// reads as sent until it is given back, whatever the order the others go back in.
TEST_F(DPlay8Test, ABundlesKeptMessagesReadAsSentUntilEachIsGivenBack) {
  host_.keepBuffers = true;
  Recorder recorder;
  IDirectPlay8Client* client = NewClient(&recorder);
  ASSERT_EQ(Join(client, {}), DPN_OK);
  ASSERT_TRUE(host_.WaitFor(DPN_MSGID_CREATE_PLAYER, 2));
  const std::uint64_t before = DPlay8OutstandingBuffers();
  const auto sent = [](std::size_t i) { return std::vector<std::uint8_t>(30 + i, static_cast<std::uint8_t>(i + 1)); };
  {
    DPlay8SendBurst burst(client);
    for (std::size_t i = 0; i < 6; ++i) ASSERT_EQ(Send(client, sent(i), DPNSEND_GUARANTEED), DPNSUCCESS_PENDING);
  }
  ASSERT_TRUE(host_.WaitFor(DPN_MSGID_RECEIVE, 6));
  std::vector<KeptReceive> kept = host_.TakeKeptReceives();
  ASSERT_EQ(kept.size(), 6u);
  EXPECT_EQ(DPlay8OutstandingBuffers(), before + 6);
  for (std::size_t back : {3u, 0u, 5u, 1u, 4u, 2u}) {
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (kept[i].bytes == nullptr) continue;
      EXPECT_EQ(std::vector<std::uint8_t>(kept[i].bytes, kept[i].bytes + kept[i].size), sent(i)) << "message " << i;
    }
    EXPECT_EQ(server_->ReturnBuffer(kept[back].handle, 0), DPN_OK);
    EXPECT_EQ(server_->ReturnBuffer(kept[back].handle, 0), DPNERR_INVALIDHANDLE);
    kept[back].bytes = nullptr;
  }
  EXPECT_EQ(DPlay8OutstandingBuffers(), before);
}

// Kept buffers are found by their handles however they lie in the table
// that lists them: handles 8192 apart (the table's size) share a first
// place, and each is still found and given back, in either order, after the
// other has gone.
TEST_F(DPlay8Test, KeptBuffersWhoseHandlesShareAPlaceAreEachFound) {
  constexpr std::size_t kApart = 8192;
  constexpr std::size_t kMessages = 2 * kApart + 2;
  const auto indexOf = [](const std::uint8_t* bytes, std::size_t size) {
    return size == 3 ? static_cast<std::size_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) : kMessages;
  };
  // 0, 8192 and 16384 share a place; 8193 and 16385 the next one.
  const std::vector<std::size_t> keptIndices{0, kApart, kApart + 1, 2 * kApart, 2 * kApart + 1};
  host_.keepIf = [&](const std::uint8_t* bytes, std::size_t size) {
    return std::find(keptIndices.begin(), keptIndices.end(), indexOf(bytes, size)) != keptIndices.end();
  };
  Recorder recorder;
  IDirectPlay8Client* client = NewClient(&recorder);
  ASSERT_EQ(Join(client, {}), DPN_OK);
  ASSERT_TRUE(host_.WaitFor(DPN_MSGID_CREATE_PLAYER, 2));
  const std::uint64_t before = DPlay8OutstandingBuffers();
  {
    DPlay8SendBurst burst(client);
    for (std::size_t i = 0; i < kMessages; ++i) {
      const std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                                            static_cast<std::uint8_t>(i >> 16)};
      ASSERT_EQ(Send(client, bytes, DPNSEND_GUARANTEED), DPNSUCCESS_PENDING);
    }
  }
  ASSERT_TRUE(host_.WaitFor(DPN_MSGID_RECEIVE, kMessages));
  const std::vector<KeptReceive> kept = host_.TakeKeptReceives();
  ASSERT_EQ(kept.size(), 5u);
  // The host hears nothing else meanwhile: handles go one a message.
  ASSERT_EQ(kept[1].handle - kept[0].handle, kApart);
  ASSERT_EQ(kept[3].handle - kept[0].handle, 2 * kApart);
  EXPECT_EQ(DPlay8OutstandingBuffers(), before + 5);
  // The first of a shared place goes first, then one moved on, then the rest.
  for (std::size_t back : {0u, 3u, 2u, 1u, 4u}) {
    EXPECT_EQ(indexOf(kept[back].bytes, kept[back].size), keptIndices[back]);
    EXPECT_EQ(server_->ReturnBuffer(kept[back].handle, 0), DPN_OK) << "kept buffer " << back;
  }
  EXPECT_EQ(DPlay8OutstandingBuffers(), before);
}

TEST_F(DPlay8Test, PlayersThatLeaveAreDestroyedAndTheClientHearsTheEnd) {
  Recorder first, second;
  IDirectPlay8Client* a = NewClient(&first);
  IDirectPlay8Client* b = NewClient(&second);
  ASSERT_EQ(Join(a, {}), DPN_OK);
  ASSERT_EQ(Join(b, {}), DPN_OK);
  ASSERT_TRUE(host_.WaitFor(DPN_MSGID_CREATE_PLAYER, 3));
  // A client that closes is destroyed at the host.
  a->Close(0);
  ASSERT_TRUE(host_.WaitFor(DPN_MSGID_DESTROY_PLAYER, 1));
  // The host drops the other one: it hears the session end.
  const DPNID bPlayer = host_.Of(DPN_MSGID_CREATE_PLAYER)[2].player;
  EXPECT_EQ(server_->DestroyClient(bPlayer, nullptr, 0, 0), DPN_OK);
  ASSERT_TRUE(second.WaitFor(DPN_MSGID_TERMINATE_SESSION));
  EXPECT_EQ(second.Of(DPN_MSGID_TERMINATE_SESSION)[0].result, DPNERR_HOSTTERMINATEDSESSION);
  ASSERT_TRUE(host_.WaitFor(DPN_MSGID_DESTROY_PLAYER, 2));
  EXPECT_EQ(server_->DestroyClient(bPlayer, nullptr, 0, 0), DPNERR_INVALIDPLAYER);
}

// A bundle's message sizes take one byte below 128 and two from there on,
// and every message reads back at its size.
TEST(DPlay8WireTest, ABundlesSizesTakeOneByteBelow128AndTwoFromThere) {
  struct Case {
    std::size_t size, bytes;
  } cases[] = {{1, 2}, {13, 14}, {127, 128}, {128, 130}, {4000, 4002}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<std::uint8_t> message(c.size, 0x5A);
    message.back() = 0xA5;
    ByteWriter out;
    dplay8_wire::WriteBundlePart(out, message.data(), message.size());
    dplay8_wire::WriteBundlePart(out, message.data(), 1);
    EXPECT_EQ(out.Size(), c.bytes + 2);
    EXPECT_EQ(dplay8_wire::BundlePartBytes(c.size), c.bytes);
    ByteReader in(out.Data().data(), out.Size());
    dplay8_wire::Bundle bundle;
    ASSERT_TRUE(bundle.Read(in));
    ASSERT_EQ(bundle.parts.size(), 2u);
    ASSERT_EQ(bundle.parts[0].size, c.size);
    EXPECT_EQ(bundle.parts[0].bytes[c.size - 1], 0xA5);
    EXPECT_EQ(bundle.parts[1].size, 1u);
  }
}
