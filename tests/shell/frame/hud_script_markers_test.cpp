// The script's HUD markers (slot 438) and scale (slot 288) drawn over the
// units level, read back from the offscreen device: a marker over a guard
// in view changes the pixels around the point its view projected, a larger
// HUD scale changes more of them, and a marker over an object out of play
// is not drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "control/hud/hud_script_words.h"
#include "control/hud/player_hud.h"
#include "foundation/time/timer.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "render/device/render.h"
#include "menus/screens/screen_manager.h"
#include "shell/frame/run_frame.h"
#include "shell/program/game_start_fixture.h"
#include "shell/script/script_function_table.h"
#include "world/engine.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr int kBox = 40;  // half the side of the box read around a marker

std::vector<D3DCOLOR> Box(float x, float y) {
  std::vector<D3DCOLOR> out;
  const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
  for (int py = static_cast<int>(y) - kBox; py < static_cast<int>(y) + kBox; ++py)
    for (int px = static_cast<int>(x) - kBox; px < static_cast<int>(x) + kBox; ++px)
      out.push_back(px >= 0 && py >= 0 && px < w && py < h ? D3D8TestReadPixel(g_Render->GetDevice(), px, py) : 0u);
  return out;
}

int Differing(const std::vector<D3DCOLOR>& a, const std::vector<D3DCOLOR>& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

class HudScriptMarkers : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    ASSERT_EQ(Start("-d Units.loa"), 1);
    for (int i = 0; i < 4; ++i) RunFrame();
    ASSERT_EQ(ScreenId, 14);
    g_GameClock->SetRunning(0);  // the world holds still while the pixels are read
  }
  void TearDown() override {
    ResetHudScriptWords();
    GameStart::TearDown();
  }
};

TEST_F(HudScriptMarkers, AMarkerIsDrawnWhereItsObjectStandsAndGrowsWithTheScale) {
  const ScriptFunctionTable& t = g_ScriptFunctionTable;
  const ScriptVec3 above{0.0f, 200.0f, 0.0f};
  // The guard at the tower in front of the squad.
  CHLO* guard = g_HLOManager->GetObjectById(122);
  ASSERT_NE(guard, nullptr);
  t.HudAddMarker(122, &above, 0);
  ASSERT_EQ(CountHudMarkers(), 1);
  RenderFrame(1);
  float x = 0.0f, y = 0.0f;
  ASSERT_TRUE(HudMarkerScreenPoint(0, 0, &x, &y)) << "the guard is in the first player's view";
  const std::vector<D3DCOLOR> marked = Box(x, y);
  ResetHudScriptWords();
  RenderFrame(1);
  const std::vector<D3DCOLOR> plain = Box(x, y);
  const int atScale1 = Differing(marked, plain);
  EXPECT_GT(atScale1, 20) << "the marker's cell changed the pixels at its point";
  t.HudAddMarker(122, &above, 0);
  t.HudSetScale(2.0f);
  RenderFrame(1);
  const int atScale2 = Differing(Box(x, y), plain);
  EXPECT_GT(atScale2, atScale1 + atScale1 / 2) << "twice the scale covers more";
  // Out of play, the marker is not drawn (the guard's own pixels go too:
  // the frame is compared with one of the same world without the marker).
  ResetHudScriptWords();
  g_HLOManager->DeactivateObject(guard);
  RenderFrame(1);
  const std::vector<D3DCOLOR> withoutGuard = Box(x, y);
  t.HudAddMarker(122, &above, 0);
  RenderFrame(1);
  float gone = 0.0f;
  EXPECT_FALSE(HudMarkerScreenPoint(0, 0, &gone, &gone));
  EXPECT_EQ(Differing(Box(x, y), withoutGuard), 0);
}

}  // namespace
