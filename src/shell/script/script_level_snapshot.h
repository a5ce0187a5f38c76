// The level snapshot the mission script takes and puts back (slots 542 and
// 543), the level's reset steps (544, 546, 548) and the small unit and
// effect operations of the level slots, kept apart from the plug-in
// interface header (the units' event names and the header's are the same
// words).  Objects are kept by id: one deleted after the snapshot is left
// out of the restore, and an instance the environment no longer holds is
// never followed.  Main thread only.
#pragma once

#include <cstdint>

#include "render/geometry/vector3.h"

class CHLO;
class CRegion;

// Records every world object of every side, active and inactive (id,
// position, rotation, ground root and instance, active state); a previous
// snapshot is dropped first.
void TakeLevelSnapshot();
// Puts every recorded object that still exists back; answers how many.
int RestoreLevelSnapshot();
// Drops the snapshot (level shut-down).
void FreeLevelSnapshot();
int LevelSnapshotSize();

// Every world object to its start state: vehicles and buildings repaired,
// weapons' triggers released.
void ResetLevelObjects();
// Every unit's state reset: soldiers back to their spawn orders, place and
// health, their targets forgotten and their triggers released.
void ResetLevelUnits();

// The corpses lying in the region are taken out of play.
void ClearCorpsesInRegion(const CRegion* region);
// A feature's body pushed away from the point with the strength.
void PushFeature(CHLO* feature, const CVector3& from, float strength);
// Any strike of the strike list still running.
bool ScriptStrikesRunning();
