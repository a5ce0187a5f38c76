// The units' answers to the mission record over real soldiers: a soldier's
// slot state read and given to a fresh soldier of the same kind, the
// statistics, award and promotion words, an entry naming no item, and the
// squad carried by the mission record from a won mission to the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "menus/screens/screen_manager.h"
#include "platform/win32/debug_output.h"
#include "shell/mission/mission.h"
#include "shell/mission/mission_units.h"
#include "shell/stats/character_stats.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "units/base/unit.h"
#include "units/base/unit_mission_access.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/squad_snapshot.h"
#include "units/units_test_world.h"
#include "world/objects/chlo_manager.h"

namespace {

// Filled by CaptureDebug and searched by Traced. It outlives a single test, so SetUp empties it;
// otherwise a line from an earlier test could satisfy a later one.
std::vector<std::string> g_debug;
// Copies the text into a string, so the captured line does not depend on the caller's buffer. The
// context pointer is unused, as SetUp registers the hook with nullptr.
void CaptureDebug(const char* text, void*) { g_debug.push_back(text); }

class UnitMissionAccessTest : public UnitsTestWorld {
 protected:
  // The base world comes first because the rest builds on it. A failed ASSERT returns from SetUp
  // at once, leaving the later steps undone. The hook goes in last, after the lines are cleared,
  // so messages from loading the stats and rules are not captured.
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
    InstallUnitMissionAccess();
    g_debug.clear();
    SetDebugOutputHook(CaptureDebug, nullptr);
  }
  // Undoes SetUp in reverse: the hook and the mission access are taken out while the world still
  // stands, so neither is in place when the base class tears it down.
  void TearDown() override {
    SetDebugOutputHook(nullptr, nullptr);
    SetMissionUnitAccess(nullptr);
    UnitsTestWorld::TearDown();
  }
  // Makes a soldier of side 0 with a chosen object id, which matters because the mission record
  // finds a soldier's slot again by that id. The cast is unchecked, so kind must name a soldier; a
  // null from CreateObject stays null for the caller to assert on.
  CHLOGrunt* Soldier(std::int32_t id, const char* kind = "SquadRifleman") {
    HLOSpawnRecord r = SoldierRecord(kind, 0);
    r.id = id;
    return static_cast<CHLOGrunt*>(manager_->CreateObject(r));
  }
  static bool Traced(const std::string& text) {
    for (const std::string& line : g_debug)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // Any skin record of the loaded tables other than the one given.
  static const CharSkinStats* AnotherSkin(const CharSkinStats* not_this) {
    // Records are compared by address, not by content, and the first one that differs is returned.
    // The result is null only if the tables hold no other record, so callers assert on it.
    for (int n = 0; n < kNationalityCount; ++n)
      for (int r = 0; r < kSoldierRoleCount; ++r) {
        const StatsTable<CharSkinStats>& t = CharSkinTable(n, r);
        for (int i = 0; i < t.Count; ++i)
          if (&t.Records[i] != not_this) return &t.Records[i];
      }
    return nullptr;
  }
  // The non-empty inventory entries, in order.
  static std::vector<CInventoryItem*> Carried(CHLOGrunt* s) {
    // Empty slots are squeezed out, so positions in the result are not inventory slot numbers.
    // Comparing two such lists checks the order of the items, not the slots they lie in.
    std::vector<CInventoryItem*> out;
    for (int i = 0; i < kStatsItemSlots; ++i)
      if (s->inventory[i] != nullptr) out.push_back(s->inventory[i]);
    return out;
  }
  // What the fresh soldier carries equals what the source carried, item by
  // item: record, quantity, mode and a weapon's ammunition words.
  static void ExpectSameItems(CHLOGrunt* source, CHLOGrunt* fresh) {
    const std::vector<CInventoryItem*> a = Carried(source), b = Carried(fresh);
    // The loop below indexes both lists with one counter, so their sizes must agree. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      SCOPED_TRACE(a[i]->StatsName());
      EXPECT_NE(a[i], b[i]) << "a new object";
      EXPECT_EQ(b[i]->holder, fresh);
      EXPECT_EQ(b[i]->StatsNameHash, a[i]->StatsNameHash);
      EXPECT_EQ(b[i]->GetQuantity(), a[i]->GetQuantity());
      EXPECT_EQ(b[i]->fireMode, a[i]->fireMode);
      const CWeapon* wa = AsWeapon(a[i]);
      const CWeapon* wb = AsWeapon(b[i]);
      // Both items must be weapons or neither, since the early continue looks only at wa and the
      // lines after it dereference wb as well.
      ASSERT_EQ(wa == nullptr, wb == nullptr);
      if (wa == nullptr) continue;
      EXPECT_EQ(wb->altQuantity, wa->altQuantity);
      EXPECT_EQ(wb->spent, wa->spent);
      EXPECT_EQ(wb->looseRounds, wa->looseRounds);
      EXPECT_EQ(wb->altSpent, wa->altSpent);
      EXPECT_EQ(wb->altLoose, wa->altLoose);
      EXPECT_EQ(wb->tracerCount, wa->tracerCount);
    }
    // The two soldiers hold different objects, so the items in hand are matched by their stats
    // hash. The holder check shows that the item belongs to the fresh soldier and is not the
    // source's own.
    if (source->itemInHand == nullptr) {
      EXPECT_EQ(fresh->itemInHand, nullptr);
    } else {
      ASSERT_NE(fresh->itemInHand, nullptr);
      EXPECT_EQ(fresh->itemInHand->StatsNameHash, source->itemInHand->StatsNameHash);
      EXPECT_EQ(fresh->itemInHand->holder, fresh);
    }
  }
};

