// Any bytes as the part of a bundle packet after its kind byte: a bundle is
// taken only when it is exactly a valid one (every size in range, nothing
// left over), and its messages written again give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_seed_file.h"
#include "platform/dplay8/dplay8_wire.h"

namespace {

void WriteSeeds(const std::string& folder) {
  const std::vector<std::vector<std::uint8_t>> messages = {
      {0x0D, 0x00, 0x64, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x22},
      {0x06, 0x00, 0x3E},
      std::vector<std::uint8_t>(175, 0x5A),
  };
  ByteWriter two;
  for (std::size_t i = 0; i < 2; ++i) dplay8_wire::WriteBundlePart(two, messages[i].data(), messages[i].size());
  WriteSeedFile(folder + "/two", two.Data());
  ByteWriter three;
  for (const auto& m : messages) dplay8_wire::WriteBundlePart(three, m.data(), m.size());
  WriteSeedFile(folder + "/three", three.Data());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("HALBERD_WRITE_SEEDS")) WriteSeeds(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  dplay8_wire::Bundle bundle;
  if (!bundle.Read(in)) {
    if (!bundle.parts.empty()) __builtin_trap();
    return 0;
  }
  ByteWriter out;
  for (const dplay8_wire::Bundle::Part& part : bundle.parts) {
    if (part.size == 0 || part.size > DPN_MAX_USER_MESSAGE_SIZE) __builtin_trap();
    if (part.bytes < data || part.bytes + part.size > data + size) __builtin_trap();
    dplay8_wire::WriteBundlePart(out, part.bytes, part.size);
  }
  if (out.Size() != size || std::memcmp(out.Data().data(), data, size) != 0) __builtin_trap();
  return 0;
}
