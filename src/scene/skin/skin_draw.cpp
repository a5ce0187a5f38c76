// Drawing a skin: the fixed-function path, the per-pixel (dot-3) path with
// its light-slot table, and the tangent frames that path needs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "foundation/memory/memory_manager.h"
#include "render/device/pixel_shader.h"
#include "render/device/render.h"
#include "render/device/vertex_shader.h"
#include "render/textures/material_list.h"
#include "render/textures/texture.h"
#include "scene/light_table.h"
#include "scene/mesh/dot3_constants.h"
#include "scene/mesh/light_colour_override.h"
#include "scene/skin/skin.h"

namespace {

// Shared by all skins: Draw hands it to DrawShaded, and it holds until the next SetSkinLightSet.
SkinLightSet g_LightSet;

// c -> shader row offset and the slots of the first and second other light.
constexpr SkinLightRow kLightRows[16] = {
    {0, -1, -1}, {1, 1, -1}, {3, 1, -1}, {2, 1, -1}, {1, -1, 1}, {4, 1, 2}, {6, 2, 1}, {5, 2, 1},
    {3, -1, 1},  {6, 1, 2},  {9, 1, 2},  {8, 1, 2},  {2, -1, 1}, {5, 1, 2}, {8, 2, 1}, {9, 1, 2},
};

// Two-bit code of a light type: directional 1, point 2, spot 3, others 0.
int TypeBits(D3DLIGHTTYPE type) {
  // Each code fits two bits, so the codes of two lights together form an index from 0 to 15 into
  // kLightRows.
  switch (type) {
    case D3DLIGHT_DIRECTIONAL:
      return 1;
    case D3DLIGHT_POINT:
      return 2;
    case D3DLIGHT_SPOT:
      return 3;
  }
  return 0;
}

// Shader offset of the main light's type: directional 1, point 11, spot 21, others 0.
int MainOffset(D3DLIGHTTYPE type) {
  switch (type) {
    case D3DLIGHT_DIRECTIONAL:
      return 1;
    case D3DLIGHT_POINT:
      return 11;
    case D3DLIGHT_SPOT:
      return 21;
  }
  return 0;
}

// A null renderer counts as no support, so callers need no check of their own before this one.
bool DeviceHasPerPixel(const CRender* render) {
  return render != nullptr && render->SupportsVertexShader(1, 0, 12) && render->SupportsPixelShader(1, 0);
}

// A null texture clears the stage, so the texture of an earlier draw cannot show through. A
// negative palette number means there is no palette to select.
void SetStageTexture(CRender* render, DWORD stage, CTexture* texture) {
  if (texture == nullptr) {
    render->ClearTexture(stage);
    return;
  }
  if (texture->Palette >= 0) render->SetTexturePalette(static_cast<DWORD>(texture->Palette));
  render->SetTexture(stage, texture->DeviceTexture);
}

}  // namespace

void SetSkinLightSet(const SkinLightSet& set) { g_LightSet = set; }
const SkinLightSet& GetSkinLightSet() { return g_LightSet; }

// The mask keeps the index inside the 16 rows: 17 reads row 1.
const SkinLightRow& SkinLightSlotRow(int c) { return kLightRows[c & 15]; }

