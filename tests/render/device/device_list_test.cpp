// Listing adapters, devices and display modes over a scripted Direct3D factory:
// the mode filter and order, the initial mode, feature flags and card words,
// the depth-stencil search and the behaviour choice.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/device/format_tables.h"
#include "render/device/render.h"
#include "render/render_fixture.h"

namespace {

// What the scripted factory reports for its one adapter.
struct AdapterScript {
  // Copied into the adapter identifier, where the card words are looked for. With this text and
  // vendor no feature is cleared.
  std::string description = "Test adapter";
  DWORD vendor = 0x10DE;
  D3DFORMAT desktop = D3DFMT_X8R8G8B8;
  std::vector<D3DDISPLAYMODE> modes;
  D3DCAPS8 caps{};
  std::vector<D3DFORMAT> depthFormats{D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8};  // accepted ones
  std::vector<D3DFORMAT> depthTried;  // filled: formats asked for, in order
  // When not empty: the depth formats accepted with each adapter format, instead of depthFormats.
  std::vector<std::pair<D3DFORMAT, D3DFORMAT>> depthPairs;
  bool created = false;  // filled: CreateDevice was asked, with these parameters
  D3DPRESENT_PARAMETERS createdWith{};
  bool makeDevice = false;  // CreateDevice makes the stand-in's device (a window is needed) instead of failing
  // Set by CreateFake and cleared by the last Release, so a test can tell whether the render
  // object let its factory go.
  bool alive = false;
};

// The create function gets no user pointer, so the script reaches the factory through this global.
// It has to stay set for as long as a factory lives, since even the last Release writes to it.
AdapterScript* g_Script = nullptr;

// A factory with one adapter that answers from g_Script. Answers are read at the time of the call,
// so a script changed between two start-ups takes effect on the next one.
class FakeDirect3D : public IDirect3D8 {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is copied first because refs_ is gone once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0) {
      g_Script->alive = false;
      delete this;
    }
    return left;
  }
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8* id) override {
    std::memset(id, 0, sizeof(*id));
    std::strncpy(id->Description, g_Script->description.c_str(), sizeof(id->Description) - 1);
    id->VendorId = g_Script->vendor;
    return D3D_OK;
  }
  UINT GetAdapterModeCount(UINT) override { return static_cast<UINT>(g_Script->modes.size()); }
  HRESULT EnumAdapterModes(UINT, UINT mode, D3DDISPLAYMODE* out) override {
    if (mode >= g_Script->modes.size()) return D3DERR_INVALIDCALL;
    *out = g_Script->modes[mode];
    return D3D_OK;
  }
  HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* out) override {
    *out = {1024, 768, 60, g_Script->desktop};
    return D3D_OK;
  }
  HRESULT CheckDeviceType(UINT, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT, BOOL) override {
    // Accepting the hardware type alone gives the adapter a single device, which Device() relies
    // on.
    return type == D3DDEVTYPE_HAL ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE,
                            D3DFORMAT format) override {
    // Other usages are accepted without a note, so depthTried holds depth-stencil queries only.
    if (usage != D3DUSAGE_DEPTHSTENCIL) return D3D_OK;
    g_Script->depthTried.push_back(format);
    // With pairs given, a depth format can suit one adapter format and not another. The window
    // tests need that to tell the desktop's format from the mode's.
    if (!g_Script->depthPairs.empty()) {
      for (const auto& p : g_Script->depthPairs)
        if (p.first == adapterFormat && p.second == format) return D3D_OK;
      return D3DERR_NOTAVAILABLE;
    }
    for (D3DFORMAT f : g_Script->depthFormats)
      if (f == format) return D3D_OK;
    return D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override { return D3D_OK; }
  HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8* caps) override {
    *caps = g_Script->caps;
    return D3D_OK;
  }
  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND window, DWORD behaviour, D3DPRESENT_PARAMETERS* params,
                       IDirect3DDevice8** device) override {
    g_Script->created = true;
    // The parameters are copied before the outcome is decided, so a test can look at them even
    // when no device is made.
    g_Script->createdWith = *params;
    *device = nullptr;
    if (!g_Script->makeDevice) return D3DERR_NOTAVAILABLE;
    // The device keeps the factory that made it.
    IDirect3D8* standIn = Direct3DCreate8(120);
    if (standIn == nullptr) return D3DERR_NOTAVAILABLE;
    const HRESULT made = standIn->CreateDevice(0, D3DDEVTYPE_HAL, window, behaviour, params, device);
    standIn->Release();
    return made;
  }

 private:
  // The creator holds the first reference, so a single Release from the render object ends the
  // factory.
  ULONG refs_ = 1;
};

