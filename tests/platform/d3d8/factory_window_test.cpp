#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/display_modes.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/win32/window.h"
#include "platform/win32/window_bridge.h"

namespace {

std::vector<UINT> g_messages;

LRESULT RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  g_messages.push_back(m);
  return DefWindowProcA(w, m, wp, lp);
}

void RegisterRecording() {
  static bool done = false;
  if (done) return;
  WNDCLASSA cls{};
  cls.lpfnWndProc = RecordingProc;
  cls.lpszClassName = "Recording";
  ASSERT_NE(RegisterClassA(&cls), 0);
  EXPECT_EQ(RegisterClassA(&cls), 0);  // a second registration of the name
  done = true;
}

TEST(Win32WindowTest, FrameModelMakesAdjustSetPosAndClientRectAgree) {
  RegisterRecording();
  const DWORD styles[] = {WS_POPUP, WS_POPUP | WS_BORDER, WS_OVERLAPPEDWINDOW};
  for (DWORD style : styles) {
    HWND w = CreateWindowExA(0, "Recording", "t", style, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    RECT r{0, 0, 320, 200};
    ASSERT_TRUE(AdjustWindowRect(&r, style, FALSE));
    ASSERT_TRUE(SetWindowPos(w, HWND_TOP, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER));
    RECT client;
    ASSERT_TRUE(GetClientRect(w, &client));
    EXPECT_EQ(client.right, 320) << std::hex << style;
    EXPECT_EQ(client.bottom, 200) << std::hex << style;
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), style);
    DestroyWindow(w);
  }
  RECT client;
  EXPECT_FALSE(GetClientRect(reinterpret_cast<HWND>(0x7777), &client));
}

TEST(Win32WindowTest, StyleChangesAndVisibilityShowInTheStyleWord) {
  RegisterRecording();
  HWND w = CreateWindowExA(0, "Recording", "t", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetWindowLongA(w, GWL_STYLE) & static_cast<LONG>(WS_VISIBLE), 0);
  LONG old = SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_BORDER));
  EXPECT_EQ(static_cast<DWORD>(old), WS_OVERLAPPEDWINDOW);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), WS_POPUP | WS_VISIBLE | WS_BORDER);
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_EQ(GetWindowLongA(w, GWL_STYLE) & static_cast<LONG>(WS_VISIBLE), 0);
  DestroyWindow(w);
}

TEST(Win32WindowTest, PostedMessagesReachTheProcedureAndCloseEndsInQuit) {
  RegisterRecording();
  HWND w = CreateWindowExA(0, "Recording", "t", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  g_messages.clear();
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }  // drop what the window system queued
  ASSERT_TRUE(PostMessageA(w, WM_USER + 5, 1, 2));
  ASSERT_TRUE(PostMessageA(w, WM_CLOSE, 0, 0));
  std::vector<UINT> seen;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message >= WM_USER || msg.message == WM_CLOSE) seen.push_back(msg.message);
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 5, WM_CLOSE}));
  // The default handling of WM_CLOSE destroyed the window.
  EXPECT_NE(std::find(g_messages.begin(), g_messages.end(), WM_DESTROY), g_messages.end());
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
  PostQuitMessage(3);
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

