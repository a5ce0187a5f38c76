// The soldier's inventory without a world: the starting items of the
// soldier kinds, merging, pooling, refusals, the full inventory, removing
// one of a stack, the hand, and the drop refused by the mission.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/stats/item_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "units/base/unit_events.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"
#include "shell/mission/mission.h"
#include "shell/program/shell_state.h"

namespace {

class GruntInventoryTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
  }
  CInventoryItem* Spawn(const char* name, int statsKind) {
    return SpawnWorldItem(FindStats(name, static_cast<std::uint32_t>(statsKind)), 0);
  }
  bool Said(const std::string& text) const {
    for (const std::string& b : boxes_)
      if (b.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(GruntInventoryTest, ASoldierIsMadeWithItsKindsItemsAndItsGunInHand) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(s, nullptr);
  // The bare hands first, then Rifle, Pistol, Grenade x2, C4 x2, Detonator,
  // Medikit: seven items.
  EXPECT_EQ(s->InventoryCount(), 7);
  ASSERT_NE(s->inventory[0], nullptr);
  EXPECT_EQ(s->inventory[0]->WeaponClassOf(), WEAPON_FIST);
  EXPECT_EQ(s->FindWeaponOfClass(WEAPON_FIST), s->inventory[0]);
  EXPECT_EQ(s->inventory[0]->holder, s);
  CWeapon* rifle = s->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
  ASSERT_NE(rifle, nullptr);
  EXPECT_EQ(s->itemInHand, rifle);
  EXPECT_EQ(s->animSet, ANIMSET_RIFLE);
  EXPECT_EQ(rifle->quantity, 30) << "one magazine";
  EXPECT_EQ(rifle->holder, s);
  EXPECT_FALSE(rifle->Flags & HLOF_ACTIVE) << "carried items leave the world";
  EXPECT_EQ(s->FindWeaponOfClass(WEAPON_GRENADE)->quantity, 2);
  EXPECT_EQ(s->FindWeaponOfClass(WEAPON_C4_CHARGE)->quantity, 2);
  ASSERT_NE(s->GetMediKit(), nullptr);
  EXPECT_EQ(s->GetMediKit()->GetQuantity(), static_cast<int>(s->medicalUnits));
  EXPECT_GT(s->medicalUnits, 0u);
  EXPECT_EQ(s->FindItemById(rifle->Id), rifle);
  EXPECT_EQ(s->FindItemById(-5), nullptr);
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

// The level record's own items: each link names a record by name and stats
// kind with a count; the first is taken in hand when the record's first name
// is given and the hand is still empty; a link naming nothing is left out with
// a message and the rest still arrive.  While a level loads they wait with the
// kind's items.
TEST_F(GruntInventoryTest, TheHandsAnimationSetFollowsTheClassOfTheWeaponTakenInHand) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(s, nullptr);
  CWeapon* gun = s->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
  ASSERT_NE(gun, nullptr);
  auto* record = static_cast<WeaponStats*>(FindStats("Rifle", STATS_WEAPON));
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(gun->WeaponRecord(), record);
  const std::uint32_t ownClass = record->WeaponClass;
  struct Case {
    std::uint32_t weaponClass;
    int set;
  };
  const Case cases[] = {
      {WEAPON_ASSAULT_RIFLE, ANIMSET_RIFLE},   {WEAPON_SUB_MACHINE_GUN, ANIMSET_RIFLE},
      {WEAPON_SNIPER_RIFLE, ANIMSET_RIFLE},    {WEAPON_PISTOL, ANIMSET_PISTOL},
      {WEAPON_MACHINE_GUN, ANIMSET_RIFLE},     {WEAPON_ANTI_TANK, ANIMSET_ANTI_TANK},
      {WEAPON_C4_CHARGE, ANIMSET_PISTOL},      {WEAPON_GRENADE, ANIMSET_PISTOL},
      {WEAPON_GRENADE_LAUNCHER, ANIMSET_RIFLE}, {WEAPON_COMBAT_KNIFE, ANIMSET_PISTOL},
      {WEAPON_SHOTGUN, ANIMSET_PISTOL},        {WEAPON_SMOKE_GRENADE, ANIMSET_RIFLE},
      {WEAPON_GRENADE_LAUNCH_RIFLE, ANIMSET_RIFLE}, {WEAPON_FLASH_GRENADE, ANIMSET_PISTOL},
      {WEAPON_FIST, ANIMSET_PISTOL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weaponClass);
    record->WeaponClass = c.weaponClass;
    s->SelectItem(nullptr, true);
    EXPECT_EQ(s->animSet, ANIMSET_PISTOL) << "an empty hand";
    s->SelectItem(gun, true);
    EXPECT_EQ(s->animSet, c.set);
  }
  record->WeaponClass = ownClass;
  s->SelectItem(s->GetMediKit(), true);
  EXPECT_EQ(s->animSet, ANIMSET_PISTOL) << "an item that is not a weapon";
}

// An item the level's record links to its soldier: the stats record's name,
// its kind and how many.
struct Link {
  const char* name;
  int kind;
  int count;
};

void AddLinks(HLOSpawnRecord& r, const std::vector<Link>& links) {
  for (const Link& l : links) {
    HLOStatsLink link{};
    std::snprintf(link.name, sizeof link.name, "%s", l.name);
    link.values[0] = l.kind;
    link.values[1] = l.count;
    r.statsLinks.push_back(link);
  }
}

TEST_F(GruntInventoryTest, TheLevelRecordsOwnItemsAreCarriedAndTheFirstNamedIsTakenInHand) {
  struct Case {
    const char* what;
    const char* soldier;
    std::vector<Link> links;
    bool deferred;
    int items;              // carried afterwards
    const char* inHand;     // the record in hand (null: empty hand)
    const char* said;       // a message naming this (null: none)
  };
  const Case cases[] = {
      {"a bare kind takes the level's rifle in hand", "Prisoner", {{"Sniper", STATS_WEAPON, 1}}, false, 2, "Sniper",
       nullptr},
      {"over the kind's own items, the first named link is in hand", "SquadRifleman",
       {{"Sniper", STATS_WEAPON, 1}, {"CellKey", STATS_KEY, 1}}, false, 9, "Sniper", nullptr},
      {"an empty first name leaves the hand to the kind's gun", "SquadRifleman",
       {{"", 0, 0}, {"Sniper", STATS_WEAPON, 1}}, false, 8, "Rifle", nullptr},
      {"a name no table holds is left out, the next in hand", "Prisoner",
       {{"NoSuchThing", STATS_WEAPON, 1}, {"Knife", STATS_WEAPON, 1}}, false, 2, "Knife", "NoSuchThing"},
      {"a name under the wrong stats kind finds nothing", "Prisoner", {{"Sniper", STATS_KEY, 1}}, false, 1, "Fist",
       "Sniper"},
      {"a kind outside the tables finds nothing", "Prisoner", {{"Sniper", 99, 1}, {"Medikit", -3, 1}}, false, 1,
       "Fist", "Medikit"},
      {"while a level loads the items wait with the kind's", "SquadRifleman", {{"Sniper", STATS_WEAPON, 1}}, true, 8,
       "Sniper", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    HLOSpawnRecord r = SoldierRecord(c.soldier, 0);
    AddLinks(r, c.links);
    SetStartingItemsDeferred(c.deferred);
    auto* s = static_cast<CHLOGrunt*>(manager_->CreateObject(r));
    ASSERT_NE(s, nullptr);
    if (c.deferred) {
      EXPECT_EQ(s->InventoryCount(), 0) << "nothing before the level is in place";
      GiveOwedStartingItems();
    }
    EXPECT_EQ(s->InventoryCount(), c.items);
    if (c.inHand == nullptr) {
      EXPECT_EQ(s->itemInHand, nullptr);
    } else {
      ASSERT_NE(s->itemInHand, nullptr);
      EXPECT_STREQ(s->itemInHand->StatsName(), c.inHand);
      EXPECT_EQ(s->itemInHand->holder, s);
    }
    if (c.said == nullptr) {
      EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    } else {
      EXPECT_TRUE(Said(c.said)) << boxes_.size();
    }
    GiveOwedStartingItems();  // nothing more is owed: the links were given once
    EXPECT_EQ(s->InventoryCount(), c.items);
  }
}

// With nothing taken in hand by the level's record, the soldier holds the
// first item he carries, whatever its kind, passing over his bare hands, an
// empty medi-kit and a spent grenade.
TEST_F(GruntInventoryTest, WithNothingNamedTheFirstUsableItemCarriedIsTakenInHand) {
  struct Case {
    const char* what;
    std::vector<Link> links;  // after an empty first name, so none is named for the hand
    const char* inHand;
  };
  const Case cases[] = {
      {"a knife ahead of a rifle", {{"Knife", STATS_WEAPON, 1}, {"Sniper", STATS_WEAPON, 1}}, "Knife"},
      {"a kit with packs ahead of a rifle", {{"Medikit", STATS_MEDI_KIT, 1}, {"Sniper", STATS_WEAPON, 1}}, "Medikit"},
      {"an empty kit is passed over", {{"Medikit", STATS_MEDI_KIT, 0}, {"Sniper", STATS_WEAPON, 1}}, "Sniper"},
      {"grenades ahead of a rifle", {{"Grenade", STATS_WEAPON, 2}, {"Sniper", STATS_WEAPON, 1}}, "Grenade"},
      {"nothing but the bare hands", {}, "Fist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HLOSpawnRecord r = SoldierRecord("Prisoner", 0);
    r.statsLinks.push_back(HLOStatsLink{});
    AddLinks(r, c.links);
    auto* s = static_cast<CHLOGrunt*>(manager_->CreateObject(r));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->itemInHand, nullptr);
    EXPECT_STREQ(s->itemInHand->StatsName(), c.inHand);
    EXPECT_EQ(s->itemInHand->holder, s);
  }
}

// In the missions whose squad comes from their own level the squad's
// soldiers are made empty-handed (the mission gives them what they carry);
// started by name they have their kit but still no bare hands.  Other
// sides and other missions are made as always.
TEST_F(GruntInventoryTest, TheSquadOfAMissionThatBringsItsOwnIsMadeWithoutItsKit) {
  struct Case {
    const char* what;
    int mission, side;
    bool byName;
    int items;  // carried: 7 the bare hands and the kit, 6 the kit alone
    bool fist;
  };
  const Case cases[] = {
      {"mission 12's squad", 12, 0, false, 0, false},
      {"mission 5's squad", 5, 0, false, 0, false},
      {"mission 14's squad started by name", 14, 0, true, 6, false},
      {"mission 12's guards", 12, 1, false, 7, true},
      {"mission 1's squad", 1, 0, false, 7, true},
  };
  const std::uint32_t byNameBefore = DirectStart;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_Mission->MissionId = c.mission;
    DirectStart = c.byName ? 1 : 0;
    HLOSpawnRecord r = SoldierRecord("SquadRifleman", c.side);
    auto* s = static_cast<CHLOGrunt*>(manager_->CreateObject(r));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->InventoryCount(), c.items);
    EXPECT_EQ(s->FindWeaponOfClass(WEAPON_FIST) != nullptr, c.fist);
    if (c.items == 0) EXPECT_EQ(s->itemInHand, nullptr);
    else EXPECT_NE(s->itemInHand, nullptr);
  }
  DirectStart = byNameBefore;
  g_Mission->MissionId = -1;
}

