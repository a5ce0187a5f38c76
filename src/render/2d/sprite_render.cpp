/*
 * Reads a sprite sheet description, fetches its page textures and draws its sprites as quads,
 * either flat on the screen or facing the camera. Load fills Header, Sprites, SpriteUVs and Pages,
 * which the draw methods index by sprite number after a Valid check. Screen draws work out four
 * corners and texture coordinates, clockwise from top-left, and end in DrawQuad; billboards end in
 * DrawBillboardCorners. Colour, tint, offset and scale persist between draws, so set them first.
 * Renderer, camera and texture manager are static, so the latest constructor call decides them for
 * all instances.
 */
#include "render/2d/sprite_render.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/buffered_file.h"
#include "foundation/byte_reader.h"
#include "foundation/maths/angles.h"
#include "foundation/maths/fast_trig.h"
#include "foundation/files/file_locator.h"
#include "foundation/memory/memory_category.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/message_box.h"
#include "foundation/files/path_helpers.h"
#include "foundation/time/timer.h"
#include "platform/win32/message_box.h"
#include "render/geometry/camera.h"
#include "render/colour/colour.h"
#include "render/device/render.h"
#include "render/textures/texture_manager.h"

CRender* CSpriteRender::s_Render = nullptr;
CCamera* CSpriteRender::s_Camera = nullptr;
CTextureManager* CSpriteRender::s_Textures = nullptr;
// While this is null, PulseAlpha works with time 0 and pulsing sprites come out with alpha 0.
const CTimer* CSpriteRender::s_GameTimer = nullptr;

namespace {

// Load computes texture coordinates against this size; RecomputeUVs replaces them once the real
// page size is known.
constexpr float kPageSizeAtLoad = 256.0f;
constexpr float kSpriteTwoPi = 6.28318530717958647692f;

// Billboard vertex (format 0x142): position, diffuse, one texture pair.
struct BillboardVertex {
  // The array goes to the device as raw memory, so the order and sizes of the fields must match
  // the format, 24 bytes a vertex.
  float x, y, z;
  DWORD Diffuse;
  float u, v;
};

SpriteUV ComputeUV(const SpriteRecord& s, float w, float h) {
  // The far edges are X + Width and Y + Height, one past the last pixel: a sprite at X 0 with
  // Width 64 on a 256 page runs from about 0.002 to 0.252.
  return {SpritePixelToU(s.X, w), SpritePixelToU(s.Y, h), SpritePixelToU(static_cast<float>(s.X + s.Width), w),
          SpritePixelToU(static_cast<float>(s.Y + s.Height), h)};
}

// Pulse alpha: the alpha times |sin| of a phase running through 200 steps every 3 s.
int PulseAlpha(int alpha) {
  const std::uint32_t ms = CSpriteRender::s_GameTimer != nullptr ? CSpriteRender::s_GameTimer->GetGameTime() : 0;
  // The phase turns into a full sine wave over 3000 ms, and fabs folds it into two pulses. At 750
  // ms the phase is 50, the angle a quarter turn and the alpha full; at 1500 ms it is back to 0.
  const float phase = static_cast<float>(ms % 3000) * 200.0f / 3000.0f;
  // Adding 0.5 rounds to the nearest whole alpha.
  return static_cast<int>(static_cast<float>(alpha) * std::fabs(FastSin(phase * 0.005f * kSpriteTwoPi)) + 0.5f);
}

}  // namespace

// Converts a pixel edge to a texture coordinate, for U and V alike, shifted by half a texel. With
// size 256, p = 0 gives 0.00195 and p = 128 about 0.502. The size must not be zero, which the
// callers see to.
float SpritePixelToU(float p, float size) { return p / (1.0f / size + size) + 1.0f / (2.0f * size); }