// One case of the slot state test: change alters the source soldier before his state is read, and
// withHealth is passed to ApplySlotState and decides which health the fresh soldier must end with.
struct RoundTrip {
  const char* name;
  bool withHealth;
  std::function<void(CHLOGrunt*)> change;
};

TEST_F(UnitMissionAccessTest, ASoldiersSlotStateGivesAFreshSoldierHisRankSkillsHealthAndItems) {
  const RoundTrip cases[] = {
      {"as made", false, [](CHLOGrunt*) {}},
      {"wounded, health given", true, [](CHLOGrunt* s) { s->health = 37.5f; }},
      {"wounded, health not given", false, [](CHLOGrunt* s) { s->health = 12.0f; }},
      {"career and a fired rifle",
       true,
       [](CHLOGrunt* s) {
         s->rank = 5;
         s->SetSkillLevel(0, 3);
         s->SetSkillLevel(4, 1);
         s->SetSkillLevel(10, 4);
         CWeapon* rifle = s->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
         // The rifle's seven numbers 17, 13, 4, 2, 1, 3 and 6 all differ, so two words swapped on
         // the way through the slot would show up in ExpectSameItems.
         rifle->quantity = 17;
         rifle->spent = 13;
         rifle->looseRounds = 4;
         rifle->altQuantity = 2;
         rifle->altSpent = 1;
         rifle->altLoose = 3;
         rifle->tracerCount = 6;
         rifle->SetFireMode(FM_AUTOMATIC, false);
         s->GetMediKit()->SetQuantity(3);
         s->FindWeaponOfClass(WEAPON_GRENADE)->quantity = 1;
       }},
      {"pistol in hand, rifle dropped",
       false,
       [](CHLOGrunt* s) {
         CWeapon* rifle = s->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
         // An ASSERT inside the lambda returns from the lambda only, so after a failure the case
         // still runs on with the rifle in place.
         ASSERT_EQ(s->RemoveItem(rifle, true, true), 1);
         s->SelectItem(s->FindWeaponOfClass(WEAPON_PISTOL), true);
       }},
      {"nothing in hand", false, [](CHLOGrunt* s) { s->SelectItem(nullptr, true); }},
  };
  CMissionUnitAccess& units = MissionUnits();
  // Each case takes two new ids, 10 and 11 for the first up to 20 and 21 for the sixth. The
  // soldiers of earlier cases stay in the world, so ids must not repeat.
  std::int32_t id = 10;
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    CHLOGrunt* source = Soldier(id++);
    CHLOGrunt* fresh = Soldier(id++);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(fresh, nullptr);
    c.change(source);
    // Taken before the slot is applied, as this is the value that must survive when health is not
    // given.
    const float freshHealth = fresh->health;
    MissionSquadSlot slot;
    units.ReadSlotState(source, &slot);
    // The slot receives the health in every case; whether it reaches the fresh soldier is decided
    // only by the last argument of ApplySlotState.
    EXPECT_EQ(slot.health, source->health);
    units.ApplySlotState(fresh, slot, c.withHealth);
    EXPECT_EQ(fresh->rank, source->rank);
    for (int i = 0; i < kSquadSkills; ++i) EXPECT_EQ(fresh->skillLevels[i], source->skillLevels[i]) << "skill " << i;
    EXPECT_EQ(fresh->health, c.withHealth ? source->health : freshHealth);
    ExpectSameItems(source, fresh);
  }
  // The stream after the check is evaluated only on failure, when there is at least one box, so
  // front() is not called on an empty list.
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(UnitMissionAccessTest, TheCareerWordsAndTheSkinTravelAndAZeroWordLeavesTheSoldiersOwn) {
  CMissionUnitAccess& units = MissionUnits();
  CHLOGrunt* source = Soldier(20);
  CHLOGrunt* fresh = Soldier(21);
  // Chosen to differ from the fresh soldier's own skin; with the same skin the check after
  // ApplySlotState would pass even if nothing had been applied.
  const CharSkinStats* skin = AnotherSkin(fresh->characterSkin);
  ASSERT_NE(skin, nullptr) << "the stats have skins";
  source->SetCharacterSkin(skin);
  // The experience points travel in valueA and the medal bits in valueC. 0x15 sets bits 0, 2 and
  // 4, so a copy of just one bit would be noticed.
  source->experienceValue = 4321;
  source->medals[0] = 0x15;
  MissionSquadSlot slot;
  units.ReadSlotState(source, &slot);
  EXPECT_EQ(slot.skin, skin->Hash);
  EXPECT_EQ(slot.valueA, 4321u);
  EXPECT_EQ(slot.valueC, 0x15u);
  units.ApplySlotState(fresh, slot, false);
  EXPECT_EQ(fresh->characterSkin, skin);
  EXPECT_EQ(fresh->experienceValue, 4321);
  // The slot carries only points, so the level is expected to be derived again from the 4321
  // points.
  EXPECT_EQ(fresh->experienceLevel, ExperienceLevelFromPoints(4321.0f));
  EXPECT_EQ(fresh->medals[0], 0x15u);
  // The record clears the extra words once they were given; a retried
  // mission gives the slot again and the soldier keeps what he had.
  slot.valueA = slot.valueC = 0;
  units.ApplySlotState(fresh, slot, false);
  EXPECT_EQ(fresh->experienceValue, 4321);
  EXPECT_EQ(fresh->medals[0], 0x15u);
  // A skin hash no table holds: said, and the soldier keeps his skin.
  slot.skin = 0x5EED5EEDu;
  units.ApplySlotState(fresh, slot, false);
  EXPECT_EQ(fresh->characterSkin, skin);
  EXPECT_TRUE(Traced("0x5EED5EED"));
}

