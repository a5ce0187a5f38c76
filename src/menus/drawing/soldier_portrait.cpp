/*
 * Draws a soldier's face and level for the menus. A face texture takes precedence over the
 * portrait cell, and a soldier with neither draws nothing.
 */
#include "menus/drawing/soldier_portrait.h"

#include <cstdio>

#include "render/2d/draw_quad_2d.h"
#include "menus/screens/screen_size.h"
#include "menus/widgets/menu.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "shell/program/game_objects.h"

void DrawSoldierPortrait(const SoldierLook& soldier, int x, int y, int alpha) {
  const int px = x + RefX(5), py = y + RefY(5);
  if (soldier.faceTexture != nullptr) {
    const std::uint32_t colour = (static_cast<std::uint32_t>(alpha & 0xFF) << 24) | 0xFFFFFFu;
    // Shows the top-left 0.625 of the texture each way, which is 40 texels of a 64-texel side.
    DrawTexturedQuad2D(px, py, static_cast<int>(40.0f * InterfaceScaleX()), static_cast<int>(40.0f * InterfaceScaleY()),
                       colour, soldier.faceTexture, 0.0f, 0.0f, 0.625f, 0.625f);
    return;
  }
  // The cell takes the sprite set's current colour; the alpha argument applies to the texture
  // only.
  if (g_InterfaceSprites != nullptr && soldier.portraitCell >= 0) g_InterfaceSprites->Draw(soldier.portraitCell, px, py);
}

void DrawSoldierLevel(const CMenu* menu, const SoldierLook& soldier, int x, int y) {
  if (menu == nullptr || menu->Font == nullptr || menu->Font->Sprites == nullptr) return;
  char text[16];
  // The remainder keeps the level to one digit: 12 shows (2).
  std::snprintf(text, sizeof text, "(%d)", soldier.experienceLevel % 10);
  CSpriteRender* glyphs = menu->Font->Sprites;
  const std::uint32_t colour = glyphs->Colour, drawColour = glyphs->DrawColour;
  menu->Font->SetColour(0xFFFFFFFF);
  menu->Font->DrawString(text, x, y, 0);
  glyphs->Colour = colour;
  glyphs->DrawColour = drawColour;
}
