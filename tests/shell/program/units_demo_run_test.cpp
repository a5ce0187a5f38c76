// The program started on the units demo ("-d UnitsDemo.dll"): the project's
// own plug-in is bound from beside the program, the units level loads from
// "UnitsDemo.dat", and through the game's frames: the plug-in's set-up puts
// the waiting guard aside, declares its spawn points and sets the sides; its
// opening cut-scene is skipped with the skip key, as a player does; its
// first frame of play sends the squad along a route to the tower yard (the route's
// walk is the units' business); once a squad member stands in the yard the
// guards are alarmed, the patrol jeep's driver is woken and sits at its
// wheel, the game's spawn chooser picks a point by the guard
// post and the plug-in brings the waiting guard there, alarmed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/frame/run_frame.h"
#include "shell/level/mission_plugin.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/startup_trace.h"
#include "shell/program/units_demo_fixture.h"
#include "shell/script/spawn_points.h"
#include "units/base/side_hostility.h"
#include "units/base/unit.h"
#include "units/base/unit_types.h"
#include "units/boid/boid.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

namespace {

using UnitsDemoRun = GameStart;

// What the frames showed.
struct DemoWatch {
  CutsceneSkip skip;
  int firstFrame = -1;           // the first frame with the plug-in bound and the level made
  int playFrame = -1;            // the first frame after the opening cut-scene
  bool guardWaitedInactive = false;
  int spawnPoints = -1;
  bool spawningHeld = false;
  bool sidesSet = false;
  int squadRouted = 0;           // squad members with order follow-route and the end reported
  int movedAt = -1;              // the frame the rifleman was put in the yard
  int guardsAlarmed = 0;
  int reinforcedAt = -1;         // the frame the waiting guard stood at a spawn point, active
  bool reinforcementAlarmed = false;
  int driverAboardAt = -1;       // the frame the jeep's driver first sat in the active jeep
};
DemoWatch g_watch;

CUnit* DemoUnit(int id) {
  CHLO* o = g_HLOManager != nullptr ? g_HLOManager->GetObjectById(id) : nullptr;
  return o != nullptr && o->IsUnit() ? dynamic_cast<CUnit*>(o) : nullptr;
}

void WatchFrame(int frame) {
  DemoWatch& w = g_watch;
  CUnit* rifleman = DemoUnit(100);
  CUnit* waiting = DemoUnit(125);
  if (!MissionPluginBound() || rifleman == nullptr || waiting == nullptr) return;
  if (w.firstFrame < 0) {
    w.firstFrame = frame;
    w.guardWaitedInactive = (waiting->Flags & HLOF_ACTIVE) == 0;
    w.spawnPoints = g_SpawnPoints.Count();
    w.spawningHeld = g_SpawnPoints.Settings().spawning == 0;
    w.sidesSet = SidesHostile(0, 1) && SidesHostile(1, 0) && !SidesHostile(0, 2);
  }
  w.skip.Step(frame);
  if (!w.skip.Over()) return;
  if (w.playFrame < 0) w.playFrame = frame;
  if (frame == w.playFrame + 2) {
    for (int id : {100, 101, 102, 103})
      if (CUnit* u = DemoUnit(id); u != nullptr && u->order == FOLLOW_ROUTE && u->reportRouteEnd != 0)
        ++w.squadRouted;
  }
  // The squad's arrival: the rifleman is put in the yard.
  if (frame == w.playFrame + 5 && rifleman->Instance != nullptr) {
    rifleman->Instance->SetPosition(CVector3{0.0f, 0.0f, 1000.0f}, true);
    w.movedAt = frame;
  }
  if (w.movedAt >= 0 && w.guardsAlarmed == 0 && frame > w.movedAt) {
    for (int id : {120, 121, 122, 123, 124})
      if (CUnit* g = DemoUnit(id); g != nullptr && g->baseAlertness == ALARMED) ++w.guardsAlarmed;
  }
  if (w.driverAboardAt < 0) {
    auto* driver = dynamic_cast<CHLOGrunt*>(DemoUnit(126));
    auto* jeep = dynamic_cast<CHLOVehicle*>(DemoUnit(130));
    if (driver != nullptr && jeep != nullptr && (jeep->Flags & HLOF_ACTIVE) != 0 && driver->vehicle == jeep)
      w.driverAboardAt = frame;
  }
  if (w.reinforcedAt < 0 && (waiting->Flags & HLOF_ACTIVE) != 0) {
    const CVector3 at = waiting->GetPosition();
    const bool atPoint = (std::fabs(at.x - 1300.0f) < 1.0f && std::fabs(at.z + 800.0f) < 1.0f) ||
                         (std::fabs(at.x - 1100.0f) < 1.0f && std::fabs(at.z + 600.0f) < 1.0f);
    if (atPoint) {
      w.reinforcedAt = frame;
      w.reinforcementAlarmed = waiting->baseAlertness == ALARMED;
    }
  }
}

TEST_F(UnitsDemoRun, TheSquadIsSentTheGuardsAreAlarmedTheJeepIsMannedAndAReinforcementAppearsAtTheGuardPost) {
  g_watch = DemoWatch{};
  ClearTracedSteps();
  SetEveryFrameHook(WatchFrame);
  RunProgram({.commandLine = "-d UnitsDemo.dll", .frames = 80, .pluginFolder = HALBERD_PROGRAM_DIR});
  SetEveryFrameHook(nullptr);
  const std::vector<std::string>& steps = TracedSteps();
  for (const char* step : {"level 4 catalog UnitsDemo.dat", "level 12 plug-in bound", "level 32 done"})
    EXPECT_EQ(Count(steps, step), 1) << step;
  EXPECT_EQ(Count(steps, "level failed"), 0);
  const DemoWatch& w = g_watch;
  ASSERT_GE(w.firstFrame, 0) << "the level never ran with its plug-in";
  ASSERT_GE(w.playFrame, 0) << "the opening cut-scene was not skipped";
  EXPECT_TRUE(w.guardWaitedInactive);
  EXPECT_EQ(w.spawnPoints, 2);
  EXPECT_TRUE(w.spawningHeld);
  EXPECT_TRUE(w.sidesSet);
  EXPECT_EQ(w.squadRouted, 4);
  EXPECT_GE(w.movedAt, 0);
  EXPECT_EQ(w.guardsAlarmed, 5);
  EXPECT_GT(w.reinforcedAt, w.movedAt) << "the waiting guard came to a spawn point after the alarm";
  EXPECT_TRUE(w.reinforcementAlarmed);
  EXPECT_GT(w.driverAboardAt, w.movedAt) << "the patrol jeep's driver sat at its wheel after the alarm";
  for (const CapturedBox& box : boxes_) ADD_FAILURE() << "message box: " << box.caption << ": " << box.text;
}

// The birds the plug-in puts over the tree line, frame by frame.
struct FlockWatch {
  CutsceneSkip skip;
  int firstFrame = -1;
  int birds = 0;                 // birds of the level's flocks
  int flocks = 0;
  CVector3 low{}, high{};        // the first flock's area (its goals' box)
  std::vector<CVector3> start;   // where each bird was at the first frame
  int moved = 0;                 // birds seen away from their start
  int framesWatched = 0;
};
FlockWatch g_flock;

void WatchFlock(int frame) {
  FlockWatch& w = g_flock;
  if (!MissionPluginBound() || g_HLOManager == nullptr) return;
  w.skip.Step(frame);
  if (!w.skip.Over()) return;
  std::vector<CHLOBoid*> birds;
  for (CHLO* o = g_HLOManager->FirstActive(0, HLO_BOID); o != nullptr; o = o->Next)
    if (CHLOBoid* b = AsBoid(o)) birds.push_back(b);
  if (birds.empty()) return;
  if (w.firstFrame < 0) {
    w.firstFrame = frame;
    w.birds = static_cast<int>(birds.size());
    for (BoidFlock* f = FirstFlock(); f != nullptr; f = f->Next) ++w.flocks;
    if (FirstFlock() != nullptr && !FirstFlock()->Goals.empty()) {
      w.low = FirstFlock()->Goals[0].BoxMin;
      w.high = FirstFlock()->Goals[0].BoxMax;
    }
    for (CHLOBoid* b : birds) w.start.push_back(b->GetPosition());
    return;
  }
  if (static_cast<int>(birds.size()) != w.birds) return;
  ++w.framesWatched;
  w.moved = 0;
  for (std::size_t i = 0; i < birds.size(); ++i) {
    const CVector3 p = birds[i]->GetPosition();
    if (p.x != w.start[i].x || p.y != w.start[i].y || p.z != w.start[i].z) ++w.moved;
  }
}

// The plug-in's set-up puts a flock of eight birds over the tree line: the
// flock's area is the level's region 9 ("TreeLineSky", centred 9 m above the
// trees at z -1600, 28 m by 4 m by 6 m), and in the game's frames after the
// opening cut-scene, with the camera over the squad near enough, every bird
// flies.
TEST_F(UnitsDemoRun, ABirdFlockFliesOverTheTreeLine) {
  g_flock = FlockWatch{};
  SetEveryFrameHook(WatchFlock);
  RunProgram({.commandLine = "-d UnitsDemo.dll", .frames = 130, .pluginFolder = HALBERD_PROGRAM_DIR});
  SetEveryFrameHook(nullptr);
  const FlockWatch& w = g_flock;
  ASSERT_GE(w.firstFrame, 0) << "no birds in the level";
  EXPECT_EQ(w.flocks, 1);
  EXPECT_EQ(w.birds, 8);
  EXPECT_NEAR(w.low.x, -1400.0f, 1.0f);
  EXPECT_NEAR(w.high.x, 1400.0f, 1.0f);
  EXPECT_NEAR(w.low.y, 700.0f, 1.0f);
  EXPECT_NEAR(w.high.y, 1100.0f, 1.0f);
  EXPECT_NEAR(w.low.z, -1900.0f, 1.0f);
  EXPECT_NEAR(w.high.z, -1300.0f, 1.0f);
  ASSERT_GT(w.framesWatched, 60);
  EXPECT_EQ(w.moved, w.birds) << "every bird flies";
  for (const CapturedBox& box : boxes_) ADD_FAILURE() << "message box: " << box.caption << ": " << box.text;
}

}  // namespace
