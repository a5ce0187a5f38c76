/*
 * Runs a multiplayer game from host search or hosting through lobby, round and round end, for host
 * and client alike. Once a frame Update pumps the transport, applies the posted events, dispatches
 * received messages and then moves the current state one step towards the requested one; PostFrame
 * sends what the frame produced. Events posted under a lock wait in a list until Update takes
 * them, so the records and the host list change there. StartLevel sets the flag that lets the
 * lobby start a round, and EndLevel clears it. The role decides most branches: the host owns
 * settings, round time and result, and clients follow.
 */
#include "net/mp/multiplayer.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/system/registry_key.h"
#include "net/messages/game_event_message.h"
#include "net/messages/game_message.h"
#include "net/mp/mp_callbacks.h"
#include "net/mp/mp_game_hooks.h"
#include "net/queues/net_message_record.h"
#include "net/session/net_session.h"
#include "platform/dplay8/com.h"
#include "platform/win32/clocks.h"

namespace {

// Built on the first call, so its constructor runs when the fallback layer is first asked for and
// not at program start.
CMultiplayer* ProgramLayer() {
  static CMultiplayer layer;
  return &layer;
}

// The layer whose Scope is innermost; while it is null, MPCurrent falls back to the program's own
// layer.
CMultiplayer* g_current = nullptr;

// Screens the layer shows.
constexpr int kScreenFrontEnd = 1;
constexpr int kScreenGame = 14;
constexpr int kScreenLobby = 38;
constexpr int kScreenClientLoad = 39;
constexpr int kScreenSessionLost = 41;
constexpr int kScreenRoundOver = 54;
constexpr int kScreenSpectator = 42;

// Indexed by the army code that GetTeamArmy gives, 0 to 3, not by the side stored in the settings.
const char* const kSoldierBanks[4] = {"MP_UKSoldier.sbk", "MP_USSoldier.sbk", "MP_RussianSoldier.sbk",
                                      "MP_IraqiSoldier.sbk"};

}  // namespace

CMultiplayer* MPCurrent() { return g_current != nullptr ? g_current : ProgramLayer(); }

// Remembers the layer it replaces, so scopes may nest as long as they end in reverse order.
CMultiplayer::Scope::Scope(CMultiplayer* layer) : previous_(g_current) { g_current = layer; }
CMultiplayer::Scope::~Scope() { g_current = previous_; }

CMultiplayer::CMultiplayer() {
  settings_.Defaults();
  for (MPPlayerRecord& r : players_) r.Empty("Player");
  // Fills the answer buffer at once, so it holds a complete settings block before any session
  // exists.
  RefreshEnumAnswer();
}

CMultiplayer::~CMultiplayer() {
  if (session_ != nullptr) Stop();
  // Stop forgets the layer as well, but it does not run when there is no session.
  MPForgetLayer(this);
}

std::uint32_t CMultiplayer::Now() const { return session_ != nullptr ? static_cast<std::uint32_t>(GetSessionTime()) : 0; }

const char* CMultiplayer::DefaultName() const {
  const char* name = MPHooks().getString(kTextDefaultPlayerName);
  return name != nullptr && name[0] != '\0' ? name : "Player";
}

// --- life ------------------------------------------------------------------

int CMultiplayer::Start(const GUID* application, DWORD port) {
  // A running session must be stopped before another can start.
  if (session_ != nullptr) return -1;
  // The session is given the address of this copy, so the caller's GUID need not outlive the call.
  application_ = *application;
  MPRegisterCallbacks();
  session_ = new CNetSession(&application_);
  if (session_->Start(port != 0 ? port : kDefaultPort) != 0) {
    // After a failed start the pointer is null again, so the other methods see no session and
    // Start can be tried anew.
    delete session_;
    session_ = nullptr;
    running_ = false;
    return -1;
  }
  lists_.Clear();
  running_ = networkGame_ = levelReady_ = roundStarted_ = welcomed_ = spectator_ = false;
  state_ = MPS_IDLE;
  requested_ = MPS_IDLE;
  return 0;
}

void CMultiplayer::Stop() {
  if (session_ == nullptr) return;
  // Comes first because leaving needs the live session to tell host from client and to flush what
  // is queued.
  Leave();
  hostList_.clear();
  hostCapacity_ = 0;
  MPForgetLayer(this);
  session_->Stop();
  delete session_;
  session_ = nullptr;
  running_ = networkGame_ = levelReady_ = roundStarted_ = welcomed_ = spectator_ = false;
  state_ = MPS_NONE;
  // The posts are dropped after the session is gone, so events posted while it was closing are not
  // handled by a later session.
  CLockScope hold(postLock_);
  posted_.clear();
  anyPosted_ = false;
}

// With everything set, the slots are emptied and named afresh. Otherwise just the death data is
// cleared, and name, team, character, score and state stay.
void CMultiplayer::ResetRecords(bool everything) {
  for (MPPlayerRecord& r : players_) {
    if (everything) {
      r.Empty(DefaultName());
    } else {
      r.dead = 0;
      r.deathTime = 0;
      r.deaths = 0;
    }
  }
}

