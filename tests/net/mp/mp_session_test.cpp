// A host and a client layer in one process on 127.0.0.1: joining, the
// lobby, the round, and the messages of a round between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <chrono>
#include <thread>

#include "foundation/system/not_built_yet.h"
#include "foundation/system/registry_key.h"
#include "mp_fixture.h"
#include "net/messages/game_event_message.h"
#include "net/net_services.h"
#include "net/session/net_callback_table.h"
#include "net/session/net_session.h"
#include "net/session/player_table.h"
#include "platform/dplay8/dplay8_counters.h"
#include "platform/win32/registry.h"

namespace {

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

TEST(MPSession, HostAndClientGoThroughTheLobbyIntoTheRound) {
  MPTestSession t;
  const std::uint32_t hostedAt = ClockNow();
  ASSERT_TRUE(t.StartHost());
  EXPECT_EQ(t.host.GetSessionState(), static_cast<std::uint32_t>(MPS_CONNECTED));
  EXPECT_TRUE(t.host.IsHost());
  CMultiplayer* client = t.NewClient();
  ASSERT_EQ(t.Join(client), 0);
  ASSERT_TRUE(t.ReachRound());

  EXPECT_EQ(client->localSlot_, 1);
  EXPECT_TRUE(client->IsClient());
  // Both loaded the multiplayer level and went through the lobby to the game screen.
  for (CMultiplayer* m : {&t.host, client}) {
    const GameRecord& r = RecordOf(m);
    ASSERT_FALSE(r.levelChanges.empty());
    EXPECT_EQ(r.levelChanges.front(), "MP_Mission1.dll");
    EXPECT_TRUE(Contains(r.screens, 38));
    EXPECT_EQ(r.screens.back(), 14);
    EXPECT_EQ(m->GetRequestedState(), static_cast<std::uint32_t>(MPS_PLAYING_STATE));
  }
  // The host's round start: the server clock restarted (it counts from the
  // frame the round started, not from hosting, which came frames earlier),
  // and the client's round began with its loadout.
  EXPECT_TRUE(client->roundStarted_);
  ASSERT_TRUE(t.roundStartedAt.has_value());
  EXPECT_GT(*t.roundStartedAt, hostedAt);
  EXPECT_GE(t.host.GetSessionTime(), 0);
  EXPECT_LE(static_cast<std::uint32_t>(t.host.GetSessionTime()), ClockNow() - *t.roundStartedAt);
  // The same player table on both.
  t.RunUntil([&] { return client->players_[0].state == 2 && t.host.players_[1].state == 2; });
  for (int slot = 0; slot < 8; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(t.host.players_[slot].state, client->players_[slot].state);
    EXPECT_EQ(t.host.players_[slot].team, client->players_[slot].team);
    EXPECT_STREQ(t.host.players_[slot].name, client->players_[slot].name);
  }
  // The same shared random numbers, drawn in the same order.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(t.host.random_.Draw(), client->random_.Draw()) << i;
  // The host spawned its soldier with mission event 53.
  EXPECT_TRUE(Contains(std::vector<int>(RecordOf(&t.host).events.begin(), RecordOf(&t.host).events.end()), 53));
}

// The session keeps the host's maximum: a join is refused (-2) while the
// players in the session, the host among them, are as many as the maximum,
// and taken while they are fewer; a place a player leaves is taken again.
TEST(MPSession, AJoinIsRefusedWhileTheSessionHoldsItsMaximumOfPlayers) {
  for (int most : {2, 3}) {
    SCOPED_TRACE(most);
    MPTestSession t;
    ASSERT_TRUE(t.StartHost());
    t.host.SetMaxPlayers(most);
    auto players = [&t] { return static_cast<int>(t.host.session_->GetPlayerCount()); };
    for (int joined = 1; joined < most; ++joined) {
      CMultiplayer* client = t.NewClient();
      ASSERT_EQ(t.Join(client), 0) << "player " << joined + 1;
      ASSERT_TRUE(t.RunUntil([&] { return client->welcomed_ && players() == joined + 1; }));
    }
    CMultiplayer* extra = t.NewClient();
    EXPECT_EQ(t.Join(extra), -2);
    EXPECT_FALSE(extra->IsSessionRunning());
    for (int i = 0; i < 20; ++i) t.Frame();
    EXPECT_EQ(players(), most);
    EXPECT_EQ(t.host.settings_.playerCount, most);
    // The last player leaves: the one refused gets in.
    t.clients[most - 2]->Stop();
    ASSERT_TRUE(t.RunUntil([&] { return players() == most - 1; }));
    extra->Stop();
    EXPECT_EQ(t.Join(extra), 0);
    ASSERT_TRUE(t.RunUntil([&] { return extra->welcomed_ && players() == most; }));
  }
}

// The round's soldier work the units still owe says so where the round
// reaches it: the host's soldier states after each frame and binding the
// local soldier to the camera while the round plays.
TEST(MPSession, TheRoundsSoldierHooksSayNotBuiltYetUntilTheUnitsInstallTheirs) {
  MPTestSession t;
  ASSERT_TRUE(t.StartHost());
  CMultiplayer* client = t.NewClient();
  ASSERT_EQ(t.Join(client), 0);
  ASSERT_TRUE(t.ReachRound());
  EditNetServices([](NetServices& s) {
    s.Game.sendSoldierStates = nullptr;
    s.Game.bindLocalSoldier = nullptr;
  });
  ClearNotBuiltYet();
  t.Frame();
  EXPECT_TRUE(WasReportedNotBuiltYet("multiplayer: the host's soldier states (units)"));
  EXPECT_TRUE(WasReportedNotBuiltYet("multiplayer: binding the local soldier to camera and HUD (units)"));
  ClearNotBuiltYet();
}

TEST(MPSession, AKillByNoOneCountsADeathAndNoScore) {
  MPTestSession t;
  ASSERT_TRUE(t.StartHost());
  CMultiplayer* client = t.NewClient();
  ASSERT_EQ(t.Join(client), 0);
  // The host plays team 0, the client team 1.
  ASSERT_TRUE(t.RunUntil([&] { return client->welcomed_; }));
  {
    CMultiplayer::Scope scope(client);
    client->SetTeam(1);
  }
  {
    CMultiplayer::Scope scope(&t.host);
    t.host.SetTeam(0);
  }
  ASSERT_TRUE(t.RunUntil([&] { return t.host.players_[1].team == 1 && client->players_[0].team == 0; }));
  ASSERT_TRUE(t.ReachRound());
  ASSERT_TRUE(t.RunUntil([&] { return t.host.IsNetworkGame(); }));
  {
    CMultiplayer::Scope scope(&t.host);
    t.host.SendKill(1, -1, 777);
  }
  ASSERT_TRUE(t.RunUntil([&] { return client->players_[1].deaths == 1 && t.host.players_[1].deaths == 1; }));
  for (CMultiplayer* m : {&t.host, client}) {
    EXPECT_EQ(m->players_[1].dead, 1);
    EXPECT_EQ(m->players_[1].deathTime, 777u);
    for (const MPPlayerRecord& r : m->players_) EXPECT_EQ(r.score, 0u);
  }
  // A kill by the other team's player scores for the killer.
  {
    CMultiplayer::Scope scope(&t.host);
    t.host.SendKill(1, 0, 900);
  }
  t.RunUntil([&] { return client->players_[1].deaths == 2 && t.host.players_[1].deaths == 2; });
  for (CMultiplayer* m : {&t.host, client}) {
    EXPECT_EQ(m->players_[0].score, 1u) << (m == &t.host ? "host" : "client") << " teams " << int(m->players_[0].team) << " " << int(m->players_[1].team);
    EXPECT_EQ(m->players_[1].deaths, 2u);
  }
  // The client's view of the kill says an enemy died.
  EXPECT_FALSE(RecordOf(&t.host).messages.empty());
}

// The host's player table carries every player's deaths and score: a player
// who joins after a kill learns it, and a table the host sent before it had
// heard its own kill message (a player came or went meanwhile) is followed by
// one with the new figures.
TEST(MPSession, APlayerWhoJoinsLateLearnsTheDeathsAndScoresCountedBeforeHim) {
  MPTestSession t;
  ASSERT_TRUE(t.StartHost());
  CMultiplayer* first = t.NewClient();
  ASSERT_EQ(t.Join(first), 0);
  ASSERT_TRUE(t.RunUntil([&] { return first->welcomed_; }));
  {
    CMultiplayer::Scope scope(first);
    first->SetTeam(1);
  }
  {
    CMultiplayer::Scope scope(&t.host);
    t.host.SetTeam(0);
  }
  ASSERT_TRUE(t.RunUntil([&] { return t.host.players_[1].team == 1 && first->players_[0].team == 0; }));
  ASSERT_TRUE(t.ReachRound());
  ASSERT_TRUE(t.RunUntil([&] { return t.host.IsNetworkGame(); }));
  auto figures = [](const CMultiplayer* m, std::uint32_t deaths, std::uint32_t score) {
    return m->players_[1].deaths == deaths && m->players_[0].score == score;
  };
  {
    // The kill, and at once a table made before the host has counted it.
    CMultiplayer::Scope scope(&t.host);
    t.host.SendKill(1, 0, 900);
    t.host.SendPlayerTable();
  }
  ASSERT_TRUE(t.RunUntil([&] { return figures(&t.host, 1, 1) && figures(first, 1, 1); }));
  for (int i = 0; i < 50; ++i) t.Frame();
  EXPECT_TRUE(figures(first, 1, 1)) << "deaths " << first->players_[1].deaths << " score " << first->players_[0].score;
  // A second player joins the round late.
  CMultiplayer* late = t.NewClient();
  ASSERT_EQ(t.Join(late), 0);
  ASSERT_TRUE(t.RunUntil([&] { return late->welcomed_ && figures(late, 1, 1); }))
      << "deaths " << late->players_[1].deaths << " score " << late->players_[0].score;
  EXPECT_TRUE(figures(first, 1, 1));
  EXPECT_TRUE(figures(&t.host, 1, 1));
}

// Once a player has left, the count of players is below the slot of a player
// who joined after him: that player's death is still counted and his loadout
// still brings him back, on the host and on his own machine.
TEST(MPSession, APlayerInASlotPastTheCountAfterALeaveIsStillKilledAndRespawned) {
  MPTestSession t;
  ASSERT_TRUE(t.StartHost());
  CMultiplayer* first = t.NewClient();
  ASSERT_EQ(t.Join(first), 0);
  CMultiplayer* second = t.NewClient();
  ASSERT_EQ(t.Join(second), 0);
  ASSERT_TRUE(t.ReachRoundOnTeams());
  ASSERT_TRUE(t.RunUntil([&] { return t.host.IsNetworkGame(); }));
  const int last = second->localSlot_;
  ASSERT_EQ(last, 2);
  {
    CMultiplayer::Scope scope(first);
    first->Leave();
  }
  ASSERT_TRUE(t.RunUntil([&] {
    return t.host.settings_.playerCount == 2 && second->settings_.playerCount == 2 && second->players_[1].state == 0;
  }));
  const int refusedAtHost = t.host.refusedMessages_, refusedAtClient = second->refusedMessages_;
  {
    CMultiplayer::Scope scope(&t.host);
    t.host.SendKill(last, 0, 900);
  }
  ASSERT_TRUE(t.RunUntil([&] { return t.host.players_[last].deaths == 1 && second->players_[last].deaths == 1; }))
      << "host " << t.host.players_[last].deaths << " client " << second->players_[last].deaths;
  for (CMultiplayer* m : {&t.host, second}) {
    EXPECT_EQ(m->players_[last].dead, 1);
    EXPECT_EQ(m->players_[last].deathTime, 900u);
    EXPECT_EQ(m->players_[0].score, 1u) << "the host's player killed one of the other team";
  }
  // The host brings him back with his loadout.
  {
    CMultiplayer::Scope scope(&t.host);
    std::uint16_t loadout[CGameEventMessage::kListSize] = {};
    loadout[0] = 3;
    t.host.SendLoadout(last, loadout);
  }
  ASSERT_TRUE(t.RunUntil([&] { return t.host.players_[last].dead == 0 && second->players_[last].dead == 0; }))
      << "host " << int(t.host.players_[last].dead) << " client " << int(second->players_[last].dead);
  EXPECT_EQ(t.host.refusedMessages_, refusedAtHost);
  EXPECT_EQ(second->refusedMessages_, refusedAtClient);
  // A slot past the count that holds no player is still refused.
  {
    CMultiplayer::Scope scope(&t.host);
    t.host.SendKill(3, 0, 901);
  }
  ASSERT_TRUE(t.RunUntil([&] { return second->refusedMessages_ == refusedAtClient + 1; }));
  for (CMultiplayer* m : {&t.host, second}) EXPECT_EQ(m->players_[3].deaths, 0u);
}

TEST(MPSession, AClientsChatIsRelayedCutToTwentySixCharacters) {
  MPTestSession t;
  ASSERT_TRUE(t.StartHost());
  CMultiplayer* client = t.NewClient();
  ASSERT_EQ(t.Join(client), 0);
  ASSERT_TRUE(t.ReachRound());
  const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  {
    CMultiplayer::Scope scope(client);
    client->SendChatMessage(forty.c_str(), 2, -1);
  }
  ASSERT_TRUE(t.RunUntil([&] { return !RecordOf(client).chats.empty() && !RecordOf(&t.host).chats.empty(); }));
  const std::string expected = std::string(client->players_[1].name) + ": " + forty.substr(0, 26);
  EXPECT_EQ(RecordOf(client).chats.back(), expected);
  EXPECT_EQ(RecordOf(&t.host).chats.back(), expected);
  EXPECT_EQ(RecordOf(client).chats.size(), 1u);
}

TEST(MPSession, TheWorldStatePutsOtherPlayersSoldiersIntoTheirVehicles) {
  MPTestSession t;
  g_hostVehicle = 5;
  ASSERT_TRUE(t.StartHost());
  CMultiplayer* client = t.NewClient();
  ASSERT_EQ(t.Join(client), 0);
  ASSERT_TRUE(t.ReachRound());
  ASSERT_TRUE(t.RunUntil([&] { return !RecordOf(client).vehicles.empty(); }));
  const auto& v = RecordOf(client).vehicles;
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0], (std::pair<int, int>{0, 5}));
  // After the world state the client's record is ready at the host.
  EXPECT_TRUE(t.RunUntil([&] { return t.host.players_[1].state == 2; }));
}

