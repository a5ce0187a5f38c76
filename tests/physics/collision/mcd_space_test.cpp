/*
 * Tests the space that finds overlapping model pairs, largely by comparing its reports with a
 * brute-force check. A space works in phases: models are inserted, moved and updated while it is
 * changing, McdSpaceEndChanges closes the phase, the pairs are read as hello, staying or goodbye,
 * and McdSpaceBeginChanges opens the next. Frame runs that cycle once, and ReadPairs gathers the
 * batches into one Delivered. The random tests rebuild the set of current pairs from the reports
 * alone, so a lost, repeated or invented report makes it differ from the expected set.
 */
#include "physics/collision/mcd_axis_sort_space.h"
#include "physics/collision/mcd_box.h"
#include "physics/collision/mcd_interactions.h"
#include "physics/collision/mcd_space.h"
#include "physics/collision/collision_fixture.h"
#include "physics/util/me_memory.h"
#include "physics/util/message_recorder.h"

#include <algorithm>
#include <array>
#include <map>
#include <cstddef>
#include <random>
#include <set>
#include <utility>

namespace {

using Pair = std::pair<McdModelID, McdModelID>;

// Pairs are compared without regard to order, so the lower pointer goes first; otherwise (a, b)
// and (b, a) would be two entries in a set.
Pair Key(McdModelID a, McdModelID b) { return a < b ? Pair{a, b} : Pair{b, a}; }
Pair Key(McdModelPair* p) { return Key(p->model1, p->model2); }

// Steps back from the pair to the PairNode that holds it, so it works just for pairs delivered by
// an axis sort space. A lower slot of -1 marks a goodbye caused by a model's removal.
int LowerSlotOf(McdModelPair* p) {
  auto* node = reinterpret_cast<McdAxisSortSpace::PairNode*>(
      reinterpret_cast<char*>(p) - offsetof(McdAxisSortSpace::PairNode, pair));
  return node->lowerSlot;
}

// What one read of the space delivered.
struct Delivered {
  // These point into the space's own pair nodes, so they are for reading before the space changes
  // any further.
  std::vector<McdModelPair*> hello, staying, goodbye;
  int calls = 0;
};

// Must run between McdSpaceEndChanges and McdSpaceBeginChanges. One array is reused for each
// batch: goodbyes fill it from index 0 to goodbyeEnd, hellos lie from helloStart to middle and
// staying pairs from middle to stayingEnd, so the pointers are copied out before the next reset.
// The iterator keeps the place between calls, and the limit of 10000 calls stops a read that makes
// no progress from hanging the test.
Delivered ReadPairs(McdSpaceID space, int listSize = 64) {
  Delivered d;
  std::vector<McdModelPair*> array(listSize);
  McdSpacePairList list;
  McdSpacePairListInit(&list, array.data(), listSize);
  McdSpacePairIterator it;
  McdSpacePairIteratorBegin(space, &it);
  int more;
  do {
    McdSpacePairListReset(&list);
    more = McdSpaceGetPairs(space, &it, &list);
    ++d.calls;
    for (int i = 0; i < list.goodbyeEnd; ++i) d.goodbye.push_back(array[i]);
    for (int i = list.helloStart; i < list.middle; ++i) d.hello.push_back(array[i]);
    for (int i = list.middle; i < list.stayingEnd; ++i) d.staying.push_back(array[i]);
  } while (more && d.calls < 10000);
  return d;
}

// A set hides a pair delivered twice, which is why the first random test also compares sizes.
std::set<Pair> Keys(const std::vector<McdModelPair*>& v) {
  std::set<Pair> s;
  for (McdModelPair* p : v) s.insert(Key(p));
  return s;
}

// Brute force: every two models whose boxes overlap (touching counts).
std::set<Pair> Overlapping(const std::vector<McdModelID>& models, int axes = McdAllAxes) {
  std::set<Pair> out;
  std::vector<std::array<MeReal, 6>> boxes(models.size());
  for (size_t i = 0; i < models.size(); ++i)
    McdModelGetAABB(models[i], boxes[i].data(), boxes[i].data() + 3);
  for (size_t i = 0; i < models.size(); ++i)
    for (size_t j = i + 1; j < models.size(); ++j) {
      bool overlap = true;
      for (int k = 0; k < 3; ++k)
        if ((axes >> k) & 1)
          overlap = overlap && boxes[i][3 + k] >= boxes[j][k] && boxes[i][k] <= boxes[j][3 + k];
      if (overlap)
        out.insert(models[i] < models[j] ? Pair{models[i], models[j]} : Pair{models[j], models[i]});
    }
  return out;
}

class SpaceTest : public CollisionTest {
 protected:
  void TearDown() override {
    // The space goes before the base class cleans up, so the models it holds still exist. space_
    // stays null in a test that does not call Create.
    if (space_) McdSpaceDestroy(space_);
    CollisionTest::TearDown();
  }
  // A new space starts in a changing phase, so models can be added right after this.
  void Create(int axes = McdAllAxes, int models = 400, int pairs = 400) {
    space_ = McdAxisSortCreate(axes, models, pairs);
    ASSERT_NE(space_, nullptr);
  }
  // size is the full edge length, so a box of size 1 at x = 0.5 covers [0, 1]. Inserting makes no
  // pairs yet; they come with the next update.
  McdModelID Add(MeReal size, MeReal x, MeReal y, MeReal z) {
    McdModelID m = Box(size, size, size, x, y, z);
    EXPECT_EQ(McdSpaceInsertModel(space_, m), 1);
    return m;
  }
  // Update all, end the phase, read, begin the next phase.
  Delivered Frame(int listSize = 64) {
    // Expects an open phase and leaves a new one open, so tests can move, add or remove models
    // directly between two calls.
    McdSpaceUpdate(space_);
    McdSpaceEndChanges(space_);
    Delivered d = ReadPairs(space_, listSize);
    McdSpaceBeginChanges(space_);
    return d;
  }
  // A new space holding two unit boxes, a at the origin and b overlapping
  // it, after the frame that made their pair.
  std::pair<McdModelID, McdModelID> TouchingPair() {
    Create();
    McdModelID a = Add(1, 0, 0, 0);
    McdModelID b = Add(1, 0.5f, 0, 0);
    Frame();
    return {a, b};
  }
  // Destroys the models taken out last frame, once their goodbyes are read.
  void DestroyLeaving(std::vector<McdModelID>* leaving) {
    for (McdModelID m : *leaving) {
      // transforms_ and models_ run in parallel, so the index has to be worked out and the
      // transform erased while the model is still in its list.
      auto at = std::find(models_.begin(), models_.end(), m);
      transforms_.erase(transforms_.begin() + (at - models_.begin()));
      models_.erase(at);
      McdModelDestroy(m);
    }
    leaving->clear();
  }
  // Moves each model a random step; one move in a hundred is a teleport.
  void Wander(const std::vector<McdModelID>& live, std::mt19937& rng, std::uniform_real_distribution<float>& pos,
              std::uniform_real_distribution<float>& step) {
    std::uniform_real_distribution<float> unit(0, 1);
    for (McdModelID m : live) {
      TestTransform& t = TransformOf(m);
      if (unit(rng) < 0.01f)
        t.Place(pos(rng), pos(rng), pos(rng));
      else
        t.Place(t.m[12] + step(rng), t.m[13] + step(rng), t.m[14] + step(rng));
    }
  }
  McdSpaceID space_ = nullptr;
};

}  // namespace

