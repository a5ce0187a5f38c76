/*
 * Drives a DirectPlay client object through searching for hosts, joining one and exchanging data,
 * while the transport calls back on its own threads. EnumHosts starts a search with a fresh list;
 * answers pass through ClientMessageCallback to OnEnumHostsResponse, which fills the list, and
 * Update drops hosts that stop answering. Connect joins a listed host, after which Send and the
 * statistics work. Create must succeed first. A callback holds the callback lock before it takes
 * the list's own lock, hostLock_.
 */
#include "net/transport/dp8_client_wrapper.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "net/session/net_callback_table.h"
#include "net/transport/send_flags.h"
#include "platform/dplay8/com.h"
#include "platform/win32/clocks.h"

namespace {

constexpr DWORD kUnlimitedEnumeration = 0xFFFFFFFFu;
constexpr DWORD kStatsInterval = 500;

// The caller owns the one reference and must release it. Null when either the object or its TCP/IP
// provider cannot be set up.
IDirectPlay8Address* NewAddress() {
  IDirectPlay8Address* a = nullptr;
  if (FAILED(CoCreateInstance(CLSID_DirectPlay8Address, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Address,
                              reinterpret_cast<void**>(&a))))
    return nullptr;
  if (FAILED(a->SetSP(&CLSID_DP8SP_TCPIP))) {
    a->Release();
    return nullptr;
  }
  return a;
}

}  // namespace

// Made on first use and shared by the wrappers, so the callbacks of two clients wait for each
// other.
CCriticalSectionLock& CDP8ClientWrapper::CallbackLock() {
  static CCriticalSectionLock lock;
  return lock;
}

HRESULT ClientMessageCallback(void* context, DWORD messageId, void* message) {
  CLockScope hold(CDP8ClientWrapper::CallbackLock());
  auto* wrapper = static_cast<CDP8ClientWrapper*>(context);
  if (wrapper == nullptr || message == nullptr) return DPN_OK;
  CDP8ClientHandler* handler = wrapper->GetHandler();
  switch (messageId) {
    case DPN_MSGID_CONNECT_COMPLETE:
      return handler ? handler->OnConnectComplete(static_cast<DPNMSG_CONNECT_COMPLETE*>(message)) : DPN_OK;
    case DPN_MSGID_RECEIVE: return handler ? handler->OnReceive(static_cast<DPNMSG_RECEIVE*>(message)) : DPN_OK;
    case DPN_MSGID_TERMINATE_SESSION: {
      auto* msg = static_cast<DPNMSG_TERMINATE_SESSION*>(message);
      // Done before the handler is told, so that the handler already finds the wrapper
      // disconnected and the reason set.
      wrapper->OnSessionEnded(static_cast<DWORD>(msg->hResultCode));
      return handler ? handler->OnTerminateSession(msg) : DPN_OK;
    }
    case DPN_MSGID_ENUM_HOSTS_RESPONSE:
      return wrapper->OnEnumHostsResponse(static_cast<DPNMSG_ENUM_HOSTS_RESPONSE*>(message));
    default: return DPN_OK;
  }
}

CDP8ClientWrapper::CDP8ClientWrapper(CDP8ClientHandler* handler, const GUID* application)
    : handler_(handler), application_(application) {}

CDP8ClientWrapper::~CDP8ClientWrapper() { Destroy(); }

// Does nothing when a client object is already in place. A failed start releases the object again,
// so that a later call can begin afresh.
HRESULT CDP8ClientWrapper::Create() {
  if (client_ != nullptr) return DPN_OK;
  HRESULT r = CoCreateInstance(CLSID_DirectPlay8Client, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Client,
                               reinterpret_cast<void**>(&client_));
  if (FAILED(r)) {
    client_ = nullptr;
    return r;
  }
  // `this` comes back as the callback's context, so the wrapper must outlive the client object.
  // The flag turns off the transport's own parameter validation, which leaves checking arguments
  // to this class.
  r = client_->Initialize(this, &ClientMessageCallback, DPNINITIALIZE_DISABLEPARAMVAL);
  if (FAILED(r)) {
    client_->Release();
    client_ = nullptr;
    return r;
  }
  disconnected_ = true;
  pristine_ = true;
  return r;
}

