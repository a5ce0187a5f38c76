/*
 * Cells of ARGB pixels are read from three small text formats, packed onto one square page and
 * written out as a TGA picture with a binary list of where each cell lies. The readers append
 * cells to the caller's vector; Add and AddAll copy pixels to the page and record an entry;
 * WritePage and WriteSpriteFile then store page and entries, so cells have to be placed before
 * writing. The BMP functions at the end work without a sheet and get each pixel from a callback.
 * File contents are built in memory and go to disk through WriteBytes.
 */
#include "make_sprites/sprite_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "foundation/byte_reader.h"

namespace {

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // Binary mode keeps bytes of value 10 from being turned into line ends on Windows. A stream that
  // did not open stays failed, so the test on return covers that case too.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

// Fills rows from left to right at the cursor m_X, m_Y. The page pixels and the entries change
// only after the size tests have passed.
bool SpriteSheet::Add(const SheetCell& cell) {
  if (cell.width <= 0 || cell.height <= 0 || cell.width > kPageSize || cell.height > kPageSize) return false;
  // The space the cell takes: itself, or itself and its bleed frame.
  const int frame = m_Bleed ? 1 : 0;
  const int w = cell.width + 2 * frame, h = cell.height + 2 * frame;
  // Without bleed, cells 100 wide land at x 0 and 101; the third would end at 202 + 100 = 302,
  // past 256, and starts a new row below the tallest cell of this one.
  if (m_X + w > kPageSize) {
    m_X = 0;
    m_Y += m_RowHeight + (m_Bleed ? 0 : 1);
    m_RowHeight = 0;
  }
  // The width is tested again because the frame counts here: a cell 256 wide passes the first test
  // but needs 258 with bleed.
  if (m_Y + h > kPageSize || w > kPageSize) return false;
  // Each page pixel of the block takes the nearest cell pixel (the frame
  // repeats the cell's edges).
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // With a frame of 1 and a cell 3 wide, x runs 0 to 4 and reads cell columns 0, 0, 1, 2, 2.
      const int cx = std::clamp(x - frame, 0, cell.width - 1), cy = std::clamp(y - frame, 0, cell.height - 1);
      m_Page[(m_Y + y) * kPageSize + m_X + x] = cell.pixels[static_cast<std::size_t>(cy * cell.width + cx)];
    }
  // The entry points inside the frame and keeps the cell's own size, so the bleed pixels are not
  // part of the sprite.
  m_Entries.push_back({cell.value, static_cast<std::uint16_t>(m_X + frame), static_cast<std::uint16_t>(m_Y + frame),
                       static_cast<std::uint16_t>(cell.width), static_cast<std::uint16_t>(cell.height), cell.hotX,
                       cell.hotY});
  m_X += w + (m_Bleed ? 0 : 1);
  if (h > m_RowHeight) m_RowHeight = h;
  return true;
}

