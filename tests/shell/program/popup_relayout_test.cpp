// The pop-ups' re-layout after a mode change, on the units level started in
// the test's window (800 x 600 at interface scale 1): the item menu goes to
// the right of the screen, low in a full-height view, high in each stacked
// view (player 1's at half height); an open give/take pop-up closes and its
// partner is forgotten.
#include <gtest/gtest.h>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/inventory_popup.h"
#include "control/popups/popup_relayout.h"
#include "control/viewport_config.h"
#include "control/popups/order_popup.h"
#include "control/popups/vehicle_popup.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_manager_state.h"
#include "menus/screens/screen_size.h"
#include "menus/widgets/screen_menu.h"
#include "render/2d/sprite_render.h"
#include "shell/frame/run_frame.h"
#include "shell/program/game_objects.h"
#include "shell/program/game_start_fixture.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace {

class PopupRelayout : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    ASSERT_EQ(Start("-d Units.loa"), 1);
    RunFrame();
    ASSERT_EQ(ScreenWidth(), 800);
    ASSERT_EQ(ScreenHeight(), 600);
    ASSERT_FLOAT_EQ(InterfaceScaleX(), 1.0f);
    ASSERT_FLOAT_EQ(InterfaceScaleY(), 1.0f);
    ASSERT_NE(g_InterfaceSprites, nullptr);
    row_ = g_InterfaceSprites->GetWidth(kPopupRowCell);
    saved_ = g_ViewportConfig;
  }
  void TearDown() override {
    g_ViewportConfig = saved_;
    GameStart::TearDown();
  }
  int row_ = 0;
  CViewportConfig saved_;
};

TEST_F(PopupRelayout, TheItemMenuGoesByTheViewsAndPlayerOnesStackedMenuIsHalfHeight) {
  struct Case {
    bool split;
    int orientation;  // 0 side by side (full height), 1 stacked
    int index;
    int x, y, height;  // x without the row width
  };
  const Case cases[] = {
      {false, 0, 0, 800 - 40, 600 - 412, 245},
      {true, 0, 1, 800 - 40, 600 - 412, 245},
      {true, 1, 0, 800 - 200, 27, 245},
      {true, 1, 1, 800 - 200, 327, 122},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "split " << c.split << " orientation " << c.orientation << " player " << c.index);
    g_ViewportConfig.SplitScreen = c.split ? 1 : 0;
    g_ViewportConfig.PlayerCount = 2;
    g_ViewportConfig.SetOrientation(c.orientation);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(RelaidItemMenuRect(c.index, &x, &y, &w, &h));
    EXPECT_EQ(x, c.x - row_);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(w, row_);
    EXPECT_EQ(h, c.height);
  }
  int x = 0, y = 0, w = 0, h = 0;
  EXPECT_FALSE(RelaidItemMenuRect(4, &x, &y, &w, &h));
  EXPECT_FALSE(RelaidItemMenuRect(-1, &x, &y, &w, &h));
}

TEST_F(PopupRelayout, TheRefreshPlacesTheOpenMenuAndClosesTheGiveTakePopUp) {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  ASSERT_NE(p, nullptr);
  CScreenMenu* items = PlayerItemMenu(p);
  ASSERT_NE(items, nullptr);
  CHLO* mate = g_HLOManager->FindByIdSlow(101);
  ASSERT_NE(mate, nullptr);
  p->giveTakePartner = static_cast<CHLOGrunt*>(mate);
  p->giveTakePartnerId = mate->Id;
  ShowGiveTakePopup(p, 1);
  RefreshInventoryMenus();
  EXPECT_EQ(p->GiveTakePopup, 0);
  EXPECT_EQ(p->giveTakePartner, nullptr);
  EXPECT_EQ(p->giveTakePartnerId, -1);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(RelaidItemMenuRect(0, &x, &y, &w, &h));
  EXPECT_EQ(items->X, x);
  EXPECT_EQ(items->Y, y);
}

// The game's screens, set up as the level started, styled and laid out the
// player's pop-ups too: each is made with the interface font, sprites and
// sound bank, the item menu already where the re-layout puts it.
TEST_F(PopupRelayout, TheLevelsScreensStyleAndPlaceThePlayersPopUps) {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(Screens().interfaceBank, nullptr);
  for (CScreenMenu* menu : {PlayerItemMenu(p), PlayerVehicleMenu(p), PlayerOrderMenu(p)}) {
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Font, g_MainFont);
    EXPECT_EQ(menu->Sprites, g_InterfaceSprites);
    EXPECT_EQ(menu->SoundBank, Screens().interfaceBank);
  }
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(RelaidItemMenuRect(0, &x, &y, &w, &h));
  const CScreenMenu* items = PlayerItemMenu(p);
  EXPECT_EQ(items->X, x);
  EXPECT_EQ(items->Y, y);
  EXPECT_EQ(items->Width, w);
  EXPECT_EQ(items->Height, h);
}

}  // namespace
