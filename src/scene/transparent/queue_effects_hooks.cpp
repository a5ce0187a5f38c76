/*
 * Connects the effects code to the transparent depth-sorted queue through the function pointers in
 * g_EffectsHooks. InstallQueueEffectsHooks stores one queue in a file-wide pointer and fills the
 * table; the callbacks then read that pointer and turn sprites and trail points into queue items.
 * Item memory comes from the queue itself, is filled in and only then inserted, and nothing is
 * queued when the allocation fails. Bucket numbers are signed on the effects side and unsigned in
 * the queue.
 */
#include "scene/transparent/queue_effects_hooks.h"

#include "scene/transparent/depth_sort_queue.h"
#include "world/effects/effects_hooks.h"

namespace {

DepthSortQueue* g_HookedQueue = nullptr;

int BucketOf(const CVector3& point) {
  return g_HookedQueue != nullptr ? static_cast<int>(g_HookedQueue->BucketOf(point)) : 0;
}

void QueueSprite(const ParticleSprite& s) {
  DepthSortQueue* q = g_HookedQueue;
  // A negative bucket has to stop here, because the cast below would turn -1 into 4294967295.
  if (q == nullptr || q->ParticleSprites == nullptr || s.Bucket < 0) return;
  // Every other Kind falls through to the plain billboard, which carries no angle.
  if (s.Kind == static_cast<int>(DSK_ROTATED_BILLBOARD)) {
    auto* item = q->AllocItem<RotatedBillboardItem>(DSK_ROTATED_BILLBOARD);
    if (item == nullptr) return;
    item->Sheet = q->ParticleSprites;
    item->Frame = s.Frame;
    item->BlendMode = s.BlendMode;
    item->Position = s.Position;
    item->Angle = s.Angle;
    item->SizePercent = s.Size;
    item->Colour = s.Colour;
    q->Insert(static_cast<std::uint32_t>(s.Bucket), item);
    return;
  }
  auto* item = q->AllocItem<BillboardItem>(DSK_BILLBOARD);
  if (item == nullptr) return;
  item->Sheet = q->ParticleSprites;
  item->Frame = s.Frame;
  item->BlendMode = s.BlendMode;
  item->Position = s.Position;
  item->SizePercent = s.Size;
  item->Colour = s.Colour;
  q->Insert(static_cast<std::uint32_t>(s.Bucket), item);
}

std::uint32_t FogFade(std::uint32_t colour, int bucket) {
  DepthSortQueue* q = g_HookedQueue;
  return q != nullptr && bucket >= 0 ? q->FogFadeColour(colour, static_cast<std::uint32_t>(bucket)) : colour;
}

// The strip's points (tail first) as trail-point items taken from the
// frame block all at once (none when the block cannot hold them all),
// chained from the head back to the tail; the queue projects them and
// files each in its bucket.
bool QueueTrailStrip(const TrailStripPoint* points, int n) {
  DepthSortQueue* q = g_HookedQueue;
  // A strip needs two points, so n = 1 with a queue answers true: there is nothing to queue and
  // nothing has failed.
  if (q == nullptr || points == nullptr || n < 2) return q != nullptr;
  auto* items = static_cast<TrailPointItem*>(q->Alloc(static_cast<std::uint32_t>(n) * sizeof(TrailPointItem)));
  if (items == nullptr) return false;
  for (int i = 0; i < n; ++i) {
    TrailPointItem* item = &items[i];
    item->Kind = DSK_TRAIL_POINT;
    item->Next = nullptr;
    item->Flags = points[i].Flags;
    item->Colour = points[i].Colour;
    item->Position = points[i].Position;
    item->HalfWidth = points[i].HalfWidth;
    item->OffsetX = item->OffsetY = 0.0f;
    // With n = 3 the links run 2 -> 1 -> 0 -> null, so the head handed to InsertChain is items[2].
    item->NextPoint = i > 0 ? &items[i - 1] : nullptr;
  }
  q->InsertChain(&items[n - 1]);
  return true;
}

}  // namespace

void InstallQueueEffectsHooks(DepthSortQueue* queue, CSpriteRender* particleSprites, int trailFrame) {
  g_HookedQueue = queue;
  EffectsHooks& h = g_EffectsHooks;
  // Taking the hooks out clears the four pointers but leaves BucketCount at its last value.
  if (queue == nullptr) {
    h.BucketOf = nullptr;
    h.FogFade = nullptr;
    h.QueueSprite = nullptr;
    h.QueueTrailStrip = nullptr;
    return;
  }
  queue->ParticleSprites = particleSprites;
  queue->TrailFrame = trailFrame;
  h.BucketOf = BucketOf;
  h.BucketCount = static_cast<int>(queue->BucketCount);
  h.FogFade = FogFade;
  h.QueueSprite = QueueSprite;
  h.QueueTrailStrip = QueueTrailStrip;
}

void SetQueueBucketCount(DepthSortQueue* queue, std::uint32_t count) {
  if (queue == nullptr) return;
  queue->SetBucketCount(count);
  // Read back from the queue rather than taken from count, so the hooks hold the number the queue
  // really uses.
  if (queue == g_HookedQueue) g_EffectsHooks.BucketCount = static_cast<int>(queue->BucketCount);
}

const DepthSortQueue* HookedEffectsQueue() { return g_HookedQueue; }