// May be called repeatedly. The enumeration is stopped while there is still a client object to
// cancel it on, and the list goes last: enumerating_ is false by then, so a late answer is turned
// away before it touches an entry.
void CDP8ClientWrapper::Destroy() {
  if (client_ != nullptr) {
    StopEnumHosts();
    client_->Close(0);
    client_->Release();
    client_ = nullptr;
  }
  connected_ = false;
  disconnected_ = true;
  ReleaseHostList();
}

namespace {

// Releases the first `count` entries' addresses and frees the list.
void FreeHostList(HostListEntry* hosts, int count) {
  for (int i = 0; i < count; ++i) hosts[i].Release();
  delete[] hosts;
}

}  // namespace

void CDP8ClientWrapper::ReleaseHostList() {
  CLockScope hold(hostLock_);
  FreeHostList(hosts_, hostCount_);
  hosts_ = nullptr;
  hostCount_ = 0;
  hostCapacity_ = 0;
}

HRESULT CDP8ClientWrapper::EnumHosts(const char* hostText, DWORD capacity) {
  if (client_ == nullptr) return E_FAIL;
  const std::string text = hostText ? hostText : "";
  // The port after a ":" as a decimal number; one that no port can have
  // (typed as 70000, or -1) is refused rather than cut to 16 bits, which
  // would ask some other port.
  const std::size_t colon = text.find(':');
  // Stays 0 when no port is given, also for "name:" with nothing behind the colon; no port
  // component is then added to the address.
  DWORD port = 0;
  if (colon != std::string::npos) {
    const unsigned long long value = std::strtoull(text.c_str() + colon + 1, nullptr, 10);
    if (value > 0xFFFFu) return DPNERR_INVALIDPARAM;
    port = static_cast<DWORD>(value);
  }
  StopEnumHosts();
  // A client object that has made no connection since it was started is
  // searched with as it stands: closing and starting it again would wait
  // twice for its network thread and open its socket anew.  After a
  // connection (made, refused or lost) it starts afresh.
  HRESULT r = DPN_OK;
  if (!pristine_) {
    client_->Close(0);
    connected_ = false;
    disconnected_ = true;
    r = client_->Initialize(this, &ClientMessageCallback, DPNINITIALIZE_DISABLEPARAMVAL);
    if (FAILED(r)) return r;
    // Reached only after a good start. A failed one leaves pristine_ false, so the next search
    // closes and starts the client again.
    pristine_ = true;
  }
  // The last search's list is swapped for an empty one here and freed once
  // the query is out: the answer is on its way meanwhile.
  HostListEntry* lastHosts = nullptr;
  int lastCount = 0;
  {
    CLockScope hold(hostLock_);
    // Answers to an earlier search (raised before it was cancelled) carry
    // its number and are not listed.
    ++enumSerial_;
    lastHosts = hosts_;
    lastCount = hostCount_;
    // At most 1024 entries. A capacity of 0 still allocates one, which keeps hosts_ non-null, but
    // hostCapacity_ is then 0 and no host gets listed.
    const DWORD entries = capacity > 1024 ? 1024 : capacity;
    hosts_ = new HostListEntry[entries > 0 ? entries : 1];
    for (DWORD i = 0; i < entries; ++i) hosts_[i].Blank();
    hostCount_ = 0;
    hostCapacity_ = static_cast<int>(entries);
  }
  IDirectPlay8Address* host = NewAddress();
  IDirectPlay8Address* device = NewAddress();
  if (host == nullptr || device == nullptr) {
    if (host) host->Release();
    if (device) device->Release();
    FreeHostList(lastHosts, lastCount);
    return E_FAIL;
  }
  if (!text.empty()) {
    // Without a colon the position is npos, and substr takes the whole text.
    const std::string name = text.substr(0, colon);
    std::u16string wide;
    for (unsigned char c : name) wide.push_back(c);
    // The size is in bytes and includes the terminating zero: "host" gives (4 + 1) * 2 = 10.
    host->AddComponent(DPNA_KEY_HOSTNAME, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(WCHAR)),
                       DPNA_DATATYPE_STRING);
    if (port != 0) host->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD);
  }
  DPN_SP_CAPS caps{};
  caps.dwSize = sizeof caps;
  r = client_->GetSPCaps(&CLSID_DP8SP_TCPIP, &caps, 0);
  if (SUCCEEDED(r)) {
    // EnumHosts below passes a retry interval of 0, meaning this default. A host therefore leaves
    // the list after about three unanswered queries: with a default of 1000 ms, after more than
    // 3000 ms of silence.
    expiryInterval_ = 3 * caps.dwDefaultEnumRetryInterval;
    DPN_APPLICATION_DESC desc{};
    desc.dwSize = sizeof desc;
    desc.guidApplication = *application_;
    DPNHANDLE handle = 0;
    {
      CLockScope hold(hostLock_);
      // Set before the query goes out, because an answer can arrive before EnumHosts returns and
      // would be ignored while this is false.
      enumerating_ = true;
    }
    r = client_->EnumHosts(&desc, host, device, nullptr, 0, kUnlimitedEnumeration, 0, 0,
                           reinterpret_cast<void*>(enumSerial_), &handle, 0);
    if (FAILED(r)) {
      CLockScope hold(hostLock_);
      enumerating_ = false;
    } else {
      enumHandle_ = handle;
    }
  }
  host->Release();
  device->Release();
  FreeHostList(lastHosts, lastCount);
  // An asynchronous start normally reports DPNSUCCESS_PENDING, which callers get as plain DPN_OK.
  return SUCCEEDED(r) ? DPN_OK : r;
}

