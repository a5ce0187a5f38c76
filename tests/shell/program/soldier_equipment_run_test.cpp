// The equipment beside the HUD, through the whole program on the units
// level: the rifle in the player's hand shows its rounds in white under the
// HUD element of the soldier marker; with nothing in hand nothing is there.
#include <gtest/gtest.h>

#include <vector>

#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/frame/run_frame.h"
#include "shell/frame_screenshot.h"
#include "shell/program/units_level_keys_fixture.h"
#include "units/soldier/grunt.h"

namespace {

struct EquipmentSeen {
  int withRifle = -1;
  int emptyHanded = -1;
  bool rifleInHand = false;
  bool seen = false;
};
EquipmentSeen g_eq;

// White pixels in the counter's place: 5 left of the marker anchor and 50
// below it, 80 wide and 24 high.
int EquipmentCounterPixels() {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  float ax = 0.0f, ay = 0.0f;
  std::vector<std::uint8_t> rgb;
  int w = 0, h = 0;
  if (p == nullptr || !GetHudPosition(p->hudSlot, HUD_SOLDIER_MARKER, &ax, &ay) || !ReadBackBuffer(&rgb, &w, &h)) return -1;
  int white = 0;
  for (int y = static_cast<int>(ay) + 45; y < static_cast<int>(ay) + 75 && y < h; ++y)
    for (int x = static_cast<int>(ax) - 10; x < static_cast<int>(ax) + 80 && x < w; ++x) {
      if (x < 0 || y < 0) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
      if (rgb[i] > 230 && rgb[i + 1] > 230 && rgb[i + 2] > 230) ++white;
    }
  return white;
}

void WatchTheEquipment(int frame) {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr || p->Soldier == nullptr) return;
  if (frame == 20) {
    g_eq.rifleInHand = p->Soldier->itemInHand != nullptr;
    g_eq.withRifle = EquipmentCounterPixels();
    p->Soldier->SelectItem(nullptr, true);
  }
  if (frame == 30) g_eq.emptyHanded = EquipmentCounterPixels();
}

void EquipmentLastFrame() { g_eq.seen = true; }

using SoldierEquipmentRun = UnitsLevelRun;

TEST_F(SoldierEquipmentRun, TheHeldWeaponsRoundsShowBesideTheHudAndGoWithTheWeapon) {
  g_eq = EquipmentSeen{};
  RunUnitsLevel("", 40, WatchTheEquipment, &EquipmentLastFrame);
  ASSERT_TRUE(g_eq.seen);
  ASSERT_TRUE(g_eq.rifleInHand) << "the player's soldier starts with his rifle in hand";
  EXPECT_GT(g_eq.withRifle, 20) << "the rounds are written under the marker";
  EXPECT_GE(g_eq.emptyHanded, 0);
  EXPECT_LT(g_eq.emptyHanded, g_eq.withRifle / 4) << "nothing in hand, no counter";
}

}  // namespace
