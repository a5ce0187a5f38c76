// The equipment beside the HUD, through the whole program on the units
// level: the rifle in the player's hand shows its rounds in white under the
// HUD element of the soldier marker; with nothing in hand nothing is there.
// The soldier's skill with the rifle shows as yellow marks right of it, one
// a level and never more than four.  While the soldier sets a charge, a bar
// at the foot of the view shows how much of the setting is still to come.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/frame/frame_screenshot.h"
#include "render/device/render.h"
#include "shell/frame/run_frame.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/program/units_level_keys_fixture.h"
#include "shell/stats/stats_kind.h"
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

// The setting bar of a charge at the foot of player 0's view, read back:
// the white of its frame's top edge, and the yellow run from the frame's
// left edge along its middle row.
struct PlantingBarSeen {
  bool setting = false;
  float progress = -1.0f;
  int frameWidth = 0, topWhite = -1, fill = -1;
};

PlantingBarSeen LookAtThePlantingBar() {
  PlantingBarSeen seen;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  std::vector<std::uint8_t> rgb;
  int w = 0, h = 0;
  if (p == nullptr || p->Soldier == nullptr || g_Render == nullptr || !ReadBackBuffer(&rgb, &w, &h)) return seen;
  seen.setting = (p->Soldier->unitFlags & UNITF_PLANTING) != 0;
  seen.progress = p->Soldier->GetPlantingProgress();
  const D3DVIEWPORT8* view = g_Render->GetViewportRecord(static_cast<DWORD>(p->hudSlot));
  if (view == nullptr) return seen;
  // A quarter of the view wide, 2% of it high, centred across, its top 0.9
  // of the way down.
  const int vw = static_cast<int>(view->Width), vh = static_cast<int>(view->Height);
  seen.frameWidth = vw / 4;
  const int left = static_cast<int>(view->X) + (vw - seen.frameWidth) / 2;
  const int top = static_cast<int>(view->Y) + vh * 9 / 10;
  const int middle = top + vh / 100;
  auto at = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
    return x >= 0 && y >= 0 && x < w && y < h ? std::array<int, 3>{rgb[i], rgb[i + 1], rgb[i + 2]}
                                               : std::array<int, 3>{0, 0, 0};
  };
  seen.topWhite = 0;
  for (int x = left; x < left + seen.frameWidth; ++x) {
    const auto c = at(x, top);
    seen.topWhite += c[0] > 230 && c[1] > 230 && c[2] > 230;
  }
  seen.fill = 0;
  for (int x = left + 1; x < left + seen.frameWidth; ++x) {
    const auto c = at(x, middle);
    if (!(c[0] > 230 && c[1] > 230 && c[2] < 40)) break;
    ++seen.fill;
  }
  return seen;
}

struct ChargeBarRun {
  std::int32_t chargeId = -1;
  bool inHand = false;
  PlantingBarSeen before, early, late, after;
  bool seen = false;
};
ChargeBarRun g_chargeBar;

void WatchTheChargeBar(int frame) {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr || p->Soldier == nullptr) return;
  if (g_chargeBar.chargeId < 0) {
    p->Soldier->unitFlags |= UNITF_INVULNERABLE;
    g_chargeBar.chargeId = GiveNewItem(p->Soldier, "C4", STATS_WEAPON);
    g_chargeBar.inHand = PutInHand(p->Soldier, g_chargeBar.chargeId);
    return;
  }
  if (frame == 8) g_chargeBar.before = LookAtThePlantingBar();
  if (frame == 30) g_chargeBar.early = LookAtThePlantingBar();
  if (frame == 60) g_chargeBar.late = LookAtThePlantingBar();
  if (frame == 95) g_chargeBar.after = LookAtThePlantingBar();
}

void ChargeBarLastFrame() { g_chargeBar.seen = true; }

using SoldierEquipmentRun = UnitsLevelRun;

// The fire button at frame 10 starts setting the charge in the player's
// hand (about 2 s, 60 frames): while he sets it a white frame at the foot of
// his view holds a yellow fill that empties as the setting goes on (the
// frame's width times the part still to come, less two pixels); before the
// setting and once the charge is armed and down there is no bar.
TEST_F(SoldierEquipmentRun, WhileAChargeIsSetABarAtTheViewsFootEmptiesAsTheSettingGoesOn) {
  g_chargeBar = ChargeBarRun{};
  RunUnitsLevel("10 mousedown 0\n12 mouseup 0\n", 100, WatchTheChargeBar, &ChargeBarLastFrame);
  ASSERT_TRUE(g_chargeBar.seen);
  ASSERT_GE(g_chargeBar.chargeId, 0) << "no charge could be made";
  ASSERT_TRUE(g_chargeBar.inHand);
  const PlantingBarSeen& before = g_chargeBar.before;
  ASSERT_GT(before.frameWidth, 100);
  EXPECT_FALSE(before.setting);
  EXPECT_LT(before.topWhite, before.frameWidth / 2) << "no frame before the setting";
  EXPECT_LT(before.fill, 3);
  for (const PlantingBarSeen* during : {&g_chargeBar.early, &g_chargeBar.late}) {
    SCOPED_TRACE(during == &g_chargeBar.early ? "early in the setting" : "late in the setting");
    ASSERT_TRUE(during->setting);
    EXPECT_GE(during->topWhite, during->frameWidth - 2) << "the frame's top edge";
    const float expected = static_cast<float>(during->frameWidth) * (1.0f - during->progress) - 2.0f;
    EXPECT_NEAR(during->fill, expected, 2.0f) << "at progress " << during->progress;
  }
  EXPECT_LT(g_chargeBar.early.progress, 0.5f);
  EXPECT_GT(g_chargeBar.late.progress, g_chargeBar.early.progress + 0.3f);
  EXPECT_GT(g_chargeBar.early.fill, g_chargeBar.late.fill + 40) << "the fill empties as the setting goes on";
  const PlantingBarSeen& after = g_chargeBar.after;
  EXPECT_FALSE(after.setting) << "the charge was armed";
  EXPECT_LT(after.topWhite, after.frameWidth / 2) << "no frame once the charge is down";
  EXPECT_LT(after.fill, 3);
}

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
