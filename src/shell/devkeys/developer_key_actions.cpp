/*
 * Binds developer key actions, each known by its description text, to the functions that carry
 * them out. InstallDeveloperKeyActions walks one table and hands every pair to
 * SetDeveloperKeyHandler; some handlers are written here, the others come from the display,
 * overlay, unit and word modules beside it. Handlers take no arguments and reach the clocks,
 * players, mission or environment through globals at the moment of the press. The chosen local
 * player is the state kept here: NextLocalPlayer moves it, KillSelectedGrunt uses it,
 * DebugLocalPlayer shows it to other code and ResetDeveloperKeyState puts it back to 0.
 */
#include "shell/devkeys/developer_key_actions.h"

#include <algorithm>

#include "control/hud/player_hud.h"
#include "control/keymap/developer_keys.h"
#include "control/players/local_player.h"
#include "units/vehicle/vehicle.h"
#include "control/players/local_player_table.h"
#include "foundation/system/not_built_yet.h"
#include "foundation/time/timer.h"
#include "menus/screens/screen_manager.h"
#include "net/mp_layer.h"
#include "shell/cheats/cheat_registry.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/devkeys/developer_display_actions.h"
#include "shell/devkeys/developer_overlays.h"
#include "shell/devkeys/developer_unit_actions.h"
#include "shell/devkeys/developer_words.h"
#include "shell/level/mission_plugin.h"
#include "shell/mission/mission.h"
#include "shell/script/script_cutscene.h"
#include "shell/script/script_world_effects.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_debug_dump.h"
#include "world/effects/explosions.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/space/view_zone.h"
#include "foundation/text/locale_table.h"
#include "world/text/terminal.h"

