// A round of four programs on 127.0.0.1 under hostile traffic: a host and
// three joining programs play while a hostile peer in this process throws
// junk datagrams, connections that never confirm and an admitted player's
// oversized packets at the host; a player kills the host's soldier, who
// comes back; one joining program is killed, and a new one joins in its
// place mid-round.  The host keeps its frame, drops the dead player, admits
// the new one, and every report agrees with the host's: the players' deaths
// and scores, and the soldiers' health after the respawn.  The round ends
// by its time limit on every machine, whose score tables then agree.  Every
// run is bounded by its frame count and a wall-time cap; the test goes by
// what the runs say and report.
// halberd: own compile unit
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/mp_layer.h"
#include "platform/dplay8/dplay8_counters.h"
#include "platform/dplay8/raw_test_peer.h"
#include "shell/multiplayer/session_programs_fixture.h"

namespace {

class SessionSoak : public SessionPrograms {
 protected:
  // Seven connections that sent their connect data and never confirm: each
  // one the host cut (its time ran out) is made again, so that seven wait at
  // every moment.
  void KeepHalfOpen() {
    for (auto& peer : halfOpen_) {
      if (peer != nullptr) {
        peer->Service(0);
        if (peer->IsConnected()) continue;
      }
      peer = std::make_unique<DPlay8RawPeer>();
      if (peer->Connect(port_, 2000) && peer->SendConnectRequest(kHalberdApplication, std::vector<std::uint8_t>(140, 0)))
        peer->WaitForProceed(2000);
      ++halfOpenMade_;
    }
  }
  // The frame at which a run last wrote its report (-1: none).
  int ReportFrame(const std::string& name) const {
    const std::string said = "halberd: report written at frame ";
    const std::vector<std::string> lines = Lines(Read(name + ".log"), said);
    return lines.empty() ? -1 : std::atoi(lines.back().c_str() + said.size());
  }
  std::unique_ptr<DPlay8RawPeer> halfOpen_[7];
  int halfOpenMade_ = 0;
};

// A report's soldier lines, each split into its place ("at x y z") and the
// rest (its own soldier's " local" mark left out).
struct SoldierLine {
  std::string rest;
  float x = 0, y = 0, z = 0;
};
std::vector<SoldierLine> SoldiersOf(const std::string& report) {
  std::vector<SoldierLine> out;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("soldier ", 0) != 0) continue;
    if (line.size() > 6 && line.compare(line.size() - 6, 6, " local") == 0) line.resize(line.size() - 6);
    SoldierLine s;
    const std::size_t at = line.find(" at "), health = line.find(" health ");
    if (at == std::string::npos || health == std::string::npos) continue;
    std::istringstream place(line.substr(at + 4, health - at - 4));
    place >> s.x >> s.y >> s.z;
    s.rest = line.substr(0, at) + line.substr(health);
    out.push_back(s);
  }
  return out;
}

// Whether two reports see the same soldiers alike: every field the same, the
// places within the state message's whole units and the report's rounding.
bool SameSoldiers(const std::string& a, const std::string& b) {
  const std::vector<SoldierLine> sa = SoldiersOf(a), sb = SoldiersOf(b);
  if (sa.empty() || sa.size() != sb.size()) return false;
  for (std::size_t i = 0; i < sa.size(); ++i)
    if (sa[i].rest != sb[i].rest || std::fabs(sa[i].x - sb[i].x) > 2.0f || std::fabs(sa[i].z - sb[i].z) > 2.0f)
      return false;
  return true;
}

// A report's health of the soldier of `slot`; false without its line.
bool SoldierHealthOf(const std::string& report, int slot, float* health) {
  std::istringstream in(report);
  const std::string head = "soldier " + std::to_string(slot) + " ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(head, 0) != 0) continue;
    const std::size_t at = line.find(" health ");
    return at != std::string::npos && std::sscanf(line.c_str() + at, " health %f", health) == 1;
  }
  return false;
}

// A report's score table rows, each without its place on the screen (the
// same table stands where each machine's screen puts it).
std::vector<std::string> ScoreRowsOf(const std::string& report) {
  std::vector<std::string> rows;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("score row ", 0) != 0) continue;
    const std::size_t box = line.find(" box ");
    rows.push_back(box != std::string::npos ? line.substr(0, box) : line);
  }
  return rows;
}

