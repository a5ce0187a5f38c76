// The desktop's window switch during a run of the whole program on the units
// level, through the input script's focus lines: the full-screen device is
// lost while the game's window is in the background, no frame runs then, and
// when the window comes back the game's own reset runs once (the device is
// reset, the light table's lights sent again), after which the level draws
// lit as it was before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8_test_hooks.h"
#include "render/device/render.h"
#include "shell/frame/frame_screenshot.h"
#include "shell/frame/run_frame.h"
#include "shell/program/game_start_fixture.h"

namespace {

// What the frames showed and what reached the device, frame by frame.
struct SwitchSeen {
  std::vector<std::uint8_t> before, after;  // pictures before the switch and after the return
  int width = 0, height = 0;
  int resets = 0;               // device resets
  int lightsAfterReset = 0;     // lights set after the reset, before the frame's first clear
  int lightsOfAFrame = 0;       // the most lights another frame set before its first clear
  int resetFrame = -1;          // presented frames before the reset
  std::vector<int> presented;   // the frames' counts, in the order the hook saw them
  bool last = false;
};
SwitchSeen g_switchSeen;

constexpr int kBeforeFrame = 20;
constexpr int kAfterFrame = 36;

void WatchTheSwitch(int presented) {
  IDirect3DDevice8* device = g_Render != nullptr ? g_Render->GetDevice() : nullptr;
  if (device == nullptr) return;
  g_switchSeen.presented.push_back(presented);
  if (presented == kBeforeFrame) ReadBackBuffer(&g_switchSeen.before, &g_switchSeen.width, &g_switchSeen.height);
  if (presented == kAfterFrame) ReadBackBuffer(&g_switchSeen.after, &g_switchSeen.width, &g_switchSeen.height);
  if (presented > kBeforeFrame) {
    // The calls since the last frame's hook: the loop's device check before
    // this frame, and the frame's own drawing.
    bool reset = false, cleared = false;
    int lights = 0;
    for (const D3D8Call& call : D3D8TestCalls(device)) {
      if (call.method == "Reset") {
        reset = true;
        ++g_switchSeen.resets;
        g_switchSeen.resetFrame = presented;
      }
      if (call.method == "Clear") cleared = true;
      if (!cleared && call.method == "SetLight") ++lights;
    }
    if (reset)
      g_switchSeen.lightsAfterReset = lights;
    else if (lights > g_switchSeen.lightsOfAFrame)
      g_switchSeen.lightsOfAFrame = lights;
  }
  // Started again, and emptied, for the next frame.
  if (presented >= kBeforeFrame) D3D8TestRecordCalls(device, true);
}

void LastSwitchFrame() { g_switchSeen.last = true; }

// The mean of the picture's channels.
double Mean(const std::vector<std::uint8_t>& rgb) {
  double sum = 0.0;
  for (std::uint8_t v : rgb) sum += v;
  return rgb.empty() ? 0.0 : sum / static_cast<double>(rgb.size());
}

using FocusSwitchRun = GameStart;

TEST_F(FocusSwitchRun, TheFullScreenDeviceIsLostInTheBackgroundAndTheGameResetsItOnItsReturn) {
  g_switchSeen = SwitchSeen{};
  SetEveryFrameHook(WatchTheSwitch);
  // Script frame 1 is presented frame 0: the window goes to the background
  // after presented frame 28 and comes back ten script frames later.
  RunScripted("-d Units.loa", "30 focus lost\n40 focus gained\n", 40, 33, &LastSwitchFrame);
  SetEveryFrameHook(nullptr);
  ASSERT_TRUE(g_switchSeen.last) << "the run went on after the return";

  EXPECT_EQ(g_switchSeen.resets, 1);
  // The reset ran in the loop's device check before the first frame after
  // the return (the frame the switch began in drew on the lost device).
  EXPECT_GE(g_switchSeen.resetFrame, 28);
  EXPECT_LE(g_switchSeen.resetFrame, 30);
  // The frame sets some lights of its own (the sky's) before it draws; the
  // reset sent the light table's again before them.
  EXPECT_GT(g_switchSeen.lightsAfterReset, g_switchSeen.lightsOfAFrame) << "the light table sent its lights again";
  // No frame ran while the window was in the background: the counts go on
  // one by one.
  for (std::size_t i = 1; i < g_switchSeen.presented.size(); ++i)
    EXPECT_EQ(g_switchSeen.presented[i], g_switchSeen.presented[i - 1] + 1) << i;

  // The level draws lit after the return as before the switch (the squad
  // stands still; without its lights the level would be dark).
  ASSERT_FALSE(g_switchSeen.before.empty());
  ASSERT_EQ(g_switchSeen.before.size(), g_switchSeen.after.size());
  const double before = Mean(g_switchSeen.before), after = Mean(g_switchSeen.after);
  EXPECT_GT(before, 20.0);
  EXPECT_NEAR(after, before, before * 0.05);
}

}  // namespace
