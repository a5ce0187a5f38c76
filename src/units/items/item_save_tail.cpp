#include "units/items/item_save_tail.h"

#include "foundation/byte_reader.h"
#include "units/items/armed_charge_table.h"
#include "shell/game/object_records.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_record.h"
#include "units/base/unit.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr std::uint32_t kFireModeMask = 0xFFFF;
constexpr std::uint32_t kTriggerBit = 1u << 16;
constexpr std::uint32_t kFiredBit = 1u << 17;
constexpr std::uint32_t kPlantedByFriendBit = 1u << 31;

std::int32_t IdOf(const CHLO* object) { return object != nullptr ? object->Id : -1; }

CUnit* UnitOfId(std::int32_t id) {
  CHLO* o = id >= 0 && g_HLOManager != nullptr ? g_HLOManager->GetObjectById(id) : nullptr;
  return o != nullptr && o->IsUnit() ? static_cast<CUnit*>(o) : nullptr;
}

int TailWordsOf(const CHLO* object) { return object->Kind == HLO_WEAPON ? kWeaponTailWords : kItemTailWords; }

// Whether the unit keeps the item: in a soldier's inventory, or among a
// vehicle's weapons.
bool Carries(CUnit* unit, const CInventoryItem* item) {
  if (unit->Kind == HLO_GRUNT) {
    auto* s = static_cast<CHLOGrunt*>(unit);
    for (int i = 0; s->inventory != nullptr && i < kStatsItemSlots; ++i)
      if (s->inventory[i] == item) return true;
    return false;
  }
  if (unit->Kind == HLO_VEHICLE) {
    auto* v = static_cast<CHLOVehicle*>(unit);
    for (int i = 0; i < v->WeaponCount(); ++i)
      if (v->GetWeapon(i) == item) return true;
  }
  return false;
}

// A soldier that still keeps the item (its own record was not read) lets
// go of it, so that no pointer to it outlives it.
void LetGo(CUnit* unit, CInventoryItem* item) {
  if (unit->Kind != HLO_GRUNT) return;
  auto* s = static_cast<CHLOGrunt*>(unit);
  if (s->itemInHand == item) s->SelectItem(nullptr, true);
  if (s->previousItem == item) s->previousItem = nullptr;
  if (s->faceItem == item) s->faceItem = nullptr;
  for (int i = 0; s->inventory != nullptr && i < kStatsItemSlots; ++i)
    if (s->inventory[i] == item) s->inventory[i] = nullptr;
}

bool IsArmedTimedCharge(const CWeapon* w) {
  return w->fired != 0 && w->WeaponClassOf() == WEAPON_C4_CHARGE && IsTimedFireMode(w->fireMode);
}

}  // namespace

void WriteItemSaveTail(CHLO* object, ByteWriter& out, int words) {
  CInventoryItem* item = AsItem(object);
  if (item == nullptr || words != TailWordsOf(item)) {
    for (int i = 0; i < words; ++i) out.U32(0);
    return;
  }
  out.I32(item->quantity);
  out.U32(item->lastUseTime);
  out.U32((item->fireMode & kFireModeMask) | (item->triggerPulled != 0 ? kTriggerBit : 0u) |
          (item->fired != 0 ? kFiredBit : 0u));
  out.I32(IdOf(item->holder));
  out.U32(item->StatsNameHash);
  CWeapon* w = AsWeapon(item);
  if (w == nullptr) return;
  out.I32(w->altQuantity);
  out.I32(w->spent);
  out.I32(w->looseRounds);
  out.U32((static_cast<std::uint32_t>(w->altSpent) & 0xFFFF) | (static_cast<std::uint32_t>(w->altLoose) & 0x7FFF) << 16 |
          (w->plantedByFriend != 0 ? kPlantedByFriendBit : 0u));
  out.U32(w->readyTime);
  out.I32(IdOf(w->planter));
}

