// Two programs reach a multiplayer round on 127.0.0.1 through the screens
// alone, headless, each driven by an input script.  This process runs the
// hosting program: front screen -> multiplayer -> host -> connection ->
// set-up (2 players, the first level) -> lobby -> start; each screen is
// checked by its pixels as it stands before the next key.  Once it hosts, a
// second program is started that joins: multiplayer -> join -> the address
// typed with its port -> the browser -> join -> set-up -> lobby -> ready.
// Both reach the round; the host's score key shows the in-game multiplayer
// menu with the score table of both players; the host leaves through the
// pause screen and is back on the front screen.  The two session reports (the
// joining program's written at its last frame, in the round) agree on the
// settings and the player table.
//
// The scripts are fixed by frame, the two programs are not: the host's frame
// before its start waits (keeping the session served) until the joining
// player is ready, its frame before the score key until that player's soldier
// is in the round, and its frame before leaving until the other program has
// written its report.  Each wait is bounded.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system/registry_key.h"
#include "menus/multiplayer/mp_screens.h"
#include "menus/multiplayer/score_table.h"
#include "menus/screens/menu_screen.h"
#include "menus/screens/screen_manager.h"
#include "menus/widgets/screen_menu.h"
#include "menus/widgets/text_menu.h"
#include "net/mp_layer.h"
#include "platform/dplay8/dplay8_counters.h"
#include "shell/frame/run_frame.h"
#include "shell/frame_screenshot.h"
#include "shell/multiplayer/session_run_options.h"
#include "shell/program/game_start_fixture.h"

#ifndef HALBERD_PROGRAM_DIR
#error "the program's folder is given by the build"
#endif

