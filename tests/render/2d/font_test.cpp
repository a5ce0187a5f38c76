// The bitmap font: metrics from the glyphs, measuring, drawing a string,
// the text cursor, wrapping in a rectangle and strike-through bars.
#include <cstring>

#include "render/asset_fixture.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "render/textures/texture_manager.h"

namespace {

// Glyph page: 'A' red at (0, 0), 'B' green at (16, 0), '_' white at (32, 0), each 8 x 10.
std::uint32_t GlyphPage(int x, int y) {
  // The glyphs are separated by eight black columns and everything from row 10 down is black, so
  // sampling outside a glyph shows up as a wrong colour. For example, (17, 3) is green and (9, 3)
  // is black.
  if (y >= 10) return 0;
  if (x < 8) return 0xFF0000;
  if (x >= 16 && x < 24) return 0x00FF00;
  if (x >= 32 && x < 40) return 0xFFFFFF;
  return 0;
}

}  // namespace

// Writes a glyph page and a sprite file, then lets each test build a font with MakeFont. The font
// is given a bare pointer to sprites_, so the fixture keeps the sprites and their texture library
// alive while the test uses the font. A second MakeFont call replaces both, and a font from the
// first call must not be used after it.
class Fonts : public AssetFolderTest {
 protected:
  void SetUp() override {
    AssetFolderTest::SetUp();
    Write("glyphs.bmp", MakeBmp24(256, 256, GlyphPage));
    // Sprites: 0 'A', 1 'B', 2 '_', 3 a tall glyph (20 high, hot spot -8).
    Write("font.spr", MakeSpriteFile(1, {"glyphs.bmp"},
                                     {{0, 0, 0, 0, 8, 10, 0, -8},
                                      {0, 0, 16, 0, 8, 10, 0, -8},
                                      {0, 0, 32, 0, 8, 10, 0, -8},
                                      {0, 0, 48, 0, 6, 20, 0, -12}}));
    // Codes without a glyph must hold kNoGlyph, because 0 is a real sprite number.
    std::fill(std::begin(map_), std::end(map_), kNoGlyph);
    map_['A'] = 0;
    map_['B'] = 1;
    map_['_'] = 2;
    map_['T'] = 3;
    // Lower-case a and b share the sprites of A and B, so "ab" has the same widths and draws as
    // "AB".
    map_['a'] = 0;
    map_['b'] = 1;
    map_['Z'] = 40;  // beyond the sprites: outside the accepted range
  }
  void TearDown() override {
    // The sprites were built on the library, so they go first, and both go while the base fixture
    // is still set up.
    sprites_.reset();
    library_.reset();
    AssetFolderTest::TearDown();
  }
  CFont MakeFont(int cap) {
    library_ = std::make_unique<CTextureManager>();
    sprites_ = std::make_unique<CSpriteRender>(g_Render, nullptr, library_.get());
    EXPECT_EQ(sprites_->Load("font.spr", TEXF_32BIT, 0, 0, 0), 1);
    library_->LoadTextures(nullptr);
    CFont font(map_, 100);
    // The 5 is the advance of a space and of unmapped characters; cap limits the line height, with
    // 0 for no limit.
    font.Init(sprites_.get(), 'A', 'z' + 1, 5, cap);
    return font;
  }

  std::uint16_t map_[128];
  std::unique_ptr<CTextureManager> library_;
  std::unique_ptr<CSpriteRender> sprites_;
};

TEST_F(Fonts, MetricsFromTheGlyphs) {
  CFont font = MakeFont(0);
  EXPECT_EQ(font.FirstGlyph, 0);
  EXPECT_EQ(font.LastGlyph, 'A');  // starts at the first code and only grows
  EXPECT_EQ(font.GetLineHeight(), 20);       // from -12 to 8
  // The tall T sets these metrics: it starts 12 above the baseline and its 20 rows end 8 below it.
  // An A reaches only from -8 to 2.
  EXPECT_EQ(font.GetBaselineOffset(), 12);
  EXPECT_EQ(font.GetMaxGlyphBottom(), 8);
  CFont capped = MakeFont(12);
  EXPECT_EQ(capped.GetLineHeight(), 12);
}

