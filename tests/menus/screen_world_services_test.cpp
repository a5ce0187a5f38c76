// The overlays' members of the world's services: the level start resets the
// whole-screen overlay (and says whether there is one), and the level's
// textures reach the whole-screen overlay and every view's.
#include "menus/screen_world_services.h"

#include <gtest/gtest.h>

#include "menus/screen_2d.h"
#include "render/textures/texture_manager.h"
#include "world/world_services.h"

namespace {

// Puts the overlays back as they were when the test ends.
class ScreenWorldServices : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_ = g_Screen2D;
    for (int v = 0; v < kScreen2DViews; ++v) views_[v] = g_ViewScreens2D[v];
    FillScreenWorldServices(&services_);
  }
  void TearDown() override {
    g_Screen2D = screen_;
    for (int v = 0; v < kScreen2DViews; ++v) g_ViewScreens2D[v] = views_[v];
  }

  WorldServices services_;
  CScreen2D* screen_ = nullptr;
  CScreen2D* views_[kScreen2DViews] = {};
};

TEST_F(ScreenWorldServices, TheLevelStartResetsTheWholeScreenOverlayOnly) {
  g_Screen2D = nullptr;
  EXPECT_FALSE(services_.ResetScreenOverlay());
  CScreen2D overlay, view;
  overlay.ToggleTransition();
  view.ToggleTransition();
  g_Screen2D = &overlay;
  g_ViewScreens2D[0] = &view;
  EXPECT_TRUE(services_.ResetScreenOverlay());
  EXPECT_EQ(overlay.GetTransitionState(), CScreen2D::TRANSITION_OFF);
  EXPECT_EQ(view.GetTransitionState(), CScreen2D::TRANSITION_RISING);
}

TEST_F(ScreenWorldServices, TheLevelsTexturesReachEveryOverlay) {
  CTextureManager textures;
  CScreen2D overlay, first, third;
  g_Screen2D = &overlay;
  for (CScreen2D*& view : g_ViewScreens2D) view = nullptr;
  g_ViewScreens2D[0] = &first;
  g_ViewScreens2D[2] = &third;
  services_.ReloadOverlayTextures(&textures);
  CTexture* noise = textures.FindByName("Noise");
  ASSERT_NE(noise, nullptr);
  EXPECT_EQ(overlay.GetNoiseTexture(), noise);
  EXPECT_EQ(first.GetNoiseTexture(), noise);
  EXPECT_EQ(third.GetNoiseTexture(), noise);
}

}  // namespace
