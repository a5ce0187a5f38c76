// The program in multiplayer sessions on 127.0.0.1, headless: a hosting
// program and a joining one reach the round and report the same session;
// a joining player's input walks its soldier on the host; a joined program
// that is killed mid-round is dropped by the host after the time-out and a
// new one takes its place.  The tests go by what the programs say and
// report (never by their frame counts or the time); every run is bounded by
// a wall-time cap.
// halberd: own compile unit
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control/players/player_input_msg.h"
#include "shell/multiplayer/session_programs_fixture.h"
#include "shell/multiplayer/session_run_options.h"
#include "test_support/png_picture.h"

namespace {

TEST(SessionRunOptions, MalformedOptionsAreRefusedWithTheReason) {
  struct Case {
    bool host;
    const char* join;
    bool accepted;
    const char* hostAddress = nullptr;
  } cases[] = {
      {false, "127.0.0.1:7777", true}, {true, nullptr, true},           {false, nullptr, true},
      {true, "127.0.0.1:7777", false}, {false, "127.0.0.1", false},     {false, ":7777", false},
      {false, "127.0.0.1:0", false},   {false, "127.0.0.1:65536", false}, {false, "127.0.0.1:", false},
      {false, "127.0.0.1:77x", false}, {false, "127.0.0.1:-1", false},  {false, "127.0.0.1: 80", false},
      {false, "127.0.0.1:99999999999999999999", false},
      // The host's interface: a dotted address, and only with --host.
      {true, nullptr, true, "127.0.0.1"}, {true, nullptr, true, "0.0.0.0"}, {true, nullptr, true, "192.168.10.255"},
      {true, nullptr, false, "127.0.0.256"}, {true, nullptr, false, "127.0.0"}, {true, nullptr, false, "127.0.0.1.5"},
      {true, nullptr, false, "localhost"}, {true, nullptr, false, "127.0.0.1:22426"}, {true, nullptr, false, ""},
      {true, nullptr, false, "1270.0.0.1"}, {false, nullptr, false, "127.0.0.1"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(SetSessionRunOptions(c.host, c.hostAddress, c.join, nullptr, &error), c.accepted)
        << (c.join ? c.join : "(none)") << " " << (c.hostAddress ? c.hostAddress : "(any)");
    EXPECT_EQ(error.empty(), c.accepted) << error;
    EXPECT_EQ(SessionRunOptionsActive(), c.accepted && (c.host || c.join != nullptr));
  }
  std::string error;
  EXPECT_TRUE(SetSessionRunOptions(false, nullptr, nullptr, nullptr, &error));
  EXPECT_FALSE(SessionRunOptionsActive());
}

TEST_F(SessionPrograms, AHostAndAJoiningProgramReachTheRoundAndReportTheSameSession) {
  const long hostRun =
      Start("--host 127.0.0.1 --frames 1000000 --report '" + (folder_ / "host.txt").string() + "'", "host");
  ASSERT_GT(hostRun, 0);
  // The joining program looks for the host once the host says it hosts, on
  // the loopback interface alone.
  ASSERT_TRUE(WaitFor([&] { return Said("host", "halberd: hosting"); })) << Said();
  EXPECT_TRUE(Said("host", "halberd: hosting \"Halberd\" on 127.0.0.1:" + std::to_string(port_))) << Said();
  const long clientRun = Start("--join 127.0.0.1:" + std::to_string(port_) + " --frames 1000000 --report '" +
                                   (folder_ / "client.txt").string() + "'",
                               "client");
  ASSERT_GT(clientRun, 0);
  ASSERT_TRUE(WaitFor([&] { return Said("client", "halberd: in play at frame"); })) << Said();
  // Both see both players' soldiers in the round alike: where each stands,
  // its health, what it carries and holds (each machine marks its own
  // soldier "local"), and both say the round has started.
  std::string host, client;
  auto soldiers = [](const std::string& report) {
    std::vector<std::string> lines = Lines(report, "soldier");
    for (std::string& line : lines)
      if (line.size() > 6 && line.compare(line.size() - 6, 6, " local") == 0) line.resize(line.size() - 6);
    return lines;
  };
  auto round = [](const std::string& report) {
    const std::size_t at = report.find(" round ");
    return at == std::string::npos ? std::string() : report.substr(at, 8);
  };
  const bool entered = WaitFor([&] {
    host = Snapshot("host", hostRun);
    client = Snapshot("client", clientRun);
    const std::vector<std::string> h = soldiers(host);
    return h.size() == 2 && soldiers(client) == h && Lines(client, "soldier").back() == Lines(host, "soldier")[1] + " local" &&
           round(host) == " round 1" && round(client) == " round 1";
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

// The number after the word `field` in a report's first line that begins
// with `head`; false without one.
bool ReportNumber(const std::string& report, const std::string& head, const std::string& field, float* value) {
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(head, 0) != 0) continue;
    const std::size_t at = line.find(" " + field + " ");
    return at != std::string::npos &&
           static_cast<bool>(std::istringstream(line.substr(at + field.size() + 2)) >> *value);
  }
  return false;
}

// A report's heading of the soldier of `slot` (its motion line); false without one.
bool Heading(const std::string& report, int slot, float* heading) {
  return ReportNumber(report, "motion " + std::to_string(slot) + " ", "heading", heading);
}

// A report's combat line: the rounds its machine fired, the blows its damage
// code dealt and the amount the last one took (-1: none taken there).
struct ReportedCombat {
  unsigned rounds = 0;
  int blows = 0;
  float taken = 0;
};
bool CombatOf(const std::string& report, ReportedCombat* combat) {
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);)
    if (std::sscanf(line.c_str(), "combat rounds %u blows %d taken %f", &combat->rounds, &combat->blows,
                    &combat->taken) == 3)
      return true;
  return false;
}

// A report's health of the soldier of `slot`; false without its line.
bool SoldierHealth(const std::string& report, int slot, float* health) {
  return ReportNumber(report, "soldier " + std::to_string(slot) + " ", "health", health);
}

// The joining player plays: its scripted forward key walks its soldier on
// the host, which runs it, and the host's word brings the move back to the
// joining program; both end up seeing the soldier at the same place.  Then
// it fires one round down the arena at the host's soldier: the host fires
// it for the soldier and deals the blow, once, and both see the same
// wound.
TEST_F(SessionPrograms, AJoiningPlayersInputWalksItsSoldierOnTheHostAndBothSeeItThere) {
  {
    std::ofstream script(folder_ / "walk.txt");
    // The script starts when the joining player comes into play; the test
    // lets it go on from each wait.
    script << "# the joining player presses the forward key, holds it a while, then lets go\n"
           << "0 wait\n"
           << "1 keydown W\n"
           << "2 wait\n"
           << "3 keyup W\n"
           << "# then clicks once: down and up within one frame\n"
           << "4 wait\n"
           << "5 mousedown 0\n"
           << "5 mouseup 0\n";
  }
  ASSERT_TRUE(StartHostAndPlayer("walk.txt")) << Said();
  const long hostRun = hostRun_, clientRun = clientRun_;
  auto waits = [&](std::size_t n) { return Waits(n); };
  std::string host, client;
  auto fresh = [&](std::string* kept, const std::string& name, long pid) {
    std::string report = Snapshot(name, pid);
    if (!report.empty()) *kept = report;
    return !report.empty();
  };
  ASSERT_TRUE(waits(1)) << Said();
  // Before any key: both machines have the soldier facing its spawn
  // heading (team 1 faces the other end, 180) and the host keeps it there
  // (the heading the joining program sends is its soldier's own).
  float heading = 0, x0 = 0, z0 = 0;
  const bool facing = WaitFor([&] {
    float h = 0, c = 0;
    if (!fresh(&host, "host", hostRun) || !fresh(&client, "client", clientRun)) return false;
    if (!Heading(host, 1, &h) || !Heading(client, 1, &c) || !SoldierPlace(host, 1, &x0, &z0)) return false;
    heading = h;
    return std::fabs(std::remainder(h - c, 360.0f)) <= 2.0f;
  });
  ASSERT_TRUE(facing) << Said() << "host:\n" << host << "client:\n" << client;
  EXPECT_NEAR(std::remainder(heading - 180.0f, 360.0f), 0.0f, 1.0f) << "host:\n" << host << "client:\n" << client;
  // Team 1 entered at the north end (x -900, z 2400).
  EXPECT_NEAR(x0, -900.0f, 1.0f) << host;
  EXPECT_NEAR(z0, 2400.0f, 1.0f) << host;
  // The headings the host reports for the soldier from here to the end of
  // the walk: the walk goes along them.
  std::vector<float> headings{heading};
  auto noteHeading = [&] {
    float h = 0;
    if (Heading(host, 1, &h)) headings.push_back(h);
  };
  // The key goes down: while it is held the host walks the soldier away.
  ASSERT_EQ(::kill(static_cast<pid_t>(clientRun), SIGUSR2), 0);
  ASSERT_TRUE(waits(2)) << Said();
  float hx = 0, hz = 0, cx = 0, cz = 0;
  const bool walked = WaitFor([&] {
    if (!fresh(&host, "host", hostRun)) return false;
    noteHeading();
    return SoldierPlace(host, 1, &hx, &hz) && std::hypot(hx - x0, hz - z0) > 250.0f;
  });
  ASSERT_TRUE(walked) << Said() << "host:\n" << host;
  // The key is let go: the soldier comes to rest on the host and the host's
  // word brings it there on the joining program.
  ASSERT_EQ(::kill(static_cast<pid_t>(clientRun), SIGUSR2), 0);
  ASSERT_TRUE(waits(3)) << Said();
  const bool rested = WaitFor([&] {
    if (!fresh(&host, "host", hostRun) || !fresh(&client, "client", clientRun)) return false;
    noteHeading();
    const std::vector<std::string> motion = Lines(host, "motion 1 keys ");
    if (motion.size() != 1) return false;
    std::istringstream fields(motion[0].substr(14));
    std::uint32_t keys = 0;
    std::string word, movement;
    fields >> std::hex >> keys >> word >> movement;
    return (keys & INPUT_FORWARD) == 0 && movement.rfind("STAND", 0) == 0 && SoldierPlace(host, 1, &hx, &hz) &&
           SoldierPlace(client, 1, &cx, &cz) && std::fabs(cx - hx) <= 2.0f && std::fabs(cz - hz) <= 2.0f;
  });
  ASSERT_TRUE(rested) << Said() << "host:\n" << host << "client:\n" << client;
  SCOPED_TRACE(Said());
  float ox = 0, oz = 0;
  ASSERT_TRUE(SoldierPlace(host, 1, &hx, &hz)) << host;
  ASSERT_TRUE(SoldierPlace(client, 1, &cx, &cz)) << client;
  noteHeading();
  // The forward key took it forwards along its heading on the host that runs
  // it (headings: 0 towards +z, 90 towards +x): the walk's direction lies
  // between the headings the host reported from its start to its end,
  // within the report's rounding (whole degrees and units).
  float low = 0.0f, high = 0.0f;
  for (float h : headings) {
    const float d = std::remainder(h - heading, 360.0f);
    low = std::fmin(low, d);
    high = std::fmax(high, d);
  }
  const float dx = hx - x0, dz = hz - z0;
  const float radians = heading * 3.14159265f / 180.0f;
  const float along = dx * std::sin(radians) + dz * std::cos(radians);
  const float direction = std::remainder(std::atan2(dx, dz) * 180.0f / 3.14159265f - heading, 360.0f);
  const float slack = 0.5f + std::atan2(2.0f, std::fmax(along, 1.0f)) * 180.0f / 3.14159265f;
  EXPECT_GT(along, 200.0f) << "heading " << heading << "\n" << host;
  EXPECT_GE(direction, low - slack) << "heading " << heading << " headings " << low << ".." << high << "\n" << host;
  EXPECT_LE(direction, high + slack) << "heading " << heading << " headings " << low << ".." << high << "\n" << host;
  // The joining program sees its soldier where the host put it (the last
  // state message, whole units; the report rounds).
  EXPECT_NEAR(cx, hx, 2.0f) << "host:\n" << host << "client:\n" << client;
  EXPECT_NEAR(cz, hz, 2.0f) << "host:\n" << host << "client:\n" << client;
  // The host's own soldier took none of it.
  ASSERT_TRUE(SoldierPlace(host, 0, &ox, &oz)) << host;
  EXPECT_EQ(ox, -900.0f);
  EXPECT_EQ(oz, -2400.0f);
  // Nothing was fired yet, on either machine.
  ReportedCombat hostCombat, clientCombat;
  ASSERT_TRUE(CombatOf(host, &hostCombat)) << host;
  ASSERT_TRUE(CombatOf(client, &clientCombat)) << client;
  EXPECT_EQ(hostCombat.rounds, 0u);
  EXPECT_EQ(clientCombat.rounds, 0u);
  EXPECT_EQ(hostCombat.blows, 0);
  EXPECT_EQ(clientCombat.blows, 0);

  // The left button, clicked within a frame: one round down the open ground
  // at the host's soldier, which stands in its line.  (A button counts as
  // down in the frame it goes up in too: one held into a second frame pulls
  // the automatic rifle's trigger on two frames, which a machine slow enough
  // to take the shot interval over a frame turns into two rounds.)  The
  // joining program fires its own copy and asks the host, which fires the
  // round for the soldier and alone deals the blow; its word brings the
  // wound back.
  ASSERT_EQ(::kill(static_cast<pid_t>(clientRun), SIGUSR2), 0);
  ASSERT_TRUE(WaitFor([&] { return Said("client", "halberd: input script played out at frame"); }));
  float hostHealth = 0, clientHealth = 0;
  const bool struck = WaitFor([&] {
    if (!fresh(&host, "host", hostRun) || !fresh(&client, "client", clientRun)) return false;
    return CombatOf(host, &hostCombat) && CombatOf(client, &clientCombat) && hostCombat.blows >= 1 &&
           clientCombat.rounds >= 1 && SoldierHealth(host, 0, &hostHealth) &&
           SoldierHealth(client, 0, &clientHealth) && hostHealth == clientHealth &&
           Lines(host, "player") == Lines(client, "player") &&
           (100.0f - hostCombat.taken > 1.0f ||
            Lines(host, "player 0 state 2 team 0 character 0 deaths 1 score 0 ").size() == 1);
  });
  ASSERT_TRUE(struck) << "host:\n" << host << "client:\n" << client;
  // The reports of that moment, once both machines' player tables agree and
  // show a lethal blow's death (the host counts a death when its own kill
  // message comes round, which on a loaded machine can be some reports
  // later than the blow; a soldier the round killed comes back in time).
  SCOPED_TRACE("host:\n" + host + "client:\n" + client);
  // One round on each machine.  The host's struck once and took the
  // amount; the joining program's copy (it may strike or pass the soldier
  // as that machine draws it) leaves every amount to the host.
  EXPECT_EQ(hostCombat.rounds, 1u);
  EXPECT_EQ(clientCombat.rounds, 1u);
  EXPECT_EQ(hostCombat.blows, 1);
  EXPECT_LE(clientCombat.blows, 1);
  EXPECT_GT(hostCombat.taken, 0.0f);
  EXPECT_EQ(clientCombat.taken, -1.0f);
  // The host's soldier lost that amount once (a blow the network game makes
  // lethal takes more than the health), and both machines see it so.  A
  // blow that killed him is counted, and he comes back with full health.
  ASSERT_TRUE(SoldierHealth(host, 0, &hostHealth));
  ASSERT_TRUE(SoldierHealth(client, 0, &clientHealth));
  const bool killed = Lines(host, "player 0 state 2 team 0 character 0 deaths 1 score 0 ").size() == 1;
  EXPECT_EQ(killed, 100.0f - hostCombat.taken <= 1.0f);
  if (killed) {
    EXPECT_TRUE(hostHealth == 0.0f || hostHealth == 100.0f) << hostHealth;
  } else {
    EXPECT_NEAR(hostHealth, 100.0f - hostCombat.taken, 1.0f);
  }
  EXPECT_EQ(clientHealth, hostHealth);
  // The shooter took nothing, on either machine.
  ASSERT_TRUE(SoldierHealth(host, 1, &hostHealth));
  ASSERT_TRUE(SoldierHealth(client, 1, &clientHealth));
  EXPECT_EQ(hostHealth, 100.0f);
  EXPECT_EQ(clientHealth, 100.0f);
  // And the same player table on both.
  EXPECT_EQ(Lines(host, "player"), Lines(client, "player"));
  // The host reports and leaves before the joining program does.
  ASSERT_TRUE(End(hostRun));
  ASSERT_TRUE(End(clientRun));
}

// The joining player kills the host's soldier with rounds down the arena: the host counts the death and the joining player's point and tells
// the joining program, and both players' score tables (each brought up with
// its player's score key) show them.  The host's soldier comes back by
// itself, with the full health of a respawn, a hundred units off its team's
// first place in x and in z, and both machines see it there.
TEST_F(SessionPrograms, TheJoiningPlayerKillsTheHostsSoldierWhoComesBackAndBothScoreTablesShowIt) {
  {
    std::ofstream script(folder_ / "shoot.txt");
    // A round does not always kill: four clicks (each down and up within
    // one frame), half a second apart, make sure of it.
    script << "# the joining player fires four single rounds, then brings up the scores\n"
           << "0 wait\n";
    for (int frame : {1, 16, 31, 46}) script << frame << " mousedown 0\n" << frame << " mouseup 0\n";
    script << "47 wait\n"
           << "48 keydown F1\n"
           << "49 keyup F1\n";
    std::ofstream scores(folder_ / "scores.txt");
    scores << "# the host's player brings up the scores when told\n"
           << "0 wait\n"
           << "1 keydown F1\n"
           << "2 keyup F1\n";
  }
  hostRun_ = Start("--host 127.0.0.1 --frames 1000000 --input '" + (folder_ / "scores.txt").string() + "' --report '" +
                       (folder_ / "host.txt").string() + "'",
                   "host");
  ASSERT_GT(hostRun_, 0);
  ASSERT_TRUE(WaitFor([&] { return Said("host", "halberd: hosting"); })) << Said();
  clientRun_ = Start("--join 127.0.0.1:" + std::to_string(port_) + " --frames 1000000 --input '" +
                         (folder_ / "shoot.txt").string() + "' --report '" + (folder_ / "client.txt").string() + "'",
                     "client");
  ASSERT_GT(clientRun_, 0);
  ASSERT_TRUE(Waits(1)) << Said();
  std::string host, client;
  auto fresh = [&](std::string* kept, const std::string& name, long pid) {
    std::string report = Snapshot(name, pid);
    if (!report.empty()) *kept = report;
    return !report.empty();
  };
  // Both soldiers in play at full health before the shot.
  ASSERT_TRUE(WaitFor([&] {
    float a = 0, b = 0;
    return fresh(&host, "host", hostRun_) && SoldierHealth(host, 0, &a) && SoldierHealth(host, 1, &b) && a == 100.0f &&
           b == 100.0f;
  })) << Said() << host;
  // The shot.
  ASSERT_EQ(::kill(static_cast<pid_t>(clientRun_), SIGUSR2), 0);
  const std::string victimRow = "player 0 state 2 team 0 character 0 deaths 1 score 0 ";
  const std::string killerRow = "player 1 state 2 team 1 character 0 deaths 0 score 1 ";
  auto counted = [&](const std::string& report) {
    return Lines(report, victimRow).size() == 1 && Lines(report, killerRow).size() == 1;
  };
  ASSERT_TRUE(WaitFor([&] {
    return fresh(&host, "host", hostRun_) && fresh(&client, "client", clientRun_) && counted(host) && counted(client);
  })) << Said() << "host:\n" << host << "client:\n" << client;
  // He comes back: full health, on a diagonal a hundred units off his
  // team's first place (x -900, z -2400), seen there by both machines.
  float hx = 0, hz = 0, cx = 0, cz = 0;
  const bool back = WaitFor([&] {
    float a = 0, b = 0;
    if (!fresh(&host, "host", hostRun_) || !fresh(&client, "client", clientRun_)) return false;
    return SoldierHealth(host, 0, &a) && SoldierHealth(client, 0, &b) && a == 100.0f && b == 100.0f &&
           SoldierPlace(host, 0, &hx, &hz) && SoldierPlace(client, 0, &cx, &cz) &&
           std::fabs(std::fabs(hx + 900.0f) - 100.0f) <= 2.0f && std::fabs(std::fabs(hz + 2400.0f) - 100.0f) <= 2.0f &&
           std::fabs(cx - hx) <= 2.0f && std::fabs(cz - hz) <= 2.0f;
  });
  ASSERT_TRUE(back) << Said() << "host:\n" << host << "client:\n" << client;
  // A player's death slows no machine's game clock in a network game: the
  // round runs on at its own pace for everyone, the fallen player's included.
  for (const std::string* report : {&host, &client}) {
    float scale = 0.0f;
    ASSERT_TRUE(ReportNumber(*report, "game clock ", "scale", &scale)) << *report;
    EXPECT_EQ(scale, 1.0f) << *report;
  }
  EXPECT_TRUE(counted(host)) << host;
  EXPECT_TRUE(counted(client)) << client;
  EXPECT_EQ(Lines(host, "player"), Lines(client, "player"));
  // The score tables: the joining player's, then the host's.
  ASSERT_EQ(::kill(static_cast<pid_t>(clientRun_), SIGUSR2), 0);
  ASSERT_TRUE(WaitFor([&] { return Said("host", "halberd: input script waits at frame"); })) << Said();
  ASSERT_EQ(::kill(static_cast<pid_t>(hostRun_), SIGUSR2), 0);
  auto table = [](const std::string& report) {
    return Lines(report, "score row 0 ").size() == 1 && Lines(report, "score row 1 ").size() == 1 &&
           Lines(report, "score row 0 ")[0].find(" score 0 deaths 1 ") != std::string::npos &&
           Lines(report, "score row 1 ")[0].find(" score 1 deaths 0 ") != std::string::npos;
  };
  ASSERT_TRUE(WaitFor([&] {
    return fresh(&host, "host", hostRun_) && fresh(&client, "client", clientRun_) && table(host) && table(client);
  })) << Said() << "host:\n" << host << "client:\n" << client;
  ASSERT_TRUE(End(hostRun_));
  ASSERT_TRUE(End(clientRun_));
}

// A screen rectangle, x0 <= x < x1 and y0 <= y < y1.
struct ScreenBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  int Area() const { return (x1 - x0) * (y1 - y0); }
};

