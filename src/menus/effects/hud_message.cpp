/*
 * Shows one timed message at a time, measured on the owner's game clock. Set copies the text and
 * records the start, Update switches the message off after its time, and Draw works out position
 * and fade from the elapsed time alone. A new Set replaces the current message and restarts the
 * slide.
 */
#include "menus/effects/hud_message.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/2d/draw_quad_2d.h"
#include "menus/screen_2d.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "shell/program/game_objects.h"

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr std::uint32_t kTextColour = 0xFFE5E5E5;
}  // namespace

void CHudMessage::Set(const char* text, std::uint32_t durationMs) {
  // A message of no duration is over at once.
  if (durationMs == 0) {
    // This also ends a message already on show.
    On = false;
    return;
  }
  std::strncpy(Text, text != nullptr ? text : "", sizeof Text - 1);
  // strncpy writes no terminator when the text fills the space it is given.
  Text[sizeof Text - 1] = '\0';
  Start = owner_->GameNow();
  Duration = durationMs;
  On = true;
}

void CHudMessage::Update() {
  if (On && owner_->GameNow() - Start > Duration) On = false;
}

int CHudMessage::BarBaseline(int viewTop, std::uint32_t elapsedMs) {
  const float a = std::min(static_cast<float>(elapsedMs) * 0.001f, 1.0f);
  // The baseline moves evenly by 96 pixels: for a view top of 0 it is at -20 at the start, 28
  // after 500 ms and 76 from 1000 ms on.
  return viewTop - static_cast<int>((2.0f * a - 1.0f) * -48.0f) + 28;
}

int CHudMessage::BarAlpha(float fraction) {
  return std::clamp(static_cast<int>(std::sin(fraction * kPi) * 255.0f), 0, 255);
}

void CHudMessage::Draw(int viewX, int viewTop, int viewWidth) const {
  if (!On || Duration == 0) return;
  const std::uint32_t e = owner_->GameNow() - Start;
  // Draw can't end the message itself, being const, so it skips an expired one that Update hasn't
  // switched off yet.
  if (e > Duration) return;
  const float f = static_cast<float>(e) / static_cast<float>(Duration);
  const int y = BarBaseline(viewTop, e);
  CFont* font = g_MainFont;
  const int fontHeight = font != nullptr ? font->GetLineHeight() : 16;
  // With a 16 pixel font the bar starts 15 above the baseline and is 18 high.
  const int top = y - static_cast<int>(0.8f * fontHeight) - 3;
  DrawQuad2D(viewX, top, viewWidth, y + 3 - top, 1, 1, 1, static_cast<std::uint8_t>(BarAlpha(f)), 1, 0);
  // The text shows only in the middle of the duration, between 1000 and 4000 ms of a 5000 ms
  // message, while the bar fades in and out around it.
  if (f <= 0.2f || f >= 0.8f || font == nullptr || font->Sprites == nullptr) return;
  CSpriteRender* glyphs = font->Sprites;
  const std::uint32_t colour = glyphs->Colour, drawColour = glyphs->DrawColour;
  glyphs->SetScale(80.0f);
  font->SetColour(kTextColour);
  const FontRect rect = {viewX + static_cast<int>(viewWidth * 0.075f), y - 6,
                         viewX + static_cast<int>(viewWidth * 0.925f), y + fontHeight + 3};
  font->DrawStringInRect(Text, &rect, 1, 1, 1);
  // The scale goes back to 100, not to a saved value as the colours do.
  glyphs->SetScale(100.0f);
  glyphs->Colour = colour;
  glyphs->DrawColour = drawColour;
}

void ShowHudMessageText(const char* text, std::uint32_t durationMs) {
  if (g_Screen2D != nullptr && text != nullptr) g_Screen2D->Message.Set(text, durationMs);
}
