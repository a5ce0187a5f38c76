// The whole program headless on the units level, every side at peace so that
// only the player shoots: the left mouse button of the recorded input script
// fires the rifle in the player's soldier's hand - rounds go out and its
// magazine empties by as many while the button is held, and none once it is
// released.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/program/units_level_keys_fixture.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"

namespace {

struct FireFrame {
  std::uint32_t shots = 0;
  const CInventoryItem* inHand = nullptr;
  std::int32_t rounds = -1;
};
std::vector<FireFrame> g_fireFrames;

void WatchTheRifle(int) {
  FireFrame f;
  f.shots = g_ItemStatistics.ShotsFired;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p != nullptr && p->Soldier != nullptr) {
    f.inHand = p->Soldier->GetCurrentItem();
    if (f.inHand != nullptr) f.rounds = f.inHand->quantity;
  }
  g_fireFrames.push_back(f);
}

// The left button (0) goes down at frame 40 and up at 55; the watch's count of frames
// runs a frame or so behind the script's, so the spans leave a margin.
constexpr int kBefore = 36, kHeld = 60, kAfter = 95;

class PlayerFiresRun : public UnitsLevelRun {};

TEST_F(PlayerFiresRun, TheLeftButtonFiresTheRifleInHandWhileItIsHeld) {
  g_fireFrames.clear();
  atPeace_ = true;
  RunUnitsLevel("40 mousedown 0\n55 mouseup 0\n", kAfter + 5, WatchTheRifle, nullptr);
  ASSERT_GT(g_fireFrames.size(), static_cast<std::size_t>(kAfter));
  const FireFrame &before = g_fireFrames[kBefore], &held = g_fireFrames[kHeld], &after = g_fireFrames[kAfter];
  ASSERT_NE(before.inHand, nullptr) << "the player's soldier starts with a weapon in hand";
  ASSERT_EQ(held.inHand, before.inHand) << "the same weapon stays in hand";
  EXPECT_EQ(before.shots, g_fireFrames[0].shots) << "at peace nobody fires before the button";
  const std::uint32_t fired = held.shots - before.shots;
  EXPECT_GT(fired, 0u) << "the held button fires";
  EXPECT_EQ(before.rounds - held.rounds, static_cast<std::int32_t>(fired)) << "each round leaves the magazine";
  EXPECT_EQ(after.shots, held.shots) << "released, the rifle is quiet";
  EXPECT_EQ(after.rounds, held.rounds);
}

}  // namespace
