// The lights of the units level in the program's own frames: at noon with
// shadows on, a soldier's shadow falls from the sun (his strongest light)
// and the transparent pass holds it; at night the goggles' own light lights
// the world the view draws; and the frame's debug text, begun afresh each
// frame, is drawn while the developers' debug messages are on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control/keymap/key_map.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/screen_2d.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "render/2d/debug_text.h"
#include "render/device/render.h"
#include "scene/lights/light_table.h"
#include "scene/shadows/shadows.h"
#include "scene/transparent/depth_sort_items.h"
#include "scene/transparent/depth_sort_queue.h"
#include "shell/frame/run_frame.h"
#include "shell/program/game_start_fixture.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/sky/sky.h"
#include "world/views/hud_toggle.h"

namespace {

struct Rgb {
  int r, g, b;
};

Rgb Pixel(int x, int y) {
  const D3DCOLOR c = D3D8TestReadPixel(g_Render->GetDevice(), x, y);
  return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
}

// The summed brightness of a box of the screen.
long Brightness(int x0, int y0, int x1, int y1) {
  long sum = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      const Rgb p = Pixel(x, y);
      sum += p.r + p.g + p.b;
    }
  return sum;
}

// Pixels of a box that are nearly white (the debug text is drawn in white).
int WhitePixels(int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb p = Pixel(x, y);
      n += p.r >= 230 && p.g >= 230 && p.b >= 230;
    }
  return n;
}

class LevelLightsFrame : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    ASSERT_EQ(Start("-d Units.loa"), 1);
    for (int i = 0; i < 4; ++i) RunFrame();
    ASSERT_GT(g_LocalPlayers.Count(), 0);
    ASSERT_NE(g_Environment, nullptr);
    ASSERT_NE(g_Environment->Sky, nullptr);
  }
  void TearDown() override {
    SetDebugMappings(0);
    g_HudToggles[0].Set(0, nullptr, 0, 0);
    GameStart::TearDown();
  }
};

// At noon with shadows on, every soldier in view takes the sun (light 0,
// the only light the level gives him) as his shadow light, and the
// transparent pass of the frame holds shadow volumes at the soldiers.
TEST_F(LevelLightsFrame, AtNoonASoldierCastsHisShadowFromTheSun) {
  ASSERT_TRUE(ShadowsSupported(g_Render)) << "the test device has stencil bits and shadows on";
  g_Environment->Sky->SetTimeOfDay(12.0f);
  RunFrame();
  RunFrame();
  ASSERT_GT(ShadowsGetStrength(), 0.5f);
  // The soldiers the view drew this frame.
  std::vector<CHLOGrunt*> drawn;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next)
      if (o->Instance != nullptr && o->Instance->LastDrawnFrame == g_EnvInstanceGlobals.FrameNumber)
        drawn.push_back(static_cast<CHLOGrunt*>(o));
  ASSERT_FALSE(drawn.empty()) << "no soldier in view";
  for (CHLOGrunt* s : drawn) {
    SCOPED_TRACE(s->Id);
    EXPECT_NE(s->Instance->Flags & INSTF_QUEUED_SHADOW, 0u) << "he casts a shadow";
    EXPECT_EQ(s->Instance->ShadowIndex, 0) << "his shadow light is the sun";
  }
  // The frame's transparent pass: shadow volumes, some at a drawn soldier.
  int volumes = 0, atSoldiers = 0;
  const DepthSortQueue& q = *g_DepthSortQueue;
  for (std::uint32_t b = q.Lowest; q.Buckets != nullptr && b <= q.Highest && b < q.BucketCount; ++b)
    for (DepthSortItem* item = q.Buckets[b]; item != nullptr; item = item->Next) {
      if (item->Kind != DSK_SHADOW_VOLUME) continue;
      ++volumes;
      const auto* v = static_cast<const ShadowVolumeItem*>(item);
      for (CHLOGrunt* s : drawn) {
        const CVector3 at = s->GetPosition();
        if (std::hypot(v->World.m[3][0] - at.x, v->World.m[3][2] - at.z) < 150.0f) {
          ++atSoldiers;
          break;
        }
      }
    }
  EXPECT_GT(volumes, 0) << "the transparent pass holds no shadow";
  EXPECT_GT(atSoldiers, 0) << "no shadow volume at a soldier";
}

