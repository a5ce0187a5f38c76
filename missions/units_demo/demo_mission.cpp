// The units demo's objectives and the end of its mission.
#include "units_demo.h"

namespace units_demo {

int32_t g_Objectives[kObjectiveCount] = {-1, -1};

namespace {

// An objective made active and shown (the game's ObjectiveComplete), with
// its target text (its marker is the caller's).
int32_t MakeObjective(uint32_t text, uint32_t target) {
  const ScriptFunctionTable& t = *g_Table;
  const int32_t number = t.ObjectiveAdd(text);
  if (number < 0) return -1;
  t.ObjectiveComplete(number);
  t.ObjectiveAddTarget(number, target);
  return number;
}

// Marks an objective done once: finished in the record (the game's
// ObjectiveFail), its message on the screen's message line.
void Complete(Objective which, uint32_t bit, uint32_t message) {
  if ((g_Demo.done & bit) != 0) return;
  g_Demo.done |= bit;
  const ScriptFunctionTable& t = *g_Table;
  if (g_Objectives[which] >= 0) t.ObjectiveFail(g_Objectives[which]);
  t.ScreenShowMessage(message, kMessageMs);
  t.MissionAddScore(10);
}

}  // namespace

void CreateObjectives() {
  const ScriptFunctionTable& t = *g_Table;
  g_Objectives[kObjectiveTower] = MakeObjective(kTextTowerObjective, kTextTowerTarget);
  if (g_Objectives[kObjectiveTower] >= 0) {
    ScriptVec3 foot = kTowerYard;
    t.WaypointGetPosition(&foot, kTowerFootWaypoint);
    t.ObjectiveAddMarkerPosition(g_Objectives[kObjectiveTower], &foot);
  }
  // A marker follows only a soldier or a vehicle: the dump's stands where it stands.
  g_Objectives[kObjectiveDump] = MakeObjective(kTextDumpObjective, kTextDumpTarget);
  if (g_Objectives[kObjectiveDump] >= 0) {
    ScriptVec3 dump = {0.0f, 0.0f, 0.0f};
    t.ObjectGetPosition(&dump, kAmmoDump);
    t.ObjectiveAddMarkerPosition(g_Objectives[kObjectiveDump], &dump);
  }
}

void TowerReached() { Complete(kObjectiveTower, kDoneTower, kTextTowerReached); }

void DumpDestroyed() { Complete(kObjectiveDump, kDoneDump, kTextDumpDestroyed); }

// A blast starts no damage of its own on world objects: the plug-in brings
// its building down when a blast goes off beside it (as the first mission
// does with its dump).
void BlastAt(const MissionEventWord* words) {
  if (words == nullptr || (g_Demo.done & kDoneDump) != 0) return;
  const ScriptFunctionTable& t = *g_Table;
  ScriptVec3 dump = {0.0f, 0.0f, 0.0f};
  t.ObjectGetPosition(&dump, kAmmoDump);
  const float dx = MissionEventFloat(words, 0) - dump.x;
  const float dy = MissionEventFloat(words, 1) - dump.y;
  const float dz = MissionEventFloat(words, 2) - dump.z;
  // NaN coordinates fail the comparison and bring nothing down.
  if (dx * dx + dy * dy + dz * dz < kDumpBlastReach * kDumpBlastReach) t.ObjectKill(kAmmoDump, -1);
}

void LeaderDied() { g_Demo.done |= kDoneLeaderDown; }

// Once the mission has a result nothing changes it: the squad leader's death
// (told by the game, or his body found at rest, as after a load) loses it,
// both objectives done win it (on to the front end).
void CheckMissionEnd() {
  if ((g_Demo.done & kDoneEnded) != 0) return;
  const ScriptFunctionTable& t = *g_Table;
  if (t.MissionGetResult() != 0) {
    g_Demo.done |= kDoneEnded;
    return;
  }
  if ((g_Demo.done & kDoneLeaderDown) != 0 || t.ObjectIsDead(kSquadLeader) != 0) {
    g_Demo.done |= kDoneEnded;
    t.ScreenShowMessage(kTextLeaderDown, kMessageMs);
    t.MissionSetResult(1);
    return;
  }
  if ((g_Demo.done & (kDoneTower | kDoneDump)) == (kDoneTower | kDoneDump)) {
    g_Demo.done |= kDoneEnded;
    t.MissionSetResult(2);
    t.MissionSetNextLevel("FrontEnd.dll");
  }
}

}  // namespace units_demo
