// The order pop-up: four rows, each the row sprite with its text centred
// and its order icon after the text; the accept (the order-accept binding)
// is its only input check; the mouse may point at a row.
#include "control/popups/order_popup.h"

#include <algorithm>

#include "control/bindings/pop_up_bindings.h"
#include "control/control_services.h"
#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/inventory_popup.h"
#include "control/popups/popup_scale.h"
#include "menus/widgets/screen_menu.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace {

// One order: the menu code that identifies its row, the icon's sprite cell, the id of its text and
// the single bit that MissionOrderPermissions must contain for OrderChoice to carry it out.
struct OrderRow {
  std::uint16_t code;
  int sprite;
  std::uint32_t textId;
  std::uint32_t permission;
};
// ShowOrderPopup adds the rows in the order they stand here. The four bits add up to 92 and all
// lie within 255, so the default answer of MissionOrderPermissions allows every order.
constexpr OrderRow kOrderRowTable[kOrderRows] = {
    {kOrderHoldCode, 37, 0xF2401EB7u, 8},
    {kOrderAdvanceCode, 12, 0xAE32EDD1u, 16},
    {kOrderFollowCode, 31, 0xB2401F1Au, 4},
    {kOrderFireAtWillCode, 38, 0xB21B3FDBu, 64},
};

// One slot per local player. PlayerPopupMenu looks the menus up here and FreePopupMenus releases
// them.
CScreenMenu* g_orderMenus[kLocalPlayerCount] = {};

// The pointer leads into the constant table, so it stays valid and nobody frees it. An unknown
// code gives null, which the callers test for.
const OrderRow* RowOf(std::uint16_t code) {
  for (const OrderRow& r : kOrderRowTable)
    if (r.code == code) return &r;
  return nullptr;
}

// Handed to SetUpPopupMenu as the menu's accept check. The player number is used as an index into
// the local player table, and a missing player counts as not pressed.
int OrderAccept(std::uint32_t player) {
  CLocalPlayer* p = g_LocalPlayers.Get(static_cast<int>(player));
  return p != nullptr && (p->GetActionState(PopUpBindingAction(POPUP_ORDER_ACCEPT)) & ACTION_STATE_PRESSED) != 0 ? 1 : 0;
}

// A row: the row sprite, the order's text centred on it, its icon after the text.
void DrawOrderRow(std::uint16_t code, int x, int y, int, int, std::uint16_t, void* owner) {
  // The item passes its owner untyped, so the menu of this pop-up has to be owned by a
  // CLocalPlayer.
  auto* player = static_cast<CLocalPlayer*>(owner);
  const OrderRow* row = RowOf(code);
  CScreenMenu* menu = PlayerOrderMenu(player);
  if (row == nullptr || menu == nullptr || ControlCalls().InterfaceSprites() == nullptr) return;
  CSpriteRender* sheet = ControlCalls().InterfaceSprites();
  const int w = sheet->GetWidth(kPopupRowCell), h = sheet->GetHeight(kPopupRowCell);
  sheet->Draw(kPopupRowCell, x, y);
  const bool selected = menu->SelectedItem() != nullptr && menu->SelectedItem()->Id == code;
  const char* text = CMenu::TextOf(row->textId);
  // Without a font or text the icon is placed from the middle of the row, as if the text had no
  // width.
  int textRight = x + w / 2;
  if (CFont* font = menu->Font; font != nullptr && font->Sprites != nullptr && text != nullptr) {
    CSpriteRender* glyphs = font->Sprites;
    const CKeptSpriteColour kept(glyphs);
    font->SetColour(selected ? menu->HighlightColour : menu->TextColour);
    // One line, in the middle of the row.
    const int line = static_cast<int>(font->GetLineHeight() * glyphs->XScale) + 1;
    const int width = font->GetStringWidth(text);
    // With a row 40 high and a line of 18 the text starts 11 below the row's top. A line taller
    // than the row starts at the top instead of above it.
    const int top = y + std::max(0, (h - line) / 2);
    const FontRect rect = {x, top, x + w, top + line};
    font->DrawStringInRect(text, &rect, 1, 1, 1);
    // The right end of the centred text: in a row 160 wide, text 60 wide ends at x + 110, and the
    // icon follows at x + 112. Text wider than the row counts as the row's width.
    textRight = x + (w + std::min(width, w)) / 2;
  }
  sheet->Draw(row->sprite, textRight + 2, y + (h - sheet->GetHeight(row->sprite)) / 2);
}

CHLOGrunt* LiveSoldier(CHLO* o) {
  if (o == nullptr || g_HLOManager == nullptr) return nullptr;
  // Only while the object is still in the manager under its id.
  CHLO* still = g_HLOManager->GetObjectById(o->Id);
  // The kind is tested before the cast, so an object that is not a grunt gives null.
  return still == o && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr;
}

}  // namespace

std::uint32_t OrderPermissionBit(std::uint16_t code) {
  const OrderRow* row = RowOf(code);
  return row != nullptr ? row->permission : 0;
}

