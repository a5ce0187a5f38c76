// The game's copy of the script object list a plug-in sets (slot 18):
// groups of entries {template value, active word}.  The object-activation
// slots record each listed object's active state in it, the list queries
// (slots 205-213) and the spawn chooser read it.  An object's template
// value is its level id.  Set per level; freed at level shut-down and when
// a new list replaces it.  Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "mission_abi.h"

class CHLO;

class CScriptObjectList {
 public:
  // Copies the plug-in's record (header words, groups and entries), freeing
  // the previous copy first.  A null record, a negative count or a group
  // with entries but no pointer empties the list (nothing is kept).
  // Answers the copy's address, or null when empty.
  ScriptObjectList* Set(const ScriptObjectList* record);
  void Clear();
  bool IsSet() const { return set_; }
  ScriptObjectList* Record() { return set_ ? &record_ : nullptr; }

  int GroupCount() const { return set_ ? static_cast<int>(groups_.size()) : 0; }
  // The entries of a group (null for a group the list lacks) and their count.
  ScriptObjectListEntry* Entries(int group, int* count);
  // The first entry holding the template value, with its group; null when none.
  ScriptObjectListEntry* Find(std::int32_t templateId, int* group = nullptr);
  // The index of the entry over all groups in order, or -1.
  int IndexOf(std::int32_t templateId);
  // Records the object's active state in its entry (when listed).
  void RecordActive(const CHLO* object, bool active);
  // How many lists have been freed (tests).
  int FreedCopies() const { return freed_; }

 private:
  bool set_ = false;
  ScriptObjectList record_{};
  std::vector<ScriptObjectListGroup> groups_;
  std::vector<std::vector<ScriptObjectListEntry>> entries_;
  int freed_ = 0;
};

extern CScriptObjectList g_ScriptObjectList;

// An object's template value: its level id.
std::int32_t ScriptTemplateOf(const CHLO* object);
