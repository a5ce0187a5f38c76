// Screen quads held back and sent as one draw.  The 2D layers (sprites, text,
// flat and textured rectangles) draw one quad at a time and set their states
// around each one, mostly back to what they were; a draw call per quad costs
// the software renderer far more than the quad.  While quads are held, the
// states they are drawn with stay on the device: a render or texture-stage
// state, stage texture, palette or vertex format set meanwhile is only noted,
// with the device's own value.  The next quad joins the held ones when every noted state is back to
// the device's value; otherwise the held quads go out first, then the noted
// states.  Everything else that reaches the device calls the device's
// before-use hook, which sends the held quads and states before it.
//
// The stage-0 texture alone may change between held quads: the menus and
// overlays draw a frame from one sprite page, then its text from the font's
// page, item after item.  Quads are kept in batches of one texture each, sent
// in the order the batches were started, and a quad joins an earlier batch of
// its texture only when it overlaps no quad of the batches after that one:
// quads whose rectangles do not meet share no pixel, so the order they are
// drawn in changes nothing, and every pixel still gets its quads in the order
// they were drawn.
#include "render/device/render.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Held quads go out as a triangle list: the fan (0, 1, 2, 3) is the two
// triangles (0, 1, 2) and (0, 2, 3), the triangles the device draws for it.
constexpr int kFanAsTriangles[6] = {0, 1, 2, 0, 2, 3};

// The rectangle the quad's corners span, a pixel wider on every side (every
// pixel the quad covers lies inside it); the whole plane when a corner is
// not a finite point.
void QuadBounds(const ScreenVertex corners[4], float bounds[4]) {
  float left = corners[0].x, top = corners[0].y, right = left, bottom = top;
  bool finite = true;
  for (int i = 0; i < 4; ++i) {
    const float x = corners[i].x, y = corners[i].y;
    finite = finite && std::isfinite(x) && std::isfinite(y);
    left = std::fmin(left, x);
    right = std::fmax(right, x);
    top = std::fmin(top, y);
    bottom = std::fmax(bottom, y);
  }
  if (!finite) {
    const float inf = std::numeric_limits<float>::infinity();
    bounds[0] = bounds[1] = -inf;
    bounds[2] = bounds[3] = inf;
    return;
  }
  bounds[0] = left - 1.0f;
  bounds[1] = top - 1.0f;
  bounds[2] = right + 1.0f;
  bounds[3] = bottom + 1.0f;
}

bool Meet(const float a[4], const float b[4]) {
  return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

}  // namespace

void CRender::FlushBeforeDeviceUse(void* render) { static_cast<CRender*>(render)->FlushScreenQuads(); }

HRESULT CRender::DrawScreenQuad(const ScreenVertex quad[4]) {
  if (m_Device == nullptr) return D3DERR_INVALIDCALL;
  if (QuadsHeld() && (HeldStatesChanged() || m_QuadCount == static_cast<DWORD>(kHeldQuads))) FlushScreenQuads();
  if (!QuadsHeld() && m_VertexFormat != kFvfScreen) return DrawTriangleFan(2, quad, sizeof(ScreenVertex));
  const void* adjusted = nullptr;
  Adjust2DVertices(4, quad, sizeof(ScreenVertex), &adjusted);
  const auto* corners = static_cast<const ScreenVertex*>(adjusted);
  float bounds[4];
  QuadBounds(corners, bounds);
  int batch = -1;
  if (QuadsHeld()) {
    batch = ChooseQuadBatch(bounds);
    if (batch < 0) FlushScreenQuads();
  }
  if (batch < 0) {
    // The first held quad: the device has every state it is drawn with.
    m_BatchCount = 1;
    m_BatchTextures[0] = m_StageTextures[0];
    batch = 0;
  }
  ScreenVertex* out = m_QuadVertices + static_cast<size_t>(m_QuadCount) * 6;
  for (int i = 0; i < 6; ++i) out[i] = corners[kFanAsTriangles[i]];
  for (int i = 0; i < 4; ++i) m_QuadBounds[m_QuadCount][i] = bounds[i];
  m_QuadBatch[m_QuadCount] = static_cast<std::uint8_t>(batch);
  ++m_QuadCount;
  return D3D_OK;
}

