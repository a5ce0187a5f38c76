// What the server and the client objects share: the network thread with its
// ENet host, the locked queue of work other threads hand it, the message
// handler, the RECEIVE buffers kept by handlers, and the counters.  Inside
// the stand-in only.
#pragma once

#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dplay8/dplay8_counters.h"

namespace dplay8 {

// Milliseconds of the stand-in's own steady clock (not the game's clocks).
std::uint32_t NowMs();

// The settings of dplay8_counters.h, as they stand.
std::uint32_t PeerTimeoutMs();
std::uint32_t HandshakeTimeoutMs();
std::uint32_t DefaultEnumRetryMs();
std::uint32_t ConnectTimeoutMs();

// One line of the call log, when it is on.
void LogCall(const std::string& line);

// Zeroed statistics with their size and a round trip.
inline DPN_CONNECTION_INFO ConnectionInfo(std::uint32_t roundTripMs) {
  DPN_CONNECTION_INFO info{};
  info.dwSize = sizeof info;
  info.dwRoundTripLatencyMS = roundTripMs;
  return info;
}

// The dotted text of an ENet address's host.
std::string HostText(const ENetAddress& address);
// Sets the address's host from a name or a dotted address; a dotted address
// is read as it stands (the system's resolver, slow to ask, is asked only
// for names).  False when the name does not resolve.
bool SetHost(ENetAddress* address, const std::string& name);

class Endpoint {
 public:
  Endpoint();
  virtual ~Endpoint();

  // Starts the object with its handler, and the network thread the first
  // time (DPNERR_ALREADYINITIALIZED when started already).
  HRESULT Start(void* context, PFNDPNMESSAGEHANDLER handler);
  // Runs `lastWork` (the object's teardown) on the network thread and
  // leaves the object closed; the thread waits, idle, for a new Start.
  void Stop(std::function<void()> lastWork);
  // Ends the network thread.  Every derived object calls it in its
  // destructor, after its Close: the thread calls the object's overrides.
  void Shutdown();
  bool IsStarted() const { return started_.load(); }
  // True while the thread's ENet host (its socket) is open.
  bool HostOpen() const { return hostOpen_.load(); }

  // Runs work on the network thread (at once when called there).
  void Post(std::function<void()> work);
  // A user message queued for the network thread: its addressee, its send
  // flags and its bytes (its kind byte first) in the queue's blocks.
  struct SendItem {
    DPNID to;
    DWORD flags;
    const std::uint8_t* bytes;
    std::size_t size;
  };
  // Queues a message of the kind byte and the buffers' bytes for the
  // network thread: the bytes are copied into the queue's blocks of bytes,
  // which are used again (no allocation per message).  DPNERR_INVALIDPARAM
  // when the descriptors are not readable or the total is over `limit`.
  HRESULT PostSend(DPNID to, DWORD flags, std::uint8_t kind, const DPN_BUFFER_DESC* buffers, DWORD count, DWORD limit);
  // Sends queued while a burst is on wait for its end (see
  // dplay8_send_burst.h); the end wakes the thread for all of them.
  void BeginSendBurst();
  void EndSendBurst();
  // A transport packet of a queued message's bytes, reliable when the
  // message is guaranteed.
  static ENetPacket* PacketOf(const SendItem& item);
  // Runs work on the network thread and waits for its result, at most
  // `timeoutMs`; DPNERR_TIMEDOUT when it did not run in time.
  HRESULT Call(std::function<HRESULT()> work, std::uint32_t timeoutMs = 5000);
  bool OnNetworkThread() const { return std::this_thread::get_id() == threadId_.load(); }

  // Gives back a kept RECEIVE buffer.
  HRESULT ReturnBuffer(DPNHANDLE handle);
  DPlay8Counters Counters() const;

 protected:
  // Calls the message handler (network thread only).
  HRESULT Raise(DWORD id, void* message);
  // Raises RECEIVE with a copy of the bytes; the copy is kept when the
  // handler answers DPNSUCCESS_PENDING.
  void RaiseReceive(DPNID sender, void* playerContext, const std::uint8_t* bytes, std::size_t size);
  // The same for the `size` bytes at `offset` in the received packet being
  // handled, not copied: the packet stays while the buffer of any message
  // in it is kept (a bundle's messages share theirs), and goes when the
  // last is given back.
  void RaiseReceive(DPNID sender, void* playerContext, ENetPacket* packet, std::size_t offset, std::size_t size);
  void RaiseReceive(DPNID sender, void* playerContext, ENetPacket* packet, std::size_t offset) {
    RaiseReceive(sender, playerContext, packet, offset, packet->dataLength - offset);
  }

