// A text dump of the world state a saved game carries, one line per world
// object of every side and kind (active and inactive; birds and movers,
// which a saved game does not keep, left out), for tests that
// compare the world at a save with the world the load gave back.  Objects
// are named by id, links by the id of the object they name.  Not dumped,
// as the saved game does not carry them: routes being walked, the
// movement controller's collision state, animation frames, the awareness
// slots' levels and times, sound handles and the particles in flight.
#pragma once

#include <string>

std::string SavedWorldDump();

// The lines of two dumps that differ, "-" for the first and "+" for the
// second, at most `limit` pairs; empty when they are equal.
std::string SavedWorldDumpDifferences(const std::string& a, const std::string& b, int limit = 20);

// The dump taken at the restore (`atRestore`), but for the soldiers sitting
// in a vehicle at the save (`atSave`): their seats put them in place with the
// first frame of play, so their lines are taken from a dump a few frames into
// play (`inPlay`), with their health and pending healing as restored.
std::string SavedWorldDumpWithSeatsSettled(const std::string& atSave, const std::string& atRestore,
                                           const std::string& inPlay);
