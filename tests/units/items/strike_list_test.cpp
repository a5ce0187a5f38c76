// Strikes on the units level: a mortar spawned from the demo's strike row
// fires from high above at the guard post through the timed callback list,
// walking its impacts forward and alternating sides; with no ground under
// the aim nothing falls but the shots still count; ten strikes at most; and
// the list's saved records read back (bad ones as free).
#include "units/items/strike_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/byte_reader.h"
#include "foundation/memory/linear_buffer.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/time/timer.h"
#include "shell/game/callback_code_table.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "sound/sound_manager.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/effects/effect_pool.h"
#include "world/engine.h"
#include "world/objects/hlo_world.h"
#include "world/timing/timed_callback_list.h"

namespace {

// Guard B's post on the east side: the whole walk of eight shells (from
// 1200-1350 short of it to 2100 beyond) lies on the level's ground.
constexpr CVector3 kGuardPost{1300.0f, 0.0f, -300.0f};

// One shell seen in flight: where it left and where it aims.
struct Shell {
  CVector3 start;
  CVector3 target;
};

class StrikeListTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    if (HasFatalFailure()) return;
    storage_ = std::make_unique<CLinearBuffer>(
        static_cast<std::uint32_t>(sizeof(TimedCallbackEntry) * CTimedCallbackList::kDefaultCapacity + 64), "test");
    timed_ = std::make_unique<CTimedCallbackList>();
    ASSERT_TRUE(timed_->CreateEntries(storage_.get()));
    timed_->SetClocks(g_GameClock, g_RealClock);
    savedTimed_ = g_TimedCallbacks;
    g_TimedCallbacks = timed_.get();
    g_StrikeList = &list_;
    mortar_ = AsWeapon(SpawnWorldItem(FindStats("Mortar", STATS_WEAPON), 0));
    ASSERT_NE(mortar_, nullptr) << "the demo's stats have a strike weapon row";
  }
  void TearDown() override {
    g_StrikeList = nullptr;
    g_TimedCallbacks = savedTimed_;
    timed_.reset();
    storage_.reset();
    UnitsLevelTest::TearDown();
  }

  // Frames with the timed callbacks run as the in-game frame runs them;
  // every new shell of the mortar is recorded.
  void Run(int frames) {
    for (int f = 0; f < frames; ++f) {
      RunFrames(1);
      g_TimedCallbacks->Update();
      for (int i = 0; g_EffectPool != nullptr && i < g_EffectPool->GetCapacity(); ++i) {
        CEffectInstance* e = g_EffectPool->Get(i);
        if (e->State == EFFECT_FREE || e->User != static_cast<std::uint32_t>(mortar_->Id)) continue;
        bool seen = false;
        for (const Shell& s : shells_) seen = seen || (s.start.z == e->Start.z && s.target.x == e->Target.x);
        if (!seen) shells_.push_back({e->Start, e->Target});
      }
    }
  }
  // Frames enough for the start delay and eight shots 449 ms apart at 33 ms a frame.
  static constexpr int kWholeStrikeFrames = (8000 + 9 * 449) / 33 + 10;

  std::unique_ptr<CLinearBuffer> storage_;
  std::unique_ptr<CTimedCallbackList> timed_;
  CTimedCallbackList* savedTimed_ = nullptr;
  StrikeList list_;
  CWeapon* mortar_ = nullptr;
  std::vector<Shell> shells_;
};

