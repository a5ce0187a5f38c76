// What player control asks of the game above it, in one table: what the
// player camera reads of the soldier or vehicle it follows, what a player's
// input message reads of a soldier and how the host applies a received one,
// the state update of a door just unlocked, and a soldier hearing a shot;
// the screens the players' keys bring up and what they ask of them (the
// world running under the current one, the squad steps of the in-game
// screen, the objective view, the inventory pop-up's up and down checks,
// the interface sound bank); the mission plug-in's events; the fonts and
// the interface sprite set the HUD and the pop-ups draw with.
// The game's start-up installs the whole table (InstallGameServices); a
// member left empty keeps control's own stand-in, which says "not built yet"
// where it is reached (control's own tests run without the game).  Main
// thread only.
#pragma once

#include <cstdint>

#include "render/geometry/vector3.h"

class CFont;
class CHLO;
class CHLOGrunt;
class CLocalPlayer;
class CSoundBank;
class CSpriteRender;
class PlayerInputMsg;
struct PlayerCameraTargetState;
struct SoldierInputView;

// Fills the state of a soldier or vehicle target for the given anchor joint;
// false for any other object.
using PlayerCameraTargetReader = bool (*)(CHLO* target, int anchorJoint, PlayerCameraTargetState* out);
// Fills the input message's view of a soldier.
using SoldierInputViewFn = void (*)(const CHLOGrunt* soldier, SoldierInputView* view);
// The host's side: a received input message steers the soldier of `slot`.
using ApplyPlayerInputFn = void (*)(int slot, const PlayerInputMsg& message);
// The door's state update, run after it is unlocked.
using DoorStateUpdate = void (*)(CHLO* door);
// The soldier's hear-noise operation.
using HearNoiseOperation = void (*)(CHLO* soldier, const CVector3& point);

// Brings up screen `id` (the current one is ScreenId).
using ShowScreenFn = void (*)(int id);
// Whether a switch between screens is still under way.
using ScreenChangePendingFn = bool (*)();
// Whether the world is simulated and drawn under the current screen.
using WorldRunningFn = bool (*)();
// The interface sound bank of the current screen set (null before one is made).
using InterfaceSoundsFn = const CSoundBank* (*)();
// The inventory pop-up's up and down checks for local player `player`: non-
// zero when the step fired this frame (a menu's input check).
using InventoryStepFn = int (*)(std::uint32_t player);
// The objective view's detail flag, and its text page back to the first.
using ObjectiveDetailFn = int (*)();
using SetObjectiveDetailFn = void (*)(int on);
using ObjectiveTextPageResetFn = void (*)();
// The objective view's up and down steps on the briefing and objective
// screens.
using ObjectiveViewStepFn = void (*)();
// Whether the mouse is over the objective screen's selection.
using MouseOverObjectiveFn = bool (*)();
// The squad steps of the in-game screen: the soldier becomes its selection;
// member n (1 the first of the squad order); the next (backwards: the
// previous) eligible soldier from the selection; the last living soldier no
// player controls; the next (previous) from the player's order selection.
// Null when there is none.
using SelectSoldierFn = void (*)(const CHLOGrunt* soldier);
using SoldierAtFn = CHLOGrunt* (*)(int n);
using StepSoldierFn = CHLOGrunt* (*)(const CLocalPlayer* player, bool backwards, bool allowDying);
using LastLivingSoldierFn = CHLOGrunt* (*)(const CLocalPlayer* player);
using CycleSoldierFn = CHLOGrunt* (*)(const CLocalPlayer* player, bool backwards);
// Back in play from the in-game multiplayer menu: the notice that a team or
// character change takes effect at the next spawn.
using TeamChangeNoticeFn = void (*)();
// Whether a mission plug-in is bound; a mission event raised (the block of
// `words` words, its answer word preset and copied back; 0 with nothing
// bound).
using MissionBoundFn = bool (*)();
using MissionEventFn = std::int32_t (*)(std::uint32_t code, std::int32_t* block, int words);
// The game's two fonts and its interface sprite set (null before they are made).
using FontFn = CFont* (*)();
using SpriteSetFn = CSpriteRender* (*)();

struct ControlServices {
  PlayerCameraTargetReader CameraTarget = nullptr;
  SoldierInputViewFn SoldierInputView = nullptr;
  ApplyPlayerInputFn ApplyPlayerInput = nullptr;
  DoorStateUpdate DoorUnlocked = nullptr;
  HearNoiseOperation HearNoise = nullptr;
  // The screens (filled by FillMenusControlServices).
  ShowScreenFn ShowScreen = nullptr;
  ScreenChangePendingFn ScreenChangePending = nullptr;
  WorldRunningFn WorldRunning = nullptr;
  InterfaceSoundsFn InterfaceSounds = nullptr;
  InventoryStepFn InventoryUpPressed = nullptr;
  InventoryStepFn InventoryDownPressed = nullptr;
  ObjectiveDetailFn ObjectiveDetail = nullptr;
  SetObjectiveDetailFn SetObjectiveDetail = nullptr;
  ObjectiveTextPageResetFn ResetObjectiveTextPage = nullptr;
  ObjectiveViewStepFn ObjectiveViewUp = nullptr;
  ObjectiveViewStepFn ObjectiveViewDown = nullptr;
  MouseOverObjectiveFn MouseOverObjectiveSelection = nullptr;
  SelectSoldierFn SelectSoldier = nullptr;
  SoldierAtFn SoldierAt = nullptr;
  StepSoldierFn StepSoldier = nullptr;
  LastLivingSoldierFn LastLivingSoldier = nullptr;
  CycleSoldierFn CycleSoldier = nullptr;
  TeamChangeNoticeFn TeamChangeNotice = nullptr;
  // The program (filled by FillProgramControlServices).
  MissionBoundFn MissionBound = nullptr;
  MissionEventFn MissionEvent = nullptr;
  FontFn MainFont = nullptr;
  FontFn LargeFont = nullptr;
  SpriteSetFn InterfaceSprites = nullptr;
  // The HUD's own sheet: its reticles, masks, dial and markers.
  SpriteSetFn HudSprites = nullptr;
};

// Replaces the whole table.
void InstallControlServices(const ControlServices& services);
const ControlServices& GetControlServices();
// The name of the first member left empty; null when every one is installed.
const char* MissingControlService();

// The table in use: the installed one, each empty member from ShowScreen on
// replaced by its stand-in (the first five are read from the installed
// table, their callers keep their own answers).  Without the screens and the
// program: no screen shown, none changing, the world running, no interface
// sounds, no inventory step, no objective view or squad step, no notice; no
// mission plug-in bound and no event raised; no fonts and no sprite set.
// Showing a screen, the inventory steps, the objective view's and the squad
// steps and the notice say "not built yet"; the queries whose answer is
// plain without the screens or the program (nothing changing, the world
// running, no sound bank, no plug-in, no font or sprite set) stay silent.
const ControlServices& ControlCalls();
