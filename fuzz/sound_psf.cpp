// Feeds PSF blocks to the decoder.  Input: one byte (bits 0..1 the format,
// bit 2 stereo, bits 3..7 a count of samples asked per call, in blocks),
// then the compressed bytes.  The decoder must write no more than it was
// asked for and read no more than it was given.
//
// Seeds (HALBERD_WRITE_SEEDS=<folder>): a tone, a sweep and noise, mono and
// stereo, in both block formats, encoded by the sound tool's own encoder,
// each asked for in small and large calls.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_seed_file.h"
#include "make_sounds/psf_encoder.h"
#include "sound/psf_decoder.h"

namespace {

std::vector<std::int16_t> Samples(int kind, std::size_t count) {
  std::vector<std::int16_t> out(count);
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i);
    double v = 0;
    if (kind == 0) v = 12000 * std::sin(t * 0.07);
    if (kind == 1) v = 30000 * std::sin(t * t * 0.0004);
    if (kind == 2) {
      noise = noise * 1103515245u + 12345u;
      v = static_cast<double>(static_cast<std::int32_t>(noise >> 16) - 32768);
    }
    out[i] = static_cast<std::int16_t>(v);
  }
  return out;
}

void WriteSeeds(const std::string& folder) {
  const char* kinds[] = {"tone", "sweep", "noise"};
  for (int kind = 0; kind < 3; ++kind)
    for (int format = 0; format < 2; ++format)
      for (int stereo = 0; stereo < 2; ++stereo) {
        const std::vector<std::int16_t> samples = Samples(kind, 480);
        const std::vector<std::uint8_t> blocks = stereo != 0 ? EncodePsfStereo(samples.data(), samples.size() / 2, format)
                                                             : EncodePsf(samples.data(), samples.size(), format);
        for (int calls : {1, 31}) {
          std::vector<std::uint8_t> seed;
          seed.push_back(static_cast<std::uint8_t>(format | stereo << 2 | calls << 3));
          seed.insert(seed.end(), blocks.begin(), blocks.end());
          WriteSeedFile(folder + "/" + kinds[kind] + "_f" + std::to_string(format) + (stereo != 0 ? "_stereo" : "_mono") +
                            "_c" + std::to_string(calls),
                        seed);
        }
      }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("HALBERD_WRITE_SEEDS")) WriteSeeds(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  PsfStream s;
  s.format = data[0] & 3;
  const bool stereo = (data[0] & 4) != 0;
  const std::uint32_t perCall = 1 + (data[0] >> 3) * 7u;
  s.read = data + 1;
  s.size = static_cast<std::uint32_t>(size - 1);
  // Guard samples after what the decoder is asked to fill.
  std::vector<std::int16_t> out(perCall + 64, 0x5A5A);
  std::size_t consumed = 0;
  for (;;) {
    const std::uint32_t used = PsfDecoder::Decode(&s, perCall, out.data(), stereo);
    for (std::size_t i = perCall; i < out.size(); ++i)
      if (out[i] != 0x5A5A) __builtin_trap();
    if (used == 0) break;
    consumed += used;
    if (consumed > size - 1 || s.read != data + 1 + consumed) __builtin_trap();
    s.size -= used;
  }
  PsfDecoder::PcmSize(s);
  PsfDecoder::CompressedSize(s, static_cast<std::uint32_t>(size));
  return 0;
}
