// The script object list as the world's objects reach it, without the
// plug-in interface's types (their names meet the units' own): an object
// taken out of play or brought back records its state in its entry.
// Main thread only.
#pragma once

class CHLO;

// Records the object's active state in its entry (nothing when unlisted).
void ScriptListRecordActive(const CHLO* object, bool active);
