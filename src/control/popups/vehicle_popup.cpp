// The vehicle seat pop-up: the rows are the vehicle's seats, each the row
// sprite with the seat's icon (and a gunner seat's weapon icon), drawn at
// full brightness for the soldier's own seat while the pop-up is open and
// at half for the others.
#include "control/popups/vehicle_popup.h"

#include <algorithm>

#include "control/control_services.h"
#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/inventory_popup.h"
#include "control/popups/order_popup.h"
#include "control/popups/popup_scale.h"
#include "control/viewport_config.h"
#include "menus/widgets/screen_menu.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "render/device/screen_size.h"
#include "shell/stats/weapon_stats.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"

namespace {

// One slot per local player, shared by PlayerVehicleMenu and FreePlayerVehicleMenus.
CScreenMenu* g_vehicleMenus[kLocalPlayerCount] = {};

// The seat menu's accept check, tied to the INVENTORY_USE action. It answers 1 only when the
// pressed bit is set.
int VehicleAccept(std::uint32_t player) {
  CLocalPlayer* p = g_LocalPlayers.Get(static_cast<int>(player));
  return p != nullptr && (p->GetActionState(INVENTORY_USE) & ACTION_STATE_PRESSED) != 0 ? 1 : 0;
}

// Builds an opaque colour with equal red, green and blue: 127 gives 0xFF7F7F7F. Only the low byte
// of the level counts.
std::uint32_t Grey(int level) {
  const std::uint32_t v = static_cast<std::uint32_t>(level) & 0xFFu;
  return 0xFF000000u | (v << 16) | (v << 8) | v;
}

// Draws one seat from the soldier's present vehicle, not from a copy made on opening. If he has
// left it, nothing is drawn.
void DrawSeatRow(std::uint16_t code, int x, int y, int, int, std::uint16_t, void* owner) {
  auto* player = static_cast<CLocalPlayer*>(owner);
  CScreenMenu* menu = PlayerVehicleMenu(player);
  CHLOGrunt* soldier = player != nullptr ? player->Soldier : nullptr;
  CHLOVehicle* vehicle = soldier != nullptr ? soldier->vehicle : nullptr;
  if (menu == nullptr || vehicle == nullptr || ControlCalls().InterfaceSprites() == nullptr) return;
  // Undoes the numbering of ShowVehiclePopup: code 1303 is seat 2.
  const int seat = code - kVehicleFirstCode;
  CSpriteRender* sheet = ControlCalls().InterfaceSprites();
  const bool selected = menu->SelectedItem() != nullptr && menu->SelectedItem()->Id == code;
  const float sx = PopupScaleX(), sy = PopupScaleY();
  // The sheet is shared with other drawing, so both of its colours are kept here and put back once
  // the sprites are drawn. No path may return in between.
  const std::uint32_t colour = sheet->Colour, drawColour = sheet->DrawColour;
  // Brightness follows the highlighted row, which is the soldier's own seat on opening and moves
  // with the selection afterwards.
  sheet->Colour = sheet->DrawColour = Grey(selected && player->VehiclePopup != 0 ? 255 : 127);
  sheet->Draw(kPopupRowCell, x, y);
  const int h = sheet->GetHeight(kPopupRowCell);
  const int cell = VehicleSeatCell(vehicle, seat);
  // Centres the icon in the row's height: a cell 40 high in a row of 60 starts 10 down.
  sheet->Draw(cell, x + 4, y + (h - sheet->GetHeight(cell)) / 2);
  // The weapon icon needs a gunner seat, a weapon, its record and an InterfaceId; 0xFFFF marks a
  // weapon without an icon.
  if (vehicle->RoleOfSeat(seat) == CREW_GUNNER)
    if (const CWeapon* weapon = vehicle->GetWeapon(vehicle->SeatToWeaponIndex(seat)))
      if (const WeaponStats* record = weapon->WeaponRecord(); record != nullptr && record->InterfaceId != 0xFFFF)
        sheet->Draw(record->InterfaceId, x + static_cast<int>(7 * sx), y + static_cast<int>(40 * sy));
  sheet->Colour = colour;
  sheet->DrawColour = drawColour;
  if (const char* label = soldier->GetSeatLabel(seat); label != nullptr && menu->Font != nullptr) {
    // The label gets the space between the seat icon and the row's right edge, less a margin of 4.
    // With x 100, an icon 40 wide and a row 200 wide, it runs from 144 to 296.
    const FontRect rect = {x + 4 + sheet->GetWidth(cell), y, x + sheet->GetWidth(kPopupRowCell) - 4, y + h};
    menu->Font->SetColour(selected ? menu->HighlightColour : menu->TextColour);
    menu->Font->DrawStringInRect(label, &rect, 1, 1, 1);
  }
}

}  // namespace

