// What the units ask of the game above them, in one table: the distance
// from a point to the nearest local player's camera (the camera the world
// is drawn from among them), which a soldier's dormancy and his footsteps'
// audibility measure; whether the screen is split between local players;
// the local players, the controls each gives the soldier he steers (the
// soldier's `player`, opaque to the units), his view, controller and HUD
// marks; the views that follow a soldier put somewhere else at once, or
// that watch him at the end of a level; the locks on doors; the shot fired
// that soldiers around may hear; a player's input message received at
// the host; and what the units ask of the screens: the screen shown, the
// soldier menu made again, the HUD message, a player's view flashed and the
// interface sounds.  The
// game's start-up installs the whole table (InstallGameServices); a member
// left empty keeps the units' own stand-in, which says "not built yet"
// where it is reached (the units' own tests run without the game).  Main
// thread only.
#pragma once

#include <cstdint>

#include "render/geometry/vector3.h"

class CBitStream;
class CHLO;
class CHLOGrunt;
class CLocalPlayer;
class CSoundBank;
struct SoldierControls;

// The distance from the point to the nearest local camera.
using NearestCameraDistanceFn = float (*)(const CVector3& point);
// Whether the screen is split between local players; `players` (never
// null) is given how many it is split among, when it is.
using SplitScreenFn = bool (*)(int* players);
// Whether the screen is split with the run option that makes every soldier a
// friend of the local side (no enemies among the local players).
using SplitScreenNoEnemiesFn = bool (*)();
// How many local players this machine has in play.
using LocalPlayerCountFn = int (*)();
// Local player `index` (0..3) when he is in play, else null.
using LocalPlayerFn = CLocalPlayer* (*)(int index);
// The controls the player gives his soldier (never null for a player).
using PlayerControlsFn = SoldierControls* (*)(CLocalPlayer* player);
// The player's soldier moved into a vehicle, out of a pop-up's hold or
// lost its controls: his view goes back to its own (head view off, out of
// the first-person view unless the camera is held).
using ResetPlayerViewFn = void (*)(CLocalPlayer* player);
// The player's view follows `target` from now on (a player without a view:
// nothing).
using PlayerViewFollowsFn = void (*)(CLocalPlayer* player, CHLO* target);
// Whether the player looks through his soldier's eyes (the first-person
// camera: what a scope shows).
using PlayerViewThroughEyesFn = bool (*)(CLocalPlayer* player);
// The player's soldier was hit: his view shakes by `magnitude` for `ms`
// milliseconds (a shake already running goes on).
using ShakePlayerViewFn = void (*)(CLocalPlayer* player, float magnitude, float ms);
// The player's soldier was hurt from `source`: the HUD points there.
using PlayerHitMarkerFn = void (*)(CLocalPlayer* player, const CVector3& source);
// Rumble pattern `pattern` (-1 none) at `strength` (0..1) on the player's
// controller.
using PlayerRumbleFn = void (*)(CLocalPlayer* player, int pattern, float strength);
// The player steers `soldier` from now on (null: none).
using AttachPlayerFn = void (*)(CLocalPlayer* player, CHLOGrunt* soldier);
// The soldier was put somewhere else at once (snapped into place, back to
// life, out of a takedown): every view that follows him starts afresh.
using ViewsFollowingMovedFn = void (*)(const CHLO* soldier);
// The end of a level: every local player's view watches `object`; with
// null, the first player's view goes back to his own soldier.
using ViewsWatchFn = void (*)(CHLO* object);
// Whether the door (its object id) is held by a lock.
using DoorLockedFn = bool (*)(std::int32_t door);
// Item `key` was used on `object`: the locks it opens are taken off.
using UnlockWithKeyFn = void (*)(std::int32_t key, std::int32_t object);
// A shot was fired at `at`: the soldiers in earshot hear it.
using ShotFiredFn = void (*)(const CVector3& at);
// A player's input message arrived for session slot `slot` (-1: read and
// dropped): it is read after its type and steers that slot's soldier; false
// when it cannot be read.
using PlayerInputReceivedFn = bool (*)(int slot, CBitStream* stream);
// The screen shown now, by its number (kGameScreen: the game itself; 13,
// 15, 20, 52 and 55 the menus over it that hold the soldiers' input).
using CurrentScreenFn = int (*)();
constexpr int kGameScreen = 14;
// The award ceremony of a won mission: soldiers placed while it runs stand
// still before the camera.
constexpr int kAwardCeremonyScreen = 59;
// The soldiers a player can switch to changed: the in-game soldier menu is
// made again.
using SoldierMenuChangedFn = void (*)();
// The HUD's message line shows `text` for `ms` milliseconds (null: nothing).
using ShowHudMessageFn = void (*)(const char* text, std::uint32_t ms);
// The view of HUD slot `view` (0..3) flashes in the colour, fading over
// `ms` milliseconds (a slot without a view: nothing).
using FlashPlayerViewFn = void (*)(int view, std::uint32_t ms, std::uint8_t red, std::uint8_t green,
                                   std::uint8_t blue);
