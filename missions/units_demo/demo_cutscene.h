// The units demo's opening cut-scene: behind the letterbox, with the game
// clock stopped, the AI off and the player's control taken, three movie
// camera shots (the squad at its start, the tower yard, the ammunition dump)
// each started with slot 563 and the next one posted through slot 326, and a
// subtitle over the last.  It finishes by itself after the third shot, or
// when a player presses the skip control; either way the game raises event
// 18 when it has ended.
#pragma once

#include <stdint.h>

#include "mission_abi.h"

namespace units_demo {

// The level's movie cameras of the three shots (records 1 to 3 of the level's
// camera section), and how long each is shown (real-clock ms).
inline constexpr int32_t kCutsceneCameras[] = {1, 2, 3};
inline constexpr int32_t kCutsceneShots = sizeof(kCutsceneCameras) / sizeof(kCutsceneCameras[0]);
inline constexpr uint32_t kShotMs = 2500;
// The subtitle's time on the screen once the game clock runs again (ms).
inline constexpr int32_t kSubtitleMs = 1500;

// Starts the cut-scene and posts its first shot.
void StartCutscene();
// Once a frame while the cut-scene runs: a skip ends it at once.
void CheckCutsceneSkip();

}  // namespace units_demo
