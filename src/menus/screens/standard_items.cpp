/*
 * Draws menu items for a screen, given an item id and a top-left corner. Begin looks the item up
 * in the screen's menu, draws the label bar and text when there is a label, draws the background,
 * and leaves the remaining value part in an ItemPlace. The drawers then put their text, bar or
 * arrows into that value part, so nothing of theirs may be drawn before Begin has succeeded. Fonts
 * and sprite sets are shared, so colours are saved and put back around text and the panel alpha
 * returns to 255.
 */
#include "menus/screens/standard_items.h"

#include <algorithm>
#include <cstring>

#include "render/2d/draw_quad_2d.h"
#include "menus/screens/menu_screen.h"
#include "menus/screens/panel_drawing.h"
#include "menus/screens/screen_size.h"
#include "menus/widgets/menu_choice_item.h"
#include "menus/widgets/menu_edit_item.h"
#include "menus/widgets/menu_slider_item.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "shell/program/game_objects.h"

namespace {

// What every standard look starts with: the item, whether it is the
// menu's selection, and the value part after the label.
struct ItemPlace {
  // Set by Begin just before it draws; the drawers read it only after Begin returned true.
  CMenuItem* item = nullptr;
  bool highlighted = false;
  // x and width shrink to the value part when there is a label, while y and height stay those of
  // the whole item.
  float x = 0, width = 0, y = 0, height = 0;
};

// Draws the label part when the item has one and the value part's
// background; false when the screen has no menu or the item is not found.
bool Begin(CMenuScreen* screen, std::uint16_t id, int x, int y, ItemPlace* place) {
  CScreenMenu* menu = screen != nullptr ? screen->Menu : nullptr;
  if (menu == nullptr) return false;
  CMenuItem* item = menu->FindItem(id);
  if (item == nullptr) return false;
  place->item = item;
  place->highlighted = item == menu->SelectedItem();
  const float sx = InterfaceScaleX();
  const float w = menu->ItemWidth, h = menu->ItemHeight;
  place->y = static_cast<float>(y);
  place->height = h;
  place->x = static_cast<float>(x);
  place->width = w;
  if (item->LabelId != 0) {
    // The label bar ends half a 24-unit gap short of the item's middle, and the value part starts
    // 24 units further on. With x 100, width 400 and scale 1 the bar ends at 288 and the value
    // part starts at 312.
    const float right = static_cast<float>(x) + w / 2.0f - sx * 24.0f * 0.5f;
    DrawBarB(static_cast<float>(x), static_cast<float>(y), right);
    CFont* font = menu->Font;
    const char* label = CMenu::TextOf(item->LabelId);
    if (font != nullptr && font->Sprites != nullptr && label != nullptr) {
      CSpriteRender* glyphs = font->Sprites;
      // SetColour changes the font's glyph sprites, so both colour words are kept here and written
      // back after the label.
      const std::uint32_t savedColour = glyphs->Colour, savedDraw = glyphs->DrawColour;
      font->SetColour(place->highlighted ? menu->HighlightColour : menu->TextColour);
      const float o = GetFontTextOffset(font);
      // Centres text of height o in the item and gives its baseline: y 100, h 30 and o 20 give 20
      // + 5 + 100 = 125.
      const int ty = static_cast<int>(o + (h - o) * 0.5f + static_cast<float>(y));
      const float lw = static_cast<float>(font->GetStringWidth(label));
      font->DrawString(label, static_cast<int>(static_cast<float>(x) + (right - static_cast<float>(x) - lw) / 2.0f),
                       ty, 0);
      glyphs->Colour = savedColour;
      glyphs->DrawColour = savedDraw;
    }
    const int valueX = static_cast<int>(sx * 24.0f + right);
    // What is left up to the item's right edge: 400 + 100 - 312 = 188 in the example above.
    place->width = static_cast<float>(static_cast<int>(w + static_cast<float>(x) - static_cast<float>(valueX)));
    place->x = static_cast<float>(valueX);
  }
  // Comes last in Begin but before the caller's own drawing, so that the value lies on top of it.
  DrawItemBackground(place->x, place->y, place->width, place->highlighted ? 1 : 0, 0);
  return true;
}

ScreenRect ValueRect(const ItemPlace& p) { return {p.x, p.y, p.x + p.width, p.y + p.height}; }

// The text colour of an item by its state, and the pulsing text is not used here.
std::uint32_t ItemColour(const CMenu* menu, const ItemPlace& p) {
  // Disabled wins over highlighted, so a selected item that is disabled still shows the disabled
  // colour.
  return p.item->IsDisabled() ? menu->DisabledColour : p.highlighted ? menu->HighlightColour : menu->TextColour;
}

// The choice's two arrows in the value part: bright when it can move that way.
void ChoiceArrows(const ItemPlace& p, const CMenuChoiceItem* choice) {
  if (g_PanelSprites == nullptr) return;
  const float w0 = g_InterfaceSprites != nullptr ? g_InterfaceSprites->GetScaledWidth(0) : 0.0f;
  const float y = p.y + p.height / 2.0f;
  // Bright also needs the item to be highlighted. Current counts from 0: with Count 3, at 0 only
  // the right arrow can be bright, at 2 only the left.
  g_PanelSprites->SetAlpha(p.highlighted && choice->Current > 0 ? 255 : 127);
  DrawArrow(p.x + 1.5f * w0, y, 3);
  g_PanelSprites->SetAlpha(p.highlighted && choice->Current + 1 < choice->Count ? 255 : 127);
  DrawArrow(p.x + p.width - 1.5f * w0, y, 1);
  // The panel sprites are shared, so the dimming must not leak into what is drawn next.
  g_PanelSprites->SetAlpha(255);
}

// A string in a colour at (x, baseline y), the font's colour put back.
void DrawIn(CFont* font, const char* text, int x, int y, std::uint32_t colour, int cursor) {
  if (font == nullptr || font->Sprites == nullptr || text == nullptr) return;
  CSpriteRender* glyphs = font->Sprites;
  const std::uint32_t savedColour = glyphs->Colour, savedDraw = glyphs->DrawColour;
  font->SetColour(colour);
  // A negative cursor means text without a cursor; 0 is already a cursor position.
  if (cursor >= 0)
    font->DrawStringWithCursor(text, cursor, x, y);
  else
    font->DrawString(text, x, y, 0);
  glyphs->Colour = savedColour;
  glyphs->DrawColour = savedDraw;
}

int TextBaseline(const CFont* font, const ItemPlace& p) {
  const float o = GetFontTextOffset(font);
  return static_cast<int>(o + (p.height - o) * 0.5f + p.y);
}

// The owner word must have been stored from a CMenuScreen pointer, because a cast from void
// adjusts nothing.
CMenuScreen* Screen(void* owner) { return static_cast<CMenuScreen*>(owner); }

}  // namespace

