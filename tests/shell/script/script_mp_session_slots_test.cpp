// The multiplayer slots that read and change the session's records, under
// the session test roles (1 the host, 2 a client): the time limit by the
// session's time option, a player's record words, scores of players (the
// host's to change) and of teams, a player's team (pending during a round),
// the script's words and chat kept in the session's script record, and the
// item respawn queues over the units level's rifle and waypoints.  Without
// a session each answers its failure value.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "net/mp/mp_queues.h"
#include "net/mp/multiplayer.h"
#include "net/mp_layer.h"
#include "net/net_services.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_level_fixture.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo.h"

namespace {

const ScriptFunctionTable& Mp = g_ScriptFunctionTable;

// The layer's records as the test found them, put back afterwards.
class SessionSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    layer_ = MPCurrent();
    settings_ = layer_->settings_;
    for (int i = 0; i < 8; ++i) players_[i] = layer_->players_[i];
    state_ = layer_->state_;
    layer_->script_.Reset();
    Join(0, "Ann", 0);
    Join(1, "Bo", 1);
  }
  void TearDown() override {
    MPSetTestRole(0);
    layer_->settings_ = settings_;
    for (int i = 0; i < 8; ++i) layer_->players_[i] = players_[i];
    layer_->state_ = state_;
    layer_->script_.Reset();
  }
  void Join(int slot, const char* name, int team) {
    MPPlayerRecord& r = layer_->players_[slot];
    r.Empty(name);
    r.state = 1;
    r.team = static_cast<std::uint8_t>(team);
  }
  CMultiplayer* layer_ = nullptr;
  MPSettings settings_{};
  MPPlayerRecord players_[8]{};
  std::uint32_t state_ = 0;
};

TEST_F(SessionSlots, TimeLimitFollowsTheTimeOptionAndOption4IsNone) {
  EXPECT_EQ(Mp.MPGetTimeLimit(), -1) << "no session";
  EXPECT_EQ(Mp.MPGetTimeLeft(), -1);
  MPSetTestRole(1);
  const struct {
    std::uint8_t option;
    std::int32_t limit;
  } cases[] = {{0, 300000}, {1, 600000}, {2, 900000}, {3, 1200000}, {4, -1}};
  for (const auto& c : cases) {
    layer_->settings_.timeOption = c.option;
    EXPECT_EQ(Mp.MPGetTimeLimit(), c.limit) << int(c.option);
    // The test role has no session clock: the whole limit is left.
    EXPECT_EQ(Mp.MPGetTimeLeft(), c.limit) << int(c.option);
  }
  layer_->settings_.maxPlayers = 6;
  EXPECT_EQ(Mp.MPGetMaxPlayers(), 6);
  MPSetTestRole(0);
  EXPECT_EQ(Mp.MPGetMaxPlayers(), 0);
}

TEST_F(SessionSlots, PlayerValuesByIndex) {
  MPSetTestRole(1);
  MPPlayerRecord& r = layer_->players_[1];
  r.character = 2;
  r.dead = 1;
  r.deathTime = 4500;
  r.deaths = 3;
  r.score = 11;
  r.spawned = 1;
  r.pendingTeam = 0;
  r.pendingCharacter = 3;
  const std::int32_t want[] = {1, 2, 1, 4500, 3, 11, 1, 1, 0, 3};
  for (int index = 0; index < 10; ++index) EXPECT_EQ(Mp.MPGetPlayerValue(1, index), want[index]) << index;
  for (std::int32_t bad : {-1, 10, 0x7FFFFFFF}) EXPECT_EQ(Mp.MPGetPlayerValue(1, bad), 0) << bad;
  EXPECT_EQ(Mp.MPGetPlayerValue(2, 5), 0) << "an empty slot";
  EXPECT_EQ(Mp.MPGetPlayerValue(8, 0), 0);
}

