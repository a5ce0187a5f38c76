/*
 * Turns character codes into sprites through the glyph map and places them with a pen that moves
 * by scaled advances. Init has to run before measuring or drawing, since it supplies the sprite
 * set, the glyph range and the line metrics. Plain strings go through DrawLines; text in
 * rectangles goes through ResolveRect, then BreakLine for each line, then DrawGlyphs. Colour and
 * scale live in the sprite set, not in the font, so they carry over from one draw to the next.
 * Render states changed for a draw are put back afterwards.
 */
#include "render/2d/font.h"

#include <cmath>
#include <cstring>

#include "foundation/maths/fast_trig.h"
#include "foundation/time/timer.h"
#include "render/2d/draw_quad_2d.h"
#include "render/geometry/camera.h"
#include "render/device/render.h"
#include "render/2d/sprite_render.h"

std::uint32_t g_FontTextOn = 1;
std::uint32_t g_FontBlockTextOn = 1;

namespace {

// The cursor blink state that all fonts share.
bool g_CursorShown = false;
constexpr int kMaxBlockLines = 50;
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr unsigned char kUnderscore = 95;

// Blend mode and filtering for text, restored when the scope ends.
class TextStates {
 public:
  // Keeps what the setters return so that the destructor can hand it back, on early returns from a
  // draw as well. Filtering is on only when the sprite set has a scale mode.
  TextStates(const CSpriteRender* sprites, int mode) {
    if (CSpriteRender::s_Render == nullptr) return;
    m_Mode = CSpriteRender::s_Render->SetBlendMode(mode);
    m_Filter = CSpriteRender::s_Render->SetBilinearFilter(sprites->ScaleMode != 0 ? 1 : 0);
  }
  ~TextStates() {
    if (CSpriteRender::s_Render == nullptr) return;
    CSpriteRender::s_Render->SetBlendMode(m_Mode);
    CSpriteRender::s_Render->SetBilinearFilter(m_Filter);
  }
  // A copy would restore the states a second time, so copying is ruled out.
  TextStates(const TextStates&) = delete;
  TextStates& operator=(const TextStates&) = delete;

 private:
  int m_Mode = 0;
  DWORD m_Filter = 0;
};

}  // namespace

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// Skips the first character unread, so the text must not be empty, then shifts in 4 bits per
// digit: "x80FF0000" gives 0x80FF0000. Shorter text ends at its terminator ("x1F" gives 0x1F); a
// character that is no hex digit counts as 0 and still uses up a place.
const char* ParseColourCode(const char* text, std::uint32_t* argb) {
  std::uint32_t value = 0;
  const char* p = text + 1;
  for (int i = 0; i < 8 && *p != 0; ++i, ++p) value = (value << 4) | static_cast<std::uint32_t>(HexDigitValue(*p));
  if (argb != nullptr) *argb = value;
  return p;
}

CFont::CFont(const std::uint16_t* glyphMap, std::uint16_t mapSize) : GlyphMap(glyphMap), GlyphMapSize(mapSize) {}

int CFont::Init(CSpriteRender* sprites, int first, int end, int spaceWidth, int maxLineHeight) {
  Sprites = sprites;
  SpaceWidth = spaceWidth;
  MaxLineHeight = maxLineHeight;
  // Seeded crosswise for the minimum and maximum search below; if no code is mapped, the range
  // stays empty.
  FirstGlyph = end;
  LastGlyph = first;
  // Tops and bottoms are relative to the baseline, negative above it. A lone glyph with hot y -12
  // and height 15 has its bottom at 3, giving line height 15 and baseline offset 12. Starting both
  // at 0 keeps the baseline itself inside the line.
  int smallestTop = 0, largestBottom = 0;
  for (int code = first; code < end; ++code) {
    if (code < 0 || code >= GlyphMapSize || GlyphMap[code] == kNoGlyph) continue;
    const int g = GlyphMap[code];
    if (g < FirstGlyph) FirstGlyph = g;
    if (g > LastGlyph) LastGlyph = g;
    if (g < sprites->GetSpriteCount()) {
      const int hy = sprites->GetHotY(g), bottom = hy + sprites->GetHeight(g);
      if (hy < smallestTop) smallestTop = hy;
      if (bottom > largestBottom) largestBottom = bottom;
    }
  }
  int height = largestBottom - smallestTop;
  // The cap shortens the line height alone; the baseline offset and glyph bottom keep their
  // measured values. 0 means no cap.
  if (MaxLineHeight != 0 && height > MaxLineHeight) height = MaxLineHeight;
  LineHeight = static_cast<std::int16_t>(height);
  BaselineOffset = static_cast<std::int16_t>(-smallestTop);
  MaxGlyphBottom = static_cast<std::int16_t>(largestBottom);
  return 1;
}

