// A recorded input script replayed into the game window reaches the input
// object like real input: keys, text, the mouse and pads, each at its frame.
#include <gtest/gtest.h>

#include "control/input/input.h"
#include "control/input/input_window_fixture.h"
#include "platform/dinput8/input_script.h"

namespace {

using InputScriptReplay = InputWindowTest;

TEST_F(InputScriptReplay, EventsArriveAtTheirFrames) {
  const std::string text =
      "0 keydown W\n"
      "2 keyup W\n"
      "2 padattach 3\n"
      "3 padbutton 3 0 1\n"
      "3 mousedown 1\n"
      "4 text ok\n"
      "4 padbutton 5 0 1\n";
  std::vector<InputScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript(text.data(), text.size(), &events, &error)) << error;
  InputScriptPlayer player;
  player.SetEvents(events);
  FlushTextInput();
  int failed = 0;
  auto frame = [&](std::uint32_t n) {
    failed += player.PlayUpTo(n, window_);
    BeginFrame();
  };
  frame(0);
  EXPECT_TRUE(WasKeyPressed(17));
  EndFrame();
  frame(1);
  EXPECT_TRUE(IsKeyDown(17));
  EndFrame();
  frame(2);
  EXPECT_TRUE(WasKeyReleased(17));
  EXPECT_EQ(g_Input->GetJoystickCount(), 1);
  EndFrame();
  frame(3);
  EXPECT_EQ(g_Input->GetJoystickInput(0, 0).flags, JOY_INPUT_PRESSED | JOY_INPUT_DOWN);
  EXPECT_TRUE(g_Input->IsMouseButtonDown(1));
  EndFrame();
  frame(4);
  EXPECT_EQ(g_Input->PopTypedChar(), 'o');
  EXPECT_EQ(g_Input->PopTypedChar(), 'k');
  EXPECT_TRUE(player.Finished());
  EXPECT_EQ(failed, 1);  // the button of a pad never attached
}

// A wait holds every later event, whatever frame is asked for, until the
// player is let go on; a second wait holds it again.
TEST_F(InputScriptReplay, AWaitHoldsTheEventsAfterItUntilLetGoOn) {
  const std::string text =
      "0 keydown W\n"
      "1 wait\n"
      "1 keyup W\n"
      "2 wait\n"
      "2 keydown W\n";
  std::vector<InputScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript(text.data(), text.size(), &events, &error)) << error;
  InputScriptPlayer player;
  player.SetEvents(events);
  player.GoOn();  // no wait reached yet: nothing passed
  EXPECT_EQ(player.PlayUpTo(0, window_), 0);
  BeginFrame();
  EXPECT_TRUE(WasKeyPressed(17));
  EndFrame();
  for (std::uint32_t frame : {1u, 5u, 50u}) {
    EXPECT_EQ(player.PlayUpTo(frame, window_), 0);
    BeginFrame();
    EXPECT_TRUE(player.Waiting()) << frame;
    EXPECT_FALSE(player.Finished());
    EXPECT_TRUE(IsKeyDown(17)) << frame;
    EndFrame();
  }
  player.GoOn();
  EXPECT_FALSE(player.Waiting());
  EXPECT_EQ(player.PlayUpTo(50, window_), 0);
  BeginFrame();
  EXPECT_TRUE(WasKeyReleased(17));
  EXPECT_TRUE(player.Waiting());
  EndFrame();
  player.GoOn();
  EXPECT_EQ(player.PlayUpTo(50, window_), 0);
  BeginFrame();
  EXPECT_TRUE(WasKeyPressed(17));
  EXPECT_TRUE(player.Finished());
  EndFrame();
}

}  // namespace
