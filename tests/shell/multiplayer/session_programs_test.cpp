// The program in multiplayer sessions on 127.0.0.1, headless: a hosting
// program and a joining one reach the round and report the same session;
// a joining player's input walks its soldier on the host; a joined program
// that is killed mid-round is dropped by the host after the time-out,
// announced, and a new one takes its place.  The tests go by what the
// programs say and report (never by their frame counts or the time); every
// run is bounded by a wall-time cap.
// halberd: own compile unit
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system/registry_key.h"
#include "net/mp_layer.h"
#include "control/players/player_input_msg.h"
#include "platform/dplay8/com.h"
#include "platform/dplay8/dplay8_counters.h"
#include "platform/win32/registry.h"
#include "shell/multiplayer/session_programs_fixture.h"
#include "shell/multiplayer/session_run_options.h"

namespace {

TEST(SessionRunOptions, MalformedOptionsAreRefusedWithTheReason) {
  struct Case {
    bool host;
    const char* join;
    bool accepted;
  } cases[] = {
      {false, "127.0.0.1:7777", true}, {true, nullptr, true},           {false, nullptr, true},
      {true, "127.0.0.1:7777", false}, {false, "127.0.0.1", false},     {false, ":7777", false},
      {false, "127.0.0.1:0", false},   {false, "127.0.0.1:65536", false}, {false, "127.0.0.1:", false},
      {false, "127.0.0.1:77x", false}, {false, "127.0.0.1:-1", false},  {false, "127.0.0.1: 80", false},
      {false, "127.0.0.1:99999999999999999999", false},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(SetSessionRunOptions(c.host, c.join, nullptr, &error), c.accepted) << (c.join ? c.join : "(none)");
    EXPECT_EQ(error.empty(), c.accepted) << error;
    EXPECT_EQ(SessionRunOptionsActive(), c.accepted && (c.host || c.join != nullptr));
  }
  std::string error;
  EXPECT_TRUE(SetSessionRunOptions(false, nullptr, nullptr, &error));
  EXPECT_FALSE(SessionRunOptionsActive());
}

TEST_F(SessionPrograms, AHostAndAJoiningProgramReachTheRoundAndReportTheSameSession) {
  const long hostRun = Start("--host --frames 1000000 --report '" + (folder_ / "host.txt").string() + "'", "host");
  ASSERT_GT(hostRun, 0);
  // The joining program looks for the host once the host says it hosts.
  ASSERT_TRUE(WaitFor([&] { return Said("host", "halberd: hosting"); })) << Said();
  const long clientRun = Start("--join 127.0.0.1:" + std::to_string(port_) + " --frames 1000000 --report '" +
                                   (folder_ / "client.txt").string() + "'",
                               "client");
  ASSERT_GT(clientRun, 0);
  ASSERT_TRUE(WaitFor([&] { return Said("client", "halberd: in play at frame"); })) << Said();
  // Both see the joining player's soldier in the round.
  std::string host, client;
  const bool entered = WaitFor([&] {
    host = Snapshot("host", hostRun);
    client = Snapshot("client", clientRun);
    const std::vector<std::string> h = Lines(host, "soldier"), c = Lines(client, "soldier");
    return h.size() == 2 && !c.empty() && c.back() == h[1] + " local";
  });
  ASSERT_TRUE(entered) << Said() << "host:\n" << host << "client:\n" << client;
  // The host ends first: its report sees the client in the session, and
  // the client's table keeps what the session said when the host went.
  ASSERT_TRUE(End(hostRun)) << Said();
  ASSERT_TRUE(End(clientRun)) << Said();
  host = Read("host.txt");
  client = Read("client.txt");
  ASSERT_FALSE(host.empty()) << Read("host.log");
  ASSERT_FALSE(client.empty()) << Read("client.log");
  // Both are in the round.
  EXPECT_EQ(host.rfind("session state 7 requested 7 role host slot 0", 0), 0u) << host;
  EXPECT_EQ(client.rfind("session state 7 requested 7", 0), 0u) << client;
  EXPECT_NE(client.find(" slot 1 "), std::string::npos) << client;
  EXPECT_NE(client.find(" round 1"), std::string::npos) << client;
  // The same settings, player table, queue blocks and shared random numbers.
  for (const char* word : {"settings", "player", "queue", "random", "objects"})
    EXPECT_EQ(Lines(host, word), Lines(client, word)) << word;
  const std::vector<std::string> players = Lines(host, "player");
  ASSERT_EQ(players.size(), 8u);
  EXPECT_EQ(players[0].rfind("player 0 state 2 team 0", 0), 0u) << players[0];
  EXPECT_EQ(players[1].rfind("player 1 state 2 team 1", 0), 0u) << players[1];
  // Each player's soldier entered the round at its team's first spawn place
  // (the arena's south end for team 0, the north end for team 1), armed as a
  // rifleman; the host sees both, the client its own with the items the
  // host's loadout named.
  const std::vector<std::string> hostSoldiers = Lines(host, "soldier"), clientSoldiers = Lines(client, "soldier");
  ASSERT_EQ(hostSoldiers.size(), 2u) << host;
  EXPECT_NE(hostSoldiers[0].find("soldier 0 "), std::string::npos) << hostSoldiers[0];
  EXPECT_NE(hostSoldiers[0].find(" side 0 at -900 0 -2400 health 100 items 4 in-hand Rifle local"), std::string::npos)
      << hostSoldiers[0];
  EXPECT_NE(hostSoldiers[1].find("soldier 1 "), std::string::npos) << hostSoldiers[1];
  EXPECT_NE(hostSoldiers[1].find(" side 1 at -900 0 2400 health 100 items 4 in-hand Rifle"), std::string::npos)
      << hostSoldiers[1];
  EXPECT_EQ(hostSoldiers[1].find("local"), std::string::npos) << hostSoldiers[1];
  ASSERT_FALSE(clientSoldiers.empty()) << client;
  EXPECT_EQ(clientSoldiers.back(), hostSoldiers[1] + " local");
}

// Where a report's soldier line puts the soldier (x and z); false without one.
bool SoldierPlace(const std::string& report, int slot, float* x, float* z) {
  std::istringstream in(report);
  const std::string head = "soldier " + std::to_string(slot) + " ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(head, 0) != 0) continue;
    const std::size_t at = line.find(" at ");
    if (at == std::string::npos) return false;
    float y = 0;
    std::istringstream fields(line.substr(at + 4));
    return static_cast<bool>(fields >> *x >> y >> *z);
  }
  return false;
}

