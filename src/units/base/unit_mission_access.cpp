/*
 * Carries a squad unit's state between the live object and its mission slot, and answers the
 * mission code's questions about rank, medals, points and level. The soldier methods narrow the
 * given object with AsSoldier, so a vehicle or null gets a neutral answer or no change. Reading
 * goes item by item through EntryOf, which undoes the launcher's swap of ammunition sets; applying
 * goes through ApplyInventory, which empties the soldier, creates the items and lets
 * ApplyWeaponWords restore the swap by setting the fire mode. The shared g_access object holds no
 * state of its own.
 */
#include "units/base/unit_mission_access.h"

#include <algorithm>
#include <climits>

#include "foundation/system/debug_output.h"
#include "shell/mission/mission_units.h"
#include "shell/stats/character_stats.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "units/base/unit.h"
#include "units/feature/building.h"
#include "units/feature/feature.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/squad_snapshot.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

// The low seven bits, one for each of kMedalCount; the two constants must change together.
constexpr std::uint32_t kMedalBits = 0x7F;
constexpr int kMedalCount = 7;

// (Checked casts: a kind's list may hold stand-ins of other classes.)
CHLOGrunt* AsSoldier(CHLO* object) {
  return object != nullptr && object->Kind == HLO_GRUNT ? dynamic_cast<CHLOGrunt*>(object) : nullptr;
}

CUnit* AsSquadUnit(CHLO* object) {
  return object != nullptr && (object->Kind == HLO_GRUNT || object->Kind == HLO_VEHICLE) ? dynamic_cast<CUnit*>(object)
                                                                                          : nullptr;
}

// Whether the weapon's two ammunition sets are swapped (a rifle with its
// grenade launcher selected holds the launcher's record meanwhile).
bool SetsSwapped(const CWeapon* w) {
  // The launcher mode alone proves nothing: the sets count as swapped only when the record in use
  // also differs from the one the weapon's name hash finds.
  return w->fireMode == FM_LAUNCHER && w->Stats != FindItemOrWeaponByHash(w->StatsNameHash);
}

std::uint32_t Word(std::int32_t value) { return static_cast<std::uint32_t>(value); }
// A count from a slot (which a saved game may have damaged): never negative.
std::int32_t Count(std::uint32_t word) { return static_cast<std::int32_t>(std::min<std::uint32_t>(word, INT32_MAX)); }

// One carried item as a slot entry (the first ammunition set's values).
MissionInventoryEntry EntryOf(const CInventoryItem* item) {
  MissionInventoryEntry e;
  e.nameHash = item->StatsNameHash;
  e.flags = item->fireMode;
  e.quantity = Word(item->GetQuantity());
  const CWeapon* w = AsWeapon(const_cast<CInventoryItem*>(item));
  if (w == nullptr) return e;
  const bool swapped = SetsSwapped(w);
  // With 20 rounds in the rifle and 3 in the launcher, a weapon in launcher mode holds quantity 3
  // and altQuantity 20. The swapped reading still gives quantity 20 and weaponWords[0] 3, so the
  // slot looks the same in either mode.
  e.quantity = Word(swapped ? w->altQuantity : w->quantity);
  e.weaponWords[0] = Word(swapped ? w->quantity : w->altQuantity);
  e.weaponWords[1] = Word(swapped ? w->altSpent : w->spent);
  e.weaponWords[2] = Word(swapped ? w->altLoose : w->looseRounds);
  e.weaponWords[3] = Word(swapped ? w->spent : w->altSpent);
  e.weaponWords[4] = Word(swapped ? w->looseRounds : w->altLoose);
  e.weaponWords[5] = w->tracerCount;
  return e;
}

// A weapon made from a slot entry takes the entry's words in its first set,
// then its fire mode (which swaps the sets for the launcher).
void ApplyWeaponWords(CWeapon* w, const MissionInventoryEntry& e) {
  w->quantity = Count(e.quantity);
  w->altQuantity = Count(e.weaponWords[0]);
  w->spent = Count(e.weaponWords[1]);
  w->looseRounds = Count(e.weaponWords[2]);
  w->altSpent = Count(e.weaponWords[3]);
  w->altLoose = Count(e.weaponWords[4]);
  w->tracerCount = e.weaponWords[5];
  // A burst under way is not part of the slot, so the weapon starts with none left to fire.
  w->burstLeft = 0;
  // This comes after the words are stored, because the mode change must swap sets that are already
  // filled. Flags of 0, or the mode the weapon already has, need no call.
  if (e.flags != 0 && e.flags != w->fireMode && !w->SetFireMode(e.flags, false))
    DebugTrace("Squad slot: %s has no fire mode %u; it keeps its own\n", w->StatsName(), e.flags);
}

