/*
 * Lists a soldier's items in a menu over the player's view, draws the rows and acts on the one
 * chosen. Opening takes a menu that is made once for each local player, sets it up, then fills its
 * rows in rank order. A row keeps its item's object id rather than a pointer, and drawing,
 * choosing and fire-mode switching all turn the row code back into an item through
 * InventoryRowItem, which checks that it is still carried. The give/take pop-up shares this menu,
 * so the player's GiveTakePopup flag decides whose inventory is meant.
 */
#include "control/popups/inventory_popup.h"

#include <algorithm>

#include "control/bindings/input_action.h"
#include "control/control_services.h"
#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/order_popup.h"
#include "control/popups/popup_scale.h"
#include "control/popups/vehicle_popup.h"
#include "menus/widgets/screen_menu.h"
#include "net/mp_layer.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "render/device/screen_size.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "render/2d/draw_quad_2d.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "world/views/hud_toggle.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr int kKindMedical = 8, kKindWeapon = 5;

// Indexed by the player's place in g_LocalPlayers. An entry stays null until PlayerPopupMenu makes
// the menu, and FreePopupMenus sets it back to null.
CScreenMenu* g_itemMenus[kLocalPlayerCount] = {};

int PlayerIndex(const CLocalPlayer* player) {
  for (int i = 0; i < g_LocalPlayers.Count(); ++i)
    if (g_LocalPlayers.Get(i) == player) return i;
  return -1;
}

// Weapons occupy 18 down to 5, leaving 20 and 19 for medical kits and the item in hand, and 4 to 1
// for other kinds. An unlisted class shares rank 1 with unlisted kinds.
int WeaponRank(std::uint32_t weaponClass) {
  switch (weaponClass) {
    case WEAPON_GRENADE: return 18;
    case WEAPON_SMOKE_GRENADE: return 17;
    case WEAPON_FLASH_GRENADE: return 16;
    case WEAPON_GRENADE_LAUNCH_RIFLE: return 15;
    case WEAPON_GRENADE_LAUNCHER: return 14;
    case WEAPON_ASSAULT_RIFLE: return 13;
    case WEAPON_SUB_MACHINE_GUN: return 12;
    case WEAPON_MACHINE_GUN: return 11;
    case WEAPON_SNIPER_RIFLE: return 10;
    case WEAPON_SHOTGUN: return 9;
    case WEAPON_ANTI_TANK: return 8;
    case WEAPON_PISTOL: return 7;
    case WEAPON_COMBAT_KNIFE: return 6;
    case WEAPON_C4_CHARGE: return 5;
    default: return 1;
  }
}

// The item's icon on the interface sheet (its record's); -1 for none and
// for bare hands.
int ItemIconCell(const CInventoryItem* item) {
  // The weapon record is asked first and decides alone when there is one. An InterfaceId of 0xFFFF
  // means no icon.
  if (const WeaponStats* w = item->WeaponRecord())
    return w->WeaponClass == WEAPON_FIST || w->InterfaceId == 0xFFFF ? -1 : w->InterfaceId;
  if (const InventoryStats* i = item->ItemRecord()) return i->InterfaceId == 0xFFFF ? -1 : i->InterfaceId;
  return -1;
}

constexpr std::uint8_t kHighlightAlpha = 160;
constexpr int kSkillMarkCell = 71;
// A cap on the marks drawn, not on the skill: a level of 6 still shows four.
constexpr int kMostSkillMarks = 4;
// The goggles' row says what choosing it does: take them off while night
// vision is on in the player's view, else put them on.
constexpr std::uint32_t kGogglesOffText = 75845, kGogglesOnText = 19422851;

