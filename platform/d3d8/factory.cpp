// The Direct3D 8 factory: one adapter per SDL display, its modes (see
// display_modes.h), what the OpenGL stand-in device can do, and device
// creation.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/d3d8/device_impl.h"
#include "platform/d3d8/display_modes.h"
#include "platform/d3d8/pixel_format.h"
#include "platform/win32/window.h"
#include "platform/win32/window_bridge.h"

namespace d3d8 {
namespace {

// Chooses by bit depth alone, not by channel order. SDL's RGB888 counts 24 bits and ARGB8888
// counts 32, and both land in the default, as does an unknown format, which counts 0.
D3DFORMAT FromSdlFormat(Uint32 format) {
  switch (SDL_BITSPERPIXEL(format)) {
    case 15:
      return D3DFMT_X1R5G5B5;
    case 16:
      return D3DFMT_R5G6B5;
    default:
      return D3DFMT_X8R8G8B8;
  }
}

// Probes OpenGL once on a hidden window: renderer texts and limits.
bool ProbeGl(GlFacts* facts) {
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) {
    std::fprintf(stderr, "d3d8: no OpenGL window (%s)\n", SDL_GetError());
    return false;
  }
  // Creating the context also makes it current, which the glGet calls below depend on.
  SDL_GLContext c = SDL_GL_CreateContext(w);
  if (!c) {
    std::fprintf(stderr, "d3d8: no OpenGL context (%s)\n", SDL_GetError());
    SDL_DestroyWindow(w);
    return false;
  }
  // The text is copied because GL owns the string and the context is deleted before this function
  // returns. A null answer becomes an empty string.
  auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return std::string(s ? reinterpret_cast<const char*>(s) : "");
  };
  facts->renderer = text(GL_RENDERER);
  facts->vendor = text(GL_VENDOR);
  facts->version = text(GL_VERSION);
  // These starting values stand if a query fails and leaves its output untouched.
  GLint units = 1, size = 2048;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  // The upper bound of 8 matches the eight texture stages that the pixel and vertex stage keys
  // hold. The value later becomes the reported number of blend stages.
  facts->textureUnits = std::clamp(units, 1, 8);
  facts->maxTextureSize = std::max(size, 64);
  // Framebuffer objects are part of core OpenGL from 3.0; below that the extension has to be
  // present. atof reads just the leading number, so a version text starting "4.6 (Compatibility"
  // gives 4.6 and passes, while "2.1" depends on the extension. The extension query needs the
  // context, so it comes before the deletion.
  bool fbo = SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object") ||
             std::atof(facts->version.c_str()) >= 3.0;
  SDL_GL_DeleteContext(c);
  SDL_DestroyWindow(w);
  if (!fbo) std::fprintf(stderr, "d3d8: OpenGL lacks framebuffer objects\n");
  return fbo;
}

}  // namespace

// The one list of depth formats: the two format checks and CreateDevice's automatic depth buffer
// all ask it, so a format added here is offered and accepted together.
bool IsDepthFormat(D3DFORMAT format) {
  return format == D3DFMT_D16 || format == D3DFMT_D24X8 || format == D3DFMT_D24S8;
}

// Formats a display mode may have. A8R8G8B8 is left out because a display has no alpha;
// CheckDeviceType and CreateDevice admit it separately as a back buffer format.
bool IsDisplayFormat(D3DFORMAT format) {
  return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5;
}

// Needs SDL's video system running, which Direct3DCreate8 sees to before it constructs a factory.
// The adapter list is filled here and the query methods only read it, so they report the desktop
// as it was at this moment.
Factory::Factory(const GlFacts& facts) : facts_(facts) {
  // An SDL error gives a negative count, so the loop does not run and the factory has no adapters;
  // every call that takes an adapter number then refuses it.
  int displays = SDL_GetNumVideoDisplays();
  for (int d = 0; d < displays; ++d) {
    SDL_DisplayMode desk;
    // A display that is skipped takes no number, so adapter numbers stay without gaps but may
    // differ from SDL's display indices.
    if (SDL_GetDesktopDisplayMode(d, &desk) != 0 || desk.w <= 0 || desk.h <= 0) continue;
    Adapter a;
    a.desktop = D3DDISPLAYMODE{static_cast<UINT>(desk.w), static_cast<UINT>(desk.h),
                               static_cast<UINT>(desk.refresh_rate), FromSdlFormat(desk.format)};
    // What the monitor lists does not matter: the picture is scaled into
    // the window (see display_modes.h).
    a.modes = StandInDisplayModes(a.desktop);
    adapters_.push_back(a);
  }
}

