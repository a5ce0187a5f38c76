/*
 * Builds decals out of level mesh parts, stores them in a ring and ages and draws them from there.
 * CreatePools comes first, then Begin, AddPart for each mesh part, and Finish. AddPart clips into
 * three bump heaps and links the results on a chain; Finish packs that chain into one ring block
 * with no pointers back into the heaps, so the next Begin can empty them. Advance rewrites vertex
 * colours or texture coordinates in the ring block itself, and Draw sends those same arrays to the
 * device. A decal pointer stays good only until the ring reuses its block or is reset.
 */
#include "scene/decals/decals.h"

#include <cstring>
#include <new>
#include <vector>

#include "foundation/memory/linear_buffer.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/memory/ring_buffer.h"
#include "foundation/time/timer.h"
#include "render/device/render.h"
#include "render/geometry/geometry_ops.h"
#include "render/geometry/polygon_clip.h"
#include "render/textures/material_list.h"
#include "render/textures/texture.h"
#include "scene/light_table.h"
#include "world/environment/env_instance.h"

using namespace geom;

namespace {

// Rounding sizes up to 16 keeps whatever follows in a ring block on a 16-byte boundary: a size of
// 40 becomes 55 & ~15 = 48.
constexpr std::uint32_t kHeaderBytes = (sizeof(Decal) + 15u) & ~15u;
constexpr std::uint32_t kPartBytes = (sizeof(DecalPart) + 15u) & ~15u;
constexpr std::uint32_t Align16(std::uint32_t n) { return (n + 15u) & ~15u; }
// Decals make their own pools: the four blocks plus the carve overheads.
constexpr std::uint32_t kOwnPoolBytes =
    kDecalPartHeapBytes + kDecalVertexHeapBytes + kDecalIndexHeapBytes + kDecalRingBytes + 64u;

// The part mesh carried into world space before clipping (grown once, kept).
std::vector<RenderVertex>& WorldScratch() {
  // One buffer shared by successive AddPart calls; its contents last only until the next call.
  static std::vector<RenderVertex> scratch;
  return scratch;
}

// Clamps each channel to 0..1, truncates it to a byte and packs alpha, red, green, blue from the
// top byte down. Only alpha is scaled: {1, 0.5, 0, 1} with alphaScale 0.5 gives 0x7FFF7F00.
std::uint32_t PackColour(const float colour[4], float alphaScale) {
  auto byte = [](float f) {
    f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
    return static_cast<std::uint32_t>(f * 255.0f);
  };
  return byte(colour[3] * alphaScale) << 24 | byte(colour[0]) << 16 | byte(colour[1]) << 8 | byte(colour[2]);
}

// The decal in a ring record: the record's payload rounded up to 16 bytes
// (the ring itself only keeps 4-byte alignment).
Decal* DecalIn(void* payload) {
  // A payload at 0x1004 yields a decal at 0x1010. Finish and the ring walk both go through this
  // rounding, so they agree on the address; Finish asks for 15 spare bytes to cover the shift.
  const auto address = reinterpret_cast<std::uintptr_t>(payload);
  return reinterpret_cast<Decal*>((address + 15u) & ~static_cast<std::uintptr_t>(15u));
}

// The ring takes a plain callback and a context pointer, so the visitor's address travels as the
// context and the captureless lambda casts it back. Without a ring nothing is visited.
template <class F>
void ForEachDecal(const CRingBuffer* ring, F&& visit) {
  if (ring == nullptr) return;
  ring->ForEach([](void* payload, std::uint32_t, void* context) { (*static_cast<F*>(context))(DecalIn(payload)); },
                &visit);
}

}  // namespace

// The clock is borrowed, not owned. No decal can be made until CreatePools has succeeded.
CDecals::CDecals(CTimer* gameClock, bool bumpMapping) : clock_(gameClock), bump_(bumpMapping) {}

