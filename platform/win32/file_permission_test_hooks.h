// Test-only: makes the calling thread obey the files' permission bits even
// when the tests run as the superuser, whose override of them would let it
// write into a folder made read-only.  Not for use by the program.
#pragma once

// On: the thread's override of the permission bits is dropped from its
// effective rights (it stays permitted, so it can be taken back); off: taken
// back.  Answers false when the rights could not be changed.  A thread that
// never had the override is unaffected either way.
bool Win32TestObeyFilePermissions(bool on);