// Picks the main light by weighted brightness, then encodes the types of up to two others to find
// their shader slots. The set's list ends at 255 or after three entries; entries past lightCount
// or with a null light are skipped. With no usable light the choice keeps its defaults, so callers
// must check MainLight before using it.
SkinShaderChoice ChooseSkinShader(const SkinLightSet& set, const D3DLIGHT8* const* lights, int lightCount) {
  SkinShaderChoice choice;
  int entries[3];
  float brightness[3];
  int count = 0;
  for (int i = 0; i < 3 && set.Lights[i] != 255; ++i) {
    const int index = set.Lights[i];
    if (index >= lightCount || lights[index] == nullptr) continue;
    const D3DCOLORVALUE& d = lights[index]->Diffuse;
    entries[count] = index;
    // Mean of the three channels times the entry's weight: diffuse (0.9, 0.6, 0.3) with weight 0.5
    // gives 0.3.
    brightness[count] = (d.r + d.g + d.b) / 3.0f * set.Weights[i];
    ++count;
  }
  if (count == 0) return choice;
  int main = 0;
  // The comparison is strict, so of equally bright lights the earlier entry stays main.
  for (int i = 1; i < count; ++i)
    if (brightness[i] > brightness[main]) main = i;
  choice.MainLight = entries[main];
  if (count > 1) {
    float second = -1.0f;
    for (int i = 0; i < count; ++i)
      if (i != main && brightness[i] > second) second = brightness[i];
    // r = strongest / second strongest; two dark lights (0 / 0) count as one.
    if (second > 0.0f) {
      const float r = brightness[main] / second;
      // Rises from 0 for equal lights towards 1 as the main one outshines the other: r = 1 gives
      // sin 0 = 0, r = 2 gives sin(pi / 4), about 0.71. When the second light is dark, the default
      // dominance stays.
      choice.Dominance = std::sin((1.0f - 1.0f / r) * std::numbers::pi_v<float> / 2.0f);
    }
  }
  // The other lights, from the last list entry towards the first, two bits each from the lowest up.
  int c = 0, shift = 0, other = 0;
  // With entry 0 main, entry 1 a point light and entry 2 a spot, the spot is taken first: c = 3,
  // then 3 + (2 << 2) = 11. Row 11 is {8, 1, 2}, so the spot goes to slot 1 and the point light to
  // slot 2. A light of another type adds 0 but still uses up its two bits, and its slot in the row
  // is -1.
  for (int i = count - 1; i >= 0; --i) {
    if (i == main) continue;
    c |= TypeBits(lights[entries[i]]->Type) << shift;
    shift += 2;
    choice.OtherLights[other++] = entries[i];
  }
  // At most two other lights of two bits each keep c within the table, so no mask is needed.
  const SkinLightRow& row = kLightRows[c];
  choice.Row = c;
  choice.Slots[0] = row.FirstSlot;
  choice.Slots[1] = row.SecondSlot;
  // A directional main light with row 11 gives 8 + 1 = 9.
  choice.ShaderOffset = row.Offset + MainOffset(lights[choice.MainLight]->Type);
  return choice;
}

void CSkin::SetEnvironmentMap(int enable, CTexture* texture, float strength) {
  ReflectionOn = enable;
  ReflectTexture = texture;
  ReflectStrength = strength;
}

// Computes tangent frames from the vertices in the current buffer, so the skin must already be in
// the pose the frames are meant for. Returns 1 on success. A skin that already has its frames
// (ShaderForm not 0) gets 0 and is left unchanged, as is one without device buffers.
int CSkin::BuildTangentSpace(CTexture* bumpTexture) {
  CRender* render = SkinRender();
  if (!DeviceHasPerPixel(render) || ShaderForm != 0 || !m_Device || Data.VertexCount == 0) return 0;
  RenderVertex* vertices = LockCurrent();
  if (vertices == nullptr) return 0;
  TangentFrame* frames = BuildTangentFrames(vertices, Data.VertexCount, Data.ListIndices.data(),
                                            Data.ListIndexCount, false, nullptr);
  // Unlocked before the result is checked, so the early return below cannot leave the buffer
  // locked.
  UnlockCurrent();
  if (frames == nullptr) return 0;
  // The array from BuildTangentFrames is this method's to delete, so the frames are copied out
  // first.
  m_Tangents.assign(frames, frames + Data.VertexCount);
  MEM_DELETE_ARRAY frames;
  // Each tangent buffer gets the same frames, because DrawShaded pairs it by m_Current with a
  // vertex buffer. If one cannot be made or locked, all are given up and ShaderForm stays 0, which
  // keeps Draw on the fixed-function path.
  for (IDirect3DVertexBuffer8*& buffer : m_TangentBuffers) {
    buffer = render->CreateVertexBuffer(static_cast<DWORD>(Data.VertexCount), 0, sizeof(TangentFrame));
    void* p = buffer != nullptr ? LockVertexBuffer(buffer) : nullptr;
    if (p == nullptr) {
      for (IDirect3DVertexBuffer8*& b : m_TangentBuffers) ReleaseVertexBuffer(&b);
      m_Tangents.clear();
      return 0;
    }
    std::memcpy(p, m_Tangents.data(), m_Tangents.size() * sizeof(TangentFrame));
    UnlockVertexBuffer(buffer);
  }
  BumpTexture = bumpTexture;
  // Set last: a value other than 0 tells Draw that the tangent buffers exist.
  ShaderForm = 1;
  return 1;
}

