// Any bytes as a datagram the transport received, before ENet reads it:
// the rewrite of an oversized packet's fragments stays within the datagram,
// keeps its length, and a second pass finds nothing left to rewrite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_seed_file.h"
#include "platform/dplay8/enet_oversized.h"

namespace {

void Big16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void Big32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Big16(b, v >> 16);
  Big16(b, v & 0xFFFF);
}

// A datagram as ENet writes one: the peer id with the sent-time flag and
// the time, an acknowledgement, then a fragment (command 8 reliable, 12
// unreliable) of `data` bytes of a packet of `total` bytes.
std::vector<std::uint8_t> Datagram(std::uint8_t command, std::uint32_t total, std::uint16_t data) {
  std::vector<std::uint8_t> b;
  Big16(b, 0x8003);
  Big16(b, 0x0100);
  for (std::uint8_t byte : {0x01, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x80}) b.push_back(byte);
  b.push_back(command);
  b.push_back(0);
  Big16(b, 7);
  Big16(b, 7);
  Big16(b, data);
  Big32(b, (total + data - 1) / data);
  Big32(b, 0);
  Big32(b, total);
  Big32(b, 0);
  b.insert(b.end(), data, 0x42);
  return b;
}

void WriteSeeds(const std::string& folder) {
  WriteSeedFile(folder + "/reliable_oversized", Datagram(0x88, 10000, 1200));
  WriteSeedFile(folder + "/unreliable_oversized", Datagram(0x0C, 20000, 1200));
  WriteSeedFile(folder + "/within_limit", Datagram(0x88, 4000, 1200));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("HALBERD_WRITE_SEEDS")) WriteSeeds(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the datagram's size: a write past its end is caught.
  std::vector<std::uint8_t> datagram(data, data + size);
  dplay8::TameOversizedFragments(datagram.data(), datagram.size(), 8192);
  if (datagram.size() != size) __builtin_trap();
  if (dplay8::TameOversizedFragments(datagram.data(), datagram.size(), 8192) != 0) __builtin_trap();
  return 0;
}