TEST_F(GruntInventoryTest, AddingMergesPoolsRefusesAndFillsAsTheRulesSay) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(s, nullptr);
  CWeapon* rifle = s->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
  ASSERT_NE(rifle, nullptr);

  // Ammunition goes into its weapon: two magazines.
  CInventoryItem* ammo = Spawn("RifleAmmo", STATS_AMMO);
  ASSERT_NE(ammo, nullptr);
  EXPECT_EQ(s->AddItem(ammo, 0, 0), rifle);
  EXPECT_EQ(rifle->quantity, 90);
  EXPECT_EQ(ammo->holder, nullptr);
  EXPECT_FALSE(ammo->Flags & HLOF_ACTIVE) << "used up";

  // A second rifle's rounds join the first; the emptied one stays in the world.
  CInventoryItem* second = Spawn("Rifle", STATS_WEAPON);
  ASSERT_NE(second, nullptr);
  second->SetActive(1);
  EXPECT_EQ(s->AddItem(second, 0, 0), rifle);
  EXPECT_EQ(rifle->quantity, 120);
  EXPECT_EQ(second->quantity, 0);
  EXPECT_TRUE(second->Flags & HLOF_ACTIVE) << "single player: the emptied weapon stays";
  EXPECT_EQ(s->AddItem(second, 0, 0), nullptr) << "an empty duplicate is not added";

  // The starting inventory reports a duplicate.
  boxes_.clear();
  EXPECT_EQ(s->CreateInventoryItem(FindStats("Rifle", STATS_WEAPON), 1), rifle);
  EXPECT_TRUE(Said("Duplicate weapon - Rifle for Grunt ID - " + std::to_string(s->Id))) << boxes_.size();

  // Medi-kits pool.
  CInventoryItem* held = s->GetMediKit();
  const int units = held->GetQuantity();
  CInventoryItem* kit = Spawn("Medikit", STATS_MEDI_KIT);
  const int more = kit->GetQuantity();
  ASSERT_GT(more, 0);
  EXPECT_EQ(s->AddItem(kit, 0, 0), held);
  EXPECT_EQ(held->GetQuantity(), units + more);
  EXPECT_EQ(static_cast<int>(s->medicalUnits), units + more);
  EXPECT_EQ(kit->GetQuantity(), 0);

  // 25 slots: the 26th item is refused.
  const int before = s->InventoryCount();
  int added = 0;
  for (int i = before; i < 25; ++i) added += s->AddItem(Spawn("CellKey", STATS_KEY), 0, 0) != nullptr;
  EXPECT_EQ(added, 25 - before);
  CInventoryItem* last = Spawn("CellKey", STATS_KEY);
  EXPECT_EQ(s->AddItem(last, 0, 0), nullptr);
  EXPECT_EQ(last->holder, nullptr);
  EXPECT_EQ(s->InventoryCount(), 25);
  EXPECT_EQ(s->AddItem(nullptr, 0, 0), nullptr);
}