TEST_F(SpaceTest, ReportsExactlyTheBruteForcePairsUnderRandomMotion) {
  Create(McdAllAxes, 400, 400);
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> pos(0, 20), size(0.2f, 1.6f), step(-0.08f, 0.08f),
      unit(0, 1);
  std::vector<McdModelID> live;
  for (int i = 0; i < 300; ++i) live.push_back(Add(size(rng), pos(rng), pos(rng), pos(rng)));
  std::set<Pair> known;     // pairs reported and not yet ended
  std::set<Pair> disabled;  // pairs the test has disabled
  std::vector<McdModelID> leaving;
  int hellos = 0, goodbyes = 0, removedGoodbyes = 0;
  for (int frame = 0; frame < 2000; ++frame) {
    DestroyLeaving(&leaving);
    Wander(live, rng, pos, step);
    // Additions and removals.
    int changes = static_cast<int>(unit(rng) * 4);
    for (int c = 0; c < changes; ++c) {
      if (unit(rng) < 0.5f && live.size() > 50) {
        size_t k = static_cast<size_t>(unit(rng) * live.size()) % live.size();
        // The removal comes before this frame's update, so pairs the model has at this point were
        // reported earlier, and the check below that a goodbye belongs to a known pair holds for
        // them too.
        EXPECT_EQ(McdSpaceRemoveModel(live[k]), 1);
        // Removal also clears the model's disabled pairs in the space, so the test's record must
        // drop them; a later model may get the same pointer.
        for (auto it = disabled.begin(); it != disabled.end();)
          it = (it->first == live[k] || it->second == live[k]) ? disabled.erase(it) : std::next(it);
        leaving.push_back(live[k]);
        live.erase(live.begin() + static_cast<long>(k));
      } else if (live.size() < 400) {
        live.push_back(Add(size(rng), pos(rng), pos(rng), pos(rng)));
      }
    }
    // Disable or enable a few pairs, near ones (likely overlapping) mostly.
    for (int c = 0; c < 3 && live.size() > 2; ++c) {
      McdModelID a = live[static_cast<size_t>(unit(rng) * live.size()) % live.size()];
      McdModelID b = live[static_cast<size_t>(unit(rng) * live.size()) % live.size()];
      float pick = unit(rng);
      if (pick < 0.3f && !known.empty()) {
        // A pair that overlaps now.
        auto it = known.begin();
        std::advance(it, static_cast<long>(unit(rng) * known.size()) % static_cast<long>(known.size()));
        a = it->first;
        b = it->second;
      } else if (pick < 0.5f && !disabled.empty()) {
        a = disabled.begin()->first;
        b = disabled.begin()->second;
      }
      if (a == b || !a->space || !b->space) continue;  // removed this frame
      // Puts b 0.3 from a, so the pair about to be toggled often overlaps; random picks in a cube
      // 20 wide would rarely do so.
      if (pick >= 0.5f && unit(rng) < 0.7f) {
        TestTransform& ta = TransformOf(a);
        TransformOf(b).Place(ta.m[12] + 0.3f, ta.m[13], ta.m[14]);
      }
      if (disabled.count(Key(a, b))) {
        EXPECT_TRUE(McdSpaceEnablePair(a, b));
        disabled.erase(Key(a, b));
      } else {
        EXPECT_TRUE(McdSpaceDisablePair(a, b));
        disabled.insert(Key(a, b));
      }
      EXPECT_EQ(McdSpacePairIsEnabled(a, b), !disabled.count(Key(a, b)));
    }
    Delivered d = Frame(frame % 2 ? 64 : 1000);
    for (McdModelPair* p : d.goodbye) {
      ASSERT_EQ(known.erase(Key(p)), 1u) << "goodbye for a pair never reported, frame " << frame;
      if (LowerSlotOf(p) == -1) ++removedGoodbyes;
    }
    // Staying pairs are checked before the hellos go into known, or a new pair wrongly delivered
    // as staying too would pass here.
    for (McdModelPair* p : d.staying) ASSERT_TRUE(known.count(Key(p))) << frame;
    for (McdModelPair* p : d.hello) ASSERT_TRUE(known.insert(Key(p)).second) << frame;
    // known holds each current pair once, so a staying pair left out or delivered twice shows up
    // as a different sum.
    ASSERT_EQ(d.staying.size() + d.hello.size(), known.size()) << frame;
    std::set<Pair> expected = Overlapping(live);
    for (const Pair& p : disabled) expected.erase(p);
    ASSERT_EQ(known, expected) << "frame " << frame;
    hellos += static_cast<int>(d.hello.size());
    goodbyes += static_cast<int>(d.goodbye.size());
  }
  // The run exercised every kind of report.
  EXPECT_GT(hellos, 1000);
  EXPECT_GT(goodbyes, 1000);
  EXPECT_GT(removedGoodbyes, 10);
}