IDirect3D8* CreateFake(UINT) {
  g_Script->alive = true;
  return new FakeDirect3D;
}

// A copy of what the callback saw, taken before it vetoes the start-up.
struct Listed {
  bool called = false;
  DWORD adapterCount = 0;
  AdapterInfo adapter{};
};
Listed* g_Listed = nullptr;

// Start-up callback that copies the list and returns 0 to stop before a device is made. The copy
// is needed because the render object is a local of List() and gone by the time a test looks.
int CaptureAndVeto(CRender* render, HINSTANCE, HWND, int) {
  g_Listed->called = true;
  g_Listed->adapterCount = render->m_AdapterCount;
  std::memcpy(static_cast<void*>(&g_Listed->adapter), &render->m_Adapters[0], sizeof(AdapterInfo));
  return 0;
}

// Capabilities that turn on each flag listed in FeatureFlagsFollowTheCaps, so a test can take some
// away and see what is lost. The 96 shader constants are well above the 26 that count as too few.
D3DCAPS8 CapableCaps() {
  D3DCAPS8 caps{};
  caps.Caps2 = D3DCAPS2_CANRENDERWINDOWED;
  caps.MaxTextureBlendStages = 4;
  caps.MaxSimultaneousTextures = 4;
  caps.TextureOpCaps = D3DTEXOPCAPS_MODULATE;
  caps.SrcBlendCaps = D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_ZERO;
  caps.DestBlendCaps = D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_SRCCOLOR;
  caps.RasterCaps = D3DPRASTERCAPS_ZBIAS | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_ZFOG;
  caps.AlphaCmpCaps = D3DPCMPCAPS_GREATEREQUAL;
  caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
  caps.MaxVertexShaderConst = 96;
  caps.PixelShaderVersion = D3DPS_VERSION(1, 1);
  caps.PrimitiveMiscCaps = D3DPMISCCAPS_TSSARGTEMP;
  caps.TextureCaps = D3DPTEXTURECAPS_CUBEMAP;
  return caps;
}

class DeviceList : public ::testing::Test {
 protected:
  void SetUp() override {
    script_.caps = CapableCaps();
    script_.modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_R5G6B5}};
    g_Script = &script_;
    g_Listed = &listed_;
    SetDirect3DCreateFunction(CreateFake);
  }
  void TearDown() override {
    SetDirect3DCreateFunction(nullptr);
    g_Script = nullptr;
    g_Listed = nullptr;
  }
  // Runs the start-up up to the callback, which vetoes it.
  bool List() {
    // Without the reset, a start-up that lists no device would leave the previous result and its
    // called flag in place.
    listed_ = Listed{};
    CRender render;
    const bool ok = render.Initialise(nullptr, nullptr, CaptureAndVeto, 1);
    // Checked while render still exists, so Initialise itself has to release the factory; the
    // destructor would come too late.
    EXPECT_FALSE(script_.alive) << "the factory must be released when start-up stops";
    return ok;
  }
  const DeviceInfo& Device() const { return listed_.adapter.Devices[0]; }

  AdapterScript script_;
  Listed listed_;
};

