// Vertex and pixel shaders of the Direct3D 8 device: creation (the token
// streams are read, checked and translated once, so that a stream this
// device cannot run is refused there, never drawn wrongly), constants, and
// the draws that run them as GLSL programs.
#include <algorithm>
#include <cstring>

#include "platform/d3d8/device_impl.h"
#include "platform/d3d8/primitive_modes.h"
#include "platform/d3d8/shader_tokens.h"

namespace d3d8 {
namespace {

// Turns Direct3D 8 shader token streams into GLSL stages and runs draws through them. Creation
// files a record under a handle, and the set and delete calls change which handle is selected and
// mark the state that depends on it as dirty. For a draw, the fog mode and the bound textures pick
// a variant of each stage, which the record caches once it is compiled. Constants live on the
// device, not in the shaders, and a shader's own definitions are laid over a copy when they are
// uploaded. DrawProgrammable ties this together: it checks the inputs, settles the state, points
// generic attributes at vertex memory and issues the draw.
std::uint64_t ShaderPtr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The longest token stream read from a caller's pointer (which carries no
// length): the parser stops at the end token, or at the first word that
// cannot belong to a shader, long before this.
constexpr std::size_t kMaxShaderTokens = 1 << 16;

// Float states are stored as DWORDs holding the float's bits, so the bits are copied and not
// converted: 0x3F800000 gives 1.0, where a cast would give 1065353216.0.
float StateFloat(DWORD v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

}  // namespace

// ---- Creation and constants ----------------------------------------------------------

HRESULT Device::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage) {
  Record("CreateVertexShader", {ShaderPtr(declaration), ShaderPtr(function), usage});
  if (!declaration || !handle) return D3DERR_INVALIDCALL;
  // The record stays local until every check has passed, so a refusal leaves the shader map and
  // the caller's handle untouched.
  VertexShaderRecord record;
  std::string error;
  if (!ParseDeclaration(declaration, kMaxShaderTokens, &record.inputs, &error)) {
    WarnOnce("CreateVertexShader refused: " + error);
    return D3DERR_INVALIDCALL;
  }
  // The tokens are copied, with the length the parser found, so the caller may free its array
  // after the call.
  record.declaration.assign(declaration, declaration + record.inputs.tokenCount);
  // Without a function the record is a declaration alone. The programmable flag is not set for it
  // here, and ProgrammableShader tests that flag.
  if (function) {
    // A pixel shader can parse without an error, which leaves the error text empty; the message
    // below tells the two refusals apart by that.
    if (!ParseShader(function, kMaxShaderTokens, &record.program, &error) || record.program.pixel) {
      WarnOnce("CreateVertexShader refused: " + (error.empty() ? std::string("a pixel shader was given") : error));
      return D3DERR_INVALIDCALL;
    }
    record.function.assign(function, function + record.program.tokenCount);
    record.definitions = ShaderDefinitions(record.program);
    record.programmable = true;
    // Compiled once now, so that what GL cannot take is refused here.
    MakeCurrent();
    const std::string source = VertexStageSource(record.program, record.inputs, VertexStageKey{});
    // Only success matters here. The stage a draw uses is chosen by its fog mode in
    // VertexShaderStage.
    if (programs_.Stage(GL_VERTEX_SHADER, source, &error) == 0) {
      WarnOnce("CreateVertexShader refused: its program did not compile: " + error);
      return D3DERR_INVALIDCALL;
    }
  }
  // Shader handles are odd; vertex formats never are.
  DWORD h = (nextShader_++ << 1) | 1u;
  // The counter is shared with CreatePixelShader, which uses it unshifted. A counter of 3 gives
  // the vertex shader handle 7, and the next pixel shader handle is 4.
  vertexShaders_[h] = std::move(record);
  *handle = h;
  return D3D_OK;
}

// Only odd handles are looked up. An even one is taken as a vertex format and accepted without a
// check.
HRESULT Device::SetVertexShader(DWORD handle) {
  Record("SetVertexShader", {handle});
  if ((handle & 1u) && !vertexShaders_.count(handle)) return D3DERR_INVALIDCALL;
  // The device's vertex stage made its transforms, lights and texture
  // transforms only while no vertex shader ran.
  if (handle != vertexShader_) dirty_ |= kDirtyTransform | kDirtyLighting | kDirtyTextureTransform | kDirtyFog;
  vertexShader_ = handle;
  // A declaration's constants are loaded when its shader is set.
  if (handle & 1u)
    for (const VertexDeclaration::Constants& c : vertexShaders_[handle].inputs.constants) {
      // Each register is four floats, so constants starting at register 10 are written from float
      // 40. This runs even when the same handle is set again, and so overwrites values the
      // application has set in those registers since.
      std::copy(c.values.begin(), c.values.end(), vertexConstants_.begin() + 4 * c.first);
      ++vertexConstantsCount_;
      dirty_ |= kDirtyShaderConstants;
    }
  return D3D_OK;
}

// Vertex formats are never in the map, so passing one here is refused just like an unknown handle.
HRESULT Device::DeleteVertexShader(DWORD handle) {
  Record("DeleteVertexShader", {handle});
  if (!vertexShaders_.erase(handle)) return D3DERR_INVALIDCALL;
  // Deleting the selected shader also deselects it, or the device would keep a handle with no
  // record behind it. The dirty bits match those of a change in SetVertexShader.
  if (vertexShader_ == handle) {
    vertexShader_ = 0;
    dirty_ |= kDirtyTransform | kDirtyLighting | kDirtyTextureTransform | kDirtyFog;
  }
  return D3D_OK;
}

HRESULT Device::SetVertexShaderConstant(DWORD firstRegister, const void* data, DWORD count) {
  Record("SetVertexShaderConstant", {firstRegister, count}, data, data ? count * 16 : 0);
  // The range is tested by subtraction because a sum could wrap: first register 0xFFFFFFFF with a
  // count of 2 would add up to 1 and pass. The middle test keeps the subtraction from going below
  // zero.
  if (!data || firstRegister > static_cast<DWORD>(kVertexShaderConstants) ||
      count > static_cast<DWORD>(kVertexShaderConstants) - firstRegister)
    return D3DERR_INVALIDCALL;
  // A register takes 16 bytes, so two registers from register 4 fill floats 16 to 23.
  std::memcpy(vertexConstants_.data() + 4 * firstRegister, data, count * 16);
  ++vertexConstantsCount_;
  dirty_ |= kDirtyShaderConstants;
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
  record.definitions = ShaderDefinitions(record.program);
  // One bit for each texture stage the shader reads; ApplyPixelShaderStages binds only those
  // stages.
  record.stagesRead = PixelShaderStagesRead(record.program);
  MakeCurrent();
  const std::string source = PixelStageSource(record.program, PixelStageKey{});
  if (programs_.Stage(GL_FRAGMENT_SHADER, source, &error) == 0) {
    WarnOnce("CreatePixelShader refused: its program did not compile: " + error);
    return D3DERR_INVALIDCALL;
  }
  // Pixel shaders have a map of their own, so their handles may be odd or even. Zero must not be
  // handed out, as SetPixelShader takes it to mean no shader.
  DWORD h = nextShader_++;
  pixelShaders_[h] = std::move(record);
  *handle = h;
  return D3D_OK;
}

HRESULT Device::SetPixelShader(DWORD handle) {
  Record("SetPixelShader", {handle});
  // Zero passes without a lookup and deselects the pixel shader.
  if (handle && !pixelShaders_.count(handle)) return D3DERR_INVALIDCALL;
  if (handle != pixelShader_) dirty_ |= kDirtyStages | kDirtyFog;
  pixelShader_ = handle;
  return D3D_OK;
}

HRESULT Device::DeletePixelShader(DWORD handle) {
  Record("DeletePixelShader", {handle});
  if (!pixelShaders_.erase(handle)) return D3DERR_INVALIDCALL;
  // As with vertex shaders, a deleted selection falls back to none, and stages and fog are set up
  // again.
  if (pixelShader_ == handle) {
    pixelShader_ = 0;
    dirty_ |= kDirtyStages | kDirtyFog;
  }
  return D3D_OK;
}

HRESULT Device::SetPixelShaderConstant(DWORD firstRegister, const void* data, DWORD count) {
  Record("SetPixelShaderConstant", {firstRegister, count}, data, data ? count * 16 : 0);
  if (!data || firstRegister > static_cast<DWORD>(kPixelShaderConstants) ||
      count > static_cast<DWORD>(kPixelShaderConstants) - firstRegister)
    return D3DERR_INVALIDCALL;
  // Values are kept as given, even outside -1..1; the clamp comes at upload, in
  // SendPixelShaderValues.
  std::memcpy(pixelConstants_.data() + 4 * firstRegister, data, count * 16);
  dirty_ |= kDirtyShaderConstants;
  return D3D_OK;
}

// ---- Drawing ---------------------------------------------------------------------------

VertexShaderRecord* Device::ProgrammableShader() {
  // Returns null for a vertex format, for a handle without a record and for a shader created from
  // a declaration alone.
  if (!(vertexShader_ & 1u)) return nullptr;
  auto found = vertexShaders_.find(vertexShader_);
  return found != vertexShaders_.end() && found->second.programmable ? &found->second : nullptr;
}

PixelShaderRecord* Device::CurrentPixelShader() {
  if (!pixelShader_) return nullptr;
  auto found = pixelShaders_.find(pixelShader_);
  return found != pixelShaders_.end() ? &found->second : nullptr;
}

// Gives the fog number used in the stage keys, 0 meaning none. A table mode wins over everything
// else: with a linear table the result is 3 even under a vertex shader, while with no table a
// vertex shader gives 4 whatever the vertex fog mode says.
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

// Fills pixelShaderKey_, which PixelShaderStage copies, so this has to run before a variant is
// looked up for new bindings.
void Device::ApplyPixelShaderStages(const PixelShaderRecord& shader) {
  pixelShaderKey_ = PixelStageKey{};
  // All eight entries are cleared, not just those a pixel shader can read, so nothing remains from
  // an earlier setup.
  for (int n = 0; n < 8; ++n) stageTextures_[n] = StageTexture::kNone;
  for (int n = 0; n < kPixelShaderStages; ++n) {
    if (!(shader.stagesRead & (1u << n))) continue;
    const StageTexture texture = BindStageTexture(n);
    if (texture == StageTexture::kNone) {
      // A stage without a texture reads opaque white, as the device's own stages do.
      glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + n));
      glBindTexture(GL_TEXTURE_2D, white_);
    }
    stageTextures_[n] = texture;
    pixelShaderKey_.cube[static_cast<std::size_t>(n)] = texture == StageTexture::kCube;
    const DWORD flags = tss_[n][D3DTSS_TEXTURETRANSFORMFLAGS];
    if (flags & D3DTTFF_PROJECTED) {  // divided by the last of the counted coordinates
      const DWORD count = flags & 0xFFu;
      // The result is a zero-based coordinate index: a count of 3 divides by coordinate 2 and a
      // count of 4 by coordinate 3. Counts below 3 also use coordinate 3.
      pixelShaderKey_.projectedBy[static_cast<std::size_t>(n)] = count >= 3 ? static_cast<int>(count) - 1 : 3;
    }
  }
  // The loop can leave another unit active, so unit 0 is selected again for the code that follows.
  glActiveTexture(GL_TEXTURE0);
  // The device's vertex stage hands coordinates to every texture register
  // of the shader's version, sampled or read as coordinates.
  enabledUnits_ = shader.program.minor >= 4 ? 6 : 4;
}

