// What the device knows of its target since the last whole clear: clears of
// parts nothing touched since are left out and the stencil test is settled
// where the stencil values are known, with the pictures, depths and stencil
// values of doing it all.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <cstring>

#include "device_fixture.h"

namespace {

using KnownClearTest = DeviceFixture;

void KnownClearViewport(IDirect3DDevice8* device, DWORD x, DWORD y, DWORD width, DWORD height) {
  D3DVIEWPORT8 viewport{x, y, width, height, 0.0f, 1.0f};
  device->SetViewport(&viewport);
}

// Each clear of a part lands unless the part still holds that very clear:
// drawn into, written through a lock, or cleared to another colour, it is
// cleared again.
TEST_F(KnownClearTest, PartsAreClearedAgainOnceAnythingChangedThem) {
  const D3DCOLOR sky = 0xFF336699u;
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, sky, 1.0f, 0), D3D_OK);
  // The left half drawn into, the right half left alone.
  KnownClearViewport(device_, 0, 0, 32, 48);
  ASSERT_EQ(DrawQuad(0, 0, 64, 48, 0xFFFF0000u), D3D_OK);
  ASSERT_EQ(Pixel(16, 24), 0xFFFF0000u);
  for (DWORD x : {32u, 0u}) {
    KnownClearViewport(device_, x, 0, 32, 48);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, sky, 1.0f, 0), D3D_OK);
  }
  EXPECT_EQ(Pixel(16, 24), sky);
  EXPECT_EQ(Pixel(48, 24), sky);
  // Another colour for the right half, then the first colour again.
  KnownClearViewport(device_, 32, 0, 32, 48);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
  EXPECT_EQ(Pixel(48, 24), 0xFF00FF00u);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, sky, 1.0f, 0);
  EXPECT_EQ(Pixel(48, 24), sky);
  // A texel written through a lock of the back buffer is cleared away.
  KnownClearViewport(device_, 0, 0, kWidth, kHeight);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, sky, 1.0f, 0);
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
  const std::uint32_t scribble = 0xFF10E020u;
  std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + 10 * locked.Pitch + 4 * 20, &scribble, 4);
  ASSERT_EQ(back->UnlockRect(), D3D_OK);
  back->Release();
  ASSERT_EQ(Pixel(20, 10), scribble);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, sky, 1.0f, 0);
  EXPECT_EQ(Pixel(20, 10), sky);
}

// A whole clear's depth is known as well: a part drawn with depth writes is
// cleared again, so a far quad drawn after lands there.
TEST_F(KnownClearTest, DepthWrittenSinceTheClearIsClearedAgain) {
  device_->SetRenderState(D3DRS_ZENABLE, TRUE);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  KnownClearViewport(device_, 0, 0, 32, 48);
  DrawQuad(0, 0, 32, 48, 0xFFFF0000u, 0.1f);
  device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  DrawQuad(0, 0, 32, 48, 0xFF00FF00u, 0.9f);
  EXPECT_EQ(Pixel(16, 24), 0xFF00FF00u);
}

// Stencil values known from the clear settle the stencil test: a test that
// fails everywhere draws nothing, one that passes everywhere and keeps the
// values reaches GL switched off; once a draw changed values the test
// decides pixel by pixel again.
TEST_F(KnownClearTest, KnownStencilValuesSettleTheStencilTest) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
  device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device_->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFFu);
  device_->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
  // Drawn where 1 <= stencil: nowhere yet.
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
  device_->SetRenderState(D3DRS_STENCILREF, 1);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  ASSERT_EQ(DrawQuad(0, 0, 64, 48, 0xFFFFFFFFu), D3D_OK);
  EXPECT_EQ(Pixel(8, 8), 0xFF000000u);
  // Everywhere, writing zeros over zeros: the picture, and no GL stencil test.
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_ZERO);
  ASSERT_EQ(DrawQuad(0, 0, 8, 8, 0xFF0000FFu), D3D_OK);
  EXPECT_EQ(Pixel(4, 4), 0xFF0000FFu);
  EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST), GL_FALSE);
  // A square counted up to 1, then drawn where 1 <= stencil.
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  ASSERT_EQ(DrawQuad(16, 16, 32, 32, 0xFFFFFFFFu), D3D_OK);
  EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST), GL_TRUE);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  ASSERT_EQ(DrawQuad(0, 0, 64, 48, 0xFFFFFF00u), D3D_OK);
  EXPECT_EQ(Pixel(20, 20), 0xFFFFFF00u);
  EXPECT_EQ(Pixel(40, 40), 0xFF000000u);
  EXPECT_EQ(Pixel(4, 4), 0xFF0000FFu);
  // A clear of the stencil alone makes the values known again: nothing passes.
  device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
  ASSERT_EQ(DrawQuad(0, 0, 64, 48, 0xFFFF00FFu), D3D_OK);
  EXPECT_EQ(Pixel(20, 20), 0xFFFFFF00u);
}

}  // namespace
