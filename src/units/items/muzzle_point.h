// Where a user's shot with an item starts, for callers that cannot include
// the weapon class beside the plug-in interface (their event names clash).
#pragma once

#include "render/geometry/vector3.h"

class CInventoryItem;
class CUnit;

// The start of the user's shot with the item (the weapon's shot pose: the
// hand, or a vehicle mount's muzzle); for an item that is no weapon, the
// user's position raised by 100.
CVector3 MuzzlePoint(CInventoryItem* item, CUnit* user);
