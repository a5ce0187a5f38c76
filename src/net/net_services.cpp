/*
 * Keeps the installed table of game callbacks and passes its three parts on to the code that uses
 * them: session hooks, item operations and the connect text source. Installing replaces everything
 * at once, so a partial change has to start from a copy of the current table, as EditNetServices
 * does. The table kept here also lets MissingNetService report a member that was left empty.
 */
#include "net/net_services.h"

namespace {

NetServices g_services;

}  // namespace

// Each part must be handed on as well as stored: writing g_services alone would change what
// GetNetServices answers but not the connect text source, which is kept separately.
void InstallNetServices(const NetServices& services) {
  g_services = services;
  MPUseGameHooks(services.Game);
  MPUseItemOps(services.Items);
  UseConnectTextSource(services.ConnectText);
}

// The reference is to the live table, so its contents change with the next install; copy it to
// keep the earlier members.
const NetServices& GetNetServices() { return g_services; }

// Builds a list of names and empty flags on each call and searches it in order. The list is kept
// by hand, so a member added to the tables is reported only once it has a row here.
const char* MissingNetService() {
  const MPGameHooks& g = g_services.Game;
  const MPItemOps& i = g_services.Items;
  const struct {
    const char* name;
    bool empty;
  } members[] = {
      {"Game.setScreen", g.setScreen == nullptr},
      {"Game.currentScreen", g.currentScreen == nullptr},
      {"Game.startLevelChange", g.startLevelChange == nullptr},
      {"Game.levelChangePending", g.levelChangePending == nullptr},
      {"Game.worldRunning", g.worldRunning == nullptr},
      {"Game.raiseEvent", g.raiseEvent == nullptr},
      {"Game.queryMode", g.queryMode == nullptr},
      {"Game.getString", g.getString == nullptr},
      {"Game.showMessage", g.showMessage == nullptr},
      {"Game.showChat", g.showChat == nullptr},
      {"Game.loadBank", g.loadBank == nullptr},
      {"Game.prepareItemPool", g.prepareItemPool == nullptr},
      {"Game.buildReplicationLists", g.buildReplicationLists == nullptr},
      {"Game.objectDestroyed", g.objectDestroyed == nullptr},
      {"Game.destroyObject", g.destroyObject == nullptr},
      {"Game.resetList2Objects", g.resetList2Objects == nullptr},
      {"Game.resetRoundData", g.resetRoundData == nullptr},
      {"Game.spawnSoldier", g.spawnSoldier == nullptr},
      {"Game.soldierExists", g.soldierExists == nullptr},
      {"Game.soldierId", g.soldierId == nullptr},
      {"Game.activateSoldier", g.activateSoldier == nullptr},
      {"Game.removeSoldier", g.removeSoldier == nullptr},
      {"Game.resetSoldiers", g.resetSoldiers == nullptr},
      {"Game.resetMessageTerminal", g.resetMessageTerminal == nullptr},
      {"Game.respawnSoldier", g.respawnSoldier == nullptr},
      {"Game.fillLoadout", g.fillLoadout == nullptr},
      {"Game.soldierVehicle", g.soldierVehicle == nullptr},
      {"Game.putIntoVehicle", g.putIntoVehicle == nullptr},
      {"Game.addStrike", g.addStrike == nullptr},
      {"Game.leaveObject", g.leaveObject == nullptr},
      {"Game.fireAction", g.fireAction == nullptr},
      {"Game.watchPlayer", g.watchPlayer == nullptr},
      {"Game.bindLocalSoldier", g.bindLocalSoldier == nullptr},
      {"Game.unitMessage", g.unitMessage == nullptr},
      {"Game.playerInput", g.playerInput == nullptr},
      {"Game.sendSoldierStates", g.sendSoldierStates == nullptr},
      {"Game.sendLocalInput", g.sendLocalInput == nullptr},
      {"Items.deactivate", i.deactivate == nullptr},
      {"Items.activate", i.activate == nullptr},
      {"Items.placeAt", i.placeAt == nullptr},
      {"Items.queueRef", i.queueRef == nullptr},
      {"Items.setQueueRef", i.setQueueRef == nullptr},
      {"Items.isWeapon", i.isWeapon == nullptr},
      {"Items.setInitialQuantity", i.setInitialQuantity == nullptr},
      {"Items.showMarker", i.showMarker == nullptr},
      {"Items.soldierItems", i.soldierItems == nullptr},
      {"Items.soldierId", i.soldierId == nullptr},
      {"Items.dropItem", i.dropItem == nullptr},
      {"ConnectText", g_services.ConnectText == nullptr},
  };
  // With Game.showChat and Items.placeAt both empty the answer is "Game.showChat", the earlier
  // row. The name is a string literal, so the pointer stays valid after the return.
  for (const auto& m : members)
    if (m.empty) return m.name;
  return nullptr;
}
