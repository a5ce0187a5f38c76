// The round's end through the screens: a host and a client on 127.0.0.1
// (two session layers in this process, whose clock is the menus' bench's
// fake clock, moved on by its sleeps) play until the host's time
// limit.  The screen manager follows one of the two machines (the host in
// one run, the client in the other): the round's end brings up the score
// table of the round, back leads on to the round-over menu, which names the
// team that won, in its own words and pixels.
#include <cstdio>
#include <string>

#include "foundation/text/locale_table.h"
#include "menus/multiplayer/mp_screen_walk_fixture.h"
#include "menus/multiplayer/mp_screens.h"
#include "menus/multiplayer/mp_text_ids.h"
#include "menus/multiplayer/round_over_menu.h"
#include "menus/screens/screen_manager.h"
#include "menus/widgets/text_menu.h"
#include "net/mp/mp_fixture.h"
#include "net/mp/mp_game_hooks.h"
#include "net/net_services.h"
#include "platform/win32/clocks.h"
#include "render/2d/font.h"
#include "shell/program/game_objects.h"

namespace {

// The machine whose screens the screen manager shows.
CMultiplayer* g_shownMachine = nullptr;

// The session's screen requests: recorded for every machine, and shown for
// the followed one.
void FollowedSetScreen(int id) {
  RecordOf(MPCurrent()).screens.push_back(id);
  if (MPCurrent() == g_shownMachine) SetScreen(id);
}
int FollowedCurrentScreen() {
  if (MPCurrent() == g_shownMachine) return ScreenId;
  const auto& shown = RecordOf(MPCurrent()).screens;
  return shown.empty() ? 0 : shown.back();
}

class MPRoundEndScreens : public MPScreenWalkTest {
 protected:
  void TearDown() override {
    g_shownMachine = nullptr;
    MPScreenWalkTest::TearDown();
  }
};

TEST_F(MPRoundEndScreens, HostAndClientSeeTheRoundsScoresThenTheRoundOverMenuNamingTheWinner) {
  for (const bool showHost : {true, false}) {
    SCOPED_TRACE(showHost ? "the host's screens" : "the client's screens");
    MPTestSession t(false);
    t.advance = [](std::uint32_t ms) { Sleep(ms); };
    EditNetServices([](NetServices& s) {
      s.Game.setScreen = FollowedSetScreen;
      s.Game.currentScreen = FollowedCurrentScreen;
    });
    ASSERT_TRUE(t.StartHost());
    t.host.SetTimeLimit(0);
    CMultiplayer* client = t.NewClient();
    ASSERT_EQ(t.Join(client), 0);
    g_shownMachine = showHost ? &t.host : client;
    // The screens read the followed machine's session.
    CMultiplayer::Scope followed(g_shownMachine);
    ASSERT_TRUE(t.ReachRoundOnTeams());
    ASSERT_TRUE(t.roundStartedAt.has_value());
    SettleLong();
    EXPECT_EQ(ScreenId, 14);
    // The client's team has scored more when the five minutes are up.
    t.host.players_[1].score = 2;
    const std::uint32_t elapsed = ClockNow() - *t.roundStartedAt;
    ASSERT_LT(elapsed, 300000u);
    Frame(300000 - elapsed);
    ASSERT_TRUE(t.RunUntil([&] {
      return t.host.GetSessionState() == MPS_ROUND_OVER && client->GetSessionState() == MPS_ROUND_OVER;
    }));
    SettleLong();
    ASSERT_EQ(ScreenId, 54) << "the round's score table";
    EXPECT_GT(Count(Whitish) + Count(Yellowish), 100) << "the table and its rows are drawn";

    PressLong("Escape");
    ASSERT_EQ(ScreenId, 58) << "back from the round's scores";
    // The result line: "<army of team 1> win the round", centred above the menu.
    const int army = g_shownMachine->GetTeamArmy(1);
    char expected[128];
    std::snprintf(expected, sizeof expected, g_Locale->GetString(mptext::kTeamWins),
                  g_Locale->GetString(mptext::kArmies[army]));
    char result[128];
    RoundResultText(result, sizeof result);
    EXPECT_STREQ(result, expected);
    const CMenu* menu = MPMenus().roundOver;
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(g_LargeFont, nullptr);
    const int width = g_LargeFont->GetStringWidth(expected);
    const PixelBox line = InkBounds({0, menu->Y - 3 * menu->ItemHeight, s_Width - 1, menu->Y - 1});
    ASSERT_FALSE(line.Empty()) << "the result line is drawn";
    EXPECT_NEAR(line.Width(), width, 6) << line;
    EXPECT_NEAR((line.x1 + line.x2) / 2, s_Width / 2, 6) << line;
  }
}

}  // namespace