void CFont::SetColour(std::uint32_t argb) {
  if (Sprites != nullptr) Sprites->SetColour(argb, 0);
}
// Copies v into all three colour bytes at full alpha: 0x80 gives 0xFF808080. v must be at most
// 255, or its upper bits spill into the neighbouring bytes.
void CFont::SetGrey(std::uint32_t v) { SetColour(0xFF000000 | v << 16 | v << 8 | v); }
void CFont::SetAlpha(int alpha) {
  if (Sprites != nullptr) Sprites->SetAlpha(alpha);
}

int CFont::GlyphOf(unsigned char c) const {
  // The space is tested first, so it gives -1 even if the map has an entry for it; the size test
  // must precede the map read.
  if (c == ' ' || c >= GlyphMapSize || GlyphMap == nullptr || GlyphMap[c] == kNoGlyph) return -1;
  return GlyphMap[c];
}

float CFont::SpaceAdvance() const { return (Sprites != nullptr ? Sprites->XScale : 1.0f) * SpaceWidth; }

float CFont::GetCharAdvance(unsigned char c) const {
  const int g = GlyphOf(c);
  if (g < 0) return SpaceAdvance();
  if (g < FirstGlyph || g > LastGlyph || Sprites == nullptr) return 0.0f;
  return Sprites->GetScaledWidth(g);
}

int CFont::GetCharWidth(unsigned char c) const { return static_cast<int>(GetCharAdvance(c)); }

int CFont::GetStringWidth(const char* text) const {
  if (text == nullptr) return 0;
  float sum = 0.0f;
  for (const char* p = text; *p != 0 && *p != '\n'; ++p) sum += GetCharAdvance(static_cast<unsigned char>(*p));
  // Fractions are summed and rounded once, so this can differ from adding up GetCharWidth: three
  // advances of 5.4 give 16 here, but 15 when each is truncated.
  return static_cast<int>(sum + 0.5f);
}

int CFont::GetStringHeight(const char* text) const {
  if (text == nullptr || Sprites == nullptr) return 0;
  float height = 0.0f;
  for (const char* p = text; *p != 0 && *p != '\n'; ++p) {
    const int g = GlyphOf(static_cast<unsigned char>(*p));
    float h = 0.0f;
    // Spaces and unmapped characters count as tall as a space is wide, so a line of spaces alone
    // still has a height.
    if (g < 0)
      h = SpaceAdvance();
    else if (g >= FirstGlyph && g <= LastGlyph)
      h = Sprites->GetScaledHeight(g);
    if (h > height) height = h;
  }
  return static_cast<int>(height);
}

void CFont::MeasureString(const char* text, float* width, float* bottom, float* top) const {
  float w = 0.0f, low = 0.0f, high = 0.0f;
  for (const char* p = text; p != nullptr && *p != 0 && Sprites != nullptr; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    w += GetCharAdvance(c);
    const int g = GlyphOf(c);
    // The advance was added above, so a character skipped here widens the text without affecting
    // its vertical extent.
    if (g < FirstGlyph || g > LastGlyph || g >= Sprites->GetSpriteCount()) continue;
    const float hy = Sprites->GetScaledHotY(g);
    if (hy < high) high = hy;
    if (hy + Sprites->GetScaledHeight(g) > low) low = hy + Sprites->GetScaledHeight(g);
  }
  if (width != nullptr) *width = w;
  if (bottom != nullptr) *bottom = low;
  if (top != nullptr) *top = high;
}

