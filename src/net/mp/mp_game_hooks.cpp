#include "net/mp/mp_game_hooks.h"

#include "foundation/system/not_built_yet.h"
#include "net/net_services.h"
#include "net/stand_in_members.h"

namespace {

void SetScreenDefault(int) { NotBuiltYet("multiplayer: screens"); }
int CurrentScreenDefault() { return 0; }
void StartLevelChangeDefault(const char*) { NotBuiltYet("multiplayer: level change"); }
bool LevelChangePendingDefault() { return false; }
bool WorldRunningDefault() { return true; }
// Leaves the block as the caller filled it. ReleaseSoldierItems, for example, zeroes its block,
// still finds 0 in word 1 after event 44, and so leaves the item with the soldier.
std::int32_t RaiseEventDefault(std::uint32_t, std::int32_t*, int) { return 0; }
std::uint32_t QueryModeDefault() { return 0; }
// An empty text, not null, keeps the promise that callers can use the result unchecked.
const char* GetStringDefault(std::uint32_t) { return ""; }
void ShowMessageDefault(const char*) { NotBuiltYet("multiplayer: message area"); }
void ShowChatDefault(const char*) { NotBuiltYet("multiplayer: chat area"); }
bool LoadBankDefault(const char*) {
  NotBuiltYet("multiplayer: sound banks");
  return false;
}
void PrepareItemPoolDefault(const float*) { NotBuiltYet("multiplayer: item pool (units)"); }
void BuildListsDefault(CReplicationLists&) { NotBuiltYet("multiplayer: replication lists (world objects)"); }
bool ObjectDestroyedDefault(int, int) { return false; }
void DestroyObjectDefault(int, int) { NotBuiltYet("multiplayer: destroying replicated objects"); }
void ResetList2Default() { NotBuiltYet("multiplayer: resetting list-2 objects"); }
void ResetRoundDataDefault() { NotBuiltYet("multiplayer: the world's round data"); }
// 0 means there is no soldier to make; a negative answer would count as a failure.
int SpawnSoldierDefault(int, int, int, bool) {
  NotBuiltYet("multiplayer: soldiers (units)");
  return 0;
}
bool SoldierExistsDefault(int) { return false; }
int SoldierIdDefault(int) { return -1; }
void ActivateSoldierDefault(int) { NotBuiltYet("multiplayer: soldiers (units)"); }
void RemoveSoldierDefault(int) { NotBuiltYet("multiplayer: soldiers (units)"); }
void ResetSoldiersDefault() { NotBuiltYet("multiplayer: soldiers (units)"); }
void ResetTerminalDefault() { NotBuiltYet("multiplayer: message terminal reset"); }
void RespawnSoldierDefault(int, int, int, const std::uint16_t*, bool) {
  NotBuiltYet("multiplayer: SetMPCharacter (units)");
}
void FillLoadoutDefault(int, std::uint16_t*) { NotBuiltYet("multiplayer: a soldier's loadout (units)"); }
// -1 stands for no vehicle because 0 is a valid index in list 0.
int SoldierVehicleDefault(int) { return -1; }
void PutIntoVehicleDefault(int, int) { NotBuiltYet("multiplayer: vehicles (units)"); }
void AddStrikeDefault(int, const float*) { NotBuiltYet("multiplayer: strikes (units)"); }
void LeaveObjectDefault(int, int) { NotBuiltYet("multiplayer: leaving mounted objects (units)"); }
void BindLocalSoldierDefault() { NotBuiltYet("multiplayer: binding the local soldier to camera and HUD (units)"); }
bool FireActionDefault() { return false; }
void WatchPlayerDefault(int) { NotBuiltYet("multiplayer: spectator camera (units)"); }
// Takes nothing from the stream, which stays just after the message type; false tells the caller
// that the message was not read.
bool UnitMessageDefault(std::uint32_t, int, NetMessageRecord*, CBitStream*) {
  NotBuiltYet("multiplayer: soldier, door and vehicle messages (units)");
  return false;
}
bool PlayerInputDefault(int, CBitStream*) {
  NotBuiltYet("multiplayer: player input message");
  return false;
}
void SendSoldierStatesDefault() { NotBuiltYet("multiplayer: the host's soldier states (units)"); }
void SendLocalInputDefault() { NotBuiltYet("multiplayer: player input"); }

// An entry forgotten here stays null from h{}, and nothing behind it would fill the gap: a call
// through it would be a call through a null pointer.
MPGameHooks StandIns() {
  MPGameHooks h{};
  h.setScreen = SetScreenDefault;
  h.currentScreen = CurrentScreenDefault;
  h.startLevelChange = StartLevelChangeDefault;
  h.levelChangePending = LevelChangePendingDefault;
  h.worldRunning = WorldRunningDefault;
  h.raiseEvent = RaiseEventDefault;
  h.queryMode = QueryModeDefault;
  h.getString = GetStringDefault;
  h.showMessage = ShowMessageDefault;
  h.showChat = ShowChatDefault;
  h.loadBank = LoadBankDefault;
  h.prepareItemPool = PrepareItemPoolDefault;
  h.buildReplicationLists = BuildListsDefault;
  h.objectDestroyed = ObjectDestroyedDefault;
  h.destroyObject = DestroyObjectDefault;
  h.resetList2Objects = ResetList2Default;
  h.resetRoundData = ResetRoundDataDefault;
  h.spawnSoldier = SpawnSoldierDefault;
  h.soldierExists = SoldierExistsDefault;
  h.soldierId = SoldierIdDefault;
  h.activateSoldier = ActivateSoldierDefault;
  h.removeSoldier = RemoveSoldierDefault;
  h.resetSoldiers = ResetSoldiersDefault;
  h.resetMessageTerminal = ResetTerminalDefault;
  h.respawnSoldier = RespawnSoldierDefault;
  h.fillLoadout = FillLoadoutDefault;
  h.soldierVehicle = SoldierVehicleDefault;
  h.putIntoVehicle = PutIntoVehicleDefault;
  h.addStrike = AddStrikeDefault;
  h.leaveObject = LeaveObjectDefault;
  h.bindLocalSoldier = BindLocalSoldierDefault;
  h.fireAction = FireActionDefault;
  h.watchPlayer = WatchPlayerDefault;
  h.unitMessage = UnitMessageDefault;
  h.playerInput = PlayerInputDefault;
  h.sendSoldierStates = SendSoldierStatesDefault;
  h.sendLocalInput = SendLocalInputDefault;
  return h;
}

// Has to stand before g_hooks, which copies it: objects of one source file are initialised in the
// order of their definitions. Static initialisers in other source files cannot count on either
// table being filled yet.
const MPGameHooks g_standIns = StandIns();
MPGameHooks g_hooks = g_standIns;

}  // namespace

