#include "foundation/system/not_built_yet.h"

#include <string>
#include <unordered_set>

#include "foundation/system/debug_output.h"

namespace {

// The texts reported, by content: a caller may build its text in a buffer
// it reuses, so the same address can carry a different step's name.
std::unordered_set<std::string>& Reported() {
  static std::unordered_set<std::string> names;
  return names;
}

}  // namespace

void NotBuiltYet(const char* what) {
  if (what == nullptr) return;
  if (Reported().insert(what).second) DebugTrace("%s: not built yet\n", what);
}

int NotBuiltYetNames() { return static_cast<int>(Reported().size()); }

bool WasReportedNotBuiltYet(const char* what) { return what != nullptr && Reported().count(what) != 0; }

void ClearNotBuiltYet() { Reported().clear(); }
