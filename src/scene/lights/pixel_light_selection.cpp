/*
 * Asks the current light table for up to three of its active lights and publishes them twice, as a
 * pointer to one static selection and as a light set for the skins. Each call overwrites that
 * selection, so the active list must be filled first, and the pointer describes only the latest
 * object.
 */
#include "scene/lights/pixel_light_selection.h"

#include "render/device/render_utils.h"
#include "scene/lights/light_table.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/skin/skin.h"
#include "scene/transparent/depth_sort_items.h"

namespace {

PixelLightSelection g_Selection;

}  // namespace

void SelectPixelLights(const CVector3& centre, float radius) {
  const CLightTable* table = CLightTable::Current();
  SkinLightSet set;
  g_Selection = PixelLightSelection{};
  int count = 0;
  if (table != nullptr && CLightTable::ActiveCount > 0) {
    std::uint8_t strongest[3];
    float weights[3];
    table->GetStrongestLights(centre, radius, strongest, weights, nullptr);
    // The table keeps them weakest first.
    for (int k = 2; k >= 0; --k) {
      // Skipped entries leave no gap: ascending weights 0, 0.2, 0.7 put 0.7 in slot 0 and 0.2 in
      // slot 1.
      if (strongest[k] == kNoLight || weights[k] <= 0.0f) continue;
      g_Selection.Lights[count] = strongest[k];
      set.Lights[count] = strongest[k];
      set.Weights[count] = weights[k];
      ++count;
    }
  }
  g_PixelLightSelection = count > 0 ? &g_Selection : nullptr;
  // The skins' third stage is the renderer's gloss map.
  set.LightTexture = g_GlossMapState.Texture;
  SetSkinLightSet(set);
}

void ClearPixelLights() {
  g_PixelLightSelection = nullptr;
  SetSkinLightSet(SkinLightSet{});
}