TEST(MPSession, APlayerThatLeavesIsAnnouncedAndItsSlotFreed) {
  MPTestSession t;
  ASSERT_TRUE(t.StartHost());
  CMultiplayer* first = t.NewClient();
  ASSERT_EQ(t.Join(first), 0);
  CMultiplayer* second = t.NewClient();
  ASSERT_EQ(t.Join(second), 0);
  ASSERT_TRUE(t.ReachRound());
  const int leaving = second->localSlot_;
  ASSERT_EQ(t.host.players_[leaving].state, 2u);
  {
    CMultiplayer::Scope scope(second);
    second->Leave();
  }
  ASSERT_TRUE(t.RunUntil([&] { return t.host.players_[leaving].state == 0 && first->players_[leaving].state == 0; }));
  EXPECT_EQ(first->players_[leaving].team, MPPlayerRecord::kNoTeam);
  EXPECT_EQ(t.host.GetSessionState(), static_cast<std::uint32_t>(MPS_PLAYING_STATE));
  EXPECT_FALSE(RecordOf(first).messages.empty());
  // A new player can take the freed place.
  CMultiplayer* third = t.NewClient();
  ASSERT_EQ(t.Join(third), 0);
  EXPECT_TRUE(t.RunUntil([&] { return third->welcomed_; }));
}

