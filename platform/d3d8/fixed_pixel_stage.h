// The pixel stage the device generates from its texture stage states: the
// stage combiner (every operation and argument the device reports, with the
// temporary register and each stage's result register), the specular sum and
// the fog blend, as a GLSL 1.20 pixel stage that reads the varyings any
// vertex stage writes (see gl_program_cache.h).  A draw with a vertex shader
// and no pixel shader links the shader's vertex stage with this one.
//
// Texture stage n samples texture unit n at gl_TexCoord[n]; the device binds
// stage n's texture to unit n.  The alpha test, blending and the stencil stay
// GL's own per-fragment operations after this stage.  Platform-internal.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/d3d8/d3d8.h"

namespace d3d8 {

// What a stage's texture is: none (the stage reads opaque white), a plain
// texture or a cube texture.
enum class StageTexture : std::uint8_t { kNone = 0, kPlane = 1, kCube = 2 };

// How the pixel stage fogs: not at all; from the distance the vertex stage
// leaves in gl_FogFragCoord by the linear, exponential or squared exponential
// formula; or by a factor the vertex stage leaves there (1 clear, 0 all fog:
// a vertex shader's oFog).
enum class PixelFog : std::uint8_t { kNone = 0, kLinear = 1, kExp = 2, kExp2 = 3, kFactor = 4 };

// One live texture stage, as far as it shapes the pixel stage's text.  Every
// field is a byte, so the key has no padding and compares as bytes.
struct FixedPixelStageKey {
  std::uint8_t colourOp, colourArg1, colourArg2;  // D3DTOP_ and D3DTA_ values
  std::uint8_t alphaOp, alphaArg1, alphaArg2;
  std::uint8_t toTemp;    // 1: the result goes to the temporary register, 0: to current
  std::uint8_t texture;   // StageTexture
  std::uint8_t divideBy;  // 0: coordinates as they come; 1-4: divided by coordinate divideBy - 1
};

struct FixedPixelKey {
  std::uint8_t stageCount;  // live stages, 0-8
  std::uint8_t specular;    // 1: the specular colour is added after the stages
  std::uint8_t fog;         // PixelFog
  std::uint8_t unused;
  FixedPixelStageKey stages[8];

  friend bool operator<(const FixedPixelKey& a, const FixedPixelKey& b) {
    return std::memcmp(&a, &b, sizeof a) < 0;
  }
  friend bool operator==(const FixedPixelKey& a, const FixedPixelKey& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
};

// The key for a device's stage states (`stages[n][D3DTSS_...]`), the kind of
// texture bound to each stage and its first `stageLimit` stages (the stages
// end at the first whose colour operation is D3DTOP_DISABLE); `specular` is
// D3DRS_SPECULARENABLE.  Operations the device does not report are drawn as
// modulate: *unknown (when given) is set true when a live stage has one.
FixedPixelKey MakeFixedPixelKey(const DWORD stages[8][32], const StageTexture textures[8], int stageLimit,
                                bool specular, PixelFog fog, bool* unknown);

// The fog the render states ask of the pixel stage when the vertex stage
// leaves the distance in gl_FogFragCoord (the device's own vertex stage).
PixelFog PixelFogOf(const DWORD* renderStates);

// The GLSL 1.20 source of the pixel stage for a key.
std::string FixedPixelSource(const FixedPixelKey& key);

// The values of the pixel stage's uniforms.
struct FixedPixelValues {
  float factor[4] = {1, 1, 1, 1};      // D3DRS_TEXTUREFACTOR as r, g, b, a in 0..1
  float fogColour[4] = {0, 0, 0, 0};   // D3DRS_FOGCOLOR
  float fogStart = 0, fogEnd = 1, fogDensity = 1;
};

// The values for a device's render states.
FixedPixelValues FixedPixelValuesOf(const DWORD* renderStates);

// The pixel stage's uniforms in one linked program.
class FixedPixelUniforms {
 public:
  // Looks the uniforms up in `program` and points its samplers at texture
  // units 0-7.  The program must be in use (glUseProgram).
  void Find(GLuint program);
  // Sends the values to the program found last; it must be in use.
  void Send(const FixedPixelValues& values) const;

 private:
  GLint factor_ = -1, fogColour_ = -1, fog_ = -1;
};

}  // namespace d3d8
