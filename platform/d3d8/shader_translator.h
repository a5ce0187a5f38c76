// Turns the token streams of vertex shader 1.1 and pixel shaders 1.1 to 1.4
// into GLSL 1.20 stages for the compatibility context (see
// gl_program_cache.h for how the stages meet).  No OpenGL here: the device
// translates at creation, to refuse what it cannot run, and builds the
// stages' text again at draw time for the textures then bound.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8_types.h"

namespace d3d8 {

// Vertex shaders read 96 constant registers; pixel shaders 8.
inline constexpr int kVertexShaderConstants = 96;
inline constexpr int kPixelShaderConstants = 8;
// Largest magnitude a pixel shader's registers hold.
inline constexpr float kPixelShaderRange = 8.0f;
// Texture stages a pixel shader may sample.
inline constexpr int kPixelShaderStages = 6;

// One instruction parameter as the tokens give it.
struct ShaderParam {
  DWORD type = 0;         // D3DSPR_*
  DWORD number = 0;
  DWORD mask = 0xF;       // destination: components written (bit 0 x .. bit 3 w)
  bool saturate = false;  // destination
  int shift = 0;          // destination: -3..3, the result times 2^shift
  DWORD swizzle = 0xE4;   // source: two bits a component
  DWORD modifier = 0;     // source: D3DSPSM_*
  bool relative = false;  // source: indexed by a0.x
};

struct ShaderInstruction {
  DWORD opcode = 0;
  bool coissue = false;
  bool hasDest = false;
  ShaderParam dest;
  int sourceCount = 0;
  std::array<ShaderParam, 3> sources{};
  std::array<float, 4> values{};  // def
};

// A token stream read and checked: its version and instructions.
struct ParsedShader {
  bool pixel = false;
  int major = 0, minor = 0;
  std::vector<ShaderInstruction> instructions;
  std::size_t tokenCount = 0;  // version token to end token, both counted
};

// Reads a token stream of at most `maxTokens` words.  False, with the reason
// in *error ("instruction 3 (opcode 66): ..."), for a stream that is not a
// vertex shader 1.0/1.1 or pixel shader 1.1-1.4 this device runs: an unknown
// or misplaced instruction, a register outside its file, a modifier the
// version lacks, or no end token.
bool ParseShader(const DWORD* tokens, std::size_t maxTokens, ParsedShader* out, std::string* error);

// Where the vertex declaration puts each input register.
struct VertexInput {
  bool used = false;
  int stream = 0;
  int offset = 0;   // bytes into the stream's vertex
  DWORD type = 0;   // D3DVSDT_*
};

// A vertex declaration read: the inputs, and the constants it loads.
struct VertexDeclaration {
  std::array<VertexInput, 16> inputs{};
  struct Constants {
    int first = 0;
    std::vector<float> values;  // 4 a register
  };
  std::vector<Constants> constants;
  std::size_t tokenCount = 0;  // the end token counted
};

// Bytes of one element of a declaration type; 0 for an unknown type.
int DeclarationTypeSize(DWORD type);

// Reads a declaration of at most `maxTokens` words; false with the reason for
// tessellator tokens, an unknown token, a register past v15 or no end token.
bool ParseDeclaration(const DWORD* tokens, std::size_t maxTokens, VertexDeclaration* out, std::string* error);

// Draw-time facts the vertex stage depends on.
struct VertexStageKey {
  // Fog: 0 none written, 1 the shader's oFog is the fog factor, 2 the fog
  // coordinate is the depth (w) of the position, for table fog.
  int fog = 0;
};

// The GLSL vertex stage of a parsed vertex shader with its declaration.  It
// reads attributes "iv0".."iv15" for the input registers the shader reads
// and the declaration gives (as glVertexAttribPointer gives them: a
// D3DCOLOR as four normalised bytes in memory order), the uniform array
// "c" of 96 registers and the uniform vec2 "pixelOffset" (1 / viewport
// width, 1 / viewport height).  Positions leave in the device's clip space
// (rows top first, depth -w..w).
std::string VertexStageSource(const ParsedShader& shader, const VertexDeclaration& declaration,
                              const VertexStageKey& key);

// Draw-time facts the pixel stage depends on, stage by stage.
struct PixelStageKey {
  std::array<bool, kPixelShaderStages> cube{};       // the stage's texture is a cube map
  // The coordinate component the stage's coordinates are divided by (2 z, 3
  // w) when its texture transform flags say projected; 0 when they do not.
  std::array<int, kPixelShaderStages> projectedBy{};
  // Fog mode: 0 off, 1 exp, 2 exp2, 3 linear from gl_FogFragCoord, 4 the
  // fog factor is gl_FogFragCoord itself (a vertex shader wrote it).
  int fog = 0;
};

// The GLSL pixel stage of a parsed pixel shader.  Samplers "s0".."s5" (unit
// n for stage n), uniforms "pc" (8 constant registers), "bumpMatrix" (mat2
// per stage: 00, 01, 10, 11), "bumpLuminance" (vec2 per stage: scale,
// offset), "fogColour" and "fogParams" (start, end, density).
std::string PixelStageSource(const ParsedShader& shader, const PixelStageKey& key);

// Stages whose textures the pixel shader reads (bit n for stage n).
unsigned PixelShaderStagesRead(const ParsedShader& shader);

// The constant registers `def` gives, as (register, value) pairs.
std::vector<std::pair<int, std::array<float, 4>>> ShaderDefinitions(const ParsedShader& shader);

}  // namespace d3d8