namespace {

// Shares the environment's render flags word with kWireFrameRenderFlag (64); both are flipped by
// exclusive or, so neither disturbs the other.
constexpr std::uint32_t kLightingFlag = 128;
constexpr int kBriefingScreen = 20;
constexpr std::uint32_t kMissionSucceededEvent = 17;

// An index into g_LocalPlayers rather than a pointer, so the player is looked up anew on each use.
int gDebugPlayer = 0;

// Gives a row without an effect a callable handler, so that its description is still installed and
// listed.
void Nothing() {}

void ToggleLighting() {
  if (g_Environment) g_Environment->SetRenderFlags(g_Environment->GetRenderFlags() ^ kLightingFlag);
}

void ToggleEnemyAI() {
  if (EnemyAI) {
    // Cleared before the reset, so anything in the reset that looks at EnemyAI already finds it
    // off. Switching on again needs no reset.
    EnemyAI = 0;
    // Every active unit passes through its reset step (the one script slot
    // 458 runs).
    ResetEveryObjectsTransientState();
  } else {
    EnemyAI = 1;
  }
}

void ToggleTime() {
  if (MPIsSessionRunning() || !g_GameClock) return;
  // Resuming is tested first, so a paused game can be resumed even while a cut-scene runs. With
  // frame stepping on, the resume lasts one world frame before FrameSteppingAfterWorld pauses
  // again.
  if (IsGamePaused()) {
    SetGamePaused(0, 2);
  } else if (!ScriptCutsceneRunning()) {  // never paused during a cut-scene
    SetGamePaused(1, 2);
  }
}

// Half of the real clock's frame time per frame while held.
void StepTimeScale(float sign) {
  if (!g_GameClock || !g_RealClock) return;
  // Timed by the real clock, not by the game clock whose scale is being changed. A frame time of
  // 0.02 gives a step of 0.01, so fifty such frames with the key held move the scale by 0.5, until
  // the clamp stops it.
  const float step = g_RealClock->GetFrameTime() * 0.5f;
  g_GameClock->SetTimeScale(std::clamp(g_GameClock->GetTimeScale() + sign * step, kMinTimeScale, kMaxTimeScale));
}
void SpeedUpTime() { StepTimeScale(1.0f); }

// Shows the players' HUD when it was hidden.
void ShowInterface() {
  if (PlayerHudHidden()) SetPlayerHudHidden(false);
}

void ToggleTerminal() {
  if (g_MainTerminal) g_MainTerminal->TerminalToggleVisible();
}

void BriefingScreen() { SetScreen(kBriefingScreen); }

void NextLocalPlayer() {
  const int count = g_LocalPlayers.Count();
  // The test for an empty table avoids a remainder by zero. The remainder also brings a stale
  // index back into range: with index 3 and only 2 players left, (3 + 1) % 2 gives 0.
  gDebugPlayer = count > 0 ? (gDebugPlayer + 1) % count : 0;
  if (g_MainTerminal) g_MainTerminal->TerminalPrintf("Now controling local player %d", gDebugPlayer);
}

void KillSelectedGrunt() {
  CLocalPlayer* player = g_LocalPlayers.Get(gDebugPlayer);
  if (player == nullptr || player->Soldier == nullptr) return;
  // Damage of twice its health, from nobody, taken whole: not a blow that
  // the difficulty's damage factor or the soldier's armour would shrink.
  CHLOGrunt* soldier = player->Soldier;
  // A soldier with no health left is skipped; doubling a negative health would pass a negative
  // damage.
  if (soldier->health <= 0.0f) return;
  soldier->TakeDamage(2.0f * soldier->health, nullptr);
}

void MissionSucceeded() {
  // With a mission plug-in bound, success is only announced as an event and the result is not set
  // here. Without one, the result goes straight to the mission; the return keeps the two ways
  // apart.
  if (MissionPluginBound()) {
    RaiseMissionEvent(kMissionSucceededEvent, nullptr, 0);
    return;
  }
  if (g_Mission != nullptr) g_Mission->SetResult(MISSION_SUCCEEDED);
}

// The next language of the localised strings, wrapping after the last.
void NextLanguage() {
  // The first layer's language list stands for the whole table, so there must be at least one
  // layer with a list before it is indexed below.
  if (g_Locale == nullptr || g_Locale->GetLayerCount() == 0 || g_Locale->layers[0].languages == nullptr) return;
  const std::uint32_t count = g_Locale->GetLanguageCount();
  if (count == 0) return;
  // Stays 0 when the current language is not in the list, so the step then goes on from the first
  // entry.
  std::uint32_t at = 0;
  for (std::uint32_t i = 0; i < count; ++i)
    if (g_Locale->layers[0].languages[i].code == g_Locale->GetCurrentLanguage()) at = i;
  // Kept for the way back if the rebuild for the next language fails.
  const std::uint32_t previous = g_Locale->GetCurrentLanguage();
  // With three languages, position 2 gives (2 + 1) % 3 = 0, the first again. A list of one yields
  // the same language, which is then simply rebuilt.
  const std::uint32_t next = g_Locale->layers[0].languages[(at + 1) % count].code;
  // The table is rebuilt for the new language; when a file cannot be read
  // now, the table is rebuilt for the language it had and that one stays.
  if (g_Locale->SetLanguage(next) == 0) {
    g_Locale->SetLanguage(previous);
    if (g_MainTerminal) g_MainTerminal->TerminalPrint("Language not changed");
    return;
  }
  // Recorded only after the rebuild has succeeded, and before the name is asked for, so that the
  // message names the new language.
  g_Locale->SetCurrentLanguage(next);
  const char* name = g_Locale->GetCurrentLanguageName();
  if (g_MainTerminal) g_MainTerminal->TerminalPrintf("Language changed to %s", name != nullptr ? name : "");
}

// The first player between the keyboard and mouse and the joypad.
void ToggleKeyboardOrJoypad() {
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  if (player == nullptr) return;
  // Type 0 is the joypad and 1 the keyboard and mouse. This acts on player 0 whichever player
  // gDebugPlayer selects.
  player->SetControllerType((player->controllerFlags & CONTROLLER_KEYBOARD_MOUSE) != 0 ? 0 : 1);
}

// Every active object of every side taken into the zone that holds it.
void CorrectZones() {
  if (g_HLOManager == nullptr || g_Environment == nullptr) return;
  // The callback captures nothing and reads g_Environment itself, which is why the environment is
  // tested before the walk starts.
  g_HLOManager->ForEachActiveObject([](CHLO* o) { CorrectInstanceZone(*g_Environment, o->Instance); });
}

// Works one way: the key starts cheat typing and does not end it.
void CheatInputOn() {
  if (g_CheatRegistry) g_CheatRegistry->SetTyping(1);
}

// The soldier read-out: on and off, and its page 0 to 7 in turn.
void ToggleGruntStateInfo() { g_GruntDebugShown = g_GruntDebugShown != 0 ? 0u : 1u; }
// The page moves on whether or not the read-out is shown, and ToggleGruntStateInfo leaves it
// alone, so the read-out comes back on the page last chosen.
void ChangeGruntDataDisplay() {
  g_GruntDebugPage = (g_GruntDebugPage + 1) % static_cast<std::uint32_t>(kGruntDebugPages);
}

// The description is all that tells SetDeveloperKeyHandler which action is meant, so its wording,
// odd spellings included, is a key and not free text.
struct Action {
  const char* description;
  KeyMapHandler handler;
};

// A new action needs only a row here, as the installer and the list of names both run over this
// table. Handlers defined further down, such as SlowDownTime, can be named because a header
// declares them.
constexpr Action kActions[] = {
    {"Toggle Lighting", ToggleLighting},
    {"Toggle Player damage", TogglePlayerDamage},
    {"Toggle EnemyAI", ToggleEnemyAI},
    {"Toggle Time", ToggleTime},
    {"Speed up time", SpeedUpTime},
    {"Slow down time", SlowDownTime},
    {"Toggle Terminal", ToggleTerminal},
    {"Toggle Interface", ShowInterface},
    {"Set Screen Mode to Briefing", BriefingScreen},
    {"Jump to next local player", NextLocalPlayer},
    {"Kill the selected Grunt", KillSelectedGrunt},
    {"Successful completion of mission", MissionSucceeded},
    {"Toggle Cheat Input On", CheatInputOn},
    {"Toggle vehicle state info", ToggleVehicleDebugDisplay},
    {"Toggle Grunt state info", ToggleGruntStateInfo},
    {"Change grunt data display", ChangeGruntDataDisplay},
    {"Toggle senses display", ToggleSensesDisplay},
    {"Toggle enemy sense display", ToggleEnemySensesDisplay},
    {"Toggle player sense display", TogglePlayerSensesDisplay},
    {"Increasing Field of View", WidenFieldOfView},
    {"Decreasing Field of View", NarrowFieldOfView},
    {"shadow short", ShortenShadows},
    {"shadows long", LengthenShadows},
    {"Toggle Interface scaling", ToggleInterfaceScaling},
    {"Toggle Time Steps", ToggleTimeSteps},
    {"Toggle WireFrame", ToggleWireFrame},
    {"Toggle Player Collision Spheres", ToggleCollisionSpheresDisplay},
    {"Toggle Octree Nodes Display", ToggleOctreeNodesDisplay},
    {"Toggle Health Bars Display", ToggleHealthBarsDisplay},
    {"Toggle Quad Tree Display", ToggleQuadTreeDisplay},
    {"Quad Tree Display - Zoom In", ZoomQuadTreeIn},
    {"Quad Tree Display - Zoom Out", ZoomQuadTreeOut},
    {"Toggle Bar Graphs Display", ToggleBarGraphsDisplay},
    {"Toggle RouteMarkerDisplay", ToggleRouteMarkerDisplay},
    {"Toggles routing debug mode on/off", ToggleRoutingDebug},
    {"Toggle Shadows", ToggleShadows},
    {"Toggle Camera State", ToggleCameraState},
    {"Scroll Up", ScrollFreeCameraUp},
    {"Scroll Down", ScrollFreeCameraDown},
    {"Scroll Left", ScrollFreeCameraLeft},
    {"Scroll Right", ScrollFreeCameraRight},
    {"Scroll In", ScrollFreeCameraIn},
    {"Scroll Out", ScrollFreeCameraOut},
    {"Increase Experience", IncreaseDebugSoldierExperience},
    {"Decrease Experience", DecreaseDebugSoldierExperience},
    {"Increase selected Grunts experience points", AddDebugSoldierExperiencePoint},
    {"Toggle Unlimited Ammo", ToggleUnlimitedAmmo},
    {"Zero Ammo", ZeroEveryWeaponsAmmo},
    {"Reset Ammo", RefillEveryWeaponsAmmo},
    {"Resurrect people", ResurrectPeople},
    {"Fire vehicle weapon", FireFirstVehicleWeapon},
    {"Toggle language", NextLanguage},
    {"Toggles the control for PC from keyboard/mouse to joypad", ToggleKeyboardOrJoypad},
    {"Correct Zones", CorrectZones},
    {"Toggle Widescreen", ToggleWidescreen},
    {"Toggle targetting reverse", ToggleDebugPlayerReverseTargeting},
    {"torso left", TurnDebugTorsoLeft},
    {"torso right", TurnDebugTorsoRight},
    {"Enable new sound samples", EnableNewSoundSamples},
    {"Disable new sound samples", DisableNewSoundSamples},
    // The rows whose action does nothing.
    {"Toggle Rendering", Nothing},
    {"Write player state", Nothing},
    {"Read player state", Nothing},
    {"Change Skin Texture", Nothing},
    {"graphic flag", Nothing},
    {"Toggle Filter for Interface", Nothing},
    {"Toggle server debug output", Nothing},
    {"Toggle client debug output", Nothing},
    {"Toggle multiplayer ghost highlight", Nothing},
    {"Toggle multiplayer ghost trail", Nothing},
    {"Toggle freeze on ghost trail", Nothing},
    {"Toggle grunt switching mode", Nothing},
    {"Toggles MP Logging", Nothing},
};
constexpr int kActionCount = static_cast<int>(sizeof kActions / sizeof kActions[0]);

}  // namespace

