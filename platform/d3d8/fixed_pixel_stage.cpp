#include "platform/d3d8/fixed_pixel_stage.h"

#include <cstdio>
#include <cstring>

namespace d3d8 {
namespace {

float PixelAsFloat(DWORD v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

void PixelColour4(D3DCOLOR c, float out[4]) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = (c >> 24) / 255.0f;
}

// The operations the device reports in its texture operation caps.
bool KnownOperation(DWORD op, bool alpha) {
  switch (op) {
    case D3DTOP_DISABLE:
    case D3DTOP_SELECTARG1:
    case D3DTOP_SELECTARG2:
    case D3DTOP_MODULATE:
    case D3DTOP_MODULATE2X:
    case D3DTOP_MODULATE4X:
    case D3DTOP_ADD:
    case D3DTOP_ADDSIGNED:
    case D3DTOP_ADDSIGNED2X:
    case D3DTOP_SUBTRACT:
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
    case D3DTOP_BLENDCURRENTALPHA:
      return true;
    case D3DTOP_DOTPRODUCT3:
      return !alpha;
    default:
      return false;
  }
}

bool ReadsTexture(DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }

// Whether an operation reads the stage's texture: through an argument it
// uses, or as the alpha it blends by.
bool OperationReadsTexture(DWORD op, DWORD arg1, DWORD arg2) {
  if (op == D3DTOP_BLENDTEXTUREALPHA) return true;
  return (op != D3DTOP_SELECTARG2 && ReadsTexture(arg1)) || (op != D3DTOP_SELECTARG1 && ReadsTexture(arg2));
}

// The register an argument names, as a vec4 expression.
const char* Register(DWORD arg, int stage) {
  static const char* const kTextures[8] = {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7"};
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_CURRENT: return "current";
    case D3DTA_TEXTURE: return kTextures[stage];
    case D3DTA_TFACTOR: return "hFactor";
    case D3DTA_SPECULAR: return "gl_SecondaryColor";
    case D3DTA_TEMP: return "temp";
    default: return "gl_Color";
  }
}

// One argument of a colour (vec3) or alpha (float) operation: the register,
// its alpha replicated into the colour channels, complemented (1 - x).
std::string Argument(DWORD arg, bool alpha, int stage) {
  std::string r = Register(arg, stage);
  std::string value = alpha || (arg & D3DTA_ALPHAREPLICATE) ? r + ".a" : r + ".rgb";
  if (!alpha && (arg & D3DTA_ALPHAREPLICATE)) value = "vec3(" + value + ")";
  if (arg & D3DTA_COMPLEMENT) value = "(1.0 - " + value + ")";
  return value;
}

// The expression of one operation on its arguments a1 and a2 (vec3 for
// colour, float for alpha), before it is clamped to 0..1:
//   SELECTARGn  an                    MODULATE(2X, 4X)  a1 a2 (x 2, x 4)
//   ADD         a1 + a2               ADDSIGNED(2X)     (a1 + a2 - 0.5) (x 2)
//   SUBTRACT    a1 - a2               BLENDxALPHA       a1 s + a2 (1 - s), s the alpha of x
//   DOTPRODUCT3 4 ((a1 - 0.5) . (a2 - 0.5)), in every channel
std::string Operation(DWORD op, const std::string& a1, const std::string& a2, bool alpha, int stage) {
  auto blendBy = [&](const std::string& source) { return "mix(" + a2 + ", " + a1 + ", " + source + ".a)"; };
  switch (op) {
    case D3DTOP_DISABLE: return "current.a";  // a live stage's disabled alpha passes the alpha on
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE2X: return a1 + " * " + a2 + " * 2.0";
    case D3DTOP_MODULATE4X: return a1 + " * " + a2 + " * 4.0";
    case D3DTOP_ADD: return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED: return a1 + " + " + a2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X: return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
    case D3DTOP_SUBTRACT: return a1 + " - " + a2;
    case D3DTOP_BLENDDIFFUSEALPHA: return blendBy("gl_Color");
    case D3DTOP_BLENDTEXTUREALPHA: return blendBy(Register(D3DTA_TEXTURE, stage));
    case D3DTOP_BLENDFACTORALPHA: return blendBy("hFactor");
    case D3DTOP_BLENDCURRENTALPHA: return blendBy("current");
    case D3DTOP_DOTPRODUCT3:
      if (!alpha) return "vec3(4.0 * dot(" + a1 + " - 0.5, " + a2 + " - 0.5))";
      [[fallthrough]];
    default: return a1 + " * " + a2;  // MODULATE, and what the device lacks
  }
}

}  // namespace

PixelFog PixelFogOf(const DWORD* rs) {
  const DWORD table = rs[D3DRS_FOGTABLEMODE], vertex = rs[D3DRS_FOGVERTEXMODE];
  const DWORD mode = table != D3DFOG_NONE ? table : vertex;
  if (!rs[D3DRS_FOGENABLE]) return PixelFog::kNone;
  switch (mode) {
    case D3DFOG_EXP: return PixelFog::kExp;
    case D3DFOG_EXP2: return PixelFog::kExp2;
    case D3DFOG_LINEAR: return PixelFog::kLinear;
    default: return PixelFog::kNone;
  }
}

FixedPixelKey MakeFixedPixelKey(const DWORD stages[8][32], const StageTexture textures[8], int stageLimit,
                                bool specular, PixelFog fog, bool* unknown) {
  FixedPixelKey key;
  std::memset(&key, 0, sizeof key);
  key.specular = specular ? 1 : 0;
  key.fog = static_cast<std::uint8_t>(fog);
  const int limit = stageLimit < 8 ? stageLimit : 8;
  for (int n = 0; n < limit; ++n) {
    const DWORD* s = stages[n];
    if (s[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    FixedPixelStageKey& k = key.stages[n];
    const bool known = KnownOperation(s[D3DTSS_COLOROP], false) && KnownOperation(s[D3DTSS_ALPHAOP], true);
    if (!known && unknown) *unknown = true;
    k.colourOp = static_cast<std::uint8_t>(s[D3DTSS_COLOROP]);
    k.colourArg1 = static_cast<std::uint8_t>(s[D3DTSS_COLORARG1] & 0x3F);
    k.colourArg2 = static_cast<std::uint8_t>(s[D3DTSS_COLORARG2] & 0x3F);
    k.alphaOp = static_cast<std::uint8_t>(s[D3DTSS_ALPHAOP]);
    k.alphaArg1 = static_cast<std::uint8_t>(s[D3DTSS_ALPHAARG1] & 0x3F);
    k.alphaArg2 = static_cast<std::uint8_t>(s[D3DTSS_ALPHAARG2] & 0x3F);
    k.toTemp = (s[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP ? 1 : 0;
    k.texture = static_cast<std::uint8_t>(textures[n]);
    // Projected coordinates of a plane texture are divided by the last one
    // the transform hands on (the third of COUNT3, the fourth of COUNT4).
    const DWORD flags = s[D3DTSS_TEXTURETRANSFORMFLAGS];
    const DWORD count = flags & 0xFF;
    if ((flags & D3DTTFF_PROJECTED) && count >= 2 && count <= 4 && textures[n] == StageTexture::kPlane)
      k.divideBy = static_cast<std::uint8_t>(count);
    key.stageCount = static_cast<std::uint8_t>(n + 1);
  }
  return key;
}

std::string FixedPixelSource(const FixedPixelKey& key) {
  std::string s = "#version 120\n";
  s += "uniform vec4 hFactor;\n";
  if (key.fog != static_cast<std::uint8_t>(PixelFog::kNone)) {
    s += "uniform vec4 hFogColour;\n";
    s += "uniform vec3 hFog;  // start, end, density\n";
  }
  for (int n = 0; n < key.stageCount; ++n) {
    const FixedPixelStageKey& k = key.stages[n];
    if (k.texture == static_cast<std::uint8_t>(StageTexture::kNone)) continue;
    s += k.texture == static_cast<std::uint8_t>(StageTexture::kCube) ? "uniform samplerCube" : "uniform sampler2D";
    s += " hTexture" + std::to_string(n) + ";\n";
  }
  s += "void main() {\n";
  // Stage 0 reads the diffuse colour as current; the temporary register starts at 0.
  s += "  vec4 current = gl_Color;\n";
  s += "  vec4 temp = vec4(0.0);\n";
  for (int n = 0; n < key.stageCount; ++n) {
    const FixedPixelStageKey& k = key.stages[n];
    const std::string sn = std::to_string(n);
    const bool dot3 = k.colourOp == D3DTOP_DOTPRODUCT3;
    // The alpha operation's arguments are read unless the operation ignores them.
    const bool alphaUsed = !dot3 && k.alphaOp != D3DTOP_DISABLE;
    const bool reads = OperationReadsTexture(k.colourOp, k.colourArg1, k.colourArg2) ||
                       (alphaUsed && OperationReadsTexture(k.alphaOp, k.alphaArg1, k.alphaArg2));
    if (reads) {
      // A stage without a texture reads opaque white and samples nothing.
      if (k.texture == static_cast<std::uint8_t>(StageTexture::kNone)) {
        s += "  vec4 t" + sn + " = vec4(1.0);\n";
      } else if (k.texture == static_cast<std::uint8_t>(StageTexture::kCube)) {
        s += "  vec4 t" + sn + " = textureCube(hTexture" + sn + ", gl_TexCoord[" + sn + "].xyz);\n";
      } else if (k.divideBy) {
        static const char* const kLast[] = {"x", "x", "y", "z", "w"};
        s += "  vec4 t" + sn + " = texture2D(hTexture" + sn + ", gl_TexCoord[" + sn + "].xy / gl_TexCoord[" + sn +
             "]." + kLast[k.divideBy] + ");\n";
      } else {
        s += "  vec4 t" + sn + " = texture2D(hTexture" + sn + ", gl_TexCoord[" + sn + "].xy);\n";
      }
    }
    const std::string colour =
        Operation(k.colourOp, Argument(k.colourArg1, false, n), Argument(k.colourArg2, false, n), false, n);
    std::string alpha;
    if (dot3) {
      alpha = "result.r";  // the dot product goes into alpha too
    } else {
      alpha = Operation(k.alphaOp, Argument(k.alphaArg1, true, n), Argument(k.alphaArg2, true, n), true, n);
    }
    s += "  {\n";
    s += "    vec4 result;\n";
    s += "    result.rgb = clamp(" + colour + ", 0.0, 1.0);\n";
    s += "    result.a = clamp(" + alpha + ", 0.0, 1.0);\n";
    s += k.toTemp ? "    temp = result;\n" : "    current = result;\n";
    s += "  }\n";
  }
  if (key.specular) s += "  current.rgb = min(current.rgb + gl_SecondaryColor.rgb, 1.0);\n";
  switch (static_cast<PixelFog>(key.fog)) {
    case PixelFog::kLinear:
      s += "  float fog = (hFog.y - gl_FogFragCoord) / (hFog.y - hFog.x);\n";
      break;
    case PixelFog::kExp:
      s += "  float fog = exp(-hFog.z * gl_FogFragCoord);\n";
      break;
    case PixelFog::kExp2:
      s += "  float fog = exp(-(hFog.z * gl_FogFragCoord) * (hFog.z * gl_FogFragCoord));\n";
      break;
    case PixelFog::kFactor:
      s += "  float fog = gl_FogFragCoord;\n";
      break;
    default:
      break;
  }
  if (key.fog != static_cast<std::uint8_t>(PixelFog::kNone))
    s += "  current.rgb = mix(hFogColour.rgb, current.rgb, clamp(fog, 0.0, 1.0));\n";
  s += "  gl_FragColor = current;\n";
  s += "}\n";
  return s;
}

FixedPixelValues FixedPixelValuesOf(const DWORD* rs) {
  FixedPixelValues v;
  PixelColour4(rs[D3DRS_TEXTUREFACTOR], v.factor);
  PixelColour4(rs[D3DRS_FOGCOLOR], v.fogColour);
  v.fogStart = PixelAsFloat(rs[D3DRS_FOGSTART]);
  v.fogEnd = PixelAsFloat(rs[D3DRS_FOGEND]);
  v.fogDensity = PixelAsFloat(rs[D3DRS_FOGDENSITY]);
  return v;
}

void FixedPixelUniforms::Find(GLuint program) {
  factor_ = glGetUniformLocation(program, "hFactor");
  fogColour_ = glGetUniformLocation(program, "hFogColour");
  fog_ = glGetUniformLocation(program, "hFog");
  for (int n = 0; n < 8; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "hTexture%d", n);
    const GLint at = glGetUniformLocation(program, name);
    if (at >= 0) glUniform1i(at, n);
  }
}

void FixedPixelUniforms::Send(const FixedPixelValues& v) const {
  if (factor_ >= 0) glUniform4fv(factor_, 1, v.factor);
  if (fogColour_ >= 0) glUniform4fv(fogColour_, 1, v.fogColour);
  if (fog_ >= 0) glUniform3f(fog_, v.fogStart, v.fogEnd, v.fogDensity);
}

}  // namespace d3d8
