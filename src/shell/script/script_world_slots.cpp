// Slots 18 and 23-45: the script object list, route markers, the soldier's
// script mark, the time of day, the clocks and the waypoints.  Marker,
// waypoint and side numbers outside the level's tables, vectors and floats
// that are not finite change nothing and answer the failure value.
#include <cmath>

#include "foundation/time/timer.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_object_list.h"
#include "shell/script/script_objects.h"
#include "units/base/unit.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"
#include "world/environment/env_waypoints.h"
#include "world/environment/environment.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/routes/route_marker.h"
#include "world/sky/sky.h"

namespace {

CRouteMarker* Marker(int32_t n) {
  if (g_RouteMarkerList == nullptr || n < 0 || static_cast<uint32_t>(n) >= g_RouteMarkerList->Count) return nullptr;
  return g_RouteMarkerList->GetMarker(static_cast<uint32_t>(n));
}

CSky* Sky() { return g_Environment != nullptr ? g_Environment->Sky : nullptr; }

// Any active object of the side, of the kinds, within the distance of the waypoint.
int32_t SideNearWaypoint(int32_t waypoint, int32_t side, float distance, bool vehicles) {
  CVector3 at{};
  if (g_HLOManager == nullptr || side < 0 || side >= g_HLOManager->Sides()) return 0;
  if (!ScriptWaypointPosition(waypoint, &at) || !ScriptFinite(distance)) return 0;
  for (int kind : {HLO_VEHICLE, HLO_GRUNT}) {
    if (kind == HLO_VEHICLE && !vehicles) continue;
    for (CHLO* o = g_HLOManager->FirstActive(side, kind); o != nullptr; o = o->Next)
      if (ScriptWithin(o, at, distance)) return 1;
  }
  return 0;
}

}  // namespace

namespace script_slot {

ScriptObjectList* ScriptSetObjectList(const ScriptObjectList* list) { return g_ScriptObjectList.Set(list); }

void* RouteMarkerGet(int32_t markerNumber) { return Marker(markerNumber); }

void RouteMarkerLink(int32_t a, int32_t b, int32_t both) {
  CRouteMarker* ma = Marker(a);
  CRouteMarker* mb = Marker(b);
  if (ma == nullptr || mb == nullptr) return;
  ma->AddLink(static_cast<uint32_t>(b));
  if (both == 1) mb->AddLink(static_cast<uint32_t>(a));
}

// The route graph is rebuilt only when a link really went.
void RouteMarkerUnlink(int32_t a, int32_t b, int32_t both) {
  CRouteMarker* ma = Marker(a);
  CRouteMarker* mb = Marker(b);
  if (ma == nullptr || mb == nullptr) return;
  int removed = ma->RemoveLink(static_cast<uint32_t>(b));
  if (both != 0) removed += mb->RemoveLink(static_cast<uint32_t>(a));
  if (removed != 0) g_RouteMarkerList->SetChanged();
}

void GruntClearScriptMark(int32_t soldierId) {
  if (CHLOGrunt* s = ScriptFindSoldier(soldierId)) s->scriptMark = -1;
}

// The mark names the other object by id (-1 when no object bears it).
void GruntSetScriptMark(int32_t soldierId, int32_t otherId) {
  CHLOGrunt* s = ScriptFindSoldier(soldierId);
  if (s == nullptr) return;
  s->scriptMark = ScriptFindObject(otherId) != nullptr ? otherId : -1;
}

// The environment's level flag word.
int32_t EnvironmentGetValue(void) {
  return g_Environment != nullptr ? static_cast<int32_t>(g_Environment->LevelFlags) : 0;
}

void TimeOfDaySet(float hours) {
  if (CSky* sky = Sky(); sky != nullptr && ScriptFinite(hours)) sky->SetTimeOfDay(hours);
}

float TimeOfDayGet(void) { return Sky() != nullptr ? Sky()->GetTimeOfDay() : 0.0f; }

void TimeOfDaySetRate(float gameHoursPerRealHour) {
  if (CSky* sky = Sky(); sky != nullptr && ScriptFinite(gameHoursPerRealHour))
    sky->SetTimeOfDayRate(gameHoursPerRealHour);
}

// The third parameter of the time of day: the hour at which it stops.
void TimeOfDaySetValue(float value) {
  if (CSky* sky = Sky(); sky != nullptr && ScriptFinite(value)) sky->StopTimeAt(value);
}

// A scale that is negative or not a number is refused (the clock would run
// backwards or stop making sense).
void GameClockSetScale(float scale) {
  if (g_GameClock != nullptr && ScriptFinite(scale) && scale >= 0.0f) g_GameClock->SetTimeScale(scale);
}

float GameClockGetScale(void) { return g_GameClock != nullptr ? g_GameClock->GetTimeScale() : 0.0f; }

void GameClockRampScale(float target, float rate) {
  if (g_GameClock == nullptr || !ScriptFinite(target) || target < 0.0f || !ScriptFinite(rate)) return;
  g_GameClock->RampTimeScale(target, rate);
}

uint32_t GameGetTime(void) { return g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0u; }
uint32_t RealGetTime(void) { return g_RealClock != nullptr ? g_RealClock->GetGameTime() : 0u; }
int32_t GameGetTimeSeconds(void) {
  return g_GameClock != nullptr ? static_cast<int32_t>(g_GameClock->GetGameTime() / 1000u) : 0;
}

ScriptVec3* WaypointGetPosition(ScriptVec3* out, int32_t waypoint) {
  if (out == nullptr) return nullptr;
  CVector3 p{};
  ScriptWaypointPosition(waypoint, &p);
  *out = ScriptVec3{p.x, p.y, p.z};
  return out;
}

// The first parameter word is the waypoint's next link (-1 ends the chain);
// a link to a waypoint the level lacks is refused.
void WaypointSetParamA(int32_t waypoint, int32_t value) {
  if (g_EnvWaypoints == nullptr || g_EnvWaypoints->GetWaypoint(waypoint) == nullptr) return;
  if (value != -1 && g_EnvWaypoints->GetWaypoint(value) == nullptr) return;
  g_EnvWaypoints->SetNext(waypoint, value);
}

int32_t WaypointGetParamA(int32_t waypoint) {
  if (g_EnvWaypoints == nullptr || g_EnvWaypoints->GetWaypoint(waypoint) == nullptr) return 0;
  return g_EnvWaypoints->GetNext(waypoint);
}

// The second parameter word: the waypoint's tag (the wait there).
void WaypointSetParamB(int32_t waypoint, int32_t value) {
  if (g_EnvWaypoints != nullptr && g_EnvWaypoints->GetWaypoint(waypoint) != nullptr)
    g_EnvWaypoints->SetTag(waypoint, value);
}

int32_t WaypointSideIsNear(int32_t waypoint, int32_t side, float distance) {
  return SideNearWaypoint(waypoint, side, distance, true);
}

int32_t WaypointSoldierIsNear(int32_t waypoint, int32_t side, float distance) {
  return SideNearWaypoint(waypoint, side, distance, false);
}

}  // namespace script_slot
