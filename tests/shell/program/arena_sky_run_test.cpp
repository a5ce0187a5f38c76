// The arena (the multiplayer level) through the whole program: hosting from
// the front end loads it and the round starts; the player's view shows the
// arena's own sky for its hour (a clear noon blue from the level's colour
// keys) above the ground, where the engine's default keys would leave a
// white noon sky that the white text of the score table cannot be read on.
// The round's radar disc and the session clock, drawn in corners of the
// view, are left out of the sky.  (Its own unit keeps the folder's batches of files as they were.)
// halberd: own compile unit
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/system/registry_key.h"
#include "menus/drawing/sprite_digits.h"
#include "render/2d/sprite_render.h"
#include "menus/overlays/radar.h"
#include "menus/screens/screen_size.h"
#include "net/mp_layer.h"
#include "platform/dplay8/dplay8_counters.h"
#include "shell/frame/frame_screenshot.h"
#include "shell/multiplayer/session_run_options.h"
#include "shell/program/game_objects.h"
#include "shell/program/game_start_fixture.h"

namespace {

struct ArenaView {
  std::vector<std::uint8_t> rgb;
  int width = 0, height = 0;
  std::uint32_t sessionState = 0;
  // The radar disc's centre and radius in the picture's pixels (radius 0:
  // no radar).
  float radarX = 0.0f, radarY = 0.0f, radarRadius = 0.0f;
  // The session clock's box in the picture's pixels (empty: no clock).
  int clockX0 = 0, clockY0 = 0, clockX1 = 0, clockY1 = 0;
};
ArenaView g_arenaView;

void ReadTheArenaView() {
  g_arenaView.sessionState = static_cast<std::uint32_t>(MPGetSessionState());
  ReadBackBuffer(&g_arenaView.rgb, &g_arenaView.width, &g_arenaView.height);
  const CLocalPlayer* player = g_LocalPlayers.Get(0);
  g_arenaView.radarRadius = 0.0f;
  if (player != nullptr && GetHudPosition(player->hudSlot, 5, &g_arenaView.radarX, &g_arenaView.radarY))
    g_arenaView.radarRadius = kRadarRadius * InterfaceScaleX() + 2.0f;
  if (g_InterfaceSprites != nullptr) {
    g_arenaView.clockX0 = RefX(40) - 2;
    g_arenaView.clockY0 = RefY(40) - 2;
    g_arenaView.clockX1 = RefX(40) + static_cast<int>(g_InterfaceSprites->GetScaledWidth(kClockFrameCell)) + 2;
    g_arenaView.clockY1 = RefY(40) + static_cast<int>(g_InterfaceSprites->GetScaledHeight(kClockFrameCell)) + 2;
  }
}

using ArenaSkyRun = GameStart;

TEST_F(ArenaSkyRun, TheHostsViewShowsTheArenasBlueSkyNotAWhiteOne) {
  {
    CRegistryKey key;
    ASSERT_NE(key.Create(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey), 0);
    ASSERT_NE(key.SetString("HostPort", std::to_string(DPlay8FindFreePort()).c_str()), 0);
  }
  std::string error;
  ASSERT_TRUE(SetSessionRunOptions(true, nullptr, nullptr, nullptr, &error)) << error;
  g_arenaView = ArenaView{};
  RunScripted("-f -d", "", 150, 33, &ReadTheArenaView, HALBERD_PROGRAM_DIR);
  ASSERT_TRUE(SetSessionRunOptions(false, nullptr, nullptr, nullptr, &error));
  ASSERT_EQ(g_arenaView.sessionState, static_cast<std::uint32_t>(MPS_PLAYING)) << "the round runs";
  ASSERT_GT(g_arenaView.width, 0);
  ASSERT_EQ(g_arenaView.rgb.size(), static_cast<std::size_t>(g_arenaView.width) * g_arenaView.height * 3);

  // The top sixth of the view is sky: blue, clearly bluer than red and
  // green, and far from white.  The bottom sixth is the sandy ground.
  auto pixel = [](int x, int y, int c) {
    return static_cast<int>(g_arenaView.rgb[(static_cast<std::size_t>(y) * g_arenaView.width + x) * 3 + c]);
  };
  int sky = 0, skyCount = 0, ground = 0, groundCount = 0;
  for (int y = 0; y < g_arenaView.height / 6; y += 4)
    for (int x = 0; x < g_arenaView.width; x += 8) {
      const float dx = static_cast<float>(x) - g_arenaView.radarX, dy = static_cast<float>(y) - g_arenaView.radarY;
      if (dx * dx + dy * dy <= g_arenaView.radarRadius * g_arenaView.radarRadius) continue;
      if (x >= g_arenaView.clockX0 && x < g_arenaView.clockX1 && y >= g_arenaView.clockY0 && y < g_arenaView.clockY1)
        continue;
      const int r = pixel(x, y, 0), g = pixel(x, y, 1), b = pixel(x, y, 2);
      ++skyCount;
      if (b > r + 60 && b > g + 30 && r < 170) ++sky;
    }
  for (int y = g_arenaView.height * 5 / 6; y < g_arenaView.height; y += 4)
    for (int x = g_arenaView.width / 4; x < g_arenaView.width * 3 / 4; x += 8) {
      ++groundCount;
      if (pixel(x, y, 0) > pixel(x, y, 2) + 20) ++ground;
    }
  EXPECT_GT(skyCount, 1000) << "the radar leaves most of the sky band";
  // Nearly all of it: a player's soldier or an item of the round may stand
  // against the sky at the band's lower edge.
  EXPECT_GE(sky, skyCount * 97 / 100) << "pixels of the sky band that are the arena's blue";
  EXPECT_GT(ground, groundCount * 9 / 10) << "the ground below";
}

}  // namespace
