// Paths that depend on what the chosen device can do: the device callback
// changes the feature flags of the listed device before it is created.
#include "render/render_fixture.h"

namespace {

DWORD g_AddFlags = 0;
DWORD g_ClearFlags = 0;

int ChangeFlags(CRender* render, HINSTANCE, HWND, int) {
  AdapterInfo& adapter = render->m_Adapters[render->m_CurrentAdapter];
  DeviceInfo& device = adapter.Devices[adapter.CurrentDevice];
  device.FeatureFlags = (device.FeatureFlags | g_AddFlags) & ~g_ClearFlags;
  return 1;
}

// A render object whose device has the flags changed as asked.
class FeatureDevice : public ::testing::Test {
 protected:
  void Start(DWORD add, DWORD clear) {
    g_AddFlags = add;
    g_ClearFlags = clear;
    window_ = CreateTestWindow();
    ASSERT_NE(window_, nullptr);
    render_ = new CRender;
    ASSERT_TRUE(render_->Initialise(nullptr, window_, ChangeFlags, 1));
  }
  void TearDown() override {
    delete render_;
    DestroyTestWindow(window_);
  }
  CRender* render_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(FeatureDevice, TemporaryArgumentModesUseTheTextureFactor) {
  Start(DFF_TEMP_ARGUMENT, 0);
  ASSERT_NE(render_->GetFeatureFlags() & DFF_TEMP_ARGUMENT, 0u);
  render_->SetBlendMode(24);
  EXPECT_EQ(StageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
  EXPECT_EQ(StageState(1, D3DTSS_COLORARG1), D3DTA_TFACTOR);
  EXPECT_EQ(StageState(1, D3DTSS_ALPHAARG1), D3DTA_TFACTOR);
  EXPECT_EQ(StageState(2, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
  EXPECT_EQ(DeviceState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  render_->SetBlendMode(25);
  EXPECT_EQ(StageState(1, D3DTSS_COLORARG1), D3DTA_TFACTOR);
  EXPECT_EQ(DeviceState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));

  // With more than two textures at once the three-stage forms are taken.
  ASSERT_GT(render_->GetCaps().MaxSimultaneousTextures, 2u);
  render_->SetBlendMode(21);
  EXPECT_EQ(StageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG1));
  EXPECT_EQ(StageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_ADD));
  EXPECT_EQ(StageState(2, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
  EXPECT_EQ(StageState(2, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE));
  render_->SetBlendMode(22);
  EXPECT_EQ(StageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SUBTRACT));
  render_->SetBlendMode(18);
  EXPECT_EQ(StageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_BLENDFACTORALPHA));
  EXPECT_EQ(StageState(2, D3DTSS_COLORARG1), D3DTA_CURRENT);
  EXPECT_EQ(StageState(2, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_DISABLE));
}

// On a device without the temporary argument, mode 24 is drawn as mode 3.
TEST_F(FeatureDevice, Mode24WithoutTemporaryArgumentLeavesTheDeviceAsMode3) {
  Start(0, DFF_TEMP_ARGUMENT);
  ASSERT_EQ(render_->GetFeatureFlags() & DFF_TEMP_ARGUMENT, 0u);
  const D3DTEXTURESTAGESTATETYPE kStageStates[] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                                   D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
  auto snapshot = [&]() {
    std::vector<DWORD> v;
    for (DWORD stage = 0; stage < 3; ++stage)
      for (auto t : kStageStates) v.push_back(StageState(stage, t));
    for (auto rs : {D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_SPECULARENABLE, D3DRS_STENCILPASS, D3DRS_STENCILZFAIL})
      v.push_back(DeviceState(rs));
    return v;
  };
  render_->SetBlendMode(20);
  render_->SetBlendMode(3);
  const auto asMode3 = snapshot();
  render_->SetBlendMode(20);
  render_->SetBlendMode(24);
  EXPECT_EQ(snapshot(), asMode3);
  EXPECT_EQ(render_->GetBlendMode(), 24);
  // Straight from mode 3 as well: the common part of 24 has touched the
  // stencil states, and the mode 3 underneath must set them back.
  render_->SetBlendMode(3);
  EXPECT_EQ(render_->SetBlendMode(24), 3);
  EXPECT_EQ(snapshot(), asMode3);
  EXPECT_EQ(render_->GetBlendMode(), 24);
  render_->SetBlendMode(2);
}

// The stand-in offers the temporary argument, so mode 24 draws the texture
// tinted by the texture factor and blended by the factor's alpha.
TEST_F(FeatureDevice, Mode24TintsByTheFactorAndBlendsByItsAlpha) {
  Start(0, 0);
  ASSERT_NE(render_->GetFeatureFlags() & DFF_TEMP_ARGUMENT, 0u);
  IDirect3DTexture8* texture = MakeSolidTexture(0xFFFFC080u);
  ASSERT_NE(texture, nullptr);
  render_->SetBlendMode(24);
  render_->SetTextureFactor(0x8040FF80u);  // alpha 128
  render_->SetTexture(0, texture);
  render_->SetRenderStateCached(D3DRS_ALPHABLENDENABLE, 1);
  render_->SetZEnable(0);
  g_Device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  g_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
  ScreenVertex quad[4];
  MakeScreenQuad(quad, 100, 100, 50, 50, 0xFFFFFFFFu);
  ASSERT_EQ(g_Device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex)), D3D_OK);
  // Texture times factor: (0x40, 0xC0, 0x40), alpha 0xFF x 0x80; half of it over blue.
  const D3DCOLOR drawn = D3D8TestReadPixel(g_Device, 120, 120);
  const int expected[3] = {0x20, 0x60, 0x20 + 0x7F};
  for (int c = 0; c < 3; ++c) {
    const int got = static_cast<int>((drawn >> (16 - 8 * c)) & 0xFF);
    EXPECT_NEAR(got, expected[c], 2) << "channel " << c << " of " << std::hex << drawn;
  }
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 90, 90) & 0xFFFFFFu, 0x0000FFu);
  render_->SetTexture(0, nullptr);
  render_->SetRenderStateCached(D3DRS_ALPHABLENDENABLE, 0);
  render_->SetBlendMode(2);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(FeatureDevice, VertexFogWhenThereIsNoTableFog) {
  Start(0, DFF_TABLE_FOG);
  D3D8TestRecordCalls(g_Device, true);
  render_->SetFog(0xFF808080, 10.0f, 50.0f, 1.0f);
  // The vertex path passes through table fog on its way and ends with linear vertex fog.
  EXPECT_EQ(DeviceState(D3DRS_FOGVERTEXMODE), static_cast<DWORD>(D3DFOG_LINEAR));
  EXPECT_EQ(DeviceState(D3DRS_FOGTABLEMODE), static_cast<DWORD>(D3DFOG_NONE));
  EXPECT_EQ(DeviceState(D3DRS_FOGCOLOR), 0xFF808080u);
  int fogModeSets = 0;
  for (const D3D8Call& c : D3D8TestCallsNamed(g_Device, "SetRenderState"))
    fogModeSets += c.args[0] == static_cast<std::uint64_t>(D3DRS_FOGVERTEXMODE) ||
                   c.args[0] == static_cast<std::uint64_t>(D3DRS_FOGTABLEMODE);
  EXPECT_EQ(fogModeSets, 4);
  D3D8TestRecordCalls(g_Device, false);
}

