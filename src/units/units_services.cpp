#include "units/units_services.h"

#include "foundation/system/not_built_yet.h"
#include "foundation/system/take_or_stand_in.h"
#include "units/soldier/soldier_controls.h"

namespace {

bool SplitScreenStandIn(int* players) {
  NotBuiltYet("units: the split screen (player control)");
  *players = 0;
  return false;
}

// Without player control the screen is not split: nothing makes every
// soldier a friend (every friend-or-foe check asks, so nothing is reported).
bool SplitScreenNoEnemiesStandIn() { return false; }

int LocalPlayerCountStandIn() {
  NotBuiltYet("units: the local players (player control)");
  return 0;
}

CLocalPlayer* LocalPlayerStandIn(int) {
  NotBuiltYet("units: the local players (player control)");
  // Null ends the chain early: ControlsOf does not ask for the controls of a null player, so
  // LocalPlayerSoldier causes one report here and not a second from PlayerControlsStandIn.
  return nullptr;
}

SoldierControls* PlayerControlsStandIn(CLocalPlayer*) {
  NotBuiltYet("units: a player's controls (player control)");
  // Reached when a player exists but no controls service is installed; LocalPlayerSoldier checks
  // for this null before it reads the soldier.
  return nullptr;
}

void ResetPlayerViewStandIn(CLocalPlayer*) { NotBuiltYet("units: a player's view (player control)"); }

void PlayerViewFollowsStandIn(CLocalPlayer*, CHLO*) { NotBuiltYet("units: a player's view (player control)"); }

bool PlayerViewThroughEyesStandIn(CLocalPlayer*) {
  NotBuiltYet("units: a player's view (player control)");
  return false;
}

void ShakePlayerViewStandIn(CLocalPlayer*, float, float) { NotBuiltYet("units: a player's view (player control)"); }

void PlayerHitMarkerStandIn(CLocalPlayer*, const CVector3&) {
  NotBuiltYet("units: a player's hit marker (player control)");
}

void PlayerRumbleStandIn(CLocalPlayer*, int, float) { NotBuiltYet("units: a player's rumble (player control)"); }

void AttachPlayerStandIn(CLocalPlayer*, CHLOGrunt*) { NotBuiltYet("units: a player's soldier (player control)"); }

void ViewsFollowingMovedStandIn(const CHLO*) { NotBuiltYet("units: the views following a soldier (player control)"); }

// Without player control there is no local player, and so no view to turn:
// nothing is missing (the end of a level asks it at every start).
void ViewsWatchStandIn(CHLO*) {}

bool DoorLockedStandIn(std::int32_t) {
  NotBuiltYet("units: the lock table (player control)");
  return false;
}

void UnlockWithKeyStandIn(std::int32_t, std::int32_t) { NotBuiltYet("units: the lock table (player control)"); }

void ShotFiredStandIn(const CVector3&) { NotBuiltYet("units: the gunshot alert (player control)"); }

bool PlayerInputReceivedStandIn(int, CBitStream*) {
  NotBuiltYet("units: a player's input message (player control)");
  // The stream is left unread, and false is the same answer a service gives for a message it
  // cannot read.
  return false;
}

int CurrentScreenStandIn() {
  NotBuiltYet("units: the current screen (menus)");
  // 0 differs from kGameScreen (14), so a caller that compares the two does not take the game
  // itself to be on screen.
  return 0;
}

void SoldierMenuChangedStandIn() { NotBuiltYet("units: the soldier menu (menus)"); }

void ShowHudMessageStandIn(const char*, std::uint32_t) { NotBuiltYet("units: the HUD message (menus)"); }

void FlashPlayerViewStandIn(int, std::uint32_t, std::uint8_t, std::uint8_t, std::uint8_t) {
  NotBuiltYet("units: a player's view flash (menus)");
}

const CSoundBank* InterfaceSoundsStandIn() {
  NotBuiltYet("units: the interface sounds (menus)");
  return nullptr;
}

// The table in use before anything is installed.
constexpr UnitsServices StandIns() {
  // NearestCameraDistance is not set below and so keeps its null default. This function is
  // constexpr so that Refresh can build the same table as a constant.
  UnitsServices s;
  s.SplitScreen = SplitScreenStandIn;
  s.SplitScreenNoEnemies = SplitScreenNoEnemiesStandIn;
  s.LocalPlayerCount = LocalPlayerCountStandIn;
  s.LocalPlayer = LocalPlayerStandIn;
  s.PlayerControls = PlayerControlsStandIn;
  s.ResetPlayerView = ResetPlayerViewStandIn;
  s.PlayerViewFollows = PlayerViewFollowsStandIn;
  s.PlayerViewThroughEyes = PlayerViewThroughEyesStandIn;
  s.ShakePlayerView = ShakePlayerViewStandIn;
  s.PlayerHitMarker = PlayerHitMarkerStandIn;
  s.PlayerRumble = PlayerRumbleStandIn;
  s.AttachPlayer = AttachPlayerStandIn;
  s.ViewsFollowingMoved = ViewsFollowingMovedStandIn;
  s.ViewsWatch = ViewsWatchStandIn;
  s.DoorLocked = DoorLockedStandIn;
  s.UnlockWithKey = UnlockWithKeyStandIn;
  s.ShotFired = ShotFiredStandIn;
  s.PlayerInputReceived = PlayerInputReceivedStandIn;
  s.CurrentScreen = CurrentScreenStandIn;
  s.SoldierMenuChanged = SoldierMenuChangedStandIn;
  s.ShowHudMessage = ShowHudMessageStandIn;
  s.FlashPlayerView = FlashPlayerViewStandIn;
  s.InterfaceSounds = InterfaceSoundsStandIn;
  return s;
}

UnitsServices g_services;
// The initialiser is a constant expression, so the table is filled before constructors of globals
// in other files run and may call through it.
UnitsServices g_inUse = StandIns();

void Refresh() {
  const UnitsServices& s = g_services;
  constexpr UnitsServices standIn = StandIns();
  // The whole copy carries NearestCameraDistance over, null or not, as no line below handles it.
  // Each other member then needs its own line here: without one, an empty member would stay null
  // in the table that callers call through unchecked.
  g_inUse = s;
  TakeOrStandIn(&g_inUse.SplitScreen, s.SplitScreen, standIn.SplitScreen);
  TakeOrStandIn(&g_inUse.SplitScreenNoEnemies, s.SplitScreenNoEnemies, standIn.SplitScreenNoEnemies);
  TakeOrStandIn(&g_inUse.LocalPlayerCount, s.LocalPlayerCount, standIn.LocalPlayerCount);
  TakeOrStandIn(&g_inUse.LocalPlayer, s.LocalPlayer, standIn.LocalPlayer);
  TakeOrStandIn(&g_inUse.PlayerControls, s.PlayerControls, standIn.PlayerControls);
  TakeOrStandIn(&g_inUse.ResetPlayerView, s.ResetPlayerView, standIn.ResetPlayerView);
  TakeOrStandIn(&g_inUse.PlayerViewFollows, s.PlayerViewFollows, standIn.PlayerViewFollows);
  TakeOrStandIn(&g_inUse.PlayerViewThroughEyes, s.PlayerViewThroughEyes, standIn.PlayerViewThroughEyes);
  TakeOrStandIn(&g_inUse.ShakePlayerView, s.ShakePlayerView, standIn.ShakePlayerView);
  TakeOrStandIn(&g_inUse.PlayerHitMarker, s.PlayerHitMarker, standIn.PlayerHitMarker);
  TakeOrStandIn(&g_inUse.PlayerRumble, s.PlayerRumble, standIn.PlayerRumble);
  TakeOrStandIn(&g_inUse.AttachPlayer, s.AttachPlayer, standIn.AttachPlayer);
  TakeOrStandIn(&g_inUse.ViewsFollowingMoved, s.ViewsFollowingMoved, standIn.ViewsFollowingMoved);
  TakeOrStandIn(&g_inUse.ViewsWatch, s.ViewsWatch, standIn.ViewsWatch);
  TakeOrStandIn(&g_inUse.DoorLocked, s.DoorLocked, standIn.DoorLocked);
  TakeOrStandIn(&g_inUse.UnlockWithKey, s.UnlockWithKey, standIn.UnlockWithKey);
  TakeOrStandIn(&g_inUse.ShotFired, s.ShotFired, standIn.ShotFired);
  TakeOrStandIn(&g_inUse.PlayerInputReceived, s.PlayerInputReceived, standIn.PlayerInputReceived);
  TakeOrStandIn(&g_inUse.CurrentScreen, s.CurrentScreen, standIn.CurrentScreen);
  TakeOrStandIn(&g_inUse.SoldierMenuChanged, s.SoldierMenuChanged, standIn.SoldierMenuChanged);
  TakeOrStandIn(&g_inUse.ShowHudMessage, s.ShowHudMessage, standIn.ShowHudMessage);
  TakeOrStandIn(&g_inUse.FlashPlayerView, s.FlashPlayerView, standIn.FlashPlayerView);
  TakeOrStandIn(&g_inUse.InterfaceSounds, s.InterfaceSounds, standIn.InterfaceSounds);
}

}  // namespace

