/*
 * Lays out and draws the multiplayer score table, and runs the in-game menu and the wait screen.
 * The table has eight fixed rows whose item ids encode the player slot; the row callback turns the
 * id back into a slot and reads the player record afresh at each draw, so scores need no rebuild.
 * DrawScoreScreen stores which variant is showing, 53, 54 or 55, in the shared menu state, and the
 * row callback reads it there to choose its columns. Layouts must run before drawing, since the
 * headings and frames are placed from the menu's rectangle.
 */
#include "menus/multiplayer/score_table.h"

#include <cstdio>

#include "foundation/text/locale_table.h"
#include "menus/drawing/text_boxes.h"
#include "menus/multiplayer/mp_screens.h"
#include "menus/multiplayer/mp_text_ids.h"
#include "menus/multiplayer/round_over_menu.h"
#include "menus/multiplayer/team_menu.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/menu_metrics.h"
#include "menus/screens/menu_screen.h"
#include "menus/screens/panel_drawing.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_manager_state.h"
#include "menus/screens/screen_size.h"
#include "menus/screen_2d.h"
#include "menus/widgets/screen_menu.h"
#include "units/soldier/grunt.h"
#include "net/mp_layer.h"
#include "render/2d/font.h"
#include "shell/program/game_objects.h"

namespace {

// Item id of slot 0. Slot 3 has id 3304, and DrawScoreRow subtracts this base to get back to 3.
constexpr std::uint16_t kFirstRow = 3301;
// The session's replication list of the players' soldiers.
constexpr int kSoldierList = 1;
enum : std::uint16_t { kTeamItem = 3701, kResume = 3702 };

// One fortieth of the width, with narrower screens counted as 800: 640 gives 20, 1600 gives 40.
int Margin() {
  const int width = ScreenWidth() < 800 ? 800 : ScreenWidth();
  return width * 20 / 800;
}

// Headings and cells both send their column positions through here, which keeps them lined up.
int Col(float v) { return static_cast<int>(v * InterfaceScaleX() * (ScreenWidth() < 800 ? 800 : ScreenWidth()) / 800.0f); }

// The score word is kept unsigned but counts below zero: a team kill takes
// two points, from a killer who may have none.
std::int32_t SignedScore(const MPPlayerRecord& r) { return static_cast<std::int32_t>(r.score); }

// Adds 18 scaled units to a row's top, rounded to the nearest pixel: a scale of 1.25 gives 22.5,
// which becomes 23.
int Baseline(int y) { return y + static_cast<int>(18.0f * InterfaceScaleY() + 0.5f); }

// When centred is set, x is the middle of the text, otherwise its left edge. A missing text or
// font draws nothing.
void Text(CFont* font, std::uint32_t id, int x, int y, bool centred) {
  const char* text = CMenu::TextOf(id);
  if (text == nullptr || font == nullptr) return;
  font->DrawString(text, centred ? x - font->GetStringWidth(text) / 2 : x, y, 0);
}

}  // namespace

void LayoutScoreTable(int screen) {
  CScreenMenu* menu = MPMenus().scoreTable;
  if (menu == nullptr) return;
  const int margin = Margin();
  const int rowHeight = static_cast<int>(24.0f * InterfaceScaleY() + 0.5f);
  // Leaves three margins free on each side: 800 pixels with a margin of 20 give a table 680 wide.
  const int w = ScreenWidth() - 2 * margin * 3;
  int y = margin * 4;
  // With a margin of 20 the table starts at 120 in play, at 100 when the round is over and at 80
  // otherwise.
  if (screen == 55) y = margin * 6;
  if (screen == 54) y = margin * 5;
  menu->Reset();
  menu->SetLayout(MENU_VERTICAL, 1);
  menu->SetItemSprites(-1, -1);
  menu->SetState(MENU_STATE_ACTIVE);
  menu->SetKeepActive(1);
  menu->SetInputHandlers(AcceptPressed, UpPressed, DownPressed, nullptr, nullptr, 0, 0, 0, 0, 0);
  menu->SetItemWidth(w);
  // Set before the rectangle, because the pitch read there includes the row height.
  menu->SetItemHeight(rowHeight);
  // Rows stand a pitch apart (the row and the menu's gap below it): the
  // rectangle holds all eight at that pitch, so the last slots are drawn.
  menu->SetRect(margin * 3, y, w, menu->PitchY * 8);
  menu->Owner = nullptr;
  for (int i = 0; i < 8; ++i) {
    CMenuItem* item = menu->Items[i];
    // The item has no text of its own, since DrawScoreRow draws the columns. All eight slots get a
    // row, and an empty slot simply draws nothing.
    item->Set(static_cast<std::uint16_t>(kFirstRow + i), kMenuNoText, 0x20, 0, static_cast<std::uint32_t>(i),
              DrawScoreRow, nullptr);
    menu->OnItemAdded(item);
  }
}

