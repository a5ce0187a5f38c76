// halberd: own compile unit
#include "shell/program/carried_items_fixture.h"

#include "shell/stats/stats_tables.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"

std::vector<std::int32_t> CarriedItemIds(const CHLOGrunt* soldier) {
  std::vector<std::int32_t> ids;
  for (int i = 0; soldier != nullptr && soldier->inventory != nullptr && i < 25; ++i)
    if (soldier->inventory[i] != nullptr) ids.push_back(soldier->inventory[i]->Id);
  return ids;
}

std::int32_t ItemInHandId(const CHLOGrunt* soldier) {
  return soldier != nullptr && soldier->itemInHand != nullptr ? soldier->itemInHand->Id : -1;
}

std::int32_t GiveNewItem(CHLOGrunt* soldier, const char* statsName, int statsKind) {
  if (soldier == nullptr) return -1;
  const void* record = FindStats(statsName, static_cast<std::uint32_t>(statsKind));
  CInventoryItem* item = record != nullptr ? SpawnWorldItem(record, 0) : nullptr;
  if (item == nullptr) return -1;
  CInventoryItem* holder = soldier->AddItem(item, 0, 1);
  return holder == item ? item->Id : -1;
}
