/*
 * Turns Direct3D 8 shader tokens into GLSL 1.20 source. ParseShader checks a token stream against
 * the rules of its version and produces a list of instructions; ParseDeclaration does the same for
 * the vertex layout. VertexStageSource and PixelStageSource then walk that list and append one or
 * more GLSL lines per instruction, relying on the parser's checks rather than repeating them. What
 * depends on render state, such as fog, projection and cube maps, comes in through the key, so one
 * parsed shader can yield several sources. Constants set by def are not written into the GLSL;
 * ShaderDefinitions lists them for the caller.
 */
#include "platform/d3d8/shader_translator.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/d3d8/shader_tokens.h"

namespace d3d8 {
namespace {

// Which versions an instruction belongs to, and its operands.
struct OpcodeInfo {
  DWORD opcode;
  const char* name;
  bool vertex;     // in vertex shader 1.1
  // ParseShader reads a negative value as absent from pixel shaders, which the rows write as -1; 0
  // means available from version 1.0 on.
  int pixelFrom;   // first pixel shader minor version (1.x) with it; 0 none
  int pixelTo;     // last pixel shader minor version with it
  // Says that a destination token follows the opcode. texkill counts as having one, since its
  // register arrives in that form although it is tested and not written.
  bool dest;
  int sources;     // for pixel shaders 1.4 where it differs: see Sources()
};

// An opcode without a row is rejected as unknown. The row for def gives 0 sources because its four
// values are raw floats, which ParseShader reads separately.
constexpr OpcodeInfo kOpcodes[] = {
    {D3DSIO_NOP, "nop", true, 0, 4, false, 0},
    {D3DSIO_MOV, "mov", true, 0, 4, true, 1},
    {D3DSIO_ADD, "add", true, 0, 4, true, 2},
    {D3DSIO_SUB, "sub", true, 0, 4, true, 2},
    {D3DSIO_MAD, "mad", true, 0, 4, true, 3},
    {D3DSIO_MUL, "mul", true, 0, 4, true, 2},
    {D3DSIO_RCP, "rcp", true, -1, -1, true, 1},
    {D3DSIO_RSQ, "rsq", true, -1, -1, true, 1},
    {D3DSIO_DP3, "dp3", true, 0, 4, true, 2},
    {D3DSIO_DP4, "dp4", true, 2, 4, true, 2},
    {D3DSIO_MIN, "min", true, -1, -1, true, 2},
    {D3DSIO_MAX, "max", true, -1, -1, true, 2},
    {D3DSIO_SLT, "slt", true, -1, -1, true, 2},
    {D3DSIO_SGE, "sge", true, -1, -1, true, 2},
    {D3DSIO_EXP, "exp", true, -1, -1, true, 1},
    {D3DSIO_LOG, "log", true, -1, -1, true, 1},
    {D3DSIO_LIT, "lit", true, -1, -1, true, 1},
    {D3DSIO_DST, "dst", true, -1, -1, true, 2},
    {D3DSIO_LRP, "lrp", false, 0, 4, true, 3},
    {D3DSIO_FRC, "frc", true, -1, -1, true, 1},
    {D3DSIO_M4x4, "m4x4", true, -1, -1, true, 2},
    {D3DSIO_M4x3, "m4x3", true, -1, -1, true, 2},
    {D3DSIO_M3x4, "m3x4", true, -1, -1, true, 2},
    {D3DSIO_M3x3, "m3x3", true, -1, -1, true, 2},
    {D3DSIO_M3x2, "m3x2", true, -1, -1, true, 2},
    {D3DSIO_EXPP, "expp", true, -1, -1, true, 1},
    {D3DSIO_LOGP, "logp", true, -1, -1, true, 1},
    {D3DSIO_TEXCOORD, "texcoord", false, 0, 4, true, 0},
    {D3DSIO_TEXKILL, "texkill", false, 0, 4, true, 0},
    {D3DSIO_TEX, "tex", false, 0, 4, true, 0},
    {D3DSIO_TEXBEM, "texbem", false, 0, 3, true, 1},
    {D3DSIO_TEXBEML, "texbeml", false, 0, 3, true, 1},
    {D3DSIO_TEXREG2AR, "texreg2ar", false, 0, 3, true, 1},
    {D3DSIO_TEXREG2GB, "texreg2gb", false, 0, 3, true, 1},
    {D3DSIO_TEXM3x2PAD, "texm3x2pad", false, 0, 3, true, 1},
    {D3DSIO_TEXM3x2TEX, "texm3x2tex", false, 0, 3, true, 1},
    {D3DSIO_TEXM3x3PAD, "texm3x3pad", false, 0, 3, true, 1},
    {D3DSIO_TEXM3x3TEX, "texm3x3tex", false, 0, 3, true, 1},
    {D3DSIO_TEXM3x3SPEC, "texm3x3spec", false, 0, 3, true, 2},
    {D3DSIO_TEXM3x3VSPEC, "texm3x3vspec", false, 0, 3, true, 1},
    {D3DSIO_CND, "cnd", false, 0, 4, true, 3},
    {D3DSIO_TEXREG2RGB, "texreg2rgb", false, 2, 3, true, 1},
    {D3DSIO_TEXDP3TEX, "texdp3tex", false, 2, 3, true, 1},
    {D3DSIO_TEXM3x2DEPTH, "texm3x2depth", false, 3, 3, true, 1},
    {D3DSIO_TEXDP3, "texdp3", false, 2, 3, true, 1},
    {D3DSIO_TEXM3x3, "texm3x3", false, 2, 3, true, 1},
    {D3DSIO_TEXDEPTH, "texdepth", false, 4, 4, true, 0},
    {D3DSIO_CMP, "cmp", false, 2, 4, true, 3},
    {D3DSIO_BEM, "bem", false, 4, 4, true, 2},
    {D3DSIO_PHASE, "phase", false, 4, 4, false, 0},
    {D3DSIO_DEF, "def", true, 0, 4, true, 0},
};

const OpcodeInfo* FindOpcode(DWORD opcode) {
  for (const OpcodeInfo& info : kOpcodes)
    if (info.opcode == opcode) return &info;
  return nullptr;
}

// The first test covers the unbroken run of opcodes 64 to 77; the later texture opcodes are mixed
// with arithmetic ones such as cnd and cmp and must be listed one by one.
bool IsTextureOp(DWORD op) {
  return (op >= D3DSIO_TEXCOORD && op <= D3DSIO_TEXM3x3VSPEC) || op == D3DSIO_TEXREG2RGB ||
         op == D3DSIO_TEXDP3TEX || op == D3DSIO_TEXM3x2DEPTH || op == D3DSIO_TEXDP3 || op == D3DSIO_TEXM3x3 ||
         op == D3DSIO_TEXDEPTH;
}

// Sources of an instruction in this version (tex and texcoord take one in 1.4).
int Sources(const OpcodeInfo& info, bool pixel, int minor) {
  if (pixel && minor >= 4 && (info.opcode == D3DSIO_TEX || info.opcode == D3DSIO_TEXCOORD)) return 1;
  return info.sources;
}

// A cursor that cannot pass the given token count. At() tells how many tokens have been consumed,
// which becomes the tokenCount of a parsed result.
class Reader {
 public:
  Reader(const DWORD* tokens, std::size_t max) : tokens_(tokens), max_(max) {}
  bool Next(DWORD* out) {
    if (at_ >= max_) return false;
    *out = tokens_[at_++];
    return true;
  }
  bool Skip(std::size_t n) {
    // Compares with what is left instead of adding to at_, so a large count cannot overflow. at_
    // never exceeds max_, so the subtraction cannot wrap.
    if (n > max_ - at_) return false;
    at_ += n;
    return true;
  }
  std::size_t At() const { return at_; }

