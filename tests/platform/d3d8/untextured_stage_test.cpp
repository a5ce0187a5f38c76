// A texture stage without a texture reads opaque white: its pixels are those
// of a white texture, and the stage's program samples no texture for it.
#include <gtest/gtest.h>

#include "device_fixture.h"

namespace {

using UntexturedStageTest = DeviceFixture;

TEST_F(UntexturedStageTest, AStageWithoutATextureDrawsAsOverOpaqueWhite) {
  // No channel of these two colours is 0 or 0xFF, so white, black, the diffuse and the factor
  // cannot be mistaken for one another in a result.
  const D3DCOLOR vertex = 0x80336699u, factor = 0x40102030u;
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
  // Multiplying by white returns the other argument unchanged, in either argument position.
  // ALPHAREPLICATE spreads white's alpha of 0xFF over the colour, which is white again. The
  // complement turns only the colour black, so the vertex alpha 0x80 remains. The addition
  // saturates each colour channel at 0xFF, while its alpha is still a product and stays 0x80.
  const struct {
    DWORD colourOp, colour1, colour2, alphaOp, alpha1, alpha2;
    D3DCOLOR expected;
  } cases[] = {
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, vertex},
      {D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, vertex},
      {D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
       D3DTA_TEXTURE, vertex},
      {D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, factor},
      // White complemented is black; selected or added, white is read.
      {D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
       D3DTA_DIFFUSE, 0x80000000u},
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       0xFFFFFFFFu},
      {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80FFFFFFu},
  };
  for (const auto& c : cases) {
    device_->SetTextureStageState(0, D3DTSS_COLOROP, c.colourOp);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.colour1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, c.colour2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alpha1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alpha2);
    // The clear colour is none of the expected results, so a quad that was not drawn cannot pass.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    ASSERT_EQ(DrawQuad(0, 0, 32, 32, vertex), D3D_OK);
    // The pixels would be the same if a real white texture were sampled, so the program itself is
    // asked as well.
    EXPECT_FALSE(D3D8TestProgramSamples(device_, 0))
        << "ops " << c.colourOp << "/" << c.alphaOp << " args " << c.colour1;
    // The comparison is exact: a factor of one, a black product and a saturated sum leave nothing
    // to round.
    EXPECT_EQ(Pixel(8, 8), c.expected) << std::hex << Pixel(8, 8) << " ops " << std::dec << c.colourOp << "/"
                                       << c.alphaOp << " args " << c.colour1 << ", " << c.colour2;
    // This pixel lies outside the quad and must keep the clear colour.
    EXPECT_EQ(Pixel(40, 40), 0xFF0000FFu);
  }

  // A second stage without a texture modulating what the textured first one gave.
  IDirect3DTexture8* red = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &red), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(red->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 2; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
    // The alpha 0xC0 differs from the vertex's 0x80, so a result taken from the diffuse would
    // show.
    row[0] = row[1] = 0xC0FF4000u;
  }
  red->UnlockRect(0);
  device_->SetTexture(0, red);
  // Stage 0 still holds the last case's addition and modulation; selecting the texture for colour
  // and alpha hands 0xC0FF4000 on as current.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  // Stage 1 has no texture and reads white, as the first argument for colour and the second for
  // alpha. Both products therefore leave current as it was, and the pixel is expected to be
  // 0xC0FF4000 again.
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device_->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  device_->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
  ASSERT_EQ(DrawQuad(0, 0, 32, 32, vertex), D3D_OK);
  // The counterpart to the checks above: with a texture bound and selected, the same query has to
  // answer true.
  EXPECT_TRUE(D3D8TestProgramSamples(device_, 0)) << "the first stage's own texture";
  EXPECT_FALSE(D3D8TestProgramSamples(device_, 1));
  EXPECT_EQ(Pixel(8, 8), 0xC0FF4000u) << std::hex << Pixel(8, 8);
  // Stage 1 is switched off again and the texture unbound, which drops the device's reference so
  // that the final Release can reach 0.
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(red->Release(), 0u);
}

}  // namespace