// Takes the variant from the current ScreenId, so the screen must already be switched when this
// runs.
void BuildScoreMenu() { LayoutScoreTable(ScreenId); }

ScoreRowFacts ScoreRowFactsOf(int slot) {
  const MPPlayerRecord* r = MPGetPlayerRecord(slot);
  if (r == nullptr || r->state == 0) return {false, false, false};
  // State 0 is an empty slot and 2 a ready player; a player in another state is listed but cannot
  // lead.
  const bool ready = r->state == 2;
  bool leader = false;
  if (ready) {
    // The best score of the session's table, every slot's: a player who has
    // left keeps his score in his slot until another takes it, and while it
    // stands highest nobody on the table leads.
    std::int32_t best = 0;
    for (int s = 0; s < 8; ++s) {
      const MPPlayerRecord* o = MPGetPlayerRecord(s);
      if (o != nullptr && SignedScore(*o) > best) best = SignedScore(*o);
    }
    // Equal best scores lead together: with 3, 5 and 5 both fives are marked. Since the search
    // starts at 0, a table of zeros and negative scores has no leader.
    leader = best > 0 && SignedScore(*r) == best;
  }
  const int gameMode = MPGetGameMode();
  bool carries = false;
  if (gameMode == 4 || gameMode == 5) {
    // The object may be missing or of another kind, so Kind is checked before the cast to a grunt.
    auto* o = static_cast<CHLO*>(MPGetObjectByIndex(slot, kSoldierList));
    carries = o != nullptr && o->Kind == HLO_GRUNT && static_cast<CHLOGrunt*>(o)->stateMessage.mark != 0;
  }
  return {true, leader, ready, carries};
}

void DrawScoreScreen() {
  MultiplayerMenus& m = MPMenus();
  // On another screen id the last variant stays in force, so the headings and the rows keep
  // agreeing on it.
  if (ScreenId == 53 || ScreenId == 54 || ScreenId == 55) m.scoreTableMode = ScreenId;
  CScreenMenu* menu = m.scoreTable;
  if (menu == nullptr) return;
  const int mode = m.scoreTableMode;
  CFont* font = menu->Font != nullptr ? menu->Font : g_MainFont;
  // The headings take one row height directly above the table's rectangle.
  const int headerY = menu->Y - menu->ItemHeight;
  if (mode == 53) {
    DrawLocaleText(mptext::kScoreTitle, menu->X, headerY - 3 * menu->ItemHeight, menu->Width, 1);
  } else {
    const int gameMode = MPGetGameMode();
    // Keeps an unexpected mode number from reading outside the six names; the table is then drawn
    // without a title.
    if (gameMode >= 0 && gameMode <= 5) {
      const char* name = CMenu::TextOf(mptext::kGameModes[gameMode]);
      if (name != nullptr && g_LargeFont != nullptr)
        g_LargeFont->DrawString(name, menu->X + (menu->Width - g_LargeFont->GetStringWidth(name)) / 2,
                                headerY - menu->ItemHeight, 0);
    }
  }
  // The overlay's framed box fills behind the table, so that its rows read
  // over any backdrop (a bright sky too); the table's frame goes over it.
  const int frameX = menu->X - 8, frameY = headerY - 4;
  // With the top 4 pixels above the headings, this height ends the frame 8 pixels below the rows,
  // matching the 8 pixels at each side.
  const int frameW = menu->Width + 16, frameH = menu->Height + menu->ItemHeight + 12;
  DrawFramedBox(frameX, frameY, frameW, frameH, 1, 6);
  DrawFramedPanel(frameX, frameY, frameW, frameH, 1);
  const int base = Baseline(headerY);
  Text(font, mptext::kHeadName, menu->X + Col(16), base, false);
  Text(font, mptext::kHeadTeam, menu->X + Col(148), base, false);
  Text(font, mptext::kHeadCharacter, menu->X + Col(264), base, false);
  if (mode == 53) {
    Text(font, mptext::kReady, menu->X + Col(496), base, false);
    // Shown during the second half of each second, which makes the line blink.
    if (RealNowMs() % 1000 >= 500)
      Text(font, mptext::kWaitForPlayers, ScreenWidth() / 2, menu->Y + menu->Height + 2 * menu->ItemHeight, true);
  } else {
    Text(font, mptext::kHeadScore, menu->X + Col(450), base, false);
    Text(font, mptext::kHeadDeaths, menu->X + Col(530), base, false);
  }
}