// Old pools are freed first, so this can be called again at each level load. A null level makes a
// temporary linear buffer over a block of our own, from which the pools are carved in the same
// way.
bool CDecals::CreatePools(CLinearBuffer* level) {
  FreePools();
  CLinearBuffer* source = level;
  if (source == nullptr) {
    ownMemory_ = MEM_MALLOC(kOwnPoolBytes + 4);
    if (ownMemory_ == nullptr) return false;
    MEM_OWNER();
    source = MEM_NEW(MEMCAT_LINEAR_BUFFER) CLinearBuffer(ownMemory_, kOwnPoolBytes, "Decal Pools");
    if (source == nullptr) {
      FreePools();
      return false;
    }
  }
  // The room for all four pools is checked before the first is carved, so a buffer that is too
  // small is left untouched.
  const bool fits = source->GetFree() >= kOwnPoolBytes;
  if (fits) {
    MEM_OWNER();
    partHeap_ = MEM_NEW(MEMCAT_LINEAR_BUFFER) CLinearBuffer(source, kDecalPartHeapBytes, "Decal Part Heap");
    MEM_OWNER();
    vertexHeap_ = MEM_NEW(MEMCAT_LINEAR_BUFFER) CLinearBuffer(source, kDecalVertexHeapBytes, "Decal Vertex Heap");
    MEM_OWNER();
    indexHeap_ = MEM_NEW(MEMCAT_LINEAR_BUFFER) CLinearBuffer(source, kDecalIndexHeapBytes, "Decal Index Heap");
    MEM_OWNER();
    ring_ = MEM_NEW(MEMCAT_RING_BUFFER) CRingBuffer(source, static_cast<std::int32_t>(kDecalRingBytes));
  }
  if (level == nullptr) MEM_DELETE source;  // the carved buffers keep their memory in ownMemory_
  // Pools exist all together or not at all: HasPools looks only at the ring, so a partial set must
  // not survive.
  if (!fits || partHeap_ == nullptr || vertexHeap_ == nullptr || indexHeap_ == nullptr || ring_ == nullptr) {
    FreePools();
    return false;
  }
  chain_ = last_ = nullptr;
  return true;
}

// The heaps and ring go before ownMemory_, since they may lie inside it. Each pointer is nulled,
// so a repeated call or one after a partial CreatePools does nothing more. The chain is dropped
// because its parts live in the part heap.
void CDecals::FreePools() {
  for (CLinearBuffer** heap : {&partHeap_, &vertexHeap_, &indexHeap_}) {
    if (*heap != nullptr) MEM_DELETE *heap;
    *heap = nullptr;
  }
  if (ring_ != nullptr) MEM_DELETE ring_;
  ring_ = nullptr;
  if (ownMemory_ != nullptr) MEM_FREE(ownMemory_);
  ownMemory_ = nullptr;
  chain_ = last_ = nullptr;
}

// Pointers from Finish or GetDecal are stale after this. A decal under construction is not
// affected, as its parts are in the heaps.
void CDecals::Clear() {
  if (ring_ != nullptr) ring_->Reset();
}

// An unfinished decal is lost here: its parts lie in the heaps being emptied, so the chain must be
// dropped with them. The projector is copied and the caller's may go away.
void CDecals::Begin(const DecalProjector& projector, float size, float startSize, float growth) {
  projector_ = projector;
  size_ = size;
  startSize_ = startSize;
  growth_ = growth;
  chain_ = last_ = nullptr;
  for (CLinearBuffer* heap : {partHeap_, vertexHeap_, indexHeap_})
    if (heap != nullptr) heap->Reset();
}