TEST_F(StrikeListTest, EightShellsWalkAcrossTheGuardPostAlternatingSidesAndTheRecordIsFreedAfter) {
  const int index = list_.AddStrike(kGuardPost, mortar_, 8, 8000, 449, nullptr);
  ASSERT_EQ(index, 0);
  const float firstAim = list_.Record(0).aimPoint.z;
  EXPECT_GE(firstAim, kGuardPost.z - 1350.0f);
  EXPECT_LE(firstAim, kGuardPost.z - 1200.0f);
  EXPECT_EQ(list_.Record(0).aimPoint.x, kGuardPost.x);
  EXPECT_TRUE(list_.AnyActive());

  // The strike's timed entry is saved by code 111 with the record and the shot count.
  int entries = 0;
  for (int i = 0; i < g_TimedCallbacks->GetCapacity(); ++i) {
    TimedCallbackEntry* e = g_TimedCallbacks->GetEntry(i);
    if (e->state != TIMED_CALLBACK_ARMED) continue;
    ++entries;
    EXPECT_EQ(GetCallbackCode(reinterpret_cast<EffectAnyCallback>(e->callback)), 111);
    EXPECT_EQ(e->params[0], 0u);
    EXPECT_EQ(e->params[1], 8u);
    EXPECT_EQ(e->interval, 449u);
  }
  EXPECT_EQ(entries, 1);

  // Nothing falls during the start delay.
  Run(7900 / 33);
  EXPECT_TRUE(shells_.empty());
  EXPECT_EQ(list_.Record(0).shotsFired, 0u);

  Run(kWholeStrikeFrames - 7900 / 33);
  ASSERT_EQ(shells_.size(), 8u);
  for (std::size_t i = 0; i < shells_.size(); ++i) {
    SCOPED_TRACE(i);
    const float aimZ = firstAim + 300.0f * static_cast<float>(i);
    // Each shell aims 300 further on, 150 to 300 to one side: -x for the
    // even shots, +x for the odd ones, from 4000 above and 2000 behind.
    EXPECT_FLOAT_EQ(shells_[i].target.z, aimZ);
    const float side = shells_[i].target.x - kGuardPost.x;
    EXPECT_GE(std::fabs(side), 150.0f);
    EXPECT_LE(std::fabs(side), 300.0f);
    EXPECT_EQ(side > 0.0f, i % 2 == 1);
    EXPECT_FLOAT_EQ(shells_[i].start.y, kGuardPost.y + 4000.0f);
    EXPECT_FLOAT_EQ(shells_[i].start.z, aimZ + 2000.0f);
    EXPECT_FLOAT_EQ(shells_[i].start.x, kGuardPost.x + 100.0f);
  }
  EXPECT_FLOAT_EQ(shells_.back().target.z - shells_.front().target.z, 2100.0f);
  EXPECT_FALSE(list_.AnyActive());
  EXPECT_EQ(list_.Record(0).active, 0u);
  for (int i = 0; i < g_TimedCallbacks->GetCapacity(); ++i)
    EXPECT_NE(g_TimedCallbacks->GetEntry(i)->state, TIMED_CALLBACK_ARMED) << "entry " << i << " was not freed";
}

TEST_F(StrikeListTest, WithNoGroundUnderTheAimNothingFallsButEveryShotCounts) {
  // Far outside the level: no ground anywhere on the shells' line.
  ASSERT_EQ(list_.AddStrike({90000.0f, 0.0f, 90000.0f}, mortar_, 8, 8000, 449, nullptr), 0);
  std::vector<std::uint32_t> counts;
  for (int f = 0; f < kWholeStrikeFrames; ++f) {
    Run(1);
    if (list_.Record(0).active != 0) counts.push_back(list_.Record(0).shotsFired);
  }
  EXPECT_TRUE(shells_.empty());
  EXPECT_FALSE(list_.AnyActive());
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.back(), 7u) << "the eighth shot freed the record";
}

// A strike walked along the ground's east edge (x 1750): the shots that land
// beyond the edge still fall, for the mortar stands on the ground under the
// walk's aim, not under each shot's side step; and every shell comes out of
// the mortar's rounds.
TEST_F(StrikeListTest, ShotsFallWhereverTheWalksAimHasGroundAndEachTakesARound) {
  HLOGroundHit ground;
  ASSERT_TRUE(mortar_->FindGroundPoint(1750.0f, -300.0f, &ground)) << "the walk's line on the ground";
  ASSERT_FALSE(mortar_->FindGroundPoint(1900.0f, -300.0f, &ground)) << "beyond the ground's edge";
  mortar_->quantity = 20;
  ASSERT_EQ(list_.AddStrike({1750.0f, 0.0f, -300.0f}, mortar_, 8, 8000, 449, nullptr), 0);
  Run(kWholeStrikeFrames);
  EXPECT_FALSE(list_.AnyActive());
  EXPECT_EQ(shells_.size(), 8u) << "every shot fell, those beyond the edge too";
  EXPECT_EQ(mortar_->quantity, 12) << "a round a shell";
}

