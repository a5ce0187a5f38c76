/*
 * Plays the game's side for the multiplayer tests and drives a host and its clients through one
 * process. The hooks write what a layer asks for into a record chosen by the current layer, and
 * tests read it back by layer address. A session sets up hooks, clock, registry folder and port
 * first; then the host is started, clients join, and the layers are pumped frame by frame until a
 * condition holds. Records, clock and hooks are global, so two sessions at once would disturb each
 * other.
 */
#include "mp_fixture.h"

#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "foundation/system/registry_key.h"
#include "net/mp/mp_callbacks.h"
#include "net/mp/replication_lists.h"
#include "net/net_services.h"
#include "net/session/net_callback_table.h"
#include "net/session/net_session.h"
#include "platform/dplay8/com.h"
#include "platform/dplay8/dplay8_counters.h"
#include "platform/win32/clocks.h"
#include "platform/win32/registry.h"

int g_hostVehicle = -1;
bool g_firePressed = false;

namespace {

// Keyed by the layer's address, with an empty record made on first use. A later layer can be given
// the address of a destroyed one, so records must be cleared between sessions or it would inherit
// old entries.
std::map<CMultiplayer*, GameRecord> g_records;
// Atomic because the transport's threads read the clock while the test thread moves it.
std::atomic<LONGLONG> g_mpFakeNs{1000000000LL};
LONGLONG MPFakeNow(void*) { return g_mpFakeNs.load(); }

// The hooks are not told which layer calls them, so an entry goes to whichever layer is current at
// that moment.
GameRecord& Current() { return RecordOf(MPCurrent()); }

void SetScreenRec(int id) { Current().screens.push_back(id); }
int CurrentScreenRec() {
  const auto& s = Current().screens;
  return s.empty() ? 0 : s.back();
}
void StartLevelChangeRec(const char* name) {
  Current().levelChanges.push_back(name);
  // Stays set until a test clears it, since no level is really loaded here; ReachRound does so
  // just before it starts the level.
  Current().levelChangePending = true;
}
bool LevelChangePendingRec() { return Current().levelChangePending; }
std::int32_t RaiseEventRec(std::uint32_t code, std::int32_t* block, int) {
  Current().events.push_back(code);
  // The first word is saved before the answer to code 81 overwrites it. That answer is three
  // floats copied bit for bit into words 0 to 2 and a 1 in word 3, so the caller's block needs at
  // least four words.
  Current().eventWords.push_back(block[0]);
  if (code == 81) {
    const float point[3] = {100, 0, -50};
    std::memcpy(block, point, sizeof point);
    block[3] = 1;
  }
  return 0;
}
const char* GetStringRec(std::uint32_t id) {
  // The buffer is shared by every call and layer, so a returned pointer holds its text only until
  // the next call. Id 0x2A gives "<0000002A>".
  static std::string text;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "<%08X>", id);
  text = buffer;
  return text.c_str();
}
void ShowMessageRec(const char* text) { Current().messages.push_back(text); }
void ShowChatRec(const char* text) { Current().chats.push_back(text); }
bool LoadBankRec(const char*) { return true; }
void PrepareItemPoolRec(const float*) {}
// Eight stand-in objects in every replication list, the same on every layer.
char g_listObjects[CReplicationLists::kListCount][8];
// The objects' addresses serve only as identities. Every layer adds them in the same order, so an
// index sent by the host names the same object on a client.
void BuildListsRec(CReplicationLists& lists) {
  for (int list = 0; list < CReplicationLists::kListCount; ++list)
    for (char& object : g_listObjects[list]) lists.Add(list, &object);
}
// Must give the same id as SoldierIdRec: slot 3 is 103 in both.
int SpawnSoldierRec(int slot, int, int, bool) { return 100 + slot; }
bool SoldierExistsRec(int slot) { return MPCurrent()->players_[slot].state != 0; }
int SoldierIdRec(int slot) { return 100 + slot; }
void NothingInt(int) {}
void Nothing() {}
void RespawnRec(int slot, int, int, const std::uint16_t*, bool) { Current().respawned.push_back(slot); }
int SoldierVehicleRec(int slot) { return slot == 0 ? g_hostVehicle : -1; }
void PutIntoVehicleRec(int slot, int vehicle) { Current().vehicles.push_back({slot, vehicle}); }
void AddStrikeRec(int, const float*) {}
void LeaveObjectRec(int, int) {}
bool UnitMessageRec(std::uint32_t, int, NetMessageRecord*, CBitStream*) { return false; }
void SendSoldierStatesRec() { ++Current().soldierStateSends; }
void SendLocalInputRec() { ++Current().inputSends; }
bool PlayerInputRec(int, CBitStream*) { return false; }
bool ObjectDestroyedRec(int, int) { return false; }
bool FireActionRec() { return g_firePressed; }
void WatchPlayerRec(int slot) { Current().watched.push_back(slot); }
void DestroyObjectRec(int, int) {}

}  // namespace

