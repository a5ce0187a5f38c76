// Blending and the alpha test left off where they cannot change a pixel:
// the pictures stay those of the blend and the test, and GL is handed the
// cheaper state only where the fragments' alpha is known.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>

#include "device_fixture.h"

namespace {

using OpaqueDrawTest = DeviceFixture;

// A 2 x 2 texture of the given texels (row by row), or null.
IDirect3DTexture8* OpaqueDrawTexture(IDirect3DDevice8* device, D3DFORMAT format, const std::uint32_t texels[4]) {
  IDirect3DTexture8* texture = nullptr;
  if (device->CreateTexture(2, 2, 1, 0, format, D3DPOOL_MANAGED, &texture) != D3D_OK) return nullptr;
  D3DLOCKED_RECT locked;
  if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK) return texture;
  for (int y = 0; y < 2; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
    row[0] = texels[y * 2];
    row[1] = texels[y * 2 + 1];
  }
  texture->UnlockRect(0);
  return texture;
}

// Source-alpha blending of a texture over a background: opaque texels
// replace it, the others blend, whatever the texture's history.
TEST_F(OpaqueDrawTest, TexturesBlendByTheirAlphaAsItIsNow) {
  const D3DCOLOR background = 0xFF0000FFu;
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  const std::uint32_t opaque[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF808080u, 0xFFFFFFFFu};
  const std::uint32_t halfRed[4] = {0x80FF0000u, 0x80FF0000u, 0x80FF0000u, 0x80FF0000u};
  const struct {
    D3DFORMAT format;
    const std::uint32_t* texels;
    D3DCOLOR topLeft;  // the picture at the top-left texel
  } cases[] = {
      {D3DFMT_A8R8G8B8, opaque, 0xFFFF0000u},
      {D3DFMT_X8R8G8B8, opaque, 0xFFFF0000u},
      {D3DFMT_A8R8G8B8, halfRed, 0xFF80007Fu},
  };
  for (const auto& c : cases) {
    IDirect3DTexture8* texture = OpaqueDrawTexture(device_, c.format, c.texels);
    ASSERT_NE(texture, nullptr);
    device_->SetTexture(0, texture);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
    ASSERT_EQ(DrawQuad(0, 0, 32, 32, 0xFFFFFFFFu), D3D_OK);
    EXPECT_TRUE(ColourNear(Pixel(8, 8) & 0xFFFFFF, c.topLeft & 0xFFFFFF, 1))
        << std::hex << Pixel(8, 8) << " format " << std::dec << c.format;
    EXPECT_EQ(Pixel(40, 40), background);
    device_->SetTexture(0, nullptr);
    EXPECT_EQ(texture->Release(), 0u);
  }
  // An opaque texture given a see-through texel later blends there again.
  IDirect3DTexture8* texture = OpaqueDrawTexture(device_, D3DFMT_A8R8G8B8, opaque);
  ASSERT_NE(texture, nullptr);
  device_->SetTexture(0, texture);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
  DrawQuad(0, 0, 32, 32, 0xFFFFFFFFu);
  ASSERT_EQ(Pixel(8, 8), 0xFFFF0000u);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  *static_cast<std::uint32_t*>(locked.pBits) = 0x80FF0000u;
  texture->UnlockRect(0);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
  DrawQuad(0, 0, 32, 32, 0xFFFFFFFFu);
  EXPECT_TRUE(ColourNear(Pixel(8, 8) & 0xFFFFFF, 0x80007Fu, 1)) << std::hex << Pixel(8, 8);
  EXPECT_EQ(Pixel(24, 8), 0xFF00FF00u);
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(texture->Release(), 0u);
}

// GL gets blending and the alpha test only where the fragments' alpha can
// change the picture: an opaque texture, or vertex colours of one alpha past
// the reference, are drawn without either.
TEST_F(OpaqueDrawTest, BlendingAndTheAlphaTestReachGlOnlyWhereTheAlphaCounts) {
  const std::uint32_t opaque[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF808080u, 0xFFFFFFFFu};
  const std::uint32_t seeThrough[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF808080u, 0x00FFFFFFu};
  IDirect3DTexture8* solid = OpaqueDrawTexture(device_, D3DFMT_A8R8G8B8, opaque);
  IDirect3DTexture8* holed = OpaqueDrawTexture(device_, D3DFMT_A8R8G8B8, seeThrough);
  ASSERT_NE(solid, nullptr);
  ASSERT_NE(holed, nullptr);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device_->SetRenderState(D3DRS_ALPHAREF, 0x10);
  const struct {
    IDirect3DTexture8* texture;
    DWORD alphaOp, alphaArg1, alphaArg2;
    D3DCOLOR vertex;
    bool blend, test;
  } cases[] = {
      // the texture's alpha, times the vertex's
      {solid, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFFFFFFFu, false, false},
      {holed, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFFFFFFFu, true, true},
      {solid, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80FFFFFFu, true, false},
      // the vertex colour's alpha alone, whatever the texture
      {holed, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, 0x40FFFFFFu, true, false},
      {holed, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, 0xFFFFFFFFu, false, false},
      // equal to the reference: the test stays
      {solid, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, 0x10FFFFFFu, true, true},
      // the texture factor's alpha
      {holed, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_TEXTURE, 0x20FFFFFFu, false, false},
  };
  for (const auto& c : cases) {
    device_->SetTexture(0, c.texture);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
    ASSERT_EQ(DrawQuad(0, 0, 16, 16, c.vertex), D3D_OK);
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blend) << std::hex << c.vertex << " op " << c.alphaOp;
    EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST) == GL_TRUE, c.test) << std::hex << c.vertex << " op " << c.alphaOp;
  }
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(solid->Release(), 0u);
  EXPECT_EQ(holed->Release(), 0u);
}

// A draw whose vertex alpha the alpha test rejects everywhere leaves colour,
// depth and stencil as they were; one that keeps the target's colour by its
// blend still writes depth and stencil.
TEST_F(OpaqueDrawTest, RejectedAndColourlessDrawsWriteOnlyWhatTheyWouldHave) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device_->SetRenderState(D3DRS_ZENABLE, TRUE);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device_->SetRenderState(D3DRS_STENCILREF, 1);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
  // Left: rejected by the alpha test.  Right: passes it, but blends to nothing.
  ASSERT_EQ(DrawQuad(0, 0, 32, 48, 0x20FFFFFFu, 0.25f), D3D_OK);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  ASSERT_EQ(DrawQuad(32, 0, 64, 48, 0xC0FFFFFFu, 0.25f), D3D_OK);
  EXPECT_EQ(Pixel(16, 24), 0xFF000000u);
  EXPECT_EQ(Pixel(48, 24), 0xFF000000u);
  // Where the stencil holds 1 and the depth is 0.25 or more, green lands.
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATEREQUAL);
  ASSERT_EQ(DrawQuad(0, 0, 64, 48, 0xFF00FF00u, 0.5f), D3D_OK);
  EXPECT_EQ(Pixel(16, 24), 0xFF000000u);
  EXPECT_EQ(Pixel(48, 24), 0xFF00FF00u);
}

}  // namespace
