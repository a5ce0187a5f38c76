/*
 * Fills, updates and draws the five rows for choosing sides, character, name and team.
 * CreateTeamMenuItems must run first, because BuildTeamMenu casts the rows by position and gives
 * them their ids, texts and starting values. From then on each choice lives in its row's Current
 * field: UpdateTeamScreen hands a changed value to the network layer, and the row drawers read the
 * field back by item id. The side rows are locked for guests and during a round, both when drawn
 * and when changed.
 */
#include "menus/multiplayer/team_menu.h"

#include <cmath>

#include "foundation/time/timer.h"
#include "menus/drawing/text_boxes.h"
#include "menus/multiplayer/lobby_menu.h"
#include "menus/multiplayer/mp_screens.h"
#include "menus/multiplayer/mp_text_ids.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/panel_drawing.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_manager_state.h"
#include "menus/widgets/menu_choice_item.h"
#include "menus/widgets/screen_menu.h"
#include "net/mp_layer.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "shell/program/game_objects.h"

namespace {

enum : std::uint16_t { kAttackers = 3801, kDefenders = 3802, kCharacter = 3803, kName = 3804, kTeam = 3805 };
constexpr std::uint32_t kLabels[5] = {mptext::kAttackers, mptext::kDefenders, mptext::kCharacter, mptext::kName,
                                      mptext::kTeam};
// Game mode 5 has no teams to choose.
constexpr int kModeWithoutTeams = 5;

// The cast is made only after Kind confirms a choice row. A missing menu, an unknown id or the
// plain name row all give null, which callers must test.
CMenuChoiceItem* Choice(std::uint16_t id) {
  CMenu* menu = MPMenus().team;
  CMenuItem* item = menu != nullptr ? menu->FindItem(id) : nullptr;
  return item != nullptr && item->Kind == MENU_ITEM_CHOICE ? static_cast<CMenuChoiceItem*>(item) : nullptr;
}

// The mask keeps the slot within 0-7, so a slot of -1 would read record 7. The result is
// dereferenced at once, so that record has to exist.
const MPPlayerRecord& Local() { return *MPGetPlayerRecord(MPGetLocalPlayerSlot() & 7); }

// The pulsing alpha of a selected value: (sin(phase) + 1) x 127 over an
// 1800 ms cycle mapped onto 0-180 degrees.
std::uint32_t Pulse(std::uint32_t colour) {
  // At 0 ms the sine is 0 and alpha is 127; at 900 ms the angle is 90 degrees and alpha peaks at
  // 254. The value therefore never fades below half.
  const float degrees = static_cast<float>(RealNowMs() % 1800) * 180.0f / 1800.0f;
  const int alpha = static_cast<int>((std::sin(degrees * 3.14159265f / 180.0f) + 1.0f) * 127.0f);
  return (colour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha & 0xFF) << 24);
}

// Moves `other` one step away from `moved` when they are equal: up, or down
// from the last value.
int Apart(int moved, int other, int count) {
  // With four values, a clash on 1 moves the other to 2, and a clash on 3 moves it back to 2. The
  // count must be at least 2, or the step down from 0 would give -1.
  if (moved != other) return other;
  return other + 1 < count ? other + 1 : other - 1;
}

}  // namespace

// Without settings the team number itself serves as the side. The mask keeps the index inside the
// four side texts, and any team but 0 reads the defenders' side.
std::uint32_t TeamSideTextId(int team) {
  const MPSettings* s = MPGetPlayerSettings(-1);
  const int side = s == nullptr ? team : (team == 0 ? s->attackers : s->defenders);
  return mptext::kSides[side & 3];
}

bool CreateTeamMenuItems(CMenu* menu) {
  for (int i = 0; i < 5; ++i) {
    // Row 3 is the name, which has no values to step through, so it is a plain item. BuildTeamMenu
    // depends on this order.
    CMenuItem* item = i == 3 ? new CMenuItem : static_cast<CMenuItem*>(new CMenuChoiceItem);
    if (!menu->AddItem(item)) {
      // A refused item still belongs to this function and is deleted here; the rows added before
      // it stay in the menu.
      delete item;
      return false;
    }
  }
  return true;
}

