// Any bytes as a datagram the transport received, before ENet reads it: a
// datagram marked packed is opened by the range coder into the host's own
// buffer, within it, and what it opens to goes on to the rewrite of
// oversized fragments as any unpacked datagram does.
#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_seed_file.h"
#include "platform/dplay8/enet_compression.h"
#include "platform/dplay8/enet_oversized.h"

namespace {

ENetHost* g_Host = nullptr;

void Big16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}

// A small datagram as ENet writes one, packed by the host's coder: the
// header (peer id with the packed and sent-time flags, the time) and then,
// packed, an acknowledgement and a reliable send of `payload` bytes.
std::vector<std::uint8_t> PackedDatagram(std::uint16_t payload) {
  std::vector<std::uint8_t> body;
  for (std::uint8_t byte : {0x01, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x80}) body.push_back(byte);
  body.push_back(0x86);
  body.push_back(0);
  Big16(body, 7);
  Big16(body, payload);
  body.insert(body.end(), payload, 0x42);
  ENetBuffer in{};
  in.data = body.data();
  in.dataLength = body.size();
  std::vector<std::uint8_t> out(4 + body.size() + 64);
  const std::size_t packed = g_Host->compressor.compress(g_Host->compressor.context, &in, 1, body.size(),
                                                         out.data() + 4, out.size() - 4);
  if (packed == 0) return {};
  out[0] = 0x80 | 0x40;
  out[1] = 0x00;
  out[2] = 0x01;
  out[3] = 0x00;
  out.resize(4 + packed);
  return out;
}

void WriteSeeds(const std::string& folder) {
  int written = 0;
  for (std::uint16_t payload : {8, 40, 90}) {
    const std::vector<std::uint8_t> seed = PackedDatagram(payload);
    if (seed.empty()) continue;
    WriteSeedFile(folder + "/packed_" + std::to_string(payload), seed);
    ++written;
  }
  if (written == 0) {
    std::fprintf(stderr, "the coder packed none of the seed datagrams\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (enet_initialize() != 0) std::abort();
  g_Host = enet_host_create(nullptr, 1, 1, 0, 0);
  if (g_Host == nullptr || !dplay8::UsePacking(g_Host)) std::abort();
  if (const char* folder = std::getenv("HALBERD_WRITE_SEEDS")) WriteSeeds(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the datagram's size: a read past its end is caught.
  std::vector<std::uint8_t> datagram(data, data + size);
  g_Host->receivedData = datagram.data();
  g_Host->receivedDataLength = datagram.size();
  if (dplay8::OpenPackedDatagram(g_Host)) {
    const bool opened = g_Host->receivedData != datagram.data();
    if (opened && g_Host->receivedDataLength > sizeof g_Host->packetData[1]) __builtin_trap();
    if (!opened && g_Host->receivedDataLength != size) __builtin_trap();
    const std::size_t length = g_Host->receivedDataLength;
    dplay8::TameOversizedFragments(g_Host->receivedData, length, 8192);
  }
  g_Host->receivedData = nullptr;
  g_Host->receivedDataLength = 0;
  return 0;
}