bool ParseSpriteFile(ByteReader& reader, SpriteFileData* out) {
  // Cleared first, so a false answer leaves the caller nothing to free. On true the caller owns
  // the array, which stays null for a file with no sprites.
  out->Sprites = nullptr;
  SpriteFileHeader& h = out->Header;
  h.Unused0 = reader.U32();
  h.Format = reader.U16();
  h.SpriteCount = reader.U16();
  h.Unused8 = reader.U16();
  h.PageCount = reader.U16();
  if (!reader.Bytes(h.PageNames, sizeof h.PageNames)) return false;
  // Load indexes PageNames up to PageCount, so a larger count has to be refused here.
  if (h.PageCount > kSpriteMaxPages) return false;
  // A name that fills its whole field has no end mark in the file; this forces one, as Load uses
  // the names as C strings.
  for (auto& name : h.PageNames) name[kSpritePageNameSize - 1] = 0;
  const std::size_t entrySize = kSpriteEntrySize + (h.Format == 2 ? kSpriteEntryBlockSize : 0);
  // Checked before the allocation, so a damaged count cannot ask for more entries than the file
  // has bytes for.
  if (!reader.HasRoomFor(h.SpriteCount, entrySize)) return false;
  if (h.SpriteCount == 0) return true;
  out->Sprites = MEM_NEW(MEMCAT_GAME) SpriteRecord[h.SpriteCount];
  for (std::uint16_t i = 0; i < h.SpriteCount; ++i) {
    SpriteRecord& s = out->Sprites[i];
    s.Page = reader.U16();
    // In format 2 the additional block lies between the page number and the value, so the skip
    // must stay at this place.
    if (h.Format == 2) reader.Skip(kSpriteEntryBlockSize);
    // The file carries no sprite names. Free releases them with MEM_DELETE_ARRAY, so a name set
    // later must be an array from MEM_NEW.
    s.Name = nullptr;
    s.Value = reader.U16();
    s.X = reader.U16();
    s.Y = reader.U16();
    s.Width = reader.U16();
    s.Height = reader.U16();
    // The hot spot is signed: a negative value puts the sprite's edge left of or above the drawing
    // position.
    s.HotX = reader.I16();
    s.HotY = reader.I16();
  }
  // The reads in the loop are not checked singly; one test here covers them and drops the
  // half-filled array.
  if (!reader.Ok()) {
    MEM_DELETE_ARRAY out->Sprites;
    out->Sprites = nullptr;
    return false;
  }
  return true;
}

CSpriteRender::CSpriteRender(CRender* render, CCamera* camera, CTextureManager* textures) {
  s_Render = render;
  s_Camera = camera;
  s_Textures = textures;
}

CSpriteRender::~CSpriteRender() { Free(); }

void CSpriteRender::Free() {
  // The names go first, because their count is in Header and their pointers are in Sprites.
  if (Sprites != nullptr && Header != nullptr)
    for (int i = 0; i < Header->SpriteCount; ++i) MEM_DELETE_ARRAY Sprites[i].Name;
  MEM_DELETE Header;
  MEM_DELETE_ARRAY Sprites;
  MEM_DELETE_ARRAY SpriteUVs;
  // Deletes just the array of pointers; the textures themselves stay with the texture manager.
  MEM_DELETE_ARRAY Pages;
  // Null pointers let Free run again, as it does when the destructor follows Reset.
  Header = nullptr;
  Sprites = nullptr;
  SpriteUVs = nullptr;
  Pages = nullptr;
}

int CSpriteRender::Reset() {
  Free();
  // Drops offset and scaling and makes the draw colour opaque white. Tint and Colour keep their
  // values.
  OffsetOn = 0;
  ScaleMode = 0;
  XScale = YScale = 1.0f;
  DrawColour = SavedColour = 0xFFFFFFFF;
  PushCount = 0;
  return 0;
}

