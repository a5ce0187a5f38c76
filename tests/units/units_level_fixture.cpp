/*
 * Brings up a window, the engine, the game's modules and the units level for a test, and takes
 * them down again afterwards. Setup and teardown share a file-level list of animation sets:
 * teardown unhooks the level's sets from the manager before the engine shuts down, and the next
 * setup hooks them back in once a new engine is up, before the level loads. Between tests that
 * list owns the sets, and the end of the suite deletes what is left on it. The remaining methods
 * step frames and find, place and wake the level's objects.
 */
#include "units/units_level_fixture.h"

#include <algorithm>

#include "foundation/files/file_locator.h"
#include "foundation/time/timer.h"
#include "platform/win32/message_box.h"
#include "platform/win32/window.h"
#include "shell/demo/game_modules.h"
#include "shell/frame/engine_life_cycle.h"
#include "shell/program/game_device_callback.h"
#include "units/base/hlo_scheduler.h"
#include "units/soldier/grunt.h"
#include "units/units_loader_fixture.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_set.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"
#include "world/routes/repulsion.h"

namespace {

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<std::string>* g_levelBoxes = nullptr;
// Stands in for the message box during the load and answers OK at once, so no test waits for a
// click. Caption "Load" with text "no file" is stored as "Load: no file"; a null string counts as
// empty.
int CaptureLevelBox(HWND, const char* text, const char* caption, UINT, void*) {
  if (g_levelBoxes != nullptr) g_levelBoxes->push_back(std::string(caption != nullptr ? caption : "") + ": " + (text ? text : ""));
  return IDOK;
}

// The sets a suite keeps between its tests, in their list order, while no
// engine holds them.
AnimSet* g_keptAnimSets = nullptr;

// Puts the kept sets back at the end of the manager's list, counted as loaded
// (sets and keys) as a read counts them.
void ReturnKeptAnimSets() {
  // The walk holds the address of a link rather than a set, so an empty list needs no special
  // case: the sets then go straight into First.
  AnimSet** tail = &g_AnimSetManager.First;
  while (*tail != nullptr) tail = &(*tail)->Next;
  *tail = g_keptAnimSets;
  for (AnimSet* s = g_keptAnimSets; s != nullptr; s = s->Next) {
    g_AnimSetManager.TotalBytes += s->BytesUsed;
    ++g_AnimStatistics.SetsLoaded;
    for (const AnimTrack& t : s->Tracks) g_AnimStatistics.KeysLoaded += static_cast<std::uint32_t>(t.Keys.size());
  }
  // The manager's list owns the sets from here; a pointer left behind would let the suite's end
  // delete them a second time.
  g_keptAnimSets = nullptr;
}

// Takes the sets of those name hashes out of the manager's list (the rest
// go with the engine), their event callbacks cleared as a fresh read leaves
// them.
void KeepAnimSets(const std::vector<std::uint32_t>& hashes) {
  AnimSet** keptTail = &g_keptAnimSets;
  while (*keptTail != nullptr) keptTail = &(*keptTail)->Next;
  // After a removal the link stays where it is, because it already points at the following set.
  // With A, B, C and only B wanted, A's Next becomes C and C is examined next.
  for (AnimSet** link = &g_AnimSetManager.First; *link != nullptr;) {
    AnimSet* s = *link;
    if (std::find(hashes.begin(), hashes.end(), s->NameHash) == hashes.end()) {
      link = &s->Next;
      continue;
    }
    *link = s->Next;
    g_AnimSetManager.TotalBytes -= s->BytesUsed;
    s->SetEventCallback(nullptr);
    // Cuts the set off from its old neighbours, which stay with the manager; otherwise the kept
    // list would run on into sets the engine still holds.
    s->Next = nullptr;
    *keptTail = s;
    keptTail = &s->Next;
  }
}

}  // namespace

void UnitsLevelTest::TearDownTestSuite() {
  while (g_keptAnimSets != nullptr) {
    AnimSet* next = g_keptAnimSets->Next;
    delete g_keptAnimSets;
    g_keptAnimSets = next;
  }
}

