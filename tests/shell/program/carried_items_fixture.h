// What a soldier carries, by object id, for tests that cannot include the
// units' item classes beside the plug-in interface (their event names clash).
#pragma once

#include <cstdint>
#include <vector>

class CHLOGrunt;

// The ids of the soldier's inventory slots that hold an item, in slot order.
std::vector<std::int32_t> CarriedItemIds(const CHLOGrunt* soldier);
// The id of the item in the soldier's hand, -1 for none.
std::int32_t ItemInHandId(const CHLOGrunt* soldier);
// Makes an item of the named stats record (of that stats kind) and adds it
// to the soldier without changing the hand; its id, or -1 when it could not
// be made or carried.
std::int32_t GiveNewItem(CHLOGrunt* soldier, const char* statsName, int statsKind);
