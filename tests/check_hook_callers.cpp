// The static check that keeps every hook, clock and callback connected: a
// function that installs one (its name starts with Set, Install, Connect,
// Add or Register and ends with Hook, Hooks, Callback, Callbacks, Clock,
// Clocks, Query or Sink) must be called by the game outside the
// tests, unless the comment above its declaration marks it as a test seam
// ("Test seam" or "Test hook:").  The engine's demo (src/shell/demo) is no
// caller: the program never reaches it.
//   check_hook_callers <source root>
// Prints every installer without a caller (header:line, the name) and fails.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct SourceFile {
  std::string path;  // relative to the root
  std::vector<std::string> lines;  // comments and string literals blanked
  std::vector<std::string> raw;    // as written
  bool header = false;
  bool caller = false;  // its calls count
};

struct Installer {
  std::string name;
  std::string owner;  // class, or empty for a free function
  std::string where;  // header:line
  bool seam = false;
};

bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& s, const char* suffix) {
  const std::size_t n = std::char_traits<char>::length(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool InstallerName(const std::string& name) {
  static const char* const kPrefixes[] = {"Set", "Install", "Connect", "Add", "Register"};
  static const char* const kSuffixes[] = {"Hook", "Hooks", "Callback", "Callbacks", "Clock", "Clocks", "Query", "Sink"};
  bool prefix = false;
  for (const char* p : kPrefixes)
    if (StartsWith(name, p) && name.size() > std::char_traits<char>::length(p)) prefix = true;
  if (!prefix) return false;
  for (const char* s : kSuffixes)
    if (EndsWith(name, s)) return true;
  return false;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The file's lines with comments, string and character literals blanked
// (so that braces and names in them count for nothing).
std::vector<std::string> Blanked(const std::vector<std::string>& raw) {
  std::vector<std::string> out;
  bool block = false;
  for (const std::string& line : raw) {
    std::string s = line;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (block) {
        if (s[i] == '*' && i + 1 < s.size() && s[i + 1] == '/') {
          s[i] = s[i + 1] = ' ';
          ++i;
          block = false;
        } else {
          s[i] = ' ';
        }
        continue;
      }
      if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/') {
        for (std::size_t k = i; k < s.size(); ++k) s[k] = ' ';
        break;
      }
      if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        s[i] = s[i + 1] = ' ';
        ++i;
        block = true;
        continue;
      }
      if (s[i] == '"' || s[i] == '\'') {
        const char quote = s[i];
        std::size_t k = i + 1;
        while (k < s.size() && s[k] != quote) {
          if (s[k] == '\\') s[k++] = ' ';
          if (k < s.size()) s[k++] = ' ';
        }
        i = k;
      }
    }
    out.push_back(s);
  }
  return out;
}

bool Read(const fs::path& file, const std::string& relative, bool caller, SourceFile* out) {
  std::ifstream in(file);
  if (!in) return false;
  out->path = relative;
  std::string line;
  while (std::getline(in, line)) out->raw.push_back(line);
  out->lines = Blanked(out->raw);
  out->header = file.extension() == ".h";
  out->caller = caller;
  return true;
}

const std::set<std::string>& Keywords() {
  static const std::set<std::string> k = {"return", "else", "case", "do", "throw", "new", "delete", "co_return",
                                          "co_yield", "sizeof", "decltype", "not", "and", "or", "goto"};
  return k;
}

// The identifier that ends just before `end` (after blanks), or empty.
std::string IdentBefore(const std::string& s, std::size_t end, std::size_t* start) {
  std::size_t i = end;
  while (i > 0 && s[i - 1] == ' ') --i;
  std::size_t j = i;
  while (j > 0 && IdentChar(s[j - 1])) --j;
  *start = j;
  return s.substr(j, i - j);
}

