/*
 * Keeps a few file-private words that developer keys change and other code reads through the
 * getters. Each holds its value until a key or ResetDeveloperWords changes it.
 */
#include "shell/devkeys/developer_words.h"

#include <algorithm>
#include <iterator>

#include "shell/devkeys/developer_key_actions.h"

namespace {

constexpr int kWordPlayers = 4;

std::uint32_t gWordWidescreen = 0;
std::uint32_t gWordReverseTargeting[kWordPlayers] = {};
float gWordTorsoAngle = 0.0f;
std::uint32_t gWordNewSamples = 0;

// Clamped at every step, so presses past the limit do not pile up: at 45 another step right stays
// at 45, and the next step left gives 44.
void StepWordTorso(float degrees) {
  gWordTorsoAngle = std::clamp(gWordTorsoAngle + degrees, -kDebugTorsoLimit, kDebugTorsoLimit);
}

}  // namespace

void ToggleWidescreen() { gWordWidescreen ^= 1u; }
std::uint32_t DeveloperWidescreen() { return gWordWidescreen; }

void ToggleDebugPlayerReverseTargeting() {
  const int player = DebugLocalPlayer();
  // The index comes from another module, so it is checked before the array is written; outside
  // 0..3 the key does nothing.
  if (player >= 0 && player < kWordPlayers) gWordReverseTargeting[player] ^= 1u;
}
std::uint32_t ReverseTargeting(int player) {
  return player >= 0 && player < kWordPlayers ? gWordReverseTargeting[player] : 0u;
}

void TurnDebugTorsoLeft() { StepWordTorso(-1.0f); }
void TurnDebugTorsoRight() { StepWordTorso(1.0f); }
float DebugTorsoAngle() { return gWordTorsoAngle; }

void EnableNewSoundSamples() { gWordNewSamples = 1; }
void DisableNewSoundSamples() { gWordNewSamples = 0; }
std::uint32_t NewSoundSamplesEnabled() { return gWordNewSamples; }

void ResetDeveloperWords() {
  gWordWidescreen = 0;
  std::fill(std::begin(gWordReverseTargeting), std::end(gWordReverseTargeting), 0u);
  gWordTorsoAngle = 0.0f;
  gWordNewSamples = 0;
}
