// A peer that speaks the network stand-in's protocol by hand, or not at
// all: for tests that throw hostile traffic at a host (malformed packets,
// connections that never finish, floods, peers that vanish).  Single
// threaded: the test drives it.  Sends only to 127.0.0.1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dplay8/dplay8_types.h"

class DPlay8RawPeer {
 public:
  DPlay8RawPeer();
  // Vanishes if still connected.
  ~DPlay8RawPeer();
  DPlay8RawPeer(const DPlay8RawPeer&) = delete;
  DPlay8RawPeer& operator=(const DPlay8RawPeer&) = delete;

  // Opens the transport connection to the host's port (no connect data
  // yet); false when it is not made within `ms`.
  bool Connect(std::uint16_t port, int ms);
  // Sends the connect request with the application and the connect data.
  bool SendConnectRequest(const GUID& application, const std::vector<std::uint8_t>& data);
  // Waits (at most `ms`) for the host's go-ahead to the connect request;
  // false when refused or nothing came.
  bool WaitForProceed(int ms);
  bool SendConfirm();
  // Waits (at most `ms`) for the host's accept of the confirmation; the
  // player id it gives, 0 when refused or nothing came.
  DPNID WaitForAccept(int ms);
  // Connect, request (with `data`), go-ahead, confirmation and accept: the
  // player id, 0 when any step failed.
  DPNID Join(std::uint16_t port, const GUID& application, const std::vector<std::uint8_t>& data, int ms);
  // A message as a joined client sends it (kind byte 5, then the bytes).
  bool SendMessage(const std::vector<std::uint8_t>& bytes, bool reliable);
  // A packet of any bytes (no kind byte added: may be empty or anything).
  // An unreliable packet larger than a datagram goes as unreliable
  // fragments with `unreliableFragments`, else (as ENet does) as reliable ones.
  bool SendPacket(const std::vector<std::uint8_t>& bytes, bool reliable, bool unreliableFragments = false);
  // Services the connection for `ms` (acknowledgements, pings).
  void Service(int ms);
  // Polite disconnection, serviced for at most `ms`.
  void Disconnect(int ms);
  // Goes away without a word: the host hears nothing more.
  void Vanish();
  bool IsConnected() const;
  // Messages (kind 5) received from the host.
  std::size_t MessagesReceived() const { return messages_; }

 private:
  void* host_ = nullptr;  // the ENet host
  void* peer_ = nullptr;  // the ENet peer
  bool connected_ = false;
  std::size_t messages_ = 0;
  DPNID accepted_ = 0;
  bool proceeded_ = false;
  bool refused_ = false;
};

// Connection requests of the transport that are never answered: `count`
// requests to 127.0.0.1:port, all from one socket, each a connection of its
// own, sent at once; the socket then never reads, so that none of them
// finishes the transport's handshake while the object lives.
class DPlay8ConnectFlood {
 public:
  DPlay8ConnectFlood(std::uint16_t port, std::size_t count);
  ~DPlay8ConnectFlood();
  DPlay8ConnectFlood(const DPlay8ConnectFlood&) = delete;
  DPlay8ConnectFlood& operator=(const DPlay8ConnectFlood&) = delete;
  // How many requests went out.
  std::size_t Sent() const { return sent_; }

 private:
  void* host_ = nullptr;  // the ENet host (one socket)
  std::size_t sent_ = 0;
};

// One UDP datagram to 127.0.0.1:port from a fresh socket; false when not sent.
bool DPlay8SendUdp(std::uint16_t port, const std::vector<std::uint8_t>& bytes);
// `count` datagrams from one socket, as fast as they go; how many were sent.
std::size_t DPlay8FloodUdp(std::uint16_t port, const std::vector<std::uint8_t>& bytes, std::size_t count);
// One datagram to 127.0.0.1:port from a fresh socket and the wait for the
// first datagram back: the microseconds between, -1 when nothing came within `ms`.
long long DPlay8UdpRoundTripMicros(std::uint16_t port, const std::vector<std::uint8_t>& bytes, int ms);
// The bytes of an enumeration query for the application (the stand-in's own format).
std::vector<std::uint8_t> DPlay8EnumQueryBytes(const GUID& application);
// The bytes of a connect request's packet (kind byte included).
std::vector<std::uint8_t> DPlay8ConnectRequestBytes(const GUID& application, const std::vector<std::uint8_t>& data);
