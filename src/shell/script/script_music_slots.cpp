// Slots 7, 11-13, 15 and 16: an event of the mission's bank heard
// everywhere, the music switched and stopped, and two slots that do
// nothing.
#include "shell/script/script_function_table.h"
#include "shell/script/script_speech_queue.h"
#include "sound/sound_manager.h"

namespace {
constexpr float kFullRange = 1000.0f;
}

namespace script_slot {

void SoundPlayEvent(int32_t soundEventId) {
  if (g_SoundManager != nullptr) g_SoundManager->PlayEvent(g_ScriptMissionBank, soundEventId, nullptr, kFullRange, 0);
}

// The piece playing stops and the sample starts on the music channel at
// volume factor 1.0; the player's music volume (his option, kept with the
// saved settings) is his own and stays.  0 names none.
void MusicSwitch(int32_t musicId) {
  if (g_SoundManager == nullptr || musicId == 0) return;
  g_SoundManager->StopMusic();
  g_SoundManager->MusicPlay(static_cast<uint32_t>(musicId));
}

void MusicStop(void) {
  if (g_SoundManager != nullptr) g_SoundManager->StopMusic();
}

void MusicStopAlt(void) { MusicStop(); }

int32_t ScriptReturnZero15(void) { return 0; }
void ScriptNop16(void) {}

}  // namespace script_slot
