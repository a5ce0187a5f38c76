// The render-state cache and everything set through it: typed setters, stage
// textures, filters, addressing, material, palettes, fog, blend modes and the
// default states.
#include <cstring>

#include "render/device/render.h"

// Returns the value held before, so a caller can put it back; a state beyond the cache returns the
// value just passed. With quads held, the cache runs ahead of the device. If a state is 5 on the
// device and is set to 2, 5 is noted; setting it back to 5 makes HeldStatesChanged find no
// difference, and the next quad can still join.
DWORD CRender::SetRenderStateCached(D3DRENDERSTATETYPE state, DWORD value) {
  const auto index = static_cast<std::uint32_t>(state);
  if (index >= static_cast<std::uint32_t>(kRenderStateCount)) {
    // No cache word for this state: it always goes to the device.
    if (m_Device != nullptr) m_Device->SetRenderState(state, value);
    return value;
  }
  const DWORD old = m_RenderStates[index];
  if (old == value) return value;
  if (QuadsHeld()) {
    // Noted with the device's value; sent when the held quads go out.
    if (!m_StateHeld[index]) {
      // The flag lets a state enter the list only once per hold, so a second change cannot
      // overwrite the noted device value with one the device never had.
      m_StateHeld[index] = 1;
      m_DeviceStates[index] = old;
      m_HeldStates[m_HeldStateCount++] = static_cast<std::uint16_t>(index);
    }
    m_RenderStates[index] = value;
    return old;
  }
  m_RenderStates[index] = value;
  if (m_Device != nullptr) m_Device->SetRenderState(state, value);
  return old;
}

// Gives the value last set, which the device may not have yet while quads are held. A state beyond
// the cache reads as 0, the same as a cached 0.
DWORD CRender::GetRenderStateCached(D3DRENDERSTATETYPE state) const {
  const auto index = static_cast<std::uint32_t>(state);
  return index < static_cast<std::uint32_t>(kRenderStateCount) ? m_RenderStates[index] : 0;
}

// Unlike the render states, a value equal to the cached one is still sent when no quads are held.
// A stage or type beyond the cache goes straight to the device.
void CRender::SetTextureStage(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  const auto index = static_cast<std::uint32_t>(type);
  if (stage < static_cast<DWORD>(kTextureStages) && index < static_cast<std::uint32_t>(kStageStateTypes)) {
    const DWORD bit = 1u << index;
    if (QuadsHeld()) {
      // Held only when the device's value is known (it was sent from here).
      if (m_StageKnown[stage] & bit) {
        if (!(m_StageHeld[stage] & bit)) {
          m_StageHeld[stage] |= bit;
          m_DeviceStageStates[stage][index] = m_StageStates[stage][index];
        }
        m_StageStates[stage][index] = value;
        return;
      }
      // Without a known device value there is nothing to compare with later, so the quads go out
      // first. The flush leaves none held, and the new value is then cached, marked known and sent
      // below.
      FlushScreenQuads();
    }
    m_StageStates[stage][index] = value;
    m_StageKnown[stage] |= bit;
  }
  if (m_Device != nullptr) m_Device->SetTextureStageState(stage, type, value);
}

// Wireframe needs both a zero argument and DFF_WIREFRAME; without that flag, 0 still gives solid.
// The result is the previous D3DFILL value, not a switch.
DWORD CRender::SetSolidFill(DWORD solid) {
  const DWORD mode = (solid != 0 || !(m_FeatureFlags & DFF_WIREFRAME)) ? D3DFILL_SOLID : D3DFILL_WIREFRAME;
  return SetRenderStateCached(D3DRS_FILLMODE, mode);
}

bool CRender::IsSolidFill() const { return GetRenderStateCached(D3DRS_FILLMODE) == D3DFILL_SOLID; }

