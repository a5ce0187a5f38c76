// The mission plug-in as the vehicle tests on the units level see it: every
// event the units raise is recorded, and a boarding request (event 26) is
// answered with `g_vehicleMayBoard`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vehicle_tests {

struct Raised {
  std::uint32_t code;
  std::vector<std::uint32_t> words;
};
inline std::vector<Raised> g_raised;
inline std::uint32_t g_vehicleMayBoard = 1;

inline void RecordingPlugin(std::uint32_t code, std::uint32_t* block, int words) {
  g_raised.push_back({code, std::vector<std::uint32_t>(block, block + words)});
  if (code == 26 && words >= 3) block[2] = g_vehicleMayBoard;
}

// How many events of the code were raised.
inline int Count(std::uint32_t code) {
  return static_cast<int>(std::count_if(g_raised.begin(), g_raised.end(), [&](const Raised& r) { return r.code == code; }));
}

// Forgets what was raised and answers boarding with yes again.
inline void ResetRecorder() {
  g_raised.clear();
  g_vehicleMayBoard = 1;
}

}  // namespace vehicle_tests
