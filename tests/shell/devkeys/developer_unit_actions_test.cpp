// The developer keys that act on the units level's soldiers and weapons,
// run through the handlers the key map is given: experience of the debug
// player's soldier, the ammunition of every weapon, the dead brought back,
// and the scheduler's senses overlays.
#include "shell/devkeys/developer_unit_actions.h"

#include <gtest/gtest.h>

#include <vector>

#include "control/keymap/developer_keys.h"
#include "control/players/local_player_table.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/devkeys/developer_display_actions.h"
#include "shell/devkeys/developer_key_actions.h"
#include "shell/script/script_level_fixture.h"
#include "shell/stats/weapon_stats.h"
#include "units/base/hlo_scheduler.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/sky/difficulty.h"
#include "world/sky/sky.h"

namespace {

// Runs the developer-key handlers directly on the soldiers, weapons, scheduler and sky of a
// scripted level, with no window or key presses involved. The fixture brings up the level and
// installs the handlers; a test then finds a handler by its row description, calls it, and reads
// the changed fields straight from the level's objects. The cheat word and the skill bonus are
// shared state outside those objects, so the fixture clears them when a test ends. Tests that
// unhook the player's soldier or change the difficulty put those back themselves.
class DeveloperUnitActions : public ScriptLevelTest {
 protected:
  void SetUp() override {
    ScriptLevelTest::SetUp();
    InstallDeveloperKeyActions();
    ResetDeveloperKeyState();
    SetCheatWordA(0);
  }
  // A bonus or cheat word left on would change the effective levels and the ammunition seen by the
  // next test, so both go back to 0 before the level is torn down.
  void TearDown() override {
    SetCheatWordA(0);
    SetPlayerSkillBonus(0);
    ScriptLevelTest::TearDown();
  }
  // Calls the handler as the key map would, once per press. A description with no handler fails
  // the test, but the assertion leaves only this helper, so the calling test still runs on.
  static void Press(const char* description, int times = 1) {
    KeyMapHandler handler = DeveloperKeyHandler(description);
    ASSERT_NE(handler, nullptr) << description;
    for (int i = 0; i < times; ++i) handler();
  }
  // Walks both the active and the inactive list of each side, so weapons that are not active are
  // checked too. The pointers belong to the level and are good only while it stands.
  static std::vector<CWeapon*> Weapons() {
    std::vector<CWeapon*> out;
    for (int side = 0; side < g_HLOManager->Sides(); ++side) {
      for (CHLO* o = g_HLOManager->FirstActive(side, HLO_WEAPON); o != nullptr; o = o->Next)
        if (CWeapon* w = AsWeapon(o)) out.push_back(w);
      for (CHLO* o = g_HLOManager->FirstInactive(side, HLO_WEAPON); o != nullptr; o = o->Next)
        if (CWeapon* w = AsWeapon(o)) out.push_back(w);
    }
    return out;
  }
  static CHLOGrunt* Player() { return g_LocalPlayers.Get(0)->Soldier; }
};

TEST_F(DeveloperUnitActions, ExperienceLevelsStepBetweenTheBonusAndNineAboveIt) {
  CHLOGrunt* s = Player();
  ASSERT_NE(s, nullptr);
  s->SetExperienceLevel(0);
  Press("Increase Experience");
  EXPECT_EQ(s->experienceLevel, 1);
  // From level 1, twelve more presses would reach 13; the level has to stay at 9.
  Press("Increase Experience", 12);
  EXPECT_EQ(s->experienceLevel, 9) << "stops at nine levels";
  SetPlayerSkillBonus(2);
  // The bonus is added to the level, but the sum stops at nine: 9 + 2 reads as 9, then 6 + 2 as 8,
  // and 0 + 2 as 2. The stored level itself never includes the bonus.
  EXPECT_EQ(s->GetEffectiveExperienceLevel(), 9);
  Press("Decrease Experience", 3);
  EXPECT_EQ(s->experienceLevel, 6);
  EXPECT_EQ(s->GetEffectiveExperienceLevel(), 8) << "the bonus still counts over the level";
  Press("Decrease Experience", 12);
  EXPECT_EQ(s->experienceLevel, 0);
  EXPECT_EQ(s->GetEffectiveExperienceLevel(), 2) << "not below the bonus";
  // One point (difficulty scaled, but never to nothing).
  const std::int32_t points = s->experiencePoints;
  Press("Increase selected Grunts experience points");
  EXPECT_EQ(s->experiencePoints, points + 1);
}

TEST_F(DeveloperUnitActions, WithoutASoldierTheExperienceKeysDoNothing) {
  CHLOGrunt* s = Player();
  ASSERT_NE(s, nullptr);
  s->SetExperienceLevel(4);
  // Only the player's link to the soldier is cut; the soldier stays in the level and is linked
  // again before the check.
  g_LocalPlayers.Get(0)->Soldier = nullptr;
  Press("Increase Experience");
  Press("Decrease Experience");
  Press("Increase selected Grunts experience points");
  g_LocalPlayers.Get(0)->Soldier = s;
  EXPECT_EQ(s->experienceLevel, 4);
}

TEST_F(DeveloperUnitActions, ZeroAmmoEmptiesEveryWeaponAndResetAmmoFillsEach) {
  const std::vector<CWeapon*> weapons = Weapons();
  ASSERT_GE(weapons.size(), 4u) << "the level's soldiers carry weapons";
  bool otherSide = false;
  // Without a weapon from another side, a handler that touched only the local side would pass this
  // test as well.
  for (CWeapon* w : weapons) otherSide = otherSide || w->Side != g_HLOLocalSide;
  ASSERT_TRUE(otherSide) << "weapons of more than one side";
  Press("Zero Ammo");
  for (CWeapon* w : weapons) {
    EXPECT_EQ(w->quantity, 0) << w->Id;
    EXPECT_EQ(w->looseRounds, 0) << w->Id;
  }
  Press("Reset Ammo");
  int filled = 0;
  for (CWeapon* w : weapons) {
    EXPECT_EQ(w->quantity, w->MaxRounds()) << w->Id;
    EXPECT_EQ(w->spent, 0) << w->Id;
    // A weapon that holds no rounds meets the equality above as 0 == 0, so at least one must have
    // really gained some.
    filled += w->quantity > 0 ? 1 : 0;
  }
  EXPECT_GT(filled, 0);
}

TEST_F(DeveloperUnitActions, UnlimitedAmmoFlipsAndFillsTheLocalSidesWeaponsOnly) {
  const std::vector<CWeapon*> weapons = Weapons();
  // Starting from empty makes a refilled weapon stand out from one that was left alone.
  Press("Zero Ammo");
  Press("Toggle Unlimited Ammo");
  EXPECT_EQ(GetCheatWordA(), 1u) << "the cheat word that saved games keep";
  int own = 0;
  for (CWeapon* w : weapons) {
    if (w->Side == g_HLOLocalSide) {
      ++own;
      EXPECT_EQ(w->quantity, w->MaxRounds()) << w->Id;
    } else {
      EXPECT_EQ(w->quantity, 0) << w->Id;
    }
  }
  EXPECT_GT(own, 0);
  Press("Toggle Unlimited Ammo");
  EXPECT_EQ(GetCheatWordA(), 0u);
}

// The unlimited-ammunition cheat is the cheat word a saved game restores: a
// weapon that fires its last round gets a magazine while the word is on
// (set here as a load sets it), and runs dry while it is off.
TEST_F(DeveloperUnitActions, AWeaponFiringItsLastRoundIsRefilledWhileTheCheatWordIsOn) {
  CWeapon* gun = nullptr;
  // Takes the first local weapon with a magazine; one with a magazine size of 0 could not show a
  // refill.
  for (CWeapon* w : Weapons())
    if (gun == nullptr && w->Side == g_HLOLocalSide && w->MagazineSize() > 0) gun = w;
  ASSERT_NE(gun, nullptr) << "the local side carries a firearm";
  CVector3 target = gun->GetPosition();
  target.z += 500.0f;
  struct Case {
    std::uint32_t cheat;
    int expected;
  };
  // The weapon starts each case with one round and fires it. With a magazine of 30, for example,
  // it must then hold 30 with the word on and 0 with it off.
  for (const Case c : {Case{1, gun->MagazineSize()}, Case{0, 0}}) {
    SetCheatWordA(c.cheat);
    gun->quantity = 1;
    gun->FireAtPoint(target, nullptr);
    EXPECT_EQ(gun->quantity, c.expected) << "cheat word " << c.cheat;
  }
}

TEST_F(DeveloperUnitActions, ResurrectPeopleRaisesTheDeadAndLeavesTheLiving) {
  CHLOGrunt* dead = Player();
  // The cast gives null if object 101 is not a soldier, and the assertion below then stops the
  // test.
  CHLOGrunt* living = dynamic_cast<CHLOGrunt*>(Object(101));
  ASSERT_NE(dead, nullptr);
  ASSERT_NE(living, nullptr);
  Press("Kill the selected Grunt");
  ASSERT_LE(dead->health, 0.0f);
  // Lets the world run on with the soldier dead, so the key is tried on a settled death and not in
  // the same frame as the kill.
  RunFrames(5);
  living->health = 42.0f;
  Press("Resurrect people");
  EXPECT_EQ(dead->health, kResurrectedHealth);
  EXPECT_EQ(living->health, 42.0f);
  // A soldier whose health is a fraction below one counts as dead too.
  living->health = 0.5f;
  Press("Resurrect people");
  EXPECT_EQ(living->health, kResurrectedHealth);
}

// The kill key deals twice the soldier's health straight to it: the easy
// level's damage factor and body armour, which shrink an ordinary blow, do
// not leave the soldier standing.
TEST_F(DeveloperUnitActions, TheKillKeyKillsThePlayersSoldierOnEasyAndInBodyArmour) {
  CHLOGrunt* soldier = Player();
  ASSERT_NE(soldier, nullptr);
  ASSERT_GT(soldier->health, 0.0f);
  // The difficulty is global, so it is copied whole and put back before the checks, which keeps a
  // failure from leaking the easy level into other tests.
  const CDifficulty before = g_Difficulty;
  g_Difficulty.SetLevelStartFactors();
  g_Difficulty.SetLevel(0);
  soldier->bodyArmour = 150;
  Press("Kill the selected Grunt");
  g_Difficulty = before;
  EXPECT_LE(soldier->health, 0.0f);
  // Low health alone is not enough: the death must also be recorded on the soldier.
  EXPECT_EQ(soldier->killedFlag, 1u);
}

TEST_F(DeveloperUnitActions, TheSensesKeysFlipTheSchedulersThreeOverlayWords) {
  ASSERT_NE(g_HLOScheduler, nullptr);
  struct Case {
    const char* description;
    // A pointer to member lets one loop body check whichever word the row names.
    std::uint32_t HLOScheduler::*word;
  };
  const Case cases[] = {{"Toggle senses display", &HLOScheduler::debugViews},
                        {"Toggle enemy sense display", &HLOScheduler::debugOtherSides},
                        {"Toggle player sense display", &HLOScheduler::debugOwnSide}};
  for (const Case& c : cases) {
    const std::uint32_t before[3] = {g_HLOScheduler->debugViews, g_HLOScheduler->debugOtherSides,
                                     g_HLOScheduler->debugOwnSide};
    Press(c.description);
    // Expecting exactly 1 after the first press and 0 after the second also requires the words to
    // be off when the test begins.
    EXPECT_EQ(g_HLOScheduler->*c.word, 1u) << c.description;
    int changed = 0;
    const std::uint32_t after[3] = {g_HLOScheduler->debugViews, g_HLOScheduler->debugOtherSides,
                                    g_HLOScheduler->debugOwnSide};
    for (int i = 0; i < 3; ++i) changed += before[i] != after[i] ? 1 : 0;
    // Comparing all three words before and after catches a key that flips a neighbour's word along
    // with its own.
    EXPECT_EQ(changed, 1) << c.description << " changes its own word only";
    Press(c.description);
    EXPECT_EQ(g_HLOScheduler->*c.word, 0u) << c.description;
  }
}

TEST_F(DeveloperUnitActions, TheShadowKeysMoveTheSunAndWrapRoundMidnight) {
  CSky* sky = g_Environment != nullptr ? g_Environment->Sky : nullptr;
  ASSERT_NE(sky, nullptr);
  sky->SetTimeOfDay(12.0f);
  Press("shadows long", 10);
  // Ten presses add one hour, so a press is worth 0.1 hours; twenty the other way go from 13 to
  // 11. The tolerance absorbs the rounding of repeated float steps.
  EXPECT_NEAR(sky->GetTimeOfDay(), 13.0f, 1e-3f);
  Press("shadow short", 20);
  EXPECT_NEAR(sky->GetTimeOfDay(), 11.0f, 1e-3f);
  sky->SetTimeOfDay(0.05f);
  Press("shadow short");
  // 0.05 less 0.1 is -0.05, which wraps to 23.95 and does not stop at 0.
  EXPECT_NEAR(sky->GetTimeOfDay(), 23.95f, 1e-3f);
}

}  // namespace
