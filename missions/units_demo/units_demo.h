// UnitsDemo: the units level driven by a mission plug-in of our own.  At
// set-up it loads the level, registers the soldiers' animations, declares
// two spawn points by the guard post (spawning held back), sets the sides
// and puts a flock of birds over the tree line; the waiting guard (125) is
// put aside.  Its first frame sends the squad along a route to the tower
// yard; when a squad member enters the yard the guards are alerted, the
// patrol jeep and its driver are woken and the driver is ordered aboard (the
// jeep then drives its loop) and spawning is let go; the game then picks a
// spawn point by the guard post (event 16) and the waiting guard appears
// there, alarmed.
#pragma once

#include <stdint.h>

#include "mission_abi.h"

namespace units_demo {

inline constexpr int32_t kSquad[] = {100, 101, 102, 103};
inline constexpr int32_t kGuards[] = {120, 121, 122, 123, 124};
inline constexpr int32_t kWaitingGuard = 125;
inline constexpr int32_t kJeep = 130;        // the patrol jeep, waiting inactive on the field
inline constexpr int32_t kJeepDriver = 126;  // its driver, waiting beside it
// The field's other crewed vehicles, waiting inactive with their crews: the
// tank and its driver, the fixed gun and the partisan who mans it.
inline constexpr int32_t kFieldCrews[] = {132, 127, 133, 128};
inline constexpr int32_t kTowerYardRegion = 0;
inline constexpr int32_t kGuardPostRegion = 1;
// The sky over the tree line (the level's region 9) and the birds that fly there.
inline constexpr int32_t kTreeLineSkyRegion = 9;
inline constexpr int32_t kTreeLineBirds = 8;
inline constexpr ScriptVec3 kTowerYard = {0.0f, 0.0f, 1000.0f};
inline constexpr int32_t kAlarmed = 4;

enum Stage : uint32_t { kStageStart = 0, kStageRouting = 1, kStageAlerted = 2 };

struct DemoState {
  uint32_t stage = kStageStart;
  uint32_t arrived = 0;          // route ends reported (event 10)
  int32_t reinforcementPoint = -1;  // the spawn point the waiting guard came to
  uint32_t localSide = 0;
};
inline constexpr uint32_t kDemoStateBytes = 16;

extern const ScriptFunctionTable* g_Table;
extern DemoState g_Demo;

void DemoSetup();
void DemoUpdate();
int32_t DemoHandleEvent(uint32_t code, MissionEventWord* words);
uint8_t* DemoSave(uint8_t* out);
const uint8_t* DemoLoad(const uint8_t* in);

}  // namespace units_demo