 private:
  const DWORD* tokens_;
  std::size_t max_;
  std::size_t at_ = 0;
};

// The attribute makes the compiler check the arguments against the format string. Results longer
// than 255 characters are cut.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Register files by version: the highest number + 1 of each type, as source
// and as destination; 0 where the type is not allowed.
struct RegisterLimits {
  // Indexed by register type, 0 to 6. The type field has three bits and can also hold 7, so it
  // must be checked before it is used as an index.
  DWORD source[7] = {};
  DWORD dest[7] = {};
};

// An entry left at 0 forbids the type, because no register number is below 0. That is how vertex
// outputs become unreadable and constants unwritable.
RegisterLimits LimitsFor(bool pixel, int minor) {
  RegisterLimits l;
  if (!pixel) {
    l.source[D3DSPR_TEMP] = 12;
    l.source[D3DSPR_INPUT] = 16;
    l.source[D3DSPR_CONST] = kVertexShaderConstants;
    l.dest[D3DSPR_TEMP] = 12;
    // Types D3DSPR_ADDR and D3DSPR_TEXTURE share the value 3: the same slot means a0 for vertex
    // shaders and t# for pixel shaders.
    l.dest[D3DSPR_ADDR] = 1;
    l.dest[D3DSPR_RASTOUT] = 3;
    l.dest[D3DSPR_ATTROUT] = 2;
    l.dest[D3DSPR_TEXCRDOUT] = 8;
    return l;
  }
  const bool v14 = minor >= 4;
  l.source[D3DSPR_TEMP] = l.dest[D3DSPR_TEMP] = v14 ? 6 : 2;
  l.source[D3DSPR_INPUT] = 2;
  l.source[D3DSPR_CONST] = kPixelShaderConstants;
  l.source[D3DSPR_TEXTURE] = v14 ? 6 : 4;
  // In version 1.4 the t registers are read-only coordinates, while earlier versions write sampled
  // colours into them.
  l.dest[D3DSPR_TEXTURE] = v14 ? 0 : 4;
  return l;
}

// Splits a destination token into its fields and rejects whatever the version does not allow. On
// failure p may be partly filled and why holds the reason.
bool ReadDest(DWORD token, const RegisterLimits& limits, bool pixel, int minor, ShaderParam* p, std::string* why) {
  if (!(token & D3DSP_PARAM_BIT)) {
    *why = "a parameter token was expected";
    return false;
  }
  p->type = (token & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT;
  p->number = token & D3DSP_REGNUM_MASK;
  p->mask = (token & D3DSP_WRITEMASK_ALL) >> 16;
  const DWORD modifier = (token & D3DSP_DSTMOD_MASK) >> D3DSP_DSTMOD_SHIFT;
  const DWORD shift = (token & D3DSP_DSTSHIFT_MASK) >> D3DSP_DSTSHIFT_SHIFT;
  // Bits 11 to 15 lie between the register number and the write mask and have no meaning in a
  // destination.
  if (token & 0x0000F800u) {
    *why = "the destination has unknown bits set";
    return false;
  }
  if (p->mask == 0) {
    *why = "the destination writes no component";
    return false;
  }
  // Only the lowest modifier bit, saturate, is understood; any other bit is refused.
  if (modifier & ~1u) {
    *why = "unknown result modifier";
    return false;
  }
  p->saturate = modifier == 1;
  // The shift is a signed four-bit number: 1 stays 1 (times two), while 15 becomes -1 (half) and
  // 14 becomes -2 (a quarter).
  p->shift = shift < 8 ? static_cast<int>(shift) : static_cast<int>(shift) - 16;
  if (!pixel && (p->saturate || p->shift != 0)) {
    *why = "vertex shaders take no result modifiers";
    return false;
  }
  // Versions up to 1.3 allow factors from a half to four, and 1.4 from an eighth to eight.
  if (pixel && (p->shift > (minor >= 4 ? 3 : 2) || p->shift < (minor >= 4 ? -3 : -1))) {
    *why = "a result shift this version lacks";
    return false;
  }
  // The type test comes first so that the array is not indexed with 7.
  if (p->type > 6 || p->number >= limits.dest[p->type]) {
    *why = Format("destination register (type %u, number %u) is outside this version's files", p->type, p->number);
    return false;
  }
  if (!pixel && p->type == D3DSPR_ADDR && p->mask != 1) {
    *why = "only a0.x may be written";
    return false;
  }
  if (!pixel && (p->type == D3DSPR_RASTOUT && p->number != 0) && p->mask != 1) {
    *why = "oFog and oPts take the x component only";
    return false;
  }
  return true;
}

// The counterpart of ReadDest for operands. For a relative constant only the base number is
// checked here, since a0 is not known before the shader runs; the generated cr function checks the
// sum.
bool ReadSource(DWORD token, const RegisterLimits& limits, bool pixel, int minor, ShaderParam* p,
                std::string* why) {
  if (!(token & D3DSP_PARAM_BIT)) {
    *why = "a parameter token was expected";
    return false;
  }
  p->type = (token & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT;
  p->number = token & D3DSP_REGNUM_MASK;
  p->swizzle = (token & D3DSP_SWIZZLE_MASK) >> D3DSP_SWIZZLE_SHIFT;
  p->modifier = (token & D3DSP_SRCMOD_MASK) >> D3DSP_SRCMOD_SHIFT;
  p->relative = (token & D3DVS_ADDRMODE_RELATIVE) != 0;
  // The mask leaves out bit 13, which marks relative addressing and is read just above.
  if (token & 0x0000D800u) {
    *why = "the source has unknown bits set";
    return false;
  }
  if (p->type > 6 || p->number >= limits.source[p->type]) {
    *why = Format("source register (type %u, number %u) is outside this version's files", p->type, p->number);
    return false;
  }
  if (p->relative && (pixel || p->type != D3DSPR_CONST)) {
    *why = "only vertex shader constants may be indexed by a0.x";
    return false;
  }
  if (!pixel) {
    if (p->modifier != D3DSPSM_NONE && p->modifier != D3DSPSM_NEG) {
      *why = "vertex shaders negate their sources only";
      return false;
    }
  } else if (p->modifier > D3DSPSM_DW || (minor < 4 && p->modifier >= D3DSPSM_X2)) {
    *why = "a source modifier this version lacks";
    return false;
  }
  return true;
}

}  // namespace

// Reads the version, then one instruction at a time up to the end token, reading at most maxTokens
// tokens. On failure it returns false with a message in error, if that is not null, and out may
// hold the part already parsed, so it should not be used then.
bool ParseShader(const DWORD* tokens, std::size_t maxTokens, ParsedShader* out, std::string* error) {
  *out = ParsedShader{};
  std::string why;
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  if (tokens == nullptr || maxTokens == 0) return fail("no shader tokens");
  Reader reader(tokens, maxTokens);
  DWORD version = 0;
  // Cannot fail, as a count of zero was refused above.
  reader.Next(&version);
  // The upper half tells the kind and the lower half the version: 0xFFFE0101 is vertex shader 1.1,
  // 0xFFFF0104 pixel shader 1.4.
  const DWORD kind = version & 0xFFFF0000u;
  out->major = static_cast<int>((version >> 8) & 0xFF);
  out->minor = static_cast<int>(version & 0xFF);
  if (kind == 0xFFFE0000u) {
    if (out->major != 1 || out->minor > 1)
      return fail(Format("vertex shader version %d.%d is not run here (1.0 and 1.1 are)", out->major, out->minor));
  } else if (kind == 0xFFFF0000u) {
    out->pixel = true;
    if (out->major != 1 || out->minor > 4)
      return fail(Format("pixel shader version %d.%d is not run here (1.0 to 1.4 are)", out->major, out->minor));
  } else {
    return fail(Format("the first token (0x%08X) is no shader version", static_cast<unsigned>(version)));
  }
  const bool pixel = out->pixel;
  const int minor = out->minor;
  const RegisterLimits limits = LimitsFor(pixel, minor);
  bool phaseSeen = false;
  // index serves the error messages and counts instructions, not tokens.
  for (int index = 0;; ++index) {
    DWORD token = 0;
    if (!reader.Next(&token)) return fail("the shader has no end token");
    // The whole token is compared, so an end opcode with further bits set does not end the shader.
    if (token == D3DSIO_END) break;
    const DWORD opcode = token & D3DSI_OPCODE_MASK;
    if (opcode == D3DSIO_COMMENT) {
      if (token & 0x80000000u) return fail(Format("instruction %d: a parameter token where an instruction belongs", index));
      // The size field counts the words after this token: 0x0003FFFE skips three. The words are
      // not looked at, so they may hold any value.
      if (!reader.Skip((token & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT))
        return fail("a comment runs past the end of the shader");
      // Cancels the loop's increment, so that comments do not shift the instruction numbers in
      // messages.
      --index;
      continue;
    }
    auto bad = [&](const std::string& text) {
      return fail(Format("instruction %d (opcode %u): ", index, static_cast<unsigned>(opcode)) + text);
    };
    if (token & 0x80000000u) return bad("a parameter token where an instruction belongs");
    const OpcodeInfo* info = FindOpcode(opcode);
    // Finding a row is not enough: the instruction must also belong to this kind and version. The
    // message below tells the two cases apart.
    const bool known = info != nullptr && (pixel ? (info->pixelFrom >= 0 && minor >= info->pixelFrom &&
                                                     minor <= info->pixelTo)
                                                  : info->vertex);
    if (!known) return bad(info ? std::string(info->name) + " is not part of this shader version" : "unknown instruction");
    ShaderInstruction ins;
    ins.opcode = opcode;
    ins.coissue = (token & D3DSI_COISSUE) != 0;
    // Covers bits 16 to 29. Bit 30 is the co-issue flag just read, and bit 31 was ruled out
    // earlier.
    if (token & 0x3FFF0000u) return bad("unknown instruction control bits");
    if (ins.coissue && (!pixel || minor >= 4 || IsTextureOp(opcode) || opcode == D3DSIO_DEF || opcode == D3DSIO_NOP))
      return bad("only pixel shader 1.1-1.3 arithmetic may be co-issued");
    // Handled apart from the rest because a constant is not a writable register in the limits.
    // ReadDest would refuse it, so the number is checked against the readable constants instead.
    if (opcode == D3DSIO_DEF) {
      DWORD d = 0;
      if (!reader.Next(&d)) return bad("the shader ends inside the instruction");
      ins.hasDest = true;
      ins.dest.type = (d & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT;
      ins.dest.number = d & D3DSP_REGNUM_MASK;
      if (!(d & D3DSP_PARAM_BIT) || ins.dest.type != D3DSPR_CONST || ins.dest.number >= limits.source[D3DSPR_CONST])
        return bad("def names no constant register of this version");
      for (float& v : ins.values) {
        DWORD bits = 0;
        if (!reader.Next(&bits)) return bad("the shader ends inside the instruction");
        // The token carries the float's bit pattern. Copying the bytes keeps the exact value,
        // where a cast would convert the integer.
        std::memcpy(&v, &bits, 4);
      }
      out->instructions.push_back(ins);
      continue;
    }
    if (opcode == D3DSIO_PHASE) {
      // Later checks only ask whether the marker has been passed, so a second one would have no
      // meaning.
      if (phaseSeen) return bad("a second phase marker");
      phaseSeen = true;
    }
    if (info->dest) {
      DWORD d = 0;
      if (!reader.Next(&d)) return bad("the shader ends inside the instruction");
      // texkill names its register in a destination token; in pixel shader
      // 1.4 a texture op writes r#, and texkill may name t#.
      RegisterLimits destLimits = limits;
      // Works on a copy, so the wider limit applies to this one instruction. In 1.4 it raises the
      // allowed t registers from 0 to 6; in earlier versions both limits are 4 already.
      if (pixel && opcode == D3DSIO_TEXKILL) destLimits.dest[D3DSPR_TEXTURE] = limits.source[D3DSPR_TEXTURE];
      if (!ReadDest(d, destLimits, pixel, minor, &ins.dest, &why)) return bad(why);
      ins.hasDest = true;
      // In these versions the number of the t register is also the texture stage, and
      // PixelStageSource depends on that.
      if (pixel && minor < 4 && IsTextureOp(opcode) && ins.dest.type != D3DSPR_TEXTURE)
        return bad("texture instructions of this version write a t register");
      if (pixel && minor >= 4 && IsTextureOp(opcode) && opcode != D3DSIO_TEXKILL && ins.dest.type != D3DSPR_TEMP)
        return bad("texture instructions of pixel shader 1.4 write an r register");
    }
    // Taken from the function rather than from the table row, because texld and texcrd name their
    // coordinates explicitly in 1.4.
    ins.sourceCount = Sources(*info, pixel, minor);
    for (int s = 0; s < ins.sourceCount; ++s) {
      DWORD t = 0;
      if (!reader.Next(&t)) return bad("the shader ends inside the instruction");
      if (!ReadSource(t, limits, pixel, minor, &ins.sources[static_cast<std::size_t>(s)], &why)) return bad(why);
      const ShaderParam& src = ins.sources[static_cast<std::size_t>(s)];
      // ReadSource accepts these modifiers for any 1.4 operand. They are refused here because
      // PixelSource drops them, and only the two coordinate instructions write out the division.
      if ((src.modifier == D3DSPSM_DZ || src.modifier == D3DSPSM_DW) &&
          !(opcode == D3DSIO_TEX || opcode == D3DSIO_TEXCOORD))
        return bad("_dz and _dw belong to texld and texcrd");
      // The single exception is the second operand of texm3x3spec, the eye vector, which comes
      // from a constant.
      if (pixel && minor < 4 && IsTextureOp(opcode) && src.type != D3DSPR_TEXTURE &&
          !(opcode == D3DSIO_TEXM3x3SPEC && s == 1 && src.type == D3DSPR_CONST))
        return bad("texture instructions of this version read t registers");
      // Before the phase marker texld can use only interpolated coordinates; after it, a value
      // computed in an r register may serve as one, which makes a dependent read.
      if (pixel && minor >= 4 && (opcode == D3DSIO_TEX || opcode == D3DSIO_TEXCOORD) &&
          src.type != D3DSPR_TEXTURE && !(opcode == D3DSIO_TEX && src.type == D3DSPR_TEMP && phaseSeen))
        return bad("texld and texcrd read a t register (texld an r register after the phase)");
      if (pixel && minor >= 4 && src.type == D3DSPR_TEXTURE && !IsTextureOp(opcode))
        return bad("t registers are texture coordinates in pixel shader 1.4");
    }
    // The rows of the matrix are taken from consecutive registers starting at the named one, and
    // VertexStageSource steps through them by register number.
    if (!pixel && opcode >= D3DSIO_M4x4 && opcode <= D3DSIO_M3x2 && ins.sources[1].type != D3DSPR_CONST)
      return bad("the matrix of a matrix instruction is constant registers");
    // a0 is an int in the generated code and only the mov case writes the conversion, so no other
    // instruction may target it.
    if (!pixel && ins.hasDest && ins.dest.type == D3DSPR_ADDR && opcode != D3DSIO_MOV)
      return bad("a0 is written by mov only");
    out->instructions.push_back(ins);
  }
  // Includes the version and end tokens, so it is the full length of the shader in tokens.
  out->tokenCount = reader.At();
  return true;
}

// Returns bytes per vertex element. The 0 for an unknown type is what ParseDeclaration uses to
// reject it.
int DeclarationTypeSize(DWORD type) {
  switch (type) {
    case D3DVSDT_FLOAT1: return 4;
    case D3DVSDT_FLOAT2: return 8;
    case D3DVSDT_FLOAT3: return 12;
    case D3DVSDT_FLOAT4: return 16;
    case D3DVSDT_D3DCOLOR: return 4;
    case D3DVSDT_UBYTE4: return 4;
    case D3DVSDT_SHORT2: return 4;
    case D3DVSDT_SHORT4: return 8;
    default: return 0;
  }
}

// Builds the input table by walking the tokens with a current stream and a running byte offset. A
// register that no token names keeps its default entry.
bool ParseDeclaration(const DWORD* tokens, std::size_t maxTokens, VertexDeclaration* out, std::string* error) {
  *out = VertexDeclaration{};
  auto fail = [&](const std::string& text) {
    if (error) *error = "vertex declaration: " + text;
    return false;
  };
  if (tokens == nullptr) return fail("none given");
  Reader reader(tokens, maxTokens);
  // -1 means that no stream has been selected yet, which data tokens are checked against.
  int stream = -1;
  int offset = 0;
  for (;;) {
    DWORD token = 0;
    if (!reader.Next(&token)) return fail("no end token");
    if (token == D3DVSD_END()) break;
    const DWORD kind = token >> D3DVSD_TOKENTYPESHIFT;
    switch (kind) {
      case 0:  // nop
        break;
      case D3DVSD_TOKEN_STREAM:
        if (token & 0x10000000u) return fail("tessellated streams are not drawn here");
        if ((token & 0x0FFFFFFFu) >= 16) return fail("a stream past 15");
        stream = static_cast<int>(token & 0xF);
        // Offsets are counted per stream. With FLOAT3, FLOAT3 and D3DCOLOR in a row, the elements
        // start at 0, 12 and 24.
        offset = 0;
        break;
      case D3DVSD_TOKEN_STREAMDATA: {
        if (stream < 0) return fail("data before any stream");
        if (token & 0x10000000u) {  // skip: a count of DWORDs
          // Moves past vertex data the shader does not use: a count of 2 adds 8 bytes to the
          // offset.
          offset += 4 * static_cast<int>((token >> 16) & 0xF);
          break;
        }
        const DWORD reg = token & 0x1F, type = (token >> 16) & 0xF;
        // Leaves out just the bits of the register and the type, plus the token kind and the skip
        // flag, which were examined before.
        if (token & 0x0FF0FFE0u) return fail("unknown bits in a register token");
        // The field is five bits wide and can name up to 31, but the input table is indexed by 0
        // to 15.
        if (reg >= 16) return fail("a register past v15");
        const int size = DeclarationTypeSize(type);
        if (size == 0) return fail("an unknown data type");
        // A second token for the same register replaces the first, while the offset advances for
        // both.
        out->inputs[reg] = VertexInput{true, stream, offset, type};
        offset += size;
        break;
      }
      case 3:
        return fail("tessellator tokens are not drawn here");
      case 4: {  // constants: count in bits 25-28, first register in bits 0-6
        const DWORD count = (token >> 25) & 0xF;
        const DWORD first = token & 0x7F;
        // Both fields are small, so the sum cannot overflow. First register 94 with a count of 2
        // just fits; 95 with 2 does not.
        if (first + count > static_cast<DWORD>(kVertexShaderConstants)) return fail("constants past c95");
        VertexDeclaration::Constants constants;
        constants.first = static_cast<int>(first);
        // Each constant takes four tokens, one float bit pattern per component.
        for (DWORD i = 0; i < count * 4; ++i) {
          DWORD bits = 0;
          if (!reader.Next(&bits)) return fail("no end token");
          float v;
          std::memcpy(&v, &bits, 4);
          constants.values.push_back(v);
        }
        out->constants.push_back(std::move(constants));
        break;
      }
      case 5:  // extension: count in bits 24-28
        // The payload is skipped unread, which keeps the following tokens aligned.
        if (!reader.Skip((token >> 24) & 0x1F)) return fail("no end token");
        break;
      default:
        return fail("an unknown token");
    }
  }
  out->tokenCount = reader.At();
  return true;
}

// ---- GLSL ------------------------------------------------------------------------

namespace {

// Nine significant digits are enough to give back the same float. A whole number such as 2 gets a
// trailing .0 to make it a float literal.
std::string Float(float v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  std::string s = text;
  // The n in this search set keeps inf and nan from getting a suffix, so that the comparisons
  // below still match.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  // GLSL 1.20 has no literal for infinity, so a value near the largest float stands in;
  // not-a-number becomes zero.
  if (s == "inf") return "3.4e38";
  if (s == "-inf") return "-3.4e38";
  if (s.find('n') != std::string::npos) return "0.0";
  return s;
}

const char kComponents[] = "xyzw";

// Two bits select each component, lowest bits first. 0xE4 is x y z w and needs no suffix, while
// 0x1B gives .wzyx and 0xFF gives .wwww.
std::string Swizzle(DWORD swizzle) {
  if (swizzle == 0xE4) return "";
  std::string s = ".";
  for (int i = 0; i < 4; ++i) s += kComponents[(swizzle >> (2 * i)) & 3];
  return s;
}

// Mask 11 (binary 1011) gives .xyw. ReadDest refuses an empty mask, so at least one letter follows
// the dot.
std::string Mask(DWORD mask) {
  std::string s = ".";
  for (int i = 0; i < 4; ++i)
    if (mask & (1u << i)) s += kComponents[i];
  return s;
}

// The brackets matter because callers append suffixes such as .xyz and combine the text with
// operators. Modifiers without a case here leave the value as it is.
std::string Modified(const std::string& value, DWORD modifier) {
  switch (modifier) {
    case D3DSPSM_NEG: return "(-" + value + ")";
    case D3DSPSM_BIAS: return "(" + value + " - 0.5)";
    case D3DSPSM_BIASNEG: return "(0.5 - " + value + ")";
    case D3DSPSM_SIGN: return "(2.0 * " + value + " - 1.0)";
    case D3DSPSM_SIGNNEG: return "(1.0 - 2.0 * " + value + ")";
    case D3DSPSM_COMP: return "(1.0 - " + value + ")";
    case D3DSPSM_X2: return "(2.0 * " + value + ")";
    case D3DSPSM_X2NEG: return "(-2.0 * " + value + ")";
    default: return value;
  }
}

// Collects the body of main separately, so that declarations and helper functions can go in front
// of it.
class Writer {
 public:
  void Line(const std::string& text) { body_ += "  " + text + "\n"; }
  std::string body_;
};

// Functions the vertex stage may call, as the instruction set defines them.
const char kVertexHelpers[] = R"(const float kBig = 3.402823e38;
float rcp_(float x) { return x == 1.0 ? 1.0 : (x == 0.0 ? kBig : 1.0 / x); }
float rsq_(float x) { float v = abs(x); return v == 1.0 ? 1.0 : (v == 0.0 ? kBig : inversesqrt(v)); }
float log_(float x) { float v = abs(x); return v == 0.0 ? -kBig : log2(v); }
vec4 lit_(vec4 s) {
  vec4 d = vec4(1.0, 0.0, 0.0, 1.0);
  float power = clamp(s.w, -127.9961, 127.9961);
  if (s.x > 0.0) {
    d.y = s.x;
    if (s.y > 0.0) d.z = pow(s.y, power);
  }
  return d;
}
vec4 expp_(float w) { return vec4(exp2(floor(w)), w - floor(w), exp2(w), 1.0); }
vec4 logp_(float x) {
  float v = abs(x);
  if (v == 0.0) return vec4(-kBig, 1.0, -kBig, 1.0);
  float p = floor(log2(v));
  return vec4(p, v / exp2(p), log2(v), 1.0);
}
)";

// The register a source names, as a GLSL value before its swizzle.
std::string VertexRegister(const ShaderParam& p, int offset = 0) {
  // offset is non-zero for the later rows of a matrix instruction, which lie in the following
  // registers.
  const int n = static_cast<int>(p.number) + offset;
  switch (p.type) {
    case D3DSPR_TEMP: return "r" + std::to_string(n);
    case D3DSPR_INPUT: return "v" + std::to_string(n);
    default:
      // The index is known only when the shader runs, so the generated function cr does the range
      // check.
      if (p.relative) return "cr(a0 + " + std::to_string(n) + ")";
      // A matrix that starts near the end can run past the last constant. Such rows read as zero:
      // with 96 constants, m4x4 on c94 uses c94, c95 and two zero rows.
      return n < kVertexShaderConstants ? "c[" + std::to_string(n) + "]" : "vec4(0.0)";
  }
}

std::string VertexSource(const ShaderParam& p, int offset = 0) {
  return Modified(VertexRegister(p, offset) + Swizzle(p.swizzle), p.modifier);
}

// The register types are settled by ReadDest, which leaves a0 as the only one for the default
// case.
std::string VertexDest(const ShaderParam& p) {
  switch (p.type) {
    case D3DSPR_TEMP: return "r" + std::to_string(p.number);
    case D3DSPR_RASTOUT: return p.number == 0 ? "oPos" : p.number == 1 ? "oFog" : "oPts";
    case D3DSPR_ATTROUT: return "oD" + std::to_string(p.number);
    case D3DSPR_TEXCRDOUT: return "oT" + std::to_string(p.number);
    default: return "a0";
  }
}

}  // namespace

// Makes two passes over the instructions. The first finds which inputs, outputs and helpers are
// needed, the second writes the code. The shader's registers become local variables, and the
// built-in GL outputs are filled from them at the end.
std::string VertexStageSource(const ParsedShader& shader, const VertexDeclaration& declaration,
                              const VertexStageKey& key) {
  bool inputRead[16] = {};
  bool texWritten[8] = {};
  bool relative = false, pointSize = false;
  for (const ShaderInstruction& ins : shader.instructions) {
    for (int s = 0; s < ins.sourceCount; ++s) {
      const ShaderParam& p = ins.sources[static_cast<std::size_t>(s)];
      if (p.type == D3DSPR_INPUT) inputRead[p.number] = true;
      relative = relative || p.relative;
    }
    if (ins.hasDest && ins.dest.type == D3DSPR_TEXCRDOUT) texWritten[ins.dest.number] = true;
    if (ins.hasDest && ins.dest.type == D3DSPR_RASTOUT && ins.dest.number == 2) pointSize = true;
  }
  std::string out = "#version 120\n";
  out += "uniform vec4 c[" + std::to_string(kVertexShaderConstants) + "];\n";
  out += "uniform vec2 pixelOffset;\n";
  // An attribute is declared only if the shader reads the register and the declaration supplies
  // it. Inputs that are read but not supplied become plain constants further down.
  for (int r = 0; r < 16; ++r)
    if (inputRead[r] && declaration.inputs[static_cast<std::size_t>(r)].used)
      out += "attribute vec4 iv" + std::to_string(r) + ";\n";
  out += kVertexHelpers;
  // Indexing a uniform array out of range is undefined in GLSL, so relative reads go through a
  // function that gives zero instead. It is left out when nothing uses a0.
  if (relative)
    out += "vec4 cr(int i) { return i >= 0 && i < " + std::to_string(kVertexShaderConstants) +
           " ? c[i] : vec4(0.0); }\n";
  Writer w;
  for (int r = 0; r < 16; ++r) {
    if (!inputRead[r]) continue;
    const VertexInput& input = declaration.inputs[static_cast<std::size_t>(r)];
    const std::string name = "v" + std::to_string(r);
    // A missing input reads as 0, 0, 0, 1. A D3DCOLOR is stored as B, G, R, A bytes, so its x and
    // z components are exchanged to give the shader red first.
    if (!input.used)
      w.Line("vec4 " + name + " = vec4(0.0, 0.0, 0.0, 1.0);");
    else if (input.type == D3DVSDT_D3DCOLOR)
      w.Line("vec4 " + name + " = iv" + std::to_string(r) + ".zyxw;");
    else
      w.Line("vec4 " + name + " = iv" + std::to_string(r) + ";");
  }
  // GLSL locals start undefined; the zeros give a defined value to a register that is read before
  // it is written.
  for (int r = 0; r < 12; ++r) w.Line("vec4 r" + std::to_string(r) + " = vec4(0.0);");
  w.Line("int a0 = 0;");
  w.Line("vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);");
  w.Line("vec4 oD0 = vec4(1.0);");
  w.Line("vec4 oD1 = vec4(0.0);");
  w.Line("vec4 oFog = vec4(1.0);");
  w.Line("vec4 oPts = vec4(1.0);");
  for (int t = 0; t < 8; ++t)
    if (texWritten[t]) w.Line("vec4 oT" + std::to_string(t) + " = vec4(0.0, 0.0, 0.0, 1.0);");
  w.Line("vec4 t_;");
  for (const ShaderInstruction& ins : shader.instructions) {
    const ShaderParam* s = ins.sources.data();
    auto src = [&](int i) { return VertexSource(s[i]); };
    // Scalar instructions use the w of the swizzled operand. A replicated swizzle therefore picks
    // the component: r0.xxxx.w is r0.x.
    auto w_ = [&](int i) { return VertexSource(s[i]) + ".w"; };
    // Row k of a matrix instruction's constants.
    auto row = [&](int k) { return VertexSource(s[1], k); };
    std::string value;
    switch (ins.opcode) {
      case D3DSIO_NOP:
      case D3DSIO_DEF: continue;
      case D3DSIO_MOV:
        if (ins.dest.type == D3DSPR_ADDR) {
          // floor comes before the conversion because int() alone cuts towards zero: -0.5 has to
          // become -1, not 0.
          w.Line("a0 = int(floor(" + src(0) + ".x));");
          continue;
        }
        value = src(0);
        break;
      case D3DSIO_ADD: value = src(0) + " + " + src(1); break;
      case D3DSIO_SUB: value = src(0) + " - " + src(1); break;
      case D3DSIO_MAD: value = src(0) + " * " + src(1) + " + " + src(2); break;
      case D3DSIO_MUL: value = src(0) + " * " + src(1); break;
      case D3DSIO_RCP: value = "vec4(rcp_(" + w_(0) + "))"; break;
      case D3DSIO_RSQ: value = "vec4(rsq_(" + w_(0) + "))"; break;
      case D3DSIO_DP3: value = "vec4(dot(" + src(0) + ".xyz, " + src(1) + ".xyz))"; break;
      case D3DSIO_DP4: value = "vec4(dot(" + src(0) + ", " + src(1) + "))"; break;
      case D3DSIO_MIN: value = "min(" + src(0) + ", " + src(1) + ")"; break;
      case D3DSIO_MAX: value = "max(" + src(0) + ", " + src(1) + ")"; break;
      // The comparison yields booleans per component, and the vec4 constructor turns them into 1.0
      // and 0.0.
      case D3DSIO_SLT: value = "vec4(lessThan(" + src(0) + ", " + src(1) + "))"; break;
      case D3DSIO_SGE: value = "vec4(greaterThanEqual(" + src(0) + ", " + src(1) + "))"; break;
      case D3DSIO_EXP: value = "vec4(exp2(" + w_(0) + "))"; break;
      case D3DSIO_LOG: value = "vec4(log_(" + w_(0) + "))"; break;
      case D3DSIO_LIT: value = "lit_(" + src(0) + ")"; break;
      case D3DSIO_DST:
        value = "vec4(1.0, " + src(0) + ".y * " + src(1) + ".y, " + src(0) + ".z, " + src(1) + ".w)";
        break;
      case D3DSIO_FRC: value = "fract(" + src(0) + ")"; break;
      case D3DSIO_EXPP: value = "expp_(" + w_(0) + ")"; break;
      case D3DSIO_LOGP: value = "logp_(" + w_(0) + ")"; break;
      case D3DSIO_M4x4:
      case D3DSIO_M4x3:
      case D3DSIO_M3x4:
      case D3DSIO_M3x3:
      case D3DSIO_M3x2: {
        // The first digit of the name decides between four- and three-component dot products, the
        // second how many rows there are. m4x3 thus takes three full dot products and m3x2 two
        // short ones.
        const bool four = ins.opcode == D3DSIO_M4x4 || ins.opcode == D3DSIO_M4x3;
        const int rows = ins.opcode == D3DSIO_M4x4 || ins.opcode == D3DSIO_M3x4 ? 4
                         : ins.opcode == D3DSIO_M3x2                             ? 2
                                                                                 : 3;
        value = "vec4(";
        // The constructor needs four values, so rows the matrix lacks are filled with 0.0.
        for (int k = 0; k < 4; ++k) {
          if (k) value += ", ";
          if (k < rows)
            value += four ? "dot(" + src(0) + ", " + row(k) + ")" : "dot(" + src(0) + ".xyz, " + row(k) + ".xyz)";
          else
            value += "0.0";
        }
        value += ")";
        break;
      }
      default: continue;
    }
    // Going through t_ lets the write mask select from any kind of expression: a dp3 to r0.xz ends
    // as r0.xz = t_.xz. Instructions that write a0, or nothing, have left the loop body by now.
    w.Line("t_ = " + value + ";");
    w.Line(VertexDest(ins.dest) + Mask(ins.dest.mask) + " = t_" + Mask(ins.dest.mask) + ";");
  }
  // Direct3D depth runs from 0 to w and GL depth from -w to w, hence 2z - w: 0 becomes -w and w
  // stays w. The sign of y is turned over. pixelOffset is multiplied by w so that it is a constant
  // shift after the perspective division.
  w.Line("gl_Position = vec4(oPos.x + oPos.w * pixelOffset.x, oPos.w * pixelOffset.y - oPos.y, "
         "2.0 * oPos.z - oPos.w, oPos.w);");
  w.Line("gl_FrontColor = clamp(oD0, 0.0, 1.0);");
  w.Line("gl_FrontSecondaryColor = clamp(oD1, 0.0, 1.0);");
  // Faces seen from behind get the same colours, so facing makes no difference when GL picks
  // between the two.
  w.Line("gl_BackColor = gl_FrontColor;");
  w.Line("gl_BackSecondaryColor = gl_FrontSecondaryColor;");
  for (int t = 0; t < 8; ++t)
    if (texWritten[t]) w.Line("gl_TexCoord[" + std::to_string(t) + "] = oT" + std::to_string(t) + ";");
  // Key value 1 passes on the factor the shader computed in oFog, 2 the distance taken from w.
  // With other values the coordinate is not written.
  if (key.fog == 1) w.Line("gl_FogFragCoord = clamp(oFog.x, 0.0, 1.0);");
  if (key.fog == 2) w.Line("gl_FogFragCoord = abs(oPos.w);");
  if (pointSize) w.Line("gl_PointSize = max(oPts.x, 1.0);");
  return out + "void main() {\n" + w.body_ + "}\n";
}

// ---- Pixel stage ---------------------------------------------------------------

namespace {

std::string PixelRegister(const ShaderParam& p) {
  switch (p.type) {
    case D3DSPR_TEMP: return "r" + std::to_string(p.number);
    case D3DSPR_INPUT: return "v" + std::to_string(p.number);
    case D3DSPR_CONST: return "pc[" + std::to_string(p.number) + "]";
    default: return "t" + std::to_string(p.number);
  }
}

// _dz and _dw are left out here because they divide two components by a third; the tex and
// texcoord cases write that out themselves.
std::string PixelSource(const ShaderParam& p) {
  const DWORD modifier = p.modifier == D3DSPSM_DZ || p.modifier == D3DSPSM_DW ? 0 : p.modifier;
  return Modified(PixelRegister(p) + Swizzle(p.swizzle), modifier);
}

// Lists the instructions that look up a texture. The pads, texkill, texcoord and the depth and
// plain dot-product forms only use coordinates.
bool Samples(DWORD opcode) {
  switch (opcode) {
    case D3DSIO_TEX:
    case D3DSIO_TEXBEM:
    case D3DSIO_TEXBEML:
    case D3DSIO_TEXREG2AR:
    case D3DSIO_TEXREG2GB:
    case D3DSIO_TEXREG2RGB:
    case D3DSIO_TEXM3x2TEX:
    case D3DSIO_TEXM3x3TEX:
    case D3DSIO_TEXM3x3SPEC:
    case D3DSIO_TEXM3x3VSPEC:
    case D3DSIO_TEXDP3TEX: return true;
    default: return false;
  }
}

}  // namespace

// The destination register number is also the stage number. A shader with tex t0 and tex t2 gives
// binary 101, which is 5. A vertex shader reads none.
unsigned PixelShaderStagesRead(const ParsedShader& shader) {
  unsigned stages = 0;
  if (!shader.pixel) return 0;
  for (const ShaderInstruction& ins : shader.instructions)
    if (Samples(ins.opcode) && ins.dest.number < static_cast<DWORD>(kPixelShaderStages))
      stages |= 1u << ins.dest.number;
  return stages;
}

// Keeps the order of the program, so if a constant is defined twice, the later value comes later
// in the list. The caller has to load these into the constant uniforms, as the generated code
// skips def.
std::vector<std::pair<int, std::array<float, 4>>> ShaderDefinitions(const ParsedShader& shader) {
  std::vector<std::pair<int, std::array<float, 4>>> out;
  for (const ShaderInstruction& ins : shader.instructions)
    if (ins.opcode == D3DSIO_DEF) out.emplace_back(static_cast<int>(ins.dest.number), ins.values);
  return out;
}

// Writes the fragment shader: samplers and sampling functions for the stages in use, then the
// registers as locals, the instructions in order, and last the fog blend. The key's cube and
// projection entries must match the textures and state of the draw, since they are fixed in the
// text.
std::string PixelStageSource(const ParsedShader& shader, const PixelStageKey& key) {
  const bool v14 = shader.minor >= 4;
  const unsigned sampled = PixelShaderStagesRead(shader);
  bool depth = false;
  for (const ShaderInstruction& ins : shader.instructions)
    depth = depth || ins.opcode == D3DSIO_TEXM3x2DEPTH || ins.opcode == D3DSIO_TEXDEPTH;
  std::string out = "#version 120\n";
  for (int n = 0; n < kPixelShaderStages; ++n)
    if (sampled & (1u << n))
      out += std::string("uniform ") + (key.cube[static_cast<std::size_t>(n)] ? "samplerCube" : "sampler2D") +
             " s" + std::to_string(n) + ";\n";
  out += "uniform vec4 pc[8];\n";
  out += "uniform vec4 bumpMatrix[6];\n";
  out += "uniform vec2 bumpLuminance[6];\n";
  out += "uniform vec4 fogColour;\n";
  out += "uniform vec3 fogParams;\n";
  // Sampling of a stage with three coordinates.
  for (int n = 0; n < kPixelShaderStages; ++n) {
    // Each sampled stage gets a function that takes three coordinates, so the instruction cases
    // need not know whether the texture is flat or a cube.
    if (!(sampled & (1u << n))) continue;
    const std::string s = std::to_string(n);
    if (key.cube[static_cast<std::size_t>(n)])
      out += "vec4 sample" + s + "(vec3 t) { return textureCube(s" + s + ", t); }\n";
    else
      out += "vec4 sample" + s + "(vec3 t) { return texture2D(s" + s + ", t.xy); }\n";
  }
  Writer w;
  // GLSL leaves the depth undefined when a shader contains a write to it but does not execute one,
  // so it begins with the fragment's own depth.
  if (depth) w.Line("gl_FragDepth = gl_FragCoord.z;");
  // Version 1.4 has no t variables: its t registers are read straight from gl_TexCoord.
  const int temps = v14 ? 6 : 2, textures = v14 ? 0 : 4;
  for (int r = 0; r < temps; ++r) w.Line("vec4 r" + std::to_string(r) + " = vec4(0.0);");
  for (int t = 0; t < textures; ++t) w.Line("vec4 t" + std::to_string(t) + " = vec4(0.0);");
  w.Line("vec4 v0 = gl_Color;");
  w.Line("vec4 v1 = gl_SecondaryColor;");
  // These carry the results of the pad instructions to the instruction that completes the matrix,
  // so they are declared outside any single step.
  w.Line("float padU = 0.0, padV = 0.0;");
  w.Line("vec4 t_, u_;");
  auto tc = [](DWORD n) { return "gl_TexCoord[" + std::to_string(n) + "]"; };
  // The coordinates stage n reads for a plain sample (projected as its flags say).
  auto stageCoord = [&](DWORD n) {
    // The value is the index of the dividing component: 1, 2 and 3 mean y, z and w. For stage 0
    // and 3 the text is (gl_TexCoord[0].xyz / gl_TexCoord[0].w); 0 means no division.
    const int by = n < static_cast<DWORD>(kPixelShaderStages) ? key.projectedBy[n] : 0;
    if (by >= 1 && by <= 3)
      return "(" + tc(n) + ".xyz / " + tc(n) + "." + kComponents[by] + ")";
    return tc(n) + ".xyz";
  };
  auto sample = [](DWORD n, const std::string& coord) { return "sample" + std::to_string(n) + "(" + coord + ")"; };
  // Shifts the stage's coordinates by a 2x2 matrix times the x and y of src. Matrix components x
  // and z build the shift of u, y and w that of v, so the uniform must be filled in that order.
  auto bump = [&](DWORD n, const std::string& src) {
    const std::string m = "bumpMatrix[" + std::to_string(n) + "]";
    return "vec3(" + tc(n) + ".x + " + m + ".x * " + src + ".x + " + m + ".z * " + src + ".y, " + tc(n) + ".y + " +
           m + ".y * " + src + ".x + " + m + ".w * " + src + ".y, 0.0)";
  };
  const auto& list = shader.instructions;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ShaderInstruction& ins = list[i];
    const ShaderParam* s = ins.sources.data();
    auto src = [&](int k) { return PixelSource(s[k]); };
    // For texture instructions this is the stage as well as the register.
    const DWORD m = ins.dest.number;
    const std::string dst = ins.hasDest ? PixelRegister(ins.dest) : "";
    switch (ins.opcode) {
      case D3DSIO_NOP:
      case D3DSIO_DEF:
      case D3DSIO_PHASE: continue;
      case D3DSIO_TEX:
        if (v14) {
          const ShaderParam& c = s[0];
          // The destination gives the stage and the source gives the coordinates, so the two
          // numbers can differ: texld r0, t1 samples stage 0 at the coordinates of set 1.
          std::string coord = c.type == D3DSPR_TEXTURE ? tc(c.number) : PixelRegister(c);
          if (c.modifier == D3DSPSM_DZ) coord = "vec4(" + coord + ".xy / " + coord + ".z, 0.0, 1.0)";
          if (c.modifier == D3DSPSM_DW) coord = "vec4(" + coord + ".xy / " + coord + ".w, 0.0, 1.0)";
          w.Line(dst + " = " + sample(m, coord + ".xyz") + ";");
        } else {
          w.Line(dst + " = " + sample(m, stageCoord(m)) + ";");
        }
        continue;
      case D3DSIO_TEXCOORD:
        if (v14) {
          const ShaderParam& c = s[0];
          std::string coord = tc(c.number) + Swizzle(c.swizzle);
          if (c.modifier == D3DSPSM_DZ) coord = "vec4(" + coord + ".xy / " + coord + ".z, 0.0, 1.0)";
          if (c.modifier == D3DSPSM_DW) coord = "vec4(" + coord + ".xy / " + coord + ".w, 0.0, 1.0)";
          // Coordinates can exceed what a pixel shader register may hold, so they are limited to
          // its range before being stored.
          w.Line("t_ = clamp(" + coord + ", -" + Float(kPixelShaderRange) + ", " + Float(kPixelShaderRange) + ");");
          w.Line(dst + Mask(ins.dest.mask) + " = t_" + Mask(ins.dest.mask) + ";");
        } else {
          // The older form turns coordinates into a colour, which is why it is limited to 0 to 1
          // and gets an alpha of 1.
          w.Line(dst + " = vec4(clamp(" + tc(m) + ".xyz, 0.0, 1.0), 1.0);");
        }
        continue;
      case D3DSIO_TEXKILL: {
        // A t register is tested by its interpolated coordinates and not by the t variable, which
        // may hold a sampled colour. One negative component among x, y and z discards the pixel; w
        // is not looked at.
        const std::string value = ins.dest.type == D3DSPR_TEMP ? dst : tc(m);
        w.Line("if (any(lessThan(" + value + ".xyz, vec3(0.0)))) discard;");
        continue;
      }
      case D3DSIO_TEXBEM:
      case D3DSIO_TEXBEML:
        w.Line(dst + " = " + sample(m, bump(m, src(0))) + ";");
        // The luminance form also scales the sampled colour by the z of the source times the
        // stage's scale plus its offset, held within 0 to 1. Alpha stays untouched.
        if (ins.opcode == D3DSIO_TEXBEML)
          w.Line(dst + ".xyz *= clamp(" + src(0) + ".z * bumpLuminance[" + std::to_string(m) + "].x + bumpLuminance[" +
                 std::to_string(m) + "].y, 0.0, 1.0);");
        continue;
      case D3DSIO_TEXREG2AR: w.Line(dst + " = " + sample(m, "vec3(" + src(0) + ".w, " + src(0) + ".x, 0.0)") + ";"); continue;
      case D3DSIO_TEXREG2GB: w.Line(dst + " = " + sample(m, "vec3(" + src(0) + ".y, " + src(0) + ".z, 0.0)") + ";"); continue;
      case D3DSIO_TEXREG2RGB: w.Line(dst + " = " + sample(m, src(0) + ".xyz") + ";"); continue;
      case D3DSIO_TEXM3x2PAD:
      case D3DSIO_TEXM3x3PAD: {
        // The first pad gives u, the second (of a 3x3) v.
        const bool second = i > 0 && list[i - 1].opcode == D3DSIO_TEXM3x3PAD && ins.opcode == D3DSIO_TEXM3x3PAD;
        w.Line(std::string(second ? "padV" : "padU") + " = dot(" + tc(m) + ".xyz, " + src(0) + ".xyz);");
        continue;
      }
      case D3DSIO_TEXM3x2TEX:
        // Supplies the second row of the matrix itself; the first was left in padU by the pad
        // before it.
        w.Line(dst + " = " + sample(m, "vec3(padU, dot(" + tc(m) + ".xyz, " + src(0) + ".xyz), 0.0)") + ";");
        continue;
      case D3DSIO_TEXM3x2DEPTH:
        w.Line("t_.x = dot(" + tc(m) + ".xyz, " + src(0) + ".xyz);");
        // The quotient of the two rows becomes the depth: 0.5 over 2.0 gives 0.25. A zero divisor
        // gives the far value 1.0 instead of an undefined result.
        w.Line("gl_FragDepth = t_.x == 0.0 ? 1.0 : clamp(padU / t_.x, 0.0, 1.0);");
        w.Line(dst + " = vec4(0.0);");
        continue;
      case D3DSIO_TEXM3x3:
      case D3DSIO_TEXM3x3TEX:
      case D3DSIO_TEXM3x3SPEC:
      case D3DSIO_TEXM3x3VSPEC: {
        // Completes the third row. The four variants share this vector and differ in what they do
        // with it: store it, sample with it, or reflect the eye vector about it.
        w.Line("u_ = vec4(padU, padV, dot(" + tc(m) + ".xyz, " + src(0) + ".xyz), 1.0);");
        if (ins.opcode == D3DSIO_TEXM3x3) {
          w.Line(dst + " = u_;");
        } else if (ins.opcode == D3DSIO_TEXM3x3TEX) {
          w.Line(dst + " = " + sample(m, "u_.xyz") + ";");
        } else {
          // The eye vector is either the constant operand or is gathered from the w components of
          // the three coordinate sets used by the matrix. The second form needs a stage number of
          // at least 2.
          const std::string eye = ins.opcode == D3DSIO_TEXM3x3SPEC
                                      ? src(1) + ".xyz"
                                      : "vec3(" + tc(m - 2) + ".w, " + tc(m - 1) + ".w, " + tc(m) + ".w)";
          w.Line("t_.xyz = " + eye + ";");
          w.Line("t_.w = dot(u_.xyz, u_.xyz);");
          // Reflects E about N as 2(N.E)/(N.N)N - E, so N need not have unit length. With N =
          // (0,0,2) and E = (1,0,1) the factor is 2*2/4 = 1 and the result (-1,0,1). A zero N
          // would divide by zero and leaves just -E.
          w.Line("t_.xyz = (t_.w == 0.0 ? vec3(0.0) : 2.0 * dot(u_.xyz, t_.xyz) / t_.w * u_.xyz) - t_.xyz;");
          w.Line(dst + " = " + sample(m, "t_.xyz") + ";");
        }
        continue;
      }
      case D3DSIO_TEXDP3TEX:
        w.Line(dst + " = " + sample(m, "vec3(dot(" + tc(m) + ".xyz, " + src(0) + ".xyz), 0.0, 0.0)") + ";");
        continue;
      case D3DSIO_TEXDP3:
        w.Line(dst + " = vec4(dot(" + tc(m) + ".xyz, " + src(0) + ".xyz));");
        continue;
      case D3DSIO_TEXDEPTH:
        // Here the register holds both parts: x is divided by y, and a zero y gives the far value.
        w.Line("gl_FragDepth = " + dst + ".y == 0.0 ? 1.0 : clamp(" + dst + ".x / " + dst + ".y, 0.0, 1.0);");
        continue;
      default: break;
    }
    // Arithmetic: a co-issued pair reads its sources before either writes.
    auto value = [&](const ShaderInstruction& a) -> std::string {
      const ShaderParam* p = a.sources.data();
      auto sv = [&](int k) { return PixelSource(p[k]); };
      switch (a.opcode) {
        case D3DSIO_MOV: return sv(0);
        case D3DSIO_ADD: return sv(0) + " + " + sv(1);
        case D3DSIO_SUB: return sv(0) + " - " + sv(1);
        case D3DSIO_MAD: return sv(0) + " * " + sv(1) + " + " + sv(2);
        case D3DSIO_MUL: return sv(0) + " * " + sv(1);
        case D3DSIO_DP3: return "vec4(dot(" + sv(0) + ".xyz, " + sv(1) + ".xyz))";
        case D3DSIO_DP4: return "vec4(dot(" + sv(0) + ", " + sv(1) + "))";
        // mix takes the weight last and the value for weight 0 first, so the operands appear in
        // reverse: s0 = 1 gives s1 and s0 = 0 gives s2.
        case D3DSIO_LRP: return "mix(" + sv(2) + ", " + sv(1) + ", " + sv(0) + ")";
        // Chooses for each component separately. A value of exactly 0.5 does not count as greater
        // and takes the third operand.
        case D3DSIO_CND: return "mix(" + sv(2) + ", " + sv(1) + ", vec4(greaterThan(" + sv(0) + ", vec4(0.5))))";
        case D3DSIO_CMP:
          // Differs from cnd in the threshold and in that equality selects the second operand: 0.0
          // takes s1.
          return "mix(" + sv(2) + ", " + sv(1) + ", vec4(greaterThanEqual(" + sv(0) + ", vec4(0.0))))";
        case D3DSIO_BEM: {
          // Uses the matrix of the stage numbered like the destination register, with the same
          // component order as bump above, but shifts the first operand instead of texture
          // coordinates.
          const std::string bm = "bumpMatrix[" + std::to_string(a.dest.number) + "]";
          return "vec4(" + sv(0) + ".x + " + bm + ".x * " + sv(1) + ".x + " + bm + ".z * " + sv(1) + ".y, " + sv(0) +
                 ".y + " + bm + ".y * " + sv(1) + ".x + " + bm + ".w * " + sv(1) + ".y, 0.0, 0.0)";
        }
        default: return "vec4(0.0)";
      }
    };
    // Applies the result modifiers in a fixed order: scale, then limit, then mask. Scaling after
    // the limit would let values leave the range.
    auto finish = [&](const ShaderInstruction& a, const std::string& temp) {
      std::string v = temp;
      // A shift of 2 multiplies by 4.0 and a shift of -1 by 0.5.
      if (a.dest.shift > 0) v = "(" + v + " * " + Float(static_cast<float>(1 << a.dest.shift)) + ")";
      if (a.dest.shift < 0) v = "(" + v + " * " + Float(1.0f / static_cast<float>(1 << -a.dest.shift)) + ")";
      // Without saturation the value is still held to the range of a pixel shader register, since
      // GLSL floats would keep larger values.
      if (a.dest.saturate)
        v = "clamp(" + v + ", 0.0, 1.0)";
      else
        v = "clamp(" + v + ", -" + Float(kPixelShaderRange) + ", " + Float(kPixelShaderRange) + ")";
      const std::string mask = Mask(a.dest.mask);
      w.Line(PixelRegister(a.dest) + mask + " = (" + v + ")" + mask + ";");
    };
    // The flag sits on the second instruction of a pair, so the first has to look one entry ahead.
    const bool pair = i + 1 < list.size() && list[i + 1].coissue;
    w.Line("t_ = " + value(ins) + ";");
    if (pair) {
      // Both values are computed before either register is written. If the first writes r0.xyz and
      // the second reads r0, the second still sees the old r0.
      w.Line("u_ = " + value(list[i + 1]) + ";");
      finish(ins, "t_");
      finish(list[i + 1], "u_");
      // Steps over the partner, which would otherwise be written out a second time.
      ++i;
    } else {
      finish(ins, "t_");
    }
  }
  // r0 is the shader's output colour; it is brought to 0 to 1 before the fog blend.
  w.Line("vec4 colour = clamp(r0, 0.0, 1.0);");
  // Modes 1 and 2 are exponential and squared exponential with the density in fogParams.z. Mode 3
  // is linear from x (start) to y (end): with 10 and 50, distance 20 gives 30/40 = 0.75, and equal
  // limits give no fog. Mode 4 takes the coordinate as a finished factor.
  switch (key.fog) {
    case 1: w.Line("float f = exp(-fogParams.z * abs(gl_FogFragCoord));"); break;
    case 2: w.Line("float f = exp(-pow(fogParams.z * abs(gl_FogFragCoord), 2.0));"); break;
    case 3:
      w.Line("float f = fogParams.y == fogParams.x ? 1.0 : (fogParams.y - abs(gl_FogFragCoord)) / "
             "(fogParams.y - fogParams.x);");
      break;
    case 4: w.Line("float f = gl_FogFragCoord;"); break;
    default: break;
  }
  // A factor of 1 keeps the colour and 0 gives pure fog. Alpha is left alone. The condition
  // matches the cases above, the only ones in which f is declared.
  if (key.fog >= 1 && key.fog <= 4) w.Line("colour.xyz = mix(fogColour.xyz, colour.xyz, clamp(f, 0.0, 1.0));");
  w.Line("gl_FragColor = colour;");
  return out + "void main() {\n" + w.body_ + "}\n";
}

}  // namespace d3d8
