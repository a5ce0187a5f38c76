// A game window whose procedure feeds key and mouse messages and activation
// to the program's input object, as the shell's window procedure does, on
// SDL's offscreen driver; fake clocks and a fake sleep make every wait
// bounded.  Tests push real SDL events (event_injection.h, virtual pads) and
// run frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>

#include "control/input/input.h"
#include "foundation/time/timer.h"
#include "platform/win32/win_types.h"

// The window, clocks and input object, usable beside another fixture:
// Open in its SetUp, Close in its TearDown.
class InputWindow {
 public:
  void Open();
  void Close();

  // Delivers every queued window message to the window procedure.
  static void Pump();
  // One frame's input: pump the messages, step the clocks by `ms`, UpdateInput.
  void BeginFrame(unsigned ms = 20);
  // The end of the frame: AdvanceKeyStates.
  static void EndFrame();
  // Moves the fake time on (the performance counter and timeGetTime).
  static void Advance(unsigned ms);
  static unsigned NowMs();
  // The strengths of a virtual pad's two motors, heavy (low-frequency) and
  // light (high-frequency).
  struct PadMotors {
    std::uint16_t low = 0, high = 0;
    bool operator==(const PadMotors&) const = default;
  };
  // What the pad's motors get for a constant force: sizes up to 5000 turn
  // the light motor (5000 its full strength), from 5050 to 10000 the heavy
  // one (10000 its full strength).
  static PadMotors PadMotorsOfForce(long force);
  // The same for a rumble pattern's left and right magnitudes at full
  // envelope (the input module's force: the left motor moved 5050 away from
  // zero, kept within 10000).
  static PadMotors PadMotorsOf(std::int16_t left, std::int16_t right);
  // What the game last sent to the virtual pad `pad`.
  static PadMotors PadMotorsNow(int pad);

 protected:
  HWND window_ = nullptr;
  std::unique_ptr<CTimer> gameClock_;
  std::unique_ptr<CTimer> realClock_;
};

void PrintTo(const InputWindow::PadMotors& motors, std::ostream* out);

class InputWindowTest : public ::testing::Test, public InputWindow {
 protected:
  void SetUp() override { Open(); }
  void TearDown() override { Close(); }
};
