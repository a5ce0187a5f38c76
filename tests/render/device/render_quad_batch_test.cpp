// Screen quads held back and sent together: one draw for a run of quads under
// the same states, the picture of drawing them one by one, and held quads
// sent before anything else reaches the device.
#include "render/render_fixture.h"

namespace {

class ScreenQuads : public RenderDeviceTest {
 protected:
  void SetUp() override {
    RenderDeviceTest::SetUp();
    s_Render->SetClearColour(0xFF000000);
    s_Render->Clear(1);
    s_Render->BeginScene();
    s_Render->SetZEnable(0);
    s_Render->SetLighting(0);
    s_Render->SetTexturing(0);
    s_Render->SetBlendMode(3);  // blends by the colour's alpha
    s_Render->SetRenderStateCached(D3DRS_ALPHABLENDENABLE, 1);
    s_Render->SetVertexFormat(kFvfScreen);
  }
  void TearDown() override {
    s_Render->EndScene();
    s_Render->SetTexturing(1);
  }
  // A quad as the 2D layers draw one: fog and lighting off around it, the
  // vertex format set again, and all of it put back afterwards.
  static void DrawAsTheLayersDo(float x, float y, float size, DWORD colour) {
    const DWORD fog = s_Render->SetFogEnable(0);
    const DWORD lighting = s_Render->SetLighting(0);
    s_Render->SetVertexFormat(kFvfScreen);
    ScreenVertex quad[4];
    MakeScreenQuad(quad, x, y, size, size, colour);
    s_Render->DrawScreenQuad(quad);
    s_Render->SetLighting(lighting);
    s_Render->SetFogEnable(fog);
  }
};

TEST_F(ScreenQuads, QuadsUnderTheSameStatesGoOutAsOneDraw) {
  s_Render->SetFogEnable(1);  // on under the quads, off while each is drawn
  Record();
  const DWORD colours[5] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
  for (int i = 0; i < 5; ++i) DrawAsTheLayersDo(20.0f + 40.0f * static_cast<float>(i), 30.0f, 20.0f, colours[i]);
  const auto draws = DecodeUserDraws(Calls("DrawPrimitiveUP"));
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].type, static_cast<std::uint64_t>(D3DPT_TRIANGLELIST));
  EXPECT_EQ(draws[0].count, 10u);
  // The fog went off once for the quads and came back after them.
  std::vector<DWORD> fogSent;
  for (const D3D8Call& c : Calls("SetRenderState"))
    if (c.args[0] == static_cast<std::uint64_t>(D3DRS_FOGENABLE)) fogSent.push_back(static_cast<DWORD>(c.args[1]));
  EXPECT_EQ(fogSent, (std::vector<DWORD>{0, 1}));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(D3D8TestReadPixel(g_Device, 30 + 40 * i, 40), colours[i]) << i;
    EXPECT_EQ(D3D8TestReadPixel(g_Device, 45 + 40 * i, 40), 0xFF000000u) << "between quads " << i;
  }
  s_Render->SetFogEnable(0);
}

TEST_F(ScreenQuads, AStateChangedBetweenQuadsAppliesOnlyToTheLaterOnes) {
  // Half-transparent green: written as it is while blending is off, mixed
  // half and half with the black under it once blending is on.
  s_Render->SetRenderStateCached(D3DRS_ALPHABLENDENABLE, 0);
  Record();
  DrawAsTheLayersDo(100, 100, 20, 0x8000FF00);
  s_Render->SetRenderStateCached(D3DRS_ALPHABLENDENABLE, 1);
  DrawAsTheLayersDo(200, 100, 20, 0x8000FF00);
  // The held quad went out before the state, the later one after it.
  const auto names = CallNames();
  std::vector<std::string> order;
  for (const std::string& n : names)
    if (n == "DrawPrimitiveUP" || n == "SetRenderState") order.push_back(n);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], "DrawPrimitiveUP");
  EXPECT_EQ(order[1], "SetRenderState");
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 110, 110) & 0x00FFFFFFu, 0x0000FF00u);
  const DWORD mixed = D3D8TestReadPixel(g_Device, 210, 110);
  const DWORD green = (mixed >> 8) & 0xFF;
  EXPECT_GE(green, 0x7Eu);
  EXPECT_LE(green, 0x81u);
  EXPECT_EQ(mixed & 0x00FF00FFu, 0u);
}

TEST_F(ScreenQuads, HeldQuadsGoOutBeforeAnyOtherUseOfTheDevice) {
  // A pixel read straight after the quad sees it.
  DrawAsTheLayersDo(300, 300, 10, 0xFFFF00FF);
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 305, 305), 0xFFFF00FFu);
  // A line drawn over a held quad lands on top of it.
  DrawAsTheLayersDo(400, 300, 10, 0xFF0000FF);
  const ScreenVertex line[2] = {{398.0f, 305.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0, 0},
                                {414.0f, 305.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0, 0}};
  s_Render->DrawLinesUP(1, line, sizeof(ScreenVertex));
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 405, 305), 0xFFFFFFFFu);
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 405, 302), 0xFF0000FFu);
  // A state set on the device directly, not through the render object, is
  // not taken by a quad held before it.
  DrawAsTheLayersDo(500, 300, 10, 0x8000FF00);
  g_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  s_Render->FlushScreenQuads();
  const DWORD mixed = D3D8TestReadPixel(g_Device, 505, 305);
  EXPECT_LE((mixed >> 8) & 0xFF, 0x81u) << "drawn blended, as when it was drawn";
  g_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, s_Render->GetRenderStateCached(D3DRS_ALPHABLENDENABLE));
}

}  // namespace
