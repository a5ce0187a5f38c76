// Skin marks: vertex colours tinted around a point, kept in the animated
// object's ring of marks so that they survive each deformation (which resets
// every colour to white).
#include "foundation/maths/random_tables.h"
#include "render/colour/colour.h"
#include "scene/skin/skin.h"

namespace {

// White is the neutral colour: multiplying by it changes nothing, and a deformation leaves every
// vertex with it.
constexpr std::uint32_t kMarkWhite = 0xFFFFFFFF;

// Each of red, green and blue times the tint's; alpha kept.
std::uint32_t MultiplyColour(std::uint32_t argb, const CColour& tint) {
  // Works on float channels, so a tint of 0.5 halves a channel; c.a is never touched.
  CColour c;
  c.FromARGB(argb);
  c.r *= tint.r;
  c.g *= tint.g;
  c.b *= tint.b;
  return c.ToARGB();
}

}  // namespace

// For every vertex of the current buffer with |v - point|^2 <= r^2:
// t = 1 - |v - point|^2 / r^2 and tint = white + (colour - white) t, handed to
// apply(vertex index, its vertex, tint).  A radius of 0 or less reaches nothing.
template <typename Apply>
static void ForVerticesAround(RenderVertex* vertices, std::int32_t count, const CColour& colour,
                              const CVector3& point, float radius, Apply apply) {
  // Written as a negated test so that a NaN radius is refused too.
  if (vertices == nullptr || !(radius > 0.0f)) return;
  const float r2 = radius * radius;
  for (std::int32_t i = 0; i < count; ++i) {
    const float dx = vertices[i].x - point.x, dy = vertices[i].y - point.y, dz = vertices[i].z - point.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (d2 > r2) continue;
    // At the point t is 1 and the tint is the full colour; at the radius t is 0 and the tint is
    // white, so the mark fades without an edge. With radius 2, distance 1 and colour.r 0.2: t = 1
    // - 1/4 = 0.75 and tint.r = 1 - 0.8 x 0.75 = 0.4.
    const float t = 1.0f - d2 / r2;
    CColour tint;
    tint.r = 1.0f + (colour.r - 1.0f) * t;
    tint.g = 1.0f + (colour.g - 1.0f) * t;
    tint.b = 1.0f + (colour.b - 1.0f) * t;
    tint.a = 1.0f + (colour.a - 1.0f) * t;
    apply(static_cast<std::uint16_t>(i), vertices[i], tint);
  }
}

// Records the tints in the ring only; the buffer's colours stay as they are until ApplySkinMarks
// writes them.
void CSkin::AddSkinMark(const CColour& colour, const CVector3& point, float radius, SkinMarkList* marks) {
  if (marks == nullptr || marks->Capacity <= 0) return;
  RenderVertex* vertices = LockCurrent();
  ForVerticesAround(vertices, Data.VertexCount, colour, point, radius,
                    [marks](std::uint16_t index, const RenderVertex& vertex, const CColour& tint) {
                      // Each vertex has at most one entry, so a second mark deepens the first: a
                      // channel tinted by 0.5 twice ends at 0.25. This also stops overlapping
                      // marks from filling the ring with duplicates.
                      for (std::int32_t k = 0; k < marks->Count; ++k) {
                        SkinMarkEntry& entry = marks->Entries[static_cast<std::size_t>(k)];
                        if (entry.Vertex == index) {
                          entry.Colour = MultiplyColour(entry.Colour, tint);
                          return;
                        }
                      }
                      // When the ring is full, the new entry replaces the oldest. With Capacity 3,
                      // Count 3 and Next 0, it goes into slot 0, Next becomes 1 and Count stays 3.
                      marks->Entries[static_cast<std::size_t>(marks->Next)] = {index,
                                                                               MultiplyColour(vertex.Colour, tint)};
                      marks->Next = (marks->Next + 1) % marks->Capacity;
                      if (marks->Count < marks->Capacity) ++marks->Count;
                    });
  if (vertices != nullptr) UnlockCurrent();
}

// To be called after each deformation, which has just turned the colours white. Colours are
// overwritten, not multiplied, so calling it twice does no harm.
void CSkin::ApplySkinMarks(const SkinMarkList& marks) {
  RenderVertex* vertices = LockCurrent();
  if (vertices == nullptr) return;
  for (std::int32_t k = 0; k < marks.Count; ++k) {
    const SkinMarkEntry& entry = marks.Entries[static_cast<std::size_t>(k)];
    // The list belongs to the object, not the skin, so an entry may name a vertex this skin does
    // not have.
    if (entry.Vertex < Data.VertexCount) vertices[entry.Vertex].Colour = entry.Colour;
  }
  UnlockCurrent();
}

// Whitens the marked vertices but keeps the entries, so a later ApplySkinMarks brings the marks
// back.
void CSkin::ClearSkinMarks(const SkinMarkList& marks) {
  RenderVertex* vertices = LockCurrent();
  if (vertices == nullptr) return;
  for (std::int32_t k = 0; k < marks.Count; ++k) {
    const SkinMarkEntry& entry = marks.Entries[static_cast<std::size_t>(k)];
    if (entry.Vertex < Data.VertexCount) vertices[entry.Vertex].Colour = kMarkWhite;
  }
  UnlockCurrent();
}

// Tints the current buffer directly and records nothing, so the mark is gone after the next
// deformation.
void CSkin::MarkAroundPoint(const CColour& colour, const CVector3& point, float radius) {
  RenderVertex* vertices = LockCurrent();
  ForVerticesAround(vertices, Data.VertexCount, colour, point, radius,
                    [](std::uint16_t, RenderVertex& vertex, const CColour& tint) {
                      vertex.Colour = MultiplyColour(vertex.Colour, tint);
                    });
  if (vertices != nullptr) UnlockCurrent();
}

void CSkin::MarkRandomVertex(const CColour& colour, float radius) {
  if (Data.VertexCount <= 0) return;
  RenderVertex* vertices = LockCurrent();
  if (vertices == nullptr) return;
  // The unsigned casts keep the remainder in range even if the random number is negative.
  const std::int32_t chosen = static_cast<std::int32_t>(static_cast<unsigned>(RandomInt()) %
                                                        static_cast<unsigned>(Data.VertexCount));
  const CVector3 point{vertices[chosen].x, vertices[chosen].y, vertices[chosen].z};
  // The point is already copied, and MarkAroundPoint locks the same buffer itself, so this lock
  // must end first.
  UnlockCurrent();
  MarkAroundPoint(colour, point, radius);
}

void CSkin::ResetColours() { SetColour(kMarkWhite); }

void CSkin::SetColour(std::uint32_t argb) {
  RenderVertex* vertices = LockCurrent();
  if (vertices == nullptr) return;
  for (std::int32_t i = 0; i < Data.VertexCount; ++i) vertices[i].Colour = argb;
  UnlockCurrent();
}
