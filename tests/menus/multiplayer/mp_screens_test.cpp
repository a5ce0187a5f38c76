// The multiplayer screens through the screen manager, driven by injected
// keys: the entry and connection screens with the remembered texts, the
// session browser over a host list the test controls (rows, ping, state
// texts, rebuilds, the join failures and the bounded join wait), the text
// entry screens and their registry values, the set-up and options texts,
// the team screen's sides, and the notices' back actions.  Every string id
// these screens ask for is in the string files.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "foundation/system/not_built_yet.h"
#include "foundation/system/registry_key.h"
#include "foundation/text/locale_table.h"
#include "make_strings/string_table.h"
#include "foundation/time/timer.h"
#include "menus/effects/hud_message.h"
#include "menus/multiplayer/mp_info_menu.h"
#include "menus/multiplayer/mp_options_menu.h"
#include "menus/multiplayer/mp_screens.h"
#include "menus/multiplayer/mp_text_edit_menu.h"
#include "menus/multiplayer/mp_text_ids.h"
#include "menus/multiplayer/round_over_menu.h"
#include "menus/multiplayer/score_table.h"
#include "menus/multiplayer/session_browser.h"
#include "menus/multiplayer/team_menu.h"
#include "menus/screen_2d.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_size.h"
#include "menus/multiplayer/mp_screen_walk_fixture.h"
#include "menus/screens/screen_walk_fixture.h"
#include "menus/widgets/menu_choice_item.h"
#include "menus/widgets/menu_edit_item.h"
#include "menus/widgets/screen_menu.h"
#include "menus/widgets/text_menu.h"
#include "net/mp/mp_records.h"
#include "net/mp_layer.h"
#include "platform/dplay8/dplay8_counters.h"
#include "control/bindings/control_mapper.h"
#include "control/bindings/input_action.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "platform/win32/event_injection.h"
#include "platform/win32/library.h"
#include "render/2d/font.h"
#include "world/engine.h"

namespace {

std::set<std::uint32_t> g_askedIds;
void NoteAsked(std::uint32_t id) { g_askedIds.insert(id); }

// The host list the browser sees in these tests.
struct FakeHosts {
  std::vector<MPSettings> hosts;
  std::vector<int> pings;
  int joinResult = 0;
  int joins = 0;
  int passes = 0;
  int connectAfterPasses = -1;  // -1: never
  int vanishAtPass = -1;        // the hosts leave at this pass of the join wait; -1: never
};
FakeHosts g_fake;

int FakeCount() { return static_cast<int>(g_fake.hosts.size()); }
int FakeLatency(int i) { return i < static_cast<int>(g_fake.pings.size()) ? g_fake.pings[i] : 10; }
const MPSettings* FakeRecord(int i) {
  return i >= 0 && i < static_cast<int>(g_fake.hosts.size()) ? &g_fake.hosts[i] : nullptr;
}
int FakeJoin(int) {
  ++g_fake.joins;
  // A join that goes through has a session running until it is left.
  if (g_fake.joinResult == 0) MPCurrent()->running_ = true;
  return g_fake.joinResult;
}
bool FakeConnected() { return g_fake.connectAfterPasses >= 0 && g_fake.passes >= g_fake.connectAfterPasses; }
void FakePass() {
  ++g_fake.passes;
  if (g_fake.passes == g_fake.vanishAtPass) g_fake.hosts.clear();
}
const MPBrowserSource kFakeSource = {FakeCount, FakeLatency, FakeRecord, FakeJoin, FakeConnected, FakePass};

MPSettings Host(const char* name, int players, int max, std::uint32_t state) {
  MPSettings s;
  s.Defaults();
  MPCopyName(s.sessionName, sizeof s.sessionName, name);
  s.playerCount = static_cast<std::uint8_t>(players);
  s.maxPlayers = static_cast<std::uint8_t>(max);
  s.requestedState = state;
  return s;
}

std::string RegistryText(const char* name) {
  CRegistryKey key;
  char text[256] = {};
  if (key.Open(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey) == 0 || key.QueryValue(name, text, sizeof text - 1) == 0)
    return "<absent>";
  return text;
}

class MPScreens : public ScreenWalkTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScreenWalkTest::SetUp());
    ASSERT_TRUE(LayerMultiplayerStrings());
    CRegistryKey key;
    ASSERT_NE(key.Create(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey), 0);
    // Each test starts from the settings a new process has: neither the
    // values an earlier test's session saved nor the settings it left in
    // the session object (a hosted session reads and keeps both).
    for (const char* name : {"SessionName", "HostIPAddr", "HostPort", "PlayerName", "SvrNumPlayers", "SvrMissionType",
                             "SvrLevel", "SvrOptionsTime", "SvrOptionsWCache", "SvrOptionsOTSupport", "SvrOptionsFFire",
                             "SvrOptionsRespawn", "SvrAttackers", "SvrDefenders", "CharSkill", "PlayerTeam"})
      key.DeleteValue(name);
    MPCurrent()->settings_.Defaults();
    g_fake = FakeHosts{};
    g_askedIds.clear();
    CMenu::SetTextObserver(NoteAsked);
    ASSERT_EQ(CreateScreens(), 1);
    ASSERT_EQ(CreateMultiplayerScreens(), 1);
    PopulateFrontEndScreens();
  }
  void TearDown() override {
    CMenu::SetTextObserver(nullptr);
    SetMPBrowserSource(nullptr);
    MPSetTestRole(0);
    MPStop();
    DestroyMultiplayerScreens();
    DestroyScreens();
    ScreenId = PreviousScreenId = 0;
    ScreenWalkTest::TearDown();
  }
  void Type(const char* text) {
    ASSERT_TRUE(Win32InjectText(s_Window, text));
    Frame();
  }
  CMenuScreen* Current() { return ScreenFromId(ScreenId); }
  // Hosting through the screens on `port` (the registry's "HostPort"):
  // multiplayer, host, and the connection screen's last row.
  void HostFromTheScreens(unsigned port) {
    {
      CRegistryKey key;
      key.Create(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey);
      key.SetString("HostPort", std::to_string(port).c_str());
    }
    OpenLong(3);
    PressLong("Return");
    ASSERT_EQ(ScreenId, 46);
    for (int i = 0; i < 3; ++i) PressLong("Down");
    ASSERT_EQ(Current()->Menu->SelectedId, 3104);
    PressLong("Return");
  }
  // One frame of the current screen drawn over a white backdrop (the clear
  // colour of a bright level); answers the colour the panels' framed box
  // gives it.
  std::uint32_t FrameOverWhite() {
    BeginFrame(20);
    g_Render->SetClearColour(0xFFFFFFFF);
    g_Render->Clear(1);
    g_LocalPlayers.UpdateAll();
    UpdateCurrentScreen();
    DrawMenus();
    EndFrame();
    return Blend(CellColour("8060.img", 4), 150, 0xFFFFFFFF);
  }
  // The middle of a menu's row `row` shows the fill.
  void ExpectTheFillInRow(const CMenu* menu, int row, std::uint32_t fill) {
    const int x = menu->X + menu->Width / 2, y = menu->Y + menu->ItemHeight * row + menu->ItemHeight / 2;
    EXPECT_TRUE(Near(At(x, y), fill, 8)) << std::hex << At(x, y) << " against " << fill;
  }
};

