/*
 * Prepares a level in steps. MissionSetup loads the resources, clears the state and handles, and
 * picks the starting status; MissionStartUpStep then creates the objectives and sets up doors and
 * units. It must come second, because MissionSetup resets the objective handles that it fills. The
 * spawn points come from one table, which CreateSpawnPoints hands to the game and which SpawnUnit
 * and SpawnPointOfUnit search in opposite directions, so units and point numbers stay in step.
 */
#include "mission_setup.h"

#include "animation_aliases.h"
#include "cutscene_chains.h"
#include "mission_globals.h"

namespace mission1 {

namespace {

// A spawn point: at waypoint (anchor & 0x7FFF) when bit 15 is set, else at
// the start position of the object anchor; a = size, b = group, count =
// units it may still spawn.
struct SpawnRow {
  int32_t anchor;
  int32_t a;
  int32_t b;
  uint32_t count;
};
// 0x806D, for example, would mean waypoint 109. No row below sets the bit, so all nine points
// stand at an object's start position and SpawnUnit can return the anchor as a unit number.
constexpr uint32_t kAnchorIsWaypoint = 0x8000;
// The row index is the spawn point number, so inserting a row shifts the points after it: the
// mission's types 0 and 1 are the rows of units 23 and 24.
constexpr SpawnRow kSpawnRows[] = {
    {23, 1, 0, 1}, {24, 1, 0, 1}, {25, 1, 0, 3},    {86, 1, 0, 3}, {26, 1, 0, 3},
    {165, 1, 0, 3}, {87, 1, 0, 1}, {109, 9999, 0, 0}, {82, 1, 0, 2},
};
constexpr int kSpawnPointCount = sizeof(kSpawnRows) / sizeof(kSpawnRows[0]);

struct ObjectiveRow {
  uint32_t text;
  ScriptVec3 marker;
  uint32_t target;
  // Index into g_ObjectiveHandles, not the id the game returns.
  int handle;
};
constexpr ObjectiveRow kObjectives[] = {
    {0x969DA598u, {-6583.79f, 999.54f, 59189.6f}, 0x969DE020u, kObjectiveFreePrisoner},
    {0x969DA52Eu, {-22783.5f, 13103.6f, 53614.5f}, 0x969D56FBu, kObjectiveItems},
    {0x969DA5F5u, {-22590.6f, 1012.5f, 48816.9f}, 0x969D8D96u, kObjectiveEscape},
    {0x969DA575u, {-12660.3f, 1653.59f, 22171.2f}, 0x9DA575E8u, kObjectiveHidden},
};

struct DoorLink {
  int32_t door, markerA, markerB, both;
};
constexpr DoorLink kDoorLinks[] = {{65, 876, 878, 1}, {44, 83, 82, 1}, {46, 34, 33, 1}, {36, 123, 124, 1}};
constexpr int32_t kDoorsWithoutFlag8[] = {46, 45, 38, 44, 36, 37};

// The four objectives, each made active and shown as the game creates it
// (ObjectiveComplete: the game's call for a new objective); the fourth is
// hidden until it is revealed.
void CreateObjectives() {
  const ScriptFunctionTable& s = *g_Script;
  for (const ObjectiveRow& row : kObjectives) {
    const int32_t id = s.ObjectiveAdd(row.text);
    g_ObjectiveHandles[row.handle] = id;
    // The negative id stays stored as the mark of an objective that was not created; its marker
    // and target are skipped.
    if (id < 0) continue;
    s.ObjectiveComplete(id);
    s.ObjectiveAddMarkerPosition(id, &row.marker);
    s.ObjectiveAddTarget(id, row.target);
  }
  // Must follow the loop, where ObjectiveComplete has shown the hidden objective along with the
  // others.
  s.ObjectiveSetShown(g_ObjectiveHandles[kObjectiveHidden], 0);
}

void SetUpDoors() {
  const ScriptFunctionTable& s = *g_Script;
  for (int32_t door : kDoorsWithoutFlag8) s.DoorSetFlags(door, 8, 0);
  // 24 is 8 + 16, so door 65 gets the same flag change as the doors above plus one more bit.
  s.DoorSetFlags(65, 24, 0);
  for (const DoorLink& l : kDoorLinks) s.DoorAddRouteLink(l.door, l.markerA, l.markerB, l.both);
}

}  // namespace

int SpawnUnit(int n) { return n >= 0 && n < kSpawnPointCount ? kSpawnRows[n].anchor : -1; }

// Anchors are unique in the table, so the first match is the only one: unit 86 gives 3, unit 31
// gives -1.
int SpawnPointOfUnit(int unit) {
  for (int n = 0; n < kSpawnPointCount; ++n)
    if (kSpawnRows[n].anchor == unit) return n;
  return -1;
}

void CreateSpawnPoints() {
  const ScriptFunctionTable& s = *g_Script;
  s.SpawnPointsCreate(kSpawnPointCount, 0);
  for (int n = 0; n < kSpawnPointCount; ++n) {
    const SpawnRow& row = kSpawnRows[n];
    ScriptVec3 p = {0, 0, 0};
    if (row.anchor & kAnchorIsWaypoint)
      s.WaypointGetPosition(&p, row.anchor & 0x7FFF);
    else
      s.ObjectGetHomePosition(&p, row.anchor);
    s.SpawnPointSet(n, p.x, p.y, p.z, row.a, row.b, row.count);
  }
}

void MissionStartUpStep() {
  const ScriptFunctionTable& s = *g_Script;
  s.ObjectQueryAnimChannels(31);
  s.UnitSetScriptValue(0, 169);
  s.UnitSetScriptValue(31, 170);
  CreateObjectives();
  s.ScriptNop286();
  SetUpDoors();
  s.KeyMapBind(70, 37);
  s.UnitsSetStatusBit21(0);
  s.UnitSetStatusBit21(113, 1);
  s.UnitSetStatusBit21(112, 1);
}

void MissionSetup() {
  const ScriptFunctionTable& s = *g_Script;
  RegisterAnimationAliases(kAliasesArmed);
  RegisterAnimationAliases(kAliasesGoat);
  RegisterAnimationAliases(kAliasesRelaxed);
  RegisterAnimationAliases(kAliasesWave);
  RegisterAnimationAliases(kAliasesExtra);
  g_DoorAnimation = s.AnimationFind("Ural375_closed_DoorLeft.prs");
  s.LocaleLoadLayer("M01Strs.loc");

  s.MissionSetId(0);
  s.MissionSetInfo(0xA90BE3A7u, 0xD01FBB72u);
  s.MissionSetEndValue(98);
  s.MissionSetSlot(0xF14BF290u, 0);
  s.MissionSetSlot(0xF14BDF2Bu, 1);
  s.MissionSetSlot(0x0E86A524u, 2);
  s.MissionSetSlot(0x4BD2B09Bu, 3);
  s.LoadEnvironment("Mission1.env");

  s.EnvironmentGetValue();
  RegisterAnimationAliases(kAliasesLadder);

  s.SpriteSheetLoad("GWMission1.img");
  s.ObjectiveMenuSetObjective(0);
  const ScriptVec3 mapCornerA = {8482.3f, 0.0f, 70181.8f};
  const ScriptVec3 mapCornerB = {-45802.4f, 0.0f, 15471.6f};
  s.ObjectiveMenuSetView(&mapCornerA, &mapCornerB);
  g_MissionBank = s.SoundLoadBank("Mission1.sbk");

  // The prisoner.
  s.ObjectSetSkinTexture(31, "AlliedPOW.bmp", 1);
  s.GruntDropAllItems(31);
  s.ObjectSetStatusBit9(31, 0);

  g_ResumeWord = static_cast<uint32_t>(s.GameGetResumeFlag());
  // A non-zero resume word makes the first frame count as already done.
  g_FirstFrameDone = g_ResumeWord != 0 ? 1 : 0;
  ResetMissionState(&g_State);
  g_RouteLinkState = 1;
  // The empty mark is -1 and not 0, since CreateObjectives accepts 0 as a valid id.
  for (int32_t& h : g_ObjectiveHandles) h = -1;
  for (ScriptSampleHandle& h : g_OpeningSpeech) h = 0;
  ResetCutsceneChains();

  s.BoidsCreate(11, 15);
  s.BoidsCreate(29, 15);
  s.BoidsCreate(30, 15);
  s.ObjectShow(33);
  s.ObjectShow(245);
  s.ObjectShow(52);

  if (s.MissionIsResumed() != 0) {
    g_GameOrMovieStatus = kStatusGame;
    // Leaves before the intro work below, so a resumed game gets no cut-scene, opening or fade
    // set-up.
    return;
  }
  g_GameOrMovieStatus = kStatusIntro;
  s.SoundSuppressEntry(1);
  CutsceneSetUp();
  OpeningSetUp();
  s.ScreenFadeIn(0.0f, 0, 0, 0);
}

}  // namespace mission1
