// The window procedure and the message loop, against scripted message
// queues, on a started game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control/input/input.h"
#include "platform/dinput8/dinput8_test_hooks.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/win32/clocks.h"
#include "platform/win32/cursor.h"
#include "platform/win32/event_injection.h"
#include "platform/win32/window.h"
#include "render/device/render.h"
#include "shell/program/cursor_control.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/main_window.h"
#include "shell/program/program_entry.h"
#include "shell/program/select_device.h"
#include "shell/program/shell_state.h"
#include "shell/program/startup_trace.h"

namespace {

// Runs every test on a started game whose start raised nothing in boxes_, so MainWindow and the
// input are ready before a message is sent. Tests drive the window procedure directly with
// SendMessageA, or let RunMessageLoop run with hooks standing in for the frame, the sleep and the
// wait. Those hooks keep a pointer to a record on the test's stack, so TearDown clears them before
// the base class takes the game down.
class WindowAndLoop : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    ASSERT_EQ(Start(), 1);
    ASSERT_TRUE(boxes_.empty());
  }
  void TearDown() override {
    SetLoopFrameHook(nullptr, nullptr);
    SetSleepHook(nullptr, nullptr);
    SetWaitMessageHook(nullptr, nullptr);
    GameStart::TearDown();
  }
};

// The system cursor's display count (negative: hidden), left as it was.
int DisplayCount() {
  // ShowCursor returns the count after its change, so adding one gives the count before it: from 0
  // the call returns -1 and the result is 0. The second call undoes the decrement.
  const int count = ShowCursor(FALSE) + 1;
  ShowCursor(TRUE);
  return count;
}

// Bits 16 to 23 of a key message's lParam carry the scan code, and codes from 256 up add the
// extended bit: 256 + 28 becomes scan code 28 with kKeyExtendedBit set.
LPARAM KeyCodeParam(int code) { return (static_cast<LPARAM>(code & 0xFF) << 16) | (code >= 256 ? kKeyExtendedBit : 0); }