// Outside the unnamed namespace, unlike SpeedUpTime, so that other code can call it too.
void SlowDownTime() { StepTimeScale(-1.0f); }

void TogglePlayerDamage() {
  // The old value decides both the new one and the message, which tells the state after the press:
  // non-zero before means 0 now and "OFF".
  const std::uint32_t was = GetPlayerDamage();
  SetPlayerDamage(was ? 0 : 1);
  if (g_MainTerminal) g_MainTerminal->TerminalPrint(was ? "Toggle Player Damage OFF" : "Toggle Player Damage ON");
}

void InstallDeveloperKeyActions() {
  for (const Action& a : kActions) SetDeveloperKeyHandler(a.description, a.handler);
}

// Returns the descriptions in table order. The array is static and refilled with the same pointers
// on each call, so it stays valid and the caller must not free it; count may be null.
const char* const* InstalledDeveloperKeyActions(int* count) {
  static const char* names[kActionCount];
  for (int i = 0; i < kActionCount; ++i) names[i] = kActions[i].description;
  if (count) *count = kActionCount;
  return names;
}

int DebugLocalPlayer() { return gDebugPlayer; }
// Resets the selected player here and lets the stepping, overlay and word modules reset their own
// state. EnemyAI, the time scale and the language are not written in this function.
void ResetDeveloperKeyState() {
  gDebugPlayer = 0;
  ResetFrameStepping();
  ResetDeveloperOverlays();
  ResetDeveloperWords();
}
