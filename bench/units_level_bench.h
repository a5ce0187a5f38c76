// The units level as the benchmarks that run it load it: the game's engine
// (game_engine_bench.h), then the level, its message boxes counted instead of
// shown.  Unloaded and the engine closed by Close(), whatever Open() reached.
#pragma once

#include <cstdio>
#include <string>

#include "foundation/time/timer.h"
#include "game_engine_bench.h"
#include "units/units_loader_fixture.h"
#include "world/engine.h"

namespace bench {

// Message boxes raised since the program started.
inline int& UnitsLevelBoxes() {
  static int boxes = 0;
  return boxes;
}

class UnitsLevel {
 public:
  // `name` names the scratch folder and the window class.  With `fixedClocks`
  // the clocks step 33 ms a frame and run.
  bool Open(const char* name, bool fixedClocks) {
    if (!engine_.Open(name, 640, 480)) return false;
    UnitsLevelLoad load;
    std::string error;
    loaded_ = LoadUnitsLevel(&load, &CountBox, nullptr, &error);
    if (!loaded_) {
      std::fprintf(stderr, "units level: %s\n", error.c_str());
      return false;
    }
    if (fixedClocks) {
      for (CTimer* clock : {g_GameClock, g_RealClock}) clock->SetFixedFrameTime(33);
      EngineRunClocks(1);
    }
    return true;
  }
  void Close() {
    if (loaded_) UnloadUnitsLevel();
    loaded_ = false;
    engine_.Close();
  }

 private:
  static int CountBox(HWND, const char*, const char*, UINT, void*) {
    ++UnitsLevelBoxes();
    return IDOK;
  }
  GameEngine engine_;
  bool loaded_ = false;
};

}  // namespace bench
