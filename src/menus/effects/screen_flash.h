// A coloured flash over a view: additive, rising and falling as sin(t pi)
// over its duration.  A flash started while one runs is ignored.
#pragma once

#include <cstdint>

class CScreen2D;

class CScreenFlash {
 public:
  explicit CScreenFlash(const CScreen2D* owner) : owner_(owner) {}
  // Starts a flash of `durationMs` (0 finishes at once) unless one is running.
  void Start(std::uint32_t durationMs, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  void Clear() { Running = false; }
  // The flash's strength now (0..1, sin(t pi) with t the part of its
  // duration gone); stops the flash once its time is over.
  float Strength();

  bool Running = false;
  std::uint32_t StartTime = 0;
  std::uint32_t Duration = 0;
  std::uint8_t Red = 0, Green = 0, Blue = 0;

 private:
  const CScreen2D* owner_;
};
