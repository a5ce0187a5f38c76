// The whole program headless on the units level with the watch option: the
// first local player takes the squad's leader (member 1) but leaves it to
// its AI, so the leader walks its patrol and the other members follow it in
// formation; they meet the guards on their rounds and shoot them down.  Eight
// seconds in the player presses a control (the stance key) and steers from
// then on: the soldier stays where it is and the others follow it as the
// player's soldier.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/records/review_soldier.h"
#include "menus/screens/statistics_menu.h"
#include "shell/frame/run_frame.h"
#include "shell/frame/unseen_frames.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/level_run_options.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace {

// The leader's start and first waypoint where the level places them.
constexpr float kLeaderStartX = -300.0f, kLeaderStartZ = -1000.0f;
constexpr int kFirstPatrolWaypoint = 14;

struct FightSeen {
  bool seen = false;
  std::uint32_t shotsFired = 0;
  int guardsDead = 0;
  int guardsMoved = 0;
  int guardsKilledBySquad = 0;
  int followers = 0;
  // While the player left the soldier to its AI.
  int aiFrames = 0;
  int farthestWaypoint = -1;       // the farthest of the patrol the leader was sent to
  float leaderWalked = 0.0f;       // how far from its start it came
  bool followersAllAlong = true;   // every AI frame: the three others follow it
  int guardsDeadUnderAi = 0;
  // Once the player steers.
  int steeredFrames = 0;
  CVector3 takenOverAt{};
  float leaderMovedSteered = 0.0f;  // how far it moved since the player took it
};
FightSeen g_fight;

// The guards' posts where the level places them.
struct Post {
  int id;
  float x, z;
};
constexpr Post kGuardPosts[] = {{120, -1300, -300}, {121, 1300, -300}, {122, 0, 700},
                                {123, -500, -500},  {124, 500, -500},  {125, 900, 300}};

int FollowersOf(const CHLOGrunt* leader) {
  int n = 0;
  for (CHLO* o = g_HLOManager->FirstActive(0, HLO_GRUNT); o != nullptr; o = o->Next)
    if (leader != nullptr && static_cast<CHLOGrunt*>(o)->GetLeader() == leader) ++n;
  return n;
}

// The guards dead so far; on the last frame also those that left their
// posts and those the squad's rounds killed.
int CountGuards(bool lastFrame) {
  int dead = 0;
  for (CHLO* list : {g_HLOManager->FirstActive(1, HLO_GRUNT), g_HLOManager->FirstInactive(1, HLO_GRUNT)}) {
    for (CHLO* o = list; o != nullptr; o = o->Next) {
      auto* g = static_cast<CHLOGrunt*>(o);
      if (lastFrame)
        for (const Post& post : kGuardPosts) {
          if (post.id != g->Id) continue;
          const CVector3 at = g->GetPosition();
          if (std::abs(at.x - post.x) + std::abs(at.z - post.z) > 20.0f) ++g_fight.guardsMoved;
        }
      if (g->health > 0.0f) continue;
      ++dead;
      const CHLO* killer = g->lastDamageSource;
      if (lastFrame && killer != nullptr && killer->Kind == HLO_GRUNT && killer->Side == 0) ++g_fight.guardsKilledBySquad;
    }
  }
  return dead;
}

void WatchThePatrol(int) {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  CHLOGrunt* s = p != nullptr ? p->Soldier : nullptr;
  if (s == nullptr || g_HLOManager == nullptr) return;
  const CVector3 at = s->GetPosition();
  if (p->ControlMode == CONTROL_AI) {
    ++g_fight.aiFrames;
    if (s->order == FOLLOW_WAYPOINTS && s->waypoint > g_fight.farthestWaypoint) g_fight.farthestWaypoint = s->waypoint;
    g_fight.leaderWalked = std::max(g_fight.leaderWalked, std::hypot(at.x - kLeaderStartX, at.z - kLeaderStartZ));
    if (FollowersOf(s) != 3) g_fight.followersAllAlong = false;
    g_fight.guardsDeadUnderAi = CountGuards(false);
    return;
  }
  if (g_fight.steeredFrames++ == 0) g_fight.takenOverAt = at;
  g_fight.leaderMovedSteered = std::max(
      g_fight.leaderMovedSteered, std::hypot(at.x - g_fight.takenOverAt.x, at.z - g_fight.takenOverAt.z));
}

