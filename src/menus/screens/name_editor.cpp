/*
 * Builds, fills, runs and draws two side-by-side menus of edit items held in the screen manager's
 * state. The items are allocated once by MakeSquadNameMenus and reused: each build clears the
 * columns and fills the same items again from the local side's soldiers. Row n of both columns
 * belongs to the same soldier, which is what lets Tab carry the row across. The two columns act as
 * separate screen ids, so switching columns is a change of screen.
 */
#include "menus/screens/name_editor.h"

#include "control/input/input.h"
#include "menus/drawing/name_editor_rows.h"
#include "menus/drawing/text_boxes.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/menu_metrics.h"
#include "menus/screens/menu_text_ids.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_manager_state.h"
#include "menus/screens/screen_size.h"
#include "menus/widgets/menu_edit_item.h"
#include "menus/widgets/screen_menu.h"
#include "render/2d/sprite_render.h"
#include "net/mp_layer.h"
#include "shell/program/game_objects.h"
#include "units/soldier/grunt.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr int kTabKey = 15;

CScreenMenu* Column(int i) { return Screens().nameMenus[i]; }

// The soldiers whose names the editor offers: in single player those a
// player may steer that are not left out of the squad list (instance flag
// 0x20000), in a network game the players' soldiers.
constexpr std::uint32_t kLeftOutOfSquad = 0x20000;
bool CountsForTheEditor(CHLOGrunt* s) {
  if (MPIsNetworkGame()) return s->Can(1) != 0;
  return s->Can(5) != 0 && (s->Instance == nullptr || (s->Instance->Flags & kLeftOutOfSquad) == 0);
}

}  // namespace

// The menu goes into its slot before its items are allocated, so after a false answer
// FreeSquadNameMenus still finds and frees it.
bool MakeSquadNameMenus() {
  for (int column = 0; column < 2; ++column) {
    auto* menu = new CScreenMenu(g_MainFont, g_InterfaceSprites, 1);
    Screens().nameMenus[column] = menu;
    if (!menu->AllocateItems(kSquadNameRows)) return false;
    for (int i = 0; i < kSquadNameRows; ++i) menu->AddItem(new CMenuEditItem);
  }
  return true;
}

// The slots are nulled as they are freed, so a second call does nothing and the other functions
// here, which test for a null column, skip them.
void FreeSquadNameMenus() {
  for (CScreenMenu*& menu : Screens().nameMenus) {
    if (menu == nullptr) continue;
    menu->FreeItems();
    delete menu;
    menu = nullptr;
  }
}

void SetUpSquadNameMenus() {
  const float sx = InterfaceScaleX(), sy = InterfaceScaleY();
  for (int column = 0; column < 2; ++column) {
    CScreenMenu* menu = Column(column);
    if (menu == nullptr) continue;
    menu->Reset();
    menu->SetLayout(MENU_VERTICAL, 1);
    menu->SetState(MENU_STATE_ACTIVE);
    menu->SetKeepActive(1);
    menu->SetInputHandlers(AcceptPressed, UpPressed, DownPressed, nullptr, nullptr, 0, 0, 0, 0, 0);
    menu->SetItemWidth(static_cast<int>(sx * 620.0f + 0.5f) / 2);
    menu->SetItemHeight(GetMenuItemHeight());
    menu->SoundBank = InterfaceSoundBank();
    menu->MoveSound = kMenuMoveSound;
    // The names at (p(100) + p(50), p(70) + p(150)); the second column p(180) further right.
    const int x = RefX(100) + RefX(50) + (column == 1 ? RefX(180) : 0);
    menu->SetRect(x, RefY(70) + RefY(150), static_cast<int>(600.0f * sx) - RefX(100), static_cast<int>(300.0f * sy));
  }
}