void DrawScoreRow(std::uint16_t itemId, int x, int y, int menuWidth, int menuHeight, std::uint16_t flags,
                  void* owner) {
  (void)menuWidth;
  (void)menuHeight;
  (void)flags;
  (void)owner;
  CScreenMenu* menu = MPMenus().scoreTable;
  const int slot = itemId - kFirstRow;
  const ScoreRowFacts facts = ScoreRowFactsOf(slot);
  if (menu == nullptr || !facts.shown) return;
  ScoreRowTexts texts{};
  CFont* font = menu->Font != nullptr ? menu->Font : g_MainFont;
  if (font == nullptr || !ScoreRowTextsOf(slot, &texts)) return;
  std::uint32_t colour = facts.ready ? menu->HighlightColour : menu->TextColour;
  // Comes after the ready colour so that it overrides it: a ready carrier is drawn in the
  // carrier's colour.
  if (facts.carriesModeObject) colour = kModeObjectRowColour;
  font->SetColour(colour);
  const int base = Baseline(y);
  const char* columns[3] = {texts.name, texts.side, texts.character};
  const int at[3] = {16, 148, 264};
  for (int i = 0; i < 3; ++i) {
    // A player without a valid side has a null text here; the other columns keep their places.
    if (columns[i] == nullptr) continue;
    if (facts.leader)
      font->DrawStringPulsing(columns[i], x + Col(at[i]), base, colour);
    else
      font->DrawString(columns[i], x + Col(at[i]), base, 0);
  }
  const int mode = MPMenus().scoreTableMode;
  if (mode == 53) {
    if (facts.ready) Text(font, mptext::kYes, x + Col(496), base, false);
  } else {
    // Numbers are centred on their column, so one and three digit scores share the same middle.
    font->DrawString(texts.score, x + Col(470) - font->GetStringWidth(texts.score) / 2, base, 0);
    font->DrawString(texts.deaths, x + Col(555) - font->GetStringWidth(texts.deaths) / 2, base, 0);
  }
  // The font object is shared, and the headings are drawn without setting a colour, so the row's
  // colour must not stay behind.
  font->SetColour(0xFFFFFFFF);
}

bool ScoreRowTextsOf(int slot, ScoreRowTexts* out) {
  const MPPlayerRecord* r = MPGetPlayerRecord(slot);
  if (r == nullptr || r->state == 0) return false;
  CopyClipped(out->name, sizeof out->name, r->name);
  // Only teams 0 and 1 have a side text. A larger team number gives null, which the row drawing
  // skips.
  out->side = r->team <= 1 ? CMenu::TextOf(TeamSideTextId(r->team == 1 ? 1 : 0)) : nullptr;
  out->character = CMenu::TextOf(mptext::kCharacters[r->character <= 3 ? r->character : 0]);
  // Printed as signed: a stored 0xFFFFFFFE appears as -2.
  std::snprintf(out->score, sizeof out->score, "%d", SignedScore(*r));
  std::snprintf(out->deaths, sizeof out->deaths, "%d", static_cast<std::int32_t>(r->deaths));
  return true;
}

void UpdateScoreScreen(std::uint16_t itemId) {
  (void)itemId;
  if (BackPressed(0) == 0) return;
  // Back returns to screen 50 if the table was opened from there. From elsewhere it goes on to the
  // round-over menu, whose items must be filled before screen 58 opens.
  if (PreviousScreenId == 50) {
    SetScreen(50);
    return;
  }
  BuildRoundOverMenu();
  SetScreen(58);
}