// Where a report's view puts the soldier of `slot` ("onscreen" line: his
// feet and head in screen pixels): the rectangle a standing soldier with his
// weapon takes round those points, and his height on the screen.  False
// when the report has no such line (he is not in front of the view).  With
// `bodyOnly` the box holds his body alone (no weapon, no label).
bool SoldierOnScreen(const std::string& report, int slot, ScreenBox* box, float* height, bool bodyOnly = false) {
  std::istringstream in(report);
  const std::string head = "onscreen " + std::to_string(slot) + " ";
  for (std::string line; std::getline(in, line);) {
    float fx = 0, fy = 0, hx = 0, hy = 0;
    if (line.rfind(head, 0) != 0 ||
        std::sscanf(line.c_str() + head.size(), "feet %f %f head %f %f", &fx, &fy, &hx, &hy) != 4)
      continue;
    // The head joint is the middle of the head: the top lies a fifth of the
    // height above it; the arms and the weapon reach out to under a third
    // of the height on each side, the name label a few pixels further.
    const float h = std::fmax(fy - hy, 1.0f) * 1.2f;
    const float middle = (fx + hx) * 0.5f;
    const float reach = bodyOnly ? h * 0.15f : h * 0.3f + 12.0f;
    box->x0 = static_cast<int>(middle - reach);
    box->x1 = static_cast<int>(middle + reach) + 1;
    box->y0 = static_cast<int>(fy - h) - 4;
    box->y1 = static_cast<int>(fy) + 5;
    *height = h;
    return true;
  }
  return false;
}

