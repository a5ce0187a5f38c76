/*
 * Lays out, updates and draws the lobby, with the chat pieces that the round-over menu also uses.
 * BuildLobbyMenu fills items that CreateLobbyMenuItems must have added before, and the menu calls
 * back into the draw and hit-test functions given to each item. MPChatText is the buffer behind
 * the chat line: the edit item writes into it and SendChatLine sends and empties it. The chat box
 * lies between the team row and the ready row, so the ready item is drawn and hit-tested lower
 * than the menu itself places it.
 */
#include "menus/multiplayer/lobby_menu.h"

#include <cstring>

#include "control/input/input.h"
#include "control/keymap/key_map.h"
#include "foundation/text/locale_table.h"
#include "menus/drawing/text_boxes.h"
#include "menus/multiplayer/mp_screens.h"
#include "menus/multiplayer/mp_text_ids.h"
#include "menus/multiplayer/score_table.h"
#include "menus/multiplayer/team_menu.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/menu_metrics.h"
#include "menus/screens/menu_screen.h"
#include "menus/screens/panel_drawing.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_manager_state.h"
#include "menus/screens/screen_size.h"
#include "menus/widgets/menu_edit_item.h"
#include "menus/widgets/text_menu.h"
#include "net/mp_layer.h"
#include "render/2d/font.h"
#include "shell/program/game_objects.h"
#include "world/text/terminal.h"

namespace {

enum : std::uint16_t { kScores = 3551, kTeam = 3552, kChat = 3553, kReady = 3554 };

// The margin is a fortieth of the screen width and never below 20 pixels: a width of 640 counts as
// 800 and gives 20, a width of 1600 gives 40.
int Margin() {
  const int width = ScreenWidth() < 800 ? 800 : ScreenWidth();
  return width * 20 / 800;
}

// Disabled is tested before selected, so a disabled item keeps its dim colour even while the
// selection is on it.
std::uint32_t ItemColour(CMenu* menu, std::uint16_t id) {
  CMenuItem* item = menu->FindItem(id);
  if (item != nullptr && item->IsDisabled()) return menu->DisabledColour;
  return menu->SelectedId == id ? menu->HighlightColour : menu->TextColour;
}

}  // namespace

// The third item has to be the edit item, because BuildLobbyMenu casts Items[2] to that type
// without a test. An item the menu refuses is still owned here and is deleted; those added earlier
// stay with the menu, to be freed with it.
bool CreateLobbyMenuItems(CMenu* menu) {
  for (int i = 0; i < 4; ++i) {
    CMenuItem* item = i == 2 ? static_cast<CMenuItem*>(new CMenuEditItem) : new CMenuItem;
    if (!menu->AddItem(item)) {
      delete item;
      return false;
    }
  }
  return true;
}

void PlaceLowerMenu(CMenu* menu, int rows) {
  menu->Reset();
  menu->SetLayout(MENU_VERTICAL, 1);
  menu->SetItemSprites(-1, -1);
  const int itemHeight = GetMenuItemHeight();
  const int width = static_cast<int>(620.0f * InterfaceScaleX() + 0.5f);
  // The rows plus the chat box below them.
  const int height = (rows + 5) * itemHeight;
  // The block ends three margins above the bottom of the screen. With 4 rows of 24 pixels the
  // height is 216, so on an 800 x 600 screen the top is 600 - 60 - 216 = 324. A block too tall for
  // the screen starts at 0 instead of above it.
  const int y = ScreenHeight() - Margin() * 3 - height;
  menu->SetRect((ScreenWidth() - width) / 2, y < 0 ? 0 : y, width, height);
  menu->SetState(MENU_STATE_ACTIVE);
  menu->SetKeepActive(1);
  menu->SetInputHandlers(AcceptPressed, UpPressed, DownPressed, LeftPressed, RightPressed, 0, 0, 0, 0, 0);
  menu->SetItemWidth(width);
  menu->SetItemHeight(itemHeight);
  menu->SoundBank = InterfaceSoundBank();
  menu->MoveSound = kMenuMoveSound;
}

void BuildLobbyMenu() {
  CMenu* menu = MPMenus().lobby;
  // The four items are indexed directly below, so a menu with less room is left untouched.
  if (menu == nullptr || menu->Allocated < 4) return;
  PlaceLowerMenu(menu, 4);
  menu->Items[0]->Set(kScores, mptext::kScores, 0x24, 0, 0, DrawLobbyItem, nullptr);
  menu->Items[1]->Set(kTeam, mptext::kTeamAndCharacter, 0x24, 0, 0, DrawLobbyItem, nullptr);
  // The chat line has no text of its own, and its callbacks replace the row's usual place: both
  // work out the chat box from the menu's position instead.
  menu->Items[2]->Set(kChat, kMenuNoText, 0x20, 0, 0, DrawChatLine, HitTestChatLine);
  menu->Items[3]->Set(kReady, kMenuNoText, 0x24, 0, 0, DrawLobbyItem, HitTestLobbyReadyItem);
  for (int i = 0; i < 4; ++i) menu->OnItemAdded(menu->Items[i]);
  auto* chat = static_cast<CMenuEditItem*>(menu->Items[2]);
  // The buffer is emptied before the edit item gets it, so a line left unsent from an earlier
  // visit does not come back.
  MPChatText[0] = '\0';
  chat->SetBuffer(MPChatText, kMPChatSize, 300);
  chat->Filter = MENU_EDIT_ANY;
  menu->SelectFirstEnabled();
}

