/*
 * Runs script text through ParseInputScript and checks what comes back. Accepted text must give
 * one event for each line that is neither comment nor blank, in script order, so the checks pick
 * events by index. Refused text must give false, an error that names the line, and an untouched
 * event list. A player given a path that does not open must report that path.
 */
#include "platform/dinput8/input_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(InputScript, LinesOfEveryKind) {
  // Fifteen lines, of which the comment and the blank one give no event, so 13 remain: index 0 is
  // the focus line and index 12 the keyrepeat. The first line ends in CRLF and the last has no
  // newline at all.
  const std::string text =
      "# a comment\r\n"
      "\n"
      "0 focus gained\n"
      "0 keydown Left Ctrl\n"
      "1 keyup W \n"
      "2 text h\xC3\xA9llo world\n"
      "3 mousemove 10 -20 3 4\n"
      "3 mousedown 2\n"
      "4 wheel -1\n"
      "5 padattach 1\n"
      "5 padaxis 1 Rz -0.5\n"
      "6 padbutton 1 15 1\n"
      "7 paddetach 1\n"
      "7 wait\n"
      "8 keyrepeat Space";
  std::vector<InputScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript(text.data(), text.size(), &events, &error)) << error;
  ASSERT_EQ(events.size(), 13u);
  EXPECT_EQ(events[1].text, "Left Ctrl");
  // The space after W is dropped, while the one inside "Left Ctrl" is part of the name.
  EXPECT_EQ(events[2].text, "W");
  EXPECT_EQ(events[3].text, "h\xC3\xA9llo world");
  EXPECT_EQ(events[4].values[1], -20);
  // The axis is stored as its place in X, Y, Z, Rz counted from 0, after the pad in values[0].
  EXPECT_EQ(events[8].values[1], 3);  // Rz
  EXPECT_FLOAT_EQ(events[8].value, -0.5f);
  EXPECT_EQ(events[9].values[1], 15);
  EXPECT_EQ(events[10].frame, 7u);
  EXPECT_EQ(events[11].kind, InputScriptKind::Wait);
  EXPECT_EQ(events[12].kind, InputScriptKind::KeyRepeat);
  EXPECT_EQ(events[12].text, "Space");
}

TEST(InputScript, BadLinesAreRefusedWithTheirNumber) {
  struct Case {
    std::string text;
    const char* message;
  };
  // The NUL case passes its length, 12, because a string built from the bare literal would stop at
  // the NUL.
  const Case cases[] = {
      {"x keydown A", "line 1: expected a frame number"},
      {"1 jump", "line 1: expected an event kind"},
      {"1 keydown", "line 1: expected a key name"},
      {"1 keydown A\n2 keyup Wibble",
       "line 2: expected a key name SDL knows (\"W\", \"Space\", \"Left Ctrl\" ...), not \"Wibble\""},
      {"1 mousedown 3", "line 1: expected a mouse button 0..2"},
      {"1 mousemove 1 2 3", "line 1: expected x, y, dx and dy"},
      {"1 padaxis 8 X 0.5", "line 1: expected a pad 0..7"},
      {"1 padaxis 0 W 0.5", "line 1: expected an axis X, Y, Z, Rz, LT or RT"},
      {"1 padaxis 0 X nan", "line 1: expected a value -1..1"},
      {"1 padaxis 0 X 1.5", "line 1: expected a value -1..1"},
      {"1 padbutton 0 16 1", "line 1: expected a pad 0..7, a button 0..15 and 0 or 1"},
      {"1 focus maybe", "line 1: expected gained or lost"},
      {"1 wheel 2 3", "line 1: expected the end of the line"},
      {"1 wait 5", "line 1: expected the end of the line"},
      {"5 keydown A\n4 keyup A", "line 2: the frame goes back"},
      {"1 keydown A" + std::string(1100, 'x'), "line 1: the line is too long"},
      {std::string("1 keydown \0A", 12), "line 1: a NUL byte"},
      {"-1 keydown A", "line 1: expected a frame number"},
  };
  for (const Case& c : cases) {
    // Starting with one event shows both failures: an event added before the bad line would make
    // the size 2, a cleared list 0.
    std::vector<InputScriptEvent> events = {InputScriptEvent{}};
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text.data(), c.text.size(), &events, &error)) << c.text;
    EXPECT_EQ(error, std::string("input script ") + c.message);
    EXPECT_EQ(events.size(), 1u);  // nothing kept
  }
  InputScriptPlayer player;
  std::string error;
  EXPECT_FALSE(player.Load("/no/such/script.txt", &error));
  EXPECT_EQ(error, "cannot open the input script /no/such/script.txt");
}

}  // namespace
