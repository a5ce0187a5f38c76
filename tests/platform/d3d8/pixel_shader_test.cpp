// Pixel shaders run by the device: every instruction and modifier of pixel
// shaders 1.1 to 1.4 against a reference computed here, co-issue, the
// texture instructions with the textures they read, fog after the shader,
// and the streams refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/d3d8/shader_tokens.h"
#include "shader_fixture.h"

namespace {

// A screen vertex with both colours and four sets of four coordinates.
struct ShadedVertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse, specular;
  float t[4][4];
};
// The flags must describe ShadedVertex member for member, since vertices are read straight from
// memory with its size as the stride. A coordinate set defaults to two floats, so each of the four
// needs its own size flag; without them sets 1 to 3 would be read from the wrong offsets.
constexpr DWORD kShadedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX4 | D3DFVF_TEXCOORDSIZE4(0) |
                       D3DFVF_TEXCOORDSIZE4(1) | D3DFVF_TEXCOORDSIZE4(2) | D3DFVF_TEXCOORDSIZE4(3);

// Several rows hang on these values. c1.a is 1.0 and c2.a is 0.4, on either side of the 0.5 that
// cnd compares with; c3 has negative, positive and zero components for cmp, and its green is
// exactly 0.5, which cnd does not count as greater. c0 comes to whole bytes, 51, 102, 153 and 204,
// so the texkill test can compare it exactly.
const Vec4 c0 = {0.2f, 0.4f, 0.6f, 0.8f}, c1 = {0.5f, 0.25f, 0.125f, 1.0f}, c2 = {0.1f, 0.3f, 0.2f, 0.4f},
           c3 = {-0.5f, 0.5f, 0.0f, -0.1f};
const D3DCOLOR kDiffuse = 0xFF996633u, kSpecular = 0x00204060u;
// What a shader reads from kDiffuse and kSpecular, and to be changed with them: a D3DCOLOR packs
// alpha first, while a Vec4 runs red, green, blue, alpha.
const Vec4 v0 = {0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 1.0f};
const Vec4 v1 = {0x20 / 255.0f, 0x40 / 255.0f, 0x60 / 255.0f, 0.0f};

Vec4 Clamp(Vec4 v) {
  for (float& x : v) x = std::fmin(std::fmax(x, 0.0f), 1.0f);
  return v;
}
Vec4 Add(const Vec4& a, const Vec4& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]}; }
Vec4 Mul(const Vec4& a, const Vec4& b) { return {a[0] * b[0], a[1] * b[1], a[2] * b[2], a[3] * b[3]}; }
Vec4 Scale(const Vec4& a, float s) { return {a[0] * s, a[1] * s, a[2] * s, a[3] * s}; }
Vec4 All(float v) { return {v, v, v, v}; }
float PDot3(const Vec4& a, const Vec4& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// The colour a texel byte reads as.
float Byte(int b) { return static_cast<float>(b) / 255.0f; }

class PixelShaderTest : public ShaderFixture {
 protected:
  // ShaderFixture must set up first, since the calls below need its device and Draw needs its
  // render target. The states and constants set here stay in force for each Draw of a test, as
  // Draw itself changes only the shader and the vertices.
  void SetUp() override {
    ShaderFixture::SetUp();
    device_->SetVertexShader(kShadedFvf);
    // Point sampling and clamping make a lookup return one whole texel, which the expected values
    // assume; linear filtering could mix the colours of the 2 x 2 textures. Shader 1.4 can sample
    // six stages, hence six.
    for (DWORD s = 0; s < 6; ++s) {
      device_->SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_POINT);
      device_->SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_POINT);
      device_->SetTextureStageState(s, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
      device_->SetTextureStageState(s, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    device_->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    SetPixelConstant(0, c0);
    SetPixelConstant(1, c1);
    SetPixelConstant(2, c2);
    SetPixelConstant(3, c3);
  }
  // Draws the whole target with these coordinate sets through the shader
  // text; the centre pixel.
  D3DCOLOR Draw(const std::string& text, const std::array<Vec4, 4>& sets = {}) {
    // A text that the assembler or the device refuses gives handle 0. Drawing on would run the
    // fixed stages instead and yield a misleading colour, so the draw is skipped.
    const DWORD shader = PixelShader(text);
    EXPECT_NE(shader, 0u) << text;
    if (!shader) return 0;
    device_->SetPixelShader(shader);
    ShadedVertex quad[4];
    const float corners[4][2] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
    for (int i = 0; i < 4; ++i) {
      // All four corners carry the same colours and coordinates, and rhw is 1, so interpolation
      // hands each pixel the same inputs and one pixel can stand for the whole draw.
      quad[i] = ShadedVertex{corners[i][0], corners[i][1], 0.5f, 1.0f, kDiffuse, kSpecular, {}};
      for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 4; ++k) quad[i].t[s][k] = sets[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)];
    }
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ShadedVertex)), D3D_OK);
    // Shader 0 gives drawing back to the fixed texture stages, which the second half of the fog
    // test needs.
    device_->SetPixelShader(0);
    return Pixel(32, 24);
  }
};