bool AddSquadNameRow(char* name, char* secondName, std::uint32_t soldier) {
  CScreenMenu* names = Column(0);
  CScreenMenu* seconds = Column(1);
  if (names == nullptr || seconds == nullptr || name == nullptr || secondName == nullptr) return false;
  // The names column's count picks the row in both columns, so the two must be filled in step; a
  // row added to one alone would pair a name with another soldier's second field.
  const int row = names->Count;
  if (row >= kSquadNameRows || row >= names->Capacity) return false;
  auto* nameItem = static_cast<CMenuEditItem*>(names->Items[row]);
  nameItem->Set(static_cast<std::uint16_t>(kSquadNameFirstId + row), kMenuNoText, 0, 0, soldier, DrawNameEditorRow,
                nullptr);
  nameItem->Filter = MENU_EDIT_ANY;
  // The size counts the terminating zero: 15 characters need 16 bytes. The item edits the caller's
  // buffer in place, so the buffer must outlive the row.
  nameItem->SetBuffer(name, kSquadNameLength + 1, 0);
  names->OnItemAdded(nameItem);
  auto* secondItem = static_cast<CMenuEditItem*>(seconds->Items[row]);
  secondItem->Set(static_cast<std::uint16_t>(kSquadSecondNameFirstId + row), kMenuNoText, 0, 0, soldier,
                  DrawSecondNameRow, nullptr);
  secondItem->Filter = MENU_EDIT_ANY;
  secondItem->SetBuffer(secondName, kSquadSecondNameLength + 1, 0);
  seconds->OnItemAdded(secondItem);
  return true;
}

int BuildSquadNameMenus() {
  for (int column = 0; column < 2; ++column)
    if (CScreenMenu* menu = Column(column)) menu->Clear();
  if (g_HLOManager == nullptr) return 0;
  int rows = 0;
  // The limit counts rows added, not soldiers looked at: a soldier who is passed over does not use
  // up one of the four.
  for (CHLO* o = g_HLOManager->FirstActive(g_HLOLocalSide, HLO_GRUNT); o != nullptr && rows < kSquadNameRows;
       o = o->Next) {
    auto* s = static_cast<CHLOGrunt*>(o);
    if (!CountsForTheEditor(s)) continue;
    // The rows edit the soldier's own name fields.
    s->FillNameFields();
    if (AddSquadNameRow(s->nameField, s->secondNameField, static_cast<std::uint32_t>(s->Id))) ++rows;
  }
  return rows;
}

int UpdateSquadNameEditor(int id) {
  // Each id other than 11 is taken as the second column.
  const int column = id == 11 ? 0 : 1;
  CScreenMenu* menu = Column(column);
  if (menu == nullptr) return 0;
  // The menu runs before the Tab test, so a move made in this update is already in the selection
  // that Tab carries over.
  const std::uint16_t code = menu->Process();
  // Tab: the other column, on the same row.
  if (g_Input != nullptr && g_Input->WasKeyPressed(kTabKey)) {
    CScreenMenu* other = Column(1 - column);
    if (other != nullptr && other->Count > 0) {
      // Clamped to the other column's last row: with three rows there, selection 3 becomes 2. The
      // early return below means an accept or back in the same update is dropped in favour of Tab.
      other->SelectIndex(menu->Selection < other->Count ? menu->Selection : other->Count - 1);
      SetScreen(id == 11 ? 12 : 11);
      return 0;
    }
  }
  const std::uint16_t first = column == 0 ? kSquadNameFirstId : kSquadSecondNameFirstId;
  // Only this column's own ids count as accepting a row: 3071 to 3074 for names, 3081 to 3084 for
  // the second field.
  const bool accepted = code >= first && code < first + kSquadNameRows;
  if (accepted || BackPressed(0)) SetScreen(4);
  return 0;
}

void DrawSquadNameEditor() {
  const float sx = InterfaceScaleX(), sy = InterfaceScaleY();
  const int x = RefX(25), y = RefY(75), w = static_cast<int>(600.0f * sx), h = static_cast<int>(300.0f * sy);
  DrawFramedBox(x, y, w, h, 1, 6);
  // Both columns are drawn whichever one has the input, over the frame drawn first.
  for (int column = 0; column < 2; ++column)
    if (CScreenMenu* menu = Column(column)) menu->Draw();
  DrawLocaleText(kTextSquadNames, x, y, w, 1);
}
