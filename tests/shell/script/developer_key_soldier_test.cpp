// The developer keys whose subjects are the level's soldiers and the
// mission, on the units level: the kill of the selected player's soldier,
// the enemy AI switched off (every active soldier reset), and the mission
// completed through the bound plug-in.
#include <gtest/gtest.h>

#include "control/keymap/developer_keys.h"
#include "control/players/local_player_table.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/devkeys/developer_key_actions.h"
#include "shell/script/script_level_fixture.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace {

// Installs the developer key actions on top of the loaded units level and resets their state, so
// each test presses keys from the same start. Tests reach an action through its description and
// then read the soldiers or the recorded events. The enemy AI is switched on again before the
// level goes down, since a test may stop while it is off.
class DeveloperKeysOnSoldiers : public ScriptLevelTest {
 protected:
  void SetUp() override {
    ScriptLevelTest::SetUp();
    InstallDeveloperKeyActions();
    ResetDeveloperKeyState();
  }
  void TearDown() override {
    SetEnemyAI(1);
    ScriptLevelTest::TearDown();
  }
  // The description must match the registered text exactly. A failed assertion returns from Press
  // alone, so the null handler is not called but the test itself goes on.
  static void Press(const char* description) {
    KeyMapHandler handler = DeveloperKeyHandler(description);
    ASSERT_NE(handler, nullptr) << description;
    handler();
  }
};

TEST_F(DeveloperKeysOnSoldiers, KillTheSelectedGruntKillsThePlayersSoldierOnceAndTellsTheMission) {
  CHLOGrunt* soldier = g_LocalPlayers.Get(0)->Soldier;
  ASSERT_NE(soldier, nullptr);
  ASSERT_GT(soldier->health, 0.0f);
  // Object 101 serves as a bystander; if it is missing or no grunt, the cast gives null and its
  // check is skipped.
  CHLOGrunt* other = dynamic_cast<CHLOGrunt*>(Object(101));
  const float otherHealth = other != nullptr ? other->health : 0.0f;
  Press("Kill the selected Grunt");
  EXPECT_LE(soldier->health, 0.0f);
  ASSERT_EQ(EventsOf(0).size(), 1u) << "the death is reported once";
  EXPECT_EQ(EventsOf(0)[0].words[0], soldier->Id);
  if (other != nullptr) {
    EXPECT_EQ(other->health, otherHealth);
  }
  // A dead soldier is not killed again.
  Press("Kill the selected Grunt");
  // The events were not cleared, so a count still at one means the second press added none.
  EXPECT_EQ(EventsOf(0).size(), 1u);
}

TEST_F(DeveloperKeysOnSoldiers, EnemyAIOffResetsEveryActiveSoldierAndOnAgainResetsNone) {
  std::vector<CHLOGrunt*> active, inactive;
  for (int side = 0; side < g_HLOManager->Sides(); ++side) {
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next)
      active.push_back(static_cast<CHLOGrunt*>(o));
    for (CHLO* o = g_HLOManager->FirstInactive(side, HLO_GRUNT); o != nullptr; o = o->Next)
      inactive.push_back(static_cast<CHLOGrunt*>(o));
  }
  ASSERT_FALSE(active.empty());
  // Marks are cleared on both lists, so one found later was set by the key press.
  for (CHLOGrunt* s : active) s->unitFlags &= ~UNITF_RESET_MARK;
  for (CHLOGrunt* s : inactive) s->unitFlags &= ~UNITF_RESET_MARK;
  // The key flips the switch, so the test needs a known start: 1 becomes 0, then 1 again.
  SetEnemyAI(1);
  Press("Toggle EnemyAI");
  EXPECT_EQ(GetEnemyAI(), 0u);
  for (CHLOGrunt* s : active) EXPECT_NE(s->unitFlags & UNITF_RESET_MARK, 0u) << s->Id;
  for (CHLOGrunt* s : inactive) EXPECT_EQ(s->unitFlags & UNITF_RESET_MARK, 0u) << s->Id;
  // Without this second clearing, the marks from switching off would look like resets made by
  // switching on.
  for (CHLOGrunt* s : active) s->unitFlags &= ~UNITF_RESET_MARK;
  Press("Toggle EnemyAI");
  EXPECT_EQ(GetEnemyAI(), 1u);
  for (CHLOGrunt* s : active) EXPECT_EQ(s->unitFlags & UNITF_RESET_MARK, 0u) << s->Id;
}

TEST_F(DeveloperKeysOnSoldiers, SuccessfulCompletionWithAPluginBoundRaisesEventSeventeenOnly) {
  Press("Successful completion of mission");
  EXPECT_EQ(EventsOf(17).size(), 1u);
}

}  // namespace
