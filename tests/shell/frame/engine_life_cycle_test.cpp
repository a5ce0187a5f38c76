// The engine's frame step and view over a started engine.
#include "shell/frame/engine_life_cycle.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/time/timer.h"
#include "platform/win32/registry.h"
#include "platform/win32/window.h"
#include "render/geometry/camera.h"
#include "shell/program/game_device_callback.h"
#include "world/cameras/movie_camera.h"
#include "world/dynamics/dynamics_world.h"
#include "world/engine.h"
#include "world/switches/switch_table.h"

namespace {

LRESULT LifeCycleWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Starts a whole engine on a real window for each test and shuts it down afterwards, so no test
// sees another's cameras, switches or clocks.
class LifeCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / "halberd_life_cycle_registry";
    std::filesystem::create_directories(folder_);
    // Set before the engine starts, so that registry access during start-up already goes to the
    // temporary folder.
    SetRegistryFolder(folder_.c_str());
    WNDCLASSA wc{};
    wc.lpfnWndProc = LifeCycleWindowProc;
    wc.lpszClassName = "HalberdLifeCycleTest";
    // The class is not unregistered in TearDown, so later tests in the same process find it
    // already there. The result is therefore not checked.
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "HalberdLifeCycleTest", "life cycle", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                              480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(EngineInitialise(nullptr, window_, GameDeviceCallback, 1), 1);
  }
  void TearDown() override {
    // The engine was given the window at start-up, so it is shut down before the window is
    // destroyed.
    EngineShutdown();
    if (window_ != nullptr) DestroyWindow(window_);
    SetRegistryFolder(nullptr);
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
  HWND window_ = nullptr;
};

TEST_F(LifeCycle, TheViewFollowsTheMovieCameraOfTheViewport) {
  const int n = g_MovieCamera->CreateCamera("look");
  // With world collision on, the level could move the camera away from the position set next, and
  // the exact comparisons below would not hold.
  g_MovieCamera->SetWorldCollision(n, false);
  g_MovieCamera->SetPosition(n, {100, 200, 300});
  g_MovieCamera->SetAngles(n, {10, 45, 0});
  g_MovieCamera->SetFieldOfView(n, 50.0f);
  // The camera is started in viewport 1 only, which is why applying viewport 2 must fail at the
  // end.
  g_MovieCamera->StartCamera(1, n);
  ASSERT_TRUE(EngineApplyView(1));
  const CVector3 p = g_MainCamera->GetPosition();
  EXPECT_EQ(p.x, 100.0f);
  EXPECT_EQ(p.z, 300.0f);
  EXPECT_EQ(g_MainCamera->GetAngles().y, 45.0f);
  EXPECT_EQ(g_MainCamera->GetFieldOfView(), 50.0f);
  EXPECT_FALSE(EngineApplyView(2)) << "nothing shown there";
}

TEST_F(LifeCycle, SwitchesMoveOnlyWhileTheGameClockRuns) {
  CSwitch lever;
  // With no travel time the switch can arrive in a single step. If it is still moving after the
  // first step, the stopped clock is the reason.
  lever.TravelTime = 0;
  const int i = g_Switches->Add(&lever);
  ASSERT_TRUE(g_Switches->GetSwitch(i)->SetState(0));
  EngineFrameStep();
  EXPECT_TRUE(g_Switches->GetSwitch(i)->IsMoving()) << "the clocks are stopped at start-up";
  EngineRunClocks(1);
  EXPECT_TRUE(g_GameClock->IsRunning());
  EXPECT_TRUE(g_RealClock->IsRunning());
  EngineFrameStep();
  EXPECT_FALSE(g_Switches->GetSwitch(i)->IsMoving());
  EngineRunClocks(0);
  EXPECT_FALSE(g_GameClock->IsRunning());
}

TEST_F(LifeCycle, ThePhysicsWorldStepsOnlyWhileTheGameClockRuns) {
  // A fixed frame time makes the step length independent of how fast the machine runs the test.
  g_GameClock->SetFixedFrameTime(33);
  EngineFrameStep();
  EXPECT_FALSE(g_DynamicsWorld->HasStepped()) << "the clocks are stopped at start-up";
  EngineRunClocks(1);
  EngineFrameStep();
  EXPECT_TRUE(g_DynamicsWorld->HasStepped());
  // The first step is expected at 0.05 s despite the 33 ms frame; from the second on the length is
  // 33 / 1000 = 0.033 s.
  EXPECT_NEAR(g_DynamicsWorld->GetLastStepLength(), 0.05f, 1e-6f) << "the first step's length";
  EngineFrameStep();
  EXPECT_NEAR(g_DynamicsWorld->GetLastStepLength(), 0.033f, 1e-6f) << "one frame of the game clock";
}

}  // namespace
