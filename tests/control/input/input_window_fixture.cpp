/*
 * Runs the input code against a test window on simulated time. Open installs the clock and sleep
 * hooks, then builds the window, timers and input object; Close takes them down. In between, a
 * frame is BeginFrame, the test's checks, then EndFrame. One nanosecond counter feeds the clock
 * hook, and both frame steps and sleeps move it on.
 */
#include "control/input/input_window_fixture.h"

#include <algorithm>
#include <cmath>

#include "platform/dinput8/dinput8_test_hooks.h"
#include "platform/dinput8/virtual_controller.h"
#include "platform/win32/clocks.h"
#include "platform/win32/event_injection.h"
#include "platform/win32/window.h"

namespace {

// Never reset by Open or Close, so time carries on from one test to the next; compare differences,
// not absolute values.
LONGLONG gNowNs = 1000000000LL;

LRESULT GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message >= 0x0100 && message <= 0x0108) || (message >= 0x0200 && message <= 0x0209)) {
    // Code 255 is dropped here yet still counts as handled, so DefWindowProcA does not see it.
    if (wParam != 255) HandleInputMessage(message, wParam, lParam);
    return 0;
  }
  if (message == WM_ACTIVATE) {
    SetInputActive(wParam != 0);
    return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void InputWindow::Open() {
  // A window class stays registered for the whole process, and registering the name again would
  // fail in the second test's Open.
  static bool registered = false;
  if (!registered) {
    WNDCLASSA cls{};
    cls.lpfnWndProc = &GameWindowProc;
    cls.lpszClassName = "InputFixtureWindow";
    ASSERT_NE(RegisterClassA(&cls), 0);
    registered = true;
  }
  SetFakeClock([](void*) { return gNowNs; }, nullptr);
  SetSleepHook([](DWORD ms, void*) { Advance(ms); }, nullptr);
  window_ = CreateWindowExA(0, "InputFixtureWindow", "game", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr,
                            nullptr);
  ASSERT_NE(window_, nullptr);
  Win32ResetInjectedModifiers();
  gameClock_ = std::make_unique<CTimer>();
  realClock_ = std::make_unique<CTimer>();
  ASSERT_TRUE(InitInput(nullptr, window_));
  g_Input->SetClocks(gameClock_.get(), realClock_.get());
  g_Input->SetHalfAxisThresholds(0.3f, 0.0f, 0.0f, 0.0f);
  SetInputActive(true);
  Pump();
}

void InputWindow::Close() {
  ShutdownInput();
  DetachAllVirtualControllers();
  DInputClearFailures();
  DestroyWindow(window_);
  Pump();
  SetSleepHook(nullptr, nullptr);
  SetFakeClock(nullptr, nullptr);
}

void InputWindow::Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

void InputWindow::BeginFrame(unsigned ms) {
  Pump();
  Advance(ms);
  gameClock_->Update();
  realClock_->Update();
  UpdateInput();
}

void InputWindow::EndFrame() { AdvanceKeyStates(); }

void InputWindow::Advance(unsigned ms) { gNowNs += static_cast<LONGLONG>(ms) * 1000000LL; }

unsigned InputWindow::NowMs() { return static_cast<unsigned>(gNowNs / 1000000LL); }

InputWindow::PadMotors InputWindow::PadMotorsOfForce(long force) {
  // The sign is dropped. Sizes between 5000 and 5050 are capped at full light strength: 5025 gives
  // 1.005, held to 65535.
  const double size = std::fabs(static_cast<double>(force));
  auto strength = [](double part) { return static_cast<std::uint16_t>(std::lround(std::min(part, 1.0) * 65535.0)); };
  if (size >= 5050.0) return PadMotors{strength((size - 5050.0) / 4950.0), 0};
  return PadMotors{0, strength(size / 5000.0)};
}

InputWindow::PadMotors InputWindow::PadMotorsOf(std::int16_t left, std::int16_t right) {
  // A nonzero left hides right entirely. For example, left 16384 gives 2500 + 5050 = 7550, so low
  // is 2500 / 4950 of 65535, or 33098.
  const long force = left != 0 ? static_cast<long>(left / 32768.0f * 5000.0f) + (left > 0 ? 5050 : -5050)
                               : static_cast<long>(right / 32768.0f * 5000.0f);
  return PadMotorsOfForce(std::clamp(force, -10000L, 10000L));
}

InputWindow::PadMotors InputWindow::PadMotorsNow(int pad) {
  const VirtualRumble r = GetVirtualControllerRumble(pad);
  return PadMotors{r.low, r.high};
}

void PrintTo(const InputWindow::PadMotors& motors, std::ostream* out) {
  *out << "{low " << motors.low << ", high " << motors.high << "}";
}
