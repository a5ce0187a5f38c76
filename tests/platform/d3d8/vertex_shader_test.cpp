// Vertex shaders run by the device: every instruction and modifier of vertex
// shader 1.1 against a reference computed here, the declaration's streams,
// the outputs the fixed stages read (colours, coordinates, fog), the
// position against the fixed pipeline's, and the streams refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/d3d8/shader_tokens.h"
#include "shader_fixture.h"

namespace {

// The fixed pixel stages pass the diffuse colour on, alpha too.
class VertexShaderTest : public ShaderFixture {
 protected:
  // The base set-up comes first, because the states below need device_. With both operations on
  // SELECTARG1 and both first arguments on diffuse, stage 0 hands on the interpolated oD0
  // unaltered, so a pixel read back is the shader's own result.
  void SetUp() override {
    ShaderFixture::SetUp();
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }
};

// One stream of three floats into v0, so callers drawing kFullQuad pass a stride of 12 bytes. The
// input's missing w is filled with 1, so "mov oPos, v0" yields clip-space positions that the
// divide by w leaves alone.
const std::vector<DWORD> kPositionOnly = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};

// The whole target as two triangles of clip-space positions.
const float kFullQuad[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}, {-1, -1, 0.5f}};

// Reference for the m4x4 and m4x3 cases: those instructions are a dp4 of the source with each of
// four or three consecutive constant registers.
float VDot4(const Vec4& a, const Vec4& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }
// The same reference for m3x4, m3x3 and m3x2, which leave w out of the sum.
float VDot3(const Vec4& a, const Vec4& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Each body is joined to a pass-through position and drawn over the whole target. The results
// depend on constants alone, so the four vertices carry the same colour and one pixel is enough to
// judge the instruction.
TEST_F(VertexShaderTest, EveryInstructionComputesWhatTheInstructionSetSays) {
  // The inputs are picked so that most results fall within 0..1, the range a colour output can
  // carry. Larger and negative values sit in c13 to c15 for the instructions that need them: rcp
  // of 4 and rsq of 16 both give 0.25, and log2 of 4 is 2, which c11.y scales to 0.5.
  const Vec4 c10 = {0.2f, 0.4f, 0.6f, 0.8f}, c11 = {0.5f, 0.25f, 0.125f, 1.0f}, c12 = {0.1f, 0.3f, 0.2f, 0.4f},
             c13 = {4.0f, 2.0f, 0.5f, 16.0f}, c14 = {0.5f, 0.25f, 0.0f, 2.0f}, c15 = {1.25f, 2.5f, -0.25f, 12.0f};
  // A matrix in c16-c19.
  const Vec4 m[4] = {{0.1f, 0.2f, 0.3f, 0.1f}, {0.4f, 0.1f, 0.2f, 0.0f}, {0.2f, 0.2f, 0.2f, 0.2f},
                     {0.0f, 0.5f, 0.1f, 0.3f}};
  // For lit, c14 gives y = 0.5 directly and z = 0.25 to the power 2 = 0.0625, with x and w at 1.
  // For dst, y is the product 0.4 * 0.25 = 0.1, z comes from the first source and w from the
  // second. frc takes the distance above the floor, so -0.25 gives 0.75.
  const struct {
    // Bodies that write only some components fill the others with a mov, so that the whole colour
    // is defined: m3x2 writes x and y and keeps 0.2 and 0.4 from c12. In the relative cases a0.x
    // takes the floor of its source: 2.0 + 10 and 11 + floor(1.25) both reach c12.
    const char* body;
    // expp of -0.25 gives 2^-1 = 0.5, the fraction 0.75, the power itself and 1. logp of 12 = 1.5
    // * 2^3 gives 3, 1.5, log2(12) and 1, which c11 then scales. The 1.5 this leaves in x and the
    // -0.175 of the add case lie outside 0..1, where a colour saturates.
    Vec4 want;
  } cases[] = {
      {"mov oD0, c10", c10},
      {"add oD0, c10, c12", {0.3f, 0.7f, 0.8f, 1.0f}},
      {"sub oD0, c10, c12", {0.1f, 0.1f, 0.4f, 0.4f}},
      {"mad oD0, c10, c11, c12", {0.2f, 0.4f, 0.275f, 1.0f}},
      {"mul oD0, c10, c11", {0.1f, 0.1f, 0.075f, 0.8f}},
      {"rcp oD0, c13.x", {0.25f, 0.25f, 0.25f, 0.25f}},
      {"rsq oD0, c13.w", {0.25f, 0.25f, 0.25f, 0.25f}},
      {"dp3 oD0, c10, c11", {0.275f, 0.275f, 0.275f, 0.275f}},
      {"dp4 oD0, c12, c11", {0.55f, 0.55f, 0.55f, 0.55f}},
      {"min oD0, c10, c11", {0.2f, 0.25f, 0.125f, 0.8f}},
      {"max oD0, c10, c11", {0.5f, 0.4f, 0.6f, 1.0f}},
      {"slt oD0, c11, c10", {0, 1, 1, 0}},
      {"sge oD0, c11, c10", {1, 0, 0, 1}},
      {"exp oD0, -c13.z", {std::exp2(-0.5f), std::exp2(-0.5f), std::exp2(-0.5f), std::exp2(-0.5f)}},
      {"log r0, c13.x\nmul oD0, r0, c11.y", {0.5f, 0.5f, 0.5f, 0.5f}},
      {"lit oD0, c14", {1.0f, 0.5f, 0.0625f, 1.0f}},
      {"dst oD0, c10, c11", {1.0f, 0.1f, 0.6f, 1.0f}},
      {"frc oD0, c15", {0.25f, 0.5f, 0.75f, 0.0f}},
      {"m4x4 oD0, c10, c16", {VDot4(c10, m[0]), VDot4(c10, m[1]), VDot4(c10, m[2]), VDot4(c10, m[3])}},
      {"m4x3 oD0.xyz, c10, c16\nmov oD0.w, c12.w", {VDot4(c10, m[0]), VDot4(c10, m[1]), VDot4(c10, m[2]), 0.4f}},
      {"m3x4 oD0, c10, c16", {VDot3(c10, m[0]), VDot3(c10, m[1]), VDot3(c10, m[2]), VDot3(c10, m[3])}},
      {"m3x3 oD0.xyz, c10, c16\nmov oD0.w, c12.w", {VDot3(c10, m[0]), VDot3(c10, m[1]), VDot3(c10, m[2]), 0.4f}},
      {"mov oD0, c12\nm3x2 oD0.xy, c10, c16", {VDot3(c10, m[0]), VDot3(c10, m[1]), 0.2f, 0.4f}},
      {"expp oD0, c15.z", {0.5f, 0.75f, std::exp2(-0.25f), 1.0f}},
      {"logp r0, c15.w\nmul oD0, r0, c11", {1.5f, 0.375f, std::log2(12.0f) * 0.125f, 1.0f}},
      // Modifiers, swizzles, masks, relative addressing and def.
      {"add oD0, c11, -c12.wzyx", {0.1f, 0.05f, -0.175f, 0.9f}},
      {"mov oD0, c10.y", {0.4f, 0.4f, 0.4f, 0.4f}},
      {"mov oD0, c10.xxyy", {0.2f, 0.2f, 0.4f, 0.4f}},
      {"mov oD0, c10\nmov oD0.yw, c11", {0.2f, 0.25f, 0.6f, 1.0f}},
      {"mov a0.x, c13.y\nmov oD0, c[a0.x + 10]", c12},
      {"mov a0.x, c15.x\nmov oD0, c[11 + a0.x]", c12},
      {"def c20, 0.3, 0.6, 0.9, 1.0\nmov oD0, c20", {0.3f, 0.6f, 0.9f, 1.0f}},
      {"mov r3, c10\nmov r3.x, c11.w\nmov oD0, r3", {1.0f, 0.4f, 0.6f, 0.8f}},
  };
  // The matrix instructions name only c16 and read the registers after it, so the rows must be
  // consecutive. The constants are loaded once and have to survive each change of shader in the
  // loop.
  for (int i = 0; i < 4; ++i) SetVertexConstant(16 + static_cast<DWORD>(i), m[i]);
  SetVertexConstant(10, c10);
  SetVertexConstant(11, c11);
  SetVertexConstant(12, c12);
  SetVertexConstant(13, c13);
  SetVertexConstant(14, c14);
  SetVertexConstant(15, c15);
  for (const auto& c : cases) {
    // The version must be the first line and the body the last, since a body may hold several
    // lines of its own, a def among them.
    const DWORD shader = VertexShader(kPositionOnly, std::string("vs.1.1\nmov oPos, v0\n") + c.body);
    ASSERT_NE(shader, 0u) << c.body;
    ASSERT_EQ(device_->SetVertexShader(shader), D3D_OK);
    // Black between cases keeps the colour of an earlier case from passing for this one's.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, kFullQuad, 12), D3D_OK) << c.body;
    EXPECT_TRUE(SameColour(Pixel(32, 24), ColourOf(c.want))) << c.body;
  }
}

// Two interleaved streams feed registers that are neither in order nor adjacent, so a device that
// numbered its inputs by position in the declaration would give another colour.
TEST_F(VertexShaderTest, TheDeclarationMapsStreamsAndTypesToInputRegisters) {
  // Stream 0: position and a D3DCOLOR in v5; stream 1: a FLOAT2 in v7 and
  // four unsigned bytes in v2, read with a base vertex.
  const std::vector<DWORD> declaration = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                          D3DVSD_REG(5, D3DVSDT_D3DCOLOR), D3DVSD_STREAM(1),
                                          D3DVSD_REG(7, D3DVSDT_FLOAT2), D3DVSD_REG(2, D3DVSDT_UBYTE4), D3DVSD_END()};
  // The input types arrive differently: D3DCOLOR as red, green, blue, alpha scaled to 0..1, UBYTE4
  // as plain 0..255 values, which is why only v2 needs c0. The last line replaces the alpha of the
  // mad with v7.x + v7.y = 0.25 + 0.5 = 0.75.
  const DWORD shader = VertexShader(declaration,
                                    "vs.1.1\n"
                                    "mov oPos, v0\n"
                                    "mul r0, v2, c0\n"            // bytes 0..255 scaled by 1/255
                                    "mad oD0, v5, c1.x, r0\n"      // colour halved plus the bytes
                                    "add oD0.w, v7.x, v7.y\n");
  ASSERT_NE(shader, 0u);
  // The zero in w drops the fourth byte from the sum.
  SetVertexConstant(0, {1 / 255.0f, 1 / 255.0f, 1 / 255.0f, 0});
  SetVertexConstant(1, {0.5f, 0, 0, 0});
  // The members must follow the declaration's order without gaps: 12 bytes of position, then the
  // colour at offset 12, a stride of 16.
  struct First {
    float x, y, z;
    D3DCOLOR colour;
  };
  // Two floats and four bytes, a stride of 12. It differs from the first stream's 16, so each
  // stream has to be stepped by its own stride.
  struct Second {
    float u, v;
    std::uint8_t bytes[4];
  };
  // One spare vertex before the quad in both streams: the base vertex skips it.
  First first[5] = {{9, 9, 9, 0}};
  // The spare's values are unlike the quad's, so a base vertex applied to one stream and not the
  // other shows in the colour or the shape.
  Second second[5] = {{9, 9, {255, 255, 255, 255}}};
  for (int i = 0; i < 4; ++i) {
    // With the bytes set below, the channels in 255ths come to 128 / 2 + 20 = 84, 64 / 2 + 40 = 72
    // and 192 / 2 + 60 = 156.
    first[i + 1] = {kFullQuad[i][0], kFullQuad[i][1], kFullQuad[i][2], 0xFF8040C0u};
    second[i + 1] = {0.25f, 0.5f, {20, 40, 60, 0}};
  }
  IDirect3DVertexBuffer8 *b0 = nullptr, *b1 = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(sizeof first, 0, 0, D3DPOOL_MANAGED, &b0), D3D_OK);
  ASSERT_EQ(device_->CreateVertexBuffer(sizeof second, 0, 0, D3DPOOL_MANAGED, &b1), D3D_OK);
  BYTE* p = nullptr;
  // An offset and size of 0 lock the whole buffer.
  b0->Lock(0, 0, &p, 0);
  std::memcpy(p, first, sizeof first);
  b0->Unlock();
  b1->Lock(0, 0, &p, 0);
  std::memcpy(p, second, sizeof second);
  b1->Unlock();
  IDirect3DIndexBuffer8* indices = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
  // The indices count from the quad's first corner, not from the buffer's start; the base vertex
  // adds the 1 that skips the spare.
  const std::uint16_t list[6] = {0, 1, 2, 0, 2, 3};
  indices->Lock(0, 0, &p, 0);
  std::memcpy(p, list, sizeof list);
  indices->Unlock();
  device_->SetStreamSource(0, b0, sizeof(First));
  device_->SetStreamSource(1, b1, sizeof(Second));
  // The second argument is the base vertex: indices 0..3 now fetch elements 1..4 from both
  // streams.
  device_->SetIndices(indices, 1);
  device_->SetVertexShader(shader);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  // The arguments after the type are the lowest index, the number of vertices spanned, the first
  // index and the number of triangles. The first two let the device work out the range of vertices
  // read: 1..4 with this base.
  ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
  // Red 0x80, green 0x40, blue 0xC0 halved, plus 20, 40, 60; alpha 0.75.
  EXPECT_TRUE(SameColour(Pixel(10, 10), ColourOf({0x80 / 510.0f + 20 / 255.0f, 0x40 / 510.0f + 40 / 255.0f,
                                                   0xC0 / 510.0f + 60 / 255.0f, 0.75f})));
  // A second stream shorter than the vertices drawn is refused.
  device_->SetIndices(indices, 2);
  // With a base of 2 the indices reach elements 2..5, while each buffer holds 0..4, so the draw
  // must fail instead of reading past the end.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  // The device holds references to bound buffers, so they are unbound before the test gives up its
  // own.
  device_->SetStreamSource(0, nullptr, 0);
  device_->SetStreamSource(1, nullptr, 0);
  device_->SetIndices(nullptr, 0);
  b0->Release();
  b1->Release();
  indices->Release();
}

