// Vertex and pixel shaders of the Direct3D 8 device: creation (the token
// streams are read, checked and translated once, so that a stream this
// device cannot run is refused there, never drawn wrongly), constants, and
// the draws that run them as GLSL programs.
#include <algorithm>
#include <cstring>

#include "platform/d3d8/device_impl.h"
#include "platform/d3d8/shader_tokens.h"

namespace d3d8 {
namespace {

std::uint64_t ShaderPtr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The longest token stream read from a caller's pointer (which carries no
// length): the parser stops at the end token, or at the first word that
// cannot belong to a shader, long before this.
constexpr std::size_t kMaxShaderTokens = 1 << 16;

GLenum ShaderDrawMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
  }
}

GLsizei ShaderDrawVertices(D3DPRIMITIVETYPE type, UINT n) {
  switch (type) {
    case D3DPT_POINTLIST: return static_cast<GLsizei>(n);
    case D3DPT_LINELIST: return static_cast<GLsizei>(2 * n);
    case D3DPT_LINESTRIP: return static_cast<GLsizei>(n + 1);
    case D3DPT_TRIANGLELIST: return static_cast<GLsizei>(3 * n);
    default: return static_cast<GLsizei>(n + 2);
  }
}

float StateFloat(DWORD v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// Sampler states of a stage sent to its texture (GL keeps them with the texture).
void ApplySamplerStates(TextureStore* store, const DWORD* s) {
  const GLenum target = store->GlTarget();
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
}

}  // namespace

// ---- Creation and constants ----------------------------------------------------------

HRESULT Device::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage) {
  Record("CreateVertexShader", {ShaderPtr(declaration), ShaderPtr(function), usage});
  if (!declaration || !handle) return D3DERR_INVALIDCALL;
  VertexShaderRecord record;
  std::string error;
  if (!ParseDeclaration(declaration, kMaxShaderTokens, &record.inputs, &error)) {
    WarnOnce("CreateVertexShader refused: " + error);
    return D3DERR_INVALIDCALL;
  }
  record.declaration.assign(declaration, declaration + record.inputs.tokenCount);
  if (function) {
    if (!ParseShader(function, kMaxShaderTokens, &record.program, &error) || record.program.pixel) {
      WarnOnce("CreateVertexShader refused: " + (error.empty() ? std::string("a pixel shader was given") : error));
      return D3DERR_INVALIDCALL;
    }
    record.function.assign(function, function + record.program.tokenCount);
    record.programmable = true;
    // Compiled once now, so that what GL cannot take is refused here.
    MakeCurrent();
    const std::string source = VertexStageSource(record.program, record.inputs, VertexStageKey{});
    if (programs_.Stage(GL_VERTEX_SHADER, source, &error) == 0) {
      WarnOnce("CreateVertexShader refused: its program did not compile: " + error);
      return D3DERR_INVALIDCALL;
    }
  }
  // Shader handles are odd; vertex formats never are.
  DWORD h = (nextShader_++ << 1) | 1u;
  vertexShaders_[h] = std::move(record);
  *handle = h;
  return D3D_OK;
}

HRESULT Device::SetVertexShader(DWORD handle) {
  Record("SetVertexShader", {handle});
  if ((handle & 1u) && !vertexShaders_.count(handle)) return D3DERR_INVALIDCALL;
  if (handle != vertexShader_) dirty_ |= kDirtyTransform | kDirtyLighting | kDirtyFog;
  vertexShader_ = handle;
  // A declaration's constants are loaded when its shader is set.
  if (handle & 1u)
    for (const VertexDeclaration::Constants& c : vertexShaders_[handle].inputs.constants)
      std::copy(c.values.begin(), c.values.end(), vertexConstants_.begin() + 4 * c.first);
  return D3D_OK;
}

HRESULT Device::DeleteVertexShader(DWORD handle) {
  Record("DeleteVertexShader", {handle});
  if (!vertexShaders_.erase(handle)) return D3DERR_INVALIDCALL;
  if (vertexShader_ == handle) vertexShader_ = 0;
  return D3D_OK;
}