int CFont::GetStringAscent(const char* text) const {
  float ascent = 0.0f;
  for (const char* p = text; p != nullptr && *p != 0 && *p != '\n' && Sprites != nullptr; ++p) {
    const int g = GlyphOf(static_cast<unsigned char>(*p));
    // The hot y is negative above the baseline, hence the sign change; glyphs that start below the
    // baseline add nothing.
    if (g >= FirstGlyph && g <= LastGlyph && g < Sprites->GetSpriteCount() && -Sprites->GetScaledHotY(g) > ascent)
      ascent = -Sprites->GetScaledHotY(g);
  }
  return static_cast<int>(ascent);
}

void CFont::MeasureStringExtent(const char* text, int* width, int* height) const {
  int widest = 0, lines = 0;
  // Counts one line more than there are newlines: "ab\n" has 2 lines and an empty string has 1.
  for (const char* line = text; line != nullptr; ++lines) {
    const int w = GetStringWidth(line);
    if (w > widest) widest = w;
    line = std::strchr(line, '\n');
    if (line != nullptr) ++line;
  }
  if (width != nullptr) *width = widest;
  if (height != nullptr) *height = Sprites != nullptr ? static_cast<int>(lines * LineHeight * Sprites->XScale) : 0;
}

int CFont::GetCharHeight(unsigned char c) const {
  const int g = GlyphOf(c);
  if (g < 0 || Sprites == nullptr || g >= Sprites->GetSpriteCount()) return 0;
  return static_cast<int>(Sprites->GetScaledHeight(g));
}

void CFont::DrawString(const char* text, int x, int y, int /*unused*/) {
  if (!g_FontTextOn || text == nullptr || Sprites == nullptr) return;
  DrawLines(text, x, y, -1);
}

void CFont::DrawStringPulsing(const char* text, int x, int y, std::uint32_t colour) {
  if (Sprites == nullptr) return;
  const std::uint32_t remembered = Sprites->DrawColour;
  const std::uint32_t ms = CSpriteRender::s_GameTimer != nullptr ? CSpriteRender::s_GameTimer->GetGameTime() : 0;
  // The phase runs from 0 to 200 in 3 seconds, and 0.005 turns that into one full sine turn. The
  // absolute value makes two pulses of it: full alpha at 750 ms, none at 1500 ms, full again at
  // 2250 ms. Without a timer the time is 0, and so is the alpha.
  const float phase = static_cast<float>(ms % 3000) * 200.0f / 3000.0f;
  const std::uint32_t alpha =
      static_cast<std::uint32_t>(static_cast<float>(colour >> 24) * std::fabs(FastSin(phase * 0.005f * kTwoPi)) + 0.5f);
  SetColour((alpha << 24) | (colour & 0xFFFFFF));
  DrawString(text, x, y, 0);
  SetColour(remembered);
}

void CFont::DrawStringWithCursor(const char* text, int cursor, int x, int y) {
  if (!g_FontTextOn || text == nullptr || Sprites == nullptr) return;
  // Only the countdown moves here; DrawLines restarts it and flips the cursor once it drops below
  // 0.
  if (CSpriteRender::s_GameTimer != nullptr) CursorCountdown -= CSpriteRender::s_GameTimer->GetFrameTime();
  DrawLines(text, x, y, cursor);
}