GLuint Device::VertexShaderStage(VertexShaderRecord& shader, int fog) {
  // The stage's text is made once for each fog it is drawn with.
  auto found = shader.stages.find(fog);
  if (found == shader.stages.end()) {
    VertexStageKey key;
    key.fog = fog;
    std::string error;
    const GLuint stage = programs_.Stage(GL_VERTEX_SHADER, VertexStageSource(shader.program, shader.inputs, key),
                                         &error);
    if (!stage) WarnOnce("a vertex shader's program did not compile; its draws are left out: " + error);
    // A failed stage is stored as 0 too, so a shader that does not compile is tried once for each
    // fog and not again at every draw. PixelShaderStage does the same with its packed key.
    found = shader.stages.emplace(fog, stage).first;
  }
  return found->second;
}

GLuint Device::PixelShaderStage(PixelShaderRecord& shader, int fog) {
  PixelStageKey key = pixelShaderKey_;
  // The fog goes into the copy only; pixelShaderKey_ keeps describing just the texture stages.
  key.fog = fog;
  // The key packed: a bit a stage for cube maps, two for the projection, the fog.
  std::uint32_t packed = static_cast<std::uint32_t>(key.fog);
  // Fog takes bits 0 to 2, cube flags start at bit 3 and projections at bit 9, which leaves room
  // for six stages before the fields overlap. Fog 3, a cube map on stage 1 and projection by 2 on
  // stage 0 pack to 3 + 16 + 1024 = 1043.
  for (int n = 0; n < kPixelShaderStages; ++n)
    packed |= (key.cube[static_cast<std::size_t>(n)] ? 1u : 0u) << (3 + n) |
              static_cast<std::uint32_t>(key.projectedBy[static_cast<std::size_t>(n)] & 3) << (9 + 2 * n);
  auto found = shader.stages.find(packed);
  if (found == shader.stages.end()) {
    std::string error;
    const GLuint stage = programs_.Stage(GL_FRAGMENT_SHADER, PixelStageSource(shader.program, key), &error);
    if (!stage) WarnOnce("a pixel shader's program did not compile; its draws are left out: " + error);
    found = shader.stages.emplace(packed, stage).first;
  }
  return found->second;
}