// The order matters: the text goes out before the edit item and the shared buffer are emptied. The
// kind test makes the cast valid when the id belongs to another sort of item.
void SendChatLine(CMenu* menu, std::uint16_t chatId) {
  // Sent as it stands, also when empty.
  MPCurrent()->SendText(MPChatText, MPGetLocalPlayerSlot());
  if (g_Input != nullptr) g_Input->FlushTextInput();
  if (CMenuItem* item = menu->FindItem(chatId); item != nullptr && item->Kind == MENU_ITEM_EDIT)
    static_cast<CMenuEditItem*>(item)->Clear();
  MPChatText[0] = '\0';
}

void UpdateLobby(std::uint16_t itemId) {
  CMenu* menu = MPMenus().lobby;
  switch (itemId) {
    case kScores:
      SetScreen(53);
      BuildScoreMenu();
      return;
    case kTeam:
      BuildTeamMenu();
      SetScreen(52);
      // The lobby's own screen id is stored as the team screen's way back, since that screen can
      // be reached from more than one place.
      MPMenus().teamReturnId = 50;
      return;
    case kChat: SendChatLine(menu, kChat); return;
    case kReady: {
      CMultiplayer* layer = MPCurrent();
      layer->SaveSettings();
      // The host sends its settings before the new session state, and leaves the function before
      // the player's part below.
      if (MPIsHost()) {
        layer->SendPlayerSettings();
        MPSendSessionState(4, 3);
        EnableKeyMap(1);
        return;
      }
      layer->SetPlayerState(2);
      // The player's state is asked for first and the settings are then read again. If state 2
      // stands as requested, the waiting notice 34 is shown; otherwise play goes straight to
      // session state 3. Back pressed in the same update replaces the notice with the set-up, 48.
      if (MPGetPlayerSettings(-1) != nullptr && MPGetPlayerSettings(-1)->requestedState == 2) {
        SetScreen(34);
        if (BackPressed(0) != 0) SetScreen(48);
      } else {
        EnableKeyMap(1);
        MPSetSessionState(3);
      }
      return;
    }
    default: break;
  }
  // Reached only when no known item was chosen, because each case above returns.
  if (BackPressed(0) != 0) SetScreen(48);
}

void DrawChatBox(CMenu* menu, int rowsDown, std::uint16_t chatId) {
  const int row = menu->ItemHeight;
  const int top = menu->Y + rowsDown * row;
  DrawFramedBox(menu->X, top, menu->Width, 5 * row, 1, 6);
  // Only the terminal's place is set here; DrawChatLine draws its lines later. This function
  // therefore has to run before the menu draws its items, or the lines would appear at the
  // previous place.
  if (g_MainTerminal != nullptr) {
    // The received lines fill the box above the chat line.
    g_MainTerminal->X = menu->X + 8;
    g_MainTerminal->Y = top + 4;
    g_MainTerminal->Width = menu->Width - 16;
  }
  // The label ends 4 layout units left of the menu, its width taken off the start, and sits at
  // half height in the box's fifth row, beside the chat line.
  DrawMenuItemText(menu, chatId, CMenu::TextOf(mptext::kChat), menu->X - RefX(4) -
                       (menu->Font != nullptr ? menu->Font->GetStringWidth(CMenu::TextOf(mptext::kChat)) : 0),
                   top + 4 * row + row / 2);
}

void DrawLobby() {
  CMenu* menu = MPMenus().lobby;
  if (menu == nullptr) return;
  DrawChatBox(menu, 2, kChat);
}

