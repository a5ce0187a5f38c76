// The inventory pop-up of a local player: a menu over the player's view, at
// its HUD element 2, listing the soldier's items by rank (the item in hand
// selected); choosing a row puts that item in hand unless the mission
// refuses (event 51 answered 0).  The menu is the player's item menu (25
// rows, codes 1061 upwards), which the give/take pop-up shares.  Main
// thread only.
#pragma once

#include <cstdint>

#include "control/players/local_player.h"

class CHLOGrunt;
class CInventoryItem;
class CLocalPlayer;
class CScreenMenu;

using MenuInputCheck = int (*)(std::uint32_t arg);

inline constexpr std::uint16_t kInventoryFirstCode = 1061;
inline constexpr int kInventoryRows = 25;
inline constexpr std::uint32_t kEventInventoryChoice = 51;
inline constexpr std::uint32_t kEventInventoryKey = 76;
inline constexpr std::uint32_t kEventFireModeChanged = 64;
inline constexpr int kPopupRowCell = 93;
// The give/take rows' colour modulation (1, 0.5, 0, 1).
inline constexpr std::uint32_t kGiveTakeRowColour = 0xFFFF7F00;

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
// The item of a row code of the player's item menu (null when none, or
// when the soldier whose list it shows no longer carries it).
CInventoryItem* InventoryRowItem(CLocalPlayer* player, std::uint16_t code);
// The soldier whose items the item menu lists: the giver in the give/take
// pop-up, else the player's soldier.
CHLOGrunt* ItemMenuSoldier(const CLocalPlayer* player);
// A pop-up menu's set-up on opening: the layout (orientation and
// scroll-from-first word), kept active, the accept check (with the
// inventory's up/down checks when `upDown`), the pop-up row size, the
// interface sounds, owned by the player.  Returns the row width.
int SetUpPopupMenu(CLocalPlayer* player, CScreenMenu* menu, int orientation, int scrollFromFirst,
                   MenuInputCheck accept, bool upDown);
// The item and seat lists grow upwards from the bottom of their rectangle,
// the selection always in the bottom row; the order list runs downwards
// from its first row.
inline constexpr int kListPopupOrientation = 2, kListPopupScrollFromFirst = 0;
inline constexpr int kOrderPopupOrientation = 1, kOrderPopupScrollFromFirst = 1;
// The item menu's set-up on opening (style, row sprite, the input checks
// with `accept`, sounds, place at HUD element 2 and height, halved for the
// lower views of a split screen), and its rows from a soldier's items by
// rank (the item in hand selected).
void PlaceItemMenu(CLocalPlayer* player, CScreenMenu* menu, MenuInputCheck accept);

// One pop-up menu a local player: made on first use with `rows` empty rows
// (null without a font, for a player outside the table, or when the rows
// cannot be had), and freed together.
CScreenMenu* PlayerPopupMenu(CScreenMenu* (&menus)[kLocalPlayerCount], CLocalPlayer* player, int rows, int style);
void FreePopupMenus(CScreenMenu* (&menus)[kLocalPlayerCount]);
void FillItemMenu(CScreenMenu* menu, CHLOGrunt* soldier, bool giveTake);
// Frees the four players' item menus (at exit).
void FreePlayerPopupMenus();
// Steps a weapon's fire mode (not a grenade or a knife); false when the
// item is none of those or the mode stayed.
bool CycleItemFireMode(CInventoryItem* item, bool forwards);
// Cycles the fire mode of the item selected in the open inventory pop-up,
// else of the item in hand; raises event 64 when the mode changed.
bool CycleFireModeOfPlayer(CLocalPlayer* player, bool forwards);

// --- The give/take pop-up (give_take_popup.cpp) ---------------------------------------
// The player's context code while the pop-up is open says the direction:
// 9 takes from the partner (the list shows the partner's items), 10 gives
// to him (the list shows the soldier's own).
inline constexpr int kGiveTakeTake = 9;
inline constexpr int kGiveTakeGive = 10;
// Opens (1) or closes (0) the give/take pop-up with the player's partner
// (`giveTakePartner`); closing forgets the partner.
void ShowGiveTakePopup(CLocalPlayer* player, int on);
// The item menu's answer of this frame while the give/take pop-up is open.
void GiveTakeChoice(CLocalPlayer* player, std::uint16_t code);
// The soldier who gives and the one who takes in the player's exchange
// (null when the pop-up's direction names none).
CHLOGrunt* GiveTakeGiver(const CLocalPlayer* player);
CHLOGrunt* GiveTakeTaker(const CLocalPlayer* player);

enum GiveTakeResult {
  GIVE_TAKE_NOTHING_MOVED = 0,  // nothing could move: the giver keeps the item
  GIVE_TAKE_MOVED_WHOLE = 1,    // the item changed hands
  GIVE_TAKE_MOVED_ONE = 2,      // one unit (grenade, medi-kit, charge or rocket) moved
};
// Moves `item` (or one unit of it) from `giver` to `taker`: a grenade's or
// medi-kit's unit goes into the taker's own (none: nothing moves); any
// other item leaves the giver and joins the taker, and goes back to the
// giver when the taker cannot take it.  Nothing moves in a network game.
GiveTakeResult GiveTakeTransfer(CHLOGrunt* giver, CHLOGrunt* taker, CInventoryItem* item);

// --- Beside choosing (inventory_actions.cpp) ------------------------------------------
// The game's weapon-name display word: 1 names the weapon with its fire
// mode in the read-out, otherwise the mode alone.
extern std::int32_t g_WeaponNameDisplay;
// The text key of a fire mode's name (1, 2, 4, 256; 0 for the others).
std::uint32_t FireModeTextId(std::uint32_t mode);
// Switches the night vision of the player's view (sounds 1214 on, 3046
// off) and puts the goggles on or off the face: the player's soldier in a
// network game, every soldier of his side that carries goggles otherwise.
void ToggleGoggles(CLocalPlayer* player, CInventoryItem* goggles);
// The interface bank's events of the goggles going on and coming off.
inline constexpr int kGogglesOnSound = 1214, kGogglesOffSound = 3046;
// Uses the item in hand: goggles switch on (only with `on`), a medi-kit
// with units treats the soldier himself.  False when nothing was done.
bool UseItemInHand(CLocalPlayer* player, bool on);
// Drops the item selected in the open inventory pop-up (sound 976); the
// list is made again, or the pop-up closes when nothing usable is left.
bool DropSelectedItem(CLocalPlayer* player);
// The terminal line of the open pop-up's selection: an item's name; a
// weapon's "name - mode" (or as the display word says); a seat's label.
// False when there is no line.
bool PopupReadoutLine(CLocalPlayer* player, char* line, int size);
// Each frame while an item or seat pop-up is open: the terminal cleared
// and that line printed.
void UpdatePopupReadout(CLocalPlayer* player);
