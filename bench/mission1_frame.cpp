// Mission1's share of a frame.  A frame sequence of play (600 frames at
// 16 ms with the events a game raises along the way: the convoy, the cell
// door, the items, the dump, the boat) runs through the built plug-in
// against the recording table with recording off; the same script calls,
// recorded once, are then made directly on the table's functions.  The
// difference is the plug-in's own work and the table's indirection.
// Beside it, the plug-in in the real level: the game started on
// "-d Mission1.dll" (its level from the catalog, the plug-in bound through
// the loader) is brought into play as a player brings it (the cut-scenes
// skipped, the briefing left), then runs 600 frames of 33 ms of game time;
// every call the game makes into the plug-in there (the frame's update and
// the events) is timed, and the sum over the frames is the plug-in's
// microseconds a frame.  The goal for both is under 1% of a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "bench/started_once.h"
#include "bench_timing.h"
#include "foundation/time/timer.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "mission_abi.h"
#include "platform/win32/event_injection.h"
#include "platform/win32/library.h"
#include "platform/win32/message_box.h"
#include "platform/win32/registry.h"
#include "platform/win32/window.h"
#include "shell/frame/run_frame.h"
#include "shell/level/level_cycle.h"
#include "shell/level/mission_plugin.h"
#include "shell/program/command_line.h"
#include "shell/program/game_initialise.h"
#include "shell/program/main_window.h"
#include "shell/program/shell_state.h"
#include "shell/script/script_cutscene.h"
#include "test_support/recording_script_table.h"
#include "world/effects/explosions.h"
#include "world/engine.h"

namespace {

constexpr int kFrames = 600;
constexpr std::uint32_t kFrameMs = 16;

struct Event {
  int frame;
  std::uint32_t code;
  std::vector<std::int32_t> words;
};

// What the squad does along the sequence.
const std::vector<Event> kEvents = {
    {5, MEV_WAYPOINT_REACHED, {271, 261}},   {40, MEV_UNIT_ALARMED, {12}},        {60, MEV_WAYPOINT_REACHED, {141, 149}},
    {90, MEV_DOOR_CHANGED, {37, 0}},         {95, MEV_DOOR_CHANGED, {37, 2}},     {150, MEV_ITEM_TAKEN, {0, 71, 1}},
    {160, MEV_ITEM_TAKEN, {0, 72, 1}},       {200, MEV_AWARENESS_ADDED, {14, 0}}, {250, MEV_SPAWN_POINT_CHOSEN, {2}},
    {300, MEV_BUILDING_DESTROYED, {47, 0}},  {400, MEV_WAYPOINT_REACHED, {31, 39}},
    {500, MEV_WAYPOINT_REACHED, {76, 55}},   {550, MEV_PICK_UP_QUERY, {0, 33}},
};

// The world the table answers from: the squad moves through regions.
struct BenchWorld {
  RecordingScriptTable table;
  std::uint32_t time = 1000;
  std::set<int> regions;
  std::set<int> alive = {0, 31, 47, 14, 6, 12, 110};
  SpawnPointRecord spawns[9] = {};

  BenchWorld() {
    table.SetHandler("GameGetTime", [this](const ScriptCall&) { return ScriptAnswer::Int(time); });
    table.SetHandler("RegionContainsPlayerSide",
                     [this](const ScriptCall& c) { return ScriptAnswer::Int(regions.count(c.Int(0))); });
    table.SetHandler("ObjectIsDead", [this](const ScriptCall& c) { return ScriptAnswer::Int(alive.count(c.Int(0)) ? 0 : 1); });
    table.SetHandler("SpawnPointGet", [this](const ScriptCall& c) {
      const int n = c.Int(0);
      return ScriptAnswer::Pointer(n >= 0 && n < 9 ? &spawns[n] : nullptr);
    });
    table.SetAnswer("PlayersGetCount", ScriptAnswer::Int(1));
    table.SetAnswer("MovieCameraIsIdle", ScriptAnswer::Int(1));
    table.SetAnswer("ObjectiveAdd", ScriptAnswer::Int(0));
  }

  // The regions the squad stands in on a frame.
  void Move(int frame) {
    regions.clear();
    if (frame < 100) regions = {0, 3, 16};
    else if (frame < 200) regions = {4, 10, 32};
    else if (frame < 400) regions = {22, 27};
    else regions = {2, 24};
  }
};

class Mission1Plugin {
 public:
  Mission1Plugin() {
    Win32AddLibraryFolder(HALBERD_MISSION1_FOLDER);
    module_ = LoadLibraryA("Mission1.dll");
    if (module_ != nullptr) setup_ = reinterpret_cast<LevelSetupFunction>(GetProcAddress(module_, "LevelSetup"));
  }
  ~Mission1Plugin() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  LevelSetupFunction setup() const { return setup_; }