// A starting medi-kit holds its count of packs: a new kit starts empty and
// takes count x the record's pack; a second one made adds its packs to the
// kit held.
TEST_F(GruntInventoryTest, StartingMediKitsHoldTheirCountOfPacks) {
  const auto* record = static_cast<const InventoryStats*>(FindStats("Medikit", STATS_MEDI_KIT));
  ASSERT_NE(record, nullptr);
  const int pack = record->roundsPerPack;
  ASSERT_GT(pack, 0);
  struct Case {
    const char* what;
    std::vector<int> counts;  // one level link of the medi-kit per count
    int units;                // medi-kit units afterwards
  };
  const Case cases[] = {
      {"one pack", {1}, pack},
      {"a count of three", {3}, 3 * pack},
      {"two links pool into one kit", {2, 1}, 3 * pack},
      {"a count of 0 leaves the new kit empty", {0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HLOSpawnRecord r = SoldierRecord("Prisoner", 0);
    for (int count : c.counts) {
      HLOStatsLink link{};
      std::snprintf(link.name, sizeof link.name, "%s", "Medikit");
      link.values[0] = STATS_MEDI_KIT;
      link.values[1] = count;
      r.statsLinks.push_back(link);
    }
    auto* s = static_cast<CHLOGrunt*>(manager_->CreateObject(r));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->InventoryCount(), 2) << "the bare hands and one kit";
    ASSERT_NE(s->GetMediKit(), nullptr);
    EXPECT_EQ(static_cast<int>(s->medicalUnits), c.units);
    EXPECT_EQ(s->GetMediKit()->GetQuantity(), c.units);
  }
}

TEST_F(GruntInventoryTest, AmmunitionCarriedBeforeItsWeaponIsEmptiedIntoIt) {
  CHLOGrunt* s = MakeSoldier("SquadEngineer", 0);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->FindWeaponOfClass(WEAPON_SNIPER_RIFLE), nullptr);
  CInventoryItem* ammo = Spawn("SniperAmmo", STATS_AMMO);
  EXPECT_EQ(s->AddItem(ammo, 0, 0), ammo) << "no weapon for it yet: carried";
  CInventoryItem* sniper = Spawn("Sniper", STATS_WEAPON);
  auto* w = AsWeapon(sniper);
  ASSERT_NE(w, nullptr);
  const int before = w->quantity;
  EXPECT_EQ(s->AddItem(sniper, 0, 0), sniper);
  EXPECT_EQ(w->quantity, before + 2 * w->MagazineSize());
  EXPECT_EQ(s->FindAmmoForWeapon(w), nullptr) << "the ammunition is gone from the inventory";
}

