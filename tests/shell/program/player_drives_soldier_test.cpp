// The whole program headless on the units level, driven by a recorded input
// script: the first local player takes squad member 1, walks it with the
// forward key, kneels it with the stance key and switches to member 2 with
// the number key; the rest of the squad follows whichever member the player
// steers.  What the player steers is read back just before the last
// frame is presented.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/frame/run_frame.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/input_script_run.h"
#include "shell/program/program_entry.h"
#include "units/soldier/grunt.h"
#include "units/soldier/squad_order.h"

namespace {

// What the last frame showed of the squad.
struct SquadSeen {
  bool seen = false;
  int playerSquadPosition = -1;
  CVector3 playerPosition{};
  int playerStance = -1;
  CVector3 member2Position{};
  int member1Stance = -1;
  int soldiersSteered = 0;
  // Member 2's leader is the player's soldier; member 1's leader is member 2.
  bool member2FollowsPlayer = false;
  bool member1FollowsMember2 = false;
  bool playerLeadsNobodyElse = false;
};
SquadSeen g_seen;

void LookAtTheSquad() {
  g_seen.seen = true;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p != nullptr && p->Soldier != nullptr) {
    g_seen.playerSquadPosition = SquadPositionOf(p->Soldier);
    g_seen.playerPosition = p->Soldier->GetPosition();
    g_seen.playerStance = p->Soldier->stance;
  }
  if (CHLOGrunt* s = SquadSoldierAt(2)) g_seen.member2Position = s->GetPosition();
  if (CHLOGrunt* s = SquadSoldierAt(1)) g_seen.member1Stance = s->stance;
  for (CHLOGrunt* s : SquadSoldiers())
    if (s->player != nullptr) ++g_seen.soldiersSteered;
  CHLOGrunt* m1 = SquadSoldierAt(1);
  CHLOGrunt* m2 = SquadSoldierAt(2);
  if (p != nullptr && p->Soldier != nullptr) {
    g_seen.member2FollowsPlayer = m2 != nullptr && m2 != p->Soldier && m2->GetLeader() == p->Soldier;
    g_seen.playerLeadsNobodyElse = p->Soldier->GetLeader() == nullptr;
  }
  g_seen.member1FollowsMember2 = m1 != nullptr && m2 != nullptr && m1->GetLeader() == m2;
}

class PlayerDrivesSoldier : public GameStart {
 protected:
  // Runs the units level for `frames` frames of 33 ms with the script's lines.
  void Run(const std::string& script, int frames) {
    g_seen = SquadSeen{};
    // The clocks move 33 ms a scripted frame: a tap of two frames is a tap on
    // a loaded machine too.
    RunScripted("-d Units.loa", script, frames, 33, &LookAtTheSquad);
    ASSERT_TRUE(g_seen.seen);
  }
};

// The squad as the level places it: member 1 at (-300, 0, -1000), member 2
// at (-100, 0, -1000), both standing (stance 2, walking).
constexpr float kMember1X = -300.0f, kMember2X = -100.0f, kSquadZ = -1000.0f;

float Distance(const CVector3& p, float x, float z) { return std::hypot(p.x - x, p.z - z); }

TEST_F(PlayerDrivesSoldier, WithoutInputThePlayerHoldsMemberOneWhereItStands) {
  Run("# nothing pressed\n", 40);
  EXPECT_EQ(g_seen.playerSquadPosition, 0);
  EXPECT_EQ(g_seen.soldiersSteered, 1);
  EXPECT_LT(Distance(g_seen.playerPosition, kMember1X, kSquadZ), 1.0f);
  // The speed step walks an upright soldier the player steers while it holds
  // an aimable weapon (its rifle, ready in the lowered pose).
  EXPECT_EQ(g_seen.playerStance, 2);
}

TEST_F(PlayerDrivesSoldier, TheForwardKeyWalksThePlayersSoldierAndNoOther) {
  Run("5 keydown W\n", 60);
  EXPECT_EQ(g_seen.playerSquadPosition, 0);
  // Fifty-odd frames of walking at the state's speed carry it well away.
  EXPECT_GT(Distance(g_seen.playerPosition, kMember1X, kSquadZ), 50.0f);
  // The other members are no player's: on this level (no mission script)
  // they follow the player's soldier in formation, walking on their own.
  EXPECT_EQ(g_seen.soldiersSteered, 1);
  EXPECT_TRUE(g_seen.member2FollowsPlayer);
  EXPECT_TRUE(g_seen.playerLeadsNobodyElse);
}

TEST_F(PlayerDrivesSoldier, TheStanceKeyKneelsAndTheNumberKeySwitchesToThatMember) {
  // C tapped kneels member 1 (on release); 2 tapped switches to member 2,
  // while member 1 stays down.  The squad that followed member 1 follows
  // member 2 now, member 1 among it.  (Member 2 kneels with the leader it
  // followed: the followers take their leader's stance.)
  Run("5 keydown C\n7 keyup C\n15 keydown 2\n17 keyup 2\n", 40);
  EXPECT_EQ(g_seen.playerSquadPosition, 1);
  EXPECT_EQ(g_seen.soldiersSteered, 1);
  EXPECT_EQ(g_seen.member1Stance, 1);
  EXPECT_TRUE(g_seen.member1FollowsMember2);
  EXPECT_TRUE(g_seen.playerLeadsNobodyElse);
}

}  // namespace
