// One cloud layer of the sky: an 8 x 8 grid of vertices bent into a dome
// around the camera and drawn as one triangle strip, its texture scrolling
// with the layer's speed.  The sky owns two.  Main thread only.
//
// Frame: world units, y up; the grid lies in the x-z plane around the
// origin and is drawn around the camera.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

class CRender;
class CTexture;
class CVertexShader;
struct SkyLayerSettings;

// A dome vertex (format 0x142): position, packed colour, one texture pair; 24 bytes.
struct SkyVertex {
  float x, y, z;
  DWORD Colour;
  float u, v;
};
constexpr DWORD kSkyVertexFormat = 0x142;
constexpr int kSkyGridSide = 8;
constexpr int kSkyLayerVertices = kSkyGridSide * kSkyGridSide;  // 64
// One strip over the 7 x 7 cells, row by row: 16 indices a row and two
// repeated indices joining each row to the next.
constexpr int kSkyLayerIndices = 124;
// Where the dome gradient's zero lies along z, as a part of W (twice the
// outer layer's radius).
constexpr float kSkyGradientOffset = 0.515625f;

class CSkyLayer {
 public:
  CSkyLayer() = default;
  CSkyLayer(const CSkyLayer&) = delete;
  CSkyLayer& operator=(const CSkyLayer&) = delete;

  // Builds the dome for the fog stop d (world units) and a scale:
  //   radius (half size) = (0.5 d + 4 d) x scale;
  //   grid x, z = -3.5 d .. 3.5 d in steps of d, stored as x scale, z scale;
  //   y = sin((1 - c curvature) pi / 2) height, c = (sqrt(x^2 + z^2) + 0.5 d) / 4 d
  //       held to 0..1 (unscaled x and z; c = 0 when d is not above 0);
  //   u = column x tile / 8, v = row x tile / 8; colours white.
  // The scroll offset starts again at 0.
  void Set(CTexture* texture, const SkyLayerSettings& settings, float scale, float d);
  // Moves the scroll offset by speed x seconds and lays the texture
  // coordinates again from the fractional parts of its x (u) and z (v).
  void Scroll(float seconds);
  // The blend mode the layer is drawn with: 1 for a texture with alpha, else 3.
  int BlendMode() const;
  // Sets the layer's blend mode, texture and vertex format, then, when
  // `triangles`, draws the grid as one strip (world, projection and fog are
  // the caller's).
  void Draw(CRender* render, bool triangles = true) const;
  // Drawn right after `under` with the same eye, projection and fog, this
  // layer leaves no pixel of it to be seen: both are built on the very same
  // grid (positions and strip; a fixed height only when both have it), so
  // they cover the same pixels, and every fragment of this layer is opaque
  // whatever the blending (no texture, every vertex colour of alpha 255).
  bool Hides(const CSkyLayer& under) const;
  bool IsBuilt() const { return VertexCount != 0; }

  // The shader path: the layer's blend mode and texture, its vertices copied
  // into a device vertex buffer and its strip into a device index buffer
  // (both made at the first draw, kept until ReleaseDeviceBlocks), and the
  // grid drawn through the sky's vertex shader, which colours it from its
  // constants (see SetSkyShaderConstants).  False, with nothing drawn, when
  // the device gives no buffers.
  bool DrawShaded(CRender* render, CVertexShader* shader, bool triangles);
  void ReleaseDeviceBlocks();

  CTexture* Texture = nullptr;
  float TileFactor = 0.0f;
  std::int32_t FixedY = 0;
  float Speed[3] = {};
  float Offset[3] = {};
  float Curvature = 0.0f;
  float Height = 0.0f;
  float HalfSize = 0.0f;
  int VertexCount = 0;
  int IndexCount = 0;
  SkyVertex Vertices[kSkyLayerVertices] = {};
  std::uint16_t Indices[kSkyLayerIndices] = {};
  // The shader path's device copies of the vertex and index blocks.
  IDirect3DVertexBuffer8* DeviceVertices = nullptr;
  IDirect3DIndexBuffer8* DeviceIndices = nullptr;
};

// Registers of the sky's vertex shader (vsSky): c0 (0, 1, 0.5, 0.25); c2-c5
// world x view x projection, one column a register; c6, c7, c8 the east,
// sky and west colours; c9 (1 / W, 0.484375) with W twice the outer layer's
// radius, so that the shader's gradient g = 0.484375 - z / W is the software
// path's 1 - (z + 0.515625 W) / W.
class CColour;
void SetSkyShaderConstants(CVertexShader* shader, const CRender* render, const CColour& east, const CColour& sky,
                           const CColour& west, float w);
