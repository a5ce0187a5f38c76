/*
 * Collects transparent items during a frame and draws them from far to near, without an exact
 * sort. A producer takes memory with Alloc, fills the item and links it into a distance bucket
 * with Insert, or hands over a whole trail strip with InsertChain; Draw then walks the used
 * buckets and DrawItem branches on the kind. Lowest and Highest bound the used buckets for both
 * Draw and Clear, and Lowest above Highest means an empty queue. Create comes first, then
 * CreatePools, then each frame Clear, the queueing and Draw. Clear rewinds the block, so item
 * pointers from before it are dead.
 */
#include "scene/transparent/depth_sort_queue.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "foundation/memory/linear_buffer.h"
#include "render/2d/sprite_render.h"
#include "render/device/render.h"
#include "render/geometry/camera.h"
#include "render/textures/material_list.h"
#include "render/textures/texture.h"
#include "scene/lights/light_table.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/mesh/vertex_buffer.h"
#include "scene/vertex_anim/vertex_anim_mesh.h"

DepthSortQueue* g_DepthSortQueue = nullptr;

namespace {

// Must stay a power of two: Alloc rounds up with a bit mask made from it.
constexpr std::uint32_t kItemAlignment = 8;

// A float bucket number as an index: truncated toward zero; anything not
// below 2^32 (or not a number) is past every bucket.
std::uint32_t BucketIndex(float f) {
  // The negated test also catches NaN, which fails every comparison and so goes past the last
  // bucket, while a negative number gives 0.
  if (!(f >= 0.0f)) return f < 0.0f ? 0 : 0xFFFFFFFFu;
  // This is the largest float below 2^32. Stopping here keeps the cast in range, since converting
  // a larger float to 32 bits is undefined.
  if (f >= 4294967040.0f) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(f);
}

// One Newton step of 1/r from the float bits 0x7F000000 - bits(r).
float FastReciprocal(float r) {
  // Subtracting the bits negates the exponent, which gives a first guess that the step below
  // refines. Powers of two come out exact (2 gives 0.5); r = 1.5 guesses 0.75 and returns 0.75 *
  // (2 - 1.125) = 0.65625 instead of 0.6667. The sign of r survives, which InsertChain needs to
  // recognise points behind the camera.
  float y = std::bit_cast<float>(0x7F000000u - std::bit_cast<std::uint32_t>(r));
  return y * (2.0f - r * y);
}

}  // namespace

void DepthSortQueue::Create(CRender* render, CCamera* camera, CLightTable* lights, std::uint32_t blockBytes,
                            std::uint32_t bucketCount) {
  m_Render = render;
  m_Camera = camera;
  m_Lights = lights;
  BlockBytes = blockBytes;
  // At least one bucket keeps the reciprocal finite, Insert's BucketCount - 1 from wrapping, and
  // the empty state (Lowest = BucketCount, Highest = 0) distinct from a used bucket 0.
  BucketCount = bucketCount > 0 ? bucketCount : 1;
  InvBucketCount = 1.0f / static_cast<float>(BucketCount);
  LightingSwitch = 1;
  TrailFrame = -1;
  Lowest = BucketCount;
  Highest = 0;
  Buckets = nullptr;
  Base = End = Cursor = nullptr;
  Drawing = 0;
}

bool DepthSortQueue::CreatePools(CLinearBuffer* level) {
  FreePools();
  if (level == nullptr) return false;
  auto* block = static_cast<std::uint8_t*>(level->Alloc(BlockBytes, kItemAlignment));
  auto* buckets = static_cast<DepthSortItem**>(level->Alloc(BucketCount * sizeof(DepthSortItem*), 8));
  // Both results are checked before any member is set, so after a failure the queue stays as
  // FreePools left it: Alloc answers null and Insert links nothing.
  if (block == nullptr || buckets == nullptr) return false;
  // The whole array is zeroed once here, because Clear later resets just the buckets between
  // Lowest and Highest.
  std::memset(buckets, 0, BucketCount * sizeof(DepthSortItem*));
  Base = Cursor = block;
  End = block + BlockBytes;
  Buckets = buckets;
  BucketArraySize = BucketCount;
  Lowest = BucketCount;
  Highest = 0;
  return true;
}

void DepthSortQueue::FreePools() {
  Buckets = nullptr;
  BucketArraySize = 0;
  Base = End = Cursor = nullptr;
  Lowest = BucketCount;
  Highest = 0;
}

