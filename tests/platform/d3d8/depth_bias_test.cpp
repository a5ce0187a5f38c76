// D3DRS_ZBIAS: a polygon drawn with a larger bias shows in front of a
// coplanar one drawn with a smaller bias, however far away and however
// steeply the plane runs from the viewer (the decals on walls).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "device_fixture.h"

namespace {

using DepthBiasTest = DeviceFixture;

struct ColourVertex {
  float x, y, z;
  D3DCOLOR colour;
};

// The plane x = 200 from z0 to z1 and y0 to y1 as triangles between an n x n
// grid of vertices.
std::vector<ColourVertex> Wall(float y0, float y1, float z0, float z1, int n, D3DCOLOR colour) {
  std::vector<ColourVertex> out;
  auto at = [&](int i, int j) {
    return ColourVertex{200.0f, y0 + (y1 - y0) * static_cast<float>(i) / static_cast<float>(n),
                        z0 + (z1 - z0) * static_cast<float>(j) / static_cast<float>(n), colour};
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const ColourVertex a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      out.insert(out.end(), {a, b, c, a, c, d});
    }
  return out;
}

TEST_F(DepthBiasTest, ABiasedDecalHidesTheWallItLiesOnEvenFarAndAtAGrazingAngle) {
  // The game's camera: a left-handed perspective projection 70 degrees
  // across, near 8, far 10000 (centimetres).
  const float n = 8.0f, f = 10000.0f, s = 1.0f / std::tan(0.6108652f);
  D3DMATRIX projection{};
  projection._11 = s * static_cast<float>(kHeight) / static_cast<float>(kWidth);
  projection._22 = s;
  projection._33 = f / (f - n);
  projection._34 = 1.0f;
  projection._43 = -n * f / (f - n);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  const std::vector<ColourVertex> wall = Wall(-400, 400, 300, 9900, 1, 0xFFFF0000u);
  const std::vector<ColourVertex> decal = Wall(-200, 200, 600, 9000, 8, 0xFF00FF00u);
  auto draw = [&](const std::vector<ColourVertex>& v) {
    return device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(v.size() / 3), v.data(),
                                    sizeof(ColourVertex));
  };
  // Where the decal lies on the screen: drawn alone.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(draw(decal), D3D_OK);
  const std::vector<D3DCOLOR> mask = D3D8TestReadPixels(device_, 0, 0, kWidth, kHeight);
  ASSERT_EQ(mask.size(), static_cast<size_t>(kWidth * kHeight));
  for (DWORD bias : {1u, 2u, 4u}) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(draw(wall), D3D_OK);
    device_->SetRenderState(D3DRS_ZBIAS, bias);
    ASSERT_EQ(draw(decal), D3D_OK);
    device_->SetRenderState(D3DRS_ZBIAS, 0);
    // Inside the decal's outline (a pixel in from its edges) no wall shows.
    const std::vector<D3DCOLOR> pixels = D3D8TestReadPixels(device_, 0, 0, kWidth, kHeight);
    int decalPixels = 0, wallThrough = 0;
    for (int y = 1; y + 1 < static_cast<int>(kHeight); ++y)
      for (int x = 1; x + 1 < static_cast<int>(kWidth); ++x) {
        bool inside = true;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            inside = inside && mask[static_cast<size_t>(y + dy) * kWidth + (x + dx)] == 0xFF00FF00u;
        if (!inside) continue;
        ++decalPixels;
        if (pixels[static_cast<size_t>(y) * kWidth + x] != 0xFF00FF00u) ++wallThrough;
      }
    EXPECT_GT(decalPixels, 50) << "bias " << bias;
    EXPECT_EQ(wallThrough, 0) << "bias " << bias << ": the wall shows through " << wallThrough << " of "
                              << decalPixels << " decal pixels";
  }
}

}  // namespace
