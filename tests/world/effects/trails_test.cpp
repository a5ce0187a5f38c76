/*
 * Exercises a pool of trails through its whole life: taking a record, feeding it points, drawing
 * it as a strip, letting it fade, and saving and loading it. The tests move a simulated clock and
 * then call the pool, because both the intake of points and the loss of points after a release
 * depend on clock time. Drawing is checked through the strips recorded in g_recorded, which
 * accumulate until a test clears them.
 */
#include "world/effects/trails.h"

#include "effects_fixture.h"
#include "foundation/byte_reader.h"

namespace effects_test {
namespace {

class TrailsTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    ASSERT_TRUE(trails_.CreatePools(buffer_.get()));
    g_Trails = &trails_;
  }
  void TearDown() override {
    // The global points at a member of this fixture, so it must not outlive the test.
    g_Trails = nullptr;
    EffectsTest::TearDown();
  }
  // A trail fed n points (x = 1 .. n), one per frame of 10 ms.
  CTrail* Fed(int n, std::uint32_t flags = 0) {
    const CVector3 first{1, 0, 0};
    CTrail* t = trails_.Add(flags, 1.0f, 0.5f, 0.25f, 1.0f, &first);
    for (int i = 2; i <= n; ++i) {
      // The clock has to move before the second point: a trail holding one point refuses another
      // at the same time.
      Step(10);
      t->AddPoint(CVector3{static_cast<float>(i), 0, 0});
    }
    return t;
  }
  Trails trails_;
};

TEST_F(TrailsTest, RingLengthsStayWithinTheRing) {
  struct Case {
    std::uint32_t flags;
    std::uint32_t low, high;
  };
  const Case cases[] = {{0, 32, 32}, {TRAILF_DOUBLE_RING, 64, 64}, {TRAILF_RANDOM_RING, 16, 63},
                        {TRAILF_RANDOM_RING | TRAILF_DOUBLE_RING, 32, 64}};
  // Random lengths are drawn 40 times per case to probe the bounds. Doubling a random length stops
  // at 64, where 2 x 63 would give 126.
  for (const Case& c : cases) {
    for (int i = 0; i < 40; ++i) {
      // Without this the 160 additions would exhaust the 32 records.
      trails_.Clear();
      CTrail* t = trails_.Add(c.flags, 1, 1, 1, 1, nullptr);
      ASSERT_NE(t, nullptr);
      EXPECT_GE(t->RingLength, c.low) << c.flags;
      EXPECT_LE(t->RingLength, c.high) << c.flags;
      EXPECT_EQ(t->Count, 0u);
    }
  }
}

TEST_F(TrailsTest, AFullPoolRefusesAndAFreedRecordIsTakenAgain) {
  std::vector<CTrail*> all;
  for (int i = 0; i < 32; ++i) all.push_back(trails_.Add(0, 1, 1, 1, 1, nullptr));
  for (CTrail* t : all) ASSERT_NE(t, nullptr);
  EXPECT_EQ(trails_.Add(0, 1, 1, 1, 1, nullptr), nullptr);
  // Writing the state is enough to free a record. It is then the only free one, so the next Add
  // must return this very pointer.
  all[5]->State = TRAIL_FREE;
  EXPECT_EQ(trails_.Add(0, 1, 1, 1, 1, nullptr), all[5]);
}

TEST_F(TrailsTest, PointsAreTakenOncePerFrameAtFirstAndNotWhileHeld) {
  const CVector3 first{0, 0, 0};
  CTrail* t = trails_.Add(TRAILF_HOLD, 1, 1, 1, 1, &first);
  t->AddPoint(CVector3{1, 0, 0});  // same clock time, one point: not taken
  EXPECT_EQ(t->Count, 1u);
  Step(10);
  t->AddPoint(CVector3{1, 0, 0});
  t->AddPoint(CVector3{2, 0, 0});  // later points of one frame are taken
  EXPECT_EQ(t->Count, 3u);
  // The hold flag did not stop the points above, so the refusal here comes from the flag together
  // with the clock state passed in.
  SetClock(clock_, now_ + 10, 0.0f, false);
  t->AddPoint(CVector3{3, 0, 0});
  EXPECT_EQ(t->Count, 3u);
}

TEST_F(TrailsTest, StripsGrowFromTheTailToTheHead) {
  Fed(2);
  trails_.Render();
  EXPECT_TRUE(g_recorded.strips.empty());  // two points are not drawn
  trails_.Clear();
  CTrail* t = Fed(3, TRAILF_ADDITIVE);
  // Width and alpha both taper by position: point i of 3 gets (i + 1) / 3, so half widths run 10,
  // 20, 30 and the tail's alpha is 255 / 3 = 85. Colour channels truncate: 0.5 x 255 = 127.5
  // becomes 0x7F.
  t->Width = 30.0f;
  trails_.Render();
  ASSERT_EQ(g_recorded.strips.size(), 1u);
  const auto& s = g_recorded.strips[0];
  ASSERT_EQ(s.size(), 3u);
  EXPECT_FLOAT_EQ(s[0].Position.x, 1.0f);
  EXPECT_FLOAT_EQ(s[2].Position.x, 3.0f);
  EXPECT_FLOAT_EQ(s[0].HalfWidth, 10.0f);
  EXPECT_FLOAT_EQ(s[2].HalfWidth, 30.0f);
  EXPECT_EQ(s[0].Colour >> 24, 85u);
  EXPECT_EQ(s[2].Colour, 0xFFFF7F3Fu);
  EXPECT_EQ(s[1].Flags, 1u);
}

