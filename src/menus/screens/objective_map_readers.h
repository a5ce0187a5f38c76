// What the objective screens read of the units: a unit's facts for its map
// marker (vehicle propulsion, health, a soldier's expiry, civilian, whether
// the local side knows it, whether local player 0 controls it and its
// heading), and the position of the soldier local player 0 controls, where
// the map centres on an objective without a marker.  Main thread only.
#pragma once

#include "render/geometry/vector3.h"

class CHLO;
struct MapUnitFacts;

// False for an object that is neither a soldier nor a vehicle.
bool ReadObjectiveMapUnitFacts(CHLO* unit, MapUnitFacts* out);
// The stored position without an environment instance, else the
// instance's; false when local player 0 controls no soldier.
bool ReadPlayerSoldierMapPosition(CVector3* out);
