// The client object: asks for hosts with the enumeration query, joins one
// over ENet with its connect data, and exchanges messages with it.
#include <sstream>
#include <vector>

#include "platform/dplay8/com.h"
#include "platform/dplay8/dplay8_address.h"
#include "platform/dplay8/dplay8_endpoint.h"
#include "platform/dplay8/dplay8_objects.h"
#include "platform/dplay8/dplay8_wire.h"
#include "platform/dplay8/enet_oversized.h"

namespace dplay8 {

namespace {

// Taken when the host address names no port, for searching and joining alike.
constexpr std::uint32_t kSessionPort = 22426;
// An enumeration count that is not counted down: such a search runs until it is cancelled,
// replaced by another, or ended by a join or by Close.
constexpr DWORD kUnlimited = 0xFFFFFFFFu;
// An answer claiming a round trip longer than this echoes no query of ours.
constexpr std::uint32_t kLongestRoundTrip = 60000;

}  // namespace

// Two kinds of thread meet here. Callers use the interface methods, while the Endpoint hooks
// (OnEvent, OnRawDatagram, OnSend, OnTick) move the connection through its states on the network
// thread. Callers do not read state_ or peer_: they see the atomics connected_ and enumeration_, a
// copy of the statistics under statsMutex_, and the search settings under enumMutex_. Work that
// needs the ENet host goes across through Call, Post, PostSend or Stop; the exception is a
// search's query, which either side may send.
class Client final : public IDirectPlay8Client, public Endpoint {
 public:
  Client() = default;
  // Both calls stand in this destructor's body because the network thread uses members and
  // overrides of Client, which must still exist until that thread is done.
  ~Client() override {
    Close(0);
    Shutdown();
  }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // The cast matters: the class has two bases, and the caller will treat the untyped pointer as
    // the interface it asked for.
    if (iid == IID_IDirectPlay8Client || iid == IID_IUnknown) {
      AddRef();
      *out = static_cast<IDirectPlay8Client*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD flags) override {
    LogCall("Client.Initialize flags=" + std::to_string(flags));
    return Start(context, handler);
  }

  HRESULT EnumHosts(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* host, IDirectPlay8Address* device,
                    const void*, DWORD, DWORD enumCount, DWORD retryInterval, DWORD, void* userContext,
                    DPNHANDLE* asyncHandle, DWORD) override {
    if (!IsStarted()) return DPNERR_UNINITIALIZED;
    if (desc == nullptr || asyncHandle == nullptr) return DPNERR_INVALIDPARAM;
    Address* hostAddress = host ? AsAddress(host) : nullptr;
    // A null address is allowed and means no preference, but a non-null one must be an object made
    // here, since its host name and port are read directly.
    if ((host != nullptr && hostAddress == nullptr) || (device != nullptr && AsAddress(device) == nullptr))
      return DPNERR_INVALIDPARAM;
    const std::string name = hostAddress ? hostAddress->HostName() : std::string();
    const std::uint32_t port = hostAddress && hostAddress->Port() != 0 ? hostAddress->Port() : kSessionPort;
    const DWORD retry = retryInterval != 0 ? retryInterval : DefaultEnumRetryMs();
    // A count of 0 asks for the default, the same 5 that GetSPCaps reports.
    const DWORD count = enumCount != 0 ? enumCount : 5;
    if (CallLogEnabled())
      LogCall("Client.EnumHosts host=" + (name.empty() ? std::string("(broadcast)") : name) +
              " port=" + std::to_string(port) + " retry=" + std::to_string(retry));
    ENetAddress target{};
    target.port = static_cast<enet_uint16>(port);
    // With no host name the query goes to the broadcast address, still on the chosen port: the
    // address's own if it has one, else 22426.
    if (name.empty()) {
      target.host = ENET_HOST_BROADCAST;
    } else if (!SetHost(&target, name)) {
      std::fprintf(stderr, "dplay8: cannot resolve the host \"%s\"\n", name.c_str());
      return DPNERR_INVALIDPARAM;
    }
    const GUID application = desc->guidApplication;
    // Handles start at 1, because 0 in enumeration_ means that no search is running.
    const DPNHANDLE handle = nextHandle_++;
    if (HostOpen()) {
      // Nothing left to fail: the search starts here and its first query
      // leaves from this thread, with no wait for the network thread (which
      // sends the query itself should the socket have gone meanwhile).
      StartEnumeration(application, target, retry, count, userContext, handle);
      // A failed send leaves the query due, so the empty job has nothing to do itself: the sending
      // is left to OnTick, which opens a socket first if there is none.
      if (!SendDueQuery()) Post([] {});
    } else {
      // Without a socket the network thread has to open one first. A failure there is answered
      // before any handle is given out.
      const HRESULT r = Call([=, this] { return EnumOnThread(application, target, retry, count, userContext, handle); });
      if (FAILED(r)) return r;
    }
    *asyncHandle = handle;
    return DPNSUCCESS_PENDING;
  }

