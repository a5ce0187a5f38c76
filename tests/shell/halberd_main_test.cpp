// The program itself, run headless with an input script whose game
// controller is still attached when the run ends: it ends with exit code 0
// (the script's controller is let go while the platform's controllers are
// still there, not during the program's teardown).
// halberd: own compile unit
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifndef HALBERD_PROGRAM_DIR
#error "the program's folder is given by the build"
#endif

namespace {

TEST(ProgramRun, AnInputScriptsControllerStillAttachedAtTheEndIsLetGoCleanly) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "halberd_main_controller";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "script.txt") << "1 padattach 0\n5 padbutton 0 3 1\n";
  const std::string command = "HALBERD_REGISTRY_DIR='" + folder.string() + "' timeout 240 '" +
                              std::string(HALBERD_PROGRAM_DIR) + "/halberd' --input '" +
                              (folder / "script.txt").string() + "' --frames 20 > '" + (folder / "run.log").string() +
                              "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream log(folder / "run.log");
  const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(WIFEXITED(status)) << said;
  EXPECT_EQ(WEXITSTATUS(status), 0) << said;
  EXPECT_EQ(said.find("AddressSanitizer"), std::string::npos) << said;
}

}  // namespace
