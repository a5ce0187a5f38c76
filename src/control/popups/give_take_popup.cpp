// The give/take pop-up: the item menu over the player's view listing the
// giver's items (knives and goggles left out), drawn orange; accepting a
// row moves that item, or one unit of a grenade or medi-kit, to the taker.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "control/bindings/pop_up_bindings.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/inventory_popup.h"
#include "foundation/text/locale_table.h"
#include "menus/widgets/screen_menu.h"
#include "net/mp_layer.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"
#include "world/text/terminal.h"

namespace {

// Text keys of the terminal lines.
constexpr std::uint32_t kTextCannotMove = 1373568198u;
constexpr std::uint32_t kTextItemInformation = 0x9966592Bu;
constexpr std::uint32_t kTextSharesAmmunition = 1058313507u;

bool PlayerPressed(std::uint32_t player, int binding) {
  CLocalPlayer* p = g_LocalPlayers.Get(static_cast<int>(player));
  return p != nullptr && (p->GetActionState(PopUpBindingAction(binding)) & ACTION_STATE_PRESSED) != 0;
}

int GiveTakeAccept(std::uint32_t player) { return PlayerPressed(player, POPUP_GIVE_TAKE_ACCEPT) ? 1 : 0; }

int PlayerNumber(const CLocalPlayer* player) {
  for (int i = 0; i < g_LocalPlayers.Count(); ++i)
    if (g_LocalPlayers.Get(i) == player) return i;
  return -1;
}

const char* Text(std::uint32_t id) {
  const char* t = g_Locale != nullptr ? g_Locale->GetString(id) : nullptr;
  return t != nullptr ? t : "";
}

void PrintTerminalLine(const char* line) {
  if (g_MainTerminal == nullptr) return;
  g_MainTerminal->TerminalPrint(line);
}

bool IsUnitItem(const CInventoryItem* item) {
  return item->IsGrenade() || item->IsMediKit() || item->WeaponClassOf() == WEAPON_C4_CHARGE ||
         item->WeaponClassOf() == WEAPON_ANTI_TANK;
}

const char* WeaponName(const CInventoryItem* item) {
  const WeaponStats* w = item->WeaponRecord();
  return w != nullptr && w->Name != nullptr ? w->Name : "";
}

// The information line of a row: what the item is, or that the taker
// holds the same weapon and can share its ammunition.
void InformationLine(CHLOGrunt* taker, CInventoryItem* item) {
  if (!item->IsWeapon()) return;
  const std::uint32_t cls = item->WeaponClassOf();
  char line[256];
  if (cls == WEAPON_COMBAT_KNIFE || cls == WEAPON_ANTI_TANK || cls == WEAPON_FIST || cls == WEAPON_C4_CHARGE) {
    std::snprintf(line, sizeof line, "%s %s", Text(kTextItemInformation), WeaponName(item));
    PrintTerminalLine(line);
    return;
  }
  CWeapon* same = taker != nullptr ? taker->FindSameWeapon(static_cast<CWeapon*>(item)) : nullptr;
  if (same == nullptr || same->quantity <= 0) return;
  const char* name = taker->GetName();
  std::snprintf(line, sizeof line, "%s %s %s", name != nullptr ? name : "", Text(kTextSharesAmmunition),
                WeaponName(item));
  PrintTerminalLine(line);
}

void CloseGiveTake(CLocalPlayer* player) { ShowGiveTakePopup(player, 0); }

// The partner while its id still names it (null once it is gone).
CHLOGrunt* Partner(const CLocalPlayer* player) {
  if (player->giveTakePartner == nullptr || g_HLOManager == nullptr) return nullptr;
  CHLO* o = g_HLOManager->GetObjectById(player->giveTakePartnerId);
  return o != nullptr && o == player->giveTakePartner ? player->giveTakePartner : nullptr;
}

}  // namespace

CHLOGrunt* GiveTakeGiver(const CLocalPlayer* player) {
  if (player == nullptr) return nullptr;
  if (player->contextAction == kGiveTakeTake) return Partner(player);
  if (player->contextAction == kGiveTakeGive) return player->Soldier;
  return nullptr;
}

CHLOGrunt* GiveTakeTaker(const CLocalPlayer* player) {
  if (player == nullptr) return nullptr;
  if (player->contextAction == kGiveTakeTake) return player->Soldier;
  if (player->contextAction == kGiveTakeGive) return Partner(player);
  return nullptr;
}

