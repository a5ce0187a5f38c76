/*
 * Runs the hosting side of a session. Players are admitted in two steps on the network thread: a
 * slot is reserved when a connection is indicated and filled once DirectPlay has created the
 * player. Received datagrams are queued for the main thread, where DispatchReceived answers clock
 * requests and passes game messages on, FlushSend hands queued records to the wrapper and Update
 * polls one player's latency at a time. Both threads share the player table, so slots are read
 * here as copies. Create must come before Host, which starts with an empty table and a reset
 * clock.
 */
#include "net/session/game_server.h"

#include <cstring>

#include "net/session/net_callback_table.h"
#include "net/session/system_messages.h"
#include "platform/dplay8/dplay8_counters.h"
#include "platform/dplay8/dplay8_send_burst.h"
#include "platform/win32/clocks.h"

CGameServer::CGameServer(const GUID* application, DWORD port) : application_(application), port_(port) {}

CGameServer::~CGameServer() { Destroy(); }

int CGameServer::Create() {
  if (wrapper_ != nullptr) return 0;
  if (rx_.Create(kQueueRecords) != 0 || tx_.Create(kQueueRecords) != 0) {
    Destroy();
    return -1;
  }
  wrapper_ = new CDP8ServerWrapper(this, application_);
  wrapper_->SetPort(port_);
  if (FAILED(wrapper_->Create())) {
    Destroy();
    return -1;
  }
  timer_.Reset();
  return 0;
}

void CGameServer::Destroy() {
  if (wrapper_ != nullptr) {
    // Needs the wrapper still in place: the host is closed and queued buffers are given back
    // through it.
    Stop();
    delete wrapper_;
    wrapper_ = nullptr;
  }
  rx_.Destroy();
  tx_.Destroy();
  players_.Clear();
}

HRESULT CGameServer::OnEnumHostsQuery(DPNMSG_ENUM_HOSTS_QUERY* message) {
  // With no callback set, the response fields stay as they came and the query is still answered
  // with DPN_OK.
  if (NetEnumQueryFn answer = GetNetCallbackAs<NetEnumQueryFn>(NETCB_SERVER_ENUM_QUERY))
    answer(&message->pvResponseData, &message->dwResponseDataSize);
  return DPN_OK;
}

HRESULT CGameServer::OnIndicateConnect(DPNMSG_INDICATE_CONNECT* message) {
  // The game is asked before a slot is reserved, so a connection it refuses leaves nothing to
  // undo.
  if (NetIndicateConnectFn veto = GetNetCallbackAs<NetIndicateConnectFn>(NETCB_SERVER_INDICATE_CONNECT))
    if (veto() < 0) return DPNERR_HOSTREJECTEDCONNECTION;
  void* slot = ReserveSlot();
  if (slot == nullptr) return S_FALSE;  // all slots used: refused
  // DirectPlay hands this context back with the later messages for the connection, which is how
  // OnCreatePlayer and OnIndicatedConnectAborted find the slot.
  message->pvPlayerContext = slot;
  return DPN_OK;
}

void* CGameServer::ReserveSlot() {
  // The marker keeps the slot taken until Fill puts the real player id in it; -1 asks for the
  // first free slot.
  const int slot = players_.Add(CPlayerTable::kReserveMarker, -1);
  return slot < 0 ? nullptr : SlotToContext(slot);
}

HRESULT CGameServer::OnIndicatedConnectAborted(DPNMSG_INDICATED_CONNECT_ABORTED* message) {
  // The slot reserved for the connection is free again.
  players_.RemoveReserved(ContextToSlot(message->pvPlayerContext));
  return DPN_OK;
}