// Reserves the largest part the limits allow, clips into it, then gives the unused ends back. The
// full reservation must fit even for one triangle: it takes 2048 bytes of the 4096-byte index
// heap, so once more than half of that heap is in use no further part can be added.
bool CDecals::AddPart(const DecalMeshSource& mesh, const CMatrix& world, CEnvInstance* instance, CTexture* texture,
                      CMaterial* material, const float colour[4], bool upOnly) {
  if (!enabled_ || partHeap_ == nullptr || mesh.Vertices == nullptr || mesh.Indices == nullptr ||
      mesh.VertexCount <= 0 || mesh.IndexCount < 3)
    return false;
  auto* part = static_cast<DecalPart*>(partHeap_->Alloc(kPartBytes, 16));
  if (part == nullptr) return false;
  auto* indices = static_cast<std::uint16_t*>(indexHeap_->Alloc(kDecalPartIndices * 2, 16));
  auto* vertices = static_cast<RenderVertex*>(vertexHeap_->Alloc(kDecalPartVertices * sizeof(RenderVertex), 16));
  if (indices == nullptr || vertices == nullptr) {
    // Whatever was reserved is returned, so a failed call does not use up room for later parts.
    if (vertices != nullptr) vertexHeap_->FreeTop(kDecalPartVertices * sizeof(RenderVertex));
    if (indices != nullptr) indexHeap_->FreeTop(kDecalPartIndices * 2);
    partHeap_->FreeTop(kPartBytes);
    return false;
  }

  // The part's triangles in world space, clipped to the projector's box.
  std::vector<RenderVertex>& scratch = WorldScratch();
  // Clipping happens in world space because the projector's volume is there; the mesh itself is
  // left unchanged.
  scratch.resize(static_cast<std::size_t>(mesh.VertexCount));
  for (int i = 0; i < mesh.VertexCount; ++i) {
    RenderVertex v = mesh.Vertices[i];
    CVector3 p, n;
    world.TransformPoint({v.x, v.y, v.z}, &p);
    world.RotateVector({v.nx, v.ny, v.nz}, &n);
    v.x = p.x, v.y = p.y, v.z = p.z;
    v.nx = n.x, v.ny = n.y, v.nz = n.z;
    scratch[static_cast<std::size_t>(i)] = v;
  }
  // Indices past the last whole triangle are dropped: 8 indices are clipped as 6.
  const ClipMesh source{mesh.IndexCount - mesh.IndexCount % 3, mesh.VertexCount, scratch.data(),
                        const_cast<std::uint16_t*>(mesh.Indices)};
  ClipMesh output{0, 0, vertices, indices};
  ClipMeshJob job{};
  job.Flags = upOnly ? kClipMeshFacingTest : 0u;
  job.Direction = {0.0f, 1.0f, 0.0f};
  // With unit normals 0.3 is the cosine of about 72.5 degrees from the up direction.
  job.Threshold = 0.3f;
  job.VertexLimit = kDecalPartVertices;
  job.IndexLimit = kDecalPartIndices;
  job.Source = &source;
  job.Output = &output;
  ClipMeshToFrustum(projector_.Frustum(), &job);

  // Give back the ends of the arrays that were not filled.
  vertexHeap_->FreeTop(static_cast<std::uint32_t>(kDecalPartVertices - output.VertexCount) * sizeof(RenderVertex));
  indexHeap_->FreeTop(static_cast<std::uint32_t>(kDecalPartIndices - output.IndexCount) * 2u);
  // Less than one triangle is left. The unused ends have already gone back, so only the filled
  // counts and the part itself remain to be returned.
  if (output.IndexCount < 3) {
    vertexHeap_->FreeTop(static_cast<std::uint32_t>(output.VertexCount) * sizeof(RenderVertex));
    indexHeap_->FreeTop(static_cast<std::uint32_t>(output.IndexCount) * 2u);
    partHeap_->FreeTop(kPartBytes);
    return false;
  }

  // Texture coordinates from the world positions, then back into the owner's space.
  CMatrix inverse;
  // A world matrix without an inverse leaves the vertices in world space; the part then gets an
  // identity matrix, which draws them in the same place.
  const bool invertible = world.Invert(&inverse, nullptr) != 0;
  const std::uint32_t packed = PackColour(colour, 1.0f);
  for (int i = 0; i < output.VertexCount; ++i) {
    RenderVertex& v = vertices[i];
    // Must come before the position is overwritten below, as the projector expects world
    // coordinates.
    projector_.TextureCoordinates({v.x, v.y, v.z}, &v.u, &v.v);
    v.Colour = packed;
    if (invertible) {
      CVector3 p, n;
      inverse.TransformPoint({v.x, v.y, v.z}, &p);
      inverse.RotateVector({v.nx, v.ny, v.nz}, &n);
      // A scale in the matrices changes the length of the normal, so it is made unit length again;
      // a zero normal stays zero.
      const float len = Length(n);
      if (len > 0.0f) n = n * (1.0f / len);
      v.x = p.x, v.y = p.y, v.z = p.z;
      v.nx = n.x, v.ny = n.y, v.nz = n.z;
    }
  }
  new (part) DecalPart{texture,        material, invertible ? world : CMatrix{}, instance,
                       output.IndexCount, output.VertexCount, vertices, indices,
                       {colour[0], colour[1], colour[2], colour[3]}, 1, nullptr};
  if (!invertible) part->World.SetIdentity();
  (last_ != nullptr ? last_->Next : chain_) = part;
  // Adding at the tail keeps the parts in the order of the AddPart calls, which is also their
  // drawing order.
  last_ = part;
  return true;
}

