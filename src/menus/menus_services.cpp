/*
 * Holds the single table of functions and objects through which the menus reach the game.
 * Installing copies the caller's table over the old one, so members left null in the new table
 * replace earlier ones, and the reference handed out by GetMenusServices shows the new contents
 * from then on.
 */
#include "menus/menus_services.h"

namespace {

MenusServices g_services;

}  // namespace

void InstallMenusServices(const MenusServices& services) { g_services = services; }

const MenusServices& GetMenusServices() { return g_services; }

// The tests run in the table's order and stop at the first null; a member added to the table needs
// its own test here to be reported.
const char* MissingMenusService() {
  const MenusServices& s = g_services;
  if (s.SaveGame == nullptr) return "SaveGame";
  if (s.LoadGame == nullptr) return "LoadGame";
  if (s.DefaultSaveName == nullptr) return "DefaultSaveName";
  if (s.CeremonyStart == nullptr) return "CeremonyStart";
  if (s.CeremonyStep == nullptr) return "CeremonyStep";
  if (s.CeremonyDraw == nullptr) return "CeremonyDraw";
  if (s.ReadMapUnitFacts == nullptr) return "ReadMapUnitFacts";
  if (s.PlayerSoldierPosition == nullptr) return "PlayerSoldierPosition";
  if (s.ReviewSoldiers == nullptr) return "ReviewSoldiers";
  return nullptr;
}
