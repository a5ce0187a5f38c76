// The plug-in's one export, LevelSetup, and the callback table it answers.
#include "units_demo.h"

namespace {

uint32_t DemoStateSize() { return units_demo::kDemoStateBytes; }

const MissionCallbackTable kCallbacks = {
    units_demo::DemoSetup, units_demo::DemoUpdate, units_demo::DemoHandleEvent,
    units_demo::DemoSave,  units_demo::DemoLoad,   DemoStateSize,
};

}  // namespace

const MissionCallbackTable* LevelSetup(const ScriptFunctionTable* table) {
  if (table == nullptr) return nullptr;
  units_demo::g_Table = table;
  table->ScriptCheckVersion(SCRIPT_VERSION_MAJOR, SCRIPT_VERSION_MINOR, SCRIPT_VERSION_BUILD);
  units_demo::DemoSetup();
  return &kCallbacks;
}
