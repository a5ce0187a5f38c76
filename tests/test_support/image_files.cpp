/*
 * Encodes texel arrays as complete image files held in byte vectors, so that decoders can be
 * tested without files on disk. BMP, TGA and DDS are laid out field by field through ByteWriter,
 * while PNG and JPEG go through libpng and libjpeg. Texels arrive with row 0 on top, so the
 * builders of bottom-up formats walk the rows backwards. Texels and indices are read without a
 * bounds check: the caller supplies at least w * h of them.
 */
#include "test_support/image_files.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <cstring>

#include "foundation/byte_reader.h"
#include "test_support/bmp_headers.h"

Bytes MakeBmp24(std::uint32_t w, std::uint32_t h, const Texels& argb) {
  // BMP rows are padded to a multiple of four bytes: w = 3 gives 9 bytes of colour and a stride of
  // 12, so three zero bytes follow each row.
  std::uint32_t stride = (w * 3 + 3) & ~3u;
  ByteWriter out;
  WriteBmpHeaders(out, {.Width = static_cast<std::int32_t>(w),
                        .Height = static_cast<std::int32_t>(h),
                        .PixelBytes = stride * h});
  // The test comes before the decrement, so the unsigned y runs from h - 1 down to 0 without
  // wrapping, and h = 0 writes no rows.
  for (std::uint32_t y = h; y-- > 0;) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t c = argb[y * w + x];
      out.U8(c & 0xFF);
      out.U8((c >> 8) & 0xFF);
      out.U8((c >> 16) & 0xFF);
    }
    for (std::uint32_t p = w * 3; p < stride; ++p) out.U8(0);
  }
  return out.Data();
}

Bytes MakeBmp8(std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& indices, const Texels& palette) {
  std::uint32_t stride = (w + 3) & ~3u;
  const std::uint32_t paletteBytes = 4 * static_cast<std::uint32_t>(palette.size());
  ByteWriter out;
  WriteBmpHeaders(out, {.Width = static_cast<std::int32_t>(w),
                        .Height = static_cast<std::int32_t>(h),
                        .BitsPerPixel = 8,
                        .PaletteBytes = paletteBytes,
                        .PixelBytes = stride * h,
                        .ColoursUsed = static_cast<std::uint32_t>(palette.size())});
  // A palette entry takes four bytes, blue first; the mask clears the texel's alpha so that the
  // reserved fourth byte is 0.
  for (std::uint32_t c : palette) out.U32(c & 0xFFFFFF);
  for (std::uint32_t y = h; y-- > 0;) {
    for (std::uint32_t x = 0; x < w; ++x) out.U8(indices[y * w + x]);
    for (std::uint32_t p = w; p < stride; ++p) out.U8(0);
  }
  return out.Data();
}

Bytes MakeTga(std::uint32_t w, std::uint32_t h, const Texels& argb, int bits, bool rle, bool topDown) {
  ByteWriter out;
  out.U8(0);
  out.U8(0);
  out.U8(rle ? 10 : 2);
  out.U16(0);
  out.U16(0);
  out.U8(0);
  out.U16(0);
  out.U16(0);
  out.U16(static_cast<std::uint16_t>(w));
  out.U16(static_cast<std::uint16_t>(h));
  out.U8(static_cast<std::uint8_t>(bits));
  // 0x20 marks rows stored from the top, and the low bits give the number of alpha bits, 8 for
  // 32-bit texels. The row order below must agree with it.
  out.U8(static_cast<std::uint8_t>((topDown ? 0x20 : 0) | (bits == 32 ? 8 : 0)));
  auto pixel = [&](std::uint32_t c) {
    out.U8(c & 0xFF);
    out.U8((c >> 8) & 0xFF);
    out.U8((c >> 16) & 0xFF);
    if (bits == 32) out.U8(c >> 24);
  };
  // The texels in file order. Packing works on this flat list, so a run may continue from one row
  // into the next.
  std::vector<std::uint32_t> order;
  for (std::uint32_t i = 0; i < h; ++i) {
    std::uint32_t y = topDown ? i : h - 1 - i;
    for (std::uint32_t x = 0; x < w; ++x) order.push_back(argb[y * w + x]);
  }
  if (!rle) {
    for (std::uint32_t c : order) pixel(c);
    return out.Data();
  }
  // Runs of equal texels as repeat packets, single texels as raw packets.
  for (std::size_t i = 0; i < order.size();) {
    std::size_t run = 1;
    while (i + run < order.size() && order[i + run] == order[i] && run < 128) ++run;
    if (run > 1) {
      // The low seven bits hold the run less one, hence the limit of 128: five equal texels give
      // 0x84, followed by the texel once.
      out.U8(static_cast<std::uint8_t>(0x80 | (run - 1)));
      pixel(order[i]);
    } else {
      out.U8(0);
      pixel(order[i]);
    }
    i += run;
  }
  return out.Data();
}