// The front screen offers the multiplayer row only when the multiplayer
// level's plug-in can be loaded; offered, the keys alone reach the host and
// join screen and back.
TEST_F(MPScreens, TheFrontScreenOffersMultiplayerWhenTheMultiplayerLevelIsThere) {
  OpenLong(1);
  CScreenMenu* front = Current()->Menu;
  ASSERT_TRUE(front->FindItem(1022)->IsDisabled()) << "no multiplayer level beside the test";
  PressLong("Down");
  EXPECT_EQ(front->SelectedId, 1023);

  // Any file of the plug-in's name will do: the row only looks for it.
  const auto folder = std::filesystem::temp_directory_path() / "halberd_mp_level_present";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "MP_Mission1.so") << "stand-in";
  Win32AddLibraryFolder(folder.string().c_str());
  OpenLong(1);
  Win32AddLibraryFolder(nullptr);
  std::filesystem::remove_all(folder);
  ASSERT_FALSE(front->FindItem(1022)->IsDisabled());
  EXPECT_EQ(front->SelectedId, 1021);
  EXPECT_GT(Count(Yellowish, Row(1)), 20) << "the offered row in the row colour";
  PressLong("Down");
  EXPECT_EQ(front->SelectedId, 1022);
  EXPECT_GT(Count(Whitish, Row(1)), 20) << "and highlighted when selected";
  EXPECT_EQ(Count(Yellowish, Row(1)), 0);
  PressLong("Return");
  ASSERT_EQ(ScreenId, 3);
  // Host and join, the first highlighted, the second in the row colour.
  EXPECT_GT(Count(Whitish, Row(0)), 20) << Row(0);
  EXPECT_GT(Count(Yellowish, Row(1)), 20) << Row(1);
  EXPECT_TRUE(Row(2).Empty());
  PressLong("Escape");
  EXPECT_EQ(ScreenId, 1);
}

TEST_F(MPScreens, HostingReadsTheRememberedTextsAndDefaultsTheSessionName) {
  {
    CRegistryKey key;
    key.Create(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey);
    key.SetString("HostIPAddr", "10.0.0.7");
    key.SetString("PlayerName", "Ada");
  }
  OpenLong(3);
  PressLong("Return");  // host a game
  ASSERT_EQ(ScreenId, 46);
  EXPECT_EQ(MPGetRole(), 1);
  EXPECT_STREQ(MPCurrent()->settings_.sessionName, g_Locale->GetString(mptext::kDefaultSessionName));
  EXPECT_STREQ(MPHostAddress, "10.0.0.7");
  EXPECT_STREQ(MPCurrent()->players_[MPGetLocalPlayerSlot()].name, "Ada");
  // Host rows are enabled; joining, they are drawn disabled and do nothing.
  EXPECT_EQ(Current()->Menu->SelectedId, 3101);
  PressLong("Escape");
  ASSERT_EQ(ScreenId, 3);
  MPCurrent()->SetSessionName("Kept");
  PressLong("Down");
  PressLong("Return");  // join a game: the session name is not read
  ASSERT_EQ(ScreenId, 46);
  EXPECT_EQ(MPGetRole(), 0);
  EXPECT_STREQ(MPCurrent()->settings_.sessionName, "Kept");
  EXPECT_EQ(Current()->Menu->SelectedId, 3103) << "the host-only rows are disabled when joining";
  PressLong("Escape");
  EXPECT_EQ(ScreenId, 3);
  PressLong("Escape");
  EXPECT_EQ(ScreenId, 1);
}

TEST_F(MPScreens, AHostStartsItsSessionAndReachesTheSetUpAndTheLobby) {
  ASSERT_NO_FATAL_FAILURE(HostFromTheScreens(DPlay8FindFreePort()));
  ASSERT_EQ(ScreenId, 48) << "the session started as host";
  EXPECT_TRUE(MPIsHost());
  // Level 6 (past the list) uses the last plug-in; players shown 2-8.
  MPCurrent()->SetLevel(6);
  EXPECT_STREQ(MPCurrent()->settings_.levelName, "MP_Mission6.dll");
  PressLong("Right");  // the players row is already 8: stays
  EXPECT_EQ(MPCurrent()->settings_.maxPlayers, 8);
  PressLong("Left");
  EXPECT_EQ(MPCurrent()->settings_.maxPlayers, 7);
  for (int i = 0; i < 4; ++i) PressLong("Down");
  ASSERT_EQ(Current()->Menu->SelectedId, 3505);
  PressLong("Return");
  ASSERT_EQ(ScreenId, 50);
  // The team screen from the lobby: the sides cannot become equal.
  PressLong("Down");
  PressLong("Return");
  ASSERT_EQ(ScreenId, 52);
  ASSERT_EQ(MPCurrent()->settings_.attackers, 0);
  ASSERT_EQ(MPCurrent()->settings_.defenders, 1);
  PressLong("Right");  // attackers 0 -> 1: the defenders move on to 2
  EXPECT_EQ(MPCurrent()->settings_.attackers, 1);
  EXPECT_EQ(MPCurrent()->settings_.defenders, 2);
  PressLong("Escape");
  EXPECT_EQ(ScreenId, 50);
  PressLong("Escape");
  EXPECT_EQ(ScreenId, 48);
  PressLong("Escape");  // back from the set-up ends the session
  EXPECT_EQ(ScreenId, 46);
  EXPECT_FALSE(MPIsHost());
}

// A real host on 127.0.0.1 in this process: the address search lists it
// with its name, players, state and ping.
CMultiplayer* g_realHost = nullptr;
void UpdateRealHost() {
  CMultiplayer::Scope scope(g_realHost);
  g_realHost->Update();
  g_realHost->PostFrame();
}
int LayerCount() { return MPGetHostCount(); }
int LayerLatency(int i) { return MPGetHostLatency(i); }
const MPSettings* LayerRecord(int i) { return MPGetPlayerSettings(i); }
int LayerJoin(int i) { return MPStartSession(i); }
bool LayerWelcomed() { return MPCurrent()->welcomed_; }
const MPBrowserSource kHostPumpingSource = {LayerCount, LayerLatency, LayerRecord, LayerJoin, LayerWelcomed,
                                            UpdateRealHost};

TEST_F(MPScreens, TheAddressSearchListsARealHost) {
  const std::uint16_t port = DPlay8FindFreePort();
  {
    CRegistryKey key;
    key.Create(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey);
    key.SetString("HostPort", std::to_string(port).c_str());
  }
  CMultiplayer host;
  g_realHost = &host;
  host.role_ = 1;
  host.SetSessionName("Harbour game");
  host.SetMaxPlayers(2);
  ASSERT_EQ(host.Start(&kHalberdApplication, port), 0);
  ASSERT_EQ(host.StartSession(0), 0);
  SetMPBrowserSource(&kHostPumpingSource);
  ASSERT_EQ(MPStart(DPlay8FindFreePort()), 0);
  MPSetRole(0);
  std::snprintf(MPHostAddress, sizeof MPHostAddress, "127.0.0.1:%u", port);
  StartHostSearch(MPHostAddress);
  OpenLong(47);
  SessionRowTexts row{};
  for (int i = 0; i < 500 && !SessionRowTextsOf(0, &row); ++i) {
    MPUpdate();
    UpdateRealHost();
    Frame();
  }
  ASSERT_TRUE(SessionRowTextsOf(0, &row)) << "the host was not listed";
  EXPECT_STREQ(row.name, "Harbour game");
  EXPECT_STREQ(row.players, "1/2");
  EXPECT_EQ(row.stateText, mptext::kStateOpen);
  EXPECT_NE(std::strstr(row.ping, "mS"), nullptr);
  MPStop();
  host.Stop();
  g_realHost = nullptr;
}

