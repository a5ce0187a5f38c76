/*
 * Tests how a device is lost, refuses a reset and is brought back. The tests drive the state with
 * D3D8TestLoseDevice and D3D8TestAllowReset, or with injected focus events. TestCooperativeLevel
 * shows the path: D3D_OK, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, and D3D_OK again after a
 * successful Reset. That Reset also drops states and bindings, so a test that draws afterwards
 * sets the vertex format and render states again.
 */
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "platform/win32/event_injection.h"

namespace {

using DeviceLossTest = DeviceFixture;

TEST_F(DeviceLossTest, LostDeviceRefusesResetAndDrawsNothingUntilItMayBeReset) {
  // This black has to outlast the draw and the clear made while the device is lost.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  D3D8TestLoseDevice(device_);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->Reset(&params_), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // Calls still succeed, and change nothing.
  EXPECT_EQ(DrawQuad(0, 0, 32, 32, 0xFFFFFFFFu), D3D_OK);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(8, 8), 0xFF000000u);

  D3D8TestAllowReset(device_);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Present still answers D3DERR_DEVICELOST here, so it cannot tell a caller that a reset has
  // become possible; TestCooperativeLevel can.
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  ASSERT_EQ(device_->Reset(&params_), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  // The reset turned depth testing back on, so it is switched off again. Lighting may stay at its
  // default of TRUE, because D3DFVF_XYZRHW vertices are not lit.
  device_->SetVertexShader(kScreenFvf);
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  DrawQuad(0, 0, 32, 32, 0xFF00FF00u);
  EXPECT_EQ(Pixel(8, 8), 0xFF00FF00u);
}

// Delivers the window system's events queued so far (the focus changes).
void PumpWindowEvents() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// The desktop's window switch: a full-screen device is lost while its window
// is in the background and may be reset once the window is back in front; a
// windowed one goes on drawing.  The focus of another window changes nothing.
TEST_F(DeviceLossTest, AFullScreenDeviceIsLostWhileItsWindowIsInTheBackground) {
  HWND other = CreateWindowExA(0, "DeviceFixture", "other", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  // The windowed round comes first and does not lose the device, so the full-screen round begins
  // with a Reset of a working device.
  for (const BOOL windowed : {TRUE, FALSE}) {
    SCOPED_TRACE(windowed ? "windowed" : "full screen");
    D3DPRESENT_PARAMETERS pp = params_;
    pp.Windowed = windowed;
    ASSERT_EQ(device_->Reset(&pp), D3D_OK);
    device_->SetVertexShader(kScreenFvf);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);

    ASSERT_TRUE(Win32InjectFocus(other, false));
    PumpWindowEvents();
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK) << "another window's focus";
    ASSERT_TRUE(Win32InjectFocus(window_, false));
    PumpWindowEvents();
    const HRESULT away = windowed ? D3D_OK : D3DERR_DEVICELOST;
    EXPECT_EQ(device_->TestCooperativeLevel(), away);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), away);
    // Tried only on the lost device: a windowed one would accept the reset and return to default
    // states before the draw below.
    if (!windowed) {
      EXPECT_EQ(device_->Reset(&pp), D3DERR_DEVICELOST);
    }
    DrawQuad(0, 0, 32, 32, 0xFF00FF00u);
    EXPECT_EQ(Pixel(8, 8), windowed ? 0xFF00FF00u : 0xFF000000u) << "a lost device draws nothing";

    ASSERT_TRUE(Win32InjectFocus(window_, true));
    PumpWindowEvents();
    if (windowed) {
      EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
      // The windowed device was not lost, so the rest of the round, which ends in a reset, does
      // not apply to it.
      continue;
    }
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // Switched away again before the reset: lost again.
    ASSERT_TRUE(Win32InjectFocus(window_, false));
    PumpWindowEvents();
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    ASSERT_TRUE(Win32InjectFocus(window_, true));
    PumpWindowEvents();
    ASSERT_EQ(device_->Reset(&pp), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
  DestroyWindow(other);
}

