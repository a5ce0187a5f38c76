// Runs that repeat exactly: the program, run as its own process headless
// with a fixed frame time, plays the same level from the same input and
// writes the same report at its last frame (every soldier, vehicle and
// objective of the level, the random numbers, the rounds fired) in two
// processes, and when the level is the second one a process starts (the
// player quit the mission to the front end and began it again).
#include <gtest/gtest.h>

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

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Announced {
  int screen;
  int frame;
  bool operator==(const Announced&) const = default;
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

struct TimedKey {
  int frame;
  const char* line;
};

// In play, the player leaves the mission for the front end: Escape opens
// the pause screen, its second row quits, and the question's Yes (left of
// the No it offers first) confirms.  The front screen comes up again at
// frame kFrontEndAgain, where the first was at frame 1.
constexpr TimedKey kQuitToFrontEnd[] = {
    {620, "keydown Escape"}, {622, "keyup Escape"}, {660, "keydown Down"}, {662, "keyup Down"},
    {700, "keydown Return"}, {702, "keyup Return"}, {740, "keydown Left"}, {742, "keyup Left"},
    {770, "keydown Return"}, {772, "keyup Return"},
};
constexpr int kFrontEndAgain = 773;
// The frames a run presents are its script's frames and the loading
// screen's, two (one a buffer) at each level change after the first: the
// run that starts the mission again shows it twice more (the front end and
// the mission), and meets its script's frame at its presented frame four
// later.
constexpr int kMoreLoadingFrames = 4;
// The run's last frame counted from the front screen.
constexpr int kFrames = 1400;
// The screens from the front screen into play (front screen, single player,
// difficulty, uniform, the game screen under the intro, the briefing, play).
const std::vector<int> kRoadIntoPlay = {1, 2, 5, 6, 14, 20, 14};
// Play begins: the script's keys up to here are the road into play.
constexpr int kPlayBegins = 570;

// The script's events: "FRAME rest" lines, comments left out.
std::vector<std::pair<int, std::string>> ScriptEvents(const fs::path& script) {
  std::vector<std::pair<int, std::string>> events;
  std::istringstream in(ReadText(script));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t blank = line.find(' ');
    events.emplace_back(std::stoi(line.substr(0, blank)), line.substr(blank + 1));
  }
  return events;
}

TEST(RepeatRun, Mission1PlaysTheSameInTwoProcessesAndWhenStartedAgain) {
  const fs::path folder = fs::temp_directory_path() / "halberd_repeat_mission1";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path once = fs::path(HALBERD_INPUT_SCRIPTS_DIR) / "mission1_skirmish.input";
  ASSERT_TRUE(fs::exists(once)) << once;
  // The same play as the second level of its kind in the process: the road
  // into play, the quit to the front end, then the whole script again from
  // the front screen.
  const auto events = ScriptEvents(once);
  std::string twice;
  for (const auto& [frame, rest] : events)
    if (frame < kPlayBegins) twice += std::to_string(frame) + " " + rest + "\n";
  for (const TimedKey& key : kQuitToFrontEnd) twice += std::to_string(key.frame) + " " + key.line + "\n";
  for (const auto& [frame, rest] : events)
    twice += std::to_string(frame + kFrontEndAgain - 1) + " " + rest + "\n";
  const fs::path twiceScript = folder / "twice.input";
  std::ofstream(twiceScript) << twice;

  const std::string common = " --frame-ms 33 --frames ";
  std::vector<ProgramRun> runs = {
      {"first", "--input '" + once.string() + "'" + common + std::to_string(kFrames), "", "", "", -1},
      {"second", "--input '" + once.string() + "'" + common + std::to_string(kFrames), "", "", "", -1},
      {"again", "--input '" + twiceScript.string() + "'" + common +
                    std::to_string(kFrames + kFrontEndAgain - 1 - kMoreLoadingFrames),
       "", "", "", -1},
  };
  RunSideBySide(folder, runs);
  for (const ProgramRun& r : runs) ExpectCleanRun(r);

  // Each run went the road into play; the run that started the mission
  // again left it for the front screen and went the same road at the same
  // pace.
  std::vector<int> seen;
  for (const Announced& a : ScreensAnnounced(runs[0].said)) seen.push_back(a.screen);
  EXPECT_EQ(seen, kRoadIntoPlay) << Listed(ScreensAnnounced(runs[0].said));
  std::vector<Announced> expected = ScreensAnnounced(runs[0].said);
  expected.push_back({15, 633});
  expected.push_back({27, 724});
  for (const Announced& a : ScreensAnnounced(runs[0].said))
    expected.push_back({a.screen, a.frame + kFrontEndAgain - 1});
  ASSERT_EQ(ScreensAnnounced(runs[2].said), expected) << Listed(ScreensAnnounced(runs[2].said));

  // The two sides fought: rounds were fired and blows dealt.
  std::smatch combat;
  ASSERT_TRUE(std::regex_search(runs[0].report, combat, std::regex("combat rounds ([0-9]+) blows ([0-9]+)")))
      << runs[0].report;
  EXPECT_GT(std::stoi(combat[1].str()), 0) << runs[0].report;
  EXPECT_GT(std::stoi(combat[2].str()), 0) << runs[0].report;
  // Two processes, and the mission started a second time, play it alike.
  EXPECT_EQ(runs[0].report, runs[1].report);
  EXPECT_EQ(runs[0].report, runs[2].report);
  if (!HasFailure()) fs::remove_all(folder);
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
