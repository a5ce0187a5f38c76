/*
 * Passes the ceremony's start, step and draw on to service routines looked up at each call. Each
 * is tested separately, so a missing start or draw routine is only reported, while a missing step
 * routine ends the screen.
 */
#include "menus/screens/award_ceremony.h"

#include "foundation/system/not_built_yet.h"
#include "menus/menus_services.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "foundation/system/command_switches.h"

void StartAwardCeremony() {
  const MenusServices& s = GetMenusServices();
  if (s.CeremonyStart == nullptr) {
    NotBuiltYet("award sequence");
    return;
  }
  s.CeremonyStart();
}

int UpdateAwardCeremony() {
  // The testing switch goes on to the review at once; so does a ceremony
  // nobody installed.
  const MenusServices& s = GetMenusServices();
  if (IsCommandSwitchSet('u') != 0 || s.CeremonyStep == nullptr) {
    SetScreen(SCREEN_MISSION_REVIEW);
    return 0;
  }
  if (s.CeremonyStep() != 0) SetScreen(SCREEN_MISSION_REVIEW);
  // The screen change goes through SetScreen alone, so the answer is 0 even then.
  return 0;
}

void DrawAwardCeremony() {
  const MenusServices& s = GetMenusServices();
  if (s.CeremonyDraw == nullptr) {
    NotBuiltYet("award sequence display");
    return;
  }
  s.CeremonyDraw();
}
