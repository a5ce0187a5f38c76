// The words four developer keys flip or step for the parts that read them:
// the widescreen word, each local player's reverse-targeting word, the debug
// torso angle and whether the sound manager may use new samples.  Nothing in
// the game reads them yet; the keys keep them so that a reader finds them
// set.  Main thread only.
#pragma once

#include <cstdint>

// "Toggle Widescreen": the widescreen overlay and the player camera's word.
void ToggleWidescreen();
std::uint32_t DeveloperWidescreen();

// "Toggle targetting reverse": the word of the given local player (0..3);
// the key flips the debug player's.  0 for a player outside 0..3.
void ToggleDebugPlayerReverseTargeting();
std::uint32_t ReverseTargeting(int player);

// "torso left" and "torso right": the debug torso angle one degree a frame
// while held, within -45 and 45.
void TurnDebugTorsoLeft();
void TurnDebugTorsoRight();
float DebugTorsoAngle();
inline constexpr float kDebugTorsoLimit = 45.0f;

// "Enable new sound samples" and "Disable new sound samples".
void EnableNewSoundSamples();
void DisableNewSoundSamples();
std::uint32_t NewSoundSamplesEnabled();

// Every word back to its start (off, 0 degrees).
void ResetDeveloperWords();
