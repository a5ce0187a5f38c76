/*
 * Builds a cloud dome as a square vertex grid drawn as one triangle strip, and moves its texture
 * over time. Set comes first: while the vertex count is 0, scrolling and both draw paths do
 * nothing. Scroll rewrites the coordinates in the layer's own array, which Draw hands straight to
 * the device and DrawShaded copies into device buffers made on first use.
 */
#include "world/sky/sky_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/colour/colour.h"
#include "render/device/render.h"
#include "render/device/vertex_shader.h"
#include "render/textures/texture.h"
#include "scene/mesh/dot3_constants.h"
#include "world/sky/sky_settings.h"

namespace {
constexpr float kLayerHalfPi = 1.5707963f;
constexpr float kStep = 1.0f / kSkyGridSide;
}  // namespace

void CSkyLayer::Set(CTexture* texture, const SkyLayerSettings& settings, float scale, float d) {
  Texture = texture;
  TileFactor = settings.TileFactor;
  FixedY = settings.FixedY;
  for (int k = 0; k < 3; ++k) {
    Speed[k] = settings.Speed[k];
    Offset[k] = 0.0f;
  }
  Curvature = settings.Curvature;
  Height = settings.Height;
  // This is wider than the grid itself: with d 1000 and scale 2 it gives 9000, while the outermost
  // vertices of a side of 8 stand at 7000.
  HalfSize = (0.5f * d + 4.0f * d) * scale;

  for (int row = 0; row < kSkyGridSide; ++row) {
    for (int column = 0; column < kSkyGridSide; ++column) {
      const float x = (static_cast<float>(column) - 3.5f) * d;
      const float z = (static_cast<float>(row) - 3.5f) * d;
      // How far out the vertex lies, 0 at the middle to 1 at four fog stops.
      float c = d > 0.0f ? (std::sqrt(x * x + z * z) + 0.5f * d) / (4.0f * d) : 0.0f;
      // At a corner of a side of 8 the sum is (4.95 + 0.5) / 4 = 1.36, so it is held at 1 and the
      // height there depends on Curvature and Height alone.
      c = std::clamp(c, 0.0f, 1.0f);
      SkyVertex& v = Vertices[row * kSkyGridSide + column];
      v.x = x * scale;
      v.z = z * scale;
      // Curvature 0 gives a flat sheet at Height, 1 brings the rim down to 0, and more than 1
      // takes it below. The scale widens the dome but does not raise it.
      v.y = std::sin((1.0f - c * Curvature) * kLayerHalfPi) * Height;
      v.Colour = 0xFFFFFFFF;
      v.u = static_cast<float>(column) * TileFactor * kStep;
      v.v = static_cast<float>(row) * TileFactor * kStep;
    }
  }
  VertexCount = kSkyLayerVertices;

  // Row r runs down the columns alternating between rows r and r + 1; the
  // last index of a row and the first of the next are repeated, which gives
  // the degenerate triangles that carry the strip to the next row.
  int n = 0;
  for (int row = 0; row + 1 < kSkyGridSide; ++row) {
    // With a side of 8 the seam after row 0 reads 7, 15, 15, 8, 8, 16. The two extra indices keep
    // each row's count even, so the winding stays the same from row to row.
    if (row > 0) Indices[n++] = static_cast<std::uint16_t>(row * kSkyGridSide);
    for (int column = 0; column < kSkyGridSide; ++column) {
      Indices[n++] = static_cast<std::uint16_t>(row * kSkyGridSide + column);
      Indices[n++] = static_cast<std::uint16_t>((row + 1) * kSkyGridSide + column);
    }
    if (row + 2 < kSkyGridSide) Indices[n++] = static_cast<std::uint16_t>((row + 1) * kSkyGridSide + kSkyGridSide - 1);
  }
  IndexCount = n;
}

void CSkyLayer::Scroll(float seconds) {
  if (VertexCount == 0) return;
  // Negative speeds work too: the floor below turns an offset of -0.25 into 0.75.
  for (int k = 0; k < 3; ++k) Offset[k] += Speed[k] * seconds;
  // Only the fractional parts matter to a wrapping texture; keeping the
  // offset small keeps its precision over a long mission.
  for (float& o : Offset) o -= std::floor(o);
  const float step = TileFactor * kStep;
  for (int row = 0; row < kSkyGridSide; ++row) {
    for (int column = 0; column < kSkyGridSide; ++column) {
      SkyVertex& v = Vertices[row * kSkyGridSide + column];
      v.u = Offset[0] + static_cast<float>(column) * step;
      v.v = Offset[2] + static_cast<float>(row) * step;
    }
  }
}

int CSkyLayer::BlendMode() const { return Texture != nullptr && Texture->HasAlpha == 1 ? 1 : 3; }

