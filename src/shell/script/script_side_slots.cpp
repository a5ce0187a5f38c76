// Slots 226-270: movie cameras' reset, side-wide alertness, flags and
// experience, the difficulty and mission questions, regions, the local
// players' soldiers, and the side hostility table.  Side numbers outside
// the object manager's sides, region indices outside the level's regions,
// player numbers outside the local players and points that are not finite
// change nothing and answer the failure value.
#include <vector>

#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/screen_2d.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/game/game.h"
#include "shell/mission/mission.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "units/base/side_hostility.h"
#include "units/base/unit.h"
#include "units/base/unit_mission_access.h"
#include "shell/script/script_unit_items.h"
#include "units/soldier/grunt.h"
#include "world/cameras/movie_camera.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/regions/region.h"
#include "world/sky/difficulty.h"

namespace script_slot {
void ObjectKill(int32_t, int32_t);
int32_t DebugIsEnabled(void);
}

namespace {

constexpr std::uint32_t kTeleportFlashMs = 1500;

bool ValidSide(int32_t side) { return g_HLOManager != nullptr && side >= 0 && side < g_HLOManager->Sides(); }

// Every unit (soldier or vehicle) of the side, active then inactive.
template <typename F>
void ForUnitsOfSide(int32_t side, bool includeInactive, F f) {
  if (!ValidSide(side)) return;
  for (int kind : {HLO_VEHICLE, HLO_GRUNT}) {
    for (CHLO* o = g_HLOManager->FirstActive(side, kind); o != nullptr; o = o->Next)
      if (CUnit* u = dynamic_cast<CUnit*>(o)) f(u);
    if (!includeInactive) continue;
    for (CHLO* o = g_HLOManager->FirstInactive(side, kind); o != nullptr; o = o->Next)
      if (CUnit* u = dynamic_cast<CUnit*>(o)) f(u);
  }
}

template <typename F>
void ForSoldiersOfSide(int32_t side, F f) {
  ForUnitsOfSide(side, true, [&](CUnit* u) {
    if (u->Kind == HLO_GRUNT) f(static_cast<CHLOGrunt*>(u));
  });
}

CHLOGrunt* PlayerSoldier(int32_t player) {
  if (player < 0 || player >= g_LocalPlayers.Count()) return nullptr;
  CLocalPlayer* p = g_LocalPlayers.Get(player);
  return p != nullptr ? p->Soldier : nullptr;
}

template <typename F>
bool AnyPlayerSoldier(F f) {
  for (int p = 0; p < g_LocalPlayers.Count(); ++p)
    if (CHLOGrunt* s = PlayerSoldier(p); s != nullptr && f(s)) return true;
  return false;
}

bool InRegion(CRegion* r, CHLO* o) { return r != nullptr && o != nullptr && r->ContainsPoint(o->GetPosition()); }

// Any active object of the side inside the region.
bool SideInRegion(int side, CRegion* r) {
  if (r == nullptr || !ValidSide(side)) return false;
  for (int kind = 0; kind < g_HLOManager->Kinds(); ++kind)
    for (CHLO* o = g_HLOManager->FirstActive(side, kind); o != nullptr; o = o->Next)
      if (InRegion(r, o)) return true;
  return false;
}

int32_t SetCurrentFireMode(int32_t id, uint32_t mode) {
  return SetHandWeaponFireMode(ScriptFindSoldier(id), mode) ? 1 : 0;
}

}  // namespace