// The fixed pipeline's image serves as the reference. Both draws share the vertices, the cull mode
// and the clear colour, so a difference can come only from the way the vertices are processed.
TEST_F(VertexShaderTest, PositionsLandWhereTheFixedPipelinePutsThem) {
  // The same triangle through the fixed transform and through m4x4 with the
  // transposed world x view x projection: the same pixels.
  D3DMATRIX world{}, view{}, projection{};
  // Row-vector layout: the turn and scale fill the upper rows and the translation is in row 4. The
  // z offset of 3 puts the triangle in front of the viewer.
  world._11 = 0.8f; world._12 = 0.3f; world._21 = -0.3f; world._22 = 0.8f; world._33 = 1; world._44 = 1;
  world._41 = 0.5f; world._42 = -0.25f; world._43 = 3;
  view._11 = view._22 = view._33 = view._44 = 1;
  // _34 = 1 copies view z into w, which gives true perspective. At z = 3 the depth is (3.03 - 0.1)
  // / 3, about 0.977, and the other corners also stay within 0..1, so the depth planes cut nothing
  // off.
  projection._11 = 1.2f; projection._22 = 1.6f; projection._33 = 1.01f; projection._34 = 1; projection._43 = -0.1f;
  struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
  } triangle[3] = {{-1.5f, -1, 0, 0xFFFF0000u}, {1.2f, -0.8f, 0.5f, 0xFF00FF00u}, {0.1f, 1.3f, -0.2f, 0xFF0000FFu}};
  device_->SetTransform(D3DTS_WORLD, &world);
  device_->SetTransform(D3DTS_VIEW, &view);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  // Without culling the winding of the projected triangle does not matter.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // A vertex format code in place of a shader handle selects the fixed pipeline.
  device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex)), D3D_OK);
  // The reference image has to be copied out here, before the second clear overwrites it.
  const std::vector<D3DCOLOR> fixed = D3D8TestReadPixels(device_, 0, 0, kWidth, kHeight);

  // Row vectors: p x W x P; the shader takes the columns as rows.
  float wp[4][4] = {};
  // Each matrix is walked as 16 consecutive floats, row by row. The view is the identity and is
  // left out of the product; changing it above means adding it here.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) wp[r][c] += (&world._11)[r * 4 + k] * (&projection._11)[k * 4 + c];
  // m4x4 dots the position with one register per output component, so register c must hold column
  // c. Column 3, for instance, is {0, 0, 1, 3}, and the dot with (x, y, z, 1) gives w = z + 3.
  for (int c = 0; c < 4; ++c) SetVertexConstant(static_cast<DWORD>(c), {wp[0][c], wp[1][c], wp[2][c], wp[3][c]});
  // The declaration mirrors Vertex, so the same array and stride serve both draws.
  const DWORD shader = VertexShader({D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(5, D3DVSDT_D3DCOLOR),
                                     D3DVSD_END()},
                                    "vs.1.1\nm4x4 oPos, v0, c0\nmov oD0, v5\n");
  ASSERT_NE(shader, 0u);
  device_->SetVertexShader(shader);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex)), D3D_OK);
  const std::vector<D3DCOLOR> shaded = D3D8TestReadPixels(device_, 0, 0, kWidth, kHeight);
  ASSERT_EQ(fixed.size(), shaded.size());
  // lit counts the reference pixels that differ from the clear colour. It keeps two empty images
  // from passing as equal.
  int lit = 0, differing = 0;
  for (std::size_t i = 0; i < fixed.size(); ++i) {
    lit += fixed[i] != 0xFF000000u;
    // Up to 3 steps per channel are allowed, since the two paths may round the interpolated
    // colours differently.
    differing += !SameColour(fixed[i], shaded[i], 3);
  }
  EXPECT_GT(lit, 200);
  EXPECT_EQ(differing, 0);
}

