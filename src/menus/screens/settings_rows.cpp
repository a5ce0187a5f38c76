/*
 * Builds, fills, reads and draws the rows of a settings menu. MakeSettingsItems must run first,
 * since it creates the menu and one item per kind; the Add functions then fill those items by
 * index, and RowValue finds them again by the id set there.
 */
#include "menus/screens/settings_rows.h"

#include "menus/screens/front_end_shared.h"
#include "menus/screens/menu_screen.h"
#include "menus/screens/options_text_ids.h"
#include "menus/screens/standard_items.h"
#include "menus/widgets/menu_choice_item.h"
#include "menus/widgets/menu_slider_item.h"
#include "shell/program/game_objects.h"

// On false, screen->Menu stays set and holds the rows added so far.
bool MakeSettingsItems(CMenuScreen* screen, const SettingsRowKind* kinds, int count) {
  screen->Menu = new CScreenMenu(g_MainFont, g_InterfaceSprites, 1);
  if (!screen->Menu->AllocateItems(count)) return false;
  for (int i = 0; i < count; ++i) {
    CMenuItem* item = nullptr;
    switch (kinds[i]) {
      case SETTINGS_PLAIN: item = new CMenuItem; break;
      case SETTINGS_SLIDER: item = new CMenuSliderItem; break;
      case SETTINGS_CHOICE: item = new CMenuChoiceItem; break;
    }
    if (!screen->Menu->AddItem(item)) {
      // The menu did not take the item, so it is still owned here.
      delete item;
      return false;
    }
  }
  return true;
}

void AddSliderRow(CMenuScreen* screen, int index, std::uint16_t id, std::uint32_t labelId, int max, int value) {
  CMenuItem* item = screen->Menu->Items[index];
  item->Set(id, kMenuNoText, kRowFlags, labelId, 0, SliderItemCallback, nullptr);
  // Unchecked cast: the kind given for this index must have been SETTINGS_SLIDER.
  auto* slider = static_cast<CMenuSliderItem*>(item);
  slider->SliderMax = static_cast<std::uint16_t>(max);
  // Clamped before narrowing, as a negative would wrap to a large 16-bit value; with max 10, -3
  // gives 0 and 12 gives 10.
  slider->SliderValue = static_cast<std::uint16_t>(value < 0 ? 0 : (value > max ? max : value));
  screen->Menu->OnItemAdded(item);
}

void AddTwoChoiceRow(CMenuScreen* screen, int index, std::uint16_t id, std::uint32_t textId, std::uint32_t labelId,
                     std::uint32_t first, std::uint32_t second, int current, std::uint16_t flags) {
  CMenuItem* item = screen->Menu->Items[index];
  item->Set(id, textId, flags, labelId, 0, ChoiceItemCallback, nullptr);
  auto* choice = static_cast<CMenuChoiceItem*>(item);
  choice->SetChoices(first, second);
  // Any non-zero value selects the second choice.
  choice->Current = current != 0 ? 1 : 0;
  screen->Menu->OnItemAdded(item);
}

void AddOffOnRow(CMenuScreen* screen, int index, std::uint16_t id, std::uint32_t textId, std::uint32_t labelId,
                 int on) {
  AddTwoChoiceRow(screen, index, id, textId, labelId, kTextOff, kTextOn, on, kRowFlags);
}

// A missing id and a plain row both answer 0, the same as a slider at 0 or the first choice.
int RowValue(CMenuScreen* screen, std::uint16_t id) {
  CMenuItem* item = screen->Menu->FindItem(id);
  if (item == nullptr) return 0;
  if (item->Kind == MENU_ITEM_SLIDER) return static_cast<CMenuSliderItem*>(item)->SliderValue;
  if (item->Kind == MENU_ITEM_CHOICE) return static_cast<CMenuChoiceItem*>(item)->Current;
  return 0;
}

void DrawSettingsScreen(CMenuScreen* screen, std::uint32_t titleId) {
  screen->DrawPanelFrame(6, 0);
  screen->Menu->Draw();
  screen->DrawTitle(titleId, 1);
}