Bytes MakePng(std::uint32_t w, std::uint32_t h, const Texels& argb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  // On a little-endian machine an ARGB word lies in memory as blue, green, red, alpha, so the
  // texels need no conversion.
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  // With no buffer the first call only works out the size; the second writes the file, and the
  // vector is then cut to the size it reports.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, argb.data(), 0, nullptr));
  Bytes bytes(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, argb.data(), 0, nullptr));
  bytes.resize(size);
  return bytes;
}

Bytes MakeJpeg(std::uint32_t w, std::uint32_t h, const Texels& argb) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  // The error handler has to be in place before jpeg_create_compress, which already reports
  // through it.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = w;
  info.image_height = h;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(w * 3);
  // jpeg_write_scanlines advances next_scanline, which is both the loop counter and the source
  // row.
  while (info.next_scanline < h) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t c = argb[info.next_scanline * w + x];
      row[x * 3] = (c >> 16) & 0xFF;
      row[x * 3 + 1] = (c >> 8) & 0xFF;
      row[x * 3 + 2] = c & 0xFF;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The library allocated the buffer with malloc and leaves it to the caller, so it is copied
  // first and then released with free.
  Bytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

Bytes MakeDds(std::uint32_t w, std::uint32_t h, std::uint32_t mipCount, bool cube, std::uint32_t pfFlags,
              std::uint32_t fourCc, std::uint32_t bits, const std::uint32_t masks[4], const Bytes& payload) {
  ByteWriter out;
  out.U32(0x20534444);
  out.U32(124);
  out.U32(0x1007 | (mipCount > 1 ? 0x20000 : 0));
  out.U32(h);
  out.U32(w);
  out.U32(0);
  out.U32(0);
  out.U32(mipCount);
  for (int i = 0; i < 11; ++i) out.U32(0);
  out.U32(32);
  out.U32(pfFlags);
  out.U32(fourCc);
  out.U32(bits);
  for (int i = 0; i < 4; ++i) out.U32(masks[i]);
  out.U32(0x1000);
  // A cube map is declared with all six faces, so the payload has to hold six.
  out.U32(cube ? 0xFE00 : 0);
  out.U32(0);
  out.U32(0);
  out.U32(0);
  out.Bytes(payload.data(), payload.size());
  return out.Data();
}

Bytes MakeDdsArgb(std::uint32_t w, std::uint32_t h, const Texels& argb) {
  const std::uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
  ByteWriter payload;
  for (std::uint32_t c : argb) payload.U32(c);
  return MakeDds(w, h, 1, false, 0x41, 0, 32, masks, payload.Data());
}

Bytes Dxt1Block(std::uint16_t c0, std::uint16_t c1, const int indices[16]) {
  ByteWriter out;
  out.U16(c0);
  out.U16(c1);
  std::uint32_t bits = 0;
  // Texel 0 takes the lowest two bits: index 3 at i = 5 sets bits 10 and 11, 0xC00.
  for (int i = 0; i < 16; ++i) bits |= static_cast<std::uint32_t>(indices[i] & 3) << (2 * i);
  out.U32(bits);
  return out.Data();
}

Bytes MakeBmpRle8(std::uint32_t w, std::uint32_t h, const Bytes& packed, const Texels& palette) {
  const std::uint32_t paletteBytes = 4 * static_cast<std::uint32_t>(palette.size());
  ByteWriter out;
  WriteBmpHeaders(out, {.Width = static_cast<std::int32_t>(w),
                        .Height = static_cast<std::int32_t>(h),
                        .BitsPerPixel = 8,
                        .Compression = 1,  // run-length, 8 bits
                        .PaletteBytes = paletteBytes,
                        .PixelBytes = static_cast<std::uint32_t>(packed.size()),
                        .SizeImage = static_cast<std::uint32_t>(packed.size()),
                        .ColoursUsed = static_cast<std::uint32_t>(palette.size())});
  for (std::uint32_t c : palette) out.U32(c & 0xFFFFFF);
  // The packed bytes go in as given, so the caller includes the end-of-row and end-of-bitmap
  // codes.
  out.Bytes(packed.data(), packed.size());
  return out.Data();
}
