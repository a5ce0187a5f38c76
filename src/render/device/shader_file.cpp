#include "render/device/shader_file.h"

#include <cstring>

namespace {

constexpr std::uint32_t kEndToken = 0x0000FFFF;
constexpr std::uint32_t kOpcodeMask = 0x0000FFFF;
constexpr std::uint32_t kCommentOpcode = 0xFFFE;
constexpr std::uint32_t kCommentSizeMask = 0x7FFF0000;
constexpr std::uint32_t kDefOpcode = 0x51;
constexpr std::uint32_t kParameterBit = 0x80000000;
// "def": the instruction, its destination and four values.
constexpr std::uint64_t kDefTokens = 6;

}  // namespace

bool ShaderTokensEndInFile(const void* data, std::uint32_t size) {
  if (data == nullptr) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  const std::uint64_t words = size / 4;
  auto word = [&](std::uint64_t i) {
    std::uint32_t w;
    std::memcpy(&w, bytes + 4 * i, 4);  // little-endian, as the device reads it
    return w;
  };
  // Token 0 is the version; the device judges it.
  std::uint64_t at = 1;
  while (at < words) {
    const std::uint32_t token = word(at);
    if (token == kEndToken) return true;
    const std::uint32_t opcode = token & kOpcodeMask;
    if (opcode == kCommentOpcode) {
      at += 1 + ((token & kCommentSizeMask) >> 16);
    } else if (opcode == kDefOpcode) {
      at += kDefTokens;
    } else {
      ++at;
      while (at < words && (word(at) & kParameterBit) != 0) ++at;
    }
  }
  return false;
}