TEST_F(MPScreens, TheBrowserListsAtMostFortyFiveHostsWithTheirColumns) {
  SetMPBrowserSource(&kFakeSource);
  for (int i = 0; i < 46; ++i) g_fake.hosts.push_back(Host(("Game " + std::to_string(i)).c_str(), 1, 2, 2));
  g_fake.pings = {-5, 120};
  g_fake.hosts[1].requestedState = 7;
  g_fake.hosts[2].requestedState = 11;
  g_fake.hosts[3].requestedState = 3;
  // A name from the network of the field's full length, unterminated.
  std::memset(g_fake.hosts[4].sessionName, 'N', sizeof g_fake.hosts[4].sessionName);
  RefreshSessionList();
  OpenLong(47);
  EXPECT_EQ(MPMenus().sessionList->Count, 45);
  struct Row {
    int row;
    const char* name;
    std::uint32_t state;
    const char* ping;
    const char* players;
  };
  const Row rows[] = {{0, "Game 0", mptext::kStateOpen, "0mS", "1/2"},
                      {1, "Game 1", mptext::kStatePlaying, "120mS", "1/2"},
                      {2, "Game 2", mptext::kStateClosing, "10mS", "1/2"},
                      {3, "Game 3", 0, "10mS", "1/2"},
                      {4, "NNNNNNNNNNNNNNNNNNNN", mptext::kStateOpen, "10mS", "1/2"}};
  for (const Row& r : rows) {
    SessionRowTexts t{};
    ASSERT_TRUE(SessionRowTextsOf(r.row, &t)) << r.row;
    EXPECT_STREQ(t.name, r.name) << r.row;
    EXPECT_EQ(t.stateText, r.state) << r.row;
    EXPECT_STREQ(t.ping, r.ping) << r.row;
    EXPECT_STREQ(t.players, r.players) << r.row;
  }
  // A host leaves: the next frame rebuilds the list and drops its choice.
  g_fake.hosts.resize(3);
  ASSERT_TRUE(Win32InjectKey(s_Window, "Return", true));
  Frame();
  ASSERT_TRUE(Win32InjectKey(s_Window, "Return", false));
  SettleLong();
  EXPECT_EQ(MPMenus().sessionList->Count, 3);
  EXPECT_EQ(g_fake.joins, 0) << "the choice of the rebuilding frame is dropped";
  EXPECT_EQ(ScreenId, 47);
  PressLong("Escape");
  EXPECT_EQ(ScreenId, 46);
}

TEST_F(MPScreens, AFailedJoinShowsItsNoticeAndTheWaitIsBounded) {
  SetMPBrowserSource(&kFakeSource);
  g_fake.hosts.push_back(Host("Only", 1, 2, 2));
  struct Case {
    int joinResult;
    int connectAfter;
    int screen;
    int vanishAt = -1;
  };
  // Refused (-2), other failures, no welcome within the wait, welcomed, and
  // a host that goes away while the wait runs (no welcome comes either).
  const Case cases[] = {{-2, -1, 36}, {-1, -1, 35}, {0, -1, 35}, {0, 3, 48}, {0, -1, 35, 5}};
  for (const Case& c : cases) {
    if (g_fake.hosts.empty()) g_fake.hosts.push_back(Host("Only", 1, 2, 2));
    OpenLong(47);
    RefreshSessionList();
    g_fake.joinResult = c.joinResult;
    g_fake.connectAfterPasses = c.connectAfter;
    g_fake.vanishAtPass = c.vanishAt;
    g_fake.passes = 0;
    g_RealClock->SetFixedFrameTime(100);
    PressLong("Return");
    g_RealClock->SetFixedFrameTime(0);
    EXPECT_EQ(ScreenId, c.screen) << c.joinResult << " " << c.connectAfter;
    if (c.joinResult == 0 && c.connectAfter < 0) {
      // 4,000 ms of 100-ms passes, and not much more; then the session is left.
      EXPECT_GE(g_fake.passes, 40);
      EXPECT_LE(g_fake.passes, 42);
      EXPECT_FALSE(MPCurrent()->IsSessionRunning()) << "the unanswered join is left";
    }
    if (c.joinResult == 0 && c.connectAfter >= 0) {
      EXPECT_TRUE(MPCurrent()->IsSessionRunning());
    }
    if (ScreenId == 35 || ScreenId == 36) {
      PressLong("Escape");  // both notices lead back to the browser
      EXPECT_EQ(ScreenId, 47);
    }
    if (c.vanishAt >= 0) {
      // Back in the browser the host that went is no longer listed.
      SettleLong();
      EXPECT_EQ(MPMenus().sessionList->Count, 0) << "the gone host's row is dropped";
    }
  }
}

TEST_F(MPScreens, TextEntriesKeepAcceptedTextsAndRestoreCancelledOnes) {
  MPSetRole(1);
  // The port: empty shows the default, accepted digits are remembered.
  OpenLong(51);
  EXPECT_STREQ(MPHostPort, "22426");
  for (int i = 0; i < 5; ++i) PressLong("Backspace");
  Type("7000");
  PressLong("Return");
  EXPECT_EQ(ScreenId, 46);
  EXPECT_STREQ(MPHostPort, "7000");
  EXPECT_EQ(RegistryText("HostPort"), "7000");
  // The session name: typing then back restores the old one everywhere.
  MPCurrent()->SetSessionName("Old");
  OpenLong(44);
  Type("er");
  EXPECT_STREQ(MPCurrent()->settings_.sessionName, "Older") << "edited in place";
  PressLong("Escape");
  EXPECT_EQ(ScreenId, 46);
  EXPECT_STREQ(MPCurrent()->settings_.sessionName, "Old");
  EXPECT_EQ(RegistryText("SessionName"), "Old");
  // The player's name: the accepted name stays, in the registry too; a name
  // typed and then backed out of leaves both as they were.
  char* name = MPCurrent()->players_[MPGetLocalPlayerSlot()].name;
  MPCopyName(name, sizeof MPCurrent()->players_[0].name, "Ada");
  OpenLong(45);
  Type("lbert");
  PressLong("Return");
  EXPECT_EQ(ScreenId, 52);
  EXPECT_STREQ(name, "Adalbert");
  EXPECT_EQ(RegistryText("PlayerName"), "Adalbert");
  OpenLong(45);
  Type("xyz");
  PressLong("Escape");
  EXPECT_EQ(ScreenId, 52);
  EXPECT_STREQ(name, "Adalbert");
  EXPECT_EQ(RegistryText("PlayerName"), "Adalbert");
  // The host address: the accepted address stays, in the registry too.
  MPSetRole(0);
  std::strcpy(MPHostAddress, "1.2.3.4");
  OpenLong(43);
  for (int i = 0; i < 7; ++i) PressLong("Backspace");
  Type("127.0.0.1");
  PressLong("Return");
  SettleLong();
  EXPECT_STREQ(MPHostAddress, "127.0.0.1");
  EXPECT_EQ(RegistryText("HostIPAddr"), "127.0.0.1");
  // At most 21 characters of an address can be typed.
  OpenLong(43);
  Type("123456789012345678901234567890");
  EXPECT_EQ(std::strlen(MPHostAddress), 21u);
  PressLong("Escape");
  EXPECT_STREQ(MPHostAddress, "127.0.0.1");
  EXPECT_EQ(RegistryText("HostIPAddr"), "127.0.0.1") << "backing out writes the kept address";
}

