// The developer keys that change the view, on the units level in play,
// read back from the offscreen device: the wire-frame key leaves most of
// the ground undrawn (the clear colour shows between the lines) and the
// world is drawn solid again when it goes off.
#include <gtest/gtest.h>

#include <cstdint>

#include "control/keymap/developer_keys.h"
#include "foundation/time/timer.h"
#include "menus/screens/screen_manager.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "render/device/render.h"
#include "shell/devkeys/developer_display_actions.h"
#include "shell/devkeys/developer_key_actions.h"
#include "shell/engine_frame_loop.h"
#include "shell/frame/run_frame.h"
#include "shell/program/game_start_fixture.h"
#include "world/engine.h"

namespace {

class DeveloperViewKeys : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    ASSERT_EQ(Start("-d Units.loa"), 1);
    for (int i = 0; i < 4; ++i) RunFrame();
    ASSERT_EQ(ScreenId, 14);
    g_GameClock->SetRunning(0);
    InstallDeveloperKeyActions();
  }
  void TearDown() override {
    if (WireFrameOn()) Press("Toggle WireFrame");
    GameStart::TearDown();
  }
  static void Press(const char* description) {
    KeyMapHandler handler = DeveloperKeyHandler(description);
    ASSERT_NE(handler, nullptr);
    handler();
  }
  // Pixels of the frame that are not the clear colour.
  static int DrawnPixels() {
    RenderFrame(1);
    const std::uint32_t clear = LevelClearColour() & 0xFFFFFFu;
    const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
    int drawn = 0;
    for (int y = 0; y < h; y += 2)
      for (int x = 0; x < w; x += 2)
        drawn += (D3D8TestReadPixel(g_Render->GetDevice(), x, y) & 0xFFFFFFu) != clear ? 1 : 0;
    return drawn;
  }
};

TEST_F(DeveloperViewKeys, WireFrameLeavesTheGroundUndrawnBetweenItsLinesAndGoesBackToSolid) {
  const int solid = DrawnPixels();
  Press("Toggle WireFrame");
  ASSERT_TRUE(WireFrameOn());
  const int wire = DrawnPixels();
  Press("Toggle WireFrame");
  ASSERT_FALSE(WireFrameOn());
  const int again = DrawnPixels();
  std::printf("drawn pixels (of every fourth): solid %d, wire frame %d, solid again %d\n", solid, wire, again);
  EXPECT_LT(wire, solid * 3 / 4) << "a quarter of what was drawn at least is left out";
  EXPECT_EQ(again, solid);
}

}  // namespace
