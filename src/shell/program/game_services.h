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
// Test hook: runs after InstallGameServices has filled the tables (a test
// takes a member out to see the start-up check stop); null removes it.
void SetGameServicesEdit(void (*edit)());