// Tries the per-pixel path first and falls through to the fixed-function one when DrawShaded
// returns false.
void CSkin::Draw(CTexture* textureOverride, int blendMode) {
  CRender* render = SkinRender();
  if (render == nullptr || Data.VertexCount == 0 || !render->IsDeviceCreated()) return;
  if (ShaderForm != 0 && GetSkinHardwareSwitch() && DeviceHasPerPixel(render) && g_VertexShaders != nullptr &&
      DrawShaded(textureOverride, g_LightSet))
    return;
  // A strip of n indices holds n - 2 triangles (10 give 8), a list n / 3 (12 give 4). Strips under
  // 3 indices are caught first because the subtraction would wrap to a huge unsigned count.
  const DWORD triangles = StripFlag == 1 ? (Data.StripIndexCount >= 3 ? static_cast<DWORD>(Data.StripIndexCount - 2) : 0)
                                         : static_cast<DWORD>(Data.ListIndexCount / 3);
  if (triangles == 0) return;
  render->SetZWrite(1);
  render->SetBlendMode(blendMode);
  render->SetLighting(1);
  const bool specular = Data.Material != nullptr && Data.Material->Power > 0.0f;
  render->SetSpecular(specular ? 1 : 0);
  ApplyMeshMaterial(render, Data.Material != nullptr ? Data.Material->DeviceMaterial : nullptr);
  SetStageTexture(render, 0, textureOverride != nullptr ? textureOverride : Data.Texture);
  render->SetVertexFormat(kSkinVertexFormat);
  const DWORD vertices = static_cast<DWORD>(Data.VertexCount);
  // Device buffers are bound and drawn by index; otherwise vertices and indices are passed
  // straight from the skin's own memory.
  if (m_Device) {
    render->SetStreamSource(m_VertexBuffers[m_Current], kSkinVertexStride);
    render->SetIndices(m_DrawIndices);
    if (StripFlag == 1)
      render->DrawIndexedStrip(triangles, vertices);
    else
      render->DrawIndexedList(triangles, vertices);
  } else {
    const RenderVertex* v = m_Memory[m_Current].data();
    if (StripFlag == 1)
      render->DrawIndexedStripUP(triangles, vertices, v, Data.StripIndices.data(), kSkinVertexStride);
    else
      render->DrawIndexedListUP(triangles, vertices, v, Data.ListIndices.data(), kSkinVertexStride);
  }
  // Specular is switched off again so that later draws do not inherit it.
  if (specular) render->SetSpecular(0);
}