void DepthSortQueue::SetBucketCount(std::uint32_t count) {
  if (count == 0) count = 1;
  // The array cannot grow in place: with 1000 entries made, a request for 2000 becomes 1000.
  if (Buckets != nullptr && count > BucketArraySize) count = BucketArraySize;
  // Nothing queued stays in a bucket past the new end.
  Clear();
  BucketCount = count;
  InvBucketCount = 1.0f / static_cast<float>(count);
  // Clear has just set Lowest from the old count. After an increase that value could lie below
  // every bucket really used, so the range is started again from the new count.
  Lowest = BucketCount;
  Highest = 0;
}

std::uint32_t DepthSortQueue::FogFadeColour(std::uint32_t colour, std::uint32_t bucket) const {
  if (m_Render == nullptr) return colour;
  const float fogStart = m_Render->GetFogStartRatio();
  const float fraction = static_cast<float>(bucket) * InvBucketCount;
  if (!(fraction > fogStart)) return colour;
  // With a fog start of 0.5 and a fog scale of 2, bucket 750 of 1000 gives 1 - 0.25 * 2 = 0.5, so
  // alpha 255 becomes 127.
  const float a = static_cast<float>(colour >> 24) * (1.0f - (fraction - fogStart) * m_Render->GetFogScale());
  // Clamped before the cast: buckets past the fog end make the value negative, and converting that
  // to unsigned is undefined.
  const std::uint32_t alpha = a <= 0.0f ? 0u : a >= 255.0f ? 255u : static_cast<std::uint32_t>(a);
  return (colour & 0x00FFFFFFu) | (alpha << 24);
}

void* DepthSortQueue::Alloc(std::uint32_t bytes) {
  if (Cursor == nullptr) return nullptr;
  // Rounds up to the next multiple of 8: 0x1005 becomes 0x1008, while 0x1008 stays. The memory is
  // not cleared and may hold an earlier frame's items, so the producer must write every field that
  // drawing reads.
  const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(Cursor) + kItemAlignment - 1) & ~(std::uintptr_t{kItemAlignment} - 1);
  // An item ending exactly at End still fits. A refusal leaves the cursor alone, so a smaller item
  // may still get in later.
  if (at + bytes > reinterpret_cast<std::uintptr_t>(End)) {
    ++Dropped;
    return nullptr;
  }
  Cursor = reinterpret_cast<std::uint8_t*>(at + bytes);
  return reinterpret_cast<void*>(at);
}

std::uint32_t DepthSortQueue::BucketOf(const CVector3& position) const {
  if (m_Camera == nullptr || m_Camera->GetFarClip() <= 0.0f) return 0;
  const CVector3& eye = m_Camera->GetPosition();
  const float dx = position.x - eye.x, dy = position.y - eye.y, dz = position.z - eye.z;
  // length = 1 / ((1.5 - 0.5 s y^2) y), y from the bits 0x5F3759DF - bits(s) / 2:
  // one Newton step of the inverse square root of s = |d|^2.
  const float s = dx * dx + dy * dy + dz * dz;
  const float y = std::bit_cast<float>(0x5F3759DFu - (std::bit_cast<std::uint32_t>(s) >> 1));
  const float length = 1.0f / ((1.5f - 0.5f * s * y * y) * y);
  // With a far distance of 2000 and 1000 buckets, a point 500 units away lands in bucket 250. The
  // result is not clamped here; beyond the far distance it can exceed the last bucket, and Insert
  // limits it.
  return BucketIndex(length / m_Camera->GetFarClip() * static_cast<float>(BucketCount));
}

std::uint32_t DepthSortQueue::Insert(std::uint32_t bucket, DepthSortItem* item) {
  if (bucket >= BucketCount) bucket = BucketCount - 1;
  if (Buckets == nullptr || item == nullptr) return bucket;
  // An item may be inserted once per frame. A second insert overwrites its Next, and into the same
  // bucket right after the first it would link the item to itself and Draw would never end.
  item->Next = Buckets[bucket];
  Buckets[bucket] = item;
  // Two separate tests, not an else: the first item of a frame has to set both ends, as when
  // bucket 5 makes Lowest and Highest both 5.
  if (bucket < Lowest) Lowest = bucket;
  if (bucket > Highest) Highest = bucket;
  return bucket;
}

