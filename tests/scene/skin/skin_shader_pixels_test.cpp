// A skin's per-pixel path in pixels: the game's own shader files (as the
// shader tool assembles them) in the lists, a skinned square facing the eye
// given a tilted normal map through its tangent frames, lit by one
// directional light of the light table, drawn through the real device.  The
// square is lit as N . L of the normal map's normal says, through the light
// set's light texture, where the fixed-function picture knows only the
// square's own normal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/files/catalog.h"
#include "foundation/files/file_locator.h"
#include "render/device/pixel_shader.h"
#include "render/device/vertex_shader.h"
#include "scene/game_shader_folder.h"
#include "scene/scene_draw_fixture.h"
#include "scene/skin/skin.h"

namespace {

namespace fs = std::filesystem;

// A square of half-size s at depth z facing the eye (normal -z) on one bone:
// u runs along +x and v along -y, so the tangent frame is T = +x, B = -y,
// N = -z.
SkinSource SquareSkin(float s, float z) {
  auto vertex = [&](float x, float y, float u, float v) {
    SkinInfluence i;
    i.Position = {x, y, z};
    i.Normal = {0, 0, -1};
    i.U = u;
    i.V = v;
    return std::vector<SkinInfluence>{i};
  };
  SkinSource source;
  source.Vertices = {vertex(-s, -s, 0, 1), vertex(-s, s, 0, 0), vertex(s, s, 1, 0), vertex(s, -s, 1, 1)};
  source.ListIndices = {0, 1, 2, 0, 2, 3};
  source.ShadowFaces = false;
  return source;
}

// One byte of a normal map's channel for a component in -1..1.
DWORD NormalByte(float c) { return static_cast<DWORD>(std::lround((c * 0.5f + 0.5f) * 255.0f)); }

class SkinShaderPixels : public DrawScene {
 protected:
  void SetUp() override {
    DrawScene::SetUp();
    ASSERT_TRUE(s_Render->SupportsVertexShader(1, 0, 12));
    ASSERT_TRUE(s_Render->SupportsPixelShader(1, 0));
    ASSERT_NO_FATAL_FAILURE(shaders_.Open(s_Render, "halberd_skin_shader_pixels"));
    s_Render->SetFog(0xFF000000, 5000.0f, 10000.0f, 1.0f);
    s_Render->SetAmbient(0xFF000000);
    CSkin keep(s_Render, nullptr, nullptr, nullptr, nullptr);
    lights_ = std::make_unique<CLightTable>(8);
  }
  void TearDown() override {
    SetSkinLightSet(SkinLightSet{});
    SetSkinHardwareSwitch(true);
    CSkin reset(nullptr, nullptr, nullptr, nullptr, nullptr);
    CLightTable::ClearActive();
    lights_.reset();
    shaders_.Close();
    DrawScene::TearDown();
  }

  // The light of the table with these angles, alone in the active set and
  // in the skins' light set with `lightTexture` on the third stage.
  int Sun(const CVector3& angles, const CColour& diffuse, const CColour& ambient, CTexture* lightTexture) {
    CLightTable::ClearActive();
    const int sun = lights_->CreateDirectionalLight({}, angles, diffuse, ambient, "sun", 255);
    if (sun < 0) return sun;
    CLightTable::AddActive(sun);
    SkinLightSet set;
    set.Lights[0] = static_cast<std::uint8_t>(sun);
    set.Weights[0] = 1.0f;
    set.LightTexture = lightTexture;
    SetSkinLightSet(set);
    return sun;
  }

  D3DCOLOR Draw(CSkin& skin, CTexture* surface) {
    ClearScreen(0xFF000000);
    s_Render->BeginScene();
    skin.Draw(surface);
    s_Render->EndScene();
    return Centre();
  }

