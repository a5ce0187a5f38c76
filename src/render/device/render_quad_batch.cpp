// Screen quads held back and sent as one draw.  The 2D layers (sprites, text,
// flat and textured rectangles) draw one quad at a time and set their states
// around each one, mostly back to what they were; a draw call per quad costs
// the software renderer far more than the quad.  While quads are held, the
// states they are drawn with stay on the device: a state, stage texture,
// palette or vertex format set meanwhile is only noted, with the device's own
// value.  The next quad joins the held ones when every noted state is back to
// the device's value; otherwise the held quads go out first, then the noted
// states.  Everything else that reaches the device calls the device's
// before-use hook, which sends the held quads and states before it.
#include "render/device/render.h"

namespace {

// Held quads go out as a triangle list: the fan (0, 1, 2, 3) is the two
// triangles (0, 1, 2) and (0, 2, 3), the triangles the device draws for it.
constexpr int kFanAsTriangles[6] = {0, 1, 2, 0, 2, 3};

}  // namespace

void CRender::FlushBeforeDeviceUse(void* render) { static_cast<CRender*>(render)->FlushScreenQuads(); }

HRESULT CRender::DrawScreenQuad(const ScreenVertex quad[4]) {
  if (m_Device == nullptr) return D3DERR_INVALIDCALL;
  if (QuadsHeld() && (HeldStatesChanged() || m_QuadCount == static_cast<DWORD>(kHeldQuads))) FlushScreenQuads();
  if (!QuadsHeld() && m_VertexFormat != kFvfScreen) return DrawTriangleFan(2, quad, sizeof(ScreenVertex));
  const void* adjusted = nullptr;
  Adjust2DVertices(4, quad, sizeof(ScreenVertex), &adjusted);
  const auto* corners = static_cast<const ScreenVertex*>(adjusted);
  ScreenVertex* out = m_QuadVertices + static_cast<size_t>(m_QuadCount) * 6;
  for (int i = 0; i < 6; ++i) out[i] = corners[kFanAsTriangles[i]];
  ++m_QuadCount;
  return D3D_OK;
}

void CRender::FlushScreenQuads() {
  if (!QuadsHeld()) return;
  const DWORD quads = m_QuadCount;
  // The count goes first: the device calls below come back through the hook.
  m_QuadCount = 0;
  if (m_Device->TestCooperativeLevel() == D3D_OK) {
    if (quads == 1) {
      // One quad goes out as the fan it was drawn as.
      const ScreenVertex fan[4] = {m_QuadVertices[0], m_QuadVertices[1], m_QuadVertices[2], m_QuadVertices[5]};
      m_Device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(ScreenVertex));
    } else {
      m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2 * quads, m_QuadVertices, sizeof(ScreenVertex));
    }
  }
  SendHeldStates();
}

bool CRender::HeldStatesChanged() const {
  for (DWORD i = 0; i < m_HeldStateCount; ++i)
    if (m_RenderStates[m_HeldStates[i]] != m_DeviceStates[m_HeldStates[i]]) return true;
  for (DWORD stage = 0; stage < static_cast<DWORD>(kTextureStages); ++stage)
    if ((m_HeldTextureMask & (1u << stage)) && m_StageTextures[stage] != m_DeviceTextures[stage]) return true;
  if (m_FormatHeld && m_VertexFormat != m_DeviceVertexFormat) return true;
  return m_PaletteHeld && m_Palette != m_DevicePalette;
}

void CRender::SendHeldStates() {
  for (DWORD i = 0; i < m_HeldStateCount; ++i) {
    const std::uint16_t state = m_HeldStates[i];
    m_StateHeld[state] = 0;
    if (m_RenderStates[state] != m_DeviceStates[state])
      m_Device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), m_RenderStates[state]);
  }
  m_HeldStateCount = 0;
  for (DWORD stage = 0; stage < static_cast<DWORD>(kTextureStages); ++stage)
    if ((m_HeldTextureMask & (1u << stage)) && m_StageTextures[stage] != m_DeviceTextures[stage])
      m_Device->SetTexture(stage, m_StageTextures[stage]);
  m_HeldTextureMask = 0;
  if (m_FormatHeld && m_VertexFormat != m_DeviceVertexFormat) m_Device->SetVertexShader(m_VertexFormat);
  m_FormatHeld = 0;
  if (m_PaletteHeld && m_Palette != m_DevicePalette) m_Device->SetCurrentTexturePalette(m_Palette);
  m_PaletteHeld = 0;
}
