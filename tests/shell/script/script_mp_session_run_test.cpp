// The multiplayer script slots over a real session: a host and a client
// layer in one process on 127.0.0.1 (the network tests' session fixture)
// reach the round; the host's script sends a chat line, which the client's
// chat area shows; the host's script scores a player and a team (the host
// keeps the scores; a client's script cannot score); the time left runs
// down with the session clock.  The host's script ends the round: everyone
// learns the round's end with the team that won by the script's scores.
#include <gtest/gtest.h>

#include <string>

#include "mp_fixture.h"
#include "net/mp/multiplayer.h"
#include "net/mp_layer.h"
#include "shell/script/script_function_table.h"

namespace {

const ScriptFunctionTable& RunSlots = g_ScriptFunctionTable;

bool HasChat(CMultiplayer* layer, const std::string& text) {
  for (const std::string& line : RecordOf(layer).chats)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(ScriptSessionRun, ChatScoresAndTheTimeLeftReachThePlayers) {
  MPTestSession t;
  ASSERT_TRUE(t.StartHost());
  CMultiplayer* client = t.NewClient();
  ASSERT_EQ(t.Join(client), 0);
  ASSERT_TRUE(t.ReachRound());
  {
    CMultiplayer::Scope host(&t.host);
    EXPECT_EQ(RunSlots.MPSendChatMessage(-1, "hold the bridge"), 1);
  }
  EXPECT_TRUE(t.RunUntil([&] { return HasChat(client, "hold the bridge"); })) << "the client shows the host's line";

  const int clientSlot = client->localSlot_;
  {
    CMultiplayer::Scope host(&t.host);
    EXPECT_EQ(RunSlots.MPAddPlayerScore(clientSlot, 7.0f), 1);
    EXPECT_EQ(RunSlots.MPAddTeamScore(1, 3.0f), 1);
    EXPECT_EQ(RunSlots.MPGetTeamScore(1), 3);
  }
  EXPECT_EQ(t.host.players_[clientSlot].score, 7u) << "the host keeps the score";
  {
    CMultiplayer::Scope scope(client);
    EXPECT_EQ(RunSlots.MPAddPlayerScore(clientSlot, 5.0f), 0) << "a client's script cannot score";
    EXPECT_EQ(client->players_[clientSlot].score, 0u);
    EXPECT_EQ(RunSlots.MPAddTeamScore(1, 1.0f), 0);
    EXPECT_EQ(RunSlots.MPGetTeamScore(1), 0) << "team scores are the host's";
  }

  CMultiplayer::Scope host(&t.host);
  t.host.settings_.timeOption = 0;  // 5 minutes
  const std::int32_t before = RunSlots.MPGetTimeLeft();
  ASSERT_GT(before, 0);
  ASSERT_LE(before, 300000);
  for (int i = 0; i < 20; ++i) t.Frame(100);
  const std::int32_t after = RunSlots.MPGetTimeLeft();
  EXPECT_LT(after, before) << "the time left runs down with the session clock";
  EXPECT_EQ(after, 300000 - t.host.GetSessionTime());
}

TEST(ScriptSessionRun, TheHostsScriptEndsTheRoundAndEveryoneLearnsTheWinner) {
  MPTestSession t;
  ASSERT_TRUE(t.StartHost());
  CMultiplayer* client = t.NewClient();
  ASSERT_EQ(t.Join(client), 0);
  ASSERT_TRUE(t.ReachRoundOnTeams());
  {
    CMultiplayer::Scope scope(client);
    EXPECT_EQ(RunSlots.MPSetSessionState8(0), 0) << "a client's script cannot end the round";
  }
  {
    CMultiplayer::Scope host(&t.host);
    EXPECT_EQ(RunSlots.MPAddTeamScore(1, 2.0f), 1);
    EXPECT_EQ(RunSlots.MPSetSessionState8(0), 1);
  }
  ASSERT_TRUE(t.RunUntil([&] {
    return t.host.GetSessionState() == MPS_ROUND_OVER && client->GetSessionState() == MPS_ROUND_OVER;
  }));
  EXPECT_EQ(t.host.winningTeam_, 1);
  EXPECT_EQ(client->winningTeam_, 1);
}

}  // namespace
