// The saved game's script block through the real level cycle: the demo
// level's switches (thrown or at rest) and the units demo mission's spawn
// points (state and uses left), with the script's three switches, are
// saved, changed, loaded and given back by the level change.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "menus/screens/mission_record_link.h"
#include "menus/screens/saved_games_link.h"
#include "platform/win32/library.h"
#include "shell/frame/run_frame.h"
#include "shell/game/game.h"
#include "shell/level/level_cycle.h"
#include "shell/game/level_save_fixture.h"
#include "shell/mission/mission.h"
#include "shell/program/mission_ends_fixture.h"
#include "shell/program/shell_state.h"
#include "shell/script/script_cutscene.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "units/base/unit.h"
#include "units/base/unit_types.h"
#include "shell/script/script_game_words.h"
#include "shell/script/script_state.h"
#include "shell/script/spawn_points.h"
#include "world/switches/switch_table.h"

namespace {

class ScriptBlockSave : public LevelSaveTest {
 protected:
  void TearDown() override {
    g_ScriptGameWords = ScriptGameWords{};
    LevelSaveTest::TearDown();
  }
};

// Every value saved differs both from what the freshly loaded level holds
// and from what the game holds when the load begins: each comes back only
// through the saved game.
TEST_F(ScriptBlockSave, TheLevelsSwitchesAndTheScriptSwitchesComeBack) {
  ASSERT_TRUE(Begin("-d Demo.loa"));
  ASSERT_NE(g_Switches, nullptr);
  ASSERT_EQ(g_Switches->GetCount(), 2) << "the demo level's two levers";
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(g_Switches->GetSwitch(i)->IsAtRest()) << "the level's levers start at rest";
  struct Case {
    bool thrown[2];
    std::int32_t scriptFlag, flag, tintOn, squadSelection;
  };
  for (const Case& c : {Case{{true, false}, 1, 0, 1, 3}, Case{{false, true}, 0, 1, 0, 5}}) {
    SCOPED_TRACE(std::to_string(c.thrown[0]) + std::to_string(c.thrown[1]));
    for (int i = 0; i < 2; ++i) g_Switches->GetSwitch(i)->ForceState(c.thrown[i]);
    g_ScriptGameWords.scriptFlag = c.scriptFlag;
    g_ScriptGameWords.flag = c.flag;
    g_ScriptGameWords.tintOn = c.tintOn;
    g_ScriptState.squadSelection = c.squadSelection;
    ASSERT_TRUE(SaveGameToFile("switches.sav", 0));
    for (int i = 0; i < 2; ++i) g_Switches->GetSwitch(i)->ForceState(!c.thrown[i]);
    g_ScriptGameWords.scriptFlag = 1 - c.scriptFlag;
    g_ScriptGameWords.flag = 1 - c.flag;
    g_ScriptGameWords.tintOn = 1 - c.tintOn;
    g_ScriptState.squadSelection = 1;
    ASSERT_TRUE(LoadAndChangeLevel("switches.sav"));
    ASSERT_EQ(g_Switches->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(g_Switches->GetSwitch(i)->IsAtRest(), !c.thrown[i]) << "switch " << i;
      EXPECT_FALSE(g_Switches->GetSwitch(i)->IsMoving()) << "switch " << i;
    }
    EXPECT_EQ(g_ScriptGameWords.scriptFlag, c.scriptFlag);
    EXPECT_EQ(g_ScriptGameWords.flag, c.flag);
    EXPECT_EQ(g_ScriptGameWords.tintOn, c.tintOn);
    EXPECT_EQ(g_ScriptState.squadSelection, c.squadSelection);
  }
  for (const CapturedBox& box : boxes_) ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST_F(ScriptBlockSave, TheMissionsSpawnPointsKeepTheirStateAndUsesLeft) {
  ASSERT_TRUE(Begin("-d UnitsDemo.dll"));
  ASSERT_EQ(g_SpawnPoints.Count(), 2) << "the units demo's two spawn points";
  // The mission makes both enabled with one use.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(g_SpawnPoints.Get(i)->state, static_cast<std::uint32_t>(SPAWN_ENABLED));
    ASSERT_EQ(g_SpawnPoints.Get(i)->usesLeft, 1u);
  }
  g_SpawnPoints.Get(0)->state = SPAWN_DISABLED_FOR_GOOD;
  g_SpawnPoints.Get(0)->usesLeft = 0;
  g_SpawnPoints.Get(1)->state = SPAWN_DISABLED;
  g_SpawnPoints.Get(1)->usesLeft = 5;
  ASSERT_TRUE(SaveGameToFile("spawns.sav", 0));
  g_SpawnPoints.Get(0)->state = SPAWN_ENABLED;
  g_SpawnPoints.Get(1)->usesLeft = 1;
  ASSERT_TRUE(LoadAndChangeLevel("spawns.sav"));
  ASSERT_EQ(g_SpawnPoints.Count(), 2) << "the mission made its table again";
  EXPECT_EQ(g_SpawnPoints.Get(0)->state, static_cast<std::uint32_t>(SPAWN_DISABLED_FOR_GOOD));
  EXPECT_EQ(g_SpawnPoints.Get(0)->usesLeft, 0u);
  EXPECT_EQ(g_SpawnPoints.Get(1)->state, static_cast<std::uint32_t>(SPAWN_DISABLED));
  EXPECT_EQ(g_SpawnPoints.Get(1)->usesLeft, 5u);
  for (const CapturedBox& box : boxes_) ADD_FAILURE() << box.caption << ": " << box.text;
}

// The units demo saved during its opening cut-scene, with the dump already
// brought down: the load gives back both objectives with their status (the
// plug-in made them again at its set-up, decision 2), the dump down, and the
// play going on outside any cut-scene.
TEST_F(ScriptBlockSave, TheUnitsDemosObjectivesComeBackAndItsPlayGoesOnOutsideTheCutscene) {
  ASSERT_TRUE(Begin("-d UnitsDemo.dll"));
  ASSERT_TRUE(ScriptCutsceneRunning()) << "the opening cut-scene runs";
  g_ScriptFunctionTable.ObjectKill(705, -1);  // the dump, as a charge beside it does
  ASSERT_EQ(ObjectiveStatusBits(), "11 7");
  ASSERT_TRUE(SaveGameToFile("demo.sav", 0));
  ASSERT_TRUE(LoadAndChangeLevel("demo.sav"));
  EXPECT_EQ(ObjectiveStatusBits(), "11 7") << "the tower's open and shown; the dump's finished";
  for (int i = 0; i < 3; ++i) RunFrame();
  EXPECT_FALSE(ScriptCutsceneRunning());
  // The plug-in went on with the play: the squad is on its way to the tower.
  for (int id : {100, 101, 102, 103}) {
    CUnit* u = ScriptFindUnit(id);
    ASSERT_NE(u, nullptr) << id;
    EXPECT_EQ(u->order, FOLLOW_ROUTE) << id;
  }
  EXPECT_EQ(g_ScriptFunctionTable.ObjectIsDead(705), 1);
  EXPECT_EQ(g_Mission->MissionResult, 0);
  for (const CapturedBox& box : boxes_) ADD_FAILURE() << box.caption << ": " << box.text;
}

}  // namespace
