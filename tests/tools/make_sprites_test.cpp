// The sprite-sheet tool: glyph lists and pixel-art sheets into cells, cells
// packed on a page, and the sprite file it writes read back by the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "foundation/byte_reader.h"
#include "foundation/memory/memory_manager.h"
#include "make_sprites/sprite_sheet.h"
#include "make_sprites/title_picture.h"
#include "render/2d/sprite_render.h"

// Feeds small hand-written sources to the sheet readers and checks the resulting cells pixel by
// pixel, as 0xAARRGGBB values in row-major order. Cells then go through SpriteSheet, which places
// them on a 256 x 256 page and writes a page image and a sprite file; the tests read those back
// through ParseSpriteFile or straight from the bytes. Malformed sources are compared with the
// whole error text, so wording and line numbers are part of the contract. The title picture is
// checked by finding its letters again in the painted pixels.
TEST(MakeSprites, GlyphListGivesScaledWhiteGlyphs) {
  std::vector<SheetCell> cells;
  std::string error;
  ASSERT_TRUE(ReadGlyphList("# comment\n\nA 0E 11 11 1F 11 11 11\n- 00 00 00 1F 00 00 00\r\n", 2, &cells, &error)) << error;
  ASSERT_EQ(cells.size(), 2u);
  const SheetCell& a = cells[0];
  EXPECT_EQ(a.value, 'A');
  EXPECT_EQ(a.width, 10);
  EXPECT_EQ(a.height, 14);
  // The hot spot is minus the scaled height: seven rows at scale 2 give -14.
  EXPECT_EQ(a.hotY, -14);
  EXPECT_EQ(a.pixels[0], 0u);                // row 0 is .###.
  EXPECT_EQ(a.pixels[2], 0xFFFFFFFFu);
  EXPECT_EQ(a.pixels[3], 0xFFFFFFFFu);       // one glyph pixel is 2 x 2
  // Buffer row 6 is the first of the two rows made from glyph row 3, and each buffer row is 10
  // pixels long.
  EXPECT_EQ(a.pixels[6 * 10 + 0], 0xFFFFFFFFu);  // row 3 is #####
  EXPECT_EQ(cells[1].pixels[6 * 10 + 0], 0xFFFFFFFFu);
  EXPECT_EQ(cells[1].pixels[0], 0u);

  struct Bad {
    const char* text;
    const char* error;
  };
  const Bad bad[] = {{"A 0E 11\n", "glyph list line 1: expected a character and seven hex rows"},
                     {"\nAB 0 0 0 0 0 0 0\n", "glyph list line 2: expected a character and seven hex rows"}};
  for (const Bad& b : bad) {
    std::vector<SheetCell> none;
    EXPECT_FALSE(ReadGlyphList(b.text, 1, &none, &error)) << b.text;
    EXPECT_EQ(error, b.error);
  }
}

TEST(MakeSprites, PixelSheets) {
  std::vector<SheetCell> cells;
  std::string error;
  // The two-by-two drawing at scale 2 becomes 4 x 4 pixels. A six-digit colour comes out fully
  // opaque, and a dot needs no colour line because it means a clear pixel.
  ASSERT_TRUE(ReadPixelSheet("scale 2\ncolour R FF0000\nsprite 5\nR.\n.R\nend\n", &cells, &error)) << error;
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].value, 5);
  EXPECT_EQ(cells[0].width, 4);
  EXPECT_EQ(cells[0].pixels[0], 0xFFFF0000u);
  EXPECT_EQ(cells[0].pixels[1], 0xFFFF0000u);
  EXPECT_EQ(cells[0].pixels[2], 0u);
  // Index 15 is the last pixel of the 4 x 4 cell, the far corner of the block made from the second
  // R.
  EXPECT_EQ(cells[0].pixels[15], 0xFFFF0000u);

  struct Bad {
    const char* text;
    const char* error;
  };
  const Bad bad[] = {{"sprite 1\nX\nend\n", "sheet line 3: unknown colour 'X'"},
                     {"colour R FF0000\nsprite 1\nRR\nR\nend\n", "sheet line 4: rows of different lengths"},
                     {"sprite 1\n..\n", "sheet line 2: sprite without end"},
                     {"scale 0\n", "sheet line 1: bad scale"},
                     {"banana\n", "sheet line 1: unknown word 'banana'"}};
  for (const Bad& b : bad) {
    std::vector<SheetCell> none;
    EXPECT_FALSE(ReadPixelSheet(b.text, &none, &error)) << b.text;
    EXPECT_EQ(error, b.error);
  }
}