// Each row leaves its result in r0, the register the pixel's colour is taken from. cmp chooses per
// component by source >= 0, so c3 of (-0.5, 0.5, 0, -0.1) picks c2, c0, c0, c2. Before 1.4 cnd
// tests r0.a alone; in 1.4 it tests each component, and none of c3 is above 0.5, so c2 comes out
// whole.
TEST_F(PixelShaderTest, EveryArithmeticInstructionAndModifierComputesWhatTheInstructionSetSays) {
  const struct {
    const char* text;
    // The value before clamping and rounding, so it may lie outside 0..1. In the _sat row twice
    // c0.b is 1.2, held to 1, and less 0.125 gives 0.875; without _sat it is 1.075, shown as 1. In
    // the second co-issued pair alpha is the old blue plus c0.a, 0.2 + 0.8 = 1.0; reading the
    // newly written blue, 0.025, would give 0.825. The 4.0 from def counts as 1, so red is 0.5.
    Vec4 want;
  } cases[] = {
      {"ps.1.1\nmov r0, c0", c0},
      {"ps.1.1\nadd r0, c0, c2", Add(c0, c2)},
      {"ps.1.1\nsub r0, c0, c2", {0.1f, 0.1f, 0.4f, 0.4f}},
      {"ps.1.1\nmad r0, c0, c1, c2", Add(Mul(c0, c1), c2)},
      {"ps.1.1\nmul r0, c0, c1", Mul(c0, c1)},
      {"ps.1.1\ndp3 r0, c0, c1", All(PDot3(c0, c1))},
      {"ps.1.2\ndp4 r0, c2, c1", All(PDot3(c2, c1) + c2[3] * c1[3])},
      {"ps.1.1\nlrp r0, c1, c0, c2", Add(Mul(c1, c0), Mul(Add(All(1), Scale(c1, -1)), c2))},
      {"ps.1.1\nmov r0, c1\ncnd r0, r0.a, c0, c2", c0},
      {"ps.1.1\nmov r0, c2\ncnd r0, r0.a, c0, c2", c2},
      {"ps.1.2\ncmp r0, c3, c0, c2", {c2[0], c0[1], c0[2], c2[3]}},
      {"ps.1.4\ncnd r0, c3, c0, c2", c2},
      {"ps.1.1\nadd r0, v0, v1", Add(v0, v1)},
      // Source modifiers.
      {"ps.1.1\nadd r0, c0_bias, c1", Add(Add(c0, All(-0.5f)), c1)},
      {"ps.1.1\nadd r0, -c0_bias, c1", Add(Add(Scale(c0, -1), All(0.5f)), c1)},
      {"ps.1.1\nadd r0, c0_bx2, c1", Add(Add(Scale(c0, 2), All(-1)), c1)},
      {"ps.1.1\nadd r0, -c2_bx2, c1", Add(Add(Scale(c2, -2), All(1)), c1)},
      {"ps.1.1\nmov r0, 1-c0", Add(All(1), Scale(c0, -1))},
      {"ps.1.1\nadd r0, -c2, c0", Add(c0, Scale(c2, -1))},
      {"ps.1.4\nmov r0, c2_x2", Scale(c2, 2)},
      {"ps.1.4\nadd r0, -c2_x2, c1", Add(c1, Scale(c2, -2))},
      // Result modifiers.
      {"ps.1.1\nmul_x2 r0, c0, c1", Scale(Mul(c0, c1), 2)},
      {"ps.1.1\nmul_x4 r0, c2, c1", Scale(Mul(c2, c1), 4)},
      {"ps.1.1\nmov_d2 r0, c0", Scale(c0, 0.5f)},
      {"ps.1.4\nmov_d8 r0, c0", Scale(c0, 0.125f)},
      {"ps.1.4\nmul_x8 r0, c2, c1", Scale(Mul(c2, c1), 8)},
      {"ps.1.1\nadd_sat r1, c0, c0\nsub r0, r1, c1", Add(Clamp(Scale(c0, 2)), Scale(c1, -1))},
      {"ps.1.1\nadd r1, c0, c0\nsub r0, r1, c1", Add(Scale(c0, 2), Scale(c1, -1))},
      // Swizzles and masks.
      {"ps.1.1\nmov r0, c0.a", All(c0[3])},
      {"ps.1.1\nmov r0, c0.b", All(c0[2])},
      {"ps.1.4\nmov r0, c0.g", All(c0[1])},
      {"ps.1.1\nmov r0, c0\nmov r0.a, c1", {c0[0], c0[1], c0[2], c1[3]}},
      {"ps.1.4\nmov r0, c0\nmov r0.rg, c2", {c2[0], c2[1], c0[2], c0[3]}},
      // Co-issued pairs read their sources before either writes.
      {"ps.1.1\nmov r0.rgb, c0\n+mov r0.a, c1.b", {c0[0], c0[1], c0[2], c1[2]}},
      {"ps.1.1\nmov r0, c2\nmul r0.rgb, r0, c1\n+add r0.a, r0.b, c0.a",
       {c2[0] * c1[0], c2[1] * c1[1], c2[2] * c1[2], c2[2] + c0[3]}},
      // Constants from def, and constants held to -1..1.
      {"ps.1.1\ndef c5, 0.3, 0.6, 0.9, 1.0\nmov r0, c5", {0.3f, 0.6f, 0.9f, 1.0f}},
      {"ps.1.1\ndef c5, 4.0, 0.5, 0.5, 1.0\nmul r0, c5, c1", Mul({1.0f, 0.5f, 0.5f, 1.0f}, c1)},
  };
  for (const auto& c : cases) EXPECT_TRUE(SameColour(Draw(c.text), ColourOf(c.want))) << c.text;
}

