/*
 * Turns the text of the alias table into a list of AnimAlias entries and derives the base name of
 * an entry's file. The reader cuts the text into lines, has each cut into words, then checks the
 * words against the program's slot table and against what earlier lines gave. The first bad line
 * ends the reading with a message; the entries of the lines before it stay in the output list.
 */
#include "make_anims/anim_aliases.h"

#include <map>
#include <utility>
#include <set>

#include "units/base/anim_slot_ids.h"

namespace {

// The words of a line up to its comment; a word in double quotes may hold
// blanks.  False for a quote that is not closed.
bool AliasWords(const std::string& line, std::vector<std::string>* words) {
  words->clear();
  std::size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    if (c == '#') break;
    if (c == ' ' || c == '\t' || c == '\r') {
      ++at;
      continue;
    }
    if (c == '"') {
      const std::size_t close = line.find('"', at + 1);
      if (close == std::string::npos) return false;
      words->push_back(line.substr(at + 1, close - at - 1));
      at = close + 1;
      continue;
    }
    // The first character is none of these, so the word is never empty and the loop moves on. A
    // quote also ends a plain word: a"b c" gives the words a and b c.
    const std::size_t end = line.find_first_of(" \t\r#\"", at);
    words->push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? line.size() : end;
  }
  return true;
}

// Five characters at least, so that a name is left once the extension is cut; a bare ".prs" is
// refused.
bool EndsWithPrs(const std::string& file) { return file.size() >= 5 && file.compare(file.size() - 4, 4, ".prs") == 0; }

}  // namespace

std::string AnimAliasBase(const AnimAlias& alias) {
  return EndsWithPrs(alias.File) ? alias.File.substr(0, alias.File.size() - 4) : alias.File;
}

bool ReadAnimAliases(const std::string& text, std::vector<AnimAlias>* out, std::string* error) {
  out->clear();
  std::set<std::string> slots;
  // Each file's clip, and whether it was given without a slot.
  std::map<std::string, std::pair<std::string, bool>> fileSeen;
  int number = 0;
  std::size_t at = 0;
  // Setting at to one past the size ends the loop after the last line, with or without a final
  // newline.
  while (at <= text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() + 1 : end + 1;
    ++number;
    auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    std::vector<std::string> w;
    if (!AliasWords(line, &w)) return fail("a quote is not closed");
    if (w.empty()) continue;
    if (w.size() != 3) return fail("<slot name> <file> <clip>");
    const bool slotless = w[0] == "-";
    if (!slotless && FindAnimSlot(w[0].c_str()) < 0) return fail("no animation slot is called " + w[0]);
    const std::string& file = w[1];
    const bool noExtension = !file.empty() && file.find('.') == std::string::npos;
    if (!EndsWithPrs(file) && !noExtension) return fail(file + " is not a .prs file (nor a name without an extension)");
    if (!slotless && !slots.insert(w[0]).second) return fail("slot " + w[0] + " given twice");
    const auto known = fileSeen.find(file);
    if (known != fileSeen.end()) {
      if (slotless || known->second.second) return fail("file " + file + " given twice");
      if (known->second.first != w[2]) return fail("file " + file + " given twice with another clip");
    }
    // For a file seen before this changes nothing: the first entry already holds the same clip.
    fileSeen.emplace(file, std::make_pair(w[2], slotless));
    out->push_back({w[0], file, w[2], number});
  }
  return true;
}