HRESULT CGameServer::OnCreatePlayer(DPNMSG_CREATE_PLAYER* message) {
  const int slot = ContextToSlot(message->pvPlayerContext);
  // Fails when the slot is not a reserved one; then neither the callback nor the slot message
  // follows.
  if (!players_.Fill(slot, message->dpnidPlayer)) return DPN_OK;
  // The callback gets a local copy, valid only during the call, so the game's code runs without
  // the table's lock and cannot change the table through the pointer.
  PlayerSlot record{};
  players_.CopySlot(slot, &record);
  if (NetPlayerCreatedFn created = GetNetCallbackAs<NetPlayerCreatedFn>(NETCB_SERVER_PLAYER_CREATED)) created(&record);
  if (tx_.Enqueue(MakeSlotMessage(static_cast<std::uint32_t>(slot), message->dpnidPlayer)) != 0)
    DPlay8NoteDrop("slot message lost: the send queue is full", "");
  return DPN_OK;
}

HRESULT CGameServer::OnDestroyPlayer(DPNMSG_DESTROY_PLAYER* message) {
  // The player leaves the table before the callback runs, so a count taken there no longer
  // includes that slot. An id not in the table gives -1 and no callback.
  const int slot = players_.Remove(message->dpnidPlayer);
  if (slot < 0) return DPN_OK;
  if (NetPlayerDestroyedFn destroyed = GetNetCallbackAs<NetPlayerDestroyedFn>(NETCB_SERVER_PLAYER_DESTROYED))
    return static_cast<HRESULT>(destroyed(slot));
  return DPN_OK;
}

HRESULT CGameServer::OnTerminateSession(DPNMSG_TERMINATE_SESSION*) { return DPN_OK; }

HRESULT CGameServer::OnReceive(DPNMSG_RECEIVE* message) {
  NetMessageRecord record;
  if (!RecordFromDatagram(message->pReceiveData, message->dwReceiveDataSize, message->dpnidSender, &record))
    return DPN_OK;
  record.bufferHandle = message->hBufferHandle;
  record.timeStamp = timeGetTime();
  if (rx_.Enqueue(record) != 0) {
    DPlay8NoteDrop("receive queue full", "the datagram is dropped");
    return DPN_OK;
  }
  // The buffer is ours until ReturnBuffer is called for it. On the DPN_OK paths above DirectPlay
  // keeps it, so nothing may be returned there.
  return DPNSUCCESS_PENDING;
}

int CGameServer::Host(const char* sessionName, const void* reservedData, DWORD reservedSize, DWORD maxPlayers,
                      DWORD port) {
  if (wrapper_ == nullptr || wrapper_->IsHosting()) return -1;
  if (port != 0) wrapper_->SetPort(port);
  // Cleared before the wrapper hosts, because players can be created from that moment on and a
  // later clear would wipe their slots.
  players_.Clear();
  polledSlot_ = -1;
  timer_.Reset();
  return SUCCEEDED(wrapper_->Host(sessionName, reservedData, reservedSize, maxPlayers)) ? 0 : -1;
}

void CGameServer::StopHosting() {
  // Closing first lets OnDestroyPlayer still find the slots of players who leave during the close;
  // the clear then takes what remains, reservations included.
  if (wrapper_ != nullptr) wrapper_->Close();
  players_.Clear();
}

