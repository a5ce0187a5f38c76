// Runs that repeat exactly: the program, run as its own process headless
// with a fixed frame time, plays the same level from the same input and
// writes the same report at its last frame (the level's clock, every
// soldier, vehicle and objective of the level, the random numbers, the
// rounds fired) in two processes, on an idle machine or a busy one.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef HALBERD_PROGRAM_DIR
#error "the program's folder is given by the build"
#endif

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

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

// The cores this process may run on.
unsigned CoresAllowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

// Threads that keep the cores busy while they live (at most three minutes):
// beside them a run's frames take longer, and more unevenly, in wall time
// than on an idle machine.
class CpuBurners {
 public:
  explicit CpuBurners(unsigned count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    for (unsigned i = 0; i < count; ++i)
      threads_.emplace_back([this, until] {
        volatile std::uint64_t x = 1;
        while (!stop_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until)
          for (int k = 0; k < 100000; ++k) x = x * 6364136223846793005ull + 1442695040888963407ull;
      });
  }
  ~CpuBurners() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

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

// The same fight on a busy machine: the two runs share the cores with a
// thread for each that burns it, so that their frames take longer, and
// unevenly, in wall time.  The level's sounds (the soldiers' voices, which a
// soldier waits on before he speaks again, and whose plays draw on the
// random numbers) play by the frames' fixed step, not by the wall clock, and
// both runs end alike.
TEST(RepeatRun, UnitsLevelFightsTheSameOnABusyMachine) {
  const fs::path folder = fs::temp_directory_path() / "halberd_repeat_units_busy";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path script = folder / "none.input";
  std::ofstream(script) << "# no input: the squad is left to its AI\n";
  const std::string arguments = "--input '" + script.string() + "' --watch --frame-ms 33 --frames 450";
  std::vector<ProgramRun> runs = {
      {"first", arguments, "HALBERD_COMMAND_LINE='-d Units.loa'", "", "", -1},
      {"second", arguments, "HALBERD_COMMAND_LINE='-d Units.loa'", "", "", -1},
  };
  {
    CpuBurners burners(CoresAllowed());
    RunSideBySide(folder, runs);
  }
  for (const ProgramRun& r : runs) ExpectCleanRun(r);
  std::smatch rounds;
  ASSERT_TRUE(std::regex_search(runs[0].report, rounds, std::regex("combat rounds ([0-9]+)"))) << runs[0].report;
  EXPECT_GT(std::stoi(rounds[1].str()), 0) << runs[0].report;
  EXPECT_EQ(runs[0].report, runs[1].report);
  if (!HasFailure()) fs::remove_all(folder);
}

}  // namespace
