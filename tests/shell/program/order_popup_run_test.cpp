// The order pop-up on the units level: held ORDER opens it at the player's
// HUD element 4 for the last living squad mate, the member keys make a mate
// follow, the accept gives the highlighted order; and the orders one by one
// against the mission's permission bits (event 71 answered by the test
// plug-in).
#include <gtest/gtest.h>

#include <string>

#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/order_popup.h"
#include "menus/screens/soldier_menu.h"
#include "menus/widgets/screen_menu.h"
#include "shell/level/mission_plugin.h"
#include "shell/program/units_level_keys_fixture.h"
#include "units/base/unit_types.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr int kFirstMateId = 101;  // the sniper: the first mate of the squad order

CHLOGrunt* SquadSoldier(int id) {
  CHLO* o = g_HLOManager != nullptr ? g_HLOManager->FindByIdSlow(id) : nullptr;
  return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr;
}

struct OrderSeen {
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

}  // namespace
