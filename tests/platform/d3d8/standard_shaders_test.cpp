// The game's own shader files (assembled by the data tool) drawn by the
// device with the constants their callers set: every file loads with its
// declaration; the dot-3 variants light a bump-mapped quad as N . L of each
// light kind says; the sky's gradient; the bump-mapped mirror's cube face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "shader_fixture.h"

namespace {

std::vector<DWORD> ShaderFile(const std::string& name) {
  std::ifstream in(std::string(HALBERD_SHADER_DIR) + "/" + name, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(bytes.empty()) << name;
  std::vector<DWORD> tokens(bytes.size() / 4);
  std::memcpy(tokens.data(), bytes.data(), tokens.size() * 4);
  return tokens;
}

const std::vector<DWORD> kSky = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(5, D3DVSDT_D3DCOLOR),
                                 D3DVSD_REG(7, D3DVSDT_FLOAT2), D3DVSD_END()};
const std::vector<DWORD> kPlain = {D3DVSD_STREAM(0),
                                   D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                   D3DVSD_REG(3, D3DVSDT_FLOAT3),
                                   D3DVSD_REG(5, D3DVSDT_D3DCOLOR),
                                   D3DVSD_REG(7, D3DVSDT_FLOAT2),
                                   D3DVSD_END()};
const std::vector<DWORD> kDot3 = {D3DVSD_STREAM(0),
                                  D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                  D3DVSD_REG(1, D3DVSDT_FLOAT3),
                                  D3DVSD_REG(2, D3DVSDT_D3DCOLOR),
                                  D3DVSD_REG(3, D3DVSDT_FLOAT2),
                                  D3DVSD_STREAM(1),
                                  D3DVSD_REG(4, D3DVSDT_FLOAT3),
                                  D3DVSD_REG(5, D3DVSDT_FLOAT3),
                                  D3DVSD_REG(6, D3DVSDT_FLOAT3),
                                  D3DVSD_END()};

const char* const kVariants[] = {"", "_d", "_dd", "_ds", "_dp", "_ddd", "_dds", "_ddp", "_dss", "_dsp", "_dpp",
                                 "_p", "_pd", "_ps", "_pp", "_pdd", "_pds", "_pdp", "_pss", "_psp", "_ppp",
                                 "_s", "_sd", "_ss", "_sp", "_sdd", "_sds", "_sdp", "_sss", "_ssp", "_spp"};

float Dot(const Vec4& a, const Vec4& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec4 Unit(Vec4 v) {
  const float l = std::sqrt(Dot(v, v));
  return {v[0] / l, v[1] / l, v[2] / l, 0};
}
// The texel byte that holds a normal's component (as the normal map stores it).
std::uint32_t NormalByte(float c) { return static_cast<std::uint32_t>(std::lround((c * 0.5f + 0.5f) * 255.0f)); }

class StandardShaders : public ShaderFixture {
 protected:
  DWORD VertexFile(const std::string& name, const std::vector<DWORD>& declaration) {
    const std::vector<DWORD> tokens = ShaderFile(name);
    DWORD handle = 0;
    if (tokens.empty() || device_->CreateVertexShader(declaration.data(), tokens.data(), &handle, 0) != D3D_OK)
      return 0;
    vertexShaders_.push_back(handle);
    return handle;
  }
  DWORD PixelFile(const std::string& name) {
    const std::vector<DWORD> tokens = ShaderFile(name);
    DWORD handle = 0;
    if (tokens.empty() || device_->CreatePixelShader(tokens.data(), &handle) != D3D_OK) return 0;
    pixelShaders_.push_back(handle);
    return handle;
  }
  // World x view x projection as the identity: positions are clip space.
  void IdentityTransform() {
    for (DWORD c = 0; c < 4; ++c) {
      Vec4 column{};
      column[c] = 1.0f;
      SetVertexConstant(2 + c, column);
    }
    SetVertexConstant(0, {0.0f, 1.0f, 0.5f, 0.25f});
  }
  // A quad over the whole target facing +z, its tangent frame the axes,
  // through the two streams of the dot-3 declaration.
  void DrawDot3Quad() {
    struct First {
      float p[3], n[3];
      D3DCOLOR colour;
      float u, v;
    };
    const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    First first[4];
    float frames[4][9];
    for (int i = 0; i < 4; ++i) {
      first[i] = {{corners[i][0], corners[i][1], 0.5f}, {0, 0, 1}, 0xFFFFFFFFu, (corners[i][0] + 1) / 2,
                  (1 - corners[i][1]) / 2};
      const float frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
      std::memcpy(frames[i], frame, sizeof frame);
    }
    IDirect3DVertexBuffer8 *b0 = nullptr, *b1 = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof first, 0, 0, D3DPOOL_MANAGED, &b0), D3D_OK);
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof frames, 0, 0, D3DPOOL_MANAGED, &b1), D3D_OK);
    BYTE* p = nullptr;
    b0->Lock(0, 0, &p, 0);
    std::memcpy(p, first, sizeof first);
    b0->Unlock();
    b1->Lock(0, 0, &p, 0);
    std::memcpy(p, frames, sizeof frames);
    b1->Unlock();
    device_->SetStreamSource(0, b0, sizeof(First));
    device_->SetStreamSource(1, b1, 36);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
    device_->SetStreamSource(0, nullptr, 0);
    device_->SetStreamSource(1, nullptr, 0);
    b0->Release();
    b1->Release();
  }
  // Light slot k's five registers as the game sets them.
  void SetLight(int slot, const Vec4& where, const Vec4& colour, const Vec4& attenuation = {1, 0, 0, 1e6f},
                const Vec4& spot = {}, const Vec4& cone = {}) {
    const DWORD r = 8 + 5 * static_cast<DWORD>(slot);
    SetVertexConstant(r, where);
    SetVertexConstant(r + 1, colour);
    SetVertexConstant(r + 2, attenuation);
    SetVertexConstant(r + 3, spot);
    SetVertexConstant(r + 4, cone);
  }
};