TEST_F(Fonts, Measures) {
  CFont font = MakeFont(0);
  struct Case {
    const char* text;
    int width;
  };
  // Measuring stops at the first newline, so the four Bs in the third case add nothing. Z is
  // mapped to a sprite outside the accepted range and has no width, unlike an unmapped character:
  // "AZ" is 8 but "A~" is 8 + 5 = 13.
  const Case cases[] = {{"AB", 16},   {"A B", 21},  {"A\nBBBB", 8}, {"A~", 13},  // unmapped: a space
                        {"AZ", 8},    {"", 0},      {"T", 6}};
  for (const Case& c : cases) EXPECT_EQ(font.GetStringWidth(c.text), c.width) << c.text;
  EXPECT_EQ(font.GetStringWidth(nullptr), 0);
  const unsigned char high = 200;  // at or beyond the map size
  EXPECT_EQ(font.GetCharWidth(high), 5);
  // The font measures through the sprite set's scale, so changing the sprites after Init changes
  // the widths: 8 x 1.5 = 12.
  sprites_->SetScale(150.0f);
  EXPECT_EQ(font.GetStringWidth("A"), 12);
  EXPECT_EQ(font.GetStringWidth("A A"), 12 + 8 + 12);  // 7.5 + 12 + 12 = 31.5 rounds up
  // One tall glyph at 150 percent, 20 x 1.5; the second line adds nothing.
  EXPECT_EQ(font.GetStringHeight("AT\nxx"), 30);
}

TEST_F(Fonts, FurtherMeasures) {
  CFont font = MakeFont(0);
  // The starting values differ from the expected results, so an output left unwritten fails the
  // test.
  float width = -1, bottom = -1, top = 1;
  font.MeasureString("AT\nB", &width, &bottom, &top);
  EXPECT_FLOAT_EQ(width, 8 + 6 + 5 + 8);  // the newline advances like a space
  EXPECT_FLOAT_EQ(bottom, 8.0f);
  EXPECT_FLOAT_EQ(top, -12.0f);
  // Just the first line counts, otherwise the T would give 12.
  EXPECT_EQ(font.GetStringAscent("AB\nT"), 8);
  EXPECT_EQ(font.GetStringAscent(nullptr), 0);
  int w = 0, h = 0;
  font.MeasureStringExtent("A\nABB\nB", &w, &h);
  // Unlike MeasureString, this takes the widest line, ABB with 3 x 8, and adds up the lines, 3 x
  // 20.
  EXPECT_EQ(w, 24);
  EXPECT_EQ(h, 60);
  EXPECT_EQ(font.GetCharHeight('T'), 20);
  EXPECT_EQ(font.GetCharHeight(' '), 0);
}

TEST_F(Fonts, StringIsDrawnGlyphByGlyph) {
  CFont font = MakeFont(0);
  Begin2DFrame(0xFF000000);
  font.DrawString("AB A", 100, 200, 0);
  // Glyphs hang from the baseline by their hot spot: rows 192 to 201.
  struct Probe {
    int x, y;
    DWORD colour;
  };
  // The first A covers columns 100 to 107, B 108 to 115, the space 116 to 120 and the last A
  // starts at 121.
  const Probe probes[] = {{101, 193, 0xFFFF0000}, {107, 200, 0xFFFF0000}, {109, 196, 0xFF00FF00},
                          {117, 196, 0xFF000000}, {122, 196, 0xFFFF0000}, {101, 203, 0xFF000000}};
  for (const Probe& p : probes) EXPECT_EQ(D3D8TestReadPixel(g_Device, p.x, p.y), p.colour) << p.x << "," << p.y;
  g_FontTextOn = 0;
  Record();
  font.DrawString("AB", 0, 0, 0);
  // The switch is global, so it is turned on again before the check.
  g_FontTextOn = 1;
  EXPECT_TRUE(Calls("DrawPrimitiveUP").empty());
  End2DFrame();
}