int CMultiplayer::StartSession(int hostIndex) {
  if (session_ == nullptr) return -1;
  roundStarted_ = welcomed_ = spectator_ = levelReady_ = false;
  roundEntered_ = 0;
  // The records are wiped before either role fills them in; LoadSettings puts the saved character
  // and team back once the session is up.
  ResetRecords(true);
  script_.Reset();
  int result = -1;
  if (role_ == 1) {
    MPSetHostLayer(this);
    const std::uint32_t seed = timeGetTime();
    settings_.seed = seed;
    // Just the low byte seeds the generator: seed 0x12345678 gives 0x78. A client does the same
    // with the seed in the host's settings, so both start from the same value.
    random_.Seed(seed & 0xFF);
    settings_.playerCount = 1;
    // The host takes slot 0 and counts as ready from the start, so it has no ready step of its own
    // to pass.
    localSlot_ = 0;
    players_[0].spawned = 1;
    players_[0].state = 2;
    SetRequestedState(MPS_CONNECTED);
    DWORD port = kDefaultPort;
    CRegistryKey key;
    char text[32] = {};
    if (key.Open(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey) != 0 &&
        key.QueryValue("HostPort", text, sizeof text - 1) != 0) {
      // Text that is no number gives 0, and 0 or 70000 is refused by the test below, which leaves
      // the default port in use.
      const unsigned long value = std::strtoul(text, nullptr, 10);
      if (value > 0 && value < 65536) port = static_cast<DWORD>(value);
    }
    // AnswerConnectVeto compares with this copy, not with the settings, so it has to follow each
    // change of maxPlayers. Here it is set before hosting opens the session to players.
    vetoMax_ = settings_.maxPlayers;
    RefreshEnumAnswer();
    if (session_->GetServer() != nullptr && session_->GetServer()->GetWrapper() != nullptr)
      session_->GetServer()->GetWrapper()->SetHostName(hostAddress_);
    result = session_->Host(settings_.sessionName, nullptr, 0, CNetSession::kMaxPlayers, port);
  } else {
    MPSetClientLayer(this);
    result = session_->Connect(hostIndex);
    // Without a matching list entry the client keeps its own settings and does not reseed.
    if (result == 0 && hostIndex >= 0 && hostIndex < static_cast<int>(hostList_.size())) {
      settings_.ApplyReceived(hostList_[hostIndex]);
      random_.Seed(settings_.seed & 0xFF);
    }
  }
  if (result == 0) {
    running_ = true;
    SetSessionState(MPS_CONNECTED);
    // Runs after ResetRecords and, on a client, after the host's settings were applied. On a host,
    // any saved option within its range replaces the current one here.
    LoadSettings();
  } else {
    running_ = false;
    // Takes back the connected request that the host branch made before the attempt.
    SetRequestedState(MPS_IDLE);
  }
  return result;
}

void CMultiplayer::Leave() {
  if (session_ != nullptr) {
    // The session closes by a different call for each role, so this must be asked while it is
    // still hosting; afterwards IsHost answers false.
    if (IsHost()) {
      // What this frame queued (the leave among it) goes out before the
      // session closes; the transport's close lets it reach the players.
      session_->FlushSend();
      session_->StopHosting();
    } else
      session_->Disconnect();
  }
  SetSessionState(MPS_IDLE);
  SetRequestedState(MPS_IDLE);
  running_ = networkGame_ = false;
}

int CMultiplayer::EnumHosts(const char* hostText, DWORD capacity) {
  if (session_ == nullptr) return -1;
  // Searching is refused with -2 during a game, which is distinct from -1 for no session.
  if (session_->IsConnected() || session_->IsHosting()) return -2;
  MPSetClientLayer(this);
  hostList_.clear();
  hostCapacity_ = static_cast<int>(capacity);
  // The host list follows the transport's: an expired host leaves both.
  if (session_->GetClient() != nullptr && session_->GetClient()->GetWrapper() != nullptr)
    session_->GetClient()->GetWrapper()->SetHostRemovedHandler(
        [](int index, void* layer) {
          // The entry is not erased here; RunPosted does it in turn, so finds and removals are
          // applied in the order they were posted.
          static_cast<CMultiplayer*>(layer)->Post({Posted::kHostRemoved, index, {}});
        },
        this);
  return session_->EnumHosts(hostText, capacity);
}

int CMultiplayer::StopEnumHosts() {
  if (session_ == nullptr) return -1;
  if (session_->IsConnected()) return -2;
  return session_->StopEnumHosts();
}

int CMultiplayer::GetHostCount() {
  if (session_ == nullptr) return -1;
  if (session_->IsConnected()) return -2;
  return session_->GetHostCount();
}

int CMultiplayer::GetHostLatency(int index) {
  if (session_ == nullptr) return -1;
  if (session_->IsConnected()) return -2;
  return session_->GetHostLatency(index);
}

// Index -1 means the layer's own settings. A pointer to a list entry holds only until the host
// list next changes, which RunPosted can do in any frame.
const MPSettings* CMultiplayer::GetPlayerSettings(int index) const {
  if (session_ == nullptr) return nullptr;
  if (index == -1) return &settings_;
  if (index < 0 || index >= static_cast<int>(hostList_.size())) return nullptr;
  return &hostList_[index];
}

// --- queries -----------------------------------------------------------------

bool CMultiplayer::IsHost() const { return session_ != nullptr && role_ == 1 && session_->IsHosting(); }