// GL gives -1 for a name the linked program does not use, and the senders and the attribute loop
// skip such slots.
void Device::FindShaderSlots(GLuint program, ShaderSlots* slots) {
  slots->vertexConstants = glGetUniformLocation(program, "c");
  slots->pixelOffset = glGetUniformLocation(program, "pixelOffset");
  slots->pixelConstants = glGetUniformLocation(program, "pc");
  slots->bumpMatrix = glGetUniformLocation(program, "bumpMatrix");
  slots->bumpLuminance = glGetUniformLocation(program, "bumpLuminance");
  slots->fogColour = glGetUniformLocation(program, "fogColour");
  slots->fogParams = glGetUniformLocation(program, "fogParams");
  for (int n = 0; n < kPixelShaderStages; ++n) {
    const GLint sampler = glGetUniformLocation(program, ("s" + std::to_string(n)).c_str());
    // Sampler n reads unit n for good, so this is set once here. glUniform1i writes to the program
    // in use, so the given program must be current when this is called.
    if (sampler >= 0) glUniform1i(sampler, n);
  }
  for (int r = 0; r < 16; ++r) slots->attributes[r] = glGetAttribLocation(program, ("iv" + std::to_string(r)).c_str());
}

void Device::SendVertexShaderConstants(const VertexShaderRecord& shader, const ShaderSlots& slots) {
  if (slots.vertexConstants < 0) return;
  if (shader.definitions.empty()) {
    glUniform4fv(slots.vertexConstants, kVertexShaderConstants, vertexConstants_.data());
    return;
  }
  // The shader's own definitions win over the device's constants, but only in this copy, so the
  // next shader still sees what the application set.
  std::array<float, 4 * kVertexShaderConstants> constants = vertexConstants_;
  for (const auto& [reg, value] : shader.definitions) std::copy(value.begin(), value.end(), constants.begin() + 4 * reg);
  glUniform4fv(slots.vertexConstants, kVertexShaderConstants, constants.data());
}