// The per-pixel path's constants are the dot-3 shaders' (dot3_constants.h):
// the main light in slot 0 with its dominance as its colour's w, the other
// lights in the slots the light table's row gives them.
bool CSkin::DrawShaded(CTexture* textureOverride, const SkinLightSet& set) {
  // True here means there is nothing to draw, which keeps Draw from trying the fixed-function
  // path; false asks for that path.
  CRender* render = SkinRender();
  if (render == nullptr || !m_Device || Data.VertexCount == 0) return true;
  if (g_VertexShaders == nullptr) return false;
  // Slots past lightCount stay null, and ChooseSkinShader skips them.
  const D3DLIGHT8* lights[256] = {};
  const int lightCount = CLightTable::Lights != nullptr ? std::min(CLightTable::Count, 256) : 0;
  for (int i = 0; i < lightCount; ++i) lights[i] = &CLightTable::Lights[i].Light;
  const SkinShaderChoice choice = ChooseSkinShader(set, lights, lightCount);
  CVertexShader* shader = g_VertexShaders->GetDot3Variant(choice.ShaderOffset);
  if (shader == nullptr) return false;

  // Render states change only once a shader has been found, so a false return leaves them as the
  // fixed-function path expects.
  render->SetAlphaTest(0, 16);
  render->SetBlendMode(1);
  render->SetSpecular(1);
  if (Data.Material != nullptr && Data.Material->DeviceMaterial != nullptr)
    render->SetMaterial(Data.Material->DeviceMaterial);
  render->SetMipmapping(1);
  render->SetBilinearFilter(1);
  SetStageTexture(render, 0, textureOverride != nullptr ? textureOverride : Data.Texture);
  SetStageTexture(render, 1, BumpTexture);
  SetStageTexture(render, 2, set.LightTexture);
  render->SetStageClampU(0, 0);
  render->SetStageClampV(0, 0);
  render->SetStageClampU(1, 0);
  render->SetStageClampV(1, 0);
  // The light texture is clamped so that coordinates at its border do not wrap to the opposite
  // side; the surface and bump textures may repeat.
  render->SetStageClampU(2, 1);
  render->SetStageClampV(2, 1);

  shader->Apply();
  SetDot3BaseConstants(shader, render);
  // MainLight is negative when no light was usable, and indexing the table with it would read
  // before its start.
  if (choice.MainLight >= 0) {
    const D3DLIGHT8& main = *lights[choice.MainLight];
    SetDot3LightConstants(shader, render, 0, main, choice.Dominance);
    const float colour[4] = {main.Diffuse.r, main.Diffuse.g, main.Diffuse.b, choice.Dominance};
    if (g_PixelShaders != nullptr && g_PixelShaders->GetShader(0) != nullptr)
      g_PixelShaders->GetShader(0)->SetConstant(0, colour, 1);
  }
  for (int k = 0; k < 2; ++k) {
    // A missing light or a slot of -1 sets no constants.
    if (choice.OtherLights[k] < 0 || choice.Slots[k] < 0) continue;
    SetDot3LightConstants(shader, render, choice.Slots[k], *lights[choice.OtherLights[k]], 1.0f);
  }
  // Both streams use m_Current, so positions and tangent frames come from the matching pair of
  // buffers.
  shader->SetStreamSource(0, m_VertexBuffers[m_Current], kSkinVertexStride);
  shader->SetStreamSource(1, m_TangentBuffers[m_Current], sizeof(TangentFrame));
  if (g_PixelShaders != nullptr && g_PixelShaders->GetShader(0) != nullptr) g_PixelShaders->GetShader(0)->Apply();
  render->SetIndices(m_DrawIndices);
  const DWORD vertices = static_cast<DWORD>(Data.VertexCount);
  if (StripFlag == 1) {
    if (Data.StripIndexCount >= 3) render->DrawIndexedStrip(static_cast<DWORD>(Data.StripIndexCount - 2), vertices);
  } else if (Data.ListIndexCount >= 3) {
    render->DrawIndexedList(static_cast<DWORD>(Data.ListIndexCount / 3), vertices);
  }
  // The pixel shader and the two extra stages are undone here, or the next fixed-function draw
  // would still use them.
  if (g_PixelShaders != nullptr && g_PixelShaders->GetShader(0) != nullptr) g_PixelShaders->GetShader(0)->Remove();
  render->ClearTexture(1);
  render->ClearTexture(2);
  render->SetSpecular(0);
  return true;
}