TEST_F(Fonts, CursorIsDrawnAtItsIndex) {
  CFont font = MakeFont(0);
  struct Case {
    int cursor;
    float underscoreX;
  };
  // Index 0 puts the underscore at the start, and index 2 puts it after two glyphs: 50 + 2 x 8 =
  // 66.
  const Case cases[] = {{0, 50.0f}, {2, 66.0f}};
  for (const Case& c : cases) {
    // A countdown below zero makes the next draw flip the blink state and start again from 0.4.
    font.CursorCountdown = -1.0f;
    Record();
    font.DrawStringWithCursor("ab", c.cursor, 50, 60);
    auto draws = QuadDraws();
    if (draws.size() == 2) {  // the blink state was on: now off; draw again to turn it on
      font.CursorCountdown = -1.0f;
      Record();
      font.DrawStringWithCursor("ab", c.cursor, 50, 60);
      draws = QuadDraws();
    }
    ASSERT_EQ(draws.size(), 3u) << c.cursor;
    // The underscore is drawn when its index is reached, so it comes first for index 0 and after
    // both glyphs for index 2.
    const std::size_t underscore = c.cursor == 0 ? 0 : 2;
    ScreenVertex v;
    std::memcpy(&v, draws[underscore].data.data(), sizeof v);
    EXPECT_FLOAT_EQ(v.x, c.underscoreX) << c.cursor;
    EXPECT_FLOAT_EQ(font.CursorCountdown, 0.4f);
  }
}

TEST_F(Fonts, WrappingInARectangle) {
  CFont font = MakeFont(0);
  Record();
  const FontRect rect = {10, 10, 30, 100};  // room for two glyphs a line
  EXPECT_FLOAT_EQ(font.DrawStringInRect("AB AB ABA", &rect, 0, 1, 1), 60.0f);  // three lines, the last one long
  // The words have 2 + 2 + 3 glyphs. ABA needs 24 of the 20 available columns and is still drawn
  // whole.
  EXPECT_EQ(QuadDraws().size(), 7u);
  EXPECT_EQ(font.Clipped, 0u);
  const FontRect empty = {10, 10, 10, 100};
  EXPECT_FLOAT_EQ(font.DrawStringInRect("AB", &empty, 0, 1, 1), 0.0f);
  EXPECT_EQ(font.Clipped, 1u);
  const FontRect shallow = {10, 10, 30, 50};  // two lines fit
  const char* text = "AB AB AB";
  // Each line is 20 high and 40 are available, so the result points at the third word, at offset
  // 6. When everything fits, the result is the end of the string.
  EXPECT_EQ(font.FindTextOverflow(text, &shallow), text + 6);
  EXPECT_EQ(font.FindTextOverflow(text, &rect), text + std::strlen(text));
}

TEST_F(Fonts, TextBlockWithStrikeThrough) {
  CFont font = MakeFont(0);
  const FontRect rect = {0, 0, 100, 100};
  const FontColourRecord red = {0xFFFF0000};
  Record();
  EXPECT_FLOAT_EQ(font.DrawTextBlock("AB", &rect, 0, 0x11, 1, &red, 0), 20.0f);
  const auto draws = QuadDraws();
  ASSERT_EQ(draws.size(), 3u);  // two glyphs and the bar
  ScreenVertex bar[4];
  std::memcpy(bar, draws[2].data.data(), sizeof bar);
  // The bar runs under both glyphs as one quad, 2 x 8 wide and 2 high, in the colour of the
  // record.
  EXPECT_FLOAT_EQ(bar[0].x, 0.0f);
  EXPECT_FLOAT_EQ(bar[1].x, 16.0f);
  EXPECT_FLOAT_EQ(bar[2].y - bar[0].y, 2.0f);
  EXPECT_EQ(bar[0].Diffuse, 0xFFFF0000u);
  const FontRect narrow = {0, 0, 4, 100};
  // Four columns cannot hold a glyph of eight, so no height is used.
  EXPECT_FLOAT_EQ(font.DrawTextBlock("AB", &narrow, 0, 0, 1, nullptr, 0), 0.0f);
}

TEST(FontHelpers, HexDigitsAndColourCodes) {
  const char digits[] = "09AFafg-";
  // Characters that are not hex digits give 0, the same as the digit 0, so a caller cannot tell
  // them apart by the result.
  const int values[] = {0, 9, 10, 15, 10, 15, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(HexDigitValue(digits[i]), values[i]) << digits[i];
  std::uint32_t argb = 0;
  const char* text = "#FF8000C0rest";
  EXPECT_STREQ(ParseColourCode(text, &argb), "rest");
  // The eight digits after the mark are read as alpha, red, green and blue, two digits each: FF,
  // 80, 00, C0.
  EXPECT_EQ(argb, 0xFF8000C0u);
}