TEST_F(GruntInventoryTest, RemovingOneOfAStackOfChargesLeavesTheRestCarried) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  CWeapon* c4 = s->FindWeaponOfClass(WEAPON_C4_CHARGE);
  ASSERT_NE(c4, nullptr);
  c4->quantity = 3;
  s->SelectItem(c4, true);
  const int count = s->InventoryCount();
  EXPECT_EQ(s->RemoveItem(c4, true, true), 1);
  EXPECT_EQ(c4->quantity, 1);
  EXPECT_EQ(c4->holder, nullptr);
  EXPECT_TRUE(c4->Flags & HLOF_ACTIVE) << "put back into the world";
  CWeapon* rest = s->FindWeaponOfClass(WEAPON_C4_CHARGE);
  ASSERT_NE(rest, nullptr) << "the other two stay carried";
  EXPECT_EQ(rest->quantity, 2);
  EXPECT_EQ(s->InventoryCount(), count);
  EXPECT_EQ(s->itemInHand, rest) << "the charge in hand is the rest";

  // Medi-kits and grenades never leave this way; an item not carried neither.
  EXPECT_EQ(s->RemoveItem(s->GetMediKit(), false, true), 0);
  EXPECT_EQ(s->RemoveItem(s->FindWeaponOfClass(WEAPON_GRENADE), false, true), 0);
  EXPECT_EQ(s->RemoveItem(c4, false, true), 0);
}