void CFont::DrawLines(const char* text, int x, int y, int cursor) {
  TextStates states(Sprites, 3);
  float penX = static_cast<float>(x), penY = static_cast<float>(y);
  const float step = Sprites->XScale * LineHeight;
  // Captures the pen by reference, so the underscore lands wherever the pen stands when this is
  // called. One call flips the blink state at most once, however long the frame took.
  auto cursorAt = [&]() {
    if (CursorCountdown < 0.0f) {
      CursorCountdown = CursorBlinkPeriod;
      g_CursorShown = !g_CursorShown;
    }
    const int underscore = GlyphOf(kUnderscore);
    if (g_CursorShown && underscore >= 0) Sprites->Draw(underscore, static_cast<int>(penX), static_cast<int>(penY));
  };
  int index = 0;
  // The index counts newlines too, so cursor positions are plain offsets into the text.
  for (const char* p = text; *p != 0; ++p, ++index) {
    if (index == cursor) cursorAt();
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      penX = static_cast<float>(x);
      penY += step;
      continue;
    }
    const int g = GlyphOf(c);
    if (g < 0) {
      penX += SpaceAdvance();
      continue;
    }
    // Only the drawn position is truncated; the pen keeps its fraction so that rounding does not
    // build up along the line.
    Sprites->Draw(g, static_cast<int>(penX), static_cast<int>(penY));
    penX += Sprites->GetScaledWidth(g);
  }
  // A cursor equal to the text length sits after the last character.
  if (index == cursor) cursorAt();
}

void CFont::Draw3DText(const char* text, const CVector3& position, int follow) {
  if (text == nullptr || Sprites == nullptr || CSpriteRender::s_Render == nullptr) return;
  const DWORD filter = CSpriteRender::s_Render->SetBilinearFilter(1);
  const float width = static_cast<float>(GetStringWidth(text));
  CCamera* camera = CCamera::GetCurrentCamera();
  const float yaw = camera != nullptr ? camera->GetAngles().y : 0.0f;
  // Along the camera's right in the ground plane: a = 360 - yaw, in radians.
  const float a = (360.0f - yaw) * (kTwoPi / 360.0f);
  const float c = std::cos(a), s = std::sin(a);
  // Starts half the text width back along the camera's right, which centres the text. At yaw 90
  // the angle is 270 degrees, so c is 0, s is -1 and the text runs towards negative z.
  CVector3 pen = {position.x - c * width / 2.0f, position.y, position.z - s * width / 2.0f};
  for (const char* p = text; *p != 0; ++p) {
    const int g = GlyphOf(static_cast<unsigned char>(*p));
    float advance = SpaceAdvance();
    if (g >= 0) {
      Sprites->DrawBillboard(g, pen, 100.0f);
      advance = Sprites->GetScaledWidth(g);
    }
    // With follow 0 the pen advances along world x, otherwise along the camera's right.
    if (follow == 0) {
      pen.x += advance;
    } else {
      pen.x += c * advance;
      pen.z += s * advance;
    }
  }
  CSpriteRender::s_Render->SetBilinearFilter(filter);
}

bool CFont::ResolveRect(const FontRect* rect, FontRect* out) const {
  const D3DSURFACE_DESC* target =
      CSpriteRender::s_Render != nullptr ? &CSpriteRender::s_Render->GetBackBufferDesc() : nullptr;
  const std::int32_t width = target != nullptr ? static_cast<std::int32_t>(target->Width) : 0;
  const std::int32_t height = target != nullptr ? static_cast<std::int32_t>(target->Height) : 0;
  // Each edge is replaced on its own: (10, 10, kRectEdge, kRectEdge) on a 640 x 480 target becomes
  // (10, 10, 640, 480). Without a render object the target counts as 0 x 0, so a null rectangle
  // comes out empty and the answer is false.
  if (rect == nullptr) {
    *out = {0, 0, width, height};
  } else {
    out->x1 = rect->x1 == kRectEdge ? 0 : rect->x1;
    out->y1 = rect->y1 == kRectEdge ? 0 : rect->y1;
    out->x2 = rect->x2 == kRectEdge ? width : rect->x2;
    out->y2 = rect->y2 == kRectEdge ? height : rect->y2;
  }
  return out->x1 < out->x2 && out->y1 < out->y2;
}

