/*
 * Reads NUL-terminated text piece by piece for section readers. Tokens, words, lines and numbers
 * share one cursor, and each read reports whether it found its value, so callers can chain reads
 * and stop at the first failure. The text is not copied and must outlive the cursor.
 */
#include "world/environment/env_text_cursor.h"

#include <cmath>

#include "foundation/text/keyword_readers.h"
#include "foundation/text/scanner.h"
#include "foundation/text/text_chars.h"

namespace {

const char kEmpty[] = "";


const char* SkipBlanks(const char* p) {
  while (IsTextBlank(*p)) ++p;
  return p;
}

}  // namespace

EnvTextCursor::EnvTextCursor(const char* text) : start_(text ? text : kEmpty), cursor_(start_) {}

bool EnvTextCursor::AtEnd() const { return *SkipBlanks(cursor_) == 0; }

int EnvTextCursor::Line() const {
  int line = 1;
  // Recounts from the start on each call, so the cost grows with the offset.
  for (const char* p = start_; p < cursor_; ++p) line += *p == '\n';
  return line;
}

bool EnvTextCursor::Token(char* out, std::size_t size) {
  if (!out || size == 0) return false;
  const char* p = SkipBlanks(cursor_);
  std::size_t n = 0;
  // Walks the whole run even when out is full: with size 4, "abcdef" leaves "abc" and the cursor
  // after the f.
  for (; *p && !IsTextBlank(*p); ++p)
    if (n + 1 < size) out[n++] = *p;
  out[n] = 0;
  bool found = p != SkipBlanks(cursor_);
  cursor_ = p;
  return found;
}

bool EnvTextCursor::Word(char* out, std::size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  if (AtEnd()) {
    cursor_ = SkipBlanks(cursor_);
    return false;
  }
  return TextReadKeywordStringN(&cursor_, nullptr, out, size) != 0;
}

bool EnvTextCursor::RestOfLine(char* out, std::size_t size, bool* cut) {
  if (cut) *cut = false;
  if (!out || size == 0) return false;
  out[0] = 0;
  // Blanks are not skipped first, so an empty line still answers true with an empty out.
  if (*cursor_ == 0) return false;
  const char* p = cursor_;
  std::size_t n = 0;
  for (; *p && *p != '\n'; ++p) {
    if (n + 1 < size)
      out[n++] = *p;
    else if (cut)
      *cut = true;
  }
  if (n > 0 && out[n - 1] == '\r') --n;
  out[n] = 0;
  cursor_ = *p == '\n' ? p + 1 : p;
  return true;
}

bool EnvTextCursor::Int(int* value) {
  int scratch = 0;
  const char* before = SkipBlanks(cursor_);
  sscanf1(&cursor_, "%d", value ? value : &scratch);
  // Success is judged by cursor movement; a null value still consumes the number, through scratch.
  return cursor_ != before;
}

bool EnvTextCursor::Real(float* value) {
  float read = 0.0f;
  const char* before = SkipBlanks(cursor_);
  sscanf1(&cursor_, "%f", &read);
  // Infinities and "not a number" (spelt out, or a number past the float's
  // range) would poison every sum they reach: a damaged file, like no number.
  if (cursor_ == before || !std::isfinite(read)) {
    // Blanks before the rejected number stay skipped.
    cursor_ = before;
    if (value) *value = 0.0f;
    return false;
  }
  if (value) *value = read;
  return true;
}

bool EnvTextCursor::Reals(float* values, int n) {
  // Values before the failing one stay stored and consumed.
  for (int i = 0; i < n; ++i)
    if (!Real(values ? &values[i] : nullptr)) return false;
  return true;
}
