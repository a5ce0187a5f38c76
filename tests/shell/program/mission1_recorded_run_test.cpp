// Mission1 played by recorded input alone: the program, run as its own
// process headless with a fixed frame time, replays an input script of keys
// and mouse (tests/shell/program/scripts) from the front screen through the
// menus (single player, new campaign, a difficulty, a uniform), the intro,
// the briefing and the opening into play, and on to the mission's end.  No
// soldier is put anywhere and nothing is called from the test: it reads only
// what the program says (the screens it announces, each with its frame) and
// its report at the last frame.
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
#ifndef HALBERD_INPUT_SCRIPTS_DIR
#error "the folder of the recorded scripts is given by the build"
#endif

namespace {

namespace fs = std::filesystem;

struct Announced {
  int screen;
  int frame;
};

std::vector<Announced> ScreensAnnounced(const std::string& said) {
  std::vector<Announced> screens;
  const std::regex line("halberd: screen ([0-9]+) at frame ([0-9]+)");
  for (auto it = std::sregex_iterator(said.begin(), said.end(), line); it != std::sregex_iterator(); ++it)
    screens.push_back({std::stoi((*it)[1].str()), std::stoi((*it)[2].str())});
  return screens;
}

std::string Listed(const std::vector<Announced>& screens) {
  std::string text;
  for (const Announced& a : screens) text += std::to_string(a.screen) + "@" + std::to_string(a.frame) + " ";
  return text;
}

// The screens of the road into play: the front screen, single player, new
// campaign, difficulty, the game screen under the intro, the briefing, the
// game screen of the opening and play.
const std::vector<int> kRoadIntoPlay = {1, 2, 5, 6, 14, 20, 14};

struct Row {
  const char* name;
  const char* script;           // in HALBERD_INPUT_SCRIPTS_DIR
  int frames;                   // the run's length (33 ms a frame)
  std::vector<int> endScreens;  // announced after the road into play, in order
  const char* lastScreen;       // the report's screen line at the last frame
};

const Row kRows[] = {
    // Play begins at about frame 570 with the squad standing close at its
    // start.  The player takes the heavy-weapons soldier (Tab twice) and
    // fires his anti-tank rocket into the squad around him: its blast kills
    // the leader (and the rest), and the mission is failed (17).  The failed
    // screen offers a retry or quitting the program; the player retries, and
    // in the new start (the briefing again) leaves the mission from the pause
    // screen (15) through its confirmation (27) for the front screen.
    {"lost", "mission1_lost.input", 1700, {17, 14, 20, 14, 15, 27, 1}, "screen 1\n"},
    // The whole mission on the keys: the squad ordered to follow, the cell
    // key, the cell door, the charge set at the fuel dump, the walk back to
    // the pier and the boarding.  The mission is won (the success screen,
    // 18), and Enter, Enter, Escape, Enter go through the awards (59), the
    // mission review (16) and the second success screen (19) back to the
    // front screen, which the report names at the last frame.
    {"won", "mission1_won.input", 11250, {18, 59, 16, 19, 14, 1}, "screen 1\n"},
};

class Mission1RecordedRun : public ::testing::TestWithParam<Row> {};

TEST_P(Mission1RecordedRun, PlaysToTheMissionsEnd) {
  const Row& row = GetParam();
  const fs::path folder = fs::temp_directory_path() / (std::string("halberd_mission1_recorded_") + row.name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path script = fs::path(HALBERD_INPUT_SCRIPTS_DIR) / row.script;
  ASSERT_TRUE(fs::exists(script)) << script;
  const fs::path log = folder / "run.log";
  const fs::path report = folder / "report.txt";
  // The program's own command line ("-f -d"): the launch dialog stays shut
  // without a display, the front end comes up.  A run that did not end
  // would be stopped by the cap (status 124).
  const std::string command = "cd '" + folder.string() + "' && HALBERD_REGISTRY_DIR='" + folder.string() +
                              "' timeout 1500 '" + std::string(HALBERD_PROGRAM_DIR) + "/halberd' --input '" +
                              script.string() + "' --frame-ms 33 --frames " + std::to_string(row.frames) +
                              " --report '" + report.string() + "' > '" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string said = ReadText(log);
  ASSERT_TRUE(WIFEXITED(status)) << said;
  EXPECT_EQ(WEXITSTATUS(status), 0) << said;
  EXPECT_NE(said.find("halberd: input script played out at frame"), std::string::npos) << said;

  const std::vector<Announced> screens = ScreensAnnounced(said);
  std::vector<int> expected = kRoadIntoPlay;
  expected.insert(expected.end(), row.endScreens.begin(), row.endScreens.end());
  std::vector<int> seen;
  for (const Announced& a : screens) seen.push_back(a.screen);
  EXPECT_EQ(seen, expected) << Listed(screens);
  // The mission's end stood where the report was taken.
  const std::string reported = ReadText(report);
  EXPECT_NE(reported.find(row.lastScreen), std::string::npos) << reported;
  EXPECT_EQ(said.find("AddressSanitizer"), std::string::npos) << said;
  EXPECT_EQ(said.find("runtime error"), std::string::npos) << said;
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Mission1, Mission1RecordedRun, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
