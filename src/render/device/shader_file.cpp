#include "render/device/shader_file.h"

#include "foundation/byte_reader.h"
#include "platform/d3d8/shader_tokens.h"

namespace {

// A parameter token (destination or source) has bit 31 set.
constexpr std::uint32_t kParameterBit = 0x80000000;
// What follows the "def" instruction: its destination and four values.
constexpr std::size_t kDefWords = 5;

}  // namespace

bool ShaderTokensEndInFile(const void* data, std::uint32_t size) {
  if (data == nullptr) return false;
  ByteReader in(data, size);
  in.U32();  // the version: the device judges it
  std::uint32_t token = in.U32();
  while (in.Ok()) {
    if (token == D3DSIO_END) return true;
    const std::uint32_t opcode = token & D3DSI_OPCODE_MASK;
    if (opcode == D3DSIO_COMMENT) {
      in.Skip(4 * static_cast<std::size_t>((token & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT));
      token = in.U32();
    } else if (opcode == D3DSIO_DEF) {
      in.Skip(4 * kDefWords);
      token = in.U32();
    } else {
      do token = in.U32();
      while (in.Ok() && (token & kParameterBit) != 0);
    }
  }
  return false;
}