void BuildTeamMenu() {
  CMenu* menu = MPMenus().team;
  // Items 0-4 are used below without further checks, so a menu with fewer rows is left alone.
  if (menu == nullptr || menu->Allocated < 5) return;
  PlaceLowerMenu(menu, 5);
  const bool host = MPIsHost();
  const MPSettings* s = MPGetPlayerSettings(-1);
  const MPPlayerRecord& local = Local();
  const bool noTeams = MPGetGameMode() == kModeWithoutTeams;
  // 0x24 and 0x26 differ only in bit 0x02, which guests get on both side rows and everyone gets on
  // the team row in the mode without teams.
  const std::uint16_t sideFlags = host ? 0x24 : 0x26;
  const std::uint16_t ids[5] = {kAttackers, kDefenders, kCharacter, kName, kTeam};
  const std::uint16_t flags[5] = {sideFlags, sideFlags, 0x24, 0x24,
                                  static_cast<std::uint16_t>(noTeams ? 0x26 : 0x24)};
  for (int i = 0; i < 5; ++i) {
    CMenuItem* item = menu->Items[i];
    item->Set(ids[i], i == 3 ? kMenuNoText : mptext::kChoice, flags[i], kLabels[i], 0,
              i == 3 ? DrawPlayerNameItem : DrawTeamChoiceItem, nullptr);
    // CreateTeamMenuItems added the rows before they had ids or texts, so the menu is notified
    // here, after Set has filled the row in.
    menu->OnItemAdded(item);
  }
  // These casts are unchecked and hold only because positions 0, 1, 2 and 4 were created as choice
  // items.
  auto* attackers = static_cast<CMenuChoiceItem*>(menu->Items[0]);
  auto* defenders = static_cast<CMenuChoiceItem*>(menu->Items[1]);
  auto* character = static_cast<CMenuChoiceItem*>(menu->Items[2]);
  auto* team = static_cast<CMenuChoiceItem*>(menu->Items[4]);
  for (CMenuChoiceItem* c : {attackers, defenders})
    c->SetChoices(mptext::kSides[0], mptext::kSides[1], mptext::kSides[2], mptext::kSides[3]);
  character->SetChoices(mptext::kCharacters[0], mptext::kCharacters[1], mptext::kCharacters[2],
                        mptext::kCharacters[3]);
  team->SetChoices(mptext::kTeams[0], mptext::kTeams[1]);
  // Without settings the sides start at 0 and 1, so they differ from the outset. A character above
  // 3 or a team above 1 has no text in its row and falls back to the first choice.
  attackers->Current = s != nullptr ? s->attackers & 3 : 0;
  defenders->Current = s != nullptr ? s->defenders & 3 : 1;
  character->Current = local.character <= 3 ? local.character : 0;
  team->Current = noTeams ? 0 : (local.team <= 1 ? local.team : 0);
  menu->SelectFirstEnabled();
}

void UpdateTeamScreen(std::uint16_t itemId) {
  CMultiplayer* layer = MPCurrent();
  switch (itemId) {
    case kAttackers:
    case kDefenders: {
      CMenuChoiceItem* a = Choice(kAttackers);
      CMenuChoiceItem* d = Choice(kDefenders);
      if (a == nullptr || d == nullptr || !MPIsHost() || MPGetSessionState() == MPS_PLAYING) return;
      // The side just changed keeps its value and the other gives way. If the host sets attackers
      // to 2 while defenders are 2, defenders become 3; both then go to the layer in one call.
      if (itemId == kAttackers)
        d->Current = static_cast<std::uint8_t>(Apart(a->Current, d->Current, d->Count));
      else
        a->Current = static_cast<std::uint8_t>(Apart(d->Current, a->Current, a->Count));
      layer->SetSides(a->Current, d->Current);
      return;
    }
    case kCharacter:
      if (CMenuChoiceItem* c = Choice(kCharacter)) layer->SetCharacter(c->Current);
      MPMenus().teamChanged = 1;
      return;
    case kName: SetScreen(45); return;
    case kTeam:
      if (MPGetGameMode() != kModeWithoutTeams)
        if (CMenuChoiceItem* t = Choice(kTeam)) layer->SetTeam(t->Current);
      MPMenus().teamChanged = 1;
      return;
    default: break;
  }
  // Reached only when the id matches no row, since every row's case returns. Back is therefore not
  // read in a call that handles a row.
  if (BackPressed(0) != 0) SetScreen(MPMenus().teamReturnId);
}