TEST_F(DeviceList, ModesAreFilteredCollapsedAndSorted) {
  // Eight modes go in and four come out: one of the 1024 x 768 pair goes as a duplicate, and three
  // are too small. 640 x 399 and 639 x 480 miss by height and by width, while 640 x 480 passes.
  // The 800 x 600 pair stays because the formats differ.
  script_.modes = {
      {1024, 768, 60, D3DFMT_X8R8G8B8}, {1024, 768, 85, D3DFMT_X8R8G8B8},  // refresh rates collapse
      {640, 480, 60, D3DFMT_R5G6B5},    {320, 200, 60, D3DFMT_R5G6B5},     // too small
      {640, 399, 60, D3DFMT_R5G6B5},    {639, 480, 60, D3DFMT_R5G6B5},     // too small
      {800, 600, 60, D3DFMT_R5G6B5},    {800, 600, 75, D3DFMT_X8R8G8B8},
  };
  EXPECT_FALSE(List());
  ASSERT_TRUE(listed_.called);
  ASSERT_EQ(listed_.adapterCount, 1u);
  ASSERT_EQ(listed_.adapter.DeviceCount, 1u);
  EXPECT_STREQ(Device().Name, "HAL");
  EXPECT_EQ(Device().DeviceType, D3DDEVTYPE_HAL);
  // Higher format number first (R5G6B5 is 23, X8R8G8B8 22), then width, then height.
  const struct {
    DWORD w, h;
    D3DFORMAT f;
    DWORD colourBits;
  } expected[] = {{640, 480, D3DFMT_R5G6B5, 16},
                  {800, 600, D3DFMT_R5G6B5, 16},
                  {800, 600, D3DFMT_X8R8G8B8, 32},
                  {1024, 768, D3DFMT_X8R8G8B8, 32}};
  ASSERT_EQ(Device().ModeCount, 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Device().Modes[i].Width, expected[i].w) << i;
    EXPECT_EQ(Device().Modes[i].Height, expected[i].h) << i;
    EXPECT_EQ(Device().Modes[i].Format, expected[i].f) << i;
    EXPECT_EQ(Device().Modes[i].ColourBits, expected[i].colourBits) << i;
  }
  EXPECT_EQ(Device().CurrentMode, 1u);  // the 16-bit 800 x 600 mode
  EXPECT_EQ(Device().CanRenderWindowed, 1u);
}

TEST_F(DeviceList, InitialModePrefers16BitElseTakesTheLast800x600) {
  struct Case {
    std::vector<D3DDISPLAYMODE> modes;
    D3DFORMAT chosen;
  };
  const Case cases[] = {
      {{{800, 600, 60, D3DFMT_R5G6B5}, {800, 600, 60, D3DFMT_X8R8G8B8}}, D3DFMT_R5G6B5},
      {{{800, 600, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X1R5G5B5}}, D3DFMT_X1R5G5B5},
      // Only 32-bit: sorted X8R8G8B8 (22) then A8R8G8B8 (21); the last wins.
      {{{800, 600, 60, D3DFMT_A8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}}, D3DFMT_A8R8G8B8},
  };
  // In the first two cases the 16-bit mode sorts to index 0 (format 23 or 24 against 22), so
  // taking the last 800 x 600 mode would pick the 32-bit one and fail.
  for (const Case& c : cases) {
    script_.modes = c.modes;
    List();
    ASSERT_EQ(listed_.adapter.DeviceCount, 1u);
    EXPECT_EQ(Device().Modes[Device().CurrentMode].Format, c.chosen);
  }
  // Without an 800 x 600 mode the first mode stays current.
  script_.modes = {{1024, 768, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_X8R8G8B8}};
  List();
  // Sorting comes first: index 0 is 640 x 480, although 1024 x 768 was reported before it.
  EXPECT_EQ(Device().CurrentMode, 0u);
}

TEST_F(DeviceList, AdapterWithOnlySmallModesFailsStartUp) {
  script_.modes = {{320, 200, 60, D3DFMT_R5G6B5}, {512, 384, 60, D3DFMT_X8R8G8B8}};
  // A veto also makes start-up fail, so the called flag below is what tells this failure from a
  // normal listing.
  EXPECT_FALSE(List());
  EXPECT_FALSE(listed_.called);  // no device to choose: the callback is never asked
}

