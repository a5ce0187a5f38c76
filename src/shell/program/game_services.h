// The calls that go upward: each lower subsystem declares in one header of
// its own (<subsystem>/<subsystem>_services.h) one table of what it asks of
// the layers above it; the running program fills every table here, in one
// function, and checks at start-up that no member was left out.  (The
// engine's start-up installs the world's table's engine members before, for
// the engine's demo and tests: world/engine_services.h.)  Adding a
// service: a member in its table, a line in the table's list of members, a
// line below.  Main thread only.
#pragma once

#include <string>

// Fills every table with the program's own operations.  Game initialise
// calls it once the screens and the object factory are made; the tests that
// run parts of the game without its start-up call it too.
void InstallGameServices();
// "<subsystem>.<member>" of the first member left empty; empty when every
// member of every table is installed.
std::string MissingGameService();
// The start-up check: false, after a message box naming the member, when
// one is left empty.
bool CheckGameServices();
// The engine's hook tables and callbacks that the game's start-up and level
// start connect (the effects' hooks, the light table's clocks, the rotors'
// joint hook, the overlays' transitions, the flocks' camera query, the
// transparent queue's draw hooks...): "<table>.<member>" of the first one
// left empty that is not on the list of those allowed to stay empty, or
// whose value disagrees with its source (the effects' copy of the queue's
// bucket count); empty when all are connected.  `levelStarted`: the check
// at the end of a level start, which also holds what only a level sets.
std::string MissingGameHook(bool levelStarted);
// The check run at the end of game initialise and of each level start:
// false, after a message box naming the hook, when one is left empty.
bool CheckGameHooks(bool levelStarted);
// Test hook: runs after InstallGameServices has filled the tables (a test
// takes a member out to see the start-up check stop); null removes it.
void SetGameServicesEdit(void (*edit)());
