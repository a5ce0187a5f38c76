/*
 * Hands the screens' functions to player control by writing them into a ControlServices table, so
 * that control calls them through its members. Nothing is called while the table is filled.
 */
#include "menus/screens/menus_control_services.h"

#include "control/control_services.h"
#include "menus/drawing/screen_forwarding.h"
#include "menus/multiplayer/score_table.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/soldier_menu.h"

void FillMenusControlServices(ControlServices* services) {
  // The pointer is used without a check, so the caller must pass an existing table.
  ControlServices& s = *services;
  s.ShowScreen = SetScreen;
  s.ScreenChangePending = IsScreenChangePending;
  s.WorldRunning = IsWorldRunning;
  s.InterfaceSounds = InterfaceSoundBank;
  s.InventoryUpPressed = InventoryUpPressed;
  s.InventoryDownPressed = InventoryDownPressed;
  s.ObjectiveDetail = ObjectiveDetailActive;
  s.SetObjectiveDetail = SetObjectiveDetail;
  s.ResetObjectiveTextPage = ClearObjectiveTextPage;
  // The two lambdas give nothing back, whatever the queries they call may answer.
  s.ObjectiveViewUp = [] { ObjectiveViewQueryA(); };
  s.ObjectiveViewDown = [] { ObjectiveViewQueryB(); };
  s.MouseOverObjectiveSelection = IsMouseOverObjectiveSelection;
  s.SelectSoldier = SoldierMenuSelectSoldier;
  s.SoldierAt = SoldierMenuGetSoldierAt;
  s.StepSoldier = SoldierMenuStepSoldier;
  s.LastLivingSoldier = SoldierMenuFindLastLivingSoldier;
  s.CycleSoldier = SoldierMenuCycleSoldier;
  s.TeamChangeNotice = ShowTeamChangeNotice;
}