// The transport's thread tells of a player come and a player gone (host),
// of the connection made and of the session's end (client): nothing changes
// until the layer's own update takes the work on the main thread.
TEST(MPSession, TheTransportThreadsNewsWaitsForTheLayersUpdate) {
  MPTestSession t;
  ASSERT_TRUE(t.StartHost());
  CMultiplayer* client = t.NewClient();
  ASSERT_EQ(t.Join(client), 0);
  ASSERT_TRUE(t.ReachRound());
  // What the client sent on its way into the round is taken first, so that no
  // message of its still in flight lands in the host's update below.
  for (int i = 0; i < 20; ++i) {
    t.host.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const int slot = client->localSlot_;
  ASSERT_EQ(t.host.players_[slot].state, 2u);
  auto created = GetNetCallbackAs<NetPlayerCreatedFn>(NETCB_SERVER_PLAYER_CREATED);
  auto destroyed = GetNetCallbackAs<NetPlayerDestroyedFn>(NETCB_SERVER_PLAYER_DESTROYED);
  auto connected = GetNetCallbackAs<NetConnectCompleteFn>(NETCB_CLIENT_CONNECT_COMPLETE);
  auto ended = GetNetCallbackAs<NetSessionEndedFn>(NETCB_CLIENT_SESSION_ENDED);
  ASSERT_NE(created, nullptr);
  ASSERT_NE(destroyed, nullptr);
  ASSERT_NE(connected, nullptr);
  ASSERT_NE(ended, nullptr);
  const int leftBefore = t.host.playersLeft_;
  const std::size_t screensBefore = RecordOf(client).screens.size();
  // A count the host's update puts right from the transport's own when it
  // takes the news of a player come.
  t.host.settings_.playerCount = 7;
  const int clientSlot = client->localSlot_ & 7;
  ASSERT_EQ(client->players_[clientSlot].state, 2u);
  std::thread transport([&] {
    PlayerSlot come{};
    come.playerId = 1;
    come.slotIndex = static_cast<std::uint32_t>(slot);
    created(&come);
    destroyed(slot);
    DPNMSG_CONNECT_COMPLETE made{};
    made.dwSize = sizeof made;
    made.hResultCode = 0;
    connected(&made);
    ended(0);
  });
  transport.join();
  EXPECT_EQ(static_cast<int>(t.host.settings_.playerCount), 7) << "counted on the transport's thread";
  EXPECT_EQ(t.host.players_[slot].state, 2u) << "freed on the transport's thread";
  EXPECT_EQ(t.host.playersLeft_, leftBefore);
  EXPECT_EQ(client->players_[clientSlot].state, 2u) << "connected on the transport's thread";
  EXPECT_EQ(RecordOf(client).screens.size(), screensBefore);
  t.host.Update();
  EXPECT_EQ(static_cast<long>(t.host.settings_.playerCount),
            static_cast<long>(t.host.session_->GetServer()->GetPlayerCount()));
  EXPECT_EQ(t.host.players_[slot].state, 0u);
  EXPECT_EQ(t.host.playersLeft_, leftBefore + 1);
  client->Update();
  EXPECT_EQ(client->players_[clientSlot].state, 1u) << "the connection taken in the update";
  ASSERT_GT(RecordOf(client).screens.size(), screensBefore);
  EXPECT_EQ(RecordOf(client).screens.back(), 41) << "the session-lost notice";
}

TEST(MPSession, PostFrameFlushesOnItsCadenceAndSendsInputEveryInputStep) {
  MPTestSession t;
  ASSERT_TRUE(t.StartHost());
  CMultiplayer* client = t.NewClient();
  ASSERT_EQ(t.Join(client), 0);
  ASSERT_TRUE(t.ReachRound());

  struct Case {
    CMultiplayer* layer;
    std::uint32_t interval;
  };
  for (const Case& c : {Case{&t.host, 100}, Case{client, 50}}) {
    SCOPED_TRACE(c.interval);
    CMultiplayer::Scope scope(c.layer);
    auto queued = [&] {
      return c.layer->IsHost() ? c.layer->session_->GetServer()->GetSendQueued()
                               : c.layer->session_->GetClient()->GetSendQueued();
    };
    // Start right after a flush.
    const std::uint32_t start = c.layer->nextFlush_;
    AdvanceClock(start - ClockNow());
    c.layer->PostFrame();
    c.layer->SendText("cadence", c.layer->localSlot_);
    ASSERT_GE(queued(), 1u);
    AdvanceClock(c.interval - 1);
    c.layer->PostFrame();
    EXPECT_GE(queued(), 1u);
    AdvanceClock(1);
    c.layer->PostFrame();
    EXPECT_EQ(queued(), 0u);
  }
  // The client's input step: one send every 19 ms while the round runs.
  const int before = RecordOf(client).inputSends;
  {
    CMultiplayer::Scope scope(client);
    for (int ms = 0; ms < 190; ++ms) {
      client->PostFrame();
      AdvanceClock(1);
    }
  }
  EXPECT_EQ(RecordOf(client).inputSends - before, 10);
  EXPECT_EQ(RecordOf(&t.host).inputSends, 0);
}

TEST(MPSession, RegistryValuesOutOfRangeAreIgnored) {
  MPTestSession t;
  {
    CRegistryKey key;
    ASSERT_NE(key.Create(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey), 0);
    key.SetDword("SvrNumPlayers", 9);
    key.SetDword("SvrLevel", 5);
    key.SetDword("SvrMissionType", 3);
    key.SetDword("SvrOptionsTime", 5);
    key.SetDword("CharSkill", 2);
    key.SetDword("PlayerTeam", 4);
  }
  CMultiplayer host;
  host.role_ = 1;
  host.LoadSettings();
  EXPECT_EQ(host.settings_.maxPlayers, 8);
  EXPECT_EQ(host.settings_.levelIndex, 5);
  EXPECT_STREQ(host.settings_.levelName, "MP_Mission6.dll");
  EXPECT_EQ(host.settings_.missionType, 3);
  EXPECT_EQ(host.settings_.timeOption, 1);
  EXPECT_EQ(host.players_[0].character, 2);
  EXPECT_EQ(host.players_[0].team, MPPlayerRecord::kNoTeam);
  // A client reads only its own values.
  CMultiplayer client;
  client.role_ = 0;
  client.LoadSettings();
  EXPECT_EQ(client.settings_.levelIndex, 0);
  EXPECT_EQ(client.settings_.missionType, 0);
  EXPECT_EQ(client.players_[0].character, 2);
  // Saving writes the server values only on the host.
  client.SaveSettings();
  host.settings_.maxPlayers = 4;
  host.SaveSettings();
  CRegistryKey key;
  ASSERT_NE(key.Open(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey), 0);
  std::uint32_t value = 0;
  ASSERT_NE(key.QueryDword("SvrNumPlayers", &value), 0);
  EXPECT_EQ(value, 4u);
}

// Each value the host reads is taken only within its range; one outside it
// leaves the setting as it was (the defaults here).
TEST(MPSession, EachHostRegistryValueIsTakenOnlyWithinItsRange) {
  MPTestSession t;
  struct Case {
    const char* name;
    std::uint32_t value;
    bool taken;
    int (*field)(const MPSettings&);
  };
  auto players = [](const MPSettings& s) { return static_cast<int>(s.maxPlayers); };
  auto level = [](const MPSettings& s) { return static_cast<int>(s.levelIndex); };
  auto time = [](const MPSettings& s) { return static_cast<int>(s.timeOption); };
  const Case cases[] = {
      {"SvrNumPlayers", 1, false, players}, {"SvrNumPlayers", 2, true, players},
      {"SvrNumPlayers", 3, true, players},  {"SvrNumPlayers", 9, false, players},
      {"SvrLevel", 0, true, level},         {"SvrLevel", 3, true, level},
      {"SvrLevel", 5, true, level},         {"SvrLevel", 6, false, level},
      {"SvrLevel", 0xFFFFFFFFu, false, level}, {"SvrOptionsTime", 4, true, time},
      {"SvrOptionsTime", 5, false, time},
  };
  const CMultiplayer untouched;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
    {
      CRegistryKey key;
      ASSERT_NE(key.Create(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey), 0);
      key.SetDword(c.name, c.value);
    }
    CMultiplayer host;
    host.role_ = 1;
    host.LoadSettings();
    EXPECT_EQ(c.field(host.settings_), c.taken ? static_cast<int>(c.value) : c.field(untouched.settings_));
    if (c.field == +level) {
      EXPECT_STREQ(host.settings_.levelName, c.taken ? MPLevelPluginName(static_cast<int>(c.value))
                                                      : untouched.settings_.levelName);
    }
    // The next case starts from the defaults again.
    CRegistryKey key;
    ASSERT_NE(key.Create(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey), 0);
    key.DeleteValue(c.name);
  }
}

