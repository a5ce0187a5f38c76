// The equipment of the soldier a player controls, drawn beside that
// player's HUD (not inside the soldier's card): aboard a vehicle the seat's
// icon (and a gunner's rounds), on foot the icon of the item in hand with
// its rounds or its count and the soldier's skill marks for it, and while he
// sets a charge the setting bar at the foot of the view.  Main thread only.
#pragma once

#include "control/popups/vehicle_popup.h"
#include "menus/drawing/item_counts.h"

class CHLOGrunt;
class CInventoryItem;
class CLocalPlayer;
class CSpriteRender;

// What the counters and the icon read of an item (a default reading for null).
ItemReading ReadInventoryItem(const CInventoryItem* item);

// The seat icon of a crew role: driver kDriverSeatCell, gunner the seat
// weapon's icon (kGunnerSeatCell when it has none), passenger
// kPassengerSeatCell (the vehicle pop-up's cells); 0xFFFF when not aboard.
// The box the icon is centred in is as wide as the pop-up row sprite.
inline constexpr int kEquipmentBoxCell = 93;

// The soldier's skill with the item in hand (none outside a skill, none in
// a network game): its level, at most 4, as that many marks (cell 71) in a
// row from (x, y).
void DrawSkillMarks(CHLOGrunt* soldier, CSpriteRender* sprites, int x, int y);

// Draws the equipment of the soldier at HUD element 1 of the player's HUD
// slot; nothing for a soldier the player does not control or that may not
// be controlled (capability 5).
void DrawSoldierEquipment(const CLocalPlayer* player, CHLOGrunt* soldier, CSpriteRender* sprites);
