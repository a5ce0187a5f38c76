// Start-up through the launch dialog, answered by scripted clicks: OK starts
// the game with the stored choices, Settings changes them, Cancel ends the
// start-up without a message.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/dialog.h"
#include "render/device/render.h"
#include "shell/frame/frame_screenshot.h"
#include "shell/program/device_dialogs.h"
#include "shell/program/game_objects.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/startup_trace.h"

namespace {

class LaunchDialogStart : public GameStart {
 protected:
  void TearDown() override {
    ClearDialogActions();
    GameStart::TearDown();
  }
  static void Answer(const char* script) {
    std::vector<DialogAction> actions;
    std::string error;
    ASSERT_TRUE(ParseDialogScript(script, &actions, &error)) << error;
    QueueDialogActions(actions);
  }
};

TEST_F(LaunchDialogStart, OkStartsTheGameWithTheDefaultsAndStoresThem) {
  Answer("106 click 1\n");
  ASSERT_EQ(Start(), 1);
  EXPECT_EQ(Count(TracedSteps(), "select device: launch dialog"), 1);
  EXPECT_EQ(PendingDialogActions(), 0u);
  EXPECT_EQ(g_Render->GetModeWidth(), 800u);
  EXPECT_EQ(g_Render->GetModeHeight(), 600u);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(LaunchDialogStart, SettingsChosenInTheDialogAreUsedAndKeptForTheNextStart) {
  // The 640 x 480 mode is the first 4:3 entry of the chosen depth.
  Answer("106 click 1029\n108 choose 1020 0\n108 click 1040\n106 click 1\n");
  ASSERT_EQ(Start(), 1);
  EXPECT_EQ(g_Render->GetModeWidth(), 640u);
  EXPECT_EQ(g_Render->GetModeHeight(), 480u);
  Stop();
  // The next start without a dialog takes the stored choice.
  ASSERT_EQ(Start(), 1);
  EXPECT_EQ(g_Render->GetModeWidth(), 640u);
  EXPECT_TRUE(boxes_.empty());
}

// The settings offer the Direct3D stand-in's modes, whatever the display:
// the usual 4:3 sizes up to the desktop's height at 16 and at 32 bits.
TEST_F(LaunchDialogStart, TheSettingsOfferTheFourByThreeModesAtEachColourDepth) {
  struct Seen {
    std::vector<std::string> depths, sizes;
  } seen;
  SetDialogFrameHook(
      [](HWND d, int, void* c) {
        if (Win32DialogResourceId(d) != device_dialog::kSettingsDialog) return;
        auto* s = static_cast<Seen*>(c);
        for (auto [id, out] : {std::pair{device_dialog::kColourDepthList, &s->depths},
                               std::pair{device_dialog::kResolutionList, &s->sizes}}) {
          out->clear();
          const LRESULT n = SendDlgItemMessageA(d, id, CB_GETCOUNT, 0, 0);
          for (LRESULT i = 0; i < n; ++i) {
            char text[128] = {};
            SendDlgItemMessageA(d, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out->emplace_back(text);
          }
        }
      },
      &seen);
  // 16 bits, then the second size listed.
  Answer("106 click 1029\n108 choose 1029 0\n108 choose 1020 1\n108 click 1040\n106 click 1\n");
  const int started = Start();
  SetDialogFrameHook(nullptr, nullptr);
  ASSERT_EQ(started, 1);
  EXPECT_EQ(seen.depths, (std::vector<std::string>{"16 bit colour", "32 bit colour"}));
  ASSERT_GE(seen.sizes.size(), 3u);
  for (std::size_t i = 0; i < seen.sizes.size(); ++i) {
    const char* size[] = {"640x480, RGB:16", "800x600, RGB:16", "1024x768, RGB:16", "1152x864, RGB:16",
                          "1280x960, RGB:16", "1400x1050, RGB:16", "1600x1200, RGB:16"};
    ASSERT_LT(i, 7u);
    EXPECT_EQ(seen.sizes[i].rfind(size[i], 0), 0u) << seen.sizes[i];
  }
  EXPECT_EQ(g_Render->GetModeWidth(), 800u);
  EXPECT_EQ(g_Render->GetModeHeight(), 600u);
  EXPECT_EQ(g_Render->GetColourBits(), 16u);
  // The full-screen device's 16-bit back buffer reads back as a picture.
  g_Render->SetClearColour(0xFFFF0000u);
  g_Render->Clear(1);
  std::vector<std::uint8_t> rgb;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadBackBuffer(&rgb, &width, &height));
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  EXPECT_EQ(rgb[0], 0xFF);
  EXPECT_EQ(rgb[1], 0x00);
  EXPECT_EQ(rgb[2], 0x00);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(LaunchDialogStart, CancelEndsTheStartUpSilently) {
  Answer("106 click 2\n");
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(StartupCancelled, 1u);
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
