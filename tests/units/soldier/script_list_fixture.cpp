// halberd: own compile unit
#include "units/soldier/script_list_fixture.h"

#include "shell/script/script_object_list.h"
#include "world/objects/chlo.h"

void SetScriptListOf(const std::vector<const CHLO*>& objects) {
  std::vector<ScriptObjectListEntry> entries;
  for (const CHLO* o : objects) entries.push_back({ScriptTemplateOf(o), 1});
  // The pointer is taken only after the last push_back, since a growing vector may move its
  // storage and leave it dangling.
  ScriptObjectListGroup group{entries.data(), static_cast<std::int32_t>(entries.size())};
  ScriptObjectList list{{0, 0}, &group, 1};
  g_ScriptObjectList.Set(&list);
}

int ScriptListActiveOf(const CHLO* object) {
  // The lookup goes by template, so objects that share one get the same answer.
  const ScriptObjectListEntry* e = g_ScriptObjectList.Find(ScriptTemplateOf(object));
  return e != nullptr ? e->active : -1;
}

void ClearScriptList() { g_ScriptObjectList.Clear(); }