// Player and team scores: the host adds (and takes away) whole points; a
// client, an amount that is no number, a player who has not joined and a
// team other than 0 and 1 change nothing.
TEST_F(SessionSlots, ScoresAreTheHostsToChange) {
  EXPECT_EQ(Mp.MPAddPlayerScore(0, 5.0f), 0) << "no session";
  MPSetTestRole(1);
  EXPECT_EQ(Mp.MPAddPlayerScore(0, 5.9f), 1);
  EXPECT_EQ(Mp.MPAddPlayerScore(0, -2.0f), 1);
  EXPECT_EQ(Mp.MPGetPlayerScore(0), 3);
  EXPECT_EQ(Mp.MPAddTeamScore(1, 10.0f), 1);
  EXPECT_EQ(Mp.MPAddTeamScore(1, 2.5f), 1);
  EXPECT_EQ(Mp.MPGetTeamScore(1), 12);
  EXPECT_EQ(Mp.MPGetTeamScore(0), 0);
  for (float bad : {std::nanf(""), INFINITY, 3.0e9f}) {
    EXPECT_EQ(Mp.MPAddPlayerScore(0, bad), 0) << bad;
    EXPECT_EQ(Mp.MPAddTeamScore(0, bad), 0) << bad;
  }
  for (std::int32_t team : {-1, 2, 3}) {
    EXPECT_EQ(Mp.MPAddTeamScore(team, 1.0f), 0) << team;
    EXPECT_EQ(Mp.MPGetTeamScore(team), 0) << team;
  }
  EXPECT_EQ(Mp.MPAddPlayerScore(5, 1.0f), 0) << "not joined";
  MPSetTestRole(2);
  EXPECT_EQ(Mp.MPAddPlayerScore(0, 1.0f), 0) << "a client";
  EXPECT_EQ(Mp.MPAddTeamScore(1, 1.0f), 0) << "a client";
  EXPECT_EQ(Mp.MPGetPlayerScore(0), 3);
  EXPECT_EQ(Mp.MPGetTeamScore(1), 12) << "a client reads the team scores";
  EXPECT_EQ(Mp.MPGetTeamArmy(1), layer_->GetTeamArmy(1));
  MPSetTestRole(0);
  EXPECT_EQ(Mp.MPGetTeamScore(1), 0) << "no session";
}