int CSpriteRender::Load(const char* name, std::uint32_t flags, std::uint32_t width, std::uint32_t height,
                        std::uint32_t format) {
  BufferedFile* file = FileOpenOnSearchPath(name, 0);
  if (file == nullptr) {
    MessageBoxA(nullptr, name, "Failed to open", MB_OK);
    return 0;
  }
  std::vector<std::uint8_t> bytes;
  const std::uint32_t size = FileGetSize(file);
  // An unknown size leaves the bytes empty, and the parser then rejects them.
  if (size != kBufferedFileUnknownSize) {
    bytes.resize(size);
    // Trims to the bytes really read, so a short read is seen as a short file and not as one
    // padded with zeros.
    bytes.resize(FileRead(bytes.data(), 1, size, file));
  }
  FileClose(file);

  SpriteFileData data;
  ByteReader reader(bytes.data(), bytes.size());
  if (!ParseSpriteFile(reader, &data)) {
    ErrorBox("Sprite file \"%s\" is damaged\n", name);
    return 0;
  }
  // The old sheet is freed only after the new one has parsed, so a failed load leaves the current
  // sprites usable.
  Free();
  Header = MEM_NEW(MEMCAT_GAME) SpriteFileHeader(data.Header);
  // Ownership of the parsed array passes to this object, and Free deletes it.
  Sprites = data.Sprites;
  if (Header->SpriteCount > 0) {
    SpriteUVs = MEM_NEW(MEMCAT_GAME) SpriteUV[Header->SpriteCount];
    for (int i = 0; i < Header->SpriteCount; ++i)
      SpriteUVs[i] = ComputeUV(Sprites[i], kPageSizeAtLoad, kPageSizeAtLoad);
  }
  if (Header->PageCount > 0) {
    Pages = MEM_NEW(MEMCAT_GAME) CTexture*[Header->PageCount];
    // Page names are relative to the folder of the sprite file.
    const std::string folder = GetPathFolder(name);
    for (int k = 0; k < Header->PageCount; ++k) {
      const std::string path = folder + Header->PageNames[k];
      Pages[k] = s_Textures != nullptr ? s_Textures->GetTexture(path.c_str(), flags | TEXF_2D) : nullptr;
      // Width, height and format matter only together with TEXF_ALPHA; otherwise they are ignored.
      if (Pages[k] != nullptr && (flags & TEXF_ALPHA)) Pages[k]->SetCreationSize(width, height, format);
    }
  }
  return 1;
}

void CSpriteRender::RecomputeUVs() {
  if (Header == nullptr || Header->PageCount == 0 || Pages == nullptr || Pages[0] == nullptr) return;
  // Page 0 stands for the whole sheet, so all pages are expected to have the same size. Call this
  // once the textures know their sizes.
  const std::uint32_t w = Pages[0]->Width, h = Pages[0]->Height;
  // 256 x 256 is what Load assumed, so nothing changes; a zero size would divide by zero. On a 512
  // page, pixel 128 moves from about 0.5 to about 0.25.
  if ((w == 256 && h == 256) || w == 0 || h == 0) return;
  for (int i = 0; i < Header->SpriteCount; ++i)
    SpriteUVs[i] = ComputeUV(Sprites[i], static_cast<float>(w), static_cast<float>(h));
}

int CSpriteRender::FindSprite(const char* name) const {
  // The search is linear and case-sensitive and the first match wins. Sprites without a name are
  // passed over, and -1 means not found.
  if (name == nullptr || Sprites == nullptr) return -1;
  for (int i = 0; i < GetSpriteCount(); ++i)
    if (Sprites[i].Name != nullptr && std::strcmp(Sprites[i].Name, name) == 0) return i;
  return -1;
}

void CSpriteRender::BindPage(int sprite) {
  if (!Valid(sprite) || s_Render == nullptr) return;
  const std::uint16_t page = Sprites[sprite].Page;
  CTexture* texture = Pages != nullptr && page < Header->PageCount ? Pages[page] : nullptr;
  if (texture == nullptr) {
    // Unbinds the stage, so the quad is not drawn with the page of the sprite before it.
    s_Render->SetTexture(0, nullptr);
    return;
  }
  // A negative Palette means the texture has none, and the current palette is left alone.
  if (texture->Palette >= 0) s_Render->SetTexturePalette(static_cast<DWORD>(texture->Palette));
  s_Render->SetTexture(0, texture->DeviceTexture);
}

// Truncation rounds down: a channel of 255 with a tint of 0.5 becomes 127.
std::uint32_t CSpriteRender::Tinted(std::uint32_t argb) const {
  // Channels as 0..1 floats, times the tint, packed back by truncation.
  CColour c;
  c.FromARGB(argb);
  c.r *= Tint[0];
  c.g *= Tint[1];
  c.b *= Tint[2];
  c.a *= Tint[3];
  return c.ToARGB();
}