namespace script_slot {

void MovieCamerasReset(void) {
  if (g_MovieCamera != nullptr) g_MovieCamera->Reset();
}

void UnitsRaiseBaseAlertness(int32_t level) {
  if (g_HLOManager == nullptr || level < SLEEPING || level > ALARMED) return;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    ForSoldiersOfSide(side, [&](CHLOGrunt* s) {
      if (s->baseAlertness < level) s->SetBaseAlertness(level);
    });
}

int32_t DebugIsEnabledAlt(void) { return DebugIsEnabled(); }
int32_t ReturnTrue(void) { return 1; }
int32_t ReturnFalse(void) { return 0; }
int32_t MissionIsUnset(void) { return g_Mission != nullptr && g_Mission->MissionId == 0 ? 1 : 0; }
int32_t PlayerDamageIsOn(void) { return GetPlayerDamage() != 0 ? 1 : 0; }
int32_t DifficultyIsEasiest(void) { return g_Difficulty.GetLevel() == 0 ? 1 : 0; }
int32_t DifficultyIsHardest(void) { return g_Difficulty.GetLevel() == 2 ? 1 : 0; }

int32_t RegionContainsPoint(const ScriptVec3* vector, int32_t region) {
  CVector3 p{};
  CRegion* r = ScriptRegion(region);
  return r != nullptr && ScriptPoint(vector, &p) && r->ContainsPoint(p) ? 1 : 0;
}

int32_t RegionContainsPlayer(int32_t region) {
  CRegion* r = ScriptRegion(region);
  if (r == nullptr) return 0;
  return AnyPlayerSoldier([&](CHLOGrunt* s) { return InRegion(r, s); }) ? 1 : 0;
}

int32_t PlayerIsNearObject(int32_t id, float distance) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr) return 0;
  const CVector3 at = o->GetPosition();
  return AnyPlayerSoldier([&](CHLOGrunt* s) { return ScriptWithin(s, at, distance); }) ? 1 : 0;
}

int32_t PlayerIsNearPoint(const ScriptVec3* point, float distance) {
  CVector3 at{};
  if (!ScriptPoint(point, &at)) return 0;
  return AnyPlayerSoldier([&](CHLOGrunt* s) { return ScriptWithin(s, at, distance); }) ? 1 : 0;
}

int32_t PlayerGetUnitId(int32_t player) {
  CHLOGrunt* s = PlayerSoldier(player);
  return s != nullptr ? s->Id : -1;
}

// The vehicle the player's soldier rides.
int32_t PlayerGetVehicleId(int32_t player) { return RiddenVehicleId(PlayerSoldier(player)); }

int32_t PlayerGetUnitTemplateId(int32_t player) {
  CHLOGrunt* s = PlayerSoldier(player);
  return s != nullptr ? s->Id : 0;
}

int32_t GruntHasRoute(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  return s != nullptr && s->routePath.GetNextPoint() != nullptr ? 1 : 0;
}

int32_t ObjectGetTemplateId(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  return o != nullptr ? o->Id : 0;
}

int32_t RegionContainsPlayerSide(int32_t region) {
  return SideInRegion(g_HLOLocalSide, ScriptRegion(region)) ? 1 : 0;
}

// Every active object of sides 1-3 inside the region is killed.
void RegionKillNonPlayerSides(int32_t region) {
  CRegion* r = ScriptRegion(region);
  if (r == nullptr || g_HLOManager == nullptr) return;
  std::vector<int32_t> ids;
  for (int side = 1; side <= 3 && side < g_HLOManager->Sides(); ++side)
    for (int kind = 0; kind < g_HLOManager->Kinds(); ++kind)
      for (CHLO* o = g_HLOManager->FirstActive(side, kind); o != nullptr; o = o->Next)
        if (InRegion(r, o)) ids.push_back(o->Id);
  for (int32_t id : ids) ObjectKill(id, -1);
}

ScriptObject* ObjectExists(int32_t id) { return ScriptHandle(ScriptFindObject(id)); }

int32_t PlayerSideFindTemplate(int32_t templateId) {
  CHLO* o = ScriptFindObject(templateId);
  return o != nullptr && o->Side == g_HLOLocalSide && (o->Flags & HLOF_ACTIVE) != 0 ? 1 : 0;
}

// The first player's soldier stands on the ground below the point, its
// awareness emptied and its camera looking at it again; the screen flashes
// blue.  The teleport hands the placement a search radius of 800 units, a
// word the world object's placement does not read (as for UnitPlaceAt): the
// soldier stands at the point itself, not at a free spot near it.
void PlayerTeleportToPoint(const ScriptVec3* vector) {
  CVector3 p{};
  CHLOGrunt* s = PlayerSoldier(0);
  if (s == nullptr || !ScriptPoint(vector, &p)) return;
  CVector3 rotation{};
  s->GetRotation(rotation);
  s->PlaceAt(p, 0.0f, rotation, 0, 0);
  for (UnitAwareness& a : s->awareness) a = UnitAwareness{};
  if (CLocalPlayer* p = g_LocalPlayers.Get(0); p != nullptr && p->camera != nullptr) p->camera->SetTarget(s);
  if (g_Screen2D != nullptr) g_Screen2D->Flash.Start(kTeleportFlashMs, 64, 64, 255);
}