// The block holds the header, then for each part its struct, indices and vertices, each rounded up
// to 16 bytes. The size sum and the copy loop must follow the same layout, or the copy would run
// past the allocation. On success the chain is dropped, so a second call returns null until parts
// are added again.
Decal* CDecals::Finish() {
  if (ring_ == nullptr || chain_ == nullptr || !enabled_) return nullptr;
  std::uint32_t bytes = kHeaderBytes;
  for (const DecalPart* p = chain_; p != nullptr; p = p->Next)
    bytes += kPartBytes + Align16(static_cast<std::uint32_t>(p->IndexCount) * 2u) +
             Align16(static_cast<std::uint32_t>(p->VertexCount) * sizeof(RenderVertex));
  void* payload = ring_->Alloc(bytes + 15u);
  if (payload == nullptr) return nullptr;
  auto* block = reinterpret_cast<std::uint8_t*>(DecalIn(payload));
  auto* decal = new (block) Decal{};
  decal->InUse = 1;
  // The game clock's milliseconds become seconds, the unit Advance compares with.
  decal->CreationTime = clock_ != nullptr ? static_cast<float>(clock_->GetGameTime()) * 0.001f : 0.0f;
  decal->Size = size_;
  decal->StartSize = startSize_;
  decal->Growth = growth_;
  // Scale starts above Size by the ratio of final to starting size: size 2 and start 0.5 give 2 /
  // 0.5 * 2 = 8, which Advance shrinks down to 2. A zero start gives Scale equal to Size, so there
  // is nothing to spread.
  decal->Scale = startSize_ != 0.0f ? size_ / startSize_ * size_ : size_;
  std::uint32_t offset = kHeaderBytes;
  DecalPart* previous = nullptr;
  for (const DecalPart* p = chain_; p != nullptr; p = p->Next) {
    // The struct copy still points into the heaps; Indices, Vertices and Next are all replaced
    // below.
    auto* copy = new (block + offset) DecalPart(*p);
    offset += kPartBytes;
    copy->Indices = reinterpret_cast<std::uint16_t*>(block + offset);
    std::memcpy(copy->Indices, p->Indices, static_cast<std::size_t>(p->IndexCount) * 2u);
    offset += Align16(static_cast<std::uint32_t>(p->IndexCount) * 2u);
    copy->Vertices = reinterpret_cast<RenderVertex*>(block + offset);
    std::memcpy(static_cast<void*>(copy->Vertices), p->Vertices,
                static_cast<std::size_t>(p->VertexCount) * sizeof(RenderVertex));
    offset += Align16(static_cast<std::uint32_t>(p->VertexCount) * sizeof(RenderVertex));
    copy->Next = nullptr;
    (previous != nullptr ? previous->Next : decal->Parts) = copy;
    previous = copy;
  }
  chain_ = last_ = nullptr;
  return decal;
}

// The delay counts from the decal's creation, not from this call. Setting the flag also stops any
// spreading, because Advance does one or the other.
void CDecals::SetFade(Decal* decal, float delay, float fadeTime) {
  if (decal == nullptr) return;
  decal->FadeDelay = delay;
  decal->FadeTime = fadeTime;
  decal->Flags |= kDecalFades;
}

// A decal switched off is skipped by Advance and Draw but keeps its place in the ring, and
// DecalCount still counts it.
void CDecals::SetEnabled(Decal* decal, bool on) {
  if (decal == nullptr) return;
  decal->InUse = on ? 1 : 0;
  for (DecalPart* p = decal->Parts; p != nullptr; p = p->Next) p->Enabled = on ? 1 : 0;
}

// Draw tests Enabled before it follows Instance, so a part switched off here no longer reaches the
// removed instance. Other parts of the same decal stay visible.
void CDecals::ForgetInstance(const CEnvInstance* instance) {
  if (instance == nullptr) return;
  ForEachDecal(ring_, [instance](Decal* d) {
    for (DecalPart* p = d->Parts; p != nullptr; p = p->Next)
      if (p->Instance == instance) p->Enabled = 0;
  });
}

int CDecals::DecalCount() const {
  int count = 0;
  ForEachDecal(ring_, [&count](Decal*) { ++count; });
  return count;
}

// Walks the whole ring; a negative or too large index gives null. Indices shift down when the ring
// discards its oldest decals.
Decal* CDecals::GetDecal(int i) const {
  Decal* found = nullptr;
  int k = 0;
  ForEachDecal(ring_, [&](Decal* d) {
    if (k++ == i) found = d;
  });
  return found;
}