// Asks the mission through a two-word block: the soldier's id goes in and the permission bits are
// read back from the second word. That word starts at 255, so an event that leaves it alone allows
// every order.
std::uint32_t MissionOrderPermissions(const CHLOGrunt* soldier) {
  if (!ControlCalls().MissionBound() || soldier == nullptr) return 255;
  std::int32_t block[2] = {soldier->Id, 255};
  ControlCalls().MissionEvent(kEventOrderPermissions, block, 2);
  return static_cast<std::uint32_t>(block[1]);
}

CScreenMenu* PlayerOrderMenu(CLocalPlayer* player) { return PlayerPopupMenu(g_orderMenus, player, kOrderRows, 1); }

void FreePlayerOrderMenus() {
  FreePopupMenus(g_orderMenus);
}

CHLOGrunt* OrderMenuMate(const CLocalPlayer* player) {
  return player != nullptr ? LiveSoldier(player->orderMenuSelection) : nullptr;
}

// Sets the flag first, then closes the rival pop-ups, and only then places and fills the menu.
// Closing ends after the flag and the camera hold, so the menu keeps its old rows until the next
// opening refills it.
void ShowOrderPopup(CLocalPlayer* player, int on) {
  if (player == nullptr) return;
  player->OrderPopup = on != 0 ? 1 : 0;
  player->cameraHold = 0;
  if (on == 0) return;
  if (player->InventoryPopup != 0) ShowInventoryPopup(player, 0);
  if (player->GiveTakePopup != 0) ShowGiveTakePopup(player, 0);
  // Clearing the flag is enough here, as ShowVehiclePopup does no more than that when it closes.
  player->VehiclePopup = 0;
  CScreenMenu* menu = PlayerOrderMenu(player);
  if (menu == nullptr) {
    // Without a menu there is nothing to show, so the flag set above is taken back.
    player->OrderPopup = 0;
    return;
  }
  const float sx = PopupScaleX(), sy = PopupScaleY();
  SetUpPopupMenu(player, menu, kOrderPopupOrientation, kOrderPopupScrollFromFirst, OrderAccept, false);
  float x = 0.0f, y = 0.0f;
  GetHudPosition(player->hudSlot, HUD_ORDER_POPUP, &x, &y);
  // The size is given for scale 1 and grows with the sprite set: at a scale of 1.5 the menu is 240
  // by 345.
  menu->SetRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(160.0f * sx), static_cast<int>(230.0f * sy));
  // Runs over all allocated items and not just Count, so nothing of an earlier filling is left in
  // them.
  for (int i = 0; i < menu->Allocated; ++i) menu->Items[i]->Reset();
  menu->Count = 0;
  for (const OrderRow& r : kOrderRowTable) {
    // Count names the next free item. The loop never raises it itself and relies on OnItemAdded to
    // do so.
    CMenuItem* item = menu->Items[menu->Count];
    item->Set(r.code, kMenuNoText, 0, 0, 0, DrawOrderRow, nullptr);
    menu->OnItemAdded(item);
  }
  menu->SelectIndex(0);
}

// Carries out one order for the picked mate and closes the pop-up. A code without a permission bit
// is ignored before the mission is asked.
void OrderChoice(CLocalPlayer* player, std::uint16_t code) {
  const std::uint32_t bit = OrderPermissionBit(code);
  if (player == nullptr || bit == 0) return;
  CHLOGrunt* soldier = player->Soldier;
  const std::uint32_t permissions = MissionOrderPermissions(soldier);
  // No bits at all means that no order can be given, so the pop-up closes. If only some are
  // missing, it stays open for another choice: with 12, hold (8) and follow (4) pass while advance
  // (16) does not.
  if (permissions == 0) {
    player->OrderPopup = 0;
    return;
  }
  // Forbidden orders are not taken (the pop-up stays).
  if ((permissions & bit) == 0) return;
  CHLOGrunt* mate = OrderMenuMate(player);
  // Both soldiers must be alive and the mate must be someone else. If not, no order is given, but
  // the pop-up still closes below.
  if (soldier != nullptr && soldier->health > 0.0f && mate != nullptr && mate != soldier && mate->health > 0.0f) {
    switch (code) {
      case kOrderHoldCode:
        soldier->DismissFollower(mate, 1);
        break;
      case kOrderAdvanceCode:
        // The point the player looks at becomes the order's target point.
        player->orderTargetPoint = player->aimHitPoint;
        player->cameraHold = 1;
        // The call is given only the mate, so the target point has to be stored in the player
        // beforehand.
        player->OrderAdvanceTo(mate);
        break;
      case kOrderFollowCode:
        soldier->AddFollower(mate, 1);
        break;
      case kOrderFireAtWillCode:
        soldier->ToggleFireAtWill(mate);
        break;
      default:
        break;
    }
  }
  player->cameraHold = 0;
  player->OrderPopup = 0;
}