bool ReadItemSaveTail(CHLO* object, ByteReader& in, int words) {
  CInventoryItem* item = AsItem(object);
  if (item == nullptr || words != TailWordsOf(item)) return in.Skip(static_cast<std::size_t>(words) * 4);
  const std::int32_t quantity = in.I32();
  const std::uint32_t lastUse = in.U32();
  const std::uint32_t modeWord = in.U32();
  const std::int32_t holder = in.I32();
  in.U32();  // the record's name: the object is already of it
  std::int32_t alt = 0, spent = 0, loose = 0, planter = -1;
  std::uint32_t altWord = 0, ready = 0;
  CWeapon* w = AsWeapon(item);
  if (w != nullptr) {
    alt = in.I32();
    spent = in.I32();
    loose = in.I32();
    altWord = in.U32();
    ready = in.U32();
    planter = in.I32();
  }
  if (!in.Ok()) return false;
  item->quantity = quantity;
  item->lastUseTime = lastUse;
  const std::uint32_t mode = modeWord & kFireModeMask;
  // A mode that is not one bit is not a mode: the item keeps its own.
  if (mode == 0 || (mode & (mode - 1)) == 0) item->fireMode = mode;
  item->triggerPulled = (modeWord & kTriggerBit) != 0 ? 1 : 0;
  item->fired = (modeWord & kFiredBit) != 0 ? 1 : 0;
  // The holder of the record, when it keeps the item (a soldier's record,
  // read before the items, has put it in its inventory); a vehicle keeps
  // its own weapons.
  CUnit* wanted = UnitOfId(holder);
  if (wanted != nullptr && !Carries(wanted, item)) wanted = nullptr;
  if (item->holder != nullptr && item->holder != wanted) {
    if (item->holder->Kind == HLO_VEHICLE) wanted = item->holder;
    else LetGo(item->holder, item);
  }
  item->holder = wanted;
  if (w == nullptr) return true;
  w->altQuantity = alt;
  w->spent = spent;
  w->looseRounds = loose;
  w->altSpent = static_cast<std::int32_t>(altWord & 0xFFFF);
  w->altLoose = static_cast<std::int32_t>((altWord >> 16) & 0x7FFF);
  w->plantedByFriend = (altWord & kPlantedByFriendBit) != 0 ? 1u : 0u;
  w->readyTime = ready;
  w->planter = UnitOfId(planter);
  // The table of armed charges was emptied by the level's start.
  if (IsArmedTimedCharge(w)) {
    if (g_ArmedChargeTable.Add(w, w->planter) == 0) w->fired = 0;
  } else {
    g_ArmedChargeTable.Remove(w);
  }
  return true;
}

CHLO* RemakeSavedItem(std::int32_t id, std::uint8_t side, ByteReader& tail, int words) {
  if (g_HLOManager == nullptr || id < 0 || g_HLOManager->GetObjectById(id) != nullptr) return nullptr;
  if (words != kItemTailWords && words != kWeaponTailWords) return nullptr;
  if (!tail.Skip(4 * 4)) return nullptr;
  const std::uint32_t hash = tail.U32();
  if (!tail.Ok()) return nullptr;
  const void* record = FindItemOrWeaponByHash(hash);
  const bool weapon = words == kWeaponTailWords;
  if (record == nullptr || (*static_cast<const std::uint32_t*>(record) == STATS_WEAPON) != weapon) return nullptr;
  // Made with its id: given another first, the id table would keep an
  // entry of that other id for it, which outlives it.
  return SpawnWorldItem(record, side, id);
}

void InstallItemSaveTails() {
  ObjectTailOps ops;
  ops.write = &WriteItemSaveTail;
  ops.read = &ReadItemSaveTail;
  ops.remake = &RemakeSavedItem;
  SetObjectTailOps(HLO_ITEM, ops);
  SetObjectTailOps(HLO_WEAPON, ops);
}