void DrawTeamScreen() {
  CMenu* menu = MPMenus().team;
  if (menu == nullptr) return;
  // Worked out again at each draw, so a round that starts while the menu is open locks the side
  // rows without a rebuild. Only the disabled bit changes; the other flags are kept.
  const bool locked = MPGetSessionState() == MPS_PLAYING || !MPIsHost();
  for (std::uint16_t id : {kAttackers, kDefenders}) {
    const std::uint16_t f = menu->GetItemFlags(id);
    menu->SetItemFlags(id, static_cast<std::uint16_t>(locked ? (f | MENU_ITEM_DISABLED) : (f & ~MENU_ITEM_DISABLED)));
  }
  // The box holds the five rows, a pitch (row and gap) apart.
  DrawFramedBox(menu->X - 10, menu->Y - 10, menu->Width + 20, 4 * menu->PitchY + menu->ItemHeight + 20, 1, 6);
}

void DrawTeamLabels() {
  CMenu* menu = MPMenus().team;
  if (menu == nullptr) return;
  for (int r = 0; r < menu->RowsShown(); ++r) {
    int index = 0, x = 0, y = 0;
    if (!menu->RowPosition(r, &index, &x, &y)) continue;
    const CMenuItem* item = menu->Items[index];
    // A row height of 30 and a line height of 20 give y + 25, which centres a text placed by its
    // lower edge.
    DrawMenuItemText(menu, item->Id, CMenu::TextOf(item->LabelId), x + 8,
                     y + (menu->ItemHeight + (menu->Font != nullptr ? menu->Font->GetLineHeight() : 0)) / 2);
  }
}

void DrawTeamChoiceItem(std::uint16_t itemId, int x, int y, int menuWidth, int menuHeight, std::uint16_t flags,
                        void* owner) {
  (void)menuHeight;
  (void)owner;
  CMenu* menu = MPMenus().team;
  CMenuChoiceItem* c = Choice(itemId);
  if (menu == nullptr || c == nullptr) return;
  const bool selected = menu->SelectedId == itemId;
  DrawItemBackground(static_cast<float>(x), static_cast<float>(y), static_cast<float>(menuWidth), selected, 0);
  const bool disabled = (flags & MENU_ITEM_DISABLED) != 0;
  const char* text = CMenu::TextOf(c->CurrentTextId());
  CFont* font = menu->Font;
  // The value is centred at three quarters of the width, leaving the left part to the label. For a
  // width of 400 that is x + 300, with the two sprites 84 pixels to either side.
  const int cx = x + static_cast<int>(0.75f * static_cast<float>(menuWidth));
  const int cy = y + menu->ItemHeight / 2;
  if (text != nullptr && font != nullptr) {
    // Disabled wins over selected, so a locked row does not pulse even while it is the selected
    // one.
    font->SetColour(disabled ? menu->DisabledColour : selected ? Pulse(menu->HighlightColour) : menu->TextColour);
    font->DrawString(text, cx - font->GetStringWidth(text) / 2, cy + font->GetStringHeight(text) / 2, 0);
    font->SetColour(0xFFFFFFFF);
  }
  if (disabled || menu->Sprites == nullptr) return;
  const int half = menuWidth / 4 - 16;
  // A sprite is dimmed when there is no value left on its side: the left one at 0, the right one
  // at the last value. The alpha is put back to 255 afterwards because the sprite set is shared
  // with other drawing.
  menu->Sprites->SetAlpha(c->Current > 0 ? 255 : 127);
  menu->Sprites->Draw(15, cx - half, cy);
  menu->Sprites->SetAlpha(c->Current + 1 < c->Count ? 255 : 127);
  menu->Sprites->Draw(16, cx + half, cy);
  menu->Sprites->SetAlpha(255);
}

void DrawPlayerNameItem(std::uint16_t itemId, int x, int y, int menuWidth, int menuHeight, std::uint16_t flags,
                        void* owner) {
  (void)menuHeight;
  (void)flags;
  (void)owner;
  CMenu* menu = MPMenus().team;
  if (menu == nullptr) return;
  DrawItemBackground(static_cast<float>(x), static_cast<float>(y), static_cast<float>(menuWidth),
                     menu->SelectedId == itemId, 0);
  if (itemId != kName || menu->Font == nullptr) return;
  char name[21];
  // The buffer takes 20 characters and the terminator; a longer name is cut.
  CopyClipped(name, sizeof name, Local().name);
  const int cx = x + static_cast<int>(0.75f * static_cast<float>(menuWidth));
  // No colour is set here, so the name takes whatever the font last had. DrawTeamChoiceItem leaves
  // it white for this reason among others; a drawer that forgets to reset it would tint the name.
  menu->Font->DrawString(name, cx - menu->Font->GetStringWidth(name) / 2,
                         y + (menu->ItemHeight + menu->Font->GetStringHeight(name)) / 2, 0);
}