TEST_F(GruntInventoryTest, TheMissionMayRefuseADropAndIsToldOfOne) {
  RecordEvents();
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  CWeapon* pistol = s->FindWeaponOfClass(WEAPON_PISTOL);
  ASSERT_NE(pistol, nullptr);
  answers_ = {{MEV_ITEM_MAY_DROP, 0}};
  EXPECT_EQ(s->DropItem(pistol, 0), 0);
  EXPECT_EQ(pistol->holder, s);
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.back().code, std::uint32_t{MEV_ITEM_MAY_DROP});
  EXPECT_EQ(events_.back().words[0], static_cast<std::uint32_t>(s->Id));
  EXPECT_EQ(events_.back().words[1], static_cast<std::uint32_t>(pistol->Id));
  // Allowed: with no ground to fly over it lies at the soldier's feet.
  answers_ = {{MEV_ITEM_MAY_DROP, 1}};
  events_.clear();
  EXPECT_EQ(s->DropItem(pistol, 0), 1);
  EXPECT_EQ(pistol->holder, nullptr);
  EXPECT_EQ(s->FindWeaponOfClass(WEAPON_PISTOL), nullptr);
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[1].code, std::uint32_t{MEV_ITEM_DROPPED});
  // A placed drop is not asked; a fist, a grenade or nothing is never dropped.
  events_.clear();
  EXPECT_EQ(s->DropItem(nullptr, 1), 0);
  EXPECT_EQ(s->DropItem(s->FindWeaponOfClass(WEAPON_GRENADE), 1), 0);
  EXPECT_TRUE(events_.empty());
}

}  // namespace

// The level's end frees the objects side by side: a soldier moved to a later
// side than its items (a script's side change) outlives them, and its own
// end must not reach into them.  Freed here in that order, under the
// address checker.
TEST_F(GruntInventoryTest, ASoldierFreedAfterTheItemsItCarriesDoesNotTouchThem) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->InventoryCount(), 7);
  CInventoryItem* rifle = s->itemInHand;
  ASSERT_NE(rifle, nullptr);
  manager_->ChangeSide(s, 3);
  manager_->DeleteObject(rifle);
  EXPECT_EQ(s->itemInHand, nullptr);
  EXPECT_EQ(s->InventoryCount(), 6);
  manager_->ClearAll();  // side 0's items, then the soldier on side 3
}