// Whatever the monitor lists, the stand-in offers the usual 4:3 sizes up to
// the desktop's height at 16 and 32 bits: the device's picture is scaled
// into its window, so any of them can be drawn.
TEST(Direct3DFactoryTest, ModesAreTheUsualFourByThreeSizesUpToTheDesktopsHeightAtEachDepth) {
  auto sizes = [](const std::vector<D3DDISPLAYMODE>& modes, D3DFORMAT format) {
    std::vector<std::pair<UINT, UINT>> out;
    for (const D3DDISPLAYMODE& m : modes)
      if (m.Format == format) out.push_back({m.Width, m.Height});
    return out;
  };
  const std::vector<std::pair<UINT, UINT>> upTo1024 = {{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 960}};
  // A 1280 x 1024 monitor (which lists no 4:3 mode of its own).
  const std::vector<D3DDISPLAYMODE> big = d3d8::StandInDisplayModes(D3DDISPLAYMODE{1280, 1024, 60, D3DFMT_X8R8G8B8});
  EXPECT_EQ(sizes(big, D3DFMT_R5G6B5), upTo1024);
  EXPECT_EQ(sizes(big, D3DFMT_X8R8G8B8), upTo1024);
  EXPECT_EQ(big.size(), 10u);
  EXPECT_EQ(big[0].RefreshRate, 60u);
  // The offscreen display (1024 x 768), through the factory itself.
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DDISPLAYMODE desktop;
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  std::vector<D3DDISPLAYMODE> listed(d3d->GetAdapterModeCount(0));
  for (UINT i = 0; i < listed.size(); ++i) ASSERT_EQ(d3d->EnumAdapterModes(0, i, &listed[i]), D3D_OK);
  std::vector<std::pair<UINT, UINT>> expected;
  for (const auto& size : upTo1024)
    if (size.second <= desktop.Height) expected.push_back(size);
  EXPECT_EQ(sizes(listed, D3DFMT_R5G6B5), expected) << desktop.Width << " x " << desktop.Height;
  EXPECT_EQ(sizes(listed, D3DFMT_X8R8G8B8), expected);
  EXPECT_EQ(listed.size(), expected.size() * 2);
  d3d->Release();
}

TEST(Direct3DFactoryTest, AdaptersModesAndFormatsAreWhatTheDeviceCanDo) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION + 1), nullptr);
  ASSERT_GE(d3d->GetAdapterCount(), 1u);
  D3DDISPLAYMODE desktop;
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  UINT modes = d3d->GetAdapterModeCount(0);
  ASSERT_GE(modes, 1u);
  bool big = false;
  for (UINT i = 0; i < modes; ++i) {
    D3DDISPLAYMODE m;
    ASSERT_EQ(d3d->EnumAdapterModes(0, i, &m), D3D_OK);
    big = big || (m.Width >= 640 && m.Height >= 400);
  }
  EXPECT_TRUE(big);
  D3DDISPLAYMODE m;
  EXPECT_EQ(d3d->EnumAdapterModes(0, modes, &m), D3DERR_INVALIDCALL);
  D3DADAPTER_IDENTIFIER8 id;
  ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_GT(std::strlen(id.Description), 0u);

  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, desktop.Format, desktop.Format, TRUE), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_REF, desktop.Format, desktop.Format, TRUE), D3DERR_NOTAVAILABLE);
  const struct {
    D3DFORMAT format;
    HRESULT expected;
  } depth[] = {{D3DFMT_D24S8, D3D_OK},
               {D3DFMT_D16, D3D_OK},
               {D3DFMT_D24X8, D3D_OK},
               {D3DFMT_D24X4S4, D3DERR_NOTAVAILABLE},
               {D3DFMT_D15S1, D3DERR_NOTAVAILABLE},
               {D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE}};
  for (const auto& d : depth) {
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, desktop.Format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                     d.format),
              d.expected)
        << d.format;
  }
  D3DCAPS8 caps;
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_TRUE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED);
  EXPECT_EQ(caps.VertexShaderVersion & 0xFFFF, 0u);
  EXPECT_GE(caps.MaxTextureBlendStages, 2u);
  EXPECT_NE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_TSSARGTEMP, 0u);  // the stages' temporary register

  // A device needs a window of this stand-in.
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = desktop.Format;
  IDirect3DDevice8* device = nullptr;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, reinterpret_cast<HWND>(0x4444),
                              D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(d3d->Release(), 0u);
}

}  // namespace

namespace {

LRESULT PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

TEST(Direct3DFactoryTest, ResourcesHeldPastTheDeviceAreReleasedSafely) {
  WNDCLASSA cls{};
  cls.lpfnWndProc = PlainProc;
  cls.lpszClassName = "Orphans";
  RegisterClassA(&cls);
  HWND window = CreateWindowExA(0, "Orphans", "t", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.hDeviceWindow = window;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &device), D3D_OK);
  // The size of a window's client area when none is given.
  EXPECT_EQ(pp.BackBufferWidth, 16u);
  IDirect3DTexture8* texture = nullptr;
  IDirect3DCubeTexture8* cube = nullptr;
  IDirect3DSurface8* depth = nullptr;
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture), D3D_OK);
  ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
  ASSERT_EQ(device->CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
  EXPECT_EQ(device->Release(), 0u);
  // Without a device the memory side still answers.
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(locked.Pitch, 8);  // one DXT1 block a row
  EXPECT_EQ(texture->UnlockRect(1), D3D_OK);
  EXPECT_EQ(level->Release(), 1u);
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(cube->Release(), 0u);
  EXPECT_EQ(depth->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
  DestroyWindow(window);
}

}  // namespace

