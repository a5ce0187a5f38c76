/*
 * Tells image kinds apart by extension or leading bytes, reads sizes straight from each format's
 * header, and builds blank DDS images in memory. ReadImageInfo asks GetImageDataType for the kind,
 * which then picks the header offsets to read. CreateDdsImage checks the size, assembles the
 * header in a ByteWriter and copies it over a zeroed block. The remaining functions add up texture
 * level sizes and round a number down to a power of two.
 */
#include "render/textures/image_info.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cctype>

#include "foundation/byte_reader.h"
#include "foundation/memory/linear_buffer.h"
#include "foundation/memory/memory_manager.h"

DWORD GetImageFileType(const char* name) {
  const char* dot = name != nullptr ? std::strrchr(name, '.') : nullptr;
  if (dot == nullptr) return IMAGE_UNKNOWN;
  static const struct {
    const char* ext;
    DWORD type;
  } kTypes[] = {{".BMP", IMAGE_BMP}, {".PNG", IMAGE_PNG}, {".TGA", IMAGE_TGA}, {".DDS", IMAGE_DDS}};
  for (const auto& t : kTypes) {
    // The length test comes first so that the loop never reads past the terminator; ".JPEG" fails
    // here.
    bool same = std::strlen(dot) == 4;
    for (int i = 0; same && i < 4; ++i) same = std::toupper(static_cast<unsigned char>(dot[i])) == t.ext[i];
    if (same) return t.type;
  }
  return IMAGE_UNKNOWN;
}