void CSpriteRender::SetTint(float r, float g, float b, float a) {
  Tint[0] = r;
  Tint[1] = g;
  Tint[2] = b;
  Tint[3] = a;
  // Starts from the untinted Colour, so repeated tints replace one another instead of multiplying
  // up.
  DrawColour = Tinted(Colour);
}

void CSpriteRender::SetColour(std::uint32_t argb, int push) {
  // There is one saved slot, not a stack: a second push overwrites the first, and PushCount merely
  // counts them.
  if (push == 1) {
    SavedColour = DrawColour;
    ++PushCount;
  }
  Colour = argb;
  DrawColour = Tinted(argb);
}

void CSpriteRender::PopColour() {
  // SavedColour was taken from DrawColour and is tinted already, so it goes back without passing
  // through Tinted.
  DrawColour = SavedColour;
  PushCount = 0;
}

void CSpriteRender::SetAlpha(int alpha) {
  // Only the low eight bits of alpha count, so 256 acts as 0.
  SetColour((DrawColour & 0xFFFFFF) | (static_cast<std::uint32_t>(alpha & 0xFF) << 24), 0);
}

int CSpriteRender::SetBlendMode(int mode) { return s_Render != nullptr ? s_Render->SetBlendMode(mode) : 0; }

void CSpriteRender::SetOffset(float x, float y, float z) {
  // The offset stays on until Reset. It moves the corners, not the drawing position, and so is
  // scaled along with them; z is for billboards.
  OffsetOn = 1;
  OffsetX = x;
  OffsetY = y;
  OffsetZ = z;
}

void CSpriteRender::SetScale(float percent) {
  XScale = YScale = percent * 0.01f;
  // Exactly 100 percent switches scaling off; otherwise mode 1 scales the corners but not the
  // position.
  ScaleMode = percent == 100.0f ? 0 : 1;
}

void CSpriteRender::SetScalePercent(float xPercent, float yPercent, std::uint32_t mode) {
  XScale = xPercent * 0.01f;
  YScale = yPercent * 0.01f;
  // The mode is a set of bits that PlacedQuad tests: 1 scales the corners about the drawing
  // position, 2 scales the position itself, 3 does both.
  ScaleMode = xPercent == 100.0f && yPercent == 100.0f ? 0 : mode;
}

// Takes plain factors, so 1.5 here equals 150 in SetScalePercent.
void CSpriteRender::SetScaleFactors(float x, float y, std::uint32_t mode) {
  XScale = x;
  YScale = y;
  ScaleMode = x == 1.0f && y == 1.0f ? 0 : mode;
}

// The size and hot spot getters answer 0 for an invalid sprite, which for a hot spot is also an
// ordinary value.
int CSpriteRender::GetWidth(int sprite) const { return Valid(sprite) ? Sprites[sprite].Width : 0; }
int CSpriteRender::GetHeight(int sprite) const { return Valid(sprite) ? Sprites[sprite].Height : 0; }
float CSpriteRender::GetScaledWidth(int sprite) const {
  // Any mode other than 0 applies the factor here, including mode 2, which moves only the position
  // when drawing.
  return static_cast<float>(GetWidth(sprite)) * (ScaleMode ? XScale : 1.0f);
}
float CSpriteRender::GetScaledHeight(int sprite) const {
  return static_cast<float>(GetHeight(sprite)) * (ScaleMode ? YScale : 1.0f);
}
int CSpriteRender::GetHotX(int sprite) const { return Valid(sprite) ? Sprites[sprite].HotX : 0; }
int CSpriteRender::GetHotY(int sprite) const { return Valid(sprite) ? Sprites[sprite].HotY : 0; }
float CSpriteRender::GetScaledHotX(int sprite) const {
  return static_cast<float>(GetHotX(sprite)) * (ScaleMode ? XScale : 1.0f);
}
float CSpriteRender::GetScaledHotY(int sprite) const {
  return static_cast<float>(GetHotY(sprite)) * (ScaleMode ? YScale : 1.0f);
}