// Every output comes from a constant, so the whole quad samples one texel with one specular and
// one fog value, and the centre pixel can be worked out by hand.
TEST_F(VertexShaderTest, CoordinatesFogAndSpecularReachTheFixedStages) {
  IDirect3DTexture8* texture = Texture(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
  device_->SetTexture(0, texture);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  // Point sampling returns one texel unblended; a linear filter would mix neighbours into the
  // expected colours.
  device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  const DWORD shader = VertexShader(kPositionOnly,
                                    "vs.1.1\nmov oPos, v0\nmov oD0, c1\nmov oT0, c0\n"
                                    "mov oD1, c2\nmov oFog.x, c3.x\n");
  ASSERT_NE(shader, 0u);
  device_->SetVertexShader(shader);
  // Diffuse at one half halves the texel under MODULATE, which leaves room for the specular to be
  // added without saturating.
  SetVertexConstant(1, {0.5f, 0.5f, 0.5f, 1.0f});
  // The shader writes this red in each case, but it may show only where the specular state is on.
  SetVertexConstant(2, {0.25f, 0.0f, 0.0f, 0.0f});
  // The fog output is the share of the fragment's own colour that remains: 1 is no fog and 0 is
  // all fog.
  SetVertexConstant(3, {0.25f, 0, 0, 0});
  // In the fog case white is halved to 0.5, then 0.5 * 0.25 = 0.125 remains in each channel. The
  // fog adds 0.75 * 0.8 = 0.6 to green and 0.75 * 0.4 = 0.3 to blue.
  const struct {
    Vec4 coordinate;
    bool specular, fog;
    Vec4 want;
  } cases[] = {
      {{0.75f, 0.25f, 0, 1}, false, false, {0, 0.5f, 0, 1}},       // texel (1, 0): green
      {{0.25f, 0.75f, 0, 1}, false, false, {0, 0, 0.5f, 1}},       // texel (0, 1): blue
      {{0.75f, 0.75f, 0, 1}, true, false, {0.75f, 0.5f, 0.5f, 1}},  // white halved plus the specular red
      // A quarter of the colour, three quarters of the fog colour (0, 0.8, 0.4).
      {{0.75f, 0.75f, 0, 1}, false, true, {0.125f, 0.125f + 0.6f, 0.125f + 0.3f, 1}},
  };
  device_->SetRenderState(D3DRS_FOGCOLOR, 0xFF00CC66u);
  for (const auto& c : cases) {
    SetVertexConstant(0, c.coordinate);
    // Both states are set on each pass, on or off, so nothing carries over from the case before.
    device_->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
    device_->SetRenderState(D3DRS_FOGENABLE, c.fog);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, kFullQuad, 12), D3D_OK);
    EXPECT_TRUE(SameColour(Pixel(32, 24), ColourOf(c.want), 3))
        << c.coordinate[0] << "," << c.coordinate[1] << " specular " << c.specular << " fog " << c.fog;
  }
}

