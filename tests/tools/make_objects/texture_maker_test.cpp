/*
 * Paints textures from small hand-built sources and checks the pixels, then encodes them and reads
 * the files back through the image decoders. Pixels are 0xAARRGGBB words, one per texel, in rows
 * from the top, so a decoded picture can be compared with MakeTexturePixels word for word. That
 * comparison depends on painting being repeatable, which the pattern test checks first. The logo
 * test takes its source from the repository's description instead and compares it with a title
 * picture painted separately.
 */
#include "make_objects/texture_maker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "make_objects/object_description.h"
#include "make_sprites/title_picture.h"
#include "platform/d3dx8/image_decoder.h"

namespace {

// The pattern also serves as the name, which is why the file names expected below are the pattern
// plus an extension. Colours are 0xRRGGBB without alpha; the painter supplies the top byte.
TextureSource Texture(const std::string& pattern, int w, int h, std::vector<std::uint32_t> colours) {
  TextureSource t;
  t.Name = pattern;
  t.Width = w;
  t.Height = h;
  t.Pattern = pattern;
  t.Colours = std::move(colours);
  return t;
}

TEST(TextureMaker, PatternsUseTheirColoursAndOnlyLeavesAreTransparent) {
  struct Case {
    TextureSource texture;
    bool transparent;
  };
  const Case cases[] = {
      {Texture("solid", 4, 4, {0x123456}), false},
      {Texture("checker", 16, 16, {0xFF0000, 0x0000FF}), false},
      {Texture("noise", 32, 32, {0x202020, 0xE0E0E0}), false},
      {Texture("planks", 64, 32, {0xA07040, 0x302010}), false},
      {Texture("bricks", 64, 64, {0xA04030, 0xD0D0C0}), false},
      {Texture("bark", 32, 64, {0x604030, 0x302018}), false},
      {Texture("leaves", 64, 64, {0x30A030}), true},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> px = MakeTexturePixels(c.texture);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(c.texture.Width * c.texture.Height)) << c.texture.Pattern;
    // Painting twice must give identical words, so a pattern with random-looking detail may not
    // carry state from one call to the next.
    EXPECT_EQ(px, MakeTexturePixels(c.texture)) << c.texture.Pattern << ": the same text gives the same picture";
    std::size_t clear = 0, opaque = 0;
    std::set<std::uint32_t> distinct;
    for (std::uint32_t p : px) {
      clear += (p >> 24) == 0;
      opaque += (p >> 24) == 0xFF;
      distinct.insert(p);
    }
    // No texel of these patterns may be partly transparent: alpha is either 0 or 0xFF. The pool
    // pattern, tested further down, is the one with values between.
    EXPECT_EQ(clear + opaque, px.size()) << c.texture.Pattern;
    if (c.transparent) {
      // Leaves cover a fair part of the picture, and leave a fair part clear.
      EXPECT_GT(clear, px.size() / 5) << c.texture.Pattern;
      // For 64 x 64 the bound is 4096 / 5 = 819, so at least 820 texels must be opaque and as many
      // clear.
      EXPECT_GT(opaque, px.size() / 5) << c.texture.Pattern;
    } else {
      EXPECT_EQ(opaque, px.size()) << c.texture.Pattern;
    }
    if (c.texture.Pattern == "solid") {
      EXPECT_EQ(distinct, std::set<std::uint32_t>{0xFF123456u});
    } else if (c.texture.Pattern == "checker") {
      EXPECT_EQ(distinct, (std::set<std::uint32_t>{0xFFFF0000u, 0xFF0000FFu}));
    } else {
      // Five or more values are needed, which the one or two colours of the source cannot give
      // alone; the painter has to mix shades of them.
      EXPECT_GT(distinct.size(), 4u) << c.texture.Pattern << " has some texture to it";
    }
  }
  // Planks and bricks draw their seams and mortar in the second colour.
  std::vector<std::uint32_t> bricks = MakeTexturePixels(Texture("bricks", 64, 64, {0xA04030, 0xD0D0C0}));
  EXPECT_EQ(bricks[0], 0xFFD0D0C0u);
  // The index is row * width + column, so 64 * 8 + 5 is column 5 of row 8.
  EXPECT_EQ(bricks[64 * 8 + 5], 0xFFD0D0C0u);  // the mortar line above the second row
}

TEST(TextureMaker, TgaReadsBackThroughTheImageReader) {
  TextureSource t = Texture("leaves", 24, 16, {0x30A030});
  std::vector<std::uint32_t> px = MakeTexturePixels(t);
  std::vector<std::uint8_t> tga = EncodeTga(t.Width, t.Height, px);
  // An 18-byte TGA header and four bytes a texel, uncompressed and with no footer: 18 + 1536 =
  // 1554. The sides differ, so swapping width and height would show up in the checks below.
  EXPECT_EQ(tga.size(), 18u + 24 * 16 * 4);
  d3dx8::DecodedImage image;
  ASSERT_TRUE(d3dx8::DecodeTga(tga.data(), tga.size(), &image));
  EXPECT_EQ(image.width, 24u);
  EXPECT_EQ(image.height, 16u);
  EXPECT_EQ(image.argb, px);  // rows top first, alpha kept
}

