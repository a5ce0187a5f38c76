// Development run options that change a level once it has loaded, so that a
// run shows the cold hours and a strike without a mission script:
//   --time-of-day HOURS   the sky's time of day (0 to 24) at every level start
//   --strike X,Z          a strike of the strike weapon ("Mortar") at the
//                         ground point (X, Z) of every level started (not the
//                         menu levels): eight shells, the first 8 s after
//                         the start, 449 ms apart
//   --watch               the local players' soldiers start under their AI
//                         (the squads walk their patrols) until a control
//                         is used
// Main thread only.
#pragma once

#include <string>

// Takes the options' texts (null: not given); false, with the reason, for
// a value out of range or not a number.
bool SetLevelRunOptions(const char* timeOfDay, const char* strike, std::string* error);
// Takes the watch option (off until set; SetLevelRunOptions clears it).
void SetWatchRunOption(bool on);
// Forgets the options (tests).
void ClearLevelRunOptions();
// With the watch option, leaves each local player's soldier to its AI
// (not on the menu levels); called once the players have their soldiers
// and before the squads are linked.
void ApplyWatchRunOption(bool menuLevel);
// Applies the options to the level that has just loaded; menuLevel skips
// the strike.  Answers 1 when a strike was called.
int ApplyLevelRunOptions(bool menuLevel);