// Everything the soldier carries leaves him and the world.
void EmptyInventory(CHLOGrunt* s) {
  if (s->inventory == nullptr) return;
  // The hand is emptied before the slots, so that itemInHand and previousItem do not go on
  // pointing at items deleted below.
  s->SelectItem(nullptr, true);
  s->previousItem = nullptr;
  for (int i = 0; i < kStatsItemSlots; ++i) {
    CInventoryItem* item = s->inventory[i];
    if (item == nullptr) continue;
    // The slot, the face item and the holder are unlinked before DeleteObject, so nothing on the
    // soldier refers to the item once the manager has it for deletion.
    s->inventory[i] = nullptr;
    if (s->faceItem == item) s->SetFaceItem(nullptr);
    item->holder = nullptr;
    if (g_HLOManager != nullptr) g_HLOManager->DeleteObject(item);
  }
  s->medicalUnits = 0;
  s->bodyArmour = 0;
  s->headArmour = 0;
}

// The skin of a hash in any nationality and role (null when none).
const CharSkinStats* SkinOfHash(std::uint32_t hash) {
  // A slot stores only the hash, while FindCharSkin also wants a nationality and a role, so every
  // pair is tried and the first match wins.
  for (int n = 0; n < kNationalityCount; ++n)
    for (int r = 0; r < kSoldierRoleCount; ++r)
      if (const CharSkinStats* skin = FindCharSkin(hash, n, r)) return skin;
  return nullptr;
}

void ApplyInventory(CHLOGrunt* s, const MissionSquadSlot& slot) {
  EmptyInventory(s);
  // Maps each slot entry to the object that ended up holding it. The selected item is an entry
  // index, and a merged or skipped entry means it need not match the soldier's own inventory
  // index.
  CInventoryItem* made[kSquadItems] = {};
  for (int i = 0; i < kSquadItems; ++i) {
    const MissionInventoryEntry& e = slot.inventory[i];
    if (e.nameHash == 0) continue;
    const void* record = FindItemOrWeaponByHash(e.nameHash);
    if (record == nullptr) {
      DebugTrace("Squad slot: no item or weapon is named by hash 0x%08X (entry %d); the entry is left out\n",
                 e.nameHash, i);
      continue;
    }
    // What holds it afterwards: the new item, or one it merged into (a
    // medi-kit, ammunition, a second weapon of the record).
    const int before = s->InventoryCount();
    CInventoryItem* holder = s->CreateInventoryItem(record, 0);
    if (holder == nullptr) continue;
    // An unchanged count means CreateInventoryItem handed back an item the soldier already had
    // instead of a new one.
    const bool merged = s->InventoryCount() == before;
    if (merged) {
      // Added, not set, because the holder already carries what an earlier entry gave it.
      holder->AddQuantity(Count(e.quantity));
    } else if (CWeapon* w = AsWeapon(holder)) {
      ApplyWeaponWords(w, e);
    } else {
      holder->SetQuantity(Count(e.quantity));
      // Accepts zero or a single mode bit: 4 & 3 is 0 and passes, 6 & 5 is 4 and is left out, so
      // the item keeps the mode it was created with.
      if (e.flags == 0 || (e.flags & (e.flags - 1)) == 0) holder->fireMode = e.flags;
    }
    made[i] = holder;
  }
  // An index of -1, one out of range, or an entry that made nothing leaves the hand as creation
  // left it.
  if (slot.selectedItem >= 0 && slot.selectedItem < kSquadItems && made[slot.selectedItem] != nullptr)
    s->SelectItem(made[slot.selectedItem], true);
}