TEST_F(TrailsTest, AFullRingDrawsItsLastPointsOldestFirst) {
  // Forty points in a ring of 32 overwrite the first 8, so the oldest one left has x = 9.
  CTrail* t = Fed(40);
  EXPECT_EQ(t->Count, 32u);
  EXPECT_EQ(t->Dropped, 8u);
  trails_.Render();
  ASSERT_EQ(g_recorded.strips.size(), 1u);
  const auto& s = g_recorded.strips[0];
  ASSERT_EQ(s.size(), 32u);
  for (int i = 0; i < 32; ++i) EXPECT_FLOAT_EQ(s[i].Position.x, 9.0f + i) << i;
}

TEST_F(TrailsTest, AReleasedTrailLosesAPointEveryNineMillisecondsThenIsFree) {
  CTrail* t = Fed(10);
  t->Release();
  std::vector<std::size_t> drawn;
  // The bound of 40 frames ends the loop even if the trail never becomes free.
  for (int frame = 0; frame < 40 && t->State != TRAIL_FREE; ++frame) {
    Step(5);
    trails_.Update();
    g_recorded.strips.clear();
    trails_.Render();
    // Zero stands for a frame without a strip, as when fewer than three points remain, so the
    // vector's size counts frames.
    drawn.push_back(g_recorded.strips.empty() ? 0 : g_recorded.strips[0].size());
  }
  EXPECT_EQ(t->State, TRAIL_FREE);
  // One point lost at the first update, then one every 9 ms: every other 5 ms frame.
  ASSERT_GE(drawn.size(), 4u);
  EXPECT_EQ(drawn[0], 9u);
  EXPECT_EQ(drawn[1], 9u);
  EXPECT_EQ(drawn[2], 8u);
  EXPECT_EQ(drawn[3], 8u);
  // Nine steps to lose nine points: free at the 17th frame.
  EXPECT_EQ(drawn.size(), 17u);
}

TEST_F(TrailsTest, SavedTrailsReadBackAndDamagedOnesAreRefused) {
  CTrail* a = Fed(40);
  a->Width = 12.0f;
  CTrail* b = Fed(5, TRAILF_DOUBLE_RING);
  b->Release();
  ByteWriter out;
  EXPECT_EQ(trails_.SaveAll(out), 32u);
  // A used record is written in full, a free one as four bytes.
  EXPECT_EQ(out.Size(), 2u * kTrailRecordBytes + 30u * 4u);
  Trails copy;
  ASSERT_TRUE(copy.CreatePools(buffer_.get()));
  {
    ByteReader in(out.Data().data(), out.Size());
    ASSERT_TRUE(copy.LoadAll(in, 32));
  }
  for (int i = 0; i < 2; ++i) {
    const CTrail& x = *trails_.Get(i);
    const CTrail& y = *copy.Get(i);
    EXPECT_EQ(x.State, y.State);
    EXPECT_EQ(x.Count, y.Count);
    EXPECT_EQ(x.Dropped, y.Dropped);
    EXPECT_EQ(x.RingLength, y.RingLength);
    EXPECT_EQ(x.FirstVisible, y.FirstVisible);
    EXPECT_EQ(x.Width, y.Width);
    // The whole point array is compared, including slots beyond the ring length of 32.
    for (int k = 0; k < kTrailRingPoints; ++k) EXPECT_EQ(x.Points[k].x, y.Points[k].x);
  }
  EXPECT_EQ(copy.Get(2)->State, TRAIL_FREE);
  struct Bad {
    std::size_t offset;
    std::uint32_t value;
  };
  // 4 + 768 bytes in: count, ring length.
  const Bad bads[] = {{0, 7}, {4 + 768 + 8, 100}, {4 + 768 + 8, 0}, {4 + 768 + 4, 40}};
  // In turn: an unknown state, a ring length above the 64 points stored, a ring length of zero,
  // and a count of 40 in a ring of 32.
  for (const Bad& bad : bads) {
    // Each case starts from the intact bytes, so one changed value alone causes the refusal.
    ByteWriter damaged = out;
    damaged.PatchU32(bad.offset, bad.value);
    ByteReader in(damaged.Data().data(), damaged.Size());
    EXPECT_FALSE(copy.LoadAll(in, 32)) << bad.offset << " " << bad.value;
  }
  // 100 bytes end inside the first record's 768 bytes of points.
  ByteReader cut(out.Data().data(), 100);
  EXPECT_FALSE(copy.LoadAll(cut, 32));
}

TEST_F(TrailsTest, ASmallerPoolReadsOnlyAsManyRecordsAsItHolds) {
  Fed(40);
  CTrail* b = Fed(5);
  b->Release();
  ByteWriter out;
  ASSERT_EQ(trails_.SaveAll(out), 32u);
  // What follows the second record is no concern of a pool of two: here a
  // third record of no known state.
  out.PatchU32(2u * kTrailRecordBytes, 7);
  Trails small(2);
  ASSERT_TRUE(small.CreatePools(buffer_.get()));
  ByteReader in(out.Data().data(), out.Size());
  ASSERT_TRUE(small.LoadAll(in, 32));
  // The reader is left right after the second record; the other 30 are not skipped over.
  EXPECT_EQ(in.Position(), 2u * kTrailRecordBytes);
  EXPECT_EQ(small.Get(0)->State, TRAIL_LIVE);
  EXPECT_EQ(small.Get(0)->Dropped, 8u);
  EXPECT_EQ(small.Get(1)->State, TRAIL_FADING);
  EXPECT_EQ(small.Get(1)->Count, 5u);
}

}  // namespace
}  // namespace effects_test
