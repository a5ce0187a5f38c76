/*
 * Checks the path of a message from level and format string through a replaceable formatter to a
 * replaceable output function, and for fatal errors on to an exit function. MessageRecorder stands
 * in for the outputs in some tests, while others install their own hooks to see the defaults at
 * work. All hooks are global, so each test puts back what it replaced.
 */
#include "physics/util/me_message.h"
#include "physics/util/message_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/message_box.h"

TEST(MeMessage, InfoMakesTwoOutputCallsAtLevelZeroAndNoneAboveThreshold) {
  MessageRecorder rec;
  MeInfo(0, "value %d of %s", 7, "x");
  ASSERT_EQ(rec.info.size(), 2u);
  EXPECT_EQ(rec.info[0], "MeInfo{0}: ");
  EXPECT_EQ(rec.info[1], "value 7 of x");
  // The thresholds start at 0 and a message passes when its level is not above its own kind's
  // threshold, so level 1 is dropped here, while a warning of level 3 passes once the threshold is
  // 3.
  MeInfo(1, "hidden");
  MeWarning(3, "hidden");
  MeDebug(1, "hidden");
  EXPECT_EQ(rec.info.size(), 2u);
  EXPECT_TRUE(rec.warnings.empty());
  EXPECT_TRUE(rec.debug.empty());
  MeSetWarningLevel(3);
  MeWarning(3, "shown");
  EXPECT_EQ(MessageRecorder::Joined(rec.warnings), "MeWarning{3}: shown");
  MeDebug(0, "dbg");
  EXPECT_EQ(MessageRecorder::Joined(rec.debug), "MeDebug{0}: dbg");
}

TEST(MeMessage, LongMessagesAreCutTo5000Characters) {
  MessageRecorder rec;
  std::string big(6000, 'a');
  MeInfo(0, "%s", big.c_str());
  ASSERT_EQ(rec.info.size(), 2u);
  // 4999 characters and the terminating null make up the 5000.
  EXPECT_EQ(rec.info[1].size(), 4999u);
}

TEST(MeMessage, FatalErrorSendsPrefixAndTextThenExitsWithCodeOne) {
  MessageRecorder rec;
  // The recorder's exit function notes the code and then throws, which brings control back to the
  // test.
  EXPECT_THROW(MeFatalError(0, "broken %d", 3), MeFatalErrorThrown);
  ASSERT_EQ(rec.fatals.size(), 2u);
  EXPECT_EQ(rec.fatals[0], "MeFatalError{0}: ");
  EXPECT_EQ(rec.fatals[1], "broken 3");
  ASSERT_EQ(rec.exitCodes.size(), 1u);
  EXPECT_EQ(rec.exitCodes[0], 1);
}

namespace {
// Holds copies of the strings, so they can be checked after the message call has ended.
struct ShownBox {
  std::string text;
  std::string caption;
  UINT type;
};
std::vector<ShownBox> g_boxes;
// Answers as if OK had been pressed, so no real dialog waits for a user.
int RecordBox(HWND, const char* text, const char* caption, UINT type, void*) {
  g_boxes.push_back({text, caption, type});
  return IDOK;
}
void ThrowInsteadOfExit(int) { throw MeFatalErrorThrown(); }
}  // namespace

// Without a formatter or output of the caller's, a fatal error puts its two
// pieces up as task-modal exclamation boxes with an OK button, brought to the
// foreground and captioned with the toolkit's name.
TEST(MeMessage, DefaultFatalOutputIsATaskModalExclamationBox) {
  g_boxes.clear();
  SetMessageBoxEcho(false);
  SetMessageBoxHook(RecordBox, nullptr);
  const MeFatalExitFn oldExit = MeSetFatalExit(ThrowInsteadOfExit);
  EXPECT_THROW(MeFatalError(0, "pool of %d exhausted", 4), MeFatalErrorThrown);
  // The hooks are put back before the checks, since a failing ASSERT leaves the test at once and
  // would leave them installed.
  MeSetFatalExit(oldExit);
  SetMessageBoxHook(nullptr, nullptr);
  SetMessageBoxEcho(true);

  ASSERT_EQ(g_boxes.size(), 2u);
  EXPECT_EQ(g_boxes[0].text, "MeFatalError{0}: ");
  EXPECT_EQ(g_boxes[1].text, "pool of 4 exhausted");
  for (const ShownBox& box : g_boxes) {
    EXPECT_EQ(box.caption, "Halberd Physics Toolkit");
    EXPECT_EQ(box.type & MB_TYPEMASK, MB_OK);
    EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_NE(box.type & MB_TASKMODAL, 0u);
    EXPECT_NE(box.type & MB_SETFOREGROUND, 0u);
  }
}

TEST(MeMessageDeathTest, DefaultFatalErrorEndsTheProgramWithCodeOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The last argument is matched against what the child process writes to stderr, so the text has
  // to appear there as well as the exit code being 1.
  EXPECT_EXIT(MeFatalError(0, "the end"), ::testing::ExitedWithCode(1), "the end");
}

namespace {
std::string g_formatted;
// Keeps the result in g_formatted and calls no output function; text beyond 63 characters is cut.
void CustomFormatter(int level, const char* format, va_list args) {
  char buf[64];
  vsnprintf(buf, sizeof buf, format, args);
  g_formatted = std::to_string(level) + ":" + buf;
}
}  // namespace

TEST(MeMessage, SettersAnswerThePreviousFunction) {
  MeFormatterFn old = MeSetInfoFormatter(CustomFormatter);
  // Level 5 reaches the custom formatter although the threshold is 0, so a replacement formatter
  // has to do its own filtering.
  MeInfo(5, "x=%d", 9);
  EXPECT_EQ(g_formatted, "5:x=9");
  EXPECT_EQ(MeSetInfoFormatter(old), &CustomFormatter);
  MeOutputFn out = MeSetDebugOutput(MeOutputToStdout);
  EXPECT_EQ(out, &MeOutputNull);
  MeSetDebugOutput(out);
}

// A forward slash does not split the path, and a path ending in a backslash has an empty base
// name.
TEST(MeMessage, PathBaseNameSplitsAtTheLastBackslashOnly) {
  struct Case {
    const char* path;
    const char* base;
  } cases[] = {{"c:\\src\\kea\\solve.c", "solve.c"},
               {"plain.c", "plain.c"},
               {"dir/unix.c", "dir/unix.c"},
               {"trailing\\", ""}};
  for (const Case& c : cases) EXPECT_STREQ(MePathBaseName(c.path), c.base) << c.path;
}

TEST(MeMessage, VersionText) { EXPECT_STREQ(MeVersionString(), "1.0.2 (build 622)"); }