// A row: the highlight behind the selected one, the row sprite, the item's
// icon, the goggles' line and the soldier's skill marks for the item.
void DrawInventoryRow(std::uint16_t code, int x, int y, int, int, std::uint16_t, void* owner) {
  // The cast relies on the menu's owner being the CLocalPlayer that SetUpPopupMenu stores there.
  auto* player = static_cast<CLocalPlayer*>(owner);
  CScreenMenu* menu = PlayerItemMenu(player);
  // Looked up afresh on each draw, so a row whose item has gone since the list was filled draws
  // nothing.
  CInventoryItem* item = InventoryRowItem(player, code);
  CSpriteRender* sheet = ControlCalls().InterfaceSprites();
  if (menu == nullptr || item == nullptr || sheet == nullptr) return;
  const float sx = PopupScaleX(), sy = PopupScaleY();
  const int w = sheet->GetWidth(kPopupRowCell), h = sheet->GetHeight(kPopupRowCell);
  const bool selected = menu->SelectedItem() != nullptr && menu->SelectedItem()->Id == code;
  if (selected) DrawQuad2D(x, y, w, h, 255, 255, 255, kHighlightAlpha, 1, 0);
  // The give/take rows are drawn orange (colour modulation 1, 0.5, 0) on
  // both sheets and in the font.
  const bool giveTake = player->GiveTakePopup != 0;
  CSpriteRender* hud = ControlCalls().HudSprites();
  CFont* font = menu->Font;
  CSpriteRender* glyphs = font != nullptr ? font->Sprites : nullptr;
  // Colours are state of the shared sprite sets, so whatever this row changes must be put back for
  // later drawing. An early return added between here and the restoring loop would leave the
  // sheets tinted.
  struct Held {
    CSpriteRender* set;
    std::uint32_t colour, drawColour;
  } held[3] = {{sheet, 0, 0}, {hud, 0, 0}, {glyphs, 0, 0}};
  // Saved for ordinary rows too, because the goggles' text sets the font's colour whether or not
  // this is a give/take row.
  for (Held& k : held)
    if (k.set != nullptr) {
      k.colour = k.set->Colour;
      k.drawColour = k.set->DrawColour;
    }
  // The font's sprites are left out here; they get the tint after SetColour further down.
  if (giveTake)
    for (CSpriteRender* set : {sheet, hud}) 
      if (set != nullptr) set->Colour = set->DrawColour = kGiveTakeRowColour;
  sheet->Draw(kPopupRowCell, x, y);
  const int icon = ItemIconCell(item);
  // Rejects both -1 and a cell beyond the loaded sheet. Offsets are in unscaled units and
  // truncated after scaling: at a scale of 1.5, 7 becomes 10.
  if (icon >= 0 && icon < sheet->GetSpriteCount())
    sheet->Draw(icon, x + static_cast<int>(7.0f * sx), y + static_cast<int>(40.0f * sy));
  if (item->ItemType() == STATS_NIGHT_VISION_GOGGLES && font != nullptr && glyphs != nullptr) {
    // Clamped because hudSlot may lie outside the views; -1 would read view 0.
    const int view = std::clamp(player->hudSlot, 0, kLocalViews - 1);
    const char* text = CMenu::TextOf(g_HudToggles[view].GetOn() != 0 ? kGogglesOffText : kGogglesOnText);
    font->SetColour(selected ? menu->HighlightColour : menu->TextColour);
    // Must follow SetColour, so that the orange replaces the normal or highlight colour.
    if (giveTake) glyphs->DrawColour = kGiveTakeRowColour;
    const FontRect rect = {x + static_cast<int>(50.0f * sx), y + static_cast<int>(4.0f * sy), x + w, y + h};
    if (text != nullptr) font->DrawStringInRect(text, &rect, 0, 1, 1);
  }
  // The skill is that of the soldier whose list is shown, so in a give/take it is the giver's.
  // Network games show no marks.
  if (CHLOGrunt* soldier = ItemMenuSoldier(player); soldier != nullptr && !MPIsNetworkGame())
    if (const std::uint32_t skill = soldier->GetSkillForItem(item); skill != 0) {
      const int level = std::min(soldier->GetSkillLevelByMask(skill), kMostSkillMarks);
      int markX = x + static_cast<int>(65.0f * sx);
      // The marks stand side by side, each one cell width to the right of the last.
      for (int i = 0; i < level; ++i) {
        sheet->Draw(kSkillMarkCell, markX, y + static_cast<int>(27.0f * sy));
        markX += sheet->GetWidth(kSkillMarkCell);
      }
    }
  // Puts back both colours of every set saved above, also when nothing was changed.
  for (const Held& k : held)
    if (k.set != nullptr) {
      k.set->Colour = k.colour;
      k.set->DrawColour = k.drawColour;
    }
}

// The argument is the player's table index, which SetUpPopupMenu hands to the menu along with this
// check.
int Accept(std::uint32_t player) {
  CLocalPlayer* p = g_LocalPlayers.Get(static_cast<int>(player));
  return p != nullptr && (p->GetActionState(INVENTORY_USE) & ACTION_STATE_PRESSED) != 0 ? 1 : 0;
}

}  // namespace

