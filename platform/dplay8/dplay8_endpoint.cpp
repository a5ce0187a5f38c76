#include "platform/dplay8/dplay8_endpoint.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dplay8/enet_compression.h"
#include "platform/dplay8/enet_oversized.h"
#include "platform/win32/spin_count.h"

namespace dplay8 {

namespace {

std::once_flag g_enetStarted;

// Buffers kept by handlers, by handle, over all objects: a table of open
// addressing (no allocation per message), a free slot's handle 0.
// The transport's own packet is kept (no copy); its data stays where the
// handler saw it until the last buffer in it is given back.  The packet's
// reference count, unused by ENet once it has handed the packet over,
// counts its kept buffers and the pass handling it (under g_buffersMutex).
struct KeptBuffer {
  DPNHANDLE handle;
  const Endpoint* owner;
  ENetPacket* packet;
};
// More kept buffers than this, and further messages are dropped.
constexpr std::size_t kMaxKeptBuffers = 4096;
// Twice the most kept, a power of two: probes stay short.
constexpr std::size_t kKeptSlots = 2 * kMaxKeptBuffers;
constexpr std::size_t kNoSlot = kKeptSlots;
std::mutex g_buffersMutex;
KeptBuffer g_kept[kKeptSlots];
std::size_t g_keptCount = 0;
std::atomic<DPNHANDLE> g_nextBuffer{1};
std::atomic<std::uint64_t> g_outstanding{0};

// Handles are handed out in order: the handle itself spreads them.
std::size_t HomeSlot(DPNHANDLE handle) { return handle & (kKeptSlots - 1); }

std::size_t FindKept(DPNHANDLE handle) {
  if (handle == 0) return kNoSlot;
  for (std::size_t i = HomeSlot(handle);; i = (i + 1) & (kKeptSlots - 1)) {
    if (g_kept[i].handle == handle) return i;
    if (g_kept[i].handle == 0) return kNoSlot;
  }
}

void InsertKept(const KeptBuffer& kept) {
  std::size_t i = HomeSlot(kept.handle);
  while (g_kept[i].handle != 0) i = (i + 1) & (kKeptSlots - 1);
  g_kept[i] = kept;
  ++g_keptCount;
}

// Empties slot `at`, moving back the entries after it that it would hide
// from their search.
void EraseKept(std::size_t at) {
  std::size_t hole = at;
  for (std::size_t j = (hole + 1) & (kKeptSlots - 1); g_kept[j].handle != 0; j = (j + 1) & (kKeptSlots - 1)) {
    const std::size_t home = HomeSlot(g_kept[j].handle);
    // Moves when its home does not lie in (hole, j], cyclically.
    const bool homeInRange = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (!homeInRange) {
      g_kept[hole] = g_kept[j];
      hole = j;
    }
  }
  g_kept[hole] = KeptBuffer{0, nullptr, nullptr};
  --g_keptCount;
}

// One holder of a received packet fewer; the last one destroys it
// (g_buffersMutex held).
void DropPacketHoldLocked(ENetPacket* packet) {
  if (--packet->referenceCount == 0) enet_packet_destroy(packet);
}

void DropPacketHold(ENetPacket* packet) {
  std::lock_guard<std::mutex> hold(g_buffersMutex);
  DropPacketHoldLocked(packet);
}

// The object whose network thread this is (ENet hosts carry no user word).
thread_local Endpoint* t_endpoint = nullptr;
// Largest packet ENet accepts from a peer: a user message and its kind byte, with room.
constexpr std::size_t kMaxEnetPacket = 8192;

// The blocks queued messages' bytes are copied into, and how many emptied
// ones an object keeps for use again: as many as a flood of sends took (up
// to 4 MB, so that the next flood finds them), and a few once none has
// come for a second.
constexpr std::size_t kSendBlockBytes = 64 * 1024;
constexpr std::size_t kMostSpareSendBlocks = 64;
constexpr std::size_t kIdleSpareSendBlocks = 4;
constexpr std::uint32_t kSpareSendBlocksKeptMs = 1000;

// After a pass with something to do, the network thread looks again without
// sleeping (yielding between looks) for this long before it waits in poll.
// Traffic comes in runs: the next datagrams of a flood, or the
// acknowledgements that open the window for them, follow within
// microseconds.  A thread that sleeps is woken by the peer's datagram onto
// the processor of the thread that sent it (the kernel's choice for a
// socket's wake-up), and two endpoints of one machine then take turns on
// one processor: a flood's window went out, was read and acknowledged in
// turn, at some 60 % of the rate bare ENet reaches with a single sender.
constexpr std::chrono::microseconds kBusyPollTime{50};

// Asks `done` until it answers true, yielding between asks, for at most
// `time`: the thread stays runnable for a moment rather than sleeping and
// being woken.  What `done` last answered.
template <typename Done>
bool SpinFor(std::chrono::microseconds time, Done done) {
  const auto end = std::chrono::steady_clock::now() + time;
  do {
    if (done()) return true;
    std::this_thread::yield();
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

// Polls the descriptors: first without waiting, for at most kBusyPollTime,
// when `busy`; then waiting at most `timeoutMs` (-1 for ever).  What poll
// answered.
int PollFor(pollfd* fds, nfds_t n, bool busy, int timeoutMs) {
  int ready = 0;
  if (busy && timeoutMs != 0 && SpinFor(kBusyPollTime, [&] { return (ready = poll(fds, n, 0)) != 0; }))
    return ready;
  return poll(fds, n, timeoutMs);
}

}  // namespace

std::uint32_t NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string HostText(const ENetAddress& address) {
  char text[64] = {};
  if (enet_address_get_host_ip(&address, text, sizeof text) != 0) return "?";
  return text;
}

bool SetHost(ENetAddress* address, const std::string& name) {
  if (name.empty()) return false;
  if (enet_address_set_host_ip(address, name.c_str()) == 0) return true;
  return enet_address_set_host(address, name.c_str()) == 0;
}

std::uint64_t OutstandingBuffersTotal() { return g_outstanding.load(); }

Endpoint::Endpoint() {
  std::call_once(g_enetStarted, [] { enet_initialize(); });
}

Endpoint::~Endpoint() {
  Stop(nullptr);
  Shutdown();
  // Buffers the application never gave back go with the object.
  std::lock_guard<std::mutex> hold(g_buffersMutex);
  std::vector<DPNHANDLE> own;
  for (const KeptBuffer& kept : g_kept)
    if (kept.handle != 0 && kept.owner == this) own.push_back(kept.handle);
  for (DPNHANDLE handle : own) {
    const std::size_t at = FindKept(handle);
    ENetPacket* packet = g_kept[at].packet;
    EraseKept(at);
    DropPacketHoldLocked(packet);
    --g_outstanding;
  }
}

HRESULT Endpoint::Start(void* context, PFNDPNMESSAGEHANDLER handler) {
  if (started_.load()) return DPNERR_ALREADYINITIALIZED;
  if (handler == nullptr) return DPNERR_INVALIDPARAM;
  context_ = context;
  handler_ = handler;
  // The thread outlives a Close: an object closed and initialised again
  // (as an enumeration does) goes on on the same thread.
  if (!thread_.joinable()) {
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
      std::fprintf(stderr, "dplay8: cannot make the network thread's wake-up (%s)\n", std::strerror(errno));
      return DPNERR_OUTOFMEMORY;
    }
    stopping_ = false;
    thread_ = std::thread([this] { Loop(); });
  }
  started_ = true;
  return DPN_OK;
}

void Endpoint::Stop(std::function<void()> lastWork) {
  if (!started_.load()) return;
  if (OnNetworkThread()) {
    // A handler cannot end its own thread; the owner's Close does.
    return;
  }
  const HRESULT done = Call([&lastWork] {
      if (lastWork) lastWork();
      return DPN_OK;
    }, 10000);
  // A thread that did not take the teardown in time is ended (it runs what
  // was queued, the teardown among them, before it goes).
  if (done == DPNERR_TIMEDOUT) Shutdown();
  started_ = false;
}

void Endpoint::Shutdown() {
  if (!thread_.joinable() || OnNetworkThread()) return;
  stopping_ = true;
  Wake();
  thread_.join();
  started_ = false;
  stopping_ = false;
  threadId_ = std::thread::id{};
  close(wakeFd_);
  wakeFd_ = -1;
  SpinningLockGuard hold(workMutex_);
  work_.clear();
  sends_.clear();
  sendBlocks_.clear();
}

void Endpoint::Wake() {
  const std::uint64_t one = 1;
  if (wakeFd_ >= 0 && write(wakeFd_, &one, sizeof one) < 0) {
  }
}

void Endpoint::Post(std::function<void()> work) {
  if (OnNetworkThread()) {
    work();
    return;
  }
  bool wasEmpty = false;
  {
    SpinningLockGuard hold(workMutex_);
    wasEmpty = work_.empty();
    work_.push_back(std::move(work));
  }
  // The thread drains the whole queue each pass: one wake-up per batch.
  if (wasEmpty) Wake();
}

HRESULT Endpoint::Call(std::function<HRESULT()> work, std::uint32_t timeoutMs) {
  if (!started_.load()) return DPNERR_UNINITIALIZED;
  if (OnNetworkThread()) return work();
  struct State {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::atomic<bool> finished{false};
    HRESULT result = DPNERR_TIMEDOUT;
  };
  auto state = std::make_shared<State>();
  Post([state, work = std::move(work)] {
    const HRESULT r = work();
    std::lock_guard<std::mutex> hold(state->m);
    state->result = r;
    state->done = true;
    state->finished = true;
    state->cv.notify_all();
  });
  // Most calls take the thread a moment: the caller stays runnable for a
  // short while (yielding) rather than sleeping and waiting to be woken.
  SpinFor(std::chrono::microseconds(200), [&] { return state->finished.load(); });
  std::unique_lock<std::mutex> wait(state->m);
  state->cv.wait_for(wait, std::chrono::milliseconds(timeoutMs), [&] { return state->done; });
  return state->done ? state->result : DPNERR_TIMEDOUT;
}

HRESULT Endpoint::PostSend(DPNID to, DWORD flags, std::uint8_t kind, const DPN_BUFFER_DESC* buffers, DWORD count,
                           DWORD limit) {
  if (count > 0 && buffers == nullptr) return DPNERR_INVALIDPARAM;
  std::size_t total = 0;
  for (DWORD i = 0; i < count; ++i) {
    if (buffers[i].dwBufferSize > 0 && buffers[i].pBufferData == nullptr) return DPNERR_INVALIDPARAM;
    total += buffers[i].dwBufferSize;
    if (total > limit) return DPNERR_INVALIDPARAM;
  }
  bool wasEmpty = false;
  {
    SpinningLockGuard hold(workMutex_);
    wasEmpty = work_.empty() && sends_.empty();
    const std::size_t size = 1 + total;
    if (sendBlocks_.empty() || sendBlocks_.back().used + size > sendBlocks_.back().capacity) {
      if (!spareBlocks_.empty() && spareBlocks_.back().capacity >= size) {
        sendBlocks_.push_back(std::move(spareBlocks_.back()));
        spareBlocks_.pop_back();
      } else {
        SendBlock block;
        block.capacity = std::max(kSendBlockBytes, size);
        block.bytes.reset(static_cast<std::uint8_t*>(std::malloc(block.capacity)));
        if (block.bytes == nullptr) return DPNERR_OUTOFMEMORY;
        sendBlocks_.push_back(std::move(block));
      }
    }
    SendBlock& block = sendBlocks_.back();
    std::uint8_t* const start = block.bytes.get() + block.used;
    std::uint8_t* out = start;
    *out++ = kind;
    for (DWORD i = 0; i < count; ++i) {
      if (buffers[i].dwBufferSize > 0) std::memcpy(out, buffers[i].pBufferData, buffers[i].dwBufferSize);
      out += buffers[i].dwBufferSize;
    }
    block.used += size;
    sends_.push_back(SendItem{to, flags, start, size});
  }
  // A handler's send (on the network thread) goes out in the pass that runs
  // the handler, before that pass flushes: no wake-up, no extra pass.  A
  // burst's sends wait for its end.
  if (OnNetworkThread() || bursts_.load() > 0) return DPN_OK;
  if (wasEmpty) Wake();
  return DPN_OK;
}

void Endpoint::BeginSendBurst() { ++bursts_; }

void Endpoint::EndSendBurst() {
  if (--bursts_ > 0) return;
  bool queued = false;
  {
    SpinningLockGuard hold(workMutex_);
    queued = !sends_.empty() || !work_.empty();
  }
  if (queued && !OnNetworkThread()) Wake();
}

ENetPacket* Endpoint::PacketOf(const SendItem& item) {
  return enet_packet_create(item.bytes, item.size,
                            (item.flags & DPNSEND_GUARANTEED) != 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
}

void Endpoint::RunQueuedWork() {
  {
    SpinningLockGuard hold(workMutex_);
    if (work_.empty() && sends_.empty()) return;
    // While a burst is on its sends wait, and so does work queued after
    // them (it keeps its place behind them).
    if (bursts_.load() > 0 && !sends_.empty()) return;
    working_.swap(work_);
    sending_.swap(sends_);
    sendingBlocks_.swap(sendBlocks_);
  }
  // Messages first: work queued after them (a disconnection, a close) follows them out.
  for (const SendItem& item : sending_) OnSend(item);
  if (!sending_.empty()) OnSendsDone();
  sending_.clear();
  if (!sendingBlocks_.empty()) {
    if (sendingBlocks_.size() > kIdleSpareSendBlocks) lastFloodMs_ = NowMs();
    SpinningLockGuard hold(workMutex_);
    for (SendBlock& block : sendingBlocks_) {
      if (spareBlocks_.size() >= kMostSpareSendBlocks) break;
      block.used = 0;
      spareBlocks_.push_back(std::move(block));
    }
    manySpareBlocks_ = spareBlocks_.size() > kIdleSpareSendBlocks;
    sendingBlocks_.clear();
  }
  // A piece of work may queue more (it lands in work_, for the next run).
  for (auto& w : working_) w();
  working_.clear();
}

void Endpoint::TrimSpareBlocks() {
  if (!manySpareBlocks_ || NowMs() - lastFloodMs_ <= kSpareSendBlocksKeptMs) return;
  SpinningLockGuard hold(workMutex_);
  if (spareBlocks_.size() > kIdleSpareSendBlocks) spareBlocks_.resize(kIdleSpareSendBlocks);
  manySpareBlocks_ = false;
}

void Endpoint::Loop() {
  threadId_ = std::this_thread::get_id();
  t_endpoint = this;
  // Whether the last pass had something to do (see kBusyPollTime), and
  // whether it left events in the host's queue (its bound was reached): the
  // socket's poll does not see those, so the next pass does not wait.
  bool busy = false;
  bool eventsLeft = false;
  while (!stopping_.load()) {
    pollfd fds[2];
    nfds_t n = 0;
    fds[n++] = pollfd{wakeFd_, POLLIN, 0};
    if (host_ != nullptr) fds[n++] = pollfd{host_->socket, POLLIN, 0};
    // Short waits keep ENet's resends and pings going; a closed object
    // with no host waits for work alone.
    const int timeoutMs = eventsLeft ? 0 : host_ == nullptr && !started_.load() ? -1 : 5;
    busy = PollFor(fds, n, busy, timeoutMs) > 0 || eventsLeft;
    eventsLeft = false;
    // The wake-up is taken only when one came (a read on every pass was
    // a system call each time the socket alone woke the thread).
    std::uint64_t count = 0;
    if ((fds[0].revents & POLLIN) != 0 && read(wakeFd_, &count, sizeof count) < 0) {
    }
    RunQueuedWork();
    if (host_ != nullptr) {
      ENetEvent event;
      // Bounded: a flood cannot keep the thread from its queued work for long.
      for (int i = 0; host_ != nullptr; ++i) {
        if (i == 256) {
          eventsLeft = true;
          break;
        }
        const int r = enet_host_service(host_, &event, 0);
        if (r < 0) {
          // A datagram the transport could not take (cut short by its size, or a socket error).
          DPlay8NoteDrop("datagram the transport could not take", "");
          continue;
        }
        if (r == 0) break;
        // A received packet is held by this pass, and by each buffer in it
        // that its handler keeps: the last holder destroys it.
        const bool received = event.type == ENET_EVENT_TYPE_RECEIVE;
        if (received) event.packet->referenceCount = 1;
        ENetPacket* packet = received ? event.packet : nullptr;
        OnEvent(event);
        if (received) DropPacketHold(packet);
      }
    }
    OnTick();
    TrimSpareBlocks();
    // What the handlers sent while this pass raised its events (an answer
    // to a message goes out with the acknowledgement of that message).
    RunQueuedWork();
    if (host_ != nullptr) {
      enet_host_flush(host_);
      TakeHostTotals();
    }
  }
  RunQueuedWork();
}

void Endpoint::TakeHostTotals() {
  datagramsSent_ += host_->totalSentPackets;
  bytesSent_ += host_->totalSentData;
  datagramsReceived_ += host_->totalReceivedPackets;
  bytesReceived_ += host_->totalReceivedData;
  host_->totalSentPackets = 0;
  host_->totalSentData = 0;
  host_->totalReceivedPackets = 0;
  host_->totalReceivedData = 0;
}

// ENet's peer id of a datagram that asks for a new connection.
constexpr int kNoPeerYet = 0x0FFF;

int Endpoint::Intercept(ENetHost* host, ENetEvent*) {
  Endpoint* self = t_endpoint;
  if (self == nullptr || self->host_ != host) return 0;
  if (self->OnRawDatagram(host->receivedData, host->receivedDataLength, host->receivedAddress)) return 1;
  // A packed datagram (see enet_compression.h) is opened here, as ENet
  // would open it, so that what follows sees its commands; ENet then reads
  // the opened copy.
  if (!OpenPackedDatagram(host)) return 0;  // ENet drops what does not open
  // A request for a new connection: ENet's peer id field holds its
  // "no peer yet" value (the low 12 bits of the first two bytes, big-endian).
  const std::uint8_t* data = host->receivedData;
  if (host->receivedDataLength >= 2 && (((data[0] << 8) | data[1]) & kNoPeerYet) == kNoPeerYet &&
      self->OnConnectAttempt(host->receivedAddress))
    return 1;
  // What ENet reads: the fragments of a packet too large for it become
  // packets it takes (see enet_oversized.h), which the object then drops.
  TameOversizedFragments(host->receivedData, host->receivedDataLength, kMaxEnetPacket);
  return 0;
}

bool Endpoint::MakeHost(const ENetAddress* bind, std::size_t peers) {
  DestroyHost();
  ENetHost* host = enet_host_create(bind, peers, kChannels, 0, 0);
  if (host == nullptr) return false;
  {
    std::lock_guard<std::mutex> hold(hostMutex_);
    host_ = host;
  }
  host_->intercept = &Endpoint::Intercept;
  host_->maximumPacketSize = kMaxEnetPacket;
  if (!UsePacking(host_)) {
    std::fprintf(stderr, "dplay8: cannot make the transport's datagram coder\n");
    DestroyHost();
    return false;
  }
  hostOpen_ = true;
  return true;
}

void Endpoint::DestroyHost() {
  if (host_ == nullptr) return;
  TakeHostTotals();
  std::lock_guard<std::mutex> hold(hostMutex_);
  hostOpen_ = false;
  enet_host_destroy(host_);
  host_ = nullptr;
}

void Endpoint::Drain(std::uint32_t ms) {
  if (host_ == nullptr) return;
  const std::uint32_t end = NowMs() + ms;
  ENetEvent event;
  while (static_cast<std::int32_t>(end - NowMs()) > 0) {
    const int r = enet_host_service(host_, &event, 5);
    if (r < 0) break;
    if (r > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    bool busy = false;
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
      const ENetPeer& p = host_->peers[i];
      if (p.state != ENET_PEER_STATE_DISCONNECTED && p.state != ENET_PEER_STATE_ZOMBIE) busy = true;
    }
    if (!busy) break;
  }
}

int Endpoint::SendOnPeer(ENetPeer* peer, ENetPacket* packet, bool urgent) {
  const bool reliable = (packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
  if (!reliable || !urgent || peer->channelCount <= kUrgentChannel) return enet_peer_send(peer, reliable ? 0 : 1, packet);
  ENetList* waiting = &peer->outgoingCommands;
  const ENetListIterator before = enet_list_previous(enet_list_end(waiting));
  if (enet_peer_send(peer, kUrgentChannel, packet) != 0) return -1;
  // The commands of the packet (its fragments, when it has several) came
  // at the end of the peer's waiting commands.
  const ENetListIterator first = enet_list_next(before);
  if (first == enet_list_end(waiting)) return 0;
  const ENetListIterator last = enet_list_previous(enet_list_end(waiting));
  ENetListIterator at = enet_list_begin(waiting);
  while (at != first && reinterpret_cast<ENetOutgoingCommand*>(at)->command.header.channelID == kUrgentChannel)
    at = enet_list_next(at);
  if (at != first) enet_list_move(at, first, last);
  return 0;
}

bool Endpoint::SendPacket(ENetPeer* peer, std::uint8_t kind, const std::uint8_t* bytes, std::size_t size,
                          bool reliable) {
  ENetPacket* packet = enet_packet_create(nullptr, size + 1, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (packet == nullptr) return false;
  packet->data[0] = kind;
  if (size > 0) std::memcpy(packet->data + 1, bytes, size);
  if (enet_peer_send(peer, reliable ? 0 : 1, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

bool Endpoint::SendRaw(const ENetAddress& to, const std::vector<std::uint8_t>& bytes) {
  if (host_ == nullptr) return false;
  ENetBuffer buffer;
  buffer.data = const_cast<std::uint8_t*>(bytes.data());
  buffer.dataLength = bytes.size();
  const bool sent = enet_socket_send(host_->socket, &to, &buffer, 1) > 0;
  if (sent) {
    ++rawSent_;
    rawBytesSent_ += bytes.size();
  }
  return sent;
}

bool Endpoint::SendRawFromAnyThread(const ENetAddress& to, const std::vector<std::uint8_t>& bytes) {
  std::lock_guard<std::mutex> hold(hostMutex_);
  return SendRaw(to, bytes);
}

HRESULT Endpoint::Raise(DWORD id, void* message) {
  const PFNDPNMESSAGEHANDLER handler = handler_.load();
  if (handler == nullptr) return DPN_OK;
  return handler(context_.load(), id, message);
}

void Endpoint::RaiseReceive(DPNID sender, void* playerContext, ENetPacket* packet, std::size_t offset,
                            std::size_t size) {
  // The buffer is listed before the handler runs: another thread may give
  // it back as soon as the handler has queued it.
  DPNHANDLE handle = 0;
  {
    std::lock_guard<std::mutex> hold(g_buffersMutex);
    if (g_keptCount >= kMaxKeptBuffers) {
      DPlay8NoteDrop("too many receive buffers held", "the application is not giving its buffers back");
      return;
    }
    do {
      handle = g_nextBuffer++;
    } while (handle == 0 || FindKept(handle) != kNoSlot);
    InsertKept(KeptBuffer{handle, this, packet});
    ++packet->referenceCount;
    ++g_outstanding;
    ++outstanding_;
  }
  ++messagesReceived_;
  DPNMSG_RECEIVE msg{};
  msg.dwSize = sizeof msg;
  msg.dpnidSender = sender;
  msg.pvPlayerContext = playerContext;
  msg.pReceiveData = packet->data + offset;
  msg.dwReceiveDataSize = static_cast<DWORD>(size);
  msg.hBufferHandle = handle;
  if (Raise(DPN_MSGID_RECEIVE, &msg) == DPNSUCCESS_PENDING) return;
  std::lock_guard<std::mutex> hold(g_buffersMutex);
  const std::size_t at = FindKept(handle);
  if (at == kNoSlot) return;  // given back already
  EraseKept(at);
  DropPacketHoldLocked(packet);
  --g_outstanding;
  --outstanding_;
}

void Endpoint::RaiseReceive(DPNID sender, void* playerContext, const std::uint8_t* bytes, std::size_t size) {
  ENetPacket* packet = enet_packet_create(bytes, size, 0);
  if (packet == nullptr) return;
  packet->referenceCount = 1;
  RaiseReceive(sender, playerContext, packet, 0, size);
  DropPacketHold(packet);
}

HRESULT Endpoint::ReturnBuffer(DPNHANDLE handle) {
  std::lock_guard<std::mutex> hold(g_buffersMutex);
  const std::size_t at = FindKept(handle);
  if (at == kNoSlot || g_kept[at].owner != this) return DPNERR_INVALIDHANDLE;
  ENetPacket* packet = g_kept[at].packet;
  EraseKept(at);
  DropPacketHoldLocked(packet);
  --g_outstanding;
  --outstanding_;
  return DPN_OK;
}

DPlay8Counters Endpoint::Counters() const {
  DPlay8Counters c;
  c.datagramsSent = datagramsSent_.load() + rawSent_.load();
  c.bytesSent = bytesSent_.load() + rawBytesSent_.load();
  c.datagramsReceived = datagramsReceived_.load();
  c.bytesReceived = bytesReceived_.load();
  c.messagesSent = messagesSent_.load();
  c.messagesReceived = messagesReceived_.load();
  c.outstandingBuffers = outstanding_.load();
  return c;
}

}  // namespace dplay8
