// The program, run as its own process, asked for a level whose plug-in is
// not shipped: the start-up switch that chains the front end's screens to
// the first training level (the training screen names "Training1.dll").
// The level change binds no plug-in, the level fails with the binder's
// message, and the program closes by itself, cleanly but with a failure:
// status 1, a last line naming the level, no sanitizer report.  The run is
// bounded by a wall-time cap only; the test goes by the program's exit and
// what it printed.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#ifndef HALBERD_PROGRAM_DIR
#error "the program's folder is given by the build"
#endif

namespace {

TEST(UnshippedLevelRun, ATrainingLevelWithoutItsPluginClosesTheProgramWithTheBindersMessage) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "halberd_unshipped_level_run";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path log = folder / "run.log";
  // "-f": the catalogs; "-u": the front end's screens chain to the first
  // training level without input.  A program that did not close would be
  // stopped by the cap (status 124).
  const std::string command = "cd '" + folder.string() + "' && HALBERD_REGISTRY_DIR='" + folder.string() +
                              "' HALBERD_COMMAND_LINE='-f -u' timeout 240 '" + std::string(HALBERD_PROGRAM_DIR) +
                              "/halberd' > '" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  const std::string said = text.str();
  ASSERT_TRUE(WIFEXITED(status)) << said;
  EXPECT_EQ(WEXITSTATUS(status), 1) << said;
  EXPECT_NE(said.find("halberd: the level \"Training1.dll\" could not be loaded"), std::string::npos)
      << "the failure named\n" << said;
  EXPECT_NE(said.find("saveLoadUpdate ....  [Training1.dll]"), std::string::npos) << "the level change\n" << said;
  EXPECT_NE(said.find("library: Training1.dll was not found"), std::string::npos) << "the binder's message\n" << said;
  EXPECT_EQ(said.find("DONE : levelInitialise", said.find("[Training1.dll]")), std::string::npos)
      << "the training level never came up\n" << said;
  EXPECT_EQ(said.find("AddressSanitizer"), std::string::npos) << said;
  EXPECT_EQ(said.find("runtime error"), std::string::npos) << said;
  std::filesystem::remove_all(folder);
}

}  // namespace