// At night through the goggles the view's own light (from behind the eye,
// looking where it looks) lights the world: the ground ahead is brighter
// with it than with that light made black, the goggles' green look alike in
// both.  Without the goggles it lights nothing.
TEST_F(LevelLightsFrame, AtNightTheGogglesLightLightsTheWorldAhead) {
  CLightTable* lights = CLightTable::Current();
  ASSERT_NE(lights, nullptr);
  const int nv = lights->NightVisionIndex;
  ASSERT_NE(nv, kNoLight);
  g_Environment->Sky->SetTimeOfDay(23.0f);
  // The world alone (the view's 2D wash left out), in the lower half of the view.
  CScreen2D* wash = g_ViewScreens2D[0];
  g_ViewScreens2D[0] = nullptr;
  const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
  auto ground = [&] {
    RunFrame();
    return Brightness(w / 4, h * 11 / 20, w * 3 / 4, h * 9 / 10);
  };
  const CColour white{1.0f, 1.0f, 1.0f, 1.0f}, black{0.0f, 0.0f, 0.0f, 1.0f};
  g_HudToggles[0].Set(1, nullptr, 0, 0);
  lights->SetDiffuse(nv, white, 0.0f);
  const long lit = ground();
  lights->SetDiffuse(nv, black, 0.0f);
  const long unlit = ground();
  g_HudToggles[0].Set(0, nullptr, 0, 0);
  const long plainBlack = ground();
  lights->SetDiffuse(nv, white, 0.0f);
  const long plainWhite = ground();
  g_ViewScreens2D[0] = wash;
  EXPECT_GT(lit, unlit + unlit / 10 + 500) << "the goggles' light lit nothing";
  // Without the goggles the two differ only by what moved between the frames.
  EXPECT_LT(std::labs(plainWhite - plainBlack), (lit - unlit) / 10)
      << "without the goggles their light lit the world: " << plainWhite << " against " << plainBlack;
}

// Each frame's debug text starts afresh: two empty lines, then what the
// frame's steps printed (the physics step's time) and the frame's figures,
// never the last frame's.  It is drawn in white at the top left while the
// developers' debug messages (debug mappings) are on, and not otherwise.
TEST_F(LevelLightsFrame, TheDebugTextIsTheFramesOwnAndShownWithTheDebugMessages) {
  g_Environment->Sky->SetTimeOfDay(23.0f);  // dark behind the text
  for (int i = 0; i < 5; ++i) RunFrame();
  const std::string later = GetDebugText();
  ASSERT_EQ(later.compare(0, 2, "\n\n"), 0) << later;
  EXPECT_NE(later.find("      Frame Rate : "), std::string::npos) << later;
  EXPECT_NE(later.find("      Fog near "), std::string::npos) << later;
  EXPECT_NE(later.find("      AI View range mod 1.00\n"), std::string::npos) << later;
  EXPECT_EQ(later.find("Frame Rate"), later.rfind("Frame Rate")) << "an earlier frame's text is left: " << later;
  EXPECT_LT(later.size(), 400u) << later;
  const int box[4] = {16, 16, 260, 110};
  SetDebugMappings(0);
  RunFrame();
  const int hidden = WhitePixels(box[0], box[1], box[2], box[3]);
  SetDebugMappings(1);
  RunFrame();
  const int shown = WhitePixels(box[0], box[1], box[2], box[3]);
  EXPECT_GT(shown, hidden + 100) << "the debug text is not drawn";
}

}  // namespace