// Not the opposite of IsHost: before a connection stands, both are false.
bool CMultiplayer::IsClient() const { return session_ != nullptr && role_ != 1 && session_->IsConnected(); }

std::int32_t CMultiplayer::GetSessionTime() const {
  return session_ != nullptr ? session_->GetSessionTime() : -1;
}

// Team 0 plays the attackers' side; any other value gets the defenders' army.
int CMultiplayer::GetTeamArmy(int team) const {
  return MPArmyOfSide(team == 0 ? settings_.attackers : settings_.defenders);
}

int CMultiplayer::GetLatency() const { return session_ != nullptr ? session_->GetLatency() : -1; }

std::int32_t CMultiplayer::GetTimeLimit() const {
  const int option = settings_.timeOption;
  // Option 1 gives (1 + 1) * kTimeLimitStep, two steps; from kNoTimeLimitOption on, -1 stands for
  // no limit.
  return option >= kNoTimeLimitOption ? -1 : (option + 1) * kTimeLimitStep;
}

// The script's scores decide unless both are 0; then the scores of occupied slots are summed per
// team. With script scores 0 and 0, team 0 players at 3 and -1 and a team 1 player at 1, the
// totals are 2 and 1, so team 0 wins. Equal totals give kNoWinner. Scores are read as signed, and
// the 64-bit totals cannot overflow from eight 32-bit values.
int CMultiplayer::DecideWinningTeam() const {
  std::int64_t totals[2] = {script_.teamScores[0], script_.teamScores[1]};
  if (totals[0] == 0 && totals[1] == 0) {
    for (const MPPlayerRecord& r : players_)
      if (r.state != 0 && r.team <= 1) totals[r.team] += static_cast<std::int32_t>(r.score);
  }
  if (totals[0] == totals[1]) return kNoWinner;
  return totals[0] > totals[1] ? 0 : 1;
}

void CMultiplayer::EndRound() {
  if (!running_ || !IsHost() || requested_ != MPS_PLAYING_STATE) return;
  // Taken at once here (its own copy comes back through the loopback, which
  // a client can hear first), so the round ends once and the target word
  // names the winner from now on.
  winningTeam_ = DecideWinningTeam();
  target_ = static_cast<std::uint32_t>(winningTeam_);
  SetRequestedState(MPS_ROUND_OVER);
  SendSessionState(MPS_ROUND_OVER, target_);
  repeatingRoundOver_ = true;
  nextRoundOverRepeat_ = timeGetTime() + kRoundOverRepeatInterval;
}

void CMultiplayer::HostKeepsRoundTime() {
  // Before the round start is sent the session clock still counts from earlier, so it says nothing
  // about the round's length.
  if (!roundStartSent_) return;
  const std::int32_t limit = GetTimeLimit();
  if (limit >= 0 && GetSessionTime() >= limit) EndRound();
}

void CMultiplayer::HostRepeatsRoundOver() {
  const std::uint32_t now = timeGetTime();
  // The signed difference survives the wrap of the millisecond clock: due at 0xFFFFFFF0 and now at
  // 5 gives 21, which is due. The ready report, input and flush timers use the same test.
  if (!repeatingRoundOver_ || static_cast<std::int32_t>(now - nextRoundOverRepeat_) < 0) return;
  SendSessionState(MPS_ROUND_OVER, static_cast<std::uint32_t>(winningTeam_));
  // Counted from now and not from the missed due time, so a long frame is not followed by a burst
  // of repeats.
  nextRoundOverRepeat_ = now + kRoundOverRepeatInterval;
}

int CMultiplayer::CountPlayersOfTeam(int team) const {
  int n = 0;
  for (const MPPlayerRecord& r : players_)
    if (r.state != 0 && r.team == team) ++n;
  return n;
}

// --- registry -----------------------------------------------------------------

void CMultiplayer::LoadSettings() {
  CRegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey) == 0) return;
  // A value that is missing or out of range leaves the current setting alone. The comparison is
  // unsigned, so a stored 0xFFFFFFFF fails the upper bound and does not pass as -1.
  auto read = [&key](const char* name, int low, int high, auto apply) {
    std::uint32_t v = 0;
    if (key.QueryDword(name, &v) != 0 && v >= static_cast<std::uint32_t>(low) &&
        v <= static_cast<std::uint32_t>(high))
      apply(static_cast<int>(v));
  };
  // A client skips the host options, because its settings describe the host it joined.
  const bool host = role_ == 1;
  if (host) {
    read("SvrNumPlayers", 2, 8, [this](int v) { settings_.maxPlayers = static_cast<std::uint8_t>(v); });
    read("SvrMissionType", 0, 6, [this](int v) { settings_.missionType = static_cast<std::uint8_t>(v); });
    read("SvrLevel", 0, 5, [this](int v) { settings_.SetLevel(v); });
    read("SvrOptionsTime", 0, 4, [this](int v) { settings_.timeOption = static_cast<std::uint8_t>(v); });
    read("SvrOptionsWCache", 0, 1, [this](int v) { settings_.weaponCache = static_cast<std::uint8_t>(v); });
    read("SvrOptionsOTSupport", 0, 1, [this](int v) { settings_.otSupport = static_cast<std::uint8_t>(v); });
    read("SvrOptionsFFire", 0, 1, [this](int v) { settings_.friendlyFire = static_cast<std::uint8_t>(v); });
    read("SvrOptionsRespawn", 0, 1, [this](int v) { settings_.respawn = static_cast<std::uint8_t>(v); });
    read("SvrAttackers", 0, 3, [this](int v) { settings_.attackers = static_cast<std::uint8_t>(v); });
    read("SvrDefenders", 0, 3, [this](int v) { settings_.defenders = static_cast<std::uint8_t>(v); });
    vetoMax_ = settings_.maxPlayers;
  }
  // The mask keeps the index within the eight records, whatever the slot number holds.
  MPPlayerRecord& local = players_[localSlot_ & 7];
  read("CharSkill", 0, 3, [&local](int v) { local.character = static_cast<std::uint8_t>(v); });
  // SaveSettings may have stored 3 for no team; that value is outside 0 to 1, so the record keeps
  // the team it has.
  read("PlayerTeam", 0, 1, [&local](int v) { local.team = static_cast<std::uint8_t>(v); });
  RefreshEnumAnswer();
}