const char* CFont::BreakLine(const char* p, int width, Line* line) const {
  while (*p == ' ') ++p;
  line->Start = p;
  int w = 0, widthAtSpace = 0;
  const char* lastSpace = nullptr;
  for (;; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == 0 || c == '\n') {
      line->End = p;
      line->Width = w;
      break;
    }
    const int cw = c == ' ' ? static_cast<int>(SpaceAdvance()) : GetCharWidth(c);
    // A line must stay narrower than the width; reaching it breaks too. With width 50 and every
    // advance 10, "aaa bbb" reaches 50 at the first b, so the line goes back to the space: "aaa",
    // width 30. The first character is always accepted, so each call makes progress.
    if (w + cw >= width && p != line->Start) {
      if (lastSpace != nullptr) {
        line->End = lastSpace;
        line->Width = widthAtSpace;
        p = lastSpace;
        break;
      }
      // One word wider than the rectangle runs on to its end.
      while (*p != 0 && *p != ' ' && *p != '\n') w += GetCharWidth(static_cast<unsigned char>(*p++));
      line->End = p;
      line->Width = w;
      break;
    }
    if (c == ' ') {
      lastSpace = p;
      widthAtSpace = w;
    }
    w += cw;
  }
  line->Spaces = 0;
  for (const char* q = line->Start; q < line->End; ++q) line->Spaces += *q == ' ' ? 1 : 0;
  // Steps over the one separator that ended the line, so "a\n\nb" still yields an empty middle
  // line. At the terminator p stays put, which ends the callers' loops.
  if (*p == '\n' || *p == ' ') ++p;
  return p;
}

void CFont::DrawGlyphs(const char* start, const char* end, float x, float y, float spaceExtra) {
  for (const char* p = start; p < end; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    const int g = GlyphOf(c);
    if (g < 0) {
      // Only real spaces take the extra, matching how BreakLine counts Spaces; unmapped characters
      // get the plain advance.
      x += SpaceAdvance() + (c == ' ' ? spaceExtra : 0.0f);
      continue;
    }
    Sprites->Draw(g, static_cast<int>(x), static_cast<int>(y));
    x += Sprites->GetScaledWidth(g);
  }
}

float CFont::DrawStringInRect(const char* text, const FontRect* rect, int alignment, int blend, int draw) {
  if (!g_FontTextOn || text == nullptr || Sprites == nullptr) return 0.0f;
  TextStates states(Sprites, blend ? 3 : 1);
  FontRect r;
  if (!ResolveRect(rect, &r)) {
    // Records an empty or reversed rectangle, not text that ran out of room.
    Clipped = 1;
    return 0.0f;
  }
  Clipped = 0;
  const int width = r.x2 - r.x1;
  const float step = LineHeight * Sprites->XScale;
  float y = static_cast<float>(r.y1);
  const char* p = text;
  // Only whole lines are laid out: with height 40 and step 15, two lines fit, the third would end
  // at 45, and the answer is 30.
  while (*p != 0 && y + step <= static_cast<float>(r.y2)) {
    Line line;
    p = BreakLine(p, width, &line);
    float x = static_cast<float>(r.x1);
    if (alignment == 1) x += static_cast<float>((width - line.Width) / 2);
    if (alignment == 2) x = static_cast<float>(r.x2 - line.Width);
    if (draw) DrawGlyphs(line.Start, line.End, x, y + BaselineOffset * Sprites->XScale, 0.0f);
    y += step;
  }
  return y - static_cast<float>(r.y1);
}

