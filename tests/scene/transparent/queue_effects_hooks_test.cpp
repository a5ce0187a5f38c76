// The trails drawn through the transparent queue: a trail's strip goes in
// as one chain from its head (newest point, full width and opaque) back to
// its tail, and a strip the frame block cannot hold whole takes no room.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "scene/scene_draw_fixture.h"
#include "scene/transparent/queue_effects_hooks.h"
#include "world/effects/trails.h"

namespace {

class TrailQueue : public DrawScene {
 protected:
  void SetUp() override {
    DrawScene::SetUp();
    InstallQueueEffectsHooks(&queue_, nullptr, 27);
    ASSERT_TRUE(trails_.CreatePools(level_.get()));
  }
  void TearDown() override {
    InstallQueueEffectsHooks(nullptr, nullptr, -1);
    DrawScene::TearDown();
  }
  // A trail of `points` points in a row across the view at depth 300,
  // oldest on the left.
  CTrail* MakeTrail(int points) {
    const CVector3 start{-150.0f, 0.0f, 300.0f};
    CTrail* t = trails_.Add(0, 1.0f, 1.0f, 1.0f, 1.0f, &start);
    if (t == nullptr) return nullptr;
    for (int k = 1; k < points; ++k) t->Points[k] = CVector3{-150.0f + 100.0f * k, 0.0f, 300.0f};
    t->Count = static_cast<std::uint32_t>(points);
    return t;
  }
  // The trail items the queue holds, and the one no other item leads to.
  std::vector<TrailPointItem*> QueuedTrailPoints(TrailPointItem** chainStart) {
    std::vector<TrailPointItem*> items;
    if (queue_.Lowest <= queue_.Highest)
      for (std::uint32_t b = queue_.Lowest; b <= queue_.Highest; ++b)
        for (DepthSortItem* i = queue_.Buckets[b]; i != nullptr; i = i->Next)
          if (i->Kind == DSK_TRAIL_POINT) items.push_back(static_cast<TrailPointItem*>(i));
    std::set<TrailPointItem*> led;
    for (TrailPointItem* p : items)
      if (p->NextPoint != nullptr) led.insert(p->NextPoint);
    *chainStart = nullptr;
    for (TrailPointItem* p : items)
      if (led.count(p) == 0) *chainStart = p;
    return items;
  }
  Trails trails_{4};
};

TEST_F(TrailQueue, AStripIsChainedFromItsOpaqueHeadBackToItsFaintTail) {
  ASSERT_NE(MakeTrail(4), nullptr);
  trails_.Render();
  TrailPointItem* head = nullptr;
  const std::vector<TrailPointItem*> items = QueuedTrailPoints(&head);
  ASSERT_EQ(items.size(), 4u);
  ASSERT_NE(head, nullptr);
  // Alpha grows as i / n from the tail (i = 1) to the head (i = n): along
  // the chain from its start it falls at every point.
  int k = 0;
  std::uint32_t lastAlpha = 256;
  for (TrailPointItem* p = head; p != nullptr; p = p->NextPoint, ++k) {
    ASSERT_LT(k, 4);
    const std::uint32_t alpha = p->Colour >> 24;
    if (k == 0) {
      EXPECT_EQ(alpha, 255u) << "the chain starts at the opaque head";
    }
    EXPECT_LT(alpha, lastAlpha) << "point " << k << " of the chain";
    lastAlpha = alpha;
  }
  EXPECT_EQ(k, 4);
}

class SmallTrailQueue : public TrailQueue {
 protected:
  std::uint32_t BlockBytes() const override { return 3 * sizeof(TrailPointItem) + 4; }
};

TEST_F(SmallTrailQueue, AStripTheBlockCannotHoldWholeIsLeftOutAndTakesNoRoom) {
  ASSERT_NE(MakeTrail(4), nullptr);
  trails_.Render();
  TrailPointItem* head = nullptr;
  EXPECT_TRUE(QueuedTrailPoints(&head).empty()) << "nothing of the strip is drawn";
  // The room the strip could not fill is there for the frame's other items.
  for (int i = 0; i < 3; ++i) EXPECT_NE(queue_.AllocItem<TrailPointItem>(DSK_TRAIL_POINT), nullptr) << i;
}

}  // namespace
