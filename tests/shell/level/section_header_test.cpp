// The mission's section header on a whole level start: a level whose strings
// hold "SECTIONHDR" shows the header while it loads and, once loaded, waits
// for a key with the prompt on a black band under the header; a level
// without one neither shows it nor waits.  The strings come in as one of the
// game's own layers (the program's "MPStrs.loc" is put aside for the test),
// the key through the window's messages while the level waits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/win32/clocks.h"
#include "platform/win32/event_injection.h"
#include "render/device/render.h"
#include "shell/level/level_root_fixture.h"
#include "shell/level/loading_screens.h"
#include "shell/program/shell_state.h"
#include "shell/program/startup_trace.h"
#include "make_strings/string_table.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kPromptText = 0x2A5CC3A8u;

// What the test saw while the level waited for its key.
struct Wait {
  int waits = 0;              // sleeps of the key wait (10 ms each)
  bool headerLit = false;     // light pixels in the header's rows
  bool bandBlack = false;     // the band's edge rows black across the screen
};
Wait g_wait;

bool Light(D3DCOLOR c) { return ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) > 0xC0; }

// The key wait sleeps 10 ms a turn: the first turn looks at the screen, then
// a key goes down, which ends the wait at its next turn.
void SleepDuringWait(DWORD ms, void*) {
  if (ms != 10 || g_Render == nullptr) return;
  if (g_wait.waits++ == 0) {
    IDirect3DDevice8* device = g_Render->GetDevice();
    const int width = static_cast<int>(g_Render->GetModeWidth()), height = static_cast<int>(g_Render->GetModeHeight());
    // The header's lines, in the upper third of the screen.
    for (D3DCOLOR c : D3D8TestReadPixels(device, 0, height / 8, width, height / 3 - height / 8))
      g_wait.headerLit |= Light(c);
    // The band: 6% of the height about 88% of it; its top and bottom rows hold no text.
    const int top = height * 88 / 100 - height * 6 / 100 / 2;
    bool black = true;
    for (int y : {top + 1, top + height * 6 / 100 - 2})
      for (D3DCOLOR c : D3D8TestReadPixels(device, 0, y, width, 1)) black &= (c & 0xFFFFFFu) == 0;
    g_wait.bandBlack = black;
  }
  Win32InjectKey(MainWindow, "Space", true);
}

fs::path FindLayer(const fs::path& root, const std::string& name) {
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().filename() == name) return entry.path();
  return {};
}

class SectionHeader : public LevelStart {
 protected:
  void SetUp() override {
    LevelStart::SetUp();
    layer_ = FindLayer(LevelTestRoot(), "MPStrs.loc");
    ASSERT_FALSE(layer_.empty());
    aside_ = layer_;
    aside_ += ".aside";
    fs::rename(layer_, aside_);
    g_wait = Wait{};
    SetSleepHook(SleepDuringWait, nullptr);
  }
  void TearDown() override {
    SetSleepHook(nullptr, nullptr);
    LevelStart::TearDown();
    fs::remove(layer_);
    fs::rename(aside_, layer_);
  }
  // The layer the game reads as "MPStrs.loc": the given named strings.
  void WriteLayer(const std::vector<SourceString>& strings) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(WriteLocBytes(strings, kGameStringSetValue, &bytes, &error)) << error;
    std::ofstream(layer_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static int PromptSteps() {
    int n = 0;
    for (const std::string& s : TracedSteps()) n += s == "level 31 key prompt" ? 1 : 0;
    return n;
  }
  fs::path layer_, aside_;
};

TEST_F(SectionHeader, ALevelWithAHeaderShowsItAndWaitsForAKeyUnderItAndOneWithoutDoesNot) {
  const struct {
    const char* name;
    bool header;
  } cases[] = {{"with a header", true}, {"without one", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SourceString> strings = {{kPromptText, "PRESSKEY", "Press any key"}};
    if (c.header)
      strings.insert(strings.end(), {{0x5EC70001u, "SECTIONHDR", "OPERATION HALBERD"},
                                     {0x5EC70002u, "SECTIONTEXT", "The valley"},
                                     {0x5EC70003u, "SECTIONTEXT2", "Before dawn"},
                                     {0x5EC70004u, "SECTIONDATE", "12 March"}});
    WriteLayer(strings);
    g_wait = Wait{};
    ASSERT_TRUE(StartLevel("Demo.loa"));
    EXPECT_EQ(PromptSteps(), c.header ? 1 : 0);
    EXPECT_EQ(g_wait.waits > 0, c.header) << "the level waits for a key only after a header";
    EXPECT_EQ(g_wait.headerLit, c.header) << "the header is on the screen during the wait";
    EXPECT_EQ(g_wait.bandBlack, c.header) << "the prompt's band";
    EXPECT_EQ(PressKeyPending, 0u) << "the level start takes the key word";
    Stop();
  }
}

}  // namespace