  HRESULT CancelAsyncOperation(DPNHANDLE handle, DWORD) override {
    LogCall("Client.CancelAsyncOperation handle=" + std::to_string(handle));
    if (!IsStarted()) return DPNERR_UNINITIALIZED;
    // Settled here, with no wait for the network thread: the running
    // enumeration's handle is cleared, and the thread sends no query and
    // raises no answer once it sees that.
    DPNHANDLE running = handle;
    // The exchange succeeds only if this very search is still running: with search 3 running,
    // cancelling 2 fails and leaves 3 alone. Handle 0 is refused up front, since it would match
    // the idle value and report success for nothing.
    if (handle == 0 || !enumeration_.compare_exchange_strong(running, 0)) return DPNERR_INVALIDHANDLE;
    return DPN_OK;
  }

  // Hands the join to the network thread and sleeps on a Waiter until FinishConnect fills in the
  // result. Errors found before the join is under way come straight back from Call, without a
  // CONNECT_COMPLETE message.
  HRESULT Connect(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* host, IDirectPlay8Address*,
                  const DPN_SECURITY_DESC*, const DPN_SECURITY_CREDENTIALS*, const void* userConnectData,
                  DWORD userConnectDataSize, void*, DPNHANDLE*, DWORD flags) override {
    if (!IsStarted()) return DPNERR_UNINITIALIZED;
    Address* hostAddress = host ? AsAddress(host) : nullptr;
    if (desc == nullptr || hostAddress == nullptr) return DPNERR_INVALIDPARAM;
    if (userConnectDataSize > dplay8_wire::kMaxConnectData || (userConnectDataSize > 0 && userConnectData == nullptr))
      return DPNERR_INVALIDPARAM;
    if ((flags & DPNCONNECT_SYNC) == 0) return DPNERR_INVALIDPARAM;  // only the synchronous form is offered
    const std::string name = hostAddress->HostName();
    const std::uint32_t port = hostAddress->Port() != 0 ? hostAddress->Port() : kSessionPort;
    LogCall("Client.Connect host=" + name + " port=" + std::to_string(port) +
            " data=" + std::to_string(userConnectDataSize));
    dplay8_wire::ConnectRequest request;
    request.application = desc->guidApplication;
    request.instance = desc->guidInstance;
    const auto* bytes = static_cast<const std::uint8_t*>(userConnectData);
    request.data.assign(bytes, bytes + userConnectDataSize);
    // Shared with the network thread, so the Waiter outlives this call if the wait below gives up
    // first.
    auto waiter = std::make_shared<Waiter>();
    const HRESULT started = Call([=, this] { return ConnectOnThread(name, port, request, waiter); });
    if (FAILED(started)) return started;
    std::unique_lock<std::mutex> hold(waiter->m);
    // The network thread keeps its own deadline of ConnectTimeoutMs, checked in OnTick. The extra
    // two seconds let that outcome arrive here first: with a time-out of 5000 ms, the thread gives
    // up at about 5000 and this wait at 7000.
    waiter->cv.wait_for(hold, std::chrono::milliseconds(ConnectTimeoutMs() + 2000), [&] { return waiter->done; });
    return waiter->done ? waiter->result : DPNERR_TIMEDOUT;
  }

