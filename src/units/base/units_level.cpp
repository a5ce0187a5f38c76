#include "units/base/units_level.h"

#include "foundation/memory/memory_manager.h"
#include "units/items/armed_charge_table.h"
#include "shell/stats/stats_assets.h"
#include "units/base/hlo_scheduler.h"
#include "units/boid/boid.h"
#include "units/corpse/corpse_manager.h"
#include "units/damage/combat_statistics.h"
#include "units/door/door.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "world/effects/explosions.h"
#include "world/environment/env_file.h"
#include "world/regions/region_list.h"
#include "world/routes/repulsion.h"
#include "world/space/sight_blockers.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_weapon_choice.h"
#include "units/vehicle/vehicle.h"

void UnitsLevelBeforeObjects() {
  ResetSideHostility();
  ResetGruntGlobals();
  ResetWeaponChoiceGlobals();
  ResetWeaponAnimationReports();
  ClearResolvedAssets();
  g_ArmedChargeTable.Clear();
  ResetItemStatistics();
  if (g_CombatStatistics != nullptr) g_CombatStatistics->Clear();
  SetStartingItemsDeferred(true);
  // The level's ladders join an empty table as their instances are made.
  if (g_LadderTable != nullptr) g_LadderTable->Clear();
  SetEnvLadderRegistrar(RegisterLadderInstance);
}

namespace {

// The end of a level's units; the flocks go only at the real end (the
// scheduler is also made anew after the mission's set-up made its flocks).
void EndLevelUnits(bool freeFlocks) {
  SetStartingItemsDeferred(false);
  if (freeFlocks) DestroyFlocks();
  if (g_CorpseManager != nullptr) {
    g_CorpseManager->Destroy();
    MEM_DELETE g_CorpseManager;
    g_CorpseManager = nullptr;
  }
  g_ArmedChargeTable.Clear();
  ClearSightBlockers();
  ForgetMPSlotSoldiers();
  if (g_HLOScheduler == nullptr) return;
  MEM_DELETE g_HLOScheduler;
  g_HLOScheduler = nullptr;
}

}  // namespace

bool UnitsLevelMakeScheduler(int enemyAI) {
  EndLevelUnits(false);
  MEM_OWNER();
  g_HLOScheduler = MEM_NEW(MEMCAT_GAME) HLOScheduler;
  if (g_HLOScheduler == nullptr) return false;
  g_HLOScheduler->InitFlockCursor();
  g_HLOScheduler->SetEnemyAI(enemyAI != 0 ? 1 : 0);
  // The level's regions are read by now: its sight blockers among them.
  GatherSightBlockers(g_Regions);
  return true;
}

void UnitsLevelStatsSteps() {
  GiveOwedStartingItems();
  // The vehicles' weapons after the soldiers' items (the soldiers' items keep
  // the ids they have in a level without vehicles).
  MakeOwedVehicleWeapons();
  // Their wheels and dynamics, before the first frame and before a saved
  // game is restored (which places the bodies where the game was saved).
  MakeOwedVehicleDynamics();
  // Birds of flocks the mission made while the level loaded.
  MakeDeferredFlockBirds();
  // The doors close the portals they stand in (their visual copies are made
  // after the octree was read, so the stored numbering is kept).
  ResetDoorCopyCounter();
  BindDoorPortals();
  // The corpse list is made here, after the stored octree was read (its
  // corpses are world objects whose visuals join the instance list).
  if (g_CorpseManager == nullptr) {
    MEM_OWNER();
    g_CorpseManager = MEM_NEW(MEMCAT_WORLD_OBJECT) CorpseManager;
    g_CorpseManager->Create(kCorpseCount);
  }
  ApplySkinsAndCharacterEffects();
  PreloadStatsAssets();
}

void UnitsLevelSwitchAIOn() {
  if (g_HLOScheduler == nullptr) return;
  g_HLOScheduler->SetEnemyAI(1);
  g_HLOScheduler->SetFriendlyAI(1);
}

void UnitsLevelShutdown() {
  EndLevelUnits(true);
  // The ladders' instances go with the level.
  if (g_LadderTable != nullptr) g_LadderTable->Clear();
}