  // The ENet host the thread services (made and destroyed on the thread).
  ENetHost* host_ = nullptr;
  // Makes host_ (network thread); false when the port cannot be had.
  bool MakeHost(const ENetAddress* bind, std::size_t peers);
  void DestroyHost();
  // The transport's channels: guaranteed messages, the others, and urgent
  // guaranteed messages, which go ahead of what waits on the other two (a
  // peer that opened two channels only takes them on the first).
  static constexpr std::size_t kChannels = 3;
  static constexpr enet_uint8 kUrgentChannel = 2;
  // Queues the packet to the peer: a reliable one on channel 0, an unreliable
  // one on 1; an urgent reliable one on the urgent channel, placed ahead of
  // every command waiting on the others (behind urgent ones queued before
  // it), so that it overtakes them while the peer's window is full.  0, or
  // -1 when ENet refused it (the packet is then the caller's).
  static int SendOnPeer(ENetPeer* peer, ENetPacket* packet, bool urgent);
  // Sends a packet of the kind byte and bytes on channel 0 (reliable) or 1.
  bool SendPacket(ENetPeer* peer, std::uint8_t kind, const std::uint8_t* bytes, std::size_t size, bool reliable);
  // Sends a raw UDP datagram from the host's socket.
  bool SendRaw(const ENetAddress& to, const std::vector<std::uint8_t>& bytes);
  // The same from any thread (false when the host is not open).
  bool SendRawFromAnyThread(const ENetAddress& to, const std::vector<std::uint8_t>& bytes);
  // Services the host for at most `ms` (teardown: lets disconnects go out).
  void Drain(std::uint32_t ms);

  // Per-object work of the thread.
  virtual void OnEvent(ENetEvent& event) = 0;
  // Raw datagrams before ENet sees them: true when consumed.
  virtual bool OnRawDatagram(const std::uint8_t* data, std::size_t size, const ENetAddress& from) = 0;
  // A datagram that asks the transport for a new connection (its peer id
  // field names none yet), before ENet makes a peer for it: true when the
  // request is refused (dropped unread).  Every request is taken unless the
  // object says otherwise.
  virtual bool OnConnectAttempt(const ENetAddress& from) {
    (void)from;
    return false;
  }
  // Timers, once per pass.
  virtual void OnTick() = 0;
  // Sends a queued message (network thread); its bytes stay where they are
  // until the pass's OnSendsDone has returned.
  virtual void OnSend(const SendItem& item) = 0;
  // After the sends that one pass of the thread took (what OnSend held back
  // goes out now).
  virtual void OnSendsDone() {}

  std::atomic<std::uint64_t> messagesSent_{0};
  std::atomic<std::uint64_t> messagesReceived_{0};
  std::atomic<std::uint64_t> rawSent_{0};
  std::atomic<std::uint64_t> rawBytesSent_{0};

 private:
  static int Intercept(ENetHost* host, ENetEvent* event);
  void Wake();
  void Loop();
  void RunQueuedWork();
  // Frees the spare blocks beyond a few once no flood has come for a while.
  void TrimSpareBlocks();
  void TakeHostTotals();

  std::atomic<bool> started_{false};
  std::atomic<bool> hostOpen_{false};
  // Held while host_ is made or destroyed, and by sends from other threads.
  std::mutex hostMutex_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> bursts_{0};  // send bursts on (see BeginSendBurst)
  std::atomic<std::thread::id> threadId_{};
  std::thread thread_;
  int wakeFd_ = -1;
  std::mutex workMutex_;  // held for a push or a swap: taken spinning first
  std::deque<std::function<void()>> work_;
  std::deque<std::function<void()>> working_;  // the work being run (network thread)
  // A send block's bytes come from the C heap, as ENet's own packets do:
  // the game's memory manager, behind `new`, books each block and fills it
  // with its unused pattern, which at 64 KiB a block was most of a flood's
  // sending time on the caller's thread.
  struct FreeBlock {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
  };
  // Queued messages' bytes, in blocks filled in turn.
  struct SendBlock {
    std::unique_ptr<std::uint8_t, FreeBlock> bytes;
    std::size_t capacity = 0;
    std::size_t used = 0;
  };
  std::vector<SendItem> sends_;
  std::vector<SendBlock> sendBlocks_;
  std::vector<SendBlock> spareBlocks_;  // emptied blocks kept for use again
  // The batch being sent and its blocks (network thread; capacities kept).
  std::vector<SendItem> sending_;
  std::vector<SendBlock> sendingBlocks_;
  // When a batch last took more than a few blocks, and whether more than a
  // few are kept (network thread).
  std::uint32_t lastFloodMs_ = 0;
  bool manySpareBlocks_ = false;
  // Set by Start on the caller's thread, read by the network thread.
  std::atomic<void*> context_{nullptr};
  std::atomic<PFNDPNMESSAGEHANDLER> handler_{nullptr};

  // Totals of ENet hosts already destroyed, plus the live host's.
  std::atomic<std::uint64_t> datagramsSent_{0};
  std::atomic<std::uint64_t> bytesSent_{0};
  std::atomic<std::uint64_t> datagramsReceived_{0};
  std::atomic<std::uint64_t> bytesReceived_{0};
  std::atomic<std::uint64_t> outstanding_{0};
};

}  // namespace dplay8