  HRESULT Send(const DPN_BUFFER_DESC* buffers, DWORD bufferCount, DWORD timeout, void*, DPNHANDLE* handle,
               DWORD flags) override {
    if (CallLogEnabled()) {
      std::size_t size = 0;
      for (DWORD i = 0; buffers != nullptr && i < bufferCount; ++i) size += buffers[i].dwBufferSize;
      std::ostringstream line;
      line << "Client.Send size=" << size << " timeout=" << timeout << " flags=0x" << std::hex << flags;
      LogCall(line.str());
    }
    // Reads the atomic flag because state_ belongs to the network thread. The connection can still
    // end between this check and the sending, in which case SendToHost discards the packet.
    if (!connected_.load()) return DPNERR_NOCONNECTION;
    const HRESULT queued = PostSend(0, flags, dplay8_wire::PACKET_DATA, buffers, bufferCount, DPN_MAX_USER_MESSAGE_SIZE);
    if (FAILED(queued)) return queued;
    // No handle is given for a send, and CancelAsyncOperation refuses 0.
    if (handle != nullptr) *handle = 0;
    ++messagesSent_;
    return DPNSUCCESS_PENDING;
  }

  // The qualified name is needed: this declaration hides the base class's one-argument form.
  HRESULT ReturnBuffer(DPNHANDLE buffer, DWORD) override { return Endpoint::ReturnBuffer(buffer); }

  HRESULT GetConnectionInfo(DPN_CONNECTION_INFO* info, DWORD) override {
    if (info == nullptr || info->dwSize != sizeof(DPN_CONNECTION_INFO)) return DPNERR_INVALIDPARAM;
    if (!connected_.load()) return DPNERR_NOCONNECTION;
    // Copies the snapshot OnTick refreshes rather than reading the ENet peer, which the network
    // thread may be changing.
    std::lock_guard<std::mutex> hold(statsMutex_);
    *info = stats_;
    return DPN_OK;
  }

  HRESULT GetSPCaps(const GUID* sp, DPN_SP_CAPS* caps, DWORD) override {
    if (sp == nullptr || !(*sp == CLSID_DP8SP_TCPIP) || caps == nullptr || caps->dwSize != sizeof(DPN_SP_CAPS))
      return DPNERR_INVALIDPARAM;
    caps->dwFlags = 0;
    caps->dwNumThreads = 1;
    caps->dwDefaultEnumCount = 5;
    caps->dwDefaultEnumRetryInterval = DefaultEnumRetryMs();
    caps->dwDefaultEnumTimeout = DefaultEnumRetryMs();
    caps->dwMaxEnumPayloadSize = DPN_MAX_ENUM_RESPONSE_SIZE;
    caps->dwBuffersPerThread = 0;
    caps->dwSystemBufferSize = 0;
    return DPN_OK;
  }

  HRESULT Close(DWORD) override {
    if (!IsStarted()) return DPN_OK;
    LogCall("Client.Close");
    // The order matters. enet_peer_disconnect only queues its notice, so Drain runs before the
    // socket goes, and peer_ is cleared before DestroyHost because the peer lives inside the host.
    // A Connect still waiting is woken with DPNERR_USERCANCEL and no CONNECT_COMPLETE.
    Stop([this] {
      enumeration_ = 0;
      if (peer_ != nullptr) {
        enet_peer_disconnect(peer_, 0);
        Drain(200);
        peer_ = nullptr;
      }
      FinishConnect(DPNERR_USERCANCEL, false);
      state_ = State::kNone;
      connected_ = false;
      DestroyHost();
    });
    return DPN_OK;
  }