void CGameServer::Update() {
  timer_.Update();
  const std::uint32_t now = timer_.GetElapsedTime();
  if (wrapper_ == nullptr) return;
  wrapper_->NoteTime(now);
  // The clock started again (each round starts it at 0): the polls go on
  // from now rather than waiting for the old clock's time to come round.
  if (nextPoll_ > now + kLatencyPollInterval) nextPoll_ = now;
  // The signed difference stays right when the 32-bit clock wraps: with nextPoll_ at 100 and now
  // at 0xFFFFFFF0 it is -116, so the poll is not yet due.
  if (!wrapper_->IsHosting() || static_cast<std::int32_t>(now - nextPoll_) < 0) return;
  // Set before the search, so a turn that finds nobody to poll also uses up its 250 ms.
  nextPoll_ = now + kLatencyPollInterval;
  // The next used slot after the one polled last, round again after the
  // last; slot 0 holds the host's own player and is never polled.
  int slot = players_.Next(polledSlot_ < 0 ? 0 : polledSlot_);
  // With slots 0, 2 and 5 used and 5 polled last, the first search finds nothing and this one
  // starts again at 2.
  if (slot < 0) slot = players_.Next(0);
  if (slot <= 0) return;
  polledSlot_ = slot;
  PlayerSlot record{};
  players_.CopySlot(slot, &record);
  const std::uint32_t player = record.playerId;
  // A reserved slot has no DirectPlay player to ask yet. polledSlot_ has already moved on to it,
  // so the next turn goes past it.
  if (player == CPlayerTable::kReserveMarker) return;
  DWORD latency = 0;
  // The id is passed along so that the value is dropped if the slot changed hands while the
  // transport was being asked.
  if (SUCCEEDED(wrapper_->GetPlayerLatency(player, &latency))) players_.SetLatency(slot, player, latency);
}

int CGameServer::QueueSend(const NetMessageRecord& record) {
  NetMessageRecord r = record;
  r.kind = NetMessageRecord::kKindOutgoing;
  r.timeStamp = timer_.GetElapsedTime();
  return tx_.Enqueue(r);
}

void CGameServer::FlushSend() {
  // Without a wrapper the records simply stay queued.
  if (wrapper_ == nullptr) return;
  // The flush's datagrams go to the transport as one burst: they leave
  // together rather than each in a datagram of its own.
  DPlay8SendBurst burst(wrapper_->GetServer());
  NetMessageRecord datagram;
  while (tx_.NextDatagram(&datagram) == 0) wrapper_->Send(datagram);
}

void CGameServer::DispatchReceived() {
  NetMessageRecord record;
  while (rx_.Dequeue(&record) == 0) {
    DispatchDatagram(record, NETCB_SERVER_GAME_MESSAGE, [&](std::uint32_t type, CBitStream& stream) {
      if (type != NETSYS_CLOCK_REQUEST) return false;
      std::uint32_t clientClock = 0;
      if (!ReadClockRequest(stream, &clientClock)) return false;
      // Echoing the client's clock spares it from remembering its requests. The reply only leaves
      // with the next FlushSend, and that wait counts in the round trip the client measures.
      if (tx_.Enqueue(MakeClockReply(clientClock, timer_.GetElapsedTime(), record.peer)) != 0)
        DPlay8NoteDrop("clock reply lost: the send queue is full", "");
      return true;
    });
    if (record.bufferHandle != 0 && wrapper_ != nullptr) wrapper_->ReturnBuffer(record.bufferHandle);
  }
}

void CGameServer::Stop() {
  polledSlot_ = -1;
  NetMessageRecord record;
  while (rx_.Dequeue(&record) == 0)
    if (record.bufferHandle != 0 && wrapper_ != nullptr) wrapper_->ReturnBuffer(record.bufferHandle);
  tx_.Flush();
  StopHosting();
  // Datagrams that arrived while the host was closing.
  while (rx_.Dequeue(&record) == 0)
    if (record.bufferHandle != 0 && wrapper_ != nullptr) wrapper_->ReturnBuffer(record.bufferHandle);
}

std::uint32_t CGameServer::GetLargestLatency() {
  const std::uint32_t largest = players_.GetLargestLatency();
  // CNetSession halves this for its low and median figures, so a session without any measured
  // latency shows 125 there.
  return largest == 0 ? 250 : largest;
}

// sizeof is taken of the member, a true array of 28 bytes; the parameter is only a pointer. The
// caller must provide room for all seven values.
void CGameServer::GetSettings(std::uint32_t out[7]) const { std::memcpy(out, settings_, sizeof settings_); }

void CGameServer::SetSettings(const std::uint32_t in[7]) { std::memcpy(settings_, in, sizeof settings_); }
