// The whole program headless on the units level with a player: the first
// local player takes squad member 1 and presses nothing; the other members
// follow it and fight beside it, and the guards walk their rounds.  Ten
// seconds in, rounds have been fired and a guard is
// dead, killed by a squad member the player does not steer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/program/game_start_fixture.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace {

struct FightSeen {
  bool seen = false;
  std::uint32_t shotsFired = 0;
  int guardsDead = 0;
  int guardsMoved = 0;
  bool killedByAnAiMember = false;
  int followers = 0;
};
FightSeen g_fight;

// The guards' posts where the level places them.
struct Post {
  int id;
  float x, z;
};
constexpr Post kGuardPosts[] = {{120, -1300, -300}, {121, 1300, -300}, {122, 0, 700},
                                {123, -500, -500},  {124, 500, -500},  {125, 900, 300}};

void LookAtTheFight() {
  g_fight.seen = true;
  g_fight.shotsFired = g_ItemStatistics.ShotsFired;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  CHLOGrunt* playerSoldier = p != nullptr ? p->Soldier : nullptr;
  if (g_HLOManager == nullptr) return;
  for (CHLO* list : {g_HLOManager->FirstActive(1, HLO_GRUNT), g_HLOManager->FirstInactive(1, HLO_GRUNT)}) {
    for (CHLO* o = list; o != nullptr; o = o->Next) {
      auto* g = static_cast<CHLOGrunt*>(o);
      for (const Post& post : kGuardPosts) {
        if (post.id != g->Id) continue;
        const CVector3 at = g->GetPosition();
        if (std::abs(at.x - post.x) + std::abs(at.z - post.z) > 20.0f) ++g_fight.guardsMoved;
      }
      if (g->health > 0.0f) continue;
      ++g_fight.guardsDead;
      const CHLO* killer = g->lastDamageSource;
      if (killer != nullptr && killer->Kind == HLO_GRUNT && killer->Side == 0 && killer != playerSoldier)
        g_fight.killedByAnAiMember = true;
    }
  }
  for (CHLO* o = g_HLOManager->FirstActive(0, HLO_GRUNT); o != nullptr; o = o->Next)
    if (playerSoldier != nullptr && static_cast<CHLOGrunt*>(o)->GetLeader() == playerSoldier) ++g_fight.followers;
}

using UnitsLevelFightRun = GameStart;

TEST_F(UnitsLevelFightRun, TheSquadFollowsThePlayerAndKillsAGuard) {
  g_fight = FightSeen{};
  RunScripted("-d Units.loa", "# nothing pressed: the player's soldier stands\n", 300, 33, &LookAtTheFight);
  ASSERT_TRUE(g_fight.seen);
  EXPECT_EQ(g_fight.followers, 3) << "the other three members follow the player's soldier";
  EXPECT_GT(g_fight.shotsFired, 0u);
  EXPECT_GE(g_fight.guardsDead, 1);
  EXPECT_TRUE(g_fight.killedByAnAiMember);
  EXPECT_GE(g_fight.guardsMoved, 1) << "guards walk their rounds with a player in the level";
}

}  // namespace
