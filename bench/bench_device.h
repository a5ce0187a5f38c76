// The offscreen window, device and 16x16 checker texture that the device
// benchmarks draw with.
#pragma once

#include <cstdlib>

#include "platform/d3d8/d3d8.h"
#include "platform/win32/window.h"

// Open builds a chain in which each member needs the one before it: window, Direct3D object,
// device, texture. It stops at the first failure and leaves what it already made in the members,
// so Close serves a half-opened object too, testing each pointer. Close resets the members to
// null, so a second call finds nothing to release.
struct BenchDevice {
  HWND window = nullptr;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  IDirect3DTexture8* texture = nullptr;

  // A windowed device of the given size on the offscreen video driver, with
  // the checker texture made; false when any of it fails.
  bool Open(const char* className, UINT width, UINT height) {
    // The last argument 0 keeps a driver that the environment already names.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WNDCLASSA cls{};
    cls.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); };
    cls.lpszClassName = className;
    RegisterClassA(&cls);
    window = CreateWindowExA(0, className, "bench", WS_POPUP, 0, 0, static_cast<int>(width),
                             static_cast<int>(height), nullptr, nullptr, nullptr, nullptr);
    d3d = window ? Direct3DCreate8(D3D_SDK_VERSION) : nullptr;
    if (!d3d) return false;
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) != D3D_OK)
      return false;
    if (device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture) != D3D_OK) return false;
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    // Pitch counts bytes, so the row is found on a BYTE pointer before the cast to DWORD. Texels
    // whose x and y differ in parity are white: (1,0) gives 1, (1,1) gives 0 and grey.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
            ((x ^ y) & 1) ? 0xFFFFFFFFu : 0xFF808080u;
    texture->UnlockRect(0);
    return true;
  }

  void Close() {
    // Unbinding stage 0 makes the device drop its own reference to the texture before both are
    // released.
    if (device) device->SetTexture(0, nullptr);
    if (texture) texture->Release();
    if (device) device->Release();
    if (d3d) d3d->Release();
    if (window) DestroyWindow(window);
    *this = BenchDevice{};
  }
};
