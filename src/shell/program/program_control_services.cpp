/*
 * Connects player control's service table to the mission plug-in and the shell's drawing objects.
 */
#include "shell/program/program_control_services.h"

#include "control/control_services.h"
#include "shell/level/mission_plugin.h"
#include "shell/program/game_objects.h"

void FillProgramControlServices(ControlServices* services) {
  ControlServices& s = *services;
  s.MissionBound = MissionPluginBound;
  s.MissionEvent = RaiseMissionEvent;
  // Each lambda reads its global when called, so an object created after this fill is still found.
  s.MainFont = [] { return g_MainFont; };
  s.LargeFont = [] { return g_LargeFont; };
  s.InterfaceSprites = [] { return g_InterfaceSprites; };
  s.HudSprites = [] { return g_HudSprites; };
}