// A report's "network sent N received M" bytes; false without the line.
bool NetworkBytes(const std::string& report, unsigned long long* sent, unsigned long long* received) {
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);)
    if (std::sscanf(line.c_str(), "network sent %llu received %llu", sent, received) == 2) return true;
  return false;
}

TEST_F(SessionSoak, FourProgramsPlayARoundWithADeathThroughAKilledPlayerARejoinAndHostileTrafficToItsTimeLimit) {
  // Four sanitized programs beside the rest of the suite: on a two-core
  // machine the round alone takes about five minutes, and it runs to its
  // shortest time limit (five minutes from the host's start), so the bound
  // on the waits leaves room for that (a passing run ends as soon as it is
  // done).
  SetCap(580);
  const auto started = std::chrono::steady_clock::now();
  {
    // Each joining player, once it is in play and told to go on, fires four
    // single rounds straight ahead (the player who starts facing the host's
    // soldier kills it: a round does not always kill), then walks its
    // soldier forward and turns it a while, then lets go.  The new player
    // who joins later walks without waiting.
    std::ofstream script(folder_ / "shoot.txt");
    script << "0 wait\n";
    for (int frame : {1, 16, 31, 46}) script << frame << " mousedown 0\n" << frame << " mouseup 0\n";
    script << "50 keydown W\n110 keydown Right\n140 keyup Right\n200 keyup W\n";
    std::ofstream walk(folder_ / "walk.txt");
    walk << "1 keydown W\n60 keydown Right\n90 keyup Right\n150 keyup W\n";
  }
  const std::string frames = " --frames 100000 ";
  // The round's shortest time limit (option 0: five minutes).
  hostRun_ = Start("--host 127.0.0.1" + frames + "--report '" + (folder_ / "host.txt").string() + "'", "host",
                   RegistryOf("host", {{"HostPort", std::to_string(port_)}}, {{"SvrOptionsTime", 0}}));
  ASSERT_GT(hostRun_, 0);
  ASSERT_TRUE(WaitFor([&] { return Said("host", "halberd: hosting"); })) << Said();
  const std::string joinWith = "--join 127.0.0.1:" + std::to_string(port_) + frames + "--input '";
  const std::string join = joinWith + (folder_ / "shoot.txt").string() + "' --report '" + folder_.string() + "/";
  const std::string joinWalking = joinWith + (folder_ / "walk.txt").string() + "' --report '" + folder_.string() + "/";
  // Seven connections that never confirm wait at the host the whole time
  // the three players join (each of them would hold a player slot if such
  // a connection held one: the session takes eight).
  KeepHalfOpen();
  long joiners[3] = {};
  const char* names[3] = {"first", "second", "third"};
  for (int i = 0; i < 3; ++i) {
    joiners[i] = Start(join + names[i] + ".txt'", names[i]);
    ASSERT_GT(joiners[i], 0);
  }
  ASSERT_TRUE(WaitFor([&] {
    KeepHalfOpen();
    for (const char* name : names)
      if (!Lines(Read(std::string(name) + ".log"), "halberd: input script waits at frame").size()) return false;
    return true;
  })) << Said();
  EXPECT_GE(halfOpenMade_, 7);
  // Each player's slot: the player of slot 1 starts facing the host's soldier.
  int slots[3] = {};
  for (int i = 0; i < 3; ++i) {
    const std::string report = Snapshot(names[i], joiners[i]);
    const std::size_t at = report.find(" slot ");
    ASSERT_NE(at, std::string::npos) << report;
    slots[i] = std::atoi(report.c_str() + at + 6);
  }
  int shooter = -1;
  for (int i = 0; i < 3; ++i)
    if (slots[i] == 1) shooter = i;
  ASSERT_GE(shooter, 0) << slots[0] << " " << slots[1] << " " << slots[2];

  // The round of four: what each player's machine put on the wire and took
  // from it while the players fire and walk and the host's soldier dies and
  // comes back, a second at a time (bits a second).
  std::string host = Snapshot("host", hostRun_);
  std::vector<std::string> before;
  for (int i = 0; i < 3; ++i) before.push_back(Snapshot(names[i], joiners[i]));
  const auto from = std::chrono::steady_clock::now();
  // The player facing the host's soldier fires first, the others after.
  ASSERT_EQ(::kill(static_cast<pid_t>(joiners[shooter]), SIGUSR2), 0);
  ASSERT_TRUE(WaitFor([&] {
    KeepHalfOpen();
    return Lines(Snapshot("host", hostRun_), "player 0 state 2 team 0 character 0 deaths 1 ").size() == 1;
  })) << Said();
  for (int i = 0; i < 3; ++i) {
    if (i != shooter) {
      ASSERT_EQ(::kill(static_cast<pid_t>(joiners[i]), SIGUSR2), 0);
    }
  }
  ASSERT_TRUE(WaitFor([&] {
    KeepHalfOpen();
    return std::chrono::steady_clock::now() - from > std::chrono::seconds(8);
  }));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  for (int i = 0; i < 3; ++i) {
    const std::string after = Snapshot(names[i], joiners[i]);
    unsigned long long sent0 = 0, received0 = 0, sent1 = 0, received1 = 0;
    ASSERT_TRUE(NetworkBytes(before[i], &sent0, &received0)) << before[i];
    ASSERT_TRUE(NetworkBytes(after, &sent1, &received1)) << after;
    std::printf("network of a four-player round, player %d: %.0f bits a second sent, %.0f received\n", i + 1,
                8.0 * static_cast<double>(sent1 - sent0) / seconds,
                8.0 * static_cast<double>(received1 - received0) / seconds);
  }
  std::fflush(stdout);

  // The death is counted alike everywhere: the host's player died once and
  // the shooter scored; the host's soldier is back at full health, seen so
  // by every machine.
  {
    const std::string killerRow = "player 1 state 2 team 1 character 0 deaths 0 score 1 ";
    std::string reports[3];
    const bool counted = WaitFor([&] {
      KeepHalfOpen();
      host = Snapshot("host", hostRun_);
      float health = 0;
      if (Lines(host, "player 0 state 2 team 0 character 0 deaths 1 score 0 ").size() != 1 ||
          Lines(host, killerRow).size() != 1 || !SoldierHealthOf(host, 0, &health) || health != 100.0f)
        return false;
      for (int i = 0; i < 3; ++i) {
        reports[i] = Snapshot(names[i], joiners[i]);
        if (Lines(host, "player") != Lines(reports[i], "player") || !SameSoldiers(host, reports[i])) return false;
      }
      return true;
    });
    ASSERT_TRUE(counted) << Said() << "host:\n" << host << names[0] << ":\n" << reports[0] << names[1] << ":\n"
                         << reports[1] << names[2] << ":\n" << reports[2];
  }

  // Hostile traffic while the round goes on: junk datagrams, an admitted
  // player's oversized packets of both kinds and a message of its own after
  // them, and the connections that never confirm.  The host keeps its frame.
  const int hostFrame = ReportFrame("host");
  ASSERT_GT(hostFrame, 0) << Said();
  EXPECT_EQ(DPlay8FloodUdp(port_, {0x0F, 0xF0, 9, 9, 9, 9, 9, 9}, 20000), 20000u);
  EXPECT_TRUE(DPlay8SendUdp(port_, std::vector<std::uint8_t>(3, 1)));
  DPlay8RawPeer hostile;
  ASSERT_NE(hostile.Join(port_, kHalberdApplication, std::vector<std::uint8_t>(140, 0), 10000), 0u);
  std::vector<std::uint8_t> big(20000, 0x5A);
  big[0] = 5;
  ASSERT_TRUE(hostile.SendPacket(big, true));
  ASSERT_TRUE(hostile.SendPacket(big, false));
  ASSERT_TRUE(hostile.SendPacket(big, false, true));
  ASSERT_TRUE(hostile.SendMessage({6, 0, 0x3E}, true));  // a message the game cannot read
  ASSERT_TRUE(WaitFor([&] {
    hostile.Service(0);
    KeepHalfOpen();
    const std::string log = Read("host.log");
    return log.find("network: dropped (oversized packet)") != std::string::npos &&
           log.find("network: dropped (game message that cannot be read)") != std::string::npos &&
           log.find("network: dropped (junk datagram)") != std::string::npos &&
           log.find("network: dropped (connection not admitted in time)") != std::string::npos;
  })) << Read("host.log");
  hostile.Disconnect(1000);
  host = Snapshot("host", hostRun_);
  ASSERT_FALSE(host.empty()) << Said();
  EXPECT_GT(ReportFrame("host"), hostFrame) << "the host's frame stalled";

  // The second program's player is killed: the host drops the player once
  // the transport gives up on it and says so; the round goes on.
  const std::string second = Snapshot("second", joiners[1]);
  const std::size_t slotAt = second.find(" slot ");
  ASSERT_NE(slotAt, std::string::npos) << second;
  const int killedSlot = std::atoi(second.c_str() + slotAt + 6);
  ASSERT_TRUE(killedSlot >= 1 && killedSlot <= 3) << second;
  const std::string killed = "player " + std::to_string(killedSlot) + " state ";
  std::system(("kill -9 " + std::to_string(joiners[1]) + " 2>/dev/null").c_str());
  ASSERT_TRUE(WaitFor([&] {
    KeepHalfOpen();
    host = Snapshot("host", hostRun_);
    return Lines(host, killed + "0 ").size() == 1;
  })) << Said() << host;
  EXPECT_EQ(host.rfind("session state 7 requested 7 role host", 0), 0u) << host;
  // A new program joins in its place.
  const long rejoined = Start(joinWalking + "fourth.txt'", "fourth");
  ASSERT_GT(rejoined, 0);
  ASSERT_TRUE(WaitFor([&] {
    KeepHalfOpen();
    return Said("fourth", "halberd: in play at frame");
  })) << Said();
  for (auto& peer : halfOpen_) peer.reset();

  // At the end every machine agrees with the host: the settings, the player
  // table, the queues, the shared random numbers, the replicated objects,
  // every player's soldier (where it stands, its health, items and what it
  // holds) and that the round runs.
  const long runs[3] = {joiners[0], joiners[2], rejoined};
  const char* run[3] = {"first", "third", "fourth"};
  std::string reports[3];
  const bool agree = WaitFor([&] {
    host = Snapshot("host", hostRun_);
    if (SoldiersOf(host).size() != 4) return false;
    for (int i = 0; i < 3; ++i) {
      reports[i] = Snapshot(run[i], runs[i]);
      if (!SameSoldiers(host, reports[i])) return false;
      for (const char* word : {"settings", "player", "queue", "random", "objects"})
        if (Lines(host, word) != Lines(reports[i], word)) return false;
      if (reports[i].find(" round 1") == std::string::npos) return false;
    }
    return host.find(" round 1") != std::string::npos;
  });
  ASSERT_TRUE(agree) << Said() << "host:\n" << host << "first:\n" << reports[0] << "third:\n" << reports[1]
                     << "fourth:\n" << reports[2];
  EXPECT_NE(reports[2].find(" slot " + std::to_string(killedSlot) + " "), std::string::npos)
      << "the new player took the free slot\n" << reports[2];
  EXPECT_EQ(Lines(host, killed + "2 team 1").size(), 1u) << host;
  EXPECT_EQ(Lines(host, "player 0 state 2 team 0 character 0 deaths 1 ").size(), 1u) << host;
  for (const long pid : {hostRun_, joiners[0], joiners[2], rejoined}) EXPECT_TRUE(Alive(pid));

  // The round ends by its time limit: every machine is in the round's end
  // with the scores up, the same rows on each.
  const bool over = WaitFor([&] {
    host = Snapshot("host", hostRun_);
    if (host.rfind("session state 8 ", 0) != 0 || Lines(host, "score row").empty()) return false;
    for (int i = 0; i < 3; ++i) {
      reports[i] = Snapshot(run[i], runs[i]);
      if (reports[i].rfind("session state 8 ", 0) != 0 || ScoreRowsOf(reports[i]) != ScoreRowsOf(host)) return false;
    }
    return true;
  });
  ASSERT_TRUE(over) << Said() << "host:\n" << host << "first:\n" << reports[0] << "third:\n" << reports[1]
                    << "fourth:\n" << reports[2];
  std::printf("the round's end reached every machine %.0f s after the host was started\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  const std::vector<std::string> rows = ScoreRowsOf(host);
  ASSERT_FALSE(rows.empty());
  EXPECT_NE(rows[0].find("score row 0 "), std::string::npos);
  EXPECT_NE(rows[0].find(" score 0 deaths 1"), std::string::npos) << rows[0];
  ASSERT_TRUE(End(hostRun_));
  for (const long pid : runs) ASSERT_TRUE(End(pid));
}

}  // namespace