// The flag is cleared under the lock, but the cancel runs outside it, so that a callback waiting
// for hostLock_ can finish meanwhile. From the moment the flag is false, answers are dropped.
HRESULT CDP8ClientWrapper::StopEnumHosts() {
  {
    CLockScope hold(hostLock_);
    if (!enumerating_) return DPN_OK;
    enumerating_ = false;
  }
  if (client_ == nullptr) return E_FAIL;
  const HRESULT r = client_->CancelAsyncOperation(enumHandle_, 0);
  enumHandle_ = 0;
  return r == DPNERR_INVALIDHANDLE ? DPN_OK : r;  // an enumeration that already ended
}

// Only a snapshot: an entry may expire right after it. The getters that take an index check it
// again under the lock.
int CDP8ClientWrapper::GetHostCount() { return hostCount_.load(std::memory_order_acquire); }

int CDP8ClientWrapper::GetHostLatency(int index) {
  CLockScope hold(hostLock_);
  if (index < 0 || index >= hostCount_) return -1;
  return static_cast<int>(hosts_[index].latency);
}

// The copy holds no pointers into the transport's memory, since OnEnumHostsResponse clears them
// before an entry is listed.
bool CDP8ClientWrapper::GetHostDescription(int index, DPN_APPLICATION_DESC* out) {
  CLockScope hold(hostLock_);
  if (index < 0 || index >= hostCount_ || out == nullptr) return false;
  *out = hosts_[index].description;
  return true;
}

HRESULT CDP8ClientWrapper::OnEnumHostsResponse(DPNMSG_ENUM_HOSTS_RESPONSE* message) {
  CLockScope hold(hostLock_);
  // The user context is the serial that EnumHosts passed along, so an answer to search 4 is
  // ignored once search 5 has begun.
  if (!enumerating_ || hosts_ == nullptr || message->pApplicationDescription == nullptr ||
      message->pvUserContext != reinterpret_cast<void*>(enumSerial_))
    return DPN_OK;
  const DPN_APPLICATION_DESC& desc = *message->pApplicationDescription;
  int index = -1;
  for (int i = 0; i < hostCount_; ++i) {
    if (hosts_[i].description.guidInstance == desc.guidInstance) {
      index = i;
      break;
    }
  }
  // A host already listed is refreshed even when the list is full.
  if (index < 0) {
    if (hostCount_ >= hostCapacity_) return DPN_OK;
    index = hostCount_;
  }
  HostListEntry& entry = hosts_[index];
  // A refreshed host still holds the addresses of its previous answer; they are released before
  // new duplicates take their place.
  entry.Release();
  entry.description = desc;
  // Pointers into the transport's message do not outlive it.
  entry.description.pwszSessionName = nullptr;
  entry.description.pwszPassword = nullptr;
  entry.description.pvReservedData = nullptr;
  entry.description.dwReservedDataSize = 0;
  entry.description.pvApplicationReservedData = nullptr;
  entry.description.dwApplicationReservedDataSize = 0;
  if (message->pAddressSender) message->pAddressSender->Duplicate(&entry.hostAddress);
  if (message->pAddressDevice) message->pAddressDevice->Duplicate(&entry.deviceAddress);
  entry.lastAnswerTime = timeGetTime();
  entry.latency = message->dwRoundTripLatencyMS;
  // Runs inside hostLock_ and the callback lock, for a refreshed host as well as a new one. The
  // response data belongs to the transport's message, so the callback has to copy what it wants to
  // keep.
  if (NetHostFoundFn found = GetNetCallbackAs<NetHostFoundFn>(NETCB_CLIENT_HOST_FOUND))
    found(index, message->pvResponseData, message->dwResponseDataSize);
  // Raised last, so that a reader without the lock does not count an entry still being filled.
  // During the callback above a new host's index equals the count.
  if (index == hostCount_) ++hostCount_;
  return DPN_OK;
}