void LookAtTheFight() {
  g_fight.seen = true;
  g_fight.shotsFired = g_ItemStatistics.ShotsFired;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  CHLOGrunt* playerSoldier = p != nullptr ? p->Soldier : nullptr;
  if (g_HLOManager == nullptr) return;
  g_fight.guardsDead = CountGuards(true);
  g_fight.followers = FollowersOf(playerSoldier);
}

using UnitsLevelFightRun = GameStart;

TEST_F(UnitsLevelFightRun, LeftToItsAITheSquadPatrolsAndKillsGuardsThenFollowsThePlayerWhoTakesOver) {
  g_fight = FightSeen{};
  SetWatchRunOption(true);
  SetEveryFrameHook(WatchThePatrol);
  // The run reads no drawn picture: only its last frame is drawn.
  SkipUnseenFrames(true);
  RunScripted("-d Units.loa", "240 keydown C\n242 keyup C\n", 300, 33, &LookAtTheFight);
  SetEveryFrameHook(nullptr);
  ClearLevelRunOptions();
  ASSERT_TRUE(g_fight.seen);
  // The patrol under the AI: the leader walked past its first waypoint with
  // the other three following it all along, and guards fell to the squad.
  EXPECT_GT(g_fight.aiFrames, 200);
  EXPECT_GT(g_fight.farthestWaypoint, kFirstPatrolWaypoint) << "the leader reached its first waypoint and went on";
  EXPECT_GT(g_fight.leaderWalked, 500.0f);
  EXPECT_TRUE(g_fight.followersAllAlong) << "the other three follow the leader";
  EXPECT_GE(g_fight.guardsDeadUnderAi, 2);
  EXPECT_GT(g_fight.shotsFired, 0u);
  EXPECT_EQ(g_fight.guardsKilledBySquad, g_fight.guardsDead) << "every guard dead fell to the squad's rounds";
  EXPECT_GE(g_fight.guardsMoved, 1) << "guards walk their rounds";
  // A control used: the player steers, the soldier (nothing more pressed)
  // stays where it was taken over, and the squad follows it.
  EXPECT_GT(g_fight.steeredFrames, 30);
  EXPECT_LT(g_fight.leaderMovedSteered, 30.0f);
  EXPECT_EQ(g_fight.followers, 3) << "the other three members follow the player's soldier";
}

// What the statistics say when the squad has fought a while: every soldier's
// rounds, and the squad's kills with those the guards' deaths credit them
// with; and the mission page's rows of the squad soldier with most kills.
struct StatisticsSeen {
  bool seen = false;
  std::uint32_t shotsFired = 0;      // the level's count of rounds
  std::uint32_t soldiersShots = 0;   // the soldiers' own counts, added
  std::uint32_t squadShots = 0, squadHits = 0, squadKills = 0, squadBlastKills = 0;
  int guardsKilledBySquad = 0;
  std::uint32_t bestShots = 0, bestHits = 0, bestKills = 0;
  StatisticsRow rows[kStatisticsRows];
};
StatisticsSeen g_statistics;

