// The file fixture's captured message box meets the game start-up's in this folder.
// halberd: own compile unit
#include "shell/level/level_pool_sizes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/file_test_fixture.h"
#include "foundation/system/command_switches.h"
#include "world/environment/pool_size_file.h"

namespace {

// Drives the load-progress count through a level's end and its next start, on the files of the
// FileTest folder.
class LevelPoolSizesTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    Start();
  }
};

TEST_F(LevelPoolSizesTest, TheFileIsWrittenAtLevelEndUnlessACatalogSwitchIsSet) {
  struct Case {
    const char* switches;
    bool written;
  };
  // Letters c and d each stop the write, d in either case, while r has no effect on it; the empty
  // string sets no switch at all.
  const Case cases[] = {{"", true}, {"d", false}, {"c", false}, {"D", false}, {"r", true}};
  for (const Case& c : cases) {
    ClearAllCommandSwitches();
    for (const char* s = c.switches; *s; ++s) SetCommandSwitch(*s);
    // A file left by the pass before would make the exists check true for a case that writes
    // nothing.
    std::filesystem::remove("Harbour.FAS");
    for (int i = 0; i < 6; ++i) LoadProgressCallback("Loading", 100, 0);
    EXPECT_EQ(GetLoadProgressCount(), 6);
    EXPECT_EQ(LevelEndPoolSizes("levels\\Harbour.env"), c.written) << c.switches;
    EXPECT_EQ(std::filesystem::exists("Harbour.FAS"), c.written) << c.switches;
    EXPECT_EQ(GetLoadProgressCount(), 0) << "the count is cleared in every case";
  }
  ClearAllCommandSwitches();
}

// The stored total is the number of callback calls, here 9, and not their arguments, which are 0.
// Elsewhere.env, for which nothing was written, answers -1.
TEST_F(LevelPoolSizesTest, TheNextStartOfTheLevelReadsItsProgressTotal) {
  for (int i = 0; i < 9; ++i) LoadProgressCallback("Loading", 0, 0);
  ASSERT_TRUE(LevelEndPoolSizes("C:\\game\\levels\\Harbour.env"));
  EXPECT_EQ(LevelStartPoolSizes("C:\\game\\levels\\Harbour.env"), 9);
  EXPECT_EQ(g_EnvLoadProgressTotal, 9);
  EXPECT_EQ(LevelStartPoolSizes("levels\\Elsewhere.env"), -1);
}

}  // namespace
