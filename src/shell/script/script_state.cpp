/*
 * Clears what a level's script leaves behind and keeps the one script state that the slot
 * functions write into. The reset for a screen size and the final release both go through the same
 * level cleanup and the same release of data records, so either may follow the other. The cleanup
 * also undoes a change to the shared movement rules, which works only because the setter saved the
 * rule's value before overwriting it.
 */
#include "shell/script/script_state.h"

#include "control/hud/hud_script_words.h"
#include "foundation/memory/memory_manager.h"
#include "shell/script/script_data_files.h"
#include "shell/script/script_game_words.h"
#include "menus/screen_2d.h"
#include "menus/screens/screen_manager.h"
#include "shell/script/script_level_snapshot.h"
#include "shell/script/script_object_list.h"
#include "shell/script/script_screen_text.h"
#include "shell/script/script_world_effects.h"
#include "shell/script/script_speech_queue.h"
#include "shell/script/spawn_points.h"
#include "units/base/state_rule_tables.h"
#include "units/base/unit_world.h"
#include "units/soldier/soldier_state_tables.h"
#include "world/animation/rule_table.h"

ScriptState g_ScriptState;

namespace {

// A scripted animation's end that slot 412 changed is the level's: the
// next level's soldiers end theirs as the rules file says.
void RestoreScriptedEndRule() {
  if (!g_ScriptState.scriptedEndChanged) return;
  // With no rules table there is no cell to write back to; the saved value is still dropped, so it
  // can't be written into a table loaded later.
  if (std::int32_t* cell = ScriptedEndRule()) *cell = g_ScriptState.rulesScriptedEndState;
  g_ScriptState.scriptedEndChanged = false;
  g_ScriptState.rulesScriptedEndState = -1;
}

// The script object list, the spawn points and the speech queue are the
// level's.
void FreeLevelTables() {
  RestoreScriptedEndRule();
  g_ScriptObjectList.Clear();
  g_SpawnPoints.Free();
  g_SpeechQueue.count = 0;
  g_ScriptMissionBank = nullptr;
  FreeScriptMovieText();
  ForgetObjectSounds();
  StopScriptAlarm();
  StopScriptTrackedSound();
  FreeLevelSnapshot();
  // The cinema bars a cut-scene left up go with its level.
  g_ScriptState.letterbox = 0;
  if (g_Screen2D != nullptr) g_Screen2D->SetBarHeight(0.0f);
  // So does the screen lock of a cut-scene the level ended in (a run closed
  // during the intro): the next level's menus would refuse every screen.
  SetScreenLock(0);
}

void FreeRecords() {
  // The loop variable is a reference to the array's own pointer, so setting it to null empties the
  // slot and a second pass frees nothing twice.
  for (std::uint8_t*& r : g_ScriptState.dataRecords) {
    FreeScriptDataRecord(r);
    r = nullptr;
  }
}

}  // namespace

void ResetScriptState(int width, int height) {
  FreeLevelTables();
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  g_ScriptState.screenWidth = width;
  g_ScriptState.messageRects[0] = {static_cast<std::int32_t>(0.05f * w), static_cast<std::int32_t>(0.89f * h),
                                   static_cast<std::int32_t>(0.95f * w), static_cast<std::int32_t>(h)};
  // Fractions of the screen, cut to whole pixels: 800 by 600 gives 200, 108, 600 and 600.
  g_ScriptState.messageRects[1] = {static_cast<std::int32_t>(0.25f * w), static_cast<std::int32_t>(0.18f * h),
                                   static_cast<std::int32_t>(0.75f * w), static_cast<std::int32_t>(h)};
  for (std::int32_t& word : g_ScriptState.messageWords) word = 0;
  FreeRecords();
  g_ScriptState.cutsceneState = SCRIPT_CUTSCENE_IDLE;
  SetCutsceneRunning(false);
  g_ScriptState.cutsceneStartTime = 0;
  g_ScriptState.movieIdle = 1;
  g_ScriptState.subtitleText = nullptr;
  g_ScriptState.subtitleEndTime = 0;
  g_ScriptState.screenReturnId = -1;
  g_ScriptState.movieVersion = -1;
  for (std::int32_t& id : g_ScriptState.savedUnitIds) id = -1;
  g_ScriptState.letterbox = 0;
  for (std::int32_t& word : g_ScriptState.skyValueA) word = 0;
  for (std::int32_t& word : g_ScriptState.skyValueB) word = 0;
  for (std::int32_t& word : g_ScriptState.weather) word = 0;
  g_ScriptState.weatherSets = 0;
  ResetHudScriptWords();
  g_ScriptGameWords.hudScrollSpeed = 0.0f;
}

void FreeScriptState() {
  FreeLevelTables();
  // The reset leaves the control words and the squad selection as they are; only this release
  // clears them.
  for (std::int32_t& word : g_ScriptState.playerControlWords) word = 0;
  g_ScriptState.squadSelection = 0;
  for (std::int32_t& id : g_ScriptState.savedUnitIds) id = -1;
  g_ScriptState.letterbox = 0;
  FreeRecords();
  FreeScriptDataRecords();
  ForgetScriptEnvironmentSettings();
}

std::uint8_t* AllocateScriptDataRecord(std::uint32_t bytes) {
  // Allocated as an array, so it must be released through FreeScriptDataRecord, which names the
  // matching array kind.
  return static_cast<std::uint8_t*>(
      MemAllocate(__FILE__, __LINE__, "AllocateScriptDataRecord", MEM_ALLOC_NEW_ARRAY, bytes));
}

void FreeScriptDataRecord(std::uint8_t* record) {
  if (record != nullptr) MemRelease(__FILE__, __LINE__, "FreeScriptDataRecord", MEM_ALLOC_DELETE_ARRAY, record);
}

// Points into the live table, so a write through it changes the rule itself; null while no
// movement rules are loaded.
std::int32_t* ScriptedEndRule() {
  return g_MovementRules != nullptr ? g_MovementRules->Cell(ME_ANIM_FINISHED, MS_SCRIPTED) : nullptr;
}

bool SetScriptedEndRule(std::int32_t state) {
  std::int32_t* cell = ScriptedEndRule();
  if (cell == nullptr) return false;
  // Only the first change saves the old value. If the rule held 5 and a script sets 7, then 9, the
  // saved value stays 5 and the cleanup writes 5 back.
  if (!g_ScriptState.scriptedEndChanged) {
    g_ScriptState.rulesScriptedEndState = *cell;
    g_ScriptState.scriptedEndChanged = true;
  }
  *cell = state;
  return true;
}
