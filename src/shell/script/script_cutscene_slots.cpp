// Slots 355-358 and 391: a cut-scene's start, skip and end, and the
// subtitle line.  A cut-scene stops the game clock (so game-clock timed
// callbacks wait while the real-clock posts it makes run), locks the screen
// and switches the AI off; its end starts the clock again, releases the
// screen and raises event 18.
#include <cstdint>
#include <string>

#include "control/bindings/control_mapper.h"
#include "control/bindings/input_action.h"
#include "control/hud/player_hud.h"
#include "control/input/input.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/system/command_switches.h"
#include "foundation/text/locale_table.h"
#include "foundation/time/timer.h"
#include "menus/screen_2d.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/screen_manager.h"
#include "shell/frame/mission_queries.h"
#include "shell/level/mission_plugin.h"
#include "shell/script/script_cutscene.h"
#include "shell/script/script_data_files.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_player_control.h"
#include "shell/script/script_state.h"
#include "sound/sound_manager.h"
#include "units/base/hlo_scheduler.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/engine.h"
#include "world/text/message_list.h"
#include "world/timing/timed_callback_list.h"

namespace {

constexpr std::uint32_t kEventCutsceneEnded = 18;
constexpr std::int32_t kSubtitleDefaultMs = 10000;

// The text of the subtitle line shown last.
std::string g_subtitleCopy;

std::uint32_t GameTime() { return g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0; }

void ResetSoldierAim(CHLO* o) {
  if (o->Kind == HLO_GRUNT) static_cast<CHLOGrunt*>(o)->ResetAimRotation();
}

// Every active soldier's aim goes back to straight ahead (the cut-scene's
// preparation, and its end's object pass).  Particles and sounds keep no
// state of a cut-scene, so their passes have nothing to restore.
void ResetEverySoldiersAim() {
  if (g_HLOManager != nullptr) g_HLOManager->ForEachActive(HLO_GRUNT, ResetSoldierAim);
}

}  // namespace

bool ScriptCutsceneRunning() { return (g_ScriptState.cutsceneState & SCRIPT_CUTSCENE_RUNNING) != 0; }

// Each local player is asked through his own bindings and controllers (the
// keyboard and mouse, and his pad's buttons), as his other controls are.
bool CutsceneSkipPressed() {
  if (g_ControlMapper == nullptr || g_Input == nullptr) return false;
  for (int p = 0; p < g_LocalPlayers.Count(); ++p)
    if (CLocalPlayer* player = g_LocalPlayers.Get(p); player != nullptr && player->IsActionPressed(MOVIE_CANCEL))
      return true;
  return false;
}

const char* CurrentSubtitle() {
  if (g_ScriptState.subtitleText == nullptr || GameTime() > g_ScriptState.subtitleEndTime) return nullptr;
  return g_ScriptState.subtitleText;
}

namespace script_slot {

// 1 once: while a cut-scene runs and a local player pressed the skip control
// (or the developer letter U is set) the removable timed callbacks are
// cleared, the music stops and the cut-scene counts as skipped.
int32_t CutsceneCheckSkip(void) {
  if ((g_ScriptState.cutsceneState & SCRIPT_CUTSCENE_SKIPPED) != 0 || !ScriptCutsceneRunning()) return 0;
  if (!CutsceneSkipPressed() && !IsCommandSwitchSet('U')) return 0;
  if (g_Screen2D != nullptr) g_Screen2D->FadeFromColour(0, 0, 0, 0);
  if (g_TimedCallbacks != nullptr) g_TimedCallbacks->ClearRemovable();
  g_ScriptState.cutsceneState |= SCRIPT_CUTSCENE_SKIPPED;
  if (g_SoundManager != nullptr) g_SoundManager->StopMusic();
  return 1;
}

int32_t CutsceneIsSkipRequested(void) { return CutsceneSkipPressed() ? 1 : 0; }

void CutsceneStart(void) {
  if (g_GameClock != nullptr) {
    g_GameClock->SetRunning(0);
    g_ScriptState.cutsceneStartTime = g_GameClock->GetGameTime();
  }
  SetScreenLock(1);
  g_ScriptFunctionTable.SchedulerRestart();  // the AI off
  g_ScriptState.cutsceneState = SCRIPT_CUTSCENE_RUNNING;
  SetCutsceneRunning(true);  // the units' copy of the bit: the scheduler and the units read it
  if (g_ScriptState.movieIdle != 0) ResetEverySoldiersAim();
  g_ScriptState.movieIdle = 0;
  // The scheduler's walks start again from the first objects.
  if (g_HLOScheduler != nullptr) g_HLOScheduler->ResetCursors();
}

void CutsceneEnd(void) {
  if (MissionQueryMode() != 1) ResetEverySoldiersAim();
  for (std::int32_t& word : g_ScriptState.messageWords) word = 0;
  if (g_MessageList != nullptr) g_MessageList->MessageClear();
  // The HUD's timed sprites end with the cut-scene.
  ClearHudTimedSprites();
  g_ScriptState.cutsceneState = SCRIPT_CUTSCENE_IDLE;
  SetCutsceneRunning(false);
  if (g_GameClock != nullptr) g_GameClock->SetRunning(1);
  g_ScriptState.movieIdle = 1;
  // The screen lock the start took goes with the cut-scene, before the
  // mission hears of the end: its answer may ask for a screen (the intro's
  // end shows the briefing), which the lock would refuse, and the menus (the
  // pause screen among them) would never run again.
  SetScreenLock(0);
  // What the cut-scene placed is thought over from the first objects on.
  if (g_HLOScheduler != nullptr) g_HLOScheduler->ResetCursors();
  RaiseMissionEvent(kEventCutsceneEnded, nullptr, 0);
  // The settings record the script applied last (slot 459) holds again:
  // what the cut-scene's own steps changed of the sky goes.
  if (!IsCommandSwitchSet('U')) ReapplyScriptEnvironmentSettings();
  ScriptGivePlayersTheirUnits();
}

// The localised text (null for an unknown id), shown until the game time
// passes now + time (10000 ms for 0) while subtitles are on.
const char* SubtitleShow(uint32_t textId, int32_t timeMs) {
  const char* text = g_Locale != nullptr ? g_Locale->GetString(textId) : nullptr;
  if (text == nullptr || timeMs < 0) return nullptr;
  if (SubtitlesEnabled() != 0) {
    // A copy: a change of language rebuilds the string table under the line.
    g_subtitleCopy = text;
    g_ScriptState.subtitleText = g_subtitleCopy.c_str();
    g_ScriptState.subtitleEndTime = GameTime() + static_cast<std::uint32_t>(timeMs == 0 ? kSubtitleDefaultMs : timeMs);
  }
  return text;
}

}  // namespace script_slot
