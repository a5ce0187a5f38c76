// Reading and writing binding files.
#include <cstdio>
#include <cstring>

#include "control/bindings/control_mapper.h"
#include "control/bindings/input_action.h"
#include "platform/win32/win_move_file.h"
#include "platform/win32/win_stdio.h"

namespace {

// Applies one line (without CR and LF); answers whether it set a binding.
bool ApplyLine(CControlMapper& mapper, const char* line, std::size_t length, int player) {
  // The line has no terminating zero, so both searches are bounded by the length that remains.
  const char* comma = static_cast<const char*>(std::memchr(line, ',', length));
  if (!comma) return false;
  const std::size_t afterComma = static_cast<std::size_t>(comma - line) + 1;
  const char* equals = static_cast<const char*>(std::memchr(comma + 1, '=', length - afterComma));
  if (!equals) return false;
  const int action = ActionCodeFromName(line, static_cast<std::size_t>(comma - line));
  if (action < 0) return false;
  // The slot: a decimal number (blanks before it allowed), 0, 1 or 2.
  const char* p = comma + 1;
  while (p < equals && *p == ' ') ++p;
  // Nine digits at most keep the sum below within a 32-bit int; a missing number is refused as
  // well.
  if (p == equals || equals - p > 9) return false;
  int slot = 0;
  for (; p < equals; ++p) {
    if (*p < '0' || *p > '9') return false;
    slot = slot * 10 + (*p - '0');
  }
  // Digits alone cannot make a negative number, so the upper bound is enough.
  if (slot >= kBindingSlots) return false;
  // The binding text, upper-cased.
  char text[kBindingLineLimit + 1];
  // The text is shorter than the line, which the reader holds to kBindingLineLimit, so it fits the
  // buffer. It gets no terminator; n carries its length.
  const std::size_t n = length - static_cast<std::size_t>(equals + 1 - line);
  for (std::size_t i = 0; i < n; ++i) {
    const char c = equals[1 + i];
    text[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const InputBindingCode code = ParseBinding(text, n);
  // A text that does not parse leaves the slot as it was, since SetBinding is not reached.
  if (code == kNoBinding) return false;
  return mapper.SetBinding(player, slot, action, code) >= 0;
}

}  // namespace

// Applies the lines one by one to the player's row without clearing it first, so slots the text
// does not name are not touched here. A bad line does not fail the load: the result is still true,
// and the report lists that line.
bool CControlMapper::LoadBindingsFromText(const char* bytes, std::size_t size, int player,
                                          BindingFileReport* report) {
  if (player < 0 || player >= players_ || (!bytes && size > 0)) return false;
  BindingFileReport local;
  BindingFileReport& r = report ? *report : local;
  r = BindingFileReport{};
  char line[kBindingLineLimit + 1];
  std::size_t length = 0;
  bool tooLong = false;
  std::size_t at = 0;
  for (;;) {
    const bool end = at == size;
    // The end of the text counts as a line feed, so a last line without one is still applied.
    const char c = end ? '\n' : bytes[at++];
    // Dropping CR here makes CR LF and plain LF files read alike.
    if (c == '\r') continue;
    if (c != '\n') {
      // Characters beyond the line buffer are not kept; the line is ignored.
      if (length < kBindingLineLimit) line[length++] = c;
      else tooLong = true;
      continue;
    }
    if (length == 0 && !tooLong) {
      // An empty line ends the reading (and so does the end of the file).
      r.stoppedAtEmptyLine = !end;
      // Looks past the empty line for anything but blanks, so that the report can tell of text
      // that was not read. It stops at the first such character.
      for (std::size_t rest = at; rest < size && !r.textAfterEmptyLine; ++rest)
        r.textAfterEmptyLine = bytes[rest] != '\r' && bytes[rest] != '\n' && bytes[rest] != ' ' && bytes[rest] != '\t';
      break;
    }
    ++r.linesRead;
    if (!tooLong && ApplyLine(*this, line, length, player)) {
      ++r.linesApplied;
    } else {
      r.ignoredLines.push_back(r.linesRead);
      // For a line that was too long, this keeps just the part that fitted the buffer.
      r.ignoredTexts.emplace_back(line, length);
    }
    length = 0;
    tooLong = false;
    if (end) break;
  }
  return true;
}

bool CControlMapper::LoadBindings(const char* fileName, int player, BindingFileReport* report) {
  if (!fileName || player < 0 || player >= players_) return false;
  std::FILE* f = WinFopen(fileName, "rb");
  if (!f) return false;
  std::string bytes;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
  // The read loop ends in the same way on an error as at the end of the file. The error flag has
  // to be fetched before the close, and on failure no line is applied, so half a file never
  // changes the bindings.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return false;
  return LoadBindingsFromText(bytes.data(), bytes.size(), player, report);
}

// Builds the text that LoadBindingsFromText reads back, one "name,slot=binding" line for each
// bound slot. Unbound slots are left out altogether, because an empty line would end the reading.
std::string CControlMapper::FormatRow(int player) const {
  std::string text;
  for (int action = 0; action < actions_; ++action) {
    const char* name = ActionNameFromCode(action);
    if (!name) continue;
    for (int slot = 0; slot < slots_; ++slot) {
      const InputBindingCode code = GetBinding(player, slot, action);
      if (code == kNoBinding) continue;
      std::string binding;
      if (!FormatBinding(binding, code)) continue;
      char head[64];
      std::snprintf(head, sizeof head, "%s,%d=", name, slot);
      text += head;
      text += binding;
      text += "\r\n";
    }
  }
  return text;
}

// Writes a temporary file beside the target and moves it over the target only once it is complete,
// so a failed write leaves the former bindings file in place.
bool CControlMapper::SaveBindings(const char* fileName, int player) const {
  if (!fileName || !*fileName || player < 0 || player >= players_) return false;
  const std::string text = FormatRow(player);
  const std::string temporary = std::string(fileName) + ".tmp";
  std::FILE* f = WinFopen(temporary.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Closing flushes buffered data, so a full disk may show only here. The close stands apart from
  // the write check so that the file is closed even after a short write, before it is moved or
  // removed.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed ||
      !MoveFileExA(temporary.c_str(), fileName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    WinRemove(temporary.c_str());
    return false;
  }
  return true;
}
