// Datagram bytes for the transport's tests: ENet writes its header and
// command fields big-endian.
#pragma once

#include <cstdint>
#include <vector>

inline void Big16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}

inline void Big32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Big16(b, v >> 16);
  Big16(b, v & 0xFFFF);
}
