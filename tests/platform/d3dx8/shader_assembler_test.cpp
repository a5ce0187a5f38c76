// The shader assembler: the text of both instruction sets into the token
// format (each token built here from the format's fields), the fault and
// its line for bad text, and the D3DX entry points with their buffers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/d3d8/shader_tokens.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/d3dx8/shader_assembler.h"

namespace {

// Destination: type, number, the mask's bits (x 1, y 2, z 4, w 8), result modifier bits.
DWORD Dst(DWORD type, DWORD n, DWORD mask = 0xF, DWORD extra = 0) {
  // Bit 31 marks a parameter token. Dst(0, 1, 0x5), for r1.xz, is 0x80050001.
  return 0x80000000u | (type << 28) | n | (mask << 16) | extra;
}
// Source: type, number, four component numbers, modifier, relative.
DWORD Src(DWORD type, DWORD n, const char* swizzle = "xyzw", DWORD modifier = 0, bool relative = false) {
  DWORD s = 0;
  // Two bits per component, x lowest: "xyzw" packs to 0xE4 and "yyyy" to 0x55. The swizzle must
  // have four letters from xyzw, since any other letter would make strchr return null.
  for (int i = 0; i < 4; ++i) s |= static_cast<DWORD>(std::strchr("xyzw", swizzle[i]) - "xyzw") << (2 * i);
  return 0x80000000u | (type << 28) | n | (s << 16) | (modifier << 24) | (relative ? 0x2000u : 0u);
}
// The float's bit pattern, as def stores its values in the token stream.
DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

// Runs the assembler under the name "test", which leads its fault messages. The tokens come back
// empty if the text was refused, and the fault goes to errors if the caller wants it.
std::vector<DWORD> Assembled(const std::string& text, std::string* errors = nullptr) {
  std::vector<DWORD> tokens;
  std::string fault;
  d3dx8::AssembleShaderText(text.data(), text.size(), "test", &tokens, nullptr, &fault);
  if (errors) *errors = fault;
  return tokens;
}

// The expected tokens are put together by Dst and Src rather than by the assembler's own code, so
// the two have to agree on the format.
TEST(ShaderAssembler, EachPartOfAnInstructionBecomesItsTokenField) {
  const DWORD vs = D3DVS_VERSION(1, 1), ps11 = D3DPS_VERSION(1, 1), ps14 = D3DPS_VERSION(1, 4);
  // A swizzle shorter than four letters repeats its last one, so .xy is xyyy and .zw is zwww. The
  // result shift is a signed four-bit field at bit 24: _x2 is 1, _x8 is 3 and _d2 is -1, written
  // 0xF. The leading + of a co-issued instruction sets a flag in the opcode token and adds no
  // token of its own.
  const struct {
    const char* text;
    std::vector<DWORD> tokens;
  } cases[] = {
      {"vs.1.1\nmov r0, v0", {vs, D3DSIO_MOV, Dst(0, 0), Src(1, 0)}},
      {"vs_1_1\nMOV R1.XZ, C7", {vs, D3DSIO_MOV, Dst(0, 1, 0x5), Src(2, 7)}},
      {"vs.1.1\nadd r0.w, -v3.wzyx, c2.y", {vs, D3DSIO_ADD, Dst(0, 0, 0x8), Src(1, 3, "wzyx", D3DSPSM_NEG), Src(2, 2, "yyyy")}},
      {"vs.1.1\nmov r0, c0.xy", {vs, D3DSIO_MOV, Dst(0, 0), Src(2, 0, "xyyy")}},
      {"vs.1.1\nmov oD1, c[a0.x + 5]", {vs, D3DSIO_MOV, Dst(5, 1), Src(2, 5, "xyzw", 0, true)}},
      {"vs.1.1\nmov a0.x, c1.x\nmov oT3.xy, c[ 2 + a0.x ].zw",
       {vs, D3DSIO_MOV, Dst(3, 0, 0x1), Src(2, 1, "xxxx"), D3DSIO_MOV, Dst(6, 3, 0x3), Src(2, 2, "zwww", 0, true)}},
      {"vs.1.1\nm4x4 oPos, v0, c2\nmov oFog.x, r1.z\nmov oPts.x, c0",
       {vs, D3DSIO_M4x4, Dst(4, 0), Src(1, 0), Src(2, 2), D3DSIO_MOV, Dst(4, 1, 0x1), Src(0, 1, "zzzz"), D3DSIO_MOV,
        Dst(4, 2, 0x1), Src(2, 0)}},
      {"vs.1.1\ndef c4, 1.0, -0.5, 2, 0.25",
       {vs, D3DSIO_DEF, Dst(2, 4), Bits(1.0f), Bits(-0.5f), Bits(2.0f), Bits(0.25f)}},
      {"ps.1.1\ntex t0\ntexcoord t1", {ps11, D3DSIO_TEX, Dst(3, 0), D3DSIO_TEXCOORD, Dst(3, 1)}},
      {"ps.1.1\nmul_x2_sat r0.rgb, 1-t0, v0_bx2\n+mov r0.a, -t1_bias.b",
       {ps11, D3DSIO_MUL, Dst(0, 0, 0x7, (1u << 24) | D3DSPDM_SATURATE), Src(3, 0, "xyzw", D3DSPSM_COMP),
        Src(1, 0, "xyzw", D3DSPSM_SIGN), D3DSIO_MOV | D3DSI_COISSUE, Dst(0, 0, 0x8),
        Src(3, 1, "zzzz", D3DSPSM_BIASNEG)}},
      {"ps.1.1\nmov_d2 r0, -c0_bx2", {ps11, D3DSIO_MOV, Dst(0, 0, 0xF, 0xFu << 24), Src(2, 0, "xyzw", D3DSPSM_SIGNNEG)}},
      {"ps.1.1\ntex t0\ntexm3x3spec t3, t0, c4",
       {ps11, D3DSIO_TEX, Dst(3, 0), D3DSIO_TEXM3x3SPEC, Dst(3, 3), Src(3, 0), Src(2, 4)}},
      {"ps.1.4\ntexld r0, t1_dz\ntexcrd r1.rgb, t2.xyw\nphase\nmov_x8 r0, r1_x2",
       {ps14, D3DSIO_TEX, Dst(0, 0), Src(3, 1, "xyzw", D3DSPSM_DZ), D3DSIO_TEXCOORD, Dst(0, 1, 0x7),
        Src(3, 2, "xyww"), D3DSIO_PHASE, D3DSIO_MOV, Dst(0, 0, 0xF, 3u << 24), Src(0, 1, "xyzw", D3DSPSM_X2)}},
      {"ps.1.4\ntexld r0, t0_dw\nmov r0, -r0_x2",
       {ps14, D3DSIO_TEX, Dst(0, 0), Src(3, 0, "xyzw", D3DSPSM_DW), D3DSIO_MOV, Dst(0, 0),
        Src(0, 0, "xyzw", D3DSPSM_X2NEG)}},
      // Comments of every kind, blank lines and spaces.
      {"; a vertex shader\n  vs.1.1   // version\n/* two\nlines */ mov r0, v0 ; done\n\n",
       {vs, D3DSIO_MOV, Dst(0, 0), Src(1, 0)}},
  };
  for (const auto& c : cases) {
    std::vector<DWORD> want = c.tokens;
    // The cases leave out the end token that the assembler adds to each stream.
    want.push_back(D3DSIO_END);
    std::string errors;
    EXPECT_EQ(Assembled(c.text, &errors), want) << c.text << "\n" << errors;
  }
}

// A refused text must give no tokens at all, not those of the good lines before the fault.
TEST(ShaderAssembler, ABadLineIsReportedWithItsNumber) {
  const struct {
    const char* text;
    int line;
    const char* says;
  } cases[] = {
      {"mov r0, v0", 1, "must begin with its version"},
      {"vs.2.0\nmov r0, v0", 1, "not supported"},
      {"", 1, "no version"},
      {"vs.1.1\nmov r0, v0\nmovv r0, v0", 3, "\"movv\" is no instruction"},
      {"vs.1.1\nadd r0, v0", 2, "add takes 3 operands, not 2"},
      {"vs.1.1\n\nmov r12, v0", 3, "outside this version's files"},
      {"vs.1.1\nmov r0, c96", 2, "outside this version's files"},
      {"vs.1.1\nmov r0, q1", 2, "is no register"},
      {"vs.1.1\nmov t0, v0", 2, "is no register"},
      {"vs.1.1\nmov r0.yx, v0", 2, "no write mask"},
      {"vs.1.1\nmov r0, v0.xq", 2, "no swizzle"},
      {"vs.1.1\nmov r0, v0_bx2", 2, "negate their sources only"},
      {"vs.1.1\nmov_sat r0, v0", 2, "no result modifiers"},
      {"vs.1.1\nmov r0, v0_foo", 2, "unknown source modifier"},
      {"vs.1.1\nmul_x3 r0, v0, v1", 2, "no result modifier"},
      {"vs.1.1\ndef c0, 1, 2, three, 4", 2, "\"three\" is no number"},
      {"ps.1.1\ntexld r0, t0", 2, "belongs to pixel shader 1.4"},
      {"ps.1.4\ntex t0", 2, "texld or texcrd"},
      {"ps.1.1\nmov r0, c0_x2", 2, "source modifier this version lacks"},
      {"ps.1.1\ndp4 r0, c0, c1", 2, "not part of this shader version"},
      {"ps.1.4\nphase\nphase", 3, "second phase"},
      {"ps.1.1\n+tex t0", 2, "co-issued"},
  };
  for (const auto& c : cases) {
    std::string errors;
    EXPECT_TRUE(Assembled(c.text, &errors).empty()) << c.text;
    const std::string where = "test(" + std::to_string(c.line) + ") : error: ";
    // A search from the end limited to position 0 succeeds only if the message starts with the
    // place; the wording may follow anywhere after it.
    EXPECT_EQ(errors.rfind(where, 0), 0u) << c.text << "\n" << errors;
    EXPECT_NE(errors.find(c.says), std::string::npos) << c.text << "\n" << errors;
  }
}

// The calls run from text in memory to files, with a good and a bad shader for each. The variables
// are reused between calls, so what a failing call leaves in them is tested too.
TEST(ShaderAssembler, TheEntryPointsHandOutTheirBuffers) {
  const std::string vs = "vs.1.1\ndef c3, 1, 2, 3, 4\nmov oPos, v0\n";
  LPD3DXBUFFER constants = nullptr, shader = nullptr, errors = nullptr;
  ASSERT_EQ(D3DXAssembleShader(vs.data(), static_cast<UINT>(vs.size()), 0, &constants, &shader, &errors), D3D_OK);
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(errors, nullptr);
  const std::vector<DWORD> tokens = Assembled(vs);
  // Buffer sizes are in bytes, four to a token.
  ASSERT_EQ(shader->GetBufferSize(), tokens.size() * 4);
  EXPECT_EQ(std::memcmp(shader->GetBufferPointer(), tokens.data(), tokens.size() * 4), 0);
  // The def constant as declaration tokens: one register loaded at c3.
  ASSERT_NE(constants, nullptr);
  // One header token and the four floats of the def.
  ASSERT_EQ(constants->GetBufferSize(), 5u * 4);
  const auto* declaration = static_cast<const DWORD*>(constants->GetBufferPointer());
  // The header packs the token type 4 in the top three bits, a count of one register at bit 25 and
  // the address, c3, at the bottom: 0x82000003.
  EXPECT_EQ(declaration[0], (4u << 29) | (1u << 25) | 3u);
  EXPECT_EQ(declaration[2], Bits(2.0f));
  shader->Release();
  constants->Release();

  const std::string bad = "ps.1.1\nmov r0, c0\nmov r9, c0\n";
  EXPECT_EQ(D3DXAssembleShader(bad.data(), static_cast<UINT>(bad.size()), 0, nullptr, &shader, &errors),
            D3DXERR_INVALIDDATA);
  // shader still held the pointer released above, so null here proves that the failing call
  // cleared it.
  EXPECT_EQ(shader, nullptr);
  ASSERT_NE(errors, nullptr);
  // Text from memory has no name, so the message begins at the bracket.
  EXPECT_EQ(std::string(static_cast<const char*>(errors->GetBufferPointer())).rfind("(3) : error: ", 0), 0u);
  errors->Release();

  // From a file: its name leads the fault.
  const auto folder = std::filesystem::temp_directory_path() / "halberd_assembler_test";
  std::filesystem::create_directories(folder);
  {
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the assembler opens them.
    std::ofstream(folder / "good.vsh") << vs;
    std::ofstream(folder / "bad.psh") << bad;
  }
  ASSERT_EQ(D3DXAssembleShaderFromFile((folder / "good.vsh").string().c_str(), 0, nullptr, &shader, nullptr), D3D_OK);
  // Assembled from the file, the shader must be as long as the one from the same text in memory.
  EXPECT_EQ(shader->GetBufferSize(), tokens.size() * 4);
  shader->Release();
  const std::string badName = (folder / "bad.psh").string();
  ASSERT_EQ(D3DXAssembleShaderFromFile(badName.c_str(), 0, nullptr, &shader, &errors), D3DXERR_INVALIDDATA);
  EXPECT_EQ(std::string(static_cast<const char*>(errors->GetBufferPointer())).rfind(badName + "(3) : error: ", 0), 0u);
  errors->Release();
  // A missing file has its own error code, apart from that for bad text, and it also leaves shader
  // null.
  EXPECT_EQ(D3DXAssembleShaderFromFile((folder / "none.vsh").string().c_str(), 0, nullptr, &shader, nullptr),
            D3DERR_NOTFOUND);
  EXPECT_EQ(shader, nullptr);
  std::filesystem::remove_all(folder);
}

}  // namespace
