// Two runs of the program on 127.0.0.1, headless, each driven through the
// screens by its input script only: the host goes from the front screen to
// the multiplayer screen, hosts from the connection screen, sets two
// players, the first level and the five-minute limit, and waits in the
// lobby; the joining program goes to the join screen, types the host's
// address and port, finds the host in the session browser (its name, "1/2"
// and a latency, drawn in the row), joins, and declares ready in its lobby.
// The host starts, both reach the round and report the same session; the
// score key shows both players in the score table on both machines; the
// round ends at the host's limit into the score table and the round-over
// menu, and leaving takes both back to the front screen.  At every screen a
// run comes to, the picture of that frame is looked at: the screen's texts
// are drawn and the picture is unlike the one of the screen before.
//
// The runs go by what they say: each script stands at a `wait` after every
// key that changes the screen, and the test lets it go on once the run has
// said it reached that screen (or, in the browser, once its report lists
// the host).  The host's clock moves a second a frame (--frame-ms) while its
// script plays and with the wall clock while the script stands at a wait:
// its five-minute round ends in the 400 frames its script plays once it is
// back from the scores, the last of the four score screens looked at,
// however long the looking took.
// halberd: own compile unit
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "shell/multiplayer/session_programs_fixture.h"
#include "test_support/png_picture.h"

namespace {

// An input script of keys pressed (down and up in one frame, so that a
// slow frame cannot make a menu repeat), typed text and waits.
class ScreensScript {
 public:
  void Press(const char* key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      text_ += At() + "keydown " + key + "\n" + At() + "keyup " + key + "\n";
      frame_ += 3;
    }
  }
  void Type(const std::string& text) {
    text_ += At() + "text " + text + "\n";
    frame_ += 3;
  }
  void Wait() {
    text_ += At() + "wait\n";
    frame_ += 1;
  }
  // The lobby's last row (the host's start, the joining player's ready)
  // taken, both go the same way: in play the score key and back, at the
  // round's end on to the round-over menu, and leave.  Back in play the
  // script plays on for `playedFrames` before it waits for the round's end.
  void InTheRound(int playedFrames = 0) {
    Wait();  // in play: the score key
    Press("F1");
    Wait();  // the scores: back to play
    Press("F1");
    frame_ += playedFrames;
    Wait();  // the round's end: on to the round-over menu
    Press("Escape");
    Wait();  // the round-over menu: leave
    Press("Escape");
  }
  void Write(const std::filesystem::path& file) const { std::ofstream(file) << text_; }

 private:
  std::string At() const { return std::to_string(frame_) + " "; }
  int frame_ = 1;
  std::string text_;
};

// A row's box from a report line ("... box X Y W H").
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};
bool BoxOf(const std::string& line, Box* box) {
  const std::size_t at = line.find(" box ");
  return at != std::string::npos &&
         static_cast<bool>(std::istringstream(line.substr(at + 5)) >> box->x >> box->y >> box->w >> box->h);
}

// The pixels of text ink (white or yellow) in a part of a box, from a share
// `from` to a share `to` of its width.
int InkIn(const Picture& p, const Box& b, float from, float to) {
  int n = 0;
  const int x0 = b.x + static_cast<int>(from * static_cast<float>(b.w));
  const int x1 = b.x + static_cast<int>(to * static_cast<float>(b.w));
  for (int y = b.y; y < b.y + b.h && y < static_cast<int>(p.height); ++y)
    for (int x = x0; x < x1 && x < static_cast<int>(p.width); ++x) {
      const std::uint32_t c = p.At(x, y);
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, bl = c & 0xFF;
      n += r > 190 && g > 190 && (bl > 190 || bl < 80);
    }
  return n;
}

// The pixels of one flat colour in a box.
int FillIn(const Picture& p, const Box& b, int R, int G, int B) {
  int n = 0;
  for (int y = std::max(b.y, 0); y < b.y + b.h && y < static_cast<int>(p.height); ++y)
    for (int x = std::max(b.x, 0); x < b.x + b.w && x < static_cast<int>(p.width); ++x) {
      const std::uint32_t c = p.At(x, y);
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, bl = c & 0xFF;
      n += std::abs(r - R) <= 6 && std::abs(g - G) <= 6 && std::abs(bl - B) <= 6;
    }
  return n;
}

