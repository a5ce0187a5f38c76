// What the network stand-in's tests share: a message handler that records
// what it is given, and bounded waits for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dplay8/com.h"
#include "platform/dplay8/dplay8.h"
#include "platform/dplay8/dplay8_counters.h"

// The application identifier the tests host and look for.
inline const GUID kTestApplication = {0x7E57A990, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

// A copy of one message, which stays readable after the handler returns. Fields that the message's
// id does not supply keep their defaults.
struct RecordedMessage {
  DWORD id = 0;
  DPNID player = 0;
  void* context = nullptr;
  HRESULT result = 0;
  DWORD latency = 0;
  std::vector<std::uint8_t> data;
  std::string host;
  std::uint32_t port = 0;
};

// A received buffer the handler kept: its handle and where its bytes lie.
struct KeptReceive {
  DPNHANDLE handle = 0;
  // Not owned: the bytes belong to the transport and may be read only until the handle goes to
  // ReturnBuffer.
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
};

// Records every message; answers INDICATE_CONNECT with `refuse` and keeps
// received buffers when `keepBuffers` is set, or those `keepIf` picks.
class Recorder {
 public:
  // Handle reads this and the settings below without the mutex, so set them before the traffic
  // they are meant for.
  HRESULT refuse = DPN_OK;
  bool keepBuffers = false;
  std::function<bool(const std::uint8_t* bytes, std::size_t size)> keepIf;
  // Handed to the transport by pointer, not copied here, so it must not be resized while queries
  // can arrive.
  std::vector<std::uint8_t> enumResponse;
  // Given to the transport at INDICATE_CONNECT; the joining player's CREATE_PLAYER carries it
  // back.
  void* newPlayerContext = nullptr;

  // The context must be the same Recorder pointer that was passed to Initialize, since it is cast
  // straight back.
  static HRESULT Handler(void* context, DWORD id, void* message) {
    return static_cast<Recorder*>(context)->Handle(id, message);
  }

  // Waits (at most `ms`) until `count` messages of the id have been recorded.
  bool WaitFor(DWORD id, std::size_t count = 1, int ms = 20000) {
    std::unique_lock<std::mutex> hold(mutex_);
    // The count is a total since the recorder was made, not of new messages: with the host's own
    // player recorded first, waiting for the first client means a count of 2. The predicate runs
    // with the mutex held, so it must use CountLocked; Count would lock it a second time.
    return cv_.wait_for(hold, std::chrono::milliseconds(ms), [&] { return CountLocked(id) >= count; });
  }
  std::size_t Count(DWORD id) {
    std::lock_guard<std::mutex> hold(mutex_);
    return CountLocked(id);
  }
  // Copies in order of arrival, so an index keeps its meaning while further messages come in.
  std::vector<RecordedMessage> Of(DWORD id) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<RecordedMessage> out;
    for (const RecordedMessage& m : messages_)
      if (m.id == id) out.push_back(m);
    return out;
  }
  // Empties the list, so the caller now has to give each handle back with ReturnBuffer.
  std::vector<DPNHANDLE> TakeKept() {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<DPNHANDLE> out;
    for (const KeptReceive& k : kept_) out.push_back(k.handle);
    kept_.clear();
    return out;
  }
  // The kept buffers, their bytes where the transport left them.
  std::vector<KeptReceive> TakeKeptReceives() {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<KeptReceive> out;
    out.swap(kept_);
    return out;
  }

 private:
  // The caller holds mutex_.
  std::size_t CountLocked(DWORD id) const {
    std::size_t n = 0;
    for (const RecordedMessage& m : messages_) n += m.id == id ? 1 : 0;
    return n;
  }
  static void AddressOf(IDirectPlay8Address* a, RecordedMessage* m) {
    // Without an address, or without one of its components, the host stays empty or the port 0.
    if (a == nullptr) return;
    char host[64] = {};
    DWORD size = sizeof host, type = 0;
    if (a->GetComponentByName(DPNA_KEY_HOSTNAME, host, &size, &type) == DPN_OK) m->host = host;
    DWORD port = 0;
    // The size is passed by pointer and the first call may have changed it, so it is set again for
    // the port.
    size = sizeof port;
    if (a->GetComponentByName(DPNA_KEY_PORT, &port, &size, &type) == DPN_OK) m->port = port;
  }
  // Fills a local record without the lock and takes the mutex only to store it, so the RECEIVE
  // case can lock for itself without blocking on its own thread.
  HRESULT Handle(DWORD id, void* message) {
    RecordedMessage m;
    m.id = id;
    HRESULT answer = DPN_OK;
    switch (id) {
      case DPN_MSGID_CREATE_PLAYER: {
        auto* msg = static_cast<DPNMSG_CREATE_PLAYER*>(message);
        m.player = msg->dpnidPlayer;
        m.context = msg->pvPlayerContext;
        break;
      }
      case DPN_MSGID_DESTROY_PLAYER: {
        auto* msg = static_cast<DPNMSG_DESTROY_PLAYER*>(message);
        m.player = msg->dpnidPlayer;
        m.context = msg->pvPlayerContext;
        break;
      }
      case DPN_MSGID_INDICATE_CONNECT: {
        auto* msg = static_cast<DPNMSG_INDICATE_CONNECT*>(message);
        const auto* p = static_cast<const std::uint8_t*>(msg->pvUserConnectData);
        m.data.assign(p, p + msg->dwUserConnectDataSize);
        AddressOf(msg->pAddressPlayer, &m);
        msg->pvPlayerContext = newPlayerContext;
        answer = refuse;
        break;
      }
      case DPN_MSGID_INDICATED_CONNECT_ABORTED:
        m.context = static_cast<DPNMSG_INDICATED_CONNECT_ABORTED*>(message)->pvPlayerContext;
        break;
      case DPN_MSGID_ENUM_HOSTS_QUERY: {
        auto* msg = static_cast<DPNMSG_ENUM_HOSTS_QUERY*>(message);
        // An empty response is passed as null with size 0.
        msg->pvResponseData = enumResponse.empty() ? nullptr : enumResponse.data();
        msg->dwResponseDataSize = static_cast<DWORD>(enumResponse.size());
        break;
      }
      case DPN_MSGID_ENUM_HOSTS_RESPONSE: {
        auto* msg = static_cast<DPNMSG_ENUM_HOSTS_RESPONSE*>(message);
        const auto* p = static_cast<const std::uint8_t*>(msg->pvResponseData);
        m.data.assign(p, p + msg->dwResponseDataSize);
        m.latency = msg->dwRoundTripLatencyMS;
        AddressOf(msg->pAddressSender, &m);
        break;
      }
      case DPN_MSGID_RECEIVE: {
        auto* msg = static_cast<DPNMSG_RECEIVE*>(message);
        m.player = msg->dpnidSender;
        m.data.assign(msg->pReceiveData, msg->pReceiveData + msg->dwReceiveDataSize);
        // An empty std::function throws when called, so keepIf is tested before use.
        if (keepBuffers || (keepIf && keepIf(msg->pReceiveData, msg->dwReceiveDataSize))) {
          std::lock_guard<std::mutex> hold(mutex_);
          // Listed before the message itself is recorded, so a test that has waited for the
          // RECEIVE finds its buffer already here.
          kept_.push_back(KeptReceive{msg->hBufferHandle, msg->pReceiveData, msg->dwReceiveDataSize});
          // Tells the transport that the buffer stays with the handler until ReturnBuffer; DPN_OK
          // would let it go at once.
          answer = DPNSUCCESS_PENDING;
        }
        break;
      }
      case DPN_MSGID_CONNECT_COMPLETE:
        m.result = static_cast<DPNMSG_CONNECT_COMPLETE*>(message)->hResultCode;
        m.player = static_cast<DPNMSG_CONNECT_COMPLETE*>(message)->dpnidLocal;
        break;
      case DPN_MSGID_TERMINATE_SESSION:
        m.result = static_cast<DPNMSG_TERMINATE_SESSION*>(message)->hResultCode;
        break;
      // Other ids are recorded by id alone and answered with DPN_OK.
      default: break;
    }
    std::lock_guard<std::mutex> hold(mutex_);
    messages_.push_back(std::move(m));
    cv_.notify_all();
    return answer;
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<RecordedMessage> messages_;
  std::vector<KeptReceive> kept_;
};

// An address object naming a host and port (either may be left out).
inline IDirectPlay8Address* MakeAddress(const char* host, DWORD port) {
  // The caller owns the returned reference and must Release it.
  IDirectPlay8Address* a = nullptr;
  if (CoCreateInstance(CLSID_DirectPlay8Address, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Address,
                       reinterpret_cast<void**>(&a)) != S_OK)
    return nullptr;
  a->SetSP(&CLSID_DP8SP_TCPIP);
  if (host != nullptr) {
    std::u16string wide;
    // Widens char by char, which is right for ASCII names only.
    for (const char* p = host; *p; ++p) wide.push_back(static_cast<char16_t>(*p));
    a->AddComponent(DPNA_KEY_HOSTNAME, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * 2), DPNA_DATATYPE_STRING);
  }
  if (port != 0) a->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD);
  return a;
}

// Polls `done` (at most `ms`), for waits that have no handler to signal them.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The condition is tested before the clock, so one that already holds succeeds even with `ms` 0.
  // It runs on the caller's thread with no lock held, so it may call a Recorder's methods.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}