// The caller holds hostLock_. Removing index 1 of 4 moves entries 2 and 3 down to 1 and 2, lowers
// the count to 3 and blanks entry 3. The handler gets the index the host had before the move.
void CDP8ClientWrapper::RemoveEntryLocked(int index) {
  hosts_[index].Release();
  for (int i = index; i + 1 < hostCount_; ++i) hosts_[i] = hosts_[i + 1];
  --hostCount_;
  // Blanked and not released: after the move its address pointers belong to the entry before it.
  hosts_[hostCount_].Blank();
  if (hostRemoved_ != nullptr) hostRemoved_(index, hostRemovedContext_);
}

void CDP8ClientWrapper::SetHostRemovedHandler(HostRemovedFn handler, void* context) {
  CLockScope hold(hostLock_);
  hostRemoved_ = handler;
  hostRemovedContext_ = context;
}

HRESULT CDP8ClientWrapper::Connect(int index, const void* connectData, DWORD connectSize) {
  if (client_ == nullptr) return E_FAIL;
  DPN_APPLICATION_DESC desc{};
  IDirectPlay8Address* host = nullptr;
  IDirectPlay8Address* device = nullptr;
  {
    // The addresses are duplicated so that the lock need not be held through the synchronous
    // connect, during which Update may move or release the entry.
    CLockScope hold(hostLock_);
    if (index < 0 || index >= hostCount_ || hosts_[index].hostAddress == nullptr) return DPNERR_INVALIDPARAM;
    desc.dwSize = sizeof desc;
    desc.guidInstance = hosts_[index].description.guidInstance;
    desc.guidApplication = *application_;
    hosts_[index].hostAddress->Duplicate(&host);
    if (hosts_[index].deviceAddress) hosts_[index].deviceAddress->Duplicate(&device);
  }
  // Cleared before the attempt, so that a refused connection also makes the next search restart
  // the client.
  pristine_ = false;
  const HRESULT r = client_->Connect(&desc, host, device, nullptr, nullptr, connectData, connectSize, nullptr, nullptr,
                                     DPNCONNECT_SYNC);
  if (host) host->Release();
  if (device) device->Release();
  if (SUCCEEDED(r)) {
    {
      CLockScope hold(hostLock_);
      // From here on answers are ignored and Update expires nothing, so the list stays as it was
      // when the host was joined.
      enumerating_ = false;
    }
    connected_ = true;
    disconnected_ = false;
    terminationReason_ = 0;
    GetConnectionStat();
  }
  return r;
}

void CDP8ClientWrapper::Close() {
  if (client_ == nullptr) return;
  {
    CLockScope hold(hostLock_);
    enumerating_ = false;
  }
  client_->Close(0);
  connected_ = false;
  disconnected_ = true;
  // If the restart fails, pristine_ is false and the next EnumHosts tries it again.
  pristine_ = SUCCEEDED(client_->Initialize(this, &ClientMessageCallback, DPNINITIALIZE_DISABLEPARAMVAL));
}

void CDP8ClientWrapper::OnSessionEnded(DWORD reason) {
  connected_ = false;
  disconnected_ = true;
  terminationReason_ = reason;
}