// Gives the corners relative to the drawing position and that position separately, so DrawRotated
// can turn the corners before adding it. The caller must have checked the sprite number.
void CSpriteRender::PlacedQuad(int sprite, int x, int y, float* left, float* top, float* right, float* bottom,
                               float* px, float* py) const {
  const SpriteRecord& s = Sprites[sprite];
  *left = s.HotX;
  *top = s.HotY;
  *right = static_cast<float>(s.HotX + s.Width);
  *bottom = static_cast<float>(s.HotY + s.Height);
  // The offset comes before the scale: HotX -16, Width 32, OffsetX 4 and XScale 2 give left (-16 +
  // 4) * 2 = -24 and right (16 + 4) * 2 = 40.
  if (OffsetOn) {
    *left += OffsetX;
    *right += OffsetX;
    *top += OffsetY;
    *bottom += OffsetY;
  }
  if (ScaleMode & 1) {
    *left *= XScale;
    *right *= XScale;
    *top *= YScale;
    *bottom *= YScale;
  }
  *px = static_cast<float>(x);
  *py = static_cast<float>(y);
  // The scaled position is cut to whole pixels towards zero: x = 15 at 0.5 becomes 7.
  if (ScaleMode & 2) {
    *px = static_cast<float>(static_cast<int>(static_cast<float>(x) * XScale));
    *py = static_cast<float>(static_cast<int>(static_cast<float>(y) * YScale));
  }
}

void CSpriteRender::DrawQuad(int sprite, const float xs[4], const float ys[4], const float us[4], const float vs[4]) {
  if (s_Render == nullptr) return;
  // Fog is off just for this quad; the value returned here is put back at the end.
  const DWORD fog = s_Render->SetFogEnable(0);
  BindPage(sprite);
  s_Render->SetVertexFormat(kFvfScreen);
  ScreenVertex quad[4];
  for (int i = 0; i < 4; ++i) quad[i] = {xs[i], ys[i], 0.0f, 0.5f, DrawColour, us[i], vs[i]};
  s_Render->DrawScreenQuad(quad);
  s_Render->SetFogEnable(fog);
}

int CSpriteRender::Draw(int sprite, int x, int y) {
  // An invalid number draws nothing and still answers 1, so the result does not tell whether
  // anything appeared.
  if (!Valid(sprite)) return 1;
  float l, t, r, b, px, py;
  PlacedQuad(sprite, x, y, &l, &t, &r, &b, &px, &py);
  const SpriteUV& uv = SpriteUVs[sprite];
  const float xs[4] = {px + l, px + r, px + r, px + l}, ys[4] = {py + t, py + t, py + b, py + b};
  const float us[4] = {uv.U1, uv.U2, uv.U2, uv.U1}, vs[4] = {uv.V1, uv.V1, uv.V2, uv.V2};
  DrawQuad(sprite, xs, ys, us, vs);
  return 1;
}

int CSpriteRender::DrawSection(int sprite, int x, int y, float f0, float f1, float f2, float f3) {
  if (!Valid(sprite)) return 1;
  const SpriteRecord& s = Sprites[sprite];
  // f0 and f1 are the left and top edges, f2 and f3 the right and bottom, as fractions of the
  // sprite. With Width 64 and HotX 0, 0.25 to 0.75 covers 16 to 48.
  float l = s.Width * f0 + s.HotX, r = s.Width * f2 + s.HotX;
  float t = s.Height * f1 + s.HotY, b = s.Height * f3 + s.HotY;
  // Offset, corner scale and position scale follow the same order as in PlacedQuad; change both
  // together or sections will no longer line up with whole sprites.
  if (OffsetOn) {
    l += OffsetX;
    r += OffsetX;
    t += OffsetY;
    b += OffsetY;
  }
  if (ScaleMode & 1) {
    l *= XScale;
    r *= XScale;
    t *= YScale;
    b *= YScale;
  }
  float px = static_cast<float>(x), py = static_cast<float>(y);
  if (ScaleMode & 2) {
    px = static_cast<float>(static_cast<int>(px * XScale));
    py = static_cast<float>(static_cast<int>(py * YScale));
  }
  const SpriteUV& uv = SpriteUVs[sprite];
  // The same fractions cut the texture, so the section shows its part at normal size instead of
  // squeezing in the whole sprite. They are not clamped, and values outside 0 to 1 reach into
  // neighbouring sprites.
  const float u1 = uv.U1 + (uv.U2 - uv.U1) * f0, u2 = uv.U1 + (uv.U2 - uv.U1) * f2;
  const float v1 = uv.V1 + (uv.V2 - uv.V1) * f1, v2 = uv.V1 + (uv.V2 - uv.V1) * f3;
  const float xs[4] = {px + l, px + r, px + r, px + l}, ys[4] = {py + t, py + t, py + b, py + b};
  const float us[4] = {u1, u2, u2, u1}, vs[4] = {v1, v1, v2, v2};
  DrawQuad(sprite, xs, ys, us, vs);
  return 1;
}