TEST_F(SpaceTest, BoxesSharingAFaceArePairsInEitherOrder) {
  Create();
  McdModelID a = Add(1, 0.5f, 0, 0);  // x in [0, 1]
  McdModelID b = Add(1, 1.5f, 0, 0);  // x in [1, 2]
  McdModelID c = Add(1, 10.5f, 0, 0);
  McdModelID d = Add(1, 9.5f, 0, 0);  // shares x = 10 with c, inserted after it
  Delivered f = Frame();
  EXPECT_EQ(Keys(f.hello), (std::set<Pair>{Key(a, b), Key(c, d)}));
}

TEST_F(SpaceTest, InsertedModelMeetsEveryModelItOverlaps) {
  Create();
  McdModelID a = Add(2, 0, 0, 0);
  McdModelID b = Add(2, 5, 0, 0);
  Frame();
  McdModelID c = Add(7, 2.5f, 0, 0);  // spans both
  Delivered f = Frame();
  EXPECT_EQ(Keys(f.hello), (std::set<Pair>{Key(a, c), Key(b, c)}));
  EXPECT_TRUE(f.goodbye.empty());
  f = Frame();
  EXPECT_EQ(Keys(f.staying), (std::set<Pair>{Key(a, c), Key(b, c)}));
  EXPECT_TRUE(f.hello.empty());
}

TEST_F(SpaceTest, PairThatBeginsAndEndsInOnePhaseIsNeverReported) {
  Create();
  McdModelID a = Add(1, 0, 0, 0);
  McdModelID b = Add(1, 5, 0, 0);
  Frame();
  TransformOf(b).Place(0.5f, 0, 0);
  // The first update makes the pair and the second ends it within one phase, so a reader has
  // nothing to be told about it.
  McdSpaceUpdate(space_);
  TransformOf(b).Place(5, 0, 0);
  McdSpaceUpdate(space_);
  McdSpaceEndChanges(space_);
  Delivered f = ReadPairs(space_);
  EXPECT_TRUE(f.hello.empty());
  EXPECT_TRUE(f.goodbye.empty());
  McdSpaceBeginChanges(space_);
  // And a staying pair that separates and meets again in one phase stays.
  TransformOf(b).Place(0.5f, 0, 0);
  // This frame delivers the hello, so the pair is a known one when it parts and meets again below.
  Frame();
  TransformOf(b).Place(5, 0, 0);
  McdSpaceUpdate(space_);
  TransformOf(b).Place(0.6f, 0, 0);
  f = Frame();
  EXPECT_TRUE(f.goodbye.empty());
  EXPECT_EQ(Keys(f.staying), (std::set<Pair>{Key(a, b)}));
}

TEST_F(SpaceTest, RemovalReportsGoodbyeWithLowerSlotMinusOneEvenForNewPairs) {
  const auto [a, b] = TouchingPair();
  McdModelID c = Add(1, 0.2f, 0, 0);
  McdSpaceUpdate(space_);  // c meets a and b in this phase
  // The pairs with c were made in this phase and had no hello, yet removal still gives a goodbye
  // for each; a reader must accept a goodbye for a pair it has not seen.
  EXPECT_EQ(McdSpaceRemoveModel(c), 1);
  EXPECT_EQ(McdSpaceRemoveModel(c), 0);
  EXPECT_EQ(c->space, nullptr);
  EXPECT_EQ(c->spaceIndex, -1);
  McdSpaceEndChanges(space_);
  Delivered f = ReadPairs(space_);
  EXPECT_EQ(Keys(f.goodbye), (std::set<Pair>{Key(a, c), Key(b, c)}));
  for (McdModelPair* p : f.goodbye) EXPECT_EQ(LowerSlotOf(p), -1);
  EXPECT_TRUE(f.hello.empty());
  EXPECT_EQ(Keys(f.staying), (std::set<Pair>{Key(a, b)}));
  McdSpaceBeginChanges(space_);
  EXPECT_EQ(McdSpaceGetModelCount(space_), 2);
}

TEST_F(SpaceTest, FrozenPairsAreNeitherMadeNorEndedNorDelivered) {
  Create();
  McdModelID a = Add(1, 0, 0, 0);
  McdModelID b = Add(1, 0.5f, 0, 0);
  McdModelID c = Add(1, 10, 0, 0);
  Frame();
  // The pair a-b was made in the frame before, so freezing finds it already there: it is kept but
  // not delivered.
  McdSpaceFreezeModel(a);
  McdSpaceFreezeModel(b);
  McdSpaceFreezeModel(c);
  EXPECT_EQ(McdSpaceModelIsFrozen(a), 1);
  Delivered f = Frame();
  EXPECT_TRUE(f.staying.empty());  // a-b exists but both are frozen
  // A frozen model is not moved by updates: moving c's transform onto a
  // makes no pair.
  TransformOf(c).Place(0, 0, 0);
  f = Frame();
  EXPECT_TRUE(f.hello.empty());
  // Once b is active again its staying pair is delivered.
  McdSpaceUnfreezeModel(b);
  EXPECT_EQ(McdSpaceModelIsFrozen(b), 0);
  // c is still frozen with the box it had at x = 10, so b does not meet it although c's transform
  // now sits on a.
  f = Frame();
  EXPECT_EQ(Keys(f.staying), (std::set<Pair>{Key(a, b)}));
}