// Packs into a scratch sheet and takes over its page and entries at the end, so a failure leaves
// this sheet as it was and a success replaces what it held before.
bool SpriteSheet::AddAll(const std::vector<SheetCell>& cells) {
  // First fit on shelves, the tallest cells first.
  std::vector<std::size_t> order(cells.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The stable sort keeps cells of equal height in their given order, so the same input gives the
  // same page.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return cells[a].height > cells[b].height; });
  struct Shelf {
    int y, height, used;
  };
  std::vector<Shelf> shelves;
  const int frame = m_Bleed ? 1 : 0, gap = m_Bleed ? 0 : 1;
  int top = 0;
  std::vector<Entry> entries(cells.size());
  SpriteSheet packed(m_Bleed);
  for (std::size_t i : order) {
    const SheetCell& cell = cells[i];
    if (cell.width <= 0 || cell.height <= 0) return false;
    const int w = cell.width + 2 * frame, h = cell.height + 2 * frame;
    Shelf* shelf = nullptr;
    // Heights only fall from here on, so an open shelf is tall enough for each later cell and the
    // free width decides.
    for (Shelf& s : shelves)
      if (s.height >= h && s.used + w <= kPageSize) {
        shelf = &s;
        break;
      }
    if (shelf == nullptr) {
      if (top + h > kPageSize || w > kPageSize) return false;
      // Adding a shelf may move the vector's storage, so the pointer is taken afterwards and not
      // kept for the next cell.
      shelves.push_back({top, h, 0});
      top += h + gap;
      shelf = &shelves.back();
    }
    // Add draws at the cursor, so setting it by hand puts the cell on its shelf. The width was
    // checked above, which keeps Add from wrapping to another row.
    packed.m_X = shelf->used;
    packed.m_Y = shelf->y;
    packed.m_RowHeight = 0;
    if (!packed.Add(cell)) return false;
    // Stored under the cell's original index, since the scratch sheet collects its entries in
    // order of height.
    entries[i] = packed.m_Entries.back();
    shelf->used += w + gap;
  }
  m_Page = std::move(packed.m_Page);
  m_Entries = std::move(entries);
  // A full row makes a later Add wrap at once and continue below the last shelf.
  m_X = kPageSize;
  m_Y = top;
  m_RowHeight = 0;
  return true;
}

bool SpriteSheet::WritePage(const std::string& path) const {
  ByteWriter w;
  w.U8(0);   // no identification field
  w.U8(0);   // no colour map
  w.U8(2);   // uncompressed true colour
  // The five bytes of the colour map description, unused without a map; the image origin follows
  // as two zero words.
  for (int i = 0; i < 5; ++i) w.U8(0);
  w.U16(0);
  w.U16(0);
  w.U16(kPageSize);
  w.U16(kPageSize);
  w.U8(32);
  w.U8(0x28);  // 8 alpha bits, rows top first
  // TGA stores blue, green, red, alpha: 0x80FF2010 is written as 10 20 FF 80.
  for (std::uint32_t argb : m_Page) {
    w.U8(argb & 0xFF);
    w.U8((argb >> 8) & 0xFF);
    w.U8((argb >> 16) & 0xFF);
    w.U8(argb >> 24);
  }
  return WriteBytes(path, w.Data());
}

bool SpriteSheet::WriteSpriteFile(const std::string& path, const std::string& pageName) const {
  ByteWriter w;
  w.U32(0);
  w.U16(1);
  // The count fits 16 bits: even one-pixel cells advance by two pixels each way, which gives at
  // most 128 x 128 = 16384 entries.
  w.U16(static_cast<std::uint16_t>(m_Entries.size()));
  w.U16(0);
  w.U16(1);
  for (int k = 0; k < 17; ++k) {
    char name[16] = {};
    // The name is cut to 15 characters so that a terminating zero remains; the other 16 name slots
    // stay all zero.
    if (k == 0) pageName.copy(name, sizeof name - 1);
    for (char c : name) w.U8(static_cast<std::uint8_t>(c));
  }
  for (const Entry& e : m_Entries) {
    w.U16(0);
    w.U16(e.value);
    w.U16(e.x);
    w.U16(e.y);
    w.U16(e.width);
    w.U16(e.height);
    // Negative hot spots keep their bit pattern: -14 is stored as 0xFFF2.
    w.U16(static_cast<std::uint16_t>(e.hotX));
    w.U16(static_cast<std::uint16_t>(e.hotY));
  }
  return WriteBytes(path, w.Data());
}

bool ReadGlyphList(const std::string& text, int scale, std::vector<SheetCell>* cells, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only a '#' in the first column makes a comment, so the glyph of '#' itself needs a blank
    // before it.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string character;
    unsigned rows[7];
    fields >> character;
    // A missing or bad row puts the stream in a failed state that lasts, so one test after the
    // loop covers all seven.
    for (unsigned& r : rows) fields >> std::hex >> r;
    if (character.size() != 1 || !fields || scale < 1) {
      *error = "glyph list line " + std::to_string(number) + ": expected a character and seven hex rows";
      return false;
    }
    // Five columns, seven rows; the baseline is under the last row.
    SheetCell cell{static_cast<std::uint8_t>(character[0]), 5 * scale, 7 * scale, 0,
                   static_cast<std::int16_t>(-7 * scale), {}};
    cell.pixels.assign(static_cast<std::size_t>(cell.width * cell.height), 0);
    // Bit 0x10 is the leftmost column and 0x01 the rightmost. At scale 2, a row of 0x11 lights
    // pixels 0-1 and 8-9, on two pixel rows.
    for (int y = 0; y < cell.height; ++y)
      for (int x = 0; x < cell.width; ++x)
        if (rows[y / scale] & (0x10u >> (x / scale))) cell.pixels[static_cast<std::size_t>(y * cell.width + x)] = 0xFFFFFFFF;
    cells->push_back(cell);
  }
  return true;
}

