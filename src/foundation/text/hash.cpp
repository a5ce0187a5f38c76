#include "foundation/text/hash.h"

#include <cctype>
#include <cstring>

namespace {

// Shift-register step over the eight bits of one byte, bit 0 first: the new
// low bit is set when (bit ^ h0 ^ h1 ^ h21) differs from the bit shifted out.
constexpr std::uint32_t ShiftByte(std::uint32_t h, unsigned char c) {
  for (int bit = 0; bit < 8; ++bit) {
    std::uint32_t b = (c >> bit) & 1u;
    std::uint32_t top = (h >> 31) & 1u;
    std::uint32_t f = b ^ (h & 1u) ^ ((h >> 1) & 1u) ^ ((h >> 21) & 1u);
    h <<= 1;
    if (f != top) h |= 1u;
  }
  return h;
}

// Each step only shifts and exclusive-ors bits, so a step is linear over the
// register and the byte together: ShiftByte(h, c) == ShiftByte(h, 0) ^
// ShiftByte(0, c), and the register's part is the exclusive-or of what each
// of its four bytes gives alone.  The tables below hold those parts, for one
// byte and for eight bytes at a time, so a text costs a few look-ups a byte
// instead of eight dependent bit steps.
struct ShiftTables {
  std::uint32_t one[4][256];    // the register's byte i, one byte on
  std::uint32_t eight[4][256];  // the register's byte i, eight bytes on
  std::uint32_t text[8][256];   // text byte j of eight, to the eighth byte's end
};

constexpr std::uint32_t ShiftZeros(std::uint32_t h, int bytes) {
  for (int i = 0; i < bytes; ++i) h = ShiftByte(h, 0);
  return h;
}

constexpr ShiftTables MakeShiftTables() {
  ShiftTables t{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    for (int i = 0; i < 4; ++i) {
      t.one[i][b] = ShiftZeros(b << (8 * i), 1);
      t.eight[i][b] = ShiftZeros(b << (8 * i), 8);
    }
    for (int j = 0; j < 8; ++j) t.text[j][b] = ShiftZeros(ShiftByte(0, static_cast<unsigned char>(b)), 7 - j);
  }
  return t;
}

constexpr ShiftTables kShift = MakeShiftTables();

std::uint32_t ShiftRegister(std::uint32_t h, const std::uint32_t (&t)[4][256]) {
  return t[0][h & 0xFFu] ^ t[1][(h >> 8) & 0xFFu] ^ t[2][(h >> 16) & 0xFFu] ^ t[3][h >> 24];
}

std::uint32_t ShiftBytes(std::uint32_t h, const unsigned char* p, std::size_t n) {
  for (; n >= 8; n -= 8, p += 8) {
    h = ShiftRegister(h, kShift.eight) ^ kShift.text[0][p[0]] ^ kShift.text[1][p[1]] ^ kShift.text[2][p[2]] ^
        kShift.text[3][p[3]] ^ kShift.text[4][p[4]] ^ kShift.text[5][p[5]] ^ kShift.text[6][p[6]] ^
        kShift.text[7][p[7]];
  }
  for (; n > 0; --n, ++p) h = ShiftRegister(h, kShift.one) ^ kShift.text[7][*p];
  return h;
}

std::uint32_t ElfByte(std::uint32_t h, unsigned char c) {
  h = (h << 4) + c;
  std::uint32_t g = h & 0xF0000000u;
  if (g) h = (h & 0x0FFFFFFFu) ^ (g >> 24);
  return h;
}

unsigned char Lower(char c) { return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::uint32_t HashString(const char* text) {
  if (!text) return 1;
  return ShiftBytes(1, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

std::uint32_t HashName(const char* text) { return HashString(text); }

std::uint32_t HashStringNoCase(const char* text) {
  std::uint32_t h = 1;
  if (!text) return h;
  for (; *text; ++text) h = ShiftRegister(h, kShift.one) ^ kShift.text[7][Lower(*text)];
  return h;
}

std::uint32_t HashNameNoCase(const char* text) { return HashStringNoCase(text); }

std::uint32_t HashMemory(const void* data, std::size_t n) {
  if (!data) return 1;
  return ShiftBytes(1, static_cast<const unsigned char*>(data), n);
}

std::uint32_t HashBytes(const void* data, std::size_t n) {
  std::uint32_t h = 0;
  const auto* p = static_cast<const unsigned char*>(data);
  if (!p) return h;
  for (std::size_t i = 0; i < n; ++i) h = ElfByte(h, p[i]);
  return h;
}

std::uint32_t HashStringElf(const char* text) {
  std::uint32_t h = 0;
  if (!text) return h;
  for (; *text; ++text) h = ElfByte(h, static_cast<unsigned char>(*text));
  return h;
}

std::uint32_t HashStringElfNoCase(const char* text) {
  std::uint32_t h = 0;
  if (!text) return h;
  for (; *text; ++text) h = ElfByte(h, Lower(*text));
  return h;
}