TEST_F(MPScreens, RegistryTextsTooLongAreClippedAndTerminated) {
  const std::string forty(40, 'x');
  {
    CRegistryKey key;
    key.Create(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey);
    for (const char* name : {"SessionName", "HostIPAddr", "HostPort", "PlayerName"}) key.SetString(name, forty.c_str());
  }
  LoadMultiplayerRegistry(1);
  EXPECT_EQ(std::string(MPHostAddress), std::string(21, 'x'));
  EXPECT_EQ(std::string(MPHostPort), std::string(5, 'x'));
  EXPECT_EQ(std::string(MPCurrent()->settings_.sessionName), std::string(20, 'x'));
  EXPECT_EQ(std::string(MPCurrent()->players_[MPGetLocalPlayerSlot()].name), std::string(19, 'x'));
}

TEST_F(MPScreens, OptionTextsAndAClientsChangesDoNothing) {
  struct TimeCase {
    int value;
    std::string text;
  };
  const std::string minutes = g_Locale->GetString(mptext::kMinutes);
  const TimeCase times[] = {{0, "5 " + minutes}, {1, "10 " + minutes}, {3, "20 " + minutes},
                            {4, g_Locale->GetString(mptext::kNoTimeLimit)}};
  for (const TimeCase& c : times) {
    char text[64];
    TimeOptionText(c.value, text, sizeof text);
    EXPECT_EQ(text, c.text) << c.value;
  }
  // A client: the values are shown disabled and a step changes nothing.
  MPSetTestRole(2);
  const int before = MPCurrent()->settings_.maxPlayers;
  OpenLong(48);
  EXPECT_TRUE(Current()->Menu->FindItem(3501)->IsDisabled());
  PressLong("Left");
  EXPECT_EQ(MPCurrent()->settings_.maxPlayers, before);
  OpenLong(49);
  EXPECT_TRUE(Current()->Menu->FindItem(3601)->IsDisabled());
}

// The lobby draws its ready row below the chat box, four rows and 7 pixels
// under the place the menu lays it out in; the pointer finds it there, over
// the whole of its drawn height, and nowhere above it.
TEST_F(MPScreens, TheLobbysReadyRowAnswersThePointerWhereItIsDrawn) {
  ASSERT_NO_FATAL_FAILURE(HostFromTheScreens(DPlay8FindFreePort()));
  ASSERT_EQ(ScreenId, 48);
  for (int i = 0; i < 4; ++i) PressLong("Down");
  ASSERT_EQ(Current()->Menu->SelectedId, 3505);
  PressLong("Return");
  ASSERT_EQ(ScreenId, 50);
  CTextMenu* lobby = MPMenus().lobby;
  ASSERT_NE(lobby, nullptr);
  ASSERT_EQ(lobby->SelectedId, 3551);
  int readyX = -1, readyY = -1;
  for (int r = 0; r < lobby->RowsShown(); ++r) {
    int index = 0, x = 0, y = 0;
    if (lobby->RowPosition(r, &index, &x, &y) && lobby->Items[index]->Id == 3554) {
      readyX = x;
      readyY = y;
    }
  }
  ASSERT_GE(readyY, 0) << "the ready row is laid out";
  const int top = readyY + 4 * lobby->ItemHeight + 7, bottom = top + lobby->ItemHeight;
  ASSERT_GT(lobby->PitchY, lobby->ItemHeight) << "rows stand apart, so the rows above move the ready row down";
  const int midX = readyX + lobby->Width / 2;
  const struct {
    const char* where;
    int y;
    bool ready;
  } points[] = {
      {"just above the drawn row", top - 3, false},
      {"at the drawn row's top", top + 1, true},
      {"at the drawn row's foot", bottom - 2, true},
      {"just below the drawn row", bottom + 2, false},
  };
  for (const auto& p : points) {
    SCOPED_TRACE(p.where);
    // Hovering elsewhere first, so that each point is a move of its own.
    MouseTo(midX, lobby->Y + lobby->ItemHeight / 2);
    Frame();
    ASSERT_EQ(lobby->SelectedId, 3551);
    MouseTo(midX, p.y);
    Frame();
    EXPECT_EQ(lobby->SelectedId == 3554, p.ready) << "selected " << lobby->SelectedId;
  }
  // A click at the drawn row's foot readies: the settings are saved first.
  ASSERT_EQ(RegistryText("SvrNumPlayers"), "<absent>");
  MouseTo(midX, lobby->Y + lobby->ItemHeight / 2);
  Frame();
  MouseTo(midX, bottom - 2);
  Frame();
  MouseButton(true);
  Frame();
  MouseButton(false);
  Frame();
  EXPECT_NE(RegistryText("SvrNumPlayers"), "<absent>");
}

TEST_F(MPScreens, NoticesDoWhatBackSaysForTheirId) {
  struct Case {
    int id;
    int next;
  };
  const Case cases[] = {{34, 48}, {35, 47}, {36, 47}, {40, 1}, {42, 15}};
  for (const Case& c : cases) {
    OpenLong(c.id);
    PressLong("Escape");
    EXPECT_EQ(ScreenId, c.next) << c.id;
  }
  char line[128];
  MPWatchingLine(line, sizeof line);
  EXPECT_EQ(std::string(line), std::string(g_Locale->GetString(mptext::kWatching)) + " : ");
}

// Back on the notices the session layer puts up does not switch the screen
// itself (the session's state 11 leads back to the front end); on 41, the
// session's end, it also takes the round's timed message away.
TEST_F(MPScreens, BackOnTheSessionsNoticesLeavesTheScreenToTheSessionAndTheEndClearsTheTimedMessage) {
  CScreen2D overlay;
  CScreen2D* previous = g_Screen2D;
  g_Screen2D = &overlay;
  for (int id : {38, 39, 41}) {
    ShowHudMessageText("Change at the next spawn", 5000);
    EXPECT_TRUE(overlay.Message.On);
    OpenLong(id);
    PressLong("Escape");
    EXPECT_EQ(ScreenId, id) << "the notice does not lead on by itself";
    EXPECT_EQ(overlay.Message.On, id != 41) << id;
  }
  g_Screen2D = previous;
}