// Runs as a two-state reader: outside a sprite the first word is a command, inside it is a row of
// art until "end". Cells finished before an error stay in the caller's vector.
bool ReadPixelSheet(const std::string& text, std::vector<SheetCell>* cells, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  std::map<char, std::uint32_t> colours;
  int scale = 1, number = 0;
  bool inSprite = false;
  SheetCell cell{};
  std::vector<std::string> art;
  auto fail = [&](const std::string& what) {
    *error = "sheet line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    if (!inSprite && word == "scale") {
      // The scale holds for the sprites that follow until another scale line; it cannot change
      // inside a sprite, where the word would count as a row.
      if (!(fields >> scale) || scale < 1 || scale > 16) return fail("bad scale");
    } else if (!inSprite && word == "colour") {
      std::string key;
      unsigned rgb;
      if (!(fields >> key >> std::hex >> rgb) || key.size() != 1) return fail("expected a character and RRGGBB");
      // The alpha byte is forced to opaque, so transparency comes only from '.'.
      colours[key[0]] = 0xFF000000u | (rgb & 0xFFFFFF);
    } else if (!inSprite && word == "sprite") {
      unsigned value;
      if (!(fields >> value)) return fail("expected a sprite value");
      cell = SheetCell{static_cast<std::uint16_t>(value), 0, 0, 0, 0, {}};
      art.clear();
      inSprite = true;
    } else if (inSprite && word == "end") {
      if (art.empty()) return fail("sprite without rows");
      // Three rows of four characters at scale 2 give a cell 8 wide and 6 high.
      cell.width = static_cast<int>(art[0].size()) * scale;
      cell.height = static_cast<int>(art.size()) * scale;
      cell.pixels.assign(static_cast<std::size_t>(cell.width * cell.height), 0);
      for (int y = 0; y < cell.height; ++y) {
        for (int x = 0; x < cell.width; ++x) {
          const char c = art[static_cast<std::size_t>(y / scale)][static_cast<std::size_t>(x / scale)];
          if (c == '.') continue;
          // Colours are looked up when the sprite ends, so an unknown one is reported with the
          // line number of "end", not of its row.
          const auto found = colours.find(c);
          if (found == colours.end()) return fail(std::string("unknown colour '") + c + "'");
          cell.pixels[static_cast<std::size_t>(y * cell.width + x)] = found->second;
        }
      }
      cells->push_back(cell);
      inSprite = false;
    } else if (inSprite) {
      // The first row sets the width that the drawing loop uses to index each row, so a shorter
      // one would be read past its end.
      if (!art.empty() && word.size() != art[0].size()) return fail("rows of different lengths");
      art.push_back(word);
    } else {
      return fail("unknown word '" + word + "'");
    }
  }
  if (inSprite) return fail("sprite without end");
  return true;
}