TEST_F(SpaceTest, DisableThenEnableInOnePhaseStaysEnabled) {
  const auto [a, b] = TouchingPair();
  EXPECT_TRUE(McdSpaceDisablePair(a, b));
  EXPECT_FALSE(McdSpacePairIsEnabled(a, b));
  EXPECT_TRUE(McdSpaceEnablePair(a, b));
  Delivered f = Frame();
  EXPECT_TRUE(McdSpacePairIsEnabled(a, b));
  EXPECT_EQ(Keys(f.staying), (std::set<Pair>{Key(a, b)}));
  EXPECT_TRUE(f.goodbye.empty() && f.hello.empty());
  // Disabled over a frame: goodbye; enabled again: hello.
  McdSpaceDisablePair(a, b);
  f = Frame();
  EXPECT_EQ(Keys(f.goodbye), (std::set<Pair>{Key(a, b)}));
  f = Frame();
  EXPECT_TRUE(f.staying.empty());
  McdSpaceEnablePair(a, b);
  f = Frame();
  EXPECT_EQ(Keys(f.hello), (std::set<Pair>{Key(a, b)}));
  EXPECT_FALSE(McdSpaceEnablePair(a, a));
}

TEST_F(SpaceTest, EnableAndDisableOutsideAPhaseTakeEffectAtTheNextPhase) {
  const auto [a, b] = TouchingPair();
  McdSpaceUpdate(space_);
  McdSpaceEndChanges(space_);
  // Outside a phase the pair is just put in transition. A second change has to wait, so the enable
  // is refused until a new phase has dealt with the first.
  EXPECT_TRUE(McdSpaceDisablePair(a, b));
  EXPECT_FALSE(McdSpaceEnablePair(a, b));  // already in transition
  Delivered f = ReadPairs(space_);
  EXPECT_TRUE(f.staying.empty());  // not delivered once disabled
  McdSpaceBeginChanges(space_);
  McdSpaceEndChanges(space_);
  f = ReadPairs(space_);
  EXPECT_EQ(Keys(f.goodbye), (std::set<Pair>{Key(a, b)}));
  // By now the disable has gone through, so a change outside the phase is accepted again; the
  // hello comes from the phase that follows.
  EXPECT_TRUE(McdSpaceEnablePair(a, b));
  McdSpaceBeginChanges(space_);
  f = Frame();
  EXPECT_EQ(Keys(f.hello), (std::set<Pair>{Key(a, b)}));
  f = Frame();
  EXPECT_EQ(Keys(f.staying), (std::set<Pair>{Key(a, b)}));
}

TEST_F(SpaceTest, DisablingAnOverlappingPairWithoutANodeOnlySetsTheBit) {
  Create();
  McdModelID a = Add(1, 0, 0, 0);
  McdModelID b = Add(1, 0.5f, 0, 0);
  // Both frozen before their first meeting: the boxes overlap, no pair exists.
  McdSpaceUpdateModel(a);
  McdSpaceFreezeModel(a);
  McdSpaceFreezeModel(b);
  McdSpaceUpdate(space_);
  // The call still answers true, as the disabled state is kept apart from the pair; no goodbye
  // follows for a pair that was never made.
  EXPECT_TRUE(McdSpaceDisablePair(a, b));
  EXPECT_FALSE(McdSpacePairIsEnabled(a, b));
  Delivered f = Frame();
  EXPECT_TRUE(f.hello.empty() && f.goodbye.empty() && f.staying.empty());
}

TEST_F(SpaceTest, XOnlySpacePairsOverlappingXIntervals) {
  Create(McdXAxis);
  McdModelID a = Add(1, 0, 0, 0);
  McdModelID b = Add(1, 0.5f, 30, -40);
  Add(1, 3, 0, 0);
  Delivered f = Frame();
  EXPECT_EQ(Keys(f.hello), (std::set<Pair>{Key(a, b)}));
}

TEST_F(SpaceTest, RemovalClearsDisabledBitsForTheNextModelInTheSlot) {
  Create();
  McdModelID a = Add(1, 0, 0, 0);
  McdModelID b = Add(1, 5, 0, 0);
  Frame();
  McdSpaceDisablePair(a, b);
  // The disabled bit goes by slot, so without clearing at removal c would inherit b's disabled
  // pair with a and no hello would come.
  int slot = b->spaceIndex;
  McdSpaceRemoveModel(b);
  McdModelID c = Add(1, 0.5f, 0, 0);
  EXPECT_EQ(c->spaceIndex, slot);  // the most recently freed slot
  EXPECT_TRUE(McdSpacePairIsEnabled(a, c));
  Delivered f = Frame();
  EXPECT_EQ(Keys(f.hello), (std::set<Pair>{Key(a, c)}));
}