// The score key of "default.key" switches play (14) and the in-game
// multiplayer menu (55) in a network game only; the chat keys open their
// entries in a running round except over the screens that take keys of
// their own.
TEST_F(MPScreens, TheScoreAndChatKeysActInANetworkGameOnly) {
  g_LocalPlayers.Get(0)->inputEnabled = 1;
  ASSERT_GE(g_ControlMapper->SetBinding(0, 0, SEND_GLOBAL_MSG, MakeBinding(BINDING_KEY, 60)), 0);  // F2
  ASSERT_GE(g_ControlMapper->SetBinding(0, 0, SEND_TEAM_MSG, MakeBinding(BINDING_KEY, 61)), 0);    // F3
  OpenLong(14);
  for (const char* key : {"F1", "F2", "F3"}) {
    PressLong(key);
    EXPECT_EQ(ScreenId, 14) << key << " outside a network game";
  }
  MPSetTestRole(1);
  PressLong("F1");
  ASSERT_EQ(ScreenId, 55);
  EXPECT_GT(Count(Whitish) + Count(Yellowish), 100) << "the score table and the menu are drawn";
  PressLong("F2");
  EXPECT_EQ(ScreenId, 55) << "the menu takes its own keys";
  PressLong("F1");
  ASSERT_EQ(ScreenId, 14);
  PressLong("F2");
  EXPECT_EQ(ScreenId, 56);
  PressLong("Escape");
  ASSERT_EQ(ScreenId, 14);
  PressLong("F3");
  EXPECT_EQ(ScreenId, 57);
  PressLong("Escape");
  ASSERT_EQ(ScreenId, 14);
  OpenLong(15);
  PressLong("F1");
  PressLong("F2");
  EXPECT_EQ(ScreenId, 15) << "the pause screen keeps its keys";
}

// The round's score table comes up from play (the session shows 54 when a
// round ends): it takes the round's rectangle, five margins down, not the
// one the score key's overlay (55, six margins down) left behind.
TEST_F(MPScreens, TheRoundsScoreTableTakesItsOwnRectangleOverTheOverlays) {
  g_LocalPlayers.Get(0)->inputEnabled = 1;
  MPSetTestRole(1);
  const CScreenMenu* table = MPMenus().scoreTable;
  ASSERT_NE(table, nullptr);
  const int margin = (ScreenWidth() < 800 ? 800 : ScreenWidth()) * 20 / 800;
  OpenLong(14);
  PressLong("F1");
  ASSERT_EQ(ScreenId, 55);
  EXPECT_EQ(table->Y, 6 * margin) << "the overlay's table";
  PressLong("F1");
  ASSERT_EQ(ScreenId, 14);
  for (const int from : {14, 55}) {
    SCOPED_TRACE(from);
    OpenLong(from);
    OpenLong(54);
    EXPECT_EQ(table->Y, 5 * margin) << "the round's table";
    EXPECT_EQ(table->Count, 8);
  }
}

// During play the in-game menu leads to the team screen and back; a new
// character chosen there is told on going back to play (the text that the
// change comes at the next spawn), by the menu's second row and by the score
// key alike.  Opening the menu from play again forgets the change.
TEST_F(MPScreens, AChangeOnTheTeamScreenDuringPlayIsToldOnGoingBackToPlay) {
  CScreen2D overlay;
  CScreen2D* previous = g_Screen2D;
  g_Screen2D = &overlay;
  g_LocalPlayers.Get(0)->inputEnabled = 1;
  MPSetTestRole(1);
  const MPPlayerRecord& local = MPCurrent()->players_[MPGetLocalPlayerSlot()];
  const std::string notice = g_Locale->GetString(mptext::kChangeNextSpawn);
  for (const bool byScoreKey : {false, true}) {
    SCOPED_TRACE(byScoreKey ? "back by the score key" : "back by the menu's second row");
    overlay.Message.Clear();
    OpenLong(14);
    PressLong("F1");
    ASSERT_EQ(ScreenId, 55);
    // The menu keeps its row between openings.
    if (MPMenus().inGame->SelectedId != 3701) PressLong("Up");
    ASSERT_EQ(MPMenus().inGame->SelectedId, 3701);
    PressLong("Return");
    ASSERT_EQ(ScreenId, 52) << "the team screen";
    const std::uint8_t before = local.character;
    while (MPMenus().team->SelectedId != 3803) {
      const std::uint16_t was = MPMenus().team->SelectedId;
      PressLong("Down");
      ASSERT_NE(MPMenus().team->SelectedId, was) << "the character row is reached";
    }
    PressLong(before == 0 ? "Right" : "Left");
    EXPECT_NE(local.character, before) << "the character changed";
    PressLong("Escape");
    ASSERT_EQ(ScreenId, 55) << "back on the team screen returns to the in-game menu";
    EXPECT_FALSE(overlay.Message.On);
    if (byScoreKey) {
      PressLong("F1");
    } else {
      PressLong("Down");
      ASSERT_EQ(MPMenus().inGame->SelectedId, 3702);
      PressLong("Return");
    }
    ASSERT_EQ(ScreenId, 14);
    EXPECT_TRUE(overlay.Message.On);
    EXPECT_EQ(std::string(overlay.Message.Text), notice);
    EXPECT_EQ(overlay.Message.Duration, 5000u);

    // Without a change on the way, nothing is told.
    overlay.Message.Clear();
    PressLong("F1");
    ASSERT_EQ(ScreenId, 55);
    PressLong("F1");
    ASSERT_EQ(ScreenId, 14);
    EXPECT_FALSE(overlay.Message.On) << "entering the menu from play forgot the change";
  }
  g_Screen2D = previous;
}

// Back from the round's scores leads to the round-over menu: the next round
// and the set-up are the host's rows (a client sees them disabled and starts
// on the options), the options row leads to the options and back to it.
TEST_F(MPScreens, TheRoundOverMenusNextRoundAndSetUpRowsAreTheHosts) {
  g_LocalPlayers.Get(0)->inputEnabled = 1;
  for (const int role : {1, 2}) {
    const bool host = role == 1;
    SCOPED_TRACE(host ? "the host" : "a client");
    MPSetTestRole(role);
    OpenLong(14);
    OpenLong(54);
    PressLong("Escape");
    ASSERT_EQ(ScreenId, 58);
    CMenu* menu = MPMenus().roundOver;
    ASSERT_NE(menu, nullptr);
    for (const std::uint16_t id : {3901, 3902}) {
      ASSERT_NE(menu->FindItem(id), nullptr) << id;
      EXPECT_EQ(menu->FindItem(id)->IsDisabled(), !host) << id;
    }
    EXPECT_EQ(menu->SelectedId, host ? 3901 : 3903);
    while (menu->SelectedId != 3903) PressLong("Down");
    PressLong("Return");
    ASSERT_EQ(ScreenId, 49) << "the options";
    PressLong("Escape");
    ASSERT_EQ(ScreenId, 58) << "back from the options returns to the round-over menu";
    if (host) {
      PressLong("Up");
      ASSERT_EQ(menu->SelectedId, 3902);
      PressLong("Return");
      EXPECT_EQ(ScreenId, 48) << "the set-up";
    }
  }
}

