// The lobby's chat row through the screens, between a host and a client on
// 127.0.0.1 (two session layers in this process, whose clock is the menus'
// bench's fake clock, moved on by its sleeps).  The screen manager shows
// the lobby of one of the two machines (the host in one run, the client in
// the other): a line typed on the chat row and accepted with Return leaves
// the row empty at once (its text, its cursor and its pixels), and both
// machines then print it under the sender's name; a second line typed right
// after goes the same way.  The test waits for what the two sessions print,
// not for time.
#include <algorithm>
#include <string>
#include <vector>

#include "menus/multiplayer/lobby_menu.h"
#include "menus/multiplayer/mp_screen_walk_fixture.h"
#include "menus/multiplayer/mp_screens.h"
#include "menus/screens/screen_manager.h"
#include "menus/widgets/menu_edit_item.h"
#include "menus/widgets/text_menu.h"
#include "net/mp/mp_fixture.h"
#include "net/mp/mp_game_hooks.h"
#include "net/mp/mp_records.h"
#include "platform/win32/clocks.h"
#include "platform/win32/event_injection.h"
#include "render/2d/font.h"

namespace {

constexpr std::uint16_t kLobbyChatRow = 3553;

class LobbyChat : public MPScreenWalkTest {
 protected:
  // How many times a machine has printed the line.
  static int Printed(CMultiplayer* machine, const std::string& line) {
    const std::vector<std::string>& said = RecordOf(machine).messages;
    return static_cast<int>(std::count(said.begin(), said.end(), line));
  }
  // The strip of the chat row where the typed text stands, and the box of
  // its white (selected) ink in the last frame.
  PixelBox ChatInk() const {
    const CTextMenu* lobby = MPMenus().lobby;
    const int base = lobby->Y + 7 * lobby->ItemHeight;
    return Bounds(Whitish, {lobby->X, base - 2 * lobby->ItemHeight, lobby->X + lobby->Width - 1, base + 4});
  }
};

TEST_F(LobbyChat, AnAcceptedLineIsSentWithThePlayersSlotAndTheRowIsEmptied) {
  for (const bool showHost : {true, false}) {
    SCOPED_TRACE(showHost ? "the host's lobby" : "the client's lobby");
    MPTestSession t(false);
    t.advance = [](std::uint32_t ms) { Sleep(ms); };
    ASSERT_TRUE(t.StartHost());
    CMultiplayer* client = t.NewClient();
    ASSERT_EQ(t.Join(client), 0);
    ASSERT_TRUE(t.RunUntil([&] { return client->welcomed_; }));
    // Names of their own, so that each printed line says who sent it.
    MPCopyName(t.host.players_[0].name, sizeof t.host.players_[0].name, "Harbour");
    {
      CMultiplayer::Scope scope(client);
      MPCopyName(client->players_[client->localSlot_].name, sizeof client->players_[0].name, "Quay");
      client->SendPlayerRecord();
    }
    const int clientSlot = client->localSlot_;
    ASSERT_GT(clientSlot, 0);
    ASSERT_TRUE(t.RunUntil([&] { return std::string(t.host.players_[clientSlot].name) == "Quay"; }));
    {
      CMultiplayer::Scope scope(&t.host);
      t.host.SendPlayerTable();
    }
    ASSERT_TRUE(t.RunUntil([&] { return std::string(client->players_[0].name) == "Harbour"; }));
    CMultiplayer* shown = showHost ? &t.host : client;
    const std::string sender = showHost ? "Harbour" : "Quay";

    // The screens read the shown machine's session.
    CMultiplayer::Scope followed(shown);
    BuildLobbyMenu();
    OpenLong(50);
    CTextMenu* lobby = MPMenus().lobby;
    ASSERT_NE(lobby, nullptr);
    PressLong("Down");
    PressLong("Down");
    ASSERT_EQ(lobby->SelectedId, kLobbyChatRow);
    auto* row = static_cast<CMenuEditItem*>(lobby->FindItem(kLobbyChatRow));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(lobby->Font, nullptr);

    for (const char* typedText : {"over the bridge", "hold the mill"}) {
      const std::string text = typedText;
      SCOPED_TRACE(text);
      ASSERT_TRUE(Win32InjectText(s_Window, text.c_str()));
      Frame();
      Frame();
      ASSERT_EQ(std::string(MPChatText), text) << "typed on the chat row";
      const PixelBox typed = ChatInk();
      ASSERT_FALSE(typed.Empty()) << "the typed line is drawn";
      EXPECT_GE(typed.Width(), lobby->Font->GetStringWidth(text.c_str()) - 4) << typed;

      const std::string line = sender + ": " + text;
      ASSERT_EQ(Printed(&t.host, line), 0);
      ASSERT_EQ(Printed(client, line), 0);
      PressLong("Return");
      // Emptied at once, before anything has come back.
      EXPECT_EQ(ScreenId, 50);
      EXPECT_EQ(lobby->SelectedId, kLobbyChatRow);
      EXPECT_STREQ(MPChatText, "");
      EXPECT_EQ(row->Cursor, 0);
      const PixelBox left = ChatInk();
      EXPECT_TRUE(left.Empty() || left.Width() <= lobby->Font->GetStringWidth("_") + 2)
          << "at most the cursor is left on the row " << left;

      // Both machines print it once, under the sender's name.
      ASSERT_TRUE(t.RunUntil([&] { return Printed(&t.host, line) >= 1 && Printed(client, line) >= 1; }))
          << "host printed " << Printed(&t.host, line) << ", client " << Printed(client, line);
      EXPECT_EQ(Printed(&t.host, line), 1);
      EXPECT_EQ(Printed(client, line), 1);
    }
  }
}

}  // namespace