void CSkyLayer::Draw(CRender* render, bool triangles) const {
  if (render == nullptr || VertexCount == 0) return;
  render->SetBlendMode(BlendMode());
  render->SetTexture(0, Texture != nullptr ? Texture->DeviceTexture : nullptr);
  render->SetVertexFormat(kSkyVertexFormat);
  // The states are set even when the triangles are left out, so whatever is drawn next finds them
  // as after a full draw.
  if (!triangles) return;
  render->DrawIndexedStripUP(static_cast<DWORD>(IndexCount - 2), static_cast<DWORD>(VertexCount), Vertices, Indices,
                             sizeof(SkyVertex));
}

// False comes back before any render state changes, and CSky::Draw then falls back to Draw. A
// buffer that was created is kept, and one that failed is tried again on the next call.
bool CSkyLayer::DrawShaded(CRender* render, CVertexShader* shader, bool triangles) {
  if (render == nullptr || shader == nullptr || VertexCount == 0) return false;
  if (DeviceVertices == nullptr)
    DeviceVertices = render->CreateVertexBuffer(kSkyLayerVertices, kSkyVertexFormat, sizeof(SkyVertex));
  if (DeviceIndices == nullptr) DeviceIndices = render->CreateIndexBuffer(kSkyLayerIndices);
  if (DeviceVertices == nullptr || DeviceIndices == nullptr) return false;
  render->SetBlendMode(BlendMode());
  render->SetTexture(0, Texture != nullptr ? Texture->DeviceTexture : nullptr);
  shader->Apply();
  if (!triangles) return true;
  // The texture coordinates scroll every frame; the strip is the same for
  // every grid, but a layer set again may have another count.
  if (void* to = LockVertexBuffer(DeviceVertices)) {
    std::memcpy(to, Vertices, sizeof(SkyVertex) * static_cast<std::size_t>(VertexCount));
    UnlockVertexBuffer(DeviceVertices);
  }
  if (void* to = LockIndexBuffer(DeviceIndices)) {
    std::memcpy(to, Indices, sizeof(std::uint16_t) * static_cast<std::size_t>(IndexCount));
    UnlockIndexBuffer(DeviceIndices);
  }
  shader->SetStreamSource(0, DeviceVertices, sizeof(SkyVertex));
  render->SetIndices(DeviceIndices);
  render->DrawIndexedStrip(static_cast<DWORD>(IndexCount - 2), static_cast<DWORD>(VertexCount));
  return true;
}

void CSkyLayer::ReleaseDeviceBlocks() {
  ReleaseVertexBuffer(&DeviceVertices);
  ReleaseIndexBuffer(&DeviceIndices);
}

// Reads the transforms from the render object, so the layer's world matrix and projection must be
// set first.
void SetSkyShaderConstants(CVertexShader* shader, const CRender* render, const CColour& east, const CColour& sky,
                           const CColour& west, float w) {
  const float constants[4] = {0.0f, 1.0f, 0.5f, 0.25f};
  shader->SetConstant(0, constants, 1);
  CMatrix world, view, projection, worldView, wvp;
  CurrentTransforms(render, &world, &view, &projection);
  MatrixMultiply(&worldView, world, view);
  MatrixMultiply(&wvp, worldView, projection);
  float columns[16];
  // The copy is transposed: each register holds one column of the product, so a four-part dot
  // product with the position yields one clip coordinate.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) columns[c * 4 + r] = wvp.m[r][c];
  shader->SetConstant(2, columns, 4);
  const float colours[12] = {east.r, east.g, east.b, east.a, sky.r, sky.g, sky.b, sky.a,
                             west.r, west.g, west.b, west.a};
  shader->SetConstant(6, colours, 3);
  // Same gradient as CSky::WriteDomeGradient, rearranged: 1 - (z + offset w) / w equals (1 -
  // offset) - z / w. A zero width gives 0 instead of a division by zero.
  const float gradient[4] = {w > 0.0f ? 1.0f / w : 0.0f, 1.0f - kSkyGradientOffset, 0.0f, 0.0f};
  shader->SetConstant(9, gradient, 1);
}

// True only when this layer covers each pixel of the other with opaque colour. A texture rules
// that out, since its alpha is not examined here.
bool CSkyLayer::Hides(const CSkyLayer& under) const {
  if (!IsBuilt() || !under.IsBuilt() || FixedY != under.FixedY || Texture != nullptr) return false;
  if (VertexCount != under.VertexCount || IndexCount != under.IndexCount) return false;
  for (int i = 0; i < VertexCount; ++i) {
    const SkyVertex &a = Vertices[i], &b = under.Vertices[i];
    // Exact comparison is intended: layers built from equal settings match bit for bit, and a
    // false answer merely means both layers are drawn.
    if (a.x != b.x || a.y != b.y || a.z != b.z || (a.Colour >> 24) != 0xFFu) return false;
  }
  return std::equal(Indices, Indices + IndexCount, under.Indices);
}
