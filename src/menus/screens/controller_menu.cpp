/*
 * Shows the controls list and keeps its device row in step with local player 0. Populate lays out
 * the rows and sets laidOut_, after which OnEnter only refreshes the device row through
 * ShowDevice. Update writes a changed device to the player and then calls ShowDevice again, so
 * what the row shows comes from the player's flags.
 */
#include "menus/screens/controller_menu.h"

#include "control/input/input.h"
#include "control/players/local_player_table.h"
#include "menus/screens/front_end_shared.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/options_text_ids.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/settings_rows.h"
#include "menus/widgets/menu_choice_item.h"

namespace {

bool GameControllerAttached() { return g_Input != nullptr && g_Input->GetJoystickCount() > 0; }

}  // namespace

bool CControllerMenu::Create() {
  const SettingsRowKind kinds[] = {SETTINGS_PLAIN, SETTINGS_PLAIN, SETTINGS_CHOICE};
  return MakeSettingsItems(this, kinds, 3);
}

void CControllerMenu::Populate() {
  StandardListSetUp(this, AcceptPressed, true);
  AddButtonRow(this, 0, kKeyBindingsRow, kTextKeyBindingsRow, kRowFlags);
  AddButtonRow(this, 1, kMouseRow, kTextMouseRow, kRowFlags);
  AddTwoChoiceRow(this, 2, kDeviceRow, kMenuNoText, kTextControllerDevice, kTextKeyboardAndMouse,
                  kTextGameController, kKeyboardAndMouse, kRowFlags);
  ShowDevice();
  PlaceMenu(kTextControlsTitle, 0, nullptr, 32767);
  Menu->SelectFirstEnabled();
  SetStandardArrowBoxes(this);
  laidOut_ = true;
}

void CControllerMenu::OnEnter() {
  if (!laidOut_) {
    Populate();
    return;
  }
  ShowDevice();
}

void CControllerMenu::ShowDevice() {
  CMenuItem* item = Menu != nullptr ? Menu->FindItem(kDeviceRow) : nullptr;
  // The cast below is valid only for a choice item, so the kind is checked first; a missing menu
  // or row also ends here.
  if (item == nullptr || item->Kind != MENU_ITEM_CHOICE) return;
  const CLocalPlayer* player = g_LocalPlayers.Get(0);
  // With no player 0 the row shows keyboard and mouse, and is disabled further down.
  const bool onPad = player != nullptr && (player->controllerFlags & CONTROLLER_KEYBOARD_MOUSE) == 0;
  static_cast<CMenuChoiceItem*>(item)->Current = onPad ? kGameController : kKeyboardAndMouse;
  // Without a game controller the keyboard is the only way to play (and to
  // come back here): the choice is not offered.
  const bool offered = player != nullptr && (onPad || GameControllerAttached());
  // The flag has to be cleared as well as set, because the same item is refreshed again and again.
  // A player still set to the game controller keeps the choice even when none is attached, and so
  // can switch back to the keyboard.
  if (offered)
    item->Flags &= static_cast<std::uint16_t>(~MENU_ITEM_DISABLED);
  else
    item->Flags |= MENU_ITEM_DISABLED;
}

int CControllerMenu::Update() {
  switch (Menu->Process()) {
    case kKeyBindingsRow: SetScreen(33); break;
    case kMouseRow: SetScreen(32); break;
    case kDeviceRow:
      // The row's values and the controller type run opposite ways: keyboard and mouse is choice 0
      // but type 1.
      if (CLocalPlayer* player = g_LocalPlayers.Get(0); player != nullptr)
        player->SetControllerType(RowValue(this, kDeviceRow) == kKeyboardAndMouse ? 1 : 0);
      break;
    default: break;
  }
  // A game controller may come or go while the screen is shown.
  ShowDevice();
  if (BackPressed(0) != 0) SetScreen(4);
  return 0;
}

void CControllerMenu::Draw() { DrawSettingsScreen(this, kTextControlsTitle); }