TEST_F(SpaceTest, SmallPairListDeliversInBatches) {
  Create();
  std::vector<McdModelID> ms;
  // Five boxes within 0.4 of each other overlap in each combination: 5 * 4 / 2 = 10 pairs. The
  // first call puts 4 hellos in the list of 8, and two more calls bring the other 6.
  for (int i = 0; i < 5; ++i) ms.push_back(Add(1, 0.1f * i, 0, 0));  // 10 pairs
  McdSpaceUpdate(space_);
  McdSpaceEndChanges(space_);
  McdModelPair* array[8];
  McdSpacePairList list;
  McdSpacePairListInit(&list, array, 8);
  McdSpacePairIterator it;
  McdSpacePairIteratorBegin(space_, &it);
  EXPECT_EQ(McdSpaceGetPairs(space_, &it, &list), 1);
  EXPECT_EQ(list.middle - list.helloStart, 4);
  int total = 4;
  int calls = 1;
  for (int more = 1; more && calls < 10; ++calls) {
    McdSpacePairListReset(&list);
    more = McdSpaceGetPairs(space_, &it, &list);
    total += list.middle - list.helloStart;
  }
  EXPECT_EQ(total, 10);
  EXPECT_EQ(calls, 3);
  McdSpaceBeginChanges(space_);
}

TEST_F(SpaceTest, PairListTooSmallToProgressAnswersAtOnce) {
  MessageRecorder rec;
  Create();
  Add(1, 0, 0, 0);
  Add(1, 0.5f, 0, 0);
  McdSpaceUpdate(space_);
  McdSpaceEndChanges(space_);
  McdModelPair* array[1];
  McdSpacePairList list;
  // With room for one pointer no progress is possible. The answer must be 0, as a reader that
  // loops while there is more would otherwise never finish; the two recorded entries belong to one
  // warning.
  McdSpacePairListInit(&list, array, 1);
  McdSpacePairIterator it;
  McdSpacePairIteratorBegin(space_, &it);
  EXPECT_EQ(McdSpaceGetPairs(space_, &it, &list), 0);
  EXPECT_EQ(rec.warnings.size(), 2u);
  McdSpaceBeginChanges(space_);
}

TEST_F(SpaceTest, RemovalOutsideAPhaseWaitsForTheNextPhase) {
  Create(McdAllAxes, 8, 4);
  McdModelID a = Add(1, 0, 0, 0);
  McdModelID b = Add(1, 0.5f, 0, 0);
  McdModelID c = Add(1, 0.7f, 0, 0);
  Frame();
  McdSpaceUpdate(space_);
  McdSpaceEndChanges(space_);
  // As from a pair callback while the pairs are being read.
  EXPECT_EQ(McdSpaceRemoveModel(b), 1);
  EXPECT_EQ(McdSpaceGetModelCount(space_), 2);
  Delivered f = ReadPairs(space_);
  EXPECT_EQ(Keys(f.staying), (std::set<Pair>{Key(a, c)}));
  McdSpaceBeginChanges(space_);
  // The slot comes free only now; a new model may take it.
  McdModelID d = Add(1, 20, 0, 0);
  McdSpaceUpdate(space_);
  McdSpaceEndChanges(space_);
  f = ReadPairs(space_);
  EXPECT_EQ(Keys(f.goodbye), (std::set<Pair>{Key(a, b), Key(b, c)}));
  EXPECT_EQ(Keys(f.staying), (std::set<Pair>{Key(a, c)}));
  McdSpaceBeginChanges(space_);
  // Many more pairs than the first node chunk: the pool grows and stays sound.
  TransformOf(d).Place(0.3f, 0, 0);
  for (int i = 0; i < 4; ++i) Add(1, 0.1f * i, 0, 0);
  f = Frame();
  EXPECT_EQ(f.hello.size(), 2u + 4u * 3u + 6u);  // d meets a and c; 4 new meet a, c, d and each other
}

TEST_F(SpaceTest, UpdatesOutsideAPhaseAreRefused) {
  MessageRecorder rec;
  Create();
  McdModelID a = Add(1, 0, 0, 0);
  McdModelID b = Add(1, 5, 0, 0);
  Frame();
  McdSpaceEndChanges(space_);
  TransformOf(b).Place(0, 0, 0);
  EXPECT_EQ(McdSpaceUpdate(space_), 0);
  EXPECT_EQ(McdSpaceUpdateModel(b), 0);
  EXPECT_NE(MessageRecorder::Joined(rec.warnings).find("Function name: McdSpaceUpdate"),
            std::string::npos);
  McdSpaceBeginChanges(space_);
  Delivered f = Frame();
  EXPECT_EQ(Keys(f.hello), (std::set<Pair>{Key(a, b)}));
}

TEST_F(SpaceTest, CreationRefusesBadArguments) {
  // A mask must pick at least one of the three axes in its low byte: 0 and 0x100 pick none, and 8
  // lies outside them.
  struct Case {
    int axes, models, pairs;
  } bad[] = {{0, 10, 10}, {8, 10, 10}, {0x100, 10, 10}, {7, 0, 10}, {7, 10, 0},
             {7, McdSpaceMaxModels + 1, 10}};
  for (const Case& c : bad) EXPECT_EQ(McdAxisSortCreate(c.axes, c.models, c.pairs), nullptr);
  McdSpaceID s = McdAxisSortCreate(0x107, 2, 1);  // only the low byte is the mask
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(McdSpaceIsChanging(s));
  McdModelID a = Box(1, 1, 1, 0, 0, 0), b = Box(1, 1, 1, 0, 0, 0), c = Box(1, 1, 1, 0, 0, 0);
  EXPECT_EQ(McdSpaceInsertModel(s, a), 1);
  // Inserting again takes no second slot, or b would not fit in this space of two models.
  EXPECT_EQ(McdSpaceInsertModel(s, a), 1);  // already here
  EXPECT_EQ(McdSpaceInsertModel(s, b), 1);
  EXPECT_EQ(McdSpaceInsertModel(s, c), 0);  // full
  EXPECT_EQ(c->space, nullptr);
  McdSpaceID other = McdAxisSortCreate(McdAllAxes, 2, 1);
  EXPECT_EQ(McdSpaceInsertModel(other, a), 0);  // in another space
  McdSpaceDestroy(other);
  McdSpaceDestroy(s);
  EXPECT_EQ(a->space, nullptr);
}