// Rewrites the points in place, so a strip can be passed just once: Position turns from world to
// screen space and HalfWidth into the reciprocal depth. The passes must run in this order, since
// each reads what the one before stored in the points or their successors.
void DepthSortQueue::InsertChain(TrailPointItem* first) {
  if (first == nullptr || m_Camera == nullptr) return;
  const float far = m_Camera->GetFarClip();
  // 1. Project every point; the half-width is kept for the offsets.
  for (TrailPointItem* p = first; p != nullptr; p = p->NextPoint) {
    float record[7] = {};
    m_Camera->ProjectToUnitScreen(&p->Position, record, 1);
    const float halfWidth = p->HalfWidth;
    if (p->Flags & kTrailFarPlane) {
      // A far-plane point in front of the camera is pinned to depth 1 and reciprocal 1 / far,
      // which puts it in or near the last bucket. One behind gets -1 throughout, so its depth
      // turns out negative.
      if (record[2] > 0.0f) {
        record[2] = 1.0f;
        record[3] = far > 0.0f ? 1.0f / far : 0.0f;
      } else {
        record[0] = record[1] = record[2] = record[3] = -1.0f;
      }
    }
    p->Position = CVector3{record[0], record[1], record[2]};
    p->HalfWidth = record[3];
    p->OffsetX = halfWidth;  // kept here until the offsets are made
  }
  // 2. The screen direction to the successor, turned a quarter, 2 x half-width long.
  for (TrailPointItem* p = first; p != nullptr; p = p->NextPoint) {
    const float halfWidth = p->OffsetX;
    p->OffsetX = p->OffsetY = 0.0f;
    if (p->NextPoint == nullptr) continue;
    const float dx = p->NextPoint->Position.x - p->Position.x, dy = p->NextPoint->Position.y - p->Position.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Points that coincide on screen have no direction; they keep a zero offset instead of
    // dividing by zero. Otherwise a successor straight to the right with half-width 3 gives the
    // offset (0, 6).
    if (len > 0.0f) {
      p->OffsetX = -dy / len * 2.0f * halfWidth;
      p->OffsetY = dx / len * 2.0f * halfWidth;
    }
  }
  // 3. Smoothing, scaled by each point's reciprocal depth; the ends taper to nothing.
  int k = 0;
  for (TrailPointItem* p = first; p != nullptr; p = p->NextPoint, ++k) {
    TrailPointItem* next = p->NextPoint;
    // Walking forward matters: the successor's offset is still the unsmoothed, unscaled one when
    // it is averaged in. The last point has no direction of its own, so the point before it skips
    // the average, which would halve its width.
    if (next != nullptr && next->NextPoint != nullptr) {
      p->OffsetX = (p->OffsetX + next->OffsetX) * 0.5f * p->HalfWidth;
      p->OffsetY = (p->OffsetY + next->OffsetY) * 0.5f * p->HalfWidth;
    } else if (next != nullptr) {
      p->OffsetX *= p->HalfWidth;
      p->OffsetY *= p->HalfWidth;
    }
    // Both ends collapse to a point, so a strip shows width only from three points up.
    if (k == 0 || next == nullptr) p->OffsetX = p->OffsetY = 0.0f;
  }
  // 4. Buckets from the depth 1 / r; points past the fog start fade.
  for (TrailPointItem* p = first; p != nullptr;) {
    TrailPointItem* next = p->NextPoint;
    // A reciprocal of 0 has no depth to recover and counts as depth 0, the nearest bucket.
    const float depth = p->HalfWidth != 0.0f ? FastReciprocal(p->HalfWidth) : 0.0f;
    const float bucketF = far > 0.0f ? depth / far * static_cast<float>(BucketCount) : 0.0f;
    // Truncated toward zero as a signed index: a point behind the camera
    // (negative depth) comes out below bucket 0, which Insert, comparing
    // without sign, puts in the last bucket (drawn first); it is not faded.
    const bool behind = bucketF <= -1.0f;
    const std::uint32_t bucket = behind ? 0xFFFFFFFFu : BucketIndex(bucketF);
    // Each point fades by its own bucket, so the alpha runs smoothly along a quad. Far-plane
    // points are exempt because they sit at the far end, where the fade is strongest.
    if (!(p->Flags & kTrailFarPlane) && !behind) p->Colour = FogFadeColour(p->Colour, bucket);
    Insert(bucket, p);
    p = next;
  }
}

void DepthSortQueue::Clear() {
  // The range test is needed as well as the null test: on an empty queue the unsigned Highest -
  // Lowest + 1 would wrap to a huge size.
  if (Buckets != nullptr && Lowest <= Highest)
    std::memset(Buckets + Lowest, 0, (Highest - Lowest + 1) * sizeof(DepthSortItem*));
  Lowest = BucketCount;
  Highest = 0;
  Cursor = Base;
  Dropped = 0;
}