int CSpriteRender::DrawSectionStretched(int sprite, int x1, int y1, int x2, int y2, float f0, float f1, float f2,
                                        float f3) {
  if (!Valid(sprite)) return 1;
  const SpriteUV& uv = SpriteUVs[sprite];
  const float u1 = uv.U1 + (uv.U2 - uv.U1) * f0, u2 = uv.U1 + (uv.U2 - uv.U1) * f2;
  const float v1 = uv.V1 + (uv.V2 - uv.V1) * f1, v2 = uv.V1 + (uv.V2 - uv.V1) * f3;
  // The rectangle is used as given: hot spot, offset and scale play no part, while the fractions
  // pick the part of the sprite stretched over it.
  const float l = static_cast<float>(x1), r = static_cast<float>(x2), t = static_cast<float>(y1),
              b = static_cast<float>(y2);
  const float xs[4] = {l, r, r, l}, ys[4] = {t, t, b, b};
  const float us[4] = {u1, u2, u2, u1}, vs[4] = {v1, v1, v2, v2};
  DrawQuad(sprite, xs, ys, us, vs);
  return 1;
}

int CSpriteRender::DrawStretched(int sprite, int x1, int y1, int x2, int y2) {
  return DrawSectionStretched(sprite, x1, y1, x2, y2, 0.0f, 0.0f, 1.0f, 1.0f);
}

void CSpriteRender::DrawMirroredQuad(int sprite, float x1, float y1, float x2, float y2, const SpriteUV& uv,
                                     int mode) {
  // Texture corners for top-left, top-right, bottom-right, bottom-left.
  const float table[4][8] = {
      {uv.U1, uv.V1, uv.U2, uv.V1, uv.U2, uv.V2, uv.U1, uv.V2},  // as is
      {uv.U2, uv.V1, uv.U1, uv.V1, uv.U1, uv.V2, uv.U2, uv.V2},  // mirrored left-right
      {uv.U2, uv.V2, uv.U1, uv.V2, uv.U1, uv.V1, uv.U2, uv.V1},  // turned half-way
      {uv.U1, uv.V2, uv.U2, uv.V2, uv.U2, uv.V1, uv.U1, uv.V1},  // mirrored top-bottom
  };
  // The mode indexes the table unchecked, so callers must keep it within 0 to 3.
  const float* c = table[mode];
  const float xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
  // Even entries are u and odd ones v, a pair for each corner.
  const float us[4] = {c[0], c[2], c[4], c[6]}, vs[4] = {c[1], c[3], c[5], c[7]};
  DrawQuad(sprite, xs, ys, us, vs);
}

int CSpriteRender::DrawToRectMirrored(int sprite, float x1, float y1, float x2, float y2, int mode) {
  if (!Valid(sprite) || mode < 0 || mode > 3) return 1;
  DrawMirroredQuad(sprite, x1, y1, x2, y2, SpriteUVs[sprite], mode);
  return 1;
}