namespace {

// One key tapped (down, then up two frames later) at each frame.
std::string Taps(const std::vector<std::pair<int, const char*>>& taps) {
  std::string script;
  for (const auto& [frame, key] : taps)
    script += std::to_string(frame) + " keydown " + key + "\n" + std::to_string(frame + 2) + " keyup " + key + "\n";
  return script;
}

// The host's keys: 20 frames after a screen change, 10 between moves on one
// screen.
constexpr int kHostStart = 340;   // Return on the lobby's start row
constexpr int kHostScores = 480;  // the score key in the round
constexpr int kHostLeave = 540;   // Escape: the pause screen, then out
constexpr int kHostFrames = 700;
const std::vector<std::pair<int, const char*>> kHostTaps = {
    {20, "Down"},    {40, "Return"},  // the multiplayer row, then host a game
    {60, "Return"},  {80, "Down"},    {100, "Down"},   {120, "Down"},  // connection: search the network
    {140, "Return"},                  // the session starts: set-up
    {160, "Left"},   {170, "Left"},   {180, "Left"},   {190, "Left"},  {200, "Left"}, {210, "Left"},  // 2 players
    {230, "Down"},   {240, "Down"},   {250, "Down"},   {260, "Down"},  {280, "Return"},  // to the lobby
    {300, "Down"},   {310, "Down"},   {320, "Down"},   {kHostStart, "Return"},
    {kHostScores, "F1"},  {kHostScores + 25, "F1"},
    {kHostLeave, "Escape"}, {kHostLeave + 20, "Down"}, {kHostLeave + 40, "Return"},  // the pause screen's quit row
    {kHostLeave + 60, "Left"}, {kHostLeave + 80, "Return"},                         // "yes"
};

// The joining program's keys, 20 frames apart (each screen change has
// played out by then); `address` is typed into the address entry.  It ends
// well inside the round and reports its session there.
constexpr int kClientReady = 320;
constexpr int kClientFrames = kClientReady + 300;
std::string ClientScript(const std::string& address) {
  std::string script = Taps({{20, "Down"}, {40, "Return"},   // multiplayer
                             {60, "Down"}, {80, "Return"},   // join a game
                             {100, "Return"}});              // connect to an address
  script += "120 text " + address + "\n";
  script += Taps({{140, "Return"},                 // the search: the browser
                  {200, "Return"},                 // join the first host
                  {220, "Down"},  {240, "Return"},  // set-up: on to the lobby
                  {260, "Down"},  {280, "Down"},   {300, "Down"}, {kClientReady, "Return"}});  // ready
  return script;
}

// Pixels that are menu text (the highlight white or the row yellow).
bool TextInk(std::uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  const bool white = r > 170 && g > 170 && b > 170 && std::abs(r - b) < 40;
  const bool yellow = r > 120 && g > 120 && r - b > 60;
  return white || yellow;
}

struct Box {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  int Ink(const Box& b) const {
    int n = 0;
    for (int y = std::max(b.y1, 0); y <= b.y2 && y < height; ++y)
      for (int x = std::max(b.x1, 0); x <= b.x2 && x < width; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        n += TextInk((static_cast<std::uint32_t>(rgb[i]) << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
      }
    return n;
  }
};

Box RowOf(const CMenu* menu, int r) {
  int index = 0, x = 0, y = 0;
  if (menu == nullptr || !menu->RowPosition(r, &index, &x, &y)) return {};
  return {x, y, x + menu->ItemWidth - 1, y + menu->ItemHeight - 1};
}

// The menu the current screen shows its rows in.
const CMenu* MenuOfScreen(int id) {
  switch (id) {
    case 50: return MPMenus().lobby;
    case 55: return MPMenus().inGame;
    default: {
      CMenuScreen* screen = ScreenFromId(id);
      return screen != nullptr ? screen->Menu : nullptr;
    }
  }
}

// What the host's frame before each key showed.
struct Look {
  int screen = -1;
  std::vector<int> rowInk;  // text pixels of each row of the screen's menu
  std::vector<Box> rows;
};

struct HostRun {
  std::filesystem::path folder;
  std::string clientCommand;
  bool clientStarted = false;
  bool clientReady = false;
  bool clientInRound = false;
  bool clientDone = false;
  std::map<int, Look> looks;  // by frame
  std::vector<int> screens;   // each screen the host passed through, in order
  std::string report;         // the host's session report on the score screen
  bool bothRowsShown = false;
  std::string waitReport;  // the host's session when a wait ran out
};
HostRun* g_run = nullptr;

// Serves the session while this frame waits for `done`; false when 150 s
// pass (the other program loads two levels meanwhile, on a busy machine).
bool WaitServing(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MPUpdate();
    MPPostFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void WatchHost(int presented) {
  HostRun& run = *g_run;
  if (run.screens.empty() || run.screens.back() != ScreenId) run.screens.push_back(ScreenId);
  // The joining program starts once this one hosts, in a copy of the data
  // folder of its own (a program writes into the folder it runs in); the
  // copy takes the files this one wrote while loading the front end.
  if (!run.clientStarted && ScreenId == 48 && MPIsHost()) {
    run.clientStarted = true;
    std::error_code copied;
    std::filesystem::copy(std::filesystem::current_path(), run.folder / "data",
                          std::filesystem::copy_options::recursive, copied);
    if (!copied) std::system(run.clientCommand.c_str());
  }
  const int frame = presented + 1;
  for (const auto& [tap, key] : kHostTaps) {
    if (tap != frame + 1) continue;
    Look look;
    look.screen = ScreenId;
    std::vector<std::uint8_t> rgb;
    int width = 0, height = 0;
    if (ReadBackBuffer(&rgb, &width, &height)) {
      const Picture picture{width, height, std::move(rgb)};
      const CMenu* menu = MenuOfScreen(ScreenId);
      for (int r = 0; menu != nullptr && r < menu->Count && r < 8; ++r) {
        look.rows.push_back(RowOf(menu, r));
        look.rowInk.push_back(picture.Ink(look.rows.back()));
      }
    }
    run.looks[frame] = look;
  }
  CMultiplayer* mp = MPCurrent();
  if (frame + 1 == kHostStart) {
    run.clientReady = WaitServing([&] { return mp->players_[1].state == 2; });
    if (!run.clientReady) run.waitReport = SessionReportText();
  }
  if (frame + 1 == kHostScores)
    run.clientInRound = WaitServing([&] { return mp->players_[1].spawned == 1; });
  if (frame + 1 == kHostLeave) {
    run.report = SessionReportText();
    run.bothRowsShown = ScoreRowFactsOf(0).shown && ScoreRowFactsOf(1).shown && !ScoreRowFactsOf(2).shown;
    run.clientDone = WaitServing([&] {
      return std::filesystem::exists(run.folder / "client.txt");
    });
  }
}

std::vector<std::string> Lines(const std::string& report, const std::string& word) {
  std::vector<std::string> out;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(word, 0) == 0) out.push_back(line);
  return out;
}

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SessionScreensRun : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    run_.folder = std::filesystem::temp_directory_path() / "halberd_session_screens_run";
    std::filesystem::remove_all(run_.folder);
    std::filesystem::create_directories(run_.folder / "registry");
    port_ = DPlay8FindFreePort();
    ASSERT_NE(port_, 0);
    CRegistryKey key;
    ASSERT_NE(key.Create(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey), 0);
    ASSERT_NE(key.SetString("HostPort", std::to_string(port_).c_str()), 0);
    g_run = &run_;
  }
  void TearDown() override {
    // The joining program writes its process id; it ends by its frame count.
    long pid = 0;
    std::ifstream(run_.folder / "client.pid") >> pid;
    if (pid > 0) std::system(("kill -9 " + std::to_string(pid) + " 2>/dev/null").c_str());
    SetEveryFrameHook(nullptr);
    g_run = nullptr;
    GameStart::TearDown();
  }
  HostRun run_;
  std::uint16_t port_ = 0;
};

TEST_F(SessionScreensRun, TwoProgramsReachTheRoundThroughTheScreensAndTheHostLeavesToTheFrontScreen) {
  const std::filesystem::path& f = run_.folder;
  const std::filesystem::path script = f / "client_script.txt";
  std::ofstream(script) << ClientScript("127.0.0.1:" + std::to_string(port_));
  run_.clientCommand = "HALBERD_REGISTRY_DIR='" + (f / "registry").string() + "' HALBERD_DATA_ROOT='" +
                       (f / "data").string() + "' timeout 500 sh -c 'echo $$ > \"" +
                       (f / "client.pid").string() + "\"; exec \"" + HALBERD_PROGRAM_DIR + "/halberd\" --input \"" +
                       script.string() + "\" --frame-ms 33 --frames " + std::to_string(kClientFrames) +
                       " --report \"" +
                       (f / "client.txt").string() + "\"' > '" + (f / "client.log").string() + "' 2>&1 &";
  SetEveryFrameHook(&WatchHost);
  RunScripted("-f -d", Taps(kHostTaps), kHostFrames, 33, nullptr, HALBERD_PROGRAM_DIR);
  SetEveryFrameHook(nullptr);
  std::string clientLog = ReadText(f / "client.log");
  clientLog += "\nhost screens:";
  for (int id : run_.screens) clientLog += " " + std::to_string(id);
  clientLog += "\nhost report:\n" + SessionReportText() + "\nwhen the wait ran out:\n" + run_.waitReport;
  if (const char* keep = std::getenv("HALBERD_KEEP_RUN")) std::filesystem::copy(f, keep, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(run_.clientStarted) << "the host never reached the set-up screen";
  ASSERT_TRUE(run_.clientReady) << "the joining player was not ready in time\n" << clientLog;
  ASSERT_TRUE(run_.clientInRound) << "the joining player's soldier did not enter the round\n" << clientLog;
  ASSERT_TRUE(run_.clientDone) << clientLog;

  // The host's screens, each with its rows drawn, before each key.
  struct Expect {
    int frame, screen, rows;
  } expects[] = {{19, 1, 4},  {39, 1, 4},  {59, 3, 2},  {139, 46, 4}, {159, 48, 5},
                 {279, 48, 5}, {299, 50, 2}, {kHostScores - 1, 14, 0}, {kHostScores + 24, 55, 1},
                 {kHostLeave + 39, 15, 2}, {kHostLeave + 79, 27, 2}};
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.frame);
    ASSERT_TRUE(run_.looks.count(e.frame));
    const Look& look = run_.looks[e.frame];
    EXPECT_EQ(look.screen, e.screen);
    for (int r = 0; r < e.rows && r < static_cast<int>(look.rowInk.size()); ++r)
      EXPECT_GT(look.rowInk[r], 20) << "row " << r;
  }
  // The score table lists the two players and leaves the empty slots blank.
  EXPECT_TRUE(run_.bothRowsShown);

  // Back on the front screen after leaving.
  EXPECT_EQ(ScreenId, 1);
  EXPECT_EQ(run_.screens.back(), 1);

  // Both reports: in the round, the same settings and player table.
  const std::string clientReport = ReadText(f / "client.txt");
  EXPECT_EQ(clientReport.rfind("session state 7", 0), 0u) << clientReport;
  EXPECT_EQ(run_.report.rfind("session state 7", 0), 0u) << run_.report;
  for (const char* word : {"settings", "player"})
    EXPECT_EQ(Lines(run_.report, word), Lines(clientReport, word)) << word;
  const std::vector<std::string> players = Lines(run_.report, "player");
  ASSERT_EQ(players.size(), 8u);
  EXPECT_EQ(players[0].rfind("player 0 state 2", 0), 0u) << players[0];
  EXPECT_EQ(players[1].rfind("player 1 state 2", 0), 0u) << players[1];
  EXPECT_EQ(players[2].rfind("player 2 state 0", 0), 0u) << players[2];
  EXPECT_NE(Lines(run_.report, "settings")[0].find(" max 2 "), std::string::npos);
}

}  // namespace