// The pixels that differ clearly between two pictures of one size.
int PixelsUnlike(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return static_cast<int>(a.width * a.height);
  int n = 0;
  for (int y = 0; y < static_cast<int>(a.height); ++y)
    for (int x = 0; x < static_cast<int>(a.width); ++x) {
      const std::uint32_t c = a.At(x, y), d = b.At(x, y);
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((d >> shift) & 0xFF)) > 48) {
          ++n;
          break;
        }
    }
  return n;
}

// The pixels of the session clock's frame (its dark fill, or its light
// edge) in the upper left of the picture, where the clock stands in play.
int ClockFrameIn(const Picture& p) {
  int n = 0;
  for (int y = 0; y < static_cast<int>(p.height) / 3; ++y)
    for (int x = 0; x < static_cast<int>(p.width) / 3; ++x) {
      const std::uint32_t c = p.At(x, y);
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      const auto near = [&](int R, int G, int B) {
        return std::abs(r - R) <= 6 && std::abs(g - G) <= 6 && std::abs(b - B) <= 6;
      };
      n += near(0x20, 0x2A, 0x20) || near(0xA0, 0xB0, 0xA0);
    }
  return n;
}

class SessionScreens : public SessionPrograms {
 protected:
  struct Run {
    std::string name;
    long pid = 0;
    std::size_t screensTaken = 0;  // "screen" lines of the log already reached
    std::size_t waitsPassed = 0;
    Picture last;  // the picture of the last screen looked at
    int lastScreen = 0;
  };

  // Waits for the run to come to `screen` (after the screens already reached).
  bool Reach(Run& r, int screen) {
    const std::string said = "halberd: screen " + std::to_string(screen) + " at frame";
    return WaitFor([&] {
      const std::vector<std::string> lines = Lines(Read(r.name + ".log"), "halberd: screen ");
      for (std::size_t i = r.screensTaken; i < lines.size(); ++i)
        if (lines[i].rfind(said, 0) == 0) {
          r.screensTaken = i + 1;
          return true;
        }
      return false;
    });
  }
  // Once the run's script stands at its next wait, lets it go on.
  bool GoOn(Run& r) {
    const bool waiting = WaitFor([&] {
      return Lines(Read(r.name + ".log"), "halberd: input script waits at frame").size() > r.waitsPassed;
    });
    if (!waiting || ::kill(static_cast<pid_t>(r.pid), SIGUSR2) != 0) return false;
    ++r.waitsPassed;
    return true;
  }
  // Reach then go on.
  bool Next(Run& r, int screen) { return Reach(r, screen) && GoOn(r); }
  // The screen the run stands at, by its pixels: the report names it, its
  // texts are drawn (menu screens), and its picture is unlike the one of the
  // screen looked at before.
  void See(Run& r, int screen, bool menuScreen = true) {
    SCOPED_TRACE(r.name + " at screen " + std::to_string(screen));
    std::string report;
    Picture picture;
    ASSERT_TRUE(Look(r, &report, &picture)) << Said();
    const std::vector<std::string> named = Lines(report, "screen ");
    EXPECT_NE(std::find(named.begin(), named.end(), "screen " + std::to_string(screen)), named.end()) << report;
    if (menuScreen) {
      const Box all{0, 0, static_cast<int>(picture.width), static_cast<int>(picture.height)};
      EXPECT_GT(InkIn(picture, all, 0.0f, 1.0f), 1000) << "the screen's texts drawn";
    }
    if (r.lastScreen != 0) {
      EXPECT_GT(PixelsUnlike(picture, r.last), 5000) << "the same picture as " << r.lastScreen;
    }
    r.last = std::move(picture);
    r.lastScreen = screen;
  }
  // Reach, look, then go on.
  bool NextSeen(Run& r, int screen) {
    if (!Reach(r, screen)) return false;
    See(r, screen);
    return !::testing::Test::HasFatalFailure() && GoOn(r);
  }
  // The run's report and the picture of its frame, asked for now.
  bool Look(Run& r, std::string* report, Picture* picture) {
    const std::filesystem::path shot = folder_ / (r.name + ".png");
    std::filesystem::remove(shot);
    *report = Snapshot(r.name, r.pid);
    if (report->empty()) return false;
    return WaitFor([&] { return std::filesystem::exists(shot); }) && ReadPicture(shot, picture);
  }
  std::string Options(const std::string& name, const std::string& more) const {
    return "--input '" + (folder_ / (name + "_script.txt")).string() + "' --report '" +
           (folder_ / (name + ".txt")).string() + "' --screenshot '" + (folder_ / (name + ".png")).string() +
           "' --frames 1000000 " + more;
  }
};