TEST_F(UnitMissionAccessTest, AnEntryNamingNoItemIsLeftOutWithAMessageAndTheRestArrive) {
  CMissionUnitAccess& units = MissionUnits();
  CHLOGrunt* source = Soldier(30);
  CHLOGrunt* fresh = Soldier(31);
  // Puts the selected item behind the first entry. With the first entry selected, spoiling its
  // hash below would remove the item in hand as well.
  source->SelectItem(source->FindWeaponOfClass(WEAPON_PISTOL), true);
  MissionSquadSlot slot;
  units.ReadSlotState(source, &slot);
  ASSERT_GE(slot.selectedItem, 1);
  // The first entry names nothing the stats know; the selected one follows it.
  const std::uint32_t lostHash = slot.inventory[0].nameHash;
  slot.inventory[0].nameHash = 0xDEADBEEFu;
  units.ApplySlotState(fresh, slot, false);
  EXPECT_TRUE(Traced("0xDEADBEEF")) << "the skipped entry is named";
  std::vector<CInventoryItem*> a = Carried(source), b = Carried(fresh);
  // Exactly one item is missing, the one from the spoiled first entry, so the fresh soldier's item
  // i matches the source's item i + 1. The selected index still counts slot entries: a selected
  // entry 1 is now the first item carried.
  ASSERT_EQ(b.size() + 1, a.size());
  for (std::size_t i = 0; i < b.size(); ++i) {
    EXPECT_EQ(b[i]->StatsNameHash, a[i + 1]->StatsNameHash);
    EXPECT_EQ(b[i]->GetQuantity(), a[i + 1]->GetQuantity());
  }
  for (CInventoryItem* item : b) EXPECT_NE(item->StatsNameHash, lostHash) << "the fresh soldier's own items went";
  ASSERT_NE(fresh->itemInHand, nullptr);
  EXPECT_EQ(fresh->itemInHand, fresh->FindWeaponOfClass(WEAPON_PISTOL));
  EXPECT_EQ(fresh->rank, source->rank);
}