// A report's heading of the soldier of `slot` (its motion line); false without one.
bool Heading(const std::string& report, int slot, float* heading) {
  std::istringstream in(report);
  const std::string head = "motion " + std::to_string(slot) + " ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(head, 0) != 0) continue;
    const std::size_t at = line.find(" heading ");
    return at != std::string::npos && static_cast<bool>(std::istringstream(line.substr(at + 9)) >> *heading);
  }
  return false;
}

// The joining player plays: its scripted forward key walks its soldier on
// the host, which runs it, and the host's word brings the move back to the
// joining program; both end up seeing the soldier at the same place.
TEST_F(SessionPrograms, AJoiningPlayersInputWalksItsSoldierOnTheHostAndBothSeeItThere) {
  {
    std::ofstream script(folder_ / "walk.txt");
    // The script starts when the joining player comes into play; the test
    // lets it go on from each wait.
    script << "# the joining player presses the forward key, holds it a while, then lets go\n"
           << "0 wait\n"
           << "1 keydown W\n"
           << "2 wait\n"
           << "3 keyup W\n";
  }
  const long hostRun = Start("--host --frames 1000000 --report '" + (folder_ / "host.txt").string() + "'", "host");
  ASSERT_GT(hostRun, 0);
  // The joining program looks for the host once the host says it hosts.
  ASSERT_TRUE(WaitFor([&] { return Said("host", "halberd: hosting"); })) << Said();
  const long clientRun = Start("--join 127.0.0.1:" + std::to_string(port_) + " --frames 1000000 --input '" +
                                   (folder_ / "walk.txt").string() + "' --report '" +
                                   (folder_ / "client.txt").string() + "'",
                               "client");
  ASSERT_GT(clientRun, 0);
  auto waits = [&](std::size_t n) {
    return WaitFor([&] { return Lines(Read("client.log"), "halberd: input script waits at frame").size() >= n; });
  };
  std::string host, client;
  auto fresh = [&](std::string* kept, const std::string& name, long pid) {
    std::string report = Snapshot(name, pid);
    if (!report.empty()) *kept = report;
    return !report.empty();
  };
  ASSERT_TRUE(waits(1)) << Said();
  // Before any key: the host turns the soldier to the heading the joining
  // program sends (its soldier's own, within the message's resolution and
  // the report's rounding) and it stands there.
  float heading = 0, x0 = 0, z0 = 0;
  const bool facing = WaitFor([&] {
    float h = 0, c = 0;
    if (!fresh(&host, "host", hostRun) || !fresh(&client, "client", clientRun)) return false;
    if (!Heading(host, 1, &h) || !Heading(client, 1, &c) || !SoldierPlace(host, 1, &x0, &z0)) return false;
    heading = h;
    return std::fabs(std::remainder(h - c, 360.0f)) <= 2.0f;
  });
  ASSERT_TRUE(facing) << Said() << "host:\n" << host << "client:\n" << client;
  // Team 1 entered at the north end (x -900, z 2400).
  EXPECT_NEAR(x0, -900.0f, 1.0f) << host;
  EXPECT_NEAR(z0, 2400.0f, 1.0f) << host;
  // The key goes down: while it is held the host walks the soldier away.
  ASSERT_EQ(::kill(static_cast<pid_t>(clientRun), SIGUSR2), 0);
  ASSERT_TRUE(waits(2)) << Said();
  float hx = 0, hz = 0, cx = 0, cz = 0;
  const bool walked = WaitFor([&] {
    return fresh(&host, "host", hostRun) && SoldierPlace(host, 1, &hx, &hz) && std::hypot(hx - x0, hz - z0) > 250.0f;
  });
  ASSERT_TRUE(walked) << Said() << "host:\n" << host;
  // The key is let go: the soldier comes to rest on the host and the host's
  // word brings it there on the joining program.
  ASSERT_EQ(::kill(static_cast<pid_t>(clientRun), SIGUSR2), 0);
  ASSERT_TRUE(WaitFor([&] { return Said("client", "halberd: input script played out at frame"); })) << Said();
  const bool rested = WaitFor([&] {
    if (!fresh(&host, "host", hostRun) || !fresh(&client, "client", clientRun)) return false;
    const std::vector<std::string> motion = Lines(host, "motion 1 keys ");
    if (motion.size() != 1) return false;
    std::istringstream fields(motion[0].substr(14));
    std::uint32_t keys = 0;
    std::string word, movement;
    fields >> std::hex >> keys >> word >> movement;
    return (keys & INPUT_FORWARD) == 0 && movement.rfind("STAND", 0) == 0 && SoldierPlace(host, 1, &hx, &hz) &&
           SoldierPlace(client, 1, &cx, &cz) && std::fabs(cx - hx) <= 2.0f && std::fabs(cz - hz) <= 2.0f;
  });
  EXPECT_TRUE(rested) << Said() << "host:\n" << host << "client:\n" << client;
  // The host reports and leaves before the joining program does.
  ASSERT_TRUE(End(hostRun)) << Said();
  ASSERT_TRUE(End(clientRun)) << Said();
  host = Read("host.txt");
  client = Read("client.txt");
  ASSERT_FALSE(host.empty()) << Read("host.log");
  ASSERT_FALSE(client.empty()) << Read("client.log");
  SCOPED_TRACE(Said());
  float ox = 0, oz = 0;
  ASSERT_TRUE(SoldierPlace(host, 1, &hx, &hz)) << host;
  ASSERT_TRUE(SoldierPlace(client, 1, &cx, &cz)) << client;
  // The forward key took it along the heading the joining program sent, on
  // the host that runs it (headings: 0 towards +z, 90 towards +x; sideways
  // within the report's rounding of the heading).
  const float radians = heading * 3.14159265f / 180.0f;
  const float dx = hx - x0, dz = hz - z0;
  const float along = dx * std::sin(radians) + dz * std::cos(radians);
  const float across = dx * std::cos(radians) - dz * std::sin(radians);
  EXPECT_GT(along, 200.0f) << "heading " << heading << "\n" << host;
  EXPECT_LT(std::fabs(across), 2.0f + 0.02f * along) << "heading " << heading << "\n" << host;
  // The joining program sees its soldier where the host put it (the last
  // state message, whole units; the report rounds).
  EXPECT_NEAR(cx, hx, 2.0f) << "host:\n" << host << "client:\n" << client;
  EXPECT_NEAR(cz, hz, 2.0f) << "host:\n" << host << "client:\n" << client;
  // The host's own soldier took none of it.
  ASSERT_TRUE(SoldierPlace(host, 0, &ox, &oz)) << host;
  EXPECT_EQ(ox, -900.0f);
  EXPECT_EQ(oz, -2400.0f);
}

