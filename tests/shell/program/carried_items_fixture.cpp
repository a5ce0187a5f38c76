// halberd: own compile unit
#include "shell/program/carried_items_fixture.h"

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
