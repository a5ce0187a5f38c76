// Screen quads held back and sent together: one draw for a run of quads under
// the same states, the picture of drawing them one by one, and held quads
// sent before anything else reaches the device.
#include <limits>
#include <string>
#include <utility>
#include <vector>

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

TEST_F(ScreenQuads, StageStatesSetAndPutBackAroundEachQuadKeepTheQuadsInOneDraw) {
  // The menus draw each sprite with point filtering and put linear back.
  s_Render->SetTextureStage(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  Record();
  const DWORD colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  for (int i = 0; i < 4; ++i) {
    s_Render->SetTextureStage(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    DrawAsTheLayersDo(20.0f + 40.0f * static_cast<float>(i), 200.0f, 20.0f, colours[i]);
    s_Render->SetTextureStage(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  }
  s_Render->FlushScreenQuads();
  const auto draws = DecodeUserDraws(Calls("DrawPrimitiveUP"));
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].count, 8u);
  // Point filtering went to the device once, before the quads, and linear once after them.
  std::vector<std::pair<std::string, DWORD>> order;
  for (const D3D8Call& c : D3D8TestCalls(g_Device)) {
    if (c.method == "DrawPrimitiveUP") order.emplace_back(c.method, 0);
    if (c.method == "SetTextureStageState" && c.args[1] == static_cast<std::uint64_t>(D3DTSS_MAGFILTER))
      order.emplace_back(c.method, static_cast<DWORD>(c.args[2]));
  }
  const std::vector<std::pair<std::string, DWORD>> expected = {{"SetTextureStageState", D3DTEXF_POINT},
                                                               {"DrawPrimitiveUP", 0},
                                                               {"SetTextureStageState", D3DTEXF_LINEAR}};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(StageState(0, D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(D3D8TestReadPixel(g_Device, 30 + 40 * i, 210), colours[i]) << i;
}

TEST_F(ScreenQuads, StageStateThatStaysChangedSplitsTheDraw) {
  // Stage 0 passes the vertex colour for the first quad and the texture (no
  // texture: white) for the second: the first keeps the operation it was
  // drawn with.
  s_Render->SetTextureStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  s_Render->SetTextureStage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  Record();
  DrawAsTheLayersDo(100, 400, 20, 0xFF00FF00);
  s_Render->SetTextureStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  s_Render->SetTextureStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  DrawAsTheLayersDo(200, 400, 20, 0xFF00FF00);
  s_Render->FlushScreenQuads();
  EXPECT_EQ(Calls("DrawPrimitiveUP").size(), 2u);
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 110, 410), 0xFF00FF00u);
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 210, 410), 0xFFFFFFFFu);
  s_Render->SetBlendMode(2);
  s_Render->SetBlendMode(3);
}

// Quads of two sprite pages drawn as the menus draw them: a frame from one,
// then its text from the other, item after item.
class ScreenQuadTextures : public ScreenQuads {
 protected:
  void SetUp() override {
    ScreenQuads::SetUp();
    red_ = MakeSolidTexture(0xFFFF0000);
    blue_ = MakeSolidTexture(0xFF0000FF);
    ASSERT_NE(red_, nullptr);
    ASSERT_NE(blue_, nullptr);
    s_Render->SetTexturing(1);
    s_Render->SetBlendMode(2);
    s_Render->SetBlendMode(3);  // texture times the vertex colour, blended by its alpha
  }
  void TearDown() override {
    s_Render->FlushScreenQuads();
    s_Render->SetTexture(0, nullptr);
    if (red_ != nullptr) red_->Release();
    if (blue_ != nullptr) blue_->Release();
    ScreenQuads::TearDown();
  }
  static void DrawTextured(IDirect3DTexture8* texture, float x, float y, float size) {
    s_Render->SetTexture(0, texture);
    DrawAsTheLayersDo(x, y, size, 0xFFFFFFFF);
  }
  IDirect3DTexture8* red_ = nullptr;
  IDirect3DTexture8* blue_ = nullptr;
};

TEST_F(ScreenQuadTextures, QuadsApartUnderTwoTexturesGoOutAsOneDrawATexture) {
  Record();
  for (int i = 0; i < 6; ++i) {
    const float x = 20.0f + 60.0f * static_cast<float>(i);
    DrawTextured(red_, x, 100, 20);
    DrawTextured(blue_, x, 130, 20);
  }
  s_Render->SetTexture(0, red_);
  s_Render->FlushScreenQuads();
  const auto draws = DecodeUserDraws(Calls("DrawPrimitiveUP"));
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].count, 12u);
  EXPECT_EQ(draws[1].count, 12u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(D3D8TestReadPixel(g_Device, 30 + 60 * i, 110), 0xFFFF0000u) << i;
    EXPECT_EQ(D3D8TestReadPixel(g_Device, 30 + 60 * i, 140), 0xFF0000FFu) << i;
    EXPECT_EQ(D3D8TestReadPixel(g_Device, 30 + 60 * i, 125), 0xFF000000u) << i;
  }
  // The device holds the texture set last, not the last batch's: a draw that
  // is not held takes it.
  ScreenVertex quad[4];
  MakeScreenQuad(quad, 500, 100, 20, 20, 0xFFFFFFFF);
  s_Render->DrawTriangleFan(2, quad, sizeof(ScreenVertex));
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 510, 110), 0xFFFF0000u);
}

TEST_F(ScreenQuadTextures, AQuadStaysOverTheQuadsItOverlaps) {
  Record();
  DrawTextured(red_, 100, 300, 40);
  DrawTextured(blue_, 120, 320, 40);  // over the first
  DrawTextured(red_, 140, 340, 40);   // over the blue one: it may not go out with the first
  DrawTextured(red_, 300, 300, 20);   // apart from everything
  DrawTextured(blue_, 300, 310, 20);  // over the last red one
  s_Render->FlushScreenQuads();
  EXPECT_EQ(Calls("DrawPrimitiveUP").size(), 4u);
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 110, 310), 0xFFFF0000u);
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 130, 330), 0xFF0000FFu);
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 150, 350), 0xFFFF0000u);
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 170, 370), 0xFFFF0000u);
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 310, 305), 0xFFFF0000u);
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 310, 315), 0xFF0000FFu);
}

TEST_F(ScreenQuadTextures, AQuadWithoutFiniteCornersIsTakenToCoverEverything) {
  Record();
  DrawTextured(red_, 100, 500, 20);
  DrawTextured(blue_, 200, 500, 20);
  ScreenVertex broken[4];
  MakeScreenQuad(broken, 400, 500, 20, 20, 0xFFFFFFFF);
  broken[2].x = std::numeric_limits<float>::quiet_NaN();
  s_Render->SetTexture(0, red_);
  s_Render->DrawScreenQuad(broken);   // may not go out with the first red quad
  DrawTextured(blue_, 250, 500, 20);  // nor this one with the first blue one
  s_Render->FlushScreenQuads();
  const auto draws = DecodeUserDraws(Calls("DrawPrimitiveUP"));
  ASSERT_EQ(draws.size(), 4u);
  for (const RecordedDraw& d : draws) EXPECT_EQ(d.count, 2u);  // one quad each
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 110, 510), 0xFFFF0000u);
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 210, 510), 0xFF0000FFu);
}

}  // namespace