// Between rounds the host's set-up keeps its way back through a visit to
// the options: the options return to the set-up, and back there ends the
// session for everyone (the session's state takes the screens on) instead of
// leaving it alone for the connection screen.  Outside a round's end the
// set-up's back still leaves for the connection screen.
TEST_F(MPScreens, BetweenRoundsTheSetUpKeepsItsWayBackThroughTheOptions) {
  g_LocalPlayers.Get(0)->inputEnabled = 1;
  MPSetTestRole(1);
  auto select = [this](std::uint16_t id) {
    for (int i = 0; i < 8 && Current()->Menu->SelectedId != id; ++i) PressLong("Down");
    ASSERT_EQ(Current()->Menu->SelectedId, id);
  };
  struct Case {
    int from;        // the screen the set-up is opened from
    int backOn48;    // where back on the set-up leaves the screens
  };
  for (const Case c : {Case{58, 48}, Case{50, 46}}) {
    SCOPED_TRACE(c.from);
    OpenLong(14);
    if (c.from == 58) {
      OpenLong(54);
      PressLong("Escape");
      ASSERT_EQ(ScreenId, 58);
      CMenu* menu = MPMenus().roundOver;
      while (menu->SelectedId != 3902) PressLong("Down");
      PressLong("Return");
    } else {
      OpenLong(c.from);
      OpenLong(48);
    }
    ASSERT_EQ(ScreenId, 48);
    ASSERT_NO_FATAL_FAILURE(select(3504));
    PressLong("Return");
    ASSERT_EQ(ScreenId, 49);
    PressLong("Escape");
    ASSERT_EQ(ScreenId, 48) << "the options opened from the set-up return to it";
    PressLong("Escape");
    EXPECT_EQ(ScreenId, c.backOn48);
  }
}

// The team row: in the game mode without teams (5) it is disabled and shows
// the first team whatever the player's own; otherwise it shows his team.
TEST_F(MPScreens, WithoutTeamsTheTeamRowIsDisabledAndShowsTheFirstTeam) {
  MPSetTestRole(1);
  CMultiplayer* mp = MPCurrent();
  mp->players_[MPGetLocalPlayerSlot()].team = 1;
  for (int missionType : {0, 5}) {
    mp->settings_.missionType = static_cast<std::uint8_t>(missionType);
    const bool noTeams = MPGetGameMode() == 5;
    EXPECT_EQ(noTeams, missionType == 5);
    BuildTeamMenu();
    auto* team = static_cast<CMenuChoiceItem*>(MPMenus().team->FindItem(3805));
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->IsDisabled(), noTeams) << missionType;
    EXPECT_EQ(team->Current, noTeams ? 0 : 1) << missionType;
  }
}

// The team screen names what each row sets: every row's label stands at the
// row's left end, over the row's box, and the framed box holds all five rows.
TEST_F(MPScreens, EachTeamRowShowsItsLabelOverItsBox) {
  MPSetTestRole(1);
  BuildTeamMenu();
  OpenLong(52);
  Frame();
  const CMenu* menu = MPMenus().team;
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->RowsShown(), 5);
  for (int r = 0; r < 5; ++r) {
    int index = 0, x = 0, y = 0;
    ASSERT_TRUE(menu->RowPosition(r, &index, &x, &y)) << r;
    // The left third of the row: the label alone (the value and its arrows
    // stand right of the middle).
    const PixelBox label{x, y, x + menu->Width / 3, y + menu->ItemHeight - 1};
    EXPECT_GT(Count(Yellowish, label) + Count(Whitish, label), 20) << "row " << r << " " << label;
  }
}

// Which score rows are drawn and which pulse: an empty slot leaves a blank
// row; the ready players whose score is the highest of the eight slots
// pulse (an emptied slot's score counts), all of them on a tie, none while
// the highest is 0.
TEST_F(MPScreens, TheScoreTablesReadyLeadersPulseAndAnEmptySlotIsBlank) {
  MPSetTestRole(1);
  CMultiplayer* mp = MPCurrent();
  struct Player {
    std::uint32_t state, score;
  };
  struct Case {
    const char* what;
    std::vector<Player> players;  // slots 0.., the rest empty
    std::vector<int> shown, leaders;
  };
  const Case cases[] = {
      {"a tie at the top", {{2, 5}, {2, 5}, {2, 3}, {0, 0}, {2, 1}}, {0, 1, 2, 4}, {0, 1}},
      {"every score 0", {{2, 0}, {2, 0}}, {0, 1}, {}},
      {"a joined player ahead of the ready ones", {{2, 4}, {1, 7}, {2, 4}}, {0, 1, 2}, {}},
      // A player who left keeps his score in the emptied slot.
      {"the best score left in an empty slot", {{2, 4}, {0, 9}, {2, 3}}, {0, 2}, {}},
      {"a lower score left in an empty slot", {{2, 4}, {0, 2}, {2, 3}}, {0, 2}, {0}},
      {"one ready leader", {{1, 2}, {0, 0}, {2, 6}}, {0, 2}, {2}},
      // A team kill takes two points: a score below zero is no lead.
      {"a team killer below zero beside scores of 0", {{2, 0xFFFFFFFEu}, {2, 0}}, {0, 1}, {}},
      {"a team killer below zero beside a leader", {{2, 0xFFFFFFFEu}, {2, 1}}, {0, 1}, {1}},
  };
  for (const Case& c : cases) {
    for (int slot = 0; slot < 8; ++slot) {
      const Player p = slot < static_cast<int>(c.players.size()) ? c.players[slot] : Player{0, 0};
      mp->players_[slot].state = p.state;
      mp->players_[slot].score = p.score;
    }
    std::vector<int> shown, leaders;
    for (int slot = 0; slot < 8; ++slot) {
      const ScoreRowFacts f = ScoreRowFactsOf(slot);
      ScoreRowTexts texts{};
      EXPECT_EQ(ScoreRowTextsOf(slot, &texts), f.shown) << c.what << " slot " << slot;
      if (f.shown) shown.push_back(slot);
      if (f.leader) leaders.push_back(slot);
    }
    EXPECT_EQ(shown, c.shown) << c.what;
    EXPECT_EQ(leaders, c.leaders) << c.what;
  }
  // The row shows such a score as it counts.
  ScoreRowTexts texts{};
  ASSERT_TRUE(ScoreRowTextsOf(0, &texts));
  EXPECT_STREQ(texts.score, "-2");
}

// Every row the score screens have room for is drawn: a lone player in the
// first or in the last of the eight slots has his row on the lobby's table,
// on the round's and on the in-game overlay; and the in-game menu under the
// overlay shows its second row (back to the game) as well as its first.
TEST_F(MPScreens, EveryPlayersScoreRowAndBothRowsOfTheInGameMenuAreDrawn) {
  g_LocalPlayers.Get(0)->inputEnabled = 1;
  MPSetTestRole(1);
  CMultiplayer* mp = MPCurrent();
  const struct {
    int slot;
    std::uint8_t character;
  } players[] = {{0, 1}, {7, 3}};
  for (const auto& p : players) {
    for (int slot = 0; slot < 8; ++slot) mp->players_[slot].state = 0;
    mp->players_[p.slot].state = 2;
    mp->players_[p.slot].character = p.character;
    MPCopyName(mp->players_[p.slot].name, sizeof mp->players_[p.slot].name, "Lone");
    for (int screen : {53, 54, 55}) {
      SCOPED_TRACE(std::to_string(screen) + " slot " + std::to_string(p.slot));
      OpenLong(screen);
      // Only this player's row names his character.
      g_askedIds.clear();
      Frame();
      EXPECT_EQ(g_askedIds.count(mptext::kCharacters[p.character]), 1u) << "the player's row is drawn";
      if (screen == 55) {
        EXPECT_EQ(g_askedIds.count(mptext::kReturnToGame) + g_askedIds.count(mptext::kJoinGame), 1u)
            << "the in-game menu's second row is drawn";
      }
    }
  }
}