TEST_F(PixelShaderTest, TextureInstructionsReadTheirStagesAsTheInstructionSetSays) {
  // Stage textures: 0 a single colour; 1 and 2 two by two texels; 3 a cube.
  const D3DCOLOR quadrants[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};  // (0,0) (1,0) (0,1) (1,1)
  device_->SetTexture(1, Texture(2, 2, {quadrants[0], quadrants[1], quadrants[2], quadrants[3]}));
  device_->SetTexture(2, Texture(2, 2, {quadrants[0], quadrants[1], quadrants[2], quadrants[3]}));
  const std::array<D3DCOLOR, 6> faces = {0xFFFF0000u, 0xFF00FFFFu, 0xFF00FF00u, 0xFFFF00FFu, 0xFF0000FFu, 0xFFFFFF00u};
  // The faces go in the order +x, -x, +y, -y, +z, -z, so faces[4] below is +z.
  device_->SetTexture(3, Cube(faces));
  auto colour = [](D3DCOLOR c) {
    return Vec4{Byte((c >> 16) & 0xFF), Byte((c >> 8) & 0xFF), Byte(c & 0xFF), Byte(c >> 24)};
  };
  // t0 reads as (0.75, 0.25, 0.5, 0.25): texel bytes 191, 64, 128, 64.
  const D3DCOLOR t0 = 0x40BF4080u;
  const Vec4 t0v = colour(t0);
  // With a single texel, t0 has the same value at whatever coordinates a row gives. Byte 128 reads
  // as 0.502, just past the middle, so a lookup with it falls in the second column or row.
  device_->SetTexture(0, Texture(1, 1, {t0}));
  // Bump matrix of stage 1: identity; luminance scale 2, offset 0.
  const float one = 1.0f, two = 2.0f, zero = 0.0f;
  // Stage states are DWORDs, and those holding a float take its bit pattern; a plain cast would
  // pass the integer value instead.
  auto bits = [](float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
  };
  // The bump states belong to the stage being looked up, 1, not to stage 0, which supplies the
  // offset. Entries 01 and 10 keep their default of 0. The offset is t0's red and green, so (0.1,
  // 0.1) moves to about (0.85, 0.35), which is texel (1, 0).
  device_->SetTextureStageState(1, static_cast<D3DTEXTURESTAGESTATETYPE>(D3DTSS_BUMPENVMAT00), bits(one));
  device_->SetTextureStageState(1, static_cast<D3DTEXTURESTAGESTATETYPE>(D3DTSS_BUMPENVMAT11), bits(one));
  // texbeml multiplies the colour by t0's blue times this scale, plus the offset: 0.502 * 2 + 0 =
  // 1.004, which the expected value clamps to 1.
  device_->SetTextureStageState(1, static_cast<D3DTEXTURESTAGESTATETYPE>(D3DTSS_BUMPENVLSCALE), bits(two));
  device_->SetTextureStageState(1, static_cast<D3DTEXTURESTAGESTATETYPE>(D3DTSS_BUMPENVLOFFSET), bits(zero));
  // The texel of the two by two textures at (u, v).
  auto at = [&](float u, float v) { return colour(quadrants[(v >= 0.5f ? 2 : 0) + (u >= 0.5f ? 1 : 0)]); };
  const Vec4 n = {t0v[0], t0v[1], t0v[2], 0};
  // The rows of a matrix travel in the coordinate sets, one per texm3x instruction, and each gives
  // one dot product with n. In this order they leave n unchanged, so texm3x2tex looks up (0.75,
  // 0.25), texel (1, 0).
  const Vec4 row1 = {1, 0, 0, 0}, row2 = {0, 1, 0, 0}, row3 = {0, 0, 1, 0};
  const struct {
    const char* text;
    // Indexed by coordinate set; sets left out are zero. For texm3x3vspec the fourth components of
    // sets 1 to 3 hold the eye, here (0, -1, 0).
    std::array<Vec4, 4> sets;
    // The specular rows follow 2(N.E)/(N.N) N - E with N = (0.75, 0.25, 0.5). The eye (0, 0, -1)
    // gives about (-0.86, -0.29, 0.43), longest along -x, so faces[1]; the eye (0, -1, 0) gives
    // about (-0.43, 0.86, -0.29), so +y, faces[2].
    Vec4 want;
  } cases[] = {
      {"ps.1.1\ntex t0\nmov r0, t0", {}, t0v},
      {"ps.1.1\ntex t1\nmov r0, t1", {Vec4{}, Vec4{0.75f, 0.25f, 0, 1}}, at(0.75f, 0.25f)},
      {"ps.1.1\ntexcoord t1\nmov r0, t1", {Vec4{}, Vec4{0.25f, 0.5f, 0.75f, 0.1f}}, {0.25f, 0.5f, 0.75f, 1.0f}},
      {"ps.1.1\ntexcoord t1\nmov r0, t1", {Vec4{}, Vec4{1.5f, -0.5f, 0.75f, 0}}, {1.0f, 0.0f, 0.75f, 1.0f}},
      // texbem: (0.25, 0.25) moved by (0.75, 0.25) lands on texel (1, 0).
      {"ps.1.1\ntex t0\ntexbem t1, t0\nmov r0, t1", {Vec4{}, Vec4{0.1f, 0.1f, 0, 1}}, at(0.85f, 0.35f)},
      {"ps.1.1\ntex t0\ntexbeml t1, t0\nmov r0, t1", {Vec4{}, Vec4{0.1f, 0.1f, 0, 1}},
       Clamp({at(0.85f, 0.35f)[0] * t0v[2] * 2, at(0.85f, 0.35f)[1] * t0v[2] * 2, at(0.85f, 0.35f)[2] * t0v[2] * 2,
              1})},
      {"ps.1.1\ntex t0\ntexreg2ar t1, t0\nmov r0, t1", {}, at(t0v[3], t0v[0])},
      {"ps.1.1\ntex t0\ntexreg2gb t1, t0\nmov r0, t1", {}, at(t0v[1], t0v[2])},
      {"ps.1.2\ntex t0\ntexreg2rgb t1, t0\nmov r0, t1", {}, at(t0v[0], t0v[1])},
      {"ps.1.1\ntex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2", {Vec4{}, row1, row2},
       at(PDot3(row1, n), PDot3(row2, n))},
      {"ps.1.2\ntex t0\ntexdp3tex t1, t0\nmov r0, t1", {Vec4{}, Vec4{0, 0, 1, 0}}, at(t0v[2], 0)},
      {"ps.1.2\ntex t0\ntexdp3 t1, t0\nmov r0, t1", {Vec4{}, Vec4{0.5f, 0, 1, 0}},
       All(0.5f * t0v[0] + t0v[2])},
      {"ps.1.2\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3 t3, t0\nmov r0, t3", {Vec4{}, row1, row2, row3},
       {t0v[0], t0v[1], t0v[2], 1}},
      // The cube: the normal (0.75, 0.25, 0.5) points most along +x.
      {"ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\nmov r0, t3", {Vec4{}, row1, row2, row3},
       colour(faces[0])},
      // Turned by the rows into (0.5, 0.25, 0.75): +z.
      {"ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\nmov r0, t3", {Vec4{}, row3, row2, row1},
       colour(faces[4])},
      // Specular: the eye (c4) mirrored about the normal.
      {"ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3spec t3, t0, c4\nmov r0, t3",
       {Vec4{}, row1, row2, row3}, colour(faces[1])},
      {"ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3vspec t3, t0\nmov r0, t3",
       {Vec4{}, Vec4{1, 0, 0, 0}, Vec4{0, 1, 0, -1}, Vec4{0, 0, 1, 0}}, colour(faces[2])},
      // Pixel shader 1.4: texld, texcrd, a dependent read after the phase, bem, _dz.
      {"ps.1.4\ntexld r1, t1\nmov r0, r1", {Vec4{}, Vec4{0.25f, 0.75f, 0, 1}}, at(0.25f, 0.75f)},
      {"ps.1.4\ntexcrd r0.rgb, t1\nmov r0.a, c1", {Vec4{}, Vec4{0.25f, 0.5f, 0.75f, 1}}, {0.25f, 0.5f, 0.75f, 1}},
      {"ps.1.4\ntexcrd r0.rgb, t1_dz\nmov r0.a, c1", {Vec4{}, Vec4{0.25f, 0.5f, 0.5f, 1}}, {0.5f, 1.0f, 0, 1}},
      {"ps.1.4\ntexcrd r2.rgb, t2\nphase\ntexld r1, r2\nmov r0, r1", {Vec4{}, Vec4{}, Vec4{0.8f, 0.8f, 0, 1}},
       at(0.8f, 0.8f)},
      {"ps.1.4\ntexld r0, t0\ntexcrd r1.rgb, t1\nbem r1.rg, r1, r0\nphase\ntexld r1, r1\nmov r0, r1",
       {Vec4{}, Vec4{0.1f, 0.1f, 0, 1}}, at(0.85f, 0.35f)},
  };
  SetPixelConstant(4, {0.0f, 0.0f, -1.0f, 0.0f});
  for (const auto& c : cases) EXPECT_TRUE(SameColour(Draw(c.text, c.sets), ColourOf(c.want), 3)) << c.text;
}