const char* CFont::FindTextOverflow(const char* text, const FontRect* rect) {
  if (text == nullptr || Sprites == nullptr) return text;
  FontRect r;
  if (!ResolveRect(rect, &r)) return text;
  const float step = LineHeight * Sprites->XScale;
  float y = static_cast<float>(r.y1);
  const char* p = text;
  while (*p != 0) {
    // Same fit test and line breaking as DrawStringInRect, so for the same rectangle the answer is
    // where that method stops, and drawing can resume from there.
    if (y + step > static_cast<float>(r.y2)) return p;
    Line line;
    p = BreakLine(p, r.x2 - r.x1, &line);
    y += step;
  }
  return p;
}

float CFont::DrawTextBlock(const char* text, const FontRect* rect, int /*third*/, int justification, int blend,
                           const FontColourRecord* colour, int heightFlag) {
  if (!g_FontBlockTextOn || text == nullptr || Sprites == nullptr) return 0.0f;
  TextStates states(Sprites, blend ? 3 : 1);
  FontRect r;
  if (!ResolveRect(rect, &r)) return 0.0f;
  const int width = r.x2 - r.x1;
  const float step = heightFlag ? static_cast<float>(GetStringHeight(text)) : LineHeight * Sprites->XScale;
  // Gives up when not even the first character fits the width.
  if (*text != 0 && GetCharWidth(static_cast<unsigned char>(*text)) > width) return 0.0f;

  // Lines are collected before drawing because the vertical placement needs their total height;
  // text after the fiftieth line is left out.
  Line lines[kMaxBlockLines];
  int count = 0;
  for (const char* p = text; *p != 0 && count < kMaxBlockLines;) {
    const char* next = BreakLine(p, width, &lines[count]);
    // Drops an empty last line, such as one made of trailing spaces, so that it does not shift the
    // block.
    if (lines[count].Start == lines[count].End && *next == 0) break;
    ++count;
    p = next;
  }
  const float total = step * count;
  float y = static_cast<float>(r.y1);
  // Bottom wins if both vertical bits are set. Three lines of 20 centred in a height of 100 start
  // 20 below the top; a block taller than the rectangle starts above it.
  if (justification & 0x20)
    y = static_cast<float>(r.y2) - total;
  else if (!(justification & 0x10))
    y = static_cast<float>(r.y1) + (static_cast<float>(r.y2 - r.y1) - total) / 2.0f;

  for (int i = 0; i < count; ++i, y += step) {
    const Line& line = lines[i];
    float x = static_cast<float>(r.x1) + static_cast<float>(width - line.Width) / 2.0f;
    float spaceExtra = 0.0f;
    const int h = justification & 3;
    if (h == 3) {
      x = static_cast<float>(r.x1);
      // The last line keeps its natural spacing, and the count test avoids dividing by 0. Width
      // 200, line width 170 and 3 spaces give 10 extra per space.
      if (i + 1 < count && line.Spaces > 0)
        spaceExtra = static_cast<float>(width - line.Width) / static_cast<float>(line.Spaces);
    } else if (h == 1) {
      x = static_cast<float>(r.x1);
    } else if (h == 2) {
      x = static_cast<float>(r.x2 - line.Width);
    }
    const float baseline = y + BaselineOffset * Sprites->XScale;
    DrawGlyphs(line.Start, line.End, x, baseline, spaceExtra);
    // Drawn after the glyphs so that the bar lies over them; its length includes the extra spacing
    // of a spread line.
    if (colour != nullptr) {
      // A 2-pixel bar at 0.4 of the line height above the baseline.
      const int lineWidth = line.Width + static_cast<int>(spaceExtra * line.Spaces);
      const std::uint32_t c = colour->Colour;
      DrawQuad2D(static_cast<int>(x), static_cast<int>(baseline - 0.4f * step), lineWidth, 2,
                 static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c),
                 static_cast<std::uint8_t>(c >> 24), 1, 0);
    }
  }
  return total;
}

float CFont::DrawTextBlockCentred(const char* text, const FontRect* rect, int third, const FontColourRecord* colour) {
  // 4 sets none of the bits tested for placement, so the block is centred both ways; blend 0
  // selects mode 1.
  return DrawTextBlock(text, rect, third, 4, 0, colour, 0);
}