TEST_F(StrikeListTest, AnEleventhStrikeIsRefusedAndTheOwnerSoldierGetsTheCredit) {
  std::vector<CHLOGrunt*> squad = Soldiers(0);
  ASSERT_FALSE(squad.empty());
  for (int i = 0; i < StrikeList::kRecords; ++i) EXPECT_EQ(list_.AddStrike(kGuardPost, mortar_, 8, 8000, 449, squad[0]), i);
  EXPECT_EQ(mortar_->planter, squad[0]);
  EXPECT_EQ(mortar_->plantedByFriend, 1u);
  EXPECT_EQ(list_.AddStrike(kGuardPost, mortar_, 8, 8000, 449, nullptr), -1);
  // The refused strike posted nothing.
  int armed = 0;
  for (int i = 0; i < g_TimedCallbacks->GetCapacity(); ++i) armed += g_TimedCallbacks->GetEntry(i)->state == TIMED_CALLBACK_ARMED;
  EXPECT_EQ(armed, StrikeList::kRecords);
  // No weapon, or no shot: refused too.
  list_.Reset();
  EXPECT_EQ(list_.AddStrike(kGuardPost, nullptr, 8, 8000, 449, nullptr), -1);
  EXPECT_EQ(list_.AddStrike(kGuardPost, mortar_, 0, 8000, 449, nullptr), -1);
  EXPECT_FALSE(list_.AnyActive());
}

TEST_F(StrikeListTest, ARecordFreedUnderItsEntryLetsTheEntryGoWithoutAShot) {
  ASSERT_EQ(list_.AddStrike(kGuardPost, mortar_, 8, 100, 100, nullptr), 0);
  list_.Reset();  // a new level
  Run(20);
  EXPECT_TRUE(shells_.empty());
  for (int i = 0; i < g_TimedCallbacks->GetCapacity(); ++i)
    EXPECT_NE(g_TimedCallbacks->GetEntry(i)->state, TIMED_CALLBACK_ARMED);
}

// --- saved records --------------------------------------------------------------------

TEST(StrikeListRecords, SavedRecordsReadBackAndBadOnesReadAsFree) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::uint32_t shots, active;
    std::int32_t weapon;
    float z;
    bool kept;
  } cases[] = {
      {"a running strike", 3, 1, 42, -1250.0f, true},
      {"a free record", 0, 0, -1, 0.0f, false},
      {"an active word of 7", 3, 7, 42, 0.0f, false},
      {"no weapon", 3, 1, -1, 0.0f, false},
      {"an aim that is not a number", 3, 1, 42, nan, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByteWriter out;
    out.U32(c.shots);
    out.I32(c.weapon);
    out.U32(c.active);
    out.F32(5.0f);
    out.F32(6.0f);
    out.F32(c.z);
    StrikeList list;
    ByteReader in(out.Data().data(), out.Size());
    ASSERT_TRUE(list.Load(in, 1));
    EXPECT_EQ(list.AnyActive(), c.kept);
    if (c.kept) {
      EXPECT_EQ(list.Record(0).shotsFired, c.shots);
      EXPECT_EQ(list.Record(0).weapon, c.weapon);
      EXPECT_FLOAT_EQ(list.Record(0).aimPoint.z, c.z);
      // And it writes back the same bytes, in a section of ten records.
      ByteWriter again;
      list.Save(again);
      ASSERT_EQ(again.Size(), StrikeList::kRecords * StrikeList::kRecordBytes);
      EXPECT_TRUE(std::equal(out.Data().begin(), out.Data().end(), again.Data().begin()));
    }
  }
}

TEST(StrikeListRecords, ACutSectionKeepsTheWholeRecordsAndMoreThanTenAreReadPast) {
  ByteWriter out;
  for (int i = 0; i < 12; ++i) {
    out.U32(1);
    out.I32(100 + i);
    out.U32(1);
    out.F32(0.0f);
    out.F32(0.0f);
    out.F32(static_cast<float>(i));
  }
  {
    StrikeList list;
    ByteReader in(out.Data().data(), out.Size());
    EXPECT_TRUE(list.Load(in, 12));
    EXPECT_EQ(list.Record(9).weapon, 109);
    EXPECT_EQ(in.Remaining(), 0u);
  }
  {
    StrikeList list;
    ByteReader in(out.Data().data(), 2 * StrikeList::kRecordBytes + 10);
    EXPECT_FALSE(list.Load(in, 12));
    EXPECT_EQ(list.Record(1).weapon, 101);
    EXPECT_EQ(list.Record(2).active, 0u);
  }
}

}  // namespace
