/*
 * Gives each loader test a hidden 32 x 32 window with a device on it, and two ways to see a loaded
 * texture: drawn to the target or read straight from a locked level. Set-up goes from window to
 * Direct3D object to device, and teardown lets go in the reverse order. Release counts are checked
 * at the end, so a reference left behind by a test makes it fail.
 */
#include "image_fixture.h"

#include <cstring>

#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/win32/window.h"

namespace {
LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
}  // namespace

void LoaderFixture::SetUp() {
  // A window class stays registered for the whole process and a second registration would fail, so
  // only the first test does it.
  static bool registered = false;
  if (!registered) {
    WNDCLASSA cls{};
    cls.lpfnWndProc = Proc;
    cls.lpszClassName = "LoaderFixture";
    ASSERT_NE(RegisterClassA(&cls), 0);
    registered = true;
  }
  window_ = CreateWindowExA(0, "LoaderFixture", "t", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window_, nullptr);
  d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d_, nullptr);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 32;
  pp.BackBufferHeight = 32;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = window_;
  pp.Windowed = TRUE;
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device_),
            D3D_OK);
  // Vertices are already in screen space, so no transforms apply.
  device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
}

void LoaderFixture::TearDown() {
  // Teardown also runs after a failed set-up, hence the null checks.
  if (device_) {
    // A bound texture is referenced by the device.
    device_->SetTexture(0, nullptr);
    EXPECT_EQ(device_->Release(), 0u);
  }
  if (d3d_) {
    EXPECT_EQ(d3d_->Release(), 0u);
  }
  if (window_) DestroyWindow(window_);
}

Texels LoaderFixture::DrawAndRead(IDirect3DTexture8* texture, std::uint32_t w, std::uint32_t h) {
  struct V {
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
  };
  float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Texture coordinates span 0 to 1 over w x h pixels, so w and h should be the level's size.
  V quad[4] = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
               {fw, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
               {fw, fh, 0, 1, 0xFFFFFFFFu, 1, 1},
               {0, fh, 0, 1, 0xFFFFFFFFu, 0, 1}};
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  device_->SetTexture(0, texture);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(V)), D3D_OK);
  Texels out;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      out.push_back(D3D8TestReadPixel(device_, static_cast<int>(x), static_cast<int>(y)) | 0xFF000000u);
  device_->SetTexture(0, nullptr);
  return out;
}

Texels LoaderFixture::ReadLevel(IDirect3DTexture8* texture, UINT level) {
  D3DSURFACE_DESC desc;
  texture->GetLevelDesc(level, &desc);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  Texels out;
  for (UINT y = 0; y < desc.Height; ++y)
    for (UINT x = 0; x < desc.Width; ++x) {
      // Rows are Pitch bytes apart, which may exceed Width * 4.
      std::uint32_t v;
      std::memcpy(&v, static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
      out.push_back(v);
    }
  texture->UnlockRect(level);
  return out;
}

// Compares channel by channel, alpha included, so errors cannot add up across channels.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int s = 0; s < 32; s += 8)
    if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > tolerance) return false;
  return true;
}