void CMultiplayer::SaveSettings() {
  CRegistryKey key;
  if (key.Create(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey) == 0) return;
  // A client's settings came from its host, so saving them would overwrite the options this player
  // last hosted with.
  if (role_ == 1) {
    key.SetDword("SvrNumPlayers", settings_.maxPlayers);
    key.SetDword("SvrMissionType", settings_.missionType);
    key.SetDword("SvrLevel", settings_.levelIndex);
    key.SetDword("SvrOptionsTime", settings_.timeOption);
    key.SetDword("SvrOptionsWCache", settings_.weaponCache);
    key.SetDword("SvrOptionsOTSupport", settings_.otSupport);
    key.SetDword("SvrOptionsFFire", settings_.friendlyFire);
    key.SetDword("SvrOptionsRespawn", settings_.respawn);
    key.SetDword("SvrAttackers", settings_.attackers);
    key.SetDword("SvrDefenders", settings_.defenders);
  }
  const MPPlayerRecord& local = players_[localSlot_ & 7];
  key.SetDword("CharSkill", local.character);
  key.SetDword("PlayerTeam", local.team);
}

// --- setters -----------------------------------------------------------------

void CMultiplayer::SetPlayerName(const char* name) {
  MPCopyName(players_[localSlot_ & 7].name, sizeof players_[0].name, name);
  // The host's name stands both in its record and in the settings that searching players receive,
  // so the two change together.
  if (role_ == 1) MPCopyName(settings_.hostName, sizeof settings_.hostName, name);
  RefreshEnumAnswer();
}

void CMultiplayer::SetSessionName(const char* name) {
  MPCopyName(settings_.sessionName, sizeof settings_.sessionName, name);
  // The answer to a host search is a prepared byte copy, so it shows the new name only after it is
  // rebuilt.
  RefreshEnumAnswer();
}

void CMultiplayer::SetLevel(int index) { settings_.SetLevel(index < 0 ? 0 : index); }

void CMultiplayer::SetMaxPlayers(int count) {
  // Clamped to 2 to 8: 1 becomes 2 and 12 becomes 8.
  settings_.maxPlayers = static_cast<std::uint8_t>(count > 8 ? 8 : (count < 2 ? 2 : count));
  vetoMax_ = settings_.maxPlayers;
}

void CMultiplayer::SetSides(int attackers, int defenders) {
  // Masked, not clamped: a side of 5 becomes 1.
  settings_.attackers = static_cast<std::uint8_t>(attackers & 3);
  settings_.defenders = static_cast<std::uint8_t>(defenders & 3);
  SendPlayerSettings();
}

void CMultiplayer::SetMissionType(int type) {
  if (type >= 0 && type <= 6) settings_.missionType = static_cast<std::uint8_t>(type);
}
void CMultiplayer::SetTimeLimit(int option) {
  if (option >= 0 && option <= 4) settings_.timeOption = static_cast<std::uint8_t>(option);
}
void CMultiplayer::SetOptionWCache(int on) { settings_.weaponCache = on != 0; }
void CMultiplayer::SetOptionOTSupport(int on) { settings_.otSupport = on != 0; }
void CMultiplayer::SetOptionFFire(int on) { settings_.friendlyFire = on != 0; }
void CMultiplayer::SetOptionRespawn(int on) { settings_.respawn = on != 0; }

// The host publishes the whole player table, while anyone else sends just the local record.
void CMultiplayer::SendLocalRecordOrTable() {
  if (IsHost())
    SendPlayerTable();
  else
    SendPlayerRecord();
}

void CMultiplayer::SetTeam(int team) {
  if (team < 0 || team > 1) return;
  MPPlayerRecord& local = players_[localSlot_ & 7];
  // During play the choice is held as pending, so the team in use does not change under a living
  // soldier.
  if (state_ == MPS_PLAYING_STATE) {
    local.pendingTeam = static_cast<std::uint8_t>(team);
  } else {
    local.team = static_cast<std::uint8_t>(team);
    // Both pending values are cleared, not just the team's, so no choice held from a round
    // outlives one made outside it.
    local.pendingTeam = MPPlayerRecord::kNoTeam;
    local.pendingCharacter = MPPlayerRecord::kNoCharacter;
  }
  SendLocalRecordOrTable();
}

