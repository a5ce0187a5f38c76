/*
 * Turns the ids, indexes and vectors of script calls into world objects and positions; the unit
 * and soldier lookups build on the plain id lookup, so its manager and sign checks cover them too.
 */
#include "shell/script/script_objects.h"

#include "units/base/unit.h"
#include "units/soldier/grunt.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/regions/region_list.h"

CHLO* ScriptFindObject(std::int32_t id) {
  if (g_HLOManager == nullptr || id < 0) return nullptr;
  return g_HLOManager->GetObjectById(id);
}

CUnit* ScriptFindUnit(std::int32_t id) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr || (o->Kind != HLO_GRUNT && o->Kind != HLO_VEHICLE)) return nullptr;
  return dynamic_cast<CUnit*>(o);
}

CHLOGrunt* ScriptFindSoldier(std::int32_t id) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr || o->Kind != HLO_GRUNT) return nullptr;
  return dynamic_cast<CHLOGrunt*>(o);
}

// The handle is the object's own address, not a copy, so it is good only while the object lives.
ScriptObject* ScriptHandle(CHLO* object) { return reinterpret_cast<ScriptObject*>(object); }

bool ScriptPoint(const ScriptVec3* v, CVector3* out) {
  // An infinity or NaN minus itself is NaN, which fails the test; `out` then stays unwritten.
  if (v == nullptr || !ScriptFinite(v->x) || !ScriptFinite(v->y) || !ScriptFinite(v->z)) return false;
  *out = CVector3{v->x, v->y, v->z};
  return true;
}

bool ScriptWaypointPosition(std::int32_t waypoint, CVector3* out) {
  if (g_EnvWaypoints == nullptr) return false;
  const EnvWaypoint* w = g_EnvWaypoints->GetWaypoint(waypoint);
  if (w == nullptr) return false;
  *out = w->position;
  return true;
}

CRegion* ScriptRegion(std::int32_t region) { return g_Regions != nullptr ? g_Regions->GetRegion(region) : nullptr; }

bool ScriptWithin(CHLO* object, const CVector3& point, float distance) {
  // Squaring would lose the sign, letting -5 pass as 5.
  if (object == nullptr || !ScriptFinite(distance) || distance < 0.0f) return false;
  const CVector3 p = object->GetPosition();
  const float dx = p.x - point.x, dy = p.y - point.y, dz = p.z - point.z;
  // The edge counts as within: offsets 3, 4, 0 give 25, which passes for distance 5.
  return dx * dx + dy * dy + dz * dz <= distance * distance;
}