int CSpriteRender::DrawTiled(int sprite, int x1, int y1, int x2, int y2, int mode) {
  if (!Valid(sprite) || mode < 0 || mode > 3) return 1;
  const SpriteRecord& s = Sprites[sprite];
  // A zero width or height would never advance the loops below.
  if (s.Width == 0 || s.Height == 0) return 1;
  // Cut copies take their texture rectangle from the pixels they show.
  const CTexture* page = Pages != nullptr && s.Page < Header->PageCount ? Pages[s.Page] : nullptr;
  // Cut copies use the page size while whole ones use SpriteUVs, so on pages that are not 256
  // pixels RecomputeUVs must have run for both to agree.
  const float w = page != nullptr && page->Width != 0 ? static_cast<float>(page->Width) : kPageSizeAtLoad;
  const float h = page != nullptr && page->Height != 0 ? static_cast<float>(page->Height) : kPageSizeAtLoad;
  for (int y = y1; y < y2; y += s.Height) {
    const int rows = y2 - y < s.Height ? y2 - y : s.Height;
    for (int x = x1; x < x2; x += s.Width) {
      // The last copy is trimmed to the rectangle: from 0 to 100 with Width 32 the copies start at
      // 0, 32, 64 and 96, and the last shows 4 columns.
      const int columns = x2 - x < s.Width ? x2 - x : s.Width;
      // Works on a copy, so trimming leaves the stored coordinates whole for later draws.
      SpriteUV uv = SpriteUVs[sprite];
      if (columns < s.Width) uv.U2 = SpritePixelToU(static_cast<float>(s.X + columns), w);
      if (rows < s.Height) uv.V2 = SpritePixelToU(static_cast<float>(s.Y + rows), h);
      DrawMirroredQuad(sprite, static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + columns),
                       static_cast<float>(y + rows), uv, mode);
    }
  }
  return 1;
}

int CSpriteRender::DrawToRectRotated(int sprite, float x1, float y1, float x2, float y2, int mode) {
  if (!Valid(sprite) || mode < 0 || mode > 3) return 1;
  const SpriteUV& uv = SpriteUVs[sprite];
  // The rectangle stays in place and the texture corners move round it, so a sprite that is not
  // square is stretched to fit. In mode 1 the top-left corner shows the sprite's bottom-left, a
  // clockwise turn.
  const float table[4][8] = {
      {uv.U1, uv.V1, uv.U2, uv.V1, uv.U2, uv.V2, uv.U1, uv.V2},  // as is
      {uv.U1, uv.V2, uv.U1, uv.V1, uv.U2, uv.V1, uv.U2, uv.V2},  // a quarter turn
      {uv.U2, uv.V2, uv.U1, uv.V2, uv.U1, uv.V1, uv.U2, uv.V1},  // a half turn
      {uv.U2, uv.V1, uv.U2, uv.V2, uv.U1, uv.V2, uv.U1, uv.V1},  // three quarters
  };
  const float* c = table[mode];
  const float xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
  const float us[4] = {c[0], c[2], c[4], c[6]}, vs[4] = {c[1], c[3], c[5], c[7]};
  DrawQuad(sprite, xs, ys, us, vs);
  return 1;
}

int CSpriteRender::DrawRotated(int sprite, int x, int y, float degrees) {
  if (!Valid(sprite)) return 1;
  float l, t, r, b, px, py;
  // The corners are relative to the drawing position, which makes that point the pivot. To spin
  // about its middle, a sprite needs a hot spot of minus half its size.
  PlacedQuad(sprite, x, y, &l, &t, &r, &b, &px, &py);
  // The engine's 2D rotation about the drawing position, screen y down:
  // (x, y) -> (x c + y s, y c - x s) + position, so a positive angle turns the
  // sprite's right edge upwards on the screen.
  const Vector2 corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
  const Vector2 at{px, py};
  Vector2 turned[4];
  // At 90 degrees the corner (16, 0) becomes (0, -16), straight above the position; the position
  // is added after the turn.
  RotatePoints2D(corners, turned, &at, degrees, 4);
  float xs[4], ys[4];
  for (int i = 0; i < 4; ++i) {
    xs[i] = turned[i].x;
    ys[i] = turned[i].y;
  }
  const SpriteUV& uv = SpriteUVs[sprite];
  const float us[4] = {uv.U1, uv.U2, uv.U2, uv.U1}, vs[4] = {uv.V1, uv.V1, uv.V2, uv.V2};
  DrawQuad(sprite, xs, ys, us, vs);
  return 1;
}