namespace {
// Allocations still allowed before FailAfterCreation answers null; 0 makes the next one fail.
int g_allocs = 0;
void* FailAfterCreation(size_t n) { return g_allocs-- > 0 ? malloc(n) : nullptr; }
}  // namespace

TEST_F(SpaceTest, PairPoolThatCannotGrowIsErrorTwentyFour) {
  MessageRecorder rec;
  Create(McdAllAxes, 8, 1);
  McdModelID a = Add(1, 0, 0, 0);
  Add(1, 0.5f, 0, 0);
  Add(1, 0.6f, 0, 0);
  // One update runs while memory can still be had. The three boxes overlap each other and need 3
  // pairs, more than the 1 asked for, so the update below has to grow the pool.
  McdSpaceUpdateModel(a);
  g_allocs = 0;
  MeMemoryTable.alloc = FailAfterCreation;
  MeMemoryTable.allocZeroed = FailAfterCreation;
  EXPECT_THROW(McdSpaceUpdate(space_), MeFatalErrorThrown);
  // Restored before the assertions, since ASSERT_EQ leaves the test on failure and the table is
  // global.
  MeMemoryTable = MeMemoryDefaults;
  ASSERT_EQ(rec.fatals.size(), 2u);
  EXPECT_EQ(rec.fatals[1],
            "Mcd: Out of memory for McdModelPairs in McdSpace. Resizing not implemented. Please "
            "use a larger number or pairs in McdAxisSortCreate.\n");
}

namespace {
// A stand-in segment test: every box is hit at its centre's x distance.
int StubSegment(McdModel* m, const MeReal* start, const MeReal*, McdLineSegHit* hit) {
  hit->distance = m->transform[12] - start[0];
  MeVector3Copy(hit->position, m->transform + 12);
  MeVector3Set(hit->normal, -1, 0, 0);
  return hit->distance >= 0;
}
int OnlyFar(McdModel* m, MeUserWord limit) { return m->transform[12] > static_cast<MeReal>(limit); }
}  // namespace

TEST_F(SpaceTest, LineSegmentQueries) {
  Create();
  McdLineSegIntersectRegister(McdBoxGetTypeId(), StubSegment);
  McdModelID far = Add(1, 9, 0, 0);
  McdModelID near = Add(1, 3, 0, 0);
  Add(1, -4, 0, 0);  // behind the start: no hit
  McdModelID mid = Add(1, 6, 0, 0);
  MeVector3 start = {0, 0, 0}, end = {20, 0, 0};
  McdLineSegHit hits[8];
  // Hits are not sorted by distance: the box at x = 9 went in first and stands first although it
  // is the farthest. The count does not exceed the array size given, so 2 cuts off the third hit
  // and 0 gives none.
  EXPECT_EQ(McdSpaceGetLineSegIntersections(space_, start, end, hits, 8), 3);
  EXPECT_EQ(hits[0].model, far);
  EXPECT_EQ(McdSpaceGetLineSegIntersections(space_, start, end, hits, 2), 2);
  EXPECT_EQ(McdSpaceGetLineSegIntersections(space_, start, end, hits, 0), 0);
  McdLineSegHit hit;
  ASSERT_EQ(McdSpaceGetLineSegFirstIntersection(space_, start, end, &hit), 1);
  EXPECT_EQ(hit.model, near);
  EXPECT_FLOAT_EQ(hit.distance, 3);
  ASSERT_EQ(McdSpaceGetLineSegFirstFilteredIntersection(space_, start, end, OnlyFar, 4, &hit), 1);
  EXPECT_EQ(hit.model, mid);
  EXPECT_EQ(McdSpaceGetLineSegFirstFilteredIntersection(space_, start, end, OnlyFar, 100, &hit), 0);
}

TEST_F(SpaceTest, ModelIteratorVisitsSlotsInOrder) {
  Create();
  McdModelID a = Add(1, 0, 0, 0), b = Add(1, 5, 0, 0), c = Add(1, 9, 0, 0);
  // Leaves an empty slot between a and c that the iterator has to step over; at the end it answers
  // 0 and sets m to null.
  McdSpaceRemoveModel(b);
  McdSpaceModelIterator it;
  McdSpaceModelIteratorBegin(space_, &it);
  McdModelID m;
  std::vector<McdModelID> seen;
  while (McdSpaceGetNextModel(space_, &it, &m)) seen.push_back(m);
  EXPECT_EQ(seen, (std::vector<McdModelID>{a, c}));
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(McdSpaceGetModelCount(space_), 2);
}

TEST_F(SpaceTest, PathUpdateUsesTheSweptBoxThenTheBoxAgain) {
  Create();
  McdModelID mover = Add(1, 0, 0, 0);
  McdModelID target = Add(1, 3, 0, 0);
  MeVector3 v = {10, 0, 0}, w = {0, 0, 0};
  McdModelSetLinearVelocityPtr(mover, v);
  McdModelSetAngularVelocityPtr(mover, w);
  McdSpacePathUpdate(space_, 0.25f);  // sweeps x over [−0.5, 3]: meets the target
  McdSpaceEndChanges(space_);
  Delivered f = ReadPairs(space_);
  EXPECT_EQ(Keys(f.hello), (std::set<Pair>{Key(mover, target)}));
  McdSpaceBeginChanges(space_);
  f = Frame();  // the plain box again: they part
  EXPECT_EQ(Keys(f.goodbye), (std::set<Pair>{Key(mover, target)}));
}

