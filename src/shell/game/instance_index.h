// The level's instances by name hash, for the saved-game reader: a restore
// looks up every object's ground instances and every saved instance state
// by name, and a walk of the environment's instance list for each would
// grow with the square of the level's size.  While an index is in use the
// lookups answer from it (the first instance of the list with the hash, as
// the list walk answers); a hash it does not hold is looked for in the list,
// so instances made after the index still count.  Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CEnvInstance;

class InstanceIndex {
 public:
  // Built over the current environment's instance list (empty without one);
  // in use until it is destroyed.
  InstanceIndex();
  ~InstanceIndex();
  InstanceIndex(const InstanceIndex&) = delete;
  InstanceIndex& operator=(const InstanceIndex&) = delete;

 private:
  friend CEnvInstance* FindSavedInstance(std::uint32_t hash);
  // (hash, place in the list, instance) sorted by hash and place: one
  // block, searched by halves.
  struct Entry {
    std::uint32_t hash;
    std::uint32_t order;
    CEnvInstance* instance;
  };
  std::vector<Entry> byHash_;
  const InstanceIndex* previous_;
};

// The instance of a name hash: from the index in use, else from
// the environment's list; null without an environment or when none has it.
CEnvInstance* FindSavedInstance(std::uint32_t hash);