int CSpriteRender::DrawPulsing(int sprite, int x, int y) {
  const std::uint32_t earlier = DrawColour;
  // The top byte of DrawColour is the alpha to pulse, 200 for 0xC8FFFFFF. The phase comes from the
  // shared timer, so sprites drawn in the same frame pulse in step.
  SetColour((DrawColour & 0xFFFFFF) | (static_cast<std::uint32_t>(PulseAlpha(DrawColour >> 24)) << 24), 0);
  Draw(sprite, x, y);
  SetColour(earlier, 0);
  return 1;
}

void CSpriteRender::DrawBillboardCorners(int sprite, const CVector3& position, const float xs[4], const float ys[4],
                                         float z) {
  if (s_Render == nullptr || s_Camera == nullptr) return;
  const DWORD fog = s_Render->SetFogEnable(0);
  BindPage(sprite);
  // The matrix turns the quad to the camera and carries it to the position, so the corners passed
  // in are local to that point. It must be set before it is applied.
  s_Camera->SetFacingMatrix(position);
  s_Camera->ApplyFacingMatrix();
  s_Render->SetVertexFormat(kFvfDebug);
  const SpriteUV& uv = SpriteUVs[sprite];
  const float us[4] = {uv.U1, uv.U2, uv.U2, uv.U1}, vs[4] = {uv.V1, uv.V1, uv.V2, uv.V2};
  BillboardVertex quad[4];
  for (int i = 0; i < 4; ++i) quad[i] = {xs[i], ys[i], z, DrawColour, us[i], vs[i]};
  // Two triangles fanned from the first corner cover the quad, provided the corners run round its
  // edge in order.
  s_Render->DrawTriangleFan(2, quad, sizeof(BillboardVertex));
  s_Render->SetFogEnable(fog);
}

int CSpriteRender::DrawBillboard(int sprite, const CVector3& position, float sizePercent) {
  // Zero degrees skips the rotation, leaving hot spot, offset and scale in effect.
  return DrawBillboardRotated(sprite, position, 0.0f, sizePercent);
}

int CSpriteRender::DrawBillboardRect(int sprite, const CVector3& position, float width, float height, float left,
                                     float top) {
  if (!Valid(sprite)) return 1;
  const float xs[4] = {left, left + width, left + width, left};
  // y points up in the facing plane, so top is negated: top -1 and height 2 run from 1 down to -1.
  // Hot spot, offset and scale are not used here.
  const float ys[4] = {-top, -top, -top - height, -top - height};
  DrawBillboardCorners(sprite, position, xs, ys, 0.0f);
  return 1;
}

int CSpriteRender::DrawBillboardRotated(int sprite, const CVector3& position, float degrees, float sizePercent) {
  if (!Valid(sprite)) return 1;
  const SpriteRecord& sp = Sprites[sprite];
  // Local corners in the facing plane, y up: the hot spot is measured downwards.
  const float s = sizePercent * 0.01f;
  // With HotY -16, Height 32 and 50 percent, t is 8 and b is 8 - 16 = -8, centred on the position.
  float l = sp.HotX * s, t = -sp.HotY * s;
  float r = l + sp.Width * s, b = t - sp.Height * s, z = 0.0f;
  if (OffsetOn) {
    l += OffsetX;
    r += OffsetX;
    // A positive OffsetY raises the billboard, whereas it lowers a sprite drawn on the screen.
    t += OffsetY;
    b += OffsetY;
    z = OffsetZ;
  }
  // Applied after the size percentage, so the two multiply; z is not scaled, and the position bit
  // of ScaleMode has no effect here.
  if (ScaleMode & 1) {
    l *= XScale;
    r *= XScale;
    t *= YScale;
    b *= YScale;
  }
  float xs[4] = {l, r, r, l}, ys[4] = {t, t, b, b};
  if (degrees != 0.0f) {
    // The same 2D rotation as the screen draws, in the facing plane (y up):
    // (x, y) -> (x c + y s, y c - x s).
    const Vector2 corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    Vector2 turned[4];
    // No position is passed, because the facing matrix adds it later; the corners turn about the
    // local origin.
    RotatePoints2D(corners, turned, nullptr, degrees, 4);
    for (int i = 0; i < 4; ++i) {
      xs[i] = turned[i].x;
      ys[i] = turned[i].y;
    }
  }
  DrawBillboardCorners(sprite, position, xs, ys, z);
  return 1;
}
