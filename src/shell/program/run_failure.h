// What ended the program by a failure: a start-up step that could not be
// done or a level that could not be loaded.  The entry answers a non-zero
// exit status for it and says what it was (the game itself shows its own
// boxes first, and the program's window loop still returns 0 as the
// system's entry does).  Main thread only.
#pragma once

#include <string>

// Keeps `what` as the failure that ends the run; a later one does not
// replace the first.
void NoteRunFailure(const std::string& what);
// The failure noted since the last clear, empty when there is none.
const std::string& RunFailure();
// Forgets it and the start-up problem (at each start of the program's entry).
void ClearRunFailure();

// A problem start-up met that it goes on past (a catalog that could not be
// opened), the likely cause when the start fails later; the first is kept.
void NoteStartProblem(const std::string& what);
// The start-up problem noted since the last clear, empty when there is none.
const std::string& StartProblem();
