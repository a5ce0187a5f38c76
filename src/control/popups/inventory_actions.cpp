// What the inventory pop-up does beside choosing: the night-vision goggles
// switched from the list, the item in hand used (a medi-kit on the soldier
// himself), the selected item dropped, and the terminal line that names
// the selected item (or seat) while a pop-up is open.
#include <cstdint>
#include <cstdio>

#include "control/control_services.h"
#include "control/players/local_player.h"
#include "control/popups/inventory_popup.h"
#include "control/popups/vehicle_popup.h"
#include "foundation/text/locale_table.h"
#include "world/views/hud_toggle.h"
#include "menus/widgets/screen_menu.h"
#include "net/mp_layer.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"
#include "world/text/terminal.h"

// Compared with 1 only, so any other value selects the mode-only text, and a weapon without a mode
// text then gives no line at all.
std::int32_t g_WeaponNameDisplay = 1;

namespace {

constexpr int kDropSound = 976;

// Slots are searched in order, so the lowest one holding goggles wins. The array test sits in the
// loop condition, which makes a soldier without an inventory give null.
CInventoryItem* FirstGoggles(CHLOGrunt* s) {
  for (int i = 0; s->inventory != nullptr && i < kInventoryRows; ++i)
    if (s->inventory[i] != nullptr && s->inventory[i]->ItemType() == STATS_NIGHT_VISION_GOGGLES) return s->inventory[i];
  return nullptr;
}

// A missing table, a missing string and an empty string all come back as null, so callers need
// only one test before printing.
const char* ActionText(std::uint32_t id) {
  const char* t = g_Locale != nullptr ? g_Locale->GetString(id) : nullptr;
  return t != nullptr && t[0] != '\0' ? t : nullptr;
}

// Goes through InventoryRowItem, so a row whose item has left the inventory since the list was
// filled gives null rather than a stale pointer.
CInventoryItem* SelectedRowItem(CLocalPlayer* player) {
  CScreenMenu* menu = PlayerItemMenu(player);
  if (menu == nullptr || menu->SelectedItem() == nullptr) return nullptr;
  return InventoryRowItem(player, menu->SelectedItem()->Id);
}

}  // namespace

// Matches whole values, not bits: 3 gives 0 although 1 and 2 each have a text.
std::uint32_t FireModeTextId(std::uint32_t mode) {
  switch (mode) {
    case 1: return 0xD1326A9Fu;
    case 2: return 0xF87F6C4Eu;
    case 4: return 993691143u;
    case 256: return 572399213u;
    default: return 0;
  }
}

void ToggleGoggles(CLocalPlayer* player, CInventoryItem* goggles) {
  if (player == nullptr || player->Soldier == nullptr || player->hudSlot < 0 || player->hudSlot >= kLocalViews) return;
  CHudToggle& toggle = g_HudToggles[player->hudSlot];
  // The new state is the opposite of what the view shows now, so the caller cannot ask for a
  // particular state.
  const int on = toggle.GetOn() != 0 ? 0 : 1;
  toggle.Set(on, ControlCalls().InterfaceSounds(), kGogglesOnSound, kGogglesOffSound);
  // In single player the whole side puts its goggles on (or off) together.
  auto wear = [on](CHLOGrunt* s, CInventoryItem* own) {
    // When switching off, `own` is ignored and the face is cleared, so null goggles are acceptable
    // there.
    s->SetFaceItem(on != 0 ? own : nullptr);
    s->CheckNightVision();
  };
  // Without an object manager there is no side to walk, so the player's soldier alone is switched,
  // as in a network game.
  if (MPIsNetworkGame() || g_HLOManager == nullptr) {
    wear(player->Soldier, goggles);
    return;
  }
  for (CHLO* o = g_HLOManager->FirstActive(player->Soldier->Side, HLO_GRUNT); o != nullptr; o = o->Next) {
    auto* s = static_cast<CHLOGrunt*>(o);
    // The player's soldier wears the very goggles passed in, which need not be the first pair in
    // his inventory; the others use their first pair.
    CInventoryItem* own = s == player->Soldier ? goggles : FirstGoggles(s);
    // Switching on skips soldiers without goggles, since wear would otherwise clear their face
    // item. Switching off runs for every soldier in the walk, with goggles or without.
    if (own != nullptr || on == 0) wear(s, own);
  }
}

