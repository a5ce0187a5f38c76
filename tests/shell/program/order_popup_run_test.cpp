// The order pop-up on the units level: held ORDER opens it at the player's
// HUD element 4 for the last living squad mate, the member keys make a mate
// follow, the accept gives the highlighted order; and the orders one by one
// against the mission's permission bits (event 71 answered by the test
// plug-in).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/order_popup.h"
#include "menus/screens/soldier_menu.h"
#include "make_sprites/sheet_recipes.h"
#include "menus/widgets/screen_menu.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "render/device/render.h"
#include "shell/level/mission_plugin.h"
#include "shell/program/units_level_keys_fixture.h"
#include "sound/sound_manager.h"
#include "units/base/unit_types.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr int kFirstMateId = 101;  // the sniper: the first mate of the squad order

CHLOGrunt* SquadSoldier(int id) {
  CHLO* o = g_HLOManager != nullptr ? g_HLOManager->FindByIdSlow(id) : nullptr;
  return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr;
}

// What each drawn row of the order pop-up shows, read back from the frame:
// the pixels of its label (the menu's text or highlight colour) and of its
// order icon (the icon cell's colour), and how far right the icon reaches.
struct OrderRowSeen {
  int label = 0;
  int icon = 0;
  int iconRight = -1;
};

std::string ReadRecipes() {
  std::ifstream in(SHEET_RECIPES);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool NearRgb(D3DCOLOR c, std::uint32_t rgb, int tolerance) {
  for (int shift : {16, 8, 0})
    if (std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

struct OrderSeen {
  std::vector<OrderRowSeen> rowsSeen;
  int screenWidth = 0;
  bool seen = false;
  bool open = false;
  int rows = 0;
  std::int32_t mateId = -1;
  bool mateFollows = false;
  std::int32_t mateOrder = -1;
  int rowPixels = 0;
};
OrderSeen g_order;

void LookAtOrders() {
  g_order.seen = true;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  CHLOGrunt* firstMate = SquadSoldier(kFirstMateId);
  if (p == nullptr || p->Soldier == nullptr || firstMate == nullptr) return;
  g_order.open = p->OrderPopup != 0;
  if (CScreenMenu* menu = PlayerOrderMenu(p)) g_order.rows = g_order.open ? menu->Count : 0;
  if (CHLOGrunt* mate = OrderMenuMate(p)) g_order.mateId = mate->Id;
  g_order.mateFollows = firstMate->leader == p->Soldier;
  g_order.mateOrder = firstMate->order;
  float x = 0.0f, y = 0.0f;
  GetHudPosition(p->hudSlot, HUD_ORDER_POPUP, &x, &y);
  g_order.rowPixels = CountPixelsNear(static_cast<int>(x), static_cast<int>(y), 100, 60, 0x8090B0, 10);
  CScreenMenu* menu = PlayerOrderMenu(p);
  if (!g_order.open || menu == nullptr || g_Render == nullptr) return;
  const std::string recipes = ReadRecipes();
  const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
  g_order.screenWidth = w;
  const std::vector<D3DCOLOR> screen = D3D8TestReadPixels(g_Render->GetDevice(), 0, 0, w, h);
  // The rows lie one pitch apart from the menu's top, in the order of the
  // list from the first shown.
  const int shown = std::min<int>(menu->Count, menu->VisibleRows);
  for (int r = 0; r < shown; ++r) {
    const CMenuItem* item = menu->Items[(menu->Selection + r) % menu->Count];
    const bool selected = (menu->Selection + r) % menu->Count == menu->Selection;
    int iconCell = -1;
    switch (item->Id) {
      case kOrderHoldCode: iconCell = 37; break;
      case kOrderAdvanceCode: iconCell = 12; break;
      case kOrderFollowCode: iconCell = 31; break;
      case kOrderFireAtWillCode: iconCell = 38; break;
      default: break;
    }
    std::uint32_t iconColour = 0;
    RecipeCellColour(recipes, "GWInt.img", iconCell, &iconColour);
    const std::uint32_t textColour = (selected ? menu->HighlightColour : menu->TextColour) & 0xFFFFFF;
    OrderRowSeen row;
    const int top = menu->Y + r * menu->PitchY;
    for (int py = top; py < top + menu->ItemHeight && py < h; ++py)
      for (int px = menu->X; px < w; ++px) {
        const D3DCOLOR c = screen[static_cast<std::size_t>(py) * static_cast<std::size_t>(w) + static_cast<std::size_t>(px)];
        // The label's colour is drawn at its alpha over the row: its red and
        // green stay high and its blue keeps the colour's order.
        const bool label = selected ? NearRgb(c, textColour, 24)
                                    : ((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) > 170 && (c & 0xFF) < 140;
        if (label) ++row.label;
        if (NearRgb(c, iconColour & 0xFFFFFF, 6)) {
          ++row.icon;
          row.iconRight = std::max(row.iconRight, px);
        }
      }
    g_order.rowsSeen.push_back(row);
  }
}

class OrderPopupRun : public UnitsLevelRun {
 protected:
  void Run(const std::string& script, int frames) {
    g_order = OrderSeen{};
    RunUnitsLevel(script, frames, nullptr, &LookAtOrders);
    ASSERT_TRUE(g_order.seen);
  }
};

TEST_F(OrderPopupRun, HeldOrderOpensThePopUpForTheFirstMateAndMemberTwoSwitchesFollowing) {
  Run("10 keydown R\n", 24);
  EXPECT_TRUE(g_order.open);
  EXPECT_EQ(g_order.rows, kOrderRows);
  EXPECT_EQ(g_order.mateId, kFirstMateId);
  EXPECT_GT(g_order.rowPixels, 20);
  // Member 2's key makes him follow when he holds, and hold when he follows.
  const bool followedBefore = g_order.mateFollows;
  Run("10 keydown R\n14 keydown 6\n16 keyup 6\n", 24);
  EXPECT_TRUE(g_order.open);
  EXPECT_NE(g_order.mateFollows, followedBefore);
}

// Each row of the open pop-up shows its order's label and, after it, the
// order's icon, whole and on the screen.
TEST_F(OrderPopupRun, EachRowShowsItsLabelAndItsIconOnTheScreen) {
  Run("10 keydown R\n", 24);
  ASSERT_TRUE(g_order.open);
  ASSERT_EQ(g_order.rowsSeen.size(), static_cast<std::size_t>(kOrderRows)) << "every row is shown";
  for (std::size_t r = 0; r < g_order.rowsSeen.size(); ++r) {
    SCOPED_TRACE(r);
    const OrderRowSeen& row = g_order.rowsSeen[r];
    EXPECT_GT(row.label, 60) << "the row's label";
    EXPECT_GT(row.icon, 150) << "the row's icon, whole";
    EXPECT_LT(row.iconRight, g_order.screenWidth - 1) << "inside the screen";
  }
}

TEST_F(OrderPopupRun, TheAcceptGivesTheHoldOrderAndReleasingOrderCloses) {
  Run("10 keydown R\n14 keydown 6\n16 keyup 6\n20 keydown E\n22 keyup E\n26 keyup R\n", 32);
  EXPECT_FALSE(g_order.open);
  EXPECT_FALSE(g_order.mateFollows);
  EXPECT_EQ(g_order.mateOrder, HOLD_POSITION_AND_LOOK_FOR_TARGETS);
  EXPECT_EQ(g_order.rowPixels, 0);
}

// --- The orders against the mission's bits, by direct calls ---------------------------------

class OrderChoices : public UnitsLevelKeys {
 protected:
  void SetUp() override {
    UnitsLevelKeys::SetUp();
    if (HasFatalFailure()) return;
    mate_ = SquadSoldier(kFirstMateId);
    ASSERT_NE(mate_, nullptr);
    setAnswerAt_ = BindTestPlugin();
    ASSERT_NE(setAnswerAt_, nullptr);
  }
  // Opens the pop-up for the mate with the mission answering `bits`.
  void Open(std::int32_t bits) {
    setAnswerAt_(kEventOrderPermissions, 1, bits);
    player_->orderMenuSelection = mate_;
    ShowOrderPopup(player_, 1);
    ASSERT_EQ(player_->OrderPopup, 1);
  }
  CHLOGrunt* mate_ = nullptr;
  AnswerSetter setAnswerAt_ = nullptr;
};

TEST_F(OrderChoices, EachOrderNeedsItsBitAndAZeroAnswerClosesWithoutActing) {
  struct Case {
    std::uint16_t code;
    std::int32_t bits;
    bool acts;
    bool staysOpen;
  };
  const Case cases[] = {
      {kOrderFollowCode, 4, true, false},        {kOrderFollowCode, 255 & ~4, false, true},
      {kOrderFollowCode, 0, false, false},       {kOrderFireAtWillCode, 64, true, false},
      {kOrderFireAtWillCode, 255 & ~64, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " bits " << c.bits);
    mate_->SetLeader(nullptr);
    mate_->SetFireAtWill(0);
    Open(c.bits);
    OrderChoice(player_, c.code);
    const bool acted = c.code == kOrderFollowCode ? mate_->leader == player_->Soldier
                                                  : (mate_->unitFlags & UNITF_FIRE_AT_WILL) != 0;
    EXPECT_EQ(acted, c.acts);
    EXPECT_EQ(player_->OrderPopup != 0, c.staysOpen);
    ShowOrderPopup(player_, 0);
  }
}

TEST_F(OrderChoices, HoldStopsAFollowerAndAdvanceSendsHimToTheAimPoint) {
  Open(255);
  OrderChoice(player_, kOrderFollowCode);
  ASSERT_EQ(mate_->leader, player_->Soldier);
  Open(255);
  OrderChoice(player_, kOrderHoldCode);
  EXPECT_EQ(mate_->leader, nullptr);
  EXPECT_EQ(mate_->order, HOLD_POSITION_AND_LOOK_FOR_TARGETS);
  // Advance: the point the player looks at, 300 units ahead of the mate.
  CVector3 target = mate_->GetPosition();
  target.z += 300.0f;
  player_->aimHitPoint = target;
  Open(255);
  OrderChoice(player_, kOrderAdvanceCode);
  EXPECT_EQ(mate_->order, FOLLOW_ROUTE);
  EXPECT_EQ(player_->OrderPopup, 0);
  // A dead mate takes no order.
  mate_->health = 0.0f;
  Open(255);
  OrderChoice(player_, kOrderFollowCode);
  EXPECT_EQ(mate_->leader, nullptr);
}

// Sent far, the mate is called and answers as one exchange: the soldier's
// line opens a stream on his voice, the mate's answer follows on his.
TEST_F(OrderChoices, AFarAdvanceIsCalledByTheSoldierAndAnsweredByTheMate) {
  ASSERT_NE(g_SoundManager, nullptr);
  CHLOGrunt* soldier = player_->Soldier;
  ASSERT_NE(soldier->SoundEmitterId, mate_->SoundEmitterId) << "each has a voice of his own";
  g_SoundManager->StopAllSounds();
  g_SoundManager->SetPlayLog(true);
  const std::size_t before = g_SoundManager->PlayLog().size();
  CVector3 target = mate_->GetPosition();
  target.z += 300.0f;
  player_->aimHitPoint = target;
  Open(255);
  OrderChoice(player_, kOrderAdvanceCode);
  ASSERT_EQ(mate_->order, FOLLOW_ROUTE);
  auto find = [&](SoundPlayKind kind, int line, int alternative, std::size_t from) -> const SoundPlayRecord* {
    const std::vector<SoundPlayRecord>& log = g_SoundManager->PlayLog();
    for (std::size_t i = from; i < log.size(); ++i)
      if (log[i].kind == kind && (log[i].event == line || log[i].event == alternative)) return &log[i];
    return nullptr;
  };
  const SoundPlayRecord* call = find(SPK_STREAM, 3557, 3986, before);
  ASSERT_NE(call, nullptr) << "the advance is called as the first line of an exchange";
  EXPECT_EQ(call->tag, soldier->SoundEmitterId);
  // The call over, the stream goes on to the mate's answer.
  const std::size_t afterCall = g_SoundManager->PlayLog().size();
  g_SoundManager->StopSample(soldier->SoundEmitterId);
  g_SoundManager->Update();
  const SoundPlayRecord* answer = find(SPK_EVENT, 2841, 1970, afterCall);
  ASSERT_NE(answer, nullptr) << "the mate answers";
  EXPECT_EQ(answer->tag, mate_->SoundEmitterId);
}

}  // namespace