HRESULT Device::SetVertexShaderConstant(DWORD firstRegister, const void* data, DWORD count) {
  Record("SetVertexShaderConstant", {firstRegister, count}, data, data ? count * 16 : 0);
  if (!data || firstRegister > static_cast<DWORD>(kVertexShaderConstants) ||
      count > static_cast<DWORD>(kVertexShaderConstants) - firstRegister)
    return D3DERR_INVALIDCALL;
  std::memcpy(vertexConstants_.data() + 4 * firstRegister, data, count * 16);
  ++vertexConstantsSerial_;
  return D3D_OK;
}

HRESULT Device::CreatePixelShader(const DWORD* function, DWORD* handle) {
  Record("CreatePixelShader", {ShaderPtr(function)});
  if (!function || !handle) return D3DERR_INVALIDCALL;
  PixelShaderRecord record;
  std::string error;
  if (!ParseShader(function, kMaxShaderTokens, &record.program, &error) || !record.program.pixel) {
    WarnOnce("CreatePixelShader refused: " + (error.empty() ? std::string("a vertex shader was given") : error));
    return D3DERR_INVALIDCALL;
  }
  record.tokens.assign(function, function + record.program.tokenCount);
  MakeCurrent();
  const std::string source = PixelStageSource(record.program, PixelStageKey{});
  if (programs_.Stage(GL_FRAGMENT_SHADER, source, &error) == 0) {
    WarnOnce("CreatePixelShader refused: its program did not compile: " + error);
    return D3DERR_INVALIDCALL;
  }
  DWORD h = nextShader_++;
  pixelShaders_[h] = std::move(record);
  *handle = h;
  return D3D_OK;
}

HRESULT Device::SetPixelShader(DWORD handle) {
  Record("SetPixelShader", {handle});
  if (handle && !pixelShaders_.count(handle)) return D3DERR_INVALIDCALL;
  if (handle != pixelShader_) dirty_ |= kDirtyStages | kDirtyFog;
  pixelShader_ = handle;
  return D3D_OK;
}

HRESULT Device::DeletePixelShader(DWORD handle) {
  Record("DeletePixelShader", {handle});
  if (!pixelShaders_.erase(handle)) return D3DERR_INVALIDCALL;
  if (pixelShader_ == handle) pixelShader_ = 0;
  return D3D_OK;
}

HRESULT Device::SetPixelShaderConstant(DWORD firstRegister, const void* data, DWORD count) {
  Record("SetPixelShaderConstant", {firstRegister, count}, data, data ? count * 16 : 0);
  if (!data || firstRegister > static_cast<DWORD>(kPixelShaderConstants) ||
      count > static_cast<DWORD>(kPixelShaderConstants) - firstRegister)
    return D3DERR_INVALIDCALL;
  std::memcpy(pixelConstants_.data() + 4 * firstRegister, data, count * 16);
  return D3D_OK;
}

// ---- Drawing ---------------------------------------------------------------------------

VertexShaderRecord* Device::ProgrammableShader() {
  if (!(vertexShader_ & 1u)) return nullptr;
  auto found = vertexShaders_.find(vertexShader_);
  return found != vertexShaders_.end() && found->second.programmable ? &found->second : nullptr;
}

int Device::ShaderFogMode(bool vertexShader) const {
  if (!rs_[D3DRS_FOGENABLE]) return 0;
  const DWORD table = rs_[D3DRS_FOGTABLEMODE];
  // With a vertex shader, fog without a table is the factor it wrote.
  const DWORD mode = table != D3DFOG_NONE ? table : vertexShader ? 4 : rs_[D3DRS_FOGVERTEXMODE];
  switch (mode) {
    case D3DFOG_EXP: return 1;
    case D3DFOG_EXP2: return 2;
    case D3DFOG_LINEAR: return 3;
    case 4: return 4;
    default: return 0;
  }
}

