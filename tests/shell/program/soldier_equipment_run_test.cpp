// The equipment beside the HUD, through the whole program on the units
// level: the rifle in the player's hand shows its rounds in white under the
// HUD element of the soldier marker; with nothing in hand nothing is there.
// The soldier's skill with the rifle shows as yellow marks right of it, one
// a level and never more than four.
#include <gtest/gtest.h>

#include <vector>

#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/frame/frame_screenshot.h"
#include "shell/frame/run_frame.h"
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

// The skill marks' yellow (0xFFD040) right of the marker anchor: 30 to 140
// right, 20 to 60 below.
int SkillMarkPixels() {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  float ax = 0.0f, ay = 0.0f;
  std::vector<std::uint8_t> rgb;
  int w = 0, h = 0;
  if (p == nullptr || !GetHudPosition(p->hudSlot, HUD_SOLDIER_MARKER, &ax, &ay) || !ReadBackBuffer(&rgb, &w, &h)) return -1;
  int yellow = 0;
  for (int y = static_cast<int>(ay) + 20; y < static_cast<int>(ay) + 60 && y < h; ++y)
    for (int x = static_cast<int>(ax) + 30; x < static_cast<int>(ax) + 140 && x < w; ++x) {
      if (x < 0 || y < 0) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
      if (rgb[i] > 235 && rgb[i + 1] > 190 && rgb[i + 1] < 230 && rgb[i + 2] > 40 && rgb[i + 2] < 100) ++yellow;
    }
  return yellow;
}

// The soldier's skills: with `level` in every skill the item in hand has
// its skill; level -1 takes every skill away.
struct SkillSeen {
  int none = -1, two = -1, capped = -1, four = -1;
  bool seen = false;
};
SkillSeen g_skill;

void SetEverySkill(CHLOGrunt* s, int level) {
  s->skillMask = level < 0 ? 0u : 0x7FFu;
  for (std::uint8_t& l : s->skillLevels) l = static_cast<std::uint8_t>(level < 0 ? 0 : level);
}

void WatchTheSkill(int frame) {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr || p->Soldier == nullptr) return;
  CHLOGrunt* s = p->Soldier;
  const struct {
    int setAt, level, seeAt;
    int* into;
  } steps[] = {{10, -1, 14, &g_skill.none}, {16, 2, 20, &g_skill.two}, {22, 4, 26, &g_skill.four},
               {28, 9, 32, &g_skill.capped}};
  for (const auto& st : steps) {
    if (frame == st.setAt) SetEverySkill(s, st.level);
    if (frame == st.seeAt) *st.into = SkillMarkPixels();
  }
}

void SkillLastFrame() { g_skill.seen = true; }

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

TEST_F(SoldierEquipmentRun, TheSkillWithTheItemInHandShowsAsUpToFourMarks) {
  g_skill = SkillSeen{};
  RunUnitsLevel("", 36, WatchTheSkill, &SkillLastFrame);
  ASSERT_TRUE(g_skill.seen);
  ASSERT_GE(g_skill.none, 0);
  const int two = g_skill.two - g_skill.none, four = g_skill.four - g_skill.none,
            capped = g_skill.capped - g_skill.none;
  EXPECT_GT(two, 20) << "two marks";
  EXPECT_EQ(four, 2 * two) << "a mark a level";
  EXPECT_EQ(capped, four) << "no more than four marks";
}

}  // namespace