// The box of the name a report's view drew over the soldier of `slot`
// ("nametag" line) and its colour; false when it drew none.
bool NameTagOnScreen(const std::string& report, int slot, ScreenBox* box, std::uint32_t* colour) {
  std::istringstream in(report);
  const std::string head = "nametag " + std::to_string(slot) + " ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(head, 0) != 0) continue;
    const std::size_t at = line.find(" colour ");
    int x = 0, y = 0, w = 0, h = 0;
    unsigned c = 0;
    if (at == std::string::npos || std::sscanf(line.c_str() + at, " colour %x box %d %d %d %d", &c, &x, &y, &w, &h) != 5)
      continue;
    *box = ScreenBox{x, y, x + w, y + h};
    *colour = c;
    return true;
  }
  return false;
}

// Whether a pixel has the soldiers' dark olive: every channel dark, green
// the strongest (the sand, the sky and the wall are lighter or grey).
bool SoldierColoured(std::uint32_t c) {
  const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
  return g < 90 && g > r + 5 && g > b + 10;
}

// Pixels whose colour differs between two frames of the same view by more
// than a tenth of the range in a channel, counted inside `inside` and, over
// the middle of the view (half its width, three fifths of its height),
// outside it and outside every box of `apart`.  Outside, a pixel counts only
// when no pixel within two of it in the other frame has its colour: a
// viewer whose head turns to an enemy in sight moves his eyes a little, and
// the edges of the scenery shift by a pixel or two between the frames (the
// near ones against the far ones).
struct Changed {
  int inside = -1, elsewhere = -1;
  // Pixels of the soldiers' colour inside `inside`, in the first frame and
  // in the second.
  int olive = 0, oliveBefore = 0;
};
Changed ChangedPixels(const Picture& a, const Picture& b, const ScreenBox& inside, const std::vector<ScreenBox>& apart) {
  Changed n;
  if (a.width != b.width || a.height != b.height || a.width == 0) return n;
  n = Changed{0, 0};
  const int w = static_cast<int>(a.width), h = static_cast<int>(a.height);
  auto differ = [](std::uint32_t p, std::uint32_t q) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 25) return true;
    return false;
  };
  auto changed = [&](int x, int y) { return differ(a.At(x, y), b.At(x, y)); };
  auto changedNearby = [&](int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int u = std::clamp(x + dx, 0, w - 1), v = std::clamp(y + dy, 0, h - 1);
        if (!differ(a.At(x, y), b.At(u, v))) return false;
      }
    return true;
  };
  for (int y = std::max(inside.y0, 0); y < std::min(inside.y1, h); ++y)
    for (int x = std::max(inside.x0, 0); x < std::min(inside.x1, w); ++x) {
      n.inside += changed(x, y);
      n.olive += SoldierColoured(a.At(x, y));
      n.oliveBefore += SoldierColoured(b.At(x, y));
    }
  for (int y = h / 5; y < h * 4 / 5; ++y)
    for (int x = w / 4; x < w * 3 / 4; ++x) {
      if (inside.Holds(x, y)) continue;
      bool skip = false;
      for (const ScreenBox& box : apart) skip = skip || box.Holds(x, y);
      if (!skip) n.elsewhere += changedNearby(x, y);
    }
  return n;
}