void Device::BindPixelShaderTextures(const ParsedShader& shader, PixelStageKey* key) {
  const unsigned stages = PixelShaderStagesRead(shader);
  for (int n = 0; n < kPixelShaderStages; ++n) {
    if (!(stages & (1u << n))) continue;
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + n));
    TextureStore* store = StoreOf(textures_[n]);
    if (store && store->gl_) {
      if (store->format_ == D3DFMT_P8 && store->uploadedPalette_ != currentPalette_) store->UploadAll();
      glBindTexture(store->GlTarget(), store->gl_);
      ApplySamplerStates(store, tss_[n]);
      key->cube[static_cast<std::size_t>(n)] = store->faces_ == 6;
    } else {
      // A stage without a texture reads opaque white, as in the fixed stages.
      glBindTexture(GL_TEXTURE_2D, white_);
    }
    const DWORD flags = tss_[n][D3DTSS_TEXTURETRANSFORMFLAGS];
    if (flags & 0x100u) {  // projected: divided by the last of the counted coordinates
      const DWORD count = flags & 0xFFu;
      key->projectedBy[static_cast<std::size_t>(n)] = count >= 3 ? static_cast<int>(count) - 1 : 3;
    }
  }
  glActiveTexture(GL_TEXTURE0);
  // The fixed stages bind their own textures again at the next draw without
  // a pixel shader (ReclaimStages).
  stagesTakenByShader_ = true;
}

void Device::ReclaimStages() {
  if (stagesTakenByShader_ && !pixelShader_) {
    dirty_ |= kDirtyStages;
    stagesTakenByShader_ = false;
  }
}