TEST_F(SpaceTest, ModelDestroyedRightAfterARemovalOutsideAPhaseIsSafe) {
  const auto [a, b] = TouchingPair();
  McdSpaceUpdate(space_);
  McdSpaceEndChanges(space_);
  // As an object torn down from a contact callback: remove, destroy, and a
  // new model takes the record and goes into the space at once.
  McdSpaceRemoveModel(b);
  McdGeometryID g = b->geometry;
  McdModelDestroy(b);
  // Taken off the fixture's list, or that entry would now name the new model, which this test
  // destroys itself.
  models_.erase(std::find(models_.begin(), models_.end(), b));
  McdModelID c = McdModelCreate(g);
  EXPECT_EQ(c, b);  // the same record, reused
  TestTransform t(0.4f, 0, 0);
  McdModelSetTransformPtr(c, t.m);
  EXPECT_EQ(McdSpaceInsertModel(space_, c), 1);
  McdSpaceBeginChanges(space_);
  McdSpaceUpdate(space_);
  McdSpaceEndChanges(space_);
  Delivered f = ReadPairs(space_);
  // b and c are the same pointer, so the old and the new pair have equal keys; the slot of -1
  // shows that the goodbye comes from the removal, and the hello belongs to the new model.
  ASSERT_EQ(f.goodbye.size(), 1u);
  EXPECT_EQ(LowerSlotOf(f.goodbye[0]), -1);
  ASSERT_EQ(f.hello.size(), 1u);
  EXPECT_EQ(Key(f.hello[0]), Key(a, c));
  McdSpaceBeginChanges(space_);
  // c is on no fixture list and uses the local transform t, so it has to be removed and destroyed
  // before the test ends.
  McdSpaceRemoveModel(c);
  McdModelDestroy(c);
}

TEST_F(SpaceTest, TransitionsSkipStayingPairsAndGiveOneGoodbyePerCall) {
  Create();
  McdModelID a = Add(1, 0, 0, 0), b = Add(1, 0.5f, 0, 0), c = Add(1, -0.6f, 0, 0);
  Frame();
  McdModelID d = Add(1, 20, 0, 0), e = Add(1, 20.5f, 0, 0);  // a new pair
  TransformOf(b).Place(10, 0, 0);
  TransformOf(c).Place(-10, 0, 0);  // two goodbyes; nothing stays
  McdSpaceUpdate(space_);
  McdSpaceEndChanges(space_);
  McdModelPair* array[8];
  McdSpacePairList list;
  McdSpacePairListInit(&list, array, 8);
  McdSpacePairIterator it;
  McdSpacePairIteratorBegin(space_, &it);
  std::set<Pair> goodbyes, hellos;
  int calls = 0, more = 1;
  while (more && calls < 10) {
    McdSpacePairListReset(&list);
    // A call carries at most one goodbye, so the two goodbyes take two calls, and the hello
    // arrives within them.
    more = McdSpaceGetTransitions(space_, &it, &list);
    ++calls;
    EXPECT_LE(list.goodbyeEnd, 1);
    EXPECT_EQ(list.stayingEnd, list.middle);
    for (int i = 0; i < list.goodbyeEnd; ++i) goodbyes.insert(Key(array[i]));
    for (int i = list.helloStart; i < list.middle; ++i) hellos.insert(Key(array[i]));
  }
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(goodbyes, (std::set<Pair>{Key(a, b), Key(a, c)}));
  EXPECT_EQ(hellos, (std::set<Pair>{Key(d, e)}));
  McdSpaceBeginChanges(space_);
}

TEST_F(SpaceTest, LongJumpsOntoTouchingAndIdenticalBoxesMatchBruteForce) {
  Create(McdAllAxes, 64, 64);
  std::vector<McdModelID> row;
  // Neighbours share a face, so equal coordinates occur all along the x axis and a long jump has
  // to pass many ties.
  for (int i = 0; i < 20; ++i) row.push_back(Add(1, static_cast<MeReal>(i), 0, 0));  // faces touch
  McdModelID jumper = Add(1, 100, 0, 0);
  std::set<Pair> known;
  auto check = [&](const char* what) {
    Delivered d = Frame();
    for (McdModelPair* p : d.goodbye) known.erase(Key(p));
    for (McdModelPair* p : d.hello) known.insert(Key(p));
    std::vector<McdModelID> all = row;
    all.push_back(jumper);
    EXPECT_EQ(known, Overlapping(all)) << what;
  };
  check("start");
  struct Jump {
    const char* what;
    MeReal x, y;
  } jumps[] = {{"onto box 5", 5, 0},          {"between 7 and 8", 7.5f, 0},
               {"touching 12 from above", 12, 1}, {"far away", -50, 0},
               {"onto box 0", 0, 0},          {"touching 19 at its end", 20, 0}};
  // Each jump starts where the last one ended. At x = 5 the jumper coincides with box 5 and
  // touches 4 and 6; at x = 7.5 it overlaps just 7 and 8.
  for (const Jump& j : jumps) {
    TransformOf(jumper).Place(j.x, j.y, 0);
    check(j.what);
  }
}