TEST_F(StandardShaders, EveryFileLoadsWithItsDeclaration) {
  for (const char* name : {"psDot3.pso", "psDot3Reflect.pso"}) EXPECT_NE(PixelFile(name), 0u) << name;
  EXPECT_NE(VertexFile("vsSky.vso", kSky), 0u);
  for (const char* name : {"vsTest.vso", "vsPerterb.vso", "vsPerterbFade.vso", "vsPerterbFade_d.vso"})
    EXPECT_NE(VertexFile(name, kPlain), 0u) << name;
  EXPECT_NE(VertexFile("vsDot3Reflect_d.vso", kDot3), 0u);
  for (const char* v : kVariants) EXPECT_NE(VertexFile(std::string("vsDot3") + v + ".vso", kDot3), 0u) << v;
}

TEST_F(StandardShaders, TheDot3VariantsLightABumpMappedQuadPerPixel) {
  // The normal map's one normal, the surface's colour, the ambient light.
  const Vec4 n = Unit({0.3f, -0.2f, 0.9f, 0});
  const Vec4 surface = {0.8f, 0.6f, 0.4f, 1.0f}, ambient = {0.1f, 0.1f, 0.2f, 1.0f};
  device_->SetTexture(0, Texture(1, 1, {ColourOf(surface)}));
  device_->SetTexture(1, Texture(1, 1, {0xFF000000u | NormalByte(n[0]) << 16 | NormalByte(n[1]) << 8 |
                                        NormalByte(n[2])}));
  IdentityTransform();
  SetVertexConstant(1, ambient);
  const DWORD ps = PixelFile("psDot3.pso");
  ASSERT_NE(ps, 0u);
  const Vec4 red = {1.0f, 0.3f, 0.2f, 1}, blue = {0.2f, 0.3f, 0.9f, 1};
  // A point light far along (0.5, 0.5, 1) from the quad's centre: its
  // direction barely changes over the quad.  Its attenuation 1 / (1 + a2 d^2).
  const Vec4 farAway = {50, 50, 100.5f, 1}, along = Unit({50, 50, 100, 0});
  const float d2 = 50 * 50 + 50 * 50 + 100 * 100, a2 = 1.0f / d2;
  // A spot at the same place shining at the quad's centre, its cones wide
  // (inside the inner one) or narrow and aimed away (outside the outer one).
  const Vec4 aimed = {-along[0], -along[1], -along[2], std::cos(0.4f)};
  const Vec4 away = {along[0], along[1], -along[2], std::cos(0.1f)};
  struct Light {
    Vec4 where, colour, attenuation, spot, cone;
  };
  const Light directional{Unit({-0.4f, 0.5f, 0.7f, 0}), red, {1, 0, 0, 1e6f}, {}, {}};
  const Light point{farAway, blue, {1, 0, a2, 1e6f}, {}, {}};
  const Light spotIn{farAway, red, {1, 0, 0, 1e6f}, aimed, {std::cos(0.2f), 1, 0, 0}};
  const Light spotOut{farAway, red, {1, 0, 0, 1e6f}, away, {std::cos(0.05f), 1, 0, 0}};
  const Light outOfRange{farAway, blue, {1, 0, 0, 10.0f}, {}, {}};
  // What a light gives a point of the quad whose normal is `normal`.
  auto lit = [&](const Light& l, const Vec4& normal, bool spotted) {
    const Vec4 towards = l.where[3] == 0 ? l.where : along;
    const float d = std::sqrt(d2);
    float strength = std::max(0.0f, Dot(normal, towards));
    if (l.where[3] != 0) strength *= d <= l.attenuation[3] ? 1.0f / (l.attenuation[0] + l.attenuation[2] * d2) : 0;
    if (spotted) strength *= Dot({-towards[0], -towards[1], -towards[2], 0}, l.spot) > l.cone[0] ? 1.0f : 0.0f;
    return Vec4{l.colour[0] * strength, l.colour[1] * strength, l.colour[2] * strength, 0};
  };
  const Vec4 up = {0, 0, 1, 0};
  const struct {
    const char* variant;
    std::vector<const Light*> lights;  // per pixel, then per vertex
    std::vector<bool> spots;
  } cases[] = {
      {"", {}, {}},
      {"_d", {&directional}, {false}},
      {"_p", {&point}, {false}},
      {"_p", {&outOfRange}, {false}},
      {"_s", {&spotIn}, {true}},
      {"_s", {&spotOut}, {true}},
      {"_dd", {&directional, &directional}, {false, false}},
      {"_dp", {&directional, &point}, {false, false}},
      {"_ds", {&directional, &spotIn}, {false, true}},
      {"_pds", {&point, &directional, &spotOut}, {false, false, true}},
      {"_sdp", {&spotIn, &directional, &point}, {true, false, false}},
  };
  for (const auto& c : cases) {
    const DWORD vs = VertexFile(std::string("vsDot3") + c.variant + ".vso", kDot3);
    ASSERT_NE(vs, 0u) << c.variant;
    // The ambient and the per-vertex lights (of the quad's own normal) reach
    // the pixel as one colour of 0..1; the per-pixel light of the normal
    // map's normal is added to it there; the sum lights the surface.
    Vec4 vertexLight = ambient, pixelLight = {};
    for (std::size_t k = 0; k < c.lights.size(); ++k) {
      const Light& l = *c.lights[k];
      SetLight(static_cast<int>(k), l.where, l.colour, l.attenuation, l.spot, l.cone);
      if (k == 0) {
        SetPixelConstant(0, l.colour);
        pixelLight = lit(l, n, c.spots[k]);
      } else {
        const Vec4 perVertex = lit(l, up, c.spots[k]);
        for (int i = 0; i < 3; ++i) vertexLight[i] += perVertex[i];
      }
    }
    device_->SetVertexShader(vs);
    device_->SetPixelShader(ps);
    DrawDot3Quad();
    Vec4 want = surface;
    for (int i = 0; i < 3; ++i) want[i] = (std::min(pixelLight[i], 1.0f) + std::min(vertexLight[i], 1.0f)) * surface[i];
    EXPECT_TRUE(SameColour(Pixel(32, 24), ColourOf(want), 4)) << "vsDot3" << c.variant;
  }
  device_->SetPixelShader(0);
}

