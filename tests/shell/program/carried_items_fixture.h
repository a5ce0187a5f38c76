// What a soldier carries, by object id, for tests that cannot include the
// units' item classes beside the plug-in interface (their event names clash).
#pragma once

#include <cstdint>
#include <vector>

#include "render/geometry/vector3.h"

class CHLOGrunt;

// The ids of the soldier's inventory slots that hold an item, in slot order.
std::vector<std::int32_t> CarriedItemIds(const CHLOGrunt* soldier);
// The id of the item in the soldier's hand, -1 for none.
std::int32_t ItemInHandId(const CHLOGrunt* soldier);
// Makes an item of the named stats record (of that stats kind) and adds it
// to the soldier without changing the hand; its id, or -1 when it could not
// be made or carried.
std::int32_t GiveNewItem(CHLOGrunt* soldier, const char* statsName, int statsKind);
// Puts the carried item of that id in the soldier's hand; false when the
// soldier does not carry it.
bool PutInHand(CHLOGrunt* soldier, std::int32_t itemId);
// Whether the item of that id has been used (it keeps the time of its last use).
bool ItemUsed(std::int32_t itemId);
// A timed charge (the "C4" weapon record) armed on the ground at the point;
// its id, or -1 when it could not be made or armed.
std::int32_t PlaceArmedCharge(const CVector3& at);
// Whether the charge of that id is armed and in the table of armed charges.
bool ChargeArmed(std::int32_t chargeId);
// The soldier puts down at his feet an item he carries that may leave him
// (one not in his hand when he has such); its id, or -1 when nothing went.
std::int32_t DropCarriedItem(CHLOGrunt* soldier);
// The soldier picks up the lying item of that id; false when it lay nowhere
// or he did not take it.
bool PickUpLyingItem(CHLOGrunt* soldier, std::int32_t itemId);
// The id of the soldier carrying the item of that id: -1 when it lies free,
// -2 when there is no such item.
std::int32_t ItemHolderId(std::int32_t itemId);
