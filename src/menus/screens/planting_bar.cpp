// The setting bar of a charge at the foot of the player's view.
#include "menus/screens/planting_bar.h"

#include <algorithm>

#include "control/players/local_player.h"
#include "render/2d/draw_quad_2d.h"
#include "render/device/render.h"
#include "units/soldier/grunt.h"

namespace {

constexpr float kBarWidthShare = 0.25f;   // of the view's width
constexpr float kBarHeightShare = 0.02f;  // of the view's height
constexpr float kBarTopShare = 0.9f;      // of the view's height, from its top

struct PlantingBarBox {
  int x = 0, y = 0, width = 0, height = 0;
  int fillWidth = 0;
};

PlantingBarBox PlacePlantingBar(int viewX, int viewY, int viewWidth, int viewHeight, float progress) {
  PlantingBarBox box;
  box.width = static_cast<int>(static_cast<float>(viewWidth) * kBarWidthShare);
  box.height = static_cast<int>(static_cast<float>(viewHeight) * kBarHeightShare);
  box.x = viewX + (viewWidth - box.width) / 2;
  box.y = viewY + static_cast<int>(static_cast<float>(viewHeight) * kBarTopShare);
  const float left = 1.0f - std::clamp(progress, 0.0f, 1.0f);
  box.fillWidth = std::max(0, static_cast<int>(static_cast<float>(box.width) * left) - 2);
  return box;
}

}  // namespace

void DrawPlantingBar(const CLocalPlayer* player, CHLOGrunt* s) {
  if (player == nullptr || s == nullptr || g_Render == nullptr || !s->IsSettingCharge()) return;
  const D3DVIEWPORT8* view = g_Render->GetViewportRecord(static_cast<DWORD>(player->hudSlot));
  if (view == nullptr || view->Width == 0 || view->Height == 0) return;
  const PlantingBarBox bar = PlacePlantingBar(static_cast<int>(view->X), static_cast<int>(view->Y),
                                              static_cast<int>(view->Width), static_cast<int>(view->Height),
                                              s->GetPlantingProgress());
  // The fill inside the frame's one-pixel edge.
  DrawQuad2D(bar.x + 1, bar.y + 1, bar.fillWidth, bar.height - 2, 255, 255, 0, 255, 1, 0);
  DrawQuad2D(bar.x, bar.y, bar.width, bar.height, 255, 255, 255, 255, 0, 0);
}