TEST_F(StandardShaders, TheSkyTakesTheGradientsColourAtEachHeight) {
  const DWORD vs = VertexFile("vsSky.vso", kSky);
  ASSERT_NE(vs, 0u);
  IdentityTransform();
  // The alpha too runs east into sky into west; the vertices' own colour is not read.
  const Vec4 east = {1.0f, 0.4f, 0.2f, 1}, sky = {0.2f, 0.4f, 1.0f, 0.6f}, west = {0.6f, 0.2f, 0.6f, 0.2f};
  SetVertexConstant(6, east);
  SetVertexConstant(7, sky);
  SetVertexConstant(8, west);
  const float W = 4.0f;
  SetVertexConstant(9, {1.0f / W, 0.484375f, 0, 0});
  device_->SetVertexShader(vs);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  for (const float g : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    // The height whose gradient is g; drawn flat at that height.
    const float z = (0.484375f - g) * W;
    struct V {
      float x, y, z;
      D3DCOLOR colour;
      float u, v;
    } quad[4] = {{-1, 1, z, 0x80FFFFFFu, 0, 0}, {1, 1, z, 0x80FFFFFFu, 0, 0}, {1, -1, z, 0x80FFFFFFu, 0, 0},
                 {-1, -1, z, 0x80FFFFFFu, 0, 0}};
    // The clip-space depth is z / w: the positions' w stays 1, so heights
    // outside 0..1 would be clipped; the projection's third column moves
    // the depth into view while the gradient reads the height.
    SetVertexConstant(4, {0, 0, 0, 0.5f});
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(V)), D3D_OK);
    Vec4 want;
    for (int i = 0; i < 4; ++i)
      want[static_cast<std::size_t>(i)] =
          g < 0.5f ? east[static_cast<std::size_t>(i)] + (sky[static_cast<std::size_t>(i)] - east[static_cast<std::size_t>(i)]) * g * 2
                   : sky[static_cast<std::size_t>(i)] + (west[static_cast<std::size_t>(i)] - sky[static_cast<std::size_t>(i)]) * (g - 0.5f) * 2;
    EXPECT_TRUE(SameColour(Pixel(32, 24), ColourOf(want), 2)) << "g " << g;
  }
}