// The texels of level 0: decoded ARGB, or those a DDS keeps in its input
// (A8R8G8B8: one little-endian word each).
std::vector<std::uint32_t> DecodedTexels(const d3dx8::DecodedImage& image) {
  // With neither form of pixels present this returns an empty vector, so the caller's comparison
  // fails instead of levelData[0] being read out of range.
  if (!image.argb.empty() || image.levelData.empty()) return image.argb;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(image.width) * image.height);
  const std::uint8_t* p = image.levelData[0];
  for (std::uint32_t& t : out) {
    // Bytes lie in the order blue, green, red, alpha: 30 A0 30 FF becomes 0xFF30A030. Each is
    // widened to unsigned before its shift, since a promoted int shifted by 24 could run into the
    // sign bit.
    t = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    p += 4;
  }
  return out;
}

TEST(TextureMaker, ATransparentPictureIsWrittenAsADdsThatKeepsItsAlpha) {
  const TextureSource leaves = Texture("leaves", 24, 16, {0x30A030});
  const TextureSource bricks = Texture("bricks", 16, 16, {0xA04030, 0xD0D0C0});
  EXPECT_EQ(TextureFileName(leaves), "leaves.dds");
  EXPECT_EQ(TextureFileName(bricks), "bricks.tga");
  const std::vector<std::uint8_t> dds = EncodeTextureFile(leaves);
  // The magic word and header take 4 + 124 = 128 bytes, which leaves room for exactly one level of
  // 1536 bytes and no smaller mip levels.
  ASSERT_EQ(dds.size(), 128u + 24 * 16 * 4);
  d3dx8::DecodedImage image;
  ASSERT_TRUE(d3dx8::DecodeDds(dds.data(), dds.size(), &image));
  EXPECT_EQ(image.width, 24u);
  EXPECT_EQ(image.height, 16u);
  EXPECT_EQ(image.sourceFormat, D3DFMT_A8R8G8B8);
  EXPECT_EQ(DecodedTexels(image), MakeTexturePixels(leaves)) << "rows top first, alpha kept";
  const std::vector<std::uint8_t> tga = EncodeTextureFile(bricks);
  // The image still holds the DDS result here, so the check below also relies on DecodeTga
  // replacing the pixels.
  ASSERT_TRUE(d3dx8::DecodeTga(tga.data(), tga.size(), &image));
  EXPECT_EQ(image.argb, MakeTexturePixels(bricks));
}

}  // namespace

// A pool: opaque at its middle, clear in the corners, its rim thinning out
// (partly transparent texels between), always in its one colour's shades.
TEST(TextureMaker, APoolIsOpaqueInTheMiddleClearInTheCornersAndSoftAtItsRim) {
  const TextureSource pool = Texture("pool", 64, 64, {0xC01010});
  const std::vector<std::uint32_t> px = MakeTexturePixels(pool);
  ASSERT_EQ(px.size(), 64u * 64u);
  EXPECT_EQ(px[32 * 64 + 32] >> 24, 0xFFu) << "the middle";
  // First and last texel of the first row, then of the last row: 63 * 64 = 4032 starts row 63.
  for (std::size_t corner : {std::size_t{0}, std::size_t{63}, std::size_t{63 * 64}, std::size_t{64 * 64 - 1}})
    EXPECT_EQ(px[corner] >> 24, 0u) << corner;
  std::size_t partial = 0;
  for (std::uint32_t p : px) {
    const std::uint32_t a = p >> 24;
    partial += a != 0 && a != 0xFF;
    // Clear texels are skipped because their colour does not show. The others must keep red
    // strictly above green, so a rim that faded to black or grey would fail.
    if (a != 0) {
      EXPECT_GT((p >> 16) & 0xFF, (p >> 8) & 0xFF) << "red over green: the colour's shades";
    }
  }
  EXPECT_GT(partial, 20u) << "a soft rim";
  EXPECT_EQ(TextureFileName(pool), "pool.dds") << "kept with its alpha";
}

// The front end's logo panels are the title picture (the game's name over a
// sky and a skyline, in the demo font's letters), not a placeholder pattern.
TEST(TextureMaker, TheFrontEndsLogoPanelIsTheTitlePicture) {
  const std::string data = std::string(CATALOG_MANIFESTS) + "/..";
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, without an error at this point.
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  };
  ObjectDescription d;
  std::string error;
  ASSERT_TRUE(ReadObjectDescription(read(data + "/frontend/objects.txt"), &d, &error, data + "/frontend")) << error;
  const TextureSource* logo = d.FindTexture("FE_Logo");
  ASSERT_NE(logo, nullptr);
  std::vector<std::uint32_t> title;
  // Painted at the logo's own size, so the two pictures can be compared texel by texel without
  // scaling.
  ASSERT_TRUE(PaintTitlePicture(read(data + "/glyphs.txt"), logo->Width, logo->Height, &title, &error)) << error;
  const std::vector<std::uint32_t> pixels = MakeTexturePixels(*logo);
  EXPECT_EQ(pixels, title);
  // Equality alone would also hold for two blank pictures; the count of colours rules that out.
  EXPECT_GT(std::set<std::uint32_t>(pixels.begin(), pixels.end()).size(), 16u) << "a picture, not two colours";
}
