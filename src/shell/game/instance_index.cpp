/*
 * Sorts the environment's instances by name hash while an InstanceIndex lives and answers lookups
 * by binary search, falling back to the environment's own search.
 */
#include "shell/game/instance_index.h"

#include <algorithm>

#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"

namespace {

const InstanceIndex* g_index = nullptr;

}  // namespace

// Keeps the index that was in use before, so nested indexes must be destroyed in reverse order of
// making; otherwise g_index would point at a destroyed one.
InstanceIndex::InstanceIndex() : previous_(g_index) {
  if (g_Environment != nullptr) {
    std::size_t count = 0;
    for (CEnvInstance* i = g_Environment->InstanceList; i != nullptr; i = i->EnvLink) ++count;
    byHash_.reserve(count);
    std::uint32_t order = 0;
    for (CEnvInstance* i = g_Environment->InstanceList; i != nullptr; i = i->EnvLink)
      byHash_.push_back(Entry{i->NameHash, order++, i});
    // Equal hashes stay in list order by their places: a plain sort, with
    // no scratch block of its own.
    std::sort(byHash_.begin(), byHash_.end(), [](const Entry& a, const Entry& b) {
      return a.hash != b.hash ? a.hash < b.hash : a.order < b.order;
    });
  }
  g_index = this;
}

InstanceIndex::~InstanceIndex() { g_index = previous_; }

CEnvInstance* FindSavedInstance(std::uint32_t hash) {
  if (g_Environment == nullptr) return nullptr;
  if (g_index != nullptr) {
    const auto& entries = g_index->byHash_;
    // With list hashes 7, 3, 7 the (hash, order) pairs sort to (3,1), (7,0), (7,2), and a search
    // for 7 stops at (7,0), the earliest in the list.
    const auto found = std::lower_bound(entries.begin(), entries.end(), hash,
                                        [](const InstanceIndex::Entry& entry, std::uint32_t h) { return entry.hash < h; });
    if (found != entries.end() && found->hash == hash) return found->instance;
  }
  return g_Environment->FindInstanceById(hash);
}
