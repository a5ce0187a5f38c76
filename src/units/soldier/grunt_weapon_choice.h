// The program-wide words of the AI's weapon choice: the game time before
// which no AI soldier decides to throw a grenade (shared by all soldiers, so
// that of two deciding in one frame only the first throws), and the
// allowance added to a grenade's range when the AI judges a throw.
// Main thread only.
#pragma once

#include <cstdint>

extern std::uint32_t g_NextGrenadeTime;
extern float g_GrenadeThrowAllowance;

// Both back to their start values (a level start).
void ResetWeaponChoiceGlobals();