void CMultiplayer::SetCharacter(int character) {
  if (character < 0 || character > 3) return;
  MPPlayerRecord& local = players_[localSlot_ & 7];
  // Held back during play as in SetTeam; the character in use stays until the pending one is
  // taken.
  if (state_ == MPS_PLAYING_STATE) {
    local.pendingCharacter = static_cast<std::uint8_t>(character);
  } else {
    local.character = static_cast<std::uint8_t>(character);
    local.pendingTeam = MPPlayerRecord::kNoTeam;
    local.pendingCharacter = MPPlayerRecord::kNoCharacter;
  }
  SendLocalRecordOrTable();
}

void CMultiplayer::SetPlayerState(int state) {
  if (state < 0 || state > 2) return;
  players_[localSlot_ & 7].state = static_cast<std::uint32_t>(state);
  SendLocalRecordOrTable();
}

// --- state machine -----------------------------------------------------------

void CMultiplayer::SetSessionState(std::uint32_t state) {
  // A refusal, here or in a case below, returns before state_ is written. There is no result, so a
  // caller that needs to know compares state_ afterwards.
  if (state < 1 || state > 12) return;
  const MPGameHooks& hooks = MPHooks();
  switch (state) {
    case MPS_LOAD_LEVEL:
      // The level is not loaded until the local player is ready, which is record state 2.
      if (players_[localSlot_ & 7].state != 2) return;
      break;
    case MPS_PLAYING_STATE:
      // Play can be entered from the lobby or straight from a finished round. A client coming from
      // the lobby also asks for the world's state; from other states the change is refused.
      if (state_ == MPS_LOBBY) {
        if (IsClient()) SendWorldRequest(localSlot_);
      } else if (state_ != MPS_ROUND_OVER) {
        return;
      }
      winningTeam_ = kNoWinner;
      hooks.setScreen(kScreenGame);
      break;
    case MPS_ROUND_OVER: {
      const int screen = hooks.currentScreen();
      // On screens 58, 48 and 49 the soldiers, message terminal and screen are left alone, but the
      // state still changes.
      if (screen != 58 && screen != 48 && screen != 49) {
        hooks.resetSoldiers();
        hooks.resetMessageTerminal();
        hooks.setScreen(kScreenRoundOver);
      }
      break;
    }
    default: break;
  }
  state_ = state;
}

void CMultiplayer::LoadLevel() {
  const MPGameHooks& hooks = MPHooks();
  // Clock requests stay off through the load and the lobby; the playing step turns them on again.
  if (session_ != nullptr && session_->GetClient() != nullptr) session_->GetClient()->EnableClockRequests(false);
  hooks.startLevelChange("MP_Mission1.dll");
  hooks.setScreen(kScreenLobby);
  // Set directly, without SetSessionState, so its checks do not apply. The round begins later,
  // from the lobby step.
  state_ = MPS_LOBBY;
  // Scores are cleared here too, which ResetRecords(false) does not do; names, teams and
  // characters carry over to the new level.
  for (MPPlayerRecord& r : players_) {
    r.dead = 0;
    r.deathTime = 0;
    r.deaths = 0;
    r.score = 0;
  }
  script_.Reset();
  roundStarted_ = false;
  roundStartSent_ = false;
  spectator_ = false;
  // Zero means that no report has gone out, so the lobby step sends the first one as soon as the
  // level is ready.
  nextReadyReport_ = 0;
  lobbyEnteredAt_ = timeGetTime();
  players_[localSlot_ & 7].state = 2;
}

void CMultiplayer::HostStartsRound() {
  // Keeps the lobby step from starting the round again in the next frame, and lets
  // HostKeepsRoundTime begin its checks.
  roundStartSent_ = true;
  // The host's start has reached the host.
  roundStarted_ = true;
  roundEntered_ = 0;
  SendSessionState(MPS_PLAYING_STATE, 3);
  if (session_ != nullptr && session_->GetServer() != nullptr) {
    // Restarts the server's clock for the round, since the time limit is compared with the session
    // time and not with a stored start.
    session_->GetServer()->GetTimer().Reset();
    session_->GetServer()->GetTimer().Update();
  }
}