class CUnitMissionAccess final : public CMissionUnitAccess {
 public:
  std::uint32_t GetTemplateId(CHLO* unit) override {
    // The shift by one keeps 0 free to mean "no unit": id 0 answers 1, and a negative id answers
    // 0.
    return AsSquadUnit(unit) != nullptr && unit->Id >= 0 ? Word(unit->Id) + 1 : 0;
  }

  float GetHealth(CHLO* object) override {
    if (object == nullptr) return 0.0f;
    if (const CUnit* u = dynamic_cast<CUnit*>(object)) return u->health;
    if (const CHLOFeature* f = dynamic_cast<CHLOFeature*>(object)) return f->GetHealth();
    if (const CHLOBuilding* b = dynamic_cast<CHLOBuilding*>(object)) return b->GetHealth();
    // Other objects (doors, items) do not wear down.
    return 1.0f;
  }

  bool IsHidden(CHLO* unit) override {
    return unit != nullptr && unit->Instance != nullptr && (unit->Instance->Flags & INSTF_HIDDEN) != 0;
  }

  // Fills in only what the unit has: for a vehicle just the health is written and the other fields
  // of the slot stay as the caller left them.
  void ReadSlotState(CHLO* unit, MissionSquadSlot* out) override {
    CUnit* u = AsSquadUnit(unit);
    if (u == nullptr || out == nullptr) return;
    out->health = u->health;
    CHLOGrunt* s = AsSoldier(unit);
    if (s == nullptr) return;
    out->valueA = Word(s->experienceValue);
    out->valueC = SoldierMedalBits(s);
    out->skin = s->characterSkin != nullptr ? s->characterSkin->Hash : 0u;
    out->rank = s->rank;
    for (int i = 0; i < kSquadSkills; ++i) out->skills[i] = s->skillLevels[i];
    // Stays -1 unless one of the slots read below holds the item in hand.
    out->selectedItem = -1;
    for (int i = 0; i < kSquadItems; ++i) {
      CInventoryItem* item = s->inventory != nullptr ? s->inventory[i] : nullptr;
      out->inventory[i] = item != nullptr ? EntryOf(item) : MissionInventoryEntry{};
      if (item != nullptr && item == s->itemInHand) out->selectedItem = i;
    }
  }

  void ApplySlotState(CHLO* unit, const MissionSquadSlot& slot, bool withHealth) override {
    CUnit* u = AsSquadUnit(unit);
    if (u == nullptr) return;
    // A health of zero or less in the slot is not applied, so a unit cannot be brought into a
    // mission dead by its slot.
    if (withHealth && slot.health > 0.0f) u->health = slot.health;
    CHLOGrunt* s = AsSoldier(unit);
    if (s == nullptr) return;
    // The extra words are cleared once given: zero leaves the soldier's own.
    if (slot.valueA != 0) {
      s->experienceValue = Count(slot.valueA);
      // The level is derived from the points, so it is worked out again here to keep the two in
      // step.
      s->experienceLevel = ExperienceLevelFromPoints(static_cast<float>(s->experienceValue));
    }
    // Replaces the first medal word as a whole; medals the soldier held that are not in the slot
    // are dropped.
    if (slot.valueC != 0) s->medals[0] = slot.valueC & kMedalBits;
    if (slot.skin != 0) {
      const CharSkinStats* skin = SkinOfHash(slot.skin);
      if (skin != nullptr) s->SetCharacterSkin(skin);
      else DebugTrace("Squad slot: no skin is named by hash 0x%08X; the soldier keeps his own\n", slot.skin);
    }
    // A rank outside 1 to kNoRank, such as the 0 of an unfilled slot, becomes kNoRank.
    s->rank = slot.rank >= 1 && slot.rank <= kNoRank ? slot.rank : kNoRank;
    for (int i = 0; i < kSquadSkills; ++i) s->SetSkillLevel(i, slot.skills[i]);
    ApplyInventory(s, slot);
  }

  void ReadMissionStatistics(CHLO* unit, std::uint32_t out[kMissionStatistics]) override {
    // Cleared first so that a vehicle or null reads as all zeros. ReadSoldierMissionCounters
    // writes eight words, so the array must hold at least eight.
    for (int i = 0; i < kMissionStatistics; ++i) out[i] = 0;
    if (CHLOGrunt* s = AsSoldier(unit)) ReadSoldierMissionCounters(s, out);
  }

