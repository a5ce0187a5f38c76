// The whole program headless on the units level, every side at peace so that
// only the player shoots: the left mouse button of the recorded input script
// fires the rifle in the player's soldier's hand - rounds go out and its
// magazine empties by as many while the button is held, and none once it is
// released; every soldier within earshot of the shot but the player's own
// hears it there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "control/gunshot_alert.h"

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/program/units_level_keys_fixture.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace {

struct FireFrame {
  std::uint32_t shots = 0;
  const CInventoryItem* inHand = nullptr;
  std::int32_t rounds = -1;
};
std::vector<FireFrame> g_fireFrames;

// What each soldier heard, a few frames after the last shot.
struct Hearer {
  float distance = 0.0f;  // from the last shot reported
  bool heard = false;
  bool atTheShot = false;  // the point heard is the shot's
  bool players = false;
};
std::vector<Hearer> g_hearers;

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

constexpr int kHeard = 62;

void WatchTheHearers(int frame) {
  WatchTheRifle(frame);
  if (frame != kHeard || g_HLOManager == nullptr) return;
  const CVector3 shot = GunshotNoisePoint;
  for (int side = 0; side < 4; ++side)
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next) {
      auto* s = static_cast<CHLOGrunt*>(o);
      const CVector3 at = s->GetPosition();
      Hearer h;
      h.distance = std::hypot(at.x - shot.x, at.y - shot.y, at.z - shot.z);
      h.heard = s->heardNoise != 0;
      h.atTheShot = s->heardNoisePoint.x == shot.x && s->heardNoisePoint.y == shot.y && s->heardNoisePoint.z == shot.z;
      h.players = s->player != nullptr;
      g_hearers.push_back(h);
    }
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

TEST_F(PlayerFiresRun, SoldiersInEarshotOfTheShotHearItThereButThePlayersOwnDoesNot) {
  g_fireFrames.clear();
  g_hearers.clear();
  atPeace_ = true;
  RunUnitsLevel("40 mousedown 0\n55 mouseup 0\n", kHeard + 3, WatchTheHearers, nullptr);
  ASSERT_FALSE(g_hearers.empty());
  int near = 0, far = 0;
  for (const Hearer& h : g_hearers) {
    SCOPED_TRACE(testing::Message() << "a soldier " << h.distance << " from the shot");
    if (h.players) {
      EXPECT_FALSE(h.heard) << "the player's own soldier is not told";
      continue;
    }
    // Soldiers walk a little between the shot and the look: only those
    // clearly inside or outside the 800 units are judged.
    if (h.distance < 700.0f) {
      ++near;
      EXPECT_TRUE(h.heard);
      EXPECT_TRUE(h.atTheShot);
    } else if (h.distance > 900.0f) {
      ++far;
      EXPECT_FALSE(h.heard);
    }
  }
  EXPECT_GT(near, 0) << "the squad stands in earshot";
  EXPECT_GT(far, 0) << "some guards stand out of it";
}

}  // namespace