namespace {

// A repeatable value in [0, 1) from a cell position and a seed (integer hash).
float Lump(int x, int y, int seed) {
  // Unsigned arithmetic wraps on overflow, which the hash relies on; signed integers would make it
  // undefined.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // Sixteen bits divided by 65536 reach at most 65535/65536, so the result stays below 1.
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65536.0f;
}

// Smooth value noise over a 4-cell lattice of the sprite: bilinear between lattice lumps.
float Noise(float u, float v, int seed) {
  // For u = 0.375, x is 1.5: halfway between lattice points 1 and 2, so both weigh one half.
  const float x = u * 4.0f, y = v * 4.0f;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  const float a = Lump(x0, y0, seed), b = Lump(x0 + 1, y0, seed), c = Lump(x0, y0 + 1, seed),
              d = Lump(x0 + 1, y0 + 1, seed);
  return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

// Blends each colour channel, t = 0 giving inner and 1 outer. t has to stay within 0 to 1, or a
// channel could spill into its neighbour. The alpha byte is left zero for the caller to fill.
std::uint32_t Mix(std::uint32_t inner, std::uint32_t outer, float t) {
  auto channel = [&](int shift) {
    const float a = static_cast<float>((inner >> shift) & 0xFF), b = static_cast<float>((outer >> shift) & 0xFF);
    return static_cast<std::uint32_t>(a + (b - a) * t + 0.5f) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

// One particle frame: colour from the look, alpha from the distance to the
// centre (r = 0 at the centre, 1 at the cell's inscribed circle).
SheetCell ParticleCell(int frame, int size, const std::string& look, std::uint32_t inner, std::uint32_t outer,
                       int indexInRange, int rangeLength) {
  SheetCell cell{static_cast<std::uint16_t>(frame), size, size, static_cast<std::int16_t>(-size / 2),
                 static_cast<std::int16_t>(-size / 2), {}};
  cell.pixels.assign(static_cast<std::size_t>(size * size), 0);
  const float half = static_cast<float>(size) * 0.5f;
  // Fire frames fade from the first to the last of their range.
  const float fade = look == "fire" && rangeLength > 1
                         ? 1.0f - 0.8f * static_cast<float>(indexInRange) / static_cast<float>(rangeLength - 1)
                         : 1.0f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Measured at pixel centres to keep the frame symmetric: at size 8, x = 0 gives -0.875 and x
      // = 7 gives 0.875.
      const float dx = (static_cast<float>(x) + 0.5f - half) / half, dy = (static_cast<float>(y) + 0.5f - half) / half;
      const float r = std::sqrt(dx * dx + dy * dy);
      float alpha = 0.0f, shade = 0.0f;
      if (look == "glow") {
        alpha = std::max(0.0f, 1.0f - r);
        // Squaring makes the glow fall off faster near the centre: at r = 0.5 alpha is 0.25.
        alpha *= alpha;
        shade = r;
      } else if (look == "spark") {
        // The spark ends at half the radius; at r = 0.25 its alpha is 0.5.
        alpha = std::max(0.0f, 1.0f - r * 2.0f);
        shade = r * 2.0f;
      } else {
        // Lumpy puffs: the edge moves in and out with the noise.
        const float n = Noise(static_cast<float>(x) / static_cast<float>(size),
                              static_cast<float>(y) / static_cast<float>(size), frame * 7 + 1);
        // The edge lies between 0.65 and 1, so the lumps never reach past the inscribed circle.
        const float edge = 0.65f + 0.35f * n;
        alpha = std::clamp(1.0f - r / edge, 0.0f, 1.0f);
        // The root keeps the body dense and drops steeply at the edge. Over a fire range of five
        // frames, fade runs 1.0, 0.8, 0.6, 0.4, 0.2.
        alpha = std::sqrt(alpha) * (0.6f + 0.4f * n) * fade;
        shade = std::clamp(r / edge + 0.3f * (1.0f - n), 0.0f, 1.0f);
      }
      // Also keeps shade within Mix's range, since glow and spark reach a shade of 1 just where
      // their alpha becomes 0.
      if (alpha <= 0.0f) continue;
      const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
      cell.pixels[static_cast<std::size_t>(y * size + x)] = (a << 24) | Mix(inner, outer, shade);
    }
  }
  return cell;
}

}  // namespace

bool ReadParticleSheet(const std::string& text, std::vector<SheetCell>* cells, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int size = 0, number = 0;
  // Keyed by frame number, so the lines may give their ranges in any order and the final pass
  // still sees them ascending.
  std::map<int, SheetCell> frames;
  auto fail = [&](const std::string& what) {
    *error = "particle sheet line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    if (word == "size") {
      if (!(fields >> size) || size < 4 || size > 64) return fail("bad size");
    } else if (word == "frames") {
      int first = 0, last = 0;
      std::string look, extra;
      unsigned inner = 0, outer = 0;
      if (size == 0) return fail("frames before the size");
      if (!(fields >> first >> last >> look >> std::hex >> inner)) return fail("expected first, last, look and colour");
      // Without a second colour the frame has one flat colour and only its alpha varies.
      if (!(fields >> outer)) outer = inner;
      if (first < 0 || last < first || last > 1023) return fail("bad frame range");
      if (look != "glow" && look != "spark" && look != "smoke" && look != "fire") return fail("unknown look '" + look + "'");
      for (int f = first; f <= last; ++f) {
        if (frames.count(f)) return fail("frame " + std::to_string(f) + " given twice");
        frames[f] = ParticleCell(f, size, look, inner & 0xFFFFFF, outer & 0xFFFFFF, f - first, last - first + 1);
      }
    } else {
      return fail("unknown word '" + word + "'");
    }
  }
  int expected = 0;
  // The keys come in ascending order, so the first mismatch is the gap: frames 0, 1, 3 stop with 2
  // missing. No frames at all counts as success.
  for (const auto& [frame, cell] : frames) {
    if (frame != expected) {
      *error = "particle sheet: frame " + std::to_string(expected) + " is missing";
      return false;
    }
    cells->push_back(cell);
    ++expected;
  }
  return true;
}