void FillItemMenu(CScreenMenu* menu, CHLOGrunt* soldier, bool giveTake) {
  if (menu == nullptr) return;
  // The rows are allocated once and reused, so old contents are wiped first. This precedes the
  // soldier test, so a null soldier leaves an empty list rather than the last one.
  for (int i = 0; i < menu->Allocated; ++i) menu->Items[i]->Reset();
  menu->Count = 0;
  if (soldier == nullptr || soldier->inventory == nullptr) return;
  int selected = -1;
  // One pass over the slots for each rank sorts without moving the inventory; equal ranks keep
  // slot order, and rank 0 is never reached, which hides the item. With a held assault rifle in
  // slot 0, a pistol in slot 1 and a usable medi-kit in slot 3, the ranks are 19, 7 and 20: the
  // medi-kit gets code 1061, the rifle 1062 and the pistol 1063.
  for (int rank = 20; rank >= 1; --rank)
    for (int slot = 0; slot < kInventoryRows && menu->Count < menu->Allocated; ++slot) {
      CInventoryItem* item = soldier->inventory[slot];
      if (item == nullptr || InventoryRank(item, soldier, giveTake) != rank) continue;
      // Count is both the next free row and the code offset, so it must be read before OnItemAdded
      // raises it.
      CMenuItem* row = menu->Items[menu->Count];
      row->Set(static_cast<std::uint16_t>(kInventoryFirstCode + menu->Count), kMenuNoText, 0, 0,
               static_cast<std::uint32_t>(item->Id), DrawInventoryRow, nullptr);
      menu->OnItemAdded(row);
      // Count already includes this row, hence the minus one.
      if (item == soldier->itemInHand) selected = menu->Count - 1;
    }
  // The item in hand may be unlisted, as bare hands are with rank 0; the first row is then
  // selected.
  if (selected >= 0) menu->SelectIndex(selected);
  else if (menu->Count > 0) menu->SelectIndex(0);
}

CHLOGrunt* ItemMenuSoldier(const CLocalPlayer* player) {
  if (player == nullptr) return nullptr;
  return player->GiveTakePopup != 0 ? GiveTakeGiver(player) : player->Soldier;
}

int InventoryRank(const CInventoryItem* item, const CHLOGrunt* soldier, bool giveTake) {
  if (item == nullptr) return 0;
  const std::uint32_t kind = item->ItemType();
  // The all-ones value stands for "not a weapon", so the class comparisons below fail for other
  // kinds.
  const std::uint32_t weaponClass = kind == kKindWeapon ? item->WeaponClassOf() : 0xFFFFFFFFu;
  if (kind == kKindWeapon && weaponClass == WEAPON_FIST) return 0;
  const bool empty = item->GetQuantity() <= 0;
  // Only these types vanish when used up; an empty pistol or rifle stays in the list.
  if (empty && (item->IsGrenade() || weaponClass == WEAPON_C4_CHARGE || weaponClass == WEAPON_ANTI_TANK)) return 0;
  if (kind == kKindMedical && soldier != nullptr && soldier->medicalUnits == 0) return 0;
  if (giveTake && (weaponClass == WEAPON_COMBAT_KNIFE || kind == 17)) return 0;
  // Comes after the exclusions and before the ranks by kind: an empty grenade in hand is still
  // hidden, and a medi-kit in hand ranks 19, not 20.
  if (soldier != nullptr && item == soldier->itemInHand) return 19;
  if (kind == kKindMedical) return 20;
  if (kind == kKindWeapon) return WeaponRank(weaponClass);
  switch (kind) {
    case 9: return 4;
    case 20: return 3;
    case 14: return 2;
    default: return 1;
  }
}

// `rows` and `style` count only when the menu is made; later calls return the existing one
// unchanged.
CScreenMenu* PlayerPopupMenu(CScreenMenu* (&menus)[kLocalPlayerCount], CLocalPlayer* player, int rows, int style) {
  const int index = PlayerIndex(player);
  if (index < 0 || index >= kLocalPlayerCount) return nullptr;
  // Without a font the entry stays null, so a later call can still make the menu.
  if (menus[index] == nullptr && ControlCalls().MainFont() != nullptr) {
    auto* menu = new CScreenMenu(ControlCalls().MainFont(), ControlCalls().InterfaceSprites(), style);
    // The half-made menu is deleted before it reaches the table, so the next call starts again
    // from nothing.
    if (!menu->AllocateItems(rows)) {
      delete menu;
      return nullptr;
    }
    // Every row object is made now, because FillItemMenu only rewrites existing rows and never
    // allocates.
    for (int i = 0; i < rows; ++i) menu->AddItem(new CMenuItem);
    menus[index] = menu;
  }
  return menus[index];
}