Factory::~Factory() = default;

UINT Factory::GetAdapterCount() { return static_cast<UINT>(adapters_.size()); }

// Fields not written below stay zero from the memset. snprintf cuts long driver texts to the size
// of the field and still terminates them.
HRESULT Factory::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id) {
  if (!id || adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  std::memset(id, 0, sizeof *id);
  std::snprintf(id->Driver, sizeof id->Driver, "OpenGL %s", facts_.version.c_str());
  std::snprintf(id->Description, sizeof id->Description, "%s (%s)", facts_.renderer.c_str(),
                facts_.vendor.c_str());
  return D3D_OK;
}

// An unknown adapter has 0 modes rather than an error, since the return type has no room for one.
UINT Factory::GetAdapterModeCount(UINT adapter) {
  return adapter < adapters_.size() ? static_cast<UINT>(adapters_[adapter].modes.size()) : 0;
}

// Valid mode numbers run from 0 to GetAdapterModeCount - 1, in the order StandInDisplayModes built
// them: all 16-bit sizes first, then the 32-bit ones.
HRESULT Factory::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) {
  if (!displayMode || adapter >= adapters_.size() || mode >= adapters_[adapter].modes.size())
    return D3DERR_INVALIDCALL;
  *displayMode = adapters_[adapter].modes[mode];
  return D3D_OK;
}