// Packing runs left to right in rows. The wide cell leaves 26 columns of 256, too few for 30, so
// the small one opens a row at y = 11: the first row's height of 10 plus one pixel of spacing. The
// tall cell would end at 11 + 250 = 261, past the page, and its refusal must leave no record
// behind, hence two sprites in the file.
TEST(MakeSprites, PackedSheetReadsBackAsASpriteFile) {
  SpriteSheet sheet;
  SheetCell wide{1, 230, 10, 0, 0, std::vector<std::uint32_t>(2300, 0xFF00FF00)};
  SheetCell small{2, 30, 20, -3, -4, std::vector<std::uint32_t>(600, 0xFF0000FF)};
  ASSERT_TRUE(sheet.Add(wide));
  ASSERT_TRUE(sheet.Add(small));  // no room beside the wide one: next row
  SheetCell tall{3, 10, 250, 0, 0, std::vector<std::uint32_t>(2500, 0)};
  EXPECT_FALSE(sheet.Add(tall));  // beyond the page
  const auto folder = std::filesystem::temp_directory_path() / "halberd_make_sprites_test";
  std::filesystem::create_directories(folder);
  const auto spr = (folder / "set.spr").string();
  ASSERT_TRUE(sheet.WriteSpriteFile(spr, "page.tga"));
  ASSERT_TRUE(sheet.WritePage((folder / "page.tga").string()));
  std::ifstream in(spr, std::ios::binary);
  // The extra parentheses round the first iterator matter: without them the line would declare a
  // function instead of a vector.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An 18-byte TGA header and four bytes per pixel, uncompressed: 262162 bytes.
  EXPECT_EQ(std::filesystem::file_size(folder / "page.tga"), 18u + 256 * 256 * 4);
  std::filesystem::remove_all(folder);

  ByteReader reader(bytes.data(), bytes.size());
  SpriteFileData data;
  ASSERT_TRUE(ParseSpriteFile(reader, &data));
  // Nothing may be left over, which shows that writer and reader agree on the length of every
  // record.
  EXPECT_EQ(reader.Remaining(), 0u);
  ASSERT_EQ(data.Header.SpriteCount, 2);
  EXPECT_EQ(data.Header.PageCount, 1);
  EXPECT_STREQ(data.Header.PageNames[0], "page.tga");
  EXPECT_EQ(data.Sprites[1].Value, 2);
  EXPECT_EQ(data.Sprites[1].X, 0);
  EXPECT_EQ(data.Sprites[1].Y, 11);
  EXPECT_EQ(data.Sprites[1].Width, 30);
  EXPECT_EQ(data.Sprites[1].HotX, -3);
  EXPECT_EQ(data.Sprites[1].HotY, -4);
  // The parser allocates the sprite array and leaves it to the caller to release.
  MEM_DELETE_ARRAY data.Sprites;
}

TEST(MakeSprites, ParticleSheetGivesCentredSoftFramesInOrder) {
  std::vector<SheetCell> cells;
  std::string error;
  // Both ranges include their ends: 0 to 1 gives two frames and 2 to 5 gives four, six in all.
  ASSERT_TRUE(ReadParticleSheet("size 16\nframes 0 1 glow FFFFFF\n# fire\nframes 2 5 fire FFFF00 FF0000\n", &cells,
                                &error))
      << error;
  ASSERT_EQ(cells.size(), 6u);
  // Alpha is the top byte of a pixel, so the shift alone isolates it.
  auto alpha = [](const SheetCell& c, int x, int y) { return c.pixels[static_cast<std::size_t>(y * c.width + x)] >> 24; };
  for (std::size_t f = 0; f < cells.size(); ++f) {
    const SheetCell& c = cells[f];
    EXPECT_EQ(c.value, f);
    EXPECT_EQ(c.width, 16);
    EXPECT_EQ(c.hotX, -8) << "centred on the particle's position";
    EXPECT_EQ(c.hotY, -8);
    EXPECT_EQ(alpha(c, 0, 0), 0u) << "corners are clear, so no square edge shows";
    EXPECT_GT(alpha(c, 8, 8), 0u) << "the middle is not";
  }
  EXPECT_GT(alpha(cells[0], 8, 8), alpha(cells[0], 12, 8)) << "a glow fades outwards";
  // The fireball's frames fade from its first to its last.
  int first = 0, last = 0;
  // Summing alpha over the whole frame measures its overall opacity, whatever shape the flame
  // takes. At most 256 pixels of 255 add up, far within an int.
  for (std::uint32_t p : cells[2].pixels) first += static_cast<int>(p >> 24);
  for (std::uint32_t p : cells[5].pixels) last += static_cast<int>(p >> 24);
  EXPECT_LT(last, first);

  struct Bad {
    const char* text;
    const char* error;
  };
  // A missing frame is reported without a line number, since the gap belongs to no single line. In
  // the third source the ranges 0 to 1 and 1 to 2 overlap at frame 1.
  const Bad bad[] = {{"frames 0 0 glow FFFFFF\n", "particle sheet line 1: frames before the size"},
                     {"size 16\nframes 0 0 mist FFFFFF\n", "particle sheet line 2: unknown look 'mist'"},
                     {"size 16\nframes 0 1 glow FFFFFF\nframes 1 2 glow FFFFFF\n", "particle sheet line 3: frame 1 given twice"},
                     {"size 16\nframes 1 1 glow FFFFFF\n", "particle sheet: frame 0 is missing"},
                     {"size 99\n", "particle sheet line 1: bad size"}};
  for (const Bad& b : bad) {
    std::vector<SheetCell> none;
    EXPECT_FALSE(ReadParticleSheet(b.text, &none, &error)) << b.text;
    EXPECT_EQ(error, b.error);
  }
}

