/*
 * Converts positions of 800-wide layouts to the current screen width and the interface sprites'
 * scale.
 */
#include "menus/screens/screen_size.h"

#include <algorithm>

#include "render/2d/sprite_render.h"
#include "shell/program/game_objects.h"

float InterfaceScaleX() { return g_InterfaceSprites != nullptr ? g_InterfaceSprites->XScale : 1.0f; }
float InterfaceScaleY() { return g_InterfaceSprites != nullptr ? g_InterfaceSprites->YScale : 1.0f; }

// At width 1600 and scale 1, 100 becomes 200; widths below 800 count as 800.
int RefX(float v) {
  return static_cast<int>(v * static_cast<float>(std::max(ScreenWidth(), 800)) / 800.0f * InterfaceScaleX());
}

int RefY(float v) {
  return static_cast<int>(v * static_cast<float>(std::max(ScreenWidth(), 800)) / 800.0f * InterfaceScaleY());
}
