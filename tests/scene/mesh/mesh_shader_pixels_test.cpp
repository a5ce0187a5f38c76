// The mesh draw's shader reflection path in pixels: the game's own shader
// files (as the shader tool assembles them) loaded into the lists and a
// part drawn with a reflection record through the real device.  The part's
// texture is lit by the first directional light as N . L says, and the
// record's constant moves the texture as the reflection does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/files/catalog.h"
#include "foundation/files/file_locator.h"
#include "render/device/pixel_shader.h"
#include "render/device/vertex_shader.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/mesh/mesh_draw_params.h"
#include "scene/game_shader_folder.h"
#include "scene/scene_draw_fixture.h"

namespace {

namespace fs = std::filesystem;

class ShaderMeshPixels : public DrawScene {
 protected:
  void SetUp() override {
    DrawScene::SetUp();
    ASSERT_TRUE(s_Render->SupportsVertexShader(1, 0, 12));
    ASSERT_NO_FATAL_FAILURE(shaders_.Open(s_Render, "halberd_mesh_shader_pixels"));
    ASSERT_NE(shaders_.VertexShaders()->GetShader(kReflectShader)->GetHandle(), 0u);
    // Fog far beyond the part.
    s_Render->SetFog(0xFF000000, 5000.0f, 10000.0f, 1.0f);
    MakeQuadPart(part_, 100.0f, 200.0f);
    lights_ = std::make_unique<CLightTable>(8);
  }
  void TearDown() override {
    part_.Texture = nullptr;
    part_.Free();
    CLightTable::ClearActive();
    lights_.reset();
    shaders_.Close();
    DrawScene::TearDown();
  }

  // Draws the part through the reflection path with the record's constant.
  void DrawReflected(float eyeShare, float normalShare) {
    MeshReflectionRecord record;
    record.Constant[0] = eyeShare;
    record.Constant[1] = normalShare;
    MeshDrawParams params;
    params.Reflection = &record;
    ClearScreen(0xFF000000);
    s_Render->BeginScene();
    part_.DrawDirect(nullptr, &params);
    s_Render->EndScene();
  }

  GameShaderFolder shaders_;
  std::unique_ptr<CLightTable> lights_;
  CVertexBuffer part_;
};

TEST_F(ShaderMeshPixels, ThePartIsLitByTheFirstDirectionalLightAsNDotLSays) {
  auto texture = Texture(0xFFC08040, false);
  part_.Texture = texture.get();
  const float t[3] = {0xC0 / 255.0f, 0x80 / 255.0f, 0x40 / 255.0f};
  const CColour diffuse{0.5f, 0.4f, 0.9f, 1}, ambient{0.2f, 0.3f, 0.1f, 1};
  // The part faces the eye (normal -z); the light comes from ahead, from
  // above at 45 degrees, from behind the part.
  const struct {
    const char* what;
    CVector3 angles;
  } cases[] = {{"head-on", {0, 0, 0}}, {"from above", {45, 0, 0}}, {"from behind", {45, 180, 0}},
               {"from the side", {0, 90, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CLightTable::ClearActive();
    const int sun = lights_->CreateDirectionalLight({}, c.angles, diffuse, ambient, "sun", 255);
    ASSERT_GE(sun, 0);
    CLightTable::AddActive(sun);
    const D3DVECTOR& d = CLightTable::Lights[sun].Light.Direction;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    ASSERT_GT(length, 0.0f);
    // N . L with L the way to the light.
    const float k = std::max(0.0f, d.z / length);
    DrawReflected(0.0f, 0.0f);
    const D3DCOLOR got = Centre();
    const float light[3] = {diffuse.r * k + ambient.r, diffuse.g * k + ambient.g, diffuse.b * k + ambient.b};
    const int shifts[3] = {16, 8, 0};
    for (int i = 0; i < 3; ++i) {
      const int want = static_cast<int>(std::lround(255.0f * t[i] * std::min(1.0f, light[i])));
      EXPECT_NEAR(Channel(got, shifts[i]), want, 3) << "channel " << i << " N.L " << k << " pixel " << std::hex << got;
    }
  }
}

TEST_F(ShaderMeshPixels, TheRecordsNormalShareMovesTheTexture) {
  // Top half red, bottom half blue (v 0 at the part's top edge).
  IDirect3DTexture8* bands = nullptr;
  ASSERT_EQ(g_Device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bands), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(bands->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 64; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
    std::fill(row, row + 64, y < 32 ? 0xFFFF0000u : 0xFF0000FFu);
  }
  bands->UnlockRect(0);
  CTexture texture;
  texture.DeviceTexture = bands;
  part_.Texture = &texture;
  const int sun = lights_->CreateDirectionalLight({}, {0, 0, 0}, CColour{1, 1, 1, 1}, CColour{0, 0, 0, 1}, "sun", 255);
  CLightTable::AddActive(sun);
  // The part spans rows 40 to 560; an eighth and five eighths down it.
  const int high = 105, low = 365;
  auto red = [](D3DCOLOR c) { return Channel(c, 16) > Channel(c, 0) + 100; };
  auto blue = [](D3DCOLOR c) { return Channel(c, 0) > Channel(c, 16) + 100; };
  DrawReflected(0.0f, 0.0f);
  EXPECT_TRUE(red(D3D8TestReadPixel(g_Device, 400, high)));
  EXPECT_TRUE(blue(D3D8TestReadPixel(g_Device, 400, low)));
  // A normal share of 0.25 takes a quarter off every v (the normal's z is
  // -1): the red band now runs from a quarter to three quarters down.
  DrawReflected(0.0f, 0.25f);
  EXPECT_TRUE(blue(D3D8TestReadPixel(g_Device, 400, high))) << std::hex << D3D8TestReadPixel(g_Device, 400, high);
  EXPECT_TRUE(red(D3D8TestReadPixel(g_Device, 400, low))) << std::hex << D3D8TestReadPixel(g_Device, 400, low);
  part_.Texture = nullptr;
  s_Render->SetTexture(0, nullptr);
  texture.DeviceTexture = nullptr;
  bands->Release();
}

}  // namespace
