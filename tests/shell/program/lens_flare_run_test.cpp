// The sun's lens flare through the whole program on the units level at
// seven in the morning, when the sun stands low ahead of the squad: the
// flare of the player's view brightens and its glows are drawn along the
// line from the sun through the view's centre; switched off, the same
// places show the plain picture again.  At noon the sun is overhead and
// out of the view: no flare.  The sun coming into the view shakes the
// player's game controller with the glare pattern once.
#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <string>
#include <vector>

#include "control/players/rumble_table.h"
#include "menus/screen_2d.h"
#include "platform/dinput8/virtual_controller.h"
#include "shell/frame/frame_screenshot.h"
#include "shell/frame/run_frame.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/level_run_options.h"
#include "foundation/time/timer.h"
#include "world/engine.h"

namespace {

struct FlareSeen {
  float brightness = -1.0f;
  bool sunSeen = false;
  float sunX = 0.0f, sunY = 0.0f;
  std::vector<std::uint8_t> with, without;
  int width = 0, height = 0;
  bool seen = false;
  // Each frame as it is presented: the flare's brightness, whether the sun
  // was seen, the game clock's frame time, and what the game last sent to
  // the virtual pad's motors (when one is attached).
  struct Step {
    float brightness;
    bool sunSeen;
    float seconds;
    VirtualRumble pad;
  };
  std::vector<Step> steps;
};
FlareSeen g_flare;
int g_pad = 0;

void WatchTheFlare(int frame) {
  CScreen2D* view = g_ViewScreens2D[0];
  if (view == nullptr) return;
  g_flare.steps.push_back({view->Flare.Brightness(), view->Flare.SunSeen(),
                           g_GameClock != nullptr ? g_GameClock->GetFrameTime() : 0.0f,
                           g_pad != 0 ? GetVirtualControllerRumble(g_pad) : VirtualRumble{}});
  if (frame == 40) {
    g_flare.brightness = view->Flare.Brightness();
    g_flare.sunSeen = view->Flare.SunSeen();
    g_flare.sunX = view->Flare.SunX();
    g_flare.sunY = view->Flare.SunY();
    ReadBackBuffer(&g_flare.with, &g_flare.width, &g_flare.height);
    view->Flare.SetEnabled(0);
  }
  if (frame == 41) ReadBackBuffer(&g_flare.without, &g_flare.width, &g_flare.height);
}

void FlareLastFrame() { g_flare.seen = true; }

// How much the pixels of a box of the given half size about (x, y) differ
// with the flare and without.
long BoxChange(float x, float y, int half) {
  long change = 0;
  for (int py = static_cast<int>(y) - half; py <= static_cast<int>(y) + half; ++py)
    for (int px = static_cast<int>(x) - half; px <= static_cast<int>(x) + half; ++px) {
      if (px < 0 || py < 0 || px >= g_flare.width || py >= g_flare.height) continue;
      const std::size_t i = (static_cast<std::size_t>(py) * g_flare.width + px) * 3;
      for (int c = 0; c < 3; ++c) change += std::labs(static_cast<long>(g_flare.with[i + c]) - g_flare.without[i + c]);
    }
  return change;
}

// How many pixels of that box changed visibly (more than 24 over the three
// channels): the camera following the soldier's sway moves the picture a
// little from one frame to the next, a glow changes it visibly.
int VisiblyChanged(float x, float y, int half) {
  int changed = 0;
  for (int py = static_cast<int>(y) - half; py <= static_cast<int>(y) + half; ++py)
    for (int px = static_cast<int>(x) - half; px <= static_cast<int>(x) + half; ++px) {
      if (px < 0 || py < 0 || px >= g_flare.width || py >= g_flare.height) continue;
      const std::size_t i = (static_cast<std::size_t>(py) * g_flare.width + px) * 3;
      long d = 0;
      for (int c = 0; c < 3; ++c) d += std::labs(static_cast<long>(g_flare.with[i + c]) - g_flare.without[i + c]);
      if (d > 24) ++changed;
    }
  return changed;
}

class LensFlareRun : public GameStart {
 protected:
  void TearDown() override {
    if (g_pad != 0) DetachVirtualController(g_pad);
    g_pad = 0;
    GameStart::TearDown();
  }
  void Run(const char* hour) {
    g_flare = FlareSeen{};
    std::string error;
    ASSERT_TRUE(SetLevelRunOptions(hour, nullptr, &error)) << error;
    SetEveryFrameHook(WatchTheFlare);
    RunScripted("-d Units.loa", "", 44, 33, &FlareLastFrame);
    SetEveryFrameHook(nullptr);
    ClearLevelRunOptions();
    ASSERT_TRUE(g_flare.seen);
  }
};

TEST_F(LensFlareRun, TheLowSunAheadFlaresAlongTheLineThroughTheViewsCentre) {
  Run("7");
  ASSERT_TRUE(g_flare.sunSeen) << "the sun stands in the view, nothing before it";
  EXPECT_GT(g_flare.brightness, 0.3f);
  ASSERT_EQ(g_flare.with.size(), g_flare.without.size());
  ASSERT_FALSE(g_flare.with.empty());
  // The big glow at the sun and a small one past the centre; far off the
  // line (the corner farthest from the line through the sun and the centre)
  // nothing changes.
  const float cx = g_flare.width * 0.5f, cy = g_flare.height * 0.5f;
  EXPECT_GT(BoxChange(g_flare.sunX, g_flare.sunY, 20), 20 * 20 * 3);
  const float t = CLensFlare::GlowPlace(3);
  EXPECT_GT(BoxChange(g_flare.sunX + (cx - g_flare.sunX) * t, g_flare.sunY + (cy - g_flare.sunY) * t, 4), 9 * 3 * 10);
  const float dx = cx - g_flare.sunX, dy = cy - g_flare.sunY;
  float farX = 20.0f, farY = 20.0f, farthest = -1.0f;
  for (float x : {20.0f, g_flare.width - 20.0f})
    for (float y : {20.0f, g_flare.height - 20.0f}) {
      const float off = std::fabs(dx * (y - g_flare.sunY) - dy * (x - g_flare.sunX));
      if (off > farthest) {
        farthest = off;
        farX = x;
        farY = y;
      }
    }
  EXPECT_EQ(VisiblyChanged(farX, farY, 10), 0) << "sun at " << g_flare.sunX << ", " << g_flare.sunY;
}

TEST_F(LensFlareRun, TheFlareBrightensByTwiceTheFrameTimeOnceAFrame) {
  Run("7");
  // Every frame in which the sun stays seen and the flare is still short of
  // the sky's limit: one step of twice the frame time, not more.
  int rising = 0;
  for (std::size_t k = 1; k < g_flare.steps.size(); ++k) {
    const FlareSeen::Step& before = g_flare.steps[k - 1];
    const FlareSeen::Step& now = g_flare.steps[k];
    if (!before.sunSeen || !now.sunSeen || !(before.brightness > 0.0f) || !(now.brightness < 0.3f)) continue;
    ++rising;
    EXPECT_NEAR(now.brightness - before.brightness, 2.0f * now.seconds * CLensFlare::kRate, 1e-4f) << "frame " << k;
  }
  EXPECT_GE(rising, 2) << "the flare rises over several frames";
}

TEST_F(LensFlareRun, AtNoonTheSunIsOverheadAndThereIsNoFlare) {
  g_pad = AttachVirtualController();
  ASSERT_NE(g_pad, 0);
  Run("12");
  EXPECT_FALSE(g_flare.sunSeen);
  EXPECT_FLOAT_EQ(g_flare.brightness, 0.0f);
  for (const FlareSeen::Step& step : g_flare.steps) EXPECT_EQ(step.pad.calls, 0) << "no glare shakes the pad";
}

// The glare pattern drives the heavy motor near its full strength as it
// starts (its left magnitude is the table's largest; it then fades over two
// seconds), once: it is not started again while the sun stays in view.
TEST_F(LensFlareRun, TheSunComingIntoViewShakesThePlayersPadOnce) {
  ASSERT_EQ(RumbleTable[17].magnitudes & 0xFFFF, 32767u) << "the glare pattern drives the heavy motor fully";
  g_pad = AttachVirtualController();
  ASSERT_NE(g_pad, 0);
  Run("7");
  const std::vector<FlareSeen::Step>& steps = g_flare.steps;
  std::size_t first = 0;
  while (first < steps.size() && !steps[first].sunSeen) ++first;
  ASSERT_LT(first, steps.size()) << "the sun comes into the view";
  // (The level starts with the sun unseen: it may come into view in the
  // first frame drawn.)
  for (std::size_t k = 0; k < first; ++k) EXPECT_EQ(steps[k].pad.calls, 0) << "still before the sun, frame " << k;
  // The input's next poll (the next frame) plays it.
  ASSERT_LT(first + 11, steps.size());
  EXPECT_GT(steps[first + 1].pad.calls, 0);
  EXPECT_GT(steps[first + 1].pad.low, 60000) << "the glare's heavy motor, near full as it starts";
  for (std::size_t k = first; k <= first + 11; ++k) ASSERT_TRUE(steps[k].sunSeen) << "frame " << k;
  EXPECT_LT(steps[first + 11].pad.low, steps[first + 1].pad.low) << "it fades, not started again each frame";
}

}  // namespace