// A score that a script keeps adding to (or taking from) stops at the ends
// of its range instead of wrapping round to the other sign.
TEST_F(SessionSlots, ScoresStopAtTheEndsOfTheirRange) {
  MPSetTestRole(1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Mp.MPAddPlayerScore(0, 1.0e9f), 1);
    EXPECT_EQ(Mp.MPAddTeamScore(0, 1.0e9f), 1);
    EXPECT_EQ(Mp.MPAddTeamScore(1, -1.0e9f), 1);
  }
  EXPECT_EQ(Mp.MPGetPlayerScore(0), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(Mp.MPGetTeamScore(0), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(Mp.MPGetTeamScore(1), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(Mp.MPAddTeamScore(0, -5.0f), 1);
  EXPECT_EQ(Mp.MPGetTeamScore(0), std::numeric_limits<std::int32_t>::max() - 5);
  MPSetTestRole(0);
}

// Outside a round a team change takes effect at once; during one it waits
// for the player's next respawn.
TEST_F(SessionSlots, TeamChangeWaitsForTheNextRespawnDuringARound) {
  MPSetTestRole(1);
  layer_->state_ = MPS_LOBBY;
  EXPECT_EQ(Mp.MPSetPlayerTeam(0, 1), 1);
  EXPECT_EQ(layer_->players_[0].team, 1);
  EXPECT_EQ(layer_->players_[0].pendingTeam, MPPlayerRecord::kNoTeam);
  layer_->state_ = MPS_PLAYING_STATE;
  EXPECT_EQ(Mp.MPSetPlayerTeam(0, 0), 1);
  EXPECT_EQ(layer_->players_[0].team, 1);
  EXPECT_EQ(Mp.MPGetPlayerNextTeam(0), 0);
  for (std::int32_t team : {-1, 2, 3}) EXPECT_EQ(Mp.MPSetPlayerTeam(1, team), 0) << team;
  EXPECT_EQ(layer_->players_[1].team, 1);
  MPSetTestRole(2);
  EXPECT_EQ(Mp.MPSetPlayerTeam(1, 0), 0) << "a client";
}

// The script's state and message words and its chat lines go to the
// session's script record, unchanged; without a session nothing is kept.
TEST_F(SessionSlots, ScriptWordsAndChatAreKeptUnchanged) {
  EXPECT_EQ(Mp.MPSetPlayerState(1, 2, 3, 4), 0);
  EXPECT_EQ(Mp.MPSendChatMessage(-1, "hello"), 0);
  EXPECT_EQ(layer_->script_.playerStates, 0);
  MPSetTestRole(1);
  EXPECT_EQ(Mp.MPSetPlayerState(-7, 0, 0x7FFFFFFF, 4), 1);
  EXPECT_EQ(Mp.MPSetTeamState(5, -6, 7), 1);
  EXPECT_EQ(Mp.MPSendGameMessage(8, 9, -10), 1);
  const MPScriptRecord& r = layer_->script_;
  EXPECT_EQ(r.playerState[0], -7);
  EXPECT_EQ(r.playerState[2], 0x7FFFFFFF);
  EXPECT_EQ(r.teamState[1], -6);
  EXPECT_EQ(r.gameMessage[2], -10);
  EXPECT_EQ(r.playerStates + r.teamStates + r.gameMessages, 3);
  EXPECT_EQ(Mp.MPSendChatMessage(-1, "hold the bridge until the convoy passes"), 1);
  EXPECT_EQ(std::strlen(r.lastChat), static_cast<std::size_t>(MPScriptRecord::kChatBytes - 1))
      << "a chat line is cut to what travels";
  EXPECT_EQ(std::strncmp(r.lastChat, "hold the bridge", 15), 0);
  EXPECT_EQ(Mp.MPSendChatMessage(-1, ""), 0);
  EXPECT_EQ(Mp.MPSendChatMessage(-1, nullptr), 0);
  EXPECT_EQ(Mp.MPSendChatMessage(6, "x"), 0) << "a player who has not joined";
  EXPECT_EQ(Mp.MPSendChatMessage(1, "x"), 1);
  EXPECT_EQ(r.chatLines, 2);
}

// The respawn queues over the units level: the rifle (200) goes into queue
// 1 once, waits there deactivated, and leaves the queue's points; waypoints
// become respawn points; a soldier, an unknown id and a queue other than
// 1-3 are refused.
class QueueSlots : public ScriptLevelTest {
 protected:
  void SetUp() override {
    ScriptLevelTest::SetUp();
    EditNetServices([](NetServices& s) { FillUnitMultiplayerServices(&s); });
    for (std::uint32_t q = 1; q <= 3; ++q) MPInterfaceQueue(q)->Reset();
  }
  void TearDown() override {
    for (std::uint32_t q = 1; q <= 3; ++q) {
      MPInterfaceQueue(q)->Reset();
      MPInterfaceQueue(q)->timeout_ = CMPInterfaceQueue::kTimeout;
    }
    MPResetItemOps();
    ScriptLevelTest::TearDown();
  }
};

TEST_F(QueueSlots, ItemsWaitInTheirQueueAndWaypointsBecomeRespawnPoints) {
  ASSERT_TRUE(loaded_);
  CMPInterfaceQueue* q = MPInterfaceQueue(1);
  CHLO* rifle = Object(200);
  ASSERT_NE(rifle, nullptr);
  EXPECT_EQ(Mp.MPQueuePushObject(200, 1), 0);
  EXPECT_EQ(q->count_, 1u);
  EXPECT_EQ(rifle->Flags & HLOF_ACTIVE, 0u) << "a waiting item is out of the world";
  EXPECT_EQ(Mp.MPQueuePushObject(200, 1), -1) << "it already waits";
  for (std::int32_t queue : {0, 4, -1}) EXPECT_EQ(Mp.MPQueuePushObject(201, queue), -1) << queue;
  EXPECT_EQ(Mp.MPQueuePushObject(120, 2), -1) << "a soldier is no item";
  EXPECT_EQ(Mp.MPQueuePushObject(999, 2), -1);
  EXPECT_EQ(q->count_, 1u);

  EXPECT_EQ(Mp.MPQueuePushWaypoint(2, 1, -1), 0);
  ASSERT_EQ(q->pointCount_, 1u);
  const CVector3 w = g_EnvWaypoints->GetWaypointPosition(2);
  EXPECT_EQ(q->points_[0].position[0], w.x);
  EXPECT_EQ(q->points_[0].position[2], w.z);
  Mp.MPQueuePushWaypoint(-1, 1, -1);
  Mp.MPQueuePushWaypoint(g_EnvWaypoints->Count(), 1, -1);
  EXPECT_EQ(q->pointCount_, 1u) << "waypoints that do not exist";

  EXPECT_EQ(Mp.MPQueueSetTime(5000, 1), 5000);
  EXPECT_EQ(q->timeout_, 5000u);
  EXPECT_EQ(Mp.MPQueueSetTime(-1, 1), 0);
  EXPECT_EQ(q->timeout_, 5000u);
  EXPECT_EQ(Mp.MPQueueSetLimit(6, 1), 6);
  EXPECT_EQ(MPCurrent()->script_.queueLimits[0], 6);
  EXPECT_EQ(q->active_, 0u);
  EXPECT_EQ(Mp.MPQueueProcess(1), 1);
  EXPECT_EQ(q->active_, 1u);
  EXPECT_EQ(Mp.MPQueueProcess(4), 0);

  EXPECT_EQ(Mp.MPQueueRemoveObject(200), 0) << "the rifle belongs to queue 1";
  EXPECT_EQ(Mp.MPQueueRemoveObject(201), -1) << "the pistol was never queued";
  EXPECT_EQ(Mp.MPQueueRemoveObject(999), -1);
  EXPECT_EQ(Mp.MPQueueReset(1), 0);
  EXPECT_EQ(q->pointCount_, 0u);
  EXPECT_EQ(q->count_, 0u);
  EXPECT_EQ(q->active_, 0u);
}

}  // namespace