// Each machine draws the other player's soldier: the host's view through his
// soldier's eyes with the joining player's soldier walked up before it and a
// step aside against the same view before he came, and the joining player's
// view of the host's soldier (beside his own soldier, clear of it) against
// the same view once the host's soldier has stepped out of it.  The pixels that
// changed are counted where each view puts the other soldier (the reports'
// "onscreen" lines) and, apart from the soldiers, over the rest of the
// middle of the view, where nothing else may have changed.
TEST_F(SessionPrograms, EachMachineDrawsTheOtherPlayersSoldierWhereItStands) {
  {
    std::ofstream walk(folder_ / "walk.txt");
    walk << "0 wait\n1 keydown W\n2 wait\n3 keyup W\n4 keydown D\n5 wait\n6 keyup D\n";
    std::ofstream aside(folder_ / "aside.txt");
    // The host's player looks through his soldier's eyes (the head view,
    // the right button): his own soldier, whose head and view turn to the
    // enemy in sight, would stand before the other in his view.
    aside << "1 mousedown 1\n2 mouseup 1\n3 wait\n4 keydown A\n5 wait\n6 keyup A\n";
  }
  const std::string port = std::to_string(port_);
  const long hostRun = Start("--host 127.0.0.1 --frames 1000000 --input '" + (folder_ / "aside.txt").string() +
                                 "' --screenshot '" + (folder_ / "host.png").string() + "' --report '" +
                                 (folder_ / "host.txt").string() + "'",
                             "host");
  ASSERT_GT(hostRun, 0);
  ASSERT_TRUE(WaitFor([&] { return Said("host", "halberd: hosting"); })) << Said();
  const long clientRun = Start("--join 127.0.0.1:" + port + " --frames 1000000 --input '" +
                                   (folder_ / "walk.txt").string() + "' --screenshot '" +
                                   (folder_ / "client.png").string() + "' --report '" +
                                   (folder_ / "client.txt").string() + "'",
                               "client");
  ASSERT_GT(clientRun, 0);
  ASSERT_TRUE(Waits(1)) << Said();
  ASSERT_TRUE(WaitFor([&] { return Said("host", "halberd: input script waits at frame"); })) << Said();
  std::string host, client;
  // The frame a run draws once it is asked for its report, and the report.
  auto look = [&](const std::string& name, long pid, Picture* picture, std::string* report) {
    const std::filesystem::path png = folder_ / (name + ".png");
    std::filesystem::remove(png);
    *report = Snapshot(name, pid);
    return !report->empty() && WaitFor([&] { return std::filesystem::exists(png) && ReadPicture(png, picture); });
  };
  // Two reports in a row with both soldiers where they were: at rest.
  auto rest = [&] {
    float x[4] = {}, z[4] = {};
    return WaitFor([&] {
      host = Snapshot("host", hostRun);
      if (!SoldierPlace(host, 0, &x[0], &z[0]) || !SoldierPlace(host, 1, &x[1], &z[1])) return false;
      const bool same = x[0] == x[2] && z[0] == z[2] && x[1] == x[3] && z[1] == z[3];
      x[2] = x[0], z[2] = z[0], x[3] = x[1], z[3] = z[1];
      return same;
    });
  };
  ASSERT_TRUE(rest()) << Said() << host;
  Picture hostAlone, hostSeesHim, clientSeesHim, clientAlone;
  std::string hostAloneReport, clientSeesReport;
  ASSERT_TRUE(look("host", hostRun, &hostAlone, &hostAloneReport)) << Said();
  float hx = 0, hz = 0, cx = 0, cz = 0;
  ASSERT_TRUE(SoldierPlace(hostAloneReport, 0, &hx, &hz)) << hostAloneReport;
  ASSERT_TRUE(SoldierPlace(hostAloneReport, 1, &cx, &cz)) << hostAloneReport;
  const float apart = std::hypot(cx - hx, cz - hz);
  ASSERT_GT(apart, 3000.0f) << hostAloneReport;
  // The joining player walks up to about 500 before the host's soldier,
  // then steps to the side, out of the line behind the host's own soldier.
  ASSERT_EQ(::kill(static_cast<pid_t>(clientRun), SIGUSR2), 0);
  ASSERT_TRUE(WaitFor([&] {
    host = Snapshot("host", hostRun);
    return SoldierPlace(host, 1, &cx, &cz) && std::hypot(cx - hx, cz - hz) < 700.0f;
  })) << Said() << host;
  ASSERT_EQ(::kill(static_cast<pid_t>(clientRun), SIGUSR2), 0);
  const float lineX = cx;
  ASSERT_TRUE(WaitFor([&] {
    host = Snapshot("host", hostRun);
    return SoldierPlace(host, 1, &cx, &cz) && std::fabs(cx - lineX) > 350.0f;
  })) << Said() << host;
  ASSERT_EQ(::kill(static_cast<pid_t>(clientRun), SIGUSR2), 0);
  ASSERT_TRUE(rest()) << Said() << host;
  ASSERT_TRUE(SoldierPlace(host, 1, &cx, &cz)) << host;
  std::printf("the joining player's soldier stands %.0f from the host's, %.0f to the side\n",
              std::hypot(cx - hx, cz - hz), std::fabs(cx - lineX));
  std::string hostSeesReport, clientAloneReport;
  ASSERT_TRUE(look("host", hostRun, &hostSeesHim, &hostSeesReport)) << Said();
  ASSERT_TRUE(look("client", clientRun, &clientSeesHim, &clientSeesReport)) << Said();
  // The host's soldier steps aside, out of the joining player's view.
  ASSERT_EQ(::kill(static_cast<pid_t>(hostRun), SIGUSR2), 0);
  float ax = hx, az = hz;
  ASSERT_TRUE(WaitFor([&] {
    host = Snapshot("host", hostRun);
    return SoldierPlace(host, 0, &ax, &az) && std::hypot(ax - hx, az - hz) > 400.0f;
  })) << Said() << host;
  ASSERT_EQ(::kill(static_cast<pid_t>(hostRun), SIGUSR2), 0);
  ASSERT_TRUE(rest()) << Said() << host;
  ASSERT_TRUE(look("client", clientRun, &clientAlone, &clientAloneReport)) << Said();
  // Where each view puts the other soldier, and the boxes of what else moved
  // between the two frames of a view: the viewer's own soldier (his pose
  // may change when an enemy comes into sight) and the other soldier where
  // the other frame has him.
  auto compare = [](const char* who, const Picture& with, const std::string& withReport, const Picture& without,
                    const std::string& withoutReport, int viewer, int other) {
    SCOPED_TRACE(who);
    ScreenBox him;
    float height = 0;
    if (!SoldierOnScreen(withReport, other, &him, &height)) {
      ADD_FAILURE() << "the other soldier is not in front of the view\n" << withReport;
      return;
    }
    std::vector<ScreenBox> moved;
    for (const std::string* report : {&withReport, &withoutReport}) {
      ScreenBox box;
      float h = 0;
      if (SoldierOnScreen(*report, viewer, &box, &h)) moved.push_back(box);
    }
    ScreenBox elsewhere;
    float h = 0;
    if (SoldierOnScreen(withoutReport, other, &elsewhere, &h)) moved.push_back(elsewhere);
    // The other player's name over his soldier: drawn in the frame with
    // him, in the other team's red, just above his head; none without him.
    ScreenBox tag;
    std::uint32_t tagColour = 0;
    if (NameTagOnScreen(withReport, other, &tag, &tagColour)) {
      moved.push_back(tag);
      EXPECT_EQ(tagColour, 0xFFE10000u) << "the other team's name\n" << withReport;
      EXPECT_LE(tag.y1, him.y0 + 8) << "above his head\n" << withReport;
      EXPECT_GT(tag.x1, him.x0);
      EXPECT_LT(tag.x0, him.x1);
      int red = 0;
      for (int y = std::max(tag.y0, 0); y < std::min(tag.y1, static_cast<int>(with.height)); ++y)
        for (int x = std::max(tag.x0, 0); x < std::min(tag.x1, static_cast<int>(with.width)); ++x) {
          const std::uint32_t c = with.At(x, y);
          red += ((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60;
        }
      EXPECT_GT(red, 20) << "the name drawn in red\n" << withReport;
    } else {
      ADD_FAILURE() << "no name over the other soldier\n" << withReport;
    }
    if (NameTagOnScreen(withoutReport, other, &tag, &tagColour)) moved.push_back(tag);
    // Clear of the viewer's own soldier's body in the frame with him (when
    // the view has him in front of it at all).
    ScreenBox own;
    if (SoldierOnScreen(withReport, viewer, &own, &h, true)) {
      EXPECT_TRUE(him.x1 <= own.x0 || him.x0 >= own.x1 || him.y1 <= own.y0 || him.y0 >= own.y1)
          << "the other soldier stands behind the viewer's own\n" << withReport;
    }
    // The part of his body inside the picture: under a slow machine he may
    // walk on a little after he is told to stop and stand at the view's edge.
    ScreenBox body;
    float bodyHeight = 0;
    SoldierOnScreen(withReport, other, &body, &bodyHeight, true);
    const int shownWidth = std::min(body.x1, static_cast<int>(with.width)) - std::max(body.x0, 0);
    const int shownHeight = std::min(body.y1, static_cast<int>(with.height)) - std::max(body.y0, 0);
    const float shown = std::max(shownWidth, 0) * std::max(shownHeight, 0) / static_cast<float>(body.Area());
    EXPECT_GT(shown, 0.2f) << "most of him out of the picture\n" << withReport;
    const Changed changed = ChangedPixels(with, without, him, moved);
    std::printf("%s: the other soldier %.0f high on the screen, in his box of %d pixels %d changed and %d of the "
                "soldiers' colour (%d before), %d changed elsewhere, %.0f%% of his body in the picture\n",
                who, height, him.Area(), changed.inside, changed.olive, changed.oliveBefore, changed.elsewhere,
                shown * 100.0f);
    // A standing soldier covers about a fifth of his box: most of the part
    // of him the picture shows changed and took the soldiers' colour, and
    // next to nothing else in the view changed.
    const int drawn = static_cast<int>(height * height * 0.2f * shown);
    EXPECT_GT(changed.inside, drawn / 2) << withReport << withoutReport;
    EXPECT_GT(changed.olive - changed.oliveBefore, drawn / 2) << withReport << withoutReport;
    EXPECT_LT(changed.elsewhere, 100) << withReport << withoutReport;
  };
  compare("the host's view", hostSeesHim, hostSeesReport, hostAlone, hostAloneReport, 0, 1);
  compare("the joining player's view", clientSeesHim, clientSeesReport, clientAlone, clientAloneReport, 1, 0);
  ASSERT_TRUE(End(hostRun));
  ASSERT_TRUE(End(clientRun));
}

// A report's line of the vehicle of network id `index`, split into its
// words ("vehicle", index, "id", id, "at", x, y, z, "heading", h, "state", s,
// "health", h, "seats", one word a seat); empty without one.
std::vector<std::string> VehicleLine(const std::string& report, int index) {
  std::istringstream in(report);
  const std::string head = "vehicle " + std::to_string(index) + " ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(head, 0) != 0) continue;
    std::vector<std::string> words;
    std::istringstream fields(line);
    for (std::string w; fields >> w;) words.push_back(w);
    return words.size() >= 15 ? words : std::vector<std::string>{};
  }
  return {};
}

// Whether two reports see the vehicle alike: the same id, state, health and
// seats, the same place within the state message's whole units and the
// report's rounding, the same heading within a degree.
bool SameVehicle(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.empty() || a.size() != b.size()) return false;
  for (std::size_t i : {3u, 11u, 13u}) if (a[i] != b[i]) return false;
  for (std::size_t i = 15; i < a.size(); ++i) if (a[i] != b[i]) return false;
  for (std::size_t i : {5u, 6u, 7u})
    if (std::fabs(std::stof(a[i]) - std::stof(b[i])) > 2.0f) return false;
  return std::fabs(std::remainder(std::stof(a[9]) - std::stof(b[9]), 360.0f)) <= 1.0f;
}

