// Texture transforms: a stage's coordinates go through D3DTS_TEXTUREn as the
// texture transform flags say (2D coordinates padded as (u, v, 1, 0), so the
// matrix's third row translates them; COUNTn hands n results on; PROJECTED
// divides by the last of them), read back from the pixels of a striped quad.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "device_fixture.h"

namespace {

using TextureTransformTest = DeviceFixture;

// A transformed vertex with one 2D coordinate set.
struct UvVertex {
  float x, y, z;
  float u, v;
};

D3DMATRIX Matrix(std::initializer_list<float> rows) {
  D3DMATRIX m{};
  int i = 0;
  for (float f : rows) {
    m.m[i / 4][i % 4] = f;
    ++i;
  }
  return m;
}

TEST_F(TextureTransformTest, CoordinatesGoThroughTheStagesTransformAsItsFlagsSay) {
  // A 2 x 1 texture, black then white: u in [0, 0.5) is black, [0.5, 1) white, repeated.
  IDirect3DTexture8* stripes = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &stripes), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(stripes->LockRect(0, &locked, nullptr, 0), D3D_OK);
  static_cast<std::uint32_t*>(locked.pBits)[0] = 0xFF000000u;
  static_cast<std::uint32_t*>(locked.pBits)[1] = 0xFFFFFFFFu;
  stripes->UnlockRect(0);
  device_->SetTexture(0, stripes);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // World, view and projection are the identity: x and y are clip space, and
  // u runs from 0 at the left edge to 1 at the right.
  const UvVertex quad[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {1, -1, 0.5f, 1, 1}, {-1, -1, 0.5f, 0, 1}};

  const D3DMATRIX scale4 = Matrix({4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  const struct {
    const char* name;
    D3DMATRIX matrix;
    DWORD flags;
    float scale, shift;  // the coordinate sampled: u scale + shift
  } cases[] = {
      {"untransformed", scale4, D3DTTFF_DISABLE, 1, 0},
      {"detail scale 4", scale4, D3DTTFF_COUNT2, 4, 0},
      // (u, v, 1, 0): the third row is the translation.
      {"scale 4, third row shifts", Matrix({4, 0, 0, 0, 0, 4, 0, 0, 0.25f, 0, 1, 0, 0.5f, 0, 0, 1}),
       D3DTTFF_COUNT2, 4, 0.25f},
      // (4u, 4v, 2) divided by its third coordinate.
      {"projected by the third", Matrix({4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}),
       D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, 2, 0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(device_->SetTransform(D3DTS_TEXTURE0, &c.matrix), D3D_OK);
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(UvVertex)), D3D_OK);
    // Along a row: white where the sampled coordinate's fraction is at least a
    // half; pixels next to a change of texel are left out.
    int compared = 0, changes = 0;
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      if (x > 0 && Pixel(x, 20) != Pixel(x - 1, 20)) ++changes;
      const float u = (static_cast<float>(x) + 0.5f) / kWidth * c.scale + c.shift;
      const float fraction = u - std::floor(u);
      if (std::fabs(fraction - 0.5f) < 0.08f || fraction < 0.04f || fraction > 0.96f) continue;
      ++compared;
      EXPECT_EQ(Pixel(x, 20), fraction >= 0.5f ? 0xFFFFFFFFu : 0xFF000000u) << c.name << " at x " << x;
    }
    EXPECT_GT(compared, static_cast<int>(kWidth) / 2) << c.name;
    // n repeats of the stripe pair change colour 2n - 1 times across the quad.
    if (c.shift == 0) {
      EXPECT_EQ(changes, static_cast<int>(2 * c.scale) - 1) << c.name;
    }
  }
  D3DMATRIX back{};
  ASSERT_EQ(device_->GetTransform(D3DTS_TEXTURE0, &back), D3D_OK);
  EXPECT_EQ(back.m[2][0], 0.0f);
  EXPECT_EQ(back.m[2][2], 2.0f);
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(stripes->Release(), 0u);
}

// A reflection vector generated in camera space and turned by a COUNT3
// transform picks the cube face the turned vector points at.
TEST_F(TextureTransformTest, AGeneratedReflectionVectorIsTurnedByTheTransform) {
  IDirect3DCubeTexture8* cube = nullptr;
  ASSERT_EQ(device_->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
  const D3DCOLOR faces[6] = {0xFFFF0000u, 0xFF00FFFFu, 0xFF00FF00u, 0xFFFF00FFu, 0xFF0000FFu, 0xFFFFFF00u};
  for (int f = 0; f < 6; ++f) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(f), 0, &locked, nullptr, 0), D3D_OK);
    *static_cast<std::uint32_t*>(locked.pBits) = faces[f];
    cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), 0);
  }
  device_->SetTexture(0, cube);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
  device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  struct NormalVertex {
    float x, y, z, nx, ny, nz;
  };
  // Facing the viewer: at the centre the view direction (0, 0, 1) comes back as (0, 0, -1).
  const NormalVertex quad[4] = {
      {-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}};
  // Rows (0, 0, 1), (0, 1, 0), (-1, 0, 0): (0, 0, -1) turns to (1, 0, 0).
  const D3DMATRIX turn = Matrix({0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1});
  ASSERT_EQ(device_->SetTransform(D3DTS_TEXTURE0, &turn), D3D_OK);
  const struct {
    DWORD flags;
    D3DCOLOR face;
  } cases[] = {{D3DTTFF_DISABLE, faces[D3DCUBEMAP_FACE_NEGATIVE_Z]}, {D3DTTFF_COUNT3, faces[D3DCUBEMAP_FACE_POSITIVE_X]}};
  for (const auto& c : cases) {
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(NormalVertex)), D3D_OK);
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), c.face) << std::hex << Pixel(kWidth / 2, kHeight / 2) << " flags "
                                                      << c.flags;
  }
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(cube->Release(), 0u);
}

}  // namespace