void DrawButtonItem(CMenuScreen* screen, std::uint16_t id, int x, int y) {
  ItemPlace p;
  if (!Begin(screen, id, x, y, &p)) return;
  screen->DrawItemText(p.item, ValueRect(p), screen->Menu->Font, p.highlighted ? 1 : 0);
}

void DrawSliderItem(CMenuScreen* screen, std::uint16_t id, int x, int y) {
  ItemPlace p;
  // Begin is tested first, so p.item is not null when its kind is read. The kind check protects
  // the cast below; an item of another kind keeps its label and background but gets no slider.
  if (!Begin(screen, id, x, y, &p) || p.item->Kind != MENU_ITEM_SLIDER) return;
  const auto* slider = static_cast<const CMenuSliderItem*>(p.item);
  CFont* large = g_LargeFont;
  // The wider of the two signs sets one cell width, so the bar keeps the same margin at both ends.
  const float g = large != nullptr ? static_cast<float>(std::max(large->GetStringWidth("+"), large->GetStringWidth("-")))
                                   : 0.0f;
  const int b = static_cast<int>(InterfaceScaleY() * 16.0f);
  const int barX1 = static_cast<int>(p.x + 3.0f * g), barX2 = static_cast<int>(p.x + p.width - 3.0f * g);
  const int barY = static_cast<int>(p.y + (p.height - static_cast<float>(b)) / 2.0f);
  // A value part narrower than six cells would give a negative width, hence the floor of 0.
  const int barW = std::max(0, barX2 - barX1);
  // A maximum of 0 draws an empty bar instead of dividing by zero. With barW 128, value 4 and
  // maximum 10 the filled part is 51 pixels.
  const int filled = slider->SliderMax > 0 ? barW * slider->SliderValue / slider->SliderMax : 0;
  DrawQuad2D(barX1, barY, filled, b, 255, 255, 0, 255, 1, 0);
  // Starts where the filled part ends and takes the remaining width, 77 in the example, so the two
  // quads neither overlap nor leave a gap.
  DrawQuad2D(barX1 + filled, barY, barW - filled, b, 255, 255, 0, 63, 1, 0);
  if (large == nullptr) return;
  const float baseline = static_cast<float>(large->GetBaselineOffset());
  const float sy = InterfaceScaleY();
  const int minusY = static_cast<int>(static_cast<float>(barY) + baseline + static_cast<float>(b) / 2.0f) -
                     static_cast<int>(sy * 18.0f);
  const int plusY = static_cast<int>(static_cast<float>(barY) + baseline + static_cast<float>(b) / 2.0f) -
                    static_cast<int>(sy * 16.0f);
  const float minusW = static_cast<float>(large->GetStringWidth("-"));
  const float plusW = static_cast<float>(large->GetStringWidth("+"));
  // Each sign is centred in its own cell, one cell in from the edge, which leaves one free cell
  // between sign and bar.
  DrawIn(large, "-", static_cast<int>(p.x + g + (g - minusW) / 2.0f), minusY, screen->Menu->TextColour, -1);
  DrawIn(large, "+", static_cast<int>(p.x + p.width - 2.0f * g + (g - plusW) / 2.0f), plusY, screen->Menu->TextColour,
         -1);
}

