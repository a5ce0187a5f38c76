/*
 * Drives a host on the loopback address from the caller's own thread, through one ENet client
 * connection or with bare UDP datagrams. Packets leave through SendPacket, which flushes them at
 * once; once connected, answers are read in Service, which turns them into flags, an id and a
 * count that the waiting methods look at between short slices. A join therefore needs its steps in
 * order: connection, connect request, go-ahead, confirmation, accept. The flood object and the UDP
 * functions share none of that state.
 */
#include "platform/dplay8/raw_test_peer.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/dplay8/dplay8_endpoint.h"
#include "platform/dplay8/enet_compression.h"
#include "platform/dplay8/dplay8_wire.h"

namespace {

ENetHost* Host(void* h) { return static_cast<ENetHost*>(h); }
ENetPeer* Peer(void* p) { return static_cast<ENetPeer*>(p); }

}  // namespace

DPlay8RawPeer::DPlay8RawPeer() {
  enet_initialize();
  // No address to bind makes this a client: one peer, two channels (0 for reliable packets, 1 for
  // the others) and no bandwidth limits.
  host_ = enet_host_create(nullptr, 1, 2, 0, 0);
  // The transport packs its small datagrams (see enet_compression.h): the
  // peer reads and writes them so.
  if (host_ != nullptr && !dplay8::UsePacking(Host(host_))) {
    // Without the coder the host's packed datagrams could not be read, so the object is left with
    // no host and Connect returns false.
    enet_host_destroy(Host(host_));
    host_ = nullptr;
  }
}

DPlay8RawPeer::~DPlay8RawPeer() {
  if (host_ != nullptr) enet_host_destroy(Host(host_));
}

bool DPlay8RawPeer::Connect(std::uint16_t port, int ms) {
  if (host_ == nullptr) return false;
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = port;
  peer_ = enet_host_connect(Host(host_), &address, 2, 0);
  if (peer_ == nullptr) return false;
  // The signed difference to this deadline stays right when the 32-bit clock wraps: with an end of
  // 0x00000010 and a time of 0xFFFFFFF0 it is 32 ms, so the wait goes on.
  const std::uint32_t end = dplay8::NowMs() + static_cast<std::uint32_t>(ms);
  ENetEvent event;
  while (static_cast<std::int32_t>(end - dplay8::NowMs()) > 0) {
    if (enet_host_service(Host(host_), &event, 5) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) {
        // What a test sends is sent: ENet's sender throttles unreliable
        // packets (a whole fragmented one at a time) when the round trip
        // grows, as it does on a loaded machine, and a test that sends one
        // unreliable packet would wait for it in vain.  A throttle that never
        // falls keeps every one (set here, after the host's own settings
        // came with its confirmation; nothing is sent for it).
        Peer(peer_)->packetThrottleDeceleration = 0;
        connected_ = true;
        return true;
      }
      // A received packet belongs to the receiver and would leak if not destroyed; a disconnect at
      // this stage is how ENet reports a failed attempt.
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) return false;
    }
  }
  return false;
}

bool DPlay8RawPeer::SendPacket(const std::vector<std::uint8_t>& bytes, bool reliable, bool unreliableFragments) {
  if (!connected_) return false;
  enet_uint32 flags = 0;
  if (reliable)
    flags = ENET_PACKET_FLAG_RELIABLE;
  else if (unreliableFragments)
    flags = ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (packet == nullptr) return false;
  // ENet takes the packet over only when the send succeeds; after a failure it is still ours to
  // destroy.
  if (enet_peer_send(Peer(peer_), reliable ? 0 : 1, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  // Puts the packet on the wire now, so that a caller may vanish right after. True says that it
  // was sent, not that it arrived.
  enet_host_flush(Host(host_));
  return true;
}

bool DPlay8RawPeer::SendConnectRequest(const GUID& application, const std::vector<std::uint8_t>& data) {
  return SendPacket(DPlay8ConnectRequestBytes(application, data), true);
}

bool DPlay8RawPeer::SendConfirm() { return SendPacket({dplay8_wire::PACKET_CONFIRM}, true); }

// Checks the transport connection alone, so a test can send data before the join is finished.
bool DPlay8RawPeer::SendMessage(const std::vector<std::uint8_t>& bytes, bool reliable) {
  std::vector<std::uint8_t> packet;
  packet.reserve(bytes.size() + 1);
  packet.push_back(dplay8_wire::PACKET_DATA);
  packet.insert(packet.end(), bytes.begin(), bytes.end());
  return SendPacket(packet, reliable);
}

// The go-ahead, refusal and player id noted here are not cleared by a later Connect: a second join
// on the same object would see the first one's answers, so each join wants a fresh object.
void DPlay8RawPeer::Service(int ms) {
  if (host_ == nullptr) return;
  const std::uint32_t end = dplay8::NowMs() + static_cast<std::uint32_t>(ms);
  ENetEvent event;
  // Runs at least once, even for 0 ms. The inner loop empties the queue before the clock is looked
  // at, so steady traffic can stretch the call beyond `ms`.
  do {
    while (enet_host_service(Host(host_), &event, 1) > 0) {
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        // An empty packet has no kind byte, and its length less one would wrap.
        if (event.packet->dataLength > 0) {
          const std::uint8_t kind = event.packet->data[0];
          ByteReader in(event.packet->data + 1, event.packet->dataLength - 1);
          if (kind == dplay8_wire::PACKET_ACCEPT) {
            dplay8_wire::Accept accept;
            if (accept.Read(in)) accepted_ = accept.player;
          } else if (kind == dplay8_wire::PACKET_PROCEED) {
            proceeded_ = true;
          } else if (kind == dplay8_wire::PACKET_REJECT) {
            refused_ = true;
          } else if (kind == dplay8_wire::PACKET_DATA) {
            ++messages_;
          }
        }
        // Destroyed last, as the reader points into the packet's data.
        enet_packet_destroy(event.packet);
      } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
        connected_ = false;
      }
    }
  } while (static_cast<std::int32_t>(end - dplay8::NowMs()) > 0);
}

