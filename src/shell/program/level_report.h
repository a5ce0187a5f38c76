// The running level as a watched run's report lists it: every soldier and
// vehicle of the level (active or not) and the mission's objectives, one
// line each, so that two runs of the same level can be compared line by
// line.  Main thread only.
//
//   level clock MS ms frames N scale S ramp 0|1
//   unit soldier ID side S active A at X Y Z heading H health N state NAME in-hand ITEM
//   unit vehicle ID side S active A at X Y Z heading H health N state K seats ID|- ...
//   objective NUMBER status BITS targets ID ID ID ID
//
// The clock line gives the game clock since the level started (its time,
// its frames, its time scale and whether that ramps).  Positions are world
// units and headings degrees, both to a tenth; a soldier's state is its
// movement state's name, a vehicle's its state code; an objective's status
// bits are 1 created, 2 completed, 4 failed, 8 shown.
#pragma once

#include <string>

// The lines above for the level of the moment (none without one).
std::string LevelReportText();
