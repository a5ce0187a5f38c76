#include "menus/screens/award_ceremony.h"

#include "foundation/system/not_built_yet.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "foundation/system/command_switches.h"

namespace {

AwardCeremonyHooks g_hooks;

}  // namespace

void SetAwardCeremonyHooks(const AwardCeremonyHooks& hooks) { g_hooks = hooks; }

void StartAwardCeremony() {
  if (g_hooks.Start == nullptr) {
    NotBuiltYet("award sequence");
    return;
  }
  g_hooks.Start();
}

int UpdateAwardCeremony() {
  // The testing switch goes on to the review at once; so does a ceremony
  // nobody installed.
  if (IsCommandSwitchSet('u') != 0 || g_hooks.Step == nullptr) {
    SetScreen(SCREEN_MISSION_REVIEW);
    return 0;
  }
  if (g_hooks.Step() != 0) SetScreen(SCREEN_MISSION_REVIEW);
  return 0;
}

void DrawAwardCeremony() {
  if (g_hooks.Draw == nullptr) {
    NotBuiltYet("award sequence display");
    return;
  }
  g_hooks.Draw();
}
