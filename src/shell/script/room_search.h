// Where a unit put somewhere by the script finds room: the point asked for
// when it is free, else the nearest free point around it within a search
// radius.  A point is free when ground lies below it near its height and no
// other soldier or vehicle stands where the unit would.  Main thread only.
#pragma once

#include "render/geometry/vector3.h"

class CUnit;

// Rings of points around the centre, this far apart, up to the radius.
inline constexpr float kRoomSearchStep = 100.0f;
// Ground within this height above or below a point makes it a place to stand.
inline constexpr float kRoomGroundReach = 200.0f;

// The free point for `unit` nearest to `point` within `radius` (the point
// itself first, then rings at kRoomSearchStep, kRoomSearchStep x 2 ... in
// eight or more directions from heading 0); its height is the ground's.
// False, `out` = `point`, when no point within the radius is free.
bool FindRoomNear(CUnit* unit, const CVector3& point, float radius, CVector3* out);
