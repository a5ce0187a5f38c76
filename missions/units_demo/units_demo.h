// UnitsDemo: the units level driven by a mission plug-in of our own.  At
// set-up it loads the level's string table, registers the soldiers'
// animations, declares two spawn points by the guard post (spawning held
// back), sets the sides, puts a flock of birds over the tree line, puts the
// waiting guard (125) aside and makes the mission's two objectives: reach
// the tower (its yard, region 0) and destroy the ammunition dump (705) with
// a charge.  Its first frame plays a short cut-scene (three camera shots and
// a subtitle behind the letterbox, the game clock stopped and the AI off;
// the skip control ends it).  Then the squad is sent along a route to the
// tower yard; when a squad member enters the yard the first objective is
// done, the guards are alerted, the patrol jeep and its driver are woken and
// the driver is ordered aboard (the jeep then drives its loop) and spawning
// is let go; the game then picks a spawn point by the guard post (event 16)
// and the waiting guard appears there, alarmed.  The dump blown up does the
// second objective; both done end the mission won (result 2: the squad's
// awards and review, then on to the front end); the squad leader's death
// ends it lost (result 1).
#pragma once

#include <stdint.h>

#include "mission_abi.h"

namespace units_demo {

inline constexpr int32_t kSquad[] = {100, 101, 102, 103};
inline constexpr int32_t kSquadLeader = 100;  // squad position 0
inline constexpr int32_t kGuards[] = {120, 121, 122, 123, 124};
inline constexpr int32_t kWaitingGuard = 125;
inline constexpr int32_t kJeep = 130;        // the patrol jeep, waiting inactive on the field
inline constexpr int32_t kJeepDriver = 126;  // its driver, waiting beside it
inline constexpr int32_t kAmmoDump = 705;    // the building the engineer's charge is for
// A blast this near the dump's centre (event 24) brings it down: its box is
// 800 units across, so a charge planted against a wall is within reach.
inline constexpr float kDumpBlastReach = 600.0f;
// The field's other crewed vehicles, waiting inactive with their crews: the
// tank and its driver, the fixed gun and the partisan who mans it.
inline constexpr int32_t kFieldCrews[] = {132, 127, 133, 128};
inline constexpr int32_t kTowerYardRegion = 0;
inline constexpr int32_t kGuardPostRegion = 1;
inline constexpr int32_t kTowerFootWaypoint = 12;
// The sky over the tree line (the level's region 9) and the birds that fly there.
inline constexpr int32_t kTreeLineSkyRegion = 9;
inline constexpr int32_t kTreeLineBirds = 8;
// The door in the wall across the squad's patrol and the level's two route
// markers either side of its doorway (the last two of its route data).
inline constexpr int32_t kPatrolDoor = 713;
inline constexpr int32_t kPatrolDoorMarkers[] = {95, 96};
inline constexpr ScriptVec3 kTowerYard = {0.0f, 0.0f, 1000.0f};
inline constexpr int32_t kAlarmed = 4;

// The level's own texts ("UnitsStrs.loc").
inline constexpr const char* kStringTable = "UnitsStrs.loc";
inline constexpr uint32_t kTextTowerObjective = 0x5D3E0101u;
inline constexpr uint32_t kTextTowerTarget = 0x5D3E0102u;
inline constexpr uint32_t kTextDumpObjective = 0x5D3E0103u;
inline constexpr uint32_t kTextDumpTarget = 0x5D3E0104u;
inline constexpr uint32_t kTextTowerReached = 0x5D3E0201u;
inline constexpr uint32_t kTextDumpDestroyed = 0x5D3E0202u;
inline constexpr uint32_t kTextLeaderDown = 0x5D3E0203u;
inline constexpr uint32_t kTextSubtitle = 0x5D3E0301u;
// How long a message stays on the screen's message line (ms).
inline constexpr int32_t kMessageMs = 5000;

// The mission's two objectives, in the order they are made.
enum Objective : int32_t { kObjectiveTower = 0, kObjectiveDump = 1, kObjectiveCount = 2 };

enum Stage : uint32_t {
  kStageStart = 0,     // the first frame starts the cut-scene
  kStageCutscene = 1,  // the cut-scene runs; its end (event 18) moves on
  kStagePlay = 2,      // play begins: the squad is sent to the tower
  kStageRouting = 3,   // on the way to the tower yard
  kStageAlerted = 4,   // the yard reached and the guards alerted
  kStageLast = kStageAlerted
};

// What the mission has seen and done: bits of DemoState::done.
enum Done : uint32_t { kDoneTower = 1, kDoneDump = 2, kDoneEnded = 4, kDoneLeaderDown = 8 };
inline constexpr uint32_t kDoneBits = kDoneTower | kDoneDump | kDoneEnded | kDoneLeaderDown;

struct DemoState {
  uint32_t stage = kStageStart;
  uint32_t arrived = 0;             // route ends reported (event 10)
  int32_t reinforcementPoint = -1;  // the spawn point the waiting guard came to
  uint32_t localSide = 0;
  uint32_t done = 0;                // Done bits
};
inline constexpr uint32_t kDemoStateBytes = 20;

extern const ScriptFunctionTable* g_Table;
extern DemoState g_Demo;
// The objectives' numbers as the game gave them (-1 refused).
extern int32_t g_Objectives[kObjectiveCount];

void DemoSetup();
void DemoUpdate();
int32_t DemoHandleEvent(uint32_t code, MissionEventWord* words);
uint8_t* DemoSave(uint8_t* out);
const uint8_t* DemoLoad(const uint8_t* in);

// The mission (demo_mission.cpp): the objectives made, each marked done with
// its message, the dump brought down by a blast beside it, the squad
// leader's death noted (event 0), and the end of the mission judged once a
// frame.
void CreateObjectives();
void TowerReached();
void DumpDestroyed();
// Event 24: a blast within reach of the dump destroys it (the game then
// raises event 5).
void BlastAt(const MissionEventWord* words);
void LeaderDied();
void CheckMissionEnd();

}  // namespace units_demo