void InstallUnitsServices(const UnitsServices& services) {
  g_services = services;
  Refresh();
}

// Members may be null here; calls belong on UnitsCalls.
const UnitsServices& GetUnitsServices() { return g_services; }

// The reference stays good across installs, since Refresh rewrites the same object; a function
// pointer copied out of it does not follow a later install.
const UnitsServices& UnitsCalls() { return g_inUse; }

const char* MissingUnitsService() {
  const UnitsServices& s = g_services;
  if (s.NearestCameraDistance == nullptr) return "NearestCameraDistance";
  if (s.SplitScreen == nullptr) return "SplitScreen";
  if (s.SplitScreenNoEnemies == nullptr) return "SplitScreenNoEnemies";
  if (s.LocalPlayerCount == nullptr) return "LocalPlayerCount";
  if (s.LocalPlayer == nullptr) return "LocalPlayer";
  if (s.PlayerControls == nullptr) return "PlayerControls";
  if (s.ResetPlayerView == nullptr) return "ResetPlayerView";
  if (s.PlayerViewFollows == nullptr) return "PlayerViewFollows";
  if (s.PlayerViewThroughEyes == nullptr) return "PlayerViewThroughEyes";
  if (s.ShakePlayerView == nullptr) return "ShakePlayerView";
  if (s.PlayerHitMarker == nullptr) return "PlayerHitMarker";
  if (s.PlayerRumble == nullptr) return "PlayerRumble";
  if (s.AttachPlayer == nullptr) return "AttachPlayer";
  if (s.ViewsFollowingMoved == nullptr) return "ViewsFollowingMoved";
  if (s.ViewsWatch == nullptr) return "ViewsWatch";
  if (s.DoorLocked == nullptr) return "DoorLocked";
  if (s.UnlockWithKey == nullptr) return "UnlockWithKey";
  if (s.ShotFired == nullptr) return "ShotFired";
  if (s.PlayerInputReceived == nullptr) return "PlayerInputReceived";
  if (s.CurrentScreen == nullptr) return "CurrentScreen";
  if (s.SoldierMenuChanged == nullptr) return "SoldierMenuChanged";
  if (s.ShowHudMessage == nullptr) return "ShowHudMessage";
  if (s.FlashPlayerView == nullptr) return "FlashPlayerView";
  if (s.InterfaceSounds == nullptr) return "InterfaceSounds";
  return nullptr;
}

SoldierControls* ControlsOf(CLocalPlayer* player) {
  // A null player is answered here without calling the service, so services need not expect one
  // from this path.
  return player != nullptr ? g_inUse.PlayerControls(player) : nullptr;
}

CHLOGrunt* LocalPlayerSoldier(int index) {
  const SoldierControls* controls = ControlsOf(g_inUse.LocalPlayer(index));
  // Null covers three cases alike: no such player, no controls for him, or controls that hold no
  // soldier at present.
  return controls != nullptr ? controls->Soldier : nullptr;
}