TEST(MPSession, HostingTakesTheHostPortSetting) {
  MPTestSession t;
  ASSERT_TRUE(t.StartHost());
  // The client looks for the host only on the registry's port.
  CMultiplayer* client = t.NewClient();
  EXPECT_EQ(t.Join(client), 0);
  ASSERT_FALSE(client->hostList_.empty());
  EXPECT_STREQ(client->hostList_[0].hostName, t.host.players_[0].name);
  EXPECT_EQ(client->hostList_[0].maxPlayers, 8);
}

}  // namespace

namespace {

TEST(MPSession, HostAnswersOfAnotherSizeAreIgnoredAndNamesArriveTerminated) {
  MPTestSession t;
  CMultiplayer* client = t.NewClient();
  ASSERT_EQ(client->Start(&kMPTestApplication, t.port), 0);
  {
    CMultiplayer::Scope scope(client);
    ASSERT_EQ(client->EnumHosts(("127.0.0.1:" + std::to_string(t.port)).c_str(), 8), 0);
  }
  auto found = GetNetCallbackAs<NetHostFoundFn>(NETCB_CLIENT_HOST_FOUND);
  ASSERT_NE(found, nullptr);
  MPSettings hostile;
  hostile.Defaults();
  hostile.maxPlayers = 99;
  auto bytes = hostile.ToBytes();
  for (int i = 4; i < 24; ++i) bytes[i] = 'h';   // host name without its terminator
  for (int i = 25; i < 46; ++i) bytes[i] = 's';  // session name without its terminator
  std::vector<std::uint8_t> shorter(bytes.begin(), bytes.end() - 1);
  std::vector<std::uint8_t> longer(bytes.begin(), bytes.end());
  longer.push_back(0);
  found(0, shorter.data(), static_cast<DWORD>(shorter.size()));
  found(0, longer.data(), static_cast<DWORD>(longer.size()));
  t.Frame();
  EXPECT_TRUE(client->hostList_.empty());
  found(1, bytes.data(), static_cast<DWORD>(bytes.size()));
  t.Frame();
  ASSERT_EQ(client->hostList_.size(), 2u);
  const MPSettings& entry = client->hostList_[1];
  EXPECT_EQ(std::string(entry.hostName), std::string(19, 'h'));
  EXPECT_EQ(std::string(entry.sessionName), std::string(20, 's'));
  EXPECT_EQ(entry.maxPlayers, 8);  // out of range: the default kept
  EXPECT_STREQ(client->hostList_[0].hostName, "Player");  // the skipped index holds no answer
  EXPECT_EQ(client->GetPlayerSettings(1), &client->hostList_[1]);
  EXPECT_EQ(client->GetPlayerSettings(7), nullptr);
  EXPECT_EQ(client->GetPlayerSettings(-1), &client->settings_);
}

}  // namespace