void FreePopupMenus(CScreenMenu* (&menus)[kLocalPlayerCount]) {
  // Iterates by reference so that the null below lands in the caller's table; otherwise
  // PlayerPopupMenu would hand out a deleted menu.
  for (CScreenMenu*& menu : menus) {
    if (menu == nullptr) continue;
    menu->FreeItems();
    delete menu;
    menu = nullptr;
  }
}

CScreenMenu* PlayerItemMenu(CLocalPlayer* player) { return PlayerPopupMenu(g_itemMenus, player, kInventoryRows, 0); }

// Releases the order and vehicle menus as well as the item menus.
void FreePlayerPopupMenus() {
  FreePlayerOrderMenus();
  FreePlayerVehicleMenus();
  FreePopupMenus(g_itemMenus);
}

CInventoryItem* InventoryRowItem(CLocalPlayer* player, std::uint16_t code) {
  CScreenMenu* menu = PlayerItemMenu(player);
  CHLOGrunt* soldier = ItemMenuSoldier(player);
  if (menu == nullptr || soldier == nullptr || g_HLOManager == nullptr) return nullptr;
  // Only filled rows count: with three items listed, codes 1061 to 1063 pass.
  if (code < kInventoryFirstCode || code >= kInventoryFirstCode + menu->Count) return nullptr;
  CMenuItem* row = menu->FindItem(code);
  if (row == nullptr) return nullptr;
  // The found object is only compared by address with the soldier's slots, never used directly. An
  // item that still exists but was dropped or handed over therefore gives null.
  CHLO* o = g_HLOManager->GetObjectById(static_cast<std::int32_t>(row->Value));
  // Only an item the soldier still carries.
  for (int slot = 0; slot < kInventoryRows && soldier->inventory != nullptr; ++slot)
    if (soldier->inventory[slot] != nullptr && soldier->inventory[slot] == o) return soldier->inventory[slot];
  return nullptr;
}

int SetUpPopupMenu(CLocalPlayer* player, CScreenMenu* menu, int orientation, int scrollFromFirst,
                   MenuInputCheck accept, bool upDown) {
  // Passed to the input checks so that each menu listens to its own player's keys.
  const auto index = static_cast<std::uint32_t>(PlayerIndex(player));
  menu->Reset();
  menu->SetLayout(orientation, scrollFromFirst);
  menu->SetItemSprites(-1, -1);
  menu->SetState(MENU_STATE_ACTIVE);
  menu->SetKeepActive(1);
  if (upDown)
    menu->SetInputHandlers(accept, ControlCalls().InventoryUpPressed, ControlCalls().InventoryDownPressed, nullptr, nullptr, index, index, index, 0, 0);
  else
    menu->SetInputHandlers(accept, nullptr, nullptr, nullptr, nullptr, index, 0, 0, 0, 0);
  // Without the sprite sheet a row falls back to 100 by 14, so the menu still has a usable size.
  const int rowWidth = ControlCalls().InterfaceSprites() != nullptr ? ControlCalls().InterfaceSprites()->GetWidth(kPopupRowCell) : 100;
  const int rowHeight = ControlCalls().InterfaceSprites() != nullptr ? ControlCalls().InterfaceSprites()->GetHeight(kPopupRowCell) : 14;
  menu->SetItemWidth(rowWidth);
  menu->SetItemHeight(rowHeight);
  menu->SoundBank = ControlCalls().InterfaceSounds();
  menu->MoveSound = kMenuMoveSound;
  // The row drawing gets back to its player through this owner.
  menu->Owner = player;
  return rowWidth;
}

void PlaceItemMenu(CLocalPlayer* player, CScreenMenu* menu, MenuInputCheck accept) {
  const int index = PlayerIndex(player);
  const int rowWidth = SetUpPopupMenu(player, menu, kListPopupOrientation, kListPopupScrollFromFirst, accept, true);
  // Widths under 800 count as 800, so the list is never shorter than at that width before scaling
  // and halving.
  const int wide = std::max(ScreenWidth(), 800);
  // The height is 245 for each 800 of width, truncated before the scale is applied: a width of
  // 1024 gives 313.
  int height = static_cast<int>(static_cast<int>(wide * 245 / 800) * PopupScaleY());
  // Stacked views (and four players) give the pop-ups of all but the first half the height.
  if (g_ViewportConfig.SplitScreen != 0 &&
      ((!g_ViewportConfig.HasFullHeightViewports() && index != 0) || g_ViewportConfig.PlayerCount >= 4))
    height /= 2;
  float x = 0.0f, y = 0.0f;
  // The place follows the player's hudSlot, whereas the halving above goes by his table index.
  GetHudPosition(player->hudSlot, HUD_INVENTORY_POPUP, &x, &y);
  menu->SetRect(static_cast<int>(x), static_cast<int>(y), rowWidth, height);
}