const MPGameHooks& MPHooks() { return g_hooks; }

const MPGameHooks& MPStandInHooks() { return g_standIns; }

void MPUseGameHooks(const MPGameHooks& installed) {
  using H = MPGameHooks;
  // The helper learns of the entries only through these member pointers, so a new hook needs a
  // place here as well as in StandIns.
  TakeInstalledOrStandIn(&g_hooks, installed, g_standIns, &H::setScreen, &H::currentScreen, &H::startLevelChange,
                         &H::levelChangePending, &H::worldRunning, &H::raiseEvent, &H::queryMode, &H::getString,
                         &H::showMessage, &H::showChat, &H::loadBank, &H::prepareItemPool, &H::buildReplicationLists,
                         &H::objectDestroyed, &H::destroyObject, &H::resetList2Objects, &H::resetRoundData,
                         &H::spawnSoldier, &H::soldierExists, &H::soldierId, &H::activateSoldier, &H::removeSoldier,
                         &H::resetSoldiers, &H::resetMessageTerminal, &H::respawnSoldier, &H::fillLoadout,
                         &H::soldierVehicle, &H::putIntoVehicle, &H::addStrike, &H::leaveObject, &H::fireAction,
                         &H::watchPlayer, &H::bindLocalSoldier, &H::unitMessage, &H::playerInput,
                         &H::sendSoldierStates, &H::sendLocalInput);
}

// Empties the Game table in the net services instead of writing g_hooks directly, so the services
// do not go on holding functions that are no longer in use.
void MPResetHooks() {
  EditNetServices([](NetServices& services) { services.Game = MPGameHooks{}; });
}
