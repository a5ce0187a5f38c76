#include "shell/game/instance_index.h"

#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"

namespace {

const InstanceIndex* g_index = nullptr;

}  // namespace

InstanceIndex::InstanceIndex() : previous_(g_index) {
  if (g_Environment != nullptr)
    for (CEnvInstance* i = g_Environment->InstanceList; i != nullptr; i = i->EnvLink) byHash_.emplace(i->NameHash, i);
  g_index = this;
}

InstanceIndex::~InstanceIndex() { g_index = previous_; }

CEnvInstance* FindSavedInstance(std::uint32_t hash) {
  if (g_Environment == nullptr) return nullptr;
  if (g_index != nullptr) {
    const auto found = g_index->byHash_.find(hash);
    if (found != g_index->byHash_.end()) return found->second;
  }
  return g_Environment->FindInstanceById(hash);
}
