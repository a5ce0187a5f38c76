/*
 * Turns performance-counter readings into a millisecond clock and, on each Update, into the frame
 * time, game time and statistics that the getters return. Everything but the fixed frame time
 * lives in one State record, so saving or restoring it carries the whole clock. The start time
 * plus the elapsed time is the reading of the last full Update, and the next frame is measured
 * from that sum. Time scale, ramps and pausing act on the game side only; the elapsed time goes on
 * in real time.
 */
#include "foundation/time/timer.h"

#include <atomic>

#include "platform/win32/clocks.h"

namespace {
// 0 means not asked yet; threads that both find 0 store the same value, as the frequency is fixed
// while the system runs.
constinit std::atomic<long long> gFrequency{0};

long long Frequency() {
  long long f = gFrequency.load();
  if (f == 0) {
    LARGE_INTEGER q{};
    // The fallback keeps the divisor in ReadMilliseconds above 0.
    if (!QueryPerformanceFrequency(&q) || q.QuadPart <= 0) q.QuadPart = 1000;
    f = q.QuadPart;
    gFrequency.store(f);
  }
  return f;
}
}  // namespace

std::uint32_t CTimer::ReadMilliseconds() {
  LARGE_INTEGER c{};
  QueryPerformanceCounter(&c);
  // Going through 64 bits makes the reading wrap at 2^32 ms, where a direct conversion of a larger
  // double would be undefined. 25,000,000 counts at 10,000,000 a second give 2500.
  return static_cast<std::uint32_t>(static_cast<unsigned long long>(static_cast<double>(c.QuadPart) * 1000.0 /
                                                                    static_cast<double>(Frequency())));
}

CTimer::CTimer() {
  Frequency();
  // Reset leaves the running flag and the ramp fields alone, so they are set here; a paused timer
  // stays paused through a Reset.
  s_.running = 1;
  Reset();
  s_.rampActive = 0;
  s_.rampTarget = 1.0f;
  s_.rampRate = 1.0f;
}

void CTimer::Reset() {
  s_.startTime = ReadMilliseconds();
  s_.frameTimeMs = 16;
  s_.frameTime = 1.0f / 60.0f;
  s_.gameTime = 0;
  s_.elapsedTime = 0;
  s_.ticksPerSecond = 1000;
  s_.timeScale = 1.0f;
  for (float& sample : s_.samples) sample = 1.0f / 60.0f;
  s_.averageFrameTime = 1.0f / 60.0f;
  s_.sampleIndex = 0;
  // The largest value, so that the first measured frame replaces it.
  s_.minFrameTime = 0xFFFFFFFFu;
  s_.maxFrameTime = 0;
  s_.nextMinMaxReset = 5000;
  s_.minMaxResetInterval = 5000;
  s_.minMaxResetEnabled = 0;
  s_.frameCounter = 0;
  // A timer reset while paused then resumes with the default frame time, not the one saved at the
  // pause.
  s_.savedFrameTime = s_.frameTime;
  s_.savedFrameTimeMs = s_.frameTimeMs;
  s_.lastReading = 0;
  s_.milliseconds = s_.seconds = s_.minutes = s_.hours = 0;
  s_.rawFrameTime = 0;
}