TEST_F(SessionScreens, AHostAndAJoiningProgramGoThroughTheScreensIntoTheRoundAndBackToTheFrontScreen) {
  SetCap(600);
  const std::string port = std::to_string(port_);
  {
    ScreensScript s;
    s.Wait();  // the front screen
    s.Press("Down");
    s.Press("Return");
    s.Wait();  // multiplayer: host
    s.Press("Return");
    s.Wait();  // connection: the address row starts hosting
    s.Press("Down", 2);
    s.Press("Return");
    s.Wait();  // set-up: two players, the first level, then the options
    s.Press("Left", 6);
    s.Press("Down", 2);
    s.Press("Left", 5);
    s.Press("Down");
    s.Press("Return");
    s.Wait();  // options: the five-minute limit
    s.Press("Left", 4);
    s.Press("Escape");
    s.Wait();  // set-up again: to the lobby
    s.Press("Down", 4);
    s.Press("Return");
    s.Wait();  // the lobby, until the joining player is ready: start
    s.Press("Down", 3);
    s.Press("Return");
    // The five-minute round ends within these frames (a second each).
    s.InTheRound(400);
    s.Write(folder_ / "host_script.txt");
  }
  {
    ScreensScript s;
    s.Wait();  // the front screen
    s.Press("Down");
    s.Press("Return");
    s.Wait();  // multiplayer: join
    s.Press("Down");
    s.Press("Return");
    s.Wait();  // connection: the address row
    s.Press("Return");
    s.Wait();  // the address and the port
    s.Type("127.0.0.1:" + port);
    s.Press("Return");
    s.Wait();  // the browser, once it lists the host: join it
    s.Press("Return");
    s.Wait();  // set-up (the host's to make): to the lobby
    s.Press("Down");
    s.Press("Return");
    s.Wait();  // the lobby: ready
    s.Press("Down", 3);
    s.Press("Return");
    s.InTheRound();
    s.Write(folder_ / "client_script.txt");
  }
  Run host, client;
  host.name = "host";
  client.name = "client";
  host.pid = Start(Options("host", "--frame-ms 1000"), "host",
                   RegistryOf("host", {{"HostPort", port}, {"SessionName", "Arena"}, {"PlayerName", "Alpha"}}));
  ASSERT_GT(host.pid, 0);
  for (int screen : {1, 3, 46, 48, 49, 48}) ASSERT_TRUE(NextSeen(host, screen)) << screen << "\n" << Said();
  ASSERT_TRUE(Reach(host, 50)) << Said();
  ASSERT_NO_FATAL_FAILURE(See(host, 50));

  client.pid = Start(Options("client", ""), "client", RegistryOf("client", {{"PlayerName", "Bravo"}}));
  ASSERT_GT(client.pid, 0);
  for (int screen : {1, 3, 46, 43}) ASSERT_TRUE(NextSeen(client, screen)) << screen << "\n" << Said();
  ASSERT_TRUE(Reach(client, 47)) << Said();
  // The browser lists the host: its name, "1/2" and a latency, drawn in its row.
  std::string report;
  Picture picture;
  std::vector<std::string> rows;
  ASSERT_TRUE(WaitFor([&] {
    if (!Look(client, &report, &picture)) return false;
    rows = Lines(report, "browser row 0 ");
    return !rows.empty();
  })) << Said() << report;
  EXPECT_EQ(Lines(report, "browser rows "), std::vector<std::string>{"browser rows 1"}) << report;
  EXPECT_TRUE(std::regex_search(rows[0], std::regex("name \"Arena\" state \"[^\"]+\" ping \"[0-9]+mS\" players \"1/2\"")))
      << rows[0];
  Box row;
  ASSERT_TRUE(BoxOf(rows[0], &row)) << rows[0];
  EXPECT_GT(InkIn(picture, row, 0.02f, 0.5f), 30) << "the name drawn " << rows[0];
  EXPECT_GT(InkIn(picture, row, 0.77f, 0.92f), 10) << "the latency drawn";
  EXPECT_GT(InkIn(picture, row, 0.92f, 1.0f), 10) << "the players drawn";
  // Two rows down (past the selected row's outline): nothing drawn there.
  Box below = row;
  below.y += 2 * row.h;
  EXPECT_LT(InkIn(picture, below, 0.0f, 1.0f), 5) << "nothing in an empty row";
  EXPECT_GT(PixelsUnlike(picture, client.last), 400) << "the browser's picture is the address entry's";
  client.last = picture;
  client.lastScreen = 47;
  ASSERT_TRUE(GoOn(client));  // join
  for (int screen : {48, 50}) ASSERT_TRUE(NextSeen(client, screen)) << screen << "\n" << Said();
  // Ready: the joining program waits for the host's game (the notice that the
  // host has yet to start, or the wait for its level), and the host's lobby
  // table has the player ready.
  ASSERT_TRUE(WaitFor([&] {
    report = Snapshot("client", client.pid);
    return !Lines(report, "screen 34").empty() || !Lines(report, "screen 39").empty();
  })) << Said() << report;
  ASSERT_TRUE(WaitFor([&] {
    report = Snapshot("host", host.pid);
    return !Lines(report, "player 1 state 2 ").empty();
  })) << Said() << report;
  ASSERT_TRUE(GoOn(host));
  ASSERT_TRUE(WaitFor([&] { return Said("host", "halberd: in play at frame") && Said("client", "halberd: in play at frame"); }))
      << Said();

  // Both in the round: the same session.
  std::string hostReport, clientReport;
  ASSERT_TRUE(WaitFor([&] {
    hostReport = Snapshot("host", host.pid);
    clientReport = Snapshot("client", client.pid);
    return Lines(hostReport, "soldier").size() == 2 && !Lines(clientReport, "soldier").empty();
  })) << Said() << hostReport << clientReport;
  EXPECT_EQ(hostReport.rfind("session state 7 requested 7 role host slot 0", 0), 0u) << hostReport;
  EXPECT_EQ(clientReport.rfind("session state 7 requested 7 role client slot 1", 0), 0u) << clientReport;
  for (const char* word : {"settings", "player"})
    EXPECT_EQ(Lines(hostReport, word), Lines(clientReport, word)) << word;
  EXPECT_NE(hostReport.find(" players 2 max 2 "), std::string::npos) << hostReport;
  EXPECT_NE(hostReport.find("player 0 state 2 team 0 character 0 deaths 0 score 0 name \"Alpha\""), std::string::npos)
      << hostReport;
  EXPECT_NE(hostReport.find(" name \"Bravo\""), std::string::npos) << hostReport;

  // The score key (once the game's screen is up): both players in the score
  // table on both machines.
  for (Run* r : {&host, &client}) {
    ASSERT_TRUE(Reach(*r, 14)) << r->name << "\n" << Said();
    ASSERT_NO_FATAL_FAILURE(See(*r, 14, false));
    // The round's clock over play, on both machines.
    EXPECT_GT(ClockFrameIn(r->last), 2000) << r->name << ": no session clock drawn";
    // The player's card names him by his player's name, drawn in its foot.
    ASSERT_TRUE(Look(*r, &report, &picture)) << Said();
    const std::vector<std::string> cards = Lines(report, "card ");
    ASSERT_EQ(cards.size(), 1u) << report;
    const char* own = r == &host ? "name \"Alpha\"" : "name \"Bravo\"";
    EXPECT_NE(cards[0].find(own), std::string::npos) << cards[0];
    Box card;
    ASSERT_TRUE(BoxOf(cards[0], &card)) << cards[0];
    Box foot = card;
    foot.y += card.h * 7 / 8;
    foot.h = card.h / 4;
    EXPECT_GT(InkIn(picture, foot, 0.0f, 1.0f), 20) << "the name drawn: " << cards[0];
    // Above the card's left half, in a frame, the badge of the player's
    // side: the first team's or the second team's, by his team.
    const std::string slotLine = r == &host ? "player 0 state 2 team " : "player 1 state 2 team ";
    const std::size_t teamAt = report.find(slotLine);
    ASSERT_NE(teamAt, std::string::npos) << report;
    const bool secondTeam = report.compare(teamAt + slotLine.size(), 2, "1 ") == 0;
    const Box badge{card.x, card.y - card.h, card.w / 2, card.h};
    const int firstTeamFill = FillIn(picture, badge, 0x30, 0x48, 0x38);
    const int secondTeamFill = FillIn(picture, badge, 0x88, 0x30, 0x30);
    EXPECT_GT(secondTeam ? secondTeamFill : firstTeamFill, 10) << "the side's badge over " << cards[0];
    EXPECT_EQ(secondTeam ? firstTeamFill : secondTeamFill, 0) << "the other side's badge over " << cards[0];
    ASSERT_TRUE(GoOn(*r)) << r->name;
  }
  // The host last: once it is back in play its round runs out.
  for (Run* r : {&client, &host}) {
    SCOPED_TRACE(r->name);
    ASSERT_TRUE(Reach(*r, 55)) << Said();
    ASSERT_TRUE(Look(*r, &report, &picture)) << Said();
    const std::vector<std::string> scores = Lines(report, "score row ");
    ASSERT_EQ(scores.size(), 2u) << report;
    EXPECT_NE(scores[0].find("name \"Alpha\""), std::string::npos) << scores[0];
    EXPECT_NE(scores[1].find("name \"Bravo\""), std::string::npos) << scores[1];
    for (const std::string& line : scores) {
      Box box;
      ASSERT_TRUE(BoxOf(line, &box)) << line;
      EXPECT_GT(InkIn(picture, box, 0.0f, 0.3f), 30) << "the name drawn: " << line;
    }
    Box empty;
    ASSERT_TRUE(BoxOf(scores[1], &empty));
    empty.y += empty.h;
    EXPECT_LT(InkIn(picture, empty, 0.0f, 1.0f), 5) << "the third row is empty";
    EXPECT_GT(PixelsUnlike(picture, r->last), 400) << "the scores over play look as play did";
    r->last = picture;
    r->lastScreen = 55;
    ASSERT_TRUE(GoOn(*r));
    ASSERT_TRUE(Reach(*r, 14)) << Said();
  }

  // The round ends at the host's limit: the scores, then the round-over menu.
  for (Run* r : {&host, &client}) {
    SCOPED_TRACE(r->name);
    ASSERT_TRUE(Reach(*r, 54)) << Said();
    ASSERT_NO_FATAL_FAILURE(See(*r, 54));
    ASSERT_TRUE(GoOn(*r));
    ASSERT_TRUE(Reach(*r, 58)) << Said();
    ASSERT_NO_FATAL_FAILURE(See(*r, 58));
  }
  hostReport = Snapshot("host", host.pid);
  clientReport = Snapshot("client", client.pid);
  EXPECT_EQ(hostReport.rfind("session state 8 requested 8", 0), 0u) << hostReport;
  EXPECT_EQ(clientReport.rfind("session state 8 ", 0), 0u) << clientReport;
  for (const char* word : {"settings", "player"})
    EXPECT_EQ(Lines(hostReport, word), Lines(clientReport, word)) << word;
  // Leaving: the joining player first, then the host; both at the front screen.
  ASSERT_TRUE(GoOn(client));
  ASSERT_TRUE(Reach(client, 1)) << Said();
  ASSERT_NO_FATAL_FAILURE(See(client, 1));
  ASSERT_TRUE(GoOn(host));
  ASSERT_TRUE(Reach(host, 1)) << Said();
  ASSERT_NO_FATAL_FAILURE(See(host, 1));
  ASSERT_TRUE(End(host.pid)) << Said();
  ASSERT_TRUE(End(client.pid)) << Said();
}

}  // namespace
