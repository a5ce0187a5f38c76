// The program, run as its own process, writes the input it is given with
// "--record FILE" as an input script; replayed with "--input" and the same
// "--frame-ms" in a second process, that script plays the run again: the
// same screens at the same frames and the same report at the last frame.
// Here the first run's input is itself a script (walking, turning with the
// mouse, firing with its button, an auto-repeat and typed text on the
// units level), since a test has no person at the keyboard.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#ifndef HALBERD_PROGRAM_DIR
#error "the program's folder is given by the build"
#endif

namespace {

namespace fs = std::filesystem;

std::string ReadRunText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program in `folder` on the units level; answers its exit status
// and leaves what it printed in `said`.
int RunUnitsLevel(const fs::path& folder, const std::string& options, std::string* said) {
  const fs::path log = folder / "run.log";
  const std::string command = "cd '" + folder.string() + "' && HALBERD_REGISTRY_DIR='" + folder.string() +
                              "' HALBERD_COMMAND_LINE='-d Units.loa' timeout 400 '" +
                              std::string(HALBERD_PROGRAM_DIR) + "/halberd' --frames 220 --frame-ms 33 " + options +
                              " > '" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  *said = ReadRunText(log);
  return status;
}

// The lines of the program's screen announcements ("halberd: screen N at
// frame F"), in order.
std::string ScreenLinesAnnounced(const std::string& said) {
  std::string screens;
  const std::regex line("halberd: screen [0-9]+ at frame [0-9]+");
  for (auto it = std::sregex_iterator(said.begin(), said.end(), line); it != std::sregex_iterator(); ++it)
    screens += it->str() + "\n";
  return screens;
}

TEST(InputRecordingRun, ARecordedRunReplaysToTheSameReport) {
  const fs::path folder = fs::temp_directory_path() / "halberd_input_recording_run";
  fs::remove_all(folder);
  fs::create_directories(folder / "first");
  fs::create_directories(folder / "second");
  // The level is in play from about frame 60; the soldier walks, turns
  // with the mouse, strafes while a key repeats, fires three bursts.
  std::ofstream(folder / "played.txt") << "100 keydown W\n"
                                          "104 mousemove 420 300 20 0\n"
                                          "106 mousemove 440 296 20 -4\n"
                                          "120 keyup W\n"
                                          "122 keydown D\n"
                                          "130 keyrepeat D\n"
                                          "131 text d\n"
                                          "140 keyup D\n"
                                          "150 mousedown 0\n"
                                          "156 mouseup 0\n"
                                          "170 mousedown 0\n"
                                          "176 mouseup 0\n"
                                          "190 mousemove 400 300 -40 4\n"
                                          "192 mousedown 0\n"
                                          "199 mouseup 0\n";
  std::string firstSaid;
  const int first = RunUnitsLevel(folder / "first",
                                  "--input '" + (folder / "played.txt").string() + "' --record '" +
                                      (folder / "recorded.txt").string() + "' --report '" +
                                      (folder / "first.txt").string() + "'",
                                  &firstSaid);
  ASSERT_TRUE(WIFEXITED(first) && WEXITSTATUS(first) == 0) << firstSaid;
  EXPECT_NE(firstSaid.find("halberd: recording the input to"), std::string::npos) << firstSaid;

  // Every event given is in the recording at its frame, as a script line.
  const std::string recorded = ReadRunText(folder / "recorded.txt");
  for (const char* line : {"\n100 keydown W\n", "\n104 mousemove 420 300 20 0\n", "\n120 keyup W\n",
                           "\n130 keyrepeat D\n", "\n131 text d\n", "\n150 mousedown 0\n", "\n156 mouseup 0\n",
                           "\n190 mousemove 400 300 -40 4\n", "\n199 mouseup 0\n"})
    EXPECT_NE(recorded.find(line), std::string::npos) << line << "in\n" << recorded;

  std::string secondSaid;
  const int second = RunUnitsLevel(folder / "second",
                                   "--input '" + (folder / "recorded.txt").string() + "' --report '" +
                                       (folder / "second.txt").string() + "'",
                                   &secondSaid);
  ASSERT_TRUE(WIFEXITED(second) && WEXITSTATUS(second) == 0) << secondSaid;
  const std::string firstReport = ReadRunText(folder / "first.txt");
  const std::string secondReport = ReadRunText(folder / "second.txt");
  // The bursts were fired: the report shows rounds, so it tells the play.
  const std::smatch rounds = [&] {
    std::smatch m;
    std::regex_search(firstReport, m, std::regex("combat rounds ([0-9]+)"));
    return m;
  }();
  ASSERT_FALSE(rounds.empty()) << firstReport;
  EXPECT_GT(std::stoi(rounds[1].str()), 0) << firstReport;
  EXPECT_EQ(secondReport, firstReport);
  EXPECT_FALSE(ScreenLinesAnnounced(firstSaid).empty()) << firstSaid;
  EXPECT_EQ(ScreenLinesAnnounced(secondSaid), ScreenLinesAnnounced(firstSaid));
  for (const std::string* said : {&firstSaid, &secondSaid}) {
    EXPECT_EQ(said->find("AddressSanitizer"), std::string::npos) << *said;
    EXPECT_EQ(said->find("runtime error"), std::string::npos) << *said;
  }
  fs::remove_all(folder);
}

TEST(InputRecordingRun, AFileThatCannotBeWrittenEndsTheRunWithAMessage) {
  const fs::path folder = fs::temp_directory_path() / "halberd_input_recording_refused";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::string said;
  const int status = RunUnitsLevel(folder, "--record '" + (folder / "no" / "such" / "file.txt").string() + "'", &said);
  ASSERT_TRUE(WIFEXITED(status)) << said;
  EXPECT_EQ(WEXITSTATUS(status), 1) << said;
  EXPECT_NE(said.find("halberd: cannot write the input recording"), std::string::npos) << said;
  fs::remove_all(folder);
}

}  // namespace