GameRecord& RecordOf(CMultiplayer* layer) { return g_records[layer]; }
void ClearRecords() { g_records.clear(); }

void InstallRecordingHooks() {
  // Works on a copy of the installed services and replaces only game hooks, so the other services
  // stay as they were. Nothing takes effect until the copy is installed at the end.
  NetServices services = GetNetServices();
  MPGameHooks& h = services.Game;
  h.setScreen = SetScreenRec;
  h.currentScreen = CurrentScreenRec;
  h.startLevelChange = StartLevelChangeRec;
  h.levelChangePending = LevelChangePendingRec;
  h.raiseEvent = RaiseEventRec;
  h.getString = GetStringRec;
  h.showMessage = ShowMessageRec;
  h.showChat = ShowChatRec;
  h.loadBank = LoadBankRec;
  h.prepareItemPool = PrepareItemPoolRec;
  h.buildReplicationLists = BuildListsRec;
  h.objectDestroyed = ObjectDestroyedRec;
  h.destroyObject = DestroyObjectRec;
  h.resetList2Objects = Nothing;
  h.resetRoundData = Nothing;
  h.spawnSoldier = SpawnSoldierRec;
  h.soldierExists = SoldierExistsRec;
  h.soldierId = SoldierIdRec;
  h.activateSoldier = NothingInt;
  h.removeSoldier = NothingInt;
  h.resetSoldiers = Nothing;
  h.resetMessageTerminal = Nothing;
  h.respawnSoldier = RespawnRec;
  h.fillLoadout = [](int, std::uint16_t*) {};
  h.soldierVehicle = SoldierVehicleRec;
  h.putIntoVehicle = PutIntoVehicleRec;
  h.addStrike = AddStrikeRec;
  h.leaveObject = LeaveObjectRec;
  h.bindLocalSoldier = Nothing;
  h.fireAction = FireActionRec;
  h.watchPlayer = WatchPlayerRec;
  h.unitMessage = UnitMessageRec;
  h.playerInput = PlayerInputRec;
  h.sendSoldierStates = SendSoldierStatesRec;
  h.sendLocalInput = SendLocalInputRec;
  InstallNetServices(services);
}

void UseFakeClock() { SetFakeClock(MPFakeNow, nullptr); }
// The cast comes before the multiplication because nanoseconds soon outgrow 32 bits: 5000 ms is
// already 5,000,000,000.
void AdvanceClock(std::uint32_t ms) { g_mpFakeNs += static_cast<LONGLONG>(ms) * 1000000; }
std::uint32_t ClockNow() { return timeGetTime(); }
void UseRealClock() { SetFakeClock(nullptr, nullptr); }

MPTestSession::MPTestSession(bool ownClock) : ownClock_(ownClock) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ClearRecords();
  InstallRecordingHooks();
  if (ownClock_) UseFakeClock();
  DPlay8ClearDrops();
  // The object's address in the name keeps the folders of sessions alive together in one process
  // apart.
  registryFolder = (std::filesystem::temp_directory_path() /
                    ("halberd_mp_registry_" + std::to_string(reinterpret_cast<std::uintptr_t>(this))))
                       .string();
  std::filesystem::create_directories(registryFolder);
  SetRegistryFolder(registryFolder.c_str());
  port = DPlay8FindFreePort();
  CRegistryKey key;
  key.Create(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey);
  // Must be in the registry before StartHost, and Join uses the same port.
  key.SetString("HostPort", std::to_string(port).c_str());
}

MPTestSession::~MPTestSession() {
  // Layers stop while the hooks, clock and registry folder are still in place, clients before the
  // host. The host is a member, so it is destroyed only after this body, already stopped.
  for (auto& c : clients) c->Stop();
  clients.clear();
  host.Stop();
  ClearNetCallbacks();
  MPResetHooks();
  if (ownClock_) UseRealClock();
  SetRegistryFolder(nullptr);
  std::error_code ignored;
  // The error code keeps a folder that can't be deleted from throwing out of the destructor.
  std::filesystem::remove_all(registryFolder, ignored);
  g_hostVehicle = -1;
  g_firePressed = false;
  CoUninitialize();
}

bool MPTestSession::StartHost() {
  host.role_ = 1;
  if (host.Start(&kMPTestApplication, port) != 0) return false;
  return host.StartSession(0) == 0;
}

CMultiplayer* MPTestSession::NewClient() {
  // Each layer is held by pointer so that its address survives the vector growing; the records and
  // the pointers handed to tests depend on it.
  clients.push_back(std::make_unique<CMultiplayer>());
  clients.back()->role_ = 0;
  return clients.back().get();
}

