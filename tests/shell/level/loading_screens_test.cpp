// Full-screen pictures and the loading bar: the fade's alphas and the number
// of draws read back from the device's call log, the waits through the sleep
// hook, the scratch heap's mark, and the pulse.
#include "shell/level/loading_screens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory/linear_buffer.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/win32/clocks.h"
#include "render/2d/font.h"
#include "render/device/render.h"
#include "shell/level/level_root_fixture.h"
#include "shell/program/game_objects.h"
#include "shell/program/global_heap.h"
#include "sound/sound_manager.h"

namespace {

std::vector<DWORD> g_sleeps;

class LoadingScreens : public LevelStart {
 protected:
  void SetUp() override {
    LevelStart::SetUp();
    ASSERT_EQ(Start(""), 1);
    g_sleeps.clear();
    SetSleepHook([](DWORD ms, void*) { g_sleeps.push_back(ms); }, nullptr);
  }
  void TearDown() override {
    SetSleepHook(nullptr, nullptr);
    LevelStart::TearDown();
  }
  // The alpha of each present's first picture draw (-1 when it drew none).
  static std::vector<int> AlphasByPresent(IDirect3DDevice8* device) {
    std::vector<int> alphas;
    int current = -1;
    for (const D3D8Call& call : D3D8TestCalls(device)) {
      if (call.method == "Present") {
        alphas.push_back(current);
        current = -1;
      } else if (call.method == "DrawPrimitiveUP" && current < 0 && call.data.size() >= 20) {
        std::uint32_t colour;
        std::memcpy(&colour, call.data.data() + 16, 4);  // the first vertex's diffuse colour
        current = static_cast<int>(colour >> 24);
      }
    }
    return alphas;
  }
};

TEST_F(LoadingScreens, AFadeDrawsTheSquareOfTheRampOnBothBuffers) {
  IDirect3DDevice8* device = g_Render->GetDevice();
  const std::uint32_t used = g_GlobalHeap->GetUsed();
  D3D8TestRecordCalls(device, true);
  ShowFullScreenImage("DefLoad.bmp", 250, true, true);
  const std::vector<int> alphas = AlphasByPresent(device);
  D3D8TestRecordCalls(device, false);
  ASSERT_EQ(alphas.size(), 2u * 401u);
  for (int k = 0; k <= 400; ++k) {
    const float a = static_cast<float>(k) * 0.0025f;
    const int expected = static_cast<int>(a * a * 255.0f);
    EXPECT_EQ(alphas[2 * k], expected) << k;
    EXPECT_EQ(alphas[2 * k + 1], expected) << k;
  }
  EXPECT_EQ(g_sleeps, (std::vector<DWORD>{250}));
  EXPECT_EQ(g_GlobalHeap->GetUsed(), used);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(LoadingScreens, WithoutAFadeThePictureIsDrawn400TimesAndTwentyMoreUnlessKept) {
  const struct {
    bool keep;
    int presents;
  } cases[] = {{true, 2 * 400}, {false, 2 * 420}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keep);
    const int before = LoadingScreenPresents();
    ShowFullScreenImage("DefLoad.bmp", 0, false, c.keep);
    EXPECT_EQ(LoadingScreenPresents() - before, c.presents);
  }
}

TEST_F(LoadingScreens, TheLoadingScreenIsTheDefaultPictureOnBothBuffers) {
  IDirect3DDevice8* device = g_Render->GetDevice();
  D3D8TestRecordCalls(device, true);
  ShowLoadingScreen(nullptr);
  const std::vector<int> alphas = AlphasByPresent(device);
  D3D8TestRecordCalls(device, false);
  EXPECT_EQ(alphas, (std::vector<int>{255, 255}));
  EXPECT_TRUE(boxes_.empty());
}

// The bar at 85% of the height, 40% of the width wide and centred: its
// trough is dark, filled from the left with the light colour up to the
// fraction done (read back from the device, inside the bar's rows).
TEST_F(LoadingScreens, TheProgressBarIsATroughFilledToTheFractionDone) {
  IDirect3DDevice8* device = g_Render->GetDevice();
  const int width = static_cast<int>(g_Render->GetModeWidth()), height = static_cast<int>(g_Render->GetModeHeight());
  const int barWidth = width * 40 / 100, left = (width - barWidth) / 2, middle = height * 85 / 100 + 6;
  const struct {
    int step, total;
  } cases[] = {{1, 4}, {3, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    LoadingProgress("test", c.step, c.total);
    const int edge = left + barWidth * c.step / c.total;
    EXPECT_EQ(D3D8TestReadPixel(device, edge - 4, middle) & 0xFFFFFFu, 0xC0C0A0u) << "done";
    EXPECT_EQ(D3D8TestReadPixel(device, edge + 4, middle) & 0xFFFFFFu, 0x202020u) << "still to do";
  }
  ResetLoadingProgress();
}

// A message longer than the screen is wide stays inside its box (15% to 85%
// of the width): its lines are broken there, so the text runs on downwards
// over more than one line and nothing of it lies left or right of the box.
TEST_F(LoadingScreens, AMessageScreensTextIsBrokenIntoLinesInsideItsBox) {
  ASSERT_NE(g_LargeFont, nullptr);
  IDirect3DDevice8* device = g_Render->GetDevice();
  const int width = static_cast<int>(g_Render->GetModeWidth()), height = static_cast<int>(g_Render->GetModeHeight());
  std::string text;
  for (int i = 0; i < 6; ++i) text += "Hold the bridge until the armour arrives from the north. ";
  ShowMessageScreen(text.c_str(), 0xFF000000u);
  // The upper half of the screen: the text's lines, clear of the prompt near the bottom.
  const int top = 0, bottom = height / 2, left = width * 15 / 100, right = width * 85 / 100;
  const std::vector<D3DCOLOR> pixels = D3D8TestReadPixels(device, 0, top, width, bottom - top);
  int outside = 0, firstLit = -1, lastLit = -1;
  for (int y = 0; y < bottom - top; ++y)
    for (int x = 0; x < width; ++x) {
      if ((pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFFu) == 0) continue;
      if (x < left - 1 || x > right + 1) {
        ++outside;
      } else {
        if (firstLit < 0) firstLit = y;
        lastLit = y;
      }
    }
  EXPECT_EQ(outside, 0) << "lit pixels left or right of the box";
  ASSERT_GE(firstLit, 0) << "the text is drawn";
  // More than three lines' steps from the top of the first to the bottom of the last.
  EXPECT_GT(lastLit - firstLit, static_cast<int>(3 * g_LargeFont->GetLineHeight() * 0.75f)) << "over several lines";
}

// The picture shown on leaving the front end: the music stops before it
// comes up, and it fades in and stays for a second.
TEST_F(LoadingScreens, ThePromoPictureStopsTheMusicAndFadesIn) {
  ASSERT_NE(g_SoundManager, nullptr);
  ASSERT_TRUE(g_SoundManager->LoadCache("DEMO.sch"));
  ASSERT_TRUE(g_SoundManager->MusicPlayLooping(g_SoundManager->FindSample("River")));
  ASSERT_TRUE(g_SoundManager->GetChannel(kMusicChannel).Has(SCF_PLAYING));
  const int before = LoadingScreenPresents();
  ShowPromoPicture();
  EXPECT_FALSE(g_SoundManager->GetChannel(kMusicChannel).Has(SCF_PLAYING)) << "the music";
  EXPECT_EQ(LoadingScreenPresents() - before, 2 * 401) << "faded in and kept";
  EXPECT_EQ(g_sleeps, (std::vector<DWORD>{1000}));
}

TEST_F(LoadingScreens, TheProgressPulseFallsEvery300Milliseconds) {
  const struct {
    std::uint32_t ms;
    float pulse;
  } cases[] = {{0, 2.0f}, {150, 1.0f}, {299, 2.0f - 299 * 0.006666667f}, {300, 2.0f}, {1050, 1.0f}};
  for (const auto& c : cases) EXPECT_NEAR(LoadingPulse(c.ms), c.pulse, 1e-5f) << c.ms;
}

}  // namespace