// One negative coordinate is enough to drop the pixel: only the second changes sign between the
// runs. The positive run shows that the same shader does write c0, so the black of the other is
// not just a draw that never lands.
TEST_F(PixelShaderTest, TexkillLeavesThePixelsOfNegativeCoordinates) {
  for (const bool negative : {false, true}) {
    const Vec4 set = {0.5f, negative ? -0.25f : 0.25f, 0.5f, 1};
    EXPECT_EQ(Draw("ps.1.1\ntexkill t1\nmov r0, c0", {Vec4{}, set}),
              negative ? 0xFF000000u : ColourOf(c0));
    EXPECT_EQ(Draw("ps.1.4\ntexcrd r1.rgb, t1\ntexkill r1\nmov r0, c0", {Vec4{}, set}),
              negative ? 0xFF000000u : ColourOf(c0));
  }
}

TEST_F(PixelShaderTest, FogIsBlendedAfterTheShader) {
  // Linear fog from the vertex's depth: pre-transformed vertices have their
  // distance in 1/rhw.
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_FOGCOLOR, 0xFF00CC66u);
  device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  // At rhw 1 the distance is 1, so the factor is (2 - 1) / (2 - 0) = 0.5, and both c0 and the fog
  // colour show in the result.
  float start = 0.0f, end = 2.0f;
  DWORD s, e;
  std::memcpy(&s, &start, 4);
  std::memcpy(&e, &end, 4);
  device_->SetRenderState(D3DRS_FOGSTART, s);
  device_->SetRenderState(D3DRS_FOGEND, e);
  const D3DCOLOR fogged = Draw("ps.1.1\nmov r0, c0");
  device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
  // The same draw through the fixed stages with the same fog makes the same pixel.
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, ColourOf(c0));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  ShadedVertex quad[4];
  const float corners[4][2] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
  for (int i = 0; i < 4; ++i) quad[i] = ShadedVertex{corners[i][0], corners[i][1], 0.5f, 1.0f, kDiffuse, 0, {}};
  // The fixed pipeline would add the vertex's specular colour after the stages and spoil the
  // comparison, so it is off and the vertices carry 0.
  device_->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ShadedVertex)), D3D_OK);
  const D3DCOLOR fixed = Pixel(32, 24);
  // Without this check, two paths that both ignored the fog would agree and the test would pass.
  EXPECT_NE(fixed, ColourOf(c0));  // the fog shows
  EXPECT_TRUE(SameColour(fogged, fixed, 3));
}