void CMultiplayer::RunStateMachine() {
  const MPGameHooks& hooks = MPHooks();
  const bool host = IsHost();
  CGameClient* client = session_ != nullptr ? session_->GetClient() : nullptr;
  // Read once, so a request made during this step, such as the one EndRound makes, is acted on in
  // the next frame.
  const std::uint32_t r = requested_;
  switch (state_) {
    case MPS_CONNECTED:
      if (!host && client != nullptr) client->EnableClockRequests(true);
      if (r == MPS_LOAD_LEVEL || r == MPS_QUIT) {
        // A client that is not ready stays connected and tries again each frame; the host moves on
        // regardless.
        if (host || players_[localSlot_ & 7].state == 2) state_ = r;
      }
      break;
    case MPS_CLIENT_LOAD:
      hooks.setScreen(kScreenClientLoad);
      // The client's load begins when the host asks for play; LoadLevel then leads to the lobby,
      // where it waits for its level.
      if (r == MPS_PLAYING_STATE) LoadLevel();
      break;
    case MPS_LOAD_LEVEL: LoadLevel(); break;
    case MPS_LOBBY:
      if (!host && client != nullptr) client->EnableClockRequests(false);
      if (r == MPS_PLAYING_STATE || r == MPS_QUIT || r == MPS_ROUND_OVER) {
        // A client holds a play request back until roundStarted_ is set, while quitting and round
        // over go through at once.
        if (r != MPS_PLAYING_STATE || host || roundStarted_) {
          SetSessionState(r);
          // Once the state has moved the lobby step ends, so neither a round start nor a ready
          // report follows in the same frame.
          if (state_ != MPS_LOBBY) break;
        }
      }
      if (host) {
        // Needs StartLevel to have run and no level change to be pending; roundStartSent_ limits
        // it to one start per stay in the lobby.
        if (levelReady_ && !hooks.levelChangePending() && !roundStartSent_) HostStartsRound();
      } else if (levelReady_) {
        const std::uint32_t now = timeGetTime();
        if (nextReadyReport_ == 0 || static_cast<std::int32_t>(now - nextReadyReport_) >= 0) {
          // Repeated at intervals for as long as the client waits here, so the host's start does
          // not hang on a single report.
          SendReady(-1);
          nextReadyReport_ = now + kReadyReportInterval;
        }
      }
      break;
    case MPS_PLAYING_STATE:
      hooks.bindLocalSoldier();
      if (!host && client != nullptr) client->EnableClockRequests(true);
      // A quitting host goes on to close the session. A client is shown the session-lost screen
      // and stays in this state.
      if (r == MPS_QUIT) {
        if (host)
          state_ = MPS_QUIT;
        else
          hooks.setScreen(kScreenSessionLost);
      } else if (r == MPS_ROUND_OVER) {
        SetSessionState(MPS_ROUND_OVER);
      } else if (host) {
        // Reached just when neither quitting nor round over is requested, so the time limit cannot
        // override them.
        HostKeepsRoundTime();
      }
      break;
    case MPS_ROUND_OVER:
      if (!host && client != nullptr) client->EnableClockRequests(true);
      // The repeats end as soon as the host requests something else.
      if (host && r == MPS_ROUND_OVER) HostRepeatsRoundOver();
      if (r == MPS_QUIT || r == MPS_LEAVE || r == MPS_LOAD_LEVEL)
        SetSessionState(r);
      else if (r == MPS_PLAYING_STATE && !host)
        SetSessionState(r);
      break;
    case MPS_LEAVE:
      // The level stays loaded and levelReady_ stays set, so with these flags cleared the lobby
      // step can start another round without a new load.
      roundStarted_ = false;
      roundStartSent_ = false;
      spectator_ = false;
      hooks.setScreen(kScreenLobby);
      state_ = MPS_LOBBY;
      break;
    case MPS_QUIT:
      Leave();
      // Leave has closed the session by now; the front end is loaded only when queryMode answers
      // 0, but its screen is shown in either case.
      if (hooks.queryMode() == 0) hooks.startLevelChange("FrontEnd.dll");
      state_ = MPS_IDLE;
      hooks.setScreen(kScreenFrontEnd);
      break;
    default: break;
  }
}

void CMultiplayer::Update() {
  if (session_ == nullptr) return;
  // Hooks and handlers reached during the frame find this layer through MPCurrent.
  Scope current(this);
  if (running_) {
    // Losing the host ends the network game.
    const bool lost = !IsHost() && session_->IsDisconnected() != 0;
    // Recomputed every frame: a game counts as networked only between StartLevel and EndLevel and
    // while a client still has its host.
    networkGame_ = levelReady_ && !lost;
  }
  session_->Update();
  // Only a host is asked for its answer (its player count moves as players
  // come and go); a client's would be made for nobody, every frame.
  if (IsHost()) RefreshEnumAnswer();
  // The order matters: posts may set the session-end flag that TakeSessionEnd reads, and the state
  // step comes after both posts and messages, so it sees what they changed in this frame.
  RunPosted();
  if (running_) session_->DispatchReceived();
  TakeSessionEnd();
  RunStateMachine();
  RunSpectator();
}

void CMultiplayer::RunSpectator() {
  const MPPlayerRecord& local = players_[localSlot_ & 7];
  // Watching others is for a dead player in a round without respawn. Being alive again resets the
  // watched slot, so the next death starts afresh.
  if (state_ != MPS_PLAYING_STATE || local.dead == 0 || settings_.respawn != 0) {
    if (local.dead == 0) {
      watchedSlot_ = -1;
      spectator_ = false;
    }
    return;
  }
  const std::uint32_t now = static_cast<std::uint32_t>(GetSessionTime());
  // The automatic switch comes once per death, after the delay; the fire action can switch earlier
  // and then steps on from player to player.
  const bool due = !spectator_ && now - local.deathTime >= kSpectatorDelay;
  if (due || MPHooks().fireAction()) WatchNextPlayer();
}

// Searches the eight slots in a circle, starting after the one being watched, for a ready teammate
// who is alive. The own slot is accepted even when dead, so the cycle passes through the player's
// own view. With own slot 2, watching 6 and a living teammate in 1, it tries 7, 0 and 1 and stops
// at 1; the next call reaches 2, the own view.
void CMultiplayer::WatchNextPlayer() {
  const int own = localSlot_ & 7;
  const int from = watchedSlot_ < 0 ? own : watchedSlot_;
  int next = own;
  for (int i = 1; i <= 8; ++i) {
    const int slot = (from + i) & 7;
    const MPPlayerRecord& r = players_[slot];
    if (r.state == 2 && r.team == players_[own].team && (slot == own || r.dead == 0)) {
      next = slot;
      break;
    }
  }
  spectator_ = true;
  // The own view is stored as -1, the same value as for no one watched, so the next search starts
  // from the own slot again.
  watchedSlot_ = next == own ? -1 : next;
  MPHooks().watchPlayer(next);
  MPHooks().setScreen(next == own ? kScreenGame : kScreenSpectator);
}

