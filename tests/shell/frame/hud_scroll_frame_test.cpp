// The script's HUD scroll on the units level, moved by the in-game frame: up
// a whole screen in half the amount's milliseconds of game time, where it
// stops; down again to its own place, where it stops too.
#include <gtest/gtest.h>

#include "control/layout/hud_layout.h"
#include "render/device/render.h"
#include "shell/frame/run_frame.h"
#include "shell/level/level_cycle.h"
#include "shell/program/game_start_fixture.h"
#include "shell/script/script_function_table.h"

namespace {

class HudScrollFrame : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartLevel("-d Units.loa", 5));
    ASSERT_NE(g_Render, nullptr);
  }
  static float MenuY() {
    float x = 0.0f, y = 0.0f;
    EXPECT_TRUE(GetHudPosition(0, HUD_SOLDIER_MENU, &x, &y));
    return y;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) RunFrame();
  }
};

}  // namespace

TEST_F(HudScrollFrame, TheHudScrollsAScreenOffAndBackToItsPlace) {
  const float home = MenuY();
  const float height = static_cast<float>(g_Render->GetModeHeight());
  // 1000 ms to leave: after half of it the menu is half a screen up.
  g_ScriptFunctionTable.HudScrollUp(2000.0f);
  Frames(15);  // 495 ms
  EXPECT_NEAR(MenuY(), home - 0.495f * height, 0.05f * height);
  Frames(30);
  EXPECT_FLOAT_EQ(MenuY(), home - height) << "it stops a whole screen up";
  // Back in 250 ms, and it stays where it belongs.
  g_ScriptFunctionTable.HudScrollDown(500.0f);
  Frames(30);
  EXPECT_FLOAT_EQ(MenuY(), home);
}