// How a use of a name at `at` in the (blanked) line reads: 'd' a
// declaration or definition, 'c' a call; `qualifier` gets the class before
// "::" and `receiver` the object before "." or "->" of a call.
char UseKind(const std::string& s, std::size_t at, std::string* qualifier, std::string* receiver) {
  qualifier->clear();
  receiver->clear();
  std::size_t i = at;
  // Class::Name
  if (i >= 2 && s[i - 1] == ':' && s[i - 2] == ':') {
    std::size_t start = 0;
    *qualifier = IdentBefore(s, i - 2, &start);
    i = start;
  }
  std::size_t k = i;
  while (k > 0 && s[k - 1] == ' ') --k;
  if (k == 0) return qualifier->empty() ? 'c' : 'c';
  const char before = s[k - 1];
  if (before == '.' || (before == '>' && k >= 2 && s[k - 2] == '-')) {
    std::size_t end = before == '.' ? k - 1 : k - 2;
    while (end > 0 && s[end - 1] == ' ') --end;
    // a.b->Name: the last object named before the member.
    if (end > 0 && (s[end - 1] == ')' || s[end - 1] == ']')) return 'c';
    std::size_t start = 0;
    *receiver = IdentBefore(s, end, &start);
    return 'c';
  }
  if (before == '*' || before == '&' || before == '>' || IdentChar(before)) {
    if (IdentChar(before)) {
      std::size_t start = 0;
      const std::string word = IdentBefore(s, k, &start);
      if (Keywords().count(word)) return 'c';
    }
    return 'd';
  }
  return 'c';
}

// Each installer declared in the headers: its class (from the class or
// struct whose braces hold it) and whether it is marked as a test seam.
void FindInstallers(const SourceFile& f, std::vector<Installer>* out) {
  struct Open {
    std::string name;
    int depth;
  };
  std::vector<Open> classes;
  int depth = 0;
  for (std::size_t n = 0; n < f.lines.size(); ++n) {
    const std::string& s = f.lines[n];
    // A class or struct opened on this line (not a forward declaration).
    std::string head;
    {
      std::istringstream words(s);
      std::string w, previous;
      while (words >> w) {
        if ((previous == "class" || previous == "struct") && !w.empty() && IdentChar(w[0])) {
          std::string name;
          for (char c : w)
            if (IdentChar(c)) name += c;
            else break;
          if (s.find(';') == std::string::npos || s.find('{') != std::string::npos) head = name;
          break;
        }
        if (w == "enum") break;
        previous = w;
      }
    }
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (!IdentChar(s[i]) || (i > 0 && IdentChar(s[i - 1]))) continue;
      std::size_t j = i;
      while (j < s.size() && IdentChar(s[j])) ++j;
      const std::string name = s.substr(i, j - i);
      std::size_t p = j;
      while (p < s.size() && s[p] == ' ') ++p;
      if (p < s.size() && s[p] == '(' && InstallerName(name)) {
        std::string qualifier, receiver;
        // (An override is called through its base class.)
        if (UseKind(s, i, &qualifier, &receiver) == 'd' && s.find("using ") == std::string::npos &&
            s.find("typedef") == std::string::npos && s.find(" override") == std::string::npos) {
          Installer found;
          found.name = name;
          found.owner = !qualifier.empty() ? qualifier : (classes.empty() ? std::string() : classes.back().name);
          found.where = f.path + ":" + std::to_string(n + 1);
          // The comment block just above (and the line itself).
          // (The type of the hook may be declared between them.)
          std::string comment = f.raw[n];
          for (std::size_t back = n; back > 0; --back) {
            std::string above = f.raw[back - 1];
            const std::size_t first = above.find_first_not_of(" \t");
            if (first == std::string::npos) break;
            const bool typeLine = above.compare(first, 6, "using ") == 0 || above.compare(first, 8, "typedef ") == 0;
            if (above.compare(first, 2, "//") != 0 && !typeLine) break;
            comment += "\n" + above;
          }
          found.seam = Lower(comment).find("test seam") != std::string::npos ||
                       comment.find("Test hook:") != std::string::npos;
          out->push_back(found);
        }
      }
      i = j - 1;
    }
    for (char c : s) {
      if (c == '{') {
        if (!head.empty()) {
          classes.push_back({head, depth});
          head.clear();
        }
        ++depth;
      } else if (c == '}') {
        --depth;
        while (!classes.empty() && classes.back().depth >= depth) classes.pop_back();
      }
    }
  }
}

