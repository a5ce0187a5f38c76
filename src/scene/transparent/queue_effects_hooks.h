// The transparent queue's part of the effect hooks: particle billboards and
// trail strips go into the queue as sprite and trail-point items, and effects
// ask the queue for the distance bucket of a point.  Main thread only.
#pragma once

#include <cstdint>

class CSpriteRender;
class DepthSortQueue;

// Points the effect hooks' bucket, fog fade, sprite and trail entries at the queue
// (null takes them out again); billboards are drawn from the particle sheet
// (which must outlive the hooks) and trails from its `trailFrame`.
void InstallQueueEffectsHooks(DepthSortQueue* queue, CSpriteRender* particleSprites, int trailFrame);
// The queue's bucket count set (DepthSortQueue::SetBucketCount), and the
// effect hooks' copy of it with it when the hooks point at that queue: a
// level sets its count after the start-up installed the hooks.
void SetQueueBucketCount(DepthSortQueue* queue, std::uint32_t count);
// The queue the hooks point at (null: none).
const DepthSortQueue* HookedEffectsQueue();