// The joining player takes the arena's jeep: the action key at its spawn
// place boards it (the host seats it and says so), the forward key drives
// it on the host, which runs it, the action key again lets the player out.
// At each rest both programs see the jeep alike: where it is, its heading,
// state, health and who sits in it.
TEST_F(SessionPrograms, AJoiningPlayerBoardsDrivesAndLeavesTheJeepAndBothSeeItAlike) {
  {
    std::ofstream script(folder_ / "drive.txt");
    script << "# the joining player boards the jeep beside it, drives it forward a while, then leaves it\n"
           << "0 wait\n"
           << "1 keydown E\n"
           << "3 keyup E\n"
           << "4 wait\n"
           << "5 keydown W\n"
           << "6 wait\n"
           << "7 keyup W\n"
           << "8 wait\n"
           << "9 keydown E\n"
           << "11 keyup E\n";
  }
  ASSERT_TRUE(StartHostAndPlayer("drive.txt")) << Said();
  const long hostRun = hostRun_, clientRun = clientRun_;
  auto waits = [&](std::size_t n) { return Waits(n); };
  auto goOn = [&] { return ::kill(static_cast<pid_t>(clientRun), SIGUSR2) == 0; };
  std::string host, client;
  // Both reports, fresh; whether `done` holds of them.
  auto both = [&](const std::function<bool()>& done) {
    return WaitFor([&] {
      const std::string h = Snapshot("host", hostRun), c = Snapshot("client", clientRun);
      if (h.empty() || c.empty()) return false;
      host = h;
      client = c;
      return done();
    });
  };
  auto soldierId = [&](const std::string& report) {
    const std::vector<std::string> lines = Lines(report, "soldier 1 id ");
    return lines.empty() ? std::string() : std::to_string(std::atoi(lines[0].c_str() + 13));
  };
  ASSERT_TRUE(waits(1)) << Said();
  // Parked and empty, seen alike; the joining player's soldier beside it.
  ASSERT_TRUE(both([&] {
    const std::vector<std::string> h = VehicleLine(host, 0);
    return SameVehicle(h, VehicleLine(client, 0)) && h[15] == "-" && !soldierId(host).empty();
  })) << Said() << "host:\n" << host << "client:\n" << client;
  const std::vector<std::string> parked = VehicleLine(host, 0);
  const std::string id = soldierId(host);
  // The action key: the soldier takes the driver's seat on both machines.
  ASSERT_TRUE(goOn());
  ASSERT_TRUE(waits(2)) << Said();
  ASSERT_TRUE(both([&] {
    const std::vector<std::string> h = VehicleLine(host, 0);
    return SameVehicle(h, VehicleLine(client, 0)) && h[15] == id;
  })) << Said() << "host:\n" << host << "client:\n" << client;
  // The forward key: the host drives the jeep away (more than 3 m).
  ASSERT_TRUE(goOn());
  ASSERT_TRUE(waits(3)) << Said();
  ASSERT_TRUE(WaitFor([&] {
    host = Snapshot("host", hostRun);
    const std::vector<std::string> h = VehicleLine(host, 0);
    return !h.empty() && std::hypot(std::stof(h[5]) - std::stof(parked[5]), std::stof(h[7]) - std::stof(parked[7])) > 300.0f;
  })) << Said() << "host:\n" << host;
  // Let go: it comes to rest, and both see it at the same place.
  ASSERT_TRUE(goOn());
  ASSERT_TRUE(waits(4)) << Said();
  std::vector<std::string> previous;
  ASSERT_TRUE(both([&] {
    const std::vector<std::string> h = VehicleLine(host, 0);
    const bool still = SameVehicle(h, previous) && h[5] == previous[5] && h[7] == previous[7];
    previous = h;
    return still && SameVehicle(h, VehicleLine(client, 0)) && h[15] == id;
  })) << Said() << "host:\n" << host << "client:\n" << client;
  const std::vector<std::string> driven = VehicleLine(host, 0);
  EXPECT_GT(std::hypot(std::stof(driven[5]) - std::stof(parked[5]), std::stof(driven[7]) - std::stof(parked[7])), 300.0f);
  EXPECT_EQ(driven[13], parked[13]) << "nothing damaged it";
  // The action key again: the soldier leaves, on both machines.
  ASSERT_TRUE(goOn());
  ASSERT_TRUE(WaitFor([&] { return Said("client", "halberd: input script played out at frame"); })) << Said();
  ASSERT_TRUE(both([&] {
    const std::vector<std::string> h = VehicleLine(host, 0);
    float hx = 0, hz = 0, cx = 0, cz = 0;
    return SameVehicle(h, VehicleLine(client, 0)) && h[15] == "-" && SoldierPlace(host, 1, &hx, &hz) &&
           SoldierPlace(client, 1, &cx, &cz) && std::hypot(cx - hx, cz - hz) <= 4.0f;
  })) << Said() << "host:\n" << host << "client:\n" << client;
  ASSERT_TRUE(End(hostRun)) << Said();
  ASSERT_TRUE(End(clientRun)) << Said();
}

