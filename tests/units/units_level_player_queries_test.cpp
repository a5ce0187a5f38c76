// The soldier queries the player control asks, on the units level: the
// soldier a medi-kit in hand may treat (closer than 400), the squad mate to
// give to or take from (closer than 200, single player, exchange switched
// on), the dead body to search, and the ammunition merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "control/players/local_player.h"
#include "net/mp_layer.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/environment/env_instance.h"

namespace {

class PlayerQueries : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    // The rifleman (a medi-kit and a rifle among his items) and the sniper.
    std::vector<CHLOGrunt*> squad = Soldiers(0);
    ASSERT_GE(squad.size(), 2u);
    std::sort(squad.begin(), squad.end(), [](CHLOGrunt* a, CHLOGrunt* b) { return a->Id < b->Id; });
    me_ = squad[0];
    mate_ = squad[1];
    ASSERT_EQ(me_->Id, 100);
    me_->player = &player_;
    player_.Soldier = me_;
    // Everyone else of the squad far away.
    for (std::size_t i = 2; i < squad.size(); ++i) Put(squad[i], 5000.0f + 300.0f * static_cast<float>(i));
  }
  void TearDown() override {
    if (me_ != nullptr) me_->player = nullptr;
    g_WeaponSwitchingEnabled = 1;
    MPSetTestRole(0);
    UnitsLevelTest::TearDown();
  }
  // Stands the soldier `distance` units east of mine.
  void Put(CHLOGrunt* s, float distance) {
    CVector3 at = me_->GetPosition();
    at.x += distance;
    s->Instance->SetPosition(at, false);
  }
  CLocalPlayer player_;
  CHLOGrunt* me_ = nullptr;
  CHLOGrunt* mate_ = nullptr;
};

TEST_F(PlayerQueries, AMediKitInHandReachesAWoundedMateCloserThanFourHundred) {
  CInventoryItem* kit = me_->GetMediKit();
  ASSERT_NE(kit, nullptr);
  mate_->health = mate_->GetMaxHealth() * 0.5f;
  struct Case {
    float distance;
    bool kitInHand, wounded, network;
    bool found;
  };
  const Case cases[] = {
      {399.0f, true, true, false, true},   {400.0f, true, true, false, false},
      {100.0f, false, true, false, false},  // the kit not in hand
      {100.0f, true, false, false, false},  // at full health
      {100.0f, true, true, true, false},    // a network game
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    Put(mate_, c.distance);
    me_->SelectItem(c.kitInHand ? kit : nullptr, true);
    mate_->health = c.wounded ? mate_->GetMaxHealth() * 0.5f : mate_->GetMaxHealth();
    MPSetTestRole(c.network ? 1 : 0);
    EXPECT_EQ(me_->FindHealTarget() == mate_, c.found);
    MPSetTestRole(0);
  }
}

TEST_F(PlayerQueries, TheExchangePartnerIsALivingMateCloserThanTwoHundred) {
  struct Case {
    float distance;
    bool alive, switchOn;
    bool found;
  };
  const Case cases[] = {
      {199.0f, true, true, true}, {201.0f, true, true, false}, {100.0f, false, true, false}, {100.0f, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    Put(mate_, c.distance);
    mate_->health = c.alive ? mate_->GetMaxHealth() : 0.0f;
    g_WeaponSwitchingEnabled = c.switchOn ? 1 : 0;
    EXPECT_EQ(me_->FindExchangePartner() == mate_, c.found);
  }
  // Nobody at all without a player.
  Put(mate_, 100.0f);
  mate_->health = mate_->GetMaxHealth();
  g_WeaponSwitchingEnabled = 1;
  me_->player = nullptr;
  EXPECT_EQ(me_->FindExchangePartner(), nullptr);
  me_->player = &player_;
}

TEST_F(PlayerQueries, ADeadBodyCloseByCanBeSearched) {
  Put(mate_, 150.0f);
  EXPECT_EQ(me_->FindBodyToSearch(), nullptr);
  mate_->health = 0.0f;
  EXPECT_EQ(me_->FindBodyToSearch(), mate_);
  Put(mate_, 250.0f);
  EXPECT_EQ(me_->FindBodyToSearch(), nullptr);
}

TEST_F(PlayerQueries, CarriedAmmunitionIsEmptiedIntoItsWeapon) {
  // The guards carry a rifle and two rifle clips: the clips are already in
  // the rifle, so give one back by hand as a loose item.
  CWeapon* rifle = me_->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
  ASSERT_NE(rifle, nullptr);
  CInventoryItem* clip = SpawnWorldItem(FindStats("RifleAmmo", STATS_AMMO), me_->Side);
  ASSERT_NE(clip, nullptr);
  int slot = -1;
  for (int i = 0; i < 25 && slot < 0; ++i)
    if (me_->inventory[i] == nullptr) slot = i;
  ASSERT_GE(slot, 0);
  me_->inventory[slot] = clip;
  clip->holder = me_;
  const int before = rifle->quantity;
  me_->MergeAllAmmo();
  EXPECT_EQ(me_->inventory[slot], nullptr);
  EXPECT_EQ(clip->holder, nullptr);
  EXPECT_EQ(rifle->quantity, before + rifle->MagazineSize() * clip->ItemRecord()->roundsPerPack);
  EXPECT_FALSE(me_->HasItemWithId(clip->Id));
  EXPECT_TRUE(me_->HasItemWithId(rifle->Id));
}

}  // namespace