 protected:
  void OnEvent(ENetEvent& event) override {
    // An event of a peer other than the current one changes nothing here; a stranger that connects
    // to this socket is reset at once, which frees its slot.
    if (event.peer != peer_) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) enet_peer_reset(event.peer);
      return;
    }
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        // Equal lower and upper bounds make ENet give up on a silent host after one fixed time;
        // the 0 keeps its default retry limit.
        enet_peer_timeout(peer_, 0, PeerTimeoutMs(), PeerTimeoutMs());
        ByteWriter out;
        request_.Write(out);
        // The packet kind is passed as an argument of its own, so the first byte written by the
        // request is skipped.
        SendPacket(peer_, dplay8_wire::PACKET_CONNECT, out.Data().data() + 1, out.Size() - 1, true);
        state_ = State::kAwaitingAnswer;
        break;
      }
      // A host that ends the session disconnects with data 1; any other value is treated as a lost
      // connection.
      case ENET_EVENT_TYPE_DISCONNECT: Lost(event.data == 1 ? DPNERR_HOSTTERMINATEDSESSION : DPNERR_CONNECTIONLOST); break;
      case ENET_EVENT_TYPE_RECEIVE:
        // Kept for the length of Received, so that a data message can be handed on as the packet
        // itself and not just as its bytes.
        current_ = event.packet;
        Received(event.packet->data, event.packet->dataLength);
        current_ = nullptr;
        break;
      default: break;
    }
  }

  // Answers false for a datagram that is too short or carries neither magic number, and true for
  // one that was handled or dropped here.
  bool OnRawDatagram(const std::uint8_t* data, std::size_t size, const ENetAddress& from) override {
    if (size < 4) return false;
    const std::uint32_t magic = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
    if (magic == dplay8_wire::kQueryMagic) {
      DPlay8NoteDrop("enumeration query at a client", HostText(from).c_str());
      return true;
    }
    if (magic != dplay8_wire::kAnswerMagic) return false;
    ByteReader in(data, size);
    dplay8_wire::EnumAnswer answer;
    if (!answer.Read(in)) {
      DPlay8NoteDrop("malformed enumeration answer", HostText(from).c_str());
      return true;
    }
    // Checked before the settings are read: after a cancel or a join they still hold the old
    // search's values.
    if (enumeration_.load() == 0) {
      DPlay8NoteDrop("enumeration answer with no enumeration running", HostText(from).c_str());
      return true;
    }
    GUID application{};
    void* context = nullptr;
    enet_uint16 searchedPort = 0;
    {
      // The settings are copied and the lock let go before Raise, because a handler that starts a
      // new search from the message takes this same mutex.
      std::lock_guard<std::mutex> hold(enumMutex_);
      application = enumApplication_;
      context = enumContext_;
      searchedPort = enumTarget_.port;
    }
    // A host answers from the port the query went to: an answer from another
    // port is a late one to an earlier search (a host that search named), and
    // this search lists only the hosts it asks.
    if (from.port != searchedPort) {
      DPlay8NoteDrop("enumeration answer from a port this search does not ask", HostText(from).c_str());
      return true;
    }
    if (!(answer.application == application)) {
      DPlay8NoteDrop("enumeration answer for another application", HostText(from).c_str());
      return true;
    }
    // Unsigned subtraction stays right when the clock wraps, and it also catches an echoed time in
    // the future: now 1000 with an echo of 1005 gives 4294967291, far above the limit.
    const std::uint32_t roundTrip = NowMs() - answer.echoedTime;
    if (roundTrip > kLongestRoundTrip) {
      DPlay8NoteDrop("enumeration answer to no query of ours", HostText(from).c_str());
      return true;
    }
    DPN_APPLICATION_DESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = answer.flags;
    desc.guidInstance = answer.instance;
    desc.guidApplication = answer.application;
    desc.dwMaxPlayers = answer.maxPlayers;
    desc.dwCurrentPlayers = answer.currentPlayers;
    desc.pwszSessionName = answer.sessionName.data();
    // Both addresses are released right after the handler returns, and the description points into
    // the local answer. A handler that wants an address for longer must take its own reference,
    // and must copy the session name and response data.
    Address* sender = Address::Make(HostText(from), from.port);
    Address* device = Address::Make("", 0);
    DPNMSG_ENUM_HOSTS_RESPONSE msg{};
    msg.dwSize = sizeof msg;
    msg.pAddressSender = sender;
    msg.pAddressDevice = device;
    msg.pApplicationDescription = &desc;
    msg.pvResponseData = answer.responseData.empty() ? nullptr : answer.responseData.data();
    msg.dwResponseDataSize = static_cast<DWORD>(answer.responseData.size());
    msg.pvUserContext = context;
    msg.dwRoundTripLatencyMS = roundTrip;
    Raise(DPN_MSGID_ENUM_HOSTS_RESPONSE, &msg);
    sender->Release();
    device->Release();
    return true;
  }

  // Guaranteed messages of one pass go to the host as one bundle (one
  // reliable command and one acknowledgement instead of one each); any
  // other send first lets the bundle go, so the order holds.  An urgent
  // guaranteed message goes alone, ahead of everything that waits.
  void OnSend(const SendItem& item) override {
    const bool reliable = (item.flags & DPNSEND_GUARANTEED) != 0;
    if (reliable && (item.flags & DPNSEND_PRIORITY_HIGH) != 0) {
      SendToHost(PacketOf(item), true);
      return;
    }
    // The first byte of an item is not part of the message, so an item of 1025 bytes holds a
    // message of 1024, the largest that may join a bundle.
    const std::size_t size = item.size - 1;
    if (reliable && size > 0 && size <= kBundlePartLimit) {
      // Sends what is held before the limit would be passed: with 1100 bytes waiting, a part that
      // takes 200 would make 1300, over 1200, so it starts the next bundle.
      if (bundleBytes_ + dplay8_wire::BundlePartBytes(size) > kBundleLimit) SendBundle();
      bundle_.push_back(item);
      bundleBytes_ += dplay8_wire::BundlePartBytes(size);
      return;
    }
    SendBundle();
    SendToHost(PacketOf(item));
  }

  void OnSendsDone() override { SendBundle(); }

  void SendToHost(ENetPacket* packet, bool urgent = false) {
    if (packet == nullptr) return;
    if (peer_ != nullptr && state_ == State::kConnected) SendOnPeer(peer_, packet, urgent);
    // ENet raises the reference count when it queues a packet. A count of 0 means nobody took it,
    // because there is no connection or the send failed, so it must be destroyed here.
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
  }

  // The held messages, written straight into the packet that carries them.
  void SendBundle() {
    // A single message needs no bundle and goes as an ordinary packet.
    if (bundle_.size() == 1) {
      SendToHost(PacketOf(bundle_.front()));
    } else if (bundle_.size() > 1) {
      // One byte for the packet kind, then the parts. bundleBytes_ has to be exactly the sum of
      // BundlePartBytes over the held messages, since WriteBundlePart fills this space without a
      // further check here.
      ENetPacket* packet = enet_packet_create(nullptr, 1 + bundleBytes_, ENET_PACKET_FLAG_RELIABLE);
      if (packet != nullptr) {
        std::uint8_t* out = packet->data;
        *out++ = dplay8_wire::PACKET_BUNDLE;
        for (const SendItem& part : bundle_) out = dplay8_wire::WriteBundlePart(out, part.bytes + 1, part.size - 1);
        SendToHost(packet);
      }
    }
    bundle_.clear();
    bundleBytes_ = 0;
  }

  void OnTick() override {
    const std::uint32_t now = NowMs();
    if (enumeration_.load() != 0 && EnsureHost()) SendDueQuery();
    // The three joining states share the one deadline set in ConnectOnThread, so progress does not
    // extend it. The signed difference keeps the test right when the clock wraps: now 0xFFFFFFF0
    // against a deadline of 0x10 gives -32, not yet due.
    if ((state_ == State::kConnecting || state_ == State::kAwaitingAnswer || state_ == State::kAwaitingAdmission) &&
        static_cast<std::int32_t>(now - connectDeadline_) >= 0) {
      peer_ = nullptr;
      state_ = State::kNone;
      FreshSocket();
      FinishConnect(DPNERR_TIMEDOUT, true);
    }
    if (state_ == State::kConnected && peer_ != nullptr && static_cast<std::int32_t>(now - nextStats_) >= 0) {
      // Refreshes the snapshot at most every 50 ms, so figures read by GetConnectionInfo may be
      // slightly old.
      nextStats_ = now + 50;
      std::lock_guard<std::mutex> hold(statsMutex_);
      stats_.dwSize = sizeof stats_;
      stats_.dwRoundTripLatencyMS = peer_->roundTripTime;
      stats_.dwBytesSentGuaranteed = peer_->outgoingDataTotal;
      stats_.dwBytesReceivedGuaranteed = peer_->incomingDataTotal;
      stats_.dwPacketsDropped = peer_->packetsLost;
    }
  }

 private:
  // Joining: the transport's connection, then the answer to the connect
  // request (the host's go-ahead or its reject), then the answer to the
  // confirmation (the accept or the reject).
  enum class State { kNone, kConnecting, kAwaitingAnswer, kAwaitingAdmission, kConnected };
  // Where the caller of Connect sleeps. FinishConnect sets done and result under m; testing done
  // keeps a spurious wake-up, or a result that came before the wait began, from being misread.
  struct Waiter {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    HRESULT result = DPNERR_TIMEDOUT;
  };

  // A connection that ended leaves its socket: the next one starts on a new
  // socket, so that nothing late from the old one reaches it.
  void FreshSocket() { DestroyHost(); }

  bool EnsureHost() {
    // A socket that is already open is kept, so a search and the join that follows it share one.
    if (host_ != nullptr) return true;
    // One peer is enough, as a client talks to a single host; the null address leaves the choice
    // of port to the system.
    if (!MakeHost(nullptr, 1)) {
      std::fprintf(stderr, "dplay8: the client cannot open a UDP socket\n");
      return false;
    }
    // Systems refuse to send to the broadcast address from a socket that has not asked for it.
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_BROADCAST, 1);
    return true;
  }

  HRESULT EnumOnThread(const GUID& application, const ENetAddress& target, DWORD retry, DWORD count,
                       void* userContext, DPNHANDLE handle) {
    if (!EnsureHost()) return DPNERR_OUTOFMEMORY;
    StartEnumeration(application, target, retry, count, userContext, handle);
    return DPN_OK;
  }

  // Any thread: the search's settings, its first query due at once.
  void StartEnumeration(const GUID& application, const ENetAddress& target, DWORD retry, DWORD count,
                        void* userContext, DPNHANDLE handle) {
    // The handle is published under the same lock as the settings, so SendDueQuery does not mix
    // two searches. Starting one replaces whatever was running, whose handle CancelAsyncOperation
    // then no longer knows.
    std::lock_guard<std::mutex> hold(enumMutex_);
    enumTarget_ = target;
    enumApplication_ = application;
    enumRetry_ = retry;
    enumLeft_ = count;
    enumContext_ = userContext;
    enumHandle_ = handle;
    enumeration_ = handle;
    nextQuery_ = NowMs();
  }

  // Any thread: sends the running search's query when one is due; false
  // when one was due and could not be sent (no socket).
  bool SendDueQuery() {
    // Held across the sending, so when the caller and the network thread come here together, one
    // sends and the other finds nextQuery_ already moved on.
    std::lock_guard<std::mutex> hold(enumMutex_);
    const std::uint32_t now = NowMs();
    if (enumeration_.load() == 0 || static_cast<std::int32_t>(now - nextQuery_) < 0) return true;
    dplay8_wire::EnumQuery query;
    query.application = enumApplication_;
    query.sendTime = now;
    ByteWriter out;
    query.Write(out);
    if (!SendRawFromAnyThread(enumTarget_, out.Data())) return false;
    // Counted from the actual sending, so a late query moves the following ones instead of
    // bunching them: due at 1000 but sent at 1030 with a retry of 500, the next is due at 1530.
    nextQuery_ = now + enumRetry_;
    if (enumLeft_ != kUnlimited && --enumLeft_ == 0) {
      DPNHANDLE running = enumHandle_;
      enumeration_.compare_exchange_strong(running, 0);
    }
    return true;
  }

  HRESULT ConnectOnThread(const std::string& name, std::uint32_t port, const dplay8_wire::ConnectRequest& request,
                          const std::shared_ptr<Waiter>& waiter) {
    // One join at a time: a second is refused while one is pending or the client is connected.
    if (state_ != State::kNone) return DPNERR_NOTREADY;
    if (!EnsureHost()) return DPNERR_OUTOFMEMORY;
    ENetAddress address{};
    address.port = static_cast<enet_uint16>(port);
    if (!SetHost(&address, name)) return DPNERR_INVALIDPARAM;
    peer_ = enet_host_connect(host_, &address, kChannels, 0);
    if (peer_ == nullptr) return DPNERR_OUTOFMEMORY;
    // The request waits here until ENet reports the connection, when OnEvent sends it. The waiter
    // is stored only now, past the last failure, so an error above is answered by the return value
    // alone.
    request_ = request;
    waiter_ = waiter;
    state_ = State::kConnecting;
    connectDeadline_ = NowMs() + ConnectTimeoutMs();
    return DPN_OK;
  }

  // Ends a pending Connect: CONNECT_COMPLETE first, then the caller wakes.
  void FinishConnect(HRESULT result, bool raise) {
    // Taking the waiter out makes this work once per Connect: a later call finds none and returns
    // without a second message or wake-up.
    std::shared_ptr<Waiter> waiter = std::move(waiter_);
    waiter_.reset();
    if (!waiter) return;
    if (raise) {
      DPNMSG_CONNECT_COMPLETE msg{};
      msg.dwSize = sizeof msg;
      msg.hResultCode = result;
      msg.dpnidLocal = result == DPN_OK ? localPlayer_ : 0;
      Raise(DPN_MSGID_CONNECT_COMPLETE, &msg);
    }
    // Locked only after the message has been raised, so the handler does not run with the waiter's
    // mutex held.
    std::lock_guard<std::mutex> hold(waiter->m);
    waiter->result = result;
    waiter->done = true;
    waiter->cv.notify_all();
  }

  // The first byte names the packet's kind and the rest is its body. Each kind is accepted only in
  // the states where the host may send it; otherwise it is noted and dropped, leaving the state as
  // it was.
  void Received(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
      DPlay8NoteDrop("empty packet", "from the host");
      return;
    }
    ByteReader in(data + 1, size - 1);
    switch (data[0]) {
      case kOversizedPart:
        if (size >= 2 && data[1] == 1) DPlay8NoteDrop("oversized packet", "from the host");
        return;
      case dplay8_wire::PACKET_PROCEED:
        // The go-ahead has no body, so any byte after the kind makes it malformed.
        if (state_ != State::kAwaitingAnswer || in.Remaining() != 0) {
          DPlay8NoteDrop("go-ahead out of turn or malformed", "from the host");
          return;
        }
        SendPacket(peer_, dplay8_wire::PACKET_CONFIRM, nullptr, 0, true);
        state_ = State::kAwaitingAdmission;
        return;
      case dplay8_wire::PACKET_ACCEPT: {
        dplay8_wire::Accept accept;
        if (state_ != State::kAwaitingAdmission || !accept.Read(in)) {
          DPlay8NoteDrop("accept out of turn or malformed", "from the host");
          return;
        }
        localPlayer_ = accept.player;
        hostPlayer_ = accept.hostPlayer;
        state_ = State::kConnected;
        connected_ = true;
        enumeration_ = 0;
        {
          std::lock_guard<std::mutex> hold(statsMutex_);
          stats_ = ConnectionInfo(peer_->roundTripTime);
        }
        // Comes last so that a caller woken from Connect finds connected_ already set and can send
        // at once.
        FinishConnect(DPN_OK, true);
        return;
      }
      case dplay8_wire::PACKET_REJECT: {
        dplay8_wire::Reject reject;
        // The host may refuse at either step, on the request itself or on the confirmation.
        if ((state_ != State::kAwaitingAnswer && state_ != State::kAwaitingAdmission) || !reject.Read(in)) {
          DPlay8NoteDrop("reject out of turn or malformed", "from the host");
          return;
        }
        // Cleared before the socket goes, because the peer is part of the ENet host being
        // destroyed.
        peer_ = nullptr;
        state_ = State::kNone;
        FreshSocket();
        FinishConnect(reject.result, true);
        return;
      }
      case dplay8_wire::PACKET_DATA:
        if (state_ != State::kConnected) {
          DPlay8NoteDrop("message before the connection was accepted", "from the host");
          return;
        }
        if (size - 1 > DPN_MAX_USER_MESSAGE_SIZE) {
          DPlay8NoteDrop("oversized message", "from the host");
          return;
        }
        RaiseReceive(hostPlayer_, nullptr, current_, 1);
        return;
      default: DPlay8NoteDrop("unknown packet kind", "from the host"); return;
    }
  }

  void Lost(HRESULT reason) {
    // Read before state_ is reset below, since it decides who hears of the loss.
    const bool wasConnected = state_ == State::kConnected;
    peer_ = nullptr;
    state_ = State::kNone;
    connected_ = false;
    FreshSocket();
    // During a join the waiting Connect gets DPNERR_NOCONNECTION, whatever the reason was. Once
    // connected, the handler gets TERMINATE_SESSION with the reason instead.
    if (!wasConnected) {
      FinishConnect(DPNERR_NOCONNECTION, true);
      return;
    }
    DPNMSG_TERMINATE_SESSION msg{sizeof msg, reason, nullptr, 0};
    Raise(DPN_MSGID_TERMINATE_SESSION, &msg);
  }

  std::atomic<ULONG> refs_{1};
  ENetPacket* current_ = nullptr;  // the packet being handled
  std::atomic<DPNHANDLE> nextHandle_{1};
  std::atomic<bool> connected_{false};
  // The running enumeration's handle, 0 when none runs (cancelled from any thread).
  std::atomic<DPNHANDLE> enumeration_{0};
  // The running search's settings, under enumMutex_: the caller starts a
  // search and sends its first query, the thread sends the others and reads
  // the answers.
  std::mutex enumMutex_;
  DPNHANDLE enumHandle_ = 0;
  GUID enumApplication_{};
  ENetAddress enumTarget_{};
  DWORD enumRetry_ = 0;
  DWORD enumLeft_ = 0;
  void* enumContext_ = nullptr;
  std::uint32_t nextQuery_ = 0;
  // Network thread only.
  State state_ = State::kNone;
  // Points into the ENet host and is not owned: it must be null whenever that host is destroyed.
  ENetPeer* peer_ = nullptr;
  // The guaranteed messages of this pass of the thread, held for one bundle
  // of at most kBundleLimit bytes of parts; larger messages go alone.
  static constexpr std::size_t kBundleLimit = 1200;
  static constexpr std::size_t kBundlePartLimit = 1024;
  std::vector<SendItem> bundle_;
  // The space the held parts will take in the packet, without its kind byte; reset together with
  // bundle_.
  std::size_t bundleBytes_ = 0;
  dplay8_wire::ConnectRequest request_;
  std::shared_ptr<Waiter> waiter_;
  std::uint32_t connectDeadline_ = 0;
  DPNID localPlayer_ = 0;
  DPNID hostPlayer_ = 0;
  std::uint32_t nextStats_ = 0;
  std::mutex statsMutex_;
  DPN_CONNECTION_INFO stats_{};
};

// The new object carries one reference, which passes to the caller.
IUnknown* MakeClient() { return static_cast<IDirectPlay8Client*>(new Client); }

// Answers empty counters for null or for an object that is not a client. The reference taken by
// QueryInterface is given back once the counters have been copied.
DPlay8Counters ClientCounters(IUnknown* object) {
  IDirectPlay8Client* client = nullptr;
  if (object == nullptr || object->QueryInterface(IID_IDirectPlay8Client, reinterpret_cast<void**>(&client)) != S_OK)
    return {};
  DPlay8Counters c = dynamic_cast<Client*>(client)->Counters();
  client->Release();
  return c;
}

}  // namespace dplay8
