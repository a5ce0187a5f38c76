// The whole program headless on the units level, driven by a recorded input
// script: the player's soldier stands before the west building's door,
// which the lock table pairs with a cell key.  Carrying the key (not in
// hand), the context action offers the unlock; the action key turns the key
// at the door and the door is unlocked when that is over.  Without the key the door shows as locked and the action key
// does nothing; a door the table does not name offers neither.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "control/commands/context_actions.h"
#include "control/keymap/lock_table.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/frame/run_frame.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/program/units_level_keys_fixture.h"
#include "shell/stats/stats_kind.h"
#include "units/door/door.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr int kWestDoorId = 700;

struct UnlockRun {
  // What the test sets up.
  bool giveKey = true;
  bool bindDoor = true;
  // What the run saw.
  int placedAt = -1;
  std::int32_t keyId = -1;
  int contextBefore = -1;
  bool unlockedBefore = false;
  std::int32_t handAfter = -1;
  bool unlockedAfter = false;
  int contextAfter = -1;
  bool seen = false;
};
UnlockRun g_unlockRun;

CHLODoor* UnlockTestDoor() { return g_HLOManager != nullptr ? AsDoor(g_HLOManager->FindByIdSlow(kWestDoorId)) : nullptr; }

bool DoorUnlocked(const CHLODoor* door) { return door != nullptr && (door->Flags & kDoorUnlockedFlag) != 0; }

// The soldier is put 150 in front of the door's middle, facing it, on the
// first frame it is attached; the action key goes down at frame 10.
void WatchTheUnlock(int frame) {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  CHLODoor* door = UnlockTestDoor();
  if (p == nullptr || p->Soldier == nullptr || door == nullptr) return;
  CHLOGrunt* s = p->Soldier;
  if (g_unlockRun.placedAt < 0) {
    s->unitFlags |= UNITF_INVULNERABLE;
    const CVector3 hinge = door->GetPosition();
    const CVector3 middle{(hinge.x + door->openAreaPoint.x) * 0.5f, hinge.y, (hinge.z + door->openAreaPoint.z) * 0.5f};
    s->PlaceAt(CVector3{middle.x, middle.y, middle.z - 150.0f}, 100.0f, CVector3{0.0f, 0.0f, 0.0f}, 0, 1);
    if (g_unlockRun.giveKey) g_unlockRun.keyId = GiveNewItem(s, "CellKey", STATS_KEY);
    if (g_unlockRun.bindDoor) g_LockTable.Add(g_unlockRun.giveKey ? g_unlockRun.keyId : 9999, kWestDoorId, -1);
    g_unlockRun.placedAt = frame;
    return;
  }
  if (frame == 9) {
    g_unlockRun.contextBefore = p->contextAction;
    g_unlockRun.unlockedBefore = DoorUnlocked(door);
  }
}

void UnlockLastFrame() {
  g_unlockRun.seen = true;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr || p->Soldier == nullptr) return;
  g_unlockRun.handAfter = ItemInHandId(p->Soldier);
  g_unlockRun.unlockedAfter = DoorUnlocked(UnlockTestDoor());
  g_unlockRun.contextAfter = p->contextAction;
}

class UnlockRunTest : public UnitsLevelRun {
 protected:
  void Run(bool giveKey, bool bindDoor) {
    g_unlockRun = UnlockRun{};
    g_unlockRun.giveKey = giveKey;
    g_unlockRun.bindDoor = bindDoor;
    RunUnitsLevel("10 keydown E\n12 keyup E\n", 150, WatchTheUnlock, &UnlockLastFrame);
    ASSERT_TRUE(g_unlockRun.seen);
    ASSERT_GE(g_unlockRun.placedAt, 0) << "the player never had a soldier";
  }
};

TEST_F(UnlockRunTest, TheKeyCarriedUnlocksTheDoorWhenItsUseIsOver) {
  Run(true, true);
  ASSERT_GE(g_unlockRun.keyId, 0) << "the key could not be made";
  EXPECT_EQ(g_unlockRun.contextBefore, CONTEXT_UNLOCK);
  EXPECT_FALSE(g_unlockRun.unlockedBefore);
  EXPECT_TRUE(g_unlockRun.unlockedAfter);
  EXPECT_NE(g_unlockRun.contextAfter, CONTEXT_UNLOCK) << "an unlocked door is not offered again";
}

TEST_F(UnlockRunTest, WithoutTheKeyTheDoorShowsLockedAndStaysSo) {
  Run(false, true);
  EXPECT_EQ(g_unlockRun.contextBefore, CONTEXT_LOCKED);
  EXPECT_FALSE(g_unlockRun.unlockedAfter);
  EXPECT_EQ(g_unlockRun.contextAfter, CONTEXT_LOCKED);
}

TEST_F(UnlockRunTest, ADoorTheLockTableDoesNotNameOffersNoLock) {
  Run(true, false);
  EXPECT_NE(g_unlockRun.contextBefore, CONTEXT_UNLOCK);
  EXPECT_NE(g_unlockRun.contextBefore, CONTEXT_LOCKED);
  EXPECT_NE(g_unlockRun.handAfter, g_unlockRun.keyId) << "the action key does not reach for the key";
  EXPECT_FALSE(g_unlockRun.unlockedAfter);
}

}  // namespace