bool UseItemInHand(CLocalPlayer* player, bool on) {
  CHLOGrunt* soldier = player != nullptr ? player->Soldier : nullptr;
  CInventoryItem* item = soldier != nullptr ? soldier->itemInHand : nullptr;
  if (item == nullptr) return false;
  if (item->ItemType() == STATS_NIGHT_VISION_GOGGLES) {
    // `on` gates the goggles only; the medi-kit below ignores it. ToggleGoggles flips the view's
    // state, so this call can also take the goggles off.
    if (!on) return false;
    ToggleGoggles(player, item);
    return true;
  }
  if (item->IsMediKit() && item->GetQuantity() > 0) return item->UseItem(soldier, soldier, 1, 0) != 0;
  return false;
}

bool DropSelectedItem(CLocalPlayer* player) {
  CHLOGrunt* soldier = player != nullptr ? player->Soldier : nullptr;
  // The flag is tested because the give/take pop-up fills the same menu, and there the selected
  // row may belong to the partner.
  CInventoryItem* item = player != nullptr && player->InventoryPopup != 0 ? SelectedRowItem(player) : nullptr;
  if (soldier == nullptr || item == nullptr) return false;
  // A refused drop leaves the pop-up and its rows as they were, with no sound.
  if (soldier->DropItem(item, 0) == 0) return false;
  if (g_SoundManager != nullptr && ControlCalls().InterfaceSounds() != nullptr)
    g_SoundManager->PlayEventSingle(ControlCalls().InterfaceSounds(), kDropSound);
  CScreenMenu* menu = PlayerItemMenu(player);
  // The refill removes the dropped item's row and selects the item in hand again, or the first row
  // if that is not listed.
  if (menu != nullptr && soldier->HasUsableItem(false)) FillItemMenu(menu, soldier, false);
  else ShowInventoryPopup(player, 0);
  return true;
}

bool PopupReadoutLine(CLocalPlayer* player, char* line, int size) {
  if (player == nullptr || line == nullptr || size <= 0) return false;
  // Emptied before any lookup, so a false return past this point leaves an empty string, not old
  // text.
  line[0] = '\0';
  if (player->VehiclePopup != 0) {
    CScreenMenu* menu = PlayerVehicleMenu(player);
    if (player->Soldier == nullptr || menu == nullptr || menu->SelectedItem() == nullptr) return false;
    // Row codes count up from kVehicleFirstCode, so the difference is the seat index.
    const char* label = player->Soldier->GetSeatLabel(menu->SelectedItem()->Id - kVehicleFirstCode);
    if (label == nullptr) return false;
    std::snprintf(line, static_cast<std::size_t>(size), "%s", label);
    return true;
  }
  if (player->InventoryPopup == 0 && player->GiveTakePopup == 0) return false;
  CInventoryItem* item = SelectedRowItem(player);
  if (item == nullptr) return false;
  // A weapon without a weapon record is named from its item record, like any other item.
  const WeaponStats* weapon = item->IsWeapon() ? item->WeaponRecord() : nullptr;
  if (weapon == nullptr) {
    const InventoryStats* record = item->ItemRecord();
    if (record == nullptr || record->Name == nullptr) return false;
    std::snprintf(line, static_cast<std::size_t>(size), "%s", record->Name);
    return true;
  }
  const std::uint32_t cls = item->WeaponClassOf();
  // Knives and anti-tank weapons never show a mode, so their fireMode is not read.
  const char* mode = cls == WEAPON_COMBAT_KNIFE || cls == WEAPON_ANTI_TANK
                         ? nullptr
                         : ActionText(FireModeTextId(static_cast<const CWeapon*>(item)->fireMode));
  const char* name = weapon->Name != nullptr ? weapon->Name : "";
  if (g_WeaponNameDisplay == 1) {
    // With the name "Rifle" and the mode "Auto" this gives "Rifle - Auto"; snprintf cuts whatever
    // exceeds `size`.
    if (mode != nullptr) std::snprintf(line, static_cast<std::size_t>(size), "%s - %s", name, mode);
    else std::snprintf(line, static_cast<std::size_t>(size), "%s", name);
    return true;
  }
  if (mode == nullptr) return false;
  std::snprintf(line, static_cast<std::size_t>(size), "%s", mode);
  return true;
}

void UpdatePopupReadout(CLocalPlayer* player) {
  if (player == nullptr || g_MainTerminal == nullptr) return;
  if (player->InventoryPopup == 0 && player->GiveTakePopup == 0 && player->VehiclePopup == 0) return;
  // Cleared before the line is known, so a selection without a line blanks the terminal. With no
  // pop-up open the return above leaves its text alone.
  g_MainTerminal->TerminalClear();
  char line[160];
  if (PopupReadoutLine(player, line, sizeof line)) g_MainTerminal->TerminalPrint(line);
}
