/*
 * Loads the mission plug-in and puts a scripted game behind the function table it calls. The
 * FakeWorld constructor binds table functions to plain sets, maps and counters, so a test arranges
 * a situation by filling those fields and reads the mission's effects from the same place. Control
 * runs from SetUpMission, which hands the table to LevelSetup and keeps the returned callbacks,
 * through Raise, Frames and AdvanceReal into the plug-in, and back out through the handlers.
 * Raise, Frames and Saved call through the kept callbacks, so set-up has to come first. The two
 * clocks are independent: Frames moves the game clock, AdvanceReal the real one.
 */
#include "mission1/mission1_fixture.h"

#include <algorithm>
#include <cstring>

namespace mission1_test {

namespace {

ScriptAnswer Int(std::int64_t v) { return ScriptAnswer::Int(v); }
// Distinct non-null handles the fake game hands out for banks, animations
// and records; the plug-in only passes them back.
char g_fakeHandles[64];

}  // namespace

// The folder is registered before the load so that the bare name can be found. A failed load or a
// missing export leaves levelSetup_ null, which Loaded() reports and SetUp() asserts on.
Mission1Library::Mission1Library() {
  Win32AddLibraryFolder(HALBERD_MISSION1_FOLDER);
  module_ = LoadLibraryA("Mission1.dll");
  if (module_ != nullptr)
    levelSetup_ = reinterpret_cast<LevelSetupFunction>(GetProcAddress(module_, "LevelSetup"));
}

// Freeing the module invalidates levelSetup_, the callback table and any posted callback.
// Mission1Test declares the library before the table and the world, so it is destroyed after them.
Mission1Library::~Mission1Library() {
  if (module_ != nullptr) FreeLibrary(module_);
  Win32AddLibraryFolder(nullptr);
}

const MissionCallbackTable* Mission1Library::LevelSetup(const ScriptFunctionTable* table) const {
  return levelSetup_ != nullptr ? levelSetup_(table) : nullptr;
}

// The handlers capture this, so the world must stay at one address for as long as the table can be
// called.
FakeWorld::FakeWorld(RecordingScriptTable* table) : table_(table) {
  RecordingScriptTable& t = *table;
  t.SetHandler("GameGetTime", [this](const ScriptCall&) { return Int(gameTime); });
  t.SetHandler("RegionContainsPlayerSide", [this](const ScriptCall& c) { return Int(sideInRegion.count(c.Int(0))); });
  t.SetHandler("ObjectIsInRegion",
               [this](const ScriptCall& c) { return Int(objectRegion.count({c.Int(0), c.Int(1)})); });
  // Being dead is the default: an id counts as living only while it is in alive, so a test has to
  // list the units it needs.
  t.SetHandler("ObjectIsDead", [this](const ScriptCall& c) { return Int(alive.count(c.Int(0)) ? 0 : 1); });
  t.SetHandler("ObjectKill", [this](const ScriptCall& c) {
    alive.erase(c.Int(0));
    return ScriptAnswer::None();
  });
  t.SetHandler("ObjectIsActive", [this](const ScriptCall& c) { return Int(activeObjects.count(c.Int(0))); });
  t.SetHandler("ObjectActivate", [this](const ScriptCall& c) {
    activeObjects.insert(c.Int(0));
    return ScriptAnswer::None();
  });
  t.SetHandler("UnitIsOutOfPlay", [this](const ScriptCall& c) { return Int(outOfPlay.count(c.Int(0))); });
  t.SetHandler("ObjectIsNearWaypoint",
               [this](const ScriptCall& c) { return Int(nearWaypoint.count({c.Int(0), c.Int(1)})); });
  t.SetHandler("ObjectIsNearObject",
               [this](const ScriptCall& c) { return Int(nearObject.count({c.Int(0), c.Int(1)})); });
  t.SetHandler("ObjectIsNearObjectOrOut", [this](const ScriptCall& c) {
    return Int(outOfPlay.count(c.Int(0)) || nearObject.count({c.Int(0), c.Int(1)}));
  });
  t.SetHandler("ObjectGetSide", [this](const ScriptCall& c) {
    auto it = sides.find(c.Int(0));
    return Int(it != sides.end() ? it->second : -1);
  });
  t.SetHandler("ObjectSetSide", [this](const ScriptCall& c) {
    sides[c.Int(0)] = c.Int(1);
    return ScriptAnswer::None();
  });
  t.SetHandler("UnitGetOrder", [this](const ScriptCall& c) {
    auto it = orders.find(c.Int(0));
    return Int(it != orders.end() ? it->second : 0);
  });
  t.SetHandler("UnitSetOrder", [this](const ScriptCall& c) {
    orders[c.Int(0)] = c.Int(1);
    return ScriptAnswer::None();
  });
  t.SetHandler("GruntIsHoldingItem", [this](const ScriptCall& c) {
    auto it = holding.find(c.Int(0));
    return Int(it != holding.end() && it->second == c.Int(1));
  });
  t.SetHandler("ObjectHasWaypoint", [this](const ScriptCall& c) { return Int(withWaypoint.count(c.Int(0))); });
  t.SetHandler("PlayersGetCount", [this](const ScriptCall&) { return Int(players); });
  // Player n controls unit n. With players at 1, index 0 answers unit 0 and index 1 answers -1.
  t.SetHandler("PlayerGetUnitId", [this](const ScriptCall& c) { return Int(c.Int(0) < players ? c.Int(0) : -1); });
  t.SetHandler("CutsceneCheckSkip", [this](const ScriptCall&) {
    if (cutsceneSkip == 0 || !cutsceneRunning || cutsceneSkipped) return Int(0);
    cutsceneSkipped = true;
    // The skip drops the pending calls here, before the mission hears the answer, so anything it
    // posts in response stays queued.
    timers.clear();
    return Int(1);
  });
  t.SetHandler("CutsceneStart", [this](const ScriptCall&) {
    cutsceneRunning = true;
    // Re-arms the skip; without this a second cut-scene could not be skipped.
    cutsceneSkipped = false;
    return ScriptAnswer::None();
  });
  t.SetHandler("GameGetResumeFlag", [this](const ScriptCall&) { return Int(resumeFlag); });
  t.SetHandler("MissionIsResumed", [this](const ScriptCall&) { return Int(missionResumed); });
  t.SetHandler("SideIsOutOfPlay", [this](const ScriptCall&) { return Int(sideOutOfPlay); });
  t.SetHandler("MovieCameraIsIdle", [this](const ScriptCall&) { return Int(movieCameraIdle); });
  t.SetHandler("DebugIsEnabledAlt", [this](const ScriptCall&) { return Int(debug); });
  t.SetHandler("DebugIsEnabled", [this](const ScriptCall&) { return Int(debug); });
  t.SetHandler("MovieSetVersion", [this](const ScriptCall& c) {
    if (movieVersion == 0) movieVersion = c.Int(0);
    return Int(1);
  });
  t.SetHandler("MovieGetVersion", [this](const ScriptCall&) { return Int(movieVersion); });
  t.SetAnswer("ScriptCheckVersion", Int(1));
  t.SetAnswer("SoundLoadBank", ScriptAnswer::Pointer(&g_fakeHandles[0]));
  t.SetAnswer("AnimationFind", ScriptAnswer::Pointer(&g_fakeHandles[1]));
  t.SetAnswer("InputGetActionKeyText", ScriptAnswer::Pointer("E"));
  t.SetHandler("SoundCacheLoad", [](const ScriptCall& c) {
    // The sample handle is the name's hash; any stable non-zero number serves.
    std::uint32_t h = 2166136261u;
    // 32-bit FNV-1a: xor, then multiply, with unsigned wrap-around. The cast keeps characters
    // above 127 from being sign-extended into the hash.
    for (char ch : c.Text(0)) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
    return Int(h);
  });
  t.SetHandler("ScriptLoadDataFile", [](const ScriptCall& c) {
    auto** out = static_cast<ScriptDataRecord**>(const_cast<void*>(c.Pointer(1)));
    // File names containing "day" get one handle and the rest another, so the two can be told
    // apart. They point into a char array and must not be read as records.
    if (out != nullptr) *out = reinterpret_cast<ScriptDataRecord*>(&g_fakeHandles[c.Text(0).find("day") != std::string::npos ? 3 : 2]);
    return ScriptAnswer::None();
  });
  t.SetHandler("WaypointGetPosition", [this](const ScriptCall& c) {
    auto* out = static_cast<ScriptVec3*>(const_cast<void*>(c.Pointer(0)));
    auto it = waypointPositions.find(c.Int(1));
    // A waypoint without an entry leaves the caller's vector as it was.
    if (out != nullptr && it != waypointPositions.end()) *out = it->second;
    return ScriptAnswer::None();
  });
  // An object's home is where it stands in the fake world.
  const auto objectPosition = [this](const ScriptCall& c) {
    auto* out = static_cast<ScriptVec3*>(const_cast<void*>(c.Pointer(0)));
    auto it = objectPositions.find(c.Int(1));
    if (out != nullptr && it != objectPositions.end()) *out = it->second;
    return ScriptAnswer::None();
  };
  t.SetHandler("ObjectGetPosition", objectPosition);
  t.SetHandler("ObjectGetHomePosition", objectPosition);

  // Objectives: numbered in creation order.
  t.SetHandler("ObjectiveAdd", [this](const ScriptCall& c) {
    Objective o;
    o.text = static_cast<std::uint32_t>(c.Wide(0));
    objectives.push_back(o);
    return Int(static_cast<std::int64_t>(objectives.size()) - 1);
  });
  // Answers null for an index outside the list, which turns the handlers below into no-ops. The
  // pointer holds only until the next ObjectiveAdd, which may move the vector.
  auto objective = [this](std::int32_t n) -> Objective* {
    return n >= 0 && n < static_cast<std::int32_t>(objectives.size()) ? &objectives[n] : nullptr;
  };
  t.SetHandler("ObjectiveAddTarget", [objective](const ScriptCall& c) {
    if (Objective* o = objective(c.Int(0))) o->targets.push_back(static_cast<std::uint32_t>(c.Wide(1)));
    return ScriptAnswer::None();
  });
  t.SetHandler("ObjectiveAddMarkerPosition", [objective](const ScriptCall& c) {
    if (Objective* o = objective(c.Int(0))) o->markers.push_back(c.Vector(1));
    return ScriptAnswer::None();
  });
  t.SetHandler("ObjectiveSetShown", [objective](const ScriptCall& c) {
    if (Objective* o = objective(c.Int(0))) o->bits = c.Int(1) ? (o->bits | 8) : (o->bits & ~8);
    return ScriptAnswer::None();
  });
  t.SetHandler("ObjectiveComplete", [objective](const ScriptCall& c) {
    // Completing also shows the objective: a new one goes from 1 to 1 | 2 | 8 = 11.
    if (Objective* o = objective(c.Int(0))) o->bits |= 2 | 8;
    return ScriptAnswer::None();
  });
  t.SetHandler("ObjectiveFail", [objective](const ScriptCall& c) {
    // Failing keeps the completed bit but hides the objective: 11 becomes (11 | 4) & ~8 = 7.
    if (Objective* o = objective(c.Int(0))) o->bits = (o->bits | 4) & ~8;
    return ScriptAnswer::None();
  });

  t.SetHandler("MissionGetResult", [this](const ScriptCall&) { return Int(missionResult); });
  t.SetHandler("MissionSetResult", [this](const ScriptCall& c) {
    missionResult = c.Int(0);
    return ScriptAnswer::None();
  });
  t.SetHandler("MissionAddScore", [this](const ScriptCall& c) {
    score += c.Int(0);
    return ScriptAnswer::None();
  });
  t.SetHandler("MissionSetNextLevel", [this](const ScriptCall& c) {
    nextLevel = c.Text(0);
    return ScriptAnswer::None();
  });
  t.SetHandler("ScreenShowBriefing", [this](const ScriptCall&) {
    ++briefingsShown;
    return Int(1);
  });

  // Spawn points: records the mission reads and writes through their address.
  t.SetHandler("SpawnPointsCreate", [this](const ScriptCall& c) {
    // Replaces the whole list with zeroed records, so addresses given out earlier by SpawnPointGet
    // no longer hold. A negative count makes an empty list.
    spawnPoints.assign(static_cast<std::size_t>(std::max(0, c.Int(0))), SpawnPointRecord{});
    return Int(1);
  });
  auto spawn = [this](std::int32_t n) -> SpawnPointRecord* {
    return n >= 0 && n < static_cast<std::int32_t>(spawnPoints.size()) ? &spawnPoints[n] : nullptr;
  };
  t.SetHandler("SpawnPointSet", [spawn](const ScriptCall& c) {
    // The last two members come from arguments 6 and 5, in that order; the constant 1 before them
    // is not taken from the call.
    if (SpawnPointRecord* r = spawn(c.Int(0)))
      *r = SpawnPointRecord{c.Float(1), c.Float(2), c.Float(3), c.Int(4), 1, static_cast<std::uint32_t>(c.Wide(6)),
                            c.Int(5)};
    return ScriptAnswer::None();
  });
  t.SetHandler("SpawnPointGet", [spawn](const ScriptCall& c) { return ScriptAnswer::Pointer(spawn(c.Int(0))); });
  t.SetHandler("SpawnPointEnable", [spawn](const ScriptCall& c) {
    SpawnPointRecord* r = spawn(c.Int(0));
    // State 2 is closed for good: a plain enable leaves it alone, and only a non-zero second
    // argument reopens it.
    if (r != nullptr && (r->state != 2 || c.Int(1) != 0)) r->state = 1;
    return ScriptAnswer::None();
  });
  t.SetHandler("SpawnPointDisable", [spawn](const ScriptCall& c) {
    SpawnPointRecord* r = spawn(c.Int(0));
    // A non-zero second argument closes the point for good (2), zero just switches it off (0). A
    // point already at 2 stays there.
    if (r != nullptr && r->state != 2) r->state = c.Int(1) != 0 ? 2 : 0;
    return ScriptAnswer::None();
  });
  t.SetHandler("SpawnPointsDisableAll", [this](const ScriptCall&) {
    for (SpawnPointRecord& r : spawnPoints)
      if (r.state != 2) r.state = 0;
    return ScriptAnswer::None();
  });

  // The timed-callback queue.
  t.SetHandler("TimerPostCallback", [this](const ScriptCall& c) {
    // A full queue loses its longest-posted entry, not the one due first: entries are appended, so
    // the front is the oldest. The count in overwrites lets a test notice the loss.
    if (timers.size() >= kTimerCapacity) {
      ++overwrites;
      timers.erase(timers.begin());
    }
    const float delay = c.Float(3);
    // A negative delay counts as zero and a fraction is cut off. The running order number
    // separates calls due at the same millisecond.
    timers.push_back(Timer{c.Callback(0), static_cast<std::intptr_t>(c.Wide(1)),
                           static_cast<std::intptr_t>(c.Wide(2)),
                           realTime + static_cast<std::uint64_t>(delay > 0 ? delay : 0), postOrder_++});
    maxPending = std::max(maxPending, timers.size());
    return ScriptAnswer::Pointer(&timers);
  });
  t.SetHandler("TimerClearCallbacks", [this](const ScriptCall&) {
    timers.clear();
    return ScriptAnswer::None();
  });
  // The game ends the sequence and raises "cut-scene ended" at once.
  t.SetHandler("CutsceneEnd", [this](const ScriptCall&) {
    // This re-enters the plug-in while its own call to CutsceneEnd is still on the stack. The
    // running flag is cleared first so the nested handler already sees the sequence as over, and
    // the null block leaves lastBlock untouched.
    ++cutsceneEnds;
    cutsceneRunning = false;
    if (callbacks != nullptr) callbacks->HandleEvent(MEV_CUTSCENE_ENDED, nullptr);
    return ScriptAnswer::None();
  });
}

// The queue is searched again after every call because a callback may post or clear entries. From
// time 0 with ms = 100, a call due at 40 that posts one with delay 50 gets it run at 90; with
// delay 70 it is due at 110 and stays queued.
void FakeWorld::AdvanceReal(std::uint64_t ms) {
  const std::uint64_t end = realTime + ms;
  for (;;) {
    auto next = std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (next == timers.end() || next->due > end) break;
    // Copied and removed before it runs, since the callback may change the vector and invalidate
    // the iterator.
    const Timer due = *next;
    timers.erase(next);
    // The clock stands at the due time during the callback, so new delays count from there.
    realTime = std::max(realTime, due.due);
    const ScriptTimedEvent event{due.p1, due.p2, 0, 0};
    if (due.callback != nullptr) due.callback(&event);
  }
  realTime = end;
}

// Words beyond the block's size are dropped. What the handler writes stays readable in lastBlock
// until the next Raise.
std::int32_t FakeWorld::Raise(std::uint32_t code, std::initializer_list<std::int32_t> words, bool nullBlock) {
  std::memset(lastBlock, 0, sizeof lastBlock);
  std::size_t n = 0;
  for (std::int32_t w : words)
    if (n < MISSION_EVENT_BLOCK_WORDS) lastBlock[n++] = w;
  return callbacks->HandleEvent(code, nullBlock ? nullptr : lastBlock);
}

void FakeWorld::Frames(int n, std::uint32_t step) {
  for (int i = 0; i < n; ++i) {
    // The clock moves before the update, so the first frame already sees the new time. Posted
    // callbacks do not run here.
    gameTime += step;
    callbacks->Update();
  }
}

// May be called repeatedly in one test. The lists are cleared before LevelSetup so that whatever
// it creates survives. Score, clocks, alive, sides and positions carry over, and a test that needs
// them fresh must reset them itself.
const MissionCallbackTable* Mission1Test::SetUpMission() {
  // A new level: the game's mission record and lists start empty.
  world.objectives.clear();
  world.spawnPoints.clear();
  world.timers.clear();
  world.cutsceneRunning = world.cutsceneSkipped = false;
  world.callbacks = library.LevelSetup(table.Table());
  return world.callbacks;
}

// The resume flags are up only while LevelSetup runs and are lowered again before Load. ASSERT_NE
// needs a void function and on failure leaves this one, not the calling test.
void Mission1Test::StartPlay(const StateBlock& block) {
  world.resumeFlag = 1;
  world.missionResumed = 1;
  ASSERT_NE(SetUpMission(), nullptr);
  world.resumeFlag = 0;
  world.missionResumed = 0;
  world.callbacks->Load(block.data());
}

StateBlock Mission1Test::Saved() const {
  // Zeroed first, so bytes the plug-in might leave unwritten still compare equal between two
  // saves.
  StateBlock b{};
  world.callbacks->Save(b.data());
  return b;
}

std::vector<std::string> Mission1Test::NamesFrom(std::size_t from) const {
  std::vector<std::string> names;
  // A start at or past the end of the log gives an empty list.
  for (std::size_t n = from; n < table.Calls().size(); ++n) names.push_back(table.Calls()[n].name);
  return names;
}

}  // namespace mission1_test