// The bank of the interface sounds (null when none is loaded).
using InterfaceSoundsFn = const CSoundBank* (*)();

struct UnitsServices {
  NearestCameraDistanceFn NearestCameraDistance = nullptr;
  SplitScreenFn SplitScreen = nullptr;
  SplitScreenNoEnemiesFn SplitScreenNoEnemies = nullptr;
  LocalPlayerCountFn LocalPlayerCount = nullptr;
  LocalPlayerFn LocalPlayer = nullptr;
  PlayerControlsFn PlayerControls = nullptr;
  ResetPlayerViewFn ResetPlayerView = nullptr;
  PlayerViewFollowsFn PlayerViewFollows = nullptr;
  PlayerViewThroughEyesFn PlayerViewThroughEyes = nullptr;
  ShakePlayerViewFn ShakePlayerView = nullptr;
  PlayerHitMarkerFn PlayerHitMarker = nullptr;
  PlayerRumbleFn PlayerRumble = nullptr;
  AttachPlayerFn AttachPlayer = nullptr;
  ViewsFollowingMovedFn ViewsFollowingMoved = nullptr;
  ViewsWatchFn ViewsWatch = nullptr;
  DoorLockedFn DoorLocked = nullptr;
  UnlockWithKeyFn UnlockWithKey = nullptr;
  ShotFiredFn ShotFired = nullptr;
  PlayerInputReceivedFn PlayerInputReceived = nullptr;
  CurrentScreenFn CurrentScreen = nullptr;
  SoldierMenuChangedFn SoldierMenuChanged = nullptr;
  ShowHudMessageFn ShowHudMessage = nullptr;
  FlashPlayerViewFn FlashPlayerView = nullptr;
  InterfaceSoundsFn InterfaceSounds = nullptr;
};

// Replaces the whole table.
void InstallUnitsServices(const UnitsServices& services);
const UnitsServices& GetUnitsServices();
// The name of the first member left empty; null when every one is installed.
const char* MissingUnitsService();

// The table in use: the installed one, each empty member but
// NearestCameraDistance (whose callers keep their own answer) replaced by
// its stand-in: not split (and so no split screen without enemies), no local player and no controls, nothing done
// to a player's view, controller or HUD, no view moved, no door locked, no
// lock taken off, nobody hears the shot, no input message read, no screen
// shown (0), no soldier menu, no HUD message, no flash, no interface sounds.
// Each but ViewsWatch's (no local player: no view to turn) and
// SplitScreenNoEnemies' (asked by every friend-or-foe check) says "not built
// yet".
const UnitsServices& UnitsCalls();

// The controls of the soldier's player (null for none).
SoldierControls* ControlsOf(CLocalPlayer* player);
// The soldier local player `index` steers, or null.
CHLOGrunt* LocalPlayerSoldier(int index);
