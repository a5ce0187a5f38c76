/*
 * Turns shader text into a Direct3D 8 token stream, one source line at a time. AssembleShaderText
 * blanks out comments, feeds the lines in order to an Assembler and then calls Finish, which adds
 * the end token. The first non-blank line must be the version, because it decides whether later
 * lines are read by vertex or pixel rules. Instructions and constants are appended to the caller's
 * token vector, and the stream so far is then run through d3d8::ParseShader. The first failure
 * stops the work, leaves one message and empties the tokens.
 */
#include "platform/d3dx8/shader_assembler.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/d3d8/shader_tokens.h"
#include "platform/d3d8/shader_translator.h"

namespace d3dx8 {
namespace {

// One spelling of an instruction. The operand count must match the text exactly, so it also
// decides how many parameter tokens follow the opcode.
struct Mnemonic {
  const char* name;
  DWORD opcode;
  int operands;  // destination and sources
};

// Names are in lower case because Line lowers the word before comparing. The tex/texld and
// texcoord/texcrd pairs share an opcode but differ in operand count; Line admits one or the other
// by pixel shader version.
constexpr Mnemonic kMnemonics[] = {
    {"nop", D3DSIO_NOP, 0},           {"mov", D3DSIO_MOV, 2},
    {"add", D3DSIO_ADD, 3},           {"sub", D3DSIO_SUB, 3},
    {"mad", D3DSIO_MAD, 4},           {"mul", D3DSIO_MUL, 3},
    {"rcp", D3DSIO_RCP, 2},           {"rsq", D3DSIO_RSQ, 2},
    {"dp3", D3DSIO_DP3, 3},           {"dp4", D3DSIO_DP4, 3},
    {"min", D3DSIO_MIN, 3},           {"max", D3DSIO_MAX, 3},
    {"slt", D3DSIO_SLT, 3},           {"sge", D3DSIO_SGE, 3},
    {"exp", D3DSIO_EXP, 2},           {"log", D3DSIO_LOG, 2},
    {"lit", D3DSIO_LIT, 2},           {"dst", D3DSIO_DST, 3},
    {"lrp", D3DSIO_LRP, 4},           {"frc", D3DSIO_FRC, 2},
    {"m4x4", D3DSIO_M4x4, 3},         {"m4x3", D3DSIO_M4x3, 3},
    {"m3x4", D3DSIO_M3x4, 3},         {"m3x3", D3DSIO_M3x3, 3},
    {"m3x2", D3DSIO_M3x2, 3},         {"expp", D3DSIO_EXPP, 2},
    {"logp", D3DSIO_LOGP, 2},         {"cnd", D3DSIO_CND, 4},
    {"cmp", D3DSIO_CMP, 4},           {"bem", D3DSIO_BEM, 3},
    {"texcoord", D3DSIO_TEXCOORD, 1}, {"texcrd", D3DSIO_TEXCOORD, 2},
    {"texkill", D3DSIO_TEXKILL, 1},   {"tex", D3DSIO_TEX, 1},
    {"texld", D3DSIO_TEX, 2},         {"texbem", D3DSIO_TEXBEM, 2},
    {"texbeml", D3DSIO_TEXBEML, 2},   {"texreg2ar", D3DSIO_TEXREG2AR, 2},
    {"texreg2gb", D3DSIO_TEXREG2GB, 2}, {"texreg2rgb", D3DSIO_TEXREG2RGB, 2},
    {"texm3x2pad", D3DSIO_TEXM3x2PAD, 2}, {"texm3x2tex", D3DSIO_TEXM3x2TEX, 2},
    {"texm3x3pad", D3DSIO_TEXM3x3PAD, 2}, {"texm3x3tex", D3DSIO_TEXM3x3TEX, 2},
    {"texm3x3spec", D3DSIO_TEXM3x3SPEC, 3}, {"texm3x3vspec", D3DSIO_TEXM3x3VSPEC, 2},
    {"texdp3tex", D3DSIO_TEXDP3TEX, 2}, {"texm3x2depth", D3DSIO_TEXM3x2DEPTH, 2},
    {"texdp3", D3DSIO_TEXDP3, 2},     {"texm3x3", D3DSIO_TEXM3x3, 2},
    {"texdepth", D3DSIO_TEXDEPTH, 1}, {"phase", D3DSIO_PHASE, 0},
};

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char above 127 may have.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Splits "a, b, c" at commas outside brackets.
std::vector<std::string> Operands(const std::string& text) {
  // Pieces are cut as the commas are met, and the text after the last comma is added once the loop
  // ends.
  std::vector<std::string> out;
  std::string current;
  int depth = 0;
  for (char c : text) {
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(Trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  // Blank text gives no operands, which is what nop needs. A trailing comma still gives an empty
  // last operand: "r0," yields two, so the mistake shows up in a later check.
  if (!Trim(current).empty() || !out.empty()) out.push_back(Trim(current));
  return out;
}

// Takes plain digits without a sign. The limit of six characters keeps std::atoi within the range
// of int.
bool ParseInt(const std::string& s, int* out) {
  if (s.empty() || s.size() > 6) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  *out = std::atoi(s.c_str());
  return true;
}

// The number must use up the whole text, so "1.0x" fails. *out may have been written even when the
// answer is false.
bool ParseFloat(const std::string& text, float* out) {
  const std::string s = Trim(text);
  if (s.empty()) return false;
  char* end = nullptr;
  *out = std::strtof(s.c_str(), &end);
  return end != nullptr && *end == '\0';
}

// Component letters to numbers: xyzw or rgba; -1 for anything else.
int Component(char c) {
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
  }
}

// A parsed register name. relative is set for the a0.x forms, where number is the constant offset
// added to the address register.
struct Register {
  DWORD type = 0;
  DWORD number = 0;
  bool relative = false;
};

// Holds the state carried from line to line: the version, the latest error and the constants
// defined so far. Call Line for each source line in order, stop at the first false, then call
// Finish. The token vector belongs to the caller and may hold part of a failed instruction, so it
// has to be dropped after an error.
class Assembler {
 public:
  Assembler(const char* name, std::vector<DWORD>* tokens) : name_(name ? name : ""), tokens_(tokens) {}

  bool Line(int line, const std::string& raw);
  bool Finish();
  const std::string& Error() const { return error_; }
  bool Pixel() const { return pixel_; }
  const std::vector<std::pair<int, std::array<float, 4>>>& Defs() const { return defs_; }

 private:
  // Answers false so that callers can return it directly. The line number is the one last given to
  // Line, also when Finish fails.
  bool Fail(const std::string& what) {
    error_ = name_ + "(" + std::to_string(line_) + ") : error: " + what;
    return false;
  }
  bool Version(const std::string& word);
  bool ReadRegister(const std::string& text, Register* reg);
  bool Dest(const std::string& text, DWORD modifiers, DWORD* token);
  bool Source(const std::string& text, DWORD* token);

  std::string name_;
  std::vector<DWORD>* tokens_;
  std::string error_;
  int line_ = 0;
  bool versioned_ = false, pixel_ = false;
  int minor_ = 0;
  std::vector<std::pair<int, std::array<float, 4>>> defs_;
};

// Accepts exactly six characters with the same separator twice, so "vs.1.1" and "vs_1_1" pass this
// test but "vs_1.1" does not. The result sets pixel_ and minor_, on which the register and
// mnemonic checks depend.
bool Assembler::Version(const std::string& word) {
  const std::string w = Lower(word);
  const bool vs = w.rfind("vs", 0) == 0, ps = w.rfind("ps", 0) == 0;
  if ((!vs && !ps) || w.size() != 6 || (w[2] != '.' && w[2] != '_') || w[4] != w[2] ||
      !std::isdigit(static_cast<unsigned char>(w[3])) || !std::isdigit(static_cast<unsigned char>(w[5])))
    return Fail("the shader must begin with its version (vs.1.1, ps.1.1 .. ps.1.4)");
  pixel_ = ps;
  minor_ = w[5] - '0';
  if (w[3] != '1' || (vs && minor_ > 1) || (ps && minor_ > 4))
    return Fail("version " + word + " is not supported (vs.1.1, ps.1.1 .. ps.1.4 are)");
  // The high half tells the shader kind and the low half the version: vs.1.1 gives 0xFFFE0101 and
  // ps.1.4 gives 0xFFFF0104.
  tokens_->push_back((pixel_ ? 0xFFFF0000u : 0xFFFE0000u) | 0x100u | static_cast<DWORD>(minor_));
  versioned_ = true;
  return true;
}

bool Assembler::ReadRegister(const std::string& input, Register* reg) {
  const std::string t = Lower(Trim(input));
  // Matches a prefix followed by nothing but digits and leaves reg alone otherwise. "c[2]"
  // therefore fails here and goes on to the bracket form below.
  auto numbered = [&](const char* prefix, DWORD type) {
    const std::size_t n = std::strlen(prefix);
    int number = 0;
    if (t.compare(0, n, prefix) != 0 || !ParseInt(t.substr(n), &number)) return false;
    reg->type = type;
    reg->number = static_cast<DWORD>(number);
    return true;
  };
  // The comma expression fills in reg and then answers !pixel_, so these names are refused in
  // pixel shaders. The three outputs share one register type and differ by number.
  if (t == "opos") return reg->type = D3DSPR_RASTOUT, reg->number = 0, !pixel_;
  if (t == "ofog") return reg->type = D3DSPR_RASTOUT, reg->number = 1, !pixel_;
  if (t == "opts") return reg->type = D3DSPR_RASTOUT, reg->number = 2, !pixel_;
  if (t == "a0") return reg->type = D3DSPR_ADDR, reg->number = 0, !pixel_;
  if (!pixel_ && (numbered("od", D3DSPR_ATTROUT) || numbered("ot", D3DSPR_TEXCRDOUT))) return true;
  if (numbered("r", D3DSPR_TEMP) || numbered("v", D3DSPR_INPUT)) return true;
  if (pixel_ && numbered("t", D3DSPR_TEXTURE)) return true;
  if (numbered("c", D3DSPR_CONST)) return true;
  // c[a0.x + n], c[n + a0.x], c[a0.x], c[n]
  if (t.size() > 3 && t[0] == 'c' && t[1] == '[' && t.back() == ']') {
    // Spaces inside the brackets are dropped first, so "c[a0.x + 8]" and "c[a0.x+8]" are read
    // alike.
    std::string inside;
    for (char c : t.substr(2, t.size() - 3))
      if (!std::isspace(static_cast<unsigned char>(c))) inside += c;
    reg->type = D3DSPR_CONST;
    int number = 0;
    std::size_t at = inside.find("a0.x");
    if (at == std::string::npos) {
      if (!ParseInt(inside, &number)) return false;
      reg->number = static_cast<DWORD>(number);
      return true;
    }
    // Cutting out a0.x leaves the offset with its plus sign on one side: "a0.x+8" leaves "+8",
    // "8+a0.x" leaves "8+", and both become 8. A bare a0.x leaves nothing and keeps offset 0. A
    // negative offset fails, because ParseInt takes no sign.
    std::string rest = inside.substr(0, at) + inside.substr(at + 4);
    if (!rest.empty() && rest.front() == '+') rest.erase(0, 1);
    if (!rest.empty() && rest.back() == '+') rest.pop_back();
    if (!rest.empty() && !ParseInt(rest, &number)) return false;
    reg->number = static_cast<DWORD>(number);
    reg->relative = true;
    return true;
  }
  return false;
}

// Builds a destination token from the register, its write mask and the result modifiers, which
// arrive already shifted into place.
bool Assembler::Dest(const std::string& text, DWORD modifiers, DWORD* token) {
  std::string name = text, mask;
  const std::size_t dot = text.rfind('.');
  // A dot inside brackets belongs to a0.x and starts no mask, so with brackets present a dot
  // counts only after the closing one.
  if (dot != std::string::npos && text.find(']') == std::string::npos) {
    name = text.substr(0, dot);
    mask = text.substr(dot + 1);
  } else if (dot != std::string::npos && dot > text.find(']')) {
    name = text.substr(0, dot);
    mask = text.substr(dot + 1);
  }
  Register reg;
  // Relative addressing is refused here, as destinations are written by fixed number.
  if (!ReadRegister(name, &reg) || reg.relative) return Fail("\"" + text + "\" is no register this shader may write");
  DWORD bits = 0;
  if (mask.empty()) {
    bits = 0xF;
  } else {
    // Components must strictly rise, which rules out both repeats and wrong order. "xz" sets bits
    // 1 and 4, giving mask 5, while "zx" and "xx" fail.
    int last = -1;
    for (char c : mask) {
      const int k = Component(c);
      if (k < 0 || k <= last) return Fail("\"" + mask + "\" is no write mask (components in order: xyzw or rgba)");
      bits |= 1u << k;
      last = k;
    }
  }
  *token = D3DSP_PARAM_BIT | (reg.type << D3DSP_REGTYPE_SHIFT) | reg.number | (bits << 16) | modifiers;
  return true;
}

// Peels the text from the outside in: sign or complement first, then swizzle, then modifier, and
// what is left must be a register. For "-c[a0.x + 8].zyxw" this leaves negate set, the swizzle
// "zyxw" and the register "c[a0.x + 8]".
bool Assembler::Source(const std::string& input, DWORD* token) {
  std::string text = Trim(input);
  bool negate = false, complement = false;
  if (text.rfind("1-", 0) == 0 || (text.size() > 2 && text[0] == '1' && std::isspace(static_cast<unsigned char>(text[1])) &&
                                   Trim(text.substr(1)).rfind('-', 0) == 0)) {
    complement = true;
    // The inner step drops the "1" and the blanks after it, the outer one the "-", so "1 - r0" and
    // "1-r0" both leave "r0".
    text = Trim(Trim(text.substr(1)).substr(1));
  } else if (!text.empty() && text[0] == '-') {
    negate = true;
    text = Trim(text.substr(1));
  }
  // The swizzle after the last dot (not the dot of a0.x inside brackets).
  std::string swizzle;
  const std::size_t close = text.find(']');
  const std::size_t dot = text.rfind('.');
  if (dot != std::string::npos && (close == std::string::npos || dot > close)) {
    swizzle = text.substr(dot + 1);
    text = text.substr(0, dot);
  }
  // Modifiers after the register (before or after the swizzle).
  DWORD modifier = D3DSPSM_NONE;
  auto takeModifier = [&](std::string* s) {
    const std::size_t u = s->find('_', close == std::string::npos ? 0 : close);
    if (u == std::string::npos) return true;
    const std::string m = Lower(s->substr(u + 1));
    *s = s->substr(0, u);
    // The token has a single modifier field, so a leading minus has to be folded into it:
    // "-t0_bx2" becomes D3DSPSM_SIGNNEG rather than two modifiers.
    if (m == "bias") modifier = negate ? D3DSPSM_BIASNEG : D3DSPSM_BIAS;
    else if (m == "bx2") modifier = negate ? D3DSPSM_SIGNNEG : D3DSPSM_SIGN;
    else if (m == "x2") modifier = negate ? D3DSPSM_X2NEG : D3DSPSM_X2;
    else if (m == "dz" || m == "db") modifier = D3DSPSM_DZ;
    else if (m == "dw" || m == "da") modifier = D3DSPSM_DW;
    else return false;
    return true;
  };
  if (!takeModifier(&text) || !takeModifier(&swizzle)) return Fail("\"" + input + "\" has an unknown source modifier");
  // A plain minus gets its own modifier only when no suffix has already absorbed it.
  if (modifier == D3DSPSM_NONE && negate) modifier = D3DSPSM_NEG;
  if (complement) {
    if (modifier != D3DSPSM_NONE) return Fail("\"" + input + "\": 1- takes no other modifier");
    modifier = D3DSPSM_COMP;
  }
  // These two have no negated form to fold the sign into, so without this check the minus would be
  // lost silently.
  if ((modifier == D3DSPSM_DZ || modifier == D3DSPSM_DW) && negate) return Fail("\"" + input + "\": _dz and _dw take no sign");
  Register reg;
  if (!ReadRegister(text, &reg)) return Fail("\"" + input + "\" is no register this shader may read");
  // Two bits for each component, lowest first. 0xE4 is the unchanged order: 0, 1, 2, 3 at shifts
  // 0, 2, 4 and 6.
  DWORD bits = 0xE4;
  if (!swizzle.empty()) {
    if (swizzle.size() > 4) return Fail("\"" + swizzle + "\" is no swizzle");
    bits = 0;
    int k = 0;
    // k keeps its value once the letters run out, which repeats the last one: ".xy" reads 0, 1, 1,
    // 1 and gives 0x54, and ".b" gives 0xAA.
    for (std::size_t i = 0; i < 4; ++i) {
      if (i < swizzle.size()) {
        k = Component(swizzle[i]);
        if (k < 0) return Fail("\"" + swizzle + "\" is no swizzle");
      }
      bits |= static_cast<DWORD>(k) << (2 * i);
    }
  }
  *token = D3DSP_PARAM_BIT | (reg.type << D3DSP_REGTYPE_SHIFT) | reg.number | (bits << D3DSP_SWIZZLE_SHIFT) |
           (modifier << D3DSP_SRCMOD_SHIFT) | (reg.relative ? D3DVS_ADDRMODE_RELATIVE : 0u);
  return true;
}

// Handles one line: blank lines pass, the first other line is the version, and the rest are def or
// an instruction.
bool Assembler::Line(int line, const std::string& raw) {
  // Stored before anything can fail, since Fail puts it into the message.
  line_ = line;
  std::string text = Trim(raw);
  if (text.empty()) return true;
  if (!versioned_) return Version(text);
  bool coissue = false;
  // The plus may be followed by blanks. It ends up as the co-issue bit in the opcode token.
  if (text[0] == '+') {
    coissue = true;
    text = Trim(text.substr(1));
  }
  std::size_t space = 0;
  while (space < text.size() && !std::isspace(static_cast<unsigned char>(text[space]))) ++space;
  std::string word = Lower(text.substr(0, space));
  const std::vector<std::string> operands = Operands(text.substr(space));
  if (word == "def") {
    if (operands.size() != 5) return Fail("def takes a constant register and four numbers");
    Register reg;
    if (!ReadRegister(operands[0], &reg) || reg.type != D3DSPR_CONST || reg.relative)
      return Fail("def takes a constant register first");
    std::array<float, 4> values{};
    for (int i = 0; i < 4; ++i)
      if (!ParseFloat(operands[static_cast<std::size_t>(i) + 1], &values[static_cast<std::size_t>(i)]))
        return Fail("\"" + operands[static_cast<std::size_t>(i) + 1] + "\" is no number");
    // A def is six tokens: the opcode, the constant register with a full write mask, and the raw
    // bits of four floats, so 1.0 is stored as 0x3F800000.
    tokens_->push_back(D3DSIO_DEF);
    tokens_->push_back(D3DSP_PARAM_BIT | (D3DSPR_CONST << D3DSP_REGTYPE_SHIFT) | D3DSP_WRITEMASK_ALL | reg.number);
    for (float v : values) {
      DWORD bits;
      std::memcpy(&bits, &v, 4);
      tokens_->push_back(bits);
    }
    // Kept apart from the stream as well, because AssembleShaderText turns a vertex shader's
    // constants into declaration tokens.
    defs_.emplace_back(static_cast<int>(reg.number), values);
  } else {
    // Result modifiers follow the name: mul_x2_sat.
    DWORD modifiers = 0;
    int shift = 0;
    bool saturate = false;
    std::size_t u;
    // Suffixes are taken from the right until no underscore is left: "mul_x2_sat" gives sat, then
    // x2, then the bare "mul". If several shifts are written, the leftmost wins because it is read
    // last.
    while ((u = word.rfind('_')) != std::string::npos) {
      const std::string m = word.substr(u + 1);
      word = word.substr(0, u);
      if (m == "sat") saturate = true;
      else if (m == "x2") shift = 1;
      else if (m == "x4") shift = 2;
      else if (m == "x8") shift = 3;
      else if (m == "d2") shift = -1;
      else if (m == "d4") shift = -2;
      else if (m == "d8") shift = -3;
      else return Fail("\"_" + m + "\" is no result modifier");
    }
    // The shift is a four-bit two's complement field: _x2 stores 1, _d2 stores 0xF and _d8 stores
    // 0xD.
    modifiers = (saturate ? D3DSPDM_SATURATE : 0u) | (static_cast<DWORD>(shift & 0xF) << D3DSP_DSTSHIFT_SHIFT);
    const Mnemonic* found = nullptr;
    for (const Mnemonic& m : kMnemonics)
      if (word == m.name) found = &m;
    if (!found) return Fail("\"" + word + "\" is no instruction");
    if (pixel_ && minor_ >= 4 && (word == "tex" || word == "texcoord"))
      return Fail(word + " is written texld or texcrd in pixel shader 1.4");
    if (pixel_ && minor_ < 4 && (word == "texld" || word == "texcrd"))
      return Fail(word + " belongs to pixel shader 1.4");
    if (static_cast<int>(operands.size()) != found->operands)
      return Fail(word + " takes " + std::to_string(found->operands) + " operands, not " +
                  std::to_string(operands.size()));
    // The opcode goes first, then the operands in written order. The first is the destination and
    // takes the result modifiers; the others are sources.
    tokens_->push_back(found->opcode | (coissue ? D3DSI_COISSUE : 0u));
    for (std::size_t i = 0; i < operands.size(); ++i) {
      DWORD token = 0;
      if (i == 0) {
        if (!Dest(operands[0], modifiers, &token)) return false;
      } else if (!Source(operands[i], &token)) {
        return false;
      }
      tokens_->push_back(token);
    }
  }
  // What the device would refuse is refused here, on its line.
  std::vector<DWORD> trial = *tokens_;
  // The end token goes on a copy, so the real stream stays open for the next line. Earlier lines
  // have already passed this check, which is why a refusal can be reported against the current
  // one.
  trial.push_back(D3DSIO_END);
  d3d8::ParsedShader parsed;
  std::string why;
  if (!d3d8::ParseShader(trial.data(), trial.size(), &parsed, &why)) {
    // The parser's message may carry its own location ending in "): ". It is cut off, as Fail puts
    // the source name and line in front.
    const std::size_t colon = why.find("): ");
    return Fail(colon != std::string::npos ? why.substr(colon + 3) : why);
  }
  return true;
}

// Text with nothing but blanks and comments gets as far as this and fails for want of a version.
bool Assembler::Finish() {
  if (!versioned_) return Fail("the shader has no version");
  tokens_->push_back(D3DSIO_END);
  return true;
}

}  // namespace

// constants and errors may be null; tokens may not. A null text is treated as empty.
bool AssembleShaderText(const char* text, std::size_t length, const char* sourceName, std::vector<DWORD>* tokens,
                        std::vector<DWORD>* constants, std::string* errors) {
  tokens->clear();
  if (constants) constants->clear();
  if (errors) errors->clear();
  Assembler assembler(sourceName, tokens);
  // Comments become spaces, keeping the lines.
  std::string clean(text ? text : "", text ? length : 0);
  for (std::size_t i = 0; i < clean.size(); ++i) {
    if (clean[i] == ';' || (clean[i] == '/' && i + 1 < clean.size() && clean[i + 1] == '/')) {
      while (i < clean.size() && clean[i] != '\n') clean[i++] = ' ';
    } else if (clean[i] == '/' && i + 1 < clean.size() && clean[i + 1] == '*') {
      std::size_t j = i;
      // Line breaks inside a block comment are kept so that later errors name the right line. A
      // comment that is not closed blanks the rest of the text.
      while (j < clean.size() && !(clean[j] == '*' && j + 1 < clean.size() && clean[j + 1] == '/')) {
        if (clean[j] != '\n') clean[j] = ' ';
        ++j;
      }
      for (std::size_t k = j; k < clean.size() && k < j + 2; ++k) clean[k] = ' ';
      // Stops on the comment's last character; the loop's own step then moves past it.
      i = j + 1;
    } else if (clean[i] == '\0') {
      // A length that counts the terminating zero would otherwise leave a stray character that no
      // line could parse.
      clean[i] = ' ';
    }
  }
  std::size_t start = 0;
  int line = 1;
  bool ok = true;
  // Equality is allowed so that a last line without a line break is read, as is empty text. After
  // the last line start is one past the size, which ends the loop.
  while (ok && start <= clean.size()) {
    std::size_t end = clean.find('\n', start);
    if (end == std::string::npos) end = clean.size();
    ok = assembler.Line(line++, clean.substr(start, end - start));
    start = end + 1;
  }
  if (ok) ok = assembler.Finish();
  if (!ok) {
    if (errors) *errors = assembler.Error();
    tokens->clear();
    return false;
  }
  if (constants && !assembler.Pixel()) {
    for (const auto& [reg, value] : assembler.Defs()) {
      // For c20 this is 0x82000014, followed by the four floats as raw words.
      constants->push_back((4u << 29) | (1u << 25) | static_cast<DWORD>(reg));
      for (float v : value) {
        DWORD bits;
        std::memcpy(&bits, &v, 4);
        constants->push_back(bits);
      }
    }
  }
  return true;
}

}  // namespace d3dx8