bool DPlay8RawPeer::WaitForProceed(int ms) {
  const std::uint32_t end = dplay8::NowMs() + static_cast<std::uint32_t>(ms);
  while (!proceeded_ && !refused_ && static_cast<std::int32_t>(end - dplay8::NowMs()) > 0) Service(5);
  return proceeded_ && !refused_;
}

DPNID DPlay8RawPeer::WaitForAccept(int ms) {
  const std::uint32_t end = dplay8::NowMs() + static_cast<std::uint32_t>(ms);
  while (accepted_ == 0 && !refused_ && static_cast<std::int32_t>(end - dplay8::NowMs()) > 0) Service(5);
  // Unlike the wait for the go-ahead, a refusal that arrives after the accept does not hide the
  // id.
  return accepted_;
}

DPNID DPlay8RawPeer::Join(std::uint16_t port, const GUID& application, const std::vector<std::uint8_t>& data, int ms) {
  // The first failing step ends the join. Each of the three waits gets the whole of `ms`, so 200
  // can take about 600 ms.
  if (!Connect(port, ms) || !SendConnectRequest(application, data) || !WaitForProceed(ms) || !SendConfirm()) return 0;
  return WaitForAccept(ms);
}

void DPlay8RawPeer::Disconnect(int ms) {
  if (!connected_) return;
  // This only queues the request; the servicing below sends it and collects the confirmation that
  // clears connected_.
  enet_peer_disconnect(Peer(peer_), 0);
  const std::uint32_t end = dplay8::NowMs() + static_cast<std::uint32_t>(ms);
  while (connected_ && static_cast<std::int32_t>(end - dplay8::NowMs()) > 0) Service(5);
  connected_ = false;
}

// The host is made in the constructor alone, so after this the object cannot connect again, and
// the destructor finds nothing to free.
void DPlay8RawPeer::Vanish() {
  if (host_ != nullptr) enet_host_destroy(Host(host_));  // resets its peers: nothing is sent
  host_ = nullptr;
  peer_ = nullptr;
  connected_ = false;
}

bool DPlay8RawPeer::IsConnected() const { return connected_; }

namespace {

bool SendFrom(int fd, std::uint16_t port, const std::vector<std::uint8_t>& bytes) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
         static_cast<ssize_t>(bytes.size());
}

}  // namespace

DPlay8ConnectFlood::DPlay8ConnectFlood(std::uint16_t port, std::size_t count) {
  enet_initialize();
  // Each connection needs a peer slot of its own, hence `count` slots. When ENet refuses that
  // many, sent_ stays 0.
  host_ = enet_host_create(nullptr, count, 2, 0, 0);
  if (host_ == nullptr) return;
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = port;
  for (std::size_t i = 0; i < count; ++i)
    if (enet_host_connect(Host(host_), &address, 2, 0) != nullptr) ++sent_;
  // Out at once, and never serviced again: the host's answers stay unread.
  enet_host_flush(Host(host_));
}

DPlay8ConnectFlood::~DPlay8ConnectFlood() {
  if (host_ != nullptr) enet_host_destroy(Host(host_));
}

bool DPlay8SendUdp(std::uint16_t port, const std::vector<std::uint8_t>& bytes) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  const bool sent = SendFrom(fd, port, bytes);
  close(fd);
  return sent;
}

std::size_t DPlay8FloodUdp(std::uint16_t port, const std::vector<std::uint8_t>& bytes, std::size_t count) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return 0;
  std::size_t sent = 0;
  for (std::size_t i = 0; i < count; ++i) sent += SendFrom(fd, port, bytes) ? 1 : 0;
  close(fd);
  return sent;
}

long long DPlay8UdpRoundTripMicros(std::uint16_t port, const std::vector<std::uint8_t>& bytes, int ms) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  const auto start = std::chrono::steady_clock::now();
  long long micros = -1;
  if (SendFrom(fd, port, bytes)) {
    pollfd p{fd, POLLIN, 0};
    std::uint8_t answer[2048];
    // Whatever datagram comes first stops the clock; its contents are not looked at.
    if (poll(&p, 1, ms) == 1 && recv(fd, answer, sizeof answer, 0) >= 0)
      micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  }
  close(fd);
  return micros;
}

std::vector<std::uint8_t> DPlay8EnumQueryBytes(const GUID& application) {
  dplay8_wire::EnumQuery query;
  query.application = application;
  // Stamped when the bytes are built: a flood that repeats them carries the same time in every
  // datagram.
  query.sendTime = dplay8::NowMs();
  ByteWriter out;
  query.Write(out);
  return out.Data();
}

// Goes to SendPacket as it is; SendMessage would put a second kind byte in front.
std::vector<std::uint8_t> DPlay8ConnectRequestBytes(const GUID& application, const std::vector<std::uint8_t>& data) {
  dplay8_wire::ConnectRequest request;
  request.application = application;
  request.data = data;
  ByteWriter out;
  request.Write(out);
  return out.Data();
}
