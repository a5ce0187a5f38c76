// The program itself, run headless: with an input script whose game
// controller is still attached when the run ends it ends with exit code 0
// (the script's controller is let go while the platform's controllers are
// still there, not during the program's teardown); run options it cannot
// take end it at once with a message and exit code 1; a start or a level
// that fails ends it with exit code 1 and a last line naming what failed.
// halberd: own compile unit
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef HALBERD_PROGRAM_DIR
#error "the program's folder is given by the build"
#endif

namespace {

// The script attaches controller 0 at frame 1, sends it a button event at frame 5 and never
// detaches it, so it is still attached when the 20 frames run out.
TEST(ProgramRun, AnInputScriptsControllerStillAttachedAtTheEndIsLetGoCleanly) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "halberd_main_controller";
  // The folder name is the same on each run, so leftovers go first: an old run.log could otherwise
  // be read as this run's output.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
  // script before the program opens it.
  std::ofstream(folder / "script.txt") << "1 padattach 0\n5 padbutton 0 3 1\n";
  // The leading assignment sets the variable for this one command, and the single quotes keep
  // paths with spaces whole. Standard error is joined to the log after the redirection, so both
  // streams land there. A run that hangs is ended by timeout with code 124, which the check for 0
  // rejects.
  const std::string command = "HALBERD_REGISTRY_DIR='" + folder.string() + "' timeout 240 '" +
                              std::string(HALBERD_PROGRAM_DIR) + "/halberd' --input '" +
                              (folder / "script.txt").string() + "' --frames 20 > '" + (folder / "run.log").string() +
                              "' 2>&1";
  // std::system returns a wait status, not the exit code, hence the WIFEXITED and WEXITSTATUS
  // macros below.
  const int status = std::system(command.c_str());
  std::ifstream log(folder / "run.log");
  const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(WIFEXITED(status)) << said;
  EXPECT_EQ(WEXITSTATUS(status), 0) << said;
  // A sanitizer report goes to standard error and so into the log; searching for it catches one
  // whatever the exit code was.
  EXPECT_EQ(said.find("AddressSanitizer"), std::string::npos) << said;
}

TEST(ProgramRun, RunOptionsItCannotTakeAreRefusedWithTheirReason) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "halberd_main_options";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "script.txt") << "1 keydown W\n5 keyup Wibble\n";
  struct Case {
    std::string options;
    const char* said;
  };
  // The texts are matched as substrings, so the first may stop partway through the list of
  // options. In "--frames 5 level" the 5 is taken as the value and the stray word is what gets
  // refused.
  const Case cases[] = {
      {"--frobnicate", "halberd: unknown run option \"--frobnicate\" (the options are --frames"},
      {"--frames 5 level", "halberd: unknown run option \"level\""},
      {"--frames abc", "halberd: --frames takes a number of frames from 1 to 2147483646, not \"abc\""},
      {"--frames 0", "halberd: --frames takes a number of frames from 1 to 2147483646, not \"0\""},
      {"--watch --frames", "halberd: --frames needs a value"},
      {"--input '" + (folder / "script.txt").string() + "'",
       "halberd: input script line 2: expected a key name SDL knows (\"W\", \"Space\", \"Left Ctrl\" ...), not "
       "\"Wibble\""},
  };
  for (const Case& c : cases) {
    // The options go in unquoted so that the shell splits them into words; that is why the script
    // path brings its own quotes. Each case overwrites run.log, so the text read back belongs to
    // that case alone.
    const std::string command = "HALBERD_REGISTRY_DIR='" + folder.string() + "' timeout 60 '" +
                                std::string(HALBERD_PROGRAM_DIR) + "/halberd' " + c.options + " > '" +
                                (folder / "run.log").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream log(folder / "run.log");
    const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status)) << c.options << "\n" << said;
    // Exactly 1 is required: a run still going after 60 seconds would give 124.
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.options << "\n" << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.options << "\n" << said;
    EXPECT_EQ(said.find("data root"), std::string::npos) << "the game did not start: " << c.options;
  }
}

TEST(ProgramRun, AStartOrALevelThatFailsEndsTheRunWithAFailureNamingIt) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "halberd_main_failures";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "empty");
  struct Case {
    std::string environment;
    std::vector<std::string> said;
  };
  // Each environment string is a shell assignment placed before the command. The second case sets
  // no data root, so the program inherits whatever the test process has.
  const Case cases[] = {
      // No data: catalog 0 is missing.
      {"HALBERD_DATA_ROOT='" + (folder / "empty").string() + "'",
       {"[message box] Error: Couldn't open", "halberd: the game could not start: the catalog \"catalog.dat\" could not be read"}},
      // A level that is not there.
      {"HALBERD_COMMAND_LINE='-d Nowhere.loa'", {"halberd: the level \"Nowhere.loa\" could not be loaded"}},
  };
  for (const Case& c : cases) {
    const std::string command = c.environment + " HALBERD_REGISTRY_DIR='" + folder.string() + "' timeout 240 '" +
                                std::string(HALBERD_PROGRAM_DIR) + "/halberd' --frames 30 > '" +
                                (folder / "run.log").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream log(folder / "run.log");
    const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status)) << c.environment << "\n" << said;
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.environment << "\n" << said;
    // Each expected text must occur somewhere in the output; their order is not checked.
    for (const std::string& line : c.said) EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
    EXPECT_EQ(said.find("AddressSanitizer"), std::string::npos) << said;
  }
}

}  // namespace