// The round's result line puts the winning army into a format of the string
// table: a table whose format asks for more than that one name (or for
// something else) is shown as it stands, and nothing is read that was not
// passed.
TEST_F(MPScreens, TheRoundResultShowsAStringTableFormatThatAsksForMoreAsItStands) {
  MPSetTestRole(1);
  CMultiplayer* mp = MPCurrent();
  mp->winningTeam_ = 0;
  struct Case {
    const char* format;
    std::string shown;
  };
  const std::string army = g_Locale->GetString(mptext::kArmies[mp->GetTeamArmy(0) & 3]);
  const Case cases[] = {
      {"%s win the round", army + " win the round"},
      {"%-12s!", army + std::string(12 > army.size() ? 12 - army.size() : 0, ' ') + "!"},
      {"100%% %s", "100% " + army},
      {"%s and %s", "%s and %s"},
      {"%d points", "%d points"},
      {"%n%s", "%n%s"},
      {"%ls", "%ls"},
      {"ends in %", "ends in %"},
  };
  CLocale* game = g_Locale;
  const auto folder = std::filesystem::temp_directory_path() / "round_result_formats";
  std::filesystem::create_directories(folder);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    const std::vector<SourceString> strings = {{mptext::kTeamWins, "MP_TEAM_WINS", c.format},
                                               {mptext::kArmies[mp->GetTeamArmy(0) & 3], "MP_ARMY", army}};
    ASSERT_TRUE(WriteLocBytes(strings, kGameStringSetValue, &bytes, &error)) << error;
    const std::string path = (folder / "Formats.loc").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    CLocale table;
    ASSERT_EQ(table.Load(path.c_str()), 1) << c.format;
    g_Locale = &table;
    char result[128];
    RoundResultText(result, sizeof result);
    g_Locale = game;
    EXPECT_EQ(std::string(result), c.shown) << c.format;
  }
  std::filesystem::remove_all(folder);
}

// The score table over a white sky (the clear colour of a bright level):
// its framed box fills behind the rows, so the empty rows show the frame's
// fill over the sky and the players' white rows stand on it.
TEST_F(MPScreens, TheScoreTableIsFilledSoItsWhiteRowsReadOverAWhiteSky) {
  MPSetTestRole(1);
  CMultiplayer* mp = MPCurrent();
  for (int slot : {0, 1}) {
    MPCopyName(mp->players_[slot].name, sizeof mp->players_[slot].name, slot == 0 ? "Alpha" : "Bravo");
    mp->players_[slot].state = 2;
    mp->players_[slot].team = static_cast<std::uint8_t>(slot);
  }
  OpenLong(54);
  const std::uint32_t fill = FrameOverWhite();
  const CScreenMenu* table = MPMenus().scoreTable;
  ASSERT_NE(table, nullptr);
  // An empty row's middle: the fill over the white sky.
  ExpectTheFillInRow(table, 5, fill);
  // Each player's row: white text on the fill, the fill most of the row.
  for (int row : {0, 1}) {
    const PixelBox box{table->X, table->Y + row * table->ItemHeight, table->X + table->Width - 1,
                       table->Y + (row + 1) * table->ItemHeight - 1};
    const int area = box.Width() * box.Height();
    EXPECT_GT(Count(Whitish, box), 40) << "row " << row << " text " << box;
    EXPECT_GT(Count([fill](std::uint32_t c) { return Near(c, fill, 8); }, box), area / 2) << "row " << row;
  }
}

// The session browser over a white backdrop: its framed box fills behind
// the list, so a row's white name stands on the fill and the empty rows show
// the fill, not the backdrop.
TEST_F(MPScreens, TheSessionBrowserIsFilledSoItsRowsReadOverAWhiteBackdrop) {
  SetMPBrowserSource(&kFakeSource);
  g_fake.hosts.push_back(Host("Whiteout", 1, 2, 2));
  RefreshSessionList();
  OpenLong(47);
  const std::uint32_t fill = FrameOverWhite();
  const CScreenMenu* list = MPMenus().sessionList;
  ASSERT_NE(list, nullptr);
  ExpectTheFillInRow(list, 5, fill);
  const int emptyRowY = list->Y + list->ItemHeight * 5 + list->ItemHeight / 2;
  // The host's row: its texts in the name, ping and players columns over the fill.
  const PixelBox row{list->X, list->Y, list->X + list->Width - 1, list->Y + list->ItemHeight - 1};
  EXPECT_GT(Count([fill](std::uint32_t c) { return !Near(c, fill, 24); }, row), 40)
      << "the row's texts stand out of the fill " << row;
  EXPECT_EQ(Count([](std::uint32_t c) { return Near(c, 0xFFFFFFFF, 4); },
                  PixelBox{list->X, emptyRowY - 2, list->X + list->Width - 1, emptyRowY + 2}),
            0)
      << "no backdrop shows through an empty row";
}

// Hosting on a port another socket holds: the session cannot start, the
// failed-start notice shows and its back leads to the front screen with no
// session left running.
TEST_F(MPScreens, AHostThatCannotTakeItsPortShowsTheFailedStartNotice) {
  const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(holder, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ASSERT_NO_FATAL_FAILURE(HostFromTheScreens(ntohs(address.sin_port)));
  EXPECT_EQ(ScreenId, 40) << "the failed start's notice";
  EXPECT_FALSE(MPCurrent()->IsSessionRunning());
  EXPECT_FALSE(MPIsHost());
  PressLong("Escape");
  EXPECT_EQ(ScreenId, 1);
  ::close(holder);
}

// Settings and player records holding values past their ranges (as a
// damaged registry or a host's record could carry them): every screen that
// shows them shows a value of its own list, draws them, and keeps running.
// Drawing a row's value text leaves the font with the colour it had, both for
// the two values these screens write themselves and for the ones the shared
// item text draws; the text itself is drawn.
TEST_F(MPScreens, AValueTextLeavesTheFontsColourAsItWas) {
  MPSetTestRole(1);
  struct Row {
    int screen;
    std::uint16_t item;
  };
  const Row rows[] = {{48, 3501}, {48, 3502}, {49, 3601}, {49, 3602}};
  const std::uint32_t before = 0x80336699;
  for (const Row& r : rows) {
    OpenLong(r.screen);
    ASSERT_EQ(ScreenId, r.screen);
    CMenuItem* item = Current()->Menu->FindItem(r.item);
    ASSERT_NE(item, nullptr) << r.item;
    CFont* font = Current()->Menu->Font;
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->Sprites, nullptr);
    const ScreenRect rect{100.0f, 100.0f, 500.0f, 140.0f};
    for (int highlighted : {0, 1}) {
      font->SetColour(before);
      const std::uint32_t draw = font->Sprites->DrawColour;
      BeginFrame(20);
      g_Render->Clear(1);
      Current()->DrawItemText(item, rect, font, highlighted);
      EndFrame();
      const std::uint32_t ground = At(50, 50);
      int inked = 0;
      for (int y = 100; y < 140; ++y)
        for (int x = 100; x < 500; ++x) inked += Near(At(x, y), ground, 24) ? 0 : 1;
      EXPECT_GT(inked, 20) << r.item << " highlighted " << highlighted << ": no text drawn";
      EXPECT_EQ(font->Sprites->Colour, before) << r.item << " highlighted " << highlighted;
      EXPECT_EQ(font->Sprites->DrawColour, draw) << r.item << " highlighted " << highlighted;
    }
  }
}

