/*
 * Holds a deep copy of a script object list and answers lookups in it by template value. Set
 * builds three layers: the entry vectors own the data, the group table points into them, and the
 * record points at the group table. Pointers handed out therefore last only until the next Set or
 * Clear. RecordActive writes into the copy, not into the caller's record.
 */
#include "shell/script/script_object_list.h"

#include "shell/script/script_object_activity.h"
#include "world/objects/chlo.h"

CScriptObjectList g_ScriptObjectList;

// The most entries one group may hold: far above any level's object count,
// so a damaged count is refused rather than read far past the record.
static constexpr std::int32_t kMostEntries = 65536;
static constexpr std::int32_t kMostGroups = 4096;

ScriptObjectList* CScriptObjectList::Set(const ScriptObjectList* record) {
  Clear();
  if (record == nullptr || record->groupCount < 0 || record->groupCount > kMostGroups) return nullptr;
  if (record->groupCount > 0 && record->groups == nullptr) return nullptr;
  // Built aside, so a bad later group returns with the members still empty from Clear.
  std::vector<std::vector<ScriptObjectListEntry>> copies(static_cast<std::size_t>(record->groupCount));
  for (int g = 0; g < record->groupCount; ++g) {
    const ScriptObjectListGroup& group = record->groups[g];
    if (group.count < 0 || group.count > kMostEntries) return nullptr;
    if (group.count > 0 && group.entries == nullptr) return nullptr;
    copies[static_cast<std::size_t>(g)].assign(group.entries, group.entries + group.count);
  }
  entries_ = std::move(copies);
  groups_.resize(entries_.size());
  // Pointers are taken only now, when neither vector will grow again.
  for (std::size_t g = 0; g < entries_.size(); ++g) {
    groups_[g].entries = entries_[g].empty() ? nullptr : entries_[g].data();
    groups_[g].count = static_cast<std::int32_t>(entries_[g].size());
  }
  record_.header[0] = record->header[0];
  record_.header[1] = record->header[1];
  record_.groups = groups_.empty() ? nullptr : groups_.data();
  record_.groupCount = static_cast<std::int32_t>(groups_.size());
  set_ = true;
  return &record_;
}

void CScriptObjectList::Clear() {
  // Counts only a list that was set, so clearing twice adds one.
  if (set_) ++freed_;
  set_ = false;
  record_ = ScriptObjectList{};
  groups_.clear();
  groups_.shrink_to_fit();
  entries_.clear();
  entries_.shrink_to_fit();
}

ScriptObjectListEntry* CScriptObjectList::Entries(int group, int* count) {
  *count = 0;
  if (!set_ || group < 0 || group >= static_cast<int>(groups_.size())) return nullptr;
  *count = groups_[static_cast<std::size_t>(group)].count;
  return groups_[static_cast<std::size_t>(group)].entries;
}

ScriptObjectListEntry* CScriptObjectList::Find(std::int32_t templateId, int* group) {
  if (!set_) return nullptr;
  // With duplicates the first in group order wins; on a miss the caller's group is left unwritten.
  for (std::size_t g = 0; g < entries_.size(); ++g)
    for (ScriptObjectListEntry& e : entries_[g])
      if (e.templateId == templateId) {
        if (group != nullptr) *group = static_cast<int>(g);
        return &e;
      }
  return nullptr;
}

int CScriptObjectList::IndexOf(std::int32_t templateId) {
  if (!set_) return -1;
  // Runs on across groups: with groups of 3 and 2 entries, the second group's second entry answers
  // 4.
  int index = 0;
  for (const auto& group : entries_)
    for (const ScriptObjectListEntry& e : group) {
      if (e.templateId == templateId) return index;
      ++index;
    }
  return -1;
}

void CScriptObjectList::RecordActive(const CHLO* object, bool active) {
  // Needed because a null object's template value is 0, which could match an entry holding 0.
  if (object == nullptr) return;
  if (ScriptObjectListEntry* e = Find(ScriptTemplateOf(object))) e->active = active ? 1 : 0;
}

std::int32_t ScriptTemplateOf(const CHLO* object) { return object != nullptr ? object->Id : 0; }

void ScriptListRecordActive(const CHLO* object, bool active) { g_ScriptObjectList.RecordActive(object, active); }