void CMultiplayer::PostFrame() {
  if (session_ == nullptr) return;
  Scope current(this);
  loadoutsSent_ = 0;
  const std::uint32_t now = timeGetTime();
  const bool host = IsHost();
  if (running_ && MPHooks().worldRunning() && requested_ == MPS_PLAYING_STATE) {
    // The host sends soldier states every frame, a client its input at most once per interval.
    if (host) {
      MPHooks().sendSoldierStates();
    } else if (static_cast<std::int32_t>(now - nextInput_) >= 0) {
      MPHooks().sendLocalInput();
      nextInput_ = now + kInputInterval;
    }
  }
  // Comes after the sends above, so data queued in this frame can leave with this flush. It does
  // not depend on running_, so it goes on outside a round too.
  if (static_cast<std::int32_t>(now - nextFlush_) >= 0) {
    session_->FlushSend();
    nextFlush_ = now + (host ? kHostFlushInterval : kClientFlushInterval);
  }
}

void CMultiplayer::StartLevel() {
  if (!running_) return;
  Scope current(this);
  const MPGameHooks& hooks = MPHooks();
  // The mission names the level point of the default items: words 0..2
  // its position (floats), word 3 nonzero when it named one.
  std::int32_t block[16] = {};
  hooks.raiseEvent(81, block, 16);
  float point[3] = {0, 0, 0};
  // The words hold the bits of floats, so they are copied and not converted; without a named point
  // the origin is used.
  if (block[3] != 0) std::memcpy(point, block, sizeof point);
  hooks.prepareItemPool(point);
  // Emptied before the rebuild, so nothing of a previous level stays in the lists.
  lists_.Clear();
  hooks.buildReplicationLists(lists_);
  const int first = GetTeamArmy(0), second = GetTeamArmy(1);
  hooks.loadBank(kSoldierBanks[first]);
  if (second != first) hooks.loadBank(kSoldierBanks[second]);
  // The remaining armies follow, so each of the four banks is loaded once. With side 2 attacking
  // and side 0 defending, the armies are 3 and 0 and the order is 3, 0, 1, 2.
  for (int army = 0; army < 4; ++army)
    if (army != first && army != second) hooks.loadBank(kSoldierBanks[army]);
  levelReady_ = true;
  const MPPlayerRecord& local = players_[localSlot_ & 7];
  // A player without a team is spawned in team 0; the record itself still says no team.
  const int team = local.team == MPPlayerRecord::kNoTeam ? 0 : local.team;
  const int id = hooks.spawnSoldier(localSlot_, team, local.character, true);
  // A negative id ends the session by a quit request. Zero neither quits nor raises the event
  // below.
  if (id < 0) {
    SetRequestedState(MPS_QUIT);
    return;
  }
  if (id > 0 && IsHost()) {
    std::int32_t spawn[16] = {id, -1, GetSessionTime()};
    hooks.raiseEvent(53, spawn, 16);
  }
}

void CMultiplayer::EndLevel() {
  lists_.Clear();
  MPResetSharedBlocks();
  // The lobby step cannot start a round, and Update drops networkGame_, until StartLevel runs
  // again.
  levelReady_ = false;
}

// --- the network thread's posts ------------------------------------------------

void CMultiplayer::Post(Posted posted) {
  // The entry and its flag are set under one lock, so RunPosted cannot clear the flag between the
  // two and overlook the entry.
  CLockScope hold(postLock_);
  posted_.push_back(std::move(posted));
  anyPosted_.store(true, std::memory_order_release);
}

// Answers 0 to admit and -1 to refuse: with a maximum of 4, the fourth player is admitted at a
// count of 3 and a fifth is refused at 4. Without a server everyone is refused.
int CMultiplayer::AnswerConnectVeto() {
  if (session_ == nullptr || session_->GetServer() == nullptr) return -1;
  // Asked before the connection's slot is taken: refused while the players
  // already in the session (the host among them) are not below the maximum.
  return static_cast<int>(session_->GetServer()->GetPlayerCount()) >= vetoMax_ ? -1 : 0;
}

int CMultiplayer::AnswerEnumQuery(void** data, DWORD* size) {
  CLockScope hold(postLock_);
  // The caller gets a pointer to this second buffer, which the layer owns, so a later refresh of
  // enumAnswer_ does not alter the bytes it was handed.
  std::memcpy(enumAnswerOut_, enumAnswer_, sizeof enumAnswer_);
  *data = enumAnswerOut_;
  *size = sizeof enumAnswerOut_;
  return 0;
}