// The gunner's cell also serves for a null vehicle and for roles that are neither driver nor
// passenger.
int VehicleSeatCell(const CHLOVehicle* vehicle, int seat) {
  if (vehicle == nullptr) return kGunnerSeatCell;
  switch (vehicle->RoleOfSeat(seat)) {
    case CREW_DRIVER: return kDriverSeatCell;
    case CREW_PASSENGER: return kPassengerSeatCell;
    default: return kGunnerSeatCell;
  }
}

// The menu is asked for with kVehicleRows items, which is why ShowVehiclePopup must not add more
// rows than that.
CScreenMenu* PlayerVehicleMenu(CLocalPlayer* player) { return PlayerPopupMenu(g_vehicleMenus, player, kVehicleRows, 0); }

void FreePlayerVehicleMenus() {
  FreePopupMenus(g_vehicleMenus);
}

// Closing only clears the flag. Opening closes the other pop-ups, checks that there are seats to
// show, then places the menu and fills it with one row per seat.
void ShowVehiclePopup(CLocalPlayer* player, int on) {
  if (player == nullptr) return;
  player->VehiclePopup = on != 0 ? 1 : 0;
  if (on == 0) return;
  if (player->InventoryPopup != 0) ShowInventoryPopup(player, 0);
  if (player->GiveTakePopup != 0) ShowGiveTakePopup(player, 0);
  // Goes through ShowOrderPopup rather than just clearing the flag, because that also releases
  // cameraHold.
  if (player->OrderPopup != 0) ShowOrderPopup(player, 0);
  CScreenMenu* menu = PlayerVehicleMenu(player);
  CHLOGrunt* soldier = player->Soldier;
  CHLOVehicle* vehicle = soldier != nullptr ? soldier->vehicle : nullptr;
  // A soldier on foot gives 0, which cancels the opening below. A crew of ten is cut to the eight
  // rows the menu has.
  const int seats = vehicle != nullptr ? std::min(vehicle->CrewCount(), kVehicleRows) : 0;
  if (menu == nullptr || seats <= 0) {
    player->VehiclePopup = 0;
    return;
  }
  const int rowWidth =
      SetUpPopupMenu(player, menu, kListPopupOrientation, kListPopupScrollFromFirst, VehicleAccept, true);
  const int wide = std::max(ScreenWidth(), 800);
  // At 800 wide and scale 1 the menu is 250 high, or 125 in stacked views.
  // RelayoutPlayerPopupMenus repeats this sum and has to stay in step with it.
  int height = static_cast<int>(static_cast<int>(wide * 250 / 800) * PopupScaleY());
  if (g_ViewportConfig.SplitScreen != 0 && !g_ViewportConfig.HasFullHeightViewports()) height /= 2;
  float x = 0.0f, y = 0.0f;
  GetHudPosition(player->hudSlot, HUD_VEHICLE_POPUP, &x, &y);
  menu->SetRect(static_cast<int>(x), static_cast<int>(y), rowWidth, height);
  for (int i = 0; i < menu->Allocated; ++i) menu->Items[i]->Reset();
  menu->Count = 0;
  // The first row stays selected if the soldier's own seat is not among the rows.
  int selected = 0;
  for (int seat = 0; seat < seats; ++seat) {
    CMenuItem* item = menu->Items[menu->Count];
    // The code carries the seat number, and both DrawSeatRow and VehicleChoice take it back out by
    // subtracting kVehicleFirstCode.
    item->Set(static_cast<std::uint16_t>(kVehicleFirstCode + seat), kMenuNoText, 0, 0, static_cast<std::uint32_t>(seat),
              DrawSeatRow, nullptr);
    menu->OnItemAdded(item);
    // The soldier cannot be null here, since without him seats is 0 and the function has already
    // returned.
    if (soldier->vehicleSeat == seat) selected = seat;
  }
  menu->SelectIndex(selected);
  // Comes after SelectIndex, because it scrolls to whatever row is selected at that moment.
  menu->ScrollToSelection();
}

// Takes codes 1301 to 1308, that is seats 0 to 7. Any other code returns at once and leaves the
// pop-up as it is, while a seat code closes it whether or not the soldier moved.
void VehicleChoice(CLocalPlayer* player, std::uint16_t code) {
  if (player == nullptr || code < kVehicleFirstCode || code >= kVehicleFirstCode + kVehicleRows) return;
  CHLOGrunt* soldier = player->Soldier;
  // Only a free seat: the one who sits there keeps it.  A client's soldier
  // is moved (and the camera re-placed) when the host's word comes.
  if (soldier != nullptr) soldier->ChangeSeat(code - kVehicleFirstCode, false);
  ShowVehiclePopup(player, 0);
}
