// Picking up in the units level: the reach of 160 units on the soldier's
// own ground, the nearest pick-up and the mission's veto of the take action
// (which the automatic pick-up does not ask), the items the level lays out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/screen_2d.h"
#include "shell/stats/stats_names.h"
#include "units/base/unit_events.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

std::vector<std::uint32_t> g_pickupEventsRaised;
std::uint32_t g_takeAnswer = 0;
void Answer(std::uint32_t code, std::uint32_t* block, int) {
  g_pickupEventsRaised.push_back(code);
  if (code == MEV_ITEM_MAY_TAKE) block[2] = g_takeAnswer;
}

class GruntPickUpTest : public UnitsLevelTest {
 protected:
  void TearDown() override {
    SetUnitEventHandler(nullptr);
    UnitsLevelTest::TearDown();
  }
  // What the tests of the text a pick-up shows use: an overlay of their own
  // in the HUD's place while they run, the squad leader, and the level's
  // pistol and another item.
  struct HudPickUp {
    explicit HudPickUp(GruntPickUpTest* test)
        : previous(g_Screen2D),
          soldier(test->Soldiers(0)[0]),
          pistol(AsWeapon(g_HLOManager->FindByIdSlow(201))),
          other(AsItem(g_HLOManager->FindByIdSlow(200))) {
      g_Screen2D = &overlay;
    }
    ~HudPickUp() { g_Screen2D = previous; }
    HudPickUp(const HudPickUp&) = delete;
    HudPickUp& operator=(const HudPickUp&) = delete;
    CScreen2D overlay;
    CScreen2D* previous;
    CHLOGrunt* soldier;
    CWeapon* pistol;
    CInventoryItem* other;
  };
  // Lays the item `distance` units east of the soldier, on the given ground.
  static void Lay(CInventoryItem* item, CHLOGrunt* soldier, float distance, CEnvInstance* ground) {
    CVector3 at = soldier->GetPosition();
    at.x += distance;
    item->Instance->SetPosition(at, false);
    item->SetGroundInstance(ground);
  }
};

TEST_F(GruntPickUpTest, TheLevelsItemsLieInTheWorldAndTheSoldiersHoldTheirGuns) {
  ASSERT_TRUE(loaded_);
  EXPECT_EQ(levelBoxes_, 0);
  for (int id : {200, 201, 202, 203}) {
    CInventoryItem* item = AsItem(g_HLOManager->FindByIdSlow(id));
    ASSERT_NE(item, nullptr) << id;
    EXPECT_EQ(item->holder, nullptr);
    ASSERT_NE(item->Instance, nullptr);
  }
  for (CHLOGrunt* s : Soldiers(1)) {
    ASSERT_NE(s->itemInHand, nullptr) << s->Id;
    EXPECT_TRUE(s->itemInHand->IsGun());
  }
}

TEST_F(GruntPickUpTest, ThePickUpReachesOneHundredAndSixtyUnitsOnTheSameGround) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* s = Soldiers(0)[0];
  auto* pistol = AsWeapon(g_HLOManager->FindByIdSlow(201));
  ASSERT_NE(pistol, nullptr);
  ASSERT_NE(s->GroundInstance, nullptr);
  const struct {
    float distance;
    bool sameGround;
    bool found;
  } cases[] = {{159.0f, true, true}, {161.0f, true, false}, {20.0f, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    Lay(pistol, s, c.distance, c.sameGround ? s->GroundInstance : pistol->Instance);
    EXPECT_EQ(s->FindNearestPickup(), c.found ? pistol : nullptr);
  }
}

// The soldier's ground is what he stands on after his own frame's move, not
// the ground he was on before: a soldier whose ground is another (as when
// he has walked off the ground he started on) takes the ground under him
// again, and then finds the item lying on it.
TEST_F(GruntPickUpTest, TheSoldiersOwnFrameGivesHimTheGroundHeStandsOn) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* s = Soldiers(0)[0];
  auto* pistol = AsWeapon(g_HLOManager->FindByIdSlow(201));
  ASSERT_NE(pistol, nullptr);
  CEnvInstance* const under = s->GroundInstance;
  ASSERT_NE(under, nullptr);
  Lay(pistol, s, 60.0f, under);
  s->SetGroundInstance(pistol->Instance);  // a ground he no longer stands on
  ASSERT_EQ(s->FindNearestPickup(), nullptr);
  RunFrames(3);
  EXPECT_EQ(s->GroundInstance, under);
  EXPECT_EQ(s->moveController.GroundInstance, under);
  EXPECT_EQ(s->FindNearestPickup(), pistol);
}