namespace {

TEST(MPSession, AHostThatStopsAnsweringLeavesTheHostList) {
  MPTestSession t;
  DPlay8SetDefaultEnumRetryInterval(50);
  ASSERT_TRUE(t.StartHost());
  CMultiplayer* client = t.NewClient();
  ASSERT_EQ(client->Start(&kMPTestApplication, t.port), 0);
  {
    CMultiplayer::Scope scope(client);
    ASSERT_EQ(client->EnumHosts(("127.0.0.1:" + std::to_string(t.port)).c_str(), 8), 0);
  }
  ASSERT_TRUE(t.RunUntil([&] { return client->hostList_.size() == 1; }));
  EXPECT_STREQ(client->hostList_[0].levelName, "MP_Mission1.dll");
  DPlay8SetEnumAnswersMuted(t.host.session_->GetServer()->GetWrapper()->GetServer(), true);
  // Answers already on their way may still land; past the expiry the entry goes.
  EXPECT_TRUE(t.RunUntil([&] { return client->hostList_.empty() && client->GetHostCount() == 0; }));
  DPlay8SetDefaultEnumRetryInterval(0);
}

}  // namespace

// A client's own settings carry the host's requested-state word as the
// host's settings said it (the lobby reads it: 2 means the host is still
// setting up, so a ready player waits instead of loading; 7 means a round
// runs, so a ready player loads the level at once).  The client's own
// requested state, which its state machine follows, moves only with the
// host's state messages.
TEST(MPSession, AClientsSettingsCarryTheHostsRequestedState) {
  MPTestSession t;
  ASSERT_TRUE(t.StartHost());
  CMultiplayer* client = t.NewClient();
  ASSERT_EQ(t.Join(client), 0);
  ASSERT_TRUE(t.RunUntil([&] { return client->welcomed_ && client->hostRequestedState_ == MPS_CONNECTED; }));
  const std::uint32_t ownRequested = client->GetRequestedState();
  for (int i = 0; i < 10; ++i) t.Frame();
  const MPSettings* local = nullptr;
  {
    CMultiplayer::Scope scope(client);
    local = client->GetPlayerSettings(-1);
  }
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->requestedState, static_cast<std::uint32_t>(MPS_CONNECTED));

  // The host's round runs when it sends its settings again (a player came or left).
  {
    CMultiplayer::Scope scope(&t.host);
    t.host.SetRequestedState(MPS_PLAYING_STATE);
    t.host.SendPlayerSettings();
  }
  ASSERT_TRUE(t.RunUntil([&] { return client->hostRequestedState_ == MPS_PLAYING_STATE; }));
  EXPECT_EQ(local->requestedState, static_cast<std::uint32_t>(MPS_PLAYING_STATE));
  EXPECT_EQ(client->GetRequestedState(), ownRequested);
  EXPECT_EQ(client->GetSessionState(), static_cast<std::uint32_t>(MPS_CONNECTED));
}