TEST_F(MPScreens, ValuesPastTheirRangesShowInRangeAndDrawWithoutHarm) {
  ASSERT_EQ(MPStart(DPlay8FindFreePort()), 0);
  MPSetTestRole(2);
  CMultiplayer* mp = MPCurrent();
  ASSERT_EQ(MPGetPlayerSettings(-1), &mp->settings_) << "the screens read the session's own record";
  MPSettings& s = mp->settings_;
  s.maxPlayers = 200;
  s.missionType = 77;
  s.levelIndex = 99;
  s.timeOption = 9;
  s.weaponCache = 5;
  s.attackers = 7;
  s.defenders = 9;
  for (int slot : {0, 1}) {
    MPPlayerRecord& p = mp->players_[slot];
    MPCopyName(p.name, sizeof p.name, "Zed");
    p.state = 2;
    p.team = 5;
    p.character = 9;
    p.score = 0xFFFFFFFFu;
  }
  mp->localSlot_ = 0;
  mp->winningTeam_ = 77;
  struct Choice {
    int screen;
    std::uint16_t item;
    int shown;
    bool valueTexts = true;  // false: the screen writes the value's text itself
  };
  const Choice choices[] = {{48, 3501, 6, false}, {48, 3502, 0}, {48, 3503, 5}, {49, 3601, 1, false},
                            {49, 3602, 1},        {52, 3801, 3}, {52, 3802, 1}, {52, 3803, 0},
                            {52, 3805, 0}};
  for (const Choice& c : choices) {
    if (c.screen == 52) BuildTeamMenu();
    OpenLong(c.screen);
    CMenu* menu = c.screen == 52 ? static_cast<CMenu*>(MPMenus().team) : Current()->Menu;
    auto* item = static_cast<CMenuChoiceItem*>(menu->FindItem(c.item));
    ASSERT_NE(item, nullptr) << c.item;
    EXPECT_EQ(item->Current, c.shown) << c.item;
    EXPECT_LT(item->Current, item->Count) << c.item;
    if (c.valueTexts) {
      EXPECT_NE(item->CurrentTextId(), kMenuNoText) << c.item;
    }
  }
  // The score table and the round-over menu over the same records.
  BuildScoreMenu();
  for (int id : {54, 58}) {
    OpenLong(id);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(ScreenId, id);
  }
  ScoreRowTexts row{};
  ASSERT_TRUE(ScoreRowTextsOf(1, &row));
  EXPECT_STREQ(row.name, "Zed");
  EXPECT_EQ(row.side, nullptr) << "no side for a team past the two";
  EXPECT_STREQ(row.character, g_Locale->GetString(mptext::kCharacters[0]));
  EXPECT_STREQ(row.score, "-1");
  char result[128];
  RoundResultText(result, sizeof result);
  EXPECT_STREQ(result, g_Locale->GetString(mptext::kNoWinner));
}

// What can be typed into each entry screen: the entry's count of characters
// or its pixel width, whichever is reached first, in the screen's own font;
// the refused character is not taken.
TEST_F(MPScreens, EachEntryStopsAtItsCharacterCountOrItsPixelWidth) {
  struct Entry {
    int id;
    int maxLength;  // counting the terminator
    int maxWidth;   // 0: none
  };
  const Entry entries[] = {{43, 22, 0}, {44, 20, 250}, {45, 20, 200}, {51, 6, 0}, {56, 76, 400}};
  MPSetRole(1);
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.id);
    MPHostAddress[0] = '\0';
    std::strcpy(MPHostPort, "7");
    MPCurrent()->SetSessionName("");
    MPCurrent()->players_[MPGetLocalPlayerSlot()].name[0] = '\0';
    OpenLong(e.id);
    if (e.id == 51) PressLong("Backspace");
    const CMenuEditItem* edit = static_cast<CMPTextEditMenu*>(Current())->Edit();
    ASSERT_NE(edit, nullptr);
    ASSERT_STREQ(edit->Buffer, "");
    Type("a|b");
    EXPECT_STREQ(edit->Buffer, "ab") << "'|' is refused";
    PressLong("Backspace");
    PressLong("Backspace");
    ASSERT_STREQ(edit->Buffer, "");
    Type(std::string(100, 'W').c_str());
    const CFont* font = Current()->Menu->Font;
    ASSERT_NE(font, nullptr);
    // The count of Ws that fits, measured here.
    int fits = 0;
    while (fits < e.maxLength - 1 &&
           (e.maxWidth == 0 || font->GetStringWidth(std::string(fits + 1, 'W').c_str()) <= e.maxWidth))
      ++fits;
    EXPECT_EQ(static_cast<int>(std::strlen(edit->Buffer)), fits);
    if (e.maxWidth != 0) {
      EXPECT_LT(fits, e.maxLength - 1) << "the width, not the count, stops this entry";
      EXPECT_LE(font->GetStringWidth(edit->Buffer), e.maxWidth);
    }
    PressLong("Escape");
  }
}

// A search answered by 50 hosts lists the first 45.
TEST_F(MPScreens, FiftyHostsListTheFirstFortyFive) {
  SetMPBrowserSource(&kFakeSource);
  for (int i = 0; i < 50; ++i) g_fake.hosts.push_back(Host(("Game " + std::to_string(i)).c_str(), 1, 2, 2));
  RefreshSessionList();
  OpenLong(47);
  EXPECT_EQ(MPMenus().sessionList->Count, 45);
  SessionRowTexts last{};
  ASSERT_TRUE(SessionRowTextsOf(44, &last));
  EXPECT_STREQ(last.name, "Game 44");
  EXPECT_FALSE(SessionRowTextsOf(45, &last));
}

TEST_F(MPScreens, EveryTextTheScreensAskForIsInTheStringFiles) {
  SetMPBrowserSource(&kFakeSource);
  g_fake.hosts.push_back(Host("One", 1, 2, 2));
  RefreshSessionList();
  MPSetTestRole(1);
  BuildScoreMenu();
  for (int id : {3, 46, 47, 48, 49, 43, 44, 45, 51, 56, 34, 35, 36, 38, 39, 40, 41, 42, 52, 53, 55, 58, 37}) {
    if (id == 52) BuildTeamMenu();
    SetScreen(id);
    for (int i = 0; i < 30; ++i) Frame(40);
  }
  ASSERT_GE(g_askedIds.size(), 30u);
  for (std::uint32_t id : g_askedIds) EXPECT_NE(g_Locale->GetString(id), nullptr) << std::hex << id;
}

}  // namespace