void Device::SendPixelShaderValues(const PixelShaderRecord& shader, const ShaderSlots& slots) {
  // Pixel shader constants hold -1..1.
  std::array<float, 4 * kPixelShaderConstants> constants = pixelConstants_;
  for (const auto& [reg, value] : shader.definitions) std::copy(value.begin(), value.end(), constants.begin() + 4 * reg);
  // The clamp comes after the definitions are laid in, so they are held to the range as well: a
  // defined 2.0 is sent as 1.0.
  for (float& v : constants) v = std::clamp(v, -1.0f, 1.0f);
  if (slots.pixelConstants >= 0) glUniform4fv(slots.pixelConstants, kPixelShaderConstants, constants.data());
  float bump[4 * kPixelShaderStages], luminance[2 * kPixelShaderStages];
  for (int n = 0; n < kPixelShaderStages; ++n) {
    // The four matrix states have consecutive numbers, so k walks through 00, 01, 10 and 11,
    // giving one vec4 for each stage.
    for (int k = 0; k < 4; ++k) bump[4 * n + k] = StateFloat(tss_[n][D3DTSS_BUMPENVMAT00 + static_cast<DWORD>(k)]);
    luminance[2 * n] = StateFloat(tss_[n][D3DTSS_BUMPENVLSCALE]);
    luminance[2 * n + 1] = StateFloat(tss_[n][D3DTSS_BUMPENVLOFFSET]);
  }
  if (slots.bumpMatrix >= 0) glUniform4fv(slots.bumpMatrix, kPixelShaderStages, bump);
  if (slots.bumpLuminance >= 0) glUniform2fv(slots.bumpLuminance, kPixelShaderStages, luminance);
  // The colour is packed as alpha, red, green, blue from the top byte. 0x00804020 is sent as about
  // 0.50, 0.25, 0.13; its alpha is dropped and 1 is sent instead.
  const DWORD c = rs_[D3DRS_FOGCOLOR];
  if (slots.fogColour >= 0)
    glUniform4f(slots.fogColour, static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                static_cast<float>((c >> 8) & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f, 1.0f);
  if (slots.fogParams >= 0)
    glUniform3f(slots.fogParams, StateFloat(rs_[D3DRS_FOGSTART]), StateFloat(rs_[D3DRS_FOGEND]),
                StateFloat(rs_[D3DRS_FOGDENSITY]));
}

// The caller must have made sure that ProgrammableShader is not null, as it is dereferenced at
// once. Inputs are checked before the device's state, so a bad draw is refused even on a lost
// device. The span is the number of vertices that must be present in each stream.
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
    // A stream that is not set, or is too short, keeps a null base. That refuses the draw only if
    // an input in use reads it.
    if (!stream.buffer || stream.stride == 0) continue;
    // Indexed draws from buffers start every stream at the base vertex.
    const std::size_t skip = indices && !user ? static_cast<std::size_t>(baseVertex_) * stream.stride : 0;
    // With base vertex 10, stride 16 and a span of 100, the buffer must hold 160 + 1600 = 1760
    // bytes.
    if (skip + static_cast<std::size_t>(span) * stream.stride > stream.buffer->bytes_.size()) continue;
    sources[s] = {stream.buffer->bytes_.data() + skip, stream.stride};
  }
  for (const VertexInput& input : shader.inputs.inputs) {
    if (!input.used) continue;
    const Source& source = sources[input.stream];
    // Draws from user memory supply stream 0 alone, so an input from another stream is refused
    // even when a buffer is set there.
    if (!source.base || (user && input.stream != 0)) {
      WarnOnce("a vertex shader draw was refused: a stream its declaration reads is not set or holds too few vertices");
      return D3DERR_INVALIDCALL;
    }
    // An input running past the stride would read into the next vertex, and past the end of the
    // data at the last one. Three floats at offset 12 end at 24, so they need a stride of at least
    // 24.
    if (static_cast<UINT>(input.offset + DeclarationTypeSize(input.type)) > source.stride) {
      WarnOnce("a vertex shader draw was refused: the stream's stride is shorter than its declaration");
      return D3DERR_INVALIDCALL;
    }
  }
  if (cooperative_ != D3D_OK) return D3D_OK;  // a lost device draws nothing
  MakeCurrent();
  const Layout layout;  // positions to be transformed; nothing else of it is read
  if (!ApplyState(layout)) return D3D_OK;  // warned: the state has no program
  if (!SettleAlphaUse(layout, base, stride, first, span)) return D3D_OK;
  if (!SettleStencilUse()) return D3D_OK;
  // The shader decides where vertices land, so the whole viewport is reported as touched.
  if (!DrawsUnseen())
    Touch(static_cast<LONG>(viewport_.X), static_cast<LONG>(viewport_.Y),
          static_cast<LONG>(viewport_.X + viewport_.Width), static_cast<LONG>(viewport_.Y + viewport_.Height));
  // The device's arrays are off; the inputs go through generic attributes.
  if (enabledArrays_) {
    // Bits 0 to 3 of enabledArrays_ stand for position, colour, normal and secondary colour, and
    // bit 4 + u for the coordinates of unit u. A value of 49 means positions and the coordinates
    // of units 0 and 1. Coordinate arrays belong to the selected client unit, so each unit is
    // selected before its array is disabled.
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
  }
  ringBound_ = false;
  // Draws from user memory of stream 0 alone are copied one after another
  // into the ring, so that a run of them through one program points the
  // attributes once (as the device's own stages do).
  bool streamZeroOnly = true;
  for (const VertexInput& input : shader.inputs.inputs)
    streamZeroOnly = streamZeroOnly && (!input.used || input.stream == 0);
  const std::size_t bytes = static_cast<std::size_t>(span) * stride;
  if (user && !indices && streamZeroOnly && bytes <= kRingBytes) {
    // From here first counts vertices from the start of the ring, so the attribute pointers can
    // stay at the ring's beginning while successive draws move along it.
    first = AppendToRing(base, bytes, stride, ringAttribsBound_);
    sources[0].base = ring_.data();
    // Attribute locations belong to a program, so the pointers from the last ring draw are reused
    // only while the same program is in use.
    if (ringAttribsBound_ && ringProgram_ == usedProgram_) {
      if (!DrawsUnseen())
        glDrawArrays(PrimitiveMode(type), static_cast<GLint>(first), static_cast<GLsizei>(PrimitiveVertexCount(type, primitiveCount)));
      return D3D_OK;
    }
    ringAttribsBound_ = true;
    ringProgram_ = usedProgram_;
  } else {
    // The pointers set below lead outside the ring, so the next ring draw has to set them again.
    ringAttribsBound_ = false;
  }
  const ShaderSlots& slots = usedRecord_->shader;
  unsigned wanted = 0;
  for (int r = 0; r < 16; ++r) {
    const GLint location = slots.attributes[r];
    const VertexInput& input = shader.inputs.inputs[static_cast<std::size_t>(r)];
    // A location of -1 means the program does not read this register, and one of 16 or more would
    // not fit the mask built below.
    if (location < 0 || location >= 16 || !input.used) continue;
    const Source& source = sources[input.stream];
    // This is an address in ordinary memory, not an offset in a GL buffer, so GL reads the
    // vertices during the draw call and the memory must stay valid until then.
    const void* at = source.base + input.offset;
    const auto gs = static_cast<GLsizei>(source.stride);
    const auto loc = static_cast<GLuint>(location);
    switch (input.type) {
      case D3DVSDT_FLOAT1:
      case D3DVSDT_FLOAT2:
      case D3DVSDT_FLOAT3:
      case D3DVSDT_FLOAT4:
        // The float types are numbered from 0, so the type plus one is the number of components:
        // D3DVSDT_FLOAT3 is 2 and gives 3.
        glVertexAttribPointer(loc, static_cast<GLint>(input.type) + 1, GL_FLOAT, GL_FALSE, gs, at);
        break;
      // The bytes are scaled to 0..1, so 255 arrives as 1.0, and they come in memory order, blue
      // first.
      case D3DVSDT_D3DCOLOR: glVertexAttribPointer(loc, 4, GL_UNSIGNED_BYTE, GL_TRUE, gs, at); break;
      // These bytes are not scaled: 255 arrives as 255.0.
      case D3DVSDT_UBYTE4: glVertexAttribPointer(loc, 4, GL_UNSIGNED_BYTE, GL_FALSE, gs, at); break;
      case D3DVSDT_SHORT2: glVertexAttribPointer(loc, 2, GL_SHORT, GL_FALSE, gs, at); break;
      default: glVertexAttribPointer(loc, 4, GL_SHORT, GL_FALSE, gs, at); break;
    }
    wanted |= 1u << loc;
  }
  // Only the differences from the last draw reach GL. With attributes 0 and 1 enabled and 0 and 2
  // wanted, 2 is enabled and 1 disabled.
  for (unsigned i = 0; i < 16; ++i) {
    const unsigned bit = 1u << i;
    if ((wanted & bit) && !(enabledAttribs_ & bit)) glEnableVertexAttribArray(i);
    if (!(wanted & bit) && (enabledAttribs_ & bit)) glDisableVertexAttribArray(i);
  }
  enabledAttribs_ = wanted;
  // An unseen draw leaves only after the attributes are set, because ringAttribsBound_ and
  // enabledAttribs_ already describe them and the next draw relies on both.
  if (DrawsUnseen()) return D3D_OK;
  if (indices)
    glDrawElements(PrimitiveMode(type), static_cast<GLsizei>(indexCount),
                   index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indices);
  else
    glDrawArrays(PrimitiveMode(type), static_cast<GLint>(first), static_cast<GLsizei>(PrimitiveVertexCount(type, primitiveCount)));
  return D3D_OK;
}

}  // namespace d3d8