  GameShaderFolder shaders_;
  std::unique_ptr<CLightTable> lights_;
};

TEST_F(SkinShaderPixels, TheBumpMappedSkinIsLitAsTheNormalMapsNDotLSays) {
  CSkin skin;
  ASSERT_TRUE(skin.Build(SquareSkin(100.0f, 200.0f)));
  CMatrix identity;
  identity.SetIdentity();
  skin.Deform(&identity, 1);
  // The normal map's one normal leans towards +T (the square's +x).
  const float n[3] = {0.6f, 0.0f, 0.8f};
  auto bump = Texture(0xFF000000u | NormalByte(n[0]) << 16 | NormalByte(n[1]) << 8 | NormalByte(n[2]), false);
  ASSERT_EQ(skin.BuildTangentSpace(bump.get()), 1);
  auto surface = Texture(0xFFC0A080, false);
  auto grey = Texture(0xFF808080, false);
  const float t[3] = {0xC0 / 255.0f, 0xA0 / 255.0f, 0x80 / 255.0f};
  const CColour diffuse{0.9f, 0.8f, 0.7f, 1}, ambient{0.1f, 0.15f, 0.2f, 1};
  // Lights from ahead-left, ahead-right, head-on and behind; the light
  // texture white (none) or mid grey, which scales the per-pixel light.
  const struct {
    const char* what;
    CVector3 angles;
    CTexture* lightTexture;
    float gloss;
  } cases[] = {{"from the left", {0, 50, 0}, nullptr, 1.0f},   {"from the right", {0, -50, 0}, nullptr, 1.0f},
               {"head-on", {0, 0, 0}, nullptr, 1.0f},          {"from behind", {0, 180, 0}, nullptr, 1.0f},
               {"through grey", {0, -50, 0}, grey.get(), 128.0f / 255.0f}};
  D3DCOLOR fixedLeft = 0, fixedRight = 0, shadedLeft = 0, shadedRight = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int sun = Sun(c.angles, diffuse, ambient, c.lightTexture);
    ASSERT_GE(sun, 0);
    const D3DVECTOR& d = CLightTable::Lights[sun].Light.Direction;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    ASSERT_GT(length, 0.0f);
    // L, the way to the light, in the square's tangent frame (T +x, B -y, N -z).
    const float l[3] = {-d.x / length, d.y / length, d.z / length};
    const float k = std::max(0.0f, n[0] * l[0] + n[1] * l[1] + n[2] * l[2]);
    const D3DCOLOR got = Draw(skin, surface.get());
    const float light[3] = {diffuse.r * k * c.gloss + ambient.r, diffuse.g * k * c.gloss + ambient.g,
                            diffuse.b * k * c.gloss + ambient.b};
    const int shifts[3] = {16, 8, 0};
    for (int i = 0; i < 3; ++i) {
      const int want = static_cast<int>(std::lround(255.0f * t[i] * std::min(1.0f, light[i])));
      EXPECT_NEAR(Channel(got, shifts[i]), want, 4) << "channel " << i << " N.L " << k << " pixel " << std::hex << got;
    }
    if (c.lightTexture != nullptr) continue;
    if (std::string(c.what) == "from the left") shadedLeft = got;
    if (std::string(c.what) == "from the right") shadedRight = got;
    // The same square drawn fixed-function (the skins' hardware switch off).
    SetSkinHardwareSwitch(false);
    const D3DCOLOR fixed = Draw(skin, surface.get());
    SetSkinHardwareSwitch(true);
    if (std::string(c.what) == "from the left") fixedLeft = fixed;
    if (std::string(c.what) == "from the right") fixedRight = fixed;
  }
  // The square's own normal sees both side lights alike; the normal map,
  // leaning to one side, does not.
  EXPECT_EQ(fixedLeft, fixedRight);
  EXPECT_GT(std::abs(Channel(shadedLeft, 16) - Channel(shadedRight, 16)), 40)
      << std::hex << shadedLeft << " " << shadedRight;
}


// An install missing the light variant the skin's lights call for (here the
// one directional light's, "vsDot3_d") draws the skin the fixed-function way,
// not with whichever shader sits at that index of the shorter list.
TEST_F(SkinShaderPixels, AMissingLightVariantDrawsTheFixedFunctionPicture) {
  CSkin skin;
  ASSERT_TRUE(skin.Build(SquareSkin(100.0f, 200.0f)));
  CMatrix identity;
  identity.SetIdentity();
  skin.Deform(&identity, 1);
  auto bump = Texture(0xFF000000u | NormalByte(0.6f) << 16 | NormalByte(0.0f) << 8 | NormalByte(0.8f), false);
  ASSERT_EQ(skin.BuildTangentSpace(bump.get()), 1);
  auto surface = Texture(0xFFC0A080, false);
  ASSERT_GE(Sun({0, 50, 0}, CColour{0.9f, 0.8f, 0.7f, 1}, CColour{0.1f, 0.15f, 0.2f, 1}, nullptr), 0);
  SetSkinHardwareSwitch(false);
  const D3DCOLOR fixed = Draw(skin, surface.get());
  SetSkinHardwareSwitch(true);
  ASSERT_NE(fixed & 0x00FFFFFFu, 0u);

  fs::remove("vsDot3_d.vso");
  CVertexShaderList shorter(s_Render, 128);
  ASSERT_EQ(shorter.LoadStandard(), 1);
  ASSERT_EQ(shorter.GetCount(), 7 + 1);
  g_VertexShaders = &shorter;
  const D3DCOLOR got = Draw(skin, surface.get());
  g_VertexShaders = shaders_.VertexShaders();
  EXPECT_EQ(got, fixed) << std::hex << got << " " << fixed;
}

}  // namespace