// Ages each decal that is in use, by fading or else by spreading; one with neither is left alone.
void CDecals::Advance(float now, float frameSeconds) {
  ForEachDecal(ring_, [this, now, frameSeconds](Decal* d) {
    if (!d->InUse) return;
    if (d->Flags & kDecalFades) {
      const float t = now - d->CreationTime;
      if (t < d->FadeDelay) return;
      // With a delay of 10 and a fade time of 5, age 12 gives 1 - 2/5 = 0.6 and age 15 gives 0,
      // which switches the decal off. A fade time of zero switches it off as soon as the delay is
      // over.
      const float a = d->FadeTime > 0.0f ? 1.0f - (t - d->FadeDelay) / d->FadeTime : 0.0f;
      if (a <= 0.0f) {
        SetEnabled(d, false);
        return;
      }
      for (DecalPart* p = d->Parts; p != nullptr; p = p->Next) {
        // Computed from the part's stored colour, not the vertices' current one, so the fade does
        // not compound from frame to frame.
        const std::uint32_t colour = PackColour(p->Colour, a);
        for (int i = 0; i < p->VertexCount; ++i) p->Vertices[i].Colour = colour;
      }
    } else if (d->Growth != 1.0f) {
      // Spreading: the scale shrinks toward the size by the growth factor,
      // and the texture coordinates with it about the middle.
      const float s = 1.0f - (1.0f - d->Growth) * frameSeconds;
      // Growth is a rate per second: 0.5 over a 0.1 second frame gives s = 0.95. Pulling the
      // coordinates toward 0.5 makes the image look larger on unchanged triangles.
      d->Scale *= s;
      if (d->Scale > d->Size) {
        for (DecalPart* p = d->Parts; p != nullptr; p = p->Next)
          for (int i = 0; i < p->VertexCount; ++i) {
            p->Vertices[i].u = (p->Vertices[i].u - 0.5f) * s + 0.5f;
            p->Vertices[i].v = (p->Vertices[i].v - 0.5f) * s + 0.5f;
          }
      } else {
        // The size is reached. A growth of 1 ends the spreading, and this last step is not applied
        // to the coordinates.
        d->Growth = 1.0f;
      }
    }
  });
}

// Sets the shared state once, then draws part by part. Only depth writing, depth bias and clamping
// are put back at the end; the other states stay as set here.
void CDecals::Draw(CRender* render) {
  if (!enabled_ || ring_ == nullptr) return;
  if (render != nullptr) {
    render->SetLighting(1);
    render->SetSolidFill(1);
    render->SetMipmapping(1);
    render->SetBilinearFilter(1);
    // Decals lie in the plane of surfaces already drawn, so they leave the depth buffer alone and
    // rely on the bias below to win the depth test.
    render->SetZWrite(0);
    render->SetAlphaTest(0, 0);
    render->SetBlendMode(3);
    render->SetZBias(2);
    render->SetTextureClampU(1);
    render->SetTextureClampV(1);
    ForEachDecal(ring_, [render](Decal* d) {
      if (!d->InUse) return;
      for (DecalPart* p = d->Parts; p != nullptr; p = p->Next) {
        if (!p->Enabled || p->IndexCount < 3) continue;
        // Only where the instance under it was drawn this frame.
        if (p->Instance != nullptr && p->Instance->FramesSinceDrawn() != 0) continue;
        // The matrix saved when the part was made, matching the space of its vertices; an instance
        // that moves later does not carry the decal along.
        render->SetWorldMatrix(p->World);
        render->SetTexture(0, p->Texture != nullptr ? p->Texture->DeviceTexture : nullptr);
        if (p->Texture != nullptr && p->Texture->Palette >= 0)
          render->SetTexturePalette(static_cast<DWORD>(p->Texture->Palette));
        if (p->Material != nullptr) render->SetMaterial(p->Material->DeviceMaterial);
        // The active list is rebuilt for each part, or the previous part's lights would carry
        // over. A part without an instance is lit by table entry 0 alone.
        CLightTable::ClearActive();
        if (p->Instance != nullptr) {
          for (int i = 0; i < p->Instance->GetActiveLightCount(); ++i) CLightTable::AddActive(p->Instance->GetActiveLight(i));
        } else {
          CLightTable::AddActive(0);
        }
        render->SetVertexFormat(kFvfMesh);
        render->DrawIndexedListUP(static_cast<DWORD>(p->IndexCount / 3), static_cast<DWORD>(p->VertexCount),
                                  p->Vertices, p->Indices, sizeof(RenderVertex));
      }
    });
    render->SetZWrite(1);
    render->SetZBias(0);
    render->SetTextureClampU(0);
    render->SetTextureClampV(0);
  }
}