void LayoutInGameMPMenu() {
  CScreenMenu* menu = MPMenus().inGame;
  if (menu == nullptr) return;
  const int margin = Margin();
  const int w = static_cast<int>(620.0f * InterfaceScaleX() + 0.5f);
  const int h = GetMenuItemHeight();
  menu->Reset();
  menu->SetLayout(MENU_VERTICAL, 1);
  menu->SetItemSprites(-1, -1);
  menu->SetState(MENU_STATE_ACTIVE);
  menu->SetKeepActive(1);
  menu->SetInputHandlers(AcceptPressed, UpPressed, DownPressed, nullptr, nullptr, 0, 0, 0, 0, 0);
  menu->SetItemWidth(w);
  menu->SetItemHeight(h);
  // Two rows a pitch apart, the pair three margins above the screen's foot:
  // a rectangle only two rows high would leave the second row undrawn.
  const int height = 2 * menu->PitchY;
  // On an 800 by 600 screen with a margin of 20 and a pitch of 30, the menu is 60 high and starts
  // at 480.
  menu->SetRect((ScreenWidth() - w) / 2, ScreenHeight() - margin * 3 - height, w, height);
  menu->SoundBank = InterfaceSoundBank();
  menu->MoveSound = kMenuMoveSound;
  menu->Items[0]->Set(kTeamItem, mptext::kTeamAndCharacter, 0x24, 0, 0, DrawInGameMPMenuItem, nullptr);
  // Has no fixed text because its label depends on the session state and is chosen at each draw.
  menu->Items[1]->Set(kResume, kMenuNoText, 0x24, 0, 0, DrawInGameMPMenuItem, nullptr);
  menu->OnItemAdded(menu->Items[0]);
  menu->OnItemAdded(menu->Items[1]);
  menu->SelectFirstEnabled();
}

void ShowTeamChangeNotice() {
  // The flag is only read here, not cleared, so it stays 1 until other code resets it.
  if (MPMenus().teamChanged != 1 || g_Screen2D == nullptr || g_Locale == nullptr) return;
  if (const char* text = g_Locale->GetString(mptext::kChangeNextSpawn)) g_Screen2D->Message.Set(text, 5000);
}

void UpdateInGameMPMenu(std::uint16_t itemId) {
  switch (itemId) {
    case kTeamItem:
      // Filled before the switch, so that screen 52 opens with the current entries.
      BuildTeamMenu();
      SetScreen(52);
      MPMenus().teamReturnId = 55;
      break;
    case kResume:
      SetScreen(14);
      ShowTeamChangeNotice();
      break;
    default: break;
  }
}

void DrawInGameMPMenuItem(std::uint16_t itemId, int x, int y, int menuWidth, int menuHeight, std::uint16_t flags,
                          void* owner) {
  (void)menuHeight;
  (void)flags;
  (void)owner;
  CScreenMenu* menu = MPMenus().inGame;
  if (menu == nullptr) return;
  const bool selected = menu->SelectedId == itemId;
  DrawItemBackground(static_cast<float>(x), static_cast<float>(y), static_cast<float>(menuWidth), selected, 0);
  std::uint32_t id = mptext::kTeamAndCharacter;
  // Read at each draw, so the label follows a session state that changes while the menu is open.
  if (itemId == kResume) id = MPGetSessionState() == 1 ? mptext::kJoinGame : mptext::kReturnToGame;
  const char* text = CMenu::TextOf(id);
  if (text == nullptr || menu->Font == nullptr) return;
  menu->Font->SetColour(selected ? menu->HighlightColour : menu->TextColour);
  // Centres the text in the row, with y as its baseline: a row of 40 and a text of 16 put the
  // baseline at 28, leaving 12 above and below.
  menu->Font->DrawString(text, x + (menuWidth - menu->Font->GetStringWidth(text)) / 2,
                         y + (menu->ItemHeight + menu->Font->GetStringHeight(text)) / 2, 0);
  menu->Font->SetColour(0xFFFFFFFF);
}

void UpdateWaitScreen() {
  if (BackPressed(0) != 0) SetScreen(14);
}

void DrawWaitScreen() {
  // The box and its text use the same left edge and width, so the text stays centred in the box as
  // the screen size changes.
  const int w = RefX(600);
  DrawFramedBox((ScreenWidth() - w) / 2, RefY(200), w, RefY(120), 1, 6);
  DrawLocaleText(mptext::kWaitForPlayers, (ScreenWidth() - w) / 2, RefY(200), w, 1);
}