DWORD GetImageDataType(const void* data, std::size_t size) {
  if (data == nullptr || size < 4) return IMAGE_UNKNOWN;
  const auto* b = static_cast<const unsigned char*>(data);
  if (b[0] == 'B' && b[1] == 'M') return IMAGE_BMP;
  if (b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return IMAGE_PNG;
  if (b[0] == 'D' && b[1] == 'D' && b[2] == 'S') return IMAGE_DDS;
  // TGA has no leading signature, so it is what remains after the other tests.
  return IMAGE_TGA;
}

int ReadImageInfo(const void* data, std::size_t size, ImageInfo* info) {
  info->Type = GetImageDataType(data, size);
  info->Width = info->Height = 0;
  ByteReader r(data, data != nullptr ? size : 0);
  switch (info->Type) {
    case IMAGE_BMP: {
      // Width and height are signed 32-bit; a negative height marks a top-down image.
      if (!r.Seek(18)) return 0;
      const std::int32_t w = r.I32(), h = r.I32();
      if (!r.Ok()) return 0;
      // (Widened first: the most negative height has no positive int.)
      info->Width = static_cast<DWORD>(std::abs(static_cast<std::int64_t>(w)));
      info->Height = static_cast<DWORD>(std::abs(static_cast<std::int64_t>(h)));
      return 1;
    }
    case IMAGE_PNG: {
      // The low halves of the header's big-endian width (16) and height (20).
      if (!r.Seek(18)) return 0;
      const std::uint8_t w0 = r.U8(), w1 = r.U8();
      // Skips the high half of the height. With 16 bits kept of each size, a width of 70000 reads
      // as 4464.
      r.Skip(2);
      const std::uint8_t h0 = r.U8(), h1 = r.U8();
      if (!r.Ok()) return 0;
      info->Width = (static_cast<DWORD>(w0) << 8) | w1;
      info->Height = (static_cast<DWORD>(h0) << 8) | h1;
      return 1;
    }
    case IMAGE_DDS: {
      // Offset 12 follows the magic, the header size and the flags; DDS stores height before
      // width.
      if (!r.Seek(12)) return 0;
      const std::uint32_t h = r.U32(), w = r.U32();
      if (!r.Ok()) return 0;
      info->Width = w;
      info->Height = h;
      return 1;
    }
    case IMAGE_TGA: {
      if (!r.Seek(12)) return 0;
      const std::uint16_t w = r.U16(), h = r.U16();
      if (!r.Ok()) return 0;
      info->Width = w;
      info->Height = h;
      return 1;
    }
    default:
      return 0;
  }
}

namespace {

struct DdsPixelFormat {
  D3DFORMAT format;
  DWORD flags, bits, red, green, blue, alpha, bytesPerPixel;
};

const DdsPixelFormat kDdsPixelFormats[] = {
    {D3DFMT_R8G8B8, 0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0, 3},
    {D3DFMT_A8R8G8B8, 0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 4},
    {D3DFMT_R5G6B5, 0x40, 16, 0xF800, 0x7E0, 0x1F, 0, 2},
    {D3DFMT_A1R5G5B5, 0x41, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, 2},
    {D3DFMT_A4R4G4B4, 0x41, 16, 0xF00, 0xF0, 0xF, 0xF000, 2},
};

}  // namespace

DWORD CreateDdsImage(DWORD width, DWORD height, D3DFORMAT format, BYTE** image, CLinearBuffer* buffer) {
  const DdsPixelFormat* pf = nullptr;
  for (const auto& e : kDdsPixelFormats)
    if (e.format == format) pf = &e;
  // A8 has no table entry but still gets one byte per pixel; any other unlisted format gives 0 and
  // so a bare 128-byte header.
  const DWORD bytesPerPixel = pf != nullptr ? pf->bytesPerPixel : (format == D3DFMT_A8 ? 1 : 0);
  // An image whose byte size has no 32-bit value is refused: a wrapped size
  // would be smaller than the pixels the caller goes on to write.
  const std::uint64_t pixels = bytesPerPixel != 0 ? static_cast<std::uint64_t>(width) * height : 0;
  // The pixel test comes first to keep the 64-bit product from overflowing. At 4 bytes per pixel,
  // 32768 x 32768 already gives 4294967296 bytes and is refused.
  if (pixels > 0xFFFFFFFFu || 128 + bytesPerPixel * pixels > 0xFFFFFFFFu) {
    *image = nullptr;
    return 0;
  }
  const auto size = static_cast<DWORD>(128 + bytesPerPixel * pixels);

  ByteWriter w;
  w.U32(0x20534444);  // "DDS "
  w.U32(124);
  // The two values differ by 8, the DDS flag for a valid pitch, which is written below only for
  // formats in the table.
  w.U32(pf != nullptr ? 0x100F : 0x1007);
  w.U32(height);
  w.U32(width);
  w.U32(pf != nullptr ? bytesPerPixel * width : 0);
  for (int i = 0; i < 13; ++i) w.U32(0);  // depth, mip count, 11 reserved words
  // Pixel format record at offset 76.
  w.U32(32);
  w.U32(pf != nullptr ? pf->flags : 0);
  w.U32(0);  // FourCC
  w.U32(pf != nullptr ? pf->bits : 0);
  w.U32(pf != nullptr ? pf->red : 0);
  w.U32(pf != nullptr ? pf->green : 0);
  w.U32(pf != nullptr ? pf->blue : 0);
  w.U32(pf != nullptr ? pf->alpha : 0);
  w.U32(0x1000);  // caps: texture
  // These words bring the header to 32 words, the 128 bytes counted in size.
  for (int i = 0; i < 4; ++i) w.U32(0);

  BYTE* out = nullptr;
  if (buffer != nullptr) {
    out = static_cast<BYTE*>(buffer->Alloc(size, 4));
    if (out == nullptr) {
      *image = nullptr;
      return 0;
    }
  } else {
    MEM_OWNER();
    out = MEM_NEW(MEMCAT_GAME) BYTE[size];
  }
  // Clearing must come before the copy, which lays the header over the first 128 bytes and leaves
  // the pixels zero.
  std::memset(out, 0, size);
  std::memcpy(out, w.Data().data(), w.Size());
  *image = out;
  return size;
}

DWORD GetTextureMemorySize(IDirect3DTexture8* texture) {
  DWORD total = 0;
  const DWORD levels = texture->GetLevelCount();
  for (DWORD i = 0; i < levels; ++i) {
    D3DSURFACE_DESC desc;
    if (SUCCEEDED(texture->GetLevelDesc(i, &desc))) total += desc.Size;
  }
  return total;
}

DWORD GetCubeTextureMemorySize(IDirect3DCubeTexture8* cube) {
  DWORD total = 0;
  const DWORD levels = cube->GetLevelCount();
  for (DWORD i = 0; i < levels; ++i) {
    D3DSURFACE_DESC desc;
    // GetLevelDesc describes one face of the level, so six faces take six times this sum.
    if (SUCCEEDED(cube->GetLevelDesc(i, &desc))) total += desc.Size;
  }
  return total;
}

DWORD HighestPowerOfTwo(DWORD x) {
  if (x == 0) return 0;
  // The bit moves up once for each shift that leaves x non-zero: 100 goes through 50, 25, 12, 6, 3
  // and 1, giving 64.
  DWORD bit = 1;
  while (x >>= 1) bit <<= 1;
  return bit;
}