void CTimer::Update() {
  // Fixed steps build on the last reading: start 1000, elapsed 32 and a step of 16 give 1048, so
  // raw below is 16.
  std::uint32_t now = fixedFrameMs_ != 0 ? s_.startTime + s_.elapsedTime + fixedFrameMs_ : ReadMilliseconds();
  // Within the same millisecond only the frame counter moves; the frame time keeps its last value.
  if (now == s_.lastReading) {
    ++s_.frameCounter;
    return;
  }
  s_.lastReading = now;
  // Unsigned arithmetic keeps the difference right when the reading wraps past 0.
  std::uint32_t raw = now - s_.startTime - s_.elapsedTime;
  s_.rawFrameTime = raw;
  if (s_.running == 1) {
    if (raw < s_.minFrameTime) s_.minFrameTime = raw;
    if (raw > s_.maxFrameTime) s_.maxFrameTime = raw;
    double scaled = static_cast<double>(raw) * s_.timeScale;
    // The fraction is dropped and the cap follows the scaling: 17 ms at scale 0.5 gives 8, 1200 ms
    // at scale 1 gives 500.
    std::uint32_t frameMs = scaled > 500.0 ? 500u : (scaled > 0.0 ? static_cast<std::uint32_t>(scaled) : 0u);
    s_.frameTimeMs = frameMs;
    s_.gameTime += frameMs;
  } else {
    s_.frameTimeMs = 0;
  }
  // Also moved on while paused, so the length of a pause does not arrive as one long frame on
  // resuming.
  s_.elapsedTime = now - s_.startTime;

  // Clock parts of the game time.
  const std::uint32_t t = s_.ticksPerSecond ? s_.ticksPerSecond : 1000;
  // With 1000 ticks, 3,725,250 splits into 1 h, 2 min, 5 s and 250 ms.
  std::uint32_t g = s_.gameTime;
  s_.hours = g / (t * 3600);
  g -= s_.hours * t * 3600;
  s_.minutes = g / (t * 60);
  g -= s_.minutes * t * 60;
  s_.seconds = g / t;
  s_.milliseconds = g - s_.seconds * t;

  s_.frameTime = static_cast<float>(s_.frameTimeMs) / static_cast<float>(t);
  // A ring of 30: the newest sample overwrites the oldest. Paused frames enter it as 0.
  s_.sampleIndex = (s_.sampleIndex + 1) % 30;
  s_.samples[s_.sampleIndex] = s_.frameTime;
  float sum = 0.0f;
  for (float sample : s_.samples) sum += sample;
  s_.averageFrameTime = sum * 0.033333335f;

  if (s_.minMaxResetEnabled && s_.gameTime > s_.nextMinMaxReset) {
    s_.maxFrameTime = 0;
    s_.minFrameTime = 0xFFFFFFFFu;
    s_.nextMinMaxReset = s_.gameTime + s_.minMaxResetInterval;
  }
  ++s_.frameCounter;

  if (s_.rampActive) {
    // The step is in scaled seconds, so a ramp stands still while paused.
    float step = s_.rampRate * s_.frameTime;
    if (s_.timeScale < s_.rampTarget) {
      s_.timeScale += step;
      if (s_.timeScale >= s_.rampTarget) {
        // Lands exactly on the target when a step overshoots it.
        s_.timeScale = s_.rampTarget;
        s_.rampActive = 0;
      }
    } else if (s_.timeScale > s_.rampTarget) {
      s_.timeScale -= step;
      if (s_.timeScale <= s_.rampTarget) {
        s_.timeScale = s_.rampTarget;
        s_.rampActive = 0;
      }
    } else {
      s_.rampActive = 0;
    }
  }
}

float CTimer::GetFramesPerSecond() const {
  return s_.rawFrameTime ? 1000.0f / static_cast<float>(s_.rawFrameTime) : 0.0f;
}

void CTimer::SetTimeScale(float scale) {
  s_.timeScale = scale;
  // A ramp left active would move the scale off again at the next Update.
  s_.rampActive = 0;
}

void CTimer::RampTimeScale(float target, float rate) {
  s_.rampActive = 1;
  s_.rampTarget = target;
  s_.rampRate = rate;
}

std::uint32_t CTimer::GetCyclePhase(std::uint32_t period, std::uint32_t range) const {
  if (period == 0) return 0;
  // The product needs 64 bits. Game time 2500, period 1000 and range 256 give 500 x 256 / 1000 =
  // 128.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(s_.gameTime % period) * range / period);
}

void CTimer::SetRunning(std::uint32_t flag) {
  if (flag == 1) {
    if (s_.running != 1) {
      s_.frameTime = s_.savedFrameTime;
      s_.frameTimeMs = s_.savedFrameTimeMs;
    }
    s_.running = 1;
  } else {
    // The frame times are kept for the resume and read 0 at once: what runs
    // in the rest of this frame does not move on by them.
    if (s_.running == 1) {
      // Only on the change from running; a second pause would save the zeros set below.
      s_.savedFrameTime = s_.frameTime;
      s_.savedFrameTimeMs = s_.frameTimeMs;
    }
    s_.frameTime = 0.0f;
    s_.frameTimeMs = 0;
    s_.running = 0;
  }
}

std::uint32_t CTimer::ToTicks(std::uint32_t hours, std::uint32_t minutes, std::uint32_t seconds,
                              std::uint32_t ms) const {
  return ((hours * 60 + minutes) * 60 + seconds) * s_.ticksPerSecond + ms;
}

void CTimer::SplitMilliseconds(std::uint32_t ms, std::uint32_t* hours, std::uint32_t* minutes,
                               std::uint32_t* seconds, std::uint32_t* milliseconds) {
  std::uint32_t h = ms / 3600000;
  std::uint32_t rest = ms - h * 3600000;
  if (hours) *hours = h;
  if (minutes) *minutes = rest / 60000;
  if (seconds) *seconds = rest % 60000 / 1000;
  if (milliseconds) *milliseconds = rest % 1000;
}
