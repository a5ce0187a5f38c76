// The spawn points and the chooser on the units level, the local player's
// soldier being the squad's rifleman at (-300, 0, -1000): the half-second
// between passes, the plug-in asked about each candidate (event 73) and
// its first yes taken, otherwise the nearest point with room, nothing for
// a point 8000 units away, uses spent unless unlimited, the chosen point
// disabled but not for good, the group filter only with a script object
// list, and a soldier in no group ending only its own player's turn.
#include <gtest/gtest.h>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_level_fixture.h"
#include "shell/script/spawn_points.h"
#include "units/soldier/grunt.h"

namespace {

const ScriptFunctionTable& Spawn = g_ScriptFunctionTable;

class SpawnChooserTest : public ScriptLevelTest {
 protected:
  // Three points: 0 by the guard post (1650 away), 1 just north of the
  // squad (300 away), 2 far east (9300 away).
  void MakePoints(int ask, std::uint32_t uses = 2) {
    ASSERT_EQ(Spawn.SpawnPointsCreate(3, ask), 1);
    Spawn.SpawnPointSet(0, 1300.0f, 0.0f, -600.0f, 2, -1, uses);
    Spawn.SpawnPointSet(1, -300.0f, 0.0f, -700.0f, 2, -1, uses);
    Spawn.SpawnPointSet(2, 9000.0f, 0.0f, -1000.0f, 2, -1, uses);
  }
  std::vector<int> Chosen() const {
    std::vector<int> out;
    for (const ScriptEventRecord& e : EventsOf(MEV_SPAWN_POINT_CHOSEN)) out.push_back(e.words[0]);
    return out;
  }
  void Pass() { RunSpawnChooser(); }
  void Wait(int frames) { RunFrames(frames); }
};

TEST_F(SpawnChooserTest, TheNearestPointWithRoomIsChosenItsUseSpentAndItIsDisabledNotForGood) {
  ASSERT_TRUE(loaded_);
  MakePoints(0);
  Pass();
  EXPECT_EQ(Chosen(), std::vector<int>{1});
  const SpawnPointRecord* p = Spawn.SpawnPointGet(1);
  EXPECT_EQ(p->usesLeft, 1u);
  EXPECT_EQ(p->state, SPAWN_DISABLED);
  // Re-enabled, it is chosen again after half a second, and then used up.
  Spawn.SpawnPointEnable(1, 0);
  Wait(16);
  Pass();
  EXPECT_EQ(Chosen(), (std::vector<int>{1, 1}));
  EXPECT_EQ(p->usesLeft, 0u);
  Spawn.SpawnPointEnable(1, 0);
  Wait(16);
  Pass();
  EXPECT_EQ(Chosen(), (std::vector<int>{1, 1, 0})) << "the used-up point gives way to the next nearest";
  EXPECT_EQ(Spawn.SpawnPointsAnyAvailable(), 1) << "0 disabled, 1 used up, but 2 (too far to be chosen) waits";
  Spawn.SpawnPointDisable(2, 0);
  EXPECT_EQ(Spawn.SpawnPointsAnyAvailable(), 0);
}

TEST_F(SpawnChooserTest, NothingHappensWithinHalfASecondOfTheLastPass) {
  ASSERT_TRUE(loaded_);
  MakePoints(0, kSpawnUnlimitedUses);
  Pass();
  ASSERT_EQ(Chosen().size(), 1u);
  Spawn.SpawnPointEnable(1, 0);
  Wait(14);  // 462 ms
  Pass();
  EXPECT_EQ(Chosen().size(), 1u);
  Wait(2);
  Pass();
  EXPECT_EQ(Chosen().size(), 2u);
  EXPECT_EQ(Spawn.SpawnPointGet(1)->usesLeft, kSpawnUnlimitedUses) << "unlimited uses are never spent";
}

TEST_F(SpawnChooserTest, AskedThePluginTheFirstCandidateAnsweredOneIsTaken) {
  ASSERT_TRUE(loaded_);
  MakePoints(1);
  spawnAnswers_[0] = 0;
  spawnAnswers_[1] = 1;
  spawnAnswers_[2] = 1;
  Pass();
  std::vector<int> asked;
  for (const ScriptEventRecord& e : EventsOf(MEV_SPAWN_POINT_QUERY)) {
    asked.push_back(e.words[0]);
    EXPECT_EQ(e.words[1], 0) << "the answer word starts at 0";
  }
  EXPECT_EQ(asked, (std::vector<int>{0, 1})) << "in table order, stopping at the first yes";
  EXPECT_EQ(Chosen(), std::vector<int>{1});
  // Nobody says yes: nothing is chosen.
  ClearEvents();
  spawnAnswers_.clear();
  Wait(16);
  Pass();
  EXPECT_EQ(EventsOf(MEV_SPAWN_POINT_QUERY).size(), 2u) << "points 0 and 2 are still enabled";
  EXPECT_TRUE(Chosen().empty());
}

TEST_F(SpawnChooserTest, APointEightThousandUnitsAwayRaisesNothing) {
  ASSERT_TRUE(loaded_);
  MakePoints(0);
  Spawn.SpawnPointDisable(0, 0);
  Spawn.SpawnPointDisable(1, 0);
  Pass();
  EXPECT_TRUE(Chosen().empty());
  EXPECT_EQ(Spawn.SpawnPointGet(2)->usesLeft, 2u);
  EXPECT_EQ(Spawn.SpawnPointGet(2)->state, SPAWN_ENABLED);
}

TEST_F(SpawnChooserTest, RoomCountsTheLocalSidesLivingUnits) {
  ASSERT_TRUE(loaded_);
  MakePoints(0);
  // 16 - 0 spawned - 5 living units of the side (the squad's four soldiers
  // and its parked jeep) = 11: a point of 12 has no room.
  Spawn.SpawnPointSet(1, -300.0f, 0.0f, -700.0f, 12, -1, 2);
  Pass();
  EXPECT_EQ(Chosen(), std::vector<int>{0});
  Spawn.SpawnPointEnable(0, 0);
  Spawn.SpawnPointSet(1, -300.0f, 0.0f, -700.0f, 11, -1, 2);
  Wait(16);
  Pass();
  EXPECT_EQ(Chosen(), (std::vector<int>{0, 1}));
}

TEST_F(SpawnChooserTest, TheGroupFilterAppliesOnlyWithAScriptObjectListAndAGrouplessSoldierEndsOnlyItsTurn) {
  ASSERT_TRUE(loaded_);
  MakePoints(0);
  Spawn.SpawnPointSet(1, -300.0f, 0.0f, -700.0f, 1, 5, 2);  // group 5: no list names it yet
  Pass();
  EXPECT_EQ(Chosen(), std::vector<int>{1}) << "no list: groups are not looked at";

  // A list: group 0 the sniper and engineer, group 1 the rifleman.
  ScriptObjectListEntry g0[] = {{101, 1}, {103, 1}};
  ScriptObjectListEntry g1[] = {{100, 1}};
  ScriptObjectListGroup groups[] = {{g0, 2}, {g1, 1}};
  const ScriptObjectList list{{0, 0}, groups, 2};
  ASSERT_NE(Spawn.ScriptSetObjectList(&list), nullptr);
  Spawn.SpawnPointEnable(1, 0);
  Spawn.SpawnPointSet(0, 1300.0f, 0.0f, -600.0f, 1, 1, 2);  // the rifleman's group
  Wait(16);
  ClearEvents();
  Pass();
  EXPECT_EQ(Chosen(), std::vector<int>{0}) << "point 1 serves group 5";

  // A second player whose soldier (the heavy gunner, 102) is in no group:
  // the first player's turn still runs when the second comes first.
  CLocalPlayer* second = g_LocalPlayers.Add();
  ASSERT_NE(second, nullptr);
  CLocalPlayer* first = g_LocalPlayers.Get(0);
  first->Soldier = dynamic_cast<CHLOGrunt*>(Object(102));
  second->Soldier = dynamic_cast<CHLOGrunt*>(Object(100));
  Spawn.SpawnPointEnable(0, 0);
  Wait(16);
  ClearEvents();
  Pass();
  EXPECT_EQ(Chosen(), std::vector<int>{0}) << "the grouped rifleman of the second player still gets a point";
  second->Soldier = nullptr;
}

TEST_F(SpawnChooserTest, EnableAndDisableKeepAPointDisabledForGoodUnlessForced) {
  ASSERT_TRUE(loaded_);
  MakePoints(0);
  Spawn.SpawnPointDisable(0, 1);
  EXPECT_EQ(Spawn.SpawnPointGet(0)->state, SPAWN_DISABLED_FOR_GOOD);
  Spawn.SpawnPointDisable(0, 0);
  EXPECT_EQ(Spawn.SpawnPointGet(0)->state, SPAWN_DISABLED_FOR_GOOD) << "for good stays so";
  Spawn.SpawnPointEnable(0, 0);
  EXPECT_EQ(Spawn.SpawnPointGet(0)->state, SPAWN_DISABLED_FOR_GOOD);
  Spawn.SpawnPointEnable(0, 1);
  EXPECT_EQ(Spawn.SpawnPointGet(0)->state, SPAWN_ENABLED);
  Spawn.SpawnPointsDisableAll();
  for (int n = 0; n < 3; ++n) EXPECT_EQ(Spawn.SpawnPointGet(n)->state, SPAWN_DISABLED) << n;
  EXPECT_EQ(Spawn.SpawnPointsAnyAvailable(), 0);
  // The settings words.
  EXPECT_EQ(Spawn.SpawnGetCapacity(), kSpawnDefaultCapacity);
  EXPECT_EQ(Spawn.SpawnSetCapacity(4), 4);
  EXPECT_EQ(Spawn.SpawnGetCapacity(), 4);
  EXPECT_EQ(Spawn.SpawnSetEnabled(0), 0);
  Spawn.SpawnPointEnable(1, 0);
  Pass();
  EXPECT_TRUE(Chosen().empty()) << "spawning is off";
  // A second table replaces the first (which is freed).
  ASSERT_EQ(Spawn.SpawnPointsCreate(5, 0), 1);
  EXPECT_EQ(g_SpawnPoints.Count(), 5);
  EXPECT_EQ(Spawn.SpawnPointGet(4)->state, SPAWN_DISABLED);
  EXPECT_EQ(Spawn.SpawnPointGet(5), nullptr);
  EXPECT_EQ(Spawn.SpawnPointsCreate(0, 0), 0) << "an empty table is refused";
}

}  // namespace