// A slot read from a damaged saved game: counts past the signed range are
// not taken as negative, a rank outside 1-12 is none, skills stop at 4.
TEST_F(UnitMissionAccessTest, DamagedSlotWordsGiveNoNegativeCountsNorAnUnknownRank) {
  CMissionUnitAccess& units = MissionUnits();
  CHLOGrunt* source = Soldier(60);
  CHLOGrunt* fresh = Soldier(61);
  MissionSquadSlot slot;
  units.ReadSlotState(source, &slot);
  // Stays -1 if no entry carries the rifle's hash, which the ASSERT catches before it is used as
  // an index.
  int rifle = -1;
  for (int i = 0; i < kSquadItems; ++i)
    if (slot.inventory[i].nameHash == source->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE)->StatsNameHash) rifle = i;
  ASSERT_GE(rifle, 0);
  // Read as signed 32-bit numbers, 0x80000005 would be -2147483643, 0xFFFFFFF0 would be -16 and
  // the experience word 0xFFFFFF00 would be -256. The checks ask only for results of at least 0,
  // not for a particular replacement value.
  slot.inventory[rifle].quantity = 0x80000005u;
  for (std::uint32_t& w : slot.inventory[rifle].weaponWords) w = 0xFFFFFFF0u;
  slot.rank = 99;
  slot.skills[3] = 200;
  slot.selectedItem = 1000;
  slot.valueA = 0xFFFFFF00u;
  units.ApplySlotState(fresh, slot, false);
  const CWeapon* w = fresh->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
  ASSERT_NE(w, nullptr);
  EXPECT_GE(w->quantity, 0);
  EXPECT_GE(w->altQuantity, 0);
  EXPECT_GE(w->spent, 0);
  EXPECT_GE(w->looseRounds, 0);
  EXPECT_GE(w->altSpent, 0);
  EXPECT_GE(w->altLoose, 0);
  EXPECT_GE(fresh->experienceValue, 0) << "a damaged experience word gives no negative points";
  EXPECT_EQ(fresh->rank, kNoRank);
  EXPECT_EQ(fresh->skillLevels[3], 4);
  EXPECT_EQ(fresh->itemInHand, nullptr) << "an index past the entries selects nothing";
}

TEST_F(UnitMissionAccessTest, StatisticsAwardsAndPromotionReadWhatTheSoldierGathered) {
  CMissionUnitAccess& units = MissionUnits();
  CHLOGrunt* s = Soldier(40);
  // Gives the counters 100, 107, 114 and so on up to 149, all different, so a statistic read from
  // the wrong counter fails.
  for (int i = 0; i < 8; ++i) s->combatCounters[i] = 100u + static_cast<std::uint32_t>(i) * 7u;
  s->experiencePoints = 33;  // earned in this mission
  std::uint32_t stats[kMissionStatistics] = {};
  units.ReadMissionStatistics(s, stats);
  for (int i = 0; i < kMissionStatistics; ++i) EXPECT_EQ(stats[i], s->combatCounters[i]) << "counter " << i;
  EXPECT_EQ(units.GetAwardScore(s), 33u);
  EXPECT_EQ(units.GetPromotionPoints(s), 33u);
  // With these counters the sum is 128 + 135 = 263.
  EXPECT_EQ(units.GetSecondScore(s), s->combatCounters[4] + s->combatCounters[5]);
  for (int bit = 0; bit < 7; ++bit) EXPECT_FALSE(units.HasAwardBit(s, bit));
  units.SetAwardBit(s, 2);
  units.SetAwardBit(s, 7);  // past the seven medals: nothing
  EXPECT_EQ(s->medals[0], 0x4u);
  EXPECT_TRUE(units.HasAwardBit(s, 2));
  units.SetRank(s, 3);
  EXPECT_EQ(units.GetRank(s), 3u);
  // The mission's score joins the points, which are applied up to the rank step.
  const std::int32_t total = s->experienceValue;
  // The 33 points earned and the score of 55 make 88, of which the step of 2 lets only 2 through.
  // The points are emptied all the same, so the other 86 do not wait for a later call.
  units.ApplyMissionScore(s, 55, 2);
  EXPECT_EQ(s->experiencePoints, 0);
  EXPECT_EQ(s->experienceValue, total + 2) << "88 points, at most the rank step";
  s->experiencePoints = 5;
  const std::int32_t before = s->experienceValue;
  units.ApplyMissionScore(s, 0, 0);
  EXPECT_EQ(s->experienceValue, before + 5) << "a rank step of 0 sets no most";
  // The template id is the object id plus one; a side's level its soldiers'.
  EXPECT_EQ(units.GetTemplateId(s), 41u);
  CHLOGrunt* other = Soldier(0);
  EXPECT_EQ(units.GetTemplateId(other), 1u) << "object 0 is a squad member too";
  s->SetExperienceLevel(6);
  other->SetExperienceLevel(2);
  // The average over the side's living soldiers: (6 + 2) / 2 = 4, and 6 / 1 = 6 once the second
  // has no health.
  EXPECT_EQ(units.GetSideLevel(0), 4);
  other->health = 0.0f;
  EXPECT_EQ(units.GetSideLevel(0), 6) << "the dead do not count";
  // Setting a level does not depend on being alive: this soldier's health is 0 by now.
  units.SetLevel(other, 3);
  EXPECT_EQ(other->experienceLevel, 3);
}

