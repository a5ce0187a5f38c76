#include "make_sprites/title_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "make_sprites/sprite_sheet.h"

namespace {

// A well-mixed hash of two numbers (integer avalanche).
std::uint32_t Mix(std::uint32_t a, std::uint32_t b) {
  std::uint32_t h = a * 0x9E3779B1u ^ b * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  return h ^ (h >> 15);
}

std::uint32_t Blend(std::uint32_t a, std::uint32_t b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>(ca + (cb - ca) * t + 0.5f) << shift;
  }
  return out;
}

constexpr std::uint32_t kSkyTop = 0x101A3C, kSkyHorizon = 0xE0925A, kSun = 0xFFE6A0;
constexpr std::uint32_t kSkyline = 0x12141C, kWindow = 0xF0C060, kLetter = 0xF4E6BE, kShadow = 0x0A0C14;

// Draws a line of text in the glyphs' letters, `scale` pixels a glyph pixel,
// with a drop shadow, centred on the picture at top row y.
void DrawLine(const std::map<char, const SheetCell*>& glyphs, const char* text, int scale, int y, int width,
              int height, std::vector<std::uint32_t>* pixels) {
  const int count = static_cast<int>(std::strlen(text));
  const int lineWidth = (count * 6 - 1) * scale;
  const int x0 = (width - lineWidth) / 2;
  const int shadow = std::max(1, scale / 3);
  for (int pass = 0; pass < 2; ++pass) {
    const int dx = pass == 0 ? shadow : 0, dy = pass == 0 ? shadow : 0;
    const std::uint32_t colour = 0xFF000000u | (pass == 0 ? kShadow : kLetter);
    for (int i = 0; i < count; ++i) {
      const SheetCell* cell = glyphs.at(text[i]);
      for (int gy = 0; gy < cell->height; ++gy)
        for (int gx = 0; gx < cell->width; ++gx) {
          if (cell->pixels[static_cast<std::size_t>(gy * cell->width + gx)] == 0) continue;
          for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx) {
              const int px = x0 + (i * 6 + gx) * scale + sx + dx, py = y + gy * scale + sy + dy;
              if (px >= 0 && px < width && py >= 0 && py < height) (*pixels)[static_cast<std::size_t>(py) * width + px] = colour;
            }
        }
    }
  }
}

}  // namespace

bool PaintTitlePicture(const std::string& glyphText, int width, int height, std::vector<std::uint32_t>* pixels,
                       std::string* error) {
  if (width < 64 || height < 32) {
    *error = "the title picture is smaller than 64 x 32";
    return false;
  }
  std::vector<SheetCell> cells;
  if (!ReadGlyphList(glyphText, 1, &cells, error)) return false;
  std::map<char, const SheetCell*> glyphs;
  for (const SheetCell& c : cells) glyphs[static_cast<char>(c.value)] = &c;
  for (const char* line : {kTitleName, kTitleMaker})
    for (const char* p = line; *p != '\0'; ++p)
      if (glyphs.count(*p) == 0) {
        *error = std::string("the glyph list has no letter ") + *p + " for the title";
        return false;
      }

  pixels->assign(static_cast<std::size_t>(width) * height, 0);
  const float fw = static_cast<float>(width), fh = static_cast<float>(height);
  const int horizon = height * 3 / 4;
  // The sky: from deep blue down to the warm horizon, and the low sun's
  // glow on the right, above the roofs.
  const float sunX = fw * 0.72f, sunY = static_cast<float>(horizon) - fh * 0.22f, sunR = fh * 0.08f;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float t = std::pow(static_cast<float>(y) / static_cast<float>(horizon), 1.6f);
      std::uint32_t c = Blend(kSkyTop, kSkyHorizon, t);
      const float dx = static_cast<float>(x) - sunX, dy = static_cast<float>(y) - sunY;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d < sunR) c = 0xFF000000u | kSun;
      else if (d < sunR * 3.0f) c = Blend(c, kSun, 0.45f * (1.0f - (d - sunR) / (sunR * 2.0f)));
      (*pixels)[static_cast<std::size_t>(y) * width + x] = c;
    }
  // The skyline: blocks of the hash's widths and heights standing on the
  // ground line at the foot, some with a tower, rows of lit windows.
  const int unit = std::max(2, width / 100);
  for (int x = 0, block = 0; x < width; ++block) {
    const std::uint32_t h = Mix(static_cast<std::uint32_t>(block), 7);
    const int blockWidth = unit * (4 + static_cast<int>(h % 7));
    const int top = horizon - static_cast<int>((fh * 0.06f) + (h >> 8) % static_cast<std::uint32_t>(std::max(1, height / 5)));
    const bool tower = (h >> 20) % 4 == 0;
    for (int bx = x; bx < std::min(width, x + blockWidth); ++bx) {
      const bool spire = tower && std::abs(bx - (x + blockWidth / 2)) <= unit / 2;
      const int roof = spire ? top - height / 10 : top;
      for (int y = std::max(0, roof); y < height; ++y) {
        std::uint32_t c = 0xFF000000u | kSkyline;
        // Windows: the inner square of each 2 x 2-unit cell of the front,
        // lit by the hash of the cell.
        const int wx = bx - x, wy = y - top;
        const int cellX = wx / (unit * 2), cellY = wy / (unit * 2);
        if (!spire && wx % (unit * 2) >= unit / 2 && wx % (unit * 2) < unit / 2 + unit &&
            wy % (unit * 2) >= unit / 2 && wy % (unit * 2) < unit / 2 + unit && wx + unit <= blockWidth &&
            Mix(static_cast<std::uint32_t>(block * 64 + cellX), static_cast<std::uint32_t>(cellY) + 99) % 3 == 0)
          c = 0xFF000000u | kWindow;
        (*pixels)[static_cast<std::size_t>(y) * width + bx] = c;
      }
    }
    x += blockWidth + unit * static_cast<int>((h >> 4) % 2);
  }
  // The maker's line small above the name, both clear of the skyline.
  const int nameScale = std::max(1, std::min(width * 3 / 4 / (7 * 6 - 1), height / 4 / 7));
  const int makerScale = std::max(1, nameScale / 3);
  const int makerTop = height / 10;
  DrawLine(glyphs, kTitleMaker, makerScale, makerTop, width, height, pixels);
  DrawLine(glyphs, kTitleName, nameScale, makerTop + makerScale * 7 + std::max(2, nameScale), width, height, pixels);
  return true;
}