TEST_F(DeviceList, FeatureFlagsFollowTheCaps) {
  EXPECT_FALSE(List());
  const DWORD all = DFF_MULTITEXTURE | DFF_ALPHA_BLEND | DFF_MODULATE_BLEND | DFF_ZBIAS | DFF_VERTEX_FOG |
                    DFF_TABLE_FOG | DFF_Z_FOG | DFF_ALPHA_TEST | DFF_WIREFRAME | DFF_VERTEX_SHADERS |
                    DFF_PIXEL_SHADERS | DFF_TEMP_ARGUMENT | DFF_CUBE_MAPS;
  EXPECT_EQ(Device().FeatureFlags, all);

  // With nearly empty caps just the wireframe flag is left, which needs no capability bit. The
  // shader version alone earns nothing, because 26 constants are not enough.
  script_.caps = D3DCAPS8{};
  script_.caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
  script_.caps.MaxVertexShaderConst = 26;  // not more than 26: no vertex shaders
  script_.caps.PrimitiveMiscCaps = D3DPMISCCAPS_TSSARGTEMP;  // dropped without multitexture
  List();
  EXPECT_EQ(Device().FeatureFlags, static_cast<DWORD>(DFF_WIREFRAME));
  EXPECT_EQ(Device().CanRenderWindowed, 0u);
}

TEST_F(DeviceList, CardWordsClearMisreportedFeatures) {
  struct Case {
    const char* description;
    DWORD vendor;
    DWORD cleared;
  };
  // From the second case on the vendor is one that clears nothing, as the plain card shows, so
  // what is lost comes from the words in the description. The first case is the reverse: a plain
  // text and a vendor that costs table fog.
  const Case cases[] = {
      {"Generic card", 0x1002, DFF_TABLE_FOG},
      {"Rage 128 Pro", 0x1234, DFF_TABLE_FOG | DFF_MULTITEXTURE | DFF_TEMP_ARGUMENT},
      {"Radeon 8500", 0x1234, DFF_TABLE_FOG},
      {"radeon 7000 series", 0x1234, DFF_CUBE_MAPS},
      {"RADEON 7200", 0x1234, DFF_CUBE_MAPS},
      {"3dfx Voodoo3", 0x1234, DFF_TABLE_FOG | DFF_MULTITEXTURE | DFF_TEMP_ARGUMENT},
      {"Bulldozer", 0x1234, DFF_TABLE_FOG | DFF_MULTITEXTURE | DFF_TEMP_ARGUMENT},
      {"Plain card", 0x1234, 0},
  };
  List();
  const DWORD full = Device().FeatureFlags;
  for (const Case& c : cases) {
    script_.description = c.description;
    script_.vendor = c.vendor;
    List();
    // Comparing the whole word also catches a flag cleared by mistake: the 8500 case loses table
    // fog and must keep its cube maps.
    EXPECT_EQ(Device().FeatureFlags, full & ~c.cleared) << c.description;
  }
}

TEST_F(DeviceList, DepthStencilFormatsAreTriedInOrder) {
  script_.modes = {{800, 600, 60, D3DFMT_X8R8G8B8}};
  script_.depthFormats = {D3DFMT_D24X8};
  List();
  // With 16 depth bits, no stencil and stencil preferred.
  const std::vector<D3DFORMAT> order{D3DFMT_D24X4S4, D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D24X8};
  // D24X8 is the one format accepted and comes last in the search, so the whole order gets
  // recorded. The single mode keeps a second search out of the list.
  EXPECT_EQ(script_.depthTried, order);
  ASSERT_EQ(Device().ModeCount, 1u);
  EXPECT_EQ(Device().Modes[0].DepthStencilFormat, D3DFMT_D24X8);
  EXPECT_EQ(Device().Modes[0].DepthBits, 24u);
  EXPECT_EQ(Device().Modes[0].StencilBits, 0u);

  // A stencil format is taken first when offered.
  script_.depthTried.clear();
  script_.depthFormats = {D3DFMT_D16, D3DFMT_D24S8};
  List();
  EXPECT_EQ(Device().Modes[0].DepthStencilFormat, D3DFMT_D24S8);
  EXPECT_EQ(Device().Modes[0].StencilBits, 8u);

  // No depth format at all: the format is unusable and the adapter has no device.
  script_.depthFormats = {};
  EXPECT_FALSE(List());
  EXPECT_FALSE(listed_.called);
}

// Accepts the list as it stands, so that start-up goes on to CreateDevice.
int Accept(CRender*, HINSTANCE, HWND, int) { return 1; }