void ShowInventoryPopup(CLocalPlayer* player, int on) {
  if (player == nullptr) return;
  // Closing only drops this flag; the menu and its rows stay allocated for the next opening.
  player->InventoryPopup = on != 0 ? 1 : 0;
  if (on == 0) return;
  // Re-arms the single goggles switch that InventoryChoice allows for each opening.
  player->goggleToggled = 0;
  // Closed through its own function, which also forgets the partner. It has to happen before the
  // fill, since ItemMenuSoldier would otherwise still look to the giver when rows are resolved.
  if (player->GiveTakePopup != 0) ShowGiveTakePopup(player, 0);
  player->VehiclePopup = player->OrderPopup = 0;
  CScreenMenu* menu = PlayerItemMenu(player);
  if (menu == nullptr) {
    // The flag was raised before the menu was known to exist, so it is taken back here.
    player->InventoryPopup = 0;
    return;
  }
  // Placing resets the menu, so the rows and the selection are filled in afterwards.
  PlaceItemMenu(player, menu, Accept);
  FillItemMenu(menu, player->Soldier, false);
}

void InventoryChoice(CLocalPlayer* player, std::uint16_t code) {
  // A code outside the item range is no choice, and the pop-up stays open.
  if (player == nullptr || code < kInventoryFirstCode || code >= kInventoryFirstCode + kInventoryRows) return;
  CHLOGrunt* soldier = player->Soldier;
  CInventoryItem* chosen = InventoryRowItem(player, code);
  // A dead soldier, or an item no longer carried, closes the pop-up without changing anything.
  if (soldier == nullptr || soldier->health <= 0.0f || chosen == nullptr) {
    ShowInventoryPopup(player, 0);
    return;
  }
  // The mission is asked, except for goggles in a network game.
  if (ControlCalls().MissionBound() && soldier->itemInHand != nullptr &&
      (!MPIsNetworkGame() || chosen->ItemType() != STATS_NIGHT_VISION_GOGGLES)) {
    // The fourth word is the answer, preset to 1 so that a mission which leaves it alone agrees;
    // writing 0 refuses. The event needs an item in hand, so a choice made with none is not asked
    // about.
    std::int32_t block[4] = {soldier->Id, soldier->itemInHand->Id, chosen->Id, 1};
    ControlCalls().MissionEvent(kEventInventoryChoice, block, 4);
    if (block[3] == 0) {
      ShowInventoryPopup(player, 0);
      return;
    }
  }
  // Choosing the item already in hand only closes the pop-up.
  if (chosen != soldier->itemInHand) {
    if (chosen->ItemType() == STATS_NIGHT_VISION_GOGGLES) {
      // The goggles are worn, not held: once per opening they switch.
      if (player->goggleToggled == 0) {
        ToggleGoggles(player, chosen);
        player->goggleToggled = 1;
      }
    } else {
      soldier->SelectItem(chosen, false);
    }
  }
  // Reached after a switch of goggles too, so every accepted choice ends with the pop-up closed.
  ShowInventoryPopup(player, 0);
}

bool CycleFireModeOfPlayer(CLocalPlayer* player, bool forwards) {
  if (player == nullptr || player->Soldier == nullptr || player->Soldier->Can(16) != 0) return false;
  CInventoryItem* item = player->Soldier->itemInHand;
  // With the pop-up open, the selected row replaces the item in hand, so a weapon's mode can be
  // changed without drawing it. With no row selected, the item in hand is kept.
  if (player->InventoryPopup != 0)
    if (CScreenMenu* menu = PlayerItemMenu(player); menu != nullptr && menu->SelectedItem() != nullptr)
      item = InventoryRowItem(player, menu->SelectedItem()->Id);
  // An unchanged mode returns here, so the mission hears only of real changes.
  if (!CycleItemFireMode(item, forwards)) return false;
  if (ControlCalls().MissionBound()) {
    // The event carries the soldier's id alone, not the weapon or its new mode.
    std::int32_t block[1] = {player->Soldier->Id};
    ControlCalls().MissionEvent(kEventFireModeChanged, block, 1);
  }
  return true;
}