TEST_F(UnitMissionAccessTest, AVehicleKeepsItsHealthThroughASlotAndHasNoSoldiersWords) {
  CMissionUnitAccess& units = MissionUnits();
  HLOSpawnRecord r;
  r.Init();
  std::snprintf(r.statsName, sizeof r.statsName, "UnitsJeep");
  std::snprintf(r.objectName, sizeof r.objectName, "UnitsJeep");
  r.statsTable = 2;
  r.objectFlags = HLOF_ACTIVE;
  // Shares the one record by reference and changes only its id, so both jeeps are otherwise made
  // alike. The dynamic_cast gives null for an object that is no CUnit, which the asserts below
  // catch.
  auto make = [&](std::int32_t id) {
    r.id = id;
    return dynamic_cast<CUnit*>(manager_->CreateObject(r));
  };
  CUnit* jeep = make(50);
  CUnit* fresh = make(51);
  ASSERT_NE(jeep, nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(units.GetTemplateId(jeep), 51u);
  const float full = fresh->health;
  // A quarter of full health tells the two applications below apart. The one without health must
  // run first, because the second overwrites the full value it is checked against.
  jeep->health = full / 4.0f;
  MissionSquadSlot slot;
  units.ReadSlotState(jeep, &slot);
  EXPECT_EQ(slot.health, jeep->health);
  EXPECT_EQ(slot.valueA, 0u);
  EXPECT_EQ(slot.selectedItem, -1);
  for (const MissionInventoryEntry& e : slot.inventory) EXPECT_EQ(e.nameHash, 0u);
  units.ApplySlotState(fresh, slot, false);
  EXPECT_EQ(fresh->health, full);
  units.ApplySlotState(fresh, slot, true);
  EXPECT_EQ(fresh->health, jeep->health);
  EXPECT_EQ(units.GetRank(fresh), kNoRank) << "never promoted";
  EXPECT_EQ(units.GetAwardScore(fresh), 0u);
  EXPECT_FALSE(units.HasAwardBit(fresh, 0));
}

// The mission record carries the squad: a won mission stores its soldiers,
// the next level's soldiers of the same ids take their slots back.
TEST_F(UnitMissionAccessTest, AWonMissionsSquadArrivesInTheNextLevelWithWhatItCarried) {
  // ScreenId is a global shared with other tests, so the value found here is put back at the end.
  const int savedScreen = ScreenId;
  ScreenId = 1;
  CMission mission;
  mission.MissionId = 2;
  mission.Score = 10;
  // The step of 1000 lies far above the points earned here, so it cuts nothing off. Soldier a's 30
  // points pass both the promotion threshold of 20 and the award threshold of 15; b's 10 points
  // pass neither.
  mission.RankStep = 1000;
  mission.PromoteBest = 1;
  mission.PromotionThreshold = 20;
  mission.SetAwardThreshold(15, 1);
  // The mission runs from 1000 to 61000 ms, which gives the 60000 expected as the time statistic.
  SetTime(1000);
  mission.Start("FirstLevel.dll");
  CHLOGrunt* a = Soldier(0);
  CHLOGrunt* b = Soldier(5, "SquadSniper");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  a->rank = 2;
  b->rank = 4;
  a->experiencePoints = 30;  // the best: promoted, and over the award threshold
  b->experiencePoints = 10;
  a->combatCounters[0] = 40;
  a->combatCounters[1] = 25;
  b->combatCounters[4] = 3;
  a->health = 60.0f;
  CWeapon* rifle = a->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
  ASSERT_NE(rifle, nullptr);
  rifle->quantity = 11;
  rifle->spent = 19;
  a->SelectItem(a->FindWeaponOfClass(WEAPON_PISTOL), true);
  b->SetSkillLevel(2, 4);
  SetTime(61000);
  // Stores the squad, so everything a slot should carry has to be set on the soldiers before this
  // call.
  mission.SetResult(MISSION_SUCCEEDED);

  const int slotA = mission.FindSlot(a), slotB = mission.FindSlot(b);
  ASSERT_GE(slotA, 0);
  ASSERT_GE(slotB, 0);
  EXPECT_EQ(mission.Slot(slotA).rank, 3u) << "promoted";
  EXPECT_EQ(mission.Slot(slotB).rank, 4u);
  EXPECT_EQ(mission.Slot(slotA).statistics[MSTAT_SHOTS], 40u);
  EXPECT_EQ(mission.Slot(slotA).statistics[MSTAT_HITS], 25u);
  EXPECT_EQ(mission.Slot(slotB).statistics[MSTAT_KILLS_A], 3u);
  EXPECT_EQ(mission.Slot(slotA).statistics[MSTAT_TIME], 60000u);
  EXPECT_EQ(mission.Slot(slotA).missionsSurvived, 1);
  // Award 1 is bit 1 of the medal word, hence the mask 0x2.
  EXPECT_EQ(a->medals[0] & 0x2u, 0x2u) << "award 1 reached";
  EXPECT_EQ(b->medals[0] & 0x2u, 0u);
  // Medals and item count are copied now because a and b are deleted next and must not be read
  // afterwards.
  const std::uint32_t aMedals = a->medals[0];
  const int aItems = a->InventoryCount();

  // The level changes: its objects go, the next level makes its squad anew.
  manager_->DeleteObject(a);
  manager_->DeleteObject(b);
  // The new squad has to exist before Start, which hands the stored slots to soldiers of the same
  // ids. The stranger's id 9 matches no slot, but he still counts as one of three in the side's
  // level.
  CHLOGrunt* a2 = Soldier(0);
  CHLOGrunt* b2 = Soldier(5, "SquadSniper");
  CHLOGrunt* stranger = Soldier(9);
  ASSERT_NE(a2, nullptr);
  ASSERT_NE(b2, nullptr);
  const float fullHealth = a2->health;
  // The side's level as the next level starts: its soldiers' with the
  // stored points given, less 4 above 4, at least 2.
  const int side = (ExperienceLevelFromPoints(static_cast<float>(mission.Slot(slotA).valueA)) +
                    ExperienceLevelFromPoints(static_cast<float>(mission.Slot(slotB).valueA)) + stranger->experienceLevel) /
                   3;
  // Worked out before Start, which sets valueA to 0. An average of 3 stays 3 and 7 becomes 3,
  // while 5 would become 1 and is raised to 2.
  const int level = std::max(2, side > 4 ? side - 4 : side);
  // The same mission object goes on to the next level: Reset leaves the squad slots in place, and
  // Start then gives them out.
  mission.Reset();
  mission.MissionId = 3;
  mission.Start("NextLevel.dll");

  EXPECT_EQ(a2->rank, 3u);
  EXPECT_EQ(b2->rank, 4u);
  EXPECT_EQ(b2->skillLevels[2], 4);
  EXPECT_EQ(a2->medals[0], aMedals);
  EXPECT_EQ(a2->health, fullHealth) << "this mission does not give health back";
  EXPECT_EQ(a2->InventoryCount(), aItems);
  CWeapon* rifle2 = a2->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
  ASSERT_NE(rifle2, nullptr);
  EXPECT_EQ(rifle2->quantity, 11);
  EXPECT_EQ(rifle2->spent, 19);
  EXPECT_EQ(a2->itemInHand, a2->FindWeaponOfClass(WEAPON_PISTOL));
  EXPECT_EQ(a2->experienceLevel, level);
  EXPECT_EQ(b2->experienceLevel, level);
  EXPECT_EQ(mission.Slot(slotA).valueA, 0u) << "the extra words were given";
  // The count was 1 after the win and is back at 0 once the next mission has started, unlike the
  // statistics in the same slot.
  EXPECT_EQ(mission.Slot(slotA).missionsSurvived, 0);
  EXPECT_EQ(mission.Slot(slotA).statistics[MSTAT_SHOTS], 40u) << "the campaign statistics stay";
  EXPECT_EQ(stranger->rank, kNoRank) << "a soldier without a slot is left as he is";
  ScreenId = savedScreen;
}

}  // namespace
