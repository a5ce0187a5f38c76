/*
 * Shows the four-row front screen and sends each row on to its own screen. Create makes four
 * items, and Populate, run again on each entry, fills them at indices 0 to 3. Update turns the row
 * id from Menu->Process into a screen change, and for the options also records where they were
 * entered from.
 */
#include "menus/screens/front_end_menu.h"

#include "control/keymap/key_map.h"
#include "foundation/system/command_switches.h"
#include "menus/drawing/menu_backdrop.h"
#include "menus/screens/front_end_shared.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_text_ids.h"
#include "platform/win32/library.h"
#include "shell/program/game_objects.h"

namespace {

enum : std::uint16_t { kSinglePlayer = 1021, kMultiplayer = 1022, kOptions = 1023, kQuit = 1024 };

// The level every multiplayer session loads.  Without its plug-in a session
// could only end in a failed level change, so the row is not offered.
constexpr const char* kMultiplayerLevel = "MP_Mission1.dll";

}  // namespace

// Stops with false at the first item that cannot be added; the allocated size must cover each
// index Populate uses.
bool CFrontEndMenu::Create() {
  Menu = new CScreenMenu(g_MainFont, g_InterfaceSprites, 1);
  if (!Menu->AllocateItems(4)) return false;
  for (int i = 0; i < 4; ++i)
    if (!Menu->AddItem(new CMenuItem)) return false;
  return true;
}

void CFrontEndMenu::Populate() {
  StandardListSetUp(this, AcceptPressed, false);
  AddButtonRow(this, 0, kSinglePlayer, kTextSinglePlayer, kRowFlags);
  // The plug-in is looked for each time the rows are filled, so the row's state is renewed
  // whenever the screen is entered.
  AddButtonRow(this, 1, kMultiplayer, kTextMultiplayer,
               Win32LibraryAvailable(kMultiplayerLevel) ? kRowFlags : kRowFlagsDisabled);
  AddButtonRow(this, 2, kOptions, kTextOptions, kRowFlags);
  AddButtonRow(this, 3, kQuit, kTextQuit, kRowFlags);
  PlaceMenu(kMenuNoText, 1, nullptr, 32767);
}

void CFrontEndMenu::OnEnter() {
  EnableKeyMap(0);
  Populate();
}

int CFrontEndMenu::Update() {
  if (IsCommandSwitchSet('u') != 0) {
    SetScreen(2);
    return 0;
  }
  switch (Menu->Process()) {
    case kSinglePlayer: SetScreen(2); break;
    case kMultiplayer: SetScreen(3); break;
    case kOptions:
      // Both options words are written on each entry from here, so values left by an entry from
      // the game do not carry over.
      OptionsInGame = 0;
      SetScreen(4);
      OptionsReturnScreen = 1;
      break;
    case kQuit: SetScreen(24); break;
    default: break;
  }
  return 0;
}

void CFrontEndMenu::Draw() {
  // Repeated from OnEnter, so that a key map setting changed while this screen shows is put back
  // at the next draw.
  EnableKeyMap(0);
  ShowMenuBackdrop();
  DrawPanelFrame(6, 0);
  Menu->Draw();
}