void UnitsLevelTest::SetUp() {
  RegistryFolderTest::SetUp();
  SetWorkDirectory();
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.lpszClassName = "HalberdUnitsLevelTest";
  RegisterClassA(&wc);
  window_ = CreateWindowExA(0, "HalberdUnitsLevelTest", "units level", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                            480, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window_, nullptr);
  ASSERT_EQ(EngineInitialise(nullptr, window_, GameDeviceCallback, 1), 1);
  ReturnKeptAnimSets();
  ASSERT_TRUE(StartGameModules());
  g_levelBoxes = &boxes_;
  // The ladder table the game makes at start-up, which the level's ladders join.
  if (g_LadderTable == nullptr) {
    g_LadderTable = new CLadderTable;
    ownLadderTable_ = true;
  }
  BeforeLevelLoad();
  UnitsLevelLoad load;
  std::string error;
  const bool ok = LoadUnitsLevel(&load, CaptureLevelBox, nullptr, &error);
  // Copied before the assertion below, which leaves SetUp on failure, so the outcome is recorded
  // either way.
  loaded_ = load.loaded;
  levelBoxes_ = load.levelBoxes;
  slotsFilled_ = load.slotsFilled;
  ASSERT_TRUE(ok) << error << (boxes_.empty() ? std::string() : ": " + boxes_.back());
  // Notes the sets present now, both returned and newly read; one with another name that a test
  // loads later is not kept. After a failed load this is not reached, so teardown keeps nothing.
  if (KeepsAnimationSets())
    for (AnimSet* s = g_AnimSetManager.First; s != nullptr; s = s->Next) levelAnimSets_.push_back(s->NameHash);
  for (CTimer* clock : {g_GameClock, g_RealClock}) clock->SetFixedFrameTime(33);
  EngineRunClocks(1);
}

// GoogleTest also runs this when an assertion ended SetUp early, hence the checks on what was
// really made. The sets must be taken out before EngineShutdown.
void UnitsLevelTest::TearDown() {
  UnloadUnitsLevel();
  if (ownLadderTable_) {
    delete g_LadderTable;
    g_LadderTable = nullptr;
    ownLadderTable_ = false;
  }
  // The list belongs to this test's fixture object, which is destroyed after the test.
  g_levelBoxes = nullptr;
  StopGameModules();
  if (!levelAnimSets_.empty()) KeepAnimSets(levelAnimSets_);
  levelAnimSets_.clear();
  EngineShutdown();
  if (window_ != nullptr) DestroyWindow(window_);
  RegistryFolderTest::TearDown();
}

void UnitsLevelTest::RunFrames(int frames) {
  for (int f = 0; f < frames; ++f) {
    EngineFrameStep();
    if (g_HLOScheduler != nullptr) g_HLOScheduler->Update();
  }
}

void UnitsLevelTest::Put(CHLOGrunt* s, float x, float z, float yaw) {
  // Starting from the present position keeps the height, so a move to higher or lower ground does
  // not adjust it.
  CVector3 at = s->GetPosition();
  at.x = x;
  at.z = z;
  s->Instance->SetPosition(at, false);
  s->SetRotation(CVector3{0.0f, yaw, 0.0f});
  if (CAnimObject* anim = s->GetAnimObject()) anim->EvaluatePose();
}

CHLO* UnitsLevelTest::Object(int id) { return g_HLOManager != nullptr ? g_HLOManager->FindByIdSlow(id) : nullptr; }

CHLOGrunt* UnitsLevelTest::Soldier(int id) {
  CHLO* o = Object(id);
  // The kind check is what makes the downcast valid; the id of a vehicle, for example, gives null.
  return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr;
}

void UnitsLevelTest::Wake(std::initializer_list<int> ids) {
  for (int id : ids)
    if (CHLO* o = Object(id); o != nullptr && (o->Flags & HLOF_ACTIVE) == 0) WakeObject(o);
}

void UnitsLevelTest::WakeObject(CHLO* o) {
  // A vehicle wakes as the mission's scripts wake it, its physics with it
  // (off while it waited).
  if (o->Kind == HLO_VEHICLE)
    o->SetActive(1);
  else
    g_HLOManager->ActivateObject(o);
}

// Goes side by side, active soldiers before inactive ones. The result is a separate vector, so a
// caller may deactivate soldiers while looping over it, though that moves them between the
// manager's lists.
std::vector<CHLOGrunt*> UnitsLevelTest::Soldiers(int side) const {
  std::vector<CHLOGrunt*> out;
  if (g_HLOManager == nullptr) return out;
  for (int s = 0; s < g_HLOManager->Sides(); ++s) {
    if (side >= 0 && s != side) continue;
    for (CHLO* list : {g_HLOManager->FirstActive(s, HLO_GRUNT), g_HLOManager->FirstInactive(s, HLO_GRUNT)})
      for (CHLO* o = list; o != nullptr; o = o->Next) out.push_back(static_cast<CHLOGrunt*>(o));
  }
  return out;
}
