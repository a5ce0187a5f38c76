/*
 * Puts one value into a text from a data file. The text reaches snprintf only when
 * FormatTakesOneValue accepts it; otherwise it is copied unformatted, cut to capacity, so it
 * cannot make snprintf read arguments that were not passed.
 */
#include "foundation/text/text_format.h"

#include <cstdio>
#include <cstring>

namespace {

bool IsFormatDigit(char c) { return c >= '0' && c <= '9'; }

void CopyText(char* out, std::size_t capacity, const char* text) {
  if (capacity == 0) return;
  std::size_t n = std::strlen(text);
  if (n >= capacity) n = capacity - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

bool FormatTakesOneValue(const char* format, char conversion) {
  if (format == nullptr) return false;
  int values = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
    while (IsFormatDigit(*p)) ++p;
    if (*p == '.') {
      ++p;
      while (IsFormatDigit(*p)) ++p;
    }
    // "%-5d%%" passes for 'd'; "%ld" stops here at 'l', and a lone '%' at the end stops at the
    // terminator.
    if (*p != conversion) return false;
    ++values;
  }
  // No conversion at all is accepted too: snprintf ignores the spare argument.
  return values <= 1;
}

void FormatLocaleText(char* out, std::size_t capacity, const char* format, int value) {
  if (capacity == 0) return;
  if (format == nullptr) {
    out[0] = '\0';
  } else if (FormatTakesOneValue(format, 'd')) {
    std::snprintf(out, capacity, format, value);
  } else {
    CopyText(out, capacity, format);
  }
}

void FormatLocaleText(char* out, std::size_t capacity, const char* format, const char* value) {
  if (capacity == 0) return;
  if (format == nullptr) {
    out[0] = '\0';
  } else if (FormatTakesOneValue(format, 's')) {
    std::snprintf(out, capacity, format, value != nullptr ? value : "");
  } else {
    CopyText(out, capacity, format);
  }
}
