// What the menus ask of the game above them, in one table: the saved games'
// writer, reader and default name, the award ceremony at the end of a won
// mission, what the objective map reads of the units, and the squad
// soldiers' records the mission review reads.  The game's start-up installs
// the whole table (InstallGameServices); a member left empty keeps the
// menus' own stand-in, which says "not built yet" where it is reached (the
// menus' own tests run without the game).  Main thread only.
#pragma once

#include "render/geometry/vector3.h"

class CHLO;
class CReviewSoldierAccess;
struct MapUnitFacts;

using SaveGameFn = bool (*)(const char* fileName, int flag);
using LoadGameFn = bool (*)(const char* fileName);
using DefaultSaveNameFn = bool (*)(char* out, int size);
using MapUnitFactsReader = bool (*)(CHLO* unit, MapUnitFacts* out);
using PlayerSoldierPositionReader = bool (*)(CVector3* out);

struct MenusServices {
  // Writes the running game into a ".sav"; true when the file was written.
  SaveGameFn SaveGame = nullptr;
  // Reads a game back; true when it was loaded.
  LoadGameFn LoadGame = nullptr;
  // The mission record's default save name (with ".sav"); false: none.
  DefaultSaveNameFn DefaultSaveName = nullptr;
  // The award ceremony of pseudo screen 59: the start (non-zero when a
  // soldier is shown), each frame's step (1 once every soldier has been
  // shown) and the draw of the moment.
  int (*CeremonyStart)() = nullptr;
  int (*CeremonyStep)() = nullptr;
  void (*CeremonyDraw)() = nullptr;
  // What the map needs of a unit beyond the world object (false: not a unit).
  MapUnitFactsReader ReadMapUnitFacts = nullptr;
  // The position of the soldier local player 0 controls (false: none).
  PlayerSoldierPositionReader PlayerSoldierPosition = nullptr;
  // The squad soldiers' records for the mission review.
  CReviewSoldierAccess* ReviewSoldiers = nullptr;
};

// Replaces the whole table.
void InstallMenusServices(const MenusServices& services);
const MenusServices& GetMenusServices();
// The name of the first member left empty; null when every one is installed.
const char* MissingMenusService();