HRESULT Factory::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) {
  if (!displayMode || adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  *displayMode = adapters_[adapter].desktop;
  return D3D_OK;
}

// The back buffer must have the display's format, with one exception: an X8R8G8B8 display also
// takes A8R8G8B8, which only adds alpha. R5G6B5 with X1R5G5B5 is refused although both have 16
// bits. The windowed flag makes no difference.
HRESULT Factory::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                 D3DFORMAT backBufferFormat, BOOL) {
  if (adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  if (!IsDisplayFormat(displayFormat)) return D3DERR_NOTAVAILABLE;
  bool match = backBufferFormat == displayFormat ||
               (displayFormat == D3DFMT_X8R8G8B8 && backBufferFormat == D3DFMT_A8R8G8B8);
  return match ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Usage decides before resource type: a depth-stencil request is answered first, then a render
// target, and only a request with neither reaches the switch. The display format is ignored, so
// the answer is the same for every display mode.
HRESULT Factory::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage,
                                   D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
  if (adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  if (usage & D3DUSAGE_DEPTHSTENCIL)
    return resourceType == D3DRTYPE_SURFACE && IsDepthFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
  // Render targets come in the two 32-bit formats only, whatever the resource type, even though a
  // 16-bit display format is accepted for the back buffer.
  if (usage & D3DUSAGE_RENDERTARGET)
    return checkFormat == D3DFMT_X8R8G8B8 || checkFormat == D3DFMT_A8R8G8B8 ? D3D_OK : D3DERR_NOTAVAILABLE;
  switch (resourceType) {
    case D3DRTYPE_TEXTURE:
    case D3DRTYPE_CUBETEXTURE:
    case D3DRTYPE_SURFACE:
      return IsTextureFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    case D3DRTYPE_VERTEXBUFFER:
      return checkFormat == D3DFMT_VERTEXDATA ? D3D_OK : D3DERR_NOTAVAILABLE;
    case D3DRTYPE_INDEXBUFFER:
      return checkFormat == D3DFMT_INDEX16 || checkFormat == D3DFMT_INDEX32 ? D3D_OK : D3DERR_NOTAVAILABLE;
    default:
      return D3DERR_NOTAVAILABLE;
  }
}

// Any depth format goes with any render target here, so the display and target formats are not
// looked at.
HRESULT Factory::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT,
                                        D3DFORMAT depthStencilFormat) {
  if (adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  return IsDepthFormat(depthStencilFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Writes the whole structure for GetDeviceCaps, which has already checked the adapter and the
// pointer. Clearing it first means that a capability not named below reads as absent.
void Factory::FillCaps(UINT adapter, D3DCAPS8* c) const {
  std::memset(c, 0, sizeof *c);
  c->DeviceType = D3DDEVTYPE_HAL;
  c->AdapterOrdinal = adapter;
  c->Caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_DYNAMICTEXTURES;
  c->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE;
  c->DevCaps = D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
  // The pixel stage the device generates keeps a temporary register beside
  // current (D3DTA_TEMP, D3DTSS_RESULTARG).
  c->PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                         D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_TSSARGTEMP;
  // Vertex and table fog are both reported because PixelFogOf accepts either mode, the table mode
  // winning when both are set.
  c->RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX |
                  D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_ZBIAS | D3DPRASTERCAPS_ZFOG;
  c->ZCmpCaps = c->AlphaCmpCaps = 0xFF;
  c->SrcBlendCaps = 0x7FF;
  c->DestBlendCaps = 0x3FF;
  c->ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
  c->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_ALPHAPALETTE |
                   D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
  c->TextureFilterCaps = c->CubeTextureFilterCaps =
      D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
      D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  c->TextureAddressCaps =
      D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_BORDER;
  // These limits come from the probe, not from constants, so they vary with the OpenGL driver.
  c->MaxTextureWidth = c->MaxTextureHeight = static_cast<DWORD>(facts_.maxTextureSize);
  c->MaxTextureRepeat = 8192;
  c->MaxTextureAspectRatio = static_cast<DWORD>(facts_.maxTextureSize);
  c->MaxAnisotropy = 1;
  c->MaxVertexW = 1e10f;
  c->GuardBandLeft = c->GuardBandTop = -8192.0f;
  c->GuardBandRight = c->GuardBandBottom = 8192.0f;
  c->StencilCaps = 0xFF;
  c->FVFCaps = 8;
  // This list must agree with KnownOperation in fixed_pixel_stage.cpp. An operation reported here
  // but unknown there would be drawn as a plain modulate.
  c->TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                     D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD |
                     D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_ADDSIGNED2X | D3DTEXOPCAPS_SUBTRACT |
                     D3DTEXOPCAPS_BLENDDIFFUSEALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHA |
                     D3DTEXOPCAPS_BLENDFACTORALPHA | D3DTEXOPCAPS_BLENDCURRENTALPHA | D3DTEXOPCAPS_DOTPRODUCT3;
  // Between 1 and 8, as ProbeGl clamps it.
  c->MaxTextureBlendStages = c->MaxSimultaneousTextures = static_cast<DWORD>(facts_.textureUnits);
  // Each of these has its counterpart in the generated vertex stage: generated coordinates, the
  // material colour sources, directional and positional lights, and the local viewer.
  c->VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                            D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
  // The vertex stage declares its light arrays with eight elements and clamps the light count to
  // 8, so raising this number alone would not light more.
  c->MaxActiveLights = 8;
  c->MaxPointSize = 64.0f;
  c->MaxPrimitiveCount = 0xFFFFF;
  c->MaxVertexIndex = 0xFFFFFF;
  c->MaxStreams = 16;
  c->MaxStreamStride = 255;
  // Shader token streams are kept but not run: no shader support is reported
  // (unless a test asks for it), so callers take their fixed-function paths.
  c->VertexShaderVersion = g_ShaderCaps.vertexShaderVersion;
  // The shader limits are read from g_ShaderCaps at each call, so a change there shows in the next
  // query without a new factory.
  c->MaxVertexShaderConst = g_ShaderCaps.vertexShaderConstants;
  c->PixelShaderVersion = g_ShaderCaps.pixelShaderVersion;
}

HRESULT Factory::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
  if (!caps || adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  FillCaps(adapter, caps);
  return D3D_OK;
}

// Checks the request, completes the caller's parameters in place, makes a GL context on the window
// and starts a device on it. *device is nulled before the other checks, so a failure after that
// leaves null there. The completed parameters are written back even when a later step fails.
HRESULT Factory::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                              D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) {
  if (!device) return D3DERR_INVALIDCALL;
  *device = nullptr;
  if (!params || adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  const DWORD processing = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                           D3DCREATE_MIXED_VERTEXPROCESSING;
  // Exactly one of the three processing flags has to be set: none gives 0 and two give a sum, and
  // neither equals a single flag.
  DWORD chosen = behaviour & processing;
  if (chosen != D3DCREATE_SOFTWARE_VERTEXPROCESSING && chosen != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      chosen != D3DCREATE_MIXED_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  if (behaviour & D3DCREATE_PUREDEVICE) return D3DERR_INVALIDCALL;
  // The device window wins over the focus window; the focus window serves only when no device
  // window is named.
  HWND windowHandle = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
  SDL_Window* window = static_cast<SDL_Window*>(Win32SdlWindow(windowHandle));
  if (!window) return D3DERR_INVALIDCALL;
  // Only a windowed device may leave the format open and take the desktop's. A full-screen request
  // with D3DFMT_UNKNOWN stays unknown and fails the next check.
  if (params->BackBufferFormat == D3DFMT_UNKNOWN && params->Windowed)
    params->BackBufferFormat = adapters_[adapter].desktop.Format;
  if (!IsDisplayFormat(params->BackBufferFormat) && params->BackBufferFormat != D3DFMT_A8R8G8B8)
    return D3DERR_INVALIDCALL;
  if (params->EnableAutoDepthStencil && !IsDepthFormat(params->AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
  // Counts of 0 and 1 both mean one back buffer, and 1 is written back below.
  if (params->BackBufferCount > 1) return D3DERR_INVALIDCALL;
  // If either side is 0, both are taken from the window: 800 x 0 on a 640 x 480 window becomes 640
  // x 480. The lower bound of 1 avoids an empty back buffer.
  if (params->BackBufferWidth == 0 || params->BackBufferHeight == 0) {
    int w, h;
    SDL_GetWindowSize(window, &w, &h);
    params->BackBufferWidth = static_cast<UINT>(std::max(w, 1));
    params->BackBufferHeight = static_cast<UINT>(std::max(h, 1));
  }
  params->BackBufferCount = 1;

  // SDL keeps these attributes for the whole process and other code may have changed them since
  // the probe, so they are set again just before the context is made.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::fprintf(stderr, "d3d8: no OpenGL context on the window (%s)\n", SDL_GetError());
    return D3DERR_NOTAVAILABLE;
  }
  // Full screen covers the display with the window and scales the back
  // buffer into it; the display's own mode is left as it is.
  if (!params->Windowed &&
      !Win32SetFullScreen(window, true, static_cast<int>(params->BackBufferWidth),
                          static_cast<int>(params->BackBufferHeight))) {
    // A refused full screen is not an error: the device goes on in its window, and the message is
    // printed once per process, not once per device.
    static bool told = false;
    if (!told)
      std::fprintf(stderr, "d3d8: %s\n",
                   Win32WindowsAreOffscreen() ? "no display to cover: the full-screen device draws in its window"
                                              : "full screen refused: the device draws in its window");
    told = true;
  }
  // The device gets the parameters after they have been completed, so it sees the real size,
  // format and count.
  Device* d = new Device(this, adapter, window, context, *params);
  if (!d->Start()) {
    d->Release();
    return D3DERR_NOTAVAILABLE;
  }
  *device = d;
  return D3D_OK;
}

}  // namespace d3d8

// Returns null on a wrong SDK version, without a video system, or when the OpenGL probe failed.
// Each successful call makes a new factory from the same probed facts.
IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) {
    std::fprintf(stderr, "d3d8: unexpected SDK version %u\n", sdkVersion);
    return nullptr;
  }
  // Video has to be up before the probe creates its window and before the factory counts displays.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "d3d8: no video system (%s)\n", SDL_GetError());
    return nullptr;
  }
  // Static, so the probe's results are kept for later calls.
  static d3d8::GlFacts facts;
  static bool probed = false, usable = false;
  if (!probed) {
    // The GL library stays loaded for the life of the process: unloading the
    // driver would only strand what it keeps.
    if (SDL_GL_LoadLibrary(nullptr) != 0) std::fprintf(stderr, "d3d8: no OpenGL library (%s)\n", SDL_GetError());
    // A failed probe is remembered as well: later calls return null without trying again. A
    // library that did not load is only reported above, and the probe's result decides.
    usable = d3d8::ProbeGl(&facts);
    probed = true;
  }
  if (!usable) return nullptr;
  return new d3d8::Factory(facts);
}
