// The temporary register of the texture stages: a stage whose result
// argument is D3DTA_TEMP leaves current as it was and writes the register,
// which later stages read as D3DTA_TEMP (0 until written); the device says
// so in its caps.
#include <gtest/gtest.h>

#include <cstdint>

#include "device_fixture.h"

namespace {

using TemporaryRegisterTest = DeviceFixture;

// Channel-wise product of two ARGB colours, as 8-bit channels multiply.
D3DCOLOR Product(D3DCOLOR a, D3DCOLOR b) {
  D3DCOLOR out = 0;
  for (int s = 0; s < 32; s += 8) {
    // Adding 127 before dividing by 255 rounds to the nearest step: 0x80 times 0x20 is 4096, and
    // (4096 + 127) / 255 gives 16, or 0x10. 255 times 255 stays 255, so a full channel leaves the
    // other one unchanged. Alpha is multiplied too, and the caller masks it off.
    const unsigned x = (a >> s) & 0xFF, y = (b >> s) & 0xFF;
    out |= static_cast<D3DCOLOR>((x * y + 127) / 255) << s;
  }
  return out;
}

TEST_F(TemporaryRegisterTest, AStageCanWriteTheTemporaryRegisterForALaterOne) {
  D3DCAPS8 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_NE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_TSSARGTEMP, 0u);
  // The table below sets up stages 0 to 2, so fewer than three stages would leave its first case
  // without its product stage.
  ASSERT_GE(caps.MaxTextureBlendStages, 3u);

  // The three alphas differ (0xC0, 0xFF, 0x80), so the alpha of a result tells which source it
  // came from.
  const D3DCOLOR texel = 0xC0804020u, vertex = 0xFF2040FFu, factor = 0x80FF8000u;
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Rows are stepped by Pitch in bytes, since a locked row may be longer than its two texels. All
  // four texels are equal, so coordinates and filtering cannot change what is sampled.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = texel;
  texture->UnlockRect(0);
  device_->SetTexture(0, texture);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, factor);

  struct Stage {
    DWORD colourOp, colour1, colour2, alphaOp, alpha1, alpha2, result;
  };
  // In the first case the register holds the texel's colour with the factor's alpha while stage 1
  // puts the diffuse in current; stage 2 multiplies the colours and takes the register's alpha,
  // giving 0x80101020. In the second, zero plus the diffuse colour and the factor's alpha gives
  // 0x802040FF. In the third, the factor goes to the register last, yet the output stays the
  // texel.
  const struct {
    const char* name;
    Stage stages[3];
    D3DCOLOR expected;
  } cases[] = {
      {"texture kept aside, diffuse, then their product",
       {{D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTA_TEMP},
        {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT,
         D3DTA_CURRENT},
        {D3DTOP_MODULATE, D3DTA_TEMP, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEMP, D3DTA_CURRENT, D3DTA_CURRENT}},
       (factor & 0xFF000000u) | (Product(texel, vertex) & 0xFFFFFF)},
      {"the register starts at zero",
       {{D3DTOP_ADD, D3DTA_TEMP, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TEMP, D3DTA_TFACTOR, D3DTA_CURRENT},
        {D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_CURRENT},
        {D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_CURRENT}},
       (factor & 0xFF000000u) | (vertex & 0xFFFFFF)},
      {"a last stage into the register leaves current as the output",
       {{D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT,
         D3DTA_CURRENT},
        {D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTA_TEMP},
        {D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_CURRENT}},
       texel},
  };
  for (const auto& c : cases) {
    // Each case writes every state of all three stages, the disabled ones included, so no
    // operation or result argument carries over from the case before.
    for (DWORD n = 0; n < 3; ++n) {
      const Stage& s = c.stages[n];
      device_->SetTextureStageState(n, D3DTSS_COLOROP, s.colourOp);
      device_->SetTextureStageState(n, D3DTSS_COLORARG1, s.colour1);
      device_->SetTextureStageState(n, D3DTSS_COLORARG2, s.colour2);
      device_->SetTextureStageState(n, D3DTSS_ALPHAOP, s.alphaOp);
      device_->SetTextureStageState(n, D3DTSS_ALPHAARG1, s.alpha1);
      device_->SetTextureStageState(n, D3DTSS_ALPHAARG2, s.alpha2);
      device_->SetTextureStageState(n, D3DTSS_RESULTARG, s.result);
    }
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(DrawQuad(0, 0, 32, 32, vertex), D3D_OK);
    EXPECT_TRUE(ColourNear(Pixel(8, 8), c.expected, 1)) << c.name << ": " << std::hex << Pixel(8, 8) << " not "
                                                        << c.expected;
  }
  // The operations and result arguments go back to the Direct3D defaults: stage 0 modulates colour
  // and selects its first alpha argument, the later stages are off, and results go to current.
  for (DWORD n = 0; n < 3; ++n) {
    device_->SetTextureStageState(n, D3DTSS_COLOROP, n == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
    device_->SetTextureStageState(n, D3DTSS_ALPHAOP, n == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
    device_->SetTextureStageState(n, D3DTSS_RESULTARG, D3DTA_CURRENT);
  }
  // The device holds a reference to a bound texture, so it has to be unbound before Release can
  // return 0.
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(texture->Release(), 0u);
}

}  // namespace