// Builds the layout RecordFromDatagram reads: the bit count, low byte first, then the payload. 300
// bits go out as 0x2C, 0x01 and the payload bytes.
HRESULT CDP8ClientWrapper::Send(const NetMessageRecord& datagram) {
  if (client_ == nullptr || !connected_) return E_FAIL;
  if (!datagram.HasValidPayload()) return DPNERR_INVALIDPARAM;
  BYTE bytes[2 + NetMessageRecord::kPayloadBytes];
  bytes[0] = static_cast<BYTE>(datagram.bitCount & 0xFF);
  bytes[1] = static_cast<BYTE>(datagram.bitCount >> 8);
  std::memcpy(bytes + 2, datagram.payload, datagram.byteCount);
  DPN_BUFFER_DESC buffer{2 + datagram.byteCount, bytes};
  DPNHANDLE handle = 0;
  const HRESULT r = client_->Send(&buffer, 1, datagram.timeout, nullptr, &handle,
                                  SendFlagsFor(datagram.guaranteed, datagram.urgent, datagram.loopback));
  return r == DPNSUCCESS_PENDING ? DPN_OK : r;
}

// Gives back a receive buffer that was kept by answering its receive message with
// DPNSUCCESS_PENDING.
HRESULT CDP8ClientWrapper::ReturnBuffer(DPNHANDLE buffer) {
  if (client_ == nullptr) return E_FAIL;
  return client_->ReturnBuffer(buffer, 0);
}

// An answer of 0 can also mean that the query failed; connectionInfo_ has been cleared by then
// apart from its size.
DWORD CDP8ClientWrapper::GetConnectionStat() {
  if (client_ == nullptr || !connected_) return 0;
  connectionInfo_ = DPN_CONNECTION_INFO{};
  connectionInfo_.dwSize = sizeof connectionInfo_;
  if (FAILED(client_->GetConnectionInfo(&connectionInfo_, 0))) return 0;
  return connectionInfo_.dwRoundTripLatencyMS;
}

HRESULT CDP8ClientWrapper::GetReceiveRate(DWORD* sentPerSecond, DWORD* receivedPerSecond) {
  if (client_ == nullptr || !connected_) return E_FAIL;
  // statistics_: 0 window start, 1 bytes sent then, 2 bytes received then, 3 and 4 the last rates.
  const DWORD now = timeGetTime();
  GetConnectionStat();
  const DWORD sent = connectionInfo_.dwBytesSentGuaranteed + connectionInfo_.dwBytesSentNonGuaranteed;
  const DWORD received = connectionInfo_.dwBytesReceivedGuaranteed + connectionInfo_.dwBytesReceivedNonGuaranteed;
  // A start time of 0 means no window is open yet. The first call only records the totals, and
  // both rates read 0 until a window of at least 1000 ms has closed.
  if (statistics_[0] == 0) {
    statistics_[0] = now;
    statistics_[1] = sent;
    statistics_[2] = received;
  } else if (now - statistics_[0] >= 1000) {
    const DWORD elapsed = now - statistics_[0];
    // 5000 bytes in 1250 ms give 5000 * 1000 / 1250 = 4000 a second. The product is taken in 64
    // bits because past about 4.29 million bytes it would overflow 32.
    statistics_[3] = static_cast<DWORD>((static_cast<std::uint64_t>(sent - statistics_[1]) * 1000) / elapsed);
    statistics_[4] = static_cast<DWORD>((static_cast<std::uint64_t>(received - statistics_[2]) * 1000) / elapsed);
    statistics_[0] = now;
    statistics_[1] = sent;
    statistics_[2] = received;
  }
  if (sentPerSecond) *sentPerSecond = statistics_[3];
  if (receivedPerSecond) *receivedPerSecond = statistics_[4];
  return DPN_OK;
}

void CDP8ClientWrapper::Update(DWORD now) {
  if (connected_ && now - lastStatsTime_ >= kStatsInterval) {
    lastStatsTime_ = now;
    GetConnectionStat();
  }
  // Asked every frame: an empty list needs no lock (a host found meanwhile
  // is looked at next frame).
  if (hostCount_.load(std::memory_order_acquire) == 0) return;
  CLockScope hold(hostLock_);
  if (!enumerating_ || hostCount_ == 0) return;
  // Read inside the lock, so no entry can carry a later answer time; the unsigned difference would
  // then wrap to a huge age and drop a live host.
  const DWORD clock = timeGetTime();
  // Runs from the end because a removal moves the later entries down; those have already been
  // looked at, so none is skipped.
  for (int i = hostCount_ - 1; i >= 0; --i)
    if (clock - hosts_[i].lastAnswerTime > expiryInterval_) RemoveEntryLocked(i);
}
