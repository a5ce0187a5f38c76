/*
 * Turns registry text into the in-memory store and back. ParseRegistryText cuts the text into
 * lines and hands those that are neither blank nor comments to ParseLine, which decodes the fields
 * and files the result through AddRegistryKey; SerializeRegistry walks the maps and encodes them
 * again. Escape and Unescape, TypeName and ParseType, and DataText and ParseData work as pairs: a
 * change to one side needs its match on the other, or saved values no longer read back. No state
 * is held outside the store passed in.
 */
#include "platform/win32/registry_store.h"

#include <cctype>
#include <cstdio>
#include <cstring>

std::string RegistryLowerCase(const std::string& s) {
  std::string out = s;
  // The cast matters: tolower is undefined for a negative char, which a byte above 0x7F can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

namespace {

constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
// An escaped byte takes at most four characters (\xHH), so the largest value still fits on a line,
// with 4096 characters left for the other fields.
constexpr std::size_t kMaxLine = 4 * kRegistryMaxValueSize + 4096;

bool KnownRoot(const std::string& root) { return root == "HKCR" || root == "HKCU" || root == "HKLM" || root == "HKU"; }

// Tabs and newlines separate fields and lines in the file, so they must not appear raw. Other
// bytes outside printable ASCII become \xHH: 0xE9 gives \xE9, and a terminating zero gives \x00.
std::string Escape(const std::uint8_t* data, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = data[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string Escape(const std::string& s) { return Escape(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reverses Escape. An unknown escape, a backslash at the end or an incomplete \x fails the whole
// field; *out may then hold part of the data.
bool Unescape(const std::string& in, std::vector<std::uint8_t>* out) {
  out->clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c != '\\') {
      out->push_back(static_cast<std::uint8_t>(c));
      continue;
    }
    if (++i >= in.size()) return false;
    switch (in[i]) {
      case '\\': out->push_back('\\'); break;
      case 't': out->push_back('\t'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 'x': {
        if (i + 2 >= in.size()) return false;
        int hi = HexDigit(in[i + 1]);
        int lo = HexDigit(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        i += 2;
        break;
      }
      default:
        return false;
    }
    if (out->size() > kRegistryMaxValueSize) return false;
  }
  // Plain characters skip the size check inside the loop through continue, so the total is checked
  // once more here.
  return out->size() <= kRegistryMaxValueSize;
}

bool UnescapeText(const std::string& in, std::string* out) {
  std::vector<std::uint8_t> bytes;
  if (!Unescape(in, &bytes)) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

bool ParseHexBytes(const std::string& in, std::vector<std::uint8_t>* out) {
  if (in.size() % 2 || in.size() / 2 > kRegistryMaxValueSize) return false;
  out->clear();
  for (std::size_t i = 0; i < in.size(); i += 2) {
    int hi = HexDigit(in[i]);
    int lo = HexDigit(in[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return true;
}

std::string TypeName(std::uint32_t type) {
  if (type == kRegSz) return "REG_SZ";
  if (type == kRegDword) return "REG_DWORD";
  if (type == kRegBinary) return "REG_BINARY";
  return std::to_string(type);
}

bool ParseType(const std::string& s, std::uint32_t* type) {
  if (s == "REG_SZ") *type = kRegSz;
  else if (s == "REG_DWORD") *type = kRegDword;
  else if (s == "REG_BINARY") *type = kRegBinary;
  else {
    // Ten digits are enough for 4294967295, the largest 32-bit number, and keep the 64-bit sum
    // from overflowing; 4294967296 is then refused by the range check.
    if (s.empty() || s.size() > 10) return false;
    std::uint64_t v = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFu) return false;
    *type = static_cast<std::uint32_t>(v);
  }
  return true;
}

// A four-byte REG_DWORD is stored low byte first but written as a number: bytes 10 27 00 00 become
// 0x00002710. One of another length falls through to hex pairs, so its bytes are not lost.
std::string DataText(const RegistryValue& v) {
  if (v.type == kRegSz) return Escape(v.data.data(), v.data.size());
  if (v.type == kRegDword && v.data.size() == 4) {
    std::uint32_t d = static_cast<std::uint32_t>(v.data[0]) | (static_cast<std::uint32_t>(v.data[1]) << 8) |
                      (static_cast<std::uint32_t>(v.data[2]) << 16) | (static_cast<std::uint32_t>(v.data[3]) << 24);
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", d);
    return buf;
  }
  std::string out;
  char buf[4];
  for (std::uint8_t b : v.data) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    out += buf;
  }
  return out;
}

bool ParseData(std::uint32_t type, const std::string& text, std::vector<std::uint8_t>* out) {
  if (type == kRegSz) return Unescape(text, out);
  // The "0x" form cannot be mistaken for five bytes of hex pairs, since x is no hex digit. Eight
  // digits always yield four bytes, high byte first, which are reversed to get the stored order
  // back.
  if (type == kRegDword && text.size() == 10 && text[0] == '0' && text[1] == 'x') {
    std::vector<std::uint8_t> be;
    if (!ParseHexBytes(text.substr(2), &be)) return false;
    out->assign({be[3], be[2], be[1], be[0]});
    return true;
  }
  return ParseHexBytes(text, out);
}

// Splits at raw tabs before unescaping, so a tab inside a name or value, written as \t, does not
// start a new field. A false answer leaves the store unchanged, because keys are added only after
// the checks have passed.
bool ParseLine(const std::string& line, RegistryStore* store) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
    if (fields.size() > 5) return false;
  }
  if (fields.size() != 5 || !KnownRoot(fields[0])) return false;
  std::string rawPath;
  if (!UnescapeText(fields[1], &rawPath)) return false;
  if (rawPath.find('\0') != std::string::npos) return false;
  std::string path = NormaliseRegistryPath(rawPath.c_str());
  // Only a path already in normal form is accepted: "a/b" would turn into "a\b", so its line is
  // refused rather than silently rewritten.
  if (path != rawPath) return false;
  // Tested before ParseType, which does not know the word "key" and would refuse the line.
  if (fields[3] == "key") {
    if (!fields[2].empty() || !fields[4].empty()) return false;
    AddRegistryKey(*store, fields[0], path);
    return true;
  }
  RegistryValue value;
  if (!UnescapeText(fields[2], &value.name)) return false;
  if (!ParseType(fields[3], &value.type)) return false;
  if (!ParseData(value.type, fields[4], &value.data)) return false;
  RegistryKeyEntry& key = AddRegistryKey(*store, fields[0], path);
  // A later line whose name differs only in case replaces the earlier value.
  key.values[RegistryLowerCase(value.name)] = std::move(value);
  return true;
}

}  // namespace

std::string RegistryKeyId(const std::string& root, const std::string& path) { return root + "\\" + RegistryLowerCase(path); }

// Collects characters into a part and joins it on at each separator; empty parts add nothing, so
// "/a//b\" becomes "a\b". Null gives an empty path.
std::string NormaliseRegistryPath(const char* path) {
  std::string out;
  std::string part;
  auto flush = [&] {
    if (part.empty()) return;
    if (!out.empty()) out += '\\';
    out += part;
    part.clear();
  };
  for (const char* p = path ? path : ""; *p; ++p) {
    if (*p == '\\' || *p == '/') {
      flush();
    } else {
      part += *p;
    }
  }
  flush();
  return out;
}

// Expects a normalised path. For "a\b\c" it visits "a", then "a\b", then the whole path. The
// reference stays valid while other keys are added, since std::map does not move its entries.
RegistryKeyEntry& AddRegistryKey(RegistryStore& store, const std::string& root, const std::string& path) {
  // Every key above this one exists too.
  std::size_t pos = 0;
  while ((pos = path.find('\\', pos)) != std::string::npos) {
    std::string parent = path.substr(0, pos);
    auto& entry = store.keys[RegistryKeyId(root, parent)];
    if (entry.root.empty()) {
      entry.root = root;
      entry.path = parent;
    }
    ++pos;
  }
  auto& entry = store.keys[RegistryKeyId(root, path)];
  // An empty root marks an entry that operator[] has just made. An existing one keeps its first
  // spelling, so adding "A\B" after "a\b" changes nothing.
  if (entry.root.empty()) {
    entry.root = root;
    entry.path = path;
  }
  return entry;
}

void ParseRegistryText(const char* text, std::size_t size, RegistryStore* store, int* badLines) {
  *store = RegistryStore{};
  int bad = 0;
  std::size_t pos = 0;
  while (text && pos < size) {
    // The search is bounded by size, so the text needs no terminating zero. A last line without a
    // newline is read too: its end is size, and pos then steps past it to stop the loop.
    const void* nl = std::memchr(text + pos, '\n', size - pos);
    std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text) : size;
    std::string line(text + pos, end - pos);
    pos = end + 1;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.size() > kMaxLine || !ParseLine(line, store)) {
      ++bad;
      // Kept so that SerializeRegistry can write the line back instead of losing it at the next
      // save. Comment lines are not kept.
      store->unreadLines.push_back(line);
    }
  }
  if (badLines) *badLines = bad;
}

std::string SerializeRegistry(const RegistryStore& store) {
  std::string out = "# halberd registry: root, key, value name, type, data (tab-separated)\n";
  for (const auto& [id, key] : store.keys) {
    // Only a key without values needs a line of its own; for the others, reading any value line
    // creates the key again.
    if (key.values.empty()) {
      out += key.root + "\t" + Escape(key.path) + "\t\tkey\t\n";
      continue;
    }
    for (const auto& [lowerName, value] : key.values) {
      out += key.root + "\t" + Escape(key.path) + "\t" + Escape(value.name) + "\t" + TypeName(value.type) + "\t" +
             DataText(value) + "\n";
    }
  }
  for (const std::string& line : store.unreadLines) out += line + "\n";
  return out;
}
