#include "control/control_services.h"

#include "foundation/system/not_built_yet.h"
#include "foundation/system/take_or_stand_in.h"

namespace {

void ShowScreenStandIn(int) { NotBuiltYet("control: showing a screen (menus)"); }

// Without the screens no switch runs and none holds the world.
bool ScreenChangePendingStandIn() { return false; }
bool WorldRunningStandIn() { return true; }
// Null without a report, as with the fonts and sprite sets below, so callers must be ready for no
// sound bank.
const CSoundBank* InterfaceSoundsStandIn() { return nullptr; }

// Serves both inventory directions, and its argument plays no part in the answer.
int InventoryStepStandIn(std::uint32_t) {
  NotBuiltYet("control: the inventory pop-up's steps (menus)");
  return 0;
}

// The setter and getter do not meet here: a value given to SetObjectiveDetailStandIn is dropped,
// and this still answers 0.
int ObjectiveDetailStandIn() {
  NotBuiltYet("control: the objective view (menus)");
  return 0;
}

void SetObjectiveDetailStandIn(int) { NotBuiltYet("control: the objective view (menus)"); }
void ObjectiveViewStandIn() { NotBuiltYet("control: the objective view (menus)"); }

bool MouseOverObjectiveStandIn() {
  NotBuiltYet("control: the objective view (menus)");
  return false;
}

void SelectSoldierStandIn(const CHLOGrunt*) { NotBuiltYet("control: the squad steps (menus)"); }

// Null whatever number is asked for, so callers must handle having no soldier.
CHLOGrunt* SoldierAtStandIn(int) {
  NotBuiltYet("control: the squad steps (menus)");
  return nullptr;
}

CHLOGrunt* StepSoldierStandIn(const CLocalPlayer*, bool, bool) {
  NotBuiltYet("control: the squad steps (menus)");
  return nullptr;
}

CHLOGrunt* LastLivingSoldierStandIn(const CLocalPlayer*) {
  NotBuiltYet("control: the squad steps (menus)");
  return nullptr;
}

CHLOGrunt* CycleSoldierStandIn(const CLocalPlayer*, bool) {
  NotBuiltYet("control: the squad steps (menus)");
  return nullptr;
}

void TeamChangeNoticeStandIn() { NotBuiltYet("control: the team change notice (menus)"); }

// Without the program no plug-in is bound, and nothing answers an event.
bool MissionBoundStandIn() { return false; }
std::int32_t MissionEventStandIn(std::uint32_t, std::int32_t*, int) { return 0; }
CFont* FontStandIn() { return nullptr; }
CSpriteRender* SpriteSetStandIn() { return nullptr; }

// The table in use before anything is installed.
constexpr ControlServices StandIns() {
  ControlServices s;
  s.ShowScreen = ShowScreenStandIn;
  s.ScreenChangePending = ScreenChangePendingStandIn;
  s.WorldRunning = WorldRunningStandIn;
  s.InterfaceSounds = InterfaceSoundsStandIn;
  s.InventoryUpPressed = InventoryStepStandIn;
  s.InventoryDownPressed = InventoryStepStandIn;
  s.ObjectiveDetail = ObjectiveDetailStandIn;
  s.SetObjectiveDetail = SetObjectiveDetailStandIn;
  // One function fills all three view entries, since they share a signature and do nothing but
  // report.
  s.ResetObjectiveTextPage = ObjectiveViewStandIn;
  s.ObjectiveViewUp = ObjectiveViewStandIn;
  s.ObjectiveViewDown = ObjectiveViewStandIn;
  s.MouseOverObjectiveSelection = MouseOverObjectiveStandIn;
  s.SelectSoldier = SelectSoldierStandIn;
  s.SoldierAt = SoldierAtStandIn;
  s.StepSoldier = StepSoldierStandIn;
  s.LastLivingSoldier = LastLivingSoldierStandIn;
  s.CycleSoldier = CycleSoldierStandIn;
  s.TeamChangeNotice = TeamChangeNoticeStandIn;
  s.MissionBound = MissionBoundStandIn;
  s.MissionEvent = MissionEventStandIn;
  s.MainFont = FontStandIn;
  s.LargeFont = FontStandIn;
  s.InterfaceSprites = SpriteSetStandIn;
  s.HudSprites = SpriteSetStandIn;
  return s;
}

ControlServices g_services;
// StandIns is a constant expression, so this table is filled before any run-time initialiser runs,
// and ControlCalls can be used that early.
ControlServices g_inUse = StandIns();

void Refresh() {
  const ControlServices& s = g_services;
  constexpr ControlServices standIn = StandIns();
  g_inUse = s;
  TakeOrStandIn(&g_inUse.ShowScreen, s.ShowScreen, standIn.ShowScreen);
  TakeOrStandIn(&g_inUse.ScreenChangePending, s.ScreenChangePending, standIn.ScreenChangePending);
  TakeOrStandIn(&g_inUse.WorldRunning, s.WorldRunning, standIn.WorldRunning);
  TakeOrStandIn(&g_inUse.InterfaceSounds, s.InterfaceSounds, standIn.InterfaceSounds);
  TakeOrStandIn(&g_inUse.InventoryUpPressed, s.InventoryUpPressed, standIn.InventoryUpPressed);
  TakeOrStandIn(&g_inUse.InventoryDownPressed, s.InventoryDownPressed, standIn.InventoryDownPressed);
  TakeOrStandIn(&g_inUse.ObjectiveDetail, s.ObjectiveDetail, standIn.ObjectiveDetail);
  TakeOrStandIn(&g_inUse.SetObjectiveDetail, s.SetObjectiveDetail, standIn.SetObjectiveDetail);
  TakeOrStandIn(&g_inUse.ResetObjectiveTextPage, s.ResetObjectiveTextPage, standIn.ResetObjectiveTextPage);
  TakeOrStandIn(&g_inUse.ObjectiveViewUp, s.ObjectiveViewUp, standIn.ObjectiveViewUp);
  TakeOrStandIn(&g_inUse.ObjectiveViewDown, s.ObjectiveViewDown, standIn.ObjectiveViewDown);
  TakeOrStandIn(&g_inUse.MouseOverObjectiveSelection, s.MouseOverObjectiveSelection,
                standIn.MouseOverObjectiveSelection);
  TakeOrStandIn(&g_inUse.SelectSoldier, s.SelectSoldier, standIn.SelectSoldier);
  TakeOrStandIn(&g_inUse.SoldierAt, s.SoldierAt, standIn.SoldierAt);
  TakeOrStandIn(&g_inUse.StepSoldier, s.StepSoldier, standIn.StepSoldier);
  TakeOrStandIn(&g_inUse.LastLivingSoldier, s.LastLivingSoldier, standIn.LastLivingSoldier);
  TakeOrStandIn(&g_inUse.CycleSoldier, s.CycleSoldier, standIn.CycleSoldier);
  TakeOrStandIn(&g_inUse.TeamChangeNotice, s.TeamChangeNotice, standIn.TeamChangeNotice);
  TakeOrStandIn(&g_inUse.MissionBound, s.MissionBound, standIn.MissionBound);
  TakeOrStandIn(&g_inUse.MissionEvent, s.MissionEvent, standIn.MissionEvent);
  TakeOrStandIn(&g_inUse.MainFont, s.MainFont, standIn.MainFont);
  TakeOrStandIn(&g_inUse.LargeFont, s.LargeFont, standIn.LargeFont);
  TakeOrStandIn(&g_inUse.InterfaceSprites, s.InterfaceSprites, standIn.InterfaceSprites);
  TakeOrStandIn(&g_inUse.HudSprites, s.HudSprites, standIn.HudSprites);
}

}  // namespace

