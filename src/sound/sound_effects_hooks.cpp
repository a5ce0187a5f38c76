#include "sound/sound_effects_hooks.h"

#include "sound/sound_manager.h"
#include "world/environment/environment_sound_section.h"
#include "world/world_services.h"

namespace {

CSoundManager* g_connected = nullptr;

void SetEnvironmentSound(int id, bool on) {
  if (g_connected != nullptr) g_connected->SetEnvironmentSoundEnabled(id, on ? 1 : 0);
}

void SetSoundPaused(bool paused) {
  if (g_connected != nullptr) g_connected->SetPaused(paused);
}

void PlayInterfaceEvent(const CSoundBank* bank, int event) {
  if (g_SoundManager != nullptr) g_SoundManager->PlayEventSingle(bank, event);
}

std::uint32_t NextSoundEmitterId() { return g_SoundManager != nullptr ? g_SoundManager->NextEmitterId() : 0; }

bool ReadEnvironmentSounds(EnvTextCursor& text) {
  if (g_SoundManager != nullptr) return g_SoundManager->ReadEnvironmentSounds(text);
  return ReadEnvironmentSoundSectionAside(text);
}

}  // namespace

void ConnectSoundToEffects(CSoundManager* manager) { g_connected = manager; }

void FillSoundWorldServices(WorldServices* services) {
  services->SwitchEnvironmentSound = SetEnvironmentSound;
  services->SoundPaused = SetSoundPaused;
  services->PlayInterfaceEvent = PlayInterfaceEvent;
  services->NextSoundEmitterId = NextSoundEmitterId;
  services->ReadEnvironmentSounds = ReadEnvironmentSounds;
}
