/*
 * Lets a host change the rules of a multiplayer session and shows them, disabled, to the other
 * players. Populate copies the local settings into five choice items, and Update passes a changed
 * item's value to the network layer and sends the settings out at once, so there is no separate
 * confirm step. OnEnter notes whether the round-over menu opened the screen, because Back depends
 * on it.
 */
#include "menus/multiplayer/mp_options_menu.h"

#include <cstdio>

#include "menus/multiplayer/mp_screens.h"
#include "menus/multiplayer/mp_setup_menu.h"
#include "menus/multiplayer/mp_text_ids.h"
#include "menus/screens/front_end_shared.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_manager_state.h"
#include "menus/screens/standard_items.h"
#include "menus/widgets/menu_choice_item.h"
#include "net/mp_layer.h"
#include "shell/program/game_objects.h"

// The five values stand for steps of five minutes: 0 gives 5, 1 gives 10 and 3 gives 20. Value 4
// would give 25 and is the no-limit choice, so its number is not printed.
void TimeOptionText(int value, char* out, int capacity) {
  const int minutes = (value + 1) * 5;
  const char* text = CMenu::TextOf(minutes == 25 ? mptext::kNoTimeLimit : mptext::kMinutes);
  if (minutes == 25)
    std::snprintf(out, static_cast<std::size_t>(capacity), "%s", text != nullptr ? text : "");
  else
    std::snprintf(out, static_cast<std::size_t>(capacity), "%d %s", minutes, text != nullptr ? text : "");
}

bool CMPOptionsMenu::Create() {
  Menu = new CScreenMenu(g_MainFont, g_InterfaceSprites, 1);
  if (!Menu->AllocateItems(5)) return false;
  for (int i = 0; i < 5; ++i) {
    auto* item = new CMenuChoiceItem;
    if (!Menu->AddItem(item)) {
      // The menu owns an item only once AddItem has succeeded, so a refused one is deleted here.
      delete item;
      return false;
    }
  }
  return true;
}

void CMPOptionsMenu::OnEnter() {
  // Opened from the set-up, the options go back to it and leave the set-up's
  // way back (to the round-over menu or out of the session) as it was.
  fromRoundOver_ = PreviousScreenId == 58;
  // The shared flag is set here but not cleared on other entries, which keeps the set-up's own way
  // back intact.
  if (fromRoundOver_) ReturnToRoundOver = 1;
  Populate();
}

void CMPOptionsMenu::Populate() {
  StandardListSetUp(this, AcceptPressed, true);
  const MPSettings* s = MPGetPlayerSettings(-1);
  const std::uint16_t flags = MPIsHost() ? kRowFlags : kRowFlagsDisabled;
  // The ids, labels and values are matched by index, so a new row has to go into the same position
  // in all three arrays, and the item count in Create has to follow.
  const std::uint16_t ids[5] = {kTimeRow, kCacheRow, kSupportRow, kRespawnRow, kFireRow};
  const std::uint32_t labels[5] = {mptext::kTimeLimit, mptext::kWeaponCache, mptext::kOTSupport, mptext::kRespawn,
                                   mptext::kFriendlyFire};
  // Without settings the rows show fallback values: 10 minutes, and everything on except the
  // support option.
  const int values[5] = {s != nullptr ? s->timeOption : 1, s != nullptr ? s->weaponCache : 1,
                         s != nullptr ? s->otSupport : 0, s != nullptr ? s->respawn : 1,
                         s != nullptr ? s->friendlyFire : 1};
  for (int i = 0; i < 5; ++i) {
    auto* c = static_cast<CMenuChoiceItem*>(Menu->Items[i]);
    c->Set(ids[i], kMenuNoText, flags, labels[i], 0, ChoiceItemCallback, nullptr);
    if (i == 0) {
      c->SetCount(5);
      // The range is tested before the cast to a byte, as a value such as -1 would otherwise
      // become 255; anything outside 0 to 4 shows as 1, ten minutes.
      c->Current = static_cast<std::uint8_t>(values[0] >= 0 && values[0] <= 4 ? values[0] : 1);
    } else {
      c->SetChoices(mptext::kNo, mptext::kYes);
      // Any non-zero setting becomes choice 1, since a yes/no item has just two entries.
      c->Current = values[i] != 0 ? 1 : 0;
    }
    Menu->OnItemAdded(c);
  }
  PlaceMenu(mptext::kOptions, 0, nullptr, 32767);
  SetStandardArrowBoxes(this);
  Menu->SelectFirstEnabled();
}

int CMPOptionsMenu::Update() {
  const std::uint16_t id = Menu->Process();
  CMultiplayer* layer = MPCurrent();
  // The range test relies on the five row ids being consecutive, 3601 to 3605, with the time row
  // first and the friendly-fire row last.
  if (id >= kTimeRow && id <= kFireRow) {
    if (!MPIsHost()) return 0;
    CMenuItem* item = Menu->FindItem(id);
    const int value = item != nullptr ? static_cast<CMenuChoiceItem*>(item)->Current : 0;
    switch (id) {
      case kTimeRow: layer->SetTimeLimit(value); break;
      case kCacheRow: layer->SetOptionWCache(value); break;
      case kSupportRow: layer->SetOptionOTSupport(value); break;
      case kRespawnRow: layer->SetOptionRespawn(value); break;
      default: layer->SetOptionFFire(value); break;
    }
    // The setter runs first, so the settings sent out already hold the new value.
    layer->SendPlayerSettings();
    return 0;
  }
  if (BackPressed(0) != 0) {
    // The entry's origin is used up here: both flags are cleared before the screen changes, so a
    // later visit from the set-up goes back to 48.
    if (fromRoundOver_) {
      fromRoundOver_ = false;
      ReturnToRoundOver = 0;
      SetScreen(58);
    } else {
      SetScreen(48);
    }
  }
  return 0;
}

void CMPOptionsMenu::Draw() {
  DrawPanelFrame(6, 0);
  Menu->Draw();
  DrawTitle(mptext::kOptions, 1);
}

std::uint32_t CMPOptionsMenu::GetLeftHintTextId() { return mptext::kHintChange; }

void CMPOptionsMenu::DrawItemText(CMenuItem* item, const ScreenRect& rect, CFont* font, int highlighted) {
  // Only the time row needs text made from its value; its entries were given as a count without
  // text ids. The kind test guards the cast below.
  if (item->Id != kTimeRow || item->Kind != MENU_ITEM_CHOICE) {
    CMenuScreen::DrawItemText(item, rect, font, highlighted);
    return;
  }
  char text[64];
  TimeOptionText(static_cast<CMenuChoiceItem*>(item)->Current, text, sizeof text);
  DrawMPValueText(this, item, rect, font, highlighted, text);
}
