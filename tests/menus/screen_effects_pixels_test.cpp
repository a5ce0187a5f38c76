// The view effects as pixels on the offscreen device: the cinematic bars,
// a flash at its height, the split-view band and the night-vision wash.
#include "render/2d/draw_quad_2d.h"
#include "menus/menu_frame_fixture.h"
#include "menus/screen_2d.h"

namespace {

std::uint32_t g_flashClock = 1000;
std::uint32_t FlashClock() { return g_flashClock; }

class ScreenEffectsPixels : public MenuFrameTest {
 protected:
  void SetUp() override {
    MenuFrameTest::SetUp();
    g_flashClock = 1000;
    screen_.SetGameClock(FlashClock);
  }
  // A white picture for the effects to show against.
  void White() { DrawQuad2D(0, 0, s_Width, s_Height, 255, 255, 255, 255, 1, 0); }
  CScreen2D screen_;
};

TEST_F(ScreenEffectsPixels, BarsOfATenthAre60PixelsHighOnA600PixelScreen) {
  BeginFrame();
  White();
  screen_.SetBarHeight(0.1f);
  screen_.Draw();
  EndFrame();
  EXPECT_EQ(CountOf(0xFF000000, 6, {0, 0, 799, 59}), 800 * 60);
  EXPECT_EQ(CountOf(0xFF000000, 6, {0, 540, 799, 599}), 800 * 60);
  EXPECT_EQ(CountOf(0xFF000000, 6, {0, 60, 799, 539}), 0);
  // No bars at 0.
  BeginFrame();
  White();
  screen_.SetBarHeight(0.0f);
  screen_.Draw();
  EndFrame();
  EXPECT_EQ(CountOf(0xFF000000), 0);
}

TEST_F(ScreenEffectsPixels, AFlashAddsItsColourAtItsHeightOverTheView) {
  ScreenViewRect view;
  view.x = 400;
  view.width = 400;
  view.height = 600;
  screen_.Flash.Start(400, 0, 0, 255);
  g_flashClock += 200;  // half way: full strength
  BeginFrame();
  DrawQuad2D(0, 0, s_Width, s_Height, 128, 0, 0, 255, 1, 0);
  screen_.Draw(&view);
  EndFrame();
  EXPECT_TRUE(Near(At(600, 300), 0xFF8000FF, 8));  // added over the right-hand view
  EXPECT_TRUE(Near(At(200, 300), 0xFF800000, 8));  // the other view untouched
}

TEST_F(ScreenEffectsPixels, TheSplitBandIsGreyAtTheMiddle) {
  for (int layout : {0, 1}) {
    SCOPED_TRACE(layout);
    BeginFrame();
    DrawSplitSeparator(layout, s_Width, s_Height);
    EndFrame();
    const PixelBox band = BoundsOf(0xFF808080);
    if (layout == 0) {
      EXPECT_EQ(band.x1, 399);
      EXPECT_EQ(band.Width(), 2);
      EXPECT_EQ(band.Height(), 600);
    } else {
      EXPECT_EQ(band.y1, 299);
      EXPECT_EQ(band.Height(), 2);
      EXPECT_EQ(band.Width(), 800);
    }
  }
}

TEST_F(ScreenEffectsPixels, NightVisionWashesTheViewGreen) {
  ScreenViewRect view;
  view.width = 800;
  view.height = 600;
  BeginFrame();
  DrawQuad2D(0, 0, s_Width, s_Height, 100, 100, 100, 255, 1, 0);
  screen_.DrawNightVision(view, false);  // off: nothing
  EndFrame();
  EXPECT_TRUE(Near(At(400, 300), 0xFF646464, 4));
  screen_.Toggle().Set(1, nullptr, 1214, 3046);
  BeginFrame();
  DrawQuad2D(0, 0, s_Width, s_Height, 100, 100, 100, 255, 1, 0);
  screen_.DrawNightVision(view, false);
  EndFrame();
  const std::uint32_t p = At(400, 300);
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  EXPECT_GT(g, r + 20);
  EXPECT_GT(g, b + 20);
}

}  // namespace