void PlayerTeleportToWaypoint(int32_t waypoint) {
  CVector3 p{};
  if (!ScriptWaypointPosition(waypoint, &p)) return;
  const ScriptVec3 v{p.x, p.y, p.z};
  PlayerTeleportToPoint(&v);
}

int32_t PlayerGetSide(void) { return g_HLOLocalSide; }
// The game record's resume word: set while a loaded game's world waits to
// be restored.  A game saved after its mission was won restores nothing:
// the next mission it leads to starts afresh.
int32_t GameGetResumeFlag(void) { return g_Game != nullptr && g_Game->RestorePending != 0 ? 1 : 0; }
int32_t MissionIsResumed(void) { return GameGetResumeFlag() != 0 || g_LoadingSavedGame != 0 ? 1 : 0; }

// No unit of the side alive and in play: an active vehicle or soldier with
// health left.  A soldier aboard a vehicle is not in play on its own (it is
// carried: the vehicle it rides counts for it, by the vehicle's own side),
// and neither is a soldier the script holds where it stands (unit
// operation 30: it may not move, as a freed prisoner left waiting at the
// boat).
int32_t SideIsOutOfPlay(int32_t side) {
  if (!ValidSide(side)) return 0;
  bool inPlay = false;
  ForUnitsOfSide(side, false, [&](CUnit* u) {
    if (u->Kind == HLO_GRUNT && (static_cast<CHLOGrunt*>(u)->vehicle != nullptr || u->HasFlag100() != 0)) return;
    if (u->health > 0.0f) inPlay = true;
  });
  return inPlay ? 0 : 1;
}

int32_t SideIsNearPoint(const ScriptVec3* vector, int32_t side, float distance) {
  CVector3 at{};
  if (!ScriptPoint(vector, &at)) return 0;
  bool near = false;
  ForUnitsOfSide(side, false, [&](CUnit* u) { near = near || ScriptWithin(u, at, distance); });
  return near ? 1 : 0;
}

void SideSetAlertness(int32_t side, int32_t level) {
  if (level < SLEEPING || level > ALARMED) return;
  ForUnitsOfSide(side, true, [&](CUnit* u) { u->SetBaseAlertness(level); });
}

void SideSetIgnoreDistractions(int32_t side, int32_t on) {
  ForUnitsOfSide(side, true, [&](CUnit* u) { u->SetIgnoreDistractions(on != 0 ? 1 : 0); });
}

// The table's entries mean hostility (non-zero: enemies): this slot clears
// both entries, so the two sides stop fighting.
void SidesSetHostile(int32_t a, int32_t b) { SetSidesHostile(a, b, false); }
// ... and this one sets both, so they fight.
void SidesSetAllied(int32_t a, int32_t b) { SetSidesHostile(a, b, true); }

int32_t SideGetAverageSkill(int32_t side) { return SideAverageExperienceLevel(side); }

void SideAddExperience(int32_t side, int32_t points) {
  ForSoldiersOfSide(side, [&](CHLOGrunt* s) { s->AddExperiencePoints(points); });
}

void SideRaiseExperienceLevel(int32_t side, int32_t steps) {
  ForSoldiersOfSide(side, [&](CHLOGrunt* s) { s->SetExperienceLevel(s->experienceLevel + steps); });
}

void SideSetSkillLevel(int32_t side, int32_t level) {
  ForSoldiersOfSide(side, [&](CHLOGrunt* s) { s->SetExperienceLevel(level); });
}

int32_t SideHasActiveUnits(int32_t side) {
  bool any = false;
  ForUnitsOfSide(side, false, [&](CUnit*) { any = true; });
  return any ? 1 : 0;
}

int32_t PlayerHoldsWeaponMode2(void) { return HandWeaponInMode(PlayerSoldier(0), 2) ? 1 : 0; }

int32_t GruntSetFireMode256(int32_t id) { return SetCurrentFireMode(id, 256); }
int32_t GruntSetFireMode2(int32_t id) { return SetCurrentFireMode(id, 2); }

// Alive while the health is above 0.
int32_t ObjectIsAlive(int32_t id) {
  CUnit* u = ScriptFindUnit(id);
  return u != nullptr && u->health > 0.0f ? 1 : 0;
}

}  // namespace script_slot
