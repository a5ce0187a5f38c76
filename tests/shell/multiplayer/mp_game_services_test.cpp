// What the game gives the multiplayer layer for its lines: a host and a
// client layer in this process on 127.0.0.1 (the other operations stay the
// session fixture's recorders) print chat, kill and join lines on the main
// terminal, and the round's end clears it.
#include "net/net_services.h"
#include "shell/multiplayer/mp_game_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../../net/mp/mp_fixture.h"
#include "menus/multiplayer/mp_screens.h"
#include "net/session/connect_data.h"
#include "net/mp/mp_queues.h"
#include "world/text/terminal.h"

namespace {

class MPGameServices : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_MainTerminal;
    g_MainTerminal = &terminal_;
    NetServices game;
    FillMultiplayerServices(&game);
    InstallNetServices(game);
    session_ = std::make_unique<MPTestSession>();
    // Only the lines are the game's own here.
    EditNetServices([&game](NetServices& s) {
      s.Game.showMessage = game.Game.showMessage;
      s.Game.showChat = game.Game.showChat;
      s.Game.resetMessageTerminal = game.Game.resetMessageTerminal;
    });
  }
  void TearDown() override {
    session_.reset();
    MPResetItemOps();
    EditNetServices([](NetServices& s) { s.ConnectText = nullptr; });
    g_MainTerminal = saved_;
  }
  // The active lines of the terminal, oldest first.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < terminal_.GetLineCount(); ++i) {
      const TerminalLine& line = terminal_.GetLine((terminal_.WriteIndex + i) % terminal_.GetLineCount());
      if (line.Active != 0) lines.emplace_back(line.Text);
    }
    return lines;
  }
  bool Shows(const std::string& text) const {
    for (const std::string& line : Lines())
      if (line == text) return true;
    return false;
  }

  CTerminal terminal_{nullptr, nullptr, nullptr, nullptr, nullptr, 10};
  CTerminal* saved_ = nullptr;
  std::unique_ptr<MPTestSession> session_;
};

// A join's connect data carry the text last typed on a multiplayer text
// screen (the address typed on the join screen, say).
TEST_F(MPGameServices, AJoinsConnectTextIsTheTextLastTypedOnAMultiplayerScreen) {
  std::snprintf(MPEditBackup, sizeof MPEditBackup, "%s", "127.0.0.1:4321");
  EXPECT_STREQ(GetConnectText(), "127.0.0.1:4321");
  MPEditBackup[0] = '\0';
  EXPECT_STREQ(GetConnectText(), "");
}

TEST_F(MPGameServices, ChatAndKillLinesReachTheMainTerminalAndTheRoundsEndClearsIt) {
  ASSERT_TRUE(session_->StartHost());
  CMultiplayer* client = session_->NewClient();
  ASSERT_EQ(session_->Join(client), 0);
  ASSERT_TRUE(session_->ReachRound());
  {
    CMultiplayer::Scope scope(client);
    client->SendChatMessage("over the bridge", 2, -1);
  }
  const std::string chat = std::string(client->players_[1].name) + ": over the bridge";
  // The host and the client (one terminal in this process) both print it.
  ASSERT_TRUE(session_->RunUntil([&] {
    int n = 0;
    for (const std::string& line : Lines()) n += line == chat;
    return n == 2;
  }));
  // A kill prints a line by its text id (an enemy's death on the client).
  const std::size_t before = Lines().size();
  {
    CMultiplayer::Scope scope(&session_->host);
    session_->host.SendKill(1, 0, 1);
  }
  ASSERT_TRUE(session_->RunUntil([&] { return Lines().size() > before; }));
  EXPECT_TRUE(Shows(chat));
  // The round's end resets the terminal: no line is left.
  {
    CMultiplayer::Scope scope(&session_->host);
    session_->host.SetSessionState(8);
  }
  EXPECT_TRUE(Lines().empty());
  for (int i = 0; i < terminal_.GetLineCount(); ++i) EXPECT_EQ(terminal_.GetLine(i).Stamp, -1);
}

}  // namespace