 private:
  HMODULE module_ = nullptr;
  LevelSetupFunction setup_ = nullptr;
};

using RecordedCalls = std::vector<std::pair<int, ScriptCall>>;

// One pass of the sequence through the plug-in (set-up excluded: the state
// is reloaded, which starts play).  With `recorded`, the table records and
// each call is kept with its frame.
void RunSequence(BenchWorld& w, const MissionCallbackTable* callbacks, RecordedCalls* recorded = nullptr) {
  std::uint8_t block[136] = {};
  block[56] = 1;
  w.time = 1000;
  for (SpawnPointRecord& s : w.spawns) s = SpawnPointRecord{0, 0, 0, 1, 1, 3, 0};
  callbacks->Load(block);
  std::size_t next = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    w.time += kFrameMs;
    w.Move(frame);
    callbacks->Update();
    for (; next < kEvents.size() && kEvents[next].frame == frame; ++next) {
      std::int32_t words[MISSION_EVENT_BLOCK_WORDS] = {};
      for (std::size_t i = 0; i < kEvents[next].words.size(); ++i) words[i] = kEvents[next].words[i];
      callbacks->HandleEvent(kEvents[next].code, words);
    }
    if (recorded != nullptr) {
      for (const ScriptCall& c : w.table.Calls()) recorded->emplace_back(frame, c);
      w.table.ClearCalls();
    }
  }
}

// The recorded calls of one pass made directly, with the world moved as
// the pass moved it (each call carries the frame it was made on).
void ReplaySequence(BenchWorld& w, const RecordedCalls& calls) {
  w.time = 1000;
  int frame = -1;
  for (const auto& [f, call] : calls) {
    if (f != frame) {
      frame = f;
      w.time = 1000 + kFrameMs * static_cast<std::uint32_t>(f + 1);
      w.Move(f);
    }
    ReplayScriptCall(call);
  }
}

void BM_Mission1FrameThroughThePlugin(benchmark::State& state) {
  Mission1Plugin library;
  if (library.setup() == nullptr) {
    state.SkipWithError("Mission1.so cannot be loaded");
    return;
  }
  BenchWorld world;
  const MissionCallbackTable* callbacks = library.setup()(world.table.Table());

  // Record one pass, each call with its frame.
  world.table.SetRecording(true);
  world.table.ClearCalls();
  RecordedCalls recorded;
  RunSequence(world, callbacks, &recorded);
  world.table.SetRecording(false);
  world.table.ClearCalls();

  for (auto _ : state) RunSequence(world, callbacks);

  const double plugin = bench::BestSeconds([&] { RunSequence(world, callbacks); }, 20);
  const double direct = bench::BestSeconds([&] { ReplaySequence(world, recorded); }, 20);
  const double perFrameUs = plugin / kFrames * 1e6;
  state.counters["calls_per_frame"] = static_cast<double>(recorded.size()) / kFrames;
  state.counters["us_per_frame"] = perFrameUs;
  state.counters["ratio"] = direct > 0 ? plugin / direct : 0;
  std::printf("Mission1: %.2f us a frame through the plug-in, %.2f us for its %.1f script calls made directly "
              "(ratio %.2f); %.3f%% of a 16.7 ms frame\n",
              perFrameUs, direct / kFrames * 1e6, static_cast<double>(recorded.size()) / kFrames,
              direct > 0 ? plugin / direct : 0.0, perFrameUs / 16700.0 * 100.0);
}
BENCHMARK(BM_Mission1FrameThroughThePlugin)->Unit(benchmark::kMillisecond);

// Every call the game makes into the bound plug-in, timed.  An event the
// plug-in raises through a script call while it runs is part of the time
// already taken: only the outermost call is counted.
struct PluginTime {
  const MissionCallbackTable* plugin = nullptr;
  MissionCallbackTable timed{};
  int depth = 0;
  std::chrono::steady_clock::duration spent{};
  long calls = 0;
};
PluginTime g_pluginTime;

// One call into the plug-in: the outermost one is timed and counted.
class PluginCall {
 public:
  PluginCall() : outer_(g_pluginTime.depth++ == 0), start_(std::chrono::steady_clock::now()) {}
  ~PluginCall() {
    --g_pluginTime.depth;
    if (!outer_) return;
    g_pluginTime.spent += std::chrono::steady_clock::now() - start_;
    ++g_pluginTime.calls;
  }
  PluginCall(const PluginCall&) = delete;
  PluginCall& operator=(const PluginCall&) = delete;

 private:
  bool outer_;
  std::chrono::steady_clock::time_point start_;
};

void TimedUpdate() {
  PluginCall call;
  g_pluginTime.plugin->Update();
}