// A join where nobody listens gives up after its wait (15 s), says why,
// writes its report and ends with a failing status; a host address that is
// not one is refused at once, with the reason.
TEST_F(SessionPrograms, AJoinThatFindsNoHostEndsWithAFailureAndItsReport) {
  struct Case {
    const char* what;
    std::string options;
    const char* said;
    bool report;
  } cases[] = {
      {"nobody listens", "--join 127.0.0.1:" + std::to_string(port_),
       "halberd: no host answered at 127.0.0.1:", true},
      {"a host address that is not one", "--host 127.0.0.300", "halberd: --host takes the address of one interface",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path report = folder_ / "lonely.txt";
    std::filesystem::remove(report);
    const int status = Run(c.options + " --frames 100000 --report '" + report.string() + "'", "lonely", 90);
    EXPECT_EQ(status, 1) << Read("lonely.log");
    EXPECT_TRUE(Said("lonely", c.said)) << Read("lonely.log");
    EXPECT_EQ(std::filesystem::exists(report), c.report) << Read("lonely.log");
    if (c.report) {
      EXPECT_EQ(Read("lonely.txt").rfind("session state ", 0), 0u) << Read("lonely.txt");
    }
  }
}

// A joined program killed mid-round is dropped by the hosting program once
// the transport's time-out has passed: its slot is emptied and counted as
// left, the round goes on, and a new joining program takes the slot.
TEST_F(SessionPrograms, AKilledClientIsDroppedAndReplaced) {
  const long hostRun =
      Start("--host 127.0.0.1 --frames 1000000 --report '" + (folder_ / "host.txt").string() + "'", "host");
  ASSERT_GT(hostRun, 0);
  ASSERT_TRUE(WaitFor([&] { return Said("host", "halberd: hosting"); })) << Said();
  std::string host;
  // The host's report, fresh, has the slot's player line beginning with
  // `player` and (or not) a soldier for the slot.
  auto hostSees = [&](const std::string& player, bool soldier) {
    return WaitFor([&] {
      host = Snapshot("host", hostRun);
      return !Lines(host, player).empty() && Lines(host, "soldier 1 ").empty() != soldier &&
             !Lines(host, "session state 7 ").empty();
    });
  };
  const std::string join = "--join 127.0.0.1:" + std::to_string(port_) + " --frames 1000000";
  const long first = Start(join, "first");
  ASSERT_GT(first, 0);
  // In the round: the player's soldier stands in the host's level.
  ASSERT_TRUE(hostSees("player 1 state 2 team 1 ", true)) << Said() << host;
  EXPECT_EQ(Lines(host, "left 0 "), std::vector<std::string>{"left 0 refused 0"}) << host;

  ASSERT_EQ(::kill(static_cast<pid_t>(first), SIGKILL), 0);
  // The slot is emptied (no team), its soldier gone, the leave counted, and
  // the host plays on.
  ASSERT_TRUE(hostSees("player 1 state 0 team 3 ", false)) << Said() << host;
  EXPECT_EQ(Lines(host, "left 1 "), std::vector<std::string>{"left 1 refused 0"}) << host;
  ASSERT_EQ(Lines(host, "settings ").size(), 1u) << host;
  EXPECT_NE(Lines(host, "settings ")[0].find(" players 1 "), std::string::npos) << host;

  const long second = Start(join, "second");
  ASSERT_GT(second, 0);
  ASSERT_TRUE(hostSees("player 1 state 2 team 1 ", true)) << Said() << host;
  ASSERT_EQ(Lines(host, "settings ").size(), 1u) << host;
  EXPECT_NE(Lines(host, "settings ")[0].find(" players 2 "), std::string::npos) << host;
  ASSERT_TRUE(End(hostRun)) << Said();
  ASSERT_TRUE(End(second)) << Said();
}

}  // namespace