TEST_F(PixelShaderTest, StreamsThisDeviceCannotRunAreRefusedAtCreation) {
  const DWORD kStop = 0xFFFFFFF0u;
  auto reg = [](DWORD type, DWORD n, DWORD extra = D3DSP_WRITEMASK_ALL) {
    // Register types are raw numbers: 0 is r, 2 is c, 3 is t. extra replaces the default write
    // mask and is not added to it, which lets one row write no component and makes the _x8 row
    // repeat the mask.
    return D3DSP_PARAM_BIT | (type << D3DSP_REGTYPE_SHIFT) | n | extra;
  };
  auto src = [](DWORD type, DWORD n, DWORD modifier = 0) {
    return D3DSP_PARAM_BIT | (type << D3DSP_REGTYPE_SHIFT) | n | D3DSP_NOSWIZZLE | (modifier << D3DSP_SRCMOD_SHIFT);
  };
  const struct {
    const char* what;
    std::vector<DWORD> tokens;
  } cases[] = {
      {"pixel shader 2.0", {D3DPS_VERSION(2, 0), D3DPS_END(), kStop}},
      {"a vertex shader", {D3DVS_VERSION(1, 1), D3DVS_END(), kStop}},
      {"r2 in 1.1", {D3DPS_VERSION(1, 1), D3DSIO_MOV, reg(0, 2), src(2, 0), D3DPS_END(), kStop}},
      {"c8", {D3DPS_VERSION(1, 1), D3DSIO_MOV, reg(0, 0), src(2, 8), D3DPS_END(), kStop}},
      {"t4 in 1.3", {D3DPS_VERSION(1, 3), D3DSIO_TEX, reg(3, 4), D3DPS_END(), kStop}},
      {"dp4 in 1.1", {D3DPS_VERSION(1, 1), D3DSIO_DP4, reg(0, 0), src(2, 0), src(2, 1), D3DPS_END(), kStop}},
      {"texbem in 1.4", {D3DPS_VERSION(1, 4), D3DSIO_TEXBEM, reg(0, 1), src(3, 0), D3DPS_END(), kStop}},
      {"a vertex instruction", {D3DPS_VERSION(1, 1), D3DSIO_RCP, reg(0, 0), src(2, 0), D3DPS_END(), kStop}},
      {"_x2 in 1.1", {D3DPS_VERSION(1, 1), D3DSIO_MOV, reg(0, 0), src(2, 0, D3DSPSM_X2), D3DPS_END(), kStop}},
      {"_dz on mov", {D3DPS_VERSION(1, 4), D3DSIO_MOV, reg(0, 0), src(2, 0, D3DSPSM_DZ), D3DPS_END(), kStop}},
      {"_x8 in 1.1", {D3DPS_VERSION(1, 1), D3DSIO_MOV, reg(0, 0, D3DSP_WRITEMASK_ALL | (3u << 24)), src(2, 0),
                       D3DPS_END(), kStop}},
      {"a co-issued texture op", {D3DPS_VERSION(1, 1), D3DSIO_TEX | D3DSI_COISSUE, reg(3, 0), D3DPS_END(), kStop}},
      {"two phases", {D3DPS_VERSION(1, 4), D3DSIO_PHASE, D3DSIO_PHASE, D3DPS_END(), kStop}},
      {"texld from r before the phase",
       {D3DPS_VERSION(1, 4), D3DSIO_TEX, reg(0, 0), src(0, 1), D3DPS_END(), kStop}},
      {"a write of no component", {D3DPS_VERSION(1, 1), D3DSIO_MOV, reg(0, 0, 0), src(2, 0), D3DPS_END(), kStop}},
  };
  for (const auto& c : cases) {
    DWORD handle = 0;
    EXPECT_EQ(device_->CreatePixelShader(c.tokens.data(), &handle), D3DERR_INVALIDCALL) << c.what;
  }
  // The call asks for registers 6, 7 and 8, and c7 is the last. The array holds eight registers,
  // more than the three asked for, so its size plays no part in the refusal.
  const float eight[32] = {};
  EXPECT_EQ(device_->SetPixelShaderConstant(6, eight, 3), D3DERR_INVALIDCALL);
}

}  // namespace
