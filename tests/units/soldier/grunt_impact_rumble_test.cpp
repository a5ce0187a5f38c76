// A blow felt by a soldier a local player controls shakes that player's game
// controller (a virtual pad behind the input object); a light blow, or a blow
// to a soldier the player does not control, leaves the pad still.  Damage
// taken by the controlled soldier shakes the pad with the hit's own pattern,
// and a shot he fires with the pattern of his weapon's class.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "control/input/input_window_fixture.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/players/rumble_table.h"
#include "menus/screens/screen_manager.h"
#include "platform/dinput8/virtual_controller.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "units/items/weapon.h"
#include "units/soldier/soldier_orders_world.h"
#include "world/engine.h"

namespace {

// Joins two fixtures: the soldier world supplies the soldiers, while the input window supplies the
// frames and the virtual pad. Each test ties the one local player to a soldier, causes a blow, a
// wound or a shot, steps a frame and compares the pad's motors with an entry of RumbleTable. The
// tests then run the pattern out and cut the tie, so every case begins with a still pad.
class ImpactRumbleTest : public SoldierOrdersWorld, protected InputWindow {
 protected:
  void SetUp() override {
    SoldierOrdersWorld::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be checked here before building on it. The same holds after Open.
    if (HasFatalFailure()) return;
    Open();
    if (HasFatalFailure()) return;
    // The global clock is swapped for the fixture's own, and TearDown puts the old pointer back
    // before the fixtures close.
    savedClock_ = g_GameClock;
    g_GameClock = gameClock_.get();
    ScreenId = 14;  // the world is running
    g_LocalPlayers.RemoveAll();
    pad_ = AttachVirtualController();
    BeginFrame();
    player_ = g_LocalPlayers.Add();
    // Ties the player to controller slot 0.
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
  PadMotors Motors() const { return PadMotorsNow(pad_); }
  // The pad's motors for pattern n at full strength.
  static PadMotors PatternMotors(int n) {
    const RumblePattern& p = RumbleTable[n];
    // One integer packs both motor strengths, the low 16 bits first and the high 16 bits second,
    // each read as signed: 0x00020001 gives 1 and 2.
    return PadMotorsOf(static_cast<std::int16_t>(p.magnitudes & 0xFFFF), static_cast<std::int16_t>(p.magnitudes >> 16));
  }
  static PadMotors ImpactMotors() { return PatternMotors(15); }
  CTimer* savedClock_ = nullptr;
  int pad_ = 0;
  CLocalPlayer* player_ = nullptr;
};

TEST_F(ImpactRumbleTest, AFeltBlowShakesOnlyTheControllingPlayersPad) {
  // If the pattern were all zero, the shaking and the still cases would expect the same motors and
  // the test would prove nothing.
  ASSERT_NE(ImpactMotors(), PadMotors{}) << "the impact pattern moves a motor";
  struct Case {
    const char* what;
    float strength;
    bool controlled;
    int mode;
    bool shakes;
  };
  // 150 shakes and exactly 100 does not, so the limit itself counts as light. The 5000 row expects
  // the same motors as 150: a stronger blow does not change the pattern.
  const Case cases[] = {
      {"a felt blow to the player's soldier", 150.0f, true, CONTROL_STEER, true},
      {"a blow past the cap", 5000.0f, true, CONTROL_STEER, true},
      {"a blow of exactly 100", 100.0f, true, CONTROL_STEER, false},
      {"a soldier nobody controls", 150.0f, false, CONTROL_STEER, false},
      {"a soldier left to its AI", 150.0f, true, CONTROL_AI, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both soldiers stand in every case and the player is always tied to the first; only the one
    // who takes the blow changes.
    CHLOGrunt* own = Friend(Cell(2, 2));
    CHLOGrunt* other = Friend(Cell(5, 2));
    player_->Soldier = own;
    own->player = player_;
    player_->ControlMode = c.mode;
    (c.controlled ? own : other)->ApplyImpact(c.strength);
    BeginFrame(0);
    EXPECT_EQ(Motors(), c.shakes ? ImpactMotors() : PadMotors{});
    // Let any pattern run out before the next case.
    BeginFrame(RumbleTable[15].duration + 1);
    BeginFrame(1);
    ASSERT_EQ(Motors(), PadMotors{});
    // Both ends of the tie are cleared, since the next case links the same player to another
    // soldier.
    own->player = nullptr;
    player_->Soldier = nullptr;
  }
}

TEST_F(ImpactRumbleTest, DamageToTheControlledSoldierShakesHisPadWithTheHitPattern) {
  const PadMotors hit = PatternMotors(16);
  ASSERT_NE(hit, PadMotors{}) << "the hit pattern moves a motor";
  ASSERT_NE(hit, ImpactMotors()) << "the hit and the blow must be told apart";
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
    // Proves the wound landed, so a still pad in the second pass comes from the missing player and
    // not from missing damage.
    ASSERT_LT(hurt->health, before);
    BeginFrame(0);
    EXPECT_EQ(Motors(), controlled ? hit : PadMotors{});
    BeginFrame(RumbleTable[16].duration + 1);
    BeginFrame(1);
    ASSERT_EQ(Motors(), PadMotors{});
    own->player = nullptr;
    player_->Soldier = nullptr;
  }
}

TEST_F(ImpactRumbleTest, AShotShakesTheSteeringPlayersPadWithItsWeaponClassPattern) {
  struct Case {
    const char* what;
    const char* weapon;
    bool controlled;
    int mode;
    bool shakes;
  };
  const Case cases[] = {
      {"the player's rifle", "Rifle", true, CONTROL_STEER, true},
      {"the player's pistol", "Pistol", true, CONTROL_STEER, true},
      {"the player's sniper rifle", "Sniper", true, CONTROL_STEER, true},
      {"a rifle nobody steers", "Rifle", false, CONTROL_STEER, false},
      {"a rifle of a soldier left to its AI", "Rifle", true, CONTROL_AI, false},
  };
  // The weapons' classes differ and so do their patterns: the pad tells
  // which class fired.
  std::vector<PadMotors> seen;
  for (const char* name : {"Rifle", "Pistol", "Sniper"}) {
    const auto* record = static_cast<const WeaponStats*>(FindStats(name, STATS_WEAPON));
    ASSERT_NE(record, nullptr) << name;
    // Weapon classes index the same table as the blow (15) and the hit (16), so a class must stay
    // below 15 to have a pattern of its own.
    ASSERT_LT(record->WeaponClass, 15u) << name;
    const PadMotors motors = PatternMotors(static_cast<int>(record->WeaponClass));
    ASSERT_NE(motors, PadMotors{}) << name;
    // Each pattern is compared with all those before it, so the three differ pairwise.
    for (const PadMotors& other : seen) ASSERT_NE(motors, other) << name;
    seen.push_back(motors);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* own = Friend(Cell(2, 2));
    CHLOGrunt* other = Friend(Cell(5, 2));
    player_->Soldier = own;
    own->player = player_;
    player_->ControlMode = c.mode;
    CHLOGrunt* shooter = c.controlled ? own : other;
    const auto* record = static_cast<const WeaponStats*>(FindStats(c.weapon, STATS_WEAPON));
    CWeapon* weapon = AsWeapon(shooter->CreateInventoryItem(record, 2));
    ASSERT_NE(weapon, nullptr);
    ASSERT_TRUE(weapon->SetFireMode(FM_SINGLE, false));
    const int before = weapon->quantity;
    weapon->PullTrigger(shooter);
    // The result 1 confirms that a shot went off, without which a still pad would say nothing
    // about who controls the shooter.
    ASSERT_EQ(weapon->UpdateTrigger(shooter, true), 1) << "the shot went";
    weapon->ReleaseTrigger();
    EXPECT_EQ(weapon->quantity, before - 1);
    BeginFrame(0);
    EXPECT_EQ(Motors(), c.shakes ? PatternMotors(static_cast<int>(record->WeaponClass)) : PadMotors{});
    // The wait is taken from the fired weapon's own pattern, as durations are stored per table
    // entry.
    BeginFrame(RumbleTable[record->WeaponClass].duration + 1);
    BeginFrame(1);
    ASSERT_EQ(Motors(), PadMotors{});
    own->player = nullptr;
    player_->Soldier = nullptr;
  }
}

}  // namespace
