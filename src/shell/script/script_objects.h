// What the script functions share to reach the world: an object by id
// (looked up on every call, so a stale id simply finds nothing), the same
// narrowed to a unit or a soldier, a plug-in's vector as a point, and the
// checks every slot makes of the numbers a plug-in hands in.  Main thread.
#pragma once

#include <cstdint>

#include "mission_abi.h"
#include "render/geometry/vector3.h"

class CHLO;
class CUnit;
class CHLOGrunt;
class CRegion;

// The object of that id, or null (no manager, a negative id, no such object).
CHLO* ScriptFindObject(std::int32_t id);
// The object when it is a unit (a soldier or a vehicle), else null.
CUnit* ScriptFindUnit(std::int32_t id);
// The object when it is a soldier, else null.
CHLOGrunt* ScriptFindSoldier(std::int32_t id);
// The handle a plug-in gets for an object (null for none).
ScriptObject* ScriptHandle(CHLO* object);

// The vector as a point: false for null or a component that is not finite.
bool ScriptPoint(const ScriptVec3* v, CVector3* out);
// A distance or amount a slot can use: finite.
inline bool ScriptFinite(float f) { return f - f == 0.0f; }

// The level's waypoint at that index (false when none has it).
bool ScriptWaypointPosition(std::int32_t waypoint, CVector3* out);
// The level's region at that index, or null.
CRegion* ScriptRegion(std::int32_t region);

// Whether the object lies within `distance` of the point (3D); false for a
// distance that is not finite or negative.
bool ScriptWithin(CHLO* object, const CVector3& point, float distance);
