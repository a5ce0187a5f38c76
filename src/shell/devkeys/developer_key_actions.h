// The developer key actions: the functions behind the key map's developer
// rows (descriptions, keys and modifiers are the key map's table).  Game
// initialise installs them before it builds the key map.  Actions whose
// subject is not built yet stay with the key map's "not built yet" report.
// Main thread only.
#pragma once

// Installs every built action by its description.
void InstallDeveloperKeyActions();
// The descriptions installed by InstallDeveloperKeyActions, and their count.
const char* const* InstalledDeveloperKeyActions(int* count);

// The local player that the soldier actions address ("Jump to next local
// player" steps it), and a reset for tests and new runs.
int DebugLocalPlayer();
void ResetDeveloperKeyState();

// Flips player damage and says so on the main terminal ("Toggle Player
// Damage ON" or "... OFF"): the "Toggle Player damage" row, and K in a frame
// of a run given letter J.
void TogglePlayerDamage();

// The time-scale limits of "Speed up time" and "Slow down time".
inline constexpr float kMinTimeScale = 0.2f;
inline constexpr float kMaxTimeScale = 5.0f;

// One frame of "Slow down time": the game clock's scale drops by half of the
// real clock's frame time, to no less than kMinTimeScale.  A local player's
// death watch slows the game by the same step each frame.
void SlowDownTime();
