// The run options that set the hour and call a strike at level start: what
// they accept and refuse.
#include "shell/program/level_run_options.h"

#include <gtest/gtest.h>

namespace {

TEST(LevelRunOptions, HoursAndGroundPointsAreReadAndBadOnesRefusedWithTheReason) {
  struct Case {
    const char* hours;
    const char* strike;
    bool ok;
  } cases[] = {
      {nullptr, nullptr, true}, {"0", nullptr, true},       {"21.5", "1300,-300", true},  {"24", "-0.5,7e2", true},
      {"-1", nullptr, false},   {"24.01", nullptr, false},  {"night", nullptr, false},    {"20h", nullptr, false},
      {"nan", nullptr, false},  {nullptr, "1300", false},   {nullptr, "1300,", false},    {nullptr, ",5", false},
      {nullptr, "1,2,3", false}, {nullptr, "inf,0", false}, {nullptr, "1e7,0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hours ? c.hours : "-") + " / " + (c.strike ? c.strike : "-"));
    std::string error;
    EXPECT_EQ(SetLevelRunOptions(c.hours, c.strike, &error), c.ok);
    EXPECT_EQ(error.empty(), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.hours != nullptr && c.strike == nullptr ? "--time-of-day" : "--strike"), std::string::npos);
      // Nothing half-set is applied: without a level, no strike is called.
      EXPECT_EQ(ApplyLevelRunOptions(false), 0);
    }
  }
  ClearLevelRunOptions();
}

}  // namespace