TEST_F(WindowAndLoop, KeyAndMouseMessagesReachInputUnlessTheirWParamIs255) {
  struct Case {
    UINT message;
    int key;  // key code, or -1 - button for a mouse button
  } cases[] = {{WM_KEYDOWN, 30}, {WM_SYSKEYDOWN, 56}, {WM_KEYDOWN, 256 + 28}, {WM_LBUTTONDOWN, -1},
               {WM_RBUTTONDOWN, -2}, {WM_MBUTTONDOWN, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FlushInput();
    // Mouse entries map back to button indices: -1 gives 0, -2 gives 1 and -3 gives 2.
    auto down = [&] { return c.key >= 0 ? IsKeyDown(c.key) : IsMouseButtonDown(-1 - c.key); };
    // The ignored message goes first, while the key is still up; after the accepted one the key
    // would be down whatever 255 did.
    EXPECT_EQ(SendMessageA(MainWindow, c.message, 255, c.key >= 0 ? KeyCodeParam(c.key) : 0), 0);
    EXPECT_FALSE(down());
    EXPECT_EQ(SendMessageA(MainWindow, c.message, 'A', c.key >= 0 ? KeyCodeParam(c.key) : 0), 0);
    EXPECT_TRUE(down());
  }
}

TEST_F(WindowAndLoop, ActivationSetsTheActiveWordTellsInputAndAnswersOne) {
  ASSERT_NE(g_Input, nullptr);
  // Logging starts before the deactivation, so the two acquires counted below are the total for
  // both messages.
  DInputSetCallLog(true);
  EXPECT_EQ(SendMessageA(MainWindow, WM_ACTIVATE, WA_INACTIVE, 0), 1);
  EXPECT_EQ(WindowActive, 0u);
  EXPECT_FALSE(g_Input->IsActive());
  EXPECT_EQ(SendMessageA(MainWindow, WM_ACTIVATE, WA_ACTIVE, 0), 1);
  EXPECT_EQ(WindowActive, 1u);
  EXPECT_TRUE(g_Input->IsActive());
  // Active, then the re-acquire step: the mouse is acquired twice.
  const std::vector<std::string>& calls = DInputCallLog();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Mouse.Acquire"), 2);
  DInputSetCallLog(false);
}

TEST_F(WindowAndLoop, TheClipIsTheWindowRectangleInsetFourPixelsLeftRightAndBottom) {
  for (UINT message : {WM_MOVE, WM_SIZE, WM_SETFOCUS}) {
    SCOPED_TRACE(message);
    // Freeing the cursor first makes each message set the clip by itself; otherwise the clip left
    // by the previous pass would satisfy the checks.
    SendMessageA(MainWindow, WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(Win32CursorIsClipped());
    SendMessageA(MainWindow, message, 0, 0);
    RECT window{}, clip{};
    GetWindowRect(MainWindow, &window);
    ASSERT_TRUE(Win32CursorIsClipped());
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, window.left + 4);
    EXPECT_EQ(clip.right, window.right - 4);
    EXPECT_EQ(clip.bottom, window.bottom - 4);
    // The top edge has no inset, unlike the other three.
    EXPECT_EQ(clip.top, window.top);
  }
}

// The desktop's focus switch through the window system: the window losing
// the keyboard focus frees the cursor, getting it back clips it again.
TEST_F(WindowAndLoop, TheWindowSystemsFocusChangesFreeAndClipTheCursor) {
  ClipCursorToWindow();
  ASSERT_TRUE(Win32CursorIsClipped());
  MSG msg;
  ASSERT_TRUE(Win32InjectFocus(MainWindow, false));
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(WindowActive, 0u);
  EXPECT_FALSE(Win32CursorIsClipped());
  ASSERT_TRUE(Win32InjectFocus(MainWindow, true));
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(WindowActive, 1u);
  EXPECT_TRUE(Win32CursorIsClipped());
}

// Shared between a test and its hooks, which receive it as their void* context. The test sets the
// limits before the loop runs, the hooks count, and the test reads the totals afterwards. It must
// outlive the loop run.
struct LoopRecord {
  int frames = 0;
  int waits = 0;
  std::vector<DWORD> sleeps;
  int quitAfterFrames = 1;
  // Zero means the reset is never allowed, because the count compared with it is at least one
  // after the first sleep.
  int allowResetAfterSleeps = 0;
  IDirect3DDevice8* device = nullptr;
  bool clippedWhileLost = false;
};

void CountFrame(void* context) {
  auto* r = static_cast<LoopRecord*>(context);
  // The code 7 lets a test tell this quit from the 0 returned when a wait fails.
  if (++r->frames >= r->quitAfterFrames) PostQuitMessage(7);
}

BOOL CountWait(void* context) {
  ++static_cast<LoopRecord*>(context)->waits;
  // FALSE reports a failed wait, which ends the loop; without it an inactive window would have
  // nothing to stop it, as no frame runs to post the quit.
  return FALSE;
}

void RecordSleep(DWORD ms, void* context) {
  auto* r = static_cast<LoopRecord*>(context);
  r->sleeps.push_back(ms);
  // Once true this stays true, so a clip seen during any one sleep is still reported at the end.
  r->clippedWhileLost = r->clippedWhileLost || Win32CursorIsClipped();
  if (static_cast<int>(r->sleeps.size()) == r->allowResetAfterSleeps) D3D8TestAllowReset(r->device);
}

TEST_F(WindowAndLoop, AnInactiveWindowOnlyWaits) {
  LoopRecord r;
  SetLoopFrameHook(CountFrame, &r);
  SetWaitMessageHook(CountWait, &r);
  SendMessageA(MainWindow, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(r.waits, 1);
  EXPECT_EQ(r.frames, 0);
}

TEST_F(WindowAndLoop, TheQuitMessageEndsTheLoopWithItsCode) {
  LoopRecord r;
  r.quitAfterFrames = 3;
  SetLoopFrameHook(CountFrame, &r);
  EXPECT_EQ(RunMessageLoop(), 7);
  EXPECT_EQ(r.frames, 3);
  // The quit is already queued when the loop starts, so it returns 42 before running a frame and
  // the count stays at 3.
  PostQuitMessage(42);
  EXPECT_EQ(RunMessageLoop(), 42);
  EXPECT_EQ(r.frames, 3);
}

TEST_F(WindowAndLoop, ALostDeviceReleasesTheClipAndSleepsThenTheFrameRunsInTheGameStyle) {
  LoopRecord r;
  r.device = g_Render->GetDevice();
  // The device stays lost through the first 100 ms sleep and may be reset after the second, hence
  // exactly two sleeps and then one frame, which posts the quit.
  r.allowResetAfterSleeps = 2;
  SetLoopFrameHook(CountFrame, &r);
  SetSleepHook(RecordSleep, &r);
  // The window lost its style meanwhile, and the system cursor shows.
  SetWindowLongA(MainWindow, GWL_STYLE, static_cast<LONG>(kCreateWindowStyle | WS_VISIBLE));
  ShowGameCursor(1);
  ClipCursorToWindow();
  D3D8TestLoseDevice(r.device);
  EXPECT_EQ(RunMessageLoop(), 7);
  EXPECT_EQ(r.sleeps, (std::vector<DWORD>{100, 100}));
  EXPECT_FALSE(r.clippedWhileLost);
  EXPECT_EQ(r.frames, 1);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(MainWindow, GWL_STYLE)), kGameWindowStyle);
  EXPECT_EQ(CursorShown, 0u);
  EXPECT_LT(DisplayCount(), 0);
  // After the frame the clip is back.
  EXPECT_TRUE(Win32CursorIsClipped());
}