void DepthSortQueue::Draw() {
  // The render check here also covers the private draw methods, which use m_Render without testing
  // it. Drawing leaves the buckets filled; Clear empties them.
  if (Buckets == nullptr || Lowest > Highest || m_Render == nullptr) return;
  Drawing = 1;
  m_Render->SetRenderStateCached(D3DRS_ALPHATESTENABLE, TRUE);
  m_Render->SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
  // The test compares before it decrements, so the unsigned counter can reach bucket 0 and still
  // stop: Lowest 0 and Highest 2 visit 2, 1, 0.
  for (std::uint32_t b = Highest + 1; b-- > Lowest;)
    for (DepthSortItem* item = Buckets[b]; item != nullptr; item = item->Next) DrawItem(item);
  Drawing = 0;
  m_Render->SetCullMode(D3DCULL_CCW);
}

void DepthSortQueue::DrawItem(DepthSortItem* item) {
  switch (item->Kind) {
    case DSK_GLOW_SPRITE:
    case DSK_BILLBOARD:
    case DSK_ROTATED_BILLBOARD:
      DrawSprite(item);
      break;
    case DSK_FLAT_POLYGON:
      DrawFlatPolygon(*static_cast<FlatPolygonItem*>(item));
      break;
    case DSK_MESH:
      DrawMesh(*static_cast<MeshPartItem*>(item));
      break;
    case DSK_TRAIL_POINT:
      DrawTrailQuad(*static_cast<TrailPointItem*>(item));
      break;
    case DSK_SHRUB_BATCH: {
      auto& shrub = *static_cast<ShrubBatchItem*>(item);
      const DWORD lighting = m_Render->GetLighting();
      // A batch with its own light list uses it whatever LightingSwitch says; the switch decides
      // just whether the fixed light stands in for an empty list.
      if (shrub.Lights.Count > 0) {
        SelectLights(shrub.Lights);
      } else if (LightingSwitch) {
        DepthSortLights fixed{1, {static_cast<std::uint8_t>(FixedLight)}};
        SelectLights(fixed);
      }
      // Alpha-tested kinds write depth for the pixels that pass. Both states are switched off
      // again afterwards so that blended items drawn next do not write depth.
      m_Render->SetAlphaTest(1, kDepthSortAlphaRef);
      m_Render->SetZWrite(1);
      if (m_Hooks.DrawShrubBatch != nullptr) m_Hooks.DrawShrubBatch(shrub.Shrub, shrub.Fade);
      m_Render->SetLighting(lighting);
      m_Render->SetAlphaTest(0, kDepthSortAlphaRef);
      m_Render->SetZWrite(0);
      break;
    }
    case DSK_SHADOW_VOLUME: {
      auto& shadow = *static_cast<ShadowVolumeItem*>(item);
      m_Render->SetWorldMatrix(shadow.World);
      if (m_Hooks.DrawShadowVolume != nullptr) m_Hooks.DrawShadowVolume(shadow.Part, shadow.LightPosition);
      break;
    }
    case DSK_VERTEX_ANIM: {
      auto& anim = *static_cast<VertexAnimItem*>(item);
      const DWORD lighting = m_Render->GetLighting();
      // SelectLights changes the lighting state, hence the saved value put back after the draw.
      // With the switch off, the mesh is drawn under whatever lighting is current.
      if (LightingSwitch) SelectLights(anim.Lights);
      m_Render->SetAlphaTest(1, kDepthSortAlphaRef);
      m_Render->SetZWrite(1);
      m_Render->SetWorldMatrix(anim.World);
      if (anim.Mesh != nullptr) anim.Mesh->Draw(anim.Frame, anim.TextureOverride);
      m_Render->SetLighting(lighting);
      m_Render->SetBilinearFilter(1);
      m_Render->SetAlphaTest(0, kDepthSortAlphaRef);
      m_Render->SetZWrite(0);
      break;
    }
    default:
      break;  // kinds 3, 4 and 6 are not assigned
  }
}

