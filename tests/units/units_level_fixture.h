// The units demo level loaded the way the program loads a level, for the
// tests that need the whole of it: the engine started on the offscreen
// device, the game's modules, the game's object factory, the stats tables
// and state-rule files the tools made, the level's animation slots filled
// from the ANIM lines of its load list "Units.loa", the environment
// "Units.env" loaded through the level loader, and the units' level steps.
// Frames run on a fixed 33 ms game clock.  A suite keeps the level's
// animation sets from one test to the next (reading them is most of a load)
// unless it opts out; everything else is made afresh for each test.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/win32/win_types.h"
#include "test_support/registry_folder_test.h"

class CHLO;
class CHLOGrunt;
class CUnit;

class UnitsLevelTest : public RegistryFolderTest {
 protected:
  UnitsLevelTest() : RegistryFolderTest("halberd_units_level_") {}
  void SetUp() override;
  void TearDown() override;
  // Called before the level loads, for a test that gives the level what the
  // game sets up before it (the level's sound cache and a sound manager).
  virtual void BeforeLevelLoad() {}
  // True (the default) for a suite whose tests share the animation sets the
  // level load read: the engine's shutdown after a test then leaves them to
  // the next test's load, which finds them as if it had read them itself.
  virtual bool KeepsAnimationSets() const { return true; }
  // Frees the sets a suite kept.
  static void TearDownTestSuite();

  // Runs `frames` frames of the world and the scheduler.
  void RunFrames(int frames);
  // The soldiers of a side (-1: every side), active and inactive.
  std::vector<CHLOGrunt*> Soldiers(int side = -1) const;
  // Puts a soldier at (x, z) on its own height, facing `yaw`, its skeleton
  // posed there.
  static void Put(CHLOGrunt* s, float x, float z, float yaw);
  // The level's object of that id (null when none), the soldier of that id
  // (null when it is none), and the waking of objects that wait inactive.
  static CHLO* Object(int id);
  static CHLOGrunt* Soldier(int id);
  static void Wake(std::initializer_list<int> ids);
  static void WakeObject(CHLO* o);

  HWND window_ = nullptr;
  bool loaded_ = false;
  int levelBoxes_ = 0;      // message boxes shown while the level loaded
  int slotsFilled_ = 0;     // animation slots the load list filled
  std::vector<std::string> boxes_;

 private:
  bool ownLadderTable_ = false;
  std::vector<std::uint32_t> levelAnimSets_;  // name hashes of the sets there once the level loaded
};