TEST(MakeSprites, ABleedFrameRepeatsEachCellsEdgesAroundIt) {
  SpriteSheet sheet(true);
  // A 2 x 2 cell: red, green / blue, white.
  SheetCell cell{1, 2, 2, 0, 0, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}};
  // Adding the same cell twice shows that neighbours do not share a frame: each takes 2 + 2 = 4
  // columns, so the second frame starts at column 4.
  ASSERT_TRUE(sheet.Add(cell));
  ASSERT_TRUE(sheet.Add(cell));
  const auto folder = std::filesystem::temp_directory_path() / "halberd_make_sprites_bleed_test";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(sheet.WritePage((folder / "page.tga").string()));
  ASSERT_TRUE(sheet.WriteSpriteFile((folder / "set.spr").string(), "page.tga"));
  std::ifstream in((folder / "page.tga").string(), std::ios::binary);
  const std::vector<std::uint8_t> page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ifstream sprIn((folder / "set.spr").string(), std::ios::binary);
  const std::vector<std::uint8_t> spr((std::istreambuf_iterator<char>(sprIn)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  // Reads one page pixel from the TGA bytes. Rows are stored from the top, and each pixel as blue,
  // green, red, alpha, which reassembles to 0xAARRGGBB. For example, (1, 1) starts at byte 18 +
  // (256 + 1) * 4 = 1046.
  auto at = [&](int x, int y) {
    const std::size_t o = 18 + (static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x)) * 4;
    return static_cast<std::uint32_t>(page[o] | page[o + 1] << 8 | page[o + 2] << 16 | page[o + 3] << 24);
  };
  // The first cell sits at (1, 1) inside its frame; the second right after
  // the first's frame, at (5, 1).
  ByteReader reader(spr.data(), spr.size());
  SpriteFileData data;
  ASSERT_TRUE(ParseSpriteFile(reader, &data));
  EXPECT_EQ(data.Sprites[0].X, 1);
  EXPECT_EQ(data.Sprites[0].Y, 1);
  EXPECT_EQ(data.Sprites[1].X, 5);
  MEM_DELETE_ARRAY data.Sprites;
  EXPECT_EQ(at(1, 1), 0xFFFF0000u);
  EXPECT_EQ(at(0, 0), 0xFFFF0000u);  // the corner repeats the corner pixel
  EXPECT_EQ(at(3, 0), 0xFF00FF00u);  // the top-right frame pixel
  EXPECT_EQ(at(0, 3), 0xFF0000FFu);
  EXPECT_EQ(at(3, 3), 0xFFFFFFFFu);
  EXPECT_EQ(at(4, 1), 0xFFFF0000u);  // the second cell's own frame
}