void DrawChoiceItem(CMenuScreen* screen, std::uint16_t id, int x, int y) {
  ItemPlace p;
  if (!Begin(screen, id, x, y, &p) || p.item->Kind != MENU_ITEM_CHOICE) return;
  screen->DrawItemText(p.item, ValueRect(p), screen->Menu->Font, p.highlighted ? 1 : 0);
  ChoiceArrows(p, static_cast<const CMenuChoiceItem*>(p.item));
}

void DrawChoiceItemString(CMenuScreen* screen, std::uint16_t id, int x, int y, const char* text) {
  ItemPlace p;
  if (!Begin(screen, id, x, y, &p) || p.item->Kind != MENU_ITEM_CHOICE) return;
  CFont* font = g_MainFont;
  if (text != nullptr && font != nullptr) {
    char shown[256];
    // The text is copied because trimming writes terminators into it. strncpy adds none when the
    // source fills the space, so the last byte is set by hand.
    std::strncpy(shown, text, sizeof shown - 1);
    shown[sizeof shown - 1] = '\0';
    // Cuts one char at a time and measures again: a value part 188 wide allows 124 pixels. Below
    // 64 pixels the text ends up empty.
    std::size_t length = std::strlen(shown);
    while (length > 0 && static_cast<float>(font->GetStringWidth(shown)) > p.width - 64.0f) shown[--length] = '\0';
    const float w = static_cast<float>(font->GetStringWidth(shown));
    DrawIn(font, shown, static_cast<int>(p.x + (p.width - w) / 2.0f), TextBaseline(font, p),
           ItemColour(screen->Menu, p), -1);
  }
  // Outside the text check, so the arrows appear even with a null text.
  ChoiceArrows(p, static_cast<const CMenuChoiceItem*>(p.item));
}

void DrawEditItem(CMenuScreen* screen, std::uint16_t id, int x, int y) {
  ItemPlace p;
  if (!Begin(screen, id, x, y, &p) || p.item->Kind != MENU_ITEM_EDIT) return;
  const auto* edit = static_cast<const CMenuEditItem*>(p.item);
  CFont* font = screen->Menu->Font;
  if (edit->Buffer == nullptr || font == nullptr) return;
  const float inset = static_cast<float>(static_cast<int>(InterfaceScaleX() * 40.0f));
  const float left = p.x + inset, right = p.x + p.width - inset;
  const float w = static_cast<float>(font->GetStringWidth(edit->Buffer));
  float tx = left;
  // Centred is tested before right, so it wins when both flags are set. With left 352, right 460
  // and a text 50 wide, centred starts at 381, right at 410, and neither flag at 352.
  if (edit->Flags & MENU_ITEM_CENTRED)
    tx = left + (right - left - w) / 2.0f;
  else if (edit->Flags & MENU_ITEM_RIGHT)
    tx = right - w;
  // The text has the highlight colour whether selected or not; the cursor is what marks the
  // selected entry.
  DrawIn(font, edit->Buffer, static_cast<int>(tx), TextBaseline(font, p), screen->Menu->HighlightColour,
         p.highlighted ? edit->Cursor : -1);
}

// The menu size and flags passed in are ignored, since Begin reads the size from the screen's own
// menu.
void ButtonItemCallback(std::uint16_t id, int x, int y, int, int, std::uint16_t, void* owner) {
  DrawButtonItem(Screen(owner), id, x, y);
}
void SliderItemCallback(std::uint16_t id, int x, int y, int, int, std::uint16_t, void* owner) {
  DrawSliderItem(Screen(owner), id, x, y);
}
void ChoiceItemCallback(std::uint16_t id, int x, int y, int, int, std::uint16_t, void* owner) {
  DrawChoiceItem(Screen(owner), id, x, y);
}
void EditItemCallback(std::uint16_t id, int x, int y, int, int, std::uint16_t, void* owner) {
  DrawEditItem(Screen(owner), id, x, y);
}