bool Device::UseProgram(VertexShaderRecord* vertex, PixelShaderRecord* pixel, int vertexFog, int pixelFog) {
  std::string error;
  GLuint vertexStage = 0, pixelStage = 0;
  if (vertex) {
    // The stage's text is made once for each fog it is drawn with.
    auto found = vertex->stages.find(vertexFog);
    if (found == vertex->stages.end()) {
      VertexStageKey key;
      key.fog = vertexFog;
      const GLuint stage =
          programs_.Stage(GL_VERTEX_SHADER, VertexStageSource(vertex->program, vertex->inputs, key), &error);
      found = vertex->stages.emplace(vertexFog, stage).first;
    }
    vertexStage = found->second;
    if (!vertexStage) {
      WarnOnce("a vertex shader's program did not compile; its draws are left out: " + error);
      return false;
    }
  }
  if (pixel) {
    PixelStageKey key;
    key.fog = pixelFog;
    BindPixelShaderTextures(pixel->program, &key);
    // The key packed: a bit a stage for cube maps, two for the projection, the fog.
    std::uint32_t packed = static_cast<std::uint32_t>(key.fog);
    for (int n = 0; n < kPixelShaderStages; ++n)
      packed |= (key.cube[static_cast<std::size_t>(n)] ? 1u : 0u) << (3 + n) |
                static_cast<std::uint32_t>(key.projectedBy[static_cast<std::size_t>(n)] & 3) << (9 + 2 * n);
    auto found = pixel->stages.find(packed);
    if (found == pixel->stages.end()) {
      const GLuint stage = programs_.Stage(GL_FRAGMENT_SHADER, PixelStageSource(pixel->program, key), &error);
      found = pixel->stages.emplace(packed, stage).first;
    }
    pixelStage = found->second;
    if (!pixelStage) {
      WarnOnce("a pixel shader's program did not compile; its draws are left out: " + error);
      return false;
    }
  }
  if (!vertexStage && !pixelStage) {
    UnbindProgram();
    return true;
  }
  const GLuint program = programs_.Program(vertexStage, pixelStage, &error);
  if (!program) {
    WarnOnce("a shader program did not link; its draws are left out: " + error);
    return false;
  }
  auto found = programSlots_.find(program);
  if (found == programSlots_.end()) {
    ProgramSlots slots;
    slots.vertexConstants = glGetUniformLocation(program, "c");
    slots.pixelOffset = glGetUniformLocation(program, "pixelOffset");
    slots.pixelConstants = glGetUniformLocation(program, "pc");
    slots.bumpMatrix = glGetUniformLocation(program, "bumpMatrix");
    slots.bumpLuminance = glGetUniformLocation(program, "bumpLuminance");
    slots.fogColour = glGetUniformLocation(program, "fogColour");
    slots.fogParams = glGetUniformLocation(program, "fogParams");
    for (int n = 0; n < kPixelShaderStages; ++n)
      slots.samplers[n] = glGetUniformLocation(program, ("s" + std::to_string(n)).c_str());
    for (int r = 0; r < 16; ++r) slots.attributes[r] = glGetAttribLocation(program, ("iv" + std::to_string(r)).c_str());
    found = programSlots_.emplace(program, slots).first;
    glUseProgram(program);
    boundProgram_ = program;
    for (int n = 0; n < kPixelShaderStages; ++n)
      if (slots.samplers[n] >= 0) glUniform1i(slots.samplers[n], n);
  }
  if (boundProgram_ != program) {
    glUseProgram(program);
    boundProgram_ = program;
  }
  ProgramSlots& slots = found->second;
  // A program keeps its uniforms: the constants go again only when changed.
  if (vertex && slots.vertexConstantsSent != vertexConstantsSerial_) {
    slots.vertexConstantsSent = vertexConstantsSerial_;
    const auto defs = ShaderDefinitions(vertex->program);
    if (defs.empty()) {
      glUniform4fv(slots.vertexConstants, kVertexShaderConstants, vertexConstants_.data());
    } else {
      std::array<float, 4 * kVertexShaderConstants> constants = vertexConstants_;
      for (const auto& [reg, value] : defs) std::copy(value.begin(), value.end(), constants.begin() + 4 * reg);
      glUniform4fv(slots.vertexConstants, kVertexShaderConstants, constants.data());
    }
  }
  if (vertex) {
    const float offset[2] = {1.0f / static_cast<float>(std::max<DWORD>(viewport_.Width, 1)),
                             1.0f / static_cast<float>(std::max<DWORD>(viewport_.Height, 1))};
    if (offset[0] != slots.pixelOffsetSent[0] || offset[1] != slots.pixelOffsetSent[1]) {
      glUniform2f(slots.pixelOffset, offset[0], offset[1]);
      slots.pixelOffsetSent[0] = offset[0];
      slots.pixelOffsetSent[1] = offset[1];
    }
  }
  if (pixel) {
    // Pixel shader constants hold -1..1.
    std::vector<float>& u = scratchUniforms_;
    u.assign(pixelConstants_.begin(), pixelConstants_.end());
    for (const auto& [reg, value] : ShaderDefinitions(pixel->program))
      std::copy(value.begin(), value.end(), u.begin() + 4 * reg);
    for (float& v : u) v = std::clamp(v, -1.0f, 1.0f);
    for (int n = 0; n < kPixelShaderStages; ++n)
      for (int k = 0; k < 4; ++k) u.push_back(StateFloat(tss_[n][D3DTSS_BUMPENVMAT00 + static_cast<DWORD>(k)]));
    for (int n = 0; n < kPixelShaderStages; ++n) {
      u.push_back(StateFloat(tss_[n][D3DTSS_BUMPENVLSCALE]));
      u.push_back(StateFloat(tss_[n][D3DTSS_BUMPENVLOFFSET]));
    }
    const DWORD c = rs_[D3DRS_FOGCOLOR];
    u.insert(u.end(), {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                       static_cast<float>(c & 0xFF) / 255.0f, 1.0f, StateFloat(rs_[D3DRS_FOGSTART]),
                       StateFloat(rs_[D3DRS_FOGEND]), StateFloat(rs_[D3DRS_FOGDENSITY])});
    // Sent only when they differ from what this program holds.
    if (u != slots.pixelUniformsSent) {
      const float* p = u.data();
      glUniform4fv(slots.pixelConstants, kPixelShaderConstants, p);
      p += 4 * kPixelShaderConstants;
      glUniform4fv(slots.bumpMatrix, kPixelShaderStages, p);
      p += 4 * kPixelShaderStages;
      glUniform2fv(slots.bumpLuminance, kPixelShaderStages, p);
      p += 2 * kPixelShaderStages;
      glUniform4fv(slots.fogColour, 1, p);
      glUniform3fv(slots.fogParams, 1, p + 4);
      slots.pixelUniformsSent = u;
    }
  }
  return true;
}