// The class a variable is declared with in the text: the type word before
// the name (past "*", "&" and "const"), when it is one of `owners`.
std::string DeclaredOwner(const std::vector<std::string>& lines, const std::string& variable,
                          const std::set<std::string>& owners) {
  for (const std::string& s : lines) {
    std::size_t at = 0;
    while ((at = s.find(variable, at)) != std::string::npos) {
      const std::size_t end = at + variable.size();
      const bool whole = (at == 0 || !IdentChar(s[at - 1])) && (end >= s.size() || !IdentChar(s[end]));
      if (whole) {
        std::size_t k = at;
        for (;;) {
          while (k > 0 && (s[k - 1] == ' ' || s[k - 1] == '*' || s[k - 1] == '&')) --k;
          std::size_t start = 0;
          const std::string word = IdentBefore(s, k, &start);
          if (word == "const") {
            k = start;
            continue;
          }
          if (owners.count(word)) return word;
          break;
        }
      }
      at = end;
    }
  }
  return std::string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: check_hook_callers <source root>\n");
    return 2;
  }
  const fs::path root = argv[1];
  std::vector<SourceFile> files;
  for (const char* top : {"src", "missions", "tools"}) {
    const fs::path folder = root / top;
    if (!fs::is_directory(folder)) {
      std::fprintf(stderr, "check_hook_callers: no folder %s\n", folder.string().c_str());
      return 2;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      const std::string relative = fs::relative(entry.path(), root).generic_string();
      const bool demo = StartsWith(relative, "src/shell/demo/");
      SourceFile f;
      if (!Read(entry.path(), relative, !demo, &f)) {
        std::fprintf(stderr, "check_hook_callers: cannot read %s\n", relative.c_str());
        return 2;
      }
      files.push_back(std::move(f));
    }
  }

  std::vector<Installer> installers;
  std::vector<std::string> headerLines;
  for (const SourceFile& f : files) {
    if (!f.header || StartsWith(f.path, "tools/")) continue;
    FindInstallers(f, &installers);
    headerLines.insert(headerLines.end(), f.lines.begin(), f.lines.end());
  }
  if (installers.empty()) {
    std::fprintf(stderr, "check_hook_callers: no installer found under %s\n", root.string().c_str());
    return 2;
  }
  std::map<std::string, std::set<std::string>> ownersOf;
  for (const Installer& i : installers) ownersOf[i.name].insert(i.owner);

  // (owner, name) pairs called somewhere outside the tests.
  std::set<std::pair<std::string, std::string>> called;
  for (const SourceFile& f : files) {
    if (!f.caller) continue;
    for (const std::string& s : f.lines) {
      for (std::size_t i = 0; i < s.size(); ++i) {
        if (!IdentChar(s[i]) || (i > 0 && IdentChar(s[i - 1]))) continue;
        std::size_t j = i;
        while (j < s.size() && IdentChar(s[j])) ++j;
        const std::string name = s.substr(i, j - i);
        const std::size_t at = i;
        std::size_t p = j;
        while (p < s.size() && s[p] == ' ') ++p;
        i = j - 1;
        const auto owners = ownersOf.find(name);
        if (owners == ownersOf.end()) continue;
        // A call: the name followed by its arguments, not declared here.
        if (p >= s.size() || s[p] != '(') continue;
        std::string qualifier, receiver;
        if (UseKind(s, at, &qualifier, &receiver) == 'd') continue;
        std::set<std::string> credited;
        if (owners->second.size() == 1) {
          credited = owners->second;
        } else if (!qualifier.empty() && owners->second.count(qualifier)) {
          credited.insert(qualifier);
        } else if (!receiver.empty()) {
          std::string owner = DeclaredOwner(f.lines, receiver, owners->second);
          if (owner.empty()) owner = DeclaredOwner(headerLines, receiver, owners->second);
          if (!owner.empty()) credited.insert(owner);
          else credited = owners->second;  // not told apart: every owner counts as called
        } else {
          // A plain call: a member of the class the file defines, else the free function.
          for (const std::string& owner : owners->second)
            for (const std::string& line : f.lines)
              if (!owner.empty() && line.find(owner + "::") != std::string::npos) {
                credited.insert(owner);
                break;
              }
          if (credited.empty()) credited = owners->second;
        }
        for (const std::string& owner : credited) called.insert({owner, name});
      }
    }
  }

  std::vector<std::string> uncalled;
  for (const Installer& i : installers) {
    if (i.seam || called.count({i.owner, i.name})) continue;
    uncalled.push_back("  " + i.where + ": " + (i.owner.empty() ? "" : i.owner + "::") + i.name);
  }
  std::sort(uncalled.begin(), uncalled.end());
  uncalled.erase(std::unique(uncalled.begin(), uncalled.end()), uncalled.end());
  if (!uncalled.empty()) {
    std::printf("Installers of a hook, clock or callback that nothing outside the tests calls (connect them at "
                "start-up or level start, or mark the declaration \"Test seam\"):\n");
    for (const std::string& line : uncalled) std::printf("%s\n", line.c_str());
    return 1;
  }
  std::printf("%zu installers of hooks, clocks and callbacks: each called outside the tests or a test seam\n",
              installers.size());
  return 0;
}
