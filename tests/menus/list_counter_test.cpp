// The stacked list counters as pixels: each bar below the last, its fill
// the current share of the total, its caption to its right.
#include "menus/list_counter.h"

#include "menus/menu_frame_fixture.h"
#include "render/2d/font.h"
#include "shell/program/game_objects.h"

namespace {

using ListCounters = MenuFrameTest;

TEST_F(ListCounters, ListCountersStackAndClampTheirCurrentToTheTotal) {
  SetUpListCounter(20, 40, 30, 200, 16, g_MainFont);
  BeginFrame();
  DrawListCounter(10, 5, "USED");
  DrawListCounter(4, 9, nullptr);  // above the total: a full bar
  DrawListCounter(0, 0, nullptr);  // no total: an empty bar
  EndFrame();
  EXPECT_EQ(GetListCounter().Y, 40 + 3 * 30);
  const std::uint32_t fill = 0xFF28A028;
  const PixelBox first = BoundsOf(fill, 4, {20, 40, 400, 56});
  EXPECT_NEAR(first.Width(), 100, 2);  // half of 200
  const PixelBox second = BoundsOf(fill, 4, {20, 70, 400, 86});
  EXPECT_NEAR(second.Width(), 200, 2);
  EXPECT_EQ(CountOf(fill, 4, {20, 100, 400, 116}), 0);
  // Every bar's white outline spans the whole width.
  EXPECT_NEAR(BoundsOf(0xFFFFFFFF, 4, {0, 95, 300, 120}).Width(), 201, 2);
  // The caption "USED [5/10]" stands right of the first bar.
  const PixelBox caption = InkBounds({222, 30, 799, 60});
  EXPECT_FALSE(caption.Empty());
  EXPECT_NEAR(caption.x1, 226, 1);
  EXPECT_NEAR(caption.Width(), g_MainFont->GetStringWidth("USED [5/10]"), 3);
}

}  // namespace
