// The assembled token stream of a ".vso" or ".pso" file, checked before the
// device reads it: the device takes a bare pointer and reads tokens until the
// end token, so a damaged file must be stopped here.
#pragma once

#include <cstdint>

// True when the tokens of size bytes of data end inside them: after the
// version token, each comment (opcode 0xFFFE, its length in bits 16-30) is
// skipped whole, "def" takes its destination and four values, any other
// instruction the parameter tokens (bit 31 set) that follow it, until the end
// token 0x0000FFFF.  False when the tokens run out first.
bool ShaderTokensEndInFile(const void* data, std::uint32_t size);