void LookAtTheStatistics() {
  StatisticsSeen& seen = g_statistics;
  seen.seen = true;
  seen.shotsFired = g_ItemStatistics.ShotsFired;
  if (g_HLOManager == nullptr) return;
  CHLOGrunt* best = nullptr;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* list : {g_HLOManager->FirstActive(side, HLO_GRUNT), g_HLOManager->FirstInactive(side, HLO_GRUNT)})
      for (CHLO* o = list; o != nullptr; o = o->Next) {
        auto* g = static_cast<CHLOGrunt*>(o);
        const std::uint32_t* c = g->combatCounters;
        seen.soldiersShots += c[SOLDIER_COUNTER_SHOTS];
        if (side == 1 && g->health <= 0.0f && g->lastDamageSource != nullptr &&
            g->lastDamageSource->Kind == HLO_GRUNT && g->lastDamageSource->Side == 0)
          ++seen.guardsKilledBySquad;
        if (side != 0) continue;
        seen.squadShots += c[SOLDIER_COUNTER_SHOTS];
        seen.squadHits += c[SOLDIER_COUNTER_HITS];
        seen.squadKills += c[SOLDIER_COUNTER_WEAPON_KILLS] + c[SOLDIER_COUNTER_BLAST_KILLS];
        seen.squadBlastKills += c[SOLDIER_COUNTER_BLAST_KILLS];
        const auto kills = [](const CHLOGrunt* s) {
          return s->combatCounters[SOLDIER_COUNTER_WEAPON_KILLS] + s->combatCounters[SOLDIER_COUNTER_BLAST_KILLS];
        };
        if (best == nullptr || kills(g) > kills(best)) best = g;
      }
  if (best == nullptr) return;
  // The page's first column, as the statistics page reads it for him.
  const SoldierCounters counters = ReviewSoldiers().GetCounters(best);
  StatisticsValues mission, campaign;
  for (int i = 0; i < 8; ++i) mission.counter[i] = counters.counters[i];
  mission.timeMs = counters.missionTimeMs;
  MakeStatisticsRows(mission, campaign, seen.rows);
  seen.bestShots = best->combatCounters[SOLDIER_COUNTER_SHOTS];
  seen.bestHits = best->combatCounters[SOLDIER_COUNTER_HITS];
  seen.bestKills = best->combatCounters[SOLDIER_COUNTER_WEAPON_KILLS] + best->combatCounters[SOLDIER_COUNTER_BLAST_KILLS];
}

using SquadStatisticsRun = GameStart;

TEST_F(SquadStatisticsRun, TheSquadsRoundsAndKillsAreCountedAndTheStatisticsPageShowsThem) {
  g_statistics = StatisticsSeen{};
  SetWatchRunOption(true);
  SkipUnseenFrames(true);
  RunScripted("-d Units.loa", "", 240, 33, &LookAtTheStatistics);
  ClearLevelRunOptions();
  const StatisticsSeen& seen = g_statistics;
  ASSERT_TRUE(seen.seen);
  std::printf("rounds %u (soldiers' counts %u, squad %u), squad hits %u, kills %u, guards killed by the squad %d\n",
              seen.shotsFired, seen.soldiersShots, seen.squadShots, seen.squadHits, seen.squadKills,
              seen.guardsKilledBySquad);
  // Only soldiers fire on this level: each round is in its soldier's count.
  EXPECT_GT(seen.squadShots, 0u);
  EXPECT_EQ(seen.soldiersShots, seen.shotsFired);
  EXPECT_LE(seen.squadHits, seen.squadShots) << "rifle rounds hit at most once";
  // Each guard the squad's rounds killed is one kill, of a rifle round.
  ASSERT_GE(seen.guardsKilledBySquad, 2);
  EXPECT_EQ(seen.squadKills, static_cast<std::uint32_t>(seen.guardsKilledBySquad));
  EXPECT_EQ(seen.squadBlastKills, 0u);
  // The page: shots fired, hits, accuracy and the kills of that soldier.
  ASSERT_GT(seen.bestKills, 0u);
  const struct {
    int row;
    std::string text;
  } rows[] = {
      {0, std::to_string(seen.bestShots)},
      {1, std::to_string(seen.bestHits)},
      {5, std::to_string(static_cast<int>(static_cast<double>(seen.bestHits) / seen.bestShots * 100.0 + 0.5)) + " %"},
      {6, std::to_string(seen.bestKills)},
      {7, std::to_string(seen.bestKills)},
      {8, "0"},
  };
  for (const auto& r : rows) EXPECT_EQ(std::string(seen.rows[r.row].mission), r.text) << "row " << r.row;
}

}  // namespace
