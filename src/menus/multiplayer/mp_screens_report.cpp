/*
 * Turns what the current multiplayer screen shows into lines of text. MPScreensReportText picks
 * the writer by ScreenId: 47 lists the session browser, 53 to 55 the score table, 14 the soldier
 * cards, and other ids give an empty string. Each writer walks its menu's items, fetches an item's
 * texts and its position, and appends one line to the string it was handed. An item that fails
 * either lookup is skipped, so the indices in the output can have gaps.
 */
#include "menus/multiplayer/mp_screens_report.h"

#include <cstdio>

#include "menus/multiplayer/mp_screens.h"
#include "menus/multiplayer/score_table.h"
#include "menus/multiplayer/session_browser.h"
#include "control/players/local_player_table.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_size.h"
#include "menus/screens/soldier_menu.h"
#include "menus/widgets/screen_menu.h"
#include "render/2d/sprite_render.h"
#include "units/soldier/grunt.h"

namespace {

const char* OrDash(const char* text) { return text != nullptr ? text : "-"; }

// Where item `index` of the menu is drawn; false when no row shows it.
bool BoxOf(const CMenu* menu, int index, int* x, int* y) {
  // Rows and items are numbered separately, so each row on show is asked which item it holds.
  // After a false return x and y may hold another row's position and must not be used.
  for (int r = 0; r < menu->RowsShown(); ++r) {
    int shown = -1;
    if (menu->RowPosition(r, &shown, x, y) && shown == index) return true;
  }
  return false;
}

void BrowserRows(std::string* out) {
  const CScreenMenu* list = MPMenus().sessionList;
  if (list == nullptr) return;
  char line[256];
  // This is the menu's item count, so it can be larger than the number of row lines that follow.
  std::snprintf(line, sizeof line, "browser rows %d\n", list->Count);
  *out += line;
  for (int i = 0; i < list->Count; ++i) {
    SessionRowTexts t{};
    int x = 0, y = 0;
    if (!SessionRowTextsOf(i, &t) || !BoxOf(list, i, &x, &y)) continue;
    const char* state = t.stateText != 0 ? CMenu::TextOf(t.stateText) : nullptr;
    std::snprintf(line, sizeof line, "browser row %d name \"%s\" state \"%s\" ping \"%s\" players \"%s\" box %d %d %d %d\n",
                  i, t.name, OrDash(state), t.ping, t.players, x, y, list->Width, list->ItemHeight);
    *out += line;
  }
}

void ScoreRows(std::string* out) {
  const CScreenMenu* table = MPMenus().scoreTable;
  if (table == nullptr) return;
  char line[256];
  // At most slots 0 to 7 are reported, even if the menu holds more items.
  for (int slot = 0; slot < table->Count && slot < 8; ++slot) {
    ScoreRowTexts t{};
    int x = 0, y = 0;
    if (!ScoreRowTextsOf(slot, &t) || !BoxOf(table, slot, &x, &y)) continue;
    std::snprintf(line, sizeof line,
                  "score row %d name \"%s\" side \"%s\" character \"%s\" score %s deaths %s box %d %d %d %d\n", slot,
                  t.name, OrDash(t.side), OrDash(t.character), t.score, t.deaths, x, y, table->Width,
                  table->ItemHeight);
    *out += line;
  }
}

// The cards of local player 0 in play: each card's name and where its
// card stands (two frame widths by the card's height).
void CardRows(std::string* out) {
  auto* screen = dynamic_cast<CSoldierMenu*>(ScreenFromId(14));
  const CLocalPlayer* player = g_LocalPlayers.Get(0);
  if (screen == nullptr || screen->Menu == nullptr || player == nullptr) return;
  const CSpriteRender* sprites = screen->Menu->Sprites;
  const int w = sprites != nullptr ? 2 * sprites->GetWidth(61) : 0;
  // The card is 80 units high before scaling: a scale of 1.5 gives 120 pixels, and fractions are
  // cut off.
  const int h = static_cast<int>(80.0f * InterfaceScaleY());
  char line[256];
  for (int i = 0; i < screen->Menu->Count; ++i) {
    const auto code = static_cast<std::uint16_t>(kSoldierCardFirstCode + i);
    const CHLOGrunt* soldier = screen->SoldierOfCode(code);
    int x = 0, y = 0;
    // The null test must stay first, because the ownership test uses the soldier. Cards owned by
    // other players are passed over.
    if (soldier == nullptr || !IsOwnedBy(soldier, player) || !screen->CardPosition(player, code, &x, &y)) continue;
    char name[96];
    SoldierCardName(soldier, name, sizeof name);
    std::snprintf(line, sizeof line, "card %d name \"%s\" box %d %d %d %d\n", code, name, x, y, w, h);
    *out += line;
  }
}

}  // namespace

std::string MPScreensReportText() {
  std::string out;
  if (!MultiplayerScreensMade()) return out;
  if (ScreenId == 47) BrowserRows(&out);
  if (ScreenId == 53 || ScreenId == 54 || ScreenId == 55) ScoreRows(&out);
  if (ScreenId == 14) CardRows(&out);
  return out;
}
