// The inventory pop-up of a local player: a menu over the player's view, at
// its HUD element 2, listing the soldier's items by rank (the item in hand
// selected); choosing a row puts that item in hand unless the mission
// refuses (event 51 answered 0).  The menu is the player's item menu (25
// rows, codes 1061 upwards).  The give/take, vehicle and order pop-ups are
// not built yet.  Main thread only.
#pragma once

#include <cstdint>

class CHLOGrunt;
class CInventoryItem;
class CLocalPlayer;
class CScreenMenu;

inline constexpr std::uint16_t kInventoryFirstCode = 1061;
inline constexpr int kInventoryRows = 25;
inline constexpr std::uint32_t kEventInventoryChoice = 51;
inline constexpr std::uint32_t kEventInventoryKey = 76;
inline constexpr std::uint32_t kEventFireModeChanged = 64;
inline constexpr int kPopupRowCell = 93;

// The sort rank of an item in the soldier's list (0: not listed; higher
// ranks first): the item in hand 19, medical kits 20, weapons by class, ...
int InventoryRank(const CInventoryItem* item, const CHLOGrunt* soldier, bool giveTake);

// Opens (1) or closes (0) the inventory pop-up of the player: opening closes
// the other pop-ups, places the item menu and fills it from the soldier.
void ShowInventoryPopup(CLocalPlayer* player, int on);
// The item menu's answer of this frame (an item code, or anything else).
void InventoryChoice(CLocalPlayer* player, std::uint16_t code);
// The player's item menu (made on first use; null without the screens' font).
CScreenMenu* PlayerItemMenu(CLocalPlayer* player);
// The item of a row code of the player's item menu (null when none).
CInventoryItem* InventoryRowItem(CLocalPlayer* player, std::uint16_t code);
// Frees the four players' item menus (at exit).
void FreePlayerPopupMenus();
// Steps a weapon's fire mode (not a grenade or a knife); false when the
// item is none of those or the mode stayed.
bool CycleItemFireMode(CInventoryItem* item, bool forwards);
// Cycles the fire mode of the item selected in the open inventory pop-up,
// else of the item in hand; raises event 64 when the mode changed.
bool CycleFireModeOfPlayer(CLocalPlayer* player, bool forwards);