bool DepthSortQueue::SelectLights(const DepthSortLights& lights) {
  // Clearing first, even for an empty list, keeps the previous item's lights from reaching this
  // one. The night vision light is added ahead of the item's own, and lighting goes on only if at
  // least one light was accepted.
  CLightTable::ClearActive();
  bool any = false;
  if (NightVisionView && m_Lights != nullptr && m_Lights->NightVisionIndex != kNoLight)
    any |= CLightTable::AddActive(m_Lights->NightVisionIndex);
  // The bound of 8 is the size of Index. The |= does not short-circuit, so every listed light is
  // added even after one has succeeded.
  for (int k = 0; k < lights.Count && k < 8; ++k) any |= CLightTable::AddActive(lights.Index[k]);
  m_Render->SetLighting(any ? 1 : 0);
  return any;
}

void DepthSortQueue::DrawSprite(DepthSortItem* item) {
  // The three sprite kinds share sheet, frame, blend mode, position and colour.
  CSpriteRender* sheet = nullptr;
  int frame = 0, mode = 0;
  std::uint32_t colour = 0;
  CVector3 position{};
  if (item->Kind == DSK_ROTATED_BILLBOARD) {
    const auto& r = *static_cast<RotatedBillboardItem*>(item);
    sheet = r.Sheet, frame = r.Frame, mode = r.BlendMode, colour = r.Colour, position = r.Position;
  } else if (item->Kind == DSK_BILLBOARD) {
    const auto& b = *static_cast<BillboardItem*>(item);
    sheet = b.Sheet, frame = b.Frame, mode = b.BlendMode, colour = b.Colour, position = b.Position;
  } else {
    const auto& g = *static_cast<GlowSpriteItem*>(item);
    sheet = g.Sheet, frame = g.Frame, mode = g.BlendMode, colour = g.Colour, position = g.Position;
  }
  if (sheet == nullptr) return;
  const DWORD fog = m_Render->GetFogEnable();
  // Blend mode 4 is drawn without fog; the previous fog state returns at the end for the items
  // that follow.
  m_Render->SetFogEnable(mode != 4 ? 1 : 0);
  m_Render->SetLighting(0);
  m_Render->SetBlendMode(mode);
  sheet->SetColour(colour, 0);
  switch (item->Kind) {
    case DSK_GLOW_SPRITE: {
      const float r = static_cast<GlowSpriteItem*>(item)->Radius;
      // Glows ignore the depth buffer, so geometry in front does not cut them. A radius of 3 draws
      // a 6 x 6 rectangle shifted by -3 on both axes, which centres it on the position.
      m_Render->SetZEnable(0);
      sheet->DrawBillboardRect(frame, position, 2.0f * r, 2.0f * r, -r, -r);
      m_Render->SetZEnable(1);
      break;
    }
    case DSK_BILLBOARD:
      sheet->DrawBillboard(frame, position, static_cast<BillboardItem*>(item)->SizePercent);
      break;
    default: {
      const auto& r = *static_cast<RotatedBillboardItem*>(item);
      m_Render->SetStencilEnable(0);
      sheet->DrawBillboardRotated(frame, position, r.Angle, r.SizePercent);
      break;
    }
  }
  m_Render->SetFogEnable(fog);
}

void DepthSortQueue::DrawFlatPolygon(const FlatPolygonItem& item) {
  if (item.Polygon == nullptr || item.Polygon->Points == nullptr || item.Polygon->Count < 3) return;
  m_Render->SetLighting(0);
  m_Render->SetBlendMode(item.BlendMode);
  // The call hands back the previous cull mode, which is restored after the fan.
  const DWORD cull = m_Render->SetCullMode(item.CullMode);
  if (item.Material != nullptr && item.Material->DeviceMaterial != nullptr)
    m_Render->SetMaterial(item.Material->DeviceMaterial);
  if (item.Texture != nullptr && item.Texture->DeviceTexture != nullptr) {
    if (item.Texture->Palette >= 0) m_Render->SetTexturePalette(static_cast<DWORD>(item.Texture->Palette));
    m_Render->SetTexture(0, item.Texture->DeviceTexture);
  } else {
    // Without this an untextured polygon would show the texture bound by the item before it.
    m_Render->ClearTexture(0);
  }
  // A fan in world space: the world matrix is the identity.
  const int n = item.Polygon->Count;
  RenderVertex fan[64];
  // At most the first 64 points fit the stack array. A fan of n points makes n - 2 triangles,
  // which is why fewer than 3 were turned away above.
  const int count = n < 64 ? n : 64;
  for (int k = 0; k < count; ++k) {
    const CVector3& p = item.Polygon->Points[k];
    fan[k] = RenderVertex{p.x, p.y, p.z, 1.0f, 1.0f, 1.0f, item.Colour, 0.0f, 0.0f};
  }
  CMatrix identity;
  identity.SetIdentity();
  m_Render->SetWorldMatrix(identity);
  m_Render->SetVertexFormat(kFvfMesh);
  m_Render->DrawTriangleFan(static_cast<DWORD>(count - 2), fan, sizeof(RenderVertex));
  m_Render->SetCullMode(cull);
}