void ShowGiveTakePopup(CLocalPlayer* player, int on) {
  if (player == nullptr) return;
  player->GiveTakePopup = on != 0 ? 1 : 0;
  if (on == 0) {
    player->giveTakePartner = nullptr;
    player->giveTakePartnerId = -1;
    return;
  }
  if (player->giveTakePartner != nullptr) player->giveTakePartnerId = player->giveTakePartner->Id;
  player->goggleToggled = 0;
  player->InventoryPopup = player->VehiclePopup = player->OrderPopup = 0;
  CScreenMenu* menu = PlayerItemMenu(player);
  CHLOGrunt* giver = GiveTakeGiver(player);
  if (menu == nullptr || giver == nullptr || GiveTakeTaker(player) == nullptr) {
    ShowGiveTakePopup(player, 0);
    return;
  }
  PlaceItemMenu(player, menu, GiveTakeAccept);
  FillItemMenu(menu, giver, true);
  if (menu->Count == 0) ShowGiveTakePopup(player, 0);
}

GiveTakeResult GiveTakeTransfer(CHLOGrunt* giver, CHLOGrunt* taker, CInventoryItem* item) {
  if (giver == nullptr || taker == nullptr || item == nullptr || giver == taker || item->holder != giver)
    return GIVE_TAKE_NOTHING_MOVED;
  // Items change hands only in single player (a network game would have to
  // send it; nothing is taken from the giver there).
  if (MPIsNetworkGame() || item->ItemType() == STATS_NIGHT_VISION_GOGGLES ||
      item->WeaponClassOf() == WEAPON_COMBAT_KNIFE)
    return GIVE_TAKE_NOTHING_MOVED;
  GiveTakeResult result = GIVE_TAKE_NOTHING_MOVED;
  if (item->IsGrenade() || item->IsMediKit()) {
    // One unit into the taker's own grenade of the record, or his medi-kit.
    CInventoryItem* own = item->IsGrenade() ? static_cast<CInventoryItem*>(taker->FindSameWeapon(static_cast<CWeapon*>(item)))
                                            : taker->GetMediKit();
    if (own == nullptr || item->GetQuantity() <= 0) return GIVE_TAKE_NOTHING_MOVED;
    item->SubtractQuantity(1);
    own->AddQuantity(1);
    result = GIVE_TAKE_MOVED_ONE;
  } else {
    const bool stack = IsUnitItem(item) && item->GetQuantity() >= 2;
    if (giver->RemoveItem(item, false, true) == 0) return GIVE_TAKE_NOTHING_MOVED;
    if (taker->AddItem(item, 0, 1) == nullptr) {
      // The taker could not take it: it goes back to the giver, and only
      // because it really left him.
      giver->AddItem(item, 0, 1);
      return GIVE_TAKE_NOTHING_MOVED;
    }
    result = stack ? GIVE_TAKE_MOVED_ONE : GIVE_TAKE_MOVED_WHOLE;
  }
  // An emptied grenade or medi-kit in the giver's hand is put away.
  CInventoryItem* hand = giver->itemInHand;
  if (hand != nullptr && (hand->IsGrenade() || hand->IsMediKit()) && hand->GetQuantity() <= 0) {
    giver->SelectPreviousItem();
    if (giver->itemInHand == hand) giver->SelectItem(nullptr, true);
  }
  return result;
}

void GiveTakeChoice(CLocalPlayer* player, std::uint16_t code) {
  if (player == nullptr || code < kInventoryFirstCode || code >= kInventoryFirstCode + kInventoryRows) return;
  CHLOGrunt* giver = GiveTakeGiver(player);
  CHLOGrunt* taker = GiveTakeTaker(player);
  CInventoryItem* item = InventoryRowItem(player, code);
  if (giver == nullptr || taker == nullptr || item == nullptr || giver->health <= 0.0f || taker->health <= 0.0f) {
    CloseGiveTake(player);
    return;
  }
  const int number = PlayerNumber(player);
  const bool information = number >= 0 && PlayerPressed(static_cast<std::uint32_t>(number), POPUP_INFORMATION);
  if (information || item->ItemType() == STATS_NIGHT_VISION_GOGGLES) {
    InformationLine(taker, item);
    return;
  }
  const bool give = number >= 0 && PlayerPressed(static_cast<std::uint32_t>(number), POPUP_GIVE);
  if (!give || g_WeaponSwitchingEnabled == 0 || item->WeaponClassOf() == WEAPON_COMBAT_KNIFE) return;
  const GiveTakeResult moved = GiveTakeTransfer(giver, taker, item);
  if (moved == GIVE_TAKE_NOTHING_MOVED) {
    PrintTerminalLine(Text(kTextCannotMove));
    CloseGiveTake(player);
    return;
  }
  CScreenMenu* menu = PlayerItemMenu(player);
  if (menu == nullptr || !giver->HasUsableItem(false) || moved != GIVE_TAKE_MOVED_ONE) {
    CloseGiveTake(player);
    return;
  }
  // More units left: the list again, the selection on the same row.
  const int row = menu->Selection;
  FillItemMenu(menu, giver, true);
  if (menu->Count == 0) {
    CloseGiveTake(player);
    return;
  }
  menu->SelectIndex(std::min(row, menu->Count - 1));
}