void InstallControlServices(const ControlServices& services) {
  g_services = services;
  Refresh();
}

const ControlServices& GetControlServices() { return g_services; }

// The reference stays good across installs because g_inUse is overwritten in place. A function
// pointer copied out of it does not follow a later install.
const ControlServices& ControlCalls() { return g_inUse; }

// Names only the first gap in the order below: with SoldierAt and MainFont both empty it answers
// "SoldierAt", and "MainFont" comes up once that is filled. Null means every entry tested is set.
// The names are string literals, so the caller frees nothing.
const char* MissingControlService() {
  const ControlServices& s = g_services;
  if (s.CameraTarget == nullptr) return "CameraTarget";
  if (s.SoldierInputView == nullptr) return "SoldierInputView";
  if (s.ApplyPlayerInput == nullptr) return "ApplyPlayerInput";
  if (s.DoorUnlocked == nullptr) return "DoorUnlocked";
  if (s.HearNoise == nullptr) return "HearNoise";
  if (s.ShowScreen == nullptr) return "ShowScreen";
  if (s.ScreenChangePending == nullptr) return "ScreenChangePending";
  if (s.WorldRunning == nullptr) return "WorldRunning";
  if (s.InterfaceSounds == nullptr) return "InterfaceSounds";
  if (s.InventoryUpPressed == nullptr) return "InventoryUpPressed";
  if (s.InventoryDownPressed == nullptr) return "InventoryDownPressed";
  if (s.ObjectiveDetail == nullptr) return "ObjectiveDetail";
  if (s.SetObjectiveDetail == nullptr) return "SetObjectiveDetail";
  if (s.ResetObjectiveTextPage == nullptr) return "ResetObjectiveTextPage";
  if (s.ObjectiveViewUp == nullptr) return "ObjectiveViewUp";
  if (s.ObjectiveViewDown == nullptr) return "ObjectiveViewDown";
  if (s.MouseOverObjectiveSelection == nullptr) return "MouseOverObjectiveSelection";
  if (s.SelectSoldier == nullptr) return "SelectSoldier";
  if (s.SoldierAt == nullptr) return "SoldierAt";
  if (s.StepSoldier == nullptr) return "StepSoldier";
  if (s.LastLivingSoldier == nullptr) return "LastLivingSoldier";
  if (s.CycleSoldier == nullptr) return "CycleSoldier";
  if (s.TeamChangeNotice == nullptr) return "TeamChangeNotice";
  if (s.MissionBound == nullptr) return "MissionBound";
  if (s.MissionEvent == nullptr) return "MissionEvent";
  if (s.MainFont == nullptr) return "MainFont";
  if (s.LargeFont == nullptr) return "LargeFont";
  if (s.InterfaceSprites == nullptr) return "InterfaceSprites";
  if (s.HudSprites == nullptr) return "HudSprites";
  return nullptr;
}
