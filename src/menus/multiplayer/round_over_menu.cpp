/*
 * Runs the menu shown after a round: building it, acting on the chosen row, and drawing the result
 * line and chat box around it. The menu object lives in MPMenus() and is made elsewhere;
 * BuildRoundOverMenu only fills its four items, and has to run before the screen opens. Host
 * rights are tested twice, once for the row flags and again when a row is chosen.
 */
#include "menus/multiplayer/round_over_menu.h"

#include <cstdio>

#include "foundation/text/text_format.h"
#include "menus/multiplayer/lobby_menu.h"
#include "menus/multiplayer/mp_screens.h"
#include "menus/multiplayer/mp_text_ids.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/panel_drawing.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_size.h"
#include "menus/widgets/menu_edit_item.h"
#include "menus/widgets/text_menu.h"
#include "net/mp_layer.h"
#include "render/2d/font.h"
#include "shell/program/game_objects.h"

namespace {

enum : std::uint16_t { kPlayAgain = 3901, kSetup = 3902, kOptions = 3903, kChat = 3904 };

// The round reset comes this long after the host asks for it.
constexpr std::int32_t kRoundResetDelayMs = 5000;

}  // namespace

void BuildRoundOverMenu() {
  CMenu* menu = MPMenus().roundOver;
  if (menu == nullptr || menu->Allocated < 4) return;
  PlaceLowerMenu(menu, 4);
  // The flags are fixed when the menu is built, so a change of role shows in the rows only after
  // another build. A guest's first two rows carry the extra bit 0x02.
  const std::uint16_t hostFlags = MPIsHost() ? 0x24 : 0x26;
  menu->Items[0]->Set(kPlayAgain, mptext::kPlayAgain, hostFlags, 0, 0, DrawRoundOverItem, nullptr);
  menu->Items[1]->Set(kSetup, mptext::kChangeSetup, hostFlags, 0, 0, DrawRoundOverItem, nullptr);
  menu->Items[2]->Set(kOptions, mptext::kOptions, 0x24, 0, 0, DrawRoundOverItem, nullptr);
  menu->Items[3]->Set(kChat, kMenuNoText, 0x20, 0, 0, DrawChatLine, HitTestChatLine);
  for (int i = 0; i < 4; ++i) menu->OnItemAdded(menu->Items[i]);
  // The cast requires that whoever allocated the menu made its fourth item a CMenuEditItem.
  auto* chat = static_cast<CMenuEditItem*>(menu->Items[3]);
  // Emptied before the buffer is attached, so that the line opens blank and drops text left from
  // earlier typing.
  MPChatText[0] = '\0';
  chat->SetBuffer(MPChatText, kMPChatSize, 300);
  chat->Filter = MENU_EDIT_ANY;
  menu->SelectFirstEnabled();
}

void UpdateRoundOverMenu(std::uint16_t itemId) {
  CMultiplayer* layer = MPCurrent();
  switch (itemId) {
    case kPlayAgain:
      // The reset is sent as a point in session time, not as a delay: at 120000 ms the message
      // carries 125000.
      if (MPIsHost()) layer->SendRoundReset(static_cast<std::uint32_t>(MPGetSessionTime() + kRoundResetDelayMs));
      return;
    case kSetup:
      if (MPIsHost()) SetScreen(48);
      return;
    case kOptions: SetScreen(49); return;
    case kChat: SendChatLine(MPMenus().roundOver, kChat); return;
    default: break;
  }
  // Reached only when no known row was chosen, so a chosen row takes precedence over Back in the
  // same frame.
  if (BackPressed(0) == 0) return;
  if (MPIsHost())
    MPSendSessionState(11, 3);
  else
    MPSetSessionState(11);
}

void RoundResultText(char* out, int capacity) {
  out[0] = '\0';
  if (MPGetGameMode() == 1) return;
  // The winning team as the host's round end said.
  const int winner = MPCurrent()->winningTeam_;
  // Other values mean that no team won, and fall through to the no-winner text.
  if (winner == 0 || winner == 1) {
    const int army = MPCurrent()->GetTeamArmy(winner);
    const char* format = CMenu::TextOf(mptext::kTeamWins);
    // The mask keeps the index inside the four entries whatever army number comes back.
    const char* name = CMenu::TextOf(mptext::kArmies[army & 3]);
    FormatLocaleText(out, static_cast<std::size_t>(capacity), format, name);
    return;
  }
  const char* none = CMenu::TextOf(mptext::kNoWinner);
  CopyClipped(out, capacity, none);
}

void DrawRoundOverMenu() {
  CMenu* menu = MPMenus().roundOver;
  if (menu == nullptr) return;
  char result[128];
  RoundResultText(result, sizeof result);
  // An empty result, as in game mode 1, draws nothing. Otherwise the line is centred on the
  // screen, one item height above the menu: 200 pixels of text on an 800 pixel screen start at
  // 300.
  if (result[0] != '\0' && g_LargeFont != nullptr)
    g_LargeFont->DrawString(result, (ScreenWidth() - g_LargeFont->GetStringWidth(result)) / 2,
                            menu->Y - menu->ItemHeight, 0);
  DrawChatBox(menu, 3, kChat);
}

void DrawRoundOverItem(std::uint16_t itemId, int x, int y, int menuWidth, int menuHeight, std::uint16_t flags,
                       void* owner) {
  (void)menuHeight;
  (void)flags;
  (void)owner;
  CMenu* menu = MPMenus().roundOver;
  if (menu == nullptr) return;
  // Only the row's background is drawn here; the selected row is found by comparing ids, not by
  // the flags passed in.
  DrawItemBackground(static_cast<float>(x), static_cast<float>(y), static_cast<float>(menuWidth),
                     menu->SelectedId == itemId, 0);
}
