// The subtitle line of slot 391 on the offscreen device with the game's own
// font: white text in the lower part of the screen while its game time
// lasts, nothing before it is set or once its time has passed.
#include "shell/script/script_screen_text.h"

#include <gtest/gtest.h>

#include "foundation/time/timer.h"
#include "menus/screens/screen_manager.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "render/device/render.h"
#include "shell/frame/overlay_pass_fixture.h"
#include "shell/level/level_root_fixture.h"
#include "shell/script/script_state.h"
#include "world/engine.h"

namespace {

class ScriptSubtitle : public LevelStart {
 protected:
  void SetUp() override {
    LevelStart::SetUp();
    ASSERT_TRUE(StartLevel("Demo.loa"));
    g_GameClock->SetRunning(0);
  }
  void TearDown() override {
    g_ScriptState.subtitleText = nullptr;
    LevelStart::TearDown();
  }
  // Draws the subtitle step on black (2D states as the overlay pass sets
  // them) and counts the light pixels in the upper and the lower half.
  void LitPixels(int* upper, int* lower) {
    BeginOverlayPassOnBlack();
    DrawScriptSubtitle();
    EndOverlayPass();
    *upper = *lower = 0;
    const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
    for (int y = 0; y < h; y += 2)
      for (int x = 0; x < w; x += 2) {
        const D3DCOLOR c = D3D8TestReadPixel(g_Render->GetDevice(), x, y);
        if (((c >> 8) & 0xFF) > 128) ++(y < h / 2 ? *upper : *lower);
      }
  }
};

TEST_F(ScriptSubtitle, ItShowsInTheLowerPartOfTheScreenWhileItsTimeLasts) {
  int upper = 0, lower = 0;
  LitPixels(&upper, &lower);
  EXPECT_EQ(upper + lower, 0) << "no subtitle set";
  const std::uint32_t now = g_GameClock->GetGameTime();
  g_ScriptState.subtitleText = "The engineer carries the charge.";
  g_ScriptState.subtitleEndTime = now + 1000;
  LitPixels(&upper, &lower);
  EXPECT_EQ(upper, 0);
  EXPECT_GT(lower, 20) << "the subtitle's text";
  g_GameClock->SetRunning(1);
  g_GameClock->SetFixedFrameTime(100);
  for (int step = 0; step < 30 && g_GameClock->GetGameTime() <= now + 1000; ++step) g_GameClock->Update();
  g_GameClock->SetFixedFrameTime(0);
  ASSERT_GT(g_GameClock->GetGameTime(), now + 1000);
  LitPixels(&upper, &lower);
  EXPECT_EQ(upper + lower, 0) << "its time has passed";
}

}  // namespace
