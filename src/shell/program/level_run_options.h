// Development run options that change a level once it has loaded, so that a
// run shows the cold hours and a strike without a mission script:
//   --time-of-day HOURS   the sky's time of day (0 to 24) at every level start
//   --strike X,Z          a strike of the strike weapon ("Mortar") at the
//                         ground point (X, Z) of every level started (not the
//                         menu levels): eight shells, the first 8 s after
//                         the start, 449 ms apart
// Main thread only.
#pragma once

#include <string>

// Takes the options' texts (null: not given); false, with the reason, for
// a value out of range or not a number.
bool SetLevelRunOptions(const char* timeOfDay, const char* strike, std::string* error);
// Forgets both options (tests).
void ClearLevelRunOptions();
// Applies the options to the level that has just loaded; menuLevel skips
// the strike.  Answers 1 when a strike was called.
int ApplyLevelRunOptions(bool menuLevel);