int CRender::ChooseQuadBatch(const float bounds[4]) {
  IDirect3DBaseTexture8* const texture = m_StageTextures[0];
  // From the last batch back: an earlier batch is open to the quad only while
  // the quad meets no quad of the batches after it.
  for (DWORD b = m_BatchCount; b-- > 0;) {
    if (m_BatchTextures[b] == texture) return static_cast<int>(b);
    if (BatchOverlaps(b, bounds)) break;
  }
  if (m_BatchCount == static_cast<DWORD>(kHeldBatches)) return -1;
  m_BatchTextures[m_BatchCount] = texture;
  return static_cast<int>(m_BatchCount++);
}

bool CRender::BatchOverlaps(DWORD batch, const float bounds[4]) const {
  for (DWORD q = 0; q < m_QuadCount; ++q)
    if (m_QuadBatch[q] == batch && Meet(m_QuadBounds[q], bounds)) return true;
  return false;
}

void CRender::FlushScreenQuads() {
  if (!QuadsHeld()) return;
  const DWORD quads = m_QuadCount;
  const DWORD batches = m_BatchCount;
  // The counts go first: the device calls below come back through the hook.
  m_QuadCount = 0;
  m_BatchCount = 0;
  if (m_Device->TestCooperativeLevel() == D3D_OK) {
    for (DWORD b = 0; b < batches; ++b) {
      const ScreenVertex* vertices = m_QuadVertices;
      DWORD count = quads;
      if (batches > 1) {
        // The batch's quads gathered in the order they were drawn.
        count = 0;
        for (DWORD q = 0; q < quads; ++q) {
          if (m_QuadBatch[q] != b) continue;
          const ScreenVertex* from = m_QuadVertices + static_cast<size_t>(q) * 6;
          std::copy(from, from + 6, m_BatchVertices + static_cast<size_t>(count) * 6);
          ++count;
        }
        vertices = m_BatchVertices;
        // The first batch's texture is the one on the device.
        if (b > 0 && m_BatchTextures[b] != m_BatchTextures[b - 1]) m_Device->SetTexture(0, m_BatchTextures[b]);
      }
      if (count == 1) {
        // One quad goes out as the fan it was drawn as.
        const ScreenVertex fan[4] = {vertices[0], vertices[1], vertices[2], vertices[5]};
        m_Device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(ScreenVertex));
      } else {
        m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2 * count, vertices, sizeof(ScreenVertex));
      }
    }
    if (batches > 1) {
      // The device now has the last batch's texture.
      m_HeldTextureMask |= 1u;
      m_DeviceTextures[0] = m_BatchTextures[batches - 1];
    }
  }
  SendHeldStates();
}

bool CRender::HeldStatesChanged() const {
  for (DWORD i = 0; i < m_HeldStateCount; ++i)
    if (m_RenderStates[m_HeldStates[i]] != m_DeviceStates[m_HeldStates[i]]) return true;
  for (DWORD stage = 1; stage < static_cast<DWORD>(kTextureStages); ++stage)
    if ((m_HeldTextureMask & (1u << stage)) && m_StageTextures[stage] != m_DeviceTextures[stage]) return true;
  for (DWORD stage = 0; stage < static_cast<DWORD>(kTextureStages); ++stage)
    for (DWORD held = m_StageHeld[stage]; held != 0; held &= held - 1) {
      const int index = __builtin_ctz(held);
      if (m_StageStates[stage][index] != m_DeviceStageStates[stage][index]) return true;
    }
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
  for (DWORD stage = 0; stage < static_cast<DWORD>(kTextureStages); ++stage) {
    for (DWORD held = m_StageHeld[stage]; held != 0; held &= held - 1) {
      const int index = __builtin_ctz(held);
      if (m_StageStates[stage][index] != m_DeviceStageStates[stage][index])
        m_Device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(index),
                                       m_StageStates[stage][index]);
    }
    m_StageHeld[stage] = 0;
  }
  if (m_FormatHeld && m_VertexFormat != m_DeviceVertexFormat) m_Device->SetVertexShader(m_VertexFormat);
  m_FormatHeld = 0;
  if (m_PaletteHeld && m_Palette != m_DevicePalette) m_Device->SetCurrentTexturePalette(m_Palette);
  m_PaletteHeld = 0;
}