// A window draws in the desktop format, so its depth format must suit that one,
// not the format of the chosen mode.
TEST_F(DeviceList, WindowedDeviceGetsADepthFormatMatchingTheDesktop) {
  script_.desktop = D3DFMT_X8R8G8B8;
  script_.modes = {{800, 600, 60, D3DFMT_R5G6B5}, {800, 600, 60, D3DFMT_X8R8G8B8}};
  // The initial mode is the 16-bit one, which goes with D16 alone, while the desktop goes with
  // D24S8 alone. D16 in the result would mean that the mode's format was used for the search.
  script_.depthPairs = {{D3DFMT_R5G6B5, D3DFMT_D16}, {D3DFMT_X8R8G8B8, D3DFMT_D24S8}};
  CRender render;
  EXPECT_FALSE(render.Initialise(nullptr, nullptr, Accept, 1));  // the scripted factory makes no device
  ASSERT_TRUE(script_.created);
  EXPECT_EQ(script_.createdWith.BackBufferWidth, 800u);
  EXPECT_EQ(script_.createdWith.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(script_.createdWith.AutoDepthStencilFormat, D3DFMT_D24S8);
  EXPECT_EQ(script_.createdWith.Windowed, TRUE);
  EXPECT_EQ(script_.createdWith.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(script_.createdWith.BackBufferCount, 1u);
}

// Shadows off (the callback sets the mode's stencil bits to 0) stay off when
// the window takes another depth format, one with stencil bits, than the
// mode; otherwise the window's format gives the stencil bits.
TEST_F(DeviceList, WindowsDepthFormatGivesNoStencilBitsToAModeWithout) {
  struct Case {
    const char* what;
    bool shadows;
    D3DFORMAT windowDepth;
    DWORD stencilBits;
  };
  const Case cases[] = {
      {"shadows off", false, D3DFMT_D24S8, 0},
      {"shadows on", true, D3DFMT_D24S8, 8},
      {"shadows on, no stencil in the window", true, D3DFMT_D24X8, 0},
  };
  // Static, because the callback must stay free of captures to convert to a function pointer.
  static bool s_Shadows = true;
  auto settings = [](CRender* render, HINSTANCE, HWND, int) {
    AdapterInfo& adapter = render->m_Adapters[render->m_CurrentAdapter];
    DeviceInfo& device = adapter.Devices[adapter.CurrentDevice];
    // The stencil bits are changed but the mode's depth format is not, so start-up has to go by
    // the bits.
    if (!s_Shadows) device.Modes[device.CurrentMode].StencilBits = 0;
    return 1;
  };
  HWND window = CreateTestWindow();
  ASSERT_NE(window, nullptr);
  script_.desktop = D3DFMT_X8R8G8B8;
  script_.modes = {{800, 600, 60, D3DFMT_R5G6B5}};
  script_.makeDevice = true;
  for (const Case& c : cases) {
    // The mode's own depth format is D24X4S4 (4 stencil bits); the window's format takes another.
    script_.depthPairs = {{D3DFMT_R5G6B5, D3DFMT_D24X4S4}, {D3DFMT_X8R8G8B8, c.windowDepth}};
    s_Shadows = c.shadows;
    // Made anew for each case and destroyed at the end of the round, so the window is free for the
    // next device.
    CRender render;
    ASSERT_TRUE(render.Initialise(nullptr, window, settings, 1)) << c.what;
    EXPECT_EQ(script_.createdWith.AutoDepthStencilFormat, c.windowDepth) << c.what;
    // With shadows on and D24S8, 8 is expected: the mode's own 4 bits must not be carried over to
    // the window's format.
    EXPECT_EQ(render.GetStencilBits(), c.stencilBits) << c.what;
    EXPECT_EQ((render.GetRenderOptions() & RENDER_OPTION_STENCIL) != 0, c.stencilBits != 0) << c.what;
  }
  DestroyTestWindow(window);
}

TEST_F(DeviceList, FullScreenDeviceKeepsTheModesFormats) {
  script_.modes = {{800, 600, 60, D3DFMT_R5G6B5}};
  script_.depthPairs = {{D3DFMT_R5G6B5, D3DFMT_D16}, {D3DFMT_X8R8G8B8, D3DFMT_D24S8}};
  auto fullScreen = [](CRender* render, HINSTANCE, HWND, int) {
    // Asks for full screen before the device is made. The desktop stays at X8R8G8B8, so the 16-bit
    // back buffer expected below has to come from the mode.
    render->m_Adapters[render->m_CurrentAdapter].FullScreenRequest = 1;
    return 1;
  };
  CRender render;
  EXPECT_FALSE(render.Initialise(nullptr, nullptr, fullScreen, 1));
  ASSERT_TRUE(script_.created);
  EXPECT_EQ(script_.createdWith.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(script_.createdWith.AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(script_.createdWith.Windowed, FALSE);
}

TEST_F(DeviceList, BehaviourPrefersPureHardwareThenSoftware) {
  struct Case {
    DWORD devCaps;
    DWORD behaviour;
  };
  const Case cases[] = {
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE,
       D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE},
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DCREATE_HARDWARE_VERTEXPROCESSING},
      {0, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
  };
  for (const Case& c : cases) {
    script_.caps.DevCaps = c.devCaps;
    List();
    ASSERT_GT(Device().ModeCount, 0u);
    // The pure device flag is added to hardware processing and not used alone; without hardware
    // transform the choice falls to software.
    EXPECT_EQ(Device().Modes[0].Behaviour, c.behaviour);
  }
}

TEST(FormatTables, BitsAndNames) {
  struct Case {
    D3DFORMAT f;
    DWORD colour, depth, stencil;
    const char* name;
  };
  const Case cases[] = {
      {D3DFMT_R8G8B8, 24, 0, 0, "D3DFMT_R8G8B8"},     {D3DFMT_X8R8G8B8, 32, 0, 0, "D3DFMT_X8R8G8B8"},
      {D3DFMT_R5G6B5, 16, 0, 0, "D3DFMT_R5G6B5"},     {D3DFMT_A4R4G4B4, 0, 0, 0, "D3DFMT_A4R4G4B4"},
      {D3DFMT_P8, 8, 0, 0, "D3DFMT_P8"},              {D3DFMT_D16_LOCKABLE, 0, 16, 0, "D3DFMT_D16_LOCKABLE"},
      {D3DFMT_D15S1, 0, 15, 1, "D3DFMT_D15S1"},       {D3DFMT_D24X4S4, 0, 24, 4, "D3DFMT_D24X4S4"},
      {D3DFMT_D24S8, 0, 24, 8, "D3DFMT_D24S8"},       {D3DFMT_D32, 0, 32, 0, "D3DFMT_D32"},
      {D3DFMT_UNKNOWN, 0, 0, 0, "D3DFMT_UNKNOWN"},
      // Every format the platform lists has its name, colour formats without bits among them.
      {D3DFMT_A8R3G3B2, 0, 0, 0, "D3DFMT_A8R3G3B2"},  {D3DFMT_L8, 0, 0, 0, "D3DFMT_L8"},
      {D3DFMT_V16U16, 0, 0, 0, "D3DFMT_V16U16"},      {D3DFMT_YUY2, 0, 0, 0, "D3DFMT_YUY2"},
      {D3DFMT_DXT2, 0, 0, 0, "D3DFMT_DXT2"},          {D3DFMT_VERTEXDATA, 0, 0, 0, "D3DFMT_VERTEXDATA"},
  };
  for (const Case& c : cases) {
    // Colour bits are 0 for depth formats and also for some colour formats such as A4R4G4B4, so 0
    // does not mean that a format is unknown.
    EXPECT_EQ(FormatColourBits(c.f), c.colour) << c.name;
    EXPECT_EQ(FormatDepthBits(c.f), c.depth) << c.name;
    EXPECT_EQ(FormatStencilBits(c.f), c.stencil) << c.name;
    EXPECT_STREQ(FormatName(c.f), c.name);
  }
  // An unlisted value gives a null name, unlike D3DFMT_UNKNOWN, which has one; a caller that
  // prints the name has to check.
  EXPECT_EQ(FormatName(static_cast<D3DFORMAT>(12345)), nullptr);
}

}  // namespace