void CMultiplayer::RefreshEnumAnswer() {
  if (session_ != nullptr && IsHost()) {
    settings_.playerCount = static_cast<std::uint8_t>(session_->GetServer()->GetPlayerCount());
    MPCopyName(settings_.hostName, sizeof settings_.hostName, players_[0].name);
  }
  // Built before the lock is taken, so a query waits for no more than the copy.
  const auto bytes = settings_.ToBytes();
  CLockScope hold(postLock_);
  std::memcpy(enumAnswer_, bytes.data(), bytes.size());
}

void CMultiplayer::TakeSessionEnd() {
  if (!sessionEndPosted_) return;
  // Taken down even when nothing is shown, so an end that came while quitting or idle does not
  // bring up the screen later.
  sessionEndPosted_ = false;
  if (requested_ == MPS_QUIT || state_ == MPS_QUIT || state_ == MPS_IDLE) return;
  if (MPHooks().currentScreen() != kScreenSessionLost) MPHooks().setScreen(kScreenSessionLost);
}

void CMultiplayer::RunPosted() {
  // Run every frame, and most frames nothing was posted.
  if (!anyPosted_.load(std::memory_order_acquire)) return;
  std::vector<Posted> work;
  {
    CLockScope hold(postLock_);
    // The list is swapped out and its flag cleared under the lock, then handled without it. A post
    // made meanwhile, even by a handler below, goes into the new list and sets the flag for the
    // next frame.
    work.swap(posted_);
    anyPosted_.store(false, std::memory_order_relaxed);
  }
  for (Posted& p : work) {
    switch (p.kind) {
      case Posted::kCreated: OnPlayerCreated(p.value); break;
      case Posted::kDestroyed: OnPlayerDestroyed(p.value); break;
      case Posted::kConnectComplete:
        // A negative value leaves the record as it is; otherwise the player counts as joined but
        // not yet ready.
        if (p.value >= 0) players_[localSlot_ & 7].state = 1;
        break;
      case Posted::kSessionEnded:
        networkGame_ = false;
        sessionEndPosted_ = true;
        break;
      case Posted::kHostRemoved:
        // Later hosts move down by one: removing index 1 of three leaves the former index 2 at 1.
        if (p.value >= 0 && p.value < static_cast<int>(hostList_.size())) hostList_.erase(hostList_.begin() + p.value);
        break;
      case Posted::kHostFound: {
        // The index limit bounds how far the list can grow, and a block of another length than the
        // settings record is dropped.
        if (p.value < 0 || p.value >= 64 || p.data.size() != MPSettings::kSize) break;
        MPSettings found;
        ByteReader in(p.data.data(), p.data.size());
        if (!found.Read(in)) break;
        // Only what the registry loader would accept is kept of it.
        MPSettings entry;
        entry.Defaults();
        entry.ApplyReceived(found);
        // The list follows the transport's host indices; an index skipped
        // (a host that answered with something else) keeps the defaults.
        MPSettings blank;
        blank.Defaults();
        // An index of 3 on an empty list makes four entries, of which 0 to 2 are blank.
        if (static_cast<int>(hostList_.size()) <= p.value) hostList_.resize(p.value + 1, blank);
        hostList_[p.value] = entry;
        break;
      }
    }
  }
}

void CMultiplayer::OnPlayerCreated(int slot) {
  if (!IsHost()) return;
  settings_.playerCount = static_cast<std::uint8_t>(session_->GetServer()->GetPlayerCount());
  // Slot 0 is the host itself, with nobody else to inform.
  if (slot != 0 && settings_.playerCount >= 2) {
    SendPlayerSettings();
    SendPlayerTable();
  }
}

// State 0 frees the slot and the cleared bit takes it out of roundEntered_: slot 3 clears 0x8.
// Name, score and deaths stay in the record.
void CMultiplayer::EmptySlot(int slot) {
  MPPlayerRecord& r = players_[slot];
  r.state = 0;
  r.team = MPPlayerRecord::kNoTeam;
  r.spawned = 0;
  roundEntered_ &= ~(1u << slot);
}

void CMultiplayer::OnPlayerDestroyed(int slot) {
  if (!IsHost() || slot < 0 || slot >= 8) return;
  settings_.playerCount = static_cast<std::uint8_t>(session_->GetServer()->GetPlayerCount());
  SendPlayerSettings();
  // The length is bounded by the field, so a name that fills it without a terminator is not read
  // past its end.
  const std::string name(players_[slot].name, strnlen(players_[slot].name, sizeof players_[slot].name));
  EmptySlot(slot);
  if (requested_ == MPS_LOBBY || requested_ == MPS_PLAYING_STATE) {
    // The items are released while the soldier is still there, before removeSoldier takes it away.
    MPReleasePlayerItems(slot);
    MPHooks().removeSoldier(slot);
    if (requested_ == MPS_PLAYING_STATE) ShowText(kTextPlayerLeft, name.c_str());
  }
  SendPlayerLeft(slot);
  ++playersLeft_;
  // Sent after EmptySlot, so the table the others get already shows the slot as free.
  SendPlayerTable();
}

void CMultiplayer::ShowText(std::uint32_t id, const char* name) {
  const char* format = MPHooks().getString(id);
  char line[160];
  // Name first, then the text of the id, cut to 159 characters. The text is passed as an argument
  // and not as the format, so a percent sign in it is printed as it stands.
  std::snprintf(line, sizeof line, "%s %s", name != nullptr ? name : "", format != nullptr ? format : "");
  MPHooks().showMessage(line);
}