bool Device::UseFixedVertexPrograms() {
  ringAttribsBound_ = false;
  // The fixed arrays feed this draw, not generic attributes.
  for (unsigned i = 0; i < 16; ++i)
    if (enabledAttribs_ & (1u << i)) glDisableVertexAttribArray(i);
  enabledAttribs_ = 0;
  if (!pixelShader_) {
    UnbindProgram();
    return true;
  }
  PixelShaderRecord& pixel = pixelShaders_[pixelShader_];
  if (!UseProgram(nullptr, &pixel, 0, ShaderFogMode(false))) return false;
  // The fixed vertex stage hands coordinates to every texture register of
  // the shader's version, sampled or read as coordinates.
  enabledUnits_ = std::max(enabledUnits_, pixel.program.minor >= 4 ? 6 : 4);
  return true;
}

HRESULT Device::DrawProgrammable(D3DPRIMITIVETYPE type, UINT primitiveCount, const std::uint8_t* base, UINT stride,
                                 UINT first, const void* indices, bool index32, UINT indexCount, UINT span,
                                 bool user) {
  VertexShaderRecord& shader = *ProgrammableShader();
  // Every input the declaration gives must lie inside its stream's vertices.
  struct Source {
    const std::uint8_t* base = nullptr;
    UINT stride = 0;
  } sources[16];
  for (int s = 0; s < 16; ++s) {
    if (s == 0) {
      sources[0] = {base, stride};
      continue;
    }
    const Stream& stream = streams_[s];
    if (!stream.buffer || stream.stride == 0) continue;
    // Indexed draws from buffers start every stream at the base vertex.
    const std::size_t skip = indices && !user ? static_cast<std::size_t>(baseVertex_) * stream.stride : 0;
    if (skip + static_cast<std::size_t>(span) * stream.stride > stream.buffer->bytes_.size()) continue;
    sources[s] = {stream.buffer->bytes_.data() + skip, stream.stride};
  }
  for (const VertexInput& input : shader.inputs.inputs) {
    if (!input.used) continue;
    const Source& source = sources[input.stream];
    if (!source.base || (user && input.stream != 0)) {
      WarnOnce("a vertex shader draw was refused: a stream its declaration reads is not set or holds too few vertices");
      return D3DERR_INVALIDCALL;
    }
    if (static_cast<UINT>(input.offset + DeclarationTypeSize(input.type)) > source.stride) {
      WarnOnce("a vertex shader draw was refused: the stream's stride is shorter than its declaration");
      return D3DERR_INVALIDCALL;
    }
  }
  MakeCurrent();
  Layout layout;  // positions to be transformed; nothing of it is read
  ReclaimStages();
  ApplyState(layout);
  // Fog: the shader's factor, or the table's of the position's depth.
  const int fog = ShaderFogMode(true);
  PixelShaderRecord* pixel = pixelShader_ ? &pixelShaders_[pixelShader_] : nullptr;
  if (!pixel && fog == 4) {
    // GL's linear fog from 1 to 0 makes the coordinate the factor.
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 1.0f);
    glFogf(GL_FOG_END, 0.0f);
    const DWORD c = rs_[D3DRS_FOGCOLOR];
    const float colour[4] = {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                             static_cast<float>(c & 0xFF) / 255.0f, 1.0f};
    glFogfv(GL_FOG_COLOR, colour);
    dirty_ |= kDirtyFog;
  }
  if (!SettleAlphaUse(layout, base, stride, first, span)) return D3D_OK;
  if (!SettleStencilUse()) return D3D_OK;
  if (!DrawsUnseen())
    Touch(static_cast<LONG>(viewport_.X), static_cast<LONG>(viewport_.Y),
          static_cast<LONG>(viewport_.X + viewport_.Width), static_cast<LONG>(viewport_.Y + viewport_.Height));
  const int vertexFog = fog == 0 ? 0 : fog == 4 ? 1 : 2;
  if (!UseProgram(&shader, pixel, vertexFog, fog)) return D3D_OK;
  // The specular colour is added after the fixed stages when it is on.
  if (!pixel) {
    if (rs_[D3DRS_SPECULARENABLE]) glEnable(GL_COLOR_SUM); else glDisable(GL_COLOR_SUM);
  }
  // The fixed arrays are off; the inputs go through generic attributes.
  if (enabledArrays_) {
    for (int u = 0; u < 8; ++u) {
      if (!(enabledArrays_ & (16u << u))) continue;
      glClientActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + u));
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTexture(GL_TEXTURE0);
    clientUnit_ = 0;
    if (enabledArrays_ & 1) glDisableClientState(GL_VERTEX_ARRAY);
    if (enabledArrays_ & 2) glDisableClientState(GL_COLOR_ARRAY);
    if (enabledArrays_ & 4) glDisableClientState(GL_NORMAL_ARRAY);
    if (enabledArrays_ & 8) glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    enabledArrays_ = 0;
    // The fixed path's colour sum follows its own array switch.
    dirty_ |= kDirtyLighting;
  }
  ringBound_ = false;
  // Draws from user memory of stream 0 alone are copied one after another
  // into the ring, so that a run of them through one program points the
  // attributes once (as the fixed path does).
  bool streamZeroOnly = true;
  for (const VertexInput& input : shader.inputs.inputs) streamZeroOnly = streamZeroOnly && (!input.used || input.stream == 0);
  const std::size_t bytes = static_cast<std::size_t>(span) * stride;
  if (user && !indices && streamZeroOnly && bytes <= kRingBytes) {
    if (ring_.size() != kRingBytes) ring_.assign(kRingBytes, 0);
    if (stride != ringStride_ || vertexShader_ != ringFormat_ || ringUsed_ + bytes > ring_.size()) {
      ringUsed_ = 0;
      ringAttribsBound_ = false;
    }
    std::memcpy(ring_.data() + ringUsed_, base, bytes);
    first = static_cast<UINT>(ringUsed_ / stride);
    ringUsed_ += bytes;
    ringStride_ = stride;
    ringFormat_ = vertexShader_;
    sources[0].base = ring_.data();
    if (ringAttribsBound_ && ringProgram_ == boundProgram_) {
      if (!DrawsUnseen())
        glDrawArrays(ShaderDrawMode(type), static_cast<GLint>(first), ShaderDrawVertices(type, primitiveCount));
      return D3D_OK;
    }
    ringAttribsBound_ = true;
    ringProgram_ = boundProgram_;
  } else {
    ringAttribsBound_ = false;
  }
  const ProgramSlots& slots = programSlots_[boundProgram_];
  unsigned wanted = 0;
  for (int r = 0; r < 16; ++r) {
    const GLint location = slots.attributes[r];
    const VertexInput& input = shader.inputs.inputs[static_cast<std::size_t>(r)];
    if (location < 0 || location >= 16 || !input.used) continue;
    const Source& source = sources[input.stream];
    const void* at = source.base + input.offset;
    const auto gs = static_cast<GLsizei>(source.stride);
    const auto loc = static_cast<GLuint>(location);
    switch (input.type) {
      case D3DVSDT_FLOAT1:
      case D3DVSDT_FLOAT2:
      case D3DVSDT_FLOAT3:
      case D3DVSDT_FLOAT4: glVertexAttribPointer(loc, static_cast<GLint>(input.type) + 1, GL_FLOAT, GL_FALSE, gs, at); break;
      case D3DVSDT_D3DCOLOR: glVertexAttribPointer(loc, 4, GL_UNSIGNED_BYTE, GL_TRUE, gs, at); break;
      case D3DVSDT_UBYTE4: glVertexAttribPointer(loc, 4, GL_UNSIGNED_BYTE, GL_FALSE, gs, at); break;
      case D3DVSDT_SHORT2: glVertexAttribPointer(loc, 2, GL_SHORT, GL_FALSE, gs, at); break;
      default: glVertexAttribPointer(loc, 4, GL_SHORT, GL_FALSE, gs, at); break;
    }
    wanted |= 1u << loc;
  }
  for (unsigned i = 0; i < 16; ++i) {
    const unsigned bit = 1u << i;
    if ((wanted & bit) && !(enabledAttribs_ & bit)) glEnableVertexAttribArray(i);
    if (!(wanted & bit) && (enabledAttribs_ & bit)) glDisableVertexAttribArray(i);
  }
  enabledAttribs_ = wanted;
  if (DrawsUnseen()) return D3D_OK;
  if (indices)
    glDrawElements(ShaderDrawMode(type), static_cast<GLsizei>(indexCount), index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   indices);
  else
    glDrawArrays(ShaderDrawMode(type), static_cast<GLint>(first), ShaderDrawVertices(type, primitiveCount));
  return D3D_OK;
}

}  // namespace d3d8
