/*
 * Keeps process-wide drop counts, a log of calls and a set of time-out overrides, and passes
 * queries about one server or client on to the object code. Drops go into a map by reason plus a
 * running total, both under one mutex; the call log has its own mutex and an atomic switch.
 * Time-outs are atomics that setters store and the dplay8 getters read back, so any thread may
 * change them without a lock.
 */
#include "platform/dplay8/dplay8_counters.h"

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/dplay8/dplay8_endpoint.h"
#include "platform/dplay8/dplay8_objects.h"

namespace {

// Endpoint::RaiseReceive notes a drop while holding the receive buffers' mutex, so nothing done
// under this lock may take that one.
std::mutex g_dropMutex;
std::map<std::string, std::uint64_t> g_drops;
std::uint64_t g_dropTotal = 0;
// Lines printed per reason before the rest are only counted.
constexpr std::uint64_t kPrintedPerReason = 3;

std::atomic<bool> g_callLogOn{false};
std::mutex g_callLogMutex;
std::vector<std::string> g_callLog;

// Zero means not set: the getters then answer with their default, so storing 0 restores it.
std::atomic<std::uint32_t> g_peerTimeout{0};
std::atomic<std::uint32_t> g_handshakeTimeout{0};
std::atomic<std::uint32_t> g_enumRetry{0};
std::atomic<std::uint32_t> g_connectTimeout{0};

std::uint32_t Or(std::uint32_t value, std::uint32_t fallback) { return value != 0 ? value : fallback; }

}  // namespace

namespace dplay8 {

std::uint32_t PeerTimeoutMs() { return Or(g_peerTimeout.load(), 10000); }
std::uint32_t HandshakeTimeoutMs() { return Or(g_handshakeTimeout.load(), 5000); }
std::uint32_t DefaultEnumRetryMs() { return Or(g_enumRetry.load(), 1500); }
std::uint32_t ConnectTimeoutMs() { return Or(g_connectTimeout.load(), 5000); }

bool CallLogEnabled() { return g_callLogOn.load(); }

void LogCall(const std::string& line) {
  if (!g_callLogOn.load()) return;
  std::lock_guard<std::mutex> hold(g_callLogMutex);
  // At 100000 lines further calls are discarded until DPlay8TakeCallLog empties the log.
  if (g_callLog.size() < 100000) g_callLog.push_back(line);
}

}  // namespace dplay8

DPlay8Counters DPlay8GetCounters(IUnknown* object) {
  DPlay8Counters c = dplay8::ServerCounters(object);
  // Any traffic in the server's counters settles it; otherwise the client's are tried, and if
  // those show none either, the server's result is returned.
  if (c.datagramsSent != 0 || c.datagramsReceived != 0 || c.messagesSent != 0 || c.messagesReceived != 0) return c;
  const DPlay8Counters client = dplay8::ClientCounters(object);
  return client.datagramsSent != 0 || client.datagramsReceived != 0 || client.messagesSent != 0 ||
                 client.messagesReceived != 0
             ? client
             : c;
}

std::uint64_t DPlay8OutstandingBuffers() { return dplay8::OutstandingBuffersTotal(); }

void DPlay8NoteDrop(const char* reason, const char* detail) {
  std::lock_guard<std::mutex> hold(g_dropMutex);
  // A null reason is counted under "?", and the lookup by reason maps null the same way.
  const std::uint64_t n = ++g_drops[reason ? reason : "?"];
  ++g_dropTotal;
  // The count already includes this drop: 1 to 3 are printed, the third with the closing note, and
  // the fourth is silent.
  if (n <= kPrintedPerReason)
    std::fprintf(stderr, "network: dropped (%s): %s%s\n", reason ? reason : "?", detail ? detail : "",
                 n == kPrintedPerReason ? " (further ones only counted)" : "");
}

std::uint64_t DPlay8DropCount() {
  std::lock_guard<std::mutex> hold(g_dropMutex);
  return g_dropTotal;
}

std::uint64_t DPlay8DropCount(const char* reason) {
  std::lock_guard<std::mutex> hold(g_dropMutex);
  auto it = g_drops.find(reason ? reason : "?");
  // Looking up with find keeps a query from adding a reason with count 0 to the map.
  return it == g_drops.end() ? 0 : it->second;
}

std::vector<std::string> DPlay8DropReasons() {
  std::lock_guard<std::mutex> hold(g_dropMutex);
  std::vector<std::string> reasons;
  // A reason counted five times reads "reason x5"; the map's order sorts the list by reason.
  for (const auto& [reason, count] : g_drops) reasons.push_back(reason + " x" + std::to_string(count));
  return reasons;
}

void DPlay8ClearDrops() {
  std::lock_guard<std::mutex> hold(g_dropMutex);
  g_drops.clear();
  g_dropTotal = 0;
}

// Switching off keeps the lines gathered so far until they are taken.
void DPlay8SetCallLog(bool on) { g_callLogOn = on; }

std::vector<std::string> DPlay8TakeCallLog() {
  std::lock_guard<std::mutex> hold(g_callLogMutex);
  std::vector<std::string> out;
  out.swap(g_callLog);
  return out;
}

void DPlay8SetPeerTimeout(std::uint32_t ms) { g_peerTimeout = ms; }
void DPlay8SetHandshakeTimeout(std::uint32_t ms) { g_handshakeTimeout = ms; }
void DPlay8SetDefaultEnumRetryInterval(std::uint32_t ms) { g_enumRetry = ms; }
void DPlay8SetConnectTimeout(std::uint32_t ms) { g_connectTimeout = ms; }

void DPlay8SetEnumAnswersMuted(IDirectPlay8Server* server, bool muted) { dplay8::SetServerMuted(server, muted); }

std::uint16_t DPlay8GetHostPort(IDirectPlay8Server* server) { return dplay8::ServerPort(server); }
std::string DPlay8GetHostAddress(IDirectPlay8Server* server) { return dplay8::ServerAddress(server); }

std::uint16_t DPlay8FindFreePort() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname then reads back its choice.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  std::uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  // The port is not reserved after this, so the caller should bind it soon.
  close(fd);
  return port;
}