namespace {

LRESULT FullScreenProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// A full-screen device covers the display with its window and leaves the
// display's own mode alone: the client area keeps the back buffer's size,
// the picture is scaled into the window to fit, centred on black, and mouse
// points are told in the client area's pixels.  Windowed again, the window
// takes the client size.  (The offscreen display stands for a real one
// here; without the test's leave a full-screen device draws in its window,
// as every headless run does.)
TEST(Direct3DFactoryTest, AFullScreenDeviceCoversTheDisplayAndScalesItsPictureIntoIt) {
  WNDCLASSA cls{};
  cls.lpfnWndProc = FullScreenProc;
  cls.lpszClassName = "FullScreen";
  RegisterClassA(&cls);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DDISPLAYMODE desktop;
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  // The offscreen driver keeps a window's drawing surface at the size it was
  // made with, so the window starts as large as the display it will cover.
  HWND window = CreateWindowExA(0, "FullScreen", "t", WS_POPUP, 0, 0, static_cast<int>(desktop.Width),
                                static_cast<int>(desktop.Height), nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  // A wide back buffer (16:9) on the display: bars above and below.
  const int width = 800, height = 450;
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = FALSE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

  // Offscreen without the test's leave: drawn in the window as it was.
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
  EXPECT_FALSE(Win32IsFullScreen(window));
  device->Release();

  Win32TestAllowOffscreenFullScreen(true);
  device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
  EXPECT_TRUE(Win32IsFullScreen(window));
  RECT client{}, outer{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, width);
  EXPECT_EQ(client.bottom, height);
  // The picture's place on the display: scaled by the display's width.
  const int shown = static_cast<int>(desktop.Width) * height / width;
  const int bar = (static_cast<int>(desktop.Height) - shown) / 2;
  ASSERT_GT(bar, 4);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC03020, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const int cx = static_cast<int>(desktop.Width) / 2, cy = static_cast<int>(desktop.Height) / 2;
  EXPECT_EQ(D3D8TestReadWindowPixel(device, cx, cy) & 0xFFFFFF, 0xC03020u) << "the picture in the middle";
  EXPECT_EQ(D3D8TestReadWindowPixel(device, cx, bar + 2) & 0xFFFFFF, 0xC03020u) << "down from the bar";
  EXPECT_EQ(D3D8TestReadWindowPixel(device, cx, bar - 3) & 0xFFFFFF, 0u) << "the bar above";
  EXPECT_EQ(D3D8TestReadWindowPixel(device, cx, static_cast<int>(desktop.Height) - 2) & 0xFFFFFF, 0u)
      << "the bar below";
  // Mouse points: the window's pixels told in the client area's, and back.
  const POINT corner = Win32WindowToClient(window, 0, bar);
  EXPECT_EQ(corner.x, 0);
  EXPECT_EQ(corner.y, 0);
  const POINT middle = Win32WindowToClient(window, cx, cy);
  EXPECT_EQ(middle.x, width / 2);
  EXPECT_EQ(middle.y, height / 2);
  for (const POINT p : {POINT{1, 1}, POINT{399, 224}, POINT{799, 449}}) {
    const POINT onWindow = Win32ClientToWindow(window, p);
    const POINT back = Win32WindowToClient(window, onWindow.x, onWindow.y);
    EXPECT_EQ(back.x, p.x);
    EXPECT_EQ(back.y, p.y);
  }
  // Windowed again: the window is the back buffer's size.
  pp.Windowed = TRUE;
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  EXPECT_FALSE(Win32IsFullScreen(window));
  GetClientRect(window, &client);
  GetWindowRect(window, &outer);
  EXPECT_EQ(client.right, width);
  EXPECT_EQ(client.bottom, height);
  EXPECT_EQ(outer.right - outer.left, width);
  Win32TestAllowOffscreenFullScreen(false);
  device->Release();
  d3d->Release();
  DestroyWindow(window);
}

}  // namespace
