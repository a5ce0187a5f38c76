#include "foundation/system/not_built_yet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/debug_output.h"

namespace {

class NotBuiltYetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearNotBuiltYet();
    SetDebugOutputHook([](const char* text, void* lines) { static_cast<std::vector<std::string>*>(lines)->push_back(text); },
                       &lines_);
  }
  void TearDown() override {
    SetDebugOutputHook(nullptr, nullptr);
    ClearNotBuiltYet();
  }
  std::vector<std::string> lines_;
};

// A caller that builds its step's name in a buffer it reuses reports each
// name once, though every name lies at the same address.
TEST_F(NotBuiltYetTest, TextsBuiltInOneReusedBufferAreEachReportedOnce) {
  char buffer[64];
  for (const char* step : {"slot 145", "slot 157", "slot 145", "slot 157", "slot 185"}) {
    std::snprintf(buffer, sizeof buffer, "%s", step);
    NotBuiltYet(buffer);
  }
  EXPECT_EQ(NotBuiltYetNames(), 3);
  for (const char* step : {"slot 145", "slot 157", "slot 185"}) EXPECT_TRUE(WasReportedNotBuiltYet(step)) << step;
  EXPECT_FALSE(WasReportedNotBuiltYet("slot 196"));
  const std::vector<std::string> expected = {"slot 145: not built yet\n", "slot 157: not built yet\n",
                                             "slot 185: not built yet\n"};
  EXPECT_EQ(lines_, expected);
}

}  // namespace
