// What the screens answer the units: the screen shown, the HUD message on
// the whole-screen overlay, a flash on the view of the player's HUD slot.
#include "menus/units_menus_services.h"

#include <gtest/gtest.h>

#include <cstring>

#include "menus/screen_2d.h"
#include "menus/screens/screen_manager.h"
#include "units/units_services.h"

namespace {

// Puts the screen number and the overlays back as they were when the test ends.
class UnitsMenusServices : public ::testing::Test {
 protected:
  void SetUp() override {
    screenId_ = ScreenId;
    screen_ = g_Screen2D;
    for (int v = 0; v < kScreen2DViews; ++v) views_[v] = g_ViewScreens2D[v];
    FillUnitsMenusServices(&services_);
  }
  void TearDown() override {
    ScreenId = screenId_;
    g_Screen2D = screen_;
    for (int v = 0; v < kScreen2DViews; ++v) g_ViewScreens2D[v] = views_[v];
  }

  UnitsServices services_;
  int screenId_ = 0;
  CScreen2D* screen_ = nullptr;
  CScreen2D* views_[kScreen2DViews] = {};
};

TEST_F(UnitsMenusServices, TheCurrentScreenIsTheScreenManagers) {
  for (const int id : {0, kGameScreen, 20}) {
    ScreenId = id;
    EXPECT_EQ(services_.CurrentScreen(), id);
  }
}

TEST_F(UnitsMenusServices, TheHudMessageGoesToTheWholeScreenOverlay) {
  g_Screen2D = nullptr;
  services_.ShowHudMessage("nobody to show it", 1000);  // no overlay: nothing
  CScreen2D overlay;
  g_Screen2D = &overlay;
  services_.ShowHudMessage("Civilian killed", 1000);
  EXPECT_STREQ(overlay.Message.Text, "Civilian killed");
}

TEST_F(UnitsMenusServices, AFlashReachesOnlyTheViewOfTheSlot) {
  CScreen2D first, second;
  for (CScreen2D*& view : g_ViewScreens2D) view = nullptr;
  g_ViewScreens2D[0] = &first;
  g_ViewScreens2D[1] = &second;
  services_.FlashPlayerView(1, 400, 200, 10, 20);
  EXPECT_FALSE(first.Flash.Running);
  EXPECT_TRUE(second.Flash.Running);
  EXPECT_EQ(second.Flash.Red, 200);
  // Slots without a view, and out of range, flash nothing.
  for (const int slot : {-1, 2, kScreen2DViews}) services_.FlashPlayerView(slot, 400, 1, 2, 3);
  EXPECT_FALSE(first.Flash.Running);
}

}  // namespace
