#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/clocks.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/local_time.h"
#include "platform/win32/message_box.h"

namespace {

TEST(Clocks, CounterIsMonotonicAndMillisecondsFollowIt) {
  LARGE_INTEGER f{}, a{}, b{};
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 1000000000LL);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  Sleep(2);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  // At 1,000,000,000 counts a second one count is a nanosecond, so a 2 ms sleep is at least
  // 2,000,000 counts. There is no upper bound because a sleep may run long.
  EXPECT_GE(b.QuadPart - a.QuadPart, 2000000LL);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(Clocks, FakeClockDrivesBothReadings) {
  // Static, so that the lambda below can read it without a capture.
  static LONGLONG now = 5000000000LL;
  SetFakeClock([](void*) -> LONGLONG { return now; }, nullptr);
  LARGE_INTEGER c{};
  QueryPerformanceCounter(&c);
  EXPECT_EQ(c.QuadPart, 5000000000LL);
  EXPECT_EQ(timeGetTime(), 5000u);
  now += 1500000;
  // 5,001,500,000 ns is 5001.5 ms, and the part of a millisecond is dropped.
  EXPECT_EQ(timeGetTime(), 5001u);
  SetFakeClock(nullptr, nullptr);
}

TEST(LocalTime, FieldsAreInRange) {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  EXPECT_GE(t.wYear, 2000);
  EXPECT_GE(t.wMonth, 1);
  EXPECT_LE(t.wMonth, 12);
  EXPECT_GE(t.wDay, 1);
  EXPECT_LE(t.wDay, 31);
  // The fields are unsigned, so hours and milliseconds need only an upper bound.
  EXPECT_LE(t.wHour, 23);
  EXPECT_LE(t.wMilliseconds, 999);
}

TEST(MessageBoxes, DefaultsLetTheProgramGoOnAndBoxesAreEchoed) {
  struct Case {
    UINT type;
    int answer;
  };
  // The default is not simply the first button: abort/retry/ignore answers ignore, and
  // retry/cancel answers cancel, which lets a caller that loops on retry get out.
  const Case cases[] = {{MB_OK, IDOK},        {MB_OKCANCEL, IDOK},  {MB_ABORTRETRYIGNORE, IDIGNORE},
                        {MB_YESNO, IDYES},    {MB_YESNOCANCEL, IDYES}, {MB_RETRYCANCEL, IDCANCEL}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    // The icon flag shares the type argument with the button set and must not change the answer.
    EXPECT_EQ(MessageBoxA(nullptr, "body", "Caption", c.type | MB_ICONEXCLAMATION), c.answer);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[message box] Caption: body\n");
  }
}

TEST(MessageBoxes, HookAnswersAndSeesTheBox) {
  struct Seen {
    std::string text;
    HWND owner = nullptr;
  } seen;
  SetMessageBoxEcho(false);
  SetMessageBoxHook(
      [](HWND owner, const char* text, const char*, UINT, void* ctx) {
        auto* s = static_cast<Seen*>(ctx);
        s->text = text;
        s->owner = owner;
        return IDABORT;
      },
      &seen);
  HWND window = reinterpret_cast<HWND>(0x1234);
  SetActiveWindowForBoxes(window);
  EXPECT_EQ(GetActiveWindow(), window);
  // Without the hook this type answers IDIGNORE, so IDABORT can only have come from the hook.
  EXPECT_EQ(MessageBoxA(GetActiveWindow(), "hello", "c", MB_ABORTRETRYIGNORE), IDABORT);
  EXPECT_EQ(seen.text, "hello");
  EXPECT_EQ(seen.owner, window);
  SetActiveWindowForBoxes(nullptr);
  SetMessageBoxHook(nullptr, nullptr);
  SetMessageBoxEcho(true);
}

// With a display each box goes up as a dialog of its type's buttons and is
// still printed; the button pressed is the answer, and a box closed another
// way answers the default.  (The test's display stands for SDL's.)
TEST(MessageBoxes, OnADisplayTheBoxIsADialogAndThePressedButtonAnswers) {
  struct Case {
    UINT type;
    std::vector<std::string> buttons;  // text, then "enter" or "escape" marks
    int press;
    int answer;
  };
  // The press is an index into the buttons: 1 on abort/retry/ignore is Retry, hence IDRETRY.
  const Case cases[] = {
      {MB_OK, {"OK enter escape"}, 0, IDOK},
      {MB_OKCANCEL, {"OK enter", "Cancel escape"}, 1, IDCANCEL},
      {MB_ABORTRETRYIGNORE, {"Abort enter", "Retry", "Ignore"}, 1, IDRETRY},
      {MB_YESNOCANCEL, {"Yes enter", "No", "Cancel escape"}, 2, IDCANCEL},
      {MB_YESNO, {"Yes enter", "No"}, 1, IDNO},
      {MB_RETRYCANCEL, {"Retry enter", "Cancel escape"}, 0, IDRETRY},
      {MB_YESNO, {"Yes enter", "No"}, -1, IDYES},  // closed by the window manager
  };
  struct Shown {
    int press = 0;
    int boxes = 0;
    std::string text, caption;
    std::vector<std::string> buttons;
  } shown;
  SetMessageBoxDisplay(
      [](HWND, const char* text, const char* caption, UINT, const std::vector<MessageBoxButton>& buttons, void* c) {
        auto* s = static_cast<Shown*>(c);
        ++s->boxes;
        s->text = text;
        s->caption = caption;
        // One Shown serves all the cases, so the buttons of the box before must go first.
        s->buttons.clear();
        for (const MessageBoxButton& b : buttons)
          s->buttons.push_back(std::string(b.text) + (b.enter ? " enter" : "") + (b.escape ? " escape" : ""));
        return s->press;
      },
      &shown);
  for (const Case& c : cases) {
    shown.press = c.press;
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Couldn't open catalog.dat", "Error", c.type | MB_ICONHAND), c.answer) << c.type;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[message box] Error: Couldn't open catalog.dat\n");
    EXPECT_EQ(shown.buttons, c.buttons) << c.type;
    EXPECT_EQ(shown.text, "Couldn't open catalog.dat");
    EXPECT_EQ(shown.caption, "Error");
  }
  EXPECT_EQ(shown.boxes, 7);
  // A test's hook still answers first, and nothing goes up.
  SetMessageBoxHook([](HWND, const char*, const char*, UINT, void*) { return IDNO; }, nullptr);
  SetMessageBoxEcho(false);
  // The last case left press at -1, which would answer IDYES here, so IDNO shows that the hook was
  // asked.
  EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNO), IDNO);
  EXPECT_EQ(shown.boxes, 7);
  SetMessageBoxEcho(true);
  SetMessageBoxHook(nullptr, nullptr);
  SetMessageBoxDisplay(nullptr, nullptr);
}

TEST(DebugOutput, GoesToStderrOrTheHook) {
  testing::internal::CaptureStderr();
  OutputDebugStringA("line\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "line\n");
  static std::string got;
  SetDebugOutputHook([](const char* t, void*) { got += t; }, nullptr);
  OutputDebugStringA("a");
  OutputDebugStringA("b");
  SetDebugOutputHook(nullptr, nullptr);
  // Each string arrives by itself, in order and with nothing added between.
  EXPECT_EQ(got, "ab");
}

}  // namespace
