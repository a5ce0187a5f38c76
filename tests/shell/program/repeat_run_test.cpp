// Runs that repeat exactly: the program, run as its own process headless
// with a fixed frame time, plays the same level from the same input and
// writes the same report at its last frame (the level's clock, every
// soldier, vehicle and objective of the level, the random numbers, the
// rounds fired) in two processes.
#include <gtest/gtest.h>

#include "shell/program/read_text.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#ifndef HALBERD_PROGRAM_DIR
#error "the program's folder is given by the build"
#endif

namespace {

namespace fs = std::filesystem;

// One run of the program: its command line after the program's name, and
// what it said, reported and ended with.
struct ProgramRun {
  std::string name;
  std::string arguments;
  std::string environment;  // words put before the program's name
  std::string said;
  std::string report;
  int status = -1;
};

// Runs the programs side by side, each in a folder of its own under
// `folder`, and waits for all.
void RunSideBySide(const fs::path& folder, std::vector<ProgramRun>& runs) {
  std::string command = "(";
  for (const ProgramRun& r : runs) {
    const fs::path own = folder / r.name;
    fs::create_directories(own);
    command += " (cd '" + own.string() + "' && HALBERD_REGISTRY_DIR='" + own.string() + "' " + r.environment +
               " timeout 900 '" + std::string(HALBERD_PROGRAM_DIR) + "/halberd' " + r.arguments + " --report '" +
               (own / "report.txt").string() + "' > run.log 2>&1; echo $? > status) &";
  }
  command += " wait )";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (ProgramRun& r : runs) {
    const fs::path own = folder / r.name;
    r.said = ReadText(own / "run.log");
    r.report = ReadText(own / "report.txt");
    const std::string status = ReadText(own / "status");
    r.status = status.empty() ? -1 : std::stoi(status);
  }
}

void ExpectCleanRun(const ProgramRun& r) {
  EXPECT_EQ(r.status, 0) << r.name << "\n" << r.said;
  EXPECT_EQ(r.said.find("AddressSanitizer"), std::string::npos) << r.name << "\n" << r.said;
  EXPECT_EQ(r.said.find("runtime error"), std::string::npos) << r.name << "\n" << r.said;
  EXPECT_NE(r.report.find("unit soldier"), std::string::npos) << r.name << "\n" << r.report;
}

TEST(RepeatRun, UnitsLevelFightsTheSameInTwoProcesses) {
  const fs::path folder = fs::temp_directory_path() / "halberd_repeat_units";
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The squad leader left to its AI walks its patrol with the others in
  // formation, and they fight the guards they meet.
  // (A script without events: the clocks follow its frames.)
  const fs::path script = folder / "none.input";
  std::ofstream(script) << "# no input: the squad is left to its AI\n";
  const std::string arguments = "--input '" + script.string() + "' --watch --frame-ms 33 --frames 450";
  std::vector<ProgramRun> runs = {
      {"first", arguments, "HALBERD_COMMAND_LINE='-d Units.loa'", "", "", -1},
      {"second", arguments, "HALBERD_COMMAND_LINE='-d Units.loa'", "", "", -1},
  };
  RunSideBySide(folder, runs);
  for (const ProgramRun& r : runs) ExpectCleanRun(r);
  // Rounds were fired: the report holds a fight.
  std::smatch rounds;
  ASSERT_TRUE(std::regex_search(runs[0].report, rounds, std::regex("combat rounds ([0-9]+)"))) << runs[0].report;
  EXPECT_GT(std::stoi(rounds[1].str()), 0) << runs[0].report;
  EXPECT_EQ(runs[0].report, runs[1].report);
  if (!HasFailure()) fs::remove_all(folder);
}

}  // namespace
