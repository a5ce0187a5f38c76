/*
 * Supports tests that play on the units level in two ways: a scripted run of the whole program
 * with a per-frame hook, or a level started in place and stepped by the test itself. The hook is a
 * plain function pointer, so a scripted run that wants peace parks the test's watch in a
 * file-level variable and installs a wrapper that calls it.
 */
#include "shell/program/units_level_keys_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "control/bindings/input_action.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/win32/library.h"
#include "render/device/render.h"
#include "shell/frame/run_frame.h"
#include "shell/level/mission_plugin.h"
#include "units/base/side_hostility.h"
#include "units/base/unit.h"
#include "world/objects/chlo_manager.h"

namespace {

void (*g_unitsRunWatch)(int) = nullptr;

// Peace is made on frame 0 before the test's watch runs, so the watch already sees the sides
// reconciled.
void WatchAtPeace(int frame) {
  if (frame == 0) MakePeace();
  if (g_unitsRunWatch != nullptr) g_unitsRunWatch(frame);
}

}  // namespace

void MakePeace() {
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b) SetSidesHostile(a, b, false);
  // The hostility table is cleared even without an object manager; only the targets need live
  // objects.
  if (g_HLOManager == nullptr) return;
  g_HLOManager->ForEachActiveObject([](CHLO* o) {
    if (o->IsUnit()) static_cast<CUnit*>(o)->ForgetTargets();
  });
}

void UnitsLevelRun::RunUnitsLevel(const std::string& script, int frames, void (*watch)(int), void (*look)()) {
  g_unitsRunWatch = watch;
  SetEveryFrameHook(atPeace_ ? WatchAtPeace : watch);
  RunScripted("-d Units.loa", script, frames, 33, look);
  SetEveryFrameHook(nullptr);
  g_unitsRunWatch = nullptr;
}

// A fatal assertion here keeps the test body from running, so tests can use player_ and its
// soldier unchecked.
void UnitsLevelKeys::SetUp() {
  GameStart::SetUp();
  ASSERT_EQ(Start("-d Units.loa"), 1);
  RunFrame();
  player_ = g_LocalPlayers.Get(0);
  ASSERT_NE(player_, nullptr);
  ASSERT_NE(player_->Soldier, nullptr);
  player_->ResetActionStates();
}

void UnitsLevelKeys::TearDown() {
  FreeMissionPlugin();
  GameStart::TearDown();
}

void UnitsLevelKeys::Press(int action) {
  player_->ResetActionStates();
  player_->actionStates[action] = ACTION_STATE_PRESSED | ACTION_STATE_DOWN;
}

UnitsLevelKeys::AnswerSetter UnitsLevelKeys::BindTestPlugin() {
  if (LoadMissionPlugin("TestMission.dll") != 1) return nullptr;
  return reinterpret_cast<AnswerSetter>(GetProcAddress(MissionLibrary, "TestPluginSetAnswerAt"));
}

int CountPixelsNear(int x, int y, int width, int height, std::uint32_t rgb, int tolerance) {
  if (g_Render == nullptr) return 0;
  const int wantR = static_cast<int>((rgb >> 16) & 0xFF), wantG = static_cast<int>((rgb >> 8) & 0xFF),
            wantB = static_cast<int>(rgb & 0xFF);
  int count = 0;
  for (int dy = 0; dy < height; ++dy)
    for (int dx = 0; dx < width; ++dx) {
      const D3DCOLOR c = D3D8TestReadPixel(g_Render->GetDevice(), x + dx, y + dy);
      const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
                b = static_cast<int>(c & 0xFF);
      // The bounds are strict: with tolerance 8, a wanted 128 accepts 121 to 135, and tolerance 0
      // matches nothing.
      if (std::abs(r - wantR) < tolerance && std::abs(g - wantG) < tolerance && std::abs(b - wantB) < tolerance)
        ++count;
    }
  return count;
}
