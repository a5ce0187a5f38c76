// The shader assembler: the text of vertex shader 1.1 and pixel shaders 1.1
// to 1.4 into the token stream CreateVertexShader and CreatePixelShader take.
//
//   vs.1.1                      ; the version comes first ("vs_1_1" also)
//   def c20, 1.0, 0.5, 0, 1     ; constants
//   m4x4 oPos, v0, c2           ; op[_sat|_x2|_x4|_x8|_d2|_d4|_d8] dst[.mask], src ...
//   mov r1.xyz, -c[a0.x + 8].zyxw
//   +mov r0.a, t0_bx2.b         ; "+": co-issued with the instruction before
//
// Sources take "-" and "1-" before them, "_bias", "_bx2", "_x2", "_dz"
// ("_db"), "_dw" ("_da") after them, and a swizzle of one to four
// components (xyzw or rgba; a short one repeats its last).  Comments run
// from ";" or "//" to the end of the line, or between "/*" and "*/".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8_types.h"

namespace d3dx8 {

// Assembles `length` bytes of text.  True with the tokens (the end token
// last); for a vertex shader *constants receives the declaration tokens of
// its "def" constants, to be added to a declaration.  False with one line a
// fault in *errors, "<sourceName>(<line>) : error: <what>".
bool AssembleShaderText(const char* text, std::size_t length, const char* sourceName, std::vector<DWORD>* tokens,
                        std::vector<DWORD>* constants, std::string* errors);

}  // namespace d3dx8