void DrawLobbyItem(std::uint16_t itemId, int x, int y, int menuWidth, int menuHeight, std::uint16_t flags,
                   void* owner) {
  (void)menuHeight;
  (void)owner;
  CMenu* menu = MPMenus().lobby;
  if (menu == nullptr) return;
  const bool selected = menu->SelectedId == itemId;
  if (itemId != kReady) {
    // The menu draws the text over the background.
    DrawItemBackground(static_cast<float>(x), static_cast<float>(y), static_cast<float>(menuWidth), selected, 0);
    return;
  }
  // The shift of four item heights and 7 pixels carries the row below the chat box.
  // HitTestLobbyReadyItem uses the same shift, and the two must change together or the cursor
  // would miss the drawn row.
  const int drawnY = y + 4 * menu->ItemHeight + 7;
  DrawItemBackground(static_cast<float>(x), static_cast<float>(drawnY), static_cast<float>(menuWidth), selected, 0);
  std::uint32_t textId = mptext::kStartGame;
  if (!MPIsHost()) {
    const MPSettings* local = MPGetPlayerSettings(-1);
    // Missing settings count as state 0, which gives the join text; states 2 and 8 give the ready
    // text. A host skips this and keeps the start text.
    const std::uint32_t requested = local != nullptr ? local->requestedState : 0;
    textId = requested == 2 || requested == 8 ? mptext::kReady : mptext::kJoinGame;
  }
  const char* text = CMenu::TextOf(textId);
  CFont* font = menu->Font;
  if (text == nullptr || font == nullptr) return;
  (void)flags;
  const std::uint32_t colour = ItemColour(menu, itemId);
  font->SetColour(colour);
  font->DrawString(text, x + (menuWidth - font->GetStringWidth(text)) / 2,
                   drawnY + (menu->ItemHeight + font->GetStringHeight(text)) / 2, 0);
  // The font is shared with other drawing, so its colour goes back to white.
  font->SetColour(0xFFFFFFFF);
}

int HitTestLobbyReadyItem(CMenu* menu, std::uint16_t itemId) {
  if (menu == nullptr || g_Input == nullptr) return 0;
  // The row the menu lays the item out in (its pitch holds the gap between
  // rows), moved down as DrawLobbyItem draws it: below the chat box.
  for (int r = 0; r < menu->RowsShown(); ++r) {
    // RowPosition gives the item index as well as the place of a visible row, so the search
    // compares ids and still works if the rows shown do not start at the first item.
    int index = 0, x = 0, y = 0;
    if (!menu->RowPosition(r, &index, &x, &y) || menu->Items[index] == nullptr || menu->Items[index]->Id != itemId)
      continue;
    const int mx = g_Input->GetCursorX(), my = g_Input->GetCursorY();
    const int top = y + 4 * menu->ItemHeight + 7;
    // The right and lower edges are left out. With y at 300 and items 24 high, the top is 300 + 96
    // + 7 = 403 and the last row of pixels that counts is 426.
    return mx >= x && mx < x + menu->Width && my >= top && my < top + menu->ItemHeight ? 1 : 0;
  }
  return 0;
}

int HitTestChatLine(CMenu* menu, std::uint16_t itemId) {
  if (g_Input == nullptr) return 0;
  // Item 3904 has its box three rows down, other ids two, as DrawLobby places it. The whole
  // five-row box answers to the cursor, not just the line being typed.
  const int rows = itemId == 3904 ? 3 : 2;
  const int top = menu->Y + rows * menu->ItemHeight;
  const int mx = g_Input->GetCursorX(), my = g_Input->GetCursorY();
  return mx >= menu->X && mx < menu->X + menu->Width && my >= top && my < top + 5 * menu->ItemHeight ? 1 : 0;
}

void DrawChatLine(std::uint16_t itemId, int x, int y, int menuWidth, int menuHeight, std::uint16_t flags,
                  void* owner) {
  (void)x;
  (void)y;
  (void)menuWidth;
  (void)menuHeight;
  (void)flags;
  (void)owner;
  // On screens other than the lobby and the round-over menu only the received lines are drawn, at
  // the terminal's present place, with no line to type in.
  if (ScreenId != 50 && ScreenId != 58) {
    if (g_MainTerminal != nullptr) g_MainTerminal->TerminalDraw();
    return;
  }
  CMenu* menu = ScreenId == 50 ? MPMenus().lobby : MPMenus().roundOver;
  if (menu == nullptr || menu->Font == nullptr) return;
  // These are the rows above the box plus its own five: 2 + 5 for the lobby and 3 + 5 for the
  // round-over menu. The text base is therefore measured up from the box's lower edge, by 18
  // scaled units.
  const int rows = ScreenId == 50 ? 7 : 8;
  const int base = menu->Y + rows * menu->ItemHeight - static_cast<int>(18.0f * InterfaceScaleY());
  const bool selected = menu->SelectedId == itemId;
  menu->Font->SetColour(selected ? menu->HighlightColour : menu->TextColour);
  if (g_MainTerminal != nullptr) g_MainTerminal->TerminalDraw();
  // The typed text and its cursor are drawn only while the chat line is selected, so an unsent
  // line disappears from view, but not from the buffer, when the selection moves away.
  if (selected) {
    CMenuItem* item = menu->FindItem(itemId);
    if (item != nullptr && item->Kind == MENU_ITEM_EDIT) {
      auto* edit = static_cast<CMenuEditItem*>(item);
      menu->Font->DrawStringWithCursor(edit->Buffer != nullptr ? edit->Buffer : "", edit->Cursor, menu->X + 8, base);
    }
  }
  menu->Font->SetColour(0xFFFFFFFF);
}
