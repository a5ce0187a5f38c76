// Drawing for the Direct3D 8 device: vertex formats read straight from the
// caller's or the buffer's memory through GL client arrays, and the
// fixed-function states turned into GL state and into the GLSL program of
// the draw (see fixed_vertex_stage.h, fixed_pixel_stage.h) just before each
// draw, only where they changed.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d8/device_impl.h"
#include "platform/d3d8/primitive_modes.h"

namespace d3d8 {
namespace {

GLenum CompareFunc(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLenum BlendFactor(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum StencilOp(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

// What the fixed pipeline's alpha is known to be: 0..255, or kAlphaUnknown.
constexpr int kAlphaUnknown = -1;

// The alpha one stage argument reads (the temporary register starts at 0;
// the specular colour's alpha is not followed).
int ArgumentAlpha(DWORD arg, int current, int temp, int texture, int factor, int diffuse) {
  int a;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_CURRENT: a = current; break;
    case D3DTA_TEMP: a = temp; break;
    case D3DTA_TEXTURE: a = texture; break;
    case D3DTA_TFACTOR: a = factor; break;
    case D3DTA_SPECULAR: a = kAlphaUnknown; break;
    default: a = diffuse; break;
  }
  return a != kAlphaUnknown && (arg & D3DTA_COMPLEMENT) ? 255 - a : a;
}

// The alpha a stage's alpha operation gives (as the pixel stage computes
// it), for the operations whose result is exact.
int OperationAlpha(DWORD op, int a1, int a2, int current) {
  switch (op) {
    case D3DTOP_DISABLE: return current;
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE:
      if (a1 == 0 || a2 == 0) return 0;
      if (a1 == 255) return a2;
      if (a2 == 255) return a1;
      return kAlphaUnknown;
    default: return kAlphaUnknown;
  }
}

// 1 when a fragment of alpha `a` passes the alpha test against `ref`, 0
// when it fails, -1 when the two are equal (short of 0 and 255, exact in any
// arithmetic) and the test is left to the rasteriser.
int AlphaTestResult(DWORD func, int a, int ref) {
  if (a == ref && a != 0 && a != 255) return -1;
  switch (func) {
    case D3DCMP_NEVER: return 0;
    case D3DCMP_LESS: return a < ref;
    case D3DCMP_EQUAL: return a == ref;
    case D3DCMP_LESSEQUAL: return a <= ref;
    case D3DCMP_GREATER: return a > ref;
    case D3DCMP_NOTEQUAL: return a != ref;
    case D3DCMP_GREATEREQUAL: return a >= ref;
    default: return 1;
  }
}

// The stencil value an operation leaves of `value` (only the bits of
// `write` change), as GL does it for the operation StencilOp gives.
int StencilAfter(DWORD op, int value, int ref, int write) {
  int next;
  switch (op) {
    case D3DSTENCILOP_ZERO: next = 0; break;
    case D3DSTENCILOP_REPLACE: next = ref; break;
    case D3DSTENCILOP_INCRSAT: next = std::min(value + 1, 255); break;
    case D3DSTENCILOP_DECRSAT: next = std::max(value - 1, 0); break;
    case D3DSTENCILOP_INVERT: next = ~value & 0xFF; break;
    case D3DSTENCILOP_INCR: next = (value + 1) & 0xFF; break;
    case D3DSTENCILOP_DECR: next = (value - 1) & 0xFF; break;
    default: next = value; break;
  }
  return (next & write) | (value & ~write & 0xFF);
}

// Whether the stencil test passes for a stored `value` (GL compares the
// reference with it, both through the mask).
bool StencilPasses(DWORD func, int ref, int value, int mask) {
  const int r = ref & mask, v = value & mask;
  switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return r < v;
    case D3DCMP_EQUAL: return r == v;
    case D3DCMP_LESSEQUAL: return r <= v;
    case D3DCMP_GREATER: return r > v;
    case D3DCMP_NOTEQUAL: return r != v;
    case D3DCMP_GREATEREQUAL: return r >= v;
    default: return true;
  }
}

}  // namespace

bool Device::SettleStencilUse() {
  const LONG x0 = static_cast<LONG>(viewport_.X), y0 = static_cast<LONG>(viewport_.Y);
  const LONG x1 = x0 + static_cast<LONG>(viewport_.Width), y1 = y0 + static_cast<LONG>(viewport_.Height);
  bool test = rs_[D3DRS_STENCILENABLE] != 0;
  if (test) {
    int value = 0;
    bool kept = false;  // every operation leaves the known value as it is
    if (KnownStencil(x0, y0, x1, y1, &value)) {
      const int ref = static_cast<int>(rs_[D3DRS_STENCILREF] & 0xFF);
      const int write = static_cast<int>(rs_[D3DRS_STENCILWRITEMASK] & 0xFF);
      auto keeps = [&](D3DRENDERSTATETYPE op) { return StencilAfter(rs_[op], value, ref, write) == value; };
      const bool passes =
          StencilPasses(rs_[D3DRS_STENCILFUNC], ref, value, static_cast<int>(rs_[D3DRS_STENCILMASK] & 0xFF));
      // Failing everywhere and keeping the values, the draw changes nothing.
      if (!passes && keeps(D3DRS_STENCILFAIL)) return false;
      kept = keeps(D3DRS_STENCILFAIL) && keeps(D3DRS_STENCILZFAIL) && keeps(D3DRS_STENCILPASS);
      // Passing everywhere and keeping the values, the test does nothing.
      if (passes && kept) test = false;
    }
    if (!kept) TouchStencil(x0, y0, x1, y1);
  }
  if (sentStencilTest_ != static_cast<int>(test)) {
    if (test) glEnable(GL_STENCIL_TEST); else glDisable(GL_STENCIL_TEST);
    sentStencilTest_ = test;
  }
  return true;
}

int Device::FragmentAlpha(const Layout& layout, const std::uint8_t* base, UINT stride, UINT first, UINT span) {
  // A shader's colours are known only once it has run.
  if (pixelShader_ || ProgrammableShader()) return kAlphaUnknown;
  // The vertex colours' alpha, when the same in every vertex the draw may read.
  auto vertexAlpha = [&]() {
    if (span <= first || span - first > kAlphaScanVertices) return kAlphaUnknown;
    const std::uint8_t* p = base + static_cast<std::size_t>(first) * stride + layout.diffuse + 3;
    const std::uint8_t a = *p;
    for (UINT i = 1; i < span - first; ++i)
      if (p[static_cast<std::size_t>(i) * stride] != a) return kAlphaUnknown;
    return static_cast<int>(a);
  };
  // The primary colour's alpha: lit, the material's diffuse alpha (or the
  // vertex colour's where it stands in for it); unlit, the vertex colour's,
  // or opaque white without one.
  auto primaryAlpha = [&]() {
    if (!layout.rhw && rs_[D3DRS_LIGHTING]) {
      const bool tracked =
          layout.diffuse >= 0 && rs_[D3DRS_COLORVERTEX] && rs_[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
      if (tracked) return vertexAlpha();
      return material_.Diffuse.a == 1.0f ? 255 : material_.Diffuse.a == 0.0f ? 0 : kAlphaUnknown;
    }
    return layout.diffuse >= 0 ? vertexAlpha() : 255;
  };
  int diffuse = -2;  // not yet looked at
  auto diffuseAlpha = [&]() {
    if (diffuse == -2) diffuse = primaryAlpha();
    return diffuse;
  };
  const int factor = static_cast<int>(rs_[D3DRS_TEXTUREFACTOR] >> 24);
  const int units = static_cast<int>(caps_.MaxTextureBlendStages);
  int current = kAlphaUnknown, temp = 0;
  bool live = false;
  for (int u = 0; u < units; ++u) {
    const DWORD* t = tss_[u];
    if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    const bool toTemp = (t[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
    if (!live) current = diffuseAlpha();
    live = true;
    // The dot product writes its result into alpha too.
    if (t[D3DTSS_COLOROP] == D3DTOP_DOTPRODUCT3) {
      (toTemp ? temp : current) = kAlphaUnknown;
      continue;
    }
    int texture = 255;  // no texture reads as opaque white
    if (const TextureStore* store = StoreOf(textures_[u]); store != nullptr && store->gl_) {
      const bool border = t[D3DTSS_ADDRESSU] == D3DTADDRESS_BORDER || t[D3DTSS_ADDRESSV] == D3DTADDRESS_BORDER;
      texture = store->Opaque() && !border ? 255 : kAlphaUnknown;
    }
    auto argument = [&](DWORD arg) {
      const DWORD which = arg & D3DTA_SELECTMASK;
      const bool primary = which != D3DTA_CURRENT && which != D3DTA_TEMP && which != D3DTA_TEXTURE &&
                           which != D3DTA_TFACTOR;
      return ArgumentAlpha(arg, current, temp, texture, factor, primary ? diffuseAlpha() : kAlphaUnknown);
    };
    const DWORD op = t[D3DTSS_ALPHAOP];
    const int a1 = op == D3DTOP_DISABLE || op == D3DTOP_SELECTARG2 ? kAlphaUnknown : argument(t[D3DTSS_ALPHAARG1]);
    const int a2 = op == D3DTOP_DISABLE || op == D3DTOP_SELECTARG1 ? kAlphaUnknown : argument(t[D3DTSS_ALPHAARG2]);
    // The result goes to the temporary register or to current.
    (toTemp ? temp : current) = OperationAlpha(op, a1, a2, current);
  }
  return live ? current : diffuseAlpha();
}

bool Device::SettleAlphaUse(const Layout& layout, const std::uint8_t* base, UINT stride, UINT first, UINT span) {
  const bool blendAsked = rs_[D3DRS_ALPHABLENDENABLE] != 0, testAsked = rs_[D3DRS_ALPHATESTENABLE] != 0;
  bool blend = blendAsked, test = testAsked, write = true;
  const DWORD source = rs_[D3DRS_SRCBLEND], dest = rs_[D3DRS_DESTBLEND];
  if (blendAsked && source == D3DBLEND_ZERO && dest == D3DBLEND_ONE) {
    // The target keeps every colour it has.
    blend = false;
    write = false;
  } else if (blendAsked && source == D3DBLEND_ONE && dest == D3DBLEND_ZERO) {
    blend = false;
  }
  const bool byAlpha = blend && source == D3DBLEND_SRCALPHA && dest == D3DBLEND_INVSRCALPHA;
  if (test || byAlpha) {
    const int a = FragmentAlpha(layout, base, stride, first, span);
    if (a != kAlphaUnknown) {
      if (test) {
        const int result = AlphaTestResult(rs_[D3DRS_ALPHAFUNC], a, static_cast<int>(rs_[D3DRS_ALPHAREF] & 0xFF));
        if (result == 0) return false;
        if (result == 1) test = false;
      }
      if (byAlpha && a == 255) blend = false;
      if (byAlpha && a == 0) {
        blend = false;
        write = false;
      }
    }
  }
  if (sentBlend_ != static_cast<int>(blend)) {
    if (blend) glEnable(GL_BLEND); else glDisable(GL_BLEND);
    sentBlend_ = blend;
  }
  if (sentAlphaTest_ != static_cast<int>(test)) {
    if (test) glEnable(GL_ALPHA_TEST); else glDisable(GL_ALPHA_TEST);
    sentAlphaTest_ = test;
  }
  const int mask = write ? static_cast<int>(rs_[D3DRS_COLORWRITEENABLE] & 0xF) : 0;
  if (sentColourMask_ != mask) {
    glColorMask((mask & 1) ? GL_TRUE : GL_FALSE, (mask & 2) ? GL_TRUE : GL_FALSE, (mask & 4) ? GL_TRUE : GL_FALSE,
                (mask & 8) ? GL_TRUE : GL_FALSE);
    sentColourMask_ = mask;
  }
  return true;
}

bool Device::ParseFvf(DWORD fvf, Layout* l) const {
  *l = Layout{};
  UINT off;
  DWORD pos = fvf & D3DFVF_POSITION_MASK;
  if (pos == D3DFVF_XYZ) {
    off = 12;
  } else if (pos == D3DFVF_XYZRHW) {
    off = 16;
    l->rhw = true;
  } else if (pos >= 6) {
    off = 12 + 4 * ((pos - 4) / 2);  // blend weights are not used
  } else {
    return false;
  }
  if (fvf & D3DFVF_NORMAL) {
    l->normal = static_cast<int>(off);
    off += 12;
  }
  if (fvf & D3DFVF_PSIZE) off += 4;
  if (fvf & D3DFVF_DIFFUSE) {
    l->diffuse = static_cast<int>(off);
    off += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    l->specular = static_cast<int>(off);
    off += 4;
  }
  l->texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (l->texCount > 8) return false;
  for (UINT i = 0; i < l->texCount; ++i) {
    DWORD code = (fvf >> (16 + 2 * i)) & 3;
    int size = code == 0 ? 2 : code == 1 ? 3 : code == 2 ? 4 : 1;
    l->texOffset[i] = static_cast<int>(off);
    l->texSize[i] = size;
    off += 4 * static_cast<UINT>(size);
  }
  l->size = off;
  return true;
}

bool Device::CurrentLayout(Layout* l) {
  if (!(vertexShader_ & 1u)) {
    if (layoutValid_ && layoutFvf_ == vertexShader_) {
      *l = layout_;
      return true;
    }
    if (!ParseFvf(vertexShader_, l)) {
      WarnOnce("draw with an unusable vertex format refused");
      return false;
    }
    layout_ = *l;
    layoutFvf_ = vertexShader_;
    layoutValid_ = true;
    return true;
  }
  const VertexShaderRecord& shader = vertexShaders_[vertexShader_];
  // A declaration without a program feeds the fixed pipeline from stream 0:
  // register 0 position, 3 normal, 5 diffuse, 6 specular, 7.. texture sets.
  *l = Layout{};
  UINT off = 0;
  int stream = -1;
  bool position = false;
  for (DWORD token : shader.declaration) {
    DWORD kind = token >> D3DVSD_TOKENTYPESHIFT;
    if (token == D3DVSD_END()) break;
    if (kind == D3DVSD_TOKEN_STREAM) {
      stream = static_cast<int>(token & 0xF);
      continue;
    }
    if (kind != D3DVSD_TOKEN_STREAMDATA || stream != 0) {
      WarnOnce("vertex declarations beyond stream 0 are not drawn here");
      return false;
    }
    DWORD reg = token & 0x1F, type = (token >> 16) & 0xF;
    static const UINT kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8};
    if (type > 7) return false;
    if (reg == 0) position = true;
    if (reg == 3) l->normal = static_cast<int>(off);
    if (reg == 5) l->diffuse = static_cast<int>(off);
    if (reg == 6) l->specular = static_cast<int>(off);
    if (reg >= 7 && reg <= 14 && type <= 3) {
      UINT set = reg - 7;
      l->texOffset[set] = static_cast<int>(off);
      l->texSize[set] = static_cast<int>(type) + 1;
      l->texCount = std::max(l->texCount, set + 1);
    }
    off += kSizes[type];
  }
  l->size = off;
  return position;
}

void Device::ApplyTransforms(bool rhw) {
  const float w = static_cast<float>(rhw ? TargetWidth() : viewport_.Width);
  const float h = static_cast<float>(rhw ? TargetHeight() : viewport_.Height);
  transform_ = FixedVertexTransformOf(world_, view_, projection_, w, h, static_cast<float>(TargetWidth()),
                                      static_cast<float>(TargetHeight()));
  ++transformCount_;
}

void Device::ApplyLighting() {
  D3DLIGHT8 lights[8];
  int count = 0;
  for (DWORD index : enabledLights_) {
    if (count >= 8) break;
    lights[count++] = lights_[index];
  }
  lighting_ = FixedVertexLightingOf(lights, count, view_, material_, rs_[D3DRS_AMBIENT]);
  ++lightingCount_;
}

StageTexture Device::BindStageTexture(int stage) {
  TextureStore* store = StoreOf(textures_[stage]);
  if (!store || !store->gl_) return StageTexture::kNone;
  const DWORD* s = tss_[stage];
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + stage));
  if (store->format_ == D3DFMT_P8 && store->uploadedPalette_ != currentPalette_) store->UploadAll();
  const GLenum target = store->GlTarget();
  glBindTexture(target, store->gl_);
  // Sampler states belong to the stage here and to the texture in GL.
  const bool linearMin = s[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
  GLint minFilter;
  switch (s[D3DTSS_MIPFILTER]) {
    case D3DTEXF_POINT: minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
    case D3DTEXF_LINEAR: minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
    default: minFilter = linearMin ? GL_LINEAR : GL_NEAREST; break;
  }
  const GLint magFilter = s[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
  auto wrap = [](DWORD a) -> GLint {
    switch (a) {
      case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
      case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
      case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
      default: return GL_REPEAT;
    }
  };
  const GLint ws = wrap(s[D3DTSS_ADDRESSU]), wt = wrap(s[D3DTSS_ADDRESSV]);
  if (store->minFilter_ != minFilter) glTexParameteri(target, GL_TEXTURE_MIN_FILTER, store->minFilter_ = minFilter);
  if (store->magFilter_ != magFilter) glTexParameteri(target, GL_TEXTURE_MAG_FILTER, store->magFilter_ = magFilter);
  if (store->wrapS_ != ws) {
    glTexParameteri(target, GL_TEXTURE_WRAP_S, store->wrapS_ = ws);
    if (target == GL_TEXTURE_CUBE_MAP) glTexParameteri(target, GL_TEXTURE_WRAP_R, ws);
  }
  if (store->wrapT_ != wt) glTexParameteri(target, GL_TEXTURE_WRAP_T, store->wrapT_ = wt);
  return target == GL_TEXTURE_CUBE_MAP ? StageTexture::kCube : StageTexture::kPlane;
}

void Device::ApplyStages() {
  if (PixelShaderRecord* shader = CurrentPixelShader()) {
    ApplyPixelShaderStages(*shader);
    return;
  }
  const int units = static_cast<int>(caps_.MaxTextureBlendStages);
  bool stopped = false;
  int live = 0;
  for (int u = 0; u < units; ++u) {
    stageTextures_[u] = StageTexture::kNone;
    if (stopped || tss_[u][D3DTSS_COLOROP] == D3DTOP_DISABLE) {
      stopped = true;
      continue;
    }
    ++live;
    // Without a texture the pixel stage reads opaque white.
    stageTextures_[u] = BindStageTexture(u);
  }
  enabledUnits_ = live;
  glActiveTexture(GL_TEXTURE0);
}

GLuint Device::FixedVertexStage(const Layout& layout) {
  FixedVertexFormat format;
  format.screen = layout.rhw;
  format.normal = layout.normal >= 0;
  format.diffuse = layout.diffuse >= 0;
  format.specular = layout.specular >= 0;
  format.texCount = layout.texCount;
  std::copy(std::begin(layout.texSize), std::end(layout.texSize), format.texSize);
  D3DLIGHTTYPE types[8];
  int lights = 0;
  for (DWORD index : enabledLights_) {
    if (lights >= 8) break;
    types[lights++] = lights_[index].Type;
  }
  const FixedVertexKey key = MakeFixedVertexKey(format, rs_.data(), tss_, enabledUnits_, types, lights);
  auto found = fixedVertexStages_.find(key);
  if (found != fixedVertexStages_.end()) return found->second;
  std::string error;
  const GLuint stage = programs_.Stage(GL_VERTEX_SHADER, FixedVertexSource(key), &error);
  if (!stage) WarnOnce("a fixed-function vertex stage did not compile: " + error);
  fixedVertexStages_.emplace(key, stage);
  return stage;
}

GLuint Device::FixedPixelStage(PixelFog fog) {
  bool unknown = false;
  const FixedPixelKey key = MakeFixedPixelKey(tss_, stageTextures_, static_cast<int>(caps_.MaxTextureBlendStages),
                                              rs_[D3DRS_SPECULARENABLE] != 0, fog, &unknown);
  if (unknown) WarnOnce("a texture operation this device lacks was drawn as modulate");
  auto found = fixedPixelStages_.find(key);
  if (found != fixedPixelStages_.end()) return found->second;
  std::string error;
  const GLuint stage = programs_.Stage(GL_FRAGMENT_SHADER, FixedPixelSource(key), &error);
  if (!stage) WarnOnce("a fixed-function pixel stage did not compile: " + error);
  fixedPixelStages_.emplace(key, stage);
  return stage;
}

bool Device::UseProgram(GLuint vertexStage, GLuint pixelStage, const VertexShaderRecord* vertexShader,
                        const PixelShaderRecord* pixelShader) {
  if (!vertexStage || !pixelStage) return false;
  // The same two stages as the last draw: the same program, looked up once.
  if (usedProgram_ == kNoProgram || usedRecord_ == nullptr || usedStages_[0] != vertexStage ||
      usedStages_[1] != pixelStage) {
    std::string error;
    const GLuint program = programs_.Program(vertexStage, pixelStage, &error);
    if (!program) {
      WarnOnce("a program did not link: " + error);
      return false;
    }
    auto [at, made] = programRecords_.try_emplace(program);
    if (usedProgram_ != program) glUseProgram(program);
    usedProgram_ = program;
    usedRecord_ = &at->second;
    usedStages_[0] = vertexStage;
    usedStages_[1] = pixelStage;
    if (made) {
      if (!vertexShader) usedRecord_->vertex.Find(program);
      if (!pixelShader) usedRecord_->pixel.Find(program);
      FindShaderSlots(program, &usedRecord_->shader);
    }
  }
  ProgramRecord& record = *usedRecord_;
  // Each program keeps its uniforms: it is sent the values that changed
  // since it was last in use.
  if (!vertexShader) {
    if (record.transform != transformCount_) record.vertex.SendTransform(transform_);
    if (record.lighting != lightingCount_) record.vertex.SendLighting(lighting_);
    if (record.textureTransforms != textureTransformCount_) record.vertex.SendTextureTransforms(textureTransforms_);
    record.transform = transformCount_;
    record.lighting = lightingCount_;
    record.textureTransforms = textureTransformCount_;
  } else {
    if (record.vertexConstants != vertexConstantsCount_) {
      SendVertexShaderConstants(*vertexShader, record.shader);
      record.vertexConstants = vertexConstantsCount_;
    }
    const float offset[2] = {1.0f / static_cast<float>(std::max<DWORD>(viewport_.Width, 1)),
                             1.0f / static_cast<float>(std::max<DWORD>(viewport_.Height, 1))};
    float* sent = record.shader.pixelOffsetSent;
    if (offset[0] != sent[0] || offset[1] != sent[1]) {
      glUniform2f(record.shader.pixelOffset, offset[0], offset[1]);
      sent[0] = offset[0];
      sent[1] = offset[1];
    }
  }
  if (!pixelShader) {
    if (record.pixelValues != pixelValuesCount_) record.pixel.Send(pixelValues_);
    record.pixelValues = pixelValuesCount_;
  } else if (record.pixelShaderValues != pixelShaderValuesCount_) {
    SendPixelShaderValues(*pixelShader, record.shader);
    record.pixelShaderValues = pixelShaderValuesCount_;
  }
  return true;
}

bool Device::ApplyState(const Layout& layout) {
  VertexShaderRecord* vertexShader = ProgrammableShader();
  PixelShaderRecord* pixelShader = CurrentPixelShader();
  int mode = layout.rhw ? 1 : 0;
  if (glMode_ != mode) {
    dirty_ |= kDirtyTransform | kDirtyViewport;
    glMode_ = mode;
  }
  // Another vertex format may need another vertex stage.
  const auto sameInputs = [](const Layout& a, const Layout& b) {
    return a.rhw == b.rhw && (a.normal >= 0) == (b.normal >= 0) && (a.diffuse >= 0) == (b.diffuse >= 0) &&
           (a.specular >= 0) == (b.specular >= 0) && a.texCount == b.texCount &&
           std::equal(std::begin(a.texSize), std::end(a.texSize), std::begin(b.texSize));
  };
  if (!vertexShader && (!keyLayoutValid_ || !sameInputs(keyLayout_, layout))) {
    stagesSettled_ = false;
    keyLayout_ = layout;
    keyLayoutValid_ = true;
  }
  if (!dirty_ && stagesSettled_) return usedProgram_ != kNoProgram;
  ringBound_ = false;  // arrays follow the stages
  if (dirty_ & kDirtyViewport) {
    // Nothing is drawn outside the viewport, whatever the vertices: the
    // viewport is also the scissor rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(viewport_.X), static_cast<GLint>(viewport_.Y), static_cast<GLsizei>(viewport_.Width),
              static_cast<GLsizei>(viewport_.Height));
    if (layout.rhw) {
      glViewport(0, 0, static_cast<GLsizei>(TargetWidth()), static_cast<GLsizei>(TargetHeight()));
      glDepthRange(0.0, 1.0);
    } else {
      glViewport(static_cast<GLint>(viewport_.X), static_cast<GLint>(viewport_.Y),
                 static_cast<GLsizei>(viewport_.Width), static_cast<GLsizei>(viewport_.Height));
      glDepthRange(viewport_.MinZ, viewport_.MaxZ);
    }
  }
  // A vertex shader's stage takes none of the transforms, lights or texture
  // transforms: they are made for the next draw without one (setting a
  // vertex format again marks them all).
  if (!vertexShader) {
    if (dirty_ & kDirtyTransform) ApplyTransforms(layout.rhw);
    if (dirty_ & kDirtyLighting) ApplyLighting();
    if (dirty_ & kDirtyTextureTransform) ++textureTransformCount_;
  }
  // Whether blending, the alpha test and colour writes are on is settled
  // draw by draw (SettleAlphaUse); here their parameters.
  if (dirty_ & kDirtyBlend) {
    glBlendFunc(BlendFactor(rs_[D3DRS_SRCBLEND]), BlendFactor(rs_[D3DRS_DESTBLEND]));
    sentBlend_ = -1;
    sentColourMask_ = -1;
  }
  if (dirty_ & kDirtyDepth) {
    if (rs_[D3DRS_ZENABLE] && depth_) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
    glDepthMask(rs_[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    glDepthFunc(CompareFunc(rs_[D3DRS_ZFUNC]));
  }
  // Whether the stencil test is on is settled draw by draw (SettleStencilUse).
  if (dirty_ & kDirtyStencil) {
    sentStencilTest_ = -1;
    glStencilFunc(CompareFunc(rs_[D3DRS_STENCILFUNC]), static_cast<GLint>(rs_[D3DRS_STENCILREF] & 0xFF),
                  rs_[D3DRS_STENCILMASK]);
    glStencilOp(StencilOp(rs_[D3DRS_STENCILFAIL]), StencilOp(rs_[D3DRS_STENCILZFAIL]),
                StencilOp(rs_[D3DRS_STENCILPASS]));
    glStencilMask(rs_[D3DRS_STENCILWRITEMASK]);
  }
  if (dirty_ & kDirtyAlpha) {
    // The alpha test stays GL's, after the pixel stage.
    sentAlphaTest_ = -1;
    glAlphaFunc(CompareFunc(rs_[D3DRS_ALPHAFUNC]), static_cast<float>(rs_[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
  }
  if (dirty_ & kDirtyRaster) {
    // Clockwise on screen is front-facing; with row 0 on top GL sees it as
    // counter-clockwise.
    glFrontFace(GL_CCW);
    switch (rs_[D3DRS_CULLMODE]) {
      case D3DCULL_CW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
      case D3DCULL_CCW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
      default:
        glDisable(GL_CULL_FACE);
        break;
    }
    GLenum fill = rs_[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                  : rs_[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                           : GL_FILL;
    glPolygonMode(GL_FRONT_AND_BACK, fill);
    glShadeModel(rs_[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    if (rs_[D3DRS_DITHERENABLE]) glEnable(GL_DITHER); else glDisable(GL_DITHER);
    if (rs_[D3DRS_ZBIAS]) {
      // A larger bias draws nearer.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(0.0f, -static_cast<float>(rs_[D3DRS_ZBIAS]));
    } else {
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
    sentColourMask_ = -1;
  }
  if (dirty_ & kDirtyStages) ApplyStages();
  if (dirty_ & (kDirtyFog | kDirtyStages)) {
    pixelValues_ = FixedPixelValuesOf(rs_.data());
    ++pixelValuesCount_;
  }
  if (dirty_ & (kDirtyFog | kDirtyStages | kDirtyShaderConstants)) ++pixelShaderValuesCount_;
  // The stages' text depends on the lighting, fog and texture stage states
  // and on the vertex format.
  if (dirty_ & (kDirtyLighting | kDirtyFog | kDirtyStages)) stagesSettled_ = false;
  dirty_ = 0;
  if (!stagesSettled_) {
    // Fog: the device's vertex stage leaves the distance for the pixel
    // stage's formula; a vertex shader leaves its oFog as the factor, or,
    // where a fog table is set, the depth the table's formula takes.
    const int fog = ShaderFogMode(vertexShader != nullptr);
    if (pixelShader) {
      pixelStage_ = PixelShaderStage(*pixelShader, fog);
    } else {
      pixelStage_ = FixedPixelStage(fog == 4 ? PixelFog::kFactor : PixelFogOf(rs_.data()));
    }
    if (vertexShader) {
      vertexStage_ = VertexShaderStage(*vertexShader, fog == 0 ? 0 : fog == 4 ? 1 : 2);
    } else {
      vertexStage_ = FixedVertexStage(layout);
    }
    stagesSettled_ = true;
  }
  if (!UseProgram(vertexStage_, pixelStage_, vertexShader, pixelShader)) {
    usedProgram_ = kNoProgram;
    return false;
  }
  return true;
}

UINT Device::AppendToRing(const std::uint8_t* vertices, std::size_t bytes, UINT stride, bool& bound) {
  if (ring_.size() != kRingBytes) ring_.assign(kRingBytes, 0);
  if (stride != ringStride_ || vertexShader_ != ringFormat_ || ringUsed_ + bytes > ring_.size()) {
    ringUsed_ = 0;
    bound = false;
  }
  std::memcpy(ring_.data() + ringUsed_, vertices, bytes);
  const auto first = static_cast<UINT>(ringUsed_ / stride);
  ringUsed_ += bytes;
  ringStride_ = stride;
  ringFormat_ = vertexShader_;
  return first;
}

HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const std::uint8_t* base, UINT stride,
                     UINT first, const void* indices, bool index32, UINT indexCount, UINT span, bool user) {
  if (ProgrammableShader())
    return DrawProgrammable(type, primitiveCount, base, stride, first, indices, index32, indexCount, span, user);
  Layout layout;
  if (!CurrentLayout(&layout)) return D3DERR_INVALIDCALL;
  if (stride < layout.size) return D3DERR_INVALIDCALL;
  if (cooperative_ != D3D_OK) return D3D_OK;  // a lost device draws nothing
  MakeCurrent();
  if (!ApplyState(layout)) return D3D_OK;  // warned: the state has no program
  // The device's arrays feed this draw, not a shader's generic attributes.
  if (enabledAttribs_) {
    for (unsigned i = 0; i < 16; ++i)
      if (enabledAttribs_ & (1u << i)) glDisableVertexAttribArray(i);
    enabledAttribs_ = 0;
    ringAttribsBound_ = false;
  }
  // A draw whose every fragment the alpha test rejects changes nothing.
  if (!SettleAlphaUse(layout, base, stride, first, span)) return D3D_OK;
  // Nor does one whose stencil test fails everywhere and keeps the values.
  if (!SettleStencilUse()) return D3D_OK;
  // Nothing is drawn outside the viewport.
  if (!DrawsUnseen())
    Touch(static_cast<LONG>(viewport_.X), static_cast<LONG>(viewport_.Y),
          static_cast<LONG>(viewport_.X + viewport_.Width), static_cast<LONG>(viewport_.Y + viewport_.Height));

  const std::uint8_t* position = base;
  GLsizei positionStride = static_cast<GLsizei>(stride);
  int positionSize = 3;
  if (layout.rhw) {
    // Screen vertices carry 1/w; unless it is 1 everywhere, hand GL
    // (x, y, z, 1) / rhw so that texturing stays perspective-correct.
    bool unit = true;
    for (UINT i = 0; i < span && unit; ++i) {
      float rhw;
      std::memcpy(&rhw, base + static_cast<std::size_t>(i) * stride + 12, 4);
      unit = rhw == 1.0f;
    }
    if (!unit) {
      scratch_.resize(static_cast<std::size_t>(span) * 4);
      for (UINT i = 0; i < span; ++i) {
        float v[4];
        std::memcpy(v, base + static_cast<std::size_t>(i) * stride, 16);
        float w = v[3] != 0.0f ? 1.0f / v[3] : 1.0f;
        scratch_[i * 4] = v[0] * w;
        scratch_[i * 4 + 1] = v[1] * w;
        scratch_[i * 4 + 2] = v[2] * w;
        scratch_[i * 4 + 3] = w;
      }
      position = reinterpret_cast<const std::uint8_t*>(scratch_.data());
      positionStride = 16;
      positionSize = 4;
    }
  }
  // Plain draws from user memory are copied one after another into a ring
  // of client memory, so that a run of them with the same format sets the
  // GL arrays once instead of for every draw.
  std::size_t bytes = static_cast<std::size_t>(span) * stride;
  bool pooled = user && !indices && position == base && bytes <= kRingBytes;
  if (pooled) {
    first = AppendToRing(base, bytes, stride, ringBound_);
    UINT vertices = PrimitiveVertexCount(type, primitiveCount);
    if (ringBound_) {
      if (!DrawsUnseen()) glDrawArrays(PrimitiveMode(type), static_cast<GLint>(first), static_cast<GLsizei>(vertices));
      return D3D_OK;
    }
    base = position = ring_.data();
  }
  auto toggle = [this](unsigned bit, GLenum array, bool on) {
    if (((enabledArrays_ & bit) != 0) == on) return false;
    if (on) glEnableClientState(array); else glDisableClientState(array);
    enabledArrays_ ^= bit;
    return true;
  };
  auto clientUnit = [this](int u) {
    if (clientUnit_ != u) glClientActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + u));
    clientUnit_ = u;
  };
  toggle(1, GL_VERTEX_ARRAY, true);
  glVertexPointer(positionSize, GL_FLOAT, positionStride, position);
  // Without an array GL draws with the current value, set once when the
  // array goes off: white for colour, no normal.
  if (toggle(2, GL_COLOR_ARRAY, layout.diffuse >= 0) && layout.diffuse < 0) glColor4f(1, 1, 1, 1);
  if (layout.diffuse >= 0) glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(stride), base + layout.diffuse);
  bool normals = layout.normal >= 0 && !layout.rhw;
  if (toggle(4, GL_NORMAL_ARRAY, normals) && !normals) glNormal3f(0, 0, 0);
  if (normals) glNormalPointer(GL_FLOAT, static_cast<GLsizei>(stride), base + layout.normal);
  bool specular = layout.specular >= 0;
  toggle(8, GL_SECONDARY_COLOR_ARRAY, specular);
  if (specular)
    glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(stride), base + layout.specular);
  for (int u = 0; u < 8; ++u) {
    unsigned bit = 16u << u;
    bool live = u < enabledUnits_;
    if (!live && !(enabledArrays_ & bit)) continue;
    UINT set = live ? (tss_[u][D3DTSS_TEXCOORDINDEX] & 0xFFFFu) : 0;
    bool on = live && set < layout.texCount;
    clientUnit(u);
    toggle(bit, GL_TEXTURE_COORD_ARRAY, on);
    if (on)
      glTexCoordPointer(layout.texSize[set], GL_FLOAT, static_cast<GLsizei>(stride), base + layout.texOffset[set]);
    else if (live)
      glMultiTexCoord4f(static_cast<GLenum>(GL_TEXTURE0 + u), 0, 0, 0, 1);
  }

  ringBound_ = pooled;
  UINT vertices = PrimitiveVertexCount(type, primitiveCount);
  // A back buffer nobody sees: the arrays are set as for a draw, the
  // triangles are not rasterised.
  if (DrawsUnseen()) return D3D_OK;
  if (indices)
    glDrawElements(PrimitiveMode(type), static_cast<GLsizei>(indexCount), index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   indices);
  else
    glDrawArrays(PrimitiveMode(type), static_cast<GLint>(first), static_cast<GLsizei>(vertices));
  return D3D_OK;
}

// Drawing from user memory leaves stream 0 (and for indexed draws the
// indices) unset.
void Device::UnbindUserStreams(bool indices) {
  if (streams_[0].buffer) streams_[0].buffer->Release();
  streams_[0] = Stream{};
  if (indices && indices_) indices_->Release();
  if (indices) indices_ = nullptr;
}

namespace {
// Largest index of a run of 16- or 32-bit indices.
UINT MaxIndex(const void* indices, bool index32, UINT count) {
  UINT m = 0;
  if (index32) {
    const auto* p = static_cast<const std::uint32_t*>(indices);
    for (UINT i = 0; i < count; ++i) m = std::max<UINT>(m, p[i]);
  } else {
    const auto* p = static_cast<const std::uint16_t*>(indices);
    for (UINT i = 0; i < count; ++i) m = std::max<UINT>(m, p[i]);
  }
  return m;
}
}  // namespace

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  Record("DrawPrimitive", {static_cast<std::uint64_t>(type), startVertex, primitiveCount});
  UINT n = PrimitiveVertexCount(type, primitiveCount);
  if (n == 0 && primitiveCount) return D3DERR_INVALIDCALL;
  if (primitiveCount == 0) return D3D_OK;
  const Stream& s = streams_[0];
  if (!s.buffer || s.stride == 0) return D3DERR_INVALIDCALL;
  std::uint64_t end = (static_cast<std::uint64_t>(startVertex) + n) * s.stride;
  if (end > s.buffer->bytes_.size()) return D3DERR_INVALIDCALL;
  return Draw(type, primitiveCount, s.buffer->bytes_.data(), s.stride, startVertex, nullptr, false, 0,
              startVertex + n, false);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                     UINT primitiveCount) {
  Record("DrawIndexedPrimitive",
         {static_cast<std::uint64_t>(type), minIndex, vertexCount, startIndex, primitiveCount});
  UINT n = PrimitiveVertexCount(type, primitiveCount);
  if (n == 0 && primitiveCount) return D3DERR_INVALIDCALL;
  if (primitiveCount == 0) return D3D_OK;
  const Stream& s = streams_[0];
  if (!s.buffer || s.stride == 0 || !indices_) return D3DERR_INVALIDCALL;
  bool index32 = indices_->format_ == D3DFMT_INDEX32;
  UINT size = index32 ? 4 : 2;
  if ((static_cast<std::uint64_t>(startIndex) + n) * size > indices_->bytes_.size()) return D3DERR_INVALIDCALL;
  const std::uint8_t* idx = indices_->bytes_.data() + static_cast<std::size_t>(startIndex) * size;
  // Every index must name a vertex inside the buffer.
  std::uint64_t last = static_cast<std::uint64_t>(baseVertex_) + MaxIndex(idx, index32, n);
  std::uint64_t vertices = s.buffer->bytes_.size() / s.stride;
  if (last >= vertices) return D3DERR_INVALIDCALL;
  const std::uint8_t* base = s.buffer->bytes_.data() + static_cast<std::size_t>(baseVertex_) * s.stride;
  return Draw(type, primitiveCount, base, s.stride, 0, idx, index32, n,
              static_cast<UINT>(last - baseVertex_ + 1), false);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  UINT n = PrimitiveVertexCount(type, primitiveCount);
  Record("DrawPrimitiveUP", {static_cast<std::uint64_t>(type), primitiveCount, stride}, vertices,
         vertices ? static_cast<std::size_t>(n) * stride : 0);
  if (!vertices || stride == 0 || (n == 0 && primitiveCount)) return D3DERR_INVALIDCALL;
  UnbindUserStreams(false);
  if (primitiveCount == 0) return D3D_OK;
  return Draw(type, primitiveCount, static_cast<const std::uint8_t*>(vertices), stride, 0, nullptr, false, 0, n,
              true);
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                       const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                       UINT stride) {
  UINT n = PrimitiveVertexCount(type, primitiveCount);
  bool index32 = indexFormat == D3DFMT_INDEX32;
  if (recording_) {
    std::vector<std::uint8_t> bytes;
    if (vertices) {
      const auto* v = static_cast<const std::uint8_t*>(vertices);
      bytes.assign(v, v + static_cast<std::size_t>(minIndex + vertexCount) * stride);
    }
    if (indices) {
      const auto* i = static_cast<const std::uint8_t*>(indices);
      bytes.insert(bytes.end(), i, i + static_cast<std::size_t>(n) * (index32 ? 4 : 2));
    }
    Record("DrawIndexedPrimitiveUP",
           {static_cast<std::uint64_t>(type), minIndex, vertexCount, primitiveCount,
            static_cast<std::uint64_t>(indexFormat), stride},
           bytes.data(), bytes.size());
  }
  if (!vertices || !indices || stride == 0 || (n == 0 && primitiveCount) ||
      (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  UnbindUserStreams(true);
  if (primitiveCount == 0) return D3D_OK;
  UINT last = MaxIndex(indices, index32, n);
  if (static_cast<std::uint64_t>(last) >= static_cast<std::uint64_t>(minIndex) + vertexCount)
    return D3DERR_INVALIDCALL;
  return Draw(type, primitiveCount, static_cast<const std::uint8_t*>(vertices), stride, 0, indices, index32, n,
              last + 1, true);
}

}  // namespace d3d8