// Without the greater-or-equal capability nothing changes, m_AlphaTestSwitch included. With the
// test on and a reference of 8, pixels of alpha 8 and above are drawn.
void CRender::SetAlphaTest(DWORD on, DWORD reference) {
  if (!(m_Caps.AlphaCmpCaps & D3DPCMPCAPS_GREATEREQUAL)) return;
  SetRenderStateCached(D3DRS_ALPHAREF, reference);
  SetRenderStateCached(D3DRS_ALPHATESTENABLE, on);
  SetRenderStateCached(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  m_AlphaTestSwitch = on;
}

// The filters are touched only when the switch changes, so the switch must agree with the stage
// states; SetDefaultStates presets it to force the write. The old switch is returned for
// restoring.
DWORD CRender::SetMipmapping(DWORD on) {
  const DWORD old = m_MipmappingSwitch;
  if (on != old) {
    const DWORD filter = on ? D3DTEXF_LINEAR : D3DTEXF_NONE;
    SetTextureStage(0, D3DTSS_MIPFILTER, filter);
    SetTextureStage(1, D3DTSS_MIPFILTER, filter);
    m_MipmappingSwitch = on;
  }
  return old;
}

DWORD CRender::SetBilinearFilter(DWORD on) {
  const DWORD old = m_BilinearSwitch;
  if (on != old) {
    const DWORD filter = on ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    for (DWORD stage = 0; stage < 2; ++stage) {
      SetTextureStage(stage, D3DTSS_MINFILTER, filter);
      SetTextureStage(stage, D3DTSS_MAGFILTER, filter);
    }
    m_BilinearSwitch = on;
  }
  return old;
}

DWORD CRender::SetNoOpState(DWORD) { return 1; }

// Sets stages 0 and 1 alike: 0 wraps, 1 clamps, and a larger mode is ignored.
void CRender::SetTextureClampU(DWORD mode) {
  if (mode > 1) return;
  const DWORD address = mode == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
  SetTextureStage(0, D3DTSS_ADDRESSU, address);
  SetTextureStage(1, D3DTSS_ADDRESSU, address);
}

void CRender::SetTextureClampV(DWORD mode) {
  if (mode > 1) return;
  const DWORD address = mode == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
  SetTextureStage(0, D3DTSS_ADDRESSV, address);
  SetTextureStage(1, D3DTSS_ADDRESSV, address);
}

// Sets one stage only. The result is not the earlier mode: 0 and 1 come back as given, while a
// larger value sets nothing and comes back one less, so 3 gives 2.
DWORD CRender::SetStageClampU(DWORD stage, DWORD clamp) {
  if (clamp > 1) return clamp - 1;
  SetTextureStage(stage, D3DTSS_ADDRESSU, clamp == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
  return clamp;
}

DWORD CRender::SetStageClampV(DWORD stage, DWORD clamp) {
  if (clamp > 1) return clamp - 1;
  SetTextureStage(stage, D3DTSS_ADDRESSV, clamp == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
  return clamp;
}

void CRender::SetTexturing(DWORD on) {
  // The texture must be taken off before the switch is cleared, because SetTexture returns at once
  // while texturing is off. Only stage 0 is emptied.
  if (!on && m_TexturingOn) SetTexture(0, nullptr);
  m_TexturingOn = on;
}

void CRender::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (!m_TexturingOn || stage >= static_cast<DWORD>(kTextureStages)) return;
  if (m_StageTextures[stage] == texture) return;
  if (QuadsHeld()) {
    // Stage 0 is noted like the others, but HeldStatesChanged skips it: ChooseQuadBatch reads the
    // new texture from m_StageTextures and picks or starts a batch for it.
    if (!(m_HeldTextureMask & (1u << stage))) {
      m_HeldTextureMask |= 1u << stage;
      m_DeviceTextures[stage] = m_StageTextures[stage];
    }
  } else if (m_Device != nullptr) {
    m_Device->SetTexture(stage, texture);
  }
  m_StageTextures[stage] = texture;
}

void CRender::ClearTexture(DWORD stage) {
  if (m_TexturingOn) SetTexture(stage, m_SpareTexture);
}

// Only stores the colour; nothing is sent to the device here.
DWORD CRender::SetClearColour(DWORD colour) {
  const DWORD old = m_ClearColour;
  m_ClearColour = colour;
  return old;
}

void CRender::SetMaterial(const D3DMATERIAL8* material) {
  if (m_Device != nullptr && material != nullptr) m_Device->SetMaterial(material);
}

void CRender::ApplyDefaultMaterial() { SetMaterial(m_DefaultMaterial); }

// Expects 256 entries and overwrites peFlags in the caller's array. The number returned is the
// count before this palette, and it is used up even without a device.
DWORD CRender::AddPalette(PALETTEENTRY* entries) {
  for (int i = 0; i < 256; ++i) entries[i].peFlags = 0xFF;  // the alpha byte
  const DWORD number = m_PaletteCount;
  if (m_Device != nullptr) m_Device->SetPaletteEntries(number, entries);
  ++m_PaletteCount;
  return number;
}

void CRender::SetTexturePalette(DWORD n) {
  if (QuadsHeld()) {
    // Only the first change in a hold notes the device's palette; later ones just replace
    // m_Palette.
    if (!m_PaletteHeld) {
      m_PaletteHeld = 1;
      m_DevicePalette = m_Palette;
    }
  } else if (m_Device != nullptr) {
    m_Device->SetCurrentTexturePalette(n);
  }
  m_Palette = n;
}

// --- Fog ---------------------------------------------------------------------------

namespace {
// The fog distance and density states take a float's bit pattern in a DWORD. 1.0f must go as
// 0x3F800000; a plain conversion would send 1.
DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof(d));
  return d;
}
}  // namespace