namespace {

// Writes a 24-bit bottom-up BMP of width x height; colourAt(x, row) answers
// 0xRRGGBB for a pixel, row 0 the top one (written last).
template <typename ColourAt>
bool WriteBmp24(const std::string& path, int width, int height, ColourAt colourAt) {
  if (width <= 0 || height <= 0) return false;
  // BMP rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes and is stored as
  // 16.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  ByteWriter w;
  w.U8('B');
  w.U8('M');
  // The pixels start after 54 bytes, a 14-byte file header and a 40-byte info header.
  w.U32(54 + stride * static_cast<std::uint32_t>(height));
  w.U32(0);
  w.U32(54);
  w.U32(40);
  w.I32(width);
  // A positive height tells readers that the bottom row comes first, which the loop below has to
  // match.
  w.I32(height);
  w.U16(1);
  w.U16(24);
  w.U32(0);
  w.U32(stride * static_cast<std::uint32_t>(height));
  w.U32(2835);
  w.U32(2835);
  w.U32(0);
  w.U32(0);
  for (int row = height - 1; row >= 0; --row) {  // bottom-up
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = colourAt(x, row);
      w.U8(static_cast<std::uint8_t>(c & 0xFF));
      w.U8(static_cast<std::uint8_t>((c >> 8) & 0xFF));
      w.U8(static_cast<std::uint8_t>((c >> 16) & 0xFF));
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(width) * 3; pad < stride; ++pad) w.U8(0);
  }
  return WriteBytes(path, w.Data());
}

// Whether a pixel lies in a picture's light frame, 4 pixels wide.
bool InFrame(int x, int row, int width, int height) {
  // A picture no more than 8 pixels wide or high is all frame.
  return x < 4 || x >= width - 4 || row < 4 || row >= height - 4;
}

}  // namespace

bool WritePicture(const std::string& path, int width, int height) {
  const int horizon = height * 2 / 3;
  // The callback paints in layers, sky, ground, sun and frame, each replacing the colour before
  // it. It does not run for an empty size, so the division by height is never by zero.
  return WriteBmp24(path, width, height, [&](int x, int row) -> std::uint32_t {
    const float t = static_cast<float>(row) / static_cast<float>(height);
    int r = static_cast<int>(40 + 120 * t), g = static_cast<int>(70 + 110 * t), b = static_cast<int>(160 + 80 * t);
    if (row >= horizon) {  // ground with stripes
      // The parity alternates in blocks 40 wide and 20 high, shifted from one band to the next.
      r = 70 + ((x / 40 + row / 20) % 2) * 20;
      g = 110 + ((x / 40 + row / 20) % 2) * 20;
      b = 50;
    }
    const float dx = static_cast<float>(x - width * 3 / 4), dy = static_cast<float>(row - height / 4);
    // Squared distances compare against a radius of a tenth of the height: 48 pixels for a height
    // of 480.
    if (dx * dx + dy * dy < static_cast<float>(height * height) / 100.0f) {  // the sun
      r = 255;
      g = 220;
      b = 90;
    }
    if (InFrame(x, row, width, height)) r = g = b = 230;
    return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
  });
}

bool WritePixelsBmp(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels) {
  // The sides are checked before the cast, which would turn a negative one into a huge size, and
  // are widened before multiplying so that the product does not overflow an int.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return false;
  return WriteBmp24(path, width, height,
                    [&](int x, int row) { return pixels[static_cast<std::size_t>(row) * width + x] & 0xFFFFFFu; });
}

bool WriteFlatPicture(const std::string& path, int width, int height, std::uint32_t rgb) {
  return WriteBmp24(path, width, height,
                    [&](int x, int row) { return InFrame(x, row, width, height) ? 0xE6E6E6u : rgb; });
}
