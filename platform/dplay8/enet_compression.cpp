/*
 * Gives an ENet host range-coder compression and can unpack a received datagram in place of ENet.
 * UsePacking installs the callbacks; OpenPackedDatagram then uses the installed decompressor,
 * leaving the host's received data plain for whatever reads it next.
 */
#include "platform/dplay8/enet_compression.h"

#include <cstdint>
#include <cstring>

namespace dplay8 {

namespace {

// ENet's header flags in the high byte of its big-endian first word.
constexpr std::uint8_t kPackedHigh = 0x40;
constexpr std::uint8_t kSentTimeHigh = 0x80;

std::size_t ENET_CALLBACK Pack(void* context, const ENetBuffer* in, std::size_t count, std::size_t limit,
                               enet_uint8* out, std::size_t outLimit) {
  // 0: ENet sends the datagram as it is.
  if (limit > kPackedDatagramLimit || count > ENET_BUFFER_MAXIMUM) return 0;
  // The coder reads past an empty buffer (an empty packet's data): only
  // the buffers that hold bytes go to it.
  ENetBuffer filled[ENET_BUFFER_MAXIMUM];
  std::size_t n = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (in[i].dataLength > 0) filled[n++] = in[i];
  // With nothing to code, the datagram also goes out unpacked.
  if (n == 0) return 0;
  return enet_range_coder_compress(context, filled, n, limit, out, outLimit);
}

std::size_t ENET_CALLBACK Unpack(void* context, const enet_uint8* in, std::size_t limit, enet_uint8* out,
                                 std::size_t outLimit) {
  return enet_range_coder_decompress(context, in, limit, out, outLimit);
}

void ENET_CALLBACK Destroy(void* context) { enet_range_coder_destroy(context); }

}  // namespace

bool UsePacking(ENetHost* host) {
  ENetCompressor coder{};
  coder.context = enet_range_coder_create();
  if (coder.context == nullptr) return false;
  coder.compress = &Pack;
  coder.decompress = &Unpack;
  coder.destroy = &Destroy;
  // ENet copies the structure, so the local may go; the host then owns the context and frees it
  // through Destroy.
  enet_host_compress(host, &coder);
  return true;
}

bool OpenPackedDatagram(ENetHost* host) {
  std::uint8_t* data = host->receivedData;
  const std::size_t size = host->receivedDataLength;
  // True also means there was nothing to unpack.
  if (data == nullptr || size < 2 || (data[0] & kPackedHigh) == 0 || host->compressor.decompress == nullptr) return true;
  // The second packet buffer is the output, so input already there is refused below.
  std::uint8_t* opened = host->packetData[1];
  // The header stays uncompressed: two bytes, or four with a sent time.
  const std::size_t header = (data[0] & kSentTimeHigh) != 0 ? 4 : 2;
  if (size < header || data == opened) return false;
  const std::size_t length = host->compressor.decompress(host->compressor.context, data + header, size - header,
                                                         opened + header, sizeof host->packetData[1] - header);
  if (length == 0) return false;
  std::memcpy(opened, data, header);
  // Clearing the flag keeps ENet from decompressing the data again.
  opened[0] = static_cast<std::uint8_t>(opened[0] & ~kPackedHigh);
  host->receivedData = opened;
  host->receivedDataLength = header + length;
  return true;
}

}  // namespace dplay8
