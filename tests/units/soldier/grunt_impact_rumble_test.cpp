// A blow felt by a soldier a local player controls shakes that player's game
// controller (a virtual pad behind the input object); a light blow, or a blow
// to a soldier the player does not control, leaves the pad still.  Damage
// taken by the controlled soldier shakes the pad with the hit's own pattern.
#include <gtest/gtest.h>

#include <cstdint>

#include "control/input/input_window_fixture.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/players/rumble_table.h"
#include "menus/screens/screen_manager.h"
#include "platform/dinput8/virtual_controller.h"
#include "units/soldier/soldier_orders_world.h"
#include "world/engine.h"

namespace {

class ImpactRumbleTest : public SoldierOrdersWorld, protected InputWindow {
 protected:
  void SetUp() override {
    SoldierOrdersWorld::SetUp();
    if (HasFatalFailure()) return;
    Open();
    if (HasFatalFailure()) return;
    savedClock_ = g_GameClock;
    g_GameClock = gameClock_.get();
    ScreenId = 14;  // the world is running
    g_LocalPlayers.RemoveAll();
    pad_ = AttachVirtualController();
    BeginFrame();
    player_ = g_LocalPlayers.Add();
    player_->controllerSlot = 0;
    World(kOpenRows);
  }
  void TearDown() override {
    g_LocalPlayers.RemoveAll();
    g_GameClock = savedClock_;
    ScreenId = 0;
    Close();
    SoldierOrdersWorld::TearDown();
  }
  std::uint16_t Low() const { return GetVirtualControllerRumble(pad_).low; }
  // The pad's low motor for pattern n at full strength.
  static std::uint16_t PatternLow(int n) {
    const RumblePattern& p = RumbleTable[n];
    return PadLowMotor(static_cast<std::int16_t>(p.magnitudes & 0xFFFF), static_cast<std::int16_t>(p.magnitudes >> 16));
  }
  static std::uint16_t ImpactLow() { return PatternLow(15); }
  CTimer* savedClock_ = nullptr;
  int pad_ = 0;
  CLocalPlayer* player_ = nullptr;
};

TEST_F(ImpactRumbleTest, AFeltBlowShakesOnlyTheControllingPlayersPad) {
  ASSERT_NE(ImpactLow(), 0) << "the impact pattern moves a motor";
  struct Case {
    const char* what;
    float strength;
    bool controlled;
    int mode;
    bool shakes;
  };
  const Case cases[] = {
      {"a felt blow to the player's soldier", 150.0f, true, CONTROL_STEER, true},
      {"a blow past the cap", 5000.0f, true, CONTROL_STEER, true},
      {"a blow of exactly 100", 100.0f, true, CONTROL_STEER, false},
      {"a soldier nobody controls", 150.0f, false, CONTROL_STEER, false},
      {"a soldier left to its AI", 150.0f, true, CONTROL_AI, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* own = Friend(Cell(2, 2));
    CHLOGrunt* other = Friend(Cell(5, 2));
    player_->Soldier = own;
    own->player = player_;
    player_->ControlMode = c.mode;
    (c.controlled ? own : other)->ApplyImpact(c.strength);
    BeginFrame(0);
    EXPECT_EQ(Low(), c.shakes ? ImpactLow() : 0);
    // Let any pattern run out before the next case.
    BeginFrame(RumbleTable[15].duration + 1);
    BeginFrame(1);
    ASSERT_EQ(Low(), 0);
    own->player = nullptr;
    player_->Soldier = nullptr;
  }
}

TEST_F(ImpactRumbleTest, DamageToTheControlledSoldierShakesHisPadWithTheHitPattern) {
  const std::uint16_t hit = PatternLow(16);
  ASSERT_NE(hit, 0) << "the hit pattern moves a motor";
  ASSERT_NE(hit, ImpactLow()) << "the hit and the blow must be told apart";
  for (const bool controlled : {true, false}) {
    SCOPED_TRACE(controlled ? "the player's soldier" : "a soldier nobody controls");
    CHLOGrunt* own = Friend(Cell(2, 2));
    CHLOGrunt* other = Friend(Cell(5, 2));
    player_->Soldier = own;
    own->player = player_;
    player_->ControlMode = CONTROL_STEER;
    CHLOGrunt* hurt = controlled ? own : other;
    const float before = hurt->health;
    hurt->TakeDamage(10.0f, nullptr);
    ASSERT_LT(hurt->health, before);
    BeginFrame(0);
    EXPECT_EQ(Low(), controlled ? hit : 0);
    BeginFrame(RumbleTable[16].duration + 1);
    BeginFrame(1);
    ASSERT_EQ(Low(), 0);
    own->player = nullptr;
    player_->Soldier = nullptr;
  }
}

}  // namespace