// The plate laid flat under a lying body is left there, solid: a soldier
// who then stands where the body lay stands on it, yet stays on the ground
// he was on (his visual under it, in its zone), and still finds the item
// lying on that ground.
TEST_F(GruntPickUpTest, ASoldierStandingWhereABodyLayKeepsHisGround) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* s = Soldiers(0)[0];
  CHLOGrunt* lying = Soldiers(0)[1];
  auto* pistol = AsWeapon(g_HLOManager->FindByIdSlow(201));
  ASSERT_NE(pistol, nullptr);
  CEnvInstance* const under = s->GroundInstance;
  ASSERT_NE(under, nullptr);
  CEnvInstance* const root = under->GetRoot();
  ASSERT_EQ(s->GroundRoot, root);
  Put(lying, 300.0f, 0.0f, 0.0f);
  Put(s, -300.0f, 0.0f, 0.0f);
  // A player's soldier lies down when told to (the AI would stand up again).
  CLocalPlayer* player = g_LocalPlayers.Add();
  ASSERT_NE(player, nullptr);
  struct Players {
    ~Players() { g_LocalPlayers.RemoveAll(); }
  } players;
  lying->player = player;
  player->Soldier = lying;
  ASSERT_EQ(lying->SetStance(STANCE_CRAWL, 0), 1);
  for (int frame = 0; frame < 300 && lying->GetMovementClass() != MCLASS_LYING; ++frame) RunFrames(1);
  ASSERT_EQ(lying->GetMovementClass(), MCLASS_LYING);
  RunFrames(10);
  // The body goes; the plate stays where it lay.
  const CVector3 spot = lying->GetPosition();
  lying->SetActive(0);
  lying->player = nullptr;
  Put(lying, 1500.0f, 0.0f, 0.0f);
  Put(s, spot.x, spot.z, 0.0f);
  Lay(pistol, s, 60.0f, under);
  RunFrames(3);
  EXPECT_EQ(s->GroundRoot, root);
  EXPECT_EQ(s->Instance->GetRoot(), root);
  EXPECT_EQ(s->FindNearestPickup(), pistol);
}

TEST_F(GruntPickUpTest, TheMissionsVetoStopsTheTakeActionButNotTheAutomaticPickUp) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* s = nullptr;
  for (CHLOGrunt* c : Soldiers(0))
    if (c->FindWeaponOfClass(WEAPON_PISTOL) != nullptr) s = c;
  ASSERT_NE(s, nullptr) << "a squad soldier carries a pistol";
  auto* pistol = AsWeapon(g_HLOManager->FindByIdSlow(201));
  ASSERT_NE(pistol, nullptr);
  Lay(pistol, s, 100.0f, s->GroundInstance);
  g_pickupEventsRaised.clear();
  SetUnitEventHandler(Answer);
  g_takeAnswer = 0;
  EXPECT_EQ(s->FindNearestPickup(), nullptr);
  ASSERT_EQ(g_pickupEventsRaised.size(), 1u);
  EXPECT_EQ(g_pickupEventsRaised[0], std::uint32_t{MEV_ITEM_MAY_TAKE});
  g_takeAnswer = 1;
  EXPECT_EQ(s->FindNearestPickup(), pistol);

  // The automatic pick-up takes it all the same: its rounds join the
  // soldier's own pistol, which stays the one held.
  CWeapon* own = s->FindWeaponOfClass(WEAPON_PISTOL);
  ASSERT_NE(own, nullptr);
  const int rounds = own->quantity;
  const int more = pistol->quantity;
  ASSERT_GT(more, 0);
  g_takeAnswer = 0;
  g_pickupEventsRaised.clear();
  s->PickUpAllInReach();
  EXPECT_EQ(own->quantity + own->looseRounds, rounds + more);
  EXPECT_EQ(pistol->quantity, 0);
  EXPECT_EQ(pistol->holder, nullptr) << "the emptied pistol stays in the world";
  EXPECT_NE(std::find(g_pickupEventsRaised.begin(), g_pickupEventsRaised.end(), std::uint32_t{MEV_ITEM_PICKED_UP}), g_pickupEventsRaised.end());
  EXPECT_STREQ(PickUpText(), "Pistol") << "no localised prefix in this world";
}

TEST_F(GruntPickUpTest, APlayersPickUpIsToldOnTheHud) {
  ASSERT_TRUE(loaded_);
  HudPickUp hud(this);
  CScreen2D& overlay = hud.overlay;
  CHLOGrunt* s = hud.soldier;
  auto* pistol = hud.pistol;
  auto* other = hud.other;
  ASSERT_TRUE(pistol && other && other != pistol);
  // A soldier no player controls picks up without a word.
  s->PickUpItem(other);
  EXPECT_FALSE(overlay.Message.On);
  g_LocalPlayers.Add();
  s->player = g_LocalPlayers.Get(0);
  s->PickUpItem(pistol);
  s->player = nullptr;
  g_LocalPlayers.RemoveAll();
  EXPECT_TRUE(overlay.Message.On);
  EXPECT_EQ(overlay.Message.Duration, 3000u);
  EXPECT_STREQ(overlay.Message.Text, PickUpText());
  EXPECT_NE(std::string(PickUpText()).find(pistol->StatsName()), std::string::npos);
}

// A soldier whose player has left him to the AI is not the player's to be
// told: his pick-up shows no text; taken back under control, the next one
// does.
TEST_F(GruntPickUpTest, APickUpIsNotToldForASoldierLeftToTheAi) {
  ASSERT_TRUE(loaded_);
  HudPickUp hud(this);
  CScreen2D& overlay = hud.overlay;
  CHLOGrunt* s = hud.soldier;
  auto* pistol = hud.pistol;
  auto* other = hud.other;
  ASSERT_TRUE(pistol && other && other != pistol);
  g_LocalPlayers.Add();
  s->player = g_LocalPlayers.Get(0);
  s->player->ControlMode = CONTROL_AI;
  ASSERT_EQ(s->Can(1), 0);
  s->PickUpItem(other);
  EXPECT_TRUE(other->holder == s || other->GetQuantity() == 0) << "taken all the same (or its rounds)";
  EXPECT_FALSE(overlay.Message.On);
  s->player->ControlMode = CONTROL_STEER;
  ASSERT_NE(s->Can(1), 0);
  s->PickUpItem(pistol);
  s->player = nullptr;
  g_LocalPlayers.RemoveAll();
  EXPECT_TRUE(overlay.Message.On);
  EXPECT_STREQ(overlay.Message.Text, PickUpText());
}

}  // namespace