// The first frame shows the cursor again: a style check that ran on every
// pass would hide it before the second.
void ShowCursorInFirstFrame(void* context) {
  auto* r = static_cast<LoopRecord*>(context);
  // The test for zero must come before CountFrame, which raises the count.
  if (r->frames == 0) ShowGameCursor(1);
  CountFrame(context);
}

TEST_F(WindowAndLoop, TheStyleIsSetOnceAndTheFrameIsFollowedByTheInputStep) {
  LoopRecord r;
  r.quitAfterFrames = 2;
  SetLoopFrameHook(ShowCursorInFirstFrame, &r);
  SetWindowLongA(MainWindow, GWL_STYLE, static_cast<LONG>(kCreateWindowStyle | WS_VISIBLE));
  // The key goes down before the loop, so it counts as newly pressed until the input step after a
  // frame turns it into a held key.
  SendMessageA(MainWindow, WM_KEYDOWN, 'A', KeyCodeParam(30));
  EXPECT_TRUE(WasKeyPressed(30));
  EXPECT_EQ(RunMessageLoop(), 7);
  // The key pressed before the frames is held after them.
  EXPECT_TRUE(IsKeyDown(30));
  EXPECT_FALSE(WasKeyPressed(30));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(MainWindow, GWL_STYLE)), kGameWindowStyle);
  EXPECT_EQ(r.frames, 2);
  EXPECT_EQ(CursorShown, 1u);
  EXPECT_GE(DisplayCount(), 0);
}

TEST_F(WindowAndLoop, DestroyingTheWindowShutsTheGameDownOnceAndPostsQuitZero) {
  // The handle is copied first because it is needed again after Stop has destroyed the window.
  const HWND window = MainWindow;
  EXPECT_EQ(Stop(), 0);
  EXPECT_EQ(Count(TracedSteps(), "WM_DESTROY"), 1);
  EXPECT_EQ(Count(TracedSteps(), "-engine"), 1);
  // A second WM_DESTROY reaching the procedure runs nothing again.
  MainWindowProc(window, WM_DESTROY, 0, 0);
  EXPECT_EQ(Count(TracedSteps(), "WM_DESTROY"), 1);
  EXPECT_EQ(Count(TracedSteps(), "-engine"), 1);
  EXPECT_FALSE(Win32CursorIsClipped());
}

}  // namespace
