// The script's object list for the soldier tests, kept apart from the
// plug-in interface's types (their names meet the units' own).
#pragma once

#include <vector>

class CHLO;

// One group listing the objects, each recorded active.
void SetScriptListOf(const std::vector<const CHLO*>& objects);
// The active word of the object's entry; -1 when the list holds none.
int ScriptListActiveOf(const CHLO* object);
void ClearScriptList();