TEST_F(SessionPrograms, AKilledClientIsDroppedAnnouncedAndReplaced) {
  ASSERT_GE(CoInitializeEx(nullptr, COINIT_MULTITHREADED), 0);
  DPlay8SetPeerTimeout(1000);
  CMultiplayer host;
  host.role_ = 1;
  ASSERT_EQ(host.Start(&kHalberdApplication, port_), 0);
  ASSERT_EQ(host.StartSession(0), 0);
  // The host's level is ready: it starts the round on its own.
  host.state_ = MPS_LOBBY;
  host.levelReady_ = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(230);
  auto runUntil = [&](const std::function<bool()>& done) {
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      host.Update();
      ResendRoundToLateJoiners(&host);
      host.PostFrame();
      std::this_thread::yield();
    }
    return done();
  };
  ASSERT_TRUE(runUntil([&] { return host.GetSessionState() == MPS_PLAYING_STATE; }));

  const std::string join = "--join 127.0.0.1:" + std::to_string(port_) + " --frames 100000";
  const long first = Start(join, "first");
  ASSERT_GT(first, 0);
  // In the round: its soldier reported ready in the level.
  ASSERT_TRUE(runUntil([&] { return host.players_[1].spawned == 1; })) << Read("first.log");
  EXPECT_EQ(host.players_[1].state, 2u);

  std::system(("kill -9 " + std::to_string(first) + " 2>/dev/null").c_str());
  ASSERT_TRUE(runUntil([&] { return host.players_[1].state == 0; }));
  EXPECT_EQ(host.playersLeft_, 1);
  EXPECT_EQ(host.players_[1].team, MPPlayerRecord::kNoTeam);
  EXPECT_EQ(host.GetSessionState(), static_cast<std::uint32_t>(MPS_PLAYING_STATE));

  const long second = Start(join, "second");
  ASSERT_GT(second, 0);
  ASSERT_TRUE(runUntil([&] { return host.players_[1].spawned == 1; })) << Read("second.log");
  EXPECT_EQ(host.settings_.playerCount, 2);
  host.Stop();
  DPlay8SetPeerTimeout(0);
  CoUninitialize();
}

}  // namespace
