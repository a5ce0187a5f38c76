/*
 * Draws one row of either column of the squad-name editor from the item id and position it is
 * called with. Each callback finds the item again in its own menu, 0 for the names and 1 for the
 * second fields, and draws nothing if it is gone. ScreenId decides which column is being edited:
 * 11 the first, 12 the second. Both send their text through DrawText.
 */
#include "menus/drawing/name_editor_rows.h"

#include "menus/drawing/soldier_portrait.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_size.h"
#include "menus/screens/soldier_menu.h"
#include "menus/widgets/menu_edit_item.h"
#include "menus/widgets/screen_menu.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "shell/program/game_objects.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr int kRowCell = 61;

// A cursor of 0 or more draws the text with the cursor at that position; -1 draws it plain. Both
// colour words of the glyph set are put back, so the font's other users keep their colour.
void DrawText(CFont* font, const char* text, int x, int y, std::uint32_t colour, int cursor) {
  if (font == nullptr || font->Sprites == nullptr || text == nullptr) return;
  CSpriteRender* glyphs = font->Sprites;
  const std::uint32_t saved = glyphs->Colour, savedDraw = glyphs->DrawColour;
  font->SetColour(colour);
  if (cursor >= 0)
    font->DrawStringWithCursor(text, cursor, x, y);
  else
    font->DrawString(text, x, y, 0);
  glyphs->Colour = saved;
  glyphs->DrawColour = savedDraw;
}

// The portrait of the soldier a row stands for (the row's value is his id);
// none when he is gone.
SoldierLook LookOfRow(std::uint32_t soldierId) {
  CHLO* o = g_HLOManager != nullptr ? g_HLOManager->GetObjectById(static_cast<std::int32_t>(soldierId)) : nullptr;
  // The kind is tested before the cast; a missing object or one of another kind passes null on.
  return SoldierCardLook(o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr);
}

}  // namespace

void DrawNameEditorRow(std::uint16_t id, int x, int y, int, int, std::uint16_t, void*) {
  CScreenMenu* menu = SquadNameMenu(0);
  if (menu == nullptr || g_InterfaceSprites == nullptr) return;
  // The cast is unchecked, so this menu's items must be edit items.
  auto* item = static_cast<CMenuEditItem*>(menu->FindItem(id));
  if (item == nullptr) return;
  const bool selected = item == menu->SelectedItem();
  // Lit: the selected name, or on the second column the name on the row
  // selected there.
  const CScreenMenu* seconds = SquadNameMenu(1);
  // The second column's selection indexes the first column's items, so both menus must list the
  // soldiers in the same order. The bounds test covers no selection and a shorter first column.
  const bool sameRow = seconds != nullptr && seconds->Selection >= 0 && seconds->Selection < menu->Count &&
                       menu->Items[seconds->Selection] == item;
  const bool lit = (ScreenId == 11 && selected) || (ScreenId == 12 && sameRow);
  const std::uint32_t colour = g_InterfaceSprites->Colour, drawColour = g_InterfaceSprites->DrawColour;
  g_InterfaceSprites->SetAlpha(lit ? 178 : 127);
  g_InterfaceSprites->Draw(kRowCell, x, y);
  // Put back before the portrait, which may draw a cell from this same set and would otherwise
  // take the row's alpha.
  g_InterfaceSprites->Colour = colour;
  g_InterfaceSprites->DrawColour = drawColour;
  DrawSoldierPortrait(LookOfRow(item->Value), x, y, 255);
  CFont* font = menu->Font;
  if (font == nullptr || item->Buffer == nullptr) return;
  // The gap of 18 is scaled and rounded to the nearest pixel: a scale of 1.25 gives 22.5, so 23.
  const int textX = x + static_cast<int>(InterfaceScaleY() * 18.0f + 0.5f) +
                    static_cast<int>(g_InterfaceSprites->GetScaledWidth(kRowCell));
  const int rowH = static_cast<int>(g_InterfaceSprites->GetScaledHeight(kRowCell));
  const int textY = y + (rowH + font->GetStringHeight(item->Buffer)) / 2;
  const bool editing = selected && ScreenId == 11;
  DrawText(font, item->Buffer, textX, textY, editing ? menu->HighlightColour : menu->TextColour,
           editing ? item->Cursor : -1);
}

void DrawSecondNameRow(std::uint16_t id, int x, int y, int, int, std::uint16_t, void*) {
  CScreenMenu* menu = SquadNameMenu(1);
  if (menu == nullptr || menu->Font == nullptr) return;
  auto* item = static_cast<CMenuEditItem*>(menu->FindItem(id));
  if (item == nullptr || item->Buffer == nullptr) return;
  CFont* font = menu->Font;
  int h = font->GetStringHeight(item->Buffer);
  // A height of 0 would start the text right at the row's foot; the line height keeps the cursor
  // of an empty field inside the row.
  if (h == 0) h = font->GetLineHeight();
  const int rowH = g_InterfaceSprites != nullptr ? static_cast<int>(g_InterfaceSprites->GetScaledHeight(kRowCell)) : 0;
  const bool editing = item == menu->SelectedItem() && ScreenId == 12;
  DrawText(font, item->Buffer, x, y + rowH - h, editing ? menu->HighlightColour : menu->TextColour,
           editing ? item->Cursor : -1);
}