// Creation must check the tokens and the declaration by itself, because a stream comes without a
// length: a reader that trusts a wrong operand count can run past the end.
TEST_F(VertexShaderTest, StreamsThisDeviceCannotRunAreRefusedAtCreation) {
  // Each stream is followed by a word no shader holds, so that a reader
  // that missed the fault stops there.
  const DWORD kStop = 0xFFFFFFF0u;
  // Destination token: bit 31 marks a parameter, then come the register type, its number and the
  // write mask. The types used below are 0 for r, 1 for v, 2 for c, 3 for a0 (t in pixel shaders),
  // 4 for oPos and its group, and 6 for oT.
  auto reg = [](DWORD type, DWORD n, DWORD mask = D3DSP_WRITEMASK_ALL) {
    return D3DSP_PARAM_BIT | (type << D3DSP_REGTYPE_SHIFT) | n | mask;
  };
  // Source token with the identity swizzle, so that the register is read as xyzw.
  auto src = [](DWORD type, DWORD n) { return D3DSP_PARAM_BIT | (type << D3DSP_REGTYPE_SHIFT) | n | D3DSP_NOSWIZZLE; };
  // The register cases use the first number past each file: r0-r11, c0-c95, v0-v15 and oT0-oT7. In
  // the missing source case the end token stands where add expects its second source.
  const struct {
    const char* what;
    std::vector<DWORD> tokens;
  } cases[] = {
      {"vertex shader 2.0", {D3DVS_VERSION(2, 0), D3DVS_END(), kStop}},
      {"a pixel shader", {D3DPS_VERSION(1, 1), D3DPS_END(), kStop}},
      {"an unknown opcode", {D3DVS_VERSION(1, 1), 99, reg(0, 0), src(0, 1), D3DVS_END(), kStop}},
      {"r12", {D3DVS_VERSION(1, 1), D3DSIO_MOV, reg(0, 12), src(2, 0), D3DVS_END(), kStop}},
      {"c96", {D3DVS_VERSION(1, 1), D3DSIO_MOV, reg(0, 0), src(2, 96), D3DVS_END(), kStop}},
      {"v16", {D3DVS_VERSION(1, 1), D3DSIO_MOV, reg(0, 0), src(1, 16), D3DVS_END(), kStop}},
      {"oT8", {D3DVS_VERSION(1, 1), D3DSIO_MOV, reg(6, 8), src(2, 0), D3DVS_END(), kStop}},
      {"a saturated result", {D3DVS_VERSION(1, 1), D3DSIO_MOV, reg(0, 0) | D3DSPDM_SATURATE, src(2, 0), D3DVS_END(), kStop}},
      {"a bias modifier", {D3DVS_VERSION(1, 1), D3DSIO_MOV, reg(0, 0), src(2, 0) | (D3DSPSM_BIAS << 24), D3DVS_END(), kStop}},
      {"a pixel instruction", {D3DVS_VERSION(1, 1), D3DSIO_TEX, reg(3, 0), D3DVS_END(), kStop}},
      {"a missing source", {D3DVS_VERSION(1, 1), D3DSIO_ADD, reg(0, 0), src(2, 0), D3DVS_END(), kStop}},
      {"a0.y written", {D3DVS_VERSION(1, 1), D3DSIO_MOV, reg(3, 0, D3DSP_WRITEMASK_1), src(2, 0), D3DVS_END(), kStop}},
  };
  for (const auto& c : cases) {
    DWORD handle = 0;
    EXPECT_EQ(device_->CreateVertexShader(kPositionOnly.data(), c.tokens.data(), &handle, 0), D3DERR_INVALIDCALL)
        << c.what;
  }
  // "mov oPos, v0", a valid shader, so that a refusal in the next loop can be blamed on the
  // declaration alone.
  const std::vector<DWORD> good = {D3DVS_VERSION(1, 1), D3DSIO_MOV, reg(4, 0), src(1, 0), D3DVS_END()};
  const std::vector<DWORD> tessellated = {D3DVSD_STREAM(0) | 0x10000000u, D3DVSD_END()};
  const std::vector<DWORD> pastV15 = {D3DVSD_STREAM(0), D3DVSD_REG(16, D3DVSDT_FLOAT3), D3DVSD_END()};
  for (const auto* declaration : {&tessellated, &pastV15}) {
    DWORD handle = 0;
    EXPECT_EQ(device_->CreateVertexShader(declaration->data(), good.data(), &handle, 0), D3DERR_INVALIDCALL);
  }
  DWORD handle = 0;
  // The control: the same tokens with a plain declaration must be accepted.
  ASSERT_EQ(device_->CreateVertexShader(kPositionOnly.data(), good.data(), &handle, 0), D3D_OK);
  EXPECT_EQ(device_->DeleteVertexShader(handle), D3D_OK);
  // Constants past c95 are refused.
  const float four[16] = {};
  // Four registers from c94 would reach c97, so the whole call fails. From c92 they end exactly at
  // c95, the last one.
  EXPECT_EQ(device_->SetVertexShaderConstant(94, four, 4), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetVertexShaderConstant(92, four, 4), D3D_OK);
}

// Programs choose their shaders by these caps. The versions must match exactly, while the limits
// are minimums: 96 constants cover c0-c95, and pixel values must reach at least 1.
TEST_F(VertexShaderTest, TheDeviceReportsVertexShader11AndPixelShader14) {
  D3DCAPS8 caps{};
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(1, 1));
  EXPECT_GE(caps.MaxVertexShaderConst, 96u);
  EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(1, 4));
  EXPECT_GE(caps.MaxPixelShaderValue, 1.0f);
}

}  // namespace