TEST_F(DeviceLossTest, ResetNeedsEveryDefaultPoolResourceReleasedButKeepsManagedOnes) {
  IDirect3DVertexBuffer8* dynamicBuffer = nullptr;
  IDirect3DTexture8* managed = nullptr;
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(1024, D3DUSAGE_DYNAMIC, kScreenFvf, D3DPOOL_DEFAULT, &dynamicBuffer), D3D_OK);
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
            D3D_OK);
  // The vertex buffer and the render-target texture count; the managed texture does not.
  EXPECT_EQ(D3D8TestDefaultPoolCount(device_), 2);
  // Bound resources are the device's own references and do not block.
  device_->SetTexture(1, target);
  // From here both default-pool resources are held twice, by the test and by their binding. The
  // Release calls below give up only the test's share.
  device_->SetStreamSource(0, dynamicBuffer, sizeof(ScreenVertex));

  D3D8TestLoseDevice(device_);
  D3D8TestAllowReset(device_);
  // The test still holds both resources. They are let go one at a time with another Reset after
  // each, which works because a refused Reset leaves the device waiting for one.
  EXPECT_EQ(device_->Reset(&params_), D3DERR_INVALIDCALL);
  dynamicBuffer->Release();
  EXPECT_EQ(device_->Reset(&params_), D3DERR_INVALIDCALL);  // the render-target texture is held
  target->Release();
  // A held reference to the back buffer blocks too.
  IDirect3DSurface8* back = nullptr;
  device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  EXPECT_EQ(device_->Reset(&params_), D3DERR_INVALIDCALL);
  back->Release();
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  ASSERT_EQ(device_->Reset(&params_), D3D_OK);
  // Bindings went with the reset, releasing the last references.
  EXPECT_EQ(D3D8TestDefaultPoolCount(device_), 0);

  // The managed texture lives on and still draws.
  D3DLOCKED_RECT locked;
  ASSERT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Pitch is in bytes, so the row offset is added before the cast to 32-bit texels.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xFF00FFFFu;
  managed->UnlockRect(0);
  device_->SetVertexShader(kScreenFvf);
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  device_->SetTexture(0, managed);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  // Stage 0 is back at its default of texture times diffuse, so a white vertex colour leaves the
  // texel as it is.
  DrawQuad(0, 0, 16, 16, 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(8, 8), 0xFF00FFFFu);
  // A bound texture is also referenced by the device, so it is unbound before its count can reach
  // 0.
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(managed->Release(), 0u);
}

TEST_F(DeviceLossTest, ResetRestoresDefaultStatesAndTheNewBackBufferSize) {
  // These three settings differ from the defaults checked below, as do the lighting and depth
  // states SetUp turned off, so the checks show that Reset puts values back.
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
  D3D8TestLoseDevice(device_);
  D3D8TestAllowReset(device_);
  D3DPRESENT_PARAMETERS smaller = params_;
  smaller.BackBufferWidth = 32;
  smaller.BackBufferHeight = 16;
  ASSERT_EQ(device_->Reset(&smaller), D3D_OK);
  const struct {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } defaults[] = {{D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_CULLMODE, D3DCULL_CCW},
                  {D3DRS_ZENABLE, D3DZB_TRUE},   {D3DRS_LIGHTING, TRUE},           {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}};
  for (const auto& d : defaults) {
    DWORD value = 0;
    device_->GetRenderState(d.state, &value);
    EXPECT_EQ(value, d.value) << "state " << d.state;
  }
  DWORD op = 0;
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &op);
  EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_MODULATE));
  IDirect3DSurface8* back = nullptr;
  device_->GetRenderTarget(&back);
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 32u);
  EXPECT_EQ(desc.Height, 16u);
  back->Release();
  // The viewport has to shrink with the back buffer, from 64 columns to 32.
  D3DVIEWPORT8 vp;
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 32u);
}

TEST_F(DeviceLossTest, SwapChainsMustGoBeforeResetAndDrawIntoTheirOwnBackBuffer) {
  HWND second = CreateWindowExA(0, "DeviceFixture", "second", WS_POPUP, 0, 0, 20, 10, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(second, nullptr);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 20;
  pp.BackBufferHeight = 10;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = second;
  pp.Windowed = TRUE;
  IDirect3DSwapChain8* chain = nullptr;
  ASSERT_EQ(device_->CreateAdditionalSwapChain(&pp, &chain), D3D_OK);
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  IDirect3DSurface8 *main = nullptr, *depth = nullptr;
  // The device's own surfaces are kept so that they can be put back after drawing into the chain.
  // Both calls add a reference, given up below.
  device_->GetRenderTarget(&main);
  device_->GetDepthStencilSurface(&depth);
  ASSERT_EQ(device_->SetRenderTarget(back, nullptr), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
  // Reads follow the current render target: (19, 9) is the last pixel of the 20 x 10 buffer.
  EXPECT_EQ(Pixel(19, 9), 0xFF0000FFu);
  EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  device_->SetRenderTarget(main, depth);
  main->Release();
  depth->Release();
  back->Release();
  // This test has not cleared the main back buffer, so its exact colour is not known, only that
  // the blue did not land there.
  EXPECT_NE(Pixel(5, 5), 0xFF0000FFu);

  D3D8TestLoseDevice(device_);
  D3D8TestAllowReset(device_);
  // The surfaces were released above, so the chain itself is what blocks the reset.
  EXPECT_EQ(device_->Reset(&params_), D3DERR_INVALIDCALL);
  EXPECT_EQ(chain->Release(), 0u);
  EXPECT_EQ(device_->Reset(&params_), D3D_OK);
  DestroyWindow(second);
}

}  // namespace
