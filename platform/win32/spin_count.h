// Spinning before waiting on a lock, as a Windows critical section with a
// spin count does: a thread that finds the lock taken tries again a number
// of times, pausing the processor between tries, before it sleeps.  For
// locks held for a few microseconds, where putting a thread to sleep and
// waking it again costs more than the wait (and the owner's release then
// has no sleeper to wake).
#pragma once

// The pause of a spin-wait loop (the processor's hint that the loop waits).
inline void YieldProcessor() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// At most some nine microseconds of tries (a try and its pause take about
// 45 ns on a current processor): longer than the game's locks are held, and
// shorter than a sleep and its wake-up on a busy machine (10-40 us).  Fifty
// tries listed a searched host later in the browser benchmark.
constexpr int kDefaultSpinCount = 200;

// Takes `lock` (anything with try_lock and lock), spinning first.
template <class Lockable>
void LockWithSpinCount(Lockable& lock, int spinCount = kDefaultSpinCount) {
  for (int i = 0; i < spinCount; ++i) {
    if (lock.try_lock()) return;
    YieldProcessor();
  }
  lock.lock();
}

// Holds `lock` for its scope, taken with LockWithSpinCount.
template <class Lockable>
class SpinningLockGuard {
 public:
  explicit SpinningLockGuard(Lockable& lock) : lock_(lock) { LockWithSpinCount(lock_); }
  ~SpinningLockGuard() { lock_.unlock(); }
  SpinningLockGuard(const SpinningLockGuard&) = delete;
  SpinningLockGuard& operator=(const SpinningLockGuard&) = delete;

 private:
  Lockable& lock_;
};