TEST_F(FeatureDevice, NoFogStatesWithoutTableOrVertexFog) {
  Start(0, DFF_TABLE_FOG | DFF_VERTEX_FOG);
  D3D8TestRecordCalls(g_Device, true);
  render_->SetFog(0xFF808080, 10.0f, 50.0f, 1.0f);
  EXPECT_TRUE(D3D8TestCalls(g_Device).empty());
  EXPECT_FLOAT_EQ(render_->GetFogStartRatio(), 0.2f);
  EXPECT_FLOAT_EQ(render_->GetFogScale(), 1.25f);
  D3D8TestRecordCalls(g_Device, false);
}

TEST_F(FeatureDevice, RenderOptionsFollowTheFeatures) {
  Start(0, DFF_CUBE_MAPS);
  ASSERT_NE(render_->GetFeatureFlags() & DFF_MULTITEXTURE, 0u);
  EXPECT_EQ(render_->GetRenderOptions() & (RENDER_OPTION_0 | RENDER_OPTION_1 | RENDER_OPTION_2),
            static_cast<DWORD>(RENDER_OPTION_0 | RENDER_OPTION_2));
  EXPECT_EQ(g_RenderSwitches[0], 1u);
  EXPECT_EQ(g_RenderSwitches[1], 0u);
  EXPECT_EQ(g_DetailSwitch, 1u);
  // The stand-in's depth formats: the stencil one is preferred, so option 3 stays.
  EXPECT_EQ(render_->GetStencilBits(), 8u);
  EXPECT_NE(render_->GetRenderOptions() & RENDER_OPTION_STENCIL, 0u);
}

TEST_F(FeatureDevice, NoWireframeKeepsSolidFill) {
  Start(0, DFF_WIREFRAME);
  render_->SetSolidFill(0);
  EXPECT_TRUE(render_->IsSolidFill());
}

}  // namespace
