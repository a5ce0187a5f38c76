// The round's end over 127.0.0.1: the host keeps the round's time limit on
// its session clock (the fake clock here), decides the winning team and
// tells every player the round-over state with it; host and client both
// show the end-of-round score table.  A client whose copy of that message
// was lost (its receive queue was full) still learns the end and the winner
// from the host's repeats.  After the round is reset the client waits in
// the lobby for the next round and does not go back to the score table.
// The host's leave from the round's end is not undone by a repeat of the
// round's end that its timer sends before the leave has come back.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "mp_fixture.h"
#include "platform/dplay8/dplay8_counters.h"

namespace {

constexpr int kEndOfRoundScores = 54;

// The host's session clock reads `ms` since the round started.
void ClockToRoundTime(const MPTestSession& t, std::uint32_t ms) {
  const std::uint32_t target = *t.roundStartedAt + ms;
  const std::uint32_t now = ClockNow();
  if (target > now) AdvanceClock(target - now);
}

// The players' scores as the host keeps them, and the script's team scores.
void SetScores(MPTestSession& t, int hostScore, int clientScore, int teamScore0, int teamScore1) {
  t.host.players_[0].score = static_cast<std::uint32_t>(hostScore);
  t.host.players_[1].score = static_cast<std::uint32_t>(clientScore);
  t.host.script_.teamScores[0] = teamScore0;
  t.host.script_.teamScores[1] = teamScore1;
}

// A host with the five-minute limit and one client on team 1, their round
// played to its end: both show the end-of-round scores.  The client.
CMultiplayer* PlayToTheRoundsEnd(MPTestSession& t) {
  if (!t.StartHost()) return nullptr;
  t.host.SetTimeLimit(0);
  CMultiplayer* client = t.NewClient();
  if (t.Join(client) != 0 || !t.ReachRoundOnTeams()) return nullptr;
  SetScores(t, 0, 1, 0, 0);
  ClockToRoundTime(t, 300000);
  const bool over = t.RunUntil([&] {
    return t.host.GetSessionState() == MPS_ROUND_OVER && client->GetSessionState() == MPS_ROUND_OVER;
  });
  return over ? client : nullptr;
}

struct LimitCase {
  int timeOption;
  int hostScore, clientScore;
  int teamScore0, teamScore1;  // what the mission script kept
  int winner;                  // -1: the round does not end
};

TEST(MPRoundEnd, TheHostEndsTheRoundAtItsTimeLimitAndEveryoneLearnsTheWinner) {
  const LimitCase cases[] = {
      {0, 1, 3, 0, 0, 1},   // 5 minutes; the client's team scored more
      {2, 2, 0, 0, 0, 0},   // 15 minutes; the host's team
      {1, 2, 2, 0, 0, 3},   // a tie: nobody wins
      {0, 5, 0, 1, 4, 1},   // the script's team scores decide over the players'
      {3, -2, 0, 0, 0, 1},  // a team-kill's negative score counts as such
      {4, 1, 0, 0, 0, -1},  // no limit: the round goes on
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE("time option " + std::to_string(c.timeOption) + " winner " + std::to_string(c.winner));
    MPTestSession t;
    ASSERT_TRUE(t.StartHost());
    t.host.SetTimeLimit(c.timeOption);
    CMultiplayer* client = t.NewClient();
    ASSERT_EQ(t.Join(client), 0);
    ASSERT_TRUE(t.ReachRoundOnTeams());
    ASSERT_TRUE(t.roundStartedAt.has_value());
    SetScores(t, c.hostScore, c.clientScore, c.teamScore0, c.teamScore1);

    const std::uint32_t limit = c.winner >= 0 ? static_cast<std::uint32_t>((c.timeOption + 1) * 300000) : 7200000;
    ClockToRoundTime(t, limit - 1);
    for (int i = 0; i < 20; ++i) t.Frame(0);
    EXPECT_EQ(t.host.GetSessionState(), static_cast<std::uint32_t>(MPS_PLAYING_STATE)) << "a ms before the limit";
    EXPECT_EQ(client->GetSessionState(), static_cast<std::uint32_t>(MPS_PLAYING_STATE));
    if (c.winner < 0) {
      AdvanceClock(1);
      for (int i = 0; i < 50; ++i) t.Frame(1000);
      EXPECT_EQ(t.host.GetRequestedState(), static_cast<std::uint32_t>(MPS_PLAYING_STATE));
      EXPECT_EQ(client->GetSessionState(), static_cast<std::uint32_t>(MPS_PLAYING_STATE));
      continue;
    }
    AdvanceClock(1);
    t.Frame(0);
    EXPECT_EQ(t.host.GetRequestedState(), static_cast<std::uint32_t>(MPS_ROUND_OVER)) << "at the limit";
    ASSERT_TRUE(t.RunUntil([&] {
      return t.host.GetSessionState() == MPS_ROUND_OVER && client->GetSessionState() == MPS_ROUND_OVER;
    }));
    EXPECT_EQ(t.host.winningTeam_, c.winner);
    EXPECT_EQ(client->winningTeam_, c.winner);
    EXPECT_EQ(t.host.target_, static_cast<std::uint32_t>(c.winner));
    for (CMultiplayer* m : {&t.host, client}) {
      ASSERT_FALSE(RecordOf(m).screens.empty());
      EXPECT_EQ(RecordOf(m).screens.back(), kEndOfRoundScores);
    }
  }
}

// The host takes its own round's end at once: the winner, the requested
// state and the state message's target word, before its own copy of the
// message comes back (a client can learn the end first).
TEST(MPRoundEnd, TheHostTakesItsRoundsEndAtOnce) {
  MPTestSession t;
  ASSERT_TRUE(t.StartHost());
  t.host.SetTimeLimit(0);
  CMultiplayer* client = t.NewClient();
  ASSERT_EQ(t.Join(client), 0);
  ASSERT_TRUE(t.ReachRoundOnTeams());
  ASSERT_EQ(t.host.target_, 3u) << "the round's start names no team";
  SetScores(t, 0, 2, 0, 0);
  {
    CMultiplayer::Scope scope(&t.host);
    t.host.EndRound();
  }
  EXPECT_EQ(t.host.GetRequestedState(), static_cast<std::uint32_t>(MPS_ROUND_OVER));
  EXPECT_EQ(t.host.winningTeam_, 1);
  EXPECT_EQ(t.host.target_, 1u);
  ASSERT_TRUE(t.RunUntil([&] { return client->GetSessionState() == MPS_ROUND_OVER; }));
  EXPECT_EQ(t.host.target_, 1u);
  EXPECT_EQ(client->target_, 1u);
}

TEST(MPRoundEnd, AClientThatLostTheRoundEndLearnsItFromTheHostsRepeats) {
  MPTestSession t;
  ASSERT_TRUE(t.StartHost());
  t.host.SetTimeLimit(0);
  CMultiplayer* client = t.NewClient();
  ASSERT_EQ(t.Join(client), 0);
  ASSERT_TRUE(t.ReachRoundOnTeams());
  SetScores(t, 0, 2, 0, 0);

  // Only the host runs: the client's receive queue fills with the host's
  // chat until the transport drops what arrives.
  auto hostFrame = [&t] {
    t.host.Update();
    t.host.PostFrame();
    AdvanceClock(100);
  };
  auto chat = [&t] {
    CMultiplayer::Scope scope(&t.host);
    t.host.SendChatMessage("filler", 2, 0);
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const std::uint64_t dropsAtStart = DPlay8DropCount("receive queue full");
  // More datagrams than the queue holds (50), one a host frame.
  for (int i = 0; i < 80; ++i) {
    chat();
    hostFrame();
    std::this_thread::yield();
  }
  while (std::chrono::steady_clock::now() < deadline && DPlay8DropCount("receive queue full") == dropsAtStart)
    std::this_thread::yield();
  ASSERT_GT(DPlay8DropCount("receive queue full"), dropsAtStart) << "the client's queue is full";

  // The round ends while the queue is full: its message is dropped, and so is
  // a chat line sent after it (the reliable channel keeps their order).
  const std::uint64_t dropsBefore = DPlay8DropCount("receive queue full");
  ClockToRoundTime(t, 300000);
  for (int i = 0; i < 20 && t.host.GetSessionState() != MPS_ROUND_OVER; ++i) hostFrame();
  ASSERT_EQ(t.host.GetSessionState(), static_cast<std::uint32_t>(MPS_ROUND_OVER));
  chat();
  hostFrame();
  while (std::chrono::steady_clock::now() < deadline && DPlay8DropCount("receive queue full") < dropsBefore + 2)
    std::this_thread::yield();
  ASSERT_GE(DPlay8DropCount("receive queue full"), dropsBefore + 2);
  EXPECT_EQ(client->GetSessionState(), static_cast<std::uint32_t>(MPS_PLAYING_STATE));

  // The client runs again: what it had queued holds no round end, the
  // host's next repeat does.
  ASSERT_TRUE(t.RunUntil([&] { return client->GetSessionState() == MPS_ROUND_OVER; }));
  EXPECT_EQ(client->winningTeam_, 1);
  ASSERT_FALSE(RecordOf(client).screens.empty());
  EXPECT_EQ(RecordOf(client).screens.back(), kEndOfRoundScores);
  // The host goes on repeating only while its round is over.
  EXPECT_EQ(t.host.GetSessionState(), static_cast<std::uint32_t>(MPS_ROUND_OVER));
}

// The host resets the round while both show the end-of-round scores: the
// client goes to the lobby and stays there (its own request no longer names
// the round's end) until the host's next round starts.
TEST(MPRoundEnd, AfterTheRoundResetTheClientWaitsInTheLobbyNotOnTheScores) {
  MPTestSession t;
  CMultiplayer* client = PlayToTheRoundsEnd(t);
  ASSERT_NE(client, nullptr);
  ASSERT_EQ(RecordOf(client).screens.back(), kEndOfRoundScores);
  {
    CMultiplayer::Scope scope(&t.host);
    t.host.SendRoundReset(t.host.GetSessionTime() + 5000);
  }
  // Only the client runs (the host just sends what it has): it hears the
  // reset and comes to its lobby, before the host could start a new round.
  const std::size_t shownBefore = RecordOf(client).screens.size();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto clientFrame = [&] {
    t.host.PostFrame();
    client->Update();
    client->PostFrame();
    AdvanceClock(10);
    std::this_thread::yield();
  };
  while (std::chrono::steady_clock::now() < deadline && client->GetSessionState() != MPS_LOBBY) clientFrame();
  ASSERT_EQ(client->GetSessionState(), static_cast<std::uint32_t>(MPS_LOBBY));
  for (int i = 0; i < 30; ++i) clientFrame();
  EXPECT_EQ(client->GetSessionState(), static_cast<std::uint32_t>(MPS_LOBBY));
  const std::vector<int>& screens = RecordOf(client).screens;
  for (std::size_t i = shownBefore; i < screens.size(); ++i)
    EXPECT_NE(screens[i], kEndOfRoundScores) << "screen " << i - shownBefore << " after the reset";
  EXPECT_NE(client->GetRequestedState(), static_cast<std::uint32_t>(MPS_ROUND_OVER));
  // The host's next round takes the client back into play.
  ASSERT_TRUE(t.RunUntil([&] { return client->GetSessionState() == MPS_PLAYING_STATE; }));
  EXPECT_EQ(t.host.GetSessionState(), static_cast<std::uint32_t>(MPS_PLAYING_STATE));
}

// The host leaves the round-over menu in the frame its once-a-second repeat
// of the round's end falls due: the leave stands, and both leave the session
// for the front end (the host's leave reaches the client before the host
// closes the session; the client does not end on the session-lost screen).
TEST(MPRoundEnd, TheHostsLeaveIsNotUndoneByItsRepeatOfTheRoundsEnd) {
  MPTestSession t;
  CMultiplayer* client = PlayToTheRoundsEnd(t);
  ASSERT_NE(client, nullptr);
  // What leaving the round-over menu sends, with the repeat due.
  {
    CMultiplayer::Scope scope(&t.host);
    t.host.SendSessionState(MPS_QUIT, 3);
  }
  AdvanceClock(1000);
  ASSERT_TRUE(t.RunUntil([&] {
    const std::vector<int>& host = RecordOf(&t.host).screens;
    const std::vector<int>& joined = RecordOf(client).screens;
    return !host.empty() && host.back() == 1 && !joined.empty() && joined.back() == 1;
  }, 300)) << "host state " << t.host.GetSessionState() << " requested " << t.host.GetRequestedState();
  EXPECT_FALSE(t.host.IsSessionRunning());
}

}  // namespace
