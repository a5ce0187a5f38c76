/*
 * Drives CTimer and the frame rate meter from a clock moved by hand, so that the expected times
 * are exact. A test advances the clock and then calls Update, which turns the time since the last
 * update into a frame, scales it, caps it and adds it to game time. A timer measures from its
 * construction, so it must exist before the clock is advanced.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "foundation/time/frame_rate_meter.h"
#include "foundation/time/timer.h"
#include "platform/win32/clocks.h"

namespace {

// A hand-driven clock for the timers, in milliseconds.
class FakeClock : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda captures nothing and reaches the fixture's time through the context pointer. One
    // millisecond is 1000000 clock units.
    SetFakeClock([](void* ctx) -> LONGLONG { return *static_cast<LONGLONG*>(ctx) * 1000000; }, &nowMs_);
  }
  // The clock holds a pointer into this fixture, so it must be detached before the fixture is
  // destroyed.
  void TearDown() override { SetFakeClock(nullptr, nullptr); }
  void Advance(LONGLONG ms) { nowMs_ += ms; }
  LONGLONG nowMs_ = 100000;
};

using TimerTest = FakeClock;

TEST_F(TimerTest, AFixedFrameTimeStepsTheSameWhateverTheCounterReads) {
  CTimer timer;
  timer.SetFixedFrameTime(33);
  // With a fixed step even an unmoved clock counts 33 ms, and 2000 ms counts no more than that.
  for (const LONGLONG raw : {0, 5, 400, 2000}) {
    Advance(raw);
    timer.Update();
  }
  EXPECT_EQ(timer.GetGameTime(), 4u * 33u);
  EXPECT_FLOAT_EQ(timer.GetFrameTime(), 0.033f);
  // Scaled and paused like any other frame.
  timer.SetTimeScale(0.5f);
  // 33 * 0.5 is 16.5, and game time advances by the whole 16.
  timer.Update();
  EXPECT_EQ(timer.GetGameTime(), 4u * 33u + 16u);
  timer.SetRunning(0);
  timer.Update();
  EXPECT_EQ(timer.GetGameTime(), 4u * 33u + 16u);
  // Back on the counter.
  timer.SetTimeScale(1.0f);
  timer.SetRunning(1);
  timer.SetFixedFrameTime(0);
  // The reference is read after one update on the counter, so the 250 ms below are compared alone,
  // whatever this update took in.
  timer.Update();
  const std::uint32_t before = timer.GetGameTime();
  Advance(250);
  timer.Update();
  EXPECT_EQ(timer.GetGameTime(), before + 250u);
}

TEST_F(TimerTest, FramesAreScaledThenCappedAt500) {
  struct Case {
    float scale;
    LONGLONG raw;
    std::uint32_t advance;
  };
  // The order shows at scale 0.5: 800 becomes 400 and stays under the cap, and 1500 becomes 750
  // and is cut to 500. Capping first would give 250 for both.
  const Case cases[] = {{1.0f, 2000, 500}, {0.5f, 800, 400}, {1.0f, 33, 33}, {2.0f, 300, 500}, {0.5f, 1500, 500}};
  for (const Case& c : cases) {
    CTimer timer;
    timer.SetTimeScale(c.scale);
    Advance(c.raw);
    timer.Update();
    EXPECT_EQ(timer.GetGameTime(), c.advance) << c.raw;
    EXPECT_FLOAT_EQ(timer.GetFrameTime(), c.advance / 1000.0f);
    // Elapsed time follows the clock itself, without scale or cap.
    EXPECT_EQ(timer.GetElapsedTime(), static_cast<std::uint32_t>(c.raw));
  }
}

TEST_F(TimerTest, TwoUpdatesInOneMillisecondOnlyCountTheFrame) {
  CTimer timer;
  Advance(20);
  timer.Update();
  CTimer::State before;
  timer.SaveState(&before);
  timer.Update();
  CTimer::State after;
  timer.SaveState(&after);
  EXPECT_EQ(after.frameCounter, before.frameCounter + 1);
  // With the counters made equal, the comparison requires the rest of the saved state to be
  // unchanged.
  after.frameCounter = before.frameCounter;
  EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
}

TEST_F(TimerTest, PauseStopsGameTimeAndResumeRestoresTheFrameTime) {
  CTimer timer;
  Advance(40);
  timer.Update();
  EXPECT_EQ(timer.GetFrameTimeMs(), 40u);
  timer.SetRunning(0);
  // Paused, the frame time is 0 at once, not only from the next update; a
  // second pause keeps the frame time saved by the first.
  EXPECT_EQ(timer.GetFrameTimeMs(), 0u);
  EXPECT_EQ(timer.GetFrameTime(), 0.0f);
  timer.SetRunning(0);
  Advance(100);
  timer.Update();
  EXPECT_EQ(timer.GetGameTime(), 40u);
  EXPECT_EQ(timer.GetFrameTimeMs(), 0u);
  EXPECT_FALSE(timer.IsRunning());
  timer.SetRunning(1);
  EXPECT_EQ(timer.GetFrameTimeMs(), 40u);
  EXPECT_FLOAT_EQ(timer.GetFrameTime(), 0.04f);
  Advance(10);
  timer.Update();
  EXPECT_EQ(timer.GetGameTime(), 50u);  // no jump for the paused time
}

TEST_F(TimerTest, RampEndsExactlyAtItsTarget) {
  CTimer timer;
  timer.SetTimeScale(1.0f);
  timer.RampTimeScale(0.25f, 2.0f);
  // The limit of 50 steps turns a ramp that does not end into a failed check instead of an endless
  // loop.
  for (int i = 0; i < 50 && timer.IsRamping(); ++i) {
    Advance(100);
    timer.Update();
    EXPECT_GE(timer.GetTimeScale(), 0.25f);
  }
  EXPECT_FALSE(timer.IsRamping());
  EXPECT_EQ(timer.GetTimeScale(), 0.25f);
  timer.RampTimeScale(1.0f, 3.0f);
  for (int i = 0; i < 50 && timer.IsRamping(); ++i) {
    Advance(100);
    timer.Update();
    EXPECT_LE(timer.GetTimeScale(), 1.0f);
  }
  EXPECT_EQ(timer.GetTimeScale(), 1.0f);
  timer.RampTimeScale(0.5f, 1.0f);
  // Setting a scale directly cancels the ramp in progress.
  timer.SetTimeScale(2.0f);
  EXPECT_FALSE(timer.IsRamping());
}

TEST_F(TimerTest, CyclePhaseAndClockParts) {
  CTimer timer;
  Advance(374);
  timer.Update();
  // Two phases in 750 ms last 375 ms each, so 374 is the last millisecond of phase 0.
  EXPECT_EQ(timer.GetCyclePhase(750, 2), 0u);
  Advance(1);
  timer.Update();
  EXPECT_EQ(timer.GetCyclePhase(750, 2), 1u);
  Advance(375);
  timer.Update();
  EXPECT_EQ(timer.GetCyclePhase(750, 2), 0u);  // 750: a new cycle
  // A cycle length of 0 answers phase 0.
  EXPECT_EQ(timer.GetCyclePhase(0, 2), 0u);
  // Game time 3 h 2 min 5.25 s, reached in 500 ms steps.
  CTimer clock;
  // 10800000 + 120000 + 5000 + 250 ms.
  std::uint32_t target = clock.ToTicks(3, 2, 5, 250);
  EXPECT_EQ(target, 10925250u);
  for (std::uint32_t t = 0; t < target; t += 500) {
    Advance(500);
    clock.Update();
  }
  // The 500 ms steps end at 10925500, so the 250 ms too many are taken off.
  clock.SubtractFromGameTime(clock.GetGameTime() - target);
  // An update in an unmoved millisecond only counts the frame, so the clock moves by 1; pausing
  // before the update keeps that millisecond out of game time.
  Advance(1);
  clock.SetRunning(0);
  clock.Update();
  EXPECT_EQ(clock.GetHours(), 3u);
  EXPECT_EQ(clock.GetMinutes(), 2u);
  EXPECT_EQ(clock.GetSeconds(), 5u);
  EXPECT_EQ(clock.GetMilliseconds(), 250u);
  std::uint32_t h, m, s, ms;
  CTimer::SplitMilliseconds(10925250u, &h, &m, &s, &ms);
  EXPECT_EQ(h, 3u);
  EXPECT_EQ(m, 2u);
  EXPECT_EQ(s, 5u);
  EXPECT_EQ(ms, 250u);
  // Parts passed as null are skipped.
  CTimer::SplitMilliseconds(61001, nullptr, &m, nullptr, nullptr);
  EXPECT_EQ(m, 1u);
}

TEST_F(TimerTest, AverageMinMaxAndSavedState) {
  CTimer timer;
  for (int i = 0; i < 30; ++i) {
    // Fifteen frames of 30 ms and fifteen of 10 ms make 600 ms, an average of 20 ms.
    Advance(i % 2 ? 10 : 30);
    timer.Update();
  }
  EXPECT_NEAR(timer.GetAverageFrameTime(), 0.02f, 1e-5f);
  EXPECT_EQ(timer.GetMinFrameTime(), 10u);
  EXPECT_EQ(timer.GetMaxFrameTime(), 30u);
  // The rate comes from the last frame, 10 ms, not from the average.
  EXPECT_FLOAT_EQ(timer.GetFramesPerSecond(), 100.0f);
  CTimer::State saved;
  timer.SaveState(&saved);
  Advance(100);
  timer.Update();
  timer.RestoreState(saved);
  EXPECT_EQ(timer.GetGameTime(), 600u);
  // Moving the start 50 ms later shortens the elapsed time by 50; the restore above did not take
  // the 100 ms out of it.
  timer.AddToStartTime(50);
  Advance(10);
  timer.Update();
  EXPECT_EQ(timer.GetElapsedTime(), 600u + 100u + 10u - 50u);
}

TEST_F(TimerTest, MinMaxResetWhenEnabled) {
  CTimer timer;
  timer.EnableMinMaxReset(true);
  Advance(400);
  timer.Update();
  EXPECT_EQ(timer.GetMaxFrameTime(), 400u);
  // 400 + 10 * 450 is 4900, still below 5000; the eleventh step reaches 5350.
  for (int i = 0; i < 11; ++i) {
    Advance(450);
    timer.Update();
  }
  // This update took game time past 5000 ms: the extremes started over.
  EXPECT_EQ(timer.GetMaxFrameTime(), 0u);
  // The largest value as minimum and 0 as maximum let the next frame replace both.
  EXPECT_EQ(timer.GetMinFrameTime(), 0xFFFFFFFFu);
  Advance(450);
  timer.Update();
  EXPECT_EQ(timer.GetMaxFrameTime(), 450u);
}

using FrameRateMeterTest = FakeClock;

TEST_F(FrameRateMeterTest, SmoothsTowardTheMeasuredRate) {
  CFrameRateMeter meter;
  meter.SetNominalRate(60.0f);
  EXPECT_EQ(meter.GetTicksPerStep(), 1000000000LL / 60);
  Advance(10);  // 100 per second
  meter.Update();
  // A quarter of the new rate and three quarters of the old: 25 + 45 = 70.
  EXPECT_FLOAT_EQ(meter.GetRate(), 100.0f * 0.25f + 60.0f * 0.75f);
  EXPECT_FLOAT_EQ(meter.GetPeriod(), 1.0f / meter.GetRate());
  float rate = meter.GetRate();
  meter.Update();  // the counter has not moved
  EXPECT_EQ(meter.GetRate(), rate);
  for (int i = 0; i < 40; ++i) {
    Advance(100000);  // very slow steps
    meter.Update();
  }
  // Steps of 100 s measure 0.01 per second, but the rate does not fall below 1.
  EXPECT_EQ(meter.GetRate(), 1.0f);
}

}  // namespace
