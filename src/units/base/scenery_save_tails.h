// The saved-game tails of doors (5 words: the move's start time, the flag
// word, the hinge's current position) and of features and buildings (1
// word: the health).  A loaded door stands in the pose its words give; a
// loaded feature or building with no health left is destroyed again
// silently (damaged model, no blast, no event).  Game initialise installs
// them with the saved-game records.  Main thread only.
#pragma once

void InstallScenerySaveTails();
