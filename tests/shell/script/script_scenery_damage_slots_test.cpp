// The script's kill, destroy and dead queries on the units level's scenery:
// the ammunition dump (building 705) and a tree (feature 706).
#include <gtest/gtest.h>

#include "shell/script/script_function_table.h"
#include "shell/script/script_level_fixture.h"
#include "units/feature/building.h"
#include "units/feature/feature.h"

// Drives the kill, destroy and dead slots through the function table and checks the objects' own
// state together with the events the mission receives. The counting tests call ClearEvents before
// the first kill or destroy, so a count of event 5 holds only what the test caused. In that event
// word 0 is the destroyed object's id and word 1 the killer's, or -1 when there is none.
TEST_F(ScriptLevelTest, KillingABuildingCollapsesItOnceAndTheMissionHearsOfIt) {
  ASSERT_TRUE(loaded_);
  const ScriptFunctionTable& t = g_ScriptFunctionTable;
  CHLOBuilding* dump = AsBuilding(Object(705));
  ASSERT_NE(dump, nullptr);
  EXPECT_EQ(t.ObjectIsDead(705), 0);
  ClearEvents();
  t.ObjectKill(705, 100);
  EXPECT_TRUE(dump->IsDestroyed());
  EXPECT_TRUE(dump->IsCollapsing()) << "killed with its full health and one more: it collapses";
  ASSERT_EQ(EventsOf(5).size(), 1u);
  EXPECT_EQ(EventsOf(5)[0].words[0], 705);
  EXPECT_EQ(EventsOf(5)[0].words[1], 100) << "the killer is named";
  EXPECT_EQ(t.ObjectIsDead(705), 1);
  // A destroyed building takes nothing more: no second collapse.
  t.ObjectKill(705, 100);
  t.BuildingDestroy(705);
  EXPECT_EQ(EventsOf(5).size(), 1u);
}

TEST_F(ScriptLevelTest, DestroyingABuildingByTheScriptNamesNoAttacker) {
  ASSERT_TRUE(loaded_);
  ClearEvents();
  g_ScriptFunctionTable.BuildingDestroy(705);
  ASSERT_EQ(EventsOf(5).size(), 1u);
  EXPECT_EQ(EventsOf(5)[0].words[1], -1);
  // Not a building: nothing happens to the tree.
  g_ScriptFunctionTable.BuildingDestroy(706);
  EXPECT_EQ(EventsOf(5).size(), 1u);
  EXPECT_FALSE(AsFeature(Object(706))->IsDestroyed());
}

TEST_F(ScriptLevelTest, SceneryIsDeadOnlyAtExactlyNoHealth) {
  ASSERT_TRUE(loaded_);
  const ScriptFunctionTable& t = g_ScriptFunctionTable;
  CHLOFeature* tree = AsFeature(Object(706));
  CHLOBuilding* dump = AsBuilding(Object(705));
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(dump, nullptr);
  struct Case {
    float health;
    int dead;
  };
  // The query compares with exactly zero: 10 answers 0, 0 answers 1, and -1 answers 0 again, so it
  // cannot be read as "health at or below zero". Health is written straight into the objects,
  // without a kill.
  for (const Case& c : {Case{10.0f, 0}, Case{0.0f, 1}, Case{-1.0f, 0}}) {
    tree->health = c.health;
    dump->health = c.health;
    EXPECT_EQ(t.ObjectIsDead(706), c.dead) << "tree at " << c.health;
    EXPECT_EQ(t.ObjectIsDead(705), c.dead) << "building at " << c.health;
  }
}
