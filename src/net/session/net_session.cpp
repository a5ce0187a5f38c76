/*
 * Gives the game one object in front of a host role and a client role. Start makes both, and
 * per-frame work then goes to the server while it hosts and otherwise to the client. Requests
 * meant for a role that is not ready answer a failure value or do nothing. Start has to succeed
 * before hosting, searching or joining. Stop winds both roles down but keeps the objects, and the
 * destructor deletes them.
 */
#include "net/session/net_session.h"

#include "net/session/connect_data.h"
#include "platform/dplay8/com.h"

CNetSession::CNetSession(const GUID* application) : application_(application) {}

CNetSession::~CNetSession() {
  if (started_) Stop();
  delete client_;
  delete server_;
}

int CNetSession::Start(DWORD port) {
  // Cleared first, so that a repeated Start that fails leaves the session marked as not started.
  started_ = false;
  // COM already running in this mode gives S_FALSE, which passes. A thread already set up as
  // single-threaded makes the call fail, and Start with it.
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return -1;
  comInitialised_ = true;
  // A server kept from an earlier Start is used again and ignores the new port; Host can still set
  // another.
  if (server_ == nullptr) {
    server_ = new CGameServer(application_, port);
    if (server_->Create() != 0) {
      delete server_;
      server_ = nullptr;
      return -1;
    }
  }
  // If the client cannot be made, the server stays, and the next Start has only the client left to
  // make.
  if (client_ == nullptr) {
    client_ = new CGameClient(application_);
    if (client_->Create() != 0) {
      delete client_;
      client_ = nullptr;
      return -1;
    }
  }
  started_ = true;
  return 0;
}

void CNetSession::Stop() {
  if (client_ != nullptr) {
    // Disconnect comes first so that Reset also drains the datagrams that arrived while the
    // connection was closing.
    client_->Disconnect();
    client_->Reset();
  }
  if (server_ != nullptr) server_->Stop();
}

void CNetSession::Update() {
  if (!started_) return;
  if (IsHosting()) {
    server_->Update();
  } else if (client_ != nullptr) {
    client_->Update();
  }
}

void CNetSession::FlushSend() {
  // With neither role active nothing is sent, and queued records stay where they are.
  if (IsHosting()) {
    server_->FlushSend();
  } else if (IsConnected()) {
    client_->FlushSend();
  }
}

void CNetSession::DispatchReceived() {
  if (IsHosting()) {
    server_->DispatchReceived();
  } else if (started_ && client_ != nullptr) {
    // Also once the host has ended the session: what arrived before the end
    // (the host's last messages, its leave among them) is still read.
    client_->DispatchReceived();
  }
}

// Slots reserved for connections still being made are counted too, since the table counts them
// from the reservation on.
int CNetSession::GetPlayerCount() { return server_ ? static_cast<int>(server_->GetPlayerCount()) : 0; }

int CNetSession::Host(const char* sessionName, const void* data, DWORD size, DWORD maxPlayers, DWORD port) {
  if (!started_ || IsHosting()) return -1;
  return server_->Host(sessionName, data, size, maxPlayers, port);
}

void CNetSession::StopHosting() {
  if (server_ != nullptr) server_->StopHosting();
}

int CNetSession::QueueSendAsHost(const NetMessageRecord& record) {
  if (!IsHosting()) return -1;
  return server_->QueueSend(record);
}

int CNetSession::EnumHosts(const char* hostText, DWORD capacity) {
  // started_ is set only once both roles exist, so client_ needs no null test here.
  if (!started_) return -1;
  return client_->EnumHosts(hostText, capacity);
}

int CNetSession::StopEnumHosts() {
  if (!started_) return -1;
  return client_->StopEnumHosts();
}

int CNetSession::GetHostCount() { return started_ ? client_->GetHostCount() : 0; }

int CNetSession::GetHostLatency(int index) { return started_ ? client_->GetHostLatency(index) : -1; }

int CNetSession::Connect(int index) {
  if (!started_) return -1;
  ConnectData block;
  block.applicationName = kConnectApplicationName;
  block.text = GetConnectText();
  std::uint8_t bytes[ConnectData::kSize];
  block.Write(bytes);
  return client_->Connect(index, bytes, ConnectData::kSize);
}

void CNetSession::Disconnect() {
  if (client_ != nullptr) client_->Disconnect();
}

int CNetSession::QueueSendAsClient(const NetMessageRecord& record) {
  if (!IsConnected()) return -1;
  return client_->QueueSend(record);
}

int CNetSession::IsDisconnected() {
  if (!started_ || client_ == nullptr || client_->GetWrapper() == nullptr) return 0;
  return client_->GetWrapper()->IsDisconnected() ? 1 : 0;
}

int CNetSession::GetLatency() {
  if (IsHosting()) return static_cast<int>(server_->GetLargestLatency());
  // The 27th smallest of 32 half round trips, so a few slow replies do not raise it: with 27
  // samples of 100 and five of 900 the answer is 100.
  if (IsConnected()) return static_cast<int>(client_->GetSample(27));
  return -1;
}

int CNetSession::GetLatencyLow() {
  // The host has no sorted samples, so half the largest latency serves here and as the median: 300
  // gives 150.
  if (IsHosting()) return static_cast<int>(server_->GetLargestLatency() / 2);
  if (IsConnected()) return static_cast<int>(client_->GetSample(7));
  return -1;
}

int CNetSession::GetLatencyMedian() {
  if (IsHosting()) return static_cast<int>(server_->GetLargestLatency() / 2);
  if (IsConnected()) return static_cast<int>(client_->GetSample(17));
  return -1;
}

int CNetSession::GetSessionTime() {
  if (IsHosting()) return static_cast<int>(server_->GetTime());
  if (IsConnected()) return static_cast<int>(client_->GetClock());
  return -1;
}