// Software fog is f = 1 - (d - r) x scale with r = start / end and scale = 1 / (1 - r),
// d being distance / end.  An end of 0 or a start equal to the end has no ramp:
// r is then 0 and the scale 0 (no fog), never an infinity.
void CRender::SetFogFactors() {
  // With start 100 and end 400, r is 0.25 and the scale 1 / 0.75 = 1.333. At distance 250, d is
  // 0.625 and f = 1 - 0.375 x 1.333 = 0.5.
  m_FogStartRatio = m_FogEnd != 0.0f ? m_FogStart / m_FogEnd : 0.0f;
  const float span = 1.0f - m_FogStartRatio;
  m_FogScale = span != 0.0f ? 1.0f / span : 0.0f;
}

void CRender::SetFog(DWORD colour, float start, float end, float density) {
  m_FogColour = colour;
  m_FogStart = start;
  m_FogEnd = end;
  m_FogDensity = density;
  // Table fog wins when both flags are set. With neither, only the stored values and the software
  // factors change.
  if (m_FeatureFlags & DFF_TABLE_FOG) {
    SetRenderStateCached(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    SetRenderStateCached(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    SetRenderStateCached(D3DRS_RANGEFOGENABLE, 0);
    SetRenderStateCached(D3DRS_FOGCOLOR, colour);
    SetRenderStateCached(D3DRS_FOGSTART, FloatBits(start));
    SetRenderStateCached(D3DRS_FOGEND, FloatBits(end));
    SetRenderStateCached(D3DRS_FOGDENSITY, FloatBits(density));
  } else if (m_FeatureFlags & DFF_VERTEX_FOG) {
    SetRenderStateCached(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    SetRenderStateCached(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    // These two writes decide the outcome: linear vertex fog with table fog off.
    SetRenderStateCached(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    SetRenderStateCached(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    SetRenderStateCached(D3DRS_RANGEFOGENABLE, 0);
    SetRenderStateCached(D3DRS_FOGCOLOR, colour);
    SetRenderStateCached(D3DRS_FOGSTART, FloatBits(start));
    SetRenderStateCached(D3DRS_FOGEND, FloatBits(end));
    SetRenderStateCached(D3DRS_FOGDENSITY, FloatBits(density));
  }
  SetFogFactors();
}

// The factors depend on start and end alone, so a new colour or density needs no SetFogFactors.
void CRender::SetFogColour(DWORD colour) {
  m_FogColour = colour;
  SetRenderStateCached(D3DRS_FOGCOLOR, colour);
}

void CRender::SetFogStart(float start) {
  m_FogStart = start;
  SetRenderStateCached(D3DRS_FOGSTART, FloatBits(start));
  // Must follow the store above, since the factors are worked out from the members.
  SetFogFactors();
}

void CRender::SetFogEnd(float end) {
  m_FogEnd = end;
  SetRenderStateCached(D3DRS_FOGEND, FloatBits(end));
  SetFogFactors();
}

void CRender::SetFogDensity(float density) {
  m_FogDensity = density;
  SetRenderStateCached(D3DRS_FOGDENSITY, FloatBits(density));
}

void CRender::GetFog(DWORD* colour, float* start, float* end, float* density) const {
  if (colour != nullptr) *colour = m_FogColour;
  if (start != nullptr) *start = m_FogStart;
  if (end != nullptr) *end = m_FogEnd;
  if (density != nullptr) *density = m_FogDensity;
}

// Updates the members and software factors without setting a render state, so the device's fog
// stays as it was until something such as ApplyLinearTableFog sends the values.
void CRender::SetFogValues(DWORD colour, float start, float end, float density) {
  m_FogColour = colour;
  m_FogStart = start;
  m_FogEnd = end;
  m_FogDensity = density;
  SetFogFactors();
}

// Sends the stored fog whatever the feature flags say, and also turns fog on, which SetFog does
// not do.
void CRender::ApplyLinearTableFog() {
  SetRenderStateCached(D3DRS_FOGENABLE, 1);
  SetRenderStateCached(D3DRS_FOGCOLOR, m_FogColour);
  SetRenderStateCached(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  SetRenderStateCached(D3DRS_FOGSTART, FloatBits(m_FogStart));
  SetRenderStateCached(D3DRS_FOGEND, FloatBits(m_FogEnd));
  SetRenderStateCached(D3DRS_FOGDENSITY, FloatBits(m_FogDensity));
}

// --- Default states ------------------------------------------------------------------

void CRender::SetDefaultStates() {
  SetTextureStage(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
  SetTextureStage(1, D3DTSS_TEXCOORDINDEX, 0);
  SetRenderStateCached(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  SetRenderStateCached(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  SetRenderStateCached(D3DRS_DITHERENABLE, 1);

  SetSolidFill(1);
  SetCullMode(D3DCULL_CCW);
  SetLighting(1);
  SetSpecular(0);
  m_AlphaTestSwitch = 1;
  SetAlphaTest(0, 0);
  // Presetting the switch to 0 makes the next call see a change. With the switch already at 1, it
  // would return without setting the filters; mipmapping below works the same way.
  m_BilinearSwitch = 0;
  SetBilinearFilter(1);
  m_MipmappingSwitch = 0;
  SetMipmapping(1);
  SetZEnable(1);
  SetZWrite(1);
  SetClipping(1);
  m_ClearColour = 0;
  SetClearColour(0xFF7F7F7F);
  SetAmbient(0xFF000000);
  SetFogEnable(0);
  SetBlendMode(2);

  SetRenderStateCached(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  SetRenderStateCached(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
  SetRenderStateCached(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
  SetRenderStateCached(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
  // Set after SetBlendMode, so these factors stand whatever it chose. Blending itself is left off,
  // with the usual alpha factors ready for whoever enables it.
  SetRenderStateCached(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  SetRenderStateCached(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  SetRenderStateCached(D3DRS_ALPHABLENDENABLE, 0);
  SetRenderStateCached(D3DRS_ALPHATESTENABLE, 0);

  SetTextureClampU(0);
  SetTextureClampV(0);

  // A disabled colour operation ends the stage cascade, so only stage 0 shapes the pixel until a
  // caller enables more.
  for (DWORD stage = 1; stage <= 2; ++stage) {
    SetTextureStage(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    SetTextureStage(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
}