  std::uint32_t GetAwardScore(CHLO* unit) override { return PendingPoints(unit); }
  bool HasAwardBit(CHLO* unit, int bit) override {
    CHLOGrunt* s = AsSoldier(unit);
    // The range check has to come before the shift, since shifting by a negative or too large
    // count is undefined.
    return s != nullptr && bit >= 0 && bit < kMedalCount && (s->medals[0] & (1u << bit)) != 0;
  }
  void SetAwardBit(CHLO* unit, int bit) override {
    CHLOGrunt* s = AsSoldier(unit);
    if (s != nullptr && bit >= 0 && bit < kMedalCount) s->AwardMedals(1u << bit, 0);
  }

  std::uint32_t GetPromotionPoints(CHLO* unit) override { return PendingPoints(unit); }
  std::uint32_t GetSecondScore(CHLO* unit) override {
    std::uint32_t counters[kMissionStatistics] = {};
    ReadMissionStatistics(unit, counters);
    return counters[MSTAT_KILLS_A] + counters[MSTAT_KILLS_B];
  }
  // A vehicle has no rank: it answers the highest, so it is never promoted.
  std::uint32_t GetRank(CHLO* unit) override {
    CHLOGrunt* s = AsSoldier(unit);
    return s != nullptr ? s->rank : kNoRank;
  }
  void SetRank(CHLO* unit, std::uint32_t rank) override {
    if (CHLOGrunt* s = AsSoldier(unit)) s->rank = rank;
  }

  void ApplyMissionScore(CHLO* unit, std::uint32_t score, std::uint32_t rankStep) override {
    CHLOGrunt* s = AsSoldier(unit);
    if (s == nullptr) return;
    // The points are added before they are applied, so this mission's score counts towards the
    // result. Both values are capped at INT_MAX, as a larger unsigned value would turn negative in
    // the cast.
    if (score != 0) s->AddExperiencePoints(static_cast<int>(std::min<std::uint32_t>(score, INT_MAX)));
    s->ApplyExperience(rankStep != 0 ? static_cast<int>(std::min<std::uint32_t>(rankStep, INT_MAX)) : INT_MAX);
  }

  void SetLevel(CHLO* unit, std::int32_t level) override {
    if (CHLOGrunt* s = AsSoldier(unit)) s->SetExperienceLevel(level);
  }

  std::int32_t GetSideLevel(int side) override { return SideAverageExperienceLevel(side); }

 private:
  // Answers both the award score and the promotion points. A negative total gives 0, because the
  // unsigned conversion would turn -5 into 4294967291.
  static std::uint32_t PendingPoints(CHLO* unit) {
    CHLOGrunt* s = AsSoldier(unit);
    return s != nullptr && s->experiencePoints > 0 ? Word(s->experiencePoints) : 0u;
  }
};

CUnitMissionAccess g_access;

}  // namespace

void ReadSoldierMissionCounters(const CHLOGrunt* soldier, std::uint32_t out[8]) {
  for (int i = 0; i < 8; ++i) out[i] = soldier != nullptr ? soldier->combatCounters[i] : 0u;
}

std::uint32_t SoldierMedalBits(const CHLOGrunt* soldier) { return soldier != nullptr ? soldier->medals[0] & kMedalBits : 0u; }

// Integer division drops the fraction: living soldiers at levels 3, 4 and 4 total 11 and give 3.
std::int32_t SideAverageExperienceLevel(int side) {
  if (g_HLOManager == nullptr || side < 0 || side >= g_HLOManager->Sides()) return 0;
  std::int32_t total = 0, count = 0;
  // Active and inactive objects hang in separate chains, so both heads are walked.
  for (CHLO* head : {g_HLOManager->FirstActive(side, HLO_GRUNT), g_HLOManager->FirstInactive(side, HLO_GRUNT)}) {
    for (CHLO* o = head; o != nullptr; o = o->Next) {
      const CHLOGrunt* s = AsSoldier(o);
      if (s == nullptr || s->health <= 0.0f) continue;
      total += s->experienceLevel;
      ++count;
    }
  }
  return count > 0 ? total / count : 0;
}

void InstallUnitMissionAccess() { SetMissionUnitAccess(&g_access); }