int32_t TimedHandleEvent(uint32_t code, MissionEventWord* words) {
  PluginCall call;
  return g_pluginTime.plugin->HandleEvent(code, words);
}

// The game on the mission's level, as the program runs it, with the bound
// plug-in's table replaced by the timing one (which calls the plug-in's).
struct MissionLevel {
  std::filesystem::path previous;
  bool up = false;

  bool Start() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const auto registry = std::filesystem::temp_directory_path() / "halberd_bench_mission1_level";
    std::filesystem::create_directories(registry);
    SetRegistryFolder(registry.c_str());
    previous = std::filesystem::current_path();
    std::filesystem::current_path(HALBERD_GAME_DATA_DIR);
    SetMessageBoxEcho(false);
    // An offscreen run otherwise closes itself after a fixed count of frames.
    SetFrameLimit(1 << 30, nullptr);
    Win32AddLibraryFolder(HALBERD_MISSION1_FOLDER);
    if (!CreateMainWindow(nullptr, 0)) return false;
    ParseCommandLine("-d Mission1.dll");
    if (!GameInitialise()) return false;
    for (CTimer* clock : {g_GameClock, g_RealClock}) clock->SetFixedFrameTime(33);
    for (int i = 0; i < 10 && !(LevelRunning() && FrameMode == FRAME_IN_GAME); ++i) RunFrame();
    if (!LevelRunning() || !MissionPluginBound()) return false;
    PluginTime& t = g_pluginTime;
    t.plugin = MissionCallbacks;
    t.timed = *t.plugin;
    t.timed.Update = t.plugin->Update != nullptr ? TimedUpdate : nullptr;
    t.timed.HandleEvent = t.plugin->HandleEvent != nullptr ? TimedHandleEvent : nullptr;
    MissionCallbacks = &t.timed;
    up = true;
    return up;
  }
  void Close() {
    if (MainWindow != nullptr) DestroyWindow(MainWindow);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    Win32AddLibraryFolder(nullptr);
    if (!previous.empty()) std::filesystem::current_path(previous);
    SetRegistryFolder(nullptr);
  }
};

// One frame of the game with the window's messages (the injected keys)
// delivered first, as the program's loop does.
void LevelFrame() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  RunFrame();
}

// Whether the game still runs (nothing closed it).
bool GameUp() { return MainWindow != nullptr && g_GameClock != nullptr && QuitRequested == 0; }

bool InPlay() { return ScreenId == SCREEN_IN_GAME && !IsGamePaused() && !ScriptCutsceneRunning(); }

// Into play as a player gets there: the intro and the opening cut-scenes
// skipped with the space bar, the briefing left with Return.  False when
// play was not reached within the frames.
bool ReachPlay(int* frames) {
  *frames = 0;
  // The intro begins with the plug-in's first frames.
  for (; *frames < 150 && GameUp() && !ScriptCutsceneRunning(); ++*frames) LevelFrame();
  for (; *frames < 1500 && GameUp() && !InPlay(); *frames += 4) {
    const char* key = ScriptCutsceneRunning() ? "space" : "Return";
    Win32InjectKey(MainWindow, key, true);
    LevelFrame();
    LevelFrame();
    Win32InjectKey(MainWindow, key, false);
    LevelFrame();
    LevelFrame();
  }
  return GameUp() && InPlay();
}

void BM_Mission1PluginInTheLevel(benchmark::State& state) {
  MissionLevel& level = StartedOnce<MissionLevel>();
  if (!level.up) {
    state.SkipWithError("the mission's level did not start with its plug-in bound");
    return;
  }
  int toPlay = 0;
  if (!ReachPlay(&toPlay)) {
    state.SkipWithError("the mission's play was not reached");
    return;
  }
  // 20 s of play at 33 ms of game time a frame.
  constexpr int kLevelFrames = 600;
  PluginTime& t = g_pluginTime;
  int frames = 0;
  for (auto _ : state) {
    t.spent = {};
    t.calls = 0;
    frames = 0;
    for (; frames < kLevelFrames && GameUp() && MissionCallbacks == &t.timed; ++frames) LevelFrame();
  }
  if (frames == 0) {
    state.SkipWithError("the level ended before its frames");
    return;
  }
  const double perFrameUs = std::chrono::duration<double, std::micro>(t.spent).count() / frames;
  state.counters["us_per_frame"] = perFrameUs;
  state.counters["calls_per_frame"] = static_cast<double>(t.calls) / frames;
  std::printf("Mission1 in its level: %.2f us a frame in the plug-in over %d frames of play, reached after %d "
              "(%.1f calls a frame); %.3f%% of a 16.7 ms frame\n",
              perFrameUs, frames, toPlay, static_cast<double>(t.calls) / frames, perFrameUs / 16700.0 * 100.0);
}
BENCHMARK(BM_Mission1PluginInTheLevel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
