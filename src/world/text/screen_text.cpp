/*
 * Collects texts in a fixed array through ScreenTextAdd and uses them up in ScreenTextDraw, which
 * empties the array, so a text has to be added again for each frame it should show. Positions stay
 * fractions until drawing, when the size of the viewport turns them into pixels. Drawing changes
 * the colour and scale of the font's sprite renderer for each entry, so the values are saved
 * before the loop and written back after it.
 */
#include "world/text/screen_text.h"

#include <cstdio>

#include "render/2d/draw_quad_2d.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "world/text/text_screen.h"

namespace {

// The box reaches this far beyond the text, left, right and below (pixels).
constexpr int kBoxMargin = 5;

}  // namespace

// A capacity of zero or less leaves the array null; ScreenTextAdd then finds 0 >= 0 and refuses
// each text before it indexes the array.
CScreenText::CScreenText(int capacity) : capacity_(capacity > 0 ? capacity : 0) {
  entries_ = capacity_ > 0 ? new ScreenTextEntry[static_cast<std::size_t>(capacity_)] : nullptr;
}

CScreenText::~CScreenText() { delete[] entries_; }

bool CScreenText::ScreenTextAdd(const char* text, float x, float y, int alignment, float scale, std::uint32_t colour,
                                int style, std::uint32_t boxColour) {
  if (text == nullptr || count_ >= capacity_) return false;
  ScreenTextEntry& e = entries_[count_++];
  std::snprintf(e.Text, sizeof e.Text, "%s", text);
  e.X = x;
  e.Y = y;
  e.Alignment = alignment;
  e.Scale = scale;
  e.Colour = colour;
  e.Style = style;
  // 0x80102030 splits into alpha 128, red 16, green 32 and blue 48.
  e.BoxAlpha = static_cast<std::uint8_t>(boxColour >> 24);
  e.BoxRed = static_cast<std::uint8_t>(boxColour >> 16);
  e.BoxGreen = static_cast<std::uint8_t>(boxColour >> 8);
  e.BoxBlue = static_cast<std::uint8_t>(boxColour);
  return true;
}

void CScreenText::ScreenTextDraw() {
  CSpriteRender* sprites = font_ != nullptr ? font_->Sprites : nullptr;
  if (sprites == nullptr) {
    // Emptied even though nothing is drawn; otherwise the list would fill up and refuse later
    // texts.
    count_ = 0;
    return;
  }
  // The font's state, put back afterwards.
  const std::uint32_t colour = sprites->Colour, drawColour = sprites->DrawColour;
  const float xScale = sprites->XScale, yScale = sprites->YScale;
  const std::uint32_t scaleMode = sprites->ScaleMode;
  // The screen of the device the font draws through.
  const TextScreenSize screen = GetTextScreenSize(CSpriteRender::s_Render);
  for (int i = 0; i < count_; ++i) {
    const ScreenTextEntry& e = entries_[i];
    font_->SetColour(e.Colour);
    sprites->SetScale(e.Scale);
    const int width = font_->GetStringWidth(e.Text), height = font_->GetStringHeight(e.Text);
    int x = static_cast<int>(static_cast<float>(screen.Width) * e.X);
    int y = static_cast<int>(static_cast<float>(screen.Height) * e.Y);
    // Centring replaces one coordinate and the other keeps its fraction: a text 200 wide on a
    // screen of 800 starts at x 300.
    if (e.Alignment == SCREENTEXT_CENTRED_ACROSS) x = (screen.Width - width) / 2;
    if (e.Alignment == SCREENTEXT_CENTRED_DOWN) y = (screen.Height - height) / 2;
    // The text stands on its baseline: the box rises the text's height above it.
    if (e.BoxAlpha != 0)
      DrawQuad2D(x - kBoxMargin, y - height, width + 2 * kBoxMargin, height + kBoxMargin, e.BoxRed, e.BoxGreen,
                 e.BoxBlue, e.BoxAlpha, 1, 0);
    font_->DrawString(e.Text, x, y, e.Style);
  }
  sprites->Colour = colour;
  sprites->DrawColour = drawColour;
  sprites->XScale = xScale;
  sprites->YScale = yScale;
  sprites->ScaleMode = scaleMode;
  count_ = 0;
}

CScreenText* g_ScreenText = nullptr;