TEST_F(StandardShaders, TheBumpedMirrorShowsTheCubeFaceTheEyeSeesReflected) {
  const DWORD vs = VertexFile("vsDot3Reflect_d.vso", kDot3), ps = PixelFile("psDot3Reflect.pso");
  ASSERT_NE(vs, 0u);
  ASSERT_NE(ps, 0u);
  // A flat normal map; the cube's faces of six colours.
  device_->SetTexture(0, Texture(1, 1, {0xFF8080FFu}));
  const std::array<D3DCOLOR, 6> faces = {0xFFFF0000u, 0xFF00FFFFu, 0xFF00FF00u, 0xFFFF00FFu, 0xFF0000FFu, 0xFFFFFF00u};
  device_->SetTexture(3, Cube(faces));
  IdentityTransform();
  SetVertexConstant(1, {0, 0, 0, 0});             // no ambient
  SetVertexConstant(8, {0, 0, 1, 0});             // the light straight above: N . L = 1
  SetVertexConstant(9, {0.25f, 0.25f, 0.25f, 1});
  SetPixelConstant(0, {0.25f, 0.25f, 0.25f, 1});  // its colour
  SetPixelConstant(1, {0.5f, 0.5f, 0.5f, 1});     // the reflection's strength
  device_->SetVertexShader(vs);
  device_->SetPixelShader(ps);
  const struct {
    Vec4 eye;
    int face;
  } cases[] = {
      {{0, 0, 50, 1}, 4},      // straight above: mirrored straight back up, +z
      {{-200, 0, 40, 1}, 0},   // low from -x: reflected on towards +x
      {{0, 200, 40, 1}, 3},    // low from +y: towards -y
  };
  for (const auto& c : cases) {
    SetVertexConstant(6, c.eye);
    DrawDot3Quad();
    const D3DCOLOR f = faces[static_cast<std::size_t>(c.face)];
    const Vec4 face = {((f >> 16) & 0xFF) / 255.0f, ((f >> 8) & 0xFF) / 255.0f, (f & 0xFF) / 255.0f, 1};
    const Vec4 want = {0.25f + 0.5f * face[0], 0.25f + 0.5f * face[1], 0.25f + 0.5f * face[2], 1};
    EXPECT_TRUE(SameColour(Pixel(32, 24), ColourOf(want), 4)) << "face " << c.face;
  }
  device_->SetPixelShader(0);
}

}  // namespace