void DepthSortQueue::DrawMesh(MeshPartItem& item) {
  const DWORD lighting = m_Render->GetLighting();
  if (LightingSwitch) SelectLights(item.Lights);
  PixelLightSelection* previous = g_PixelLightSelection;
  // The selection is read through a global, so it is swapped in for this draw and put back
  // afterwards; otherwise the global would keep pointing into the frame block. An item without one
  // keeps the current selection.
  if (item.PixelLight != nullptr) g_PixelLightSelection = item.PixelLight;
  m_Render->SetAlphaTest(1, kDepthSortAlphaRef);
  m_Render->SetZWrite(1);
  m_Render->SetWorldMatrix(item.World);
  if (item.Part != nullptr)
    item.Part->DrawDirect(item.TextureOverride, (item.Flags & kMeshItemHasParams) ? &item.Params : nullptr);
  g_PixelLightSelection = previous;
  m_Render->SetLighting(lighting);
  m_Render->SetBilinearFilter(1);
  m_Render->SetAlphaTest(0, kDepthSortAlphaRef);
  m_Render->SetZWrite(0);
}

void DepthSortQueue::DrawTrailQuad(const TrailPointItem& p) {
  const TrailPointItem* n = p.NextPoint;
  // The last point of a strip is queued too but has no successor to span a quad with; it serves
  // only as the far edge of the quad before it.
  if (n == nullptr) return;
  const D3DVIEWPORT8* vp = m_Render->GetViewport();
  const float x0 = vp != nullptr ? static_cast<float>(vp->X) : 0.0f;
  const float y0 = vp != nullptr ? static_cast<float>(vp->Y) : 0.0f;
  // Screen coordinates run from 0 to 2, hence the half: x = 1 in a viewport 640 wide starting at 0
  // lands on pixel 320. Without a viewport the scales are 0 and the quad collapses.
  const float sx = vp != nullptr ? static_cast<float>(vp->Width) * 0.5f : 0.0f;
  const float sy = vp != nullptr ? static_cast<float>(vp->Height) * 0.5f : 0.0f;
  float u1 = 0.0f, v1 = 0.0f, u2 = 1.0f, v2 = 1.0f;
  // The frame index is checked before the table is read. When a check fails, the quad spans 0 to 1
  // of whatever texture is bound.
  if (ParticleSprites != nullptr && TrailFrame >= 0 && TrailFrame < ParticleSprites->GetSpriteCount() &&
      ParticleSprites->SpriteUVs != nullptr) {
    const SpriteUV& uv = ParticleSprites->SpriteUVs[TrailFrame];
    u1 = uv.U1, v1 = uv.V1, u2 = uv.U2, v2 = uv.V2;
    ParticleSprites->BindPage(TrailFrame);
  }
  // Normalised screen (0..2) to viewport pixels.
  auto corner = [&](const TrailPointItem& q, float sign, float u, float v) {
    // HalfWidth holds the reciprocal depth by now, so the quad gets perspective-correct texturing
    // although its corners are already in screen space.
    return ScreenVertex{x0 + (q.Position.x + sign * q.OffsetX) * sx, y0 + (q.Position.y + sign * q.OffsetY) * sy,
                        q.Position.z, q.HalfWidth, q.Colour, u, v};
  };
  // The corners go round the outline, out along one side and back along the other, so a fan of two
  // triangles fills the quad. The texture's u runs along the strip and v across it.
  ScreenVertex quad[4] = {corner(p, 1.0f, u1, v1), corner(*n, 1.0f, u2, v1), corner(*n, -1.0f, u2, v2),
                          corner(p, -1.0f, u1, v2)};
  const DWORD lighting = m_Render->SetLighting(0);
  const DWORD fog = m_Render->SetFogEnable(0);
  // The flags of the quad's first point choose the blend mode; those of its successor play no
  // part.
  m_Render->SetBlendMode((p.Flags & kTrailAdditive) ? 12 : 3);
  m_Render->SetVertexFormat(kFvfScreen);
  m_Render->DrawTriangleFan(2, quad, sizeof(ScreenVertex));
  m_Render->SetLighting(lighting);
  m_Render->SetFogEnable(fog);
}