int MPTestSession::Join(CMultiplayer* client) {
  // The negative results tell which step failed: -10 the start, -11 the search for hosts, -12 no
  // host found in time. Otherwise the result is StartSession's, with 0 for success.
  if (client->Start(&kMPTestApplication, port) != 0) return -10;
  const std::string text = "127.0.0.1:" + std::to_string(port);
  {
    // This scope closes before RunUntil pumps all the layers, and a new one is opened for
    // StartSession.
    CMultiplayer::Scope scope(client);
    if (client->EnumHosts(text.c_str(), 8) != 0) return -11;
  }
  if (!RunUntil([client] { return !client->hostList_.empty(); })) return -12;
  client->StopEnumHosts();
  CMultiplayer::Scope scope(client);
  return client->StartSession(0);
}

void MPTestSession::Frame(std::uint32_t ms) {
  const bool roundWasStarted = host.roundStartSent_;
  host.Update();
  for (auto& c : clients) c->Update();
  host.PostFrame();
  for (auto& c : clients) c->PostFrame();
  // Catches the frame in which the flag goes from false to true. The time is taken before the
  // clock advances, so it is the time the layers themselves saw in that frame.
  if (host.roundStartSent_ && !roundWasStarted) roundStartedAt = ClockNow();
  advance(ms);
}

bool MPTestSession::RunUntil(const std::function<bool()>& done, int frames) {
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(60);
  // The frames can run out before the transport's threads were given any
  // time on a machine loaded far past its cores: past the frame count the
  // wait goes on until the network has had ten seconds of its own (under the
  // thread checker on a loaded machine three were seen to fall short).
  const auto networkTime = start + std::chrono::seconds(10);
  for (int i = 0;; ++i) {
    // Tested before the first frame, so a condition that already holds moves neither the layers
    // nor the clock.
    if (done()) return true;
    const auto now = std::chrono::steady_clock::now();
    // Both limits are wall time, not the fake clock. With the default 3000 frames done after four
    // seconds, say, the wait still goes on to ten, so the fake clock can move well past 3000 times
    // 10 ms.
    if (now > deadline || (i >= frames && now > networkTime)) return false;
    Frame();
    // A millisecond of wall time a frame: the layers' clock then runs at most
    // ten times as fast as the transport's threads.  Unpaced, the frames ran
    // seconds of that clock while a transport thread waited a few
    // milliseconds for the processor, and what the layers send by it (the
    // clients' clock requests) came to the host in one burst past its
    // receive queue, whose clock replies then filled its send queue and the
    // round's own messages were lost.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool MPTestSession::EveryClientWelcomed() const {
  for (const auto& c : clients)
    if (!c->welcomed_) return false;
  return true;
}

bool MPTestSession::ReachRound() {
  // Everyone joined and declared ready: the host asks for the level.
  if (!RunUntil([this] { return EveryClientWelcomed(); })) return false;
  for (auto& c : clients) {
    CMultiplayer::Scope scope(c.get());
    c->SetPlayerState(2);
  }
  if (!RunUntil([this] {
        // Looks at the host's table and not the client's own, because the ready state counts only
        // once its message has arrived. The client's slot is a usable index here since it has been
        // welcomed.
        for (auto& c : clients)
          if (host.players_[c->localSlot_].state != 2) return false;
        return true;
      }))
    return false;
  {
    CMultiplayer::Scope scope(&host);
    host.SendSessionState(MPS_LOAD_LEVEL, 3);
  }
  std::vector<CMultiplayer*> all{&host};
  for (auto& c : clients) all.push_back(c.get());
  // Any state but the lobby will do, as a layer may have moved on further by the time it is looked
  // at.
  if (!RunUntil([&all] {
        for (CMultiplayer* m : all)
          if (m->GetSessionState() != MPS_LOBBY) return false;
        return true;
      }))
    return false;
  // The shell loads the level and starts the multiplayer level.
  for (CMultiplayer* m : all) {
    CMultiplayer::Scope scope(m);
    RecordOf(m).levelChangePending = false;
    m->StartLevel();
  }
  // Every client has the world state, and the host knows them ready.
  return RunUntil([&all, this] {
    for (CMultiplayer* m : all)
      if (m->GetSessionState() != MPS_PLAYING_STATE) return false;
    for (auto& c : clients)
      if (c->worldStatesApplied_ == 0 || !c->IsNetworkGame()) return false;
    return host.IsNetworkGame();
  });
}

bool MPTestSession::ReachRoundOnTeams() {
  if (!RunUntil([this] { return EveryClientWelcomed(); })) return false;
  {
    CMultiplayer::Scope scope(&host);
    host.SetTeam(0);
  }
  for (auto& c : clients) {
    CMultiplayer::Scope scope(c.get());
    c->SetTeam(1);
  }
  // Waits until the host has every client's team before anyone declares ready, so the round can't
  // begin with a choice still on its way.
  if (!RunUntil([this] {
        for (auto& c : clients)
          if (host.players_[c->localSlot_].team != 1) return false;
        return true;
      }))
    return false;
  return ReachRound();
}
