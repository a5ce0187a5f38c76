#include "shell/game/instance_index.h"

#include <algorithm>

#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"

namespace {

const InstanceIndex* g_index = nullptr;

}  // namespace

InstanceIndex::InstanceIndex() : previous_(g_index) {
  if (g_Environment != nullptr) {
    std::size_t count = 0;
    for (CEnvInstance* i = g_Environment->InstanceList; i != nullptr; i = i->EnvLink) ++count;
    byHash_.reserve(count);
    for (CEnvInstance* i = g_Environment->InstanceList; i != nullptr; i = i->EnvLink) byHash_.emplace_back(i->NameHash, i);
    std::stable_sort(byHash_.begin(), byHash_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  g_index = this;
}

InstanceIndex::~InstanceIndex() { g_index = previous_; }

CEnvInstance* FindSavedInstance(std::uint32_t hash) {
  if (g_Environment == nullptr) return nullptr;
  if (g_index != nullptr) {
    const auto& entries = g_index->byHash_;
    const auto found = std::lower_bound(entries.begin(), entries.end(), hash,
                                        [](const auto& entry, std::uint32_t h) { return entry.first < h; });
    if (found != entries.end() && found->first == hash) return found->second;
  }
  return g_Environment->FindInstanceById(hash);
}