// The title picture spells the game's name, and its maker's line above it,
// in the glyph list's letters over a sky, with the skyline along its foot.
TEST(MakeSprites, TheTitlePictureSpellsTheNameInTheFontOverSkyAndSkyline) {
  std::ifstream in(std::string(CATALOG_MANIFESTS) + "/../glyphs.txt", std::ios::binary);
  const std::string glyphText{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<SheetCell> cells;
  std::string error;
  // Scale 1 keeps one buffer pixel per glyph pixel, so the cells serve below as 5 x 7 reference
  // patterns.
  ASSERT_TRUE(ReadGlyphList(glyphText, 1, &cells, &error)) << error;
  constexpr int kWidth = 400, kHeight = 220;
  std::vector<std::uint32_t> px;
  ASSERT_TRUE(PaintTitlePicture(glyphText, kWidth, kHeight, &px, &error)) << error;
  ASSERT_EQ(px.size(), static_cast<std::size_t>(kWidth * kHeight));
  // The search compares this colour exactly, so letters must be painted unblended and neither sky
  // nor skyline may use it; a stray match would add or stretch a line.
  const std::uint32_t letter = 0xFFF4E6BE;
  auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * kWidth + x]; };
  // The rows with letters form two lines: the maker's, then the name.
  std::vector<std::pair<int, int>> lines;  // first and last row
  // Rows holding any letter pixel are joined into bands: a row directly below the last band
  // extends it, and a gap starts a new one.
  for (int y = 0; y < kHeight; ++y) {
    bool any = false;
    for (int x = 0; x < kWidth && !any; ++x) any = at(x, y) == letter;
    if (!any) continue;
    if (!lines.empty() && lines.back().second == y - 1)
      lines.back().second = y;
    else
      lines.push_back({y, y});
  }
  ASSERT_EQ(lines.size(), 2u);
  const std::pair<const char*, std::pair<int, int>> texts[] = {{"VANTOR", lines[0]}, {"HALBERD", lines[1]}};
  for (const auto& [text, rows] : texts) {
    // A glyph is seven rows tall, so the band's height gives the scale: 28 rows mean 4.
    const int scale = (rows.second - rows.first + 1) / 7;
    ASSERT_GE(scale, 1) << text;
    // The leftmost letter pixel stands for the text's origin, which holds only while the first
    // letter's glyph has a set pixel in its left column.
    int left = kWidth;
    for (int y = rows.first; y <= rows.second; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (at(x, y) == letter) left = std::min(left, x);
    // Each letter's glyph, a scale x scale block per glyph pixel, six glyph
    // pixels apart.
    for (int i = 0; text[i] != '\0'; ++i) {
      const SheetCell* glyph = nullptr;
      for (const SheetCell& c : cells)
        if (c.value == static_cast<unsigned char>(text[i])) glyph = &c;
      ASSERT_NE(glyph, nullptr) << text[i];
      for (int gy = 0; gy < 7; ++gy)
        for (int gx = 0; gx < 5; ++gx) {
          const bool set = glyph->pixels[static_cast<std::size_t>(gy * 5 + gx)] != 0;
          // Samples the middle of each block, away from its edges. At scale 4, letter 1, column 2
          // is read at left + (6 + 2) * 4 + 2 = left + 34.
          const int x = left + (i * 6 + gx) * scale + scale / 2, y = rows.first + gy * scale + scale / 2;
          // Clear glyph pixels are checked as well as set ones, so a filled block in place of a
          // letter fails.
          EXPECT_EQ(at(x, y) == letter, set) << text << " letter " << i << " (" << gx << ", " << gy << ")";
        }
    }
  }
  EXPECT_GE(lines[1].second - lines[1].first + 1, 7 * 4) << "the name is large";
  // The sky above: blue at the top; the skyline's dark blocks along the foot.
  const std::uint32_t top = at(2, 2);
  // Blue is the low byte and red the third, so this asks for more blue than red without fixing the
  // shade.
  EXPECT_GT(top & 0xFF, (top >> 16) & 0xFF) << std::hex << top;
  int dark = 0;
  // Alpha is masked off and each match adds one; more than 300 of the 400 bottom pixels must be
  // skyline.
  for (int x = 0; x < kWidth; ++x) dark += (at(x, kHeight - 1) & 0xFFFFFF) == 0x12141C;
  EXPECT_GT(dark, kWidth * 3 / 4);
  // A glyph list without the name's letters is refused.
  EXPECT_FALSE(PaintTitlePicture("A 0E 11 11 1F 11 11 11\n", kWidth, kHeight, &px, &error));
  // Only this phrase is matched, leaving the rest of the message free to change.
  EXPECT_NE(error.find("no letter"), std::string::npos) << error;
}
