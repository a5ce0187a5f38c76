// Slot 515 on the input of a game window (fake clock and sleep): the
// message screen waits for a key that arrives during the wait, or for the
// value's ms; a text id that names no text shows nothing and does not wait.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "control/input/input_window_fixture.h"
#include "foundation/text/locale_table.h"
#include "platform/win32/clocks.h"
#include "platform/win32/event_injection.h"
#include "shell/mission/mission_fixture.h"
#include "shell/script/script_function_table.h"

namespace {

constexpr std::uint32_t kText = 0x51A7E001u;

class MessageScreenSlot : public InputWindowTest {
 protected:
  void SetUp() override {
    InputWindowTest::SetUp();
    folder_ = std::make_unique<mission_test::ScratchFolder>("message_screen");
    strings_ = std::make_unique<mission_test::TestStrings>(
        std::vector<std::pair<std::uint32_t, std::string>>{{kText, "Reinforcements are coming"}});
    ASSERT_NE(g_Locale, nullptr);
    ASSERT_NE(g_Locale->GetString(kText), nullptr);
    s_window = window_;
    s_keyAfterMs = 0;
    s_slept = 0;
    SetSleepHook(SleepAndMaybePress, nullptr);
  }
  void TearDown() override {
    strings_.reset();
    folder_.reset();
    InputWindowTest::TearDown();
  }
  // Advances the fake time; once `s_keyAfterMs` of sleep have passed a key
  // goes down (0: never).
  static void SleepAndMaybePress(DWORD ms, void*) {
    Advance(ms);
    const unsigned before = s_slept;
    s_slept += ms;
    if (s_keyAfterMs != 0 && before < s_keyAfterMs && s_slept >= s_keyAfterMs) Win32InjectKey(s_window, "Space", true);
  }
  static HWND s_window;
  static unsigned s_keyAfterMs;
  static unsigned s_slept;
  std::unique_ptr<mission_test::ScratchFolder> folder_;
  std::unique_ptr<mission_test::TestStrings> strings_;
};

HWND MessageScreenSlot::s_window = nullptr;
unsigned MessageScreenSlot::s_keyAfterMs = 0;
unsigned MessageScreenSlot::s_slept = 0;

TEST_F(MessageScreenSlot, WaitsForAKeyPressedDuringTheWait) {
  s_keyAfterMs = 200;
  g_ScriptFunctionTable.MessageScreenShow(kText, 0);
  EXPECT_GE(s_slept, 200u) << "the wait lasted until the key";
  EXPECT_LT(s_slept, 400u) << "and ended with it";
}

TEST_F(MessageScreenSlot, TheValueLimitsTheWait) {
  const unsigned start = NowMs();
  g_ScriptFunctionTable.MessageScreenShow(kText, 300);
  EXPECT_GE(NowMs() - start, 300u);
  EXPECT_LT(NowMs() - start, 400u);
}

TEST_F(MessageScreenSlot, AnUnknownTextShowsNothingAndDoesNotWait) {
  const unsigned start = NowMs();
  g_ScriptFunctionTable.MessageScreenShow(0x12345678u, 5000);
  EXPECT_EQ(NowMs(), start);
  CLocale* strings = g_Locale;
  g_Locale = nullptr;
  g_ScriptFunctionTable.MessageScreenShow(kText, 5000);
  g_Locale = strings;
  EXPECT_EQ(NowMs(), start);
}

}  // namespace