// Freezing, thawing, and enabling, disabling and removing outside a phase,
// against an oracle over the boxes as last sorted (a frozen model keeps the
// box it had when it was frozen).
TEST_F(SpaceTest, FrozenModelsAndChangesOutsideAPhaseMatchTheSortedBoxes) {
  Create(McdAllAxes, 400, 400);
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> pos(0, 8), size(0.3f, 1.6f), step(-0.1f, 0.1f), unit(0, 1);
  std::vector<McdModelID> live;
  std::map<McdModelID, std::array<MeReal, 6>> boxOf;  // the box as last sorted
  // sorted holds the models whose box an update has placed; only those may be frozen, so boxOf has
  // an entry for each frozen model.
  std::set<McdModelID> frozen, sorted;
  for (int i = 0; i < 80; ++i) live.push_back(Add(size(rng), pos(rng), pos(rng), pos(rng)));
  std::set<Pair> known, disabled;
  std::vector<McdModelID> leaving;
  int frozenPairs = 0, outsideToggles = 0;
  auto pick = [&]() { return live[static_cast<size_t>(unit(rng) * live.size()) % live.size()]; };
  auto pickPair = [&]() {
    Pair p{pick(), pick()};
    if (!known.empty() && unit(rng) < 0.5f) {
      auto it = known.begin();
      std::advance(it, static_cast<long>(unit(rng) * known.size()) % static_cast<long>(known.size()));
      p = *it;
    }
    return p;
  };
  // Changes the pair to the opposite state and keeps disabled in step with the space. In a phase
  // the call must succeed; outside it may be refused for a pair already changing, and then
  // disabled is left as it was.
  auto toggle = [&](Pair p, bool inPhase) {
    // A known pair may belong to a model removed outside the last phase.
    if (p.first == p.second || !p.first->space || !p.second->space) return;
    bool wasDisabled = disabled.count(Key(p.first, p.second)) != 0;
    bool ok = wasDisabled ? McdSpaceEnablePair(p.first, p.second)
                          : McdSpaceDisablePair(p.first, p.second);
    if (ok) {
      if (wasDisabled)
        disabled.erase(Key(p.first, p.second));
      else
        disabled.insert(Key(p.first, p.second));
      if (!inPhase) ++outsideToggles;
    } else {
      // Refused only outside a phase, for a pair already changing.
      EXPECT_FALSE(inPhase);
    }
    EXPECT_EQ(McdSpacePairIsEnabled(p.first, p.second), !disabled.count(Key(p.first, p.second)));
  };
  for (int frame = 0; frame < 600; ++frame) {
    DestroyLeaving(&leaving);
    Wander(live, rng, pos, step);
    for (int c = 0; c < 3; ++c) {
      McdModelID m = pick();
      if (!sorted.count(m)) continue;
      if (frozen.erase(m)) {
        McdSpaceUnfreezeModel(m);
      } else {
        McdSpaceFreezeModel(m);
        frozen.insert(m);
      }
    }
    if (unit(rng) < 0.3f && live.size() < 160) live.push_back(Add(size(rng), pos(rng), pos(rng), pos(rng)));
    for (int c = 0; c < 3; ++c) toggle(pickPair(), true);
    McdSpaceUpdate(space_);
    // Taken right after the update from the same transforms; a frozen model is skipped, so its old
    // box stands for where the space still has it.
    for (McdModelID m : live)
      if (!frozen.count(m)) {
        McdModelGetAABB(m, boxOf[m].data(), boxOf[m].data() + 3);
        sorted.insert(m);
      }
    McdSpaceEndChanges(space_);
    Delivered d = ReadPairs(space_, frame % 2 ? 16 : 1000);
    // Goodbyes come out of known before the hellos go in: a model removed after the last reading
    // may have handed its record to a new one, so an old and a new pair can have the same key.
    for (McdModelPair* p : d.goodbye) ASSERT_EQ(known.erase(Key(p)), 1u) << "frame " << frame;
    for (McdModelPair* p : d.staying) {
      ASSERT_TRUE(known.count(Key(p))) << "frame " << frame;
      // Staying pairs of two frozen models are held back, so unlike in the first random test the
      // number of staying pairs is not compared with known.
      ASSERT_FALSE(frozen.count(p->model1) && frozen.count(p->model2)) << "frame " << frame;
    }
    for (McdModelPair* p : d.hello) ASSERT_TRUE(known.insert(Key(p)).second) << "frame " << frame;
    std::set<Pair> expected;
    for (size_t i = 0; i < live.size(); ++i)
      for (size_t j = i + 1; j < live.size(); ++j) {
        McdModelID a = live[i], b = live[j];
        if (!sorted.count(a) || !sorted.count(b) || disabled.count(Key(a, b))) continue;
        const std::array<MeReal, 6>& x = boxOf[a];
        const std::array<MeReal, 6>& y = boxOf[b];
        bool overlap = true;
        for (int k = 0; k < 3; ++k) overlap = overlap && x[3 + k] >= y[k] && x[k] <= y[3 + k];
        if (overlap) expected.insert(Key(a, b));
      }
    ASSERT_EQ(known, expected) << "frame " << frame;
    for (const Pair& p : known) frozenPairs += frozen.count(p.first) && frozen.count(p.second);
    // Outside the phase: toggles and now and then a removal.
    for (int c = 0; c < 2; ++c) toggle(pickPair(), false);
    if (unit(rng) < 0.2f && live.size() > 40) {
      McdModelID m = pick();
      ASSERT_EQ(McdSpaceRemoveModel(m), 1);
      for (auto it = disabled.begin(); it != disabled.end();)
        it = (it->first == m || it->second == m) ? disabled.erase(it) : std::next(it);
      // Forgotten along with the model, since a new one may get the same pointer and has to start
      // unfrozen and unsorted.
      frozen.erase(m);
      sorted.erase(m);
      boxOf.erase(m);
      leaving.push_back(m);
      live.erase(std::find(live.begin(), live.end(), m));
    }
    McdSpaceBeginChanges(space_);
  }
  // The run met pairs of two frozen models and changed pairs outside phases.
  EXPECT_GT(frozenPairs, 100);
  EXPECT_GT(outsideToggles, 300);
}
